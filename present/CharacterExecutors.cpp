// The executors that change one character sprite: balloons, walk steps, facings, idle turning
// and sprite sheets; beside them the layer names of pictures and the rectangle of an event.
// They finish at once; only a balloon that waits for a tap leaves the script waiting.
#include <algorithm>

#include "data/Variables.h"
#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/graphics/Texture.h"
#include "platform/services/Log.h"
#include "platform/tiled/TiledMap.h"
#include "text/TagString.h"
#include "toolkit/Labels.h"
#include "toolkit/SheetAnimation.h"

namespace {

constexpr pf::Color3B kBalloonColor = CF::kTextColor;
constexpr pf::Color3B kBalloonTextColor{0, 0, 0};
constexpr const char* kRemove = "削除";
constexpr const char* kAttach = "継続";

std::string valueOf(const std::string& text, const char* key) { return CF::getTagValue(text, key, "\n"); }

pf::Color3B colourOr(const std::string& text, const pf::Color3B& fallback) {
    return text.empty() ? fallback : CF::toColor(text);
}

// A picture balloon plays its sheet when the name describes one; null when it cannot be loaded.
pf::Node* createPictureBalloon(const std::string& file) {
    SheetAnimation* picture = SheetAnimation::create(file);
    if (!picture) return nullptr;
    picture->setAnchorPoint({0, 0});
    if (picture->isReady) picture->runAnimation();
    return picture;
}

void logNoTarget(const char* keyword, const std::string& who) {
    pf::Log::line(std::string(keyword) + " \"" + who + "\" names no event; nothing changes");
}

// The events of the text's who string, the running event by default.
std::vector<CEvent*> targetsOf(const Dungeon& field, const std::string& text, const char* keyword) {
    const std::string who = valueOf(text, "誰:");
    std::vector<CEvent*> targets = field.getEventsFromWhoStr(who, field.currentEvent);
    if (targets.empty()) logNoTarget(keyword, who);
    return targets;
}

}  // namespace

// ---- balloon ----

bool Dungeon::setBalloon(CEvent* event, const std::string& text) {
    if (!event) return true;
    std::string content = valueOf(text, "#吹き出し:");
    const std::string parameter = valueOf(text, "パラメータ:");
    if (parameter == kRemove) {
        event->setBalloon(nullptr);
        return true;
    }
    CF::conversionString(content);
    pf::Node* balloon = nullptr;
    if (content.find(".png") != std::string::npos) {
        balloon = createPictureBalloon(content);
        if (!balloon) pf::Log::line("#吹き出し: the balloon picture \"" + content + "\" cannot be loaded; none is shown");
    } else {
        balloon = CF::createBalloon(content, colourOr(valueOf(text, "背景色:"), kBalloonColor),
                                    colourOr(valueOf(text, "文字色:"), kBalloonTextColor));
    }
    if (!balloon || !tiledMap) return true;
    if (parameter == kAttach) {
        tiledMap->addChild(balloon, Z_BALLOON);
        event->setBalloon(balloon);
        return true;
    }
    // Put up once where the event stands now; it does not follow the event.
    balloon->setPosition(event->getBalloonSettingPosition(balloon));
    tiledMap->addChild(balloon, Z_BALLOON, TAG_TAP_MARK);
    isWaitingTap = true;
    return false;
}

// ---- walk steps and facings ----

void Dungeon::doEventStep(const std::string& text) {
    if (text.empty()) return;
    const std::string value = valueOf(text, "#足踏み:");
    for (CEvent* target : targetsOf(*this, text, "#足踏み:")) {
        if (value.empty()) {
            target->actionStep(true);
        } else if (value == "左") {
            target->actionStepLeft();
        } else if (value == "右") {
            target->actionStepRight();
        }
    }
}

void Dungeon::doEventTurn(const std::string& text) {
    if (text.empty()) return;
    // "向き:" is found inside the keyword on the first line.
    const std::string value = valueOf(text, "向き:");
    for (CEvent* target : targetsOf(*this, text, "#向き:")) {
        if (value.empty()) continue;
        if (const int facing = CEvent::directionOfWord(value); facing >= 0) {
            target->setDirection(facing);
            continue;
        }
        // "PLAYER", an event number (0 the player, letters read as 0) or -N for party member N:
        // the values of a one-target who string without a default.
        const CEvent* faced = getEventFromWhoStr(value, nullptr);
        if (!faced) {
            pf::Log::line("#向き: \"" + value + "\" names no event to face");
            continue;
        }
        target->setDirection(tileOf(*faced) - tileOf(*target));
        // The facing's row again, as the sheet shows it.
        target->setDirection(target->direction);
    }
}

// ---- idle turning ----

void Dungeon::doEventTurnChange(const std::string& text) {
    if (text.empty()) return;
    const std::string who = valueOf(text, "誰:");
    CEvent* event = getEventFromWhoStr(who, currentEvent);
    if (!event) logNoTarget("#向き変化:", who);
    setTurnChange(event, text);
}

void Dungeon::setTurnChange(CEvent* event, const std::string& text) {
    if (!event) return;
    event->setActions(text);
    const auto listed = std::find(actionEvents.begin(), actionEvents.end(), event);
    if (event->isEnabledAction()) {
        if (listed == actionEvents.end()) actionEvents.push_back(event);
    } else if (listed != actionEvents.end()) {
        actionEvents.erase(listed);
    }
}

// ---- sprite sheets ----

void Dungeon::doEventGraphic(const std::string& text) {
    if (text.empty()) return;
    for (CEvent* target : targetsOf(*this, text, "#グラフィック:")) doEventGraphic(target, text);
}

void Dungeon::doEventGraphic(CEvent* event, const std::string& text) {
    if (!event || text.empty()) return;
    std::string sheet = valueOf(text, "#グラフィック:");
    CF::conversionString(sheet);
    if (!pf::TextureCache::instance().addImage(sheet)) {
        pf::Log::line("#グラフィック: the sheet \"" + sheet + "\" cannot be loaded; event " +
                      std::to_string(event->eventNo) + " keeps its picture");
        return;
    }
    event->setEventTexture(sheet);
}

// ---- layer names and rectangles ----

int Dungeon::toLocalZorder(const std::string& name) {
    static const std::pair<const char*, int> kFixed[] = {
        {"最奥", 0}, {"上下メニューより奥", 998}, {"最前より奥", 999}, {"最前", 1000}, {"最前より前", 1001},
    };
    for (const auto& [fixed, order] : kFixed) {
        if (name == fixed) return order;
    }
    const std::string menu = "メニュー";
    if (name.rfind(menu, 0) != 0) return -1;
    // The number written directly after it, within 100 either way.
    return 1000 + std::clamp(CF::toInt(name.substr(menu.size())), -100, 100);
}

pf::Rect Dungeon::getEventRect(const CEvent* event) {
    if (!event) return {};
    const pf::Vec2 feet = event->getPosition();
    return {feet.x - 20, feet.y - 4, 40, 40};
}
