/*
 * Gives the time in whole seconds, steered by one shared optional value: while that holds a second
 * the clock stands there, and otherwise the system clock is read.
 */
#include "platform/services/WallClock.h"

#include <chrono>
#include <optional>

namespace pf {

namespace {

// A function-local static is built on first use, so the clock also works while other statics are
// being initialised.
std::optional<std::int64_t>& frozenSecond() {
    static std::optional<std::int64_t> second;
    return second;
}

}  // namespace

std::int64_t WallClock::now() {
    if (frozenSecond()) return *frozenSecond();
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch).count();
}

std::tm WallClock::localTime() { return localTime(now()); }

std::tm WallClock::localTime(std::int64_t secondsSinceEpoch) {
    const std::time_t second = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm local{};
    // localtime_r fills the struct given to it rather than a buffer shared by the whole process.
    localtime_r(&second, &local);
    return local;
}

void WallClock::freezeAt(std::int64_t secondsSinceEpoch) { frozenSecond() = secondsSinceEpoch; }

void WallClock::advance(std::int64_t seconds) {
    // A running clock advances by itself; only a frozen one is moved.
    if (frozenSecond()) *frozenSecond() += seconds;
}

void WallClock::useRealTime() { frozenSecond().reset(); }

bool WallClock::isFrozen() { return frozenSecond().has_value(); }

}  // namespace pf
