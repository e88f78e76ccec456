// Ogg Vorbis files whose headers claim what a damaged or hostile file may claim: the sample
// rate of the identification header, the granule position (sample count) of the last page. The
// pages keep valid checksums, so the decoder believes them.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace fixtures {

inline size_t oggPageLength(const std::string& file, size_t page) {
    const size_t segments = static_cast<unsigned char>(file[page + 26]);
    size_t length = 27 + segments;
    for (size_t s = 0; s < segments && page + 27 + s < file.size(); ++s) {
        length += static_cast<unsigned char>(file[page + 27 + s]);
    }
    return length;
}

// Offsets of the Ogg pages in the file, in order.
inline std::vector<size_t> oggPageOffsets(const std::string& file) {
    std::vector<size_t> pages;
    for (size_t at = 0; at + 27 <= file.size() && file.compare(at, 4, "OggS") == 0; at += oggPageLength(file, at)) {
        pages.push_back(at);
    }
    if (pages.empty()) throw std::runtime_error("not an Ogg file");
    return pages;
}

// The page checksum: CRC-32 with polynomial 0x04C11DB7, not reflected, over the page with its
// checksum field zeroed.
inline void resealOggPage(std::string& file, size_t page) {
    for (size_t i = 22; i < 26; ++i) file[page + i] = 0;
    std::uint32_t crc = 0;
    const size_t length = oggPageLength(file, page);
    for (size_t i = 0; i < length; ++i) {
        crc ^= std::uint32_t(static_cast<unsigned char>(file[page + i])) << 24;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    for (size_t i = 0; i < 4; ++i) file[page + 22 + i] = static_cast<char>((crc >> (8 * i)) & 0xFF);
}

inline void writeLittleEndian(std::string& file, size_t at, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) file[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The file with the granule position of its last page replaced.
inline std::string withLastGranule(std::string file, std::uint64_t granule) {
    const size_t last = oggPageOffsets(file).back();
    writeLittleEndian(file, last + 6, granule, 8);
    resealOggPage(file, last);
    return file;
}

// The file with the sample rate of its identification header replaced; that header is the
// first packet of the first page.
inline std::string withSampleRate(std::string file, std::uint32_t rate) {
    const size_t first = oggPageOffsets(file).front();
    const size_t packet = first + 27 + static_cast<unsigned char>(file[first + 26]);
    if (file[packet] != 1 || file.compare(packet + 1, 6, "vorbis") != 0) throw std::runtime_error("no Vorbis header");
    writeLittleEndian(file, packet + 12, rate, 4);
    resealOggPage(file, first);
    return file;
}

}  // namespace fixtures
