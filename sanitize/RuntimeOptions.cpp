// Compiled into every program of the sanitizer build. The runtime reads these options before
// ASAN_OPTIONS, which can still set each of them otherwise.
//
// intercept_tls_get_addr=0: the runtime (GCC 12's and clang 14's alike) guesses the extent of each
// block of thread-locals that a library loaded at run time gets from the heap, by reading a header
// the C library no longer writes before it. The GL driver's compiler (libLLVM) is such a library.
// Whenever its block lands 16 bytes past a page boundary, which depends on little more than the
// program's path and arguments, the guess reads the allocator's own chunk header instead, and at
// exit the leak checker's tracer scans the wild range it makes and dies ("Tracer caught signal
// 11"). Without the guess every thread's stack and static thread-locals, where ours live, are
// scanned as before; only the loaded libraries' blocks go unscanned, which is how the runtime
// already records them (with no extent) whenever the guess does not misfire.
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>

extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }

// Memory the GL driver reaches only from those unscanned blocks of its own thread-locals would
// otherwise be reported as leaked now and then, depending on where the driver's threads leave
// their pointers; it is the driver's, never ours.
//
// The fuzz targets check for leaks in mid-run too, after each input. Fontconfig keeps the patterns
// of its font set behind offsets rather than pointers, so while the fallback fonts' font set is
// alive (for the process) its blocks look unreachable to such a check; they are freed at exit,
// where every other program checks, so only the fuzz targets leave fontconfig out.
extern "C" const char* __lsan_default_suppressions() {
#ifdef LEAK_CHECKS_IN_MID_RUN
    return "leak:swrast_dri.so\nleak:libfontconfig.so\n";
#else
    return "leak:swrast_dri.so\n";
#endif
}
