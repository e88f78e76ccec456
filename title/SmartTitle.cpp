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
#include "toolkit/AppPlatform.h"
#include "toolkit/BackGround.h"
#include "toolkit/CAudioManager.h"
#include "toolkit/Labels.h"
#include "toolkit/Playback.h"
#include "toolkit/SystemFiles.h"

namespace {

constexpr float kBandHeight = 70;
constexpr float kCopyrightSize = 64;
constexpr float kCopyrightScale = 0.1875f;
constexpr float kCopyrightRaise = 50;
constexpr float kTitleImageScale = 0.5f;

constexpr const char* kOverlayTile = "background/tile_32x32.png";
constexpr float kOverlayTileScale = 0.5f;
constexpr pf::Color4B kOverlayColor{255, 255, 255, 16};
constexpr pf::Color4B kOverlayTwinkle{166, 166, 166, 64};
constexpr float kOverlayTwinkleSeconds = 3.0f;
constexpr int kOverlayTwinklesPerCycle = 10;

constexpr const char* kTickKey = "SmartTitle.tick";

// The emitter source of the n-th system of a list: its own position when every file has one, the
// list's first otherwise, the file's own without any.
void placeSource(pf::ParticleSystem& system, size_t index, size_t fileCount, const std::vector<pf::Vec2>& positions) {
    if (positions.size() == fileCount) {
        system.setSourcePosition(positions[index]);
    } else if (!positions.empty()) {
        system.setSourcePosition(positions.front());
    }
}

}  // namespace

pf::Scene* SmartTitle::createScene() {
    pf::Scene* scene = pf::Scene::create();
    if (SmartTitle* title = SmartTitle::create()) scene->addChild(title);
    return scene;
}

SmartTitle* SmartTitle::create() {
    return pf::autoreleasedIfInitialised(new SmartTitle(), [](SmartTitle& title) { return title.init(); });
}

SmartTitle::~SmartTitle() {
    unschedule(kTickKey);
    removeAllChildren();
    if (touchListener_) pf::Director::instance().getEventDispatcher().removeTouchListener(touchListener_.get());
}

bool SmartTitle::init() {
    if (!pf::Layer::init()) return false;
    listenToTouches();
    CF::setBanner(false);
    pf::TextureCache::instance().removeAllTextures();
    visibleSize_ = pf::Director::instance().getVisibleSize();
    pf::SpriteFrameCache::instance().addSpriteFramesWithFile(sysfile::kMenuAtlas);

    if (STRUCT_CURRENT_GAME_SET* game = runningGame()) game->reset();
    DataBase::removeData(0);
    chooseLook();
    addBackground();
    addBand();
    addTitleImage();
    addParticles();
    startMusic();
    addOverlay();
    setData();
    touchable_ = false;
    addIconLayer();
    addCover();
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

const STRUCT_TITLE_SET_DATA& SmartTitle::look() const {
    static const STRUCT_TITLE_SET_DATA none;
    const STRUCT_TITLE_SET_DATA* current = runningState().currentTitleSet;
    return current ? *current : none;
}

pf::Color3B SmartTitle::fadeColor() const { return look().fade_color; }
pf::Color3B SmartTitle::textColor() const { return look().text_color; }

std::vector<int> SmartTitle::obtainedAchievements() {
    std::vector<int> numbers;
    DataBase::withConnection([&numbers](sqlite3* db) {
        forEachRow(db, "SELECT no FROM save.table_achievement WHERE is_get > 0 ", {}, [&numbers](sqlite3_stmt* row) {
            if (sqlite3_column_type(row, 0) != SQLITE_NULL) numbers.push_back(sqlite3_column_int(row, 0));
        });
    });
    return numbers;
}

// The looks are stored last-written first, so the first match is the one written last; without a
// match the look written first (the last stored) is used.
void SmartTitle::chooseLook() {
    const RunningState& state = runningState();
    if (!state.titleSets || !state.currentTitleSet || state.titleSets->size() <= 1) return;
    const std::vector<STRUCT_TITLE_SET_DATA>& sets = *state.titleSets;
    const std::vector<int> obtained = obtainedAchievements();
    const auto isObtained = [&obtained](const STRUCT_TITLE_SET_DATA& set) {
        return std::find(obtained.begin(), obtained.end(), set.achievement_no) != obtained.end();
    };
    const auto match = std::find_if(sets.begin(), sets.end(), isObtained);
    *state.currentTitleSet = match != sets.end() ? *match : sets.back();
}

void SmartTitle::addBackground() {
    const pf::Color3B color = look().background_color;
    addChild(pf::ColorLayer::create({color.r, color.g, color.b, 255}, visibleSize_.width, visibleSize_.height),
             kBackOrder);
}

void SmartTitle::addBand() {
    pf::ColorLayer* band = pf::ColorLayer::create({0, 0, 0, 255}, visibleSize_.width, kBandHeight);
    pf::Label* copyright = CF::createLabelBold(shownText::kTitleCopyright, kCopyrightSize);
    copyright->setAnchorPoint({0.5f, 0});
    copyright->setScale(kCopyrightScale);
    copyright->setPosition(band->getContentSize().width / 2, kCopyrightRaise);
    band->addChild(copyright);
    addChild(band, kBandOrder);
}

void SmartTitle::addTitleImage() {
    const std::string& file = look().image_file;
    pf::Sprite* image = file.empty() ? nullptr : pf::Sprite::create(file);
    if (!image) image = pf::Sprite::create(sysfile::kTitlePicture);
    if (!image) return;
    image->setPosition(visibleSize_.width / 2, visibleSize_.height / 2);
    image->setScale(kTitleImageScale);
    addChild(image, kImageOrder);
}

void SmartTitle::addParticles() {
    const STRUCT_TITLE_SET_DATA& set = look();
    const struct {
        const std::vector<std::string>& files;
        const std::vector<pf::Vec2>& positions;
        int order;
    } lists[] = {{set.particles_back, set.particle_positions_back, kBackOrder},
                 {set.particles_over_image, set.particle_positions_over_image, kOverImageOrder},
                 {set.particles_over_menu, set.particle_positions_over_menu, kFrontOrder}};
    for (const auto& list : lists) {
        for (size_t i = 0; i < list.files.size(); ++i) {
            pf::ParticleSystem* system = pf::ParticleSystem::create(list.files[i]);
            if (!system) continue;
            placeSource(*system, i, list.files.size(), list.positions);
            addChild(system, list.order);
        }
    }
}

void SmartTitle::startMusic() {
    STRUCT_CURRENT_GAME_SET* game = runningGame();
    if (game) game->current_bgms.clear();
    if (CAudioManager* music = CAudioManager::getInstance()) {
        music->stopAllMusic();
        music->setMixerVolume(1.0f, false);
    }
    const std::string& bgm = look().bgm;
    if (bgm.empty() || !game) return;
    game->current_bgms = bgm;
    CF::playBackgroundMusic(game->current_bgms, game->current_bgm_loop_count, game->current_bgms_volume,
                            game->current_bgms_effect);
}

void SmartTitle::addOverlay() {
    BackGround* overlay = BackGround::createAtlas({0, 0, visibleSize_.width, visibleSize_.height});
    overlay->drawTiles(kOverlayTile, kOverlayTileScale, kOverlayColor);
    overlay->runToRandom(kOverlayTwinkle, kOverlayTwinkleSeconds, kOverlayTwinklesPerCycle);
    addChild(overlay, kBandOrder);
}

void SmartTitle::addIconLayer() {
    iconLayer_ = pf::Layer::create();
    iconLayer_->setContentSize(visibleSize_);
    iconLayer_->setPosition(0, 0);
    addChild(iconLayer_, kIconOrder);
    holdTime_ = 0;
    holding_ = moveMode_ = heldIsNewData_ = heldIsAuto_ = false;
    heldIcon_ = nullptr;
    moveArea_ = nullptr;
    schedule(kTickKey, [this](float dt) { tick(dt); });
}

// A tap takes the cover away at once; otherwise it fades by itself. Removing it stops its
// actions, so the icons come exactly once.
void SmartTitle::addCover() {
    const pf::Color3B color = fadeColor();
    pf::ColorLayer* cover = pf::ColorLayer::create({color.r, color.g, color.b, 255}, visibleSize_.width,
                                                   visibleSize_.height);
    const auto uncover = [this] {
        addMenu();
        removeChildByTag(kCoverTag);
    };
    pf::ImageMenuItem* item = pf::ImageMenuItem::create(cover, nullptr, [uncover](pf::MenuItem*) { uncover(); });
    item->setPosition(visibleSize_.width / 2, visibleSize_.height / 2);
    pf::Menu* menu = pf::Menu::create({item});
    menu->setPosition(0, 0);
    addChild(menu, kCoverOrder, kCoverTag);
    item->runAction(pf::act::sequence({pf::act::delay(kCoverHoldSeconds), pf::act::fadeOut(kCoverFadeSeconds),
                                       pf::act::callback(uncover)}));
}

void SmartTitle::addMenu() {
    addIcons(true);
    runAction(pf::act::sequence({pf::act::delay(kIconRowDelay), pf::act::callback([this] { addOhterMenu(); })}));
}

// ---- the icon row: its own code fills this ----

