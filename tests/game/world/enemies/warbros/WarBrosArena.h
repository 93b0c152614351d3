// PlayArena with what the tests of the war bros and ghosts share: the view's right edge, the
// sprites drawn, and stepping until a guard engages or turns.
#pragma once

#include <functional>
#include <vector>

#include "tests/game/world/PlayArena.h"

namespace arena {

class WarBrosArena : public PlayArena {
 protected:
  double ViewRight() { return game.GlobalAt("view_xview", 0).real() + game.GlobalAt("view_wview", 0).real(); }

  // The recorded draw_sprite calls of a sprite: (frame, x, y) each.
  std::vector<std::vector<double>> Drawn(int32_t sprite) const {
    std::vector<std::vector<double>> out;
    for (const harness::Call& c : game.Calls())
      if (c.name == "draw_sprite" && c.args[0].real() == sprite)
        out.push_back({c.args[1].real(), c.args[2].real(), c.args[3].real()});
    return out;
  }

  // The step (1-based, within `limit`) after which the instance's state is `state`, `before(step)`
  // run ahead of each step; 0 when it never is.
  int StepsUntilState(CInstance* inst, double state, int limit, const std::function<void(int)>& before = [](int) {}) {
    for (int s = 1; s <= limit; ++s) {
      before(s);
      game.Step();
      if (Num(inst, "state") == state) return s;
    }
    return 0;
  }

  // The steps (1-based) among the next `steps` in which the instance turned.
  std::vector<int> Turns(CInstance* inst, int steps) {
    std::vector<int> turns;
    double facing = Num(inst, "direct");
    for (int s = 1; s <= steps; ++s) {
      game.Step();
      if (Num(inst, "direct") != facing) turns.push_back(s);
      facing = Num(inst, "direct");
    }
    return turns;
  }

  // A guard (patrol or ghost) looking around on a floor at (x, 96), facing right, its own timers stopped.
  CInstance* LookingGuard(int32_t object, double x) {
    Floor(x - 64, x + 160, 128);
    CInstance* g = game.Create(object, x, 96);
    for (int alarm : {0, 1, 3, 10}) game.Builtin("alarm_set", {alarm, -1}, g);
    game.SetVar(g, "state", 2);
    game.Step();
    game.SetVar(g, "direct", 1);
    game.SetVar(g, "statedelay", 0);
    return g;
  }

  // The step in which a looking-around guard, turning to face a player in sight in its first step,
  // engages (0: not within 40 steps).
  int EngagedAfterTurn(int32_t object) {
    CInstance* g = LookingGuard(object, 120);
    Player(216, 96);
    game.SetVar(g, "direct", -1);
    game.Builtin("alarm_set", {3, 1}, g);
    return StepsUntilState(g, 3, 40);
  }
};

}  // namespace arena
