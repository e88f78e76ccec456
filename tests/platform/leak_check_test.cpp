// The leak checker at the end of a process that loaded a library with thread-locals of its own,
// as the GL driver's compiler is loaded: each thread's block of them comes from the heap, where
// the allocator happens to put it. A block 16 bytes past a page boundary used to crash the
// checker's tracer after every test had passed. Only the sanitizer build has a leak checker.
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>

#include "platform/core/Director.h"
#include "platform/core/Scene.h"
#include "tests/platform/DrawingFixture.h"

namespace {

#if defined(SANITIZER_BUILD)
constexpr bool kLeakChecked = true;
#else
constexpr bool kLeakChecked = false;
#endif

constexpr std::uintptr_t kPage = 4096;
constexpr std::uintptr_t kTroublesomeOffset = 16;  // the size of the header the runtime looked for

std::uintptr_t offsetInPage(const void* address) { return reinterpret_cast<std::uintptr_t>(address) % kPage; }

struct ThreadLocalLibrary {
    char* (*scratch)() = nullptr;
    std::size_t (*scratchSize)() = nullptr;
};

ThreadLocalLibrary loadLibrary() {
    void* library = dlopen(THREAD_LOCAL_LIBRARY, RTLD_NOW);
    if (!library) {
        std::fprintf(stderr, "cannot load the library: %s\n", dlerror());
        std::_Exit(2);
    }
    return {reinterpret_cast<char* (*)()>(dlsym(library, "threadScratch")),
            reinterpret_cast<std::size_t (*)()>(dlsym(library, "threadScratchSize"))};
}

// On a fresh thread: takes heap blocks of the size of the library's block until the allocator's
// next one is due 16 bytes past a page, then touches the library's thread-locals so that the C
// library allocates their block. Where the block landed.
char* touchThreadLocalsAtTheTroublesomeOffset(const ThreadLocalLibrary& library) {
    constexpr int kMostFillers = 2048;
    std::array<void*, kMostFillers> fillers{};
    const std::size_t size = library.scratchSize();
    int count = 0;
    fillers[count++] = std::malloc(size);
    fillers[count++] = std::malloc(size);
    while (count < kMostFillers) {
        const auto last = reinterpret_cast<std::uintptr_t>(fillers[count - 1]);
        const std::uintptr_t step = last - reinterpret_cast<std::uintptr_t>(fillers[count - 2]);
        if ((last + step) % kPage == kTroublesomeOffset) break;
        fillers[count++] = std::malloc(size);
    }
    char* block = library.scratch();
    for (int i = 0; i < count; ++i) std::free(fillers[i]);
    return block;
}

// Leaves a thread running whose block of the library's thread-locals starts 16 bytes past a page,
// then ends the process, which runs the leak check.
[[noreturn]] void exitWithABlockAtTheTroublesomeOffset() {
    const ThreadLocalLibrary library = loadLibrary();
    for (int attempt = 0; attempt < 64; ++attempt) {
        std::promise<char*> landed;
        std::thread worker([&library, &landed] {
            char* block = touchThreadLocalsAtTheTroublesomeOffset(library);
            const bool keep = offsetInPage(block) == kTroublesomeOffset;
            landed.set_value(block);
            while (keep) pause();  // held to the end of the process
        });
        char* block = landed.get_future().get();
        if (offsetInPage(block) == kTroublesomeOffset) {
            worker.detach();
            std::fprintf(stderr, "thread-locals placed 16 bytes past a page\n");
            std::exit(0);
        }
        worker.join();
    }
    std::fprintf(stderr, "no block landed 16 bytes past a page\n");
    std::_Exit(3);
}

TEST(LeakCheck, EndsCleanlyWithALoadedLibrarysThreadLocalsSixteenBytesPastAPage) {
    if (!kLeakChecked) GTEST_SKIP() << "only the sanitizer build checks for leaks at exit";
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: this one may run GL threads
    EXPECT_EXIT(exitWithABlockAtTheTroublesomeOffset(), ::testing::ExitedWithCode(0),
                "thread-locals placed 16 bytes past a page");
}

// Draws one frame through the GL driver, loses one allocation of ours, then ends the process,
// which runs the leak check: the driver's own allocations are left out of its report, ours not.
constexpr std::size_t kLeakedBytes = 4243;
char* volatile lastAllocation = nullptr;

[[noreturn]] void exitAfterAFrameLeakingOneAllocation() {
    std::string error;
    if (!fixtures::sharedHeadlessHost(error)) {
        std::fprintf(stderr, "no headless OpenGL ES 2 context: %s\n", error.c_str());
        std::_Exit(2);
    }
    fixtures::sharedHeadlessHost(error)->attach();
    pf::Director& director = pf::Director::instance();
    pf::Scene* scene = pf::Scene::create();
    scene->addChild(pf::ColorLayer::create({200, 40, 40, 255}));
    director.runWithScene(scene);
    director.stepFrame();
    if (fixtures::sharedHeadlessHost(error)->renderer().readFrame().empty()) std::_Exit(4);
    // On a thread of its own, so that no register or stack slot of a live thread still holds it.
    std::thread([] {
        lastAllocation = new char[kLeakedBytes];
        lastAllocation = nullptr;
    }).join();
    std::exit(0);
}

TEST(LeakCheck, AnAllocationOfOursLostAfterAFrameThroughTheGlDriverIsReported) {
    if (!kLeakChecked) GTEST_SKIP() << "only the sanitizer build checks for leaks at exit";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto failed = [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; };
    EXPECT_EXIT(exitAfterAFrameLeakingOneAllocation(), failed, "4243 byte\\(s\\) leaked in 1 allocation\\(s\\)");
}

}  // namespace
