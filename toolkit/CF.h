// Every area of the game's CF functions, for callers that want them all. Code below the toolkit
// includes the area headers it needs.
#pragma once

#include "data/Condition.h"
#include "data/Flags.h"
#include "data/GameState.h"
#include "data/MapMenus.h"
#include "data/SaveLoad.h"
#include "data/TitleSet.h"
#include "data/Variables.h"
#include "toolkit/AppPlatform.h"
#include "toolkit/ConfirmWindow.h"
#include "toolkit/Gauges.h"
#include "toolkit/Labels.h"
#include "toolkit/Playback.h"
#include "toolkit/ScreenShots.h"
#include "toolkit/ShareBar.h"
#include "text/Letters.h"
#include "text/TagString.h"
