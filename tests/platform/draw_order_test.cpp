// Recorded frames: drawing order is touch order reversed over a table of trees, the batching
// counts, clip commands nest, and per-axis rotation moves what is drawn, boxed and hit.
#include <algorithm>
#include <cmath>

#include "platform/actions/Actions.h"
#include "platform/graphics/Clipping.h"
#include "platform/graphics/Sprite.h"
#include "platform/render/RecordingRenderer.h"
#include "platform/render/ShaderProgram.h"
#include "tests/platform/EngineFixture.h"

using pf::Color4B;
using pf::Vec2;

namespace {

// The recorder takes the place of a real renderer, so these tests compare names, counts and
// command lines and need no pixels.
class RecordedDrawing : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        director().setRenderer(&recorder);
        scene = runScene();
    }
    void TearDown() override {
        // The recorder is a member of this fixture and goes away with it, so the director has to
        // let go of it before the rest is torn down.
        director().setRenderer(nullptr);
        EngineTest::TearDown();
    }

    // A small coloured layer that draws one quad under its name.
    static pf::ColorLayer* layer(const std::string& name) {
        // The name does double duty: the recorder writes it beside the quads, and touchOrder
        // passes over nodes without one. Both lists can therefore be compared directly.
        pf::ColorLayer* node = pf::ColorLayer::create(Color4B(255, 255, 255, 255), 10, 10);
        node->setName(name);
        return node;
    }

    // Names in the order a touch is offered to listeners on every named node.
    std::vector<std::string> touchOrder() {
        std::vector<std::string> offered;
        std::vector<pf::Node*> named;
        // A lambda cannot refer to itself by name, so it is handed to itself as an argument, and
        // the return type is spelled out because the body calls itself. It adds a node before its
        // children, whatever their local order.
        const auto collect = [&](auto&& self, pf::Node* node) -> void {
            if (!node->getName().empty()) named.push_back(node);
            for (pf::Node* child : node->getChildren()) self(self, child);
        };
        collect(collect, scene);
        for (pf::Node* node : named) {
            pf::TouchListener* listener = pf::TouchListener::create();
            // Returning false leaves the touch unclaimed, so it goes on to the next listener and
            // the whole order is gathered in one tap. The listener keeps a reference to the local
            // list, so it has to be removed before another tap; the table test does so at the
            // start of each case.
            listener->onBegan = [&offered, node](const pf::Touch&) {
                offered.push_back(node->getName());
                return false;
            };
            director().getEventDispatcher().addTouchListener(listener, node);
        }
        // The listeners do not check where the touch is, so a single point serves for all nodes,
        // even those it does not lie on.
        director().getEventDispatcher().tap({1, 1});
        return offered;
    }

    std::vector<std::string> drawingOrder() {
        // Clearing first limits the names to the one frame stepped here, so the helper can be
        // called again after a change to the tree.
        recorder.clear();
        director().stepFrame();
        return recorder.drawnNodes();
    }

    pf::RecordingRenderer recorder;
    pf::Scene* scene = nullptr;
};

TEST_F(RecordedDrawing, DrawingOrderIsTouchOrderReversed) {
    // An empty parent name means the scene itself. A parent has to be listed before its children,
    // as the tree is built in this order.
    struct Child {
        const char* parent;
        const char* name;
        int z;
    };
    struct Case {
        const char* title;
        std::vector<Child> tree;
        std::vector<std::string> drawn;
    };
    // The deep tree shows the rule at work: q at 0 comes before p at 1, and q1 at 0 follows its
    // own parent. Inside p, p1 at -2 goes before p, and p1a at -1 goes before p1, which gives q,
    // q1, p1a, p1, p.
    const std::vector<Case> cases = {
        {"arrival order among equals", {{"", "a", 0}, {"", "b", 0}, {"", "c", 0}}, {"a", "b", "c"}},
        {"local order first", {{"", "a", 2}, {"", "b", -1}, {"", "c", 0}}, {"b", "c", "a"}},
        {"children below zero before their parent",
         {{"", "p", 0}, {"p", "under", -1}, {"p", "over", 1}, {"p", "zero", 0}},
         {"under", "p", "zero", "over"}},
        {"deep trees",
         {{"", "p", 1}, {"p", "p1", -2}, {"p1", "p1a", -1}, {"", "q", 0}, {"q", "q1", 0}},
         {"q", "q1", "p1a", "p1", "p"}},
    };
    for (const Case& c : cases) {
        scene->removeAllChildren();
        // The listeners of the previous case refer to nodes that have just been removed and to a
        // list that is gone, so they must not see this case's tap.
        director().getEventDispatcher().removeAllEventListeners();
        for (const Child& child : c.tree) {
            pf::Node* parent = *child.parent ? scene->getChildByName(child.parent) : scene;
            // The parent is looked up among the scene's children and then one level deeper, which
            // is enough to find p1 below p. A table entry whose parent lies deeper still is not
            // found and stops at the assertion below.
            if (!parent) {
                for (pf::Node* top : scene->getChildren()) {
                    if ((parent = top->getChildByName(child.parent))) break;
                }
            }
            ASSERT_NE(parent, nullptr) << c.title;
            parent->addChild(layer(child.name), child.z);
        }
        const std::vector<std::string> drawn = drawingOrder();
        EXPECT_EQ(drawn, c.drawn) << c.title;
        std::vector<std::string> touched = touchOrder();
        // What is drawn last lies on top and has to be offered the touch first, so the reversed
        // touch list must equal the drawn one.
        std::reverse(touched.begin(), touched.end());
        EXPECT_EQ(touched, drawn) << c.title;
    }
}

TEST_F(RecordedDrawing, ReorderingShowsAtTheNextFrame) {
    pf::Node* a = layer("a");
    scene->addChild(a);
    scene->addChild(layer("b"));
    EXPECT_EQ(drawingOrder(), (std::vector<std::string>{"a", "b"}));
    // The order value stays 0, so only the arrival order can move a behind b.
    scene->reorderChild(a, 0);  // a new arrival: last among equals
    EXPECT_EQ(drawingOrder(), (std::vector<std::string>{"b", "a"}));
}

// A run of quads of one texture, sampling and program in drawing order is one draw call.
TEST_F(RecordedDrawing, BatchingCounts) {
    // Kept past the first frame's drain of the pool.
    pf::RefPtr<pf::Texture> atlas(pf::Texture::createWithPixels(2, 2, std::vector<uint8_t>(16, 255)));
    pf::RefPtr<pf::Texture> other(pf::Texture::createWithPixels(1, 1, std::vector<uint8_t>(4, 255)));
    pf::RefPtr<pf::ShaderProgram> program(pf::ShaderProgram::createWithFragmentSource("void main() {}", "custom"));
    const auto sprite = [&](const pf::RefPtr<pf::Texture>& texture, int z) {
        pf::Sprite* s = pf::Sprite::createWithTexture(texture.get());
        scene->addChild(s, z);
        return s;
    };
    // The steps build on one another: each adds to the scene the earlier ones left, and drawCalls
    // is the total for the whole frame, not the increase.
    struct Step {
        const char* what;
        std::function<void()> change;
        uint64_t drawCalls;
    };
    // At local order 0 the runs are ten atlas sprites, then other, then atlas again, and the
    // colour layer at 5 stays last: 1, 2, then 4 calls. The custom program adds a fifth. The
    // sampling step changes both textures at once, so sprites that shared a run still agree with
    // each other and the total remains 5.
    const std::vector<Step> steps = {
        {"ten sprites of one atlas", [&] { for (int i = 0; i < 10; ++i) sprite(atlas, 0); }, 1},
        {"a colour layer on top", [&] { scene->addChild(pf::ColorLayer::create(Color4B(0, 0, 0, 255)), 5); }, 2},
        {"another texture between", [&] { sprite(other, 0); sprite(atlas, 0); }, 4},
        {"a custom program breaks the run", [&] { sprite(atlas, 0)->setProgram(program.get()); }, 5},
        {"nearest sampling breaks it too", [&] { atlas->setNearestNeighbour(true); other->setNearestNeighbour(true); }, 5},
    };
    for (const Step& step : steps) {
        step.change();
        // The statistics are reset for each step, so a count covers the one frame that follows.
        recorder.resetStats();
        director().stepFrame();
        EXPECT_EQ(recorder.stats().drawCalls, step.drawCalls) << step.what;
    }
    const auto& lines = recorder.commands();
    // A node without a name is written as a dash. The line shows that the sampling set in the last
    // step also reaches the sprite with its own program, which stays in a run of one.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "quads - texture=pixels sampling=nearest program=custom n=1"),
              lines.end());
}

TEST_F(RecordedDrawing, ClipCommandsNestAroundTheirContent) {
    auto* rect = pf::ClippingRectNode::create(pf::Rect(10, 20, 30, 40));
    auto* stencil = pf::ClippingNode::create(layer("stencil"));
    // Both settings are made so that they can be read back in the recorded clip line, as
    // inverted=1 and threshold=0.00.
    stencil->setInverted(true);
    stencil->setAlphaThreshold(0);
    stencil->addChild(layer("content"));
    rect->addChild(stencil);
    scene->addChild(rect);
    recorder.clear();
    director().stepFrame();
    // Each change of clipping comes after a draw line, because quads collected so far must go out
    // under the clip they belong to. The stencil's own shape is drawn between its clip line and
    // the content line, and the two ends close the stencil first and the rectangle last.
    const std::vector<std::string> expected = {
        "frame 320x480 viewport 0,0 320x480",
        "clip rect 10,20 30x40",
        "clip stencil inverted=1 threshold=0.00",
        "quads stencil texture=colour sampling=smooth program=standard n=1",
        "draw n=1",
        "clip content",
        "quads content texture=colour sampling=smooth program=standard n=1",
        "draw n=1",
        "clip end",
        "clip end",
    };
    EXPECT_EQ(recorder.commands(), expected);
}

TEST_F(RecordedDrawing, NothingIsDrawnWithoutARenderer) {
    director().setRenderer(nullptr);
    scene->addChild(layer("a"));
    // A frame must still step without a renderer in place. The recorder is no longer attached, so
    // its command list stays empty.
    director().stepFrame();
    EXPECT_TRUE(recorder.commands().empty());
}

// ---- per-axis rotation ----

class AxisRotation : public EngineTest {};

TEST_F(AxisRotation, TransformsBoxesAndHits) {
    struct Case {
        const char* name;
        float x, y;           // angles
        Vec2 xAxis, yAxis;    // where (1, 0) and (0, 1) go
        pf::Rect box;         // of a 20 x 10 node at the origin, anchor (0, 0)
        Vec2 hit, miss;       // parent points
    };
    // These are the sine and cosine of 45 degrees, about 0.7071, and the cosine of 30 degrees,
    // about 0.866; the sine of 30 degrees is written as 0.5.
    const float h = std::sqrt(0.5f), cos30 = std::sqrt(0.75f);
    // Positive angles turn clockwise, so 90 sends (1, 0) to (0, -1). For the x angle of 45 the
    // corners are (0, 0), (0, 10), (20h, -20h) and (20h, 10 - 20h), so the box starts at y = -20h
    // and is 10 + 20h high. The hit is the node's centre, 10 along one axis plus 5 along the
    // other.
    const Case cases[] = {
        {"plain rotation: both axes turn", 90, 90, {0, -1}, {1, 0}, {0, -20, 10, 20}, {5, -15}, {15, 5}},
        {"x angle alone turns the x axis", 45, 0, {h, -h}, {0, 1}, {0, -20 * h, 20 * h, 10 + 20 * h}, {10 * h, 5 - 10 * h},
         {12, 8}},
        {"y angle alone turns the y axis", 0, 45, {1, 0}, {h, h}, {0, 0, 20 + 10 * h, 10 * h}, {15, 3}, {2, 6}},
        {"the two angles apart", -30, 30, {cos30, 0.5f}, {0.5f, cos30}, {0, 0, 20 * cos30 + 5, 10 + 10 * cos30},
         {10 * cos30 + 2.5f, 5 + 5 * cos30}, {1, 15}},
    };
    for (const Case& c : cases) {
        pf::Node* node = pf::Node::create();
        node->setContentSize({20, 10});
        node->setRotationX(c.x);
        node->setRotationY(c.y);
        const pf::Affine t = node->nodeToParentTransform();
        // The node has no position and its anchor is at (0, 0), so a and b are exactly where (1,
        // 0) goes, and c and d where (0, 1) goes.
        EXPECT_NEAR(t.a, c.xAxis.x, 1e-5) << c.name;
        EXPECT_NEAR(t.b, c.xAxis.y, 1e-5) << c.name;
        EXPECT_NEAR(t.c, c.yAxis.x, 1e-5) << c.name;
        EXPECT_NEAR(t.d, c.yAxis.y, 1e-5) << c.name;
        const pf::Rect box = node->getBoundingBox();
        EXPECT_NEAR(box.origin.x, c.box.origin.x, 1e-4) << c.name;
        EXPECT_NEAR(box.origin.y, c.box.origin.y, 1e-4) << c.name;
        EXPECT_NEAR(box.size.width, c.box.size.width, 1e-4) << c.name;
        EXPECT_NEAR(box.size.height, c.box.size.height, 1e-4) << c.name;
        // A hit test in the node's own space, as menus and touch handlers do it.
        const pf::Rect content(Vec2(), node->getContentSize());
        // The inverse takes a parent point back into the upright 20 x 10 rectangle. With the x
        // angle at 45, the miss (12, 8) becomes about x = 12 / h = 17 and y = 8 + 12 = 20, which
        // is above the height of 10.
        EXPECT_TRUE(content.contains(t.inverse().apply(c.hit))) << c.name;
        EXPECT_TRUE(box.contains(c.hit)) << c.name;
        EXPECT_FALSE(content.contains(t.inverse().apply(c.miss))) << c.name;
        // Skewed shapes leave corners of their box empty: the miss lies there.
        if (c.x != c.y) {
            // In the plain rotation the miss lies outside the box too, so the check is made only
            // where the two angles differ.
            EXPECT_TRUE(box.contains(c.miss)) << c.name << ": inside the box all the same";
        }
    }
}

TEST_F(AxisRotation, SetRotationSetsBothAndRotateActionsTakeTwoAngles) {
    pf::Scene* scene = runScene();
    pf::Node* node = pf::Node::create();
    scene->addChild(node);
    node->setRotation(30);
    EXPECT_EQ(node->getRotationX(), 30);
    EXPECT_EQ(node->getRotationY(), 30);
    // The two angles are added to what is there: 30 + 60 = 90 for x and 30 - 30 = 0 for y, so the
    // axes end apart although they started equal.
    node->runAction(pf::act::rotateBy(1, 60, -30));
    director().advance(1);
    EXPECT_FLOAT_EQ(node->getRotationX(), 90);
    EXPECT_FLOAT_EQ(node->getRotationY(), 0);
    // Here the angles are targets, so the result is 10 and 20 whatever the previous action left
    // behind.
    node->runAction(pf::act::rotateTo(0.5f, 10, 20));
    director().advance(0.5);
    EXPECT_FLOAT_EQ(node->getRotationX(), 10);
    EXPECT_FLOAT_EQ(node->getRotationY(), 20);
}

// A menu item turned on one axis is hit where it is drawn, not where it would be upright.
TEST_F(AxisRotation, TouchesHitTheTurnedNode) {
    pf::Scene* scene = runScene();
    pf::Node* node = pf::Node::create();
    node->setContentSize({20, 10});
    node->setPosition(100, 100);
    node->setRotationY(45);  // the y axis leans right
    scene->addChild(node);
    std::vector<Vec2> hits;
    pf::TouchListener* listener = pf::TouchListener::create();
    listener->onBegan = [&](const pf::Touch& touch) {
        // The touch is converted into the node's space, which undoes position and lean together,
        // so a plain rectangle test is enough.
        const Vec2 local = node->convertToNodeSpace(touch.getLocation());
        const bool inside = pf::Rect(Vec2(), node->getContentSize()).contains(local);
        if (inside) hits.push_back(touch.getLocation());
        return inside;
    };
    director().getEventDispatcher().addTouchListener(listener, node);
    // Relative to the node this is (13, 3): the leaning axis takes 3 / 0.7071 = 4.2 of the height
    // and 3 of the width, which leaves (10, 4.2), inside 20 x 10.
    director().getEventDispatcher().tap({113, 103});  // drawn there
    // Relative to the node this is (1, 8), which an upright 20 x 10 node would contain. Undoing
    // the lean gives about (-7, 11.3), so the touch is not claimed.
    director().getEventDispatcher().tap({101, 108});  // inside the upright node, outside the leaning one
    EXPECT_EQ(hits, (std::vector<Vec2>{{113, 103}}));
}

}  // namespace
