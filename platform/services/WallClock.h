// Wall-clock time of the game (save dates, script timers, picture-folder stamps). It follows the
// system clock unless a test freezes it; local time uses the process's time zone (TZ).
#pragma once

#include <cstdint>
#include <ctime>

namespace pf {

class WallClock {
public:
    // Seconds since the epoch.
    static std::int64_t now();
    // Broken-down local time of now(), or of a given second.
    static std::tm localTime();
    static std::tm localTime(std::int64_t secondsSinceEpoch);

    // Tests: stop the clock at a second, move a stopped clock on, return to the system clock.
    static void freezeAt(std::int64_t secondsSinceEpoch);
    static void advance(std::int64_t seconds);
    static void useRealTime();
    static bool isFrozen();
};

}  // namespace pf
