// The menu bar on the sample village map, drawn headless: a status icon with a badge, the item
// icon with its unread count, a disabled world-map icon and the leader's life gauge. The frame is kept as menu_bar.png in the build folder for a look by eye; the test checks
// chosen pixels of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "data/GC.h"
#include "field/Dungeon.h"
#include "platform/graphics/Image.h"
#include "platform/services/WallClock.h"
#include "tests/platform/DrawingFixture.h"
#include "tests/support/MenuFieldFixture.h"
#include "tests/support/TestEnv.h"

using Type = GC::MenuType;

namespace {

constexpr std::int64_t kNow = 1'800'000'000;

// Letters are drawn smoothed at their edges, so colours are told apart by kind.
bool isRed(const pf::Color4B& c) { return c.r >= 200 && c.g <= 96 && c.b <= 96; }
bool isWhite(const pf::Color4B& c) { return c.r >= 230 && c.g >= 230 && c.b >= 230; }

// Some pixel in the box around a scene point is of the kind.
bool hasPixelNear(const pf::Image& frame, const pf::Vec2& centre, float radius, bool (*kind)(const pf::Color4B&)) {
    for (int y = int(centre.y - radius); y <= int(centre.y + radius); ++y) {
        for (int x = int(centre.x - radius); x <= int(centre.x + radius); ++x) {
            if (kind(fixtures::pixelAt(frame, x, y))) return true;
        }
    }
    return false;
}

// The brightest channel of any pixel in the box around the point.
int brightestNear(const pf::Image& frame, const pf::Vec2& centre, float radius) {
    int brightest = 0;
    for (int y = int(centre.y - radius); y <= int(centre.y + radius); ++y) {
        for (int x = int(centre.x - radius); x <= int(centre.x + radius); ++x) {
            const pf::Color4B c = fixtures::pixelAt(frame, x, y);
            brightest = std::max({brightest, int(c.r), int(c.g), int(c.b)});
        }
    }
    return brightest;
}

}  // namespace

TEST(MenuBarDrawing, TheSampleMapsMenuBarShowsItsBadges) {
    fixtures::GameDrawing drawing;
    ASSERT_TRUE(drawing.ready()) << "no headless OpenGL ES 2 context: " << drawing.error;
    pf::WallClock::freezeAt(kNow);
    {
        testenv::MenuFieldFixture f;
        f.useSampleVillage({}, 4, 5);
        f.copySampleFile("image/hero.png");
        f.game().characters.front().current_hp = 26;
        for (int no = 1; no <= 3; ++no) {
            STRUCT_ITEM_DATA item;
            item.no = no;
            item.qty = 1;
            item.unread = no != 3;
            f.game().items.push_back(item);
        }
        f.game().map_menus = {{1, {Type::STATUS, {true, "新"}}},
                              {2, {Type::ITEM, {true, ""}}},
                              {3, {Type::OVERALL_MAP, {false, ""}}},
                              {4, {Type::HP, {true, ""}}},
                              {5, {Type::NONE, {true, ""}}}};
        drawing.attach();
        Dungeon* field = f.enter();
        ASSERT_NE(field, nullptr);
        f.step(200);  // the map name fades in
        const pf::Image frame = drawing.capture("menu_bar.png");

        // Badges: red text outlined in white, up and to the right of the icons' centres.
        const pf::Vec2 statusBadge = field->mapMenuLayer->getChildByTag(1)->convertToWorldSpace({20 + 14, 20 + 12});
        EXPECT_TRUE(hasPixelNear(frame, statusBadge, 6, isRed));
        EXPECT_TRUE(hasPixelNear(frame, statusBadge, 6, isWhite));
        const pf::Vec2 unread = field->mapMenuLayer->getChildByTag(2)->convertToWorldSpace({20 + 15, 20 + 12});
        EXPECT_TRUE(hasPixelNear(frame, unread, 4, isRed));
        // The disabled icon is grey all over.
        const pf::Node* worldMap = field->mapMenuLayer->getChildByTag(3);
        EXPECT_LE(brightestNear(frame, worldMap->getPosition(), 16), 140);
    }
    pf::WallClock::useRealTime();
}
