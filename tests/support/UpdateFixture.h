// The content updater's world for a test: a package with its "local.manifest", a writable folder
// with the player's files, and a remote copy of the content served from a folder, either read as
// a folder on disk or through the loopback HTTP server.
//
// Remote layout: "version.manifest", "project.manifest" and the assets under "assets/". An
// updater made here has one listener that records every event as "code percent [path]", with the
// percentage to two decimals ("6 50.00 maps/a.tmx").
#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/services/ContentUpdater.h"
#include "tests/support/LoopbackServer.h"

namespace testenv {

enum class UpdateTransport { File, Http };
const char* transportName(UpdateTransport transport);

using ContentFiles = std::map<std::string, std::string>;  // path -> bytes

class UpdateFixture {
public:
    explicit UpdateFixture(UpdateTransport transport);
    ~UpdateFixture();
    UpdateFixture(const UpdateFixture&) = delete;
    UpdateFixture& operator=(const UpdateFixture&) = delete;

    // Folders end with "/".
    const std::string& rootDir() const { return root_; }
    std::string packageDir() const { return root_ + "package/"; }
    std::string writableDir() const { return root_ + "writable/"; }
    std::string storageDir() const { return writableDir() + "assetsEx/"; }
    std::string remoteDir() const { return root_ + "remote/"; }
    // Where the remote copy is reached: "file://…/remote/" or the server's URL.
    std::string remoteBase() const;
    LoopbackServer* server() const { return server_.get(); }
    // Requests of a remote file ("assets/a.png"); 0 over the file transport.
    int requests(const std::string& remotePath) const;

    // The packaged manifest at `version` listing `files` (which are written into the package).
    void package(const std::string& version, const ContentFiles& files = {});
    void packageRaw(const std::string& manifestText);
    // The remote copy at `version`; the paths in `zips` are archives to unpack.
    void publish(const std::string& version, const ContentFiles& files, const std::set<std::string>& zips = {});
    // A remote file written as given ("project.manifest", "assets/x").
    void publishRaw(const std::string& remotePath, const std::string& bytes);
    // The project manifest `publish` writes.
    static std::string projectManifest(const std::string& version, const ContentFiles& files,
                                       const std::set<std::string>& zips = {});

    // A new updater on "local.manifest" and "assetsEx" with the recording listener at priority 1;
    // the fixture holds both. Short timeouts, so a fault ends a test quickly.
    pf::ContentUpdater* makeUpdater(const pf::TransferTimeouts& timeouts = {0.5, 0.5});
    pf::ContentUpdater* updater() const { return updater_.get(); }
    void releaseUpdater();
    void releaseListener();

    // Runs frames until an event with one of the codes arrives, or `seconds` of real time pass.
    bool runUntil(std::initializer_list<int> codes, double seconds = 10);
    void runFrames(int count);
    std::vector<std::string> events;
    // Called with each event after it is recorded.
    std::function<void(const pf::ContentUpdateEvent&)> onEvent;

private:
    UpdateTransport transport_;
    std::string root_;
    std::unique_ptr<LoopbackServer> server_;
    pf::RefPtr<pf::ContentUpdater> updater_;
    pf::RefPtr<pf::ContentUpdateListener> listener_;
};

std::string formatEvent(const pf::ContentUpdateEvent& event);

// A whole file's bytes ("" when it cannot be read), and a file written with its folders.
std::string readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::string& bytes);

// A packaged manifest at `version` whose remote copy is at `remoteBase` ("version.manifest",
// "project.manifest", "assets/"), listing `files`.
std::string localManifest(const std::string& version, const std::string& remoteBase, const ContentFiles& files);
// Frames of 1/60 s until `done` holds, or `seconds` of real time pass (the updater's worker runs
// in real time); false when it still does not hold.
bool runFramesUntil(const std::function<bool()>& done, double seconds);

}  // namespace testenv
