/*
 * Formats messages and passes them to standard error and a growing buffer. write builds its text
 * before taking the lock, then hands it to line, which alone adds to the buffer.
 */
#include "platform/services/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace pf {

namespace {

// Lines may come from worker threads (downloads, audio); the buffer is guarded.
struct LogState {
    std::mutex mutex;
    std::vector<std::string> lines;
    bool echo = true;
};

LogState& state() {
    static LogState logState;
    return logState;
}

std::string formatted(const char* format, va_list args) {
    // The measuring pass uses up the argument list it is given, so it works on a copy and leaves
    // args for the second pass.
    va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    // A formatting error and an empty result both give an empty text, which write still logs as a
    // line.
    if (length <= 0) return {};
    std::string text(static_cast<size_t>(length), '\0');
    // For "%d" with 42 the length is 2 and the size passed is 3, to make room for the terminator.
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}

}  // namespace

void Log::write(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = formatted(format, args);
    va_end(args);
    line(text);
}

void Log::line(const std::string& text) {
    LogState& log = state();
    std::lock_guard<std::mutex> lock(log.mutex);
    // Printing under the lock keeps both outputs in the same order.
    if (log.echo) std::fprintf(stderr, "%s\n", text.c_str());
    log.lines.push_back(text);
}

const std::vector<std::string>& Log::lines() { return state().lines; }

bool Log::contains(const std::string& fragment) {
    LogState& log = state();
    std::lock_guard<std::mutex> lock(log.mutex);
    for (const std::string& text : log.lines) {
        if (text.find(fragment) != std::string::npos) return true;
    }
    return false;
}

void Log::clear() {
    LogState& log = state();
    std::lock_guard<std::mutex> lock(log.mutex);
    log.lines.clear();
}

void Log::setEcho(bool echo) {
    LogState& log = state();
    std::lock_guard<std::mutex> lock(log.mutex);
    log.echo = echo;
}

}  // namespace pf
