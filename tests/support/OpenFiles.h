// The files this process holds open, as the system lists them: for tests of what stays open.
#pragma once

#include <filesystem>
#include <string>

namespace testenv {

// Every open file descriptor of the process.
inline int openDescriptorCount() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

// Open descriptors of files whose path begins with `prefix` (a deleted file still counts).
inline int openFilesUnder(const std::string& prefix) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        if (!error && target.rfind(prefix, 0) == 0) ++count;
    }
    return count;
}

}  // namespace testenv
