// CityHash64 (version 1.1) of a byte string: a fast, well-mixed 64-bit hash that stays the same
// across runs and machines, so a key always maps to the same number.
#pragma once

#include <cstdint>
#include <string_view>

std::uint64_t CityHash64(std::string_view bytes);
