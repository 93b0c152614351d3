// The interface game code is written against: include this and the generated GameIds.h, nothing else of the runner.
#pragma once

#include "runner/core/Interface/Game_Call.h"
#include "runner/core/Interface/Game_Code.h"
#include "runner/core/Interface/Game_Frame.h"
#include "runner/core/Interface/Game_Value.h"
#include "runner/core/Interface/Game_Variable.h"
#include "runner/core/Interface/Game_With.h"
