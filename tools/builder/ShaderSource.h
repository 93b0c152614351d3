// Reads the shader list (shaders.txt) and the shader source texts it names into the game model.
#pragma once

#include <string>

#include "tools/builder/GameModel.h"

namespace zbb {

// Reads `dir`/shaders.txt when present (none: no shaders); false with "file:line: what" in err.
bool ReadShaderSources(const std::string& dir, Game& game, std::string& err);

}  // namespace zbb
