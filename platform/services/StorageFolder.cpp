/*
 * Writes, moves and removes files below one root folder and refuses paths that lead through
 * symbolic links. Operations that change the disk first walk their path with lstat, and those that
 * need folders make the missing ones before the entry itself is touched. A new file comes back as
 * an object that owns its descriptor and remembers a failed write, so one check at closing covers
 * the whole file.
 */
#include "platform/services/StorageFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

namespace pf {

namespace {

enum class EntryKind { Missing, Folder, Link, Other };

// lstat describes a link itself rather than its target, which is what tells Link from Folder.
// Missing stands for any lstat failure.
EntryKind kindOf(const std::string& path) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) return EntryKind::Missing;
    if (S_ISLNK(info.st_mode)) return EntryKind::Link;
    return S_ISDIR(info.st_mode) ? EntryKind::Folder : EntryKind::Other;
}

// "a/b/c" gives "a/b"; a name without a slash gives the empty path, which means the root.
std::string parentOf(const std::string& relative) {
    const size_t slash = relative.rfind('/');
    return slash == std::string::npos ? std::string() : relative.substr(0, slash);
}

}  // namespace

// ---- StorageFile ----

StorageFile::~StorageFile() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

// The source is left with -1, so its destructor closes nothing.
StorageFile::StorageFile(StorageFile&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), failed_(other.failed_) {}

StorageFile& StorageFile::operator=(StorageFile&& other) noexcept {
    if (this != &other) {
        if (descriptor_ >= 0) ::close(descriptor_);
        descriptor_ = std::exchange(other.descriptor_, -1);
        failed_ = other.failed_;
    }
    return *this;
}

// Loops because ::write may take fewer bytes than asked: if it takes 60 of 100, the next round
// offers the last 40. A failure sticks, and later calls then write nothing and return false.
bool StorageFile::write(const char* data, size_t size) {
    while (!failed_ && size > 0) {
        const ssize_t written = ::write(descriptor_, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            failed_ = true;
            break;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return !failed_;
}

bool StorageFile::close() {
    if (descriptor_ < 0) return false;
    // The member is already -1 when ::close runs, so the destructor cannot close the same number
    // again after the system has given it to another file.
    const bool closed = ::close(std::exchange(descriptor_, -1)) == 0;
    return closed && !failed_;
}

// ---- StorageFolder ----

StorageFolder::StorageFolder(std::string root) : root_(std::move(root)) {
    while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
}

std::string StorageFolder::fullPath(const std::string& relative) const {
    return relative.empty() ? root_ : root_ + "/" + relative;
}

// Looks at growing prefixes: "a/b/c" is checked as "a", "a/b", then "a/b/c". The last may be a
// file or a folder; those before it must be folders. An empty path checks the root alone.
bool StorageFolder::componentsAreSafe(const std::string& relative, std::string* problem) const {
    const auto refuse = [&](const std::string& what) {
        if (problem) *problem = what;
        return false;
    };
    const EntryKind rootKind = kindOf(root_);
    if (rootKind == EntryKind::Missing) return true;
    if (rootKind != EntryKind::Folder) return refuse("the storage folder is not a folder");
    size_t start = 0;
    while (!relative.empty()) {
        const size_t slash = relative.find('/', start);
        const bool last = slash == std::string::npos;
        const std::string prefix = last ? relative : relative.substr(0, slash);
        const EntryKind kind = kindOf(fullPath(prefix));
        // Nothing can exist below a missing component, so the rest needs no look.
        if (kind == EntryKind::Missing) return true;
        if (kind == EntryKind::Link) return refuse("\"" + prefix + "\" is a symbolic link");
        if (!last && kind != EntryKind::Folder) return refuse("\"" + prefix + "\" is not a folder");
        if (last) return true;
        start = slash + 1;
    }
    return true;
}

std::string StorageFolder::linkProblem(const std::string& relative) const {
    std::string problem;
    componentsAreSafe(relative, &problem);
    return problem;
}

bool StorageFolder::exists(const std::string& relative) const {
    return kindOf(fullPath(relative)) != EntryKind::Missing;
}

bool StorageFolder::makeFolders(const std::string& relative) const {
    if (!componentsAreSafe(relative, nullptr)) return false;
    if (kindOf(root_) == EntryKind::Missing) {
        std::error_code error;
        std::filesystem::create_directories(root_, error);
        if (kindOf(root_) != EntryKind::Folder) return false;
    }
    for (size_t start = 0; !relative.empty();) {
        const size_t slash = relative.find('/', start);
        const std::string folder = fullPath(relative.substr(0, slash));
        // The look after mkdir makes sure that a real folder, not a link, stands there before the
        // next level is made inside it.
        if (kindOf(folder) != EntryKind::Folder && (::mkdir(folder.c_str(), 0755) != 0 || kindOf(folder) != EntryKind::Folder))
            return false;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return true;
}

StorageFile StorageFolder::createFile(const std::string& relative) const {
    if (!makeFolders(parentOf(relative)) || !componentsAreSafe(relative, nullptr)) return StorageFile();
    const std::string path = fullPath(relative);
    // O_EXCL refuses an existing name, so an old file is unlinked first. A folder is left alone
    // and makes open fail, which gives a file that is not open.
    if (kindOf(path) == EntryKind::Other && ::unlink(path.c_str()) != 0) return StorageFile();
    return StorageFile(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
}

bool StorageFolder::writeFile(const std::string& relative, const std::string& bytes) const {
    StorageFile file = createFile(relative);
    if (!file.isOpen()) return false;
    // The result can be dropped here because close() reports a failed write too.
    file.write(bytes.data(), bytes.size());
    return file.close();
}

bool StorageFolder::moveFile(const std::string& from, const std::string& to) const {
    // The source is checked before any folder is made, so a missing source leaves the destination
    // side untouched.
    if (!componentsAreSafe(from, nullptr) || kindOf(fullPath(from)) != EntryKind::Other) return false;
    if (!makeFolders(parentOf(to)) || !componentsAreSafe(to, nullptr)) return false;
    return std::rename(fullPath(from).c_str(), fullPath(to).c_str()) == 0;
}

bool StorageFolder::remove(const std::string& relative) const {
    // Only the parent is checked, since the entry itself may be a link to remove. The empty path
    // is refused because it names the root.
    if (relative.empty() || !componentsAreSafe(parentOf(relative), nullptr)) return false;
    const std::string path = fullPath(relative);
    switch (kindOf(path)) {
        case EntryKind::Missing:
            return true;
        case EntryKind::Folder: {
            // remove_all removes links found inside as links; it does not descend through them.
            std::error_code error;
            std::filesystem::remove_all(path, error);
            return !error;
        }
        default:
            return ::unlink(path.c_str()) == 0;
    }
}

std::vector<std::string> StorageFolder::rootEntries() const {
    std::vector<std::string> names;
    if (kindOf(root_) != EntryKind::Folder) return names;
    DIR* folder = ::opendir(root_.c_str());
    if (!folder) return names;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(folder);
    return names;
}

}  // namespace pf
