#include "tests/support/SampleVillage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "field/Dungeon.h"
#include "tests/support/TestEnv.h"

namespace testenv {

std::string sampleRows(const std::string& file) {
    std::ifstream in(sourceDir() + "/content/sql/" + file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

SampleVillage::SampleVillage(const std::vector<std::string>& sqlFiles, const std::vector<std::string>& pictures,
                             int x, int y) {
    FieldFixture& f = h.fixture();
    f.copySampleMaps();
    f.copySampleFile("image/hero.png");
    for (const std::string& picture : pictures) f.copySampleFile("image/" + picture);
    MapRow village;
    village.mapName = "village", village.no = 2, village.mapFile = "village.tmx";
    f.addMap(village);
    for (const std::string& file : sqlFiles) f.addRows(sampleRows(file));
    f.game().map_name = "village";
    f.game().map_pos_x = x, f.game().map_pos_y = y;
}

bool SampleVillage::enter() {
    field = h.enter();
    if (!field) return false;
    h.advance(2);  // the map name fades in
    return true;
}

void SampleVillage::step(int updates) { h.fixture().step(updates); }

void SampleVillage::readMessage() {
    ASSERT_TRUE(stepUntil([&] { return field->getMessageWindow() != nullptr; })) << "no message";
    for (int i = 0; i < 100 && field->getMessageWindow(); ++i) {
        h.tap({160, 240});
        step(2);
    }
}

pf::Vec2 SampleVillage::screenPointOfTile(float x, float y) const {
    return field->getScreenPositionFromMapPosition(field->getMapPositionFromTilePos({x, y}));
}

}  // namespace testenv
