// PlayArena with what the tests of the walkers and plants share: hits, stomps, body pieces, a player
// pinned where it is put, and stepping until something happens.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "tests/game/world/PlayArena.h"

namespace arena {

constexpr double kUnset = std::numeric_limits<double>::quiet_NaN();  // direct the Create leaves unset

// What an enemy's Create sets (-1 alarms: not set) and the frames of its death pieces (parts -1: none).
struct Contract {
  int32_t object;
  double hardness, stomp, direct, hp;
  std::vector<std::pair<int, double>> alarms;
  double imageSpeed, depth;
  std::vector<std::pair<const char*, double>> extras;
  int32_t parts;
  std::vector<double> frames;
};

// The values a variable takes over the steps, each with the number of steps it kept it.
using Runs = std::vector<std::pair<double, int>>;

// Adds one step's value to the runs.
inline void Extend(Runs& runs, double v) {
  if (runs.empty() || runs.back().first != v)
    runs.push_back({v, 1});
  else
    ++runs.back().second;
}

class WalkersArena : public PlayArena {
 protected:
  // The runs of the instance's variable over the next `steps` steps.
  Runs Trace(CInstance* inst, const char* name, int steps) {
    Runs runs;
    for (int i = 0; i < steps; ++i) {
      game.Step();
      Extend(runs, Num(inst, name));
    }
    return runs;
  }

  // The enemy created at (120, 100) has the contract's values.
  void ExpectContract(const Contract& r) {
    CInstance* e = game.Create(r.object, 120, 100);
    const std::pair<const char*, double> want[] = {{"hardness", r.hardness}, {"stomp", r.stomp}, {"hp", r.hp},
                                                   {"maxhp", r.hp},          {"damage", 10},      {"inv", 0}};
    for (const auto& [name, value] : want) EXPECT_EQ(Num(e, name), value) << name;
    if (!std::isnan(r.direct)) {
      EXPECT_EQ(Num(e, "direct"), r.direct);
    }
    for (const auto& [alarm, steps] : r.alarms) EXPECT_EQ(game.VarAt(e, "alarm", alarm).real(), steps) << alarm;
    EXPECT_FLOAT_EQ(Num(e, "image_speed"), r.imageSpeed);
    EXPECT_EQ(Num(e, "depth"), r.depth);
    for (const auto& [name, value] : r.extras) EXPECT_EQ(Num(e, name), value) << name;
    game.Builtin("instance_destroy", {}, e);
  }

  // The enemy's user event 1 throws the contract's pieces.
  void ExpectPieces(const Contract& r) {
    CInstance* e = game.Create(r.object, 120, 100);
    UserEvent(e, 1);
    if (r.parts < 0) {
      EXPECT_EQ(game.Count(obj_bodypart), 0u);
    } else {
      EXPECT_EQ(PieceFrames(r.parts), r.frames);
      EXPECT_EQ(game.Count(obj_bodypart), r.frames.size());
    }
    Remove(obj_bodypart);
    game.Builtin("instance_destroy", {}, e);
  }

  // A hit of `damage` (the hit lock cleared first).
  void Hit(CInstance* enemy, double damage) {
    game.SetVar(enemy, "inv", 0);
    game.SetVar(enemy, "damage", damage);
    UserEvent(enemy, 0);
  }

  // The player lands on the enemy from just above it as character `character`, in the shoe or not.
  void Stomp(CInstance* enemy, double character, bool shoe) {
    Remove(obj_zazev);
    game.SetGlobal("powerup", character);
    game.SetVar(enemy, "inv", 0);
    CInstance* p = Player(Num(enemy, "x"), Num(enemy, "bbox_top") - 32);
    game.SetVar(p, "vspeed", 2);
    game.SetVar(p, "stompstyle", shoe ? 1 : 0);
    game.Perform(enemy, harness::ev::kCollision, obj_zazev, p);
    Remove(obj_zazev);
  }

  // The player standing on a floor of its own, its feet at y + 32, so that it stays put.
  CInstance* PinnedPlayer(double x, double y) {
    Floor(x - 16, x + 16, y + 32);
    return Player(x, y);
  }

  // An x outside view 0 grown by 16 pixels.
  double OffViewX() {
    return game.GlobalAt("view_xview", 0).real() + game.GlobalAt("view_wview", 0).real() + 40;
  }

  // Steps until `done` holds (at most `limit` steps); the steps taken, or -1.
  int StepsUntil(const std::function<bool()>& done, int limit) {
    for (int n = 1; n <= limit; ++n) {
      game.Step();
      if (done()) return n;
    }
    return -1;
  }
};

}  // namespace arena
