/*
 * Expands the shared list into package paths; sounds go through systemEffectPath, so they appear
 * as the files really played.
 */
#include "toolkit/SystemFiles.h"

#include "toolkit/Playback.h"

std::vector<std::string> sysfile::packagePaths() {
    return {
#define SYSTEM_SOUND(constant, name) CF::systemEffectPath(name),
#define SYSTEM_FILE(constant, path) path,
#include "toolkit/SystemFiles.def"
#undef SYSTEM_SOUND
#undef SYSTEM_FILE
    };
}
