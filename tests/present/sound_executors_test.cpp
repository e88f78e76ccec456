/*
 * Feeds sound pieces of the script to the field's executors and checks what becomes audible and
 * what the game state records. A piece goes in as text together with the first piece of its line,
 * empty when it is itself the first, and doEventSound also takes a flag that chooses effects over
 * music. The tests then advance the clock and read the track records, the mixers, the list of
 * playing names and the logs of the audio kit and the effect engine. The logs gather entries until
 * they are cleared, so a test that counts starts has to clear them just before the piece it
 * examines.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "field/Dungeon.h"
#include "platform/audio/AudioKit.h"
#include "platform/audio/SoundEffects.h"
#include "platform/core/Director.h"
#include "platform/core/Scene.h"
#include "platform/services/Log.h"
#include "tests/script/SoundField.h"

using testenv::SoundField;
using Record = CAudioManager::STRUCT_SOUND_DATA;

namespace {

constexpr int kMusicFrames = SoundField::kMusicFrames;
// Added to or taken from a waiting time to look just after or just before the end of a fade, since
// values move in frames and not continuously.
constexpr double kFrame = 1.0 / 60;

// What a test reads of one kit sound, as one text.
std::string describe(const pf::AudioStream& sound) {
    // Two decimals hide rounding noise and give volumes from 0 to 1 a fixed width: "volume=0.80"
    // is 11 characters, which lets a test swap the volume and compare the rest. A longer text
    // would be cut by snprintf, not overflow the buffer.
    char text[200];
    std::snprintf(text, sizeof text, "volume=%.2f pan=%.2f pitch=%.2f speed=%.2f loops=%d region=%d..%d at=%d",
                  sound.volume(), sound.pan(), sound.pitchShift(), sound.speed(), sound.loopCount(),
                  sound.loopStart(), sound.loopEnd(), sound.playPosition());
    return text;
}

int playedCount(const std::string& path) {
    // The leading slash makes the match start at a whole path part, whatever directory the package
    // lies in. Pauses, stops and other entries are not counted, only starts since the log was last
    // cleared.
    const std::string suffix = "/" + path;
    return int(std::count_if(pf::AudioKit::log().begin(), pf::AudioKit::log().end(), [&](const pf::AudioLogEntry& e) {
        return e.event == pf::AudioEvent::Played && e.name.ends_with(suffix);
    }));
}

std::vector<std::string> effectKinds(const Record& record) {
    std::vector<std::string> kinds;
    for (const pf::AudioEffect& effect : record.sound.bus().effects()) {
        // Indexed by the value of the effect's kind, so the names have to stand in the order of
        // that enum.
        const char* names[] = {"biquad", "crusher", "ring", "distortion"};
        kinds.push_back(names[int(effect.kind())]);
    }
    return kinds;
}

// The script's music restarted from nothing: every track stopped, then the track started.
void restartWith(SoundField& s, const std::string& line) {
    // A piece without a file name addresses the whole mixer, so this stops every music track
    // whatever the previous case left playing.
    s.field->doEventSound("#BGM:\n操作:停止", "", false);
    // Cleared between the stop and the new line, so that both logs hold only what the line itself
    // caused.
    pf::AudioKit::clearLog();
    pf::Log::clear();
    s.field->doEventSound(line, "", false);
}

}  // namespace

// ---- the mixer form ----

TEST(SoundExecutorTest, TheMixerFormSetsOrFadesOneMixerAndTheMusicRecordTakesTheTargetAtOnce) {
    // Each case is read at three moments. A fade of 2 s from 1 to 0.5 gives 1, 0.75 and 0.5, while
    // the recorded volume is 0.5 from the start. A fade in frames counts 44100 to the second, a
    // volume that is no number reads as 0, and a piece without a volume changes nothing.
    struct Case {
        const char* piece;
        bool isEffect;
        float atOnce, afterOneSecond, afterTwoSeconds;  // the chosen mixer
        // Belongs to the music alone, so it stays 1 in the effect cases.
        float recorded;                                  // current_bgm_mixer_volume
    };
    const std::vector<Case> cases = {
        {"#BGM:\n音量:0.5", false, 0.5f, 0.5f, 0.5f, 0.5f},
        {"#BGM:マスター\n音量:0.5\nフェード:2", false, 1, 0.75f, 0.5f, 0.5f},
        {"#BGM:\n音量:0\nフェードF:44100", false, 1, 0, 0, 0},
        {"#BGM:\n音量:quiet", false, 0, 0, 0, 0},
        {"#BGM:", false, 1, 1, 1, 1},
        {"#効果音:マスター\n音量:0.3", true, 0.3f, 0.3f, 0.3f, 1},
        {"#効果音:\n音量:0.6\nフェード:2", true, 1, 0.8f, 0.6f, 1},
    };
    for (const Case& c : cases) {
        SoundField s;
        s.field->doEventSound(c.piece, "", c.isEffect);
        // Held by value but read again after each advance: a copy of a mixer still refers to the
        // same mixer, and the same goes for the streams copied in later tests.
        const pf::AudioMixer chosen = c.isEffect ? s.music().seMixer : s.music().bgmMixer;
        const pf::AudioMixer other = c.isEffect ? s.music().bgmMixer : s.music().seMixer;
        EXPECT_FLOAT_EQ(s.game().current_bgm_mixer_volume, c.recorded) << c.piece;
        EXPECT_NEAR(chosen.volume(), c.atOnce, 1e-4) << c.piece;
        s.advance(1);
        EXPECT_NEAR(chosen.volume(), c.afterOneSecond, 0.01) << c.piece;
        // One frame more than the second, so that a fade of 2 s has certainly set its last value.
        s.advance(1 + kFrame);
        EXPECT_NEAR(chosen.volume(), c.afterTwoSeconds, 1e-4) << c.piece;
        EXPECT_FLOAT_EQ(other.volume(), 1) << c.piece;
    }
}

// Music and effects share the words for pausing and resuming, but stopping leaves different
// traces: a stopped music track loses its record and its name, while a streamed effect keeps its
// record and merely stops sounding.
TEST(SoundExecutorTest, TheMixerFormPausesResumesAndStops) {
    SoundField s;
    s.run("#BGM:a.ogg\n#BGM:b.ogg");
    s.run("#効果音:se.ogg");
    // A keyed effect belongs to the effect engine and not to the records, so the stop of all
    // effects has to reach it by a separate way.
    const int keyed = s.effects->play("sound/effect/se.ogg", "k", true, 1);

    for (const bool isEffect : {false, true}) {
        const pf::AudioMixer mixer = isEffect ? s.music().seMixer : s.music().bgmMixer;
        s.field->doEventSound(isEffect ? "#効果音:\n操作:一時停止" : "#BGM:\n操作:一時停止", "", isEffect);
        EXPECT_TRUE(mixer.isPaused());
        s.field->doEventSound(isEffect ? "#効果音:マスター\n操作:再生" : "#BGM:マスター\n操作:再生", "", isEffect);
        EXPECT_FALSE(mixer.isPaused());
    }

    s.field->doEventSound("#BGM:\n操作:停止", "", false);
    EXPECT_TRUE(s.music().bgmSounds.empty());
    EXPECT_EQ(s.game().current_bgms, "");
    EXPECT_EQ(s.field->playingBgm, "");
    // Stopping the music must not reach over to the effects.
    EXPECT_TRUE(s.effect("se.ogg")->sound.isPlaying());

    // Every effect stops: the keyed ones and the streamed ones of "#効果音:".
    s.field->doEventSound("#効果音:\n操作:停止", "", true);
    // The engine answers Error for an id that no longer sounds, which is how these tests recognise
    // a stopped keyed effect.
    EXPECT_EQ(pf::SoundEffects::instance().getState(keyed), pf::SoundEffects::State::Error);
    ASSERT_NE(s.effect("se.ogg"), nullptr);
    EXPECT_FALSE(s.effect("se.ogg")->sound.isPlaying());
}

// ---- which music plays ----

TEST(SoundExecutorTest, AFirstPieceReplacesTheMusicUnlessItAlreadyPlaysOrIsToldOtherwise) {
    // Every case starts with a.ogg alone. Naming it again lets it play on with 0 new starts, and
    // only an explicit stop of the playing music starts it afresh. Another name replaces it,
    // unless the piece asks to join or to leave the playing music as it is.
    struct Case {
        const char* piece;
        std::string bgms;  // current_bgms after the piece
        bool aPlays, bPlays;
        int aStarts;  // starts of a.ogg logged by the piece
        bool missing = false;
    };
    const std::vector<Case> cases = {
        {"#BGM:a.ogg", "a.ogg", true, false, 0},
        {"#BGM:b.ogg", "b.ogg", false, true, 0},
        {"#BGM:a.ogg\n再生中BGM:停止", "a.ogg", true, false, 1},
        {"#BGM:b.ogg\n再生中BGM:合わせる", "a.ogg,b.ogg", true, true, 0},
        {"#BGM:b.ogg\n再生中BGM:そのまま", "a.ogg,b.ogg", true, true, 0},
        // A stop or a pause of a track that does not play leaves the music alone.
        {"#BGM:b.ogg\n操作:停止", "a.ogg", true, false, 0},
        {"#BGM:b.ogg\n操作:一時停止", "a.ogg", true, false, 0},
        {"#BGM:b.ogg\n操作:継続", "a.ogg", true, false, 0},
        // So does a file that cannot be played.
        {"#BGM:nothere.ogg", "a.ogg", true, false, 0, true},
        {"#BGM:notaudio.ogg", "a.ogg", true, false, 0, true},
        {"#BGM:empty.ogg", "a.ogg", true, false, 0, true},
    };
    SoundField s;
    const std::string music = s.p.h.fixture().content().packageDir() + "sound/bgm/";
    // Two files that exist but hold no sound. They are reported in the same way as an absent one,
    // and they must fail before the playing music is stopped.
    std::ofstream(music + "notaudio.ogg") << "not a sound";
    std::ofstream(music + "empty.ogg").close();
    for (const Case& c : cases) {
        restartWith(s, "#BGM:a.ogg");
        // Cleared a second time because restartWith has just started a.ogg, which would otherwise
        // count as a start by the piece.
        pf::AudioKit::clearLog();
        s.field->doEventSound(c.piece, "", false);
        EXPECT_EQ(s.game().current_bgms, c.bgms) << c.piece;
        // The field and the saved game each keep the list of names, and the two must agree after
        // every piece.
        EXPECT_EQ(s.field->playingBgm, c.bgms) << c.piece;
        EXPECT_EQ(s.plays("a.ogg"), c.aPlays) << c.piece;
        EXPECT_EQ(s.plays("b.ogg"), c.bPlays) << c.piece;
        EXPECT_EQ(playedCount("sound/bgm/a.ogg"), c.aStarts) << c.piece;
        EXPECT_EQ(pf::Log::contains("missing file:"), c.missing) << c.piece;
    }
}

// "mytown.ogg" ends in "town.ogg", so a plain text search would find the short name inside the
// long one. Each part covers one use of the list: asking whether a name plays, adding a name and
// removing it.
TEST(SoundExecutorTest, NameListsAreComparedByWholeNames) {
    SoundField s;
    // "mytown.ogg" playing does not make "town.ogg" play.
    restartWith(s, "#BGM:mytown.ogg");
    s.field->doEventSound("#BGM:town.ogg", "", false);
    EXPECT_EQ(s.game().current_bgms, "town.ogg");
    EXPECT_FALSE(s.plays("mytown.ogg"));

    // Joining a list that holds a longer name still adds the name.
    restartWith(s, "#BGM:mytown.ogg");
    s.field->doEventSound("#BGM:town.ogg\n再生中BGM:合わせる", "", false);
    EXPECT_EQ(s.game().current_bgms, "mytown.ogg,town.ogg");

    // Stopping "town.ogg" leaves "mytown.ogg" in the list untouched.
    s.field->doEventSound("#BGM:town.ogg\n操作:停止", "", false);
    // Cutting out the first text match instead of the whole entry would have left "my,town.ogg"
    // here.
    EXPECT_EQ(s.game().current_bgms, "mytown.ogg");
    EXPECT_EQ(s.field->playingBgm, "mytown.ogg");
    EXPECT_TRUE(s.plays("mytown.ogg"));
    EXPECT_EQ(s.track("town.ogg"), nullptr);
}

// ---- the keys of a track ----

TEST(SoundExecutorTest, KeysSetTheTracksSound) {
    // The state with no keys at all: endless loops, written as -1, over the whole file. At 44100
    // frames a second the 176400 frames are 4 s.
    const std::string plain = "volume=1.00 pan=0.00 pitch=0.00 speed=1.00 loops=-1 region=0..176400 at=0";
    struct Case {
        std::string keys;
        std::string state;
    };
    // Values out of range are brought to the nearest limit: a volume of 7 becomes 1, a pan of 3
    // becomes 1, and a start beyond the end becomes 176400. A position in frames wins over one in
    // seconds, so 10 stands although 3 s is also given. A loop region needs both ends in rising
    // order, otherwise the whole file loops. A negative loop count means endless, and a speed of 0
    // or one that is no number leaves 1.
    const std::vector<Case> cases = {
        {"", plain},
        {"音量:0.5", "volume=0.50 pan=0.00 pitch=0.00 speed=1.00 loops=-1 region=0..176400 at=0"},
        {"音量:7", plain},
        {"音量:-1", "volume=0.00 pan=0.00 pitch=0.00 speed=1.00 loops=-1 region=0..176400 at=0"},
        {"開始位置F:44100", "volume=1.00 pan=0.00 pitch=0.00 speed=1.00 loops=-1 region=0..176400 at=44100"},
        {"開始位置F:-5", plain},
        {"開始位置F:99999999999", "volume=1.00 pan=0.00 pitch=0.00 speed=1.00 loops=-1 region=0..176400 at=176400"},
        {"開始位置F:10\n開始位置:3", "volume=1.00 pan=0.00 pitch=0.00 speed=1.00 loops=-1 region=0..176400 at=10"},
        {"ループ回数:3", "volume=1.00 pan=0.00 pitch=0.00 speed=1.00 loops=3 region=0..176400 at=0"},
        {"ループ回数:永続", plain},
        {"ループ回数:0", "volume=1.00 pan=0.00 pitch=0.00 speed=1.00 loops=0 region=0..176400 at=0"},
        {"ループ回数:-9", plain},
        {"ループ開始F:1000\nループ終了F:5000", "volume=1.00 pan=0.00 pitch=0.00 speed=1.00 loops=-1 region=1000..5000 at=0"},
        {"ループ開始F:1000\nループ終了F:最後", "volume=1.00 pan=0.00 pitch=0.00 speed=1.00 loops=-1 region=1000..176400 at=0"},
        {"ループ開始:2\nループ終了:最後", "volume=1.00 pan=0.00 pitch=0.00 speed=1.00 loops=-1 region=88200..176400 at=0"},
        {"ループ開始F:1000", plain},
        {"ループ終了:2", plain},
        {"ループ開始F:5000\nループ終了F:1000", plain},
        {"ループ開始F:-100\nループ終了F:99999999999", plain},
        {"パン:-0.5", "volume=1.00 pan=-0.50 pitch=0.00 speed=1.00 loops=-1 region=0..176400 at=0"},
        {"パン:3", "volume=1.00 pan=1.00 pitch=0.00 speed=1.00 loops=-1 region=0..176400 at=0"},
        {"ピッチ:2", "volume=1.00 pan=0.00 pitch=2.00 speed=1.00 loops=-1 region=0..176400 at=0"},
        {"スピード:1.5", "volume=1.00 pan=0.00 pitch=0.00 speed=1.50 loops=-1 region=0..176400 at=0"},
        {"スピード:0", plain},
        {"スピード:fast", plain},
    };
    SoundField s;
    for (const Case& c : cases) {
        // The stop inside drops the old track, so no setting of one case carries over to the next.
        restartWith(s, "#BGM:a.ogg\n" + c.keys);
        ASSERT_NE(s.track("a.ogg"), nullptr) << c.keys;
        EXPECT_EQ(describe(s.track("a.ogg")->sound), c.state) << c.keys;
    }
}

// The bus order is fixed as biquad, crusher, ring, distortion, however the words are written, and
// the order matters because each effect works on the output of the one before. Commas and spaces
// both separate words, and an unknown word adds nothing.
TEST(SoundExecutorTest, EffectWordsPutExactlyTheNamedEffectsOnTheBusInTheirOrder) {
    struct Case {
        const char* words;
        std::vector<std::string> kinds;
    };
    const std::vector<Case> cases = {
        {"ディストーション,Biquadフィルタ", {"biquad", "distortion"}},
        {"リングモジュレータ ビットクラッシュ", {"crusher", "ring"}},
        {"Biquadフィルタ,ビットクラッシュ,リングモジュレータ,ディストーション", {"biquad", "crusher", "ring", "distortion"}},
        {"コーラス", {}},
    };
    SoundField s;
    for (const Case& c : cases) {
        restartWith(s, std::string("#BGM:a.ogg\nエフェクト:") + c.words);
        const Record& record = *s.track("a.ogg");
        EXPECT_EQ(effectKinds(record), c.kinds) << c.words;
    }
    // The same words on a track that carries effects replace them.
    s.field->doEventSound("#BGM:a.ogg\nエフェクト:ビットクラッシュ", "", false);
    // Exactly one entry: the distortion or whatever stood there before is removed, not extended,
    // although the track plays on.
    EXPECT_EQ(effectKinds(*s.track("a.ogg")), std::vector<std::string>{"crusher"});
}

// The track is already playing, so a volume fade starts from its present 1 and a pan move from the
// middle, 0. Going from 1 to 0.2 passes 0.6 at half time.
TEST(SoundExecutorTest, FadesAndPanMovesReachTheirTargetsOnTime) {
    struct Case {
        const char* keys;
        bool pan;  // else the volume
        float start, halfway, target;
        double seconds;
    };
    const std::vector<Case> cases = {
        {"音量:0.2\nフェード:1", false, 1, 0.6f, 0.2f, 1},
        {"音量:0\nフェードF:22050", false, 1, 0.5f, 0, 0.5},
        {"パン:1\nパンフェード:2", true, 0, 0.5f, 1, 2},
        {"パン:-1\nパンフェードF:44100", true, 0, -0.5f, -1, 1},
    };
    SoundField s;
    for (const Case& c : cases) {
        restartWith(s, "#BGM:a.ogg");
        s.field->doEventSound(std::string("#BGM:a.ogg\n") + c.keys, "", false);
        const pf::AudioStream sound = s.track("a.ogg")->sound;
        const auto value = [&] { return c.pan ? sound.pan() : sound.volume(); };
        EXPECT_FLOAT_EQ(value(), c.start) << c.keys;
        s.advance(c.seconds / 2);
        EXPECT_NEAR(value(), c.halfway, 0.02) << c.keys;
        // Stops two frames short of the end, where the target must not be reached yet; the three
        // frames that follow end one frame past it. For 1 s that is about 0.967 s and then 1.017
        // s.
        s.advance(c.seconds / 2 - 2 * kFrame);
        EXPECT_NE(value(), c.target) << c.keys;
        s.advance(3 * kFrame);
        EXPECT_FLOAT_EQ(value(), c.target) << c.keys;
    }
}

// The opposite of a fade on a playing track: the sound starts at 0 instead of its full volume, and
// reaches 0.4 half way to 0.8.
TEST(SoundExecutorTest, AFadeOnATrackThatDoesNotPlayRisesFromSilence) {
    SoundField s;
    s.field->doEventSound("#BGM:a.ogg\n音量:0.8\nフェード:1", "", false);
    const pf::AudioStream sound = s.track("a.ogg")->sound;
    EXPECT_TRUE(sound.isPlaying());
    EXPECT_FLOAT_EQ(sound.volume(), 0);
    s.advance(0.5);
    EXPECT_NEAR(sound.volume(), 0.4f, 0.02);
    s.advance(0.5 + kFrame);
    EXPECT_FLOAT_EQ(sound.volume(), 0.8f);
}

// The list says what the script wants to play, so the name goes when the piece runs, while the
// record lives on until the fade is over. At 1.4 s of 1.5 s the volume is 0.1 / 1.5, about 0.07,
// and at 1.6 s the record is gone.
TEST(SoundExecutorTest, AStopWithAFadeFadesOutThenStopsAndTheNameLeavesTheListAtOnce) {
    const std::string fadeOut = "#BGM:a.ogg\n音量:0\nフェード:1.5\n操作:停止";
    SoundField s;
    restartWith(s, "#BGM:a.ogg");
    s.field->doEventSound("#BGM:b.ogg\n再生中BGM:合わせる", "", false);
    s.field->doEventSound(fadeOut, "", false);
    EXPECT_EQ(s.game().current_bgms, "b.ogg");
    EXPECT_EQ(s.field->playingBgm, "b.ogg");
    s.advance(1.4);
    // An assertion and not an expectation, because the next line reads through the track's record.
    ASSERT_TRUE(s.plays("a.ogg"));
    EXPECT_NEAR(s.track("a.ogg")->sound.volume(), 0.07f, 0.02);
    s.advance(0.2);
    EXPECT_EQ(s.track("a.ogg"), nullptr);
    EXPECT_TRUE(s.plays("b.ogg"));

    // A paused track stops at once.
    restartWith(s, "#BGM:a.ogg");
    s.field->doEventSound("#BGM:a.ogg\n操作:一時停止", "", false);
    EXPECT_TRUE(s.track("a.ogg")->sound.isPaused());
    // A paused sound has nothing audible to fade, so the record goes without any advance of the
    // clock.
    s.field->doEventSound(fadeOut, "", false);
    EXPECT_EQ(s.track("a.ogg"), nullptr);
    EXPECT_EQ(s.game().current_bgms, "");
}

// The later piece gives only a volume; region, pan, pitch and speed have to come from the first
// piece, which is passed along as text.
TEST(SoundExecutorTest, ALaterPieceTakesTheFirstTracksSettingsAndPlaysInStepWithIt) {
    const std::string lead = "#BGM:a.ogg\nループ開始F:1000\nループ終了F:150000\nパン:-0.5\nピッチ:1\nスピード:1.25\n音量:0.8";
    SoundField s;
    s.field->doEventSound(lead, "", false);
    s.advance(1);
    s.field->doEventSound("#BGM:b.ogg\n音量:0.5", lead, false);
    const pf::AudioStream a = s.track("a.ogg")->sound;
    const pf::AudioStream b = s.track("b.ogg")->sound;
    // Swapping the 11 characters of the volume leaves all other values to be equal, including the
    // position: the second track joins one second into the music and not at its beginning.
    EXPECT_EQ(describe(b), describe(a).replace(0, 11, "volume=0.50"));
    EXPECT_EQ(s.game().current_bgms, "a.ogg,b.ogg");
    // Even at normal speed these 5.1 s are 224910 frames, more than the 149000 of the loop region,
    // so the check also covers a jump back from its end. One frame of difference is allowed.
    for (int i = 0; i < 3; ++i) {
        s.advance(1.7);
        EXPECT_NEAR(b.playPosition(), a.playPosition(), 1) << i;
    }
}

// The game state keeps one position, loop count and loop region for all the music. When a piece
// joins playing music, they describe the track it follows, so the count stays 2 although the new
// piece asks for 5.
TEST(SoundExecutorTest, AFirstPieceRecordsThePlayStateOfItsTrackOrOfTheTrackItFollows) {
    SoundField s;
    s.field->doEventSound("#BGM:a.ogg\n開始位置F:3000\nループ回数:2\nループ開始F:1000\nループ終了F:9000", "", false);
    EXPECT_EQ(s.game().current_bgm_play_position, 3000);
    EXPECT_EQ(s.game().current_bgm_loop_count, 2);
    EXPECT_EQ(s.game().current_bgm_loop_start_frame, 1000);
    EXPECT_EQ(s.game().current_bgm_loop_end_frame, 9000);

    // Moves a.ogg on from 3000, so that equality can only come from reading its position anew.
    s.advance(0.1);
    s.field->doEventSound("#BGM:b.ogg\n再生中BGM:合わせる\nループ回数:5", "", false);
    EXPECT_EQ(s.game().current_bgm_play_position, s.track("a.ogg")->sound.playPosition());
    EXPECT_EQ(s.game().current_bgm_loop_count, 2);

    // Later pieces and stops leave it.
    s.field->doEventSound("#BGM:b.ogg\n開始位置F:7", "#BGM:a.ogg", false);
    s.field->doEventSound("#BGM:a.ogg\n開始位置F:8\n操作:停止", "", false);
    EXPECT_EQ(s.game().current_bgm_loop_count, 2);
    EXPECT_NE(s.game().current_bgm_play_position, 7);
    EXPECT_NE(s.game().current_bgm_play_position, 8);
}

// The default stands for the first name of the map's list, here town.ogg. A file that cannot be
// found leaves the track without a successor.
TEST(SoundExecutorTest, AChainedSoundPlaysWhenTheTrackEnds) {
    struct Case {
        const char* next;
        const char* chained;  // the track expected to follow; "" for none
    };
    const std::vector<Case> cases = {
        {"sound/bgm/b.ogg", "b.ogg"},
        {"デフォルト", "town.ogg"},
        {"sound/bgm/nothere.ogg", ""},
    };
    for (const Case& c : cases) {
        SoundField s;
        // Set before the piece runs, since the default is looked up while the track is being
        // started.
        s.field->mapBgm = "town.ogg,b.ogg";
        s.field->doEventSound(std::string("#BGM:a.ogg\nループ回数:0\n再生終了時:") + c.next, "", false);
        const pf::AudioStream a = s.track("a.ogg")->sound;
        EXPECT_EQ(bool(a.nextSound()), *c.chained != '\0') << c.next;
        if (!*c.chained) continue;
        // With a loop count of 0 the 4 s of a.ogg play once: nothing follows at 3.9 s, and at 4.1
        // s the next sound has taken over.
        s.advance(3.9);
        EXPECT_FALSE(s.plays(c.chained)) << c.next;
        s.advance(0.2);
        EXPECT_FALSE(a.isPlaying()) << c.next;
        EXPECT_TRUE(s.plays(c.chained)) << c.next;
    }
}

// ---- the map's music ----

TEST(SoundExecutorTest, TheMapsMusicListPlaysItsTracksInStep) {
    // The default word stands for every name in the map's list. The first replaces the playing
    // music as any first piece would, and the others join it. If the playing music is kept
    // instead, as in the second case, it is the track the others follow. With an empty list
    // town.ogg plays on.
    struct Case {
        std::string mapBgm;
        std::string piece;
        std::string bgms;
        std::string leader;  // the track the further map tracks follow
    };
    const std::vector<Case> cases = {
        {"a.ogg,b.ogg", "#BGM:デフォルト", "a.ogg,b.ogg", "a.ogg"},
        // The further tracks follow the first playing track; only the key's own value changes.
        {"a.ogg,b.ogg", "#BGM:デフォルト\n再生中BGM:b", "town.ogg,a.ogg,b.ogg", "town.ogg"},
        {"", "#BGM:デフォルト", "town.ogg", ""},
    };
    for (const Case& c : cases) {
        SoundField s;
        s.field->doEventSound("#BGM:town.ogg", "", false);
        // Moves town.ogg away from its beginning, so that a track started at 0 beside it would be
        // noticed.
        s.advance(0.5);
        s.field->mapBgm = c.mapBgm;
        s.field->doEventSound(c.piece, "", false);
        EXPECT_EQ(s.game().current_bgms, c.bgms) << c.piece;
        if (c.leader.empty()) continue;
        ASSERT_TRUE(s.plays("a.ogg") && s.plays("b.ogg")) << c.piece;
        s.advance(1);
        EXPECT_NEAR(s.track("b.ogg")->sound.playPosition(), s.track(c.leader)->sound.playPosition(), 1) << c.piece;
    }
}

// The word is replaced once only. Found again inside the list it is taken as a file name, so it
// cannot expand into the same list without end, and the names after it still play.
TEST(SoundExecutorTest, AMapListThatNamesItselfIsAFileName) {
    SoundField s;
    s.field->mapBgm = "デフォルト,a.ogg";
    s.field->doEventSound("#BGM:デフォルト", "", false);
    EXPECT_TRUE(pf::Log::contains("missing file:デフォルト"));
    EXPECT_TRUE(s.plays("a.ogg"));
}

// ---- streamed effects ----

TEST(SoundExecutorTest, AnEffectRestartsWhenPlayedAgainUnlessItIsKept) {
    SoundField s;
    s.field->doEventSound("#効果音:se.ogg", "", true);
    // The record is kept by pointer because the test checks that later pieces reuse it instead of
    // making another one.
    Record* effect = s.effect("se.ogg");
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(effect->sound.isPlaying());
    EXPECT_EQ(effect->sound.mixer(), s.music().seMixer);
    // Effects play once by default, whereas music loops endlessly.
    EXPECT_EQ(effect->sound.loopCount(), 0);
    EXPECT_TRUE(s.music().bgmSounds.empty());

    s.advance(1);
    s.field->doEventSound("#効果音:se.ogg\nループ回数:2", "", true);
    EXPECT_EQ(s.effect("se.ogg"), effect);
    EXPECT_EQ(effect->sound.playPosition(), 0);
    EXPECT_EQ(effect->sound.loopCount(), 2);
    EXPECT_EQ(playedCount("sound/effect/se.ogg"), 2);

    s.advance(1);
    s.field->doEventSound("#効果音:se.ogg\n操作:継続\n音量:0.5", "", true);
    // After a second the position is near 44100, so a value above 40000 shows that the sound was
    // not restarted. The volume of the piece is still applied, and the loop count of 2 is kept.
    EXPECT_GT(effect->sound.playPosition(), 40000);
    EXPECT_FLOAT_EQ(effect->sound.volume(), 0.5f);
    EXPECT_EQ(effect->sound.loopCount(), 2);
    EXPECT_EQ(playedCount("sound/effect/se.ogg"), 2);

    s.field->doEventSound("#効果音:se.ogg\n操作:停止", "", true);
    EXPECT_FALSE(effect->sound.isPlaying());
    EXPECT_EQ(s.effect("se.ogg"), effect);

    // A later effect piece follows the first.
    s.field->doEventSound("#効果音:se.ogg\nパン:-1", "", true);
    // The pan comes from the first piece given as the second argument, as it does for music.
    s.field->doEventSound("#効果音:blip.ogg", "#効果音:se.ogg\nパン:-1", true);
    EXPECT_FLOAT_EQ(s.effect("blip.ogg")->sound.pan(), -1);
}

// The music is halved relative to the volume the script has chosen, so 0.8 becomes 0.4 and returns
// to 0.8, not to 1. Seconds that are no number count as none: the music is lowered and comes back
// with the next advance.
TEST(SoundExecutorTest, AnEffectLowersTheMusicForItsSecondsEvenAcrossAMapChange) {
    struct Case {
        const char* adjustment;
        float mixerVolume;  // the script's music volume
        double lowered;     // seconds the music stays at half
    };
    for (const Case& c : std::vector<Case>{{"3", 1, 3}, {"1.5", 0.8f, 1.5}, {"soon", 1, 0}}) {
        SoundField s;
        s.field->doEventSound("#BGM:\n音量:" + std::to_string(c.mixerVolume), "", false);
        s.field->doEventSound(std::string("#効果音:se.ogg\nBGM調整:") + c.adjustment, "", true);
        EXPECT_FLOAT_EQ(s.music().bgmMixer.volume(), c.mixerVolume / 2) << c.adjustment;
        // The time is counted beyond the life of a scene; a timer tied to the old scene would be
        // lost here and the music would stay low.
        pf::Director::instance().replaceScene(pf::Scene::create());
        if (c.lowered > 0) {
            // Looks 0.1 s before the end; the 0.2 s that follow end 0.1 s after it.
            s.advance(c.lowered - 0.1);
            EXPECT_FLOAT_EQ(s.music().bgmMixer.volume(), c.mixerVolume / 2) << c.adjustment;
        }
        s.advance(0.2);
        EXPECT_FLOAT_EQ(s.music().bgmMixer.volume(), c.mixerVolume) << c.adjustment;
    }
}

// Two ways to end a lowering that lasts as long as its effect: the sound runs out, or it is
// stopped. Lowerings do not add up: with two at work the volume is 0.5 and not 0.25, and it
// returns only when the last one is over.
TEST(SoundExecutorTest, AnEffectLowersTheMusicToItsEndUntilEveryLoweringIsOver) {
    SoundField s;
    // To its natural end.
    s.field->doEventSound("#効果音:blip.ogg\nBGM調整:最後", "", true);
    EXPECT_TRUE(s.effect("blip.ogg")->isAdjustmentBgm);
    EXPECT_FLOAT_EQ(s.music().bgmMixer.volume(), 0.5f);
    // blip.ogg is still sounding after 0.1 s and has ended by 0.2 s.
    s.advance(0.1);
    EXPECT_FLOAT_EQ(s.music().bgmMixer.volume(), 0.5f);
    s.advance(0.1);
    EXPECT_FLOAT_EQ(s.music().bgmMixer.volume(), 1);

    // To a stop, with a timed lowering over first.
    s.field->doEventSound("#効果音:se.ogg\nBGM調整:最後", "", true);
    s.field->doEventSound("#効果音:blip.ogg\nBGM調整:0.5", "", true);
    EXPECT_FLOAT_EQ(s.music().bgmMixer.volume(), 0.5f);
    // The timed lowering of 0.5 s is over by now, but the one of se.ogg still holds the music
    // down.
    s.advance(1);
    EXPECT_FLOAT_EQ(s.music().bgmMixer.volume(), 0.5f);
    s.field->doEventSound("#効果音:\n操作:一時停止", "", true);  // the effect waits, still sounding
    s.advance(0.1);
    EXPECT_FLOAT_EQ(s.music().bgmMixer.volume(), 0.5f);
    s.field->doEventSound("#効果音:se.ogg\n操作:停止", "", true);
    s.advance(0.1);
    EXPECT_FLOAT_EQ(s.music().bgmMixer.volume(), 1);
}

// ---- keyed effects ----

TEST(SoundExecutorTest, KeyedEffectsPlayFadeAndStopByTag) {
    // Keyed effects go through the engine by number. The tag is the script's handle, and it leads
    // to the number of the sound last played under it.
    SoundField s;
    pf::SoundEffects& engine = pf::SoundEffects::instance();
    s.field->doEventSoundEffectPlus("#効果音+:se.ogg\nタグ:d\nフェード秒:2\nフェード終了音量:0", "");
    const int d = s.effects->getAudioId("d");
    ASSERT_NE(d, -1);
    EXPECT_EQ(engine.log().back().path, "sound/effect/se.ogg");
    EXPECT_FLOAT_EQ(engine.getVolume(d), 1);
    s.advance(1);
    EXPECT_NEAR(engine.getVolume(d), 0.5f, 0.02);
    s.advance(1.1);
    EXPECT_FLOAT_EQ(engine.getVolume(d), 0);
    // A fade to 0 only makes the effect silent; ending it takes a stop.
    EXPECT_EQ(engine.getState(d), pf::SoundEffects::State::Playing);

    s.field->doEventSoundEffectPlus("#効果音+:se.ogg\nタグ:d\nループ:する", "");
    // Asked for again, since playing under the same tag gives the tag a new sound.
    const int looping = s.effects->getAudioId("d");
    EXPECT_TRUE(engine.isLoop(looping));
    s.field->doEventSoundEffectPlus("#効果音+:\nタグ:d\n操作:停止\nフェード秒:1", "");
    // A stop with a fade keeps the sound for the second it lasts, and only then frees the number
    // and the tag.
    s.advance(0.5);
    EXPECT_NEAR(engine.getVolume(looping), 0.5f, 0.02);
    s.advance(0.6);
    EXPECT_EQ(engine.getState(looping), pf::SoundEffects::State::Error);
    EXPECT_EQ(s.effects->getAudioId("d"), -1);
}

// A tag limits the operation to its own sound, and without one it reaches them all, even those
// played with no tag. With a fade the pause comes only at its end, so the same piece gives Playing
// after 0.5 s and Paused after 1.1 s. An unknown operation changes nothing.
TEST(SoundExecutorTest, KeyedEffectOperationsWithoutAFile) {
    struct Case {
        const char* piece;
        pf::SoundEffects::State keyed, unkeyed;
        double after;  // seconds before looking
    };
    using State = pf::SoundEffects::State;
    const std::vector<Case> cases = {
        {"#効果音+:\nタグ:d\n操作:一時停止", State::Paused, State::Playing, 0},
        {"#効果音+:\n操作:一時停止", State::Paused, State::Paused, 0},
        {"#効果音+:\nタグ:d\n操作:停止", State::Error, State::Playing, 0},
        {"#効果音+:\n操作:停止", State::Error, State::Error, 0},
        {"#効果音+:\nタグ:d\n操作:一時停止\nフェード秒:1", State::Playing, State::Playing, 0.5},
        {"#効果音+:\nタグ:d\n操作:一時停止\nフェード秒:1", State::Paused, State::Playing, 1.1},
        {"#効果音+:\nタグ:d\n操作:踊る", State::Playing, State::Playing, 0},
    };
    pf::SoundEffects& engine = pf::SoundEffects::instance();
    for (const Case& c : cases) {
        SoundField s;
        const int keyed = s.effects->play("sound/effect/se.ogg", "d", true, 1);
        const int unkeyed = s.effects->play("sound/effect/se.ogg", "", true, 1);
        s.field->doEventSoundEffectPlus(c.piece, "");
        s.advance(c.after);
        EXPECT_EQ(engine.getState(keyed), c.keyed) << c.piece << " " << c.after;
        EXPECT_EQ(engine.getState(unkeyed), c.unkeyed) << c.piece << " " << c.after;
        // Only the paused cases go on to be resumed; a stopped sound has nothing left to resume.
        if (c.keyed != State::Paused) continue;
        s.field->doEventSoundEffectPlus("#効果音+:\nタグ:d\n操作:再生", "");
        EXPECT_EQ(engine.getState(keyed), State::Playing) << c.piece;
    }
}

// The settings are taken over as a whole or not at all: a piece with its own volume also loses the
// loop of the first. A fade's end volume does not count as an own setting, so that piece still
// takes both values.
TEST(SoundExecutorTest, AKeyedEffectTakesTheFirstPiecesSettingsUnlessItGivesItsOwn) {
    struct Case {
        const char* second;
        float volume;
        bool loop;
    };
    const std::string first = "#効果音+:se.ogg\nタグ:x\n音量:0.4\nループ:する";
    const std::vector<Case> cases = {
        {"#効果音+:blip.ogg\nタグ:y", 0.4f, true},
        {"#効果音+:blip.ogg\nタグ:y\n音量:1", 1, false},
        {"#効果音+:blip.ogg\nタグ:y\nフェード終了音量:0.2", 0.4f, true},
    };
    pf::SoundEffects& engine = pf::SoundEffects::instance();
    for (const Case& c : cases) {
        SoundField s;
        s.field->doEventSoundEffectPlus(first, "");
        s.field->doEventSoundEffectPlus(c.second, first);
        // The tag is never taken from the first piece, so each sound is found under its own.
        const int y = s.effects->getAudioId("y");
        EXPECT_FLOAT_EQ(engine.getVolume(y), c.volume) << c.second;
        EXPECT_EQ(engine.isLoop(y), c.loop) << c.second;
    }
}

// With no tag there is no entry by which the script could reach this sound later. The volume of
// the piece is not applied either: the engine logs a start at 1, not at 0.3.
TEST(SoundExecutorTest, AKeyedEffectWithoutATagPlaysUnreachable) {
    SoundField s;
    s.field->doEventSoundEffectPlus("#効果音+:se.ogg\n音量:0.3", "");
    EXPECT_TRUE(s.effects->audioMap.empty());
    const pf::SoundEffects::LogEntry& played = pf::SoundEffects::instance().log().back();
    EXPECT_EQ(played.path, "sound/effect/se.ogg");
    EXPECT_FLOAT_EQ(played.volume, 1);
}

// Preparing leaves no entry in the engine's log and gives the tag no number, and adding a fade
// time does not turn it into playing.
TEST(SoundExecutorTest, PreparingANamedEffectLoadsItWithoutPlaying) {
    for (const char* piece : {"#効果音+:se.ogg\nタグ:p\n操作:再生準備", "#効果音+:se.ogg\nタグ:p\n操作:再生準備\nフェード秒:1"}) {
        SoundField s;
        s.field->doEventSoundEffectPlus(piece, "");
        EXPECT_TRUE(pf::SoundEffects::instance().log().empty()) << piece;
        EXPECT_EQ(s.effects->getAudioId("p"), -1) << piece;
    }
    SoundField s;
    // A file that is not there is reported by the name the script gave, without its directory.
    s.field->doEventSoundEffectPlus("#効果音+:nothere.ogg\nタグ:m", "");
    EXPECT_TRUE(pf::Log::contains("missing file:nothere.ogg"));
}
