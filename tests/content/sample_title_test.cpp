// The title pictures carry the game's name on their plaque, in the plaque's dark ink.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Ref.h"
#include "platform/graphics/Texture.h"
#include "tests/support/TestEnv.h"

namespace {

// The plaque's inside (within its 8-pixel frame) and the six letters' cells across it.
constexpr int kPlaqueLeft = 128, kPlaqueTop = 648, kPlaqueRight = 512, kPlaqueBottom = 752;
constexpr int kLettersLeft = 180, kLetterAdvance = 48, kLetterWidth = 40, kLetters = 6;
const pf::Color4B kInk(34, 34, 34, 255);

int inkIn(const pf::Texture& picture, int left, int right) {
    int dots = 0;
    for (int y = kPlaqueTop; y < kPlaqueBottom; ++y) {
        for (int x = left; x < right; ++x) dots += picture.pixelAt(x, y) == kInk ? 1 : 0;
    }
    return dots;
}

}  // namespace

TEST(SampleTitle, BothLooksShowTheGamesNameOnThePlaque) {
    pf::ScopedAutoreleasePool pool;
    for (const char* name : {"title.png", "title_night.png"}) {
        SCOPED_TRACE(name);
        pf::Texture* picture = pf::Texture::createFromFile(testenv::binaryDir() + "/package/SYSTEM/image/" + name);
        ASSERT_NE(picture, nullptr);
        for (int letter = 0; letter < kLetters; ++letter) {
            const int left = kLettersLeft + letter * kLetterAdvance;
            EXPECT_GT(inkIn(*picture, left, left + kLetterWidth), 0) << "letter " << letter;
        }
        EXPECT_EQ(inkIn(*picture, kPlaqueLeft, kLettersLeft), 0) << "a margin on the left";
        EXPECT_EQ(inkIn(*picture, kLettersLeft + kLetters * kLetterAdvance, kPlaqueRight), 0) << "and on the right";
    }
}
