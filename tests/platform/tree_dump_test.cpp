/*
 * Tests the text dump of a node tree and the comparison of a tree with an expected text. The
 * fixture builds one small scene, which most tests read, while others make their own nodes. Dump
 * tests compare the exact text, and comparison tests go through treeMatches, which checks just the
 * fields that an expected line lists. Both take the same options for fields and depth. The last
 * tests cover the wording of failures and the source line at which they are reported.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Director.h"
#include "platform/core/Scene.h"
#include "platform/graphics/Label.h"
#include "platform/graphics/NineSlice.h"
#include "platform/graphics/Sprite.h"
#include "platform/graphics/SpriteBatch.h"
#include "platform/graphics/SpriteFrame.h"
#include "tests/platform/ImageFixtures.h"
#include "tests/support/TreeDump.h"

using fixtures::Image;
using testenv::Field;
using testenv::dumpTree;
using testenv::treeMatches;

namespace {

// A node class of the game's own.
class TitleBand : public pf::Node {
public:
    static TitleBand* create() { return pf::autoreleasedNew<TitleBand>(); }
};

// Gives the dump a class name with template arguments, one of them from the engine's namespace.
// Level is used only as part of the type, and it must show up as in "Layered<Layer,3>".
template <class Base, int Level>
class Layered : public Base {
public:
    static Layered* create() { return pf::autoreleasedNew<Layered>(); }
};

class TreeDumpTest : public fixtures::EngineFilesTest {
protected:
    void SetUp() override {
        EngineFilesTest::SetUp();
        // Clears what an earlier test may have left in the shared director; TearDown does the same
        // before the base class cleans up.
        pf::Director::instance().reset();
        // The sprite takes its size from this picture, which is where size=64,96 in the dump comes
        // from.
        writePackagedPng("bg.png", Image::filled(64, 96, pf::Color4B(0, 0, 0, 255)));
        scene = pf::Scene::create();
        pf::Sprite* background = pf::Sprite::create("bg.png");
        background->setPosition(160, 240);
        scene->addChild(background, -1);

        TitleBand* band = TitleBand::create();
        band->setPosition(0, 400);
        band->setContentSize({320, 80});
        band->setColor({200, 194, 160});
        band->setOpacity(128);
        scene->addChild(band, 2, 30);
        // The quotes in the text make the dump escape them. With the font missing, each of the 10
        // characters counts as half of 20, so the width is 10 * 10 = 100.
        pf::Label* title = pf::Label::createWithTTF("Quenda \"2\"", "missing.ttf", 20);
        title->setPosition(160, 40);
        // The dump keeps the size at 100,20 and writes the scale separately. Equal factors give
        // one number, unequal ones such as those of the hidden node give a pair.
        title->setScale(0.5f);
        band->addChild(title);
        pf::Node* hidden = pf::Node::create();
        hidden->setName("gem box");
        hidden->setVisible(false);
        hidden->setRotation(-90);
        hidden->setScale(2, 0.5f);
        // Added after the title but with z -1, so it is drawn, and therefore listed, before it.
        // Being invisible doesn't keep it out of the dump.
        band->addChild(hidden, -1);
    }

    void TearDown() override {
        pf::Director::instance().reset();
        EngineFilesTest::TearDown();
    }

    // A plain pointer that takes no reference of its own, so a test that drains the autorelease
    // pool would have to retain the scene first.
    pf::Scene* scene = nullptr;
};

// ---- the dump ----

TEST_F(TreeDumpTest, ASceneIsWrittenOneNodeALineInDrawingOrder) {
    // The missing font measures half the size per letter.
    EXPECT_EQ(dumpTree(scene),
              "Scene size=320,480 anchor=0.5,0.5\n"
              "  Sprite z=-1 pos=160,240 size=64,96 anchor=0.5,0.5 image=bg.png\n"
              "  TitleBand tag=30 z=2 pos=0,400 size=320,80 color=200,194,160 opacity=128\n"
              "    Node name=\"gem box\" z=-1 scale=2,0.5 rot=-90 visible=false\n"
              "    Label pos=160,40 size=100,20 anchor=0.5,0.5 scale=0.5 text=\"Quenda \\\"2\\\"\"\n");
}

TEST_F(TreeDumpTest, ClassesAreTheNodesOwnWithoutTheEngineNamespace) {
    pf::Node* parent = pf::Node::create();
    parent->addChild(TitleBand::create());
    parent->addChild(Layered<pf::Layer, 3>::create());
    // No node here has a tag, so restricting the fields to it leaves the bare class names. The
    // comparison below also accepts the text without its final line break.
    EXPECT_EQ(dumpTree(parent, {.only = {Field::Tag}}), "Node\n  TitleBand\n  Layered<Layer,3>\n");
    EXPECT_TRUE(treeMatches(parent, "Node\n  TitleBand\n  Layered<Layer,3>"));
}

TEST_F(TreeDumpTest, NumbersAreShortAndStable) {
    // Numbers are rounded to three decimals and lose trailing zeros. A tiny negative value becomes
    // "0" without a minus sign, and a million is written without an exponent.
    const struct {
        float value;
        const char* written;
    } cases[] = {{100, "100"}, {2.5f, "2.5"}, {1.0f / 3, "0.333"}, {2.0f / 3, "0.667"},
                 {-0.0001f, "0"}, {-12.5f, "-12.5"}, {0.1f + 0.2f, "0.3"}, {1e6f, "1000000"}};
    for (const auto& c : cases) {
        pf::Node* node = pf::Node::create();
        node->setRotation(c.value);
        // The case that rounds to zero needs withDefaults, since a field at its default value is
        // otherwise left out.
        EXPECT_EQ(dumpTree(node, {.only = {Field::Rotation}, .withDefaults = true}),
                  std::string("Node rot=") + c.written + "\n");
    }
}

TEST_F(TreeDumpTest, OptionsChooseTheFieldsAndTheDepth) {
    // Depth 1 means the scene and its direct children; the band's own children are cut off.
    EXPECT_EQ(dumpTree(scene, {.only = {Field::Tag, Field::Image}, .maxDepth = 1}),
              "Scene\n"
              "  Sprite image=bg.png\n"
              "  TitleBand tag=30\n");
    // Depth 0 leaves the root alone. Defaults are written out here, yet text is still missing
    // because a scene has none.
    EXPECT_EQ(dumpTree(scene, {.only = {Field::Order, Field::Visible, Field::Text}, .maxDepth = 0, .withDefaults = true}),
              "Scene z=0 visible=true\n");
    EXPECT_EQ(dumpTree(nullptr), "(no node)\n");
}

TEST_F(TreeDumpTest, ImagesShowTheNameTheyWereGivenOrTheirTexturesFile) {
    writePackagedPng("ui/sheet.png", Image::filled(32, 32, pf::Color4B(0, 0, 0, 255)));
    pf::Texture* sheet = pf::TextureCache::instance().addImage("ui/sheet.png");
    // Registers a part of the sheet under a name of its own, so a sprite can be known by the
    // frame's name or by the texture's file.
    pf::SpriteFrameCache::instance().addSpriteFrame(pf::SpriteFrame::create(sheet, pf::Rect(0, 0, 16, 16)), "gem.png");

    pf::Node* parent = pf::Node::create();
    parent->addChild(pf::Sprite::createWithSpriteFrameName("gem.png"));
    pf::Sprite* cell = pf::Sprite::create("ui/sheet.png");
    cell->setTextureRect(pf::Rect(16, 0, 16, 16));  // another part of the same picture
    parent->addChild(cell);
    pf::Sprite* renamed = pf::Sprite::create("bg.png");
    // The latest assignment decides: the sprite began with bg.png but now shows the frame name.
    // The refiled sprite below goes the opposite way and ends up with the file.
    renamed->setSpriteFrame("gem.png");
    parent->addChild(renamed);
    pf::Sprite* refiled = pf::Sprite::createWithSpriteFrameName("gem.png");
    refiled->setTexture("bg.png");
    parent->addChild(refiled);
    pf::Sprite* framed = pf::Sprite::create("bg.png");
    // Passed as an object, the frame brings no name along, so the dump falls back to the file of
    // its texture, ui/sheet.png.
    framed->setSpriteFrame(pf::SpriteFrameCache::instance().getSpriteFrame("gem.png"));  // given as an object
    parent->addChild(framed);
    parent->addChild(pf::Sprite::createWithTexture(sheet));
    parent->addChild(pf::NineSlice::createWithSpriteFrameName("gem.png", pf::Rect()));
    parent->addChild(pf::NineSlice::create("bg.png", pf::Rect()));
    parent->addChild(pf::SpriteBatch::create("ui/sheet.png", 4));

    EXPECT_EQ(dumpTree(parent, {.only = {Field::Image}}),
              "Node\n"
              "  Sprite image=gem.png\n"
              "  Sprite image=ui/sheet.png\n"
              "  Sprite image=gem.png\n"
              "  Sprite image=bg.png\n"
              "  Sprite image=ui/sheet.png\n"
              "  Sprite image=ui/sheet.png\n"
              "  NineSlice image=gem.png\n"
              "  NineSlice image=bg.png\n"
              "  SpriteBatch image=ui/sheet.png\n");
}

// ---- comparing ----

TEST_F(TreeDumpTest, EachExpectedLineChecksTheFieldsItLists) {
    // The common indentation and the blank lines don't count, and fields may come in any order.
    // Fields that aren't listed, such as the sprite's z, aren't compared, while pos=0,0 can be
    // checked even though the dump leaves it out as a default.
    EXPECT_TRUE(treeMatches(scene, R"(
        Scene
          Sprite image=bg.png
          TitleBand opacity=128 tag=30

            Node visible=false pos=0,0
            Label text="Quenda \"2\"" scale=0.5
    )"));
    // The depth limit applies to the actual tree, so the band's children needn't be listed.
    // Without it the same text fails, because nodes left out of the expected text count as a
    // difference.
    EXPECT_TRUE(treeMatches(scene, "Scene\n  Sprite\n  TitleBand\n", {.maxDepth = 1}));
    EXPECT_FALSE(treeMatches(scene, "Scene\n  Sprite\n  TitleBand\n")) << "the band's children are missing";
    EXPECT_FALSE(treeMatches(scene, "Scene\n  Sprite\n  Node\n", {.maxDepth = 1})) << "the band is no plain node";
    // Naming a field is enough to have it checked, even at its default value: the sprite's z is
    // -1, not 0.
    EXPECT_FALSE(treeMatches(scene, "Scene\n  Sprite z=0\n  TitleBand\n", {.maxDepth = 1}));
    EXPECT_FALSE(treeMatches(nullptr, "Scene"));
}

TEST_F(TreeDumpTest, AMismatchShowsTheLinesThatDifferAndTheWholeTree) {
    // The options limit what is shown, but a field listed in the expected line is shown as well,
    // hence image on both sprite lines. Fields come out in the dump's own order, so pos precedes
    // image although the text has them reversed. A node with no expected line, like the hidden
    // one, appears by class name alone.
    const testing::AssertionResult result = treeMatches(scene, R"(
        Scene
          Sprite image=bg.png pos=160,200
          TitleBand tag=31
            Label text="Quenda"
    )", {.only = {Field::Tag, Field::Position, Field::Text}});
    ASSERT_FALSE(result);
    const std::string message = result.message();
    const size_t whole = message.find("the whole tree:\n");
    // Stops here if the heading is missing, since the position is used to cut the message in two.
    ASSERT_NE(whole, std::string::npos) << message;
    EXPECT_EQ(message.substr(0, whole),
              "the node tree differs from the expected text (- expected, + actual):\n"
              "  Scene\n"
              "-   Sprite pos=160,200 image=bg.png\n"
              "-   TitleBand tag=31\n"
              "-     Label text=\"Quenda\"\n"
              "+   Sprite pos=160,240 image=bg.png\n"
              "+   TitleBand tag=30\n"
              "+     Node\n"
              "+     Label text=\"Quenda \\\"2\\\"\"\n");
    // The heading "the whole tree:" and its line break are 16 characters long; what follows must
    // equal the dump made with the same options.
    EXPECT_EQ(message.substr(whole + 16), dumpTree(scene, {.only = {Field::Tag, Field::Position, Field::Text}}));
}

TEST_F(TreeDumpTest, FaultsInTheExpectedTextAreNamedWithTheirLine) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"Scene\n  Sprite colour=1,2,3",
         "expected text, line 2: unknown field \"colour\" (the fields: tag name z pos size anchor scale rot color "
         "opacity visible image text)"},
        {"Scene\n   Sprite", "expected text, line 2: indentation is not a multiple of two spaces"},
        {"\n  Scene\n\t Sprite", "expected text, line 3: indent with spaces"},
        {"Scene tag=1 tag=2", "expected text, line 1: field \"tag\" given twice"},
        {"Scene visible", "expected text, line 1: \"visible\" is not field=value"},
        {"Scene\n  Label text=\"open", "expected text, line 2: a quote is not closed (field \"text\")"},
        {"Scene name=\"a\"b", "expected text, line 1: a blank must follow a closing quote (field \"name\")"},
        {"\n   \n", "the expected text lists no node"},
    };
    for (const auto& c : cases) EXPECT_EQ(treeMatches(scene, c.text).message(), std::string(c.message)) << c.text;
}

TEST_F(TreeDumpTest, ExpectTreeFailsAtTheCallersLine) {
    testing::TestPartResultArray failures;
    int line = 0;
    {
        // Collects failures in the array instead of reporting them, until the end of this block.
        // The checks on the array come after it, so that their own failures are reported normally.
        testing::ScopedFakeTestPartResultReporter intercept(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        // This text matches, so it must add no failure; the count of 1 below belongs to the next
        // call alone.
        testenv::expectTree(scene, "Scene\n  Sprite\n  TitleBand\n", {.maxDepth = 1});
        // The comma keeps the assignment on the same source line as the call, so that __LINE__
        // gives the very line the failure should name.
        testenv::expectTree(scene, "Node"), line = __LINE__;
    }
    ASSERT_EQ(failures.size(), 1);
    // The failure is of the EXPECT kind, so the calling test goes on after a mismatch.
    EXPECT_TRUE(failures.GetTestPartResult(0).nonfatally_failed());
    EXPECT_EQ(failures.GetTestPartResult(0).line_number(), line);
    EXPECT_STREQ(failures.GetTestPartResult(0).file_name(), __FILE__);
    EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find("- Node\n+ Scene"), std::string::npos);
}

}  // namespace
