// Writes the sample game's sounds: short interface blips and a music loop, synthesised from
// plain tones so that every byte of them is the project's own.
//
// Usage: make_sounds <package-folder>
// Writes SYSTEM/sound/{decision,cancel,save_complete,fukidashi_next,treasure_get}.{ogg,mp3}, the
// other interface and battle sounds of the system-file list (toolkit/SystemFiles.def) as
// SYSTEM/sound/<name>.mp3, the form they are played in, sound/bgm/field.ogg with its bell stem
// sound/bgm/field_bells.ogg, sound/effect/{chime,brook,slash,step_leather}.ogg, sound/bgm/forest.ogg and the intro music
// SYSTEM/sound/bgm_title_intro.ogg below the folder. The output is
// the same on every run (fixed stream serials, no time stamps, a seeded noise).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "SoundEncoders.h"

namespace {

using sound::Clip;
using sound::encodeMp3;
using sound::encodeVorbis;

constexpr double kPi = 3.14159265358979323846;

struct Note {
    double frequency;  // Hz; 0 is a rest
    double seconds;
};

// A soft tone: a sine with a little third harmonic, a 5 ms attack and an exponential decay.
void appendNote(Clip& clip, const Note& note, double loudness, double decayPerSecond) {
    const int count = static_cast<int>(std::lround(note.seconds * clip.sampleRate));
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / clip.sampleRate;
        const double attack = std::min(1.0, t / 0.005);
        const double release = std::min(1.0, (note.seconds - t) / 0.005);
        const double envelope = attack * release * std::exp(-decayPerSecond * t);
        const double phase = 2 * kPi * note.frequency * t;
        const double wave = note.frequency > 0 ? std::sin(phase) + 0.2 * std::sin(3 * phase) : 0;
        clip.samples.push_back(static_cast<float>(loudness * envelope * wave / 1.2));
    }
}

// A bell: a fundamental with the inharmonic partials of a struck bell, dying away.
void appendBell(Clip& clip, const Note& note, double loudness, double decayPerSecond) {
    const int count = static_cast<int>(std::lround(note.seconds * clip.sampleRate));
    const double partials[][2] = {{1.0, 1.0}, {2.0, 0.5}, {2.76, 0.3}, {5.4, 0.15}};
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / clip.sampleRate;
        const double envelope = std::min(1.0, t / 0.002) * std::min(1.0, (note.seconds - t) / 0.005) *
                                std::exp(-decayPerSecond * t);
        double wave = 0;
        for (const auto& [ratio, weight] : partials)
            wave += note.frequency > 0 ? weight * std::sin(2 * kPi * note.frequency * ratio * t) : 0;
        clip.samples.push_back(static_cast<float>(loudness * envelope * wave / 1.95));
    }
}

Clip makeBells(int sampleRate, const std::vector<Note>& notes, double loudness, double decay) {
    Clip clip;
    clip.sampleRate = sampleRate;
    for (const Note& note : notes) appendBell(clip, note, loudness, decay);
    return clip;
}

// Running water: seeded noise through a gentle low pass, swelling twice over the clip so that it
// loops without a seam.
Clip makeBrook(int sampleRate, double seconds, double loudness) {
    Clip clip;
    clip.sampleRate = sampleRate;
    const int count = static_cast<int>(std::lround(seconds * sampleRate));
    unsigned state = 2024;
    double low = 0;
    for (int i = 0; i < count; ++i) {
        state = state * 1664525u + 1013904223u;
        const double white = static_cast<double>(state >> 8) / (1u << 24) * 2 - 1;
        low += 0.15 * (white - low);
        const double swell = 0.75 + 0.25 * std::cos(2 * kPi * 2 * i / count);
        clip.samples.push_back(static_cast<float>(loudness * swell * low * 2.5));
    }
    return clip;
}

Clip makeClip(int sampleRate, const std::vector<Note>& notes, double loudness, double decay) {
    Clip clip;
    clip.sampleRate = sampleRate;
    for (const Note& note : notes) appendNote(clip, note, loudness, decay);
    return clip;
}

void writeBytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// C major arpeggio frequencies.
constexpr double C5 = 523.25, E5 = 659.26, G5 = 783.99, C6 = 1046.50, A4 = 440.0, E4 = 329.63;
constexpr double C4 = 261.63, D4 = 293.66, F4 = 349.23, G4 = 392.00;
constexpr double C3 = 130.81, G3 = 196.00, A5 = 880.0, D6 = 1174.66, E6 = 1318.51, G6 = 1567.98;

struct Sound {
    const char* name;
    Clip clip;
};

// Short blips of their own for every other system sound, so each one can be told apart by ear.
std::vector<Sound> playedAsMp3() {
    const auto blip = [](std::vector<Note> notes, double decay) { return makeClip(44100, notes, 0.5, decay); };
    return {
        {"menu_open", blip({{G5, 0.05}, {C6, 0.09}}, 10)},
        {"menu_close", blip({{C6, 0.05}, {G5, 0.09}}, 10)},
        {"map_open", blip({{C5, 0.05}, {G5, 0.05}, {E6, 0.10}}, 8)},
        {"backlog", blip({{A5, 0.06}, {E5, 0.08}}, 12)},
        {"message_next", blip({{E6, 0.06}}, 25)},
        {"message_way", makeClip(44100, {{E5, 0.03}, {A4 * 2, 0.05}}, 0.35, 16)},  // a soft pop: the talk's next line
        {"roll", blip({{G6, 0.03}}, 40)},
        {"equip", blip({{C5, 0.05}, {G5, 0.10}}, 12)},
        {"unequip", blip({{G5, 0.05}, {C5, 0.10}}, 12)},
        {"coin_get", blip({{E6, 0.04}, {G6, 0.12}}, 14)},
        {"vanish_enemy", blip({{G5, 0.06}, {E5, 0.06}, {C5, 0.06}, {G4, 0.12}}, 6)},
        {"battle_ac_roulette", blip({{A5, 0.03}, {0, 0.07}}, 30)},
        {"battle_ac_ok", blip({{C6, 0.06}, {E6, 0.06}, {G6, 0.12}}, 8)},
        {"battle_ac_miss", blip({{G3, 0.10}, {C3, 0.16}}, 6)},
        {"battle_damage_player", blip({{E4, 0.06}, {C4, 0.12}}, 10)},
        {"battle_damage_enemy", blip({{G4, 0.06}, {E4, 0.12}}, 10)},
        {"battle_recovery_player", blip({{C5, 0.08}, {E5, 0.08}, {G5, 0.16}}, 5)},
        {"battle_recovery_enemy", blip({{G4, 0.08}, {C5, 0.08}, {E5, 0.16}}, 5)},
        {"battle_invincible_player", blip({{C6, 0.08}, {C6, 0.08}, {G6, 0.16}}, 5)},
        {"battle_invincible_enemy", blip({{G5, 0.08}, {G5, 0.08}, {D6, 0.16}}, 5)},
        {"battle_damage_miss_player", blip({{D4, 0.12}}, 12)},
        {"battle_damage_miss_enemy", blip({{F4, 0.12}}, 12)},
        {"battle_recovery_miss_player", blip({{E5, 0.06}, {C5, 0.10}}, 12)},
        {"battle_recovery_miss_enemy", blip({{G5, 0.06}, {E5, 0.10}}, 12)},
        {"battle_invincible_miss_player", blip({{A4, 0.06}, {E4, 0.10}}, 12)},
        {"battle_invincible_miss_enemy", blip({{C5, 0.06}, {G4, 0.10}}, 12)},
        {"battle_finish_miss_player", blip({{G4, 0.10}, {D4, 0.10}, {G3, 0.20}}, 4)},
        {"achievement", blip({{C6, 0.08}, {E6, 0.08}, {G6, 0.08}, {C6 * 2, 0.20}}, 4)},
        {"quest_start", blip({{E5, 0.06}, {A5, 0.12}}, 8)},
        {"quest_start2", blip({{A5, 0.06}, {E5, 0.10}}, 10)},
        {"quest_end1", blip({{C5, 0.10}, {G5, 0.18}}, 5)},
        {"quest_end2", blip({{C6, 0.05}, {C6 * 2, 0.15}}, 8)},
        {"quest_end3", blip({{G5, 0.06}, {C6, 0.06}, {G5, 0.12}}, 8)},
        {"load_complete", blip({{G5, 0.10}, {C6, 0.10}, {E6, 0.20}}, 5)},
        {"game_start", blip({{C5, 0.08}, {G5, 0.08}, {C6, 0.08}, {G6, 0.24}}, 4)},
        {"icon_move", blip({{A5, 0.04}}, 30)},
        {"data_delete", blip({{E5, 0.08}, {C5, 0.08}, {G4, 0.16}}, 6)},
        {"gacha_pobbo_jump", blip({{C5, 0.04}, {G5, 0.08}}, 12)},
        {"gacha_pobbo_vanish", blip({{G5, 0.05}, {C6, 0.05}, {G6, 0.10}}, 10)},
        {"gacha_light", blip({{E6, 0.05}}, 20)},
        {"gacha_chara_move", blip({{C4, 0.05}, {G4, 0.05}, {C5, 0.08}}, 10)},
        {"gacha_hatena", blip({{A5, 0.06}, {D6, 0.10}}, 10)},
        {"gacha_chara_fall", blip({{G5, 0.05}, {D4, 0.10}}, 10)},
        {"gacha_surprise", blip({{C6, 0.05}, {C6 * 2, 0.12}}, 8)},
        {"gacha_chara_rise", makeClip(44100, {{C4, 0.25}, {E4, 0.25}, {G4, 0.25}, {C5, 0.25}, {E5, 0.25}, {G5, 0.5}}, 0.4, 1)},
        {"gacha_result", blip({{C5, 0.06}, {E5, 0.06}, {G5, 0.06}, {C6, 0.20}}, 5)},
        {"load_complete", blip({{G5, 0.10}, {C6, 0.10}, {E6, 0.20}}, 5)},
        {"game_start", blip({{C5, 0.08}, {G5, 0.08}, {C6, 0.08}, {G6, 0.24}}, 4)},
        {"icon_move", blip({{A5, 0.04}}, 30)},
        {"data_delete", blip({{E5, 0.08}, {C5, 0.08}, {G4, 0.16}}, 6)},
    };
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <package-folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path package = argv[1];
    try {
        const std::vector<Sound> interfaceSounds = {
            {"decision", makeClip(44100, {{C6, 0.05}, {G5 * 2, 0.10}}, 0.5, 12)},    // 0.15 s
            {"cancel", makeClip(44100, {{E5, 0.08}, {A4, 0.12}}, 0.5, 10)},          // 0.20 s
            {"save_complete", makeClip(44100, {{C5, 0.12}, {E5, 0.12}, {G5, 0.12}, {C6, 0.24}}, 0.5, 3)},  // 0.60 s
        };
        int serial = 1;
        const auto folder = package / "SYSTEM" / "sound";
        const auto writeInterfaceSound = [&](const Sound& sound) {
            writeBytes(folder / (std::string(sound.name) + ".ogg"), encodeVorbis(sound.clip, serial++));
            writeBytes(folder / (std::string(sound.name) + ".mp3"), encodeMp3(sound.clip));
        };
        for (const Sound& sound : interfaceSounds) writeInterfaceSound(sound);
        // Four bars of eight quarter notes at 120 beats a minute: 4.0 s at 22050 Hz.
        const Clip field = makeClip(22050,
                                    {{C4, 0.5}, {E4, 0.5}, {G4, 0.5}, {E4, 0.5}, {F4, 0.5}, {A4, 0.5},
                                     {G4, 0.5}, {D4, 0.5}},
                                    0.4, 2);
        writeBytes(package / "sound" / "bgm" / "field.ogg", encodeVorbis(field, serial++));
        // Written after the music, so that the earlier files keep their stream serials.
        const std::vector<Sound> fieldSounds = {
            {"fukidashi_next", makeClip(44100, {{G5, 0.04}, {C6, 0.06}}, 0.4, 14)},           // 0.10 s
            {"treasure_get", makeClip(44100, {{G5, 0.08}, {C6, 0.08}, {E5 * 2, 0.20}}, 0.5, 6)},  // 0.36 s
        };
        for (const Sound& sound : fieldSounds) writeInterfaceSound(sound);
        // The bell stem of the music, made to play in step with it: a bell an octave up on every other beat.
        const Clip bells = makeBells(22050,
                                     {{C4 * 2, 1.0}, {G4 * 2, 1.0}, {F4 * 2, 1.0}, {G4 * 2, 1.0}}, 0.35, 2.5);
        writeBytes(package / "sound" / "bgm" / "field_bells.ogg", encodeVorbis(bells, serial++));
        const Clip chime = makeBells(44100, {{G5, 0.4}, {E5, 0.4}, {C5, 0.8}}, 0.5, 3);  // 1.6 s
        writeBytes(package / "sound" / "effect" / "chime.ogg", encodeVorbis(chime, serial++));
        writeBytes(package / "sound" / "effect" / "brook.ogg", encodeVorbis(makeBrook(22050, 2.0, 0.3), serial++));
        for (const Sound& sound : playedAsMp3()) writeBytes(folder / (std::string(sound.name) + ".mp3"), encodeMp3(sound.clip));
        // The splash's intro music while the player decides on a download: two bars, 2.0 s.
        const Clip intro = makeClip(22050, {{G4, 0.5}, {C5, 0.5}, {E5, 0.5}, {C5, 0.5}}, 0.4, 2);
        writeBytes(folder / "bgm_title_intro.ogg", encodeVorbis(intro, serial++));
        // The gacha's waiting music and its livelier draw music: two bars each.
        const Clip standby = makeClip(22050, {{E4, 0.5}, {G4, 0.5}, {C5, 0.5}, {G4, 0.5}}, 0.35, 2);
        writeBytes(folder / "bgm_gacha_standby.ogg", encodeVorbis(standby, serial++));
        const Clip action = makeClip(22050, {{C5, 0.25}, {E5, 0.25}, {G5, 0.25}, {E5, 0.25}, {C5, 0.25}, {G4, 0.25},
                                             {C5, 0.25}, {E5, 0.25}},
                                     0.35, 4);
        writeBytes(folder / "bgm_gacha_action.ogg", encodeVorbis(action, serial++));
        // The forest's music, in A minor and slower than the village's: four bars, 6.0 s.
        const Clip forest = makeClip(22050,
                                     {{A4, 0.75}, {C5, 0.75}, {E5, 0.75}, {C5, 0.75}, {G4, 0.75}, {E4, 0.75},
                                      {D4, 0.75}, {E4, 0.75}},
                                     0.35, 1.5);
        writeBytes(package / "sound" / "bgm" / "forest.ogg", encodeVorbis(forest, serial++));
        // The skills' stroke and the leather armour's footstep.
        writeBytes(package / "sound" / "effect" / "slash.ogg",
                   encodeVorbis(makeClip(44100, {{E6, 0.03}, {A5, 0.06}}, 0.4, 20), serial++));
        writeBytes(package / "sound" / "effect" / "step_leather.ogg",
                   encodeVorbis(makeBrook(22050, 0.08, 0.2), serial++));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_sounds: %s\n", error.what());
        return 1;
    }
    return 0;
}
