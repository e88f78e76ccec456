// The title's icon row over the settings that shape it: which icons show and where, the fade,
// the windows the icons open at tag 10 one at a time, the soundtrack question, and the
// interstitial ad that building the row requests unless the flag skips it once.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/GC.h"
#include "data/RunningGame.h"
#include "field/Dungeon.h"
#include "platform/core/Scene.h"
#include "platform/graphics/Label.h"
#include "platform/input/Menu.h"
#include "tests/support/WindowHarness.h"
#include "title/TitleIconRow.h"
#include "toolkit/ConfirmWindow.h"
#include "toolkit/Window.h"
#include "windows/AchievementWindow.h"
#include "windows/InfoWindow.h"

using testenv::WindowHarness;
using Lines = std::vector<std::string>;

namespace {

// Three different channels, so that a missing tint or swapped channels would show in the colour
// checks.
constexpr pf::Color3B kTextColor{200, 100, 50};

// A bare title layer over the field, holding the row.
struct RowScene {
    WindowHarness h;
    pf::Layer* title = nullptr;

    // The settings are globals and have to be in place before the row is added, since the row is
    // built from them at that moment.
    RowScene(bool achievements, const std::string& musicLink, bool skipAd = false) {
        if (!h.enter()) return;
        // The line 実績 in the list is what brings the achievement icon; a list holding only another
        // entry leaves it out.
        GC::COMPLETE_ITEMS = achievements ? "実績\n任务" : "任务";
        GC::MUSIC_LINK = musicLink;
        *runningState().skipInterstitialOnce = skipAd;
        title = pf::Layer::create();
        h.field()->addChild(title, 2000);
        titleIconRow::add(*title, kTextColor);
    }
    pf::Menu* menu() const {
        pf::Node* row = title->getChildByTag(titleIconRow::kRowTag);
        // The menu is the first child of the row node. Without a row the result is null, which the
        // tests assert on before they ask for items.
        return row ? dynamic_cast<pf::Menu*>(row->getChildren().front()) : nullptr;
    }
    std::vector<pf::MenuItem*> items() const { return menu()->getItems(); }
    int adRequests() const {
        const auto& calls = h.staticCalls();
        // Counts over the whole call record of the harness, so the number only grows within a
        // scene.
        return int(std::count_if(calls.begin(), calls.end(), [](const pf::JavaCall& c) { return c.methodName == "openAd"; }));
    }
    pf::Node* window() const { return title->getChildByTag(titleIconRow::kWindowTag); }
};

}  // namespace

TEST(TitleIconRowTest, TheSettingsChooseTheIconsAndTheirPlaces) {
    struct Case {
        const char* name;
        bool achievements;
        std::string link;
        size_t icons;
    };
    // The four combinations of the two settings; the notice icon is present in each of them.
    const std::vector<Case> cases = {
        {"notice only", false, "", 1},
        {"achievements and notice", true, "", 2},
        {"notice and soundtrack", false, "https://music.example/", 2},
        {"all three", true, "https://music.example/", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RowScene s(c.achievements, c.link);
        ASSERT_NE(s.menu(), nullptr);
        const std::vector<pf::MenuItem*> items = s.items();
        ASSERT_EQ(items.size(), c.icons);
        const pf::Size first = items.front()->getContentSize();
        // With the achievement icon present, the whole row is raised by half that icon's height:
        // an icon 80 high gives 40 + 67 = 107. Without it the centres lie at 67.
        const float y = c.achievements ? first.height / 2 + 67 : 67;
        for (pf::MenuItem* item : items) EXPECT_FLOAT_EQ(item->getPositionY(), y);
        // Walks the items in their fixed order, achievements, notice, soundtrack, stepping over an
        // icon the case leaves out.
        size_t at = 0;
        if (c.achievements) {
            EXPECT_FLOAT_EQ(items[at]->getPositionX(), first.width / 2);
            auto* image = dynamic_cast<pf::ImageMenuItem*>(items[at++]);
            // The achievement icon ignores the text colour: white leaves its picture as drawn, and
            // the pressed picture is darkened to half, 255 / 2 = 127.
            EXPECT_EQ(image->getNormalImage()->getColor(), (pf::Color3B{255, 255, 255}));
            EXPECT_EQ(image->getSelectedImage()->getColor(), (pf::Color3B{127, 127, 127}));
        }
        auto* notice = dynamic_cast<pf::ImageMenuItem*>(items[at++]);
        // Flush with the right edge of a screen 320 wide, whichever other icons show.
        EXPECT_FLOAT_EQ(notice->getPositionX(), 320 - notice->getContentSize().width / 2);
        EXPECT_EQ(notice->getNormalImage()->getColor(), kTextColor);
        // Per channel with 127 as grey: (200 + 127) / 2 = 163, (100 + 127) / 2 = 113 and (50 +
        // 127) / 2 = 88.
        EXPECT_EQ(notice->getSelectedImage()->getColor(), (pf::Color3B{163, 113, 88})) << "halfway to grey, rounded down";
        if (!c.link.empty()) {
            auto* soundtrack = dynamic_cast<pf::ImageMenuItem*>(items[at]);
            const float width = soundtrack->getContentSize().width;
            // Beside achievements the soundtrack icon stands one place in from the right: at a
            // width of 80 its centre is 200, so it covers 160 to 240 and ends where an equally
            // wide notice icon begins. Without achievements it takes the free place at the left
            // edge.
            EXPECT_FLOAT_EQ(soundtrack->getPositionX(), c.achievements ? 320 - 1.5f * width : width / 2);
            EXPECT_EQ(soundtrack->getNormalImage()->getColor(), kTextColor);
        }
        // A second build adds nothing.
        titleIconRow::add(*s.title, kTextColor);
        // The row is the only child of the layer, so a count of 1 shows that the second call found
        // it and stopped.
        EXPECT_EQ(s.title->getChildren().size(), 1u);
    }
}

TEST(TitleIconRowTest, TheRowFadesInAndTheAdFollowsUnlessSkippedOnce) {
    for (bool skip : {false, true}) {
        SCOPED_TRACE(skip);
        RowScene s(true, "", skip);
        ASSERT_NE(s.menu(), nullptr);
        EXPECT_EQ(s.menu()->getOpacity(), 0);
        EXPECT_FALSE(*runningState().skipInterstitialOnce) << "read and cleared when the row is built";
        // Two steps of 0.3 s bracket the fade: no ad has been requested after the first, and by
        // the second the row is opaque and the request is out.
        s.h.advance(0.3);
        EXPECT_EQ(s.adRequests(), 0);
        s.h.advance(0.3);
        EXPECT_EQ(s.menu()->getOpacity(), 255);
        EXPECT_EQ(s.adRequests(), skip ? 0 : 1);
        // Adding the row again must not ask for another ad either, and now the flag is already
        // cleared, so only the existing row can prevent it.
        titleIconRow::add(*s.title, kTextColor);
        s.h.advance(1);
        EXPECT_EQ(s.adRequests(), skip ? 0 : 1);
    }
}

TEST(TitleIconRowTest, EachIconOpensItsWindowInPlaceOfTheLast) {
    RowScene s(true, "https://music.example/");
    ASSERT_NE(s.menu(), nullptr);
    s.h.advance(0.6);
    // Taking the sounds empties the record, so the next comparison sees just the tap's own sound.
    s.h.takeSounds();
    const std::vector<pf::MenuItem*> items = s.items();
    ASSERT_TRUE(s.h.tapNode(items[0]));
    EXPECT_NE(dynamic_cast<AchievementWindow*>(s.window()), nullptr);
    EXPECT_EQ(s.window()->getLocalZOrder(), 105);
    EXPECT_EQ(s.h.takeSounds(), (Lines{"decision.ogg"}));

    // The achievement window covers the row; the notice icon is opened as the title would.
    items[1]->activate();
    auto* notice = dynamic_cast<InfoWindow*>(s.window());
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->getPage(), "SYSTEM/html/info.html");
    // A lookup by tag would be satisfied even if the old window were still there; the count proves
    // that it was replaced.
    EXPECT_EQ(std::count_if(s.title->getChildren().begin(), s.title->getChildren().end(),
                            [](pf::Node* child) { return child->getTag() == titleIconRow::kWindowTag; }),
              1);
    EXPECT_EQ(notice->delegate, nullptr);
}

TEST(TitleIconRowTest, TheSoundtrackQuestionOpensTheLinkOnYesAndClosesOnNo) {
    for (bool yes : {true, false}) {
        SCOPED_TRACE(yes);
        RowScene s(false, "https://music.example/");
        ASSERT_NE(s.menu(), nullptr);
        s.h.advance(0.6);
        s.h.takeSounds();
        // Without achievements the notice is item 0 and the soundtrack item 1.
        ASSERT_TRUE(s.h.tapNode(s.items()[1]));
        pf::Node* question = s.window();
        ASSERT_NE(question, nullptr);
        pf::Label* text = s.h.findLabel("是否查看原声集？", question);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->getTextColor(), (pf::Color4B{255, 255, 255, 255}));
        EXPECT_EQ(dynamic_cast<Window*>(question->getChildByTag(CF::CONFIRM_MESSAGE_TAG))->backgroundLayer->getColor(),
                  (pf::Color3B{1, 181, 212}));
        s.h.advance(0.2);
        // Counted after the fade, so the row's own ad request is already included and only calls
        // made by the answer can change the size.
        const size_t before = s.h.staticCalls().size();
        ASSERT_TRUE(s.h.tapNode(s.h.findLabel(yes ? "是" : "否", question)));
        // Either answer removes the window within the tap itself, before another frame runs.
        EXPECT_EQ(s.window(), nullptr);
        // The first sound belongs to the tap that opened the question, the second to the answer.
        EXPECT_EQ(s.h.takeSounds(), (Lines{"decision.ogg", yes ? "decision.ogg" : "cancel.ogg"}));
        const auto& calls = s.h.staticCalls();
        if (yes) {
            ASSERT_EQ(calls.size(), before + 1);
            EXPECT_EQ(calls.back().methodName, "openUrl");
            EXPECT_EQ(calls.back().arguments, (std::vector<pf::JavaArgument>{std::string("https://music.example/")}));
        } else {
            EXPECT_EQ(calls.size(), before);
        }
    }
}
