/*
 * Prepares the sample village through a script harness and drives it with updates and taps. The
 * constructor only sets up content; `enter` builds the scene and sets `field`, which the message
 * and position helpers dereference.
 */
#include "tests/support/SampleVillage.h"

#include <gtest/gtest.h>

#include "field/Dungeon.h"
#include "tests/support/TestEnv.h"

namespace testenv {

SampleVillage::SampleVillage(const std::vector<std::string>& sqlFiles, const std::vector<std::string>& pictures,
                             int x, int y) {
    FieldFixture& f = h.fixture();
    f.useSampleVillage(sqlFiles, x, y);
    f.copySampleFile("image/hero.png");
    for (const std::string& picture : pictures) f.copySampleFile("image/" + picture);
}

bool SampleVillage::enter() {
    field = h.enter();
    if (!field) return false;
    h.advance(2);  // the map name fades in
    return true;
}

void SampleVillage::step(int updates) { h.fixture().step(updates); }

void SampleVillage::readMessage() {
    // A failed ASSERT leaves only this function, so the calling test goes on.
    ASSERT_TRUE(stepUntil([&] { return field->getMessageWindow() != nullptr; })) << "no message";
    // At most 100 taps, so a window that stays open cannot hang the test.
    for (int i = 0; i < 100 && field->getMessageWindow(); ++i) {
        h.tap({160, 240});
        step(2);
    }
}

pf::Vec2 SampleVillage::screenPointOfTile(float x, float y) const {
    return field->getScreenPositionFromMapPosition(field->getMapPositionFromTilePos({x, y}));
}

}  // namespace testenv
