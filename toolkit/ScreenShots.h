// Screenshots of the game and the picture folder of the running game.
#pragma once

#include <functional>
#include <string>

namespace pf {
class RenderTexture;
}

namespace CF {

// The file's path in the writable folder.
std::string getScreenShotPath(const std::string& name);
// The file's path in the picture folder of the running game (save slot 0), relative to the
// writable folder, and as a full path; both create the folder first when it is missing.
std::string getCurrentImgDataPath(const std::string& name);
std::string getCurrentImgDataFullPath(const std::string& name);

// Gets the picture drawn at the saved size and the saved file's full path.
using ScreenShotSaved = std::function<void(pf::RenderTexture* picture, const std::string& fullPath)>;
using ScreenShotFailed = std::function<void()>;

// Captures the screen once the current frame is drawn and saves it as a PNG (with alpha) of the
// visible size times `scale` under `name` in the writable folder: a screen of another shape is
// cropped to it around the centre, never stretched. `onSaved` runs in that frame's end-of-frame
// work once the file is written. When nothing is saved (no renderer, a failed capture or write,
// a name that is absolute or holds a ".." piece) the failure is logged and `onFailed` runs
// there instead. Folders inside the name must exist.
void saveScreenShot(const std::string& name, ScreenShotSaved onSaved, float scale, ScreenShotFailed onFailed = {});
// At twice the visible size.
void saveScreenShot(const std::string& name, ScreenShotSaved onSaved, ScreenShotFailed onFailed = {});

}  // namespace CF
