// The engine's one random source: a seedable 32-bit Mersenne twister shared by every caller,
// so that a test that seeds it replays the same game decisions.
#pragma once

#include <cstdint>
#include <random>

namespace pf {

class Random {
public:
    static void seed(std::uint32_t value);
    // The next raw 32-bit draw.
    static std::uint32_t next();
    // Uniform integer in the closed range [low, high]; the bounds may come in either order and
    // may span the whole int range.
    static int uniformInt(int low, int high);
    // Uniform real in [low, high); uniformReal() is [0, 1) and never returns 1.
    static double uniformReal(double low = 0.0, double high = 1.0);
    // The generator itself, for standard algorithms such as std::shuffle.
    static std::mt19937& engine();
};

}  // namespace pf
