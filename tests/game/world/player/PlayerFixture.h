// A played section for the player's tests: the level room with a new level, pieces of ground,
// water and climbable areas made directly, and the player itself.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "game/common/Keys.h"
#include "tests/game/harness/CallCount.h"
#include "tests/game/harness/GameHarness.h"

namespace playertest {

using harness::Value;

// Speeds and positions are kept in single precision.
constexpr double kTol = 1e-5;

using game::kControl;
using game::kDown;
using game::kLeft;
using game::kRight;
using game::kShift;
using game::kUp;

class PlayerFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.started());
    // The logo sequence runs on its own timers whatever the room: let it end first.
    for (int i = 0; i < 600 && game.Room() != rm_title; ++i) game.Step();
    ASSERT_EQ(game.Room(), rm_title);
    game.Script("scr_init_globals");
    game.Script("scr_clearvars");
    game.Script("scr_level_new");
    game.SetGlobal("section", "Main");
    SkipStartBanner();
    game.GoTo(rm_template);
    RemoveDefaultPlayer();
    Meter(0);
  }

  // Entered as if already started, so the level-start banner does not hold the world inactive.
  void SkipStartBanner() { game.SetGlobal("zazevstart", 1); }

  // The level's own start places a player; each case makes the one it looks at.
  void RemoveDefaultPlayer() {
    for (CInstance* p : game.Instances(obj_zazev)) game.Builtin("instance_destroy", {}, p);
  }

  // The room started again, empty of what a case made, at full health.
  void Fresh() {
    SkipStartBanner();
    game.Builtin("room_restart");
    game.Step();
    game.Settle();
    RemoveDefaultPlayer();
    game.ClearCalls();
    game.Script("scr_clearvars");
    Meter(0);
    player = nullptr;
  }

  // The level manager's run meter.
  void Meter(double pmeter) {
    for (CInstance* manager : game.Instances(obj_levelmanager)) game.SetVar(manager, "pmeter", pmeter);
  }

  // A block of `object` covering columns [left, left + 16 w) and rows [top, top + 16 h).
  CInstance* Block(int32_t object, double left, double top, double w = 1, double h = 1) {
    CInstance* b = game.Create(object, left, top);
    game.SetVar(b, "image_xscale", w);
    game.SetVar(b, "image_yscale", h);
    return b;
  }
  // A solid floor whose top row is `top`, across the room.
  CInstance* Floor(double top) { return Block(obj_solid, 0, top, 24, 1); }

  // The player standing with its feet on row `top` (its y is top - 32).
  CInstance* Player(double x, double top) {
    player = game.Create(obj_zazev, x, top - 32);
    return player;
  }
  // A player already set up by a step (its mask chosen), with its speeds cleared.
  CInstance* SettledPlayer(double x, double top) {
    Player(x, top);
    game.Step(2);
    Set("x", x);
    Set("hspeed", 0);
    return player;
  }

  double Get(const std::string& name) const { return game.Var(player, name).real(); }
  void Set(const std::string& name, const Value& v) { game.SetVar(player, name, v); }
  void UserEvent(int n) { game.Builtin("event_user", {n}, player); }

  // How many recorded calls of `builtin` had `first` as their first argument.
  int CallsWith(const std::string& builtin, double first) const { return harness::CountCalls(game, builtin, first); }

  harness::Game game;
  CInstance* player = nullptr;
};

}  // namespace playertest
