// "#タイマー:": real-time timers of the running game. A timer is a wall-clock deadline and an
// order, the commands after the line's second "#", which the field's timer pass runs once the
// deadline has passed. Paused timers keep their deadline; resuming moves it by the pause.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "data/GameRecords.h"
#include "data/Variables.h"
#include "field/Dungeon.h"
#include "platform/services/Log.h"
#include "platform/services/WallClock.h"
#include "text/TagString.h"

namespace {

struct TimerLine {
    std::string mode;
    std::string tag;
    std::int64_t deadline = 0;
    std::string order;
};

// The commands after the line's second "#". A line without any is no order at all (rather
// than the line itself, which would arm the same timer again each time it fires), unless the
// timer registers itself again.
std::string readOrder(const std::string& line) {
    if (CF::getTagValue(line, "再登録:", "\n") == "する") return line;
    const size_t first = line.find('#');
    const size_t second = first == std::string::npos ? first : line.find('#', first + 1);
    return second == std::string::npos ? "" : line.substr(second);
}

TimerLine readTimerLine(const std::string& line, std::int64_t now) {
    TimerLine timer;
    timer.mode = CF::getTagValue(line, "#タイマー:", "\n");
    timer.tag = CF::getTagValue(line, "タグ:", "\n");
    std::string seconds = CF::getTagValue(line, "時間:", "\n");
    CF::conversionString(seconds);
    // Seconds stay within the int range, so the sum fits; -1 means "no deadline", so a deadline
    // far in the past is held at 0, which has run out all the same.
    timer.deadline = std::max<std::int64_t>(now + CF::toInt(seconds), 0);
    timer.order = readOrder(line);
    return timer;
}

void arm(STRUCT_TIMER& timer, const TimerLine& line) {
    timer.order_text = line.order;
    timer.start_time = line.deadline;
    timer.is_finished = false;
}

// The deadline moves by the time the timer has stood paused.
void addPausedTime(STRUCT_TIMER& timer, std::int64_t now) {
    if (timer.pause_time < 0) return;
    if (timer.start_time != -1) timer.start_time += now - timer.pause_time;
}

}  // namespace

void Dungeon::runEventTimer(const std::string& line) {
    const std::int64_t now = pf::WallClock::now();
    const TimerLine command = readTimerLine(line, now);
    std::vector<STRUCT_TIMER>& timers = gameSet().timers;
    const auto concerned = [&](const STRUCT_TIMER& timer) { return command.tag.empty() || timer.tag == command.tag; };
    if (command.mode == "登録") {
        const auto same = command.tag.empty() ? timers.end()
                                              : std::find_if(timers.begin(), timers.end(), concerned);
        if (same != timers.end()) {
            arm(*same, command);
        } else {
            STRUCT_TIMER timer;
            timer.tag = command.tag;
            arm(timer, command);
            timers.push_back(timer);
        }
    } else if (command.mode == "停止") {
        std::erase_if(timers, concerned);
    } else if (command.mode == "再開" || command.mode == "一時停止" || command.mode == "上書き") {
        for (STRUCT_TIMER& timer : timers) {
            if (!concerned(timer)) continue;
            if (command.mode == "上書き") {
                arm(timer, command);
                continue;
            }
            addPausedTime(timer, now);
            timer.pause_time = command.mode == "再開" ? -1 : now;
        }
    } else {
        pf::Log::write("#タイマー: unknown mode \"%s\"", command.mode.c_str());
    }
    feedBackEvent();
}
