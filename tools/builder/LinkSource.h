// Generated C++ of the link tables (code, variables, functions) and of the named-ids header.
#pragma once

#include <string>

#include "tools/builder/GameModel.h"

namespace zbb {

// C++ text defining the link tables in the exact order the game data uses, and Link_FillRecord.
std::string LinkSource(const Game& game);

// Text of the header game code includes (GameIds.h): asset ids, V_ and F_ slots, code declarations.
std::string IdsHeader(const Game& game);

}  // namespace zbb
