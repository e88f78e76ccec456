// Expansion of the placeholders in shown texts: read-only counters, timers and script variables.
#include <bitset>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

#include "data/RunningGame.h"
#include "data/Variables.h"
#include "platform/services/WallClock.h"
#include "text/ShownTexts.h"
#include "text/TagString.h"

namespace {

constexpr std::string_view kTimerKey = "%TIMER_";

// Values may name variables, and a value that names itself (or a cycle of variables) would
// expand forever; past this many replacements the rest is left to the leftover rule.
constexpr int kMaxVariableReplacements = 256;

bool holdsPercent(std::string_view text) { return text.find('%') != std::string_view::npos; }

std::string decimal(std::int64_t value) {
    char buffer[24];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, written.ptr);
}

std::string twoDigits(std::int64_t value) {
    std::string digits = decimal(value);
    if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
    return digits;
}

// The gain rate as a percentage above 100, rounded as single-precision arithmetic does; rates
// beyond any sensible range saturate instead of overflowing the conversion.
std::int64_t moneyUpPercent(float rate) {
    const float percent = (rate + 0.001f) * 100.0f;
    constexpr float kLimit = 1e15f;
    if (std::isnan(percent)) return -100;
    if (percent >= kLimit) return static_cast<std::int64_t>(kLimit) - 100;
    if (percent <= -kLimit) return -static_cast<std::int64_t>(kLimit) - 100;
    return static_cast<std::int64_t>(percent) - 100;
}

std::int64_t saturatingDifference(std::int64_t a, std::int64_t b) {
    std::int64_t difference = 0;
    if (!__builtin_sub_overflow(a, b, &difference)) return difference;
    return b < 0 ? std::numeric_limits<std::int64_t>::max()
                 : std::numeric_limits<std::int64_t>::min();
}

// A paused countdown stands still at what was left when it was paused.
std::int64_t remainingSeconds(const STRUCT_TIMER& timer, std::int64_t now) {
    const std::int64_t reference = timer.pause_time != -1 ? timer.pause_time : now;
    return saturatingDifference(timer.start_time, reference);
}

// Whether the inner text of a placeholder is the tag followed by a time code: nothing, or a code
// that opens with "_" as every meaningful code does.
bool namesTag(std::string_view inner, const std::string& tag) {
    if (tag.empty() || !inner.starts_with(tag)) return false;
    return inner.size() == tag.size() || inner[tag.size()] == '_';
}

// The timer whose tag the inner text of a placeholder names exactly, so that "ab_m" belongs to
// "ab" even when "a" comes first, and "abc_m" to neither. Where tags themselves hold "_" ("a"
// and "a_b"), the longer tag wins. Timers without a tag take no placeholder.
const STRUCT_TIMER* timerNamedBy(std::string_view inner, const std::vector<STRUCT_TIMER>& timers) {
    const STRUCT_TIMER* named = nullptr;
    for (const STRUCT_TIMER& timer : timers) {
        if (!namesTag(inner, timer.tag)) continue;
        if (!named || timer.tag.size() > named->tag.size()) named = &timer;
    }
    return named;
}

// The replacement of one timer placeholder with the given inner text (tag and time code).
std::string timerText(const std::string& inner, const std::vector<STRUCT_TIMER>& timers,
                      std::int64_t now) {
    if (const STRUCT_TIMER* timer = timerNamedBy(inner, timers)) {
        return CF::getTimeFormat(remainingSeconds(*timer, now), inner.substr(timer->tag.size()));
    }
    // An unknown timer shows zero in the form its code asks for, read after the tag's "_".
    std::string code = "_";
    code += CF::getTagValue(inner, "_", "%");
    return CF::getTimeFormat(0, code);
}

// Where the "%" signs of a text stand, and which bytes follow them: variable names open with "%",
// so a name can only occur at one of these places, and only when its second byte is among the
// bytes that follow one. The second test rules out most names at once.
class PercentSigns {
public:
    explicit PercentSigns(std::string_view text) { update(text); }

    void update(std::string_view text) {
        at_.clear();
        followers_.reset();
        for (size_t at = text.find('%'); at != std::string_view::npos;
             at = text.find('%', at + 1)) {
            at_.push_back(at);
            if (at + 1 < text.size()) followers_.set(static_cast<unsigned char>(text[at + 1]));
        }
    }

    bool empty() const { return at_.empty(); }

    size_t find(std::string_view text, std::string_view name) const {
        if (name.size() > 1 && !followers_.test(static_cast<unsigned char>(name[1]))) {
            return std::string_view::npos;
        }
        for (const size_t at : at_) {
            if (text.size() - at < name.size()) break;
            // Names close with "%" too; comparing the last byte first skips most full compares.
            if (text[at + name.size() - 1] != name.back()) continue;
            if (text.compare(at, name.size(), name) == 0) return at;
        }
        return std::string_view::npos;
    }

private:
    std::vector<size_t> at_;
    std::bitset<256> followers_;
};

// Replaces the variables of the running game, in list order; a value that brings in a "%"
// starts the pass again from the first variable so that the variables it names are expanded
// too.
void expandVariables(std::string& text, const std::vector<STRUCT_VARIABLE>& variables) {
    PercentSigns percentSigns(text);
    int replacementsLeft = kMaxVariableReplacements;
    size_t index = 0;
    while (index < variables.size() && replacementsLeft > 0) {
        const STRUCT_VARIABLE& variable = variables[index];
        const std::string& name = variable.variable_name;
        bool broughtPercent = false;
        if (name.starts_with('%')) {  // the store keeps delimited names only; a save may not
            for (size_t at = percentSigns.find(text, name);
                 at != std::string::npos && replacementsLeft > 0;
                 at = percentSigns.find(text, name)) {
                text.replace(at, name.size(), variable.variable_value);
                --replacementsLeft;
                broughtPercent = broughtPercent || holdsPercent(variable.variable_value);
                percentSigns.update(text);
            }
        }
        if (percentSigns.empty()) return;
        index = broughtPercent ? 0 : index + 1;
    }
}

// Every pair of "%" with what stands between becomes the mark; a "%" without a partner goes.
void markLeftovers(std::string& text) {
    std::string marked;
    marked.reserve(text.size());
    size_t pos = 0;
    for (size_t open = text.find('%'); open != std::string::npos; open = text.find('%', pos)) {
        marked.append(text, pos, open - pos);
        const size_t close = text.find('%', open + 1);
        if (close == std::string::npos) {
            pos = open + 1;
            break;
        }
        marked += shownText::kUnresolvedPlaceholder;
        pos = close + 1;
    }
    marked.append(text, pos, std::string::npos);
    text = std::move(marked);
}

}  // namespace

void CF::conversionString(std::string& text) {
    conversionStringForReadOnly(text);
    conversionStringForTimer(text);
    if (!holdsPercent(text)) return;
    toLocalVariableFormat(text);
    expandVariables(text, runningGameOrNewGame().variables);
    markLeftovers(text);
}

void CF::conversionStringForReadOnly(std::string& text) {
    if (text.find("%SYSTEM_RO_") == std::string::npos) return;
    const STRUCT_CURRENT_GAME_SET& game = runningGameOrNewGame();
    const auto replaceCounter = [&text](const std::string& placeholder, std::int64_t value) {
        if (text.find(placeholder) != std::string::npos) {
            replaceStr(text, placeholder, decimal(value));
        }
    };
    replaceCounter("%SYSTEM_RO_ENDING_COUNT%", game.ending_count);
    replaceCounter("%SYSTEM_RO_RARE_MONEY%", game.rare_money);
    replaceCounter("%SYSTEM_RO_CONSUMED_RARE_MONEY%", game.consumed_rare_money);
    replaceCounter("%SYSTEM_RO_MONEY%", game.money);
    replaceCounter("%SYSTEM_RO_CONSUMED_MONEY%", game.consumed_money);
    replaceCounter("%SYSTEM_RO_MONEY_UP%", moneyUpPercent(game.money_up_rate));
}

// A placeholder runs from "%TIMER_" to the next "%", or to the end of the text when there is
// none. The replacements hold no "%", so one scan from left to right finds every placeholder.
void CF::conversionStringForTimer(std::string& text) {
    if (!holdsPercent(text)) return;
    const std::vector<STRUCT_TIMER>& timers = runningGameOrNewGame().timers;
    const std::int64_t now = pf::WallClock::now();
    for (size_t at = text.find(kTimerKey); at != std::string::npos; at = text.find(kTimerKey, at)) {
        const size_t innerStart = at + kTimerKey.size();
        const size_t close = text.find('%', innerStart);
        const size_t innerEnd = close == std::string::npos ? text.size() : close;
        const size_t end = close == std::string::npos ? text.size() : close + 1;
        const std::string replacement =
            timerText(text.substr(innerStart, innerEnd - innerStart), timers, now);
        text.replace(at, end - at, replacement);
        at += replacement.size();
    }
}

void CF::toLocalVariableFormat(std::string& text) {
    size_t pos = 0;
    while (true) {
        const size_t open = text.find("%%", pos);
        if (open == std::string::npos) return;
        const size_t close = text.find("%%", open + 2);
        if (close == std::string::npos) return;
        const size_t nameStart = open + 2;
        if (text.find('%', nameStart) < close) {
            pos = open + 1;
            continue;
        }
        text.erase(close, 1);
        text.erase(open, 1);
        pos = close - 1;  // the converted closing "%"
    }
}

// The hour and day parts do not wrap: "_h" and "_d" are the whole hours and days, padded to two
// digits, so no form ever hides part of the time left.
std::string CF::getTimeFormat(std::int64_t seconds, const std::string& code) {
    const std::int64_t s = seconds < 0 ? 0 : seconds;
    const std::int64_t minutes = s / 60;
    const std::int64_t hours = s / 3600;
    const std::int64_t days = s / 86400;
    if (code == "_S") return decimal(s);
    if (code == "_s") return twoDigits(s % 60);
    if (code == "_M") return decimal(minutes);
    if (code == "_m") return twoDigits(minutes % 60);
    if (code == "_H") return decimal(hours);
    if (code == "_h") return twoDigits(hours);
    if (code == "_D") return decimal(days);
    if (code == "_d") return twoDigits(days);
    return decimal(hours) + ":" + twoDigits(minutes % 60) + ":" + twoDigits(s % 60);
}
