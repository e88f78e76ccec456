// Unpacking a downloaded zip archive into the staging folder, through minizip.
//
// Every entry is checked before a byte of it is written: its name must be a plain relative path
// (`assetPathProblem`), also where the archive's files will be installed; links, encrypted entries
// and names listed twice are refused. Sizes are bounded per entry and in all, counting the bytes
// that really come out, not what the archive's directory claims; a damaged entry fails its CRC.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pf {

class StorageFolder;

struct UnpackLimits {
    std::uint64_t entryBytes = std::uint64_t{256} << 20;
    std::uint64_t totalBytes = std::uint64_t{1} << 30;
    size_t entries = 20000;
};

// Unpacks the archive at the full path `archive` into the folder `into` of `storage`. The names
// of its files, relative to `into`, are put in `files`. `installFolder` is the storage folder the
// files will move to ("" for the root): a name must pass the path rules there too. False with
// `error` naming the entry and the rule; what was written stays for the caller to remove.
bool unpackArchive(const std::string& archive, const StorageFolder& storage, const std::string& into,
                   const std::string& installFolder, std::vector<std::string>& files, std::string& error,
                   const UnpackLimits& limits = {});

}  // namespace pf
