/*
 * Offers a quick save and load through up to three panels that slide in: save, load of the running
 * game's slot, and load of the automatic save. Two records read from the save summaries decide
 * which load panels exist, so they have to be read before the panels are built. A tapped panel
 * asks first; a confirmed save reads the records again and rebuilds the load panels, while a
 * confirmed load puts up a notice that leads to the field. Leaving for the field or the title
 * covers the window with an input blocker first.
 */
#include "title/SimpleSaveWindow.h"

#include <cstdio>
#include <new>

#include "data/GC.h"
#include "data/RunningGame.h"
#include "data/SaveLoad.h"
#include "platform/actions/Actions.h"
#include "platform/graphics/Label.h"
#include "platform/graphics/Sprite.h"
#include "platform/input/Menu.h"
#include "platform/services/Log.h"
#include "text/ShownTexts.h"
#include "text/TagString.h"
#include "title/SceneChanges.h"
#include "toolkit/ConfirmWindow.h"
#include "toolkit/Labels.h"
#include "toolkit/Playback.h"
#include "toolkit/SystemFiles.h"
#include "toolkit/Window.h"
#include "windows/WindowFrame.h"

namespace {

using windowframe::WindowKind;

const windowframe::WindowLook& look() { return windowframe::lookOf(WindowKind::SimpleSave); }

constexpr float kSavePanelY = 106;
constexpr float kPanelWidthShare = 0.95f;
constexpr float kPanelHeight = 90;
constexpr float kPanelGap = 6;
constexpr float kSlideDelayStep = 0.05f;
constexpr float kSlideSeconds = 0.15f;

constexpr pf::Color3B kPanelInkColor{235, 231, 215};
constexpr float kCaptionScale = 0.3f;
constexpr float kDateScale = 0.225f;
constexpr float kDateInset = 2;
constexpr pf::Color3B kLoadTextColor{96, 96, 96};
constexpr uint8_t kPanelOpacity = 200;
constexpr uint8_t kPressedOpacity = 128;

constexpr pf::Color3B kSaveColor{7, 100, 133};
constexpr pf::Color3B kLoadColor{230, 209, 34};
constexpr pf::Color3B kAutoColor{234, 231, 206};

constexpr const char* kSavePicture = "menu_simple_save.png";
constexpr const char* kLoadPicture = "menu_simple_load.png";
constexpr int kTitleIconSlot = 5;
constexpr int kConfirmButtonTag = 0;

// Spares the callers a null check. Without a running game each call returns the same static
// object, so reads give its values and writes stay in it without reaching any game.
STRUCT_CURRENT_GAME_SET& gameSet() {
    static STRUCT_CURRENT_GAME_SET detached;
    STRUCT_CURRENT_GAME_SET* game = runningGame();
    return game ? *game : detached;
}

std::string backToTitleQuestion() {
    std::string question = shownText::kBackToTitleQuestion;
    CF::replaceFirstStr(question, "%s", GC::MENU_SAVE_NAME);
    return question;
}

// A white layer used for a panel button's two states: opacity 0 leaves the panel's colour as it
// is, and 128 lightens it while pressed.
pf::ColorLayer* veil(const pf::Size& size, uint8_t opacity) {
    return pf::ColorLayer::create({255, 255, 255, opacity}, size.width, size.height);
}

}  // namespace

SimpleSaveWindow* SimpleSaveWindow::create() {
    return make(new (std::nothrow) SimpleSaveWindow(), [](SimpleSaveWindow& w) { return w.init(); });
}

bool SimpleSaveWindow::init() {
    if (!initFrame(look().fill())) return false;
    delegate = nullptr;
    windowframe::addBackdrop(*this, look());
    addBottomBar();
    // The records come first because the panels are chosen by whether each record is filled.
    setData();
    popUpSaveLoadWindows();
    return true;
}

void SimpleSaveWindow::addBottomBar() {
    pf::ColorLayer* bar = windowframe::addBottomBar(*this, look().hasBarLine);
    windowframe::addExitIcon(*bar, [this](pf::MenuItem*) { exitWindow(); });
    // The look's icon list must hold at least one entry, since front() on an empty list is
    // undefined.
    windowframe::addBarIcon(*bar, kTitleIconSlot, look().barIcons.front().image, shownText::kTitleIconCaption,
                            [this](pf::MenuItem*) {
                                CF::playSystemEffect(sysfile::kDecisionSound);
                                popUpTitleConfirmWindow();
                            });
}

// Both records are cleared first, so a slot without a row ends up unfilled and gets no panel. With
// tmp_game_no 3, the query asks for the automatic slot and slot 3, and each row found goes to its
// own record. The rows may come in either order, as each is sorted by its number.
void SimpleSaveWindow::setData() {
    autoData = {};
    gameData = {};
    const auto rows = savesummary::read("game_no IN (?1, ?2)",
                                        {std::int64_t{savesummary::kAutomaticSlot}, std::int64_t{gameSet().tmp_game_no}});
    for (const savesummary::Summary& row : rows) {
        if (row.game_no == savesummary::kAutomaticSlot) {
            // A game whose tmp_game_no is the working slot has no slot of its own to offer, so
            // that row is passed over and gameData stays empty.
            savesummary::copyInto(row, autoData);
        } else if (row.game_no != savesummary::kWorkingSlot) {
            savesummary::copyInto(row, gameData);
        }
    }
}

// Runs at set-up and again after each save. The load panels are removed and built anew to match
// the records, while the save panel is kept and slides in only the first time.
void SimpleSaveWindow::popUpSaveLoadWindows() {
    removeChildByTag(Tags::LOAD_PANEL);
    removeChildByTag(Tags::AUTO_PANEL);
    const float width = getContentSize().width;
    // Counts the panels that slide in during this call, so their delays have no gap. With all
    // three new, the delays are 0, 0.05 and 0.1 seconds; after a save the load panel starts at 0
    // and the automatic one at 0.05.
    int order = 0;
    pf::Node* savePanel = getChildByTag(Tags::SAVE_PANEL);
    if (!savePanel) {
        savePanel = createWindow(pf::Color4B(kSaveColor, kPanelOpacity), kSavePicture, shownText::kSaveCaption, {},
                                 [this](pf::MenuItem*) {
                                     CF::playSystemEffect(sysfile::kDecisionSound);
                                     popUpSaveConfirmWindow(kSaveColor);
                                 });
        savePanel->setPosition(width, kSavePanelY);
        addChild(savePanel, 0, Tags::SAVE_PANEL);
        slideIn(*savePanel, order++);
    }
    // Only x changes during the slide, so the save panel's y can be relied on even while it moves.
    // With a height of 90 and a gap of 6 the step is 96, which puts the panels at y 106, 202 and
    // 298.
    const float firstY = savePanel->getPositionY();
    const float step = savePanel->getContentSize().height + kPanelGap;
    if (gameData.isFilled()) {
        pf::Node* panel = createWindow(pf::Color4B(kLoadColor, kPanelOpacity), kLoadPicture, shownText::kLoadCaption,
                                       gameData, [this](pf::MenuItem*) {
                                           CF::playSystemEffect(sysfile::kDecisionSound);
                                           popUpLoadConfirmWindow(kLoadColor, gameSet().tmp_game_no);
                                       });
        panel->setPosition(width, firstY + step);
        addChild(panel, 0, Tags::LOAD_PANEL);
        slideIn(*panel, order++);
    }
    // The automatic save keeps its place below an absent LOAD panel.
    if (autoData.isFilled()) {
        pf::Node* panel = createWindow(pf::Color4B(kAutoColor, kPanelOpacity), kLoadPicture,
                                       shownText::kAutoDataCaption, autoData, [this](pf::MenuItem*) {
                                           CF::playSystemEffect(sysfile::kDecisionSound);
                                           popUpLoadConfirmWindow(kAutoColor, savesummary::kAutomaticSlot);
                                       });
        panel->setPosition(width, firstY + 2 * step);
        addChild(panel, 0, Tags::AUTO_PANEL);
        slideIn(*panel, order);
    }
}

// Panels are placed at x equal to the window's width and move left by their own width. In a window
// 320 wide the panel is 304 wide and comes to rest at x 16, flush with the right edge. The move is
// relative, so it must run once per panel: a second run would push it a further width to the left.
void SimpleSaveWindow::slideIn(pf::Node& panel, int order) {
    panel.runAction(pf::act::sequence({
        pf::act::delay(order * kSlideDelayStep),
        pf::act::moveBy(kSlideSeconds, {-panel.getContentSize().width, 0}),
    }));
}

// Builds one panel without placing it; the caller sets the position and adds it to the window. An
// unfilled record, as the save panel passes, leaves out the date, and a picture that cannot be
// made is left out too.
pf::ColorLayer* SimpleSaveWindow::createWindow(const pf::Color4B& color, const std::string& image,
                                               const std::string& caption, const STRUCT_SAVE_DATA& record,
                                               const pf::MenuItem::Callback& onTap) {
    const pf::Size size(getContentSize().width * kPanelWidthShare, kPanelHeight);
    pf::ColorLayer* panel = pf::ColorLayer::create(color, size.width, size.height);

    pf::MenuItem* button = pf::ImageMenuItem::create(veil(size, 0), veil(size, kPressedOpacity), onTap);
    button->setPosition(size.width / 2, size.height / 2);
    pf::Menu* menu = pf::Menu::create({button});
    menu->setPosition(0, 0);
    panel->addChild(menu);

    if (pf::Sprite* picture = CF::createSprite(image)) {
        picture->setColor(kPanelInkColor);
        // Half the height is used for both coordinates, so the picture is centred in a square at
        // the panel's left end, at (45, 45).
        picture->setPosition(size.height / 2, size.height / 2);
        panel->addChild(picture);
    }
    pf::Label* label = CF::createLabelBold(caption, 64);
    label->setPosition(size.width / 2, size.height / 2);
    label->setScale(kCaptionScale);
    label->setTextColor(pf::Color4B(kPanelInkColor, 255));
    panel->addChild(label);

    if (record.isFilled()) {
        pf::Label* date = CF::createLabel(record.date, 64);
        // Anchoring at the bottom right corner keeps the date's right end 2 units inside the
        // panel's edge however long the text is.
        date->setAnchorPoint({1, 0});
        date->setScale(kDateScale);
        date->setPosition(size.width - kDateInset, -kDateInset);
        panel->addChild(date);
    }
    return panel;
}

void SimpleSaveWindow::addConfirm(pf::Node* confirm) { windowframe::addConfirm(*this, confirm, look()); }

void SimpleSaveWindow::popUpSaveConfirmWindow(const pf::Color3B& color) {
    addConfirm(CF::createConfirmWindow(
        color, shownText::kSaveQuestion, {}, [this](pf::MenuItem*) { save(); },
        [this](pf::MenuItem*) {
            CF::playSystemEffect(sysfile::kCancelSound);
            removeChildByTag(Tags::CONFIRM);
        },
        kConfirmButtonTag));
}

// The sound of a finished save comes only once the save has landed: a failed save changed no slot.
void SimpleSaveWindow::save() {
    removeChildByTag(Tags::CONFIRM);
    if (CF::overwriteSave()) {
        CF::playSystemEffect(sysfile::kSaveCompleteSound);
    } else {
        pf::Log::write("quick save: the game could not be saved to slot %d", gameSet().tmp_game_no);
        CF::playSystemEffect(sysfile::kCancelSound);
    }
    // Done after success and failure alike, so the panels show what the slots now hold; a first
    // save into an empty slot makes the load panel appear here.
    setData();
    popUpSaveLoadWindows();
}

void SimpleSaveWindow::popUpLoadConfirmWindow(const pf::Color3B& color, int slot) {
    removeChildByTag(Tags::CONFIRM);
    const bool automatic = slot == savesummary::kAutomaticSlot;
    // The colour and slot are copied into the yes callback, because it runs after this call has
    // returned and its reference parameter may be gone.
    pf::Node* confirm = CF::createConfirmWindow(
        color, automatic ? shownText::kLoadAutomaticQuestion : shownText::kLoadSlotQuestion, {},
        [this, color, slot](pf::MenuItem*) { load(color, slot); },
        [this](pf::MenuItem*) {
            CF::playSystemEffect(sysfile::kCancelSound);
            removeChildByTag(Tags::CONFIRM);
        },
        kConfirmButtonTag);
    if (pf::Label* text = getConfirmWindowLabel(confirm)) text->setColor(kLoadTextColor);
    addConfirm(confirm);
}

// A slot that cannot be copied into the working slot loads nothing: the running game, the working
// slot and the automatic save stay as they were, and the window stays open.
void SimpleSaveWindow::load(const pf::Color3B& color, int slot) {
    CF::playSystemEffect(sysfile::kDecisionSound);
    removeChildByTag(Tags::CONFIRM);
    // Leaving here keeps is_load untouched and shows no notice, so there is no way on to the field
    // from a failed load.
    if (!savesummary::loadSlot(slot, "quick save")) return;
    gameSet().is_load = true;

    // Only the first callback is given, and the two used for yes and no elsewhere are empty. The
    // field is entered from this notice, not from load() itself.
    pf::Node* notice = CF::createConfirmWindow(color, shownText::kLoadDone, [this](pf::MenuItem*) { goDungeon(); },
                                               {}, {}, slot);
    if (pf::Label* text = getConfirmWindowLabel(notice)) text->setColor(kLoadTextColor);
    addConfirm(notice);
}

// Finds the first label directly inside the message panel's content layer, so that its text can be
// recoloured. Any missing step gives null: no confirm window, no child with the message tag, a
// child of another type, or no content layer. Callers then keep the text's own colour.
pf::Label* SimpleSaveWindow::getConfirmWindowLabel(pf::Node* confirm) {
    if (!confirm) return nullptr;
    auto* panel = dynamic_cast<Window*>(confirm->getChildByTag(CF::CONFIRM_MESSAGE_TAG));
    if (!panel || !panel->contentLayer) return nullptr;
    for (pf::Node* child : panel->contentLayer->getChildren()) {
        if (auto* label = dynamic_cast<pf::Label*>(child)) return label;
    }
    return nullptr;
}

void SimpleSaveWindow::addDummy() { scenechange::addInputBlocker(*this); }

void SimpleSaveWindow::goDungeon() {
    CF::playSystemEffect(sysfile::kLoadCompleteSound);
    // The blocker goes up before the scene change, so a second tap during the fade cannot reach
    // the notice and start another one.
    addDummy();
    scenechange::toField(gameSet().scene_fade_time);
}

void SimpleSaveWindow::popUpTitleConfirmWindow() {
    addConfirm(CF::createConfirmWindow(
        CF::kDarkColor, backToTitleQuestion(), {},
        [this](pf::MenuItem*) {
            CF::playSystemEffect(sysfile::kDecisionSound);
            goTitle();
        },
        [this](pf::MenuItem*) {
            CF::playSystemEffect(sysfile::kCancelSound);
            removeChildByTag(Tags::CONFIRM);
        },
        kConfirmButtonTag));
}

void SimpleSaveWindow::goTitle() {
    addDummy();
    // The fade time is an argument, so it is read before toTitle() makes the title scene and the
    // running game is reset.
    scenechange::toTitle(gameSet().scene_fade_time);
}

void SimpleSaveWindow::exitWindow() { windowframe::exitWindow(*this, look(), delegate, false); }
