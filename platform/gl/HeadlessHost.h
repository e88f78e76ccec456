// Drawing without a display: an OpenGL ES 2 context through EGL on Mesa's surfaceless platform,
// with a GLES2 renderer that draws frames into a framebuffer of its own.
#pragma once

#include <memory>
#include <string>

#include "platform/core/Application.h"
#include "platform/gl/Gles2Renderer.h"

namespace pf {

class HeadlessHost {
public:
    // Null when no context can be made; `error` then says why.
    static std::unique_ptr<HeadlessHost> create(const DrawingSurfaceAttributes& attributes, std::string& error);
    ~HeadlessHost();
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    Gles2Renderer& renderer() { return *renderer_; }
    // Makes the director draw through this host's renderer.
    void attach();

private:
    HeadlessHost() = default;

    void* display_ = nullptr;
    void* context_ = nullptr;
    std::unique_ptr<Gles2Renderer> renderer_;
};

}  // namespace pf
