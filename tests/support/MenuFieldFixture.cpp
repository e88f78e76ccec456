/*
 * Sets up a field on which menu taps and window commands are tested while no script line is
 * interpreted. The constructor writes the map, sounds and party and hooks the dispatcher, so that
 * a line only lands in `dispatched`. `enter` then installs the content, reads the settings and
 * clears what the opening of the scene left behind. `waitInScript` and `runInScript` write the
 * scene's script state directly, so they need a field, either the entered one or one passed in.
 */
#include "tests/support/MenuFieldFixture.h"

#include <filesystem>

#include "data/GC.h"
#include "field/Dungeon.h"
#include "platform/audio/SoundEffects.h"
#include "tests/support/TestEnv.h"
#include "toolkit/Labels.h"

namespace testenv {

namespace {

constexpr float kIconY = 75;

// Reduces a path to its file name and swaps ".mp3" for ".ogg": "SYSTEM/sound/cancel.mp3" gives
// "cancel.ogg". Without a slash, npos + 1 wraps to 0 and the whole name is kept.
std::string oggName(std::string path) {
    path = path.substr(path.find_last_of('/') + 1);
    const size_t dot = path.rfind(".mp3");
    return dot == std::string::npos ? path : path.substr(0, dot) + ".ogg";
}

}  // namespace

const std::vector<std::string>& MenuFieldFixture::interfaceSounds() {
    static const std::vector<std::string> names = {"decision.ogg",  "cancel.ogg",     "map_open.ogg",
                                                   "menu_open.ogg", "menu_close.ogg", "backlog.ogg",
                                                   "roll.ogg",      "save_complete.ogg", "load_complete.ogg",
                                                   "game_start.ogg", "icon_move.ogg", "data_delete.ogg"};
    return names;
}

MenuFieldFixture::MenuFieldFixture() {
    writeMap("field.tmx", 10, 10, {filledLayer("bg", 10, 10, 1)});
    addMap({});
    const std::string sample = binaryDir() + "/package/SYSTEM/sound/decision.mp3";
    const std::string folder = content().packageDir() + "SYSTEM/sound/";
    std::filesystem::create_directories(folder);
    // Taken by value because the last four characters, ".ogg", are replaced; the same sample file
    // is copied under each name.
    for (std::string name : interfaceSounds()) {
        name.replace(name.size() - 4, 4, ".mp3");
        std::filesystem::copy_file(sample, folder + name, std::filesystem::copy_options::overwrite_existing);
    }
    STRUCT_CHARACTER_DATA leader;
    leader.no = 1;
    leader.max_hp = leader.current_hp = 40;
    game().characters = {leader};
    game().party_nos = {1};
    Dungeon::scriptHooks.runLine = [this](Dungeon&, const std::string& line) {
        dispatched.push_back(line);
        return true;
    };
}

Dungeon* MenuFieldFixture::enter() {
    // The settings come from the content database, which must be in place to be read.
    installContent();
    GC::initConfig();
    Dungeon* field = FieldFixture::enter();
    if (field) runPastStartDelay();
    // Cleared after the start delay, so that sounds and lines from the scene's opening do not
    // count in a test.
    pf::SoundEffects::instance().clearLog();
    dispatched.clear();
    return field;
}

void MenuFieldFixture::addWindowScript() {
    EventRow script;
    script.no = kWindowScript;
    script.lines = {"#窓", kWindowScriptNextLine, "#その次"};
    addEvent(script);
}

void MenuFieldFixture::waitInScript(int eventNo, Dungeon* on) {
    Dungeon* f = on ? on : field();
    // The player stands in as the current event, so the row needs no event object of its own here.
    f->currentEvent = f->player;
    f->currentEventNo = eventNo;
    f->currentLine = 0;
    f->isEventRunning = true;
}

void MenuFieldFixture::runInScript(void (Dungeon::*handler)(const std::string&), const std::string& line, Dungeon* on) {
    Dungeon* f = on ? on : field();
    waitInScript(kWindowScript, f);
    dispatched.clear();
    (f->*handler)(line);
}

std::vector<std::string> MenuFieldFixture::takePlayedSounds() {
    std::vector<std::string> played;
    for (const pf::SoundEffects::LogEntry& entry : pf::SoundEffects::instance().log()) {
        if (entry.event == pf::SoundEffects::Event::Played) played.push_back(oggName(entry.path));
    }
    pf::SoundEffects::instance().clearLog();
    return played;
}

bool MenuFieldFixture::tapSlot(int slot) { return driver().tap({CF::getMenuPositionX(slot), kIconY}); }

// A window's exit icon is tapped at the position of menu slot 1.
bool MenuFieldFixture::tapExitIcon() { return tapSlot(1); }

}  // namespace testenv
