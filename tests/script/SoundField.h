// A field for the sound commands: the command row of `Played` with music and effect files in the
// package and the sound-effect manager kept alive, as the application keeps it.
//
// Music: "a.ogg", "b.ogg", "town.ogg", "mytown.ogg" under "sound/bgm/" (the 4-second sample
// music, 176400 frames). Effects: "se.ogg" (the same 4 seconds) and "blip.ogg" (0.15 s) under
// "sound/effect/". Time passes in 1/60-second frames.
#pragma once

#include <string>

#include "platform/audio/SoundEffects.h"
#include "platform/core/Director.h"
#include "tests/script/CommandRow.h"
#include "toolkit/AudioManager.h"
#include "toolkit/CAudioManager.h"

namespace testenv {

struct SoundField {
    using Record = CAudioManager::STRUCT_SOUND_DATA;
    static constexpr int kMusicFrames = 176400;

    SoundField() : p(false) {
        for (const char* name : {"a.ogg", "b.ogg", "town.ogg", "mytown.ogg"}) p.h.fixture().writeMusic(name);
        p.h.fixture().writeEffect("se.ogg");
        p.h.fixture().copySampleFile("SYSTEM/sound/decision.ogg", "sound/effect/blip.ogg");
        pf::SoundEffects::instance().reset();
        effects = AudioManager::getInstance();
        effects->retain();
        field = p.field = p.h.enter();
    }
    ~SoundField() {
        effects->release();
        pf::SoundEffects::instance().reset();
    }

    // Runs the line as a script line; true when the script went on.
    bool run(const std::string& line) { return p.run(line); }
    void advance(double seconds) { pf::Director::instance().advance(seconds); }

    CAudioManager& music() { return *CAudioManager::getInstance(); }
    Record* track(const std::string& name) { return music().getSoundData("sound/bgm/" + name); }
    Record* effect(const std::string& name) { return music().getSoundData("sound/effect/" + name); }
    bool plays(const std::string& name) {
        const Record* record = track(name);
        return record && record->sound.isPlaying();
    }
    STRUCT_CURRENT_GAME_SET& game() { return p.game(); }

    Played p;
    Dungeon* field = nullptr;
    AudioManager* effects = nullptr;
};

}  // namespace testenv
