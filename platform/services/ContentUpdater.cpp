/*
 * Finds out whether a newer content version exists, downloads and checks the assets that differ,
 * and installs them into a storage folder, with the slow work on a worker thread. The worker
 * reports by pushing `Queued` items; `deliverQueued`, called by the scheduler, runs each item's
 * `onMain` on the main thread and then calls the listeners. A check has to leave a manifest in
 * `pending` before a download may start, and `wanted` and `staged` carry over so that a later run
 * fetches what is still lacking. Stopping joins the worker, empties the queue and raises
 * `generation`, which ends a delivery in progress.
 */
#include "platform/services/ContentUpdater.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>

#include "platform/core/Director.h"
#include "platform/services/ArchiveUnpacker.h"
#include "platform/services/ContentManifest.h"
#include "platform/services/FileUtils.h"
#include "platform/services/Log.h"
#include "platform/services/Sha256.h"
#include "platform/services/StorageFolder.h"
#include "platform/services/VersionCompare.h"

namespace pf {

namespace {

// Scheduling and unscheduling must use this same key with the updater as target, or the destructor
// would leave a callback to a destroyed object.
constexpr const char* kDeliveryKey = "content-update-delivery";
// The storage's own paths, made when asked for: a worker that still runs while the process ends
// reads no object of namespace scope that the exit may already have destroyed.
std::string tempFolder() { return kStagingFolderName; }
std::string tempVersionManifest() { return tempFolder() + "/version.manifest"; }
std::string tempProjectManifest() { return tempFolder() + "/project.manifest"; }
std::string stagedFolder() { return tempFolder() + "/staged"; }
std::string unpackedFolder() { return tempFolder() + "/unpacked"; }
std::string manifestDraft() { return tempFolder() + "/storage.manifest"; }
std::string storageManifest() { return kStorageManifestName; }

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// "ui/skin.zip" gives "ui"; a name without a slash gives an empty text, which `joined` turns back
// into a plain name with no leading slash.
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string joined(const std::string& folder, const std::string& name) { return folder.empty() ? name : folder + "/" + name; }

// What crosses from the worker to the main thread: an event, and work that must be done on the
// main thread just before it is delivered (or a log line, with no event).
struct Queued {
    std::optional<ContentUpdateEvent> event;
    std::function<void()> onMain;
};

// The lock covers the vector alone. Closures are run after `takeAll` has returned, so an `onMain`
// or a handler may cause another push without deadlock.
class EventQueue {
public:
    void push(Queued item) {
        std::lock_guard<std::mutex> lock(mutex_);
        items_.push_back(std::move(item));
    }
    std::vector<Queued> takeAll() {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::exchange(items_, {});
    }
    // The batch taken out is destroyed after the lock is released, and with it whatever the
    // dropped closures own.
    void clear() { takeAll(); }

private:
    std::mutex mutex_;
    std::vector<Queued> items_;
};

// Files staged for one asset: for an archive, its unpacked files relative to its unpack folder.
using StagedFiles = std::map<size_t, std::vector<std::string>>;

// The worker's side: what a job needs, copied when it starts, and the queue it reports through.
class Job {
public:
    Job(const std::string& storageRoot, const TransferTimeouts& timeouts, const std::atomic<bool>& cancelled,
        EventQueue& queue)
        : storage(storageRoot), timeouts_(timeouts), cancelled_(cancelled), queue_(queue) {}

    bool cancelled() const { return cancelled_; }

    void post(ContentUpdateCode code, float percent = 0, std::string assetPath = {}, std::function<void()> onMain = {}) {
        queue_.push({ContentUpdateEvent{code, percent, std::move(assetPath)}, std::move(onMain)});
    }
    void log(const std::string& line) {
        // The line is copied into the closure and written at delivery, so it keeps its place among
        // the events; a stop drops it with them.
        queue_.push({std::nullopt, [line] { Log::line("content update: " + line); }});
    }

    // The whole body of a manifest at `location`, at most kMaxManifestBytes.
    bool fetchText(const std::string& location, std::string& body, std::string& error) {
        // `runCheck` reuses one buffer for both manifests; without this the second would be
        // appended to the first.
        body.clear();
        ContentTransport* transport = transportFor(location, error);
        return transport && transport->fetch(location, kMaxManifestBytes, [&](const char* data, size_t size) {
                   body.append(data, size);
                   return true;
               }, error);
    }

    ContentTransport* transportFor(const std::string& location, std::string& error) {
        const std::string scheme = location.substr(0, location.find(':'));
        std::unique_ptr<ContentTransport>& transport = transports_[scheme];
        // A creation that fails leaves a null entry in the map, so the next request for the same
        // scheme tries again.
        if (!transport) transport = ContentTransport::forLocation(location, timeouts_, cancelled_, error);
        return transport.get();
    }

    StorageFolder storage;
    // Starts from zero with each job and is handed to the main thread by `Updater::finish`.
    ContentUpdateStats stats;

private:
    TransferTimeouts timeouts_;
    // This and the queue belong to the updater's `State`, so the worker must be joined before the
    // state is destroyed.
    const std::atomic<bool>& cancelled_;
    EventQueue& queue_;
    std::map<std::string, std::unique_ptr<ContentTransport>> transports_;
};

// The first asset whose place in the storage cannot be written safely, as a log text. (The
// storage folder and "_temp" have been made, through no link, by then.)
std::string storageProblem(const StorageFolder& storage, const ContentManifest& manifest) {
    for (const ManifestAsset& asset : manifest.assets) {
        // An archive itself is never moved into the storage, so the folder its files go to is
        // checked: "ui" for "ui/skin.zip".
        const std::string place = asset.zip ? folderOf(asset.path) : asset.path;
        if (std::string problem = storage.linkProblem(place); !problem.empty())
            return "asset \"" + asset.path + "\": " + problem;
    }
    return {};
}

}  // namespace

// ---- the main thread's state ----

struct ContentUpdater::State {
    struct Listening {
        int priority;
        // Not owned. The listener's destructor takes it out of the list, and the updater's
        // destructor clears the listener's `updater_`, so whichever goes first leaves no dangling
        // pointer.
        ContentUpdateListener* listener;
    };

    TransferTimeouts timeouts;
    std::string storageRoot;  // without a trailing "/"
    // Where the packaged manifest was found: its locations without a scheme are relative to it.
    std::string packageFolder;
    std::optional<ContentManifest> packaged;
    // The manifest in use: versions and assets are compared with it, and it says where things are
    // fetched from. It is a copy of `packaged` or the storage's own.
    std::optional<ContentManifest> local;
    // Decides how an install cleans up: true lets it remove just the files no longer listed, false
    // makes it empty the storage except for the staging folder.
    bool localIsStorage = false;
    bool storageInSearchPaths = false;

    // Between a check that found a newer version and the install.
    std::shared_ptr<const ContentManifest> pending;
    // Stays complete while files arrive; what is left to fetch is `wanted` without the keys of
    // `staged`.
    std::vector<size_t> wanted;  // indices into pending->assets this update brings
    StagedFiles staged;
    ContentUpdateStats stats;

    std::vector<Listening> listeners;
    std::atomic<bool> cancelled{false};
    EventQueue queue;
    std::thread worker;
    // Read and written on the main thread. It stays true after the worker has finished, until the
    // last event is delivered or the work is stopped.
    bool busy = false;
    uint64_t startFrame = 0;
    uint64_t generation = 0;  // changes when queued events are dropped

    State* previousLive = nullptr;
    State* nextLive = nullptr;

    void joinWorker() {
        // Assigning to a `std::thread` that is still joinable terminates the program, so a
        // finished worker has to be joined as well.
        if (worker.joinable()) worker.join();
    }

    // Stops the transfer, waits for the worker and drops what it queued.
    void stop() {
        // The order matters: the flag makes the worker give up, the join ensures that nothing more
        // is pushed, and only then is the queue emptied. The flag is lowered last, or the next job
        // would stop at once.
        cancelled = true;
        joinWorker();
        queue.clear();
        cancelled = false;
        busy = false;
        // A handler may have led here while `deliverQueued` holds a batch already taken from the
        // queue; clearing the queue cannot reach that batch, but the changed number makes the
        // delivery return.
        ++generation;
    }

    // Runs `work` on the worker; its last event comes with the end of `busy`.
    void start(std::function<Queued(Job&)> work) {
        // `busy` falls when the last event is delivered, and nobody has joined the old thread by
        // then.
        joinWorker();
        busy = true;
        startFrame = Director::instance().frameCount();
        worker = std::thread([this, work = std::move(work)] {
            Job job(storageRoot, timeouts, cancelled, queue);
            Queued last = work(job);
            // A cancelled job posts no last event; `busy` is then cleared by `stop`, which raised
            // the flag.
            if (job.cancelled() || !last.event) return;
            // `busy` falls before the job's own main-thread work and before the listeners are
            // called, so a handler of the last event can start the next operation straight away.
            last.onMain = [this, then = std::move(last.onMain)] {
                busy = false;
                if (then) then();
            };
            queue.push(std::move(last));
        });
    }

    // The storage and its "image" folder first, as "package" and "package/image" are.
    void putStorageInFront() {
        FileUtils& files = FileUtils::instance();
        // Each call puts its folder in front, so the root, added second, ends up ahead of its
        // "image" folder.
        files.addSearchPath(storageRoot + "/image", true);
        files.addSearchPath(storageRoot, true);
        storageInSearchPaths = true;
    }

    void takeStorageOutOfSearchPaths() {
        if (!storageInSearchPaths) return;
        std::vector<std::string> paths = FileUtils::instance().getSearchPaths();
        // The comparison is by exact text, so these two must stay the same as what
        // `putStorageInFront` adds.
        std::erase_if(paths, [&](const std::string& path) { return path == storageRoot || path == storageRoot + "/image"; });
        FileUtils::instance().setSearchPaths(paths);
        storageInSearchPaths = false;
    }
};

namespace {

// ---- the check (worker) ----

Queued finalEvent(ContentUpdateCode code, float percent = 0, std::function<void()> onMain = {}) {
    return {ContentUpdateEvent{code, percent, {}}, std::move(onMain)};
}

using AdoptProject = std::function<void(std::shared_ptr<const ContentManifest>)>;

// Goes from the cheap question to the dear one: the small version manifest is fetched first, and
// the project manifest only when the version is newer. Each failure ends the check with one final
// event and a log line.
Queued runCheck(Job& job, const ContentManifest& local, const AdoptProject& adopt) {
    std::string error;
    std::string body;
    if (!job.fetchText(local.versionUrl, body, error)) {
        job.log("cannot fetch the version manifest " + local.versionUrl + ": " + error);
        return finalEvent(ContentUpdateCode::ManifestFetchFailed);
    }
    // Written before it is parsed, so the file is there even when the next step rejects it.
    if (!job.storage.makeFolders(tempFolder()) || !job.storage.writeFile(tempVersionManifest(), body)) {
        job.log("cannot write " + tempVersionManifest() + " in " + job.storage.root());
        return finalEvent(ContentUpdateCode::ManifestFetchFailed);
    }
    const std::optional<std::string> remoteVersion = readVersionManifest(body, error);
    if (!remoteVersion) {
        job.log("version manifest rejected: " + error);
        return finalEvent(ContentUpdateCode::ManifestInvalid);
    }
    // Zero or less covers an equal and an older remote version: local "1.4" against remote "1.4"
    // is up to date, and a remote rollback is not followed.
    if (compareVersions(*remoteVersion, local.version) <= 0) {
        // Nothing is left unfinished when there is nothing newer.
        job.storage.remove(tempProjectManifest());
        return finalEvent(ContentUpdateCode::AlreadyUpToDate);
    }
    if (!job.fetchText(local.manifestUrl, body, error)) {
        job.log("cannot fetch the project manifest " + local.manifestUrl + ": " + error);
        return finalEvent(ContentUpdateCode::ManifestFetchFailed);
    }
    std::optional<ContentManifest> project = readManifest(body, ManifestKind::Remote, error);
    // `error` now serves as the verdict: `storageProblem` leaves it empty when all is well. The
    // code below reads `*project` once `error` is empty, so a `readManifest` that returns nothing
    // must have left a text there.
    if (project) error = storageProblem(job.storage, *project);
    if (!error.empty()) {
        job.log("project manifest rejected: " + error);
        return finalEvent(ContentUpdateCode::ManifestInvalid);
    }
    if (!job.storage.writeFile(tempProjectManifest(), body)) {
        job.log("cannot write " + tempProjectManifest() + " in " + job.storage.root());
        return finalEvent(ContentUpdateCode::ManifestFetchFailed);
    }
    // The manifest is constant from here on, so both threads can read it without a lock. `adopt`
    // sets `pending` before the listeners hear the event, so a handler may call `update` directly.
    auto found = std::make_shared<const ContentManifest>(std::move(*project));
    return finalEvent(ContentUpdateCode::NewVersionFound, 0, [adopt, found] { adopt(found); });
}

// ---- the update (worker) ----

// What an update run needs, copied on the main thread when it starts, and the main thread's
// answers to what it reports.
struct UpdateRun {
    std::shared_ptr<const ContentManifest> project;
    ContentManifest locations;                 // the local manifest: where things are fetched from
    std::string packageFolder;                 // what its relative locations are relative to
    std::optional<ContentManifest> oldStorage; // the local manifest when it is the storage's own
    std::optional<ContentManifest> packaged;
    std::vector<size_t> fetch;                 // this run's assets
    size_t total = 0;                          // every asset of the update
    StagedFiles staged;                        // staged by earlier runs of the update
    bool fresh = false;                        // the update's first run: "_temp" holds nothing of it yet

    // These four are called from queued `onMain` closures, on the main thread; the worker itself
    // only copies them into the queue.
    std::function<void(size_t index, std::vector<std::string> files)> onStaged;
    std::function<void(ContentManifest installed)> onInstalled;
    // The install broke off: the storage holds no completed manifest any more, so the update
    // starts again from the packaged content with these assets.
    std::function<void(std::vector<size_t> wanted)> onInstallBroken;
    std::function<void(ContentUpdateStats stats)> onStats;
};

// The assets of `project` that `base` lacks or holds with another digest.
std::vector<size_t> changedAssets(const ContentManifest& project, const ContentManifest* base) {
    std::vector<size_t> changed;
    for (size_t i = 0; i < project.assets.size(); ++i) {
        // Without a base everything counts as changed. With a base of a (digest 1) and b (digest
        // 2), a project of a (1), b (9) and c gives indices 1 and 2. Assets the project has
        // dropped do not show up here; `removeOutdated` deals with them.
        const ManifestAsset* known = base ? base->find(project.assets[i].path) : nullptr;
        if (!known || known->sha256 != project.assets[i].sha256) changed.push_back(i);
    }
    return changed;
}

// One run on the worker: stage each asset to fetch, and install only when none has failed.
// `staged_` starts with what earlier runs staged, so a run that fetches the last missing file
// installs the whole update.
class Updater {
public:
    Updater(Job& job, const UpdateRun& run) : job_(job), run_(run), staged_(run.staged) {}

    Queued run() {
        // Staged files are named by asset index, and the same index may have meant another asset
        // in an earlier update. A repeat run must keep them, since they are installed together
        // with what it fetches.
        if (run_.fresh) {
            job_.storage.remove(stagedFolder());
            job_.storage.remove(unpackedFolder());
        }
        std::vector<size_t> failed;
        // A failed asset does not end the loop: the others are still staged, which leaves less for
        // `downloadFailedAssets`.
        for (const size_t index : run_.fetch) {
            if (job_.cancelled()) return {};
            const ManifestAsset& asset = run_.project->assets[index];
            std::vector<std::string> files;
            std::string error;
            bool unpackFailed = false;
            if (stage(asset, index, files, unpackFailed, error)) {
                // The worker's own record, needed at once for the percentage and the install;
                // `onStaged` repeats the entry in the main thread's state when the event is
                // delivered.
                staged_[index] = files;
                job_.post(ContentUpdateCode::FileUpdated, percent(), asset.path,
                          [onStaged = run_.onStaged, index, files] { onStaged(index, files); });
            } else {
                failed.push_back(index);
                job_.log("asset \"" + asset.path + "\" failed: " + error);
                if (unpackFailed) job_.post(ContentUpdateCode::UnpackFailed, percent(), asset.path);
                job_.post(ContentUpdateCode::FileFailed, percent(), asset.path);
            }
            job_.post(ContentUpdateCode::Progress, percent());
        }
        // Asked again because the stop may have come during the last asset, whose failure would
        // then be no real one.
        if (job_.cancelled()) return {};
        // Nothing in the storage outside the staging folder has been touched yet, so the old
        // content stays usable.
        if (!failed.empty()) return finish(ContentUpdateCode::UpdateFailed, {});
        ContentManifest installed = installedManifest();
        const std::optional<std::string> manifestText = writeManifest(installed);
        if (!manifestText) {
            // Written as it is, it would be refused at the next start: nothing is installed.
            job_.log("the new storage manifest would not read back; nothing installed");
            return finish(ContentUpdateCode::UpdateFailed, {});
        }
        const Clock::time_point start = Clock::now();
        std::string error;
        // `cancelled` is not looked at during the install, so a stop waits until it has ended.
        const bool done = install(installed, *manifestText, error);
        job_.stats.installSeconds += secondsSince(start);
        if (!done) {
            job_.log("install broke off: " + error);
            // The files in the storage can no longer be relied on, so the assets are compared with
            // the packaged manifest again; without one, all of them are wanted.
            return finish(ContentUpdateCode::UpdateFailed,
                          [broken = run_.onInstallBroken,
                           wanted = changedAssets(*run_.project, run_.packaged ? &*run_.packaged : nullptr)] { broken(wanted); });
        }
        job_.log("version " + installed.version + " installed");
        return finish(ContentUpdateCode::UpdateFinished,
                      [onInstalled = run_.onInstalled, installed = std::move(installed)] { onInstalled(installed); });
    }

private:
    float percent() const {
        // An update may change the version or drop assets and bring no file at all; it counts as
        // complete and still goes through the install.
        if (run_.total == 0) return 100;
        // With 3 of 8 assets staged this gives 37.5. Files staged by earlier runs count too, so a
        // repeat run does not start from 0.
        return static_cast<float>(100.0 * static_cast<double>(staged_.size()) / static_cast<double>(run_.total));
    }

    Queued finish(ContentUpdateCode code, std::function<void()> onMain) {
        // The figures are copied here, so whatever belongs in them must be added before the call.
        // They reach the main thread's state before `onMain` and the listeners run.
        return finalEvent(code, percent(), [onStats = run_.onStats, stats = job_.stats, onMain = std::move(onMain)] {
            onStats(stats);
            if (onMain) onMain();
        });
    }

    // Naming by index keeps asset paths out of the staging folder: asset 4 is downloaded to
    // "staged/4" and, if an archive, unpacked into "unpacked/4".
    static std::string stagedPath(size_t index) { return stagedFolder() + "/" + std::to_string(index); }
    static std::string unpackedPath(size_t index) { return unpackedFolder() + "/" + std::to_string(index); }

    // Downloads the asset into the staging folder, checks its size and digest and unpacks an
    // archive there. What a failure leaves is removed again.
    bool stage(const ManifestAsset& asset, size_t index, std::vector<std::string>& files, bool& unpackFailed,
               std::string& error) {
        const bool fetched = fetchChecked(asset, index, error);
        if (fetched && asset.zip) {
            const Clock::time_point start = Clock::now();
            unpackFailed = !unpackArchive(job_.storage.fullPath(stagedPath(index)), job_.storage, unpackedPath(index),
                                          folderOf(asset.path), files, error);
            job_.stats.unpackSeconds += secondsSince(start);
            if (unpackFailed) error = "cannot unpack: " + error;
            // Once unpacked, the archive is of no more use: the install moves the files in
            // `files`, not the archive.
            job_.storage.remove(stagedPath(index));
        }
        if (fetched && !unpackFailed) return true;
        job_.storage.remove(stagedPath(index));
        job_.storage.remove(unpackedPath(index));
        return false;
    }

    bool fetchChecked(const ManifestAsset& asset, size_t index, std::string& error) {
        // A package location without a scheme is first resolved against the packaged manifest's
        // folder, then the asset's path is added.
        const std::string location = assetLocation(locationIn(run_.packageFolder, run_.locations.packageUrl), asset.path);
        ContentTransport* transport = job_.transportFor(location, error);
        if (!transport) return false;
        StorageFile out = job_.storage.createFile(stagedPath(index));
        if (!out.isOpen()) {
            error = "cannot write " + stagedPath(index);
            return false;
        }
        Sha256 hash;
        std::uint64_t received = 0;
        bool writeFailed = false;
        const Clock::time_point start = Clock::now();
        const bool fetched = transport->fetch(location, asset.size, [&](const char* data, size_t size) {
            received += size;
            const Clock::time_point hashStart = Clock::now();
            hash.update(data, size);
            job_.stats.hashSeconds += secondsSince(hashStart);
            // Returning false ends the transfer; the flag remembers that the disk and not the
            // network was the reason.
            writeFailed = !out.write(data, size);
            return !writeFailed;
        }, error);
        // Closing comes before the verdict because buffered data may fail to reach the disk only
        // now.
        const bool closed = out.close();
        job_.stats.fetchSeconds += secondsSince(start);
        job_.stats.bytes += received;
        // Counts attempts, including those that fail a check below.
        ++job_.stats.files;
        // The write failure is tested first, because it also makes `fetch` return false and would
        // be logged as a network error. The size comes before the digest for a clearer message:
        // 900 bytes of 1000 is reported as such.
        if (writeFailed || (fetched && !closed)) error = "cannot write " + stagedPath(index);
        else if (!fetched) error = "cannot fetch " + location + ": " + error;
        else if (received != asset.size)
            error = std::to_string(received) + " bytes, " + std::to_string(asset.size) + " expected";
        else if (hash.finishHex() != asset.sha256) error = "SHA-256 digest does not match";
        else return true;
        return false;
    }

    // The manifest the storage will hold: the update's assets, where each one's files are, and
    // the locations of the manifest in use.
    ContentManifest installedManifest() const {
        ContentManifest installed = *run_.project;
        // The locations in use are kept over those in the remote manifest, so the next check asks
        // the same place. They are copied unresolved, which keeps relative ones relative.
        installed.versionUrl = run_.locations.versionUrl;
        installed.manifestUrl = run_.locations.manifestUrl;
        installed.packageUrl = run_.locations.packageUrl;
        for (size_t i = 0; i < installed.assets.size(); ++i) {
            ManifestAsset& asset = installed.assets[i];
            asset.unpacked.clear();
            if (!asset.zip) continue;
            // Three cases: an archive staged in this update lists its new files, with "btn/ok.png"
            // from "ui/skin.zip" becoming "ui/btn/ok.png"; an unchanged one the storage already
            // had keeps its old list; any other keeps an empty list.
            if (const auto staged = staged_.find(i); staged != staged_.end()) {
                for (const std::string& file : staged->second) asset.unpacked.push_back(joined(folderOf(asset.path), file));
            } else if (const ManifestAsset* old = run_.oldStorage ? run_.oldStorage->find(asset.path) : nullptr;
                       old && old->sha256 == asset.sha256) {
                asset.unpacked = old->unpacked;
            }
        }
        installed.reindex();
        return installed;
    }

    // The storage loses its completed manifest first, so an install that breaks off never
    // leaves a manifest that does not match the files.
    bool install(const ContentManifest& installed, const std::string& manifestText, std::string& error) {
        const StorageFolder& storage = job_.storage;
        const auto fail = [&](const std::string& what) {
            error = what;
            return false;
        };
        // If the process ends after this step, the next start finds no storage manifest and uses
        // the packaged one, and the next install then clears the storage first.
        if (!storage.remove(storageManifest())) return fail("cannot remove " + storageManifest());
        // Must come before the moves: when there is no old storage manifest it deletes everything
        // except the staging folder, which would include files just moved into place.
        if (!removeOutdated(installed)) return fail("cannot remove the files no longer listed");
        for (const auto& [index, files] : staged_) {
            // `installed` is a copy of the project manifest in the same order, so the staging
            // index fits both.
            const ManifestAsset& asset = installed.assets[index];
            if (!asset.zip && !storage.moveFile(stagedPath(index), asset.path)) return fail("cannot move " + asset.path + " into place");
            for (const std::string& file : asset.zip ? files : std::vector<std::string>{}) {
                const std::string target = joined(folderOf(asset.path), file);
                if (!storage.moveFile(unpackedPath(index) + "/" + file, target)) return fail("cannot move " + target + " into place");
            }
        }
        // The rename comes last, so the final name never shows a half-written manifest.
        if (!storage.writeFile(manifestDraft(), manifestText) || !storage.moveFile(manifestDraft(), storageManifest()))
            return fail("cannot write " + storageManifest());
        // The manifest is in place, so the install is complete; leftovers here are logged and do
        // not make it fail.
        if (!storage.remove(tempFolder())) job_.log("cannot remove " + tempFolder());
        return true;
    }

    // Files of the old storage manifest that the new one does not list; everything but the
    // staging folder when the storage's manifest was not the one in use.
    bool removeOutdated(const ContentManifest& installed) const {
        const StorageFolder& storage = job_.storage;
        // `remove` stands before `&& removed` below, so one failure does not stop the remaining
        // removals but still shows in the result.
        bool removed = true;
        if (!run_.oldStorage) {
            for (const std::string& name : storage.rootEntries())
                if (name != tempFolder()) removed = storage.remove(name) && removed;
            return removed;
        }
        const std::vector<std::string> kept = installed.storageFiles();
        const std::set<std::string> listed(kept.begin(), kept.end());
        for (const std::string& file : run_.oldStorage->storageFiles())
            if (!listed.count(file)) removed = storage.remove(file) && removed;
        return removed;
    }

    Job& job_;
    const UpdateRun& run_;
    StagedFiles staged_;
};

}  // namespace

// ---- creation ----

ContentUpdater* ContentUpdater::create(const std::string& manifestName, const std::string& storageFolder,
                                       const TransferTimeouts& timeouts) {
    auto* updater = new ContentUpdater(manifestName, storageFolder, timeouts);
    updater->autorelease();
    return updater;
}

ContentUpdater::State* ContentUpdater::liveStates_ = nullptr;

ContentUpdater::ContentUpdater(const std::string& manifestName, const std::string& storageFolder,
                               const TransferTimeouts& timeouts)
    : state_(std::make_unique<State>()) {
    // The new state becomes the head of the list that `stopAll` walks.
    state_->nextLive = std::exchange(liveStates_, state_.get());
    if (state_->nextLive) state_->nextLive->previousLive = state_.get();
    FileUtils& files = FileUtils::instance();
    storagePath_ = files.getWritablePath() + storageFolder;
    // `getStoragePath` promises the trailing slash, while `storageRoot` goes without: "w/assetsEx"
    // is kept as "w/assetsEx/" and "w/assetsEx".
    if (storagePath_.back() != '/') storagePath_.push_back('/');
    State& s = *state_;
    s.timeouts = timeouts;
    s.storageRoot = storagePath_.substr(0, storagePath_.size() - 1);

    std::string error;
    std::string text;
    s.packageFolder = folderOf(files.fullPathForFilename(manifestName));
    if (files.readFile(manifestName, text)) {
        s.packaged = readManifest(text, ManifestKind::Local, error);
        if (!s.packaged) Log::line("content update: packaged manifest " + manifestName + ": " + error);
    }
    const StorageFolder storage(storagePath_);
    std::optional<ContentManifest> own;
    // The link check comes first, so a storage manifest reached through a link is not read.
    if (storage.linkProblem(storageManifest()).empty() && files.readFile(storage.fullPath(storageManifest()), text)) {
        own = readManifest(text, ManifestKind::Local, error);
        if (!own) Log::line("content update: storage manifest: " + error);
    }
    // Equal versions favour the storage. With storage 1.4 and packaged 1.5, as after an
    // application upgrade, the packaged manifest wins and the stored files stay out of the search
    // paths.
    if (own && (!s.packaged || compareVersions(own->version, s.packaged->version) >= 0)) {
        s.local = std::move(own);
        s.localIsStorage = true;
        s.putStorageInFront();
    } else {
        // May be empty too, in which case `checkUpdate` answers with `NoLocalManifest`.
        s.local = s.packaged;
    }
    Director::instance().getScheduler().schedule([this](float) { deliverQueued(); }, static_cast<const void*>(this),
                                                 kDeliveryKey, 0, Scheduler::kRepeatForever, 0, false);
}

ContentUpdater::~ContentUpdater() {
    // First of all, because the worker uses the state that is about to go.
    cancel();
    State& s = *state_;
    (s.previousLive ? s.previousLive->nextLive : liveStates_) = s.nextLive;
    if (s.nextLive) s.nextLive->previousLive = s.previousLive;
    Director::instance().getScheduler().unschedule(kDeliveryKey, static_cast<const void*>(this));
    for (const State::Listening& listening : state_->listeners) listening.listener->updater_ = nullptr;
}

const std::string& ContentUpdater::getLocalVersion() const {
    // Gives the returned reference something to refer to when there is no manifest.
    static const std::string kNone;
    return state_->local ? state_->local->version : kNone;
}

bool ContentUpdater::isBusy() const { return state_->busy; }

// Replaced when an update's last event is delivered; a check or a cancelled run leaves the earlier
// figures.
const ContentUpdateStats& ContentUpdater::lastStats() const { return state_->stats; }

// ---- operations ----

namespace {

bool refusedWhileBusy(bool busy, const char* operation) {
    if (busy) Log::write("content update: %s refused while another operation runs", operation);
    return busy;
}

}  // namespace

void ContentUpdater::checkUpdate() {
    State& s = *state_;
    if (refusedWhileBusy(s.busy, "check")) return;
    // An earlier find is void as soon as a new check starts, even if that check fails: `update`
    // then needs another `NewVersionFound`.
    s.pending.reset();
    if (!s.local) {
        // Nothing to fetch: the answer is queued at once, for the next frame.
        s.joinWorker();
        // Set as `start` would set them, so this answer is also held until a later frame and other
        // operations are refused until then.
        s.busy = true;
        s.startFrame = Director::instance().frameCount();
        s.queue.push(finalEvent(ContentUpdateCode::NoLocalManifest, 0, [&s] { s.busy = false; }));
        return;
    }
    AdoptProject adopt = [&s](std::shared_ptr<const ContentManifest> project) { s.pending = std::move(project); };
    ContentManifest local = *s.local;
    // Only the worker's copy is resolved. `s.local` keeps its relative locations, which an install
    // writes into the new storage manifest.
    local.versionUrl = locationIn(s.packageFolder, local.versionUrl);
    local.manifestUrl = locationIn(s.packageFolder, local.manifestUrl);
    s.start([local = std::move(local), adopt](Job& job) { return runCheck(job, local, adopt); });
}

void ContentUpdater::update() {
    State& s = *state_;
    if (!mayDownload("update")) return;
    // `mayDownload` has made sure that `pending` is set.
    s.wanted = changedAssets(*s.pending, s.local ? &*s.local : nullptr);
    s.staged.clear();
    startDownload(true);
}

void ContentUpdater::downloadFailedAssets() {
    // After a broken install `wanted` was computed anew and `staged` emptied, so this fetches the
    // whole list and not just single failures.
    if (mayDownload("download again")) startDownload(false);
}

bool ContentUpdater::mayDownload(const char* operation) {
    if (refusedWhileBusy(state_->busy, operation)) return false;
    if (!state_->pending) Log::write("content update: %s: no check has found a newer version", operation);
    return state_->pending != nullptr;
}

void ContentUpdater::startDownload(bool fresh) {
    State& s = *state_;
    // Shared with the worker's closure, which keeps it alive while `Updater` refers to it.
    auto run = std::make_shared<UpdateRun>();
    run->project = s.pending;
    run->locations = *s.local;
    run->packageFolder = s.packageFolder;
    if (s.localIsStorage) run->oldStorage = s.local;
    run->packaged = s.packaged;
    // With `wanted` 1, 4, 7 and 1, 7 staged, only 4 is fetched; the total stays 3, so the
    // percentage starts from 66.7.
    for (const size_t index : s.wanted)
        if (!s.staged.count(index)) run->fetch.push_back(index);
    run->total = s.wanted.size();
    run->staged = s.staged;
    run->fresh = fresh;
    run->onStaged = [&s](size_t index, std::vector<std::string> files) { s.staged[index] = std::move(files); };
    run->onInstalled = [&s](ContentManifest installed) {
        s.local = std::move(installed);
        s.localIsStorage = true;
        // The update is done; another one needs a new check.
        s.pending.reset();
        s.wanted.clear();
        s.staged.clear();
        s.putStorageInFront();
    };
    run->onInstallBroken = [&s](std::vector<size_t> wanted) {
        // `pending` is kept here, so `downloadFailedAssets` can try the same version again without
        // a new check.
        s.local = s.packaged;
        s.localIsStorage = false;
        s.takeStorageOutOfSearchPaths();
        s.wanted = std::move(wanted);
        s.staged.clear();
    };
    run->onStats = [&s](ContentUpdateStats stats) { s.stats = stats; };
    s.start([run](Job& job) { return Updater(job, *run).run(); });
}

// ---- cancelling and delivering ----

void ContentUpdater::cancel() { state_->stop(); }

void ContentUpdater::stopAll() {
    // `stop` leaves the links alone, so going on to `nextLive` afterwards is valid. The workers
    // are waited for one after another.
    for (State* live = liveStates_; live; live = live->nextLive) live->stop();
}

void ContentUpdater::deliverQueued() {
    State& s = *state_;
    // Work started in frame 120 is delivered from frame 121 on, however quickly the worker was
    // done.
    if (Director::instance().frameCount() <= s.startFrame) return;
    std::vector<Queued> items = s.queue.takeAll();
    if (items.empty()) return;
    // A handler may release the updater or its listener; both live until the delivery is over.
    RefPtr<ContentUpdater> keep(this);
    const uint64_t generation = s.generation;
    for (Queued& item : items) {
        // Runs even without listeners, so the state moves on whether or not anyone hears the
        // event.
        if (item.onMain) item.onMain();
        if (!item.event) continue;
        // A copy, because a handler may add or remove listeners while the loop runs; one added now
        // hears the next event first.
        const std::vector<State::Listening> listeners = s.listeners;
        for (const State::Listening& listening : listeners) {
            if (s.generation != generation) return;
            // The pointer is merely compared until it is found in the current list, as the
            // listener may have been destroyed since the copy was made.
            const bool stillListening = std::any_of(s.listeners.begin(), s.listeners.end(),
                                                    [&](const State::Listening& l) { return l.listener == listening.listener; });
            if (!stillListening) continue;
            RefPtr<ContentUpdateListener> hold(listening.listener);
            // Copied so that the function being run outlives any change to the listener.
            const ContentUpdateListener::Handler handler = listening.listener->handler_;
            if (handler) handler(*item.event);
        }
        // Also needed after the last listener: otherwise the next item's `onMain` would change a
        // state that has been stopped.
        if (s.generation != generation) return;
    }
}

void ContentUpdater::addListener(ContentUpdateListener* listener, int priority) {
    std::vector<State::Listening>& listeners = state_->listeners;
    // `upper_bound` places a newcomer behind its equals: 5 added to 1, 5, 5, 9 goes just before
    // the 9.
    const auto place = std::upper_bound(listeners.begin(), listeners.end(), priority,
                                        [](int p, const State::Listening& l) { return p < l.priority; });
    listeners.insert(place, State::Listening{priority, listener});
}

void ContentUpdater::removeListener(ContentUpdateListener* listener) {
    std::erase_if(state_->listeners, [&](const State::Listening& l) { return l.listener == listener; });
    // Stops the whole updater, even if other listeners remain, and blocks until the worker has
    // ended.
    cancel();
}

// ---- listeners ----

ContentUpdateListener* ContentUpdateListener::create(ContentUpdater* updater, int fixedPriority, Handler handler) {
    auto* listener = new ContentUpdateListener(updater, std::move(handler));
    listener->autorelease();
    // Without an updater the listener is still made, but hears nothing.
    if (updater) updater->addListener(listener, fixedPriority);
    return listener;
}

ContentUpdateListener::~ContentUpdateListener() {
    // Null when the updater went first or was never given.
    if (updater_) updater_->removeListener(this);
}

}  // namespace pf
