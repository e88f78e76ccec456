#include "app/LibraryEntry.h"

#include <memory>

#include "app/GameApp.h"
#include "platform/audio/AudioKit.h"
#include "platform/core/Director.h"
#include "platform/services/Log.h"
#include "platform/audio/SoundEffects.h"

namespace {

std::unique_ptr<GameApp>& applicationOwner() {
    // The engine's singletons are made first, so that they outlive the application object,
    // which gives its sound managers back to them when the process ends.
    pf::Director::instance();
    pf::SoundEffects::instance();
    pf::AudioKit::isRunning();
    pf::Log::lines();
    static std::unique_ptr<GameApp> owner;
    return owner;
}

}  // namespace

void libraryEntryPoint(void*) {
    pf::Log::line("main: library loaded, creating the application");
    applicationOwner() = std::make_unique<GameApp>();
}
