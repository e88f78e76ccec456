// The town's security points, their maximum, whether the gauge shows and the extra level. The
// points command can show the gauge sliding in and counting to the new value; the script then
// waits for a tap on it.
#include <algorithm>
#include <string>

#include "data/RunningGame.h"
#include "field/Dungeon.h"
#include "platform/actions/Actions.h"
#include "platform/core/Ref.h"
#include "platform/input/Menu.h"
#include "platform/input/MenuItem.h"
#include "text/TagString.h"
#include "toolkit/Gauges.h"

namespace {

constexpr float kSlideSeconds = 0.1f;
constexpr float kRestSeconds = 0.2f;  // after the slide, and again after the count
constexpr float kCountStepSeconds = 0.01f;
constexpr float kGaugeGap = 2;  // between the gauge and the top band

std::string valueOf(const std::string& line, const char* key) { return CF::getTagValue(line, key, "\n"); }

void enableAfterRest(pf::Node& item) {
    item.runAction(pf::act::sequence({pf::act::delay(kRestSeconds), pf::act::callbackWithTarget([](pf::Node* node) {
                                          static_cast<pf::MenuItem*>(node)->setEnabled(true);
                                      })}));
}

// The item takes its tap once the gauge's count has ended and the rest has passed. The count
// steps every 0.01 s and stops itself on the new share; the watch steps beside it, after it in
// the same action update. Without a count (the gauge shows the share already) only the rest.
void waitForCount(pf::Node& item, pf::Action* counting) {
    if (!counting) {
        enableAfterRest(item);
        return;
    }
    item.runAction(pf::act::repeatForever(pf::act::sequence({
        pf::act::delay(kCountStepSeconds),
        pf::act::callbackWithTarget([count = pf::RefPtr<pf::Action>(counting)](pf::Node* watcher) {
            if (count->isRunning()) return;
            watcher->stopAllActions();
            enableAfterRest(*watcher);
        }),
    })));
}

}  // namespace

void Dungeon::runEventSecurityPointMaxSet(const std::string& line) {
    if (const std::string maximum = valueOf(line, "#治安ポイント最大値設定:"); !maximum.empty()) {
        gameSet().security_point_max = CF::toFloat(maximum);
    }
    feedBackEvent();
}

void Dungeon::runEventSecurityGauge(const std::string& line) {
    const std::string value = valueOf(line, "#治安ゲージ表示:");
    if (value == "する" || value == "しない") gameSet().is_visible_security_gauge = value == "する";
    feedBackEvent();
}

void Dungeon::runEventExtraChange(const std::string& line) {
    gameSet().extra_level = CF::toInt(valueOf(line, "#エクストラレベル:"));
    feedBackEvent();
}

void Dungeon::runEventSecurityPoint(const std::string& line) {
    const float amount = CF::toFloat(valueOf(line, "#治安ポイント増減:"));
    float& points = gameSet().security_point;
    if (valueOf(line, "エフェクト:") != "はい") {
        points = std::max(points + amount, 0.0f);
        feedBackEvent();
        return;
    }
    // The gauge is made before the change, so that it counts from the old points.
    showSecurityGauge();
    points = std::max(points + amount, 0.0f);
}

void Dungeon::showSecurityGauge() {
    pf::ColorLayer* cover = pf::ColorLayer::create({0, 0, 0, 0}, visibleSize.width, visibleSize.height);
    pf::MenuItem* item = pf::ImageMenuItem::create(cover);
    item->setPosition(visibleSize.width / 2, visibleSize.height / 2);
    item->setEnabled(false);
    pf::Menu* menu = pf::Menu::create({item});
    menu->setPosition(0, 0);
    // The menu removes itself, not the first tag-27 child: the next line may show a gauge of its
    // own. The menu's touch keeps it alive meanwhile.
    item->setCallback([menu, resume = continueAfterWait()](pf::MenuItem*) {
        menu->removeFromParent();
        resume();
    });
    addChild(menu, Z_SECURITY_GAUGE_MENU, TAG_SECURITY_GAUGE_MENU);

    pf::Layer* gauge = CF::createSecurityGauge();
    const pf::Size size = gauge->getContentSize();
    const float y = (topBarLayer ? topBarLayer->getPositionY() : visibleSize.height) - size.height - kGaugeGap;
    gauge->setPosition(visibleSize.width, y);
    item->addChild(gauge);
    gauge->runAction(pf::act::sequence({
        pf::act::moveTo(kSlideSeconds, {visibleSize.width - size.width, y}),
        pf::act::delay(kRestSeconds),
        pf::act::callback([gauge, item] { waitForCount(*item, CF::effectSecurityGauge(gauge)); }),
    }));
}
