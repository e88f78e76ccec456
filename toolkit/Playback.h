// Playing interface sounds, effects and music by file name.
#pragma once

#include <string>
#include <vector>

#include "toolkit/CAudioManager.h"

namespace CF {

// Interface sounds and system music come from "SYSTEM/sound/", effects from "sound/effect/",
// music from "sound/bgm/". Effects return the sound-effect engine's play id (-1 when the file
// cannot be played); music returns the music manager's record, null with "missing file:%s"
// in the log when the file cannot be opened.

// Interface sounds are named by their ".ogg" names; the ".mp3" of the same name is played.
int playSystemEffect(const std::string& name, bool loop = false);
// The package path an interface sound of that name plays from.
std::string systemEffectPath(const std::string& name);
int playEffect(const std::string& name, bool loop = false);
// loopCount -1 loops for ever, 0 plays once.
CAudioManager::STRUCT_SOUND_DATA* playSystemBackgroundMusic(const std::string& name, int loopCount);
CAudioManager::STRUCT_SOUND_DATA* playBackgroundMusic(const std::string& name, int loopCount);
// A ","-separated list of stems of one piece, played in step with the first; the volumes
// and effect texts go to the tracks by position when there is one per track (otherwise every
// track takes the first volume and keeps its effects). Stops at the first missing track.
void playBackgroundMusic(const std::string& names, int loopCount, const std::vector<float>& volumes,
                                const std::vector<std::string>& effects);

}  // namespace CF
