// The sound executors. "#BGM:" and "#効果音:" pieces play streams of the music manager (music on
// its mixer "bgm", streamed effects on "se"); "#効果音+:" pieces play keyed effects of the
// sound-effect manager. Every piece acts at once; the only later work is bringing back the music
// that an effect lowered.
//
// The music executor keeps the running game's record of the script music in step with what it
// starts and stops (`current_bgms`, `current_bgm_mixer_volume`, the first track's play state) and
// `playingBgm` with it, so that a save restores the music. Name lists are compared by whole
// names: "town.ogg" is not in "mytown.ogg".
#include <memory>
#include <optional>
#include <vector>

#include "data/GameRecords.h"
#include "data/RunningGame.h"
#include "field/Dungeon.h"
#include "platform/audio/AudioFile.h"
#include "platform/core/Director.h"
#include "platform/services/FileUtils.h"
#include "platform/services/Log.h"
#include "text/TagString.h"
#include "toolkit/AudioManager.h"
#include "toolkit/CAudioManager.h"

namespace {

using Record = CAudioManager::STRUCT_SOUND_DATA;

const std::string kMusicKeyword = "#BGM:";
const std::string kEffectKeyword = "#効果音:";
const std::string kEffectPlusKeyword = "#効果音+:";
const std::string kMusicFolder = "sound/bgm/";
const std::string kEffectFolder = "sound/effect/";

const std::string kOperation = "操作:";
const std::string kPlayingMusic = "再生中BGM:";
const std::string kVolume = "\n音量:";  // "フェード終了音量:" ends with the same text
const std::string kStartFrames = "開始位置F:";
const std::string kStartSeconds = "開始位置:";
const std::string kFadeFrames = "\nフェードF:";  // "パンフェードF:" ends with the same text
const std::string kFadeSeconds = "\nフェード:";  // and "パンフェード:"
const std::string kLoopCount = "ループ回数:";
const std::string kLoopStartFrames = "ループ開始F:";
const std::string kLoopEndFrames = "ループ終了F:";
const std::string kLoopStartSeconds = "ループ開始:";
const std::string kLoopEndSeconds = "ループ終了:";
const std::string kPan = "パン:";
const std::string kPanFadeFrames = "パンフェードF:";
const std::string kPanFadeSeconds = "パンフェード:";
const std::string kPitch = "ピッチ:";
const std::string kSpeed = "スピード:";
const std::string kEffects = "エフェクト:";
const std::string kOnEnd = "再生終了時:";
const std::string kMusicAdjustment = "BGM調整:";
const std::string kTag = "タグ:";
const std::string kFadeSecondsPlus = "フェード秒:";
const std::string kFadeEndVolume = "フェード終了音量:";
const std::string kLoop = "ループ:";

const std::string kPlay = "再生";
const std::string kPause = "一時停止";
const std::string kStop = "停止";
const std::string kKeep = "継続";
const std::string kPrepare = "再生準備";
const std::string kFollow = "合わせる";
const std::string kMaster = "マスター";
const std::string kDefault = "デフォルト";
const std::string kForever = "永続";
const std::string kToTheEnd = "最後";
const std::string kYes = "する";

std::string valueOf(const std::string& piece, const std::string& key) { return CF::getTagValue(piece, key, "\n"); }
float secondsToMs(const std::string& seconds) { return CF::toFloat(seconds) * 1000.0f; }

// ---- name lists joined by "," ----

bool holdsName(const std::string& list, const std::string& name) {
    for (const std::string& listed : CF::toVectorString(list, ","))
        if (listed == name) return true;
    return false;
}

std::string withName(const std::string& list, const std::string& name) {
    return list.empty() ? name : list + "," + name;
}

std::string withoutName(const std::string& list, const std::string& name) {
    std::vector<std::string> kept;
    for (const std::string& listed : CF::toVectorString(list, ","))
        if (listed != name) kept.push_back(listed);
    return CF::toString(kept, ",");
}

// ---- timed changes ----

// A value of the piece reached at once, or over the sample frames or the seconds of the timing
// keys (frames first); the value, none when the piece does not give it.
template <typename OverFrames, typename OverMs, typename AtOnce>
std::optional<float> changeOverTime(const std::string& piece, const std::string& valueKey, const std::string& framesKey,
                                    const std::string& secondsKey, OverFrames overFrames, OverMs overMs, AtOnce atOnce) {
    const std::string value = valueOf(piece, valueKey);
    if (value.empty()) return std::nullopt;
    const float target = CF::toFloat(value);
    const std::string frames = valueOf(piece, framesKey);
    const std::string seconds = valueOf(piece, secondsKey);
    if (!frames.empty()) overFrames(target, CF::toInt(frames));
    else if (!seconds.empty()) overMs(target, secondsToMs(seconds));
    else atOnce(target);
    return target;
}

// The file opens as audio, so that a play of it may stop the other music first.
bool canOpen(const std::string& path) {
    const std::string fullPath = pf::FileUtils::instance().fullPathForFilename(path);
    return !fullPath.empty() && pf::readAudioFileInfo(fullPath).has_value();
}

void logMissing(const std::string& name) { pf::Log::write("missing file:%s", name.c_str()); }

// ---- the piece's settings ----

// The master track's settings pass to the piece's sound, which then plays in step with it.
void followMaster(CAudioManager& music, Record& record, const Record& master) {
    const pf::AudioStream from = master.sound;
    const pf::AudioStream to = record.sound;
    CAudioManager::setLoop(to, from.loopStart(), from.loopEnd());
    CAudioManager::setLoopCount(to, from.loopCount());
    CAudioManager::setPan(to, from.pan());
    music.setPanMoveMs(&record, master.panTarget, master.panRemainingMs);
    CAudioManager::setPitchShift(to, from.pitchShift());
    music.setSyncPlayPosition(&record, from);
    CAudioManager::setSpeed(to, from.speed());
    CAudioManager::setVolume(to, from.volume());
    record.fadeTarget = master.fadeTarget;
    record.fadeRemainingMs = master.fadeRemainingMs;
    record.fadeStartVolume = master.fadeStartVolume;
}

void applyVolume(CAudioManager& music, Record& record, const std::string& piece) {
    changeOverTime(
        piece, kVolume, kFadeFrames, kFadeSeconds, [&](float v, int frames) { music.setFade(&record, v, frames); },
        [&](float v, float ms) { music.setFadeMs(&record, v, ms); },
        [&](float v) { CAudioManager::setVolume(record.sound, v); });
}

void applyStartPosition(pf::AudioStream sound, const std::string& piece) {
    const std::string frames = valueOf(piece, kStartFrames);
    const std::string seconds = valueOf(piece, kStartSeconds);
    if (!frames.empty()) CAudioManager::setPlayPosition(sound, CF::toInt(frames));
    else if (!seconds.empty()) CAudioManager::setPlayPositionMs(sound, secondsToMs(seconds));
}

void applyLoopCount(pf::AudioStream sound, const std::string& piece, bool isEffect) {
    const std::string count = valueOf(piece, kLoopCount);
    if (count.empty() && isEffect) return;
    CAudioManager::setLoopCount(sound, count.empty() || count == kForever ? -1 : CF::toInt(count));
}

// A start without an end, or an end without a start, changes nothing; an end before its start
// is refused by the kit.
void applyLoopRegion(pf::AudioStream sound, const std::string& piece) {
    const std::string startFrames = valueOf(piece, kLoopStartFrames);
    const std::string endFrames = valueOf(piece, kLoopEndFrames);
    if (!startFrames.empty() && !endFrames.empty()) {
        const int end = endFrames == kToTheEnd ? sound.length() : CF::toInt(endFrames);
        CAudioManager::setLoop(sound, CF::toInt(startFrames), end);
        return;
    }
    const std::string startSeconds = valueOf(piece, kLoopStartSeconds);
    const std::string endSeconds = valueOf(piece, kLoopEndSeconds);
    if (startSeconds.empty() || endSeconds.empty()) return;
    const float endMs = endSeconds == kToTheEnd ? CAudioManager::toMs(sound.length()) : secondsToMs(endSeconds);
    CAudioManager::setLoopMs(sound, secondsToMs(startSeconds), endMs);
}

void applyPan(CAudioManager& music, Record& record, const std::string& piece) {
    changeOverTime(
        piece, kPan, kPanFadeFrames, kPanFadeSeconds, [&](float p, int frames) { music.setPanMove(&record, p, frames); },
        [&](float p, float ms) { music.setPanMoveMs(&record, p, ms); },
        [&](float p) { CAudioManager::setPan(record.sound, p); });
}

void applyPitchAndSpeed(pf::AudioStream sound, const std::string& piece) {
    const std::string pitch = valueOf(piece, kPitch);
    const std::string speed = valueOf(piece, kSpeed);
    if (!pitch.empty()) CAudioManager::setPitchShift(sound, CF::toFloat(pitch));
    if (!speed.empty()) CAudioManager::setSpeed(sound, CF::toFloat(speed));
}

void applyEffectBus(CAudioManager& music, Record& record, const std::string& piece) {
    const std::string effects = valueOf(piece, kEffects);
    if (effects.empty()) return;
    const auto names = [&effects](const char* effect) { return effects.find(effect) != std::string::npos; };
    music.setEffectBus(&record, names("Biquadフィルタ"), names("ビットクラッシュ"), names("リングモジュレータ"),
                       names("ディストーション"));
}

// ---- music lowered while an effect plays ----

// What holds the music mixer at half its volume: a time still to run, or an effect still sounding.
struct Ducking {
    float secondsLeft = 0;
    pf::AudioStream effect;  // empty for a timed one
};

constexpr const char* kDuckingKey = "musicDucking";

// The ducks in force, kept by the music manager's schedule that watches them: the list goes with
// that schedule, and so with the manager.
std::weak_ptr<std::vector<Ducking>> activeDucks;

bool isOver(Ducking& duck, float dt) {
    if (!duck.effect) return (duck.secondsLeft -= dt) <= 0;
    return !duck.effect.isPlaying() && !duck.effect.isPaused();
}

// The music mixer falls to half the script's mixer volume until every duck is over, then comes
// back to that volume. The watch runs on the music manager, which outlives field scenes.
void duckMusic(CAudioManager& music, Ducking duck) {
    const float scriptVolume = runningGameOrNewGame().current_bgm_mixer_volume;
    music.setMixerVolume(scriptVolume * 0.5f, false);
    if (std::shared_ptr<std::vector<Ducking>> ducks = activeDucks.lock()) {
        ducks->push_back(duck);
        return;
    }
    auto ducks = std::make_shared<std::vector<Ducking>>(1, duck);
    activeDucks = ducks;
    pf::Scheduler& scheduler = pf::Director::instance().getScheduler();
    scheduler.schedule(
        [ducks, &music](float dt) {
            std::erase_if(*ducks, [dt](Ducking& one) { return isOver(one, dt); });
            if (!ducks->empty()) return;
            music.setMixerVolume(runningGameOrNewGame().current_bgm_mixer_volume, false);
            pf::Director::instance().getScheduler().unschedule(kDuckingKey, &music);
        },
        static_cast<pf::Node*>(&music), kDuckingKey, 0, pf::Scheduler::kRepeatForever, 0, false);
}

void applyMusicAdjustment(CAudioManager& music, Record& record, const std::string& piece) {
    const std::string adjustment = valueOf(piece, kMusicAdjustment);
    if (adjustment.empty()) return;
    if (adjustment == kToTheEnd) {
        music.setSeForAdjustmentBgm(&record);
        duckMusic(music, {0, record.sound});
    } else {
        duckMusic(music, {CF::toFloat(adjustment), {}});
    }
}

// ---- "#効果音+:" ----

// The settings a piece gives; a later piece that gives none of them takes the line's first.
struct EffectPlusKeys {
    std::string operation;
    std::string volume;
    std::string fadeSeconds;
    std::string fadeEndVolume;
    std::string loop;

    static EffectPlusKeys of(const std::string& piece) {
        return {valueOf(piece, kOperation), valueOf(piece, kVolume), valueOf(piece, kFadeSecondsPlus),
                valueOf(piece, kFadeEndVolume), valueOf(piece, kLoop)};
    }
    bool givesAny() const { return !operation.empty() || !volume.empty() || !fadeSeconds.empty() || !loop.empty(); }
};

// ---- one file of "#BGM:" or "#効果音:" ----

// A piece as its file's steps read it; the first piece of a line has no lead.
struct FilePiece {
    const std::string& piece;
    const std::string& lead;
    const std::string& name;
    bool isEffect = false;
    std::string folder;
    std::string path;
    std::string operation;
    bool isFirstPiece = true;
    bool plays = true;

    static FilePiece of(const std::string& piece, const std::string& lead, bool isEffect, const std::string& name) {
        const std::string& folder = isEffect ? kEffectFolder : kMusicFolder;
        const std::string operation = valueOf(piece, kOperation);
        return {piece, lead, name, isEffect, folder, folder + name, operation, lead.empty(),
                operation.empty() || operation == kPlay};
    }
};

// What "再生中BGM:" makes of the script music already playing: the piece follows its first
// track, or it stops; a first music piece that plays a new, readable track replaces it too.
struct PlayingMusic {
    std::string masterPath;
    bool stops = false;
};

PlayingMusic playingMusicFor(const FilePiece& file, const std::string& playingBgm) {
    if (file.isEffect) return {};
    const std::string playing = valueOf(file.piece, kPlayingMusic);
    if (playing == kFollow) return {kMusicFolder + CF::eraseTagRight(playingBgm, ","), false};
    if (playing == kStop) return {"", true};
    const bool replaces = playing.empty() && file.isFirstPiece && file.plays && !holdsName(playingBgm, file.name) &&
                          canOpen(file.path);
    return {"", replaces};
}

// "継続" keeps an effect's sound; everything else gets a new record.
Record* recordFor(CAudioManager& music, const FilePiece& file) {
    Record* record = file.isEffect && file.operation == kKeep ? music.getSoundData(file.path) : nullptr;
    return record ? record : music.createSoundData(file.path, file.isEffect);
}

// A later piece plays in step with the line's first one; a first piece with the music it follows.
const Record* masterOf(CAudioManager& music, const FilePiece& file, const std::string& masterPath) {
    if (!file.isFirstPiece) {
        return music.getSoundData(file.folder + valueOf(file.lead, file.isEffect ? kEffectKeyword : kMusicKeyword));
    }
    return masterPath.empty() ? nullptr : music.getSoundData(masterPath);
}

void applySettings(CAudioManager& music, Record& record, const FilePiece& file) {
    const pf::AudioStream sound = record.sound;
    applyVolume(music, record, file.piece);
    applyStartPosition(sound, file.piece);
    applyLoopCount(sound, file.piece, file.isEffect);
    applyLoopRegion(sound, file.piece);
    applyPan(music, record, file.piece);
    applyPitchAndSpeed(sound, file.piece);
    applyEffectBus(music, record, file.piece);
}

// A music track with a fade running stops when the fade ends; the track leaves the game's list.
void stopFile(CAudioManager& music, Record& record, const FilePiece& file, STRUCT_CURRENT_GAME_SET& game,
              std::string& playingBgm) {
    if (file.isEffect) {
        music.stop(record.name);
        return;
    }
    if (record.sound.isPlaying() && record.fadeRemainingMs > 0) music.setFadeAfterStop(&record, true);
    else music.stop(file.path);  // the record goes with it
    game.current_bgms = withoutName(game.current_bgms, file.name);
    playingBgm = game.current_bgms;
}

void playOrPauseFile(CAudioManager& music, Record& record, const FilePiece& file, STRUCT_CURRENT_GAME_SET& game,
                     std::string& playingBgm) {
    pf::AudioStream sound = record.sound;
    if (file.plays) {
        // A fade that waits for the sound rises from silence.
        if (!sound.isPlaying() && record.fadeRemainingMs > 0) CAudioManager::setVolume(sound, 0);
        music.play(&record);
        if (!file.isEffect && !holdsName(game.current_bgms, file.name)) {
            game.current_bgms = withName(game.current_bgms, file.name);
            playingBgm = game.current_bgms;
        }
    } else if (file.operation == kPause) {
        sound.setPaused(true);
    }
}

// The running game keeps the first track's place, so that a save brings the music back there.
void keepFirstTrackState(STRUCT_CURRENT_GAME_SET& game, const pf::AudioStream& first) {
    game.current_bgm_play_position = first.playPosition();
    game.current_bgm_loop_count = first.loopCount();
    game.current_bgm_loop_start_frame = first.loopStart();
    game.current_bgm_loop_end_frame = first.loopEnd();
}

// "再生終了時:" names what plays when the sound ends; "デフォルト" the map's first track.
void queueNextSound(CAudioManager& music, const pf::AudioStream& sound, const std::string& piece,
                    const std::string& mapBgm) {
    const std::string next = valueOf(piece, kOnEnd);
    if (next.empty()) return;
    music.setNextSound(sound, next == kDefault ? kMusicFolder + CF::eraseTagRight(mapBgm, ",") : next);
}

}  // namespace

// ---- "#BGM:" and "#効果音:" ----

void Dungeon::doEventSound(const std::string& piece, const std::string& lead, bool isEffect) {
    const std::string name = valueOf(piece, isEffect ? kEffectKeyword : kMusicKeyword);
    if (name.empty() || name == kMaster) {
        doEventSoundMixer(piece, isEffect);
    } else if (!isEffect && name == kDefault) {
        doEventSoundMapMusic(piece, lead);
    } else {
        doEventSoundFile(piece, lead, isEffect, name);
    }
}

void Dungeon::stopAllScriptMusic() {
    playingBgm.clear();
    gameSet().current_bgms.clear();
    if (CAudioManager* music = CAudioManager::getInstance()) music->stopAllMusic();
}

void Dungeon::doEventSoundMixer(const std::string& piece, bool isEffect) {
    CAudioManager* music = CAudioManager::getInstance();
    if (!music) return;
    const std::optional<float> volume = changeOverTime(
        piece, kVolume, kFadeFrames, kFadeSeconds, [&](float v, int frames) { music->setMixerFade(v, frames, isEffect); },
        [&](float v, float ms) { music->setMixerFadeMs(v, ms, isEffect); },
        [&](float v) { music->setMixerVolume(v, isEffect); });
    // The music's record takes the target at once, also while the fade runs.
    if (volume && !isEffect) gameSet().current_bgm_mixer_volume = *volume;
    const std::string operation = valueOf(piece, kOperation);
    if (operation == kPause) {
        music->setMixerPause(isEffect);
    } else if (operation == kPlay) {
        music->setMixerResume(isEffect);
    } else if (operation == kStop && !isEffect) {
        stopAllScriptMusic();
    } else if (operation == kStop) {
        // Every effect: the keyed ones and the streams of "#効果音:" alike.
        if (AudioManager* effects = AudioManager::getInstance()) effects->stop("");
        for (Record& record : music->seSounds) record.sound.stop();
    }
}

void Dungeon::doEventSoundMapMusic(const std::string& piece, const std::string& lead) {
    const std::vector<std::string> names = CF::toVectorString(mapBgm, ",");
    for (size_t i = 0; i < names.size(); ++i) {
        std::string track = piece;
        CF::replaceStr(track, kMusicKeyword + kDefault, kMusicKeyword + names[i]);
        if (i > 0) {
            // The further tracks follow the first: only the key's own value changes.
            const std::string playing = valueOf(track, kPlayingMusic);
            if (playing.empty()) track += "\n" + kPlayingMusic + kFollow;
            else CF::replaceFirstStr(track, kPlayingMusic + playing, kPlayingMusic + kFollow);
        }
        // Always a file: a map list that names "デフォルト" does not call itself again.
        doEventSoundFile(track, lead, false, names[i]);
    }
}

void Dungeon::doEventSoundFile(const std::string& piece, const std::string& lead, bool isEffect,
                               const std::string& name) {
    CAudioManager* music = CAudioManager::getInstance();
    if (!music) return;
    const FilePiece file = FilePiece::of(piece, lead, isEffect, name);
    const PlayingMusic playing = playingMusicFor(file, playingBgm);
    if (playing.stops) stopAllScriptMusic();
    if (file.operation == kStop && !music->getSoundData(file.path)) return;

    Record* record = recordFor(*music, file);
    if (!record) {
        logMissing(name);
        return;
    }
    const Record* master = masterOf(*music, file, playing.masterPath);
    if (master) followMaster(*music, *record, *master);
    applySettings(*music, *record, file);

    const pf::AudioStream sound = record->sound;
    STRUCT_CURRENT_GAME_SET& game = gameSet();
    if (file.operation == kStop) {
        stopFile(*music, *record, file, game, playingBgm);
        return;
    }
    playOrPauseFile(*music, *record, file, game, playingBgm);
    if (!isEffect && file.isFirstPiece) keepFirstTrackState(game, master ? master->sound : sound);
    if (isEffect) applyMusicAdjustment(*music, *record, piece);
    queueNextSound(*music, sound, piece, mapBgm);
}

// ---- "#効果音+:" ----

void Dungeon::doEventSoundEffectPlus(const std::string& piece, const std::string& lead) {
    AudioManager* effects = AudioManager::getInstance();
    if (!effects) return;
    const std::string name = valueOf(piece, kEffectPlusKeyword);
    const std::string path = kEffectFolder + name;
    const std::string tag = valueOf(piece, kTag);
    const EffectPlusKeys own = EffectPlusKeys::of(piece);
    const EffectPlusKeys keys = own.givesAny() ? own : EffectPlusKeys::of(lead);
    const bool named = !name.empty();
    const auto play = [&](bool loop, float volume) {
        if (effects->play(path, tag, loop, volume) == -1) logMissing(name);
    };

    if (keys.operation == kPrepare) {
        effects->preload(path);
    } else if (!keys.fadeSeconds.empty()) {
        const float seconds = CF::toFloat(keys.fadeSeconds);
        const float endVolume = CF::toFloat(keys.fadeEndVolume);
        if (named || keys.operation == kPlay) {
            play(keys.loop == kYes, keys.volume.empty() ? 1.0f : CF::toFloat(keys.volume));
            effects->setFade(tag, seconds, endVolume, nullptr);
        } else if (keys.operation == kStop) {
            effects->setFade(tag, seconds, endVolume, [effects, tag] { effects->stop(tag); });
        } else if (keys.operation == kPause) {
            effects->setFade(tag, seconds, endVolume, [effects, tag] { effects->pause(tag); });
        }
    } else if (named) {
        play(false, 1.0f);
    } else if (keys.operation == kPlay) {
        effects->resume(tag);
    } else if (keys.operation == kStop) {
        effects->stop(tag);
    } else if (keys.operation == kPause) {
        effects->pause(tag);
    }

    if (!keys.volume.empty()) effects->setVolume(tag, CF::toFloat(keys.volume));
    if (!keys.loop.empty()) effects->setLoop(tag, keys.loop == kYes);
}
