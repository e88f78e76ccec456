// The runner for real: off-screen, and in a window of a virtual X display (Xvfb) where a frame
// read back from the window matches the off-screen one and an injected mouse press reaches the
// scene as a touch.
#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/graphics/Texture.h"
#include "platform/services/Log.h"
#include "tests/support/ContentFixture.h"
#include "tests/support/TestEnv.h"

namespace {

using namespace std::chrono_literals;

// A child process with its output in a file; empty display: none.
pid_t spawn(const std::vector<std::string>& args, const std::string& output, const std::string& display) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    if (display.empty()) {
        unsetenv("DISPLAY");
    } else {
        setenv("DISPLAY", display.c_str(), 1);
    }
    unsetenv("WAYLAND_DISPLAY");
    // Under the leak checker: the session bus library that SDL loads keeps a buffer for good.
    const std::string suppressions = "suppressions=" + testenv::sourceDir() + "/tests/app/desktop-runner.lsan";
    setenv("LSAN_OPTIONS", suppressions.c_str(), 1);
    const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 1);
    dup2(fd, 2);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

struct Ended {
    int status = -1;  // the exit status, or -1 when it did not end in time (it is then killed)
    long peakKilobytes = 0;  // the largest resident set the process reached
};

Ended waitForEnd(pid_t pid, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, WNOHANG, &usage) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            return {-1, usage.ru_maxrss};
        }
        std::this_thread::sleep_for(20ms);
    }
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss};
}

int waitFor(pid_t pid, std::chrono::seconds limit) { return waitForEnd(pid, limit).status; }

using Taps = std::vector<std::pair<int, std::string>>;  // frame, design point "X,Y"

// The runner's options for the taps up to that frame.
std::vector<std::string> tapOptions(const Taps& taps, int frames) {
    std::vector<std::string> options;
    for (const auto& [frame, point] : taps) {
        if (frame <= frames) options.insert(options.end(), {"--tap", std::to_string(frame) + "," + point});
    }
    return options;
}

// The README's main road: the title's cover, "NEW DATA", the save crystal, a save into slot 1 and
// back to the title.
const Taps kMainRoadTaps = {
    {210, "160,240"},  // the title's cover
    {280, "40,240"},   // NEW DATA in cell 1
    {430, "208,282"},  // the save crystal on tile (6, 4)
    {600, "168,151"},  // SAVE
    {620, "86,120"},   // yes
    {650, "288,75"},   // the title icon
    {670, "86,120"},   // yes
};

std::string readAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool waitForText(const std::string& path, const std::string& text, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (readAll(path).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

// ---- the options, checked before anything starts ----

TEST(RunnerOptions, EveryBadValueIsNamedWithTheUsageAndExitsWithTwo) {
    const std::string folder = testenv::makeTempDir("runner-options");
    struct Case {
        std::vector<std::string> args;
        std::string complaint;
    };
    const Case cases[] = {
        {{"--frames", "abc"}, "--frames abc: not a number of frames"},
        {{"--frames", "5x"}, "--frames 5x: not a number of frames"},
        {{"--frames", "-1"}, "--frames -1: not a number of frames"},
        {{"--frames", "99999999999"}, "--frames 99999999999: not a number of frames"},
        {{"--frames"}, "--frames needs a value"},
        {{"--tap", "1,2"}, "--tap 1,2: not F,X,Y"},
        {{"--tap", "a,10,10"}, "\"a\" is not a frame"},
        {{"--tap", "0,10,10"}, "\"0\" is not a frame"},
        {{"--tap", "1,10,1e99"}, "the point is not two numbers"},
        {{"--tap", "1,10,10px"}, "the point is not two numbers"},
        {{"--tap", "1,320,10"}, "the point is off the 320 x 480 screen"},
        {{"--tap", "1,-0.5,10"}, "the point is off the 320 x 480 screen"},
        {{"--tap", "1,10,480"}, "the point is off the 320 x 480 screen"},
        {{"--tap", "1,10,-1"}, "the point is off the 320 x 480 screen"},
        {{"--save", "12"}, "--save 12: not F,FILE"},
        {{"--save", "12,"}, "--save 12,: not F,FILE"},
        {{"--save", "twelve,shot.png"}, "\"twelve\" is not a frame"},
        {{"--frames", "100", "--save", "101,shot.png"}, "after the last frame, 100"},
        {{"--userdata", ""}, "--userdata needs a folder"},
        {{"--fast"}, "unknown option --fast"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        std::vector<std::string> command{testenv::binaryDir() + "/quenda"};
        command.insert(command.end(), c.args.begin(), c.args.end());
        const std::string output = folder + "options.log";
        EXPECT_EQ(waitFor(spawn(command, output, ""), 30s), 2);
        const std::string printed = readAll(output);
        EXPECT_NE(printed.find("quenda: "), std::string::npos) << printed;
        EXPECT_NE(printed.find(c.complaint), std::string::npos) << printed;
        EXPECT_NE(printed.find("usage: quenda"), std::string::npos) << printed;
    }
    std::filesystem::remove_all(folder);
}

// ---- off-screen runs of the runner alone ----

std::string runnerPath() { return testenv::binaryDir() + "/quenda"; }

// The runner ended while the splash's content check runs on its worker, at each of the first five
// frames, over a save: every run exits with 0 and (in the sanitizer build) without a report. The
// runs go ten at a time, each on its own copy of the save.
TEST(RunnerEnding, EndedDuringTheContentCheckItExitsCleanlyEveryTime) {
    const std::string folder = testenv::makeTempDir("runner-ending");
    // The field entry of a new game writes the working and the automatic slot.
    const int prepared = waitFor(spawn({runnerPath(), "--userdata", folder + "saved", "--headless", "--field",
                                        "--frames", "2"},
                                       folder + "saved.log", ""),
                                 60s);
    ASSERT_EQ(prepared, 0) << readAll(folder + "saved.log");
    constexpr int kRuns = 50;
    constexpr int kAtOnce = 10;
    for (int first = 0; first < kRuns; first += kAtOnce) {
        std::vector<pid_t> running;
        for (int run = first; run < first + kAtOnce; ++run) {
            const std::string userdata = folder + "run" + std::to_string(run);
            std::filesystem::copy(folder + "saved", userdata, std::filesystem::copy_options::recursive);
            running.push_back(spawn({runnerPath(), "--userdata", userdata, "--headless", "--frames",
                                     std::to_string(1 + run % 5)},
                                    userdata + ".log", ""));
        }
        for (int run = first; run < first + kAtOnce; ++run) {
            const int status = waitFor(running[size_t(run - first)], 120s);
            const std::string output = readAll(folder + "run" + std::to_string(run) + ".log");
            EXPECT_EQ(status, 0) << "run " << run << ":\n" << output;
            EXPECT_EQ(output.find("Sanitizer"), std::string::npos) << "run " << run << ":\n" << output;
            EXPECT_EQ(output.find("runtime error"), std::string::npos) << "run " << run << ":\n" << output;
        }
    }
    std::filesystem::remove_all(folder);
}

// A copy of the runner and its package in another folder checks its content against the copy's
// own folder "update" (whose version manifest the check keeps in the storage's "_temp") and
// reaches the title without network.
TEST(MovedPackage, ACopyOfTheRunnerAndItsPackageElsewhereReachesTheTitleOffline) {
    namespace fs = std::filesystem;
    const std::string folder = testenv::makeTempDir("moved-package");
    fs::copy(runnerPath(), folder + "quenda");
    fs::copy(testenv::binaryDir() + "/package", folder + "package", fs::copy_options::recursive);
    const std::string versionManifest = R"({"version": "1.0.0.0", "totalSize": "0 KB", "totalSizeF": "false", "copy": 1})";
    std::ofstream(folder + "package/update/version.manifest", std::ios::trunc) << versionManifest;

    const std::string output = folder + "moved.log";
    const int status = waitFor(spawn({folder + "quenda", "--userdata", folder + "userdata", "--headless", "--frames",
                                      "275"},
                                     output, ""),
                               60s);
    EXPECT_EQ(status, 0) << readAll(output);
    EXPECT_NE(readAll(output).find("scene: title\n"), std::string::npos) << readAll(output);
    EXPECT_EQ(readAll(folder + "userdata/assetsEx/_temp/version.manifest"), versionManifest) << "the copy's own";
    fs::remove_all(folder);
}

// The lines of the runner's output that are not its own: the game's log, where every line
// reports something that went wrong (a file not found, a command refused, a script cut short).
// The leak checker of the sanitizer build ends the output with its list of suppressed leaks (the
// software renderer's), framed by lines of dashes; it is not the game's either.
std::vector<std::string> gameLogLines(const std::string& output) {
    static const char* const runnerLines[] = {"main: library loaded", "off-screen frame shown", "saved ", "quenda: ",
                                              "scene: ", "running game: ", "settings: ", "title looks: ",
                                              "save slots present: "};
    size_t end = output.size();
    if (const size_t suppressions = output.find("\nSuppressions used:\n"); suppressions != std::string::npos) {
        const size_t dashes = output.rfind('\n', suppressions - 1);
        end = dashes == std::string::npos ? 0 : dashes + 1;
    }
    std::vector<std::string> logged;
    std::istringstream lines(output.substr(0, end));
    for (std::string line; std::getline(lines, line);) {
        bool isRunners = line.empty();
        for (const char* start : runnerLines) isRunners = isRunners || line.rfind(start, 0) == 0;
        if (!isRunners) logged.push_back(line);
    }
    return logged;
}

// The design point "X,Y" of the middle of map tile (x, y) while its screen area of 10 x 10 tiles
// is shown; y counts down from the map's top row, the point's Y up from the screen's bottom.
std::string onTile(int x, int y) {
    return std::to_string(16 + 32 * (x % 10)) + "," + std::to_string(410 - 32 * (y % 10));
}

class DesktopRunner : public ::testing::Test {
protected:
    void SetUp() override {
        folder = testenv::makeTempDir("desktop-runner");
        startXvfb();
        ASSERT_FALSE(display.empty()) << "Xvfb did not start: " << readAll(folder + "xvfb.log");
    }

    // Xvfb picks a free display itself and writes its number into a pipe once it is ready.
    void startXvfb() {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        xvfb = fork();
        if (xvfb == 0) {
            close(ready[0]);
            const int log = ::open((folder + "xvfb.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(log, 2);
            const std::string fd = std::to_string(ready[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x960x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        std::string number;
        pollfd waiting{ready[0], POLLIN, 0};
        char c = 0;
        while (poll(&waiting, 1, 20000) > 0 && read(ready[0], &c, 1) == 1 && c != '\n') number += c;
        close(ready[0]);
        if (!number.empty()) display = ":" + number;
    }
    void TearDown() override {
        if (xvfb > 0) {
            kill(xvfb, SIGTERM);
            waitFor(xvfb, 10s);
        }
        std::filesystem::remove_all(folder);
    }

    // Runs the runner to its end; its output.
    std::string run(const std::vector<std::string>& args, const std::string& onDisplay,
                    std::chrono::seconds limit = 60s) {
        std::vector<std::string> command{testenv::binaryDir() + "/quenda", "--userdata", folder + "userdata"};
        command.insert(command.end(), args.begin(), args.end());
        const std::string output = folder + "runner.log";
        const int status = waitFor(spawn(command, output, onDisplay), limit);
        EXPECT_EQ(status, 0) << readAll(output);
        return readAll(output);
    }

    // A run of a new user folder, headless, with the taps up to the last frame and more options;
    // its output.
    std::string runUpTo(int frames, const Taps& taps, const std::vector<std::string>& more = {},
                        std::chrono::seconds limit = 60s) {
        std::filesystem::remove_all(folder + "userdata");
        std::vector<std::string> args = {"--headless", "--frames", std::to_string(frames)};
        const std::vector<std::string> tapped = tapOptions(taps, frames);
        args.insert(args.end(), tapped.begin(), tapped.end());
        args.insert(args.end(), more.begin(), more.end());
        return run(args, "", limit);
    }

    // A frame the runner saved under that name in the test's folder; null (quietly) when none.
    pf::Texture* savedFrame(const std::string& name) const {
        pf::Log::setEcho(false);
        pf::Texture* frame = pf::Texture::createFromFile(folder + name);
        pf::Log::setEcho(true);
        return frame;
    }

    // One step of the sample tour: the run of the tour's taps cut off at its end, with frames saved
    // on the way; what the runner prints then, and no line of the game's log.
    struct TourStep {
        int end;
        std::vector<std::pair<int, std::string>> frames;  // saved on the way, by frame and name
        const char* scene;
        const char* game;
        const char* slots;
    };
    void playTourStep(const Taps& taps, const TourStep& step) {
        SCOPED_TRACE(step.end);
        std::vector<std::string> saves;
        for (const auto& [frame, name] : step.frames) {
            saves.insert(saves.end(), {"--save", std::to_string(frame) + "," + folder + name});
        }
        const std::string output = runUpTo(step.end, taps, saves, 300s);
        EXPECT_NE(output.find(std::string("scene: ") + step.scene + "\n"), std::string::npos) << output;
        EXPECT_NE(output.find(std::string("running game: ") + step.game), std::string::npos) << output;
        EXPECT_NE(output.find(std::string("save slots present: ") + step.slots + "\n"), std::string::npos) << output;
        EXPECT_EQ(gameLogLines(output), std::vector<std::string>{}) << output;
        for (const auto& saved : step.frames) EXPECT_NE(savedFrame(saved.second), nullptr) << saved.second;
    }

    pf::ScopedAutoreleasePool pool;
    std::string folder;
    std::string display;
    pid_t xvfb = -1;
};

// The splash: a ring and a bar on white. Points in the ring's hole, on the ring, on the bar and
// in the background, rows from the top.
TEST_F(DesktopRunner, WindowFrameMatchesTheOffscreenOne) {
    const std::string offscreen = run({"--headless", "--frames", "12", "--save", "10," + folder + "off.png"}, "");
    EXPECT_NE(offscreen.find("off-screen frame shown"), std::string::npos) << offscreen;
    const std::string windowed = run({"--frames", "12", "--save", "10," + folder + "win.png"}, display);
    ASSERT_NE(windowed.find("window shown"), std::string::npos) << windowed;

    pf::Texture* off = savedFrame("off.png");
    pf::Texture* win = savedFrame("win.png");
    ASSERT_NE(off, nullptr);
    ASSERT_NE(win, nullptr);
    ASSERT_EQ(win->getPixelsWide(), 320);
    ASSERT_EQ(win->getPixelsHigh(), 480);
    const int points[][2] = {{160, 220}, {205, 220}, {160, 324}, {20, 20}, {300, 460}};
    for (const auto& p : points) {
        const pf::Color4B a = off->pixelAt(p[0], p[1]), b = win->pixelAt(p[0], p[1]);
        EXPECT_EQ(a, b) << p[0] << "," << p[1];
    }
    EXPECT_EQ(off->pixelAt(160, 220), pf::Color4B(255, 255, 255, 255));
    EXPECT_EQ(off->pixelAt(205, 220), pf::Color4B(58, 84, 128, 255));
}

// The sample map from a new game: the player in the middle of the field, the bands' frame lines,
// and the save of the entry in the working and the automatic slot.
TEST_F(DesktopRunner, TheFieldOptionStartsANewGameOnTheFirstMap) {
    const std::string output = run({"--headless", "--field", "--frames", "130", "--save", "125," + folder + "field.png"}, "");
    EXPECT_NE(output.find("splash scene not showing"), std::string::npos) << output;
    EXPECT_NE(output.find("save slots present: 2 (-1, 0)"), std::string::npos) << output;

    pf::Texture* frame = savedFrame("field.png");
    ASSERT_NE(frame, nullptr);
    const pf::Color4B line(235, 231, 215, 255);
    EXPECT_EQ(frame->pixelAt(160, 57), line);   // the name band's, 2 above its bottom
    EXPECT_EQ(frame->pixelAt(160, 383), line);  // the menu band's, 2 below its top
    EXPECT_NE(frame->pixelAt(144, 230), pf::Color4B(0, 0, 0, 255));  // the player on tile (4, 5)
}

// The main road without network: the package's own folder of remote manifests is up to date, so
// the check passes and the splash fades to the title.
TEST_F(DesktopRunner, TheSplashPassesTheContentCheckOfflineAndLeavesForTheTitle) {
    const std::string early = run({"--headless", "--frames", "30"}, "");
    EXPECT_NE(early.find("splash scene showing"), std::string::npos) << early;
    const std::string output = run({"--headless", "--frames", "200"}, "");
    EXPECT_NE(output.find("splash scene not showing"), std::string::npos) << output;
    EXPECT_TRUE(std::filesystem::exists(folder + "userdata/FIRST_UPDATED"));
}

// Without a sound device (a driver that does not exist, or ALSA with a device it does not know)
// the window says so once, the sound library's own complaints stay unprinted, and the game runs on.
TEST_F(DesktopRunner, AWindowWithoutASoundDeviceRunsSilently) {
    const struct {
        const char* driver;
        const char* device;  // null: none named
    } cases[] = {{"no-such-driver", nullptr}, {"alsa", "no_such_pcm"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.driver);
        setenv("SDL_AUDIODRIVER", c.driver, 1);
        if (c.device) setenv("AUDIODEV", c.device, 1);
        const std::string output = run({"--frames", "30"}, display);
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("AUDIODEV");
        EXPECT_NE(output.find("window shown"), std::string::npos) << output;
        const size_t said = output.find("no sound device (");
        ASSERT_NE(said, std::string::npos) << output;
        EXPECT_EQ(output.find("no sound device (", said + 1), std::string::npos) << output;
        EXPECT_EQ(output.find("ALSA lib"), std::string::npos) << output;
        EXPECT_NE(output.find("quenda: 30 frame(s)"), std::string::npos) << output;
    }
}

// A tap on the elder walks the player to him and opens his message; once it is typed, a tap
// closes it and the map name comes back. Every picture and sound of the way is in the package.
TEST_F(DesktopRunner, TheElderSpeaksAndFallsSilentWithEveryFileOfTheWayInThePackage) {
    const std::string output = run({"--headless", "--field", "--frames", "320", "--tap", "130,176,346", "--save",
                                    "250," + folder + "open.png", "--tap", "260,160,240", "--save",
                                    "315," + folder + "closed.png"},
                                   "");
    EXPECT_EQ(output.find("cannot play"), std::string::npos) << output;
    EXPECT_EQ(output.find("missing file"), std::string::npos) << output;

    pf::Texture* open = savedFrame("open.png");
    pf::Texture* closed = savedFrame("closed.png");
    ASSERT_NE(open, nullptr);
    ASSERT_NE(closed, nullptr);
    const pf::Color4B line(235, 231, 215, 255);
    EXPECT_EQ(open->pixelAt(160, 87), line);    // the message window's frame, below the name band
    EXPECT_NE(closed->pixelAt(160, 87), line);  // the map again
    EXPECT_EQ(closed->pixelAt(160, 57), line);  // the name band's line
}

// The main road by scripted taps: the splash, the title (its cover tapped away), a new game from
// "NEW DATA", the sample village, the save crystal beside the start opening the quick-save window,
// a save into slot 1, and back to the title, whose icons now show that game. Each step is a run of
// the same taps cut off at that step's frame, read back from the scene and the player database.
TEST_F(DesktopRunner, TheMainRoadGoesFromTheSplashToASaveAndBackToTheTitle) {
    const Taps& taps = kMainRoadTaps;
    struct Step {
        int frames;
        const char* scene;
        const char* game;
        const char* slots;
    };
    const Step steps[] = {
        {30, "splash", "slot 0, map \"\"", "0"},
        {275, "title", "slot 0, map \"\"", "0"},
        {420, "field", "slot 1, map \"village\"", "2 (-1, 0)"},
        {600, "field with the quick-save window", "slot 1, map \"village\"", "2 (-1, 0)"},
        {640, "field with the quick-save window", "slot 1, map \"village\"", "3 (-1, 0, 1)"},
        {900, "title", "slot 0, map \"\"", "2 (-1, 1)"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.frames);
        const std::string output = runUpTo(step.frames, taps);
        EXPECT_NE(output.find(std::string("scene: ") + step.scene + "\n"), std::string::npos) << output;
        EXPECT_NE(output.find(std::string("running game: ") + step.game), std::string::npos) << output;
        EXPECT_NE(output.find(std::string("save slots present: ") + step.slots + "\n"), std::string::npos) << output;
        EXPECT_EQ(output.find("missing file"), std::string::npos) << output;
    }
}

// The sample game played through by taps from a new game: the hunter's quest in the village,
// the north gate, the forest's first arrival with its telop, the hermit, the spring, the angler
// and the fishing button he adds, the bandit's battle won and his chest, the forest spirit, the
// letter on the stump, the woodcutter, the forest crystal's overwrite save into the game's own
// slot, the way back by the forest's south edge, the hunter's reward, the menu screen his
// quest put into the menu bar, the merchant who fills the rest of the bar, and the north gate
// once more to the forest's later arrival, which brings back the bandit's chest instead of the telop.
// Tile (x, y) of the screen area (ax, ay) is tapped at (16 + 32 (x - 10 ax),
// 410 - 32 (y - 10 ay)); taps that only move a message on land on a tree or a wall, so that
// one too many walks nobody anywhere. Each step is a run of the same taps cut off at its frame.
TEST_F(DesktopRunner, TheSampleTourPlaysBothMapsFromANewGameToTheHuntersReward) {
    const std::string village = "48,346", forestWest = "16,240", forestEast = "304,240", forestSouth = "304,314";
    Taps taps = {
        {210, "160,240"}, {280, "40,240"},  // the title's cover, NEW DATA
        {440, "304,186"},                    // the road's east end of the first area: the next area
        {600, "112,346"},                    // the hunter
        {660, village}, {720, village}, {780, village}, {840, village}, {900, village},
        {960, "144,410"},                     // the north gate
        {1200, forestSouth},                  // the telop
        {1400, "48,410"}, {1480, "16,250"},  // up the path and west
        {1580, "176,154"},                    // the hermit
        {1720, forestWest}, {1800, forestWest}, {1880, forestWest}, {1960, forestWest}, {2040, forestWest},
        {2120, forestWest},
        {2200, "176,250"}, {2300, forestWest}, {2380, forestWest}, {2460, forestWest},  // the spring
        {2540, "176,186"}, {2640, forestWest}, {2720, forestWest},                       // the angler
        {2860, "160,75"}, {2960, forestWest}, {3040, forestWest},  // fishing from menu-bar slot 3
        {3140, "304,282"}, {3240, "16,314"},                       // east again, the bandit
        {3340, forestEast},                                         // his challenge; the battle
        {3640, forestEast}, {3700, "240,186"},                      // his chest
        {3840, forestEast}, {3900, forestEast},
        {3960, "176,250"}, {4060, forestEast}, {4140, forestEast}, {4220, forestEast}, {4300, forestEast},  // the spirit
        {4380, "112,154"}, {4480, forestEast}, {4560, forestEast}, {4640, forestEast}, {4720, forestEast},  // the letter
        {4860, "176,346"}, {4960, forestEast}, {5040, forestEast},  // the woodcutter
        {5120, "48,122"}, {5220, "80,314"}, {5360, "86,120"},        // down to the crystal, yes
        {5460, forestSouth}, {5540, "16,282"},                        // the south edge
        {5700, "112,346"},                                             // the hunter's reward
        {5780, village}, {5840, village}, {5900, village}, {5960, village}, {6020, village}, {6080, village},
        {6220, "224,75"},                    // the menu screen in slot 4
        {6320, "224,75"}, {6400, "48,154"},  // closed; the merchant fills the menu bar
    };
    Taps merchantsTaps;  // his messages, gifts and the security gauge
    for (int frame = 6480; frame < 7400; frame += 70) merchantsTaps.emplace_back(frame, village);
    taps.insert(taps.end(), merchantsTaps.begin(), merchantsTaps.end());
    taps.emplace_back(7480, "144,410");  // the north gate again: the forest's later arrival
    const TourStep steps[] = {
        {3390, {{1390, "tour_forest.png"}, {3390, "tour_battle.png"}}, "field", "slot 1, map \"forest\"", "2 (-1, 0)"},
        {5400, {}, "field", "slot 1, map \"forest\"", "3 (-1, 0, 1)"},
        {7450, {{6290, "tour_menu.png"}, {7450, "tour_merchant.png"}}, "field", "slot 1, map \"village\"",
         "3 (-1, 0, 1)"},
        {7800, {{7790, "tour_later.png"}}, "field", "slot 1, map \"forest\"", "3 (-1, 0, 1)"},
    };
    for (const TourStep& step : steps) playTourStep(taps, step);
    // The working slot after the last step: the story's flags, the quest handed in, the victory
    // known to every game, and the bandit's revival waiting on its timer.
    const std::string playerDb = folder + "userdata/.data/save";
    using Rows = std::vector<std::string>;
    EXPECT_EQ(testenv::ContentFixture::queryRows(
                  playerDb, "SELECT flag_name FROM table_flag WHERE game_no = 0 AND flag_value = '1' ORDER BY flag_name"),
              (Rows{"商人", "森林", "森林宝箱", "猎人任务", "猎人报酬", "盗贼"}));
    EXPECT_EQ(testenv::ContentFixture::queryRows(playerDb, "SELECT no, status FROM table_quest WHERE game_no = 0"),
              Rows{"5|2"});
    EXPECT_EQ(testenv::ContentFixture::queryRows(playerDb, "SELECT * FROM table_global_flag"), Rows{"森林盗贼|1"});
    EXPECT_EQ(testenv::ContentFixture::queryRows(playerDb, "SELECT is_get FROM table_achievement WHERE no = 5"),
              Rows{"0"}) << "the spirit's joke taken back";
    EXPECT_EQ(testenv::ContentFixture::queryRows(playerDb, "SELECT order_text FROM table_timer WHERE game_no = 0"),
              Rows{"#敵復活:"});
}

// The tour of the village square from a new game, each in turn: the elder, the storyteller's
// telop and his story chosen, the chest, the bell ringer, the child who leads the player to the
// elder and back, the gem stepped on, the musician, the guard's question answered yes, the
// traveller's talk with the name she is offered (given up by its jump button) and her talk window
// closed, and the save crystal's save screen saving into the game's slot. Taps that only move a
// message on land inside the elder's house, where nobody can walk.
TEST_F(DesktopRunner, TheSampleTourMeetsEveryoneOnTheVillageSquare) {
    const std::string next = onTile(9, 1), firstChoice = "160,160", closeButton = "32,73";
    Taps taps = {
        {210, "160,240"}, {280, "40,240"},                                    // the title's cover, NEW DATA
        {440, onTile(5, 2)}, {540, next}, {600, next},                         // the elder
        {700, onTile(1, 6)}, {800, next}, {860, next}, {940, next},            // the storyteller's telop
        {1240, next}, {1300, firstChoice}, {1380, next}, {1450, next}, {1520, next},  // and his story
        {1600, onTile(2, 6)}, {1720, next}, {1780, next},                      // the chest
        {1840, onTile(5, 7)}, {1940, next}, {2000, next},                      // the bell ringer
        {2090, onTile(8, 6)}, {2190, next}, {2250, next}, {2310, next}, {2370, next},  // the child
        {2500, onTile(7, 8)}, {2620, next}, {2680, next},                      // the gem
        {2760, onTile(8, 8)}, {2860, next}, {2920, next},                      // the musician
        {3000, onTile(8, 9)}, {3100, "86,120"}, {3180, next}, {3240, next},    // the guard, yes
        {3300, onTile(3, 8)},                                                  // the traveller
    };
    for (int frame = 3400; frame <= 3640; frame += 60) taps.emplace_back(frame, next);
    const Taps traveller = {
        {3700, firstChoice}, {3760, "30,460"},  // a name for her; given up
        {3840, next}, {3900, next}, {3960, closeButton},
        {4050, onTile(6, 4)}, {4220, "168,151"}, {4240, "86,120"}, {4300, closeButton},  // the crystal: SAVE, yes
    };
    taps.insert(taps.end(), traveller.begin(), traveller.end());
    const TourStep steps[] = {
        {4150, {{920, "square_telop.png"}, {2210, "square_child.png"}, {3640, "square_talk.png"}},
         "field with the quick-save window", "slot 1, map \"village\"", "2 (-1, 0)"},
        {4400, {}, "field", "slot 1, map \"village\"", "3 (-1, 0, 1)"},
    };
    for (const TourStep& step : steps) playTourStep(taps, step);
    EXPECT_EQ(testenv::ContentFixture::queryRows(folder + "userdata/.data/save",
                                                 "SELECT flag_name FROM table_flag WHERE game_no = 1 AND "
                                                 "flag_value = '1' ORDER BY flag_name"),
              (std::vector<std::string>{"宝石", "宝箱"}));
}

// The tour of the village's south row from a new game: the fan who asks for a review and shows
// the banner, the notice board's reminder and web page, the photographer's picture and share, the
// herbalist's quest and achievement, and the gate back to the title, which keeps the achievement.
// Taps that only move a message on land on the hedge west of the path; one too many walks the
// player beside it.
TEST_F(DesktopRunner, TheSampleTourMeetsTheVillagesSouthRowAndLeavesByTheGate) {
    const std::string next = onTile(0, 12);
    Taps taps = {
        {210, "160,240"}, {280, "40,240"},  // the title's cover, NEW DATA
        {440, onTile(4, 9)},                 // the square's south edge: the next area
        {600, onTile(3, 17)},                // the fan
        {960, onTile(5, 17)},                // the notice board
        {1300, onTile(7, 17)},               // the photographer
        {1720, onTile(9, 17)},               // the herbalist
        {2150, onTile(3, 19)},               // the gate
    };
    for (const auto& [from, to] : {std::pair{700, 880}, {1060, 1180}, {1420, 1660}, {1840, 2080}, {2270, 2330}}) {
        for (int frame = from; frame <= to; frame += 60) taps.emplace_back(frame, next);
    }
    const TourStep steps[] = {
        {2100, {{1390, "south_picture.png"}, {1780, "south_quest.png"}}, "field", "slot 1, map \"village\"",
         "2 (-1, 0)"},
        {2600, {}, "title", "slot 0, map \"\"", "1 (-1)"},
    };
    for (const TourStep& step : steps) playTourStep(taps, step);
    EXPECT_EQ(testenv::ContentFixture::queryRows(folder + "userdata/.data/save",
                                                 "SELECT no FROM table_achievement WHERE is_get = 1"),
              std::vector<std::string>{"2"});
}

// The tour of the road east of the square from a new game: the lamplighter's night with its
// masks and fireflies, the easel's butterflies and painting, and the fairy's magic with its
// effects, the look at the house further east and the zoom back. Taps that only move a message
// on land on the hunter's house; one too many walks the player beside it.
TEST_F(DesktopRunner, TheSampleTourMeetsTheRoadEastOfTheSquare) {
    const std::string next = onTile(11, 2);
    Taps taps = {
        {210, "160,240"}, {280, "40,240"},  // the title's cover, NEW DATA
        {440, onTile(9, 7)},                 // the road's east end of the first area: the next area
        {600, onTile(12, 6)},                // the lamplighter
        {1100, onTile(18, 3)},               // the easel
        {1760, onTile(17, 9)},               // the fairy
    };
    for (const auto& [from, to] : {std::pair{700, 1000}, {1200, 1680}, {1860, 2160}}) {
        for (int frame = from; frame <= to; frame += 60) taps.emplace_back(frame, next);
    }
    const TourStep step = {2250, {{650, "east_night.png"}, {1300, "east_painting.png"}, {2050, "east_house.png"}},
                           "field", "slot 1, map \"village\"", "2 (-1, 0)"};
    playTourStep(taps, step);
    pf::Texture* night = savedFrame("east_night.png");
    ASSERT_NE(night, nullptr);
    const pf::Color4B dusk = night->pixelAt(300, 240);  // the field far from the lamp, under the mask
    EXPECT_LT(dusk.r + dusk.g, 60) << int(dusk.r) << "," << int(dusk.g) << "," << int(dusk.b);
}

// The tour of the pier at the village's east end from a new game: the ferryman's gifts and warp
// point, the pier sign, the tailor's clothes and the equipment screen he opens, and the stone
// circle that carries the player back to the west end of the road. Taps that only move a message
// on land inside the tailor's house, where nobody can walk.
TEST_F(DesktopRunner, TheSampleTourMeetsThePierAndTakesTheStoneCircleBack) {
    const std::string next = onTile(24, 3);
    Taps taps = {
        {210, "160,240"}, {280, "40,240"},    // the title's cover, NEW DATA
        {440, onTile(9, 7)}, {600, onTile(19, 7)},  // east twice: the pier's area
        {800, onTile(24, 8)},                  // the ferryman
        {1300, onTile(26, 8)},                 // the pier sign
        {1560, onTile(25, 6)},                 // the tailor
        {1800, "32,73"},                       // his equipment screen closed
        {2060, onTile(29, 7)},                 // the stone circle
    };
    for (const auto& [from, to] : {std::pair{900, 1200}, {1400, 1460}, {1660, 1720}, {1900, 1960}}) {
        for (int frame = from; frame <= to; frame += 60) taps.emplace_back(frame, next);
    }
    const TourStep steps[] = {
        {1780, {{1450, "pier_sign.png"}}, "field", "slot 1, map \"village\"", "2 (-1, 0)"},
        {2400, {{2150, "pier_circle.png"}}, "field", "slot 1, map \"village\"", "2 (-1, 0)"},
    };
    for (const TourStep& step : steps) playTourStep(taps, step);
    const std::string playerDb = folder + "userdata/.data/save";
    EXPECT_EQ(testenv::ContentFixture::queryRows(
                  playerDb, "SELECT flag_name FROM table_flag WHERE game_no = 0 AND flag_value = '1' ORDER BY flag_name"),
              (std::vector<std::string>{"渡口", "衣装解放"}));
    EXPECT_EQ(testenv::ContentFixture::queryRows(playerDb, "SELECT map_pos_x, map_pos_y FROM table_save WHERE game_no = 0"),
              std::vector<std::string>{"1|7"}) << "back at the road's west end";
}

// The tour of the village's south-east from a new game: the capsule keeper's gift and the gacha
// screen she opens, the chronicler and the achievement screen, the brook's water over quieter
// music, and the quest clerk's two quests with the quest screen. Each screen is closed by its
// close button; taps that only move a message on land on the fence north of the row.
TEST_F(DesktopRunner, TheSampleTourMeetsTheVillagesSouthEastAndTheScreensItOpens) {
    const std::string next = onTile(18, 11), closeButton = "32,73";
    Taps taps = {
        {210, "160,240"}, {280, "40,240"},          // the title's cover, NEW DATA
        {440, onTile(4, 9)}, {600, onTile(9, 15)},  // south, then east: the south-east area
        {800, onTile(15, 17)}, {920, next}, {1020, closeButton},    // the capsule keeper, her gacha
        {1150, onTile(17, 17)}, {1270, next}, {1370, closeButton},  // the chronicler, the achievements
        {1500, onTile(18, 14)},                                     // the brook
        {1950, onTile(19, 17)}, {2230, closeButton},                // the quest clerk, the quests
    };
    for (int frame = 1600; frame <= 1840; frame += 60) taps.emplace_back(frame, next);
    const TourStep steps[] = {
        {2200, {{960, "south_east_gacha.png"}, {2190, "south_east_quests.png"}},
         "field", "slot 1, map \"village\"", "2 (-1, 0)"},
        {2350, {}, "field", "slot 1, map \"village\"", "2 (-1, 0)"},
    };
    for (const TourStep& step : steps) playTourStep(taps, step);
    const std::string playerDb = folder + "userdata/.data/save";
    using Rows = std::vector<std::string>;
    EXPECT_EQ(testenv::ContentFixture::queryRows(playerDb, "SELECT no, status FROM table_quest WHERE game_no = 0 ORDER BY no"),
              (Rows{"2|1", "3|1"}));
    EXPECT_EQ(testenv::ContentFixture::queryRows(
                  playerDb, "SELECT flag_name FROM table_flag WHERE game_no = 0 AND flag_value = '1'"),
              Rows{"扭蛋店"});
    EXPECT_EQ(testenv::ContentFixture::queryRows(playerDb, "SELECT no FROM table_achievement WHERE is_get = 1"),
              Rows{"3"});
}

TEST_F(DesktopRunner, MousePressInTheWindowReachesTheSceneAsATouch) {
    const std::string output = folder + "touch.log";
    const pid_t runner =
        spawn({testenv::binaryDir() + "/quenda", "--userdata", folder + "userdata", "--frames", "300", "--print-touches"},
              output, display);
    ASSERT_TRUE(waitForText(output, "window shown", 30s)) << readAll(output);
    // Window point (100, 380) of the 320 x 480 window is design point (100, 100), y up.
    const int xdotool = waitFor(spawn({"xdotool", "search", "--sync", "--name", "^quenda$", "mousemove", "--window",
                                       "%1", "100", "380", "click", "1"},
                                      folder + "xdotool.log", display),
                                30s);
    EXPECT_EQ(xdotool, 0) << readAll(folder + "xdotool.log");
    EXPECT_EQ(waitFor(runner, 60s), 0);
    EXPECT_NE(readAll(output).find("touch began 0 100.5,99.5"), std::string::npos) << readAll(output);
}

}  // namespace

// ---- memory ----

// The peak resident memory of the main road, drawn by the software driver on the calling thread,
// against its floor: the same runner with its GL context drawing the splash alone for as long as
// the splash shows. Both figures are printed.
TEST(RunnerMemory, TheMainRoadPeaksAtMostThirtyTwoMegabytesAboveTheSplashAlone) {
#ifdef SANITIZER_BUILD
    GTEST_SKIP() << "the sanitizer's shadow and quarantine memory are no figure of the game's";
#endif
    const std::string folder = testenv::makeTempDir("runner-memory");
    const auto peakOf = [&](std::vector<std::string> args) {
        std::filesystem::remove_all(folder + "userdata");
        std::vector<std::string> command{testenv::binaryDir() + "/quenda", "--userdata", folder + "userdata",
                                         "--headless"};
        command.insert(command.end(), args.begin(), args.end());
        const Ended ended = waitForEnd(spawn(command, folder + "runner.log", ""), 120s);
        EXPECT_EQ(ended.status, 0) << readAll(folder + "runner.log");
        return ended.peakKilobytes;
    };
    setenv("LP_NUM_THREADS", "0", 1);
    const long floor = peakOf({"--frames", "100"});
    std::vector<std::string> road = {"--frames", "960"};
    const std::vector<std::string> tapped = tapOptions(kMainRoadTaps, 960);
    road.insert(road.end(), tapped.begin(), tapped.end());
    const long peak = peakOf(road);
    unsetenv("LP_NUM_THREADS");
    std::filesystem::remove_all(folder);

    std::printf("peak resident memory: splash alone %ld KB, main road %ld KB (+%ld KB)\n", floor, peak, peak - floor);
    RecordProperty("splash_alone_kb", std::to_string(floor));
    RecordProperty("main_road_kb", std::to_string(peak));
    EXPECT_LE(peak, floor + 32 * 1024);
}
