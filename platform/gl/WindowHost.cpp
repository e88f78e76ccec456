/*
 * Opens a desktop window with an OpenGL ES 2 context and turns its mouse, keyboard and close
 * events into calls on the director and the edit box. create() builds video, window, context,
 * renderer and sound in that order, since each graphics part needs the one before, and the
 * destructor undoes them in reverse. After attach(), the code that runs the frames calls
 * handleEvents() for input and presentFrame() once a frame is drawn. The press state is kept
 * between events so that a release can be matched to its press.
 */
#include "platform/gl/WindowHost.h"

#include <SDL2/SDL.h>

#include <cmath>

#include "platform/core/Director.h"
#include "platform/gl/SdlAudioDevice.h"
#include "platform/services/Log.h"
#include "platform/widgets/EditBox.h"

namespace pf {

namespace {

// Has to run before SDL_CreateWindow, because SDL reads these values when it makes the window and
// the context. A multisampling count of 4 asks for one multisample buffer with 4 samples; 0 asks
// for none.
void setContextAttributes(const DrawingSurfaceAttributes& a) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, a.redBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, a.greenBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, a.blueBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, a.alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, a.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, a.stencilBits);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, a.multisamplingCount > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, a.multisamplingCount);
}

// SDL keeps only its latest message, so this is called straight after the call that failed.
std::string sdlError(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

}  // namespace

std::unique_ptr<WindowHost> WindowHost::create(const std::string& title, const Size& windowSize,
                                               const DrawingSurfaceAttributes& attributes, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = sdlError("no display");
        return nullptr;
    }
    // From here on a failed return destroys the host, and its destructor undoes the video start-up
    // and whatever was made so far.
    auto host = std::unique_ptr<WindowHost>(new WindowHost());
    setContextAttributes(attributes);
    // With high DPI allowed the drawable can have more pixels than the window has points, so
    // attach() and toDesign() ask for the drawable size separately.
    host->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     int(std::lround(windowSize.width)), int(std::lround(windowSize.height)),
                                     SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!host->window_) {
        error = sdlError("cannot open a window");
        return nullptr;
    }
    host->context_ = SDL_GL_CreateContext(host->window_);
    if (!host->context_) {
        error = sdlError("cannot make an OpenGL ES 2 context");
        return nullptr;
    }
    // GL calls act on the current context, so this comes before the renderer is made.
    SDL_GL_MakeCurrent(host->window_, host->context_);
    // A driver may refuse to wait for the vertical sync; presentFrame() then holds the rate by the
    // clock.
    SDL_GL_SetSwapInterval(1);
    host->renderer_ = std::make_unique<Gles2Renderer>(Gles2Renderer::Screen::Window, attributes);
    std::string audioError;
    host->audio_ = SdlAudioDevice::open(audioError);
    // A missing sound card does not fail create(): audio_ is set either way, so attach() needs no
    // check.
    if (!host->audio_) {
        Log::write("no sound device (%s); the game runs without sound", audioError.c_str());
        host->audio_ = std::make_unique<NullAudioDevice>(AudioOutput::kRate);
    }
    return host;
}

WindowHost::~WindowHost() {
    // The sound output holds the plain pointer that attach() gave it, so it lets go before the
    // device is freed.
    AudioOutput::detach(audio_.get());
    audio_.reset();
    renderer_.reset();  // before its context goes
    // The null checks serve a host whose create() stopped halfway.
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// The host keeps ownership and hands out plain pointers, so it must outlive their use.
void WindowHost::attach() {
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window_, &width, &height);
    Director& director = Director::instance();
    director.setFrameSize(Size(float(width), float(height)));
    director.setRenderer(renderer_.get());
    AudioOutput::attach(audio_.get());
}

void WindowHost::setTitle(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

// Goes from window points to frame pixels to design units. In an 800 x 600 window with a 1600 x
// 1200 drawable filled by an 800 x 600 design, point (399, 299) is pixel (799, 601) and design
// point (399.5, 300.5). `design` is left alone when the result is false.
bool WindowHost::toDesign(int x, int y, Vec2& design) const {
    int windowWidth = 0, windowHeight = 0, drawableWidth = 0, drawableHeight = 0;
    SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
    SDL_GL_GetDrawableSize(window_, &drawableWidth, &drawableHeight);
    if (windowWidth <= 0 || windowHeight <= 0) return false;
    // Window points down from the top; frame pixels up from the bottom.
    const float pixelX = (float(x) + 0.5f) * float(drawableWidth) / float(windowWidth);
    // The half aims at the middle of the point: in that window the bottom row, y = 599, gives
    // pixel height 1 and the top row gives 1199.
    const float pixelY = float(drawableHeight) - (float(y) + 0.5f) * float(drawableHeight) / float(windowHeight);
    Director& director = Director::instance();
    const Rect viewport = director.getViewport();
    const Size area = director.getDesignResolution();
    if (!viewport.contains({pixelX, pixelY}) || viewport.size.width <= 0 || viewport.size.height <= 0) return false;
    design = {(pixelX - viewport.minX()) * area.width / viewport.size.width,
              (pixelY - viewport.minY()) * area.height / viewport.size.height};
    return true;
}

// Handles only keys that produce no text of their own; letters arrive as SDL_TEXTINPUT.
void WindowHost::typeKey(int key) {
    EditBox* box = EditBox::getEditingBox();
    if (!box) return;
    if (key == SDLK_BACKSPACE) box->deleteBackward();
    if (key == SDLK_RETURN || key == SDLK_KP_ENTER) box->pressReturn();
}

// Empties the event queue in one call. The result is also false when something other than the
// window has ended the director.
bool WindowHost::handleEvents() {
    EventDispatcher& touches = Director::instance().getEventDispatcher();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        Vec2 point;
        switch (event.type) {
            case SDL_QUIT:
                Director::instance().end();
                return false;
            case SDL_MOUSEBUTTONDOWN:
                // A press that is not accepted leaves pressed_ false, so the motion and release
                // that follow it are ignored too.
                if (event.button.button == SDL_BUTTON_LEFT && toDesign(event.button.x, event.button.y, point)) {
                    pressed_ = true;
                    lastPoint_ = point;
                    touches.dispatchTouchBegan(0, point);
                }
                break;
            case SDL_MOUSEMOTION:
                // Motion outside the design area is skipped, and lastPoint_ stays at the last
                // point inside, ready for a cancel.
                if (pressed_ && toDesign(event.motion.x, event.motion.y, point)) {
                    lastPoint_ = point;
                    touches.dispatchTouchMoved(0, point);
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (event.button.button != SDL_BUTTON_LEFT || !pressed_) break;
                pressed_ = false;
                if (toDesign(event.button.x, event.button.y, point)) {
                    touches.dispatchTouchEnded(0, point);
                } else {
                    touches.dispatchTouchCancelled(0, lastPoint_);
                }
                break;
            case SDL_TEXTINPUT:
                if (EditBox* box = EditBox::getEditingBox()) box->insertText(event.text.text);
                break;
            case SDL_KEYDOWN:
                typeKey(event.key.keysym.sym);
                break;
            default:
                break;
        }
    }
    return !Director::instance().hasEnded();
}

void WindowHost::presentFrame() {
    SDL_GL_SwapWindow(window_);
    // Without a vertical sync to wait for, frames are held to the animation interval.
    const auto interval = uint64_t(std::lround(Director::instance().getAnimationInterval() * 1000));
    const uint64_t now = SDL_GetTicks64();
    // nextFrameTicks_ starts at 0, so the first frame is not delayed. The comparison also keeps
    // the unsigned subtraction from wrapping.
    if (nextFrameTicks_ > now) SDL_Delay(uint32_t(nextFrameTicks_ - now));
    // With a 17 ms interval and a frame due at 1017, arriving at 1010 waits 7 ms and sets 1034.
    // Arriving at 1050 waits for nothing and sets 1067, so lost time is not made up by a burst of
    // frames.
    nextFrameTicks_ = std::max(now, nextFrameTicks_) + interval;
}

}  // namespace pf
