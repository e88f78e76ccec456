/*
 * Forwards the splash scene's requests to the engine's content updater and holds the one listener
 * through which its events come back. The work itself is left to the engine.
 */
#include "title/SplashUpdater.h"

#include "platform/core/Ref.h"

namespace {

class EngineUpdater : public SplashUpdater {
public:
    EngineUpdater(const std::string& manifestName, const std::string& storageFolder)
        : updater_(pf::ContentUpdater::create(manifestName, storageFolder)) {}
    ~EngineUpdater() override { stopListening(); }

    std::string localVersion() const override { return updater_->getLocalVersion(); }
    void checkUpdate() override { updater_->checkUpdate(); }
    void update() override { updater_->update(); }
    void downloadFailedAssets() override { updater_->downloadFailedAssets(); }

    void listen(int fixedPriority, Handler handler) override {
        // Storing the new listener drops the reference to the former one, which is how a later
        // call replaces it.
        listener_ = pf::ContentUpdateListener::create(updater_.get(), fixedPriority, std::move(handler));
    }
    void stopListening() override { listener_ = nullptr; }

private:
    // Declared before the listener, so it is destroyed after the listener that was created on it.
    pf::RefPtr<pf::ContentUpdater> updater_;
    pf::RefPtr<pf::ContentUpdateListener> listener_;
};

}  // namespace

std::unique_ptr<SplashUpdater> makeEngineUpdater(const std::string& manifestName, const std::string& storageFolder) {
    return std::make_unique<EngineUpdater>(manifestName, storageFolder);
}
