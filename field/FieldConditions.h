// The field scene's answers to condition lines: the running field's current enemy and the place
// of an event sprite.
#pragma once

#include "data/FieldQuery.h"

// One object for the whole run; the application registers it at start-up.
const FieldQuery& fieldConditionQuery();
