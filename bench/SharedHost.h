// The benchmarks' one headless OpenGL ES 2 context, made on first use; a machine without one ends
// the run with the reason.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/gl/HeadlessHost.h"

namespace bench {

inline pf::HeadlessHost& sharedHost() {
    static std::unique_ptr<pf::HeadlessHost> made = [] {
        std::string error;
        auto created = pf::HeadlessHost::create(pf::DrawingSurfaceAttributes{}, error);
        if (!created) std::fprintf(stderr, "no headless context: %s\n", error.c_str()), std::abort();
        return created;
    }();
    return *made;
}

}  // namespace bench
