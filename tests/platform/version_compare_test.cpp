#include <gtest/gtest.h>

#include <string>

#include "platform/services/VersionCompare.h"

namespace {

struct VersionCase {
    const char* a;
    const char* b;
    int expected;
};

TEST(VersionCompareTest, ComparesDottedPartsAndFallsBackToBytesForTextsWithoutANumber) {
    const VersionCase cases[] = {
        {"1.2.10", "1.2.9", 1},
        {"1.2", "1.2.0.0", 0},
        {"", "0", 0},
        {"   ", "0.0.0.0", 0},
        {"2", "10", -1},
        {"1.0.0.1", "1.0.0.0", 1},
        {"1.2.3.4.5", "1.2.3.4", 0},       // a fifth part is not read
        {"  3", "3", 0},                   // blanks before a part are skipped
        {"1. 2", "1.2", 0},
        {"1 .2", "1", 0},                  // the dot must follow the number at once
        {"1.x", "1", 0},                   // what does not read counts 0
        {"+2", "2", 0},
        {"-1", "0", -1},
        {"1.-1", "1", -1},
        {"99999999999", "2147483647", 0},  // beyond the int range: held at its limit
        {"-99999999999", "-2147483648", 0},
        {"abc", "abd", -1},                // no number: byte-wise
        {"b", "a", 1},
        {"1.0", "a", -1},                  // '1' sorts before 'a'
        {"-", "0", -1},                    // a sign alone is no number
        {"v2", "v2", 0},
    };
    for (const VersionCase& c : cases) {
        EXPECT_EQ(pf::compareVersions(c.a, c.b), c.expected) << '"' << c.a << "\" against \"" << c.b << '"';
        EXPECT_EQ(pf::compareVersions(c.b, c.a), -c.expected) << '"' << c.b << "\" against \"" << c.a << '"';
    }
}

TEST(VersionCompareTest, AnyTextIsSafeToRead) {
    EXPECT_EQ(pf::compareVersions(std::string(5000, '9'), "2147483647"), 0);
    EXPECT_EQ(pf::compareVersions(std::string("1\0" "5", 3), "1"), 0);
    EXPECT_EQ(pf::compareVersions("\xff\xfe", "\xff\xfe"), 0);
}

}  // namespace
