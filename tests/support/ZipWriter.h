// Zip archives written for tests, with any entry names and, on request, entries that are links.
#pragma once

#include <string>
#include <vector>

namespace testenv {

struct ZipEntry {
    std::string name;
    std::string bytes;  // a link's target when `link` is set
    bool link = false;
};

// Writes the archive; throws when it cannot.
void writeZip(const std::string& path, const std::vector<ZipEntry>& entries);
// The archive's bytes.
std::string zipBytes(const std::vector<ZipEntry>& entries);

}  // namespace testenv
