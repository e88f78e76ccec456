// Conversions of numbers that come from outside the program (files, databases, scripts).
//
// Converting a floating-point value that is not finite or does not fit the target type is
// undefined behaviour, and narrowing an integer that does not fit silently changes it. Every
// such conversion goes through one of these, and the caller applies its own rule for bad values.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>

namespace pf {

namespace detail {

// 2^digits of an integer type: one past its largest value, exact in any floating-point type.
template <class Int, class Real>
Real integerBound() {
    return std::ldexp(Real(1), std::numeric_limits<Int>::digits);
}

// Whether a finite whole number lies inside Int.
template <class Int, class Real>
bool wholeFits(Real whole) {
    const Real bound = integerBound<Int, Real>();
    const Real low = std::is_signed_v<Int> ? -bound : Real(0);
    return whole >= low && whole < bound;
}

}  // namespace detail

// The value as `To`, or nothing when it does not fit. From a floating-point value to an integer
// the fraction is dropped (towards zero, as a cast does); NaN and infinities never fit.
template <class To, class From>
std::optional<To> checkedCast(From value) {
    static_assert(std::is_arithmetic_v<To> && std::is_arithmetic_v<From>);
    if constexpr (std::is_integral_v<To> && std::is_integral_v<From>) {
        if (!std::in_range<To>(value)) return std::nullopt;
    } else if constexpr (std::is_integral_v<To>) {
        if (!std::isfinite(value) || !detail::wholeFits<To>(std::trunc(value))) return std::nullopt;
    } else if constexpr (std::is_floating_point_v<From>) {
        if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<To>::max()) return std::nullopt;
    }
    return static_cast<To>(value);
}

// The value as the integer `To` when it is a whole number that fits, nothing otherwise.
template <class To, class From>
std::optional<To> exactCast(From value) {
    static_assert(std::is_integral_v<To> && std::is_floating_point_v<From>);
    if (!std::isfinite(value) || std::trunc(value) != value) return std::nullopt;
    return checkedCast<To>(value);
}

// The value as the integer `To`, truncated towards zero and held at To's limits; NaN gives 0.
template <class To, class From>
To saturatedCast(From value) {
    static_assert(std::is_integral_v<To> && std::is_arithmetic_v<From>);
    if (const std::optional<To> fitting = checkedCast<To>(value)) return *fitting;
    bool negative = false;
    if constexpr (std::is_floating_point_v<From>) {
        if (std::isnan(value)) return 0;
        negative = value < 0;
    } else {
        negative = std::cmp_less(value, 0);
    }
    return negative ? std::numeric_limits<To>::min() : std::numeric_limits<To>::max();
}

// Seconds as whole microseconds, rounded to nearest; NaN gives 0. Times beyond any play are held at
// plus or minus 2^62 microseconds (about 146,000 years), which still leaves room to add them to a clock.
inline std::int64_t microsFromSeconds(double seconds) {
    constexpr std::int64_t kLimit = std::int64_t{1} << 62;
    return std::clamp(saturatedCast<std::int64_t>(std::round(seconds * 1e6)), -kLimit, kLimit);
}

}  // namespace pf
