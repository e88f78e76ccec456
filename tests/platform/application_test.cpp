// The application base: the one-object accessor, the handlers and the drawing surface.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Application.h"

namespace {

// Stands in for a real application: each handler notes its name in calls, so a test can check both
// that it ran and in which order.
class RecordingApp : public pf::Application {
public:
    bool launch() override {
        calls.push_back("launch");
        // Keeps a surface made before launch() as it is, so launch() can follow an explicit
        // createDrawingSurface().
        if (!hasDrawingSurface()) createDrawingSurface("test window");
        return true;
    }
    void enterBackground() override { calls.push_back("background"); }
    void enterForeground() override { calls.push_back("foreground"); }

    std::vector<std::string> calls;
};

TEST(ApplicationTest, TheAccessorReachesTheApplicationMadeLast) {
    // Holds only while no application is alive, so an object leaked by another test in the same
    // process would fail here.
    EXPECT_EQ(pf::Application::getInstance(), nullptr);
    {
        RecordingApp first;
        EXPECT_EQ(pf::Application::getInstance(), &first);
        auto* second = new RecordingApp();
        EXPECT_EQ(pf::Application::getInstance(), second);
        delete second;
        // first is still alive here, yet the accessor is null: destroying the registered
        // application clears the entry and does not fall back to an older one.
        EXPECT_EQ(pf::Application::getInstance(), nullptr);
    }
    {
        auto* replaced = new RecordingApp();
        RecordingApp replacement;
        delete replaced;  // the older one going away leaves the newer one reachable
        EXPECT_EQ(pf::Application::getInstance(), &replacement);
    }
    EXPECT_EQ(pf::Application::getInstance(), nullptr);
}

TEST(ApplicationTest, HandlersAreCalledThroughTheBase) {
    RecordingApp app;
    // Calls go through the base reference, so the overrides are reached by virtual dispatch.
    pf::Application& base = app;
    EXPECT_TRUE(base.launch());
    base.enterBackground();
    base.enterForeground();
    EXPECT_EQ(app.calls, (std::vector<std::string>{"launch", "background", "foreground"}));
}

TEST(ApplicationTest, DefaultSurfaceAttributesAreEightBitColourWithDepthAndStencil) {
    RecordingApp app;
    pf::DrawingSurfaceAttributes attributes = app.drawingSurfaceAttributes();
    const pf::DrawingSurfaceAttributes expected{.redBits = 8, .greenBits = 8, .blueBits = 8, .alphaBits = 8,
                                                .depthBits = 24, .stencilBits = 8, .multisamplingCount = 0};
    EXPECT_EQ(attributes, expected);
}

TEST(ApplicationTest, ASurfaceIsCreatedOnceAndKeepsItsFirstName) {
    RecordingApp app;
    EXPECT_FALSE(app.hasDrawingSurface());
    EXPECT_TRUE(app.createDrawingSurface("first"));
    EXPECT_FALSE(app.createDrawingSurface("second"));
    // launch() finds a surface and skips its own "test window", so the name stays "first".
    app.launch();
    EXPECT_TRUE(app.hasDrawingSurface());
    EXPECT_EQ(app.drawingSurfaceName(), "first");
}

}  // namespace
