// The application base: the engine's host calls these handlers of the one application object.
//
// The host asks for the drawing-surface attributes before the surface exists, calls launch()
// once when the surface is first created, and enterBackground() / enterForeground() whenever
// the application is paused and resumed. The surface is headless here: it only has a name.
#pragma once

#include <string>

namespace pf {

// Bit depths of the drawing surface's colour, depth and stencil buffers.
struct DrawingSurfaceAttributes {
    int redBits = 8;
    int greenBits = 8;
    int blueBits = 8;
    int alphaBits = 8;
    int depthBits = 24;
    int stencilBits = 8;
    int multisamplingCount = 0;

    bool operator==(const DrawingSurfaceAttributes&) const = default;
};

class Application {
public:
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The application constructed last; null once that one is destroyed.
    static Application* getInstance();

    virtual DrawingSurfaceAttributes drawingSurfaceAttributes() const;
    // Returns false when the application cannot run.
    virtual bool launch() = 0;
    virtual void enterBackground() = 0;
    virtual void enterForeground() = 0;
    // Opens the address outside the game (the system browser); addresses a web view refuses go
    // here. The base only logs it: the application decides how the host opens links.
    virtual void openURL(const std::string& address);

    bool hasDrawingSurface() const { return hasSurface_; }
    // Creates the surface under the window name; false (and nothing changes) when one exists.
    bool createDrawingSurface(const std::string& windowName);
    const std::string& drawingSurfaceName() const { return surfaceName_; }

protected:
    Application();

private:
    bool hasSurface_ = false;
    std::string surfaceName_;
};

}  // namespace pf
