// Shared test set-up: a fresh temporary writable folder and a clean engine state per test.
#pragma once

#include <string>

namespace testenv {

// Folder of the project's sources and of the build tree.
std::string sourceDir();
std::string binaryDir();

// A font file of the system that every machine set up by the install script has: engine tests
// and benchmarks measure and draw with it directly.
inline constexpr const char* kSystemFontFile = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";
// VL Gothic, which stands in for the game's fonts: Latin letters, kana and Japanese kanji, but no
// simplified Chinese forms such as 欢, which come from the fallback font (kSystemFontFile).
inline constexpr const char* kJapaneseFontFile = "/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf";

// Makes a new empty folder under the system's temporary folder; ends with "/".
std::string makeTempDir(const std::string& prefix);

// Runs one frame. The game's database connections look at their files again once a frame has
// ended, so a database file changed from outside is read afresh after it.
void nextFrame();

// Files come from the sample package the build assembles, the log is quiet and the director
// fresh: the set-up of benchmarks that build widgets from the sample content.
void useSamplePackage();

}  // namespace testenv
