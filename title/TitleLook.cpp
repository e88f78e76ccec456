/*
 * Chooses the title's look by the player's achievements and builds the title from it in separate
 * steps. chooseLook copies one stored set into the running state, and the other functions work on
 * the look handed to them, so the choice has to come first. The add functions each attach their
 * part to the title at a fixed or given order, which decides what covers what. The cover ends the
 * build-up: its removal hands control back to the title through a callback.
 */
#include "title/TitleLook.h"

#include <sqlite3.h>

#include <algorithm>
#include <vector>

#include "data/DataBase.h"
#include "data/RowReader.h"
#include "data/RunningGame.h"
#include "platform/actions/Actions.h"
#include "platform/core/Scene.h"
#include "platform/graphics/Label.h"
#include "platform/graphics/ParticleSystem.h"
#include "platform/graphics/Sprite.h"
#include "text/ShownTexts.h"
#include "title/SceneChanges.h"
#include "toolkit/BackGround.h"
#include "toolkit/CAudioManager.h"
#include "toolkit/Labels.h"
#include "toolkit/Playback.h"
#include "toolkit/SystemFiles.h"

namespace titlelook {

namespace {

// Orders from back to front. The background colour and the rear particles share order 0, where the
// one added later lies on top, so the background has to be added first.
constexpr int kBackOrder = 0;
constexpr int kImageOrder = 1;
constexpr int kOverImageOrder = 2;
constexpr int kBandOrder = 100;
constexpr int kFrontOrder = 101;

constexpr float kBandHeight = 70;
constexpr float kCopyrightSize = 64;
// Size 64 scaled by 0.1875 shows at size 12. Raised by 50, the line stands in the upper part of
// the band, which is 70 high.
constexpr float kCopyrightScale = 0.1875f;
constexpr float kCopyrightRaise = 50;
constexpr float kTitleImageScale = 0.5f;

constexpr const char* kOverlayTile = "background/tile_32x32.png";
constexpr float kOverlayTileScale = 0.5f;
constexpr pf::Color4B kOverlayColor{255, 255, 255, 16};
constexpr pf::Color4B kOverlayTwinkle{166, 166, 166, 64};
constexpr float kOverlayTwinkleSeconds = 3.0f;
constexpr int kOverlayTwinklesPerCycle = 10;

// The achievement numbers the player has obtained; empty when the database cannot be read.
std::vector<int> obtainedAchievements() {
    std::vector<int> numbers;
    DataBase::withConnection([&numbers](sqlite3* db) {
        forEachRow(db, "SELECT no FROM save.table_achievement WHERE is_get > 0 ", {}, [&numbers](sqlite3_stmt* row) {
            // SQLite reads a NULL as the integer 0, so without this check a row without a number
            // would count as achievement 0.
            if (sqlite3_column_type(row, 0) != SQLITE_NULL) numbers.push_back(sqlite3_column_int(row, 0));
        });
    });
    return numbers;
}

// The emitter source of the n-th system of a list: its own position when every file has one, the
// list's first otherwise, the file's own without any.
void placeSource(pf::ParticleSystem& system, size_t index, size_t fileCount, const std::vector<pf::Vec2>& positions) {
    // Three files with three positions get one each; three files with two positions all use the
    // first. Equal sizes also keep the index within the positions.
    if (positions.size() == fileCount) {
        system.setSourcePosition(positions[index]);
    } else if (!positions.empty()) {
        system.setSourcePosition(positions.front());
    }
}

}  // namespace

// The looks are stored last-written first, so the first match is the one written last; without a
// match the look written first (the last stored) is used.
void chooseLook() {
    const RunningState& state = runningState();
    // With one set or none there is nothing to choose, and the current set stays as it is. This
    // also guarantees that the list has a last element for the fallback below.
    if (!state.titleSets || !state.currentTitleSet || state.titleSets->size() <= 1) return;
    const std::vector<STRUCT_TITLE_SET_DATA>& sets = *state.titleSets;
    const std::vector<int> obtained = obtainedAchievements();
    const auto isObtained = [&obtained](const STRUCT_TITLE_SET_DATA& set) {
        return std::find(obtained.begin(), obtained.end(), set.achievement_no) != obtained.end();
    };
    // With sets stored for achievements 7, 3 and 0 in this order, a player who has 3 and 7 gets
    // the set for 7, one who has only 3 gets the set for 3, and one who has none of them gets the
    // last.
    const auto match = std::find_if(sets.begin(), sets.end(), isObtained);
    *state.currentTitleSet = match != sets.end() ? *match : sets.back();
}

const STRUCT_TITLE_SET_DATA& currentLook() {
    // Static, so that the reference returned without a current set stays valid after the call.
    static const STRUCT_TITLE_SET_DATA none;
    const STRUCT_TITLE_SET_DATA* current = runningState().currentTitleSet;
    return current ? *current : none;
}

void addBackground(pf::Node& title, const STRUCT_TITLE_SET_DATA& look) {
    const pf::Size& size = title.getContentSize();
    title.addChild(pf::ColorLayer::create(pf::Color4B(look.background_color, 255), size.width, size.height), kBackOrder);
}

void addBand(pf::Node& title) {
    pf::ColorLayer* band = pf::ColorLayer::create({0, 0, 0, 255}, title.getContentSize().width, kBandHeight);
    pf::Label* copyright = CF::createLabelBold(shownText::kTitleCopyright, kCopyrightSize);
    copyright->setAnchorPoint({0.5f, 0});
    copyright->setScale(kCopyrightScale);
    copyright->setPosition(band->getContentSize().width / 2, kCopyrightRaise);
    band->addChild(copyright);
    title.addChild(band, kBandOrder);
}

void addTitleImage(pf::Node& title, const STRUCT_TITLE_SET_DATA& look) {
    pf::Sprite* image = look.image_file.empty() ? nullptr : pf::Sprite::create(look.image_file);
    // Reached both when the look names no picture and when its picture cannot be loaded. If the
    // standard picture fails too, the title goes without one.
    if (!image) image = pf::Sprite::create(sysfile::kTitlePicture);
    if (!image) return;
    const pf::Size& size = title.getContentSize();
    image->setPosition(size.width / 2, size.height / 2);
    image->setScale(kTitleImageScale);
    title.addChild(image, kImageOrder);
}

void addParticles(pf::Node& title, const STRUCT_TITLE_SET_DATA& look) {
    // Pairs each file list with its positions and its order. The entries refer to the look's own
    // vectors, so nothing is copied and the table must not outlive the look.
    const struct {
        const std::vector<std::string>& files;
        const std::vector<pf::Vec2>& positions;
        int order;
    } lists[] = {{look.particles_back, look.particle_positions_back, kBackOrder},
                 {look.particles_over_image, look.particle_positions_over_image, kOverImageOrder},
                 {look.particles_over_menu, look.particle_positions_over_menu, kFrontOrder}};
    for (const auto& list : lists) {
        for (size_t i = 0; i < list.files.size(); ++i) {
            pf::ParticleSystem* system = pf::ParticleSystem::create(list.files[i]);
            // A file that fails to load still uses up its index, so the systems after it keep the
            // positions meant for them.
            if (!system) continue;
            placeSource(*system, i, list.files.size(), list.positions);
            title.addChild(system, list.order);
        }
    }
}

void startMusic(const STRUCT_TITLE_SET_DATA& look) {
    STRUCT_CURRENT_GAME_SET* game = runningGame();
    if (game) game->current_bgms.clear();
    if (CAudioManager* music = CAudioManager::getInstance()) {
        music->stopAllMusic();
        music->setMixerVolume(1.0f, false);
    }
    // The check comes after the old music was stopped, so a look without music leaves the title
    // silent instead of keeping the last tune.
    if (look.bgm.empty() || !game) return;
    // The look supplies only the list of tunes; loop count, volume and effect come from the
    // running game, which also keeps the list as its current music.
    game->current_bgms = look.bgm;
    CF::playBackgroundMusic(game->current_bgms, game->current_bgm_loop_count, game->current_bgms_volume,
                            game->current_bgms_effect);
}

void addTiledOverlay(pf::Node& title, int z) {
    const pf::Size& size = title.getContentSize();
    // Sized to the title's whole content area; without it the title simply has no overlay.
    BackGround* overlay = BackGround::createAtlas({0, 0, size.width, size.height});
    if (!overlay) return;
    overlay->drawTiles(kOverlayTile, kOverlayTileScale, kOverlayColor);
    overlay->runToRandom(kOverlayTwinkle, kOverlayTwinkleSeconds, kOverlayTwinklesPerCycle);
    title.addChild(overlay, z);
}

// A tap takes the cover away at once; otherwise it fades by itself. Removing it stops its
// actions, so `onGone` runs exactly once.
void addCover(pf::Node& title, const pf::Color3B& color, const std::function<void()>& onGone) {
    pf::Node* owner = &title;
    // Shared by the tap and the end of the fade. The callback runs first, so what it adds is in
    // place before the cover goes. The removal comes last because it can release the cover
    // together with the action or callback that is running.
    const auto uncover = [owner, onGone] {
        onGone();
        owner->removeChildByTag(kCoverTag);
    };
    pf::MenuItem* cover = scenechange::addCoverItem(title, kCoverOrder, kCoverTag, pf::Color4B(color, 255),
                                                [uncover](pf::MenuItem*) { uncover(); });
    cover->runAction(pf::act::sequence({pf::act::delay(kCoverHoldSeconds), pf::act::fadeOut(kCoverFadeSeconds),
                                        pf::act::callback(uncover)}));
}

}  // namespace titlelook
