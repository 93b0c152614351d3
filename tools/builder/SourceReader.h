// Reads the plain-text asset sources (assets/README.md) into a game model.
#pragma once

#include <string>

#include "tools/builder/GameModel.h"

namespace zbb {

// Reads every source file under `dir`; false with "file:line: what" in err.
bool ReadSources(const std::string& dir, Game& game, std::string& err);

// Draws a generated picture of the given size for a family name and frame.
Image GenerateArt(const std::string& family, int w, int h, int frame, int frames);

}  // namespace zbb
