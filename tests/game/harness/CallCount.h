// Counting the recorded calls of a built-in (see Game::Record) by one of their arguments.
#pragma once

#include <cstddef>
#include <string_view>

#include "tests/game/harness/GameHarness.h"

namespace harness {

// How many recorded calls of `builtin` had `value` as their argument `arg` (the first by default).
inline size_t CountCalls(const Game& game, std::string_view builtin, double value, size_t arg = 0) {
  size_t n = 0;
  for (const Call& call : game.Calls())
    if (call.name == builtin && call.args.size() > arg && call.args[arg].real() == value) ++n;
  return n;
}

}  // namespace harness
