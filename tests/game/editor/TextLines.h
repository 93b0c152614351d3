// A drawn text's lines and their width in the game's font.
#pragma once

#include <algorithm>
#include <string>

#include "tests/game/harness/GameHarness.h"

namespace textlines {

// The width of the widest line; the runner's "#" starts a new line.
inline double Widest(harness::Game& game, const std::string& text) {
  game.Builtin("draw_set_font", {game.Global("font")});
  double widest = 0;
  size_t start = 0;
  while (true) {
    size_t end = text.find('#', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    widest = std::max(widest, game.Builtin("string_width", {line}).real());
    if (end == std::string::npos) return widest;
    start = end + 1;
  }
}

}  // namespace textlines
