/*
 * Unpacks a zip archive into a folder, entry by entry, and stops at the first one that breaks a
 * rule. An entry's name, kind and declared size are checked before anything is written for it; the
 * bytes that really come out are then counted against the same limits. On failure the error names
 * the rule, while entries already written stay in the folder and in the list of files.
 */
#include "platform/services/ArchiveUnpacker.h"

#include <minizip/unzip.h>
#include <sys/stat.h>

#include <memory>
#include <set>

#include "platform/services/ContentManifest.h"
#include "platform/services/StorageFolder.h"

namespace pf {

namespace {

constexpr unsigned kUnixHost = 3;
constexpr size_t kMaxNameBytes = 4096;
constexpr size_t kChunkBytes = 64 * 1024;

bool isLink(const unz_file_info64& info) {
    // Archives made on Unix keep the file mode in the upper 16 bits of the attributes. The high
    // byte of the version tells the host, and for other hosts those bits are not read as a mode.
    const unsigned long mode = info.external_fa >> 16;
    return (info.version >> 8) == kUnixHost && S_ISLNK(mode);
}

struct EntryCheck {
    std::string name;
    bool folder = false;
};

// Serves one archive: the names seen and the total of bytes carry over from entry to entry. It
// holds references to its arguments, which must outlive it.
class Unpacker {
public:
    Unpacker(unzFile zip, const StorageFolder& storage, const std::string& into, const std::string& installFolder,
             const UnpackLimits& limits)
        : zip_(zip), storage_(storage), into_(into), installFolder_(installFolder), limits_(limits) {}

    bool run(std::vector<std::string>& files, std::string& error) {
        size_t count = 0;
        for (int step = unzGoToFirstFile(zip_); step == UNZ_OK; step = unzGoToNextFile(zip_)) {
            if (++count > limits_.entries) return fail(error, "", "more than " + std::to_string(limits_.entries) + " entries");
            if (!unpackCurrent(files, error)) return false;
        }
        return true;
    }

private:
    // Returns false in every case, so a check can set the message and give up in one expression.
    static bool fail(std::string& error, const std::string& entry, const std::string& rule) {
        error = entry.empty() ? rule : "entry \"" + entry + "\": " + rule;
        return false;
    }

    bool unpackCurrent(std::vector<std::string>& files, std::string& error) {
        unz_file_info64 info;
        // One byte more than the longest name, for the closing zero.
        char rawName[kMaxNameBytes + 1];
        if (unzGetCurrentFileInfo64(zip_, &info, rawName, sizeof rawName, nullptr, 0, nullptr, 0) != UNZ_OK)
            return fail(error, "", "unreadable entry");
        // Has to come before the name is built, which would otherwise read past the buffer.
        if (info.size_filename > kMaxNameBytes) return fail(error, "", "entry name too long");
        std::string name(rawName, info.size_filename);
        const bool folder = !name.empty() && name.back() == '/';
        // Without the slash, a folder "a/" and a file "a" count as the same name in seen_.
        if (folder) name.pop_back();
        const std::string installed = installFolder_.empty() ? name : installFolder_ + "/" + name;
        // The name on its own first, so the message names the rule it breaks there.
        std::string problem = assetPathProblem(name);
        // The path below the install folder has to pass as well, not just the name in the archive.
        if (problem.empty()) problem = assetPathProblem(installed);
        if (!problem.empty()) return fail(error, name, problem);
        if (isLink(info)) return fail(error, name, "a symbolic link");
        // Bit 0 of the flags marks an encrypted entry.
        if (info.flag & 1) return fail(error, name, "encrypted");
        if (!seen_.insert(name).second) return fail(error, name, "listed twice");
        if (folder) return storage_.makeFolders(into_ + "/" + name) || fail(error, name, "cannot make the folder");
        // Turns away an entry by its declared size before a file is made; copyOut does not rely on
        // that size being true.
        if (info.uncompressed_size > limits_.entryBytes) return fail(error, name, "larger than the entry limit");
        if (!copyOut(name, info.uncompressed_size, error)) return false;
        files.push_back(name);
        return true;
    }

    bool copyOut(const std::string& name, std::uint64_t declared, std::string& error) {
        if (unzOpenCurrentFile(zip_) != UNZ_OK) return fail(error, name, "cannot be opened");
        StorageFile out = storage_.createFile(into_ + "/" + name);
        bool ok = out.isOpen() || fail(error, name, "cannot be written");
        char buffer[kChunkBytes];
        std::uint64_t written = 0;
        while (ok) {
            const int read = unzReadCurrentFile(zip_, buffer, sizeof buffer);
            if (read < 0) ok = fail(error, name, "damaged data");
            if (read <= 0) break;
            written += static_cast<unsigned>(read);
            total_ += static_cast<unsigned>(read);
            // Checked before the write: an entry that declares 100 bytes and yields 120 fails with
            // none of that chunk written.
            if (written > declared || written > limits_.entryBytes) ok = fail(error, name, "more bytes than its size");
            else if (total_ > limits_.totalBytes) ok = fail(error, name, "the archive unpacks beyond its limit");
            else if (!out.write(buffer, static_cast<size_t>(read))) ok = fail(error, name, "cannot be written");
        }
        const int closed = unzCloseCurrentFile(zip_);
        // The checksum can be compared only after the last byte, so closing the entry is what
        // reports it.
        if (ok && closed == UNZ_CRCERROR) ok = fail(error, name, "CRC mismatch");
        if (ok && written != declared) ok = fail(error, name, "fewer bytes than its size");
        // The file is closed after a failure too, but the first message is kept.
        if (!out.close() && ok) ok = fail(error, name, "cannot be written");
        return ok;
    }

    unzFile zip_;
    const StorageFolder& storage_;
    const std::string& into_;
    const std::string& installFolder_;
    const UnpackLimits& limits_;
    std::set<std::string> seen_;
    std::uint64_t total_ = 0;
};

}  // namespace

bool unpackArchive(const std::string& archive, const StorageFolder& storage, const std::string& into,
                   const std::string& installFolder, std::vector<std::string>& files, std::string& error,
                   const UnpackLimits& limits) {
    // Closes the archive on every way out of the function.
    std::unique_ptr<void, int (*)(unzFile)> zip(unzOpen64(archive.c_str()), unzClose);
    if (!zip) {
        error = "not a zip archive";
        return false;
    }
    if (!storage.makeFolders(into)) {
        error = "cannot make " + into;
        return false;
    }
    return Unpacker(zip.get(), storage, into, installFolder, limits).run(files, error);
}

}  // namespace pf
