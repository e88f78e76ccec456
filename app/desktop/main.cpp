// Runs the game library on the sample content the way the phone's host does: loads the library,
// starts the audio kit, makes the drawing surface, launches the application and runs frames.
//
//   quenda [--frames N] [--tap F,X,Y]... [--save F,FILE]... [--headless] [--print-touches]
//          [--userdata DIR] [--field]
//
// With a display the frames show in a window (closing it ends the run); without one, or with
// --headless, they are drawn off-screen. --frames N stops after N frames (by default a window
// runs until it is closed, a headless run for 120 frames). --tap F,X,Y taps the design point
// (X, Y), y up, at the start of frame F, before its updates, through the play driver as a real
// touch; --save F,FILE writes frame F as a PNG (relative to the current folder). --print-touches
// prints every touch the scene is offered. --field starts a new game on the settings' first map
// instead of showing the splash. Frames count from 1; the summary at the end counts the frames
// that ran.
//
// Every value is checked: whole numbers and nothing else for frames, two finite numbers inside
// the 320 x 480 screen for a point, taps and captures no later than the last frame. A bad value,
// a missing one or an unknown option prints what is wrong and the usage, and exits with 2.
//
// The package folder is the one the build assembles next to this program; the game writes into
// userdata/ beside it, or into the folder --userdata names.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "app/LibraryEntry.h"
#include "data/DataBase.h"
#include "data/GC.h"
#include "data/GameState.h"
#include "field/Dungeon.h"
#include "platform/audio/AudioOutput.h"
#include "platform/core/Director.h"
#include "platform/core/PlayDriver.h"
#include "platform/core/Scene.h"
#include "platform/gl/HeadlessHost.h"
#include "platform/gl/WindowHost.h"
#include "platform/render/RenderTexture.h"
#include "platform/services/FileUtils.h"
#include "title/SimpleSaveWindow.h"
#include "title/SmartTitle.h"
#include "title/Splash.h"
#include "toolkit/AppPlatform.h"

namespace {

constexpr int kHeadlessFrames = 120;
constexpr int kUntilClosed = std::numeric_limits<int>::max();
const pf::Size kWindowSize(320, 480);

struct Options {
    int frames = -1;  // -1: the mode's default
    std::multimap<int, pf::Vec2> taps;
    std::multimap<int, std::string> saves;
    bool headless = false;
    bool printTouches = false;
    std::string userdata;
    bool field = false;
    bool help = false;
};

// The whole text as a number and nothing else: no sign or letters around it, in range, finite.
std::optional<int> wholeNumber(const std::string& text, int least) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < least) return std::nullopt;
    return value;
}

std::optional<float> finiteNumber(const std::string& text) {
    float value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::vector<std::string> commaSeparated(const std::string& text) {
    std::vector<std::string> pieces(1);
    for (char c : text) {
        if (c == ',') {
            pieces.emplace_back();
        } else {
            pieces.back() += c;
        }
    }
    return pieces;
}

// A frame to act on: frames count from 1.
std::optional<int> frameNumber(const std::string& text, const std::string& option, std::string& error) {
    const std::optional<int> frame = wholeNumber(text, 1);
    if (!frame) error = option + ": \"" + text + "\" is not a frame (frames count from 1)";
    return frame;
}

bool parseTap(const std::string& option, const std::string& value, Options& options, std::string& error) {
    const std::vector<std::string> pieces = commaSeparated(value);
    if (pieces.size() != 3) {
        error = option + " " + value + ": not F,X,Y";
        return false;
    }
    const std::optional<int> frame = frameNumber(pieces[0], option + " " + value, error);
    if (!frame) return false;
    const std::optional<float> x = finiteNumber(pieces[1]), y = finiteNumber(pieces[2]);
    if (!x || !y) {
        error = option + " " + value + ": the point is not two numbers";
        return false;
    }
    if (*x < 0 || *y < 0 || *x >= kWindowSize.width || *y >= kWindowSize.height) {
        error = option + " " + value + ": the point is off the 320 x 480 screen";
        return false;
    }
    options.taps.emplace(*frame, pf::Vec2(*x, *y));
    return true;
}

bool parseSave(const std::string& option, const std::string& value, Options& options, std::string& error) {
    const size_t comma = value.find(',');
    if (comma == std::string::npos || comma + 1 == value.size()) {
        error = option + " " + value + ": not F,FILE";
        return false;
    }
    const std::optional<int> frame = frameNumber(value.substr(0, comma), option + " " + value, error);
    if (!frame) return false;
    options.saves.emplace(*frame, value.substr(comma + 1));
    return true;
}

// Taps and captures after the last frame would never happen.
bool allWithinTheRun(const Options& options, std::string& error) {
    if (options.frames < 0) return true;
    const auto later = [&options](const auto& byFrame) {
        return !byFrame.empty() && byFrame.rbegin()->first > options.frames;
    };
    if (later(options.taps) || later(options.saves)) {
        error = "a tap or capture comes after the last frame, " + std::to_string(options.frames);
        return false;
    }
    return true;
}

// False with what is wrong in `error` for an unknown option, a missing value or a value that is
// not what its option takes.
bool parseOptions(int argc, char** argv, Options& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool takesValue = arg == "--frames" || arg == "--tap" || arg == "--save" || arg == "--userdata";
        if (takesValue && i + 1 >= argc) {
            error = arg + " needs a value";
            return false;
        }
        const std::string value = takesValue ? argv[++i] : "";
        if (arg == "--frames") {
            const std::optional<int> frames = wholeNumber(value, 0);
            if (!frames) {
                error = "--frames " + value + ": not a number of frames (0 or more)";
                return false;
            }
            options.frames = *frames;
        } else if (arg == "--tap") {
            if (!parseTap(arg, value, options, error)) return false;
        } else if (arg == "--save") {
            if (!parseSave(arg, value, options, error)) return false;
        } else if (arg == "--userdata") {
            if (value.empty()) {
                error = "--userdata needs a folder";
                return false;
            }
            options.userdata = value.back() == '/' ? value : value + '/';
        } else if (arg == "--help") {
            options.help = true;
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--print-touches") {
            options.printTouches = true;
        } else if (arg == "--field") {
            options.field = true;
        } else {
            error = "unknown option " + arg;
            return false;
        }
    }
    return allWithinTheRun(options, error);
}

std::string folderOfThisProgram() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe", error);
    return error ? std::filesystem::current_path().string() : self.parent_path().string();
}

bool splashIsShowing() {
    const pf::Scene* scene = pf::Director::instance().getRunningScene();
    if (!scene || pf::Director::instance().isTransitioning()) return false;
    for (const pf::Node* child : scene->getChildren())
        if (dynamic_cast<const Splash*>(child)) return true;
    return false;
}

std::vector<int> savedSlots() {
    std::vector<int> slots;
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    if (DataBase::openDb(&db) &&
        DataBase::runSql(db, &statement, "SELECT game_no FROM save.table_save ORDER BY game_no")) {
        while (sqlite3_step(statement) == SQLITE_ROW) slots.push_back(sqlite3_column_int(statement, 0));
    }
    DataBase::closeDb(db, &statement);
    return slots;
}

// What the running scene is, once any transition into it is over: "splash", "title", "field"
// (with the quick-save window when it is open) or "changing".
std::string runningScene() {
    const pf::Scene* scene = pf::Director::instance().getRunningScene();
    if (!scene || pf::Director::instance().isTransitioning()) return "changing";
    for (const pf::Node* child : scene->getChildren()) {
        if (dynamic_cast<const Splash*>(child)) return "splash";
        if (dynamic_cast<const SmartTitle*>(child)) return "title";
        if (!dynamic_cast<const Dungeon*>(child)) continue;
        for (const pf::Node* window : child->getChildren())
            if (dynamic_cast<const SimpleSaveWindow*>(window)) return "field with the quick-save window";
        return "field";
    }
    return "other";
}

void printWhatWasLoaded(const GameApp& app, int frames) {
    std::printf("quenda: %d frame(s), splash scene %s\n", frames, splashIsShowing() ? "showing" : "not showing");
    std::printf("scene: %s\n", runningScene().c_str());
    std::printf("running game: slot %d, map \"%s\"\n", app.currentGameSet.tmp_game_no, app.currentGameSet.map_name.c_str());
    std::printf("settings: app name \"%s\", first map \"%s\" at %g,%g, first character %d\n",
                GC::APP_NAME.c_str(), GC::FIRST_MAP_NAME.c_str(), GC::FIRST_MAP_POS.x, GC::FIRST_MAP_POS.y,
                GC::FIRST_CHARA_NO);
    std::printf("title looks: %zu\n", app.titleSets.size());
    const std::vector<int> slots = savedSlots();
    std::printf("save slots present: %zu", slots.size());
    for (size_t i = 0; i < slots.size(); ++i) std::printf("%s%d", i == 0 ? " (" : ", ", slots[i]);
    std::printf("%s\n", slots.empty() ? "" : ")");
}

// A new game with the settings' first character on their first map and tile, as the title starts
// one, entered at once in place of the splash.
void startOnTheFirstMap(GameApp& app) {
    STRUCT_CURRENT_GAME_SET& game = app.currentGameSet;
    game.reset();
    CF::setEntryParty(GC::FIRST_CHARA_NO);
    game.map_name = GC::FIRST_MAP_NAME;
    game.map_pos_x = GC::FIRST_MAP_POS.x;
    game.map_pos_y = GC::FIRST_MAP_POS.y;
    pf::Director::instance().replaceScene(Dungeon::createScene());
}

// Offered every touch before anything else, claiming none.
void printTouches() {
    pf::TouchListener* listener = pf::TouchListener::create();
    listener->onBegan = [](const pf::Touch& touch) {
        std::printf("touch began %d %g,%g\n", touch.getId(), touch.getLocation().x, touch.getLocation().y);
        std::fflush(stdout);
        return false;
    };
    pf::Director::instance().getEventDispatcher().addTouchListener(listener, -1000);
}

// The host of the frames: a window (with its sound device), or off-screen with the sound going to
// a null device on the virtual clock.
struct Host {
    std::unique_ptr<pf::WindowHost> window;
    std::unique_ptr<pf::HeadlessHost> headless;
    pf::NullAudioDevice silence{pf::AudioOutput::kRate};
};

bool makeHost(const Options& options, const pf::DrawingSurfaceAttributes& attributes, Host& host) {
    std::string error;
    const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    if (display && !options.headless) {
        host.window = pf::WindowHost::create("quenda", kWindowSize, attributes, error);
        if (host.window) {
            host.window->attach();
            return true;
        }
        std::fprintf(stderr, "quenda: no window (%s); drawing off-screen\n", error.c_str());
    }
    host.headless = pf::HeadlessHost::create(attributes, error);
    if (!host.headless) {
        std::fprintf(stderr, "quenda: cannot draw: %s\n", error.c_str());
        return false;
    }
    host.headless->attach();
    pf::AudioOutput::attach(&host.silence);
    return true;
}

// Runs the frames through the play driver: taps at the start of their frame, chosen frames
// captured once drawn, and in a window each frame shown and the window's events taken between
// frames.
int runFrames(const Options& options, Host& host) {
    pf::Director& director = pf::Director::instance();
    const int frames = options.frames >= 0 ? options.frames : (host.window ? kUntilClosed : kHeadlessFrames);
    pf::PlayDriver play;
    for (const auto& [frame, point] : options.taps) play.tapAt(frame, point);
    // A capture is asked for before its frame runs and written at that frame's end.
    const auto askForCaptures = [&options](int frame) {
        for (auto [it, end] = options.saves.equal_range(frame); it != end; ++it) {
            pf::captureScreenToPath(it->second, [](bool written, const std::string& path) {
                std::printf("%s %s\n", written ? "saved" : "could not save", path.c_str());
            });
        }
    };
    // The window's events (closing it ends the director) and the captures of the coming frame.
    const auto prepareNextFrame = [&] {
        if (host.window) host.window->handleEvents();
        if (play.frame() < frames) askForCaptures(play.frame() + 1);
    };
    bool shown = false;
    play.afterFrame = [&] {
        if (host.window) host.window->presentFrame();
        if (!shown) {
            std::printf("%s shown\n", host.window ? "window" : "off-screen frame");
            std::fflush(stdout);
            shown = true;
        }
        prepareNextFrame();
    };
    prepareNextFrame();
    play.runUntil([&director] { return director.hasEnded(); }, frames);
    return play.frame();
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    std::string error;
    const bool understood = parseOptions(argc, argv, options, error);
    if (!understood || options.help) {
        if (!understood) std::fprintf(stderr, "quenda: %s\n", error.c_str());
        std::fprintf(understood ? stdout : stderr, "usage: quenda [--frames N] [--tap F,X,Y]... [--save F,FILE]... [--headless] "
                             "[--print-touches] [--userdata DIR] [--field]\n");
        return understood ? 0 : 2;
    }
    const std::string root = folderOfThisProgram() + "/";
    pf::FileUtils& files = pf::FileUtils::instance();
    files.setResourceRoot(root);
    files.setWritablePath(options.userdata.empty() ? root + "userdata/" : options.userdata);
    files.createDirectory(files.getWritablePath());

    libraryEntryPoint(nullptr);
    GameApp* app = GameApp::getInstance();
    int hostActivity = 0;  // stands in for the activity object the host passes
    Java_org_quenda_app_GameActivity_initCricket(nullptr, nullptr, &hostActivity);
    // Kept to the end of the process: tearing the context down unloads the driver, and what it
    // keeps would then be reported as leaked.
    static Host& host = *new Host;
    if (!makeHost(options, app->drawingSurfaceAttributes(), host)) return 1;
    app->launch();
    if (options.field) startOnTheFirstMap(*app);
    if (host.window) host.window->setTitle(app->drawingSurfaceName());
    if (options.printTouches) printTouches();

    const int frames = runFrames(options, host);
    printWhatWasLoaded(*app, frames);
    return 0;
}
