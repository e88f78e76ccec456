/*
 * Writes named byte strings into a deflated zip through minizip, in the order given. zipBytes does
 * this in a temporary folder, reads the archive back and deletes both.
 */
#include "tests/support/ZipWriter.h"

#include <minizip/zip.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "tests/support/TestEnv.h"

namespace testenv {

void writeZip(const std::string& path, const std::vector<ZipEntry>& entries) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip) throw std::runtime_error("cannot write " + path);
    for (const ZipEntry& entry : entries) {
        zip_fileinfo info{};
        // A link is stored as an entry whose content is its target; the file type in the mode
        // tells it from a regular file.
        const unsigned long mode = entry.link ? (S_IFLNK | 0777) : (S_IFREG | 0644);
        // The Unix mode belongs in the upper 16 bits: 0100644 octal is 0x81A4, giving 0x81A40000.
        info.external_fa = mode << 16;
        // Made on a Unix host (3), so the mode in the external attributes counts.
        const uLong madeByUnix = (3u << 8) | 20u;
        if (zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                    Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                                    madeByUnix, 0, 0) != ZIP_OK ||
            zipWriteInFileInZip(zip, entry.bytes.data(), static_cast<unsigned>(entry.bytes.size())) != ZIP_OK ||
            zipCloseFileInZip(zip) != ZIP_OK) {
            // Frees the handle before throwing; the incomplete file stays on disk.
            zipClose(zip, nullptr);
            throw std::runtime_error("cannot add " + entry.name + " to " + path);
        }
    }
    zipClose(zip, nullptr);
}

std::string zipBytes(const std::vector<ZipEntry>& entries) {
    const std::string folder = makeTempDir("zip");
    const std::string path = folder + "archive.zip";
    writeZip(path, entries);
    std::ifstream file(path, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    // Removes only an empty folder, so the archive has to go first.
    std::remove(folder.c_str());
    return bytes;
}

}  // namespace testenv
