#include "platform/services/Random.h"

#include <utility>

namespace pf {

std::mt19937& Random::engine() {
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

void Random::seed(std::uint32_t value) { engine().seed(value); }

std::uint32_t Random::next() { return static_cast<std::uint32_t>(engine()()); }

int Random::uniformInt(int low, int high) {
    if (low > high) std::swap(low, high);
    // The span is computed in 64 bits: high - low overflows int for wide ranges.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(high) - low) + 1;
    constexpr std::uint64_t drawCount = std::uint64_t{1} << 32;
    std::uint64_t draw = next();
    if (span < drawCount) {
        // Rejecting the top remainder keeps every value equally likely.
        const std::uint64_t limit = drawCount - drawCount % span;
        while (draw >= limit) draw = next();
        draw %= span;
    }
    return static_cast<int>(static_cast<std::int64_t>(low) + static_cast<std::int64_t>(draw));
}

double Random::uniformReal(double low, double high) {
    // 53 random bits scaled by 2^-53 is strictly below 1, so an index int(r * n) stays in range.
    const std::uint64_t upper = next() >> 5;  // 27 bits
    const std::uint64_t lower = next() >> 6;  // 26 bits
    const double unit = static_cast<double>((upper << 26) | lower) / 9007199254740992.0;
    return low + (high - low) * unit;
}

}  // namespace pf
