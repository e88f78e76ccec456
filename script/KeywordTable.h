// The command keywords of script lines and the member function that carries out each one.
//
// A keyword is the "#", the command's name and an ASCII colon, matched byte for byte at the
// start of a line. Every keyword holds exactly one colon, its last byte, so no keyword begins
// another and a line names at most one: the text up to the line's first colon.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class Dungeon;

namespace script {

// The command families, one file of handlers each.
enum class Family {
    Inline,
    Jump,
    Task,
    Wait,
    Variable,
    Timer,
    EventProperty,
    Menu,
    Message,
    Telop,
    Choice,
    ConfirmAndJumpButton,
    Outside,
    Character,
    Battle,
    Map,
    MapInfo,
    Effect,
    Screen,
    Animation,
    Treasure,
    Picture,
    GridShaderMask,
    Screenshot,
    Sound,
    Inventory,
    Security,
    Achievement,
    Input,
    Quest,
    EndingMenu,
    NewGameAndTitle,
    Talk,
};

using Handler = void (Dungeon::*)(const std::string& line);

struct KeywordRow {
    std::string_view keyword;
    Family family;
    Handler handler;
};

// Every command keyword, in the order content authors find them documented.
const std::vector<KeywordRow>& keywordTable();
// The row whose keyword begins the line; null when none does.
const KeywordRow* findKeyword(std::string_view line);

}  // namespace script
