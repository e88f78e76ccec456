/*
 * Takes the player from a covered title picture into a new game or the save window. init clears
 * what the last game left, chooses the look and stacks the scenery under a cover; when the cover
 * goes, its callback builds the menu, and a delayed action then adds the icon row. Starting a new
 * game runs the other way: a blocker fades in, and once it is opaque the game data is replaced and
 * the field is opened. The chosen look is shared through titlelook::currentLook, so it has to be
 * chosen before anything reads its colours.
 */
#include "title/Title.h"

#include "data/DataBase.h"
#include "data/GC.h"
#include "data/GameState.h"
#include "data/RunningGame.h"
#include "data/SaveLoad.h"
#include "platform/actions/Actions.h"
#include "platform/core/Director.h"
#include "platform/graphics/Label.h"
#include "platform/graphics/Texture.h"
#include "platform/input/EventDispatcher.h"
#include "platform/input/Menu.h"
#include "platform/input/Touch.h"
#include "title/SaveWindow.h"
#include "title/SceneChanges.h"
#include "title/TitleIconRow.h"
#include "title/TitleLook.h"
#include "toolkit/AppPlatform.h"
#include "toolkit/Labels.h"
#include "toolkit/MenuAtlas.h"
#include "toolkit/Playback.h"
#include "toolkit/SystemFiles.h"

namespace {

constexpr float kCentreY = 156;
constexpr float kCentreShift = 2;  // the items and lines stand this far right of the middle
constexpr float kNewGameY = 170;
constexpr float kLoadGameY = 137;
constexpr float kItemScale = 0.25f;
constexpr float kLineShare = 0.3f;

// Halfway between the text colour and mid grey, so light text darkens and dark text lightens when
// pressed: 255 becomes 191 and 0 becomes 63. The sums are made in int and cannot overflow a byte.
pf::Color3B pressedColorOf(const pf::Color3B& text) {
    return {uint8_t((text.r + 127) / 2), uint8_t((text.g + 127) / 2), uint8_t((text.b + 127) / 2)};
}

pf::Label* itemLabel(const std::string& text, const pf::Color3B& color) {
    pf::Label* label = CF::createLabel(text, 64);
    label->setScale(1.0f);
    label->setColor(color);
    return label;
}

pf::MenuItem* textItem(const std::string& text, const pf::Color3B& color, const pf::Vec2& anchor, const pf::Vec2& at,
                       const pf::MenuItem::Callback& onTap) {
    // The normal and the pressed state need a label each, because they differ in colour. The label
    // is made at size 64 and the item is scaled by 0.25, so the text shows at size 16.
    pf::MenuItem* item = pf::ImageMenuItem::create(itemLabel(text, color), itemLabel(text, pressedColorOf(color)), onTap);
    item->setAnchorPoint(anchor);
    item->setScale(kItemScale);
    item->setPosition(at);
    return item;
}

// A divider line from the centre point outwards, opaque at the centre.
pf::Node* dividerLine(float width, const pf::Color3B& color, const pf::Vec2& anchor, const pf::Vec2& direction,
                      const pf::Vec2& at) {
    pf::GradientLayer* line = pf::GradientLayer::create(pf::Color4B(color, 255), pf::Color4B(color, 0), direction);
    // The line is 1 high and takes 0.3 of the screen width, for example 96 on a width of 320. With
    // the anchor at its inner end it grows away from the point it is placed at.
    line->setContentSize({width * kLineShare, 1});
    line->setIgnoreAnchorPointForPosition(false);
    line->setAnchorPoint(anchor);
    line->setPosition(at);
    return line;
}

void fadeInFromClear(pf::Node& node) {
    node.setOpacity(0);
    node.runAction(pf::act::fadeIn(Title::kMenuFadeSeconds));
}

}  // namespace

pf::Scene* Title::createScene() {
    pf::Scene* scene = pf::Scene::create();
    if (Title* title = Title::create()) scene->addChild(title);
    return scene;
}

Title* Title::create() {
    auto* title = new (std::nothrow) Title();
    if (!title) return nullptr;
    // The lambda is written inside a member of Title, which is what lets it call the protected
    // init.
    return pf::autoreleasedIfInitialised(title, [](Title& t) { return t.init(); });
}

Title::~Title() {
    // The listener forwards touches to this object, so it leaves the dispatcher before the object
    // goes. It is null when init failed before creating it.
    if (touchListener.get()) pf::Director::instance().getEventDispatcher().removeTouchListener(touchListener.get());
    removeAllChildren();
}

bool Title::init() {
    if (!pf::Layer::init()) return false;
    touchListener = pf::TouchListener::create();
    touchListener->forwardTo(*this);
    pf::Director::instance().getEventDispatcher().addTouchListener(touchListener.get(), this);

    CF::setBanner(false);
    // The cache is emptied before the menu atlas is loaded; the other way round the purge would
    // also take what had just been loaded.
    pf::TextureCache::instance().removeAllTextures();
    menuAtlas::load();
    if (STRUCT_CURRENT_GAME_SET* game = runningGame()) game->reset();
    DataBase::removeData(0);
    // Writes the chosen set into the state that currentLook refers to, so it must come before the
    // scenery, the cover colour and the music are taken from the look.
    titlelook::chooseLook();
    const STRUCT_TITLE_SET_DATA& look = titlelook::currentLook();

    titlelook::addBackground(*this, look);
    titlelook::addBand(*this);
    titlelook::addTitleImage(*this, look);
    titlelook::addParticles(*this, look);
    // The menu is not built here but when the cover goes, by a tap or at the end of its fade.
    titlelook::addCover(*this, look.fade_color, [this] { addMenu(); });
    titlelook::startMusic(look);
    // Over the cover and the menu layer, under what comes later at the same order.
    titlelook::addTiledOverlay(*this, kTopOrder);
    return true;
}

void Title::addMenu() {
    // Leaving here also keeps a second icon row from being scheduled at the end of the method.
    if (getChildByTag(Tags::MENU)) return;
    pf::Layer* layer = pf::Layer::create();
    layer->setPosition(0, 0);
    addChild(layer, 100, Tags::MENU);

    const float width = getContentSize().width;
    const pf::Vec2 centre{width * 0.5f + kCentreShift, kCentreY};
    const pf::Color3B text = titlelook::currentLook().text_color;
    pf::Node* left = dividerLine(width, text, {1.0f, 0.5f}, {-1, 0}, centre);
    pf::Node* right = dividerLine(width, text, {0.0f, 0.5f}, {1, 0}, centre);
    layer->addChild(left);
    layer->addChild(right);

    // The blank first line makes the item taller upwards while its bottom edge stays at 170. The
    // load item mirrors this with a blank last line below its top edge at 137, so both grow away
    // from the divider at 156.
    pf::MenuItem* newGame = textItem(std::string("　\n") + GC::TITLE_NEW_GAME, text, {0.5f, 0.0f},
                                     {centre.x, kNewGameY}, [this](pf::MenuItem*) {
                                         CF::playSystemEffect(sysfile::kGameStartSound);
                                         startNewGame();
                                     });
    pf::MenuItem* load = textItem(GC::TITLE_LOAD_GAME + "\n　", text, {0.5f, 1.0f}, {centre.x, kLoadGameY},
                                  [this](pf::MenuItem*) { openSaveWindow(); });
    pf::Menu* menu = pf::Menu::create({newGame, load});
    menu->setPosition(0, 0);
    layer->addChild(menu);
    // Each node fades by itself and the layer's own opacity is left alone; the icon row that joins
    // the layer later brings its own fade.
    for (pf::Node* node : {left, right, static_cast<pf::Node*>(newGame), static_cast<pf::Node*>(load)}) {
        fadeInFromClear(*node);
    }
    // The delay equals the fade time of the items, so the row starts to appear when they are fully
    // shown.
    runAction(pf::act::sequence({pf::act::delay(kRowDelaySeconds), pf::act::callback([this] { addOhterMenu(); })}));
}

void Title::addOhterMenu() {
    pf::Node* layer = getChildByTag(Tags::MENU);
    if (layer) titleIconRow::addInto(*this, *layer, titlelook::currentLook().text_color);
}

void Title::openSaveWindow() {
    CF::playSystemEffect(sysfile::kDecisionSound);
    // The old window goes before the new one is made, so at most one is open; if the new one
    // cannot be made, none is left.
    removeChildByTag(Tags::CHILD_WINDOW);
    SaveWindow* window = SaveWindow::create(SaveWindow::LOAD, false);
    if (!window) return;
    window->setPosition(0, 0);
    addChild(window, kTopOrder, Tags::CHILD_WINDOW);
}

void Title::startNewGame() {
    // With a scene fade time of 1 second the blocker takes 0.5 seconds to become opaque.
    const float fadeSeconds = runningGameOrNewGame().scene_fade_time * 0.5f;
    pf::MenuItem* blocker =
        scenechange::addCoverItem(*this, kTopOrder, pf::Node::kNoTag, pf::Color4B(titlelook::currentLook().fade_color, 255));
    // The blocker is created opaque and set to clear here, so that the fade can bring it in. The
    // data is replaced only in the callback after the fade, when the title is hidden.
    blocker->setOpacity(0);
    blocker->runAction(pf::act::sequence({pf::act::fadeIn(fadeSeconds), pf::act::callback([this] { enterNewGame(); })}));
}

void Title::enterNewGame() {
    DataBase::removeData(-1);
    CF::initSkillData();
    CF::initVariable();
    CF::setEntryParty(GC::FIRST_CHARA_NO);
    // The first map and position go into the running game before the change to the field; without
    // a running game they are skipped.
    if (STRUCT_CURRENT_GAME_SET* game = runningGame()) {
        game->map_name = GC::FIRST_MAP_NAME;
        game->map_pos_x = GC::FIRST_MAP_POS.x;
        game->map_pos_y = GC::FIRST_MAP_POS.y;
    }
    // Uses the same colour as the blocker, so the change of scene carries on from the colour
    // already on the screen.
    scenechange::toField(runningGameOrNewGame().scene_fade_time, titlelook::currentLook().fade_color);
}
