/*
 * Turns a run of bytes into a 64-bit hash with one of four routines, chosen by length. They read
 * at offsets from the front and from the end, and these reads overlap where the length is not a
 * round number, so no tail needs padding. The constants, shifts and order of steps are all part of
 * the result: changing one changes the hashes, and stored values would no longer match.
 */
#include "toolkit/CityHash.h"

#include <cstring>
#include <utility>

namespace {

using u64 = std::uint64_t;
using u32 = std::uint32_t;

constexpr u64 k0 = 0xc3a5c85c97cb3127ULL;
constexpr u64 k1 = 0xb492b66fbe98f273ULL;
constexpr u64 k2 = 0x9ae16a3b2f90404fULL;
constexpr u64 kMul = 0x9ddfea08eb382d69ULL;

// Words are read little-endian whatever the machine, so the hash does not depend on it.
u64 fetch64(const char* p) {
    // Copied out because p may have any alignment. The loop starts at the last byte, so b[0] ends
    // up lowest.
    unsigned char b[8];
    std::memcpy(b, p, 8);
    u64 value = 0;
    for (int i = 7; i >= 0; --i) value = (value << 8) | b[i];
    return value;
}

u32 fetch32(const char* p) {
    unsigned char b[4];
    std::memcpy(b, p, 4);
    return static_cast<u32>(b[0]) | static_cast<u32>(b[1]) << 8 | static_cast<u32>(b[2]) << 16 |
           static_cast<u32>(b[3]) << 24;
}

// A shift of 0 is handled apart, since shifting a 64-bit value by 64 is undefined.
u64 rotate(u64 value, int shift) { return shift == 0 ? value : (value >> shift) | (value << (64 - shift)); }

u64 shiftMix(u64 value) { return value ^ (value >> 47); }

u64 byteSwap(u64 value) { return __builtin_bswap64(value); }

u64 hashLen16(u64 u, u64 v, u64 mul) {
    u64 a = (u ^ v) * mul;
    a ^= a >> 47;
    u64 b = (v ^ a) * mul;
    b ^= b >> 47;
    return b * mul;
}

u64 hashLen16(u64 u, u64 v) { return hashLen16(u, v, kMul); }

u64 hashLen0to16(const char* s, size_t len) {
    // Two words cover 8 to 16 bytes by overlapping: for 10 bytes they start at 0 and 2, and for 8
    // they are the same word.
    if (len >= 8) {
        const u64 mul = k2 + len * 2;
        const u64 a = fetch64(s) + k2;
        const u64 b = fetch64(s + len - 8);
        const u64 c = rotate(b, 37) * mul + a;
        const u64 d = (rotate(a, 25) + b) * mul;
        return hashLen16(c, d, mul);
    }
    if (len >= 4) {
        const u64 mul = k2 + len * 2;
        const u64 a = fetch32(s);
        return hashLen16(len + (a << 3), fetch32(s + len - 4), mul);
    }
    // First, middle and last byte reach all of them: for 2 bytes they are s[0], s[1], s[1], and
    // for 3 they are s[0], s[1], s[2].
    if (len > 0) {
        const unsigned char a = static_cast<unsigned char>(s[0]);
        const unsigned char b = static_cast<unsigned char>(s[len >> 1]);
        const unsigned char c = static_cast<unsigned char>(s[len - 1]);
        const u32 y = static_cast<u32>(a) + (static_cast<u32>(b) << 8);
        const u32 z = static_cast<u32>(len) + (static_cast<u32>(c) << 2);
        return shiftMix(y * k2 ^ z * k0) * k2;
    }
    // Empty input gives a constant without reading s, which may then be null.
    return k2;
}

// Two words from each end: for 20 bytes they start at 0, 8, 12 and 4.
u64 hashLen17to32(const char* s, size_t len) {
    const u64 mul = k2 + len * 2;
    const u64 a = fetch64(s) * k1;
    const u64 b = fetch64(s + 8);
    const u64 c = fetch64(s + len - 8) * mul;
    const u64 d = fetch64(s + len - 16) * k2;
    return hashLen16(rotate(a + b, 43) + rotate(c, 30) + d, a + rotate(b + k2, 18) + c, mul);
}

// The first 32 and the last 32 bytes are read, which together cover up to 64.
u64 hashLen33to64(const char* s, size_t len) {
    const u64 mul = k2 + len * 2;
    u64 a = fetch64(s) * k2;
    u64 b = fetch64(s + 8);
    const u64 c = fetch64(s + len - 24);
    const u64 d = fetch64(s + len - 32);
    const u64 e = fetch64(s + 16) * k2;
    const u64 f = fetch64(s + 24) * 9;
    const u64 g = fetch64(s + len - 8);
    const u64 h = fetch64(s + len - 16) * mul;
    const u64 u = rotate(a + g, 43) + (rotate(b, 30) + c) * 9;
    const u64 v = ((a + g) ^ d) + f + 1;
    const u64 w = byteSwap((u + v) * mul) + h;
    const u64 x = rotate(e + f, 42) + c;
    const u64 y = (byteSwap((v + w) * mul) + g) * mul;
    const u64 z = e + f + c;
    a = byteSwap((x + z) * mul + y) + b;
    b = shiftMix((z + a) * mul + d + h) * mul;
    return b + x;
}

// Two 64-bit halves from 32 bytes and two seeds; quick, and strong enough inside the main loop.
std::pair<u64, u64> weakHashLen32WithSeeds(u64 w, u64 x, u64 y, u64 z, u64 a, u64 b) {
    a += w;
    b = rotate(b + a + z, 21);
    const u64 c = a;
    a += x;
    a += y;
    b += rotate(a, 44);
    return {a + z, b + c};
}

std::pair<u64, u64> weakHashLen32WithSeeds(const char* s, u64 a, u64 b) {
    return weakHashLen32WithSeeds(fetch64(s), fetch64(s + 8), fetch64(s + 16), fetch64(s + 24), a, b);
}

// Over 64 bytes: the end is hashed first, then 64-byte chunks from the front, keeping 56 bytes
// of state.
u64 hashLongerThan64(const char* s, size_t len) {
    u64 x = fetch64(s + len - 40);
    u64 y = fetch64(s + len - 16) + fetch64(s + len - 56);
    u64 z = hashLen16(fetch64(s + len - 48) + len, fetch64(s + len - 24));
    std::pair<u64, u64> v = weakHashLen32WithSeeds(s + len - 64, len, z);
    std::pair<u64, u64> w = weakHashLen32WithSeeds(s + len - 32, y + k1, x);
    x = x * k1 + fetch64(s);

    // Rounds down to whole chunks, less one when the length is an exact multiple: 65 and 128 both
    // give 64, and 129 gives 128. The bytes left over lie in the last 64, which are already mixed
    // in above. The result is at least 64, so the do loop may run before testing.
    len = (len - 1) & ~static_cast<size_t>(63);
    do {
        x = rotate(x + y + v.first + fetch64(s + 8), 37) * k1;
        y = rotate(y + v.second + fetch64(s + 48), 42) * k1;
        x ^= w.second;
        y += v.first + fetch64(s + 40);
        z = rotate(z + w.first, 33) * k1;
        // The order matters: v takes w from the previous round, and w is replaced only afterwards.
        v = weakHashLen32WithSeeds(s, v.second * k1, x + w.first);
        w = weakHashLen32WithSeeds(s + 32, z + w.second, y + fetch64(s + 16));
        std::swap(z, x);
        s += 64;
        len -= 64;
    } while (len != 0);
    return hashLen16(hashLen16(v.first, w.first) + shiftMix(y) * k1 + z, hashLen16(v.second, w.second) + x);
}

}  // namespace

std::uint64_t CityHash64(std::string_view bytes) {
    const char* s = bytes.data();
    const size_t len = bytes.size();
    if (len <= 16) return hashLen0to16(s, len);
    if (len <= 32) return hashLen17to32(s, len);
    if (len <= 64) return hashLen33to64(s, len);
    return hashLongerThan64(s, len);
}
