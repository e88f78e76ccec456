#include "platform/core/Application.h"

#include "platform/services/Log.h"

namespace pf {

namespace {
Application* currentApplication = nullptr;
}

// A newer application takes over the accessor; the one it replaces may be destroyed afterwards.
Application::Application() { currentApplication = this; }

Application::~Application() {
    if (currentApplication == this) currentApplication = nullptr;
}

Application* Application::getInstance() { return currentApplication; }

DrawingSurfaceAttributes Application::drawingSurfaceAttributes() const { return {}; }

void Application::openURL(const std::string& address) { Log::write("no URL opener for \"%s\"", address.c_str()); }

bool Application::createDrawingSurface(const std::string& windowName) {
    if (hasSurface_) return false;
    hasSurface_ = true;
    surfaceName_ = windowName;
    return true;
}

}  // namespace pf
