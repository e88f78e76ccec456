/*
 * Finds files through an ordered list of folders, and reads, writes, creates and removes entries
 * by path. Look-ups and reads go through resolve, where a predicate decides what counts as a
 * match; writing, creating and removing take the path as given and skip the search. With no search
 * paths set, only absolute names can be found. File-system failures come back as false or an empty
 * string, not as exceptions.
 */
#include "platform/services/FileUtils.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace pf {

namespace fs = std::filesystem;

namespace {

// An empty folder stays empty, so an unset root does not turn into "/", the top of the file
// system.
std::string withTrailingSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder.push_back('/');
    return folder;
}

// "a/b/" names the same entry as "a/b", but the system follows a symbolic link named with a
// trailing slash; operations that must not follow links use the bare form.
fs::path withoutTrailingSlash(const std::string& path) {
    // Every trailing slash goes, so "a//" becomes "a", but the last character stays so that "/"
    // does not become an empty path.
    std::string bare = path;
    while (bare.size() > 1 && bare.back() == '/') bare.pop_back();
    return fs::path(bare);
}

bool isAbsolute(const std::string& name) { return !name.empty() && name.front() == '/'; }

// Links are followed, so a link whose target is gone counts as missing, and so does an entry that
// cannot be queried.
bool entryExists(const std::string& path) {
    std::error_code error;
    return fs::exists(fs::path(path), error);
}

bool regularFileExists(const std::string& path) {
    std::error_code error;
    return fs::is_regular_file(fs::path(path), error);
}

bool directoryExists(const std::string& path) {
    std::error_code error;
    return fs::is_directory(fs::path(path), error);
}

}  // namespace

FileUtils& FileUtils::instance() {
    static FileUtils fileUtils;
    return fileUtils;
}

void FileUtils::setResourceRoot(const std::string& folder) { resourceRoot_ = withTrailingSlash(folder); }

void FileUtils::setWritablePath(const std::string& folder) { writablePath_ = withTrailingSlash(folder); }

// Takes the list as it is: duplicates stay, unlike in addSearchPath.
void FileUtils::setSearchPaths(const std::vector<std::string>& paths) { searchPaths_ = paths; }

void FileUtils::addSearchPath(const std::string& path, bool front) {
    // A path listed twice would only be searched twice; keep one entry at the requested place.
    searchPaths_.erase(std::remove(searchPaths_.begin(), searchPaths_.end(), path), searchPaths_.end());
    // With a, b, c listed, adding b at the front gives b, a, c; otherwise it gives a, c, b.
    if (front) {
        searchPaths_.insert(searchPaths_.begin(), path);
    } else {
        searchPaths_.push_back(path);
    }
}

std::string FileUtils::resolve(const std::string& name) const { return resolve(name, entryExists); }

// With root "/app/" and search paths "hd" and "/mods", the name "x.png" is tried as
// "/app/hd/x.png", then as "/mods/x.png".
std::string FileUtils::resolve(const std::string& name, bool (*accepts)(const std::string& path)) const {
    // An empty name would otherwise match the first search folder itself.
    if (name.empty()) return {};
    if (isAbsolute(name)) return accepts(name) ? name : std::string();
    for (const std::string& searchPath : searchPaths_) {
        const std::string folder = isAbsolute(searchPath) ? searchPath : resourceRoot_ + searchPath;
        const std::string candidate = withTrailingSlash(folder) + name;
        if (accepts(candidate)) return candidate;
    }
    return {};
}

std::string FileUtils::fullPathForFilename(const std::string& name) const { return resolve(name); }

bool FileUtils::isFileExist(const std::string& name) const { return !resolve(name, regularFileExists).empty(); }

bool FileUtils::isDirectoryExist(const std::string& path) const { return !resolve(path, directoryExists).empty(); }

bool FileUtils::readFile(const std::string& name, std::string& out) const {
    out.clear();
    const std::string path = resolve(name, regularFileExists);
    if (path.empty()) return false;
    // Stdio rather than a stream: a stream iterator takes a failed read for the end of the file.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    char buffer[64 * 1024];
    size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) out.append(buffer, count);
    // fread returns 0 both at the end and on an error; only the error flag tells them apart, and
    // it must be read before the file is closed. An empty file is a success.
    const bool complete = !std::ferror(file);
    std::fclose(file);
    if (!complete) out.clear();
    return complete;
}

// An empty file and an unreadable one both give an empty text; readFile tells them apart.
std::string FileUtils::getStringFromFile(const std::string& name) const {
    std::string text;
    readFile(name, text);
    return text;
}

// Replaces what the file held. The parent folder must exist already, as opening the stream does
// not create it.
bool FileUtils::writeFile(const std::string& fullPath, const std::string& bytes) const {
    std::ofstream out(fullPath, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a write error may first show here; the state is checked
    // afterwards.
    out.close();
    return !out.fail();
}

bool FileUtils::removeFile(const std::string& fullPath) const {
    const fs::path path = withoutTrailingSlash(fullPath);
    std::error_code error;
    // symlink_status looks at the link itself, so a link to a folder can be removed here. A real
    // folder is refused, since fs::remove would delete an empty one.
    if (fs::is_directory(fs::symlink_status(path, error))) return false;
    return fs::remove(path, error);
}

bool FileUtils::removeDirectory(const std::string& fullPath) const {
    const fs::path path = withoutTrailingSlash(fullPath);
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    if (fs::is_symlink(status)) return fs::remove(path, error);  // the link goes, never its target
    if (!fs::is_directory(status)) return false;
    // remove_all deletes links found inside as links; it does not descend through them.
    fs::remove_all(path, error);
    // A failure part way can leave some of the contents already deleted.
    return !error;
}

bool FileUtils::createDirectory(const std::string& fullPath) const {
    const fs::path path = withoutTrailingSlash(fullPath);
    std::error_code error;
    fs::create_directories(path, error);
    // A folder that already exists counts as success, which the result of create_directories would
    // not show: it only says whether something was created.
    return !error && directoryExists(path.string());
}

void FileUtils::reset() {
    resourceRoot_.clear();
    writablePath_.clear();
    searchPaths_.clear();
}

}  // namespace pf
