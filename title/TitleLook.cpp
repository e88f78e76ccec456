#include "title/TitleLook.h"

#include <sqlite3.h>

#include <set>

#include "data/DataBase.h"
#include "data/RunningGame.h"
#include "platform/actions/Actions.h"
#include "platform/core/Scene.h"
#include "platform/graphics/Label.h"
#include "platform/graphics/ParticleSystem.h"
#include "platform/graphics/Sprite.h"
#include "text/ShownTexts.h"
#include "title/ScreenChanges.h"
#include "toolkit/BackGround.h"
#include "toolkit/CAudioManager.h"
#include "toolkit/Labels.h"
#include "toolkit/Playback.h"
#include "toolkit/SystemFiles.h"

namespace titlelook {

namespace {

constexpr float kBandHeight = 70;
constexpr float kCopyrightY = 50;
constexpr float kCopyrightScale = 0.1875f;

std::set<int> obtainedAchievements() {
    std::set<int> obtained;
    DataBase::withConnection([&](sqlite3* db) {
        sqlite3_stmt* statement = nullptr;
        if (!DataBase::runSql(db, &statement, "SELECT no FROM save.table_achievement WHERE is_get > 0 ")) return;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            if (sqlite3_column_type(statement, 0) != SQLITE_NULL) obtained.insert(sqlite3_column_int(statement, 0));
        }
        DataBase::resetStmt(&statement);
    });
    return obtained;
}

void addParticleLayer(pf::Node& title, const std::vector<std::string>& files, const std::vector<pf::Vec2>& positions,
                      int z) {
    for (size_t i = 0; i < files.size(); ++i) {
        pf::ParticleSystem* particles = pf::ParticleSystem::create(files[i]);
        if (!particles) continue;
        if (positions.size() == files.size()) {
            particles->setSourcePosition(positions[i]);
        } else if (!positions.empty()) {
            particles->setSourcePosition(positions.front());
        }
        title.addChild(particles, z);
    }
}

}  // namespace

void chooseLook() {
    const RunningState& state = runningState();
    if (!state.titleSets || !state.currentTitleSet || state.titleSets->size() <= 1) return;
    const std::set<int> obtained = obtainedAchievements();
    for (const STRUCT_TITLE_SET_DATA& look : *state.titleSets) {
        if (obtained.count(look.achievement_no)) {
            *state.currentTitleSet = look;
            return;
        }
    }
    *state.currentTitleSet = state.titleSets->back();
}

const STRUCT_TITLE_SET_DATA& currentLook() {
    static const STRUCT_TITLE_SET_DATA defaultLook;
    const STRUCT_TITLE_SET_DATA* look = runningState().currentTitleSet;
    return look ? *look : defaultLook;
}

void addBackground(pf::Node& title, const STRUCT_TITLE_SET_DATA& look) {
    const pf::Size size = title.getContentSize();
    pf::ColorLayer* background = pf::ColorLayer::create(pf::Color4B(look.background_color, 255), size.width, size.height);
    background->setPosition(0, 0);
    title.addChild(background, 0);
}

void addBand(pf::Node& title) {
    const pf::Size size = title.getContentSize();
    pf::ColorLayer* band = pf::ColorLayer::create({0, 0, 0, 255}, size.width, kBandHeight);
    band->setPosition(0, 0);
    title.addChild(band, 100);
    pf::Label* copyright = CF::createLabelBold(shownText::kCopyright, 64);
    copyright->setAnchorPoint({0.5f, 0});
    copyright->setScale(kCopyrightScale);
    copyright->setPosition(size.width / 2, kCopyrightY);
    band->addChild(copyright);
}

void addTitleImage(pf::Node& title, const STRUCT_TITLE_SET_DATA& look) {
    const pf::Size size = title.getContentSize();
    pf::Sprite* picture = look.image_file.empty() ? nullptr : pf::Sprite::create(look.image_file);
    if (!picture) picture = pf::Sprite::create(sysfile::kTitlePicture);
    if (!picture) return;
    picture->setPosition(size.width / 2, size.height / 2);
    picture->setScale(0.5f);
    title.addChild(picture, 1);
}

void addParticles(pf::Node& title, const STRUCT_TITLE_SET_DATA& look) {
    addParticleLayer(title, look.particles_back, look.particle_positions_back, 0);
    addParticleLayer(title, look.particles_over_image, look.particle_positions_over_image, 2);
    addParticleLayer(title, look.particles_over_menu, look.particle_positions_over_menu, 101);
}

void startMusic(const STRUCT_TITLE_SET_DATA& look) {
    STRUCT_CURRENT_GAME_SET* game = runningGame();
    if (game) game->current_bgms.clear();
    CAudioManager* music = CAudioManager::getInstance();
    if (music) {
        music->stopAllMusic();
        music->setMixerVolume(1.0f, false);
    }
    if (look.bgm.empty() || !game) return;
    game->current_bgms = look.bgm;
    CF::playBackgroundMusic(look.bgm, game->current_bgm_loop_count, game->current_bgms_volume, game->current_bgms_effect);
}

void addTiledOverlay(pf::Node& title, int z) {
    BackGround* tiles = BackGround::createAtlas(pf::Rect({0, 0}, title.getContentSize()));
    if (!tiles) return;
    tiles->setPosition(0, 0);
    title.addChild(tiles, z);
    tiles->drawTiles("background/tile_32x32.png", 0.5f, {255, 255, 255, 16});
    tiles->runToRandom({166, 166, 166, 64}, 3.0f, 10);
}

void addCover(pf::Node& title, const pf::Color3B& color, const std::function<void()>& onGone) {
    pf::Node* owner = &title;
    const auto uncover = [owner, onGone] {
        onGone();
        owner->removeChildByTag(kCoverTag);
    };
    pf::MenuItem* cover = screens::addCoverItem(title, kCoverOrder, kCoverTag, pf::Color4B(color, 255),
                                                [uncover](pf::MenuItem*) { uncover(); });
    cover->runAction(pf::act::sequence({pf::act::delay(kCoverHoldSeconds), pf::act::fadeOut(kCoverFadeSeconds),
                                        pf::act::callback(uncover)}));
}

}  // namespace titlelook
