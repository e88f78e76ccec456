/*
 * Sets up a content-update scenario in one temporary folder and drives an updater through it frame
 * by frame. The constructor points FileUtils at that folder, and the publishing methods write
 * files along with manifests whose sizes and hashes are computed from the same bytes. Events reach
 * the listener, are stored as text, and that text is what the waiting code searches. Director,
 * FileUtils and Log are shared by the whole process, so the constructor and the destructor both
 * reset state in them, and two fixtures must not live at once.
 */
#include "tests/support/UpdateFixture.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/core/Director.h"
#include "platform/services/FileUtils.h"
#include "platform/services/Log.h"
#include "platform/services/Sha256.h"
#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;

namespace testenv {

std::string readBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// An existing file is replaced. The stream is a temporary, so the file is closed when the
// statement ends and can be read right after.
void writeBytes(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

namespace {

// Escapes quotes and backslashes alone: a"b becomes "a\"b". Control characters pass through raw,
// which JSON forbids inside strings, so the text must hold none.
std::string jsonText(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') quoted.push_back('\\');
        quoted.push_back(c);
    }
    return quoted + "\"";
}

std::string assetsObject(const ContentFiles& files, const std::set<std::string>& zips) {
    std::string text = "{";
    for (const auto& [path, bytes] : files) {
        // A size above 1 means an entry already follows the brace; an empty map gives "{}".
        if (text.size() > 1) text += ",";
        text += jsonText(path) + ":{\"size\":" + std::to_string(bytes.size()) + ",\"sha256\":\"" +
                pf::Sha256::hexOf(bytes) + "\"" + (zips.count(path) ? ",\"zip\":true" : "") + "}";
    }
    return text + "}";
}

}  // namespace

const char* transportName(UpdateTransport transport) { return transport == UpdateTransport::File ? "File" : "Http"; }

std::string formatEvent(const pf::ContentUpdateEvent& event) {
    char percent[32];
    std::snprintf(percent, sizeof percent, "%.2f", event.percent);
    // The code has to stay first: runUntil reads it back with std::stoi, which stops at the space.
    std::string text = std::to_string(static_cast<int>(event.code)) + " " + percent;
    if (!event.assetPath.empty()) text += " " + event.assetPath;
    return text;
}

UpdateFixture::UpdateFixture(UpdateTransport transport) : transport_(transport), root_(makeTempDir("updater")) {
    pf::Log::setEcho(false);
    pf::Log::clear();
    pf::Director::instance().reset();
    fs::create_directories(packageDir());
    fs::create_directories(writableDir());
    fs::create_directories(remoteDir());
    pf::FileUtils& files = pf::FileUtils::instance();
    files.reset();
    files.setResourceRoot(root_);
    files.setSearchPaths({"package", "package/image"});
    files.setWritablePath(writableDir());
    // Over the file transport server_ stays null, and remoteBase and requests choose their answer
    // by that.
    if (transport_ == UpdateTransport::Http) server_ = std::make_unique<LoopbackServer>(remoteDir());
}

UpdateFixture::~UpdateFixture() {
    // The listener was created on a raw pointer to the updater, so it is dropped first. The server
    // follows the updater that may be using it, and the folder goes last.
    listener_.reset();
    updater_.reset();
    server_.reset();
    pf::Director::instance().reset();
    pf::FileUtils::instance().reset();
    pf::Log::setEcho(true);
    fs::remove_all(root_);
}

std::string UpdateFixture::remoteBase() const {
    return server_ ? server_->url() : "file://" + remoteDir();
}

int UpdateFixture::requests(const std::string& remotePath) const { return server_ ? server_->requests(remotePath) : 0; }

std::string localManifest(const std::string& version, const std::string& remoteBase, const ContentFiles& files) {
    return "{\"version\":" + jsonText(version) + ",\"versionUrl\":" + jsonText(remoteBase + "version.manifest") +
           ",\"manifestUrl\":" + jsonText(remoteBase + "project.manifest") +
           ",\"packageUrl\":" + jsonText(remoteBase + "assets/") + ",\"assets\":" + assetsObject(files, {}) + "}";
}

bool runFramesUntil(const std::function<bool()>& done, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is tested before the deadline, so one that already holds returns true without
    // a frame, and one met by the last frame still counts.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        pf::Director::instance().stepFrame(1.0 / 60);
        // Leaves real time to the worker thread. Each pass steps 1/60 s of game time whatever the
        // clock says, so the two do not run in step.
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return true;
}

// Files of an earlier call stay in the folder, but the new manifest lists just the ones given
// here.
void UpdateFixture::package(const std::string& version, const ContentFiles& files) {
    for (const auto& [path, bytes] : files) writeBytes(packageDir() + path, bytes);
    packageRaw(localManifest(version, remoteBase(), files));
}

void UpdateFixture::packageRaw(const std::string& manifestText) { writeBytes(packageDir() + "local.manifest", manifestText); }

std::string UpdateFixture::projectManifest(const std::string& version, const ContentFiles& files,
                                           const std::set<std::string>& zips) {
    return "{\"version\":" + jsonText(version) + ",\"assets\":" + assetsObject(files, zips) + "}";
}

void UpdateFixture::publish(const std::string& version, const ContentFiles& files, const std::set<std::string>& zips) {
    // Clears the previous version's assets, so a file dropped from `files` can no longer be
    // fetched.
    fs::remove_all(remoteDir() + "assets");
    for (const auto& [path, bytes] : files) writeBytes(remoteDir() + "assets/" + path, bytes);
    publishRaw("version.manifest", "{\"version\":" + jsonText(version) + ",\"totalSize\":\"1 MB\",\"totalSizeF\":\"true\"}");
    publishRaw("project.manifest", projectManifest(version, files, zips));
}

void UpdateFixture::publishRaw(const std::string& remotePath, const std::string& bytes) {
    writeBytes(remoteDir() + remotePath, bytes);
}

pf::ContentUpdater* UpdateFixture::makeUpdater(const pf::TransferTimeouts& timeouts) {
    // The old listener goes before the assignment below releases the updater it was made for.
    // Recorded events are kept.
    listener_.reset();
    updater_ = pf::ContentUpdater::create("local.manifest", "assetsEx", timeouts);
    listener_ = pf::ContentUpdateListener::create(updater_.get(), 1, [this](const pf::ContentUpdateEvent& event) {
        // Recorded first, so onEvent finds this event's text at events.back().
        events.push_back(formatEvent(event));
        if (onEvent) onEvent(event);
    });
    return updater_.get();
}

void UpdateFixture::releaseUpdater() { updater_.reset(); }
void UpdateFixture::releaseListener() { listener_.reset(); }

bool UpdateFixture::runUntil(std::initializer_list<int> codes, double seconds) {
    // Events recorded before the call do not count: with three stored, the search starts at index
    // 3. Clearing `events` during the wait would leave this index past the end.
    const size_t seen = events.size();
    const std::vector<int> wanted(codes);
    return runFramesUntil([&] {
        for (size_t i = seen; i < events.size(); ++i)
            if (std::find(wanted.begin(), wanted.end(), std::stoi(events[i])) != wanted.end()) return true;
        return false;
    }, seconds);
}

// Does not sleep between frames, so it gives the updater's worker no set amount of real time; use
// runUntil to wait for a result.
void UpdateFixture::runFrames(int count) {
    for (int i = 0; i < count; ++i) pf::Director::instance().stepFrame(1.0 / 60);
}

}  // namespace testenv
