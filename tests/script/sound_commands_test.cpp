/*
 * Checks the music and sound effect commands, from the cutting of a script line to what plays,
 * what is recorded and what a save brings back. The first test calls script::cutSoundPieces
 * directly; the others run whole lines through a SoundField and then look at the tracks, the audio
 * log and the three parallel lists the game keeps about its music. The describe() overloads turn
 * pieces, volumes and effect texts into one string, so that a table can hold the expected result
 * and a failure shows it whole. Lines run on the same SoundField build on each other, so their
 * order is part of the test.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "data/SaveLoad.h"
#include "field/Dungeon.h"
#include "platform/audio/AudioKit.h"
#include "platform/core/Director.h"
#include "platform/services/Log.h"
#include "script/SoundPieces.h"
#include "tests/script/SoundField.h"

using testenv::SoundField;

namespace {

// Writes each piece as "[piece|lead]". The lead is the text that stands before the piece in the
// line, and it is empty for a piece carried out as a first one.
std::string describe(const std::vector<script::SoundPiece>& pieces) {
    std::string text;
    for (const script::SoundPiece& one : pieces) text += "[" + one.piece + "|" + one.lead + "]";
    return text;
}

// std::to_string writes six decimals and the first four characters are kept, so 0.5 becomes
// "0.500000" and then "0.50". That cuts rather than rounds, and gives two decimals for volumes
// from 0 up to 10.
std::string describe(const std::vector<float>& volumes) {
    std::string text;
    for (float volume : volumes) text += (text.empty() ? "" : ",") + std::to_string(volume).substr(0, 4);
    return text;
}

// The brackets keep an empty text visible: a list with one empty text gives "[]", an empty list
// gives "".
std::string describe(const std::vector<std::string>& effects) {
    std::string text;
    for (const std::string& effect : effects) text += "[" + effect + "]";
    return text;
}

// Counts the starts since the log was last cleared. The folder in front of the name keeps a longer
// name with the same ending from being counted.
int starts(const std::string& name) {
    int count = 0;
    for (const pf::AudioLogEntry& entry : pf::AudioKit::log())
        count += entry.event == pf::AudioEvent::Played && entry.name.ends_with("/sound/bgm/" + name);
    return count;
}

}  // namespace

// The keyword includes its colon, so "#効果音:" does not cut at "#効果音+:". Spaces around a name are
// dropped, while the line breaks inside and after a piece stay in it.
TEST(SoundCommandsTest, ALineIsCutIntoPiecesAtItsKeyword) {
    struct Case {
        std::string line;
        std::string keyword;
        std::string pieces;
    };
    const std::vector<Case> cases = {
        {"#BGM:a.ogg", "#BGM:", "[#BGM:a.ogg|]"},
        {"#BGM:  a.ogg  ", "#BGM:", "[#BGM:a.ogg|]"},
        {"#BGM:a.ogg\n音量:1\n#BGM:b.ogg", "#BGM:", "[#BGM:a.ogg\n音量:1\n|][#BGM:b.ogg|#BGM:a.ogg\n音量:1\n]"},
        // A piece that repeats the first is carried out as a first piece.
        {"#BGM:a.ogg\n#BGM:b.ogg\n#BGM:a.ogg\n", "#BGM:",
         "[#BGM:a.ogg\n|][#BGM:b.ogg\n|#BGM:a.ogg\n][#BGM:a.ogg\n|]"},
        {"#BGM:\n音量:0.5", "#BGM:", "[#BGM:\n音量:0.5|]"},
        // An empty first piece calls nothing; an empty later piece ends the line.
        {"#BGM:", "#BGM:", ""},
        {"#BGM:#BGM:a.ogg", "#BGM:", ""},
        {"#BGM:   #BGM:a.ogg", "#BGM:", ""},
        {"#BGM:a.ogg#BGM:#BGM:b.ogg", "#BGM:", "[#BGM:a.ogg|]"},
        {"#BGM:a.ogg#BGM: #BGM:b.ogg", "#BGM:", "[#BGM:a.ogg|]"},
        {"#効果音:x.ogg\n#効果音+:y.ogg", "#効果音:", "[#効果音:x.ogg\n#効果音+:y.ogg|]"},
        {"#効果音+:x.ogg\nタグ:1#効果音+:y.ogg", "#効果音+:", "[#効果音+:x.ogg\nタグ:1|][#効果音+:y.ogg|#効果音+:x.ogg\nタグ:1]"},
        {"no keyword", "#BGM:", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(describe(script::cutSoundPieces(c.line, c.keyword)), c.pieces) << c.line;
}

TEST(SoundCommandsTest, EveryPieceIsCarriedOutInOneStepAndTheScriptGoesOnOnce) {
    // One line for each of the three commands, each with two pieces and run on a field of its own.
    for (const std::string line : {"#BGM:a.ogg\n#BGM:b.ogg", "#効果音:se.ogg\n#効果音:blip.ogg",
                                   "#効果音+:se.ogg\nタグ:1\n#効果音+:blip.ogg\nタグ:2"}) {
        SoundField s;
        ASSERT_TRUE(s.run(line)) << line;
        // Exactly two entries: going on once for each piece would reach "#wait" more than once or
        // too early.
        ASSERT_EQ(s.p.h.lines(), (std::vector<std::string>{line, "#wait"})) << line;
        // The same time on both entries shows that no frame passes between the pieces.
        EXPECT_EQ(s.p.h.trace()[0].time, s.p.h.trace()[1].time) << line;
    }
    // The part above proves only the timing; this one proves that both pieces of each line really
    // sound.
    SoundField s;
    s.run("#BGM:a.ogg\n#BGM:b.ogg");
    EXPECT_TRUE(s.plays("a.ogg") && s.plays("b.ogg"));
    s.run("#効果音:se.ogg\n#効果音:blip.ogg");
    EXPECT_TRUE(s.effect("se.ogg")->sound.isPlaying() && s.effect("blip.ogg")->sound.isPlaying());
    s.run("#効果音+:se.ogg\nタグ:1\n#効果音+:blip.ogg\nタグ:2");
    // -1 stands for a tag that holds no sound, so each piece must have kept its own tag.
    EXPECT_NE(s.effects->getAudioId("1"), -1);
    EXPECT_NE(s.effects->getAudioId("2"), -1);
}

TEST(SoundCommandsTest, TheMusicRecordFollowsEveryLineWithOneVolumeAndOneEffectTextPerName) {
    struct Step {
        std::string line;
        std::string bgms, volumes, effects;
    };
    // The record has its own order and a comma after each name: the line below asks for ディストーション
    // first, yet Biquadフィルタ comes first here.
    const std::string distorted = "[Biquadフィルタ,ディストーション,]";
    const std::vector<Step> steps = {
        {"#BGM:a.ogg\n音量:0.5\nエフェクト:ディストーション,Biquadフィルタ", "a.ogg", "0.50", distorted},
        // The second track follows the first and fades out: its fade target counts.
        {"#BGM:a.ogg\n#BGM:b.ogg\n音量:0\nフェード:2", "a.ogg,b.ogg", "0.50,0.00", distorted + "[]"},
        {"#BGM:b.ogg\n操作:停止", "a.ogg", "0.50", distorted},
        // A track that rises from silence: the target, not the volume it has now, counts.
        {"#BGM:a.ogg\n#BGM:b.ogg\n音量:0.8\nフェード:2", "a.ogg,b.ogg", "0.50,0.80", distorted + "[]"},
        {"#BGM:b.ogg\n操作:停止", "a.ogg", "0.50", distorted},
        {"#BGM:gone.ogg\n再生中BGM:合わせる", "a.ogg", "0.50", distorted},
        {"#BGM:a.ogg\n音量:0.3", "a.ogg", "0.30", distorted},
        {"#BGM:a.ogg\n操作:停止", "", "", ""},
    };
    // One field for all steps, so each expected value includes what the earlier steps left.
    // Stopping b.ogg must take its entry out of all three lists and leave that of a.ogg as it was.
    SoundField s;
    for (const Step& step : steps) {
        ASSERT_TRUE(s.run(step.line)) << step.line;
        EXPECT_EQ(s.game().current_bgms, step.bgms) << step.line;
        EXPECT_EQ(describe(s.game().current_bgms_volume), step.volumes) << step.line;
        EXPECT_EQ(describe(s.game().current_bgms_effect), step.effects) << step.line;
    }
}

TEST(SoundCommandsTest, ANameWithoutATrackKeepsItsPlaceInTheLists) {
    SoundField s;
    s.run("#BGM:a.ogg\nエフェクト:ビットクラッシュ");
    // A listed name whose file has gone, as a load from an older package leaves it.
    s.game().current_bgms = "gone.ogg,a.ogg";
    // A change to a.ogg brings the volumes and effects in line with the altered names.
    s.run("#BGM:a.ogg\n音量:0.3");
    // The missing track gets volume 1.00 and an empty effect text, so a.ogg keeps index 1 in each
    // list, the same as in current_bgms. Leaving the missing one out would give its place to the
    // values of a.ogg.
    EXPECT_EQ(describe(s.game().current_bgms_volume), "1.00,0.30");
    EXPECT_EQ(describe(s.game().current_bgms_effect), "[][ビットクラッシュ,]");
}

TEST(SoundCommandsTest, ASaveAndALoadRestoreTheScriptMusic) {
    SoundField s;
    // A piece without a name sets the volume of the music mixer, not that of a track; the 0.6 is
    // looked for there after the load.
    s.run("#BGM:\n音量:0.6");
    // Only the second piece asks for an effect, so the load must bring it back on b.ogg alone.
    s.run("#BGM:a.ogg\n音量:0.5\n#BGM:b.ogg\n音量:0.25\nエフェクト:ビットクラッシュ");
    ASSERT_TRUE(CF::saveTmpDb());

    // Music, mixer and game data are all put back first, so whatever is found after the load can
    // only come from the save.
    s.music().stopAllMusic();
    s.music().setMixerVolume(1, false);
    s.game().reset();
    ASSERT_TRUE(CF::loadTmpDb());
    // Set after the load and before the new field is created, so that the field finds both the
    // loaded data and the mark.
    s.game().is_load = true;
    pf::Director::instance().replaceScene(Dungeon::createScene());
    s.advance(2);

    ASSERT_TRUE(s.plays("a.ogg") && s.plays("b.ogg"));
    EXPECT_FLOAT_EQ(s.music().bgmMixer.volume(), 0.6f);
    EXPECT_FLOAT_EQ(s.track("a.ogg")->sound.volume(), 0.5f);
    EXPECT_FLOAT_EQ(s.track("b.ogg")->sound.volume(), 0.25f);
    EXPECT_FALSE(s.track("a.ogg")->isBitCrusher);
    EXPECT_TRUE(s.track("b.ogg")->isBitCrusher);
    // Equal positions show that the two tracks were started together and run in step.
    EXPECT_EQ(s.track("b.ogg")->sound.playPosition(), s.track("a.ogg")->sound.playPosition());
}

TEST(SoundCommandsTest, BadInputChangesNothingElseAndTheScriptGoesOn) {
    const std::vector<std::string> lines = {
        "#BGM:nothere.ogg",
        "#BGM:notaudio.ogg",
        "#BGM:a b.ogg",
        "#BGM:x,y.ogg",
        "#BGM:#BGM:b.ogg",
        "#BGM:",
        "#BGM:a.ogg\n操作:踊る",
        "#BGM:a.ogg\n開始位置:-99999999999\nループ開始:99999999999\nループ終了:-3",
        "#BGM:a.ogg\nループ開始F:50000\nループ終了F:10",
        "#BGM:a.ogg\nスピード:abc\nピッチ:abc\nパン:left",
        "#BGM:a.ogg\nエフェクト:コーラス",
        "#BGM:a.ogg\n再生終了時:nothere.ogg",
        "#効果音:nothere.ogg",
        "#効果音:se.ogg\nBGM調整:abc",
        "#効果音:\n操作:踊る",
        "#効果音+:nothere.ogg\nタグ:n",
        "#効果音+:\nタグ:none\n操作:停止\nフェード秒:1",
        "#効果音+:\n操作:踊る",
    };
    SoundField s;
    // This file exists but holds no sound, a different failure from nothere.ogg, which is not
    // there at all.
    std::ofstream(s.p.h.fixture().content().packageDir() + "sound/bgm/notaudio.ogg") << "not a sound";
    // a.ogg plays through the whole loop as a witness: no bad line may stop it, start it again or
    // change the record.
    s.run("#BGM:a.ogg");
    for (const std::string& line : lines) {
        // Emptied for each line, so that starts() counts only what this line began. Several lines
        // name a.ogg itself, and 0 shows that their bad values did not restart it.
        pf::AudioKit::clearLog();
        EXPECT_TRUE(s.run(line)) << line;
        s.advance(0.1);
        EXPECT_TRUE(s.plays("a.ogg")) << line;
        EXPECT_EQ(starts("a.ogg"), 0) << line;
        EXPECT_EQ(s.game().current_bgms, "a.ogg") << line;
    }
}
