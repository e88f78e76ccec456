// Placeholders in shown texts and the script variables they read.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace CF {

// Shown texts carry placeholders between "%" signs: read-only counters ("%SYSTEM_RO_MONEY%"),
// timers ("%TIMER_" tag, time code, "%") and script variables ("%name%", "%%name%%"). They
// are expanded against the running game just before a text is used; whatever cannot be
// resolved becomes "＊＊＊" and a lone "%" is dropped, so no shown text holds a "%".

void conversionString(std::string& text);
void conversionStringForReadOnly(std::string& text);
void conversionStringForTimer(std::string& text);
// "%%name%%" -> "%name%" wherever the name holds no "%".
void toLocalVariableFormat(std::string& text);
// Seconds (negative counts as 0) in the form of a time code: "_S", "_M", "_H", "_D" the
// whole seconds, minutes, hours, days; "_s" and "_m" two digits within the minute and hour;
// "_h" and "_d" the whole hours and days in two digits; any other code "h:mm:ss".
std::string getTimeFormat(std::int64_t seconds, const std::string& code);

// Script variables.
// Names keep their delimiters: "%name%" belongs to one game and is saved with it,
// "%%name%%" is shared by all games, kept in the running game under "%name%" and written to
// the player database as soon as its value changes. Names not framed by "%" are ignored.

void setVariable(const std::string& name, const std::string& value, bool append = false);
// Sets each of the values in order, as setVariable(name, value) would.
void setVariables(const std::vector<std::pair<std::string, std::string>>& values);
// `write` false only fills the running game (loading, content defaults).
void setGlobalVariable(const std::string& name, const std::string& value, bool append,
                              bool write);
// With `add` the number is added to the current value; the result saturates at 32 bits.
void setVariableInt(const std::string& name, int number, bool add);
// The value with its placeholders expanded; "" for an unknown variable.
std::string getVariable(const std::string& name);
void setVariableErase(const std::string& name);
// Removes a variable listed as cross-game from the running game and deletes its saved row.
void setGlobalVariableErase(const std::string& name);

}  // namespace CF
