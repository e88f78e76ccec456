// What the splash scene needs of a content updater, so that tests can play one from a script.
//
// The engine's updater (pf::ContentUpdater) stands behind the default factory; tests put their
// own factory in with Splash::setUpdaterFactory and send the events they want.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/services/ContentUpdater.h"

class SplashUpdater {
public:
    using Handler = std::function<void(const pf::ContentUpdateEvent&)>;

    virtual ~SplashUpdater() = default;

    // The version of the local manifest (the packaged one, or the storage's after a download).
    virtual std::string localVersion() const = 0;
    virtual void checkUpdate() = 0;
    virtual void update() = 0;
    virtual void downloadFailedAssets() = 0;
    // The one listener, at the fixed priority; a later call replaces it. Events arrive on the
    // main thread, never inside the call that started the work.
    virtual void listen(int fixedPriority, Handler handler) = 0;
    // No event arrives after this.
    virtual void stopListening() = 0;
};

// Makes an updater from the packaged manifest's name and a storage folder under the writable
// folder.
using SplashUpdaterFactory =
    std::function<std::unique_ptr<SplashUpdater>(const std::string& manifestName, const std::string& storageFolder)>;

// The engine's updater.
std::unique_ptr<SplashUpdater> makeEngineUpdater(const std::string& manifestName, const std::string& storageFolder);
