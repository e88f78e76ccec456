/*
 * Opens an OpenGL ES 2 context through EGL with no window or surface, and owns the offscreen
 * renderer that draws in it. Creation goes from display to config to context, makes the context
 * current and only then builds the renderer, whose constructor calls GL at once. A step that fails
 * returns null with a message in error.
 */
#include "platform/gl/HeadlessHost.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>

#include "platform/core/Director.h"

namespace pf {

namespace {

// Matches whole words in a list separated by spaces. A name that is just the start of a longer one
// is passed over and the search goes on. A null list has no extensions.
bool hasExtension(const char* extensions, const char* name) {
    if (!extensions) return false;
    const size_t length = std::strlen(name);
    for (const char* at = std::strstr(extensions, name); at; at = std::strstr(at + 1, name)) {
        const bool starts = at == extensions || at[-1] == ' ';
        const bool ends = at[length] == ' ' || at[length] == '\0';
        if (starts && ends) return true;
    }
    return false;
}

// eglGetError() also resets the stored code, so call this straight after the failing call.
std::string eglError(const char* what) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04x", unsigned(eglGetError()));
    return std::string(what) + " failed (EGL error " + code + ")";
}

}  // namespace

std::unique_ptr<HeadlessHost> HeadlessHost::create(const DrawingSurfaceAttributes& attributes, std::string& error) {
    // Client extensions can be asked for without a display, which is needed here to decide how to
    // get one.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        error = "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)";
        return nullptr;
    }
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    EGLDisplay display =
        getPlatformDisplay ? getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr) : EGL_NO_DISPLAY;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
        error = eglError("eglInitialize on the surfaceless platform");
        return nullptr;
    }
    // From here on an early return destroys the host, which terminates the display and frees the
    // context if there is one.
    auto host = std::unique_ptr<HeadlessHost>(new HeadlessHost());
    host->display_ = display;
    if (!hasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context")) {
        error = "EGL cannot make a context current without a surface (EGL_KHR_surfaceless_context)";
        return nullptr;
    }
    eglBindAPI(EGL_OPENGL_ES_API);
    // The surface type is stated because EGL otherwise asks for window support, which a
    // surfaceless display may not offer.
    const EGLint configWanted[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE, EGL_DONT_CARE, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    if (!eglChooseConfig(display, configWanted, &config, 1, &configs) || configs < 1) {
        error = eglError("eglChooseConfig for OpenGL ES 2");
        return nullptr;
    }
    const EGLint contextWanted[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextWanted);
    if (context == EGL_NO_CONTEXT) {
        error = eglError("eglCreateContext for OpenGL ES 2");
        return nullptr;
    }
    host->context_ = context;
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        error = eglError("eglMakeCurrent without a surface");
        return nullptr;
    }
    host->renderer_ = std::make_unique<Gles2Renderer>(Gles2Renderer::Screen::Offscreen, attributes);
    return host;
}

HeadlessHost::~HeadlessHost() {
    renderer_.reset();  // before its context goes
    if (display_) {
        // Released first, because EGL puts off destroying a context while it is current.
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (context_) eglDestroyContext(display_, context_);
        eglTerminate(display_);
    }
}

// Hands over a plain pointer; the host keeps ownership and must outlive its use.
void HeadlessHost::attach() { Director::instance().setRenderer(renderer_.get()); }

}  // namespace pf
