/*
 * Checks three ways of turning a number into a narrower type. checkedCast cuts off the fraction
 * and gives no value when the whole part does not fit, exactCast also refuses a fraction, and
 * saturatedCast goes to the nearest limit, with 0 for NaN. A table runs the same doubles through
 * all three for int; the other tests take the limits of further targets and sources.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "platform/services/NumberCast.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::nan("");

TEST(NumberCastTest, FloatingValuesToIntOnlyWhenFiniteAndInRange) {
    const struct {
        double value;
        std::optional<int> checked;
        std::optional<int> exact;
        int saturated;
    } cases[] = {
        {1e30, std::nullopt, std::nullopt, INT_MAX},
        {-1e30, std::nullopt, std::nullopt, INT_MIN},
        {kInf, std::nullopt, std::nullopt, INT_MAX},
        {-kInf, std::nullopt, std::nullopt, INT_MIN},
        {kNaN, std::nullopt, std::nullopt, 0},
        {3.7, 3, std::nullopt, 3},
        {-3.7, -3, std::nullopt, -3},
        {4, 4, 4, 4},
        {-1, -1, -1, -1},
        {-0.5, 0, std::nullopt, 0},
        // the edges of int: the whole part decides
        {2147483647.9, INT_MAX, std::nullopt, INT_MAX},
        {2147483648.0, std::nullopt, std::nullopt, INT_MAX},
        {-2147483648.9, INT_MIN, std::nullopt, INT_MIN},
        {-2147483649.0, std::nullopt, std::nullopt, INT_MIN},
    };
    // For 3.7 the three results are 3, no value and 3; for 1e30 they are no value, no value and
    // INT_MAX.
    for (const auto& c : cases) {
        EXPECT_EQ(pf::checkedCast<int>(c.value), c.checked) << c.value;
        EXPECT_EQ(pf::exactCast<int>(c.value), c.exact) << c.value;
        EXPECT_EQ(pf::saturatedCast<int>(c.value), c.saturated) << c.value;
    }
    EXPECT_EQ(pf::checkedCast<int>(1e30f), std::nullopt);
    EXPECT_EQ(pf::checkedCast<int>(3.7f), 3);
    EXPECT_EQ(pf::checkedCast<int>(2147483648.0f), std::nullopt);  // INT_MAX is not a float
    EXPECT_EQ(pf::checkedCast<int>(-2147483648.0f), INT_MIN);
}

TEST(NumberCastTest, SixtyFourBitAndUnsignedTargets) {
    // The lower limit, -2^63, is exactly a double and fits. 2^63 is one above INT64_MAX, which no
    // double can hold exactly, so the upper limit has to exclude it.
    EXPECT_EQ(pf::checkedCast<std::int64_t>(-9223372036854775808.0), INT64_MIN);
    EXPECT_EQ(pf::checkedCast<std::int64_t>(9223372036854775808.0), std::nullopt);
    EXPECT_EQ(pf::saturatedCast<std::int64_t>(1e19), INT64_MAX);
    EXPECT_EQ(pf::checkedCast<std::uint32_t>(4294967295.0), 4294967295u);
    EXPECT_EQ(pf::checkedCast<std::uint32_t>(4294967296.0), std::nullopt);
    EXPECT_EQ(pf::checkedCast<std::uint32_t>(-1.0), std::nullopt);
    // The fraction is cut off before the range counts, so -0.9 becomes 0 and fits.
    EXPECT_EQ(pf::checkedCast<std::uint32_t>(-0.9), 0u);
}

TEST(NumberCastTest, IntegersNarrowOnlyWhenTheyFit) {
    EXPECT_EQ(pf::checkedCast<int>(std::int64_t{INT_MAX}), INT_MAX);
    EXPECT_EQ(pf::checkedCast<int>(std::int64_t{INT_MAX} + 1), std::nullopt);
    EXPECT_EQ(pf::checkedCast<int>(std::uint64_t{UINT64_MAX}), std::nullopt);
    // A negative source must be refused and not wrap round to 255.
    EXPECT_EQ(pf::checkedCast<std::uint8_t>(-1), std::nullopt);
    EXPECT_EQ(pf::saturatedCast<int>(std::int64_t{-5'000'000'000}), INT_MIN);
    EXPECT_EQ(pf::saturatedCast<int>(std::uint64_t{UINT64_MAX}), INT_MAX);
}

TEST(NumberCastTest, DoublesToFloatOnlyWithinTheFloatRange) {
    EXPECT_EQ(pf::checkedCast<float>(1e30), 1e30f);
    EXPECT_EQ(pf::checkedCast<float>(-3.5), -3.5f);
    EXPECT_EQ(pf::checkedCast<float>(1e300), std::nullopt);
    EXPECT_EQ(pf::checkedCast<float>(-1e300), std::nullopt);
    // Float has an infinity and a NaN of its own, yet neither is passed through.
    EXPECT_EQ(pf::checkedCast<float>(kInf), std::nullopt);
    EXPECT_EQ(pf::checkedCast<float>(kNaN), std::nullopt);
}

}  // namespace
