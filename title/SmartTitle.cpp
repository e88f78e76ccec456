/*
 * Builds the title layer and wires its parts together: the look, the save slots, the layer for
 * their icons, the touch handlers and a per-frame tick that times a hold. Set-up ends under a
 * cover, whose callback runs addMenu; that brings in the icons and, after a delay, the icon row.
 * Until the icons' entry has ended touchable_ stays false and onTouchBegan turns touches away. The
 * look has to be chosen before the parts that draw with it are added.
 */
#include "title/SmartTitle.h"

#include <sqlite3.h>

#include <algorithm>

#include "data/DataBase.h"
#include "data/RunningGame.h"
#include "data/RowReader.h"
#include "data/TitleSet.h"
#include "platform/actions/Actions.h"
#include "platform/core/Director.h"
#include "platform/graphics/Label.h"
#include "platform/graphics/ParticleSystem.h"
#include "platform/graphics/Sprite.h"
#include "platform/graphics/SpriteFrame.h"
#include "platform/graphics/Texture.h"
#include "platform/input/EventDispatcher.h"
#include "platform/input/Menu.h"
#include "platform/input/MenuItem.h"
#include "platform/input/Touch.h"
#include "text/ShownTexts.h"
#include "title/TitleLook.h"
#include "toolkit/AppPlatform.h"
#include "toolkit/BackGround.h"
#include "toolkit/CAudioManager.h"
#include "toolkit/Labels.h"
#include "toolkit/Playback.h"
#include "toolkit/SystemFiles.h"

namespace {

constexpr const char* kTickKey = "SmartTitle.tick";

}  // namespace

pf::Scene* SmartTitle::createScene() {
    // A title that fails to initialise leaves the scene empty; the scene itself is still returned.
    pf::Scene* scene = pf::Scene::create();
    if (SmartTitle* title = SmartTitle::create()) scene->addChild(title);
    return scene;
}

SmartTitle* SmartTitle::create() {
    return pf::autoreleasedIfInitialised(new SmartTitle(), [](SmartTitle& title) { return title.init(); });
}

SmartTitle::~SmartTitle() {
    // The tick and the listener's callbacks hold a bare pointer to this layer, so both are taken
    // off before it goes.
    unschedule(kTickKey);
    removeAllChildren();
    if (touchListener_) pf::Director::instance().getEventDispatcher().removeTouchListener(touchListener_.get());
}

bool SmartTitle::init() {
    if (!pf::Layer::init()) return false;
    listenToTouches();
    CF::setBanner(false);
    // The cache is emptied before the menu atlas is loaded; in the other order the atlas's texture
    // would be dropped from it again.
    pf::TextureCache::instance().removeAllTextures();
    visibleSize_ = pf::Director::instance().getVisibleSize();
    pf::SpriteFrameCache::instance().addSpriteFramesWithFile(sysfile::kMenuAtlas);

    if (STRUCT_CURRENT_GAME_SET* game = runningGame()) game->reset();
    DataBase::removeData(0);
    titlelook::chooseLook();
    titlelook::addBackground(*this, look());
    titlelook::addBand(*this);
    titlelook::addTitleImage(*this, look());
    titlelook::addParticles(*this, look());
    titlelook::startMusic(look());
    titlelook::addTiledOverlay(*this, kBandOrder);
    // addIcons reads the list filled here, so it has to be ready before the cover can call
    // addMenu.
    setData();
    touchable_ = false;
    addIconLayer();
    titlelook::addCover(*this, fadeColor(), [this] { addMenu(); });
    return true;
}

void SmartTitle::listenToTouches() {
    touchListener_ = pf::TouchListener::create();
    touchListener_->onBegan = [this](const pf::Touch& touch) { return onTouchBegan(touch); };
    touchListener_->onMoved = [this](const pf::Touch& touch) { onTouchMoved(touch); };
    touchListener_->onEnded = [this](const pf::Touch& touch) { onTouchEnded(touch); };
    touchListener_->onCancelled = [this](const pf::Touch& touch) { onTouchCancelled(touch); };
    pf::Director::instance().getEventDispatcher().addTouchListener(touchListener_.get(), this);
}

// ---- the look ----

const STRUCT_TITLE_SET_DATA& SmartTitle::look() const { return titlelook::currentLook(); }

pf::Color3B SmartTitle::fadeColor() const { return look().fade_color; }
pf::Color3B SmartTitle::textColor() const { return look().text_color; }

void SmartTitle::addIconLayer() {
    iconLayer_ = pf::Layer::create();
    iconLayer_->setContentSize(visibleSize_);
    iconLayer_->setPosition(0, 0);
    addChild(iconLayer_, kIconOrder);
    // The hold state is cleared before the tick starts, which would otherwise go on counting a
    // hold left over.
    holdTime_ = 0;
    holding_ = moveMode_ = heldIsNewData_ = heldIsAuto_ = false;
    heldIcon_ = nullptr;
    moveArea_ = nullptr;
    schedule(kTickKey, [this](float dt) { tick(dt); });
}

void SmartTitle::addMenu() {
    addIcons(true);
    runAction(pf::act::sequence({pf::act::delay(kIconRowDelay), pf::act::callback([this] { addOhterMenu(); })}));
}

// ---- the icon row: its own code fills this ----

