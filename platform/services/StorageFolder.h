// A folder reached only through plain relative paths, never through a symbolic link.
//
// Before anything is written, renamed or removed, every component of the path that exists is
// looked at with lstat: the folder itself and each folder on the way must be real folders, and the
// entry named must not be a link (a link is only ever removed as a link). Missing folders are made
// one by one. New files are opened with O_EXCL | O_NOFOLLOW, so nothing is written through a link
// that appears after the check. Callers pass paths that passed `assetPathProblem`.
//
// Safe to use from any thread: it keeps no state but its root.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace pf {

// A new file being written; closing it reports whether every byte reached the disk.
class StorageFile {
public:
    StorageFile() = default;
    explicit StorageFile(int descriptor) : descriptor_(descriptor) {}
    ~StorageFile();
    StorageFile(StorageFile&& other) noexcept;
    StorageFile& operator=(StorageFile&& other) noexcept;

    bool isOpen() const { return descriptor_ >= 0; }
    bool write(const char* data, size_t size);
    // False when a write failed or the file could not be closed cleanly.
    bool close();

private:
    int descriptor_ = -1;
    bool failed_ = false;
};

class StorageFolder {
public:
    explicit StorageFolder(std::string root);
    const std::string& root() const { return root_; }
    std::string fullPath(const std::string& relative) const;

    // What stops writing at `relative`: the root or a folder on the way that is a link or not a
    // folder, or the entry itself being a link; empty when nothing does.
    std::string linkProblem(const std::string& relative) const;
    bool exists(const std::string& relative) const;

    // Makes the root and the folders of `relative` (itself included) that are missing.
    bool makeFolders(const std::string& relative) const;
    // A new, empty file at `relative` (a file already there is replaced; its folders are made).
    StorageFile createFile(const std::string& relative) const;
    bool writeFile(const std::string& relative, const std::string& bytes) const;
    // Renames a file into place, replacing a file (never a folder) at the destination.
    bool moveFile(const std::string& from, const std::string& to) const;
    // Removes a file or a link (as a link); a folder is removed with everything below it, links
    // inside removed as links. True when nothing is left at `relative`.
    bool remove(const std::string& relative) const;
    // The names directly in the root.
    std::vector<std::string> rootEntries() const;

private:
    // lstat on each existing component; `folderTo` components must be real folders.
    bool componentsAreSafe(const std::string& relative, std::string* problem) const;

    std::string root_;  // without a trailing "/"
};

}  // namespace pf
