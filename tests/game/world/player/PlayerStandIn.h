// A played section for the tests of the player's stand-ins, slide, shoe and power-ups: a level
// document with its sections, the level room, floors of solid cells and a player with the start
// values of its variables.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/common/Keys.h"
#include "tests/game/harness/CallCount.h"
#include "tests/game/harness/GameHarness.h"

namespace standin {

using harness::Value;

using game::kDown;
using game::kLeft;
using game::kRight;
using game::kShift;
using game::kSpace;

// The runner's event kinds for event_perform.
constexpr int kEvAlarm = harness::ev::kAlarm, kEvStep = harness::ev::kStep, kEvOther = harness::ev::kOther,
              kEvDraw = harness::ev::kDraw;
constexpr int kStepEnd = 2, kRoomEnd = 5;

class Section : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.started());
    game.Script("scr_init_globals");
    game.Script("scr_level_new");
    game.Script("scr_level_add_section", {"Bonus"});
    game.SetGlobal("section", "Main");
    // A play already under way: the section starts without the level-start banner.
    game.SetGlobal("zazevstart", 1);
    game.GoTo(rm_template);
    // The logo's timer runs from the game's start; the tests skip the logo, so it is stopped
    // before it would take the game to the title.
    CInstance* keeper = game.First(obj_persistent);
    for (int alarm : {4, 6}) game.Builtin("alarm_set", {alarm, -1}, keeper);
    // A section without a player start gets a default player; each test places its own.
    while (CInstance* p = game.First(obj_zazev)) game.Builtin("instance_destroy", {}, p);
  }

  // An alarm of an instance.
  void SetAlarm(CInstance* inst, int alarm, double steps) { game.Builtin("alarm_set", {alarm, steps}, inst); }
  double Alarm(CInstance* inst, int alarm) { return game.VarAt(inst, "alarm", alarm).real(); }

  // A row of solid cells from (x, y), `cells` wide and `rows` high.
  void Solid(double x, double y, int cells, int rows = 1) {
    for (int r = 0; r < rows; ++r)
      for (int i = 0; i < cells; ++i) game.Create(obj_solid, x + 16 * i, y + 16 * r);
  }

  // A player with the start values of its variables, standing on a solid floor whose top is at
  // y + 32 unless `floor` is false.
  CInstance* Player(double x, double y, bool floor = true) {
    if (floor) Solid(x - 48, y + 32, 7);
    CInstance* p = game.Create(obj_zazev, x, y);
    const char* zeroes[] = {"state",   "holding",     "jumpnow",  "skidnow",  "isswim",     "isduck",
                            "invincible", "netsmack", "iamkicking", "isslip", "walljump", "doublejump",
                            "isflashing", "statedelay", "stompstyle"};
    for (const char* name : zeroes) game.SetVar(p, name, 0);
    game.SetVar(p, "direct", 1);
    game.SetVar(p, "damage", 1);
    game.SetVar(p, "disablecontrols", 0);
    return p;
  }

  // The instances of `object` that the recorded instance_create calls made.
  size_t Made(int32_t object) const { return harness::CountCalls(game, "instance_create", object, 2); }
  // How often the recorded calls of `builtin` had `first` as their first argument.
  size_t CallsWith(const std::string& builtin, double first) const { return harness::CountCalls(game, builtin, first); }

  void Perform(CInstance* inst, int type, int number) { game.Perform(inst, type, number); }
  void UserEvent(CInstance* inst, int number) { game.Builtin("event_user", {number}, inst); }

  harness::Game game;
};

}  // namespace standin
