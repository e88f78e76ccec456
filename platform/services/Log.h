// The engine log: every line goes to standard error and into a buffer that tests read.
#pragma once

#include <string>
#include <vector>

namespace pf {

class Log {
public:
    // printf-style formatting; one call is one line.
    static void write(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void line(const std::string& text);
    static const std::vector<std::string>& lines();
    static bool contains(const std::string& fragment);
    static void clear();
    // Tests silence standard error while still keeping the lines.
    static void setEcho(bool echo);
};

}  // namespace pf
