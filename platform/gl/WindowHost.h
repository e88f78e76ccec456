// Drawing in a desktop window: an SDL2 window with an OpenGL ES 2 context made with the
// application's drawing-surface attributes.
//
// Sound goes to the machine's sound card (SdlAudioDevice.h); when none opens, to a null device,
// with one log line, and the game runs on silently.
//
// Mouse presses become touch id 0 in design coordinates (a press outside the design area is
// dropped, a release outside it cancels the touch); the keyboard types into the edit box that has
// the keyboard (letters, backspace, return); closing the window ends the director. The
// host does not step the director: whoever runs the frames does (the play driver, by the
// animation interval, never by the time a frame took); frames are shown at most at that rate.
#pragma once

#include <memory>
#include <string>

#include "platform/audio/AudioOutput.h"
#include "platform/core/Application.h"
#include "platform/core/Types.h"
#include "platform/gl/Gles2Renderer.h"

struct SDL_Window;

namespace pf {

class WindowHost {
public:
    // Null when there is no display or no context can be made; `error` then says why.
    static std::unique_ptr<WindowHost> create(const std::string& title, const Size& windowSize,
                                              const DrawingSurfaceAttributes& attributes, std::string& error);
    ~WindowHost();
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    Gles2Renderer& renderer() { return *renderer_; }
    // Makes the director draw through this window, its frame the window's drawable size, and the
    // engine's sound play through its audio device.
    void attach();
    void setTitle(const std::string& title);
    // Turns pending window events into touches; false once the window was closed.
    bool handleEvents();
    // Shows the frame the director has just drawn.
    void presentFrame();

private:
    WindowHost() = default;
    // A window point in design coordinates; false outside the design area.
    bool toDesign(int x, int y, Vec2& design) const;
    // Backspace and return for the edit box that has the keyboard.
    static void typeKey(int key);

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    std::unique_ptr<Gles2Renderer> renderer_;
    std::unique_ptr<AudioDevice> audio_;
    bool pressed_ = false;
    Vec2 lastPoint_;
    uint64_t nextFrameTicks_ = 0;
};

}  // namespace pf
