// File access of the engine: the writable folder, search paths and whole-file reads.
//
// A relative name is looked up through the search paths in order (each path relative to the
// resource root unless absolute); an absolute path is used as it is. Look-ups are not cached, so
// a file that appears or disappears is seen at once.
#pragma once

#include <string>
#include <vector>

namespace pf {

class FileUtils {
public:
    static FileUtils& instance();

    // Folder the packaged resources live in; search paths are relative to it. Ends with "/".
    void setResourceRoot(const std::string& folder);
    const std::string& getResourceRoot() const { return resourceRoot_; }

    // Folder the game may write to; ends with "/" (one is added when missing).
    void setWritablePath(const std::string& folder);
    const std::string& getWritablePath() const { return writablePath_; }

    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path, bool front = false);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }

    // Full path of the first existing match through the search paths (or the name itself
    // when it is absolute and exists); empty when none exists.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;        // regular file, through search paths
    bool isDirectoryExist(const std::string& path) const;   // through search paths too
    // Whole-file read; false (and `out` empty) when the file cannot be read.
    bool readFile(const std::string& name, std::string& out) const;
    std::string getStringFromFile(const std::string& name) const;
    bool writeFile(const std::string& fullPath, const std::string& bytes) const;
    bool removeFile(const std::string& fullPath) const;
    // Removes a folder and everything below it, never following symbolic links.
    bool removeDirectory(const std::string& fullPath) const;
    // Creates the folder and its missing parents.
    bool createDirectory(const std::string& fullPath) const;

    // Restores the initial state (no search paths, resource root and writable folder unset).
    void reset();

private:
    std::string resolve(const std::string& name) const;
    // First match that `accepts` takes: a folder in an early search path does not hide a file
    // of the same name in a later one.
    std::string resolve(const std::string& name, bool (*accepts)(const std::string& path)) const;

    std::string resourceRoot_;
    std::string writablePath_;
    std::vector<std::string> searchPaths_;
};

}  // namespace pf
