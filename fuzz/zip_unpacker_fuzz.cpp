// The zip unpacker on any bytes, as a downloaded archive: whatever it unpacks stays inside its
// folder of the storage under names that pass the path rule, within its bounds, and nothing
// outside the storage changes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/services/ArchiveUnpacker.h"
#include "platform/services/ContentManifest.h"
#include "platform/services/StorageFolder.h"

namespace fs = std::filesystem;

namespace {

// One entry may reach 1 MiB and the whole archive 4 MiB, so four full entries use up the total
// long before the limit of 64 entries.
constexpr std::uint64_t kEntryBytes = 1 << 20;
constexpr std::uint64_t kTotalBytes = 4 << 20;

// The process id in the folder name keeps fuzzers running side by side out of each other's files.
struct Place {
    Place() : root(fs::temp_directory_path() / ("quenda-fuzz-zip-" + std::to_string(::getpid()))) {
        fs::create_directories(root / "storage");
        std::ofstream(root / "outside.txt") << "kept";
    }
    ~Place() { fs::remove_all(root); }
    fs::path root;
};

std::uint64_t bytesUnder(const fs::path& folder) {
    std::uint64_t total = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // This comes before the regular-file test, which follows links and would count the
        // target's size.
        if (entry.is_symlink()) __builtin_trap();
        if (entry.is_regular_file()) total += entry.file_size();
    }
    return total;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built at the first input and kept until exit, so each run must leave the storage empty for
    // the next.
    static const Place place;
    const fs::path archive = place.root / "input.zip";
    // The temporary stream closes at the end of this statement, so the archive is fully written
    // before it is unpacked.
    std::ofstream(archive, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    const pf::StorageFolder storage((place.root / "storage").string());
    std::vector<std::string> files;
    std::string error;
    pf::UnpackLimits limits;
    limits.entryBytes = kEntryBytes;
    limits.totalBytes = kTotalBytes;
    limits.entries = 64;
    const bool unpacked = pf::unpackArchive(archive.string(), storage, "_temp/unpacked/0", "maps", files, error, limits);
    if (!unpacked && error.empty()) __builtin_trap();
    if (unpacked) {
        for (const std::string& file : files) {
            if (!pf::assetPathProblem(file).empty() || !fs::is_regular_file(place.root / "storage/_temp/unpacked/0" / file))
                __builtin_trap();
        }
    }
    // Checked after a failure too, so files left by a half-done unpacking also count.
    if (bytesUnder(place.root / "storage") > kTotalBytes) __builtin_trap();
    std::string outside;
    std::getline(std::ifstream(place.root / "outside.txt"), outside);
    const auto entries = std::distance(fs::directory_iterator(place.root), fs::directory_iterator());
    if (outside != "kept" || entries != 3) __builtin_trap();  // the storage, the archive and outside.txt
    // Leftovers would add to the next input's byte total; a folder that was never made is no error
    // here.
    fs::remove_all(place.root / "storage/_temp");
    return 0;
}
