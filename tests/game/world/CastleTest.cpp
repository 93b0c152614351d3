// The castle's ground enemies (the thwomp's drop is tested on its own): their contract and death pieces, the panser's volleys, the heap of
// bones a hit leaves of the dry bones and bony beetle, their ledge turn and the beetle's spikes.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "tests/game/world/WalkersArena.h"

namespace {

using arena::WalkersArena;
using harness::Value;

using CastleTest = WalkersArena;

using arena::Contract;
using arena::kUnset;

// Fields follow the order of Contract: object, hardness, stomp, direct, hp, alarms, image speed,
// depth, extras, parts sprite, piece frames. A direct of kUnset is NaN, which ExpectContract tests
// for and skips. The frames must be listed in ascending order, since PieceFrames sorts what it
// finds before the two are compared.
const std::vector<Contract>& Contracts() {
  static const std::vector<Contract> rows = {
      {obj_panser_green, 0, 1, kUnset, 50, {{0, 7}}, 0, 1, {{"fire", 0}}, spr_panser_parts, {0, 1, 2, 2}},
      {obj_drybones, 1, 3, -1, 80, {{10, 2}}, 0.15, 0, {}, spr_drybones_parts, {0, 1, 2, 3, 3}},
      {obj_bonybeetle, 1, 3, -1, 80, {{10, 2}, {0, 200}}, 0.15, 0, {}, spr_bonybeetle_parts, {0, 1, 2, 2}},
      {obj_thwomp, 2, 2, kUnset, 100, {{0, -1}}, 0, 0, {{"ready", 0}}, spr_thwomp_parts, {0, 1, 1, 2, 2}},
  };
  return rows;
}

TEST_F(CastleTest, EachCreateSetsItsContractAndEachDeathThrowsItsPieces) {
  for (const Contract& r : Contracts()) {
    SCOPED_TRACE(r.object);
    ExpectContract(r);
    ExpectPieces(r);
  }
}

// Panser

struct Shot {
  // The step after which the fireball was first seen, where it started, and the panser's frame
  // after that same step.
  int step;
  double x, y, frame;
};

TEST_F(CastleTest, ThePanserSpitsVolleysOfOneOrTwoFireballs) {
  // A fixed seed, so that the random waits and the share of double volleys are the same on each
  // run.
  game.Builtin("random_set_seed", {4801});
  Floor(80, 128, 164);
  CInstance* p = game.Create(obj_panser_green, 100, 148);
  double first = game.VarAt(p, "alarm", 1).real();
  EXPECT_GE(first, 32);
  EXPECT_LT(first, 96);
  std::set<double> seen;
  std::vector<Shot> shots;
  // Entry 0 is taken before the first step, so frames[s] is the frame after step s and a shot's
  // step can index it directly.
  std::vector<double> frames = {Num(p, "image_index")};
  for (int step = 1; step <= 6000; ++step) {
    game.Step();
    frames.push_back(Num(p, "image_index"));
    // A fireball lives on over later steps, so its id decides whether it is new. Its xstart and
    // ystart are kept because x and y may have moved on by the time they are read.
    for (CInstance* f : game.Instances(obj_panserfire))
      if (seen.insert(Num(f, "id")).second) shots.push_back({step, Num(f, "xstart"), Num(f, "ystart"), frames.back()});
  }
  ASSERT_GT(shots.size(), 60u);
  EXPECT_GE(shots[0].step, 32);
  EXPECT_LE(shots[0].step, 96);
  int doubles = 0, volleys = 0;
  // Groups the shots into volleys. A second shot comes exactly 30 steps after the first, while the
  // next volley is at least 30 + 16 steps after the last shot, so the two can't be confused. Shots
  // at 40, 70 and 120 give a double closing at 100, a wait of 20, then a new volley.
  for (size_t i = 0; i < shots.size();) {
    SCOPED_TRACE(shots[i].step);
    ++volleys;
    size_t last = i;
    if (i + 1 < shots.size() && shots[i + 1].step == shots[i].step + 30) last = i + 1;
    doubles += last > i;
    EXPECT_FALSE(last + 1 < shots.size() && shots[last + 1].step == shots[last].step + 30);  // never a third
    for (size_t k = i; k <= last; ++k) {
      EXPECT_EQ(shots[k].x, 100);
      EXPECT_EQ(shots[k].y, 148);
      EXPECT_EQ(shots[k].frame, 2);
    }
    int close = shots[last].step + 30;
    // The run may end before the last volley closes its mouth, and then there is no frame to look
    // at.
    if (close < int(frames.size())) {
      EXPECT_EQ(frames[close - 1], 2);
      EXPECT_EQ(frames[close], 0);  // the mouth closes
    }
    if (last + 1 < shots.size()) {
      int wait = shots[last + 1].step - close;
      EXPECT_GE(wait, 16);
      EXPECT_LE(wait, 64);
    }
    i = last + 1;
  }
  // About a quarter of the volleys should be doubles. With 80 volleys the bounds let 11 to 29
  // pass.
  EXPECT_GT(doubles, volleys / 8);
  EXPECT_LT(doubles, volleys * 3 / 8);
  // Idle, frames 0 and 1 swap every 7 steps: no run of one idle frame is longer than 7.
  int run = 0;
  // run counts repeats, not frames: seven equal frames in a row reach 6, an eighth would reach 7
  // and fail. Frame 2, the open mouth, is left out because it is held longer.
  for (size_t s = 1; s < frames.size(); ++s) {
    run = frames[s] == frames[s - 1] ? run + 1 : 0;
    if (frames[s] != 2) EXPECT_LT(run, 7) << s;
  }
  EXPECT_EQ(frames[7], 1);
  EXPECT_EQ(frames[14], 0);
}

// Dry bones and bony beetle

TEST_F(CastleTest, AHitThatLeavesHitPointsCrumblesTheEnemyIntoAHeapKeepingThem) {
  struct Row {
    int32_t object;
    double direct;
    int32_t heapSprite;
  };
  const Row rows[] = {{obj_drybones, -1, spr_drybones_crumble},
                      {obj_drybones, 1, spr_drybones_crumble},
                      {obj_bonybeetle, 1, spr_bonybeetle_crumble},
                      {obj_bonybeetle, -1, spr_bonybeetle_crumble}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.object * 10 + r.direct);
    // The fraction in x shows that the heap is put at a rounded place, 101 for 100.6.
    CInstance* e = game.Create(r.object, 100.6, 100);
    game.SetVar(e, "direct", r.direct);
    Value id = Id(e);
    // 80 hit points less 40 leave 40, so the enemy goes but the heap carries 40 of 80 and faces
    // the same way. No body pieces may appear, as this is not a death.
    Hit(e, 40);
    EXPECT_FALSE(Exists(id));
    ASSERT_EQ(game.Count(obj_crumblebones), 1u);
    CInstance* heap = game.First(obj_crumblebones);
    EXPECT_EQ(Num(heap, "x"), 101);
    EXPECT_EQ(Num(heap, "y"), 100);
    EXPECT_EQ(Num(heap, "hp"), 40);
    EXPECT_EQ(Num(heap, "maxhp"), 80);
    EXPECT_EQ(Num(heap, "image_xscale"), r.direct);
    EXPECT_EQ(Num(heap, "sprite_index"), r.heapSprite);
    EXPECT_EQ(game.Count(obj_bodypart), 0u);
    Remove(obj_crumblebones);

    // The same hit on an enemy with 40 left brings it to 0: body pieces now, and no heap.
    CInstance* last = game.Create(r.object, 100, 100);
    game.SetVar(last, "hp", 40);
    Value lastId = Id(last);
    Hit(last, 40);
    EXPECT_FALSE(Exists(lastId));
    EXPECT_EQ(game.Count(obj_crumblebones), 0u);
    EXPECT_GT(game.Count(obj_bodypart), 0u);
    Remove(obj_bodypart);
  }
}

TEST_F(CastleTest, BothTurnBackAtALedge) {
  for (int32_t object : {obj_drybones, obj_bonybeetle}) {
    SCOPED_TRACE(object);
    Remove(obj_solid);
    Floor(64, 96, 164);  // three cells, 64 to 111
    CInstance* e = game.Create(object, 100, 148);
    // 120 steps at 0.5 are 60 pixels, more than the 48 of the floor, so it must meet a ledge
    // whichever way it goes. Only the size of the speed is checked, since the number of turns is
    // left open.
    game.SetVar(e, "hspeed", 0.5);
    game.Step(120);
    EXPECT_EQ(std::fabs(Num(e, "hspeed")), 0.5);
    EXPECT_EQ(Num(e, "y"), 148);
    EXPECT_GE(Num(e, "x"), 64);
    EXPECT_LT(Num(e, "x"), 112);
    game.Builtin("instance_destroy", {}, e);
  }
}

TEST_F(CastleTest, TheBonyBeetleWalksOnWhileThePlayerIsCloseThenRaisesItsSpikes) {
  Floor(0, 400, 164);
  CInstance* b = game.Create(obj_bonybeetle, 200, 148);
  // Alarm 0 starts at 200, so one step is left before the beetle first looks for the player.
  game.Step(199);
  ASSERT_NE(Num(b, "hspeed"), 0);
  PinnedPlayer(Num(b, "x") + 20, 40);  // 20 pixels aside, far above
  for (int n = 0; n < 5; ++n) {
    game.Step();  // alarm 0 looks again each step
    EXPECT_NE(Num(b, "hspeed"), 0) << n;
    EXPECT_EQ(Num(b, "sprite_index"), spr_bonybeetle);
  }
  Remove(obj_zazev);
  game.Step();
  EXPECT_EQ(Num(b, "hspeed"), 0);
  // The counts follow the runner's one alarm stage; a stage per alarm number would give 10, 18,
  // 218 and 226, and walking two steps after that.
  struct Mark {
    // The marks come in pairs, the last step before a change and the step of the change, which
    // pins each change to one step. A frame of -1 is not checked.
    int after;  // steps since it stopped
    int32_t sprite;
    double frame, stomp;
  };
  const Mark marks[] = {{8, spr_bonybeetle, -1, 3},        {9, spr_bonybeetle_hide, -1, 2},
                        {15, spr_bonybeetle_hide, -1, 2},  {16, spr_bonybeetle_hide, 1, 2},
                        {215, spr_bonybeetle_hide, 1, 2},  {216, spr_bonybeetle_hide, 0, 2},
                        {223, spr_bonybeetle_hide, 0, 2},  {224, spr_bonybeetle, -1, 3}};
  int at = 0;
  for (const Mark& m : marks) {
    SCOPED_TRACE(m.after);
    // The marks count from the stop, so only the difference is stepped: 8, then 1, then 6.
    game.Step(m.after - at);
    at = m.after;
    EXPECT_EQ(Num(b, "sprite_index"), m.sprite);
    if (m.frame >= 0) EXPECT_EQ(Num(b, "image_index"), m.frame);
    EXPECT_EQ(Num(b, "stomp"), m.stomp);
    EXPECT_EQ(Num(b, "hspeed"), 0);
  }
  EXPECT_FLOAT_EQ(Num(b, "image_speed"), 0.15);
  game.Step();
  EXPECT_NE(Num(b, "hspeed"), 0);  // walking again
  // One less than the 200 its Create sets: the next walk is timed like the first.
  EXPECT_EQ(game.VarAt(b, "alarm", 0).real(), 199);
}

}  // namespace
