// The one way every screen plays sounds by file name.
#include "platform/audio/SoundEffects.h"
#include "platform/services/Log.h"
#include "toolkit/AudioManager.h"
#include "toolkit/Playback.h"
#include "text/TagString.h"

namespace {

constexpr const char* kSystemSoundFolder = "SYSTEM/sound/";
constexpr const char* kEffectFolder = "sound/effect/";
constexpr const char* kMusicFolder = "sound/bgm/";

// Every effect player ends here; with no manager instance they return the engine's invalid id
// instead of failing.
int playUnkeyed(const std::string& path, bool loop) {
    AudioManager* manager = AudioManager::getInstance();
    return manager ? manager->play(path, "", loop, 1.0f) : pf::SoundEffects::kInvalidId;
}

// A missing manager and a file that cannot be opened both end as a null record. The log line holds
// the name without its folder.
CAudioManager::STRUCT_SOUND_DATA* playMusic(const std::string& folder, const std::string& name, int loopCount) {
    CAudioManager* manager = CAudioManager::getInstance();
    CAudioManager::STRUCT_SOUND_DATA* record = manager ? manager->play(folder + name, false) : nullptr;
    if (!record) {
        pf::Log::write("missing file:%s", name.c_str());
        return nullptr;
    }
    // The loop count belongs to the started sound, so it can be set only once `play` has returned
    // a record.
    CAudioManager::setLoopCount(record->sound, loopCount);
    return record;
}

// The effects an author names in a track's effect text, found anywhere in it.
struct EffectChoice {
    bool biquad = false;
    bool bitCrusher = false;
    bool ringMod = false;
    bool distortion = false;
};

// The order of the four results must match the order of the fields in EffectChoice, which they
// fill by position. Names may be combined: a text holding the second and the fourth name gives
// false, true, false, true.
EffectChoice effectsNamedIn(const std::string& text) {
    const auto mentions = [&text](const char* name) { return text.find(name) != std::string::npos; };
    return {mentions("Biquadフィルタ"), mentions("ビットクラッシュ"), mentions("リングモジュレータ"),
            mentions("ディストーション")};
}

}  // namespace

std::string CF::systemEffectPath(const std::string& name) {
    std::string path = kSystemSoundFolder + name;
    replaceStr(path, ".ogg", ".mp3");
    return path;
}

int CF::playSystemEffect(const std::string& name, bool loop) { return playUnkeyed(systemEffectPath(name), loop); }

int CF::playEffect(const std::string& name, bool loop) { return playUnkeyed(kEffectFolder + name, loop); }

CAudioManager::STRUCT_SOUND_DATA* CF::playSystemBackgroundMusic(const std::string& name, int loopCount) {
    return playMusic(kSystemSoundFolder, name, loopCount);
}

CAudioManager::STRUCT_SOUND_DATA* CF::playBackgroundMusic(const std::string& name, int loopCount) {
    return playMusic(kMusicFolder, name, loopCount);
}

void CF::playBackgroundMusic(const std::string& names, int loopCount, const std::vector<float>& volumes,
                             const std::vector<std::string>& effects) {
    const std::vector<std::string> tracks = toVectorString(names, ",");
    // An empty list becomes a single 1.0, so index 0 exists for every track. With two tracks and
    // volumes 0.5, 0.8 and 0.3 the counts differ, and both tracks take 0.5.
    const std::vector<float> trackVolumes = volumes.empty() ? std::vector<float>{1.0f} : volumes;
    const bool volumePerTrack = trackVolumes.size() == tracks.size();
    const bool effectsPerTrack = effects.size() == tracks.size();

    CAudioManager::STRUCT_SOUND_DATA* leader = nullptr;
    for (size_t i = 0; i < tracks.size(); ++i) {
        CAudioManager::STRUCT_SOUND_DATA* track = playBackgroundMusic(tracks[i], loopCount);
        // Ends the whole call, not just this track; stems started earlier are not stopped here.
        if (!track) return;
        CAudioManager::setVolume(track->sound, trackVolumes[volumePerTrack ? i : 0]);
        // Needs no null test: a track was returned, and playMusic gives one only when the manager
        // exists.
        CAudioManager* manager = CAudioManager::getInstance();
        // The first stem sets the time for the rest. Each later one starts a little after it, so
        // it is moved to the leader's position to keep the piece together.
        if (!leader)
            leader = track;
        else
            manager->setSyncPlayPosition(track, leader->sound);
        if (effectsPerTrack) {
            const EffectChoice chosen = effectsNamedIn(effects[i]);
            manager->setEffectBus(track, chosen.biquad, chosen.bitCrusher, chosen.ringMod, chosen.distortion);
        }
    }
}
