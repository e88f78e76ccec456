// Pixel tests: small scenes drawn headless through the GLES2 renderer, read back and looked at
// in chosen points. A machine without a working EGL fails these tests; it does not skip them.
#pragma once

#include <filesystem>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/core/Director.h"
#include "platform/core/Ref.h"
#include "platform/core/Scene.h"
#include "platform/gl/HeadlessHost.h"
#include "platform/graphics/GlyphAtlas.h"
#include "tests/platform/ImageFixtures.h"
#include "tests/support/TestEnv.h"

namespace fixtures {

// One context for the whole test program, made on first use and never torn down: the driver
// stays loaded to the end, so what it keeps is not taken for a leak.
inline pf::HeadlessHost* sharedHeadlessHost(std::string& error) {
    static std::string failure;
    static pf::HeadlessHost* host = pf::HeadlessHost::create(pf::DrawingSurfaceAttributes{}, failure).release();
    error = failure;
    return host;
}

// Colours within a few steps per channel: drivers round blends a little differently.
inline ::testing::AssertionResult near(pf::Color4B actual, pf::Color4B expected, int tolerance = 3) {
    const int deltas[] = {actual.r - expected.r, actual.g - expected.g, actual.b - expected.b, actual.a - expected.a};
    for (int delta : deltas) {
        if (std::abs(delta) > tolerance) {
            return ::testing::AssertionFailure()
                   << "got (" << int(actual.r) << "," << int(actual.g) << "," << int(actual.b) << "," << int(actual.a)
                   << ") wanted (" << int(expected.r) << "," << int(expected.g) << "," << int(expected.b) << ","
                   << int(expected.a) << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// A pixel of a read-back frame at a scene point: scene y counts from the bottom, image rows
// from the top.
inline pf::Color4B pixelAt(const pf::Image& frame, float x, float y) {
    return frame.at(int(x), frame.height - 1 - int(y));
}
inline pf::Color4B pixelAt(const pf::Image& frame, const pf::Vec2& scenePoint) {
    return pixelAt(frame, scenePoint.x, scenePoint.y);
}

// Whether some pixel of the scene rectangle `box` passes the test.
template <class Test>
bool anyPixel(const pf::Image& frame, const pf::Rect& box, Test passes) {
    for (int y = int(box.origin.y); y < int(box.origin.y + box.size.height); ++y) {
        for (int x = int(box.origin.x); x < int(box.origin.x + box.size.width); ++x) {
            if (passes(pixelAt(frame, float(x), float(y)))) return true;
        }
    }
    return false;
}

// Whether some pixel of the scene rectangle `box` shows the light letters of the game's windows.
inline bool anyLightLetter(const pf::Image& frame, const pf::Rect& box) {
    return anyPixel(frame, box, [](const pf::Color4B& c) { return c.r >= 200 && c.g >= 200 && c.b >= 180; });
}

// Whether a pixel of that colour lies in the scene rectangle.
inline bool anyNear(const pf::Image& frame, const pf::Rect& box, const pf::Color4B& colour, int slack) {
    return anyPixel(frame, box, [&](const pf::Color4B& c) { return near(c, colour, slack); });
}

// The scene rectangle a node covers.
inline pf::Rect sceneBox(const pf::Node* node) {
    const pf::Size size = node->getContentSize();
    const pf::Vec2 from = node->convertToWorldSpace({0, 0});
    const pf::Vec2 to = node->convertToWorldSpace({size.width, size.height});
    return {std::min(from.x, to.x), std::min(from.y, to.y), std::abs(to.x - from.x), std::abs(to.y - from.y)};
}

// A game scene drawn through the shared headless host, for tests that build their scene with a
// game fixture. Make it before the fixture so that it outlives it: its end leaves the director
// without a renderer and the glyph atlas empty for the next test.
class GameDrawing {
public:
    GameDrawing() : host_(sharedHeadlessHost(error)) {}
    ~GameDrawing() {
        if (host_) host_->renderer().resetStats();
        pf::Director::instance().setRenderer(nullptr);
        pf::GlyphAtlas::instance().clear();
    }
    GameDrawing(const GameDrawing&) = delete;
    GameDrawing& operator=(const GameDrawing&) = delete;

    bool ready() const { return host_ != nullptr; }
    // Frames are drawn into the headless surface from now on.
    void attach() { host_->attach(); }
    pf::Image frame() { return host_->renderer().readFrame(); }
    // The last frame, also left in the build folder as `pngName` for a look by eye.
    pf::Image capture(const std::string& pngName) {
        pf::Image last = frame();
        pf::writePng(testenv::binaryDir() + "/" + pngName, last);
        return last;
    }

    std::string error;

private:
    pf::HeadlessHost* host_;
};

class DrawingTest : public EngineFilesTest {
protected:
    void SetUp() override {
        EngineFilesTest::SetUp();
        director().reset();
        liveBefore_ = pf::Ref::liveCount();
        std::string error;
        host_ = sharedHeadlessHost(error);
        ASSERT_NE(host_, nullptr) << "no headless OpenGL ES 2 context: " << error;
        host_->attach();
        host_->renderer().resetStats();
        scene = pf::Scene::create();
        director().runWithScene(scene);
    }

    void TearDown() override {
        director().reset();
        director().setRenderer(nullptr);
        pf::GlyphAtlas::instance().clear();
        EngineFilesTest::TearDown();
        pf::AutoreleasePool::current().drain();  // the test's own pool
        pf::AutoreleasePool::bottom().drain();
        EXPECT_EQ(pf::Ref::liveCount(), liveBefore_) << "objects leaked or freed twice";
    }

    static pf::Director& director() { return pf::Director::instance(); }
    pf::Gles2Renderer& renderer() { return host_->renderer(); }

    // Makes `writable` (a folder of the test's own) the writable folder, for tests that save.
    void useWritableFolder() {
        writable = root + "writable/";
        std::filesystem::create_directories(writable);
        pf::FileUtils::instance().setWritablePath(writable);
    }

    std::string writable;

    // Draws one frame and reads it back, rows from the top.
    pf::Image drawFrame() {
        director().stepFrame();
        return renderer().readFrame();
    }
    // The last frame, also left in the build folder as `pngName` for a look by eye.
    pf::Image capture(const std::string& pngName) {
        pf::Image last = renderer().readFrame();
        pf::writePng(testenv::binaryDir() + "/" + pngName, last);
        return last;
    }
    // A pixel in scene coordinates (y up) of a frame of the design size.
    static pf::Color4B at(const pf::Image& frame, float x, float y) { return pixelAt(frame, x, y); }

    pf::Scene* scene = nullptr;

private:
    pf::HeadlessHost* host_ = nullptr;
    int64_t liveBefore_ = 0;
};

}  // namespace fixtures
