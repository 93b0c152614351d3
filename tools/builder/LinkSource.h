// Generated C++ source of the link tables (code names, variables, functions).
#pragma once

#include <string>

#include "tools/builder/GameModel.h"

namespace zbb {

// C++ text defining the link tables in the exact order the game data uses.
std::string LinkSource(const Game& game);

}  // namespace zbb
