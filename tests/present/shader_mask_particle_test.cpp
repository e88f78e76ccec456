// The shader, mask and particle executors on the field, through their commands: the program on
// the target and its uniforms, the mask's structure, colours, holes after a map scroll and its
// deletions, and the particle systems' placements by position type.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/graphics/Clipping.h"
#include "platform/graphics/ParticleSystem.h"
#include "platform/graphics/Sprite.h"
#include "platform/render/ShaderProgram.h"
#include "platform/services/Log.h"
#include "platform/tiled/TiledMap.h"
#include "tests/support/ScriptHarness.h"

using testenv::ScriptHarness;

namespace {

using Lines = std::vector<std::string>;

// A 20 x 20 map with the player on (2, 2), the sample mask image and shaders, image "a" and a
// particle file of each position type ("fx/free.plist", "fx/relative.plist", "fx/grouped.plist").
struct ToolField {
    // Declared before field, so the harness is destroyed after the bare pointer into it goes.
    ScriptHarness h;
    // Null until run() has entered the field; the accessors below dereference it unchecked.
    Dungeon* field = nullptr;

    ToolField() {
        testenv::FieldFixture& f = h.fixture();
        f.writeMap("field.tmx", 20, 20, {{"bg", std::vector<std::vector<uint32_t>>(20, std::vector<uint32_t>(20, 1))}});
        f.game().map_pos_x = 2, f.game().map_pos_y = 2;
        f.copySampleFile("SYSTEM/image/mask_circle.png");
        for (const char* shader : {"normal.fsh", "noisy_1.fsh", "noisy_2.fsh", "gray_1.fsh", "sepia_1.fsh"}) {
            f.copySampleFile(std::string("SYSTEM/shaders/") + shader);
        }
        f.writeImage("pic.png", 40, 40);
        // The order matters: each name's index is written into its file as positionType, so free
        // is 0, relative 1 and grouped 2.
        const char* types[] = {"free", "relative", "grouped"};
        // Image names resolve inside the image folder, so "../" puts the dot beside the particle
        // files, which name it without a folder.
        f.writeImage("../fx/dot.png", 4, 4);
        for (int type = 0; type < 3; ++type) writeParticleFile(std::string("fx/") + types[type] + ".plist", type);
    }
    void writeParticleFile(const std::string& name, int type) {
        const std::string path = h.fixture().content().packageDir() + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before any command loads it.
        std::ofstream(path) << "<plist><dict><key>maxParticles</key><real>10</real>"
                               "<key>particleLifespan</key><real>1</real><key>textureFileName</key><string>dot.png"
                               "</string><key>positionType</key><integer>"
                            << type << "</integer></dict></plist>";
    }
    // Puts the lines on event 1 at tile (5, 5), enters, adds the picture and only then starts the
    // event, so that the first command already finds "a". The tests read results without stepping:
    // they rely on the lines up to the first "#wait" having run by the time this returns.
    // ASSERT_NE needs a void function, hence the field is handed over through the member.
    void run(const Lines& lines) {
        h.addRow(1, lines, 5, 5);
        field = h.enter();
        ASSERT_NE(field, nullptr);
        pf::Sprite* picture = pf::Sprite::create("image/pic.png");
        picture->setName("a");
        field->addChild(picture, 5);
        field->images.push_back(picture);
        h.start(1);
    }
    pf::Sprite* imageA() const { return field->images.front(); }
    // Null while the field has no mask, which the deletion tests rely on.
    pf::ClippingNode* mask() const { return dynamic_cast<pf::ClippingNode*>(field->getChildByTag(Dungeon::TAG_MASK)); }
    // Needs a mask to exist; for a name that no hole bears it returns null.
    pf::Node* hole(const std::string& name) const { return mask()->getStencil()->getChildByName(name); }
    // Where the rule puts a hole on the tile now.
    pf::Vec2 holeOnTile(int x, int y) const {
        // Worked out from the map's position at the time of the call, so after a scroll it gives
        // the new place. The 16 added is half a 32-pixel tile, upwards.
        return field->getScreenPositionFromMapPosition(field->getMapPositionFromTilePos({float(x), float(y)})) +
               pf::Vec2(0, 16);
    }
    void step(int updates = 1) { h.fixture().step(updates); }
    // A count of one shows that the event went on past the command and reached its wait once,
    // neither stuck nor run twice.
    int continues() const {
        int count = 0;
        for (const std::string& line : h.lines()) count += line == "#wait";
        return count;
    }
};

// ---- shaders ----

TEST(ShaderCommandTest, EachKindDrawsThroughItsFileAndANewProgramReplacesTheOld) {
    const std::pair<const char*, const char*> kinds[] = {
        {"ノーマル", "SYSTEM/shaders/normal.fsh"}, {"ノイズ2", "SYSTEM/shaders/noisy_2.fsh"},
        {"グレースケール", "SYSTEM/shaders/gray_1.fsh"}, {"セピア", "SYSTEM/shaders/sepia_1.fsh"},
    };
    // A fresh field for each kind, so a program left by the kind before cannot pass for this
    // one's.
    for (const auto& [kind, file] : kinds) {
        ToolField f;
        f.run({std::string("#シェーダ:") + kind + "\nタグ:a\nノード:画像", "#wait"});
        ASSERT_NE(f.imageA()->getProgram(), nullptr) << kind;
        EXPECT_EQ(f.imageA()->getProgram()->getName(), file);
        EXPECT_TRUE(f.imageA()->getProgram()->getUniforms().empty()) << kind;
        EXPECT_EQ(f.continues(), 1);
    }
    ToolField f;
    // Two commands share one script line: the second "#" follows the first's last value directly.
    // They run in order, so the normal program is the one that stays.
    f.run({"#シェーダ:グレースケール\nタグ:a\nノード:画像#シェーダ:ノーマル\nタグ:a\nノード:画像", "#wait"});
    EXPECT_EQ(f.imageA()->getProgram()->getName(), "SYSTEM/shaders/normal.fsh");
}

TEST(ShaderCommandTest, NoiseUniformsTakeTheirDefaultsOrTheGivenValues) {
    ToolField f;
    f.run({"#シェーダ:ノイズ\nタグ:a\nノード:画像", "#wait"});
    const pf::ShaderProgram* first = f.imageA()->getProgram();
    ASSERT_NE(first, nullptr);
    // Compares the whole map, so an extra uniform fails as well as a wrong default.
    EXPECT_EQ(first->getUniforms(), (std::map<std::string, float>{{"density", 0.8f}, {"opacity", 1.0f}}));
    // Called directly on the field, so the second command meets a picture that already has a noise
    // program.
    f.field->doEventShader("#シェーダ:ノイズ\nタグ:a\nノード:画像\nノイズ元透明:128\nノイズ量:0.3");
    const pf::ShaderProgram* second = f.imageA()->getProgram();
    EXPECT_NE(second, first) << "a new program state every time";
    // The command takes opacity from 0 to 255 and the shader gets a fraction: 128 becomes about
    // 0.502. The density is passed on as written.
    EXPECT_FLOAT_EQ(second->getUniforms().at("opacity"), 128.0f / 255);
    EXPECT_FLOAT_EQ(second->getUniforms().at("density"), 0.3f);
}

TEST(ShaderCommandTest, ACommandThatCannotBeCarriedOutLeavesThePictureAsItWas) {
    struct Case {
        const char* name;
        std::string line;
        const char* log;  // the line it leaves, if any
    };
    const Case cases[] = {
        {"a tag naming nothing", "#シェーダ:セピア\nタグ:zz\nノード:画像", nullptr},
        {"no node kind", "#シェーダ:セピア\nタグ:a", nullptr},
        {"a kind outside the table", "#シェーダ:モノクロ\nタグ:a\nノード:画像", "#シェーダ: unknown kind \"モノクロ\""},
        {"a missing file", "#シェーダ:セピア\nタグ:a\nノード:画像", "missing file:SYSTEM/shaders/sepia_1.fsh"},
    };
    for (const Case& c : cases) {
        ToolField f;
        // The case is picked out by its name, so renaming it in the table means renaming it here.
        // The file goes after ToolField has copied it in and before run() asks for it.
        if (std::string(c.name) == "a missing file") {
            std::filesystem::remove(f.h.fixture().content().packageDir() + "SYSTEM/shaders/sepia_1.fsh");
        }
        // Cleared for each case, so a line logged by an earlier one cannot satisfy the search
        // below.
        pf::Log::clear();
        // The grey program goes on first, in the same script line, to give the failing command
        // something it could wrongly replace or remove.
        f.run({"#シェーダ:グレースケール\nタグ:a\nノード:画像" + c.line, "#wait"});
        EXPECT_EQ(f.imageA()->getProgram()->getName(), "SYSTEM/shaders/gray_1.fsh") << c.name;
        EXPECT_EQ(f.continues(), 1) << c.name;
        if (c.log) {
            const auto& lines = pf::Log::lines();
            EXPECT_NE(std::find(lines.begin(), lines.end(), c.log), lines.end()) << c.name;
        }
    }
}

// ---- masks ----

TEST(MaskCommandTest, TheFirstCommandMakesTheMaskAndALaterOneRecoloursItAndAddsAHole) {
    ToolField f;
    // The first command gives no colour and the second no tile, so the second hole falls on tile
    // (0, 0).
    f.run({"#マスク:\nx:3\ny:4#マスク:\n背景色:[0,0,64]\n透明:200\nタグ:second", "#wait"});
    pf::ClippingNode* mask = f.mask();
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->getLocalZOrder(), 1000);
    // Inverted clipping draws the darkness where the stencil is not, which makes the stencil's
    // children holes.
    EXPECT_TRUE(mask->isInverted());
    EXPECT_EQ(mask->getAlphaThreshold(), 0);
    ASSERT_EQ(mask->getChildren().size(), 1u) << "one darkness";
    pf::Node* darkness = mask->getChildByTag(Dungeon::TAG_MASK_DARKNESS);
    ASSERT_NE(darkness, nullptr);
    EXPECT_EQ(darkness->getLocalZOrder(), 1);
    EXPECT_EQ(darkness->getContentSize(), f.field->visibleSize);
    EXPECT_EQ(darkness->getColor(), (pf::Color3B{0, 0, 64}));
    EXPECT_EQ(darkness->getOpacity(), 200);
    ASSERT_EQ(mask->getStencil()->getChildren().size(), 2u);
    EXPECT_EQ(mask->getStencil()->getContentSize(), pf::Size(0, 0));
    // The first hole was given no tag, so it is reached by its place in the stencil rather than by
    // name.
    pf::Node* first = mask->getStencil()->getChildren()[0];
    EXPECT_EQ(first->getPosition(), f.holeOnTile(3, 4));
    // The hole's colour carries its tile, x in red and y in green: tile (3, 4) becomes {3, 4, 0}.
    EXPECT_EQ(first->getColor(), (pf::Color3B{3, 4, 0}));
    EXPECT_EQ(f.hole("second")->getPosition(), f.holeOnTile(0, 0));
    EXPECT_EQ(f.field->masks.size(), 2u);
    EXPECT_EQ(f.continues(), 1);
}

TEST(MaskCommandTest, ANewMaskIsOpaqueBlackAtTheLayerItNames) {
    ToolField f;
    f.run({"#マスク:\nレイヤー:最奥\n透明:999", "#wait"});
    EXPECT_EQ(f.mask()->getLocalZOrder(), 0);
    pf::Node* darkness = f.mask()->getChildByTag(Dungeon::TAG_MASK_DARKNESS);
    EXPECT_EQ(darkness->getColor(), pf::Color3B::black());
    // Wrapping 999 into a byte would give 231 instead.
    EXPECT_EQ(darkness->getOpacity(), 255) << "an opacity beyond 255 is held at 255";
}

TEST(MaskCommandTest, HolesOnTilesFollowTheMapAndAFollowingHoleFollowsThePlayer) {
    ToolField f;
    f.run({"#マスク:\nタグ:tile\nx:6\ny:7#マスク:\nタグ:here\n誰:PLAYER#マスク:\nタグ:follow\n誰:PLAYER\n追尾:する"
           "#マスク:\nタグ:event\n誰:1",
           "#wait"});
    ASSERT_NE(f.mask(), nullptr);
    // All four are listed, the following hole among them.
    EXPECT_EQ(f.field->masks.size(), 4u) << "every hole on a tile is listed, the event's too";
    // The map scrolls by a whole area and the player walks one tile.
    f.field->tiledMap->setPosition(f.field->tiledMap->getPosition() + pf::Vec2(-320, 0));
    // One tile is 32 pixels, so the player leaves tile (2, 2) for (3, 2), which tells "here" and
    // "follow" apart below.
    f.field->player->setPosition(f.field->player->getPosition() + pf::Vec2(32, 0));
    // The holes are put in their new places by the field's update, so one is needed before the
    // checks.
    f.step();
    EXPECT_EQ(f.hole("tile")->getPosition(), f.holeOnTile(6, 7));
    EXPECT_EQ(f.hole("here")->getPosition(), f.holeOnTile(2, 2)) << "stays on the player's tile of that moment";
    EXPECT_EQ(f.hole("event")->getPosition(), f.holeOnTile(5, 5));
    EXPECT_EQ(f.hole("follow")->getPosition(),
              f.field->getScreenPositionFromMapPosition(f.field->player->getPosition()) + pf::Vec2(0, 16));
}

TEST(MaskCommandTest, AnchorsThatCannotBeKeptStayWhereTheyArePut) {
    ToolField f;
    // Three anchors that fail: a tile number too big for a colour channel, which ends at 255, an
    // event number the field does not have, and -3, for which there is no one here.
    f.run({"#マスク:\nタグ:far\nx:300\ny:2#マスク:\nタグ:nobody\n誰:77#マスク:\nタグ:follower\n誰:-3", "#wait"});
    EXPECT_TRUE(f.field->masks.empty());
    EXPECT_EQ(f.hole("far")->getPosition(), f.holeOnTile(300, 2));
    // Map position (0, 0) is the map's bottom left corner, not tile (0, 0), which lies in the top
    // row.
    const pf::Vec2 origin = f.field->getScreenPositionFromMapPosition({0, 0}) + pf::Vec2(0, 16);
    EXPECT_EQ(f.hole("nobody")->getPosition(), origin);
    EXPECT_EQ(f.hole("follower")->getPosition(), origin);
    const auto& lines = pf::Log::lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "#マスク: tile (300,2) cannot be kept by a hole; it stays where it is put"),
              lines.end());
}

TEST(MaskCommandTest, DeletingOneHoleTheWholeMaskOrWithoutAMask) {
    ToolField f;
    // In order: a delete with no mask yet, two holes made, "a" deleted twice, then after the wait
    // the whole mask deleted and a new one made.
    f.run({"#マスク:削除\nタグ:a", "#マスク:\nタグ:a#マスク:\nタグ:b\nx:1", "#マスク:削除\nタグ:a#マスク:削除\nタグ:a", "#wait",
           "#マスク:削除", "#マスク:\nレイヤー:メニュー5", "#wait"});
    EXPECT_EQ(f.h.updatesUntil("#wait"), 0);
    ASSERT_NE(f.mask(), nullptr);
    EXPECT_EQ(f.hole("a"), nullptr);
    EXPECT_NE(f.hole("b"), nullptr);
    // A deleted hole must leave this list too, since it holds bare node pointers.
    EXPECT_EQ(f.field->masks, std::vector<pf::Node*>{f.hole("b")});
    EXPECT_TRUE(f.h.ran("#マスク:削除\nタグ:a"));
    // Resumes the event, which deletes the mask and makes the next one before this call returns.
    f.field->feedBackEvent();  // past the first "#wait"
    ASSERT_NE(f.mask(), nullptr);
    EXPECT_EQ(f.field->masks, std::vector<pf::Node*>{f.mask()->getStencil()->getChildren().front()})
        << "only the new mask's hole";
    EXPECT_EQ(f.mask()->getLocalZOrder(), 1005) << "a new mask at its own order";
    EXPECT_EQ(f.mask()->getStencil()->getChildren().size(), 1u);
}

TEST(MaskCommandTest, ADeleteWhileNoMaskExistsMakesNone) {
    ToolField f;
    f.run({"#マスク:削除\nタグ:a#マスク:削除", "#wait"});
    EXPECT_EQ(f.mask(), nullptr);
    EXPECT_EQ(f.continues(), 1);
}

// ---- particles ----

TEST(ParticleCommandTest, ASystemOnTheFieldSceneIsNamedAddedOnceAndDeleted) {
    ToolField f;
    f.run({"#パーティクル:fx/free.plist\nタグ:r#パーティクル:fx/free.plist\nタグ:r", "#wait",
           "#パーティクル:削除\nタグ:r", "#wait"});
    auto* system = dynamic_cast<pf::ParticleSystem*>(f.field->getChildByName("particle_r"));
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getLocalZOrder(), 999);
    EXPECT_EQ(system->getPosition(), pf::Vec2(0, 0));
    // Counted by hand because getChildByName() returns a single node and would hide a duplicate.
    int named = 0;
    for (pf::Node* child : f.field->getChildren()) named += child->getName() == "particle_r";
    EXPECT_EQ(named, 1) << "a present name does nothing";
    f.field->feedBackEvent();
    EXPECT_EQ(f.field->getChildByName("particle_r"), nullptr);
}

TEST(ParticleCommandTest, PlacementsByTileAndPointFollowThePositionType) {
    struct Case {
        const char* name;
        std::string keys;
        // True when the system hangs on the tiled map, as for a tile; a point puts it on the field
        // itself.
        bool onMap;
        pf::Vec2 position, source;
        int order;
    };
    // Tile rows count down from the top while y counts up, hence 640 - 160 + 16 = 496; x is 96 +
    // 16 = 112, the tile's centre.
    const pf::Vec2 tile(3 * 32 + 16, 20 * 32 - 5 * 32 + 16);  // tile (3, 4) of a 20-tile-high map
    // Free and grouped systems stay at (0, 0) and carry the place in their source position; a
    // relative one moves the node and keeps its source at zero. A point with one number missing
    // counts as no place at all.
    const Case cases[] = {
        {"free on a tile", "fx/free.plist\nx:3\ny:4", true, {0, 0}, tile, 1000},
        {"relative on a tile", "fx/relative.plist\nx:3\ny:4", true, tile, {0, 0}, 1000},
        {"grouped at a point", "fx/grouped.plist\n位置:[100.5,200]\nレイヤー:最前より前", false, {0, 0}, {100.5f, 200}, 1001},
        {"relative at a point", "fx/relative.plist\n位置:[100,200]", false, {100, 200}, {0, 0}, 999},
        {"half a point", "fx/free.plist\n位置:[100,]", false, {0, 0}, {0, 0}, 999},
    };
    for (const Case& c : cases) {
        ToolField f;
        f.run({"#パーティクル:" + c.keys + "\nタグ:p", "#wait"});
        // Looking only under the expected parent also proves the placement: a system hung on the
        // other node is not found. The cast gives both branches one type.
        pf::Node* parent = c.onMap ? static_cast<pf::Node*>(f.field->tiledMap) : f.field;
        auto* system = dynamic_cast<pf::ParticleSystem*>(parent->getChildByName("particle_p"));
        ASSERT_NE(system, nullptr) << c.name;
        EXPECT_EQ(system->getLocalZOrder(), c.order) << c.name;
        EXPECT_EQ(system->getPosition(), c.position) << c.name;
        EXPECT_EQ(system->getSourcePosition(), c.source) << c.name;
    }
}

TEST(ParticleCommandTest, OneLineAddsAndRemovesInOrderAndBadFilesChangeNothing) {
    ToolField f;
    // "y" has a tile and so goes on the map, while "x" has no place and goes on the field. The
    // third line tries a missing file, an empty name and a command without a tag.
    f.run({"#パーティクル:fx/free.plist\nタグ:y\nx:1\ny:1", "#パーティクル:fx/free.plist\nタグ:x#パーティクル:削除\nタグ:y",
           "#パーティクル:fx/none.plist\nタグ:n#パーティクル:\nタグ:e#パーティクル:fx/free.plist", "#wait"});
    EXPECT_NE(f.field->getChildByName("particle_x"), nullptr);
    EXPECT_EQ(f.field->tiledMap->getChildByName("particle_y"), nullptr);
    EXPECT_EQ(f.field->getChildByName("particle_n"), nullptr);
    EXPECT_EQ(f.field->getChildByName("particle_e"), nullptr);
    // The failed commands did not hold up the event, which still reached its wait.
    EXPECT_EQ(f.continues(), 1);
}

}  // namespace
