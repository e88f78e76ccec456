// A library with a block of thread-locals of its own, loaded by the leak-check test at run time,
// as the GL driver's compiler is loaded: each thread gets its block from the heap on first use.
#include <cstddef>

namespace {
alignas(16) thread_local char scratch[32];
}

extern "C" char* threadScratch() { return scratch; }
extern "C" std::size_t threadScratchSize() { return sizeof scratch; }
