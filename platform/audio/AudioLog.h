// One running count shared by the logs of both audio engines, so tests can tell which of two
// events logged by different stand-ins came first (their clocks are separate).
#pragma once

#include <cstdint>

namespace pf {

inline std::uint64_t nextAudioLogOrder() {
    static std::uint64_t next = 0;
    return ++next;
}

}  // namespace pf
