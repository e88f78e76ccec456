// Brings the game's content up to date from a remote copy, into a storage folder of its own.
//
// An updater is made from the name of the packaged manifest ("local.manifest", found through the
// search paths) and a storage folder under the writable folder ("assetsEx"). Its local manifest is
// the storage's own completed manifest ("project.manifest" in the storage) when that one reads,
// passes every check and is not older than the packaged one; otherwise the packaged one. Creation
// does no network work and changes no file; when it uses the storage's manifest it puts the
// storage and its "image" folder in front of the search paths, as "package" and "package/image"
// are, so the game reads the downloaded files.
//
// A location of the local manifest without a scheme ("update/version.manifest") is a path
// relative to the folder the packaged manifest was found in, read as a "file://" location when a
// check or a download starts; so a package keeps working when it is copied or moved.
//
// The work is started by `checkUpdate`, `update` and `downloadFailedAssets` and runs on a worker
// thread; its events are queued and delivered to the updater's listeners on the main thread, in
// the scheduler pass of a frame after the one in which the work was started, never from inside
// the call that started it. One
// operation runs at a time; the updater never retries by itself. Releasing the updater, or a
// listener of it, cancels its transfer, and no event arrives afterwards.
//
// The storage holds, besides the installed files, the staging folder "_temp": the downloaded
// "version.manifest", the "project.manifest" of a download not yet installed, and the staged
// files. A download lands there and is checked (size, then SHA-256) before anything is renamed into
// place; an archive is unpacked there. The install renames the staged files into place, removes
// the files no longer listed, writes the storage's manifest (a temporary file, then a rename),
// removes "_temp", switches the local manifest and the search paths, then sends code 8.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/services/ContentTransport.h"

namespace pf {

enum class ContentUpdateCode {
    NoLocalManifest = 0,
    ManifestFetchFailed = 1,   // the version or the project manifest
    ManifestInvalid = 2,       // cannot be parsed or breaks a rule
    NewVersionFound = 3,
    AlreadyUpToDate = 4,
    Progress = 5,
    FileUpdated = 6,
    FileFailed = 7,
    UpdateFinished = 8,
    UpdateFailed = 9,
    UnpackFailed = 10,
};

struct ContentUpdateEvent {
    ContentUpdateCode code;
    // The share of the update's files downloaded and checked so far, by count, 0 to 100 (0 for the
    // events of a check).
    float percent = 0;
    // The asset of codes 6, 7 and 10; empty otherwise.
    std::string assetPath;
};

// Where the time of the last update or download-again went, for benchmarks.
struct ContentUpdateStats {
    double fetchSeconds = 0;    // receiving and writing into "_temp", hashing included
    double hashSeconds = 0;
    double unpackSeconds = 0;
    double installSeconds = 0;  // renaming into place, removing, writing the manifest
    std::uint64_t bytes = 0;
    size_t files = 0;
};

class ContentUpdateListener;

class ContentUpdater : public Ref {
public:
    // `storageFolder` is relative to the writable folder. The updater is autoreleased.
    static ContentUpdater* create(const std::string& manifestName, const std::string& storageFolder,
                                  const TransferTimeouts& timeouts = {});
    ~ContentUpdater() override;

    // The version of the local manifest; empty when there is none.
    const std::string& getLocalVersion() const;
    // The full path of the storage folder, with a trailing "/".
    const std::string& getStoragePath() const { return storagePath_; }

    // Codes 0 (no local manifest), 1, 2, 3 (the project manifest is in "_temp") or 4. The version
    // manifest is in "_temp" before any event that follows its download.
    void checkUpdate();
    // After code 3: the new and changed assets, codes 5, 6, 7 and 10 per file, then 8 or 9.
    void update();
    // After code 9: only the files that failed, then 8 or 9.
    void downloadFailedAssets();
    bool isBusy() const;

    const ContentUpdateStats& lastStats() const;

    // Stops the work of every updater still alive and waits for it; their queued events are
    // dropped. The application's shutdown calls it, before anything the workers use goes.
    static void stopAll();

private:
    friend class ContentUpdateListener;
    struct State;

    ContentUpdater(const std::string& manifestName, const std::string& storageFolder, const TransferTimeouts& timeouts);
    void addListener(ContentUpdateListener* listener, int priority);
    void removeListener(ContentUpdateListener* listener);
    // Stops the transfer, waits for the worker and drops what it queued.
    void cancel();
    void deliverQueued();
    // False, with a log line, while busy or before a check has found a newer version.
    bool mayDownload(const char* operation);
    // Fetches the wanted assets not staged yet; `fresh` for the first run of an update.
    void startDownload(bool fresh);

    std::string storagePath_;
    std::unique_ptr<State> state_;
    // The live updaters' states, linked through them (main thread only).
    static State* liveStates_;
};

// Hears the events of one updater. Listeners of an updater hear each event in ascending priority,
// equal priorities in the order they were made. The creator keeps the listener (it is
// autoreleased); releasing it cancels its updater's transfer and drops the events queued so far.
class ContentUpdateListener : public Ref {
public:
    using Handler = std::function<void(const ContentUpdateEvent&)>;

    static ContentUpdateListener* create(ContentUpdater* updater, int fixedPriority, Handler handler);
    ~ContentUpdateListener() override;

private:
    friend class ContentUpdater;
    ContentUpdateListener(ContentUpdater* updater, Handler handler) : updater_(updater), handler_(std::move(handler)) {}

    ContentUpdater* updater_;  // cleared when the updater goes first
    Handler handler_;
};

}  // namespace pf
