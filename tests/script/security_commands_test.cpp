// The security points, their maximum, the gauge's visibility and the extra level; the gauge that
// slides in, counts to the new points and takes the tap that lets the script go on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field/Dungeon.h"
#include "platform/graphics/Label.h"
#include "platform/input/Menu.h"
#include "platform/input/MenuItem.h"
#include "tests/support/MenuFieldFixture.h"
#include "toolkit/Gauges.h"

using testenv::MenuFieldFixture;
using Lines = std::vector<std::string>;

namespace {

// Holds one element, so a comparison with f.dispatched fails both when the script has not gone on
// and when it has gone on more than once.
const Lines kNext{MenuFieldFixture::kWindowScriptNextLine};

struct Security : ::testing::Test {
    MenuFieldFixture f;
    Dungeon* field = nullptr;

    // The image and the window script are put in place before enter() makes the field. A failed
    // assertion here makes gtest skip the test body, so the tests use field without checking it.
    void SetUp() override {
        f.copySampleFile("SYSTEM/image/security_gauge.png");
        f.addWindowScript();
        field = f.enter();
        ASSERT_NE(field, nullptr);
    }
    pf::Node* menu() const { return field->getChildByTag(Dungeon::TAG_SECURITY_GAUGE_MENU); }
    // Gives nullptr when there is no menu or the menu is empty, so it can be asked at any moment,
    // also after the gauge has gone.
    pf::MenuItem* item() const {
        auto* m = dynamic_cast<pf::Menu*>(menu());
        return m && !m->getItems().empty() ? m->getItems().front() : nullptr;
    }
    // The gauge is taken as the last child of the item; a child added after it would be returned
    // in its place.
    pf::Node* gauge() const { return item() && !item()->getChildren().empty() ? item()->getChildren().back() : nullptr; }
    // Needs a gauge that is up, because gauge() is dereferenced without a check; the tests assert
    // the menu or the gauge first.
    std::string shown() const {
        auto* label = dynamic_cast<pf::Label*>(gauge()->getChildByTag(CF::SecurityGaugeTags::PERCENTAGE));
        return label ? label->getString() : "";
    }
    bool tapScreen() { return f.driver().tap({field->visibleSize.width / 2, field->visibleSize.height / 2}); }
    // 0.01-second updates until the gauge's item takes taps; -1 past the limit.
    int updatesUntilEnabled(int limit = 300) {
        // The check comes before the step, so n is the number of steps already taken and an item
        // that is enabled at the start gives 0. An item that does not exist counts as not enabled.
        for (int n = 0; n <= limit; ++n) {
            if (item() && item()->isEnabled()) return n;
            f.step();
        }
        return -1;
    }
};

}  // namespace

TEST_F(Security, PointsMaximumGaugeAndExtraLevelChangeAndGoOn) {
    struct Case {
        // A pointer to the member function lets one table drive the four commands through the same
        // checks.
        void (Dungeon::*handler)(const std::string&);
        std::string line;
        float points;
        float maximum;
        bool visible;
        int extra;
    };
    // From 30 points of 100, the gauge hidden, extra level 0.
    const std::vector<Case> cases = {
        {&Dungeon::runEventSecurityPoint, "#治安ポイント増減:-50", 0, 100, false, 0},
        {&Dungeon::runEventSecurityPoint, "#治安ポイント増減:120.5", 120.5f, 100, false, 0},
        {&Dungeon::runEventSecurityPoint, "#治安ポイント増減:多い", 120.5f, 100, false, 0},
        {&Dungeon::runEventSecurityPointMaxSet, "#治安ポイント最大値設定:250", 120.5f, 250, false, 0},
        {&Dungeon::runEventSecurityPointMaxSet, "#治安ポイント最大値設定:", 120.5f, 250, false, 0},
        {&Dungeon::runEventSecurityGauge, "#治安ゲージ表示:する", 120.5f, 250, true, 0},
        {&Dungeon::runEventSecurityGauge, "#治安ゲージ表示:はい", 120.5f, 250, true, 0},
        {&Dungeon::runEventSecurityGauge, "#治安ゲージ表示:しない", 120.5f, 250, false, 0},
        {&Dungeon::runEventExtraChange, "#エクストラレベル:3", 120.5f, 250, false, 3},
        {&Dungeon::runEventExtraChange, "#エクストラレベル:高い", 120.5f, 250, false, 0},
    };
    // Set once before the loop: each case starts from what the case before it left, so the order
    // of the table matters. 30 - 50 stops at 0, then 0 + 120.5 gives 120.5, which is kept although
    // the maximum is 100. An amount or a maximum that is no number leaves the value alone, while
    // an extra level that is no number gives 0.
    f.game().security_point = 30;
    for (const Case& c : cases) {
        f.runInScript(c.handler, c.line);
        EXPECT_EQ(f.dispatched, kNext) << c.line;
        EXPECT_FLOAT_EQ(f.game().security_point, c.points) << c.line;
        EXPECT_FLOAT_EQ(f.game().security_point_max, c.maximum) << c.line;
        EXPECT_EQ(f.game().is_visible_security_gauge, c.visible) << c.line;
        EXPECT_EQ(f.game().extra_level, c.extra) << c.line;
        // None of these lines carries the エフェクト key, so the change happens without a gauge menu
        // and the script goes on without a tap.
        EXPECT_EQ(menu(), nullptr) << c.line;
    }
}

TEST_F(Security, TheGaugeSlidesInCountsAndTakesOneTapAfterItsRest) {
    f.game().security_point = 40;
    f.runInScript(&Dungeon::runEventSecurityPoint, "#治安ポイント増減:10\nエフェクト:はい");
    // The points are already 40 + 10 when the gauge appears; what counts up afterwards is only the
    // display.
    EXPECT_FLOAT_EQ(f.game().security_point, 50);
    ASSERT_NE(menu(), nullptr);
    EXPECT_EQ(menu()->getLocalZOrder(), Dungeon::Z_SECURITY_GAUGE_MENU);
    ASSERT_NE(item(), nullptr);
    EXPECT_FALSE(item()->isEnabled());
    EXPECT_EQ(item()->getContentSize(), field->visibleSize) << "it covers the screen";
    ASSERT_NE(gauge(), nullptr);
    EXPECT_EQ(shown(), "40.0%") << "made before the change";
    const float width = gauge()->getContentSize().width;
    // It starts one gauge width to the right of its resting place, which the check after the slide
    // puts at the screen width less the gauge width.
    EXPECT_FLOAT_EQ(gauge()->getPositionX(), field->visibleSize.width);
    EXPECT_FLOAT_EQ(gauge()->getPositionY(), field->topBarLayer->getPositionY() - gauge()->getContentSize().height - 2);
    f.step(10);
    EXPECT_NEAR(gauge()->getPositionX(), field->visibleSize.width - width, 0.01);

    // The count starts after a rest of 0.2 s and goes 10 % in 0.5 % steps every 0.01 s.
    f.step(30);
    // 40 updates are 0.4 s: 0.1 s of slide and 0.2 s of rest leave about 0.1 s of count, some ten
    // steps of 0.5 %, so the label is near 45 %. Asking only for a value other than both ends
    // leaves room for an update more or less.
    EXPECT_NE(shown(), "40.0%");
    EXPECT_NE(shown(), "50.0%");
    EXPECT_TRUE(tapScreen());
    f.step();
    EXPECT_NE(menu(), nullptr) << "a tap during the count does nothing";
    EXPECT_TRUE(f.dispatched.empty());
    // The update after the tap is not part of the 40, so the sum comes to about 69; the tolerance
    // of 2 takes that in.
    const int more = updatesUntilEnabled();
    EXPECT_EQ(shown(), "50.0%");
    EXPECT_NEAR(40 + more, 70, 2) << "0.1 + 0.2 + 0.2 s of count + 0.2 s";

    EXPECT_TRUE(tapScreen());
    f.step();
    EXPECT_EQ(menu(), nullptr);
    EXPECT_EQ(f.dispatched, kNext);
}

// In each case the shown share stays where it was: with a maximum of 0 it is 0.0 % although the
// points rise from 40 to 50, an amount that is no number adds nothing, and 0 - 5 stays at 0.
TEST_F(Security, WithoutAMaximumOrAChangeOnlyTheFixedTimesPass) {
    struct Case {
        float points;
        float maximum;
        std::string amount;
        std::string shows;
    };
    for (const Case& c : {Case{40, 0, "10", "0.0%"}, Case{40, 100, "多い", "40.0%"}, Case{0, 100, "-5", "0.0%"}}) {
        // Points and maximum are set again for each case because the case before has changed them.
        f.game().security_point = c.points;
        f.game().security_point_max = c.maximum;
        f.runInScript(&Dungeon::runEventSecurityPoint, "#治安ポイント増減:" + c.amount + "\nエフェクト:はい");
        ASSERT_NE(menu(), nullptr) << c.amount;
        // With nothing to count, 0.1 s of slide and two rests of 0.2 s make 0.5 s, or 50 updates
        // of 0.01 s. The -1 of an item that never takes taps fails here too.
        EXPECT_NEAR(updatesUntilEnabled(), 50, 2) << c.amount << ": the slide and two rests";
        EXPECT_EQ(shown(), c.shows) << c.amount;
        EXPECT_TRUE(tapScreen());
        f.step();
        EXPECT_EQ(menu(), nullptr) << c.amount;
        EXPECT_EQ(f.dispatched, kNext) << c.amount;
    }
}
