// Screenshots of the game and the picture folder of the running game.
#pragma once

#include <string>

namespace CF {

    // The file's path in the writable folder.
    std::string getScreenShotPath(const std::string& name);
    // The file's path in the picture folder of the running game (save slot 0), relative to the
    // writable folder, and as a full path; both create the folder first when it is missing.
    std::string getCurrentImgDataPath(const std::string& name);
    std::string getCurrentImgDataFullPath(const std::string& name);

}  // namespace CF
