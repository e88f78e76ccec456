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
#include <vector>

#include "platform/core/Ref.h"
#include "platform/graphics/Texture.h"
#include "platform/services/Log.h"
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

// The README's main road: the title's cover, "NEW DATA", the save crystal, a save into slot 1 and
// back to the title.
const std::vector<std::string> kMainRoadTaps = {
    "--tap", "210,160,240",  // the title's cover
    "--tap", "280,40,240",   // NEW DATA in cell 1
    "--tap", "430,208,282",  // the save crystal on tile (6, 4)
    "--tap", "600,168,151",  // SAVE
    "--tap", "620,86,120",   // yes
    "--tap", "650,288,75",   // the title icon
    "--tap", "670,86,120",   // yes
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
    std::string run(const std::vector<std::string>& args, const std::string& onDisplay) {
        std::vector<std::string> command{testenv::binaryDir() + "/quenda", "--userdata", folder + "userdata"};
        command.insert(command.end(), args.begin(), args.end());
        const std::string output = folder + "runner.log";
        const int status = waitFor(spawn(command, output, onDisplay), 60s);
        EXPECT_EQ(status, 0) << readAll(output);
        return readAll(output);
    }

    // A frame the runner saved under that name in the test's folder; null (quietly) when none.
    pf::Texture* savedFrame(const std::string& name) const {
        pf::Log::setEcho(false);
        pf::Texture* frame = pf::Texture::createFromFile(folder + name);
        pf::Log::setEcho(true);
        return frame;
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

// Without a sound device (here: a driver that does not exist) the window says so once and the
// game runs on.
TEST_F(DesktopRunner, AWindowWithoutASoundDeviceRunsSilently) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    const std::string output = run({"--frames", "30"}, display);
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_NE(output.find("window shown"), std::string::npos) << output;
    const size_t said = output.find("no sound device (");
    ASSERT_NE(said, std::string::npos) << output;
    EXPECT_EQ(output.find("no sound device (", said + 1), std::string::npos) << output;
    EXPECT_NE(output.find("quenda: 30 frame(s)"), std::string::npos) << output;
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
    const std::vector<std::string>& taps = kMainRoadTaps;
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
        std::filesystem::remove_all(folder + "userdata");
        std::vector<std::string> args = {"--headless", "--frames", std::to_string(step.frames)};
        for (size_t i = 0; i < taps.size(); i += 2) {
            if (std::stoi(taps[i + 1]) <= step.frames) args.insert(args.end(), {taps[i], taps[i + 1]});
        }
        const std::string output = run(args, "");
        EXPECT_NE(output.find(std::string("scene: ") + step.scene + "\n"), std::string::npos) << output;
        EXPECT_NE(output.find(std::string("running game: ") + step.game), std::string::npos) << output;
        EXPECT_NE(output.find(std::string("save slots present: ") + step.slots + "\n"), std::string::npos) << output;
        EXPECT_EQ(output.find("missing file"), std::string::npos) << output;
    }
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
    road.insert(road.end(), kMainRoadTaps.begin(), kMainRoadTaps.end());
    const long peak = peakOf(road);
    unsetenv("LP_NUM_THREADS");
    std::filesystem::remove_all(folder);

    std::printf("peak resident memory: splash alone %ld KB, main road %ld KB (+%ld KB)\n", floor, peak, peak - floor);
    RecordProperty("splash_alone_kb", std::to_string(floor));
    RecordProperty("main_road_kb", std::to_string(peak));
    EXPECT_LE(peak, floor + 32 * 1024);
}
