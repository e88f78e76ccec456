// The menu commands: windows opened by a script, the menu-bar slots and the menu screen's
// entries, the bands around the field, the event buttons and the menu screen's items. Only an
// opened window and a slot's entrance animation hold the script; the rest goes on at once.
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "data/GC.h"
#include "data/MapMenus.h"
#include "data/RunningGame.h"
#include "field/Dungeon.h"
#include "platform/actions/Actions.h"
#include "platform/graphics/Label.h"
#include "platform/graphics/Sprite.h"
#include "platform/services/Log.h"
#include "text/TagString.h"
#include "toolkit/Gauges.h"
#include "toolkit/Labels.h"

namespace {

using MenuType = GC::MenuType;
using SlotEntry = CF::MapMenu::mapped_type;

constexpr const char* kRegister = "登録";
constexpr const char* kDelete = "削除";
constexpr const char* kWorldMapName = "全体マップ";

// The entrance: an icon falls into its slot at twice its size, fading in, and greys once there;
// the life display slides in from the left edge.
constexpr float kIconFadeInSeconds = 0.5f;
constexpr float kIconSettleSeconds = 1;
constexpr float kIconStartScale = 2;
constexpr float kIconGreyDelay = 0.5f;
constexpr float kIconGreySeconds = 0.5f;
constexpr pf::Color3B kIconGrey{128, 128, 128};
constexpr float kLifeSlideSeconds = 1;
constexpr float kEntranceRestSeconds = 0.5f;
constexpr float kIconDrop = 25;  // icons stand this far below the band's top edge

// The looks "デフォルト:はい" brings back.
constexpr pf::Color3B kDefaultBandColor{0, 0, 0};
constexpr pf::Color3B kDefaultLineColor{255, 255, 255};

std::string valueOf(const std::string& line, const char* key) { return CF::getTagValue(line, key, "\n"); }

// What a "#メニュー設定:" or "#子メニュー設定:" line asks of one slot.
struct SlotRequest {
    std::string mode;
    std::string kindName;
    std::string slotText;
    std::string state;
    std::string badge;
    bool hasBadge = false;  // the key stands in the line, even with nothing after it

    SlotRequest(const std::string& line, const char* keyword)
        : mode(valueOf(line, keyword)),
          kindName(valueOf(line, "メニュー:")),
          slotText(valueOf(line, "メニュー番号:")),
          state(valueOf(line, "状態:")),
          badge(valueOf(line, "バッジ:")),
          hasBadge(line.find("バッジ:") != std::string::npos) {}

    int slot() const { return CF::toInt(slotText); }

    // A registration names its kind and slot, a deletion its slot; a change without a mode needs
    // a slot and a badge or a state to set.
    bool isComplete() const {
        if (mode == kRegister) return !kindName.empty() && !slotText.empty();
        if (mode == kDelete) return !slotText.empty();
        if (mode.empty()) return !slotText.empty() && (hasBadge || !state.empty());
        return true;
    }

    // The slot's new entry from its current one: an occupied slot keeps its state when "状態:" is
    // empty and its badge without a "バッジ:" key; a change keeps the kind unless it names one.
    SlotEntry apply(const SlotEntry& current) const {
        if (mode == kDelete) return {MenuType::NONE, {false, ""}};
        const bool occupied = current.first != MenuType::NONE;
        const bool keepsKind = mode != kRegister && kindName.empty();
        const MenuType kind = keepsKind ? current.first : GC::getMenuType(kindName);
        const bool enabled = state.empty() && occupied ? current.second.first : state != "無効";
        const std::string text = !hasBadge && occupied ? current.second.second : badge;
        return {kind, {enabled, text}};
    }
};

// Steps 1 to 4 of both slot commands on the slots of `menus`; true when the slot exists and
// changed.
bool changeSlot(const SlotRequest& request, const CF::MapMenu& menus, const std::function<SlotEntry(int)>& read,
                const std::function<bool(int, MenuType, bool, const std::string&)>& write, const char* keyword) {
    if (!request.isComplete()) {
        pf::Log::line(std::string(keyword) + " \"" + request.mode + "\" lacks its slot, kind, state or badge; "
                      "nothing changes");
        return false;
    }
    const int slot = request.slot();
    const SlotEntry entry = request.apply(read(slot));
    if (entry.first == MenuType::NONE && request.mode != kDelete && !request.kindName.empty()) {
        pf::Log::line(std::string(keyword) + " knows no menu \"" + request.kindName + "\"; the slot is set empty");
    }
    if (!menus.contains(slot)) {
        pf::Log::line(std::string(keyword) + " there is no slot \"" + request.slotText + "\"; nothing changes");
        return false;
    }
    return write(slot, entry.first, entry.second.first, entry.second.second);
}

void colorLayer(pf::Node* node, const pf::Color3B& color) {
    if (node) node->setColor(color);
}

}  // namespace

// ---- windows ----

void Dungeon::runEventOpenMenu(const std::string& line) {
    // The key ends the keyword, so "#メニュー画面:ステータス" names its kind right there.
    const std::string name = valueOf(line, "メニュー画面:");
    const MenuType type = GC::getMenuType(name);
    if (type == MenuType::NONE) pf::Log::line("#メニュー画面: knows no menu \"" + name + "\"; the script goes on");
    popUpMenu(type, true, name == kWorldMapName ? valueOf(line, "スポット表示:") : "");
}

// ---- menu-bar slots and menu-screen entries ----

void Dungeon::runEventMenuSet(const std::string& line) {
    const SlotRequest request(line, "#メニュー設定:");
    if (!changeSlot(request, gameSet().map_menus, CF::getMapMenu, CF::setMapMenu, "#メニュー設定:")) {
        feedBackEvent();
        return;
    }
    const int slot = request.slot();
    if (request.mode == kRegister && valueOf(line, "エフェクト:") != "いいえ" &&
        playMenuEntrance(slot, CF::getMapMenu(slot).first)) {
        return;
    }
    updateMapMenu(slot);
    feedBackEvent();
}

void Dungeon::runEventMenuInMenuSet(const std::string& line) {
    changeSlot(SlotRequest(line, "#子メニュー設定:"), gameSet().map_menu_in_menus, CF::getMapMenuInMenu,
               CF::setMapMenuInMenu, "#子メニュー設定:");
    feedBackEvent();
}

bool Dungeon::playMenuEntrance(int slot, GC::MenuType type) {
    if (!mapMenuLayer) return false;
    const float bandHeight = mapMenuLayer->getContentSize().height;
    const float slotX = CF::getMenuPositionX(slot);
    pf::Node* node = nullptr;
    pf::FiniteAction* entrance = nullptr;
    if (type == MenuType::HP) {
        const std::vector<int>& party = gameSet().party_nos;
        if (party.empty()) return false;
        node = CF::createLifeLayer(party.front());
        const pf::Size size = node->getContentSize();
        node->setPosition(-size.width, bandHeight - size.height);
        entrance = pf::act::sequence({pf::act::moveTo(kLifeSlideSeconds, {slotX - CF::getMenuPositionX(1), node->getPositionY()}),
                                      pf::act::delay(kEntranceRestSeconds)});
    } else {
        const std::string icon = GC::getMenuPath(type);
        pf::Sprite* sprite = icon.empty() ? nullptr : CF::createSprite(icon);
        if (!sprite) return false;
        node = sprite;
        const pf::Vec2 home = mapMenuLayer->getPosition();
        const pf::Vec2 target(home.x + slotX, home.y + bandHeight - kIconDrop);
        sprite->setScale(kIconStartScale);
        sprite->setPosition(target.x, target.y + sprite->getContentSize().height * kIconStartScale * 0.5f);
        sprite->setOpacity(0);
        entrance = pf::act::sequence({
            pf::act::fadeIn(kIconFadeInSeconds),
            pf::act::spawn({pf::act::scaleTo(kIconSettleSeconds, 1), pf::act::moveTo(kIconSettleSeconds, target),
                            pf::act::sequence({pf::act::delay(kIconGreyDelay), pf::act::tintTo(kIconGreySeconds, kIconGrey)})}),
            pf::act::delay(kEntranceRestSeconds),
        });
    }
    addChild(node, Z_MENU_ENTRANCE, slot);
    // The slot shows its new kind once the node has landed; a jump button may have moved the
    // script on meanwhile, and then only the slot is rebuilt.
    node->runAction(pf::act::sequence({entrance, pf::act::callback([this, node, resume = continueAfterWait()] {
                                           updateMapMenu(node->getTag());
                                           resume();
                                       }),
                                       pf::act::removeSelf()}));
    return true;
}

// ---- the bands ----

void Dungeon::runEventTBMenuSet(const std::string& line) {
    STRUCT_CURRENT_GAME_SET& game = gameSet();
    const auto placeBands = [&](bool shown) {
        game.is_no_map_menu = !shown;
        if (mapMenuLayer) mapMenuLayer->setPositionY(shown ? mapMenuHomePos.y : -mapMenuLayer->getContentSize().height);
        if (mapNameLayer) mapNameLayer->setPositionY(shown && topBarLayer ? topBarLayer->getPositionY() : visibleSize.height);
    };
    const auto paintBands = [&](const pf::Color3B& color) {
        game.map_menu_color = color;
        colorLayer(topBarLayer, color);
        colorLayer(menuBarLayer, color);
    };
    const auto paintLines = [&](const pf::Color3B& color) {
        game.map_frame_color = color;
        for (pf::Node* band : {static_cast<pf::Node*>(mapMenuLayer), static_cast<pf::Node*>(mapNameLayer)}) {
            if (band) colorLayer(band->getChildByTag(TAG_FRAME_LINE), color);
        }
    };
    pf::Label* name = mapNameLayer ? dynamic_cast<pf::Label*>(mapNameLayer->getChildByTag(TAG_MAP_NAME_LABEL)) : nullptr;
    const auto showName = [&](bool shown) {
        game.is_no_map_name = !shown;
        if (name) name->setVisible(shown);
    };
    const auto paintName = [&](const pf::Color3B& color) {
        game.map_name_color = color;
        if (name) name->setTextColor(pf::Color4B(color, 255));
    };

    placeBands(valueOf(line, "上下表示:") != "しない");
    if (const std::string color = valueOf(line, "背景色:"); !color.empty()) paintBands(CF::toColor(color));
    if (const std::string color = valueOf(line, "フレーム色:"); !color.empty()) paintLines(CF::toColor(color));
    if (const std::string shown = valueOf(line, "マップ名表示:"); !shown.empty()) showName(shown != "しない");
    if (const std::string color = valueOf(line, "マップ名文字色:"); !color.empty()) paintName(CF::toColor(color));
    if (valueOf(line, "デフォルト:") == "はい") {
        placeBands(true);
        paintBands(kDefaultBandColor);
        paintLines(kDefaultLineColor);
        paintName(kDefaultLineColor);
        showName(true);
    }
    feedBackEvent();
}

// ---- event buttons and the menu screen's items ----

void Dungeon::runEventButtonSet(const std::string& line) {
    const std::string eventNo = valueOf(line, "#イベントボタン設定:");
    const std::string button = valueOf(line, "イベントボタン番号:");
    std::vector<int>& buttons = gameSet().event_button_nos;
    const int index = button.empty() ? 0 : CF::toInt(button) - 1;
    if (index >= 0 && index < int(buttons.size()) && !eventNo.empty()) {
        buttons[size_t(index)] = CF::toInt(eventNo);
    } else {
        pf::Log::line("#イベントボタン設定: button \"" + button + "\" with event \"" + eventNo + "\" is not set");
    }
    feedBackEvent();
}

void Dungeon::runEventMenuWindowSet(const std::string& line) {
    // In the order of the items; "\nお金:" must start its own text line beside "レアお金:".
    static const char* const keys[] = {"レアお金:", "\nお金:", "キャラクター:", "名前:", "ステータス:", "子メニュー:"};
    STRUCT_CURRENT_GAME_SET& game = gameSet();
    for (int item = 0; item < int(std::size(keys)); ++item) {
        const std::string value = valueOf(line, keys[item]);
        if (value == "表示" || value == "非表示") game.setMenuWindowSet(item, value == "表示");
    }
    feedBackEvent();
}
