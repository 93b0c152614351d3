// The castle and track enemies' contract, death pieces or puff and lights (each family's behaviour is
// tested in its own file); the panser's volleys, the heap of bones a hit leaves of the dry bones and
// bony beetle, their ledge turn and the beetle's spikes.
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

// Each row is both a start contract and a death: ExpectContract and ExpectPieces take the same row
// in turn. Seven rows end in -1 and an empty list instead of a parts sprite with frames. Six of
// those have an entry in kPuffs; obj_rotodisc has none, so no smoke is expected from it. A new row
// for an enemy that leaves smoke needs its kPuffs entry too. The list is static, so the reference
// handed back stays valid for the whole loop.
const std::vector<Contract>& Contracts() {
  // Made at (120, 100): the net climbers head left from an odd column and row, the disc turns
  // counter-clockwise from an odd column.
  static const std::vector<Contract> rows = {
      {obj_panser_green, 0, 1, kUnset, 50, {{0, 7}}, 0, 1, {{"fire", 0}}, spr_panser_parts, {0, 1, 2, 2}},
      {obj_drybones, 1, 3, -1, 80, {{10, 2}}, 0.15, 0, {}, spr_drybones_parts, {0, 1, 2, 3, 3}},
      {obj_bonybeetle, 1, 3, -1, 80, {{10, 2}, {0, 200}}, 0.15, 0, {}, spr_bonybeetle_parts, {0, 1, 2, 2}},
      {obj_thwomp, 2, 2, kUnset, 100, {{0, -1}}, 0, 0, {{"ready", 0}}, spr_thwomp_parts, {0, 1, 1, 2, 2}},
      {obj_podoboo, 2, 2, kUnset, 50, {{0, -1}}, 0.3, 10, {{"ready", 0}}, -1, {}},
      {obj_netkoopa, 0, 0, kUnset, 40, {{0, -1}}, 0.15, 0, {{"ready", 3}, {"turnaround", 0}, {"speed", 0}}, spr_koopa_parts, {0, 1, 1}},
      {obj_netkoopa_red, 0, 0, kUnset, 40, {}, 0.15, 0, {{"ready", 3}, {"speed", 0}}, spr_koopa_parts, {2, 4, 4}},
      {obj_netkoopa_hyper, 0, 0, kUnset, 40, {}, 1, 0, {{"speed", 0}}, spr_koopa_parts, {3, 4, 4}},
      {obj_netspark, 1, 2, kUnset, 50, {{0, -1}}, 0.15, 0, {{"ready", 3}, {"turnaround", 0}}, -1, {}},
      {obj_littlespark, 1, 2, kUnset, 50, {{10, 2}}, 0.15, 0, {{"ready", 0}, {"image_xscale", 1}, {"speed", 0}}, -1, {}},
      {obj_fastspark, 1, 2, kUnset, 50, {{10, 2}}, 0.15, 0, {{"ready", 0}, {"image_yscale", 1}}, -1, {}},
      {obj_giantspark, 1, 2, kUnset, 80, {{10, 2}}, 0.15, 0, {{"image_xscale", 2}, {"image_yscale", 2}}, -1, {}},
      {obj_rotodisc, 99, 2, kUnset, 100, {{0, 6}}, 0.3, -1, {{"ready", -1}, {"speed", 0}}, -1, {}},
      {obj_grinder, 1, 2, kUnset, 60, {{10, 2}, {0, 15}}, 0.15, 0, {}, spr_grinder_parts, {0, 1}},
      {obj_linegrinder, 1, 2, kUnset, 60, {{10, -1}, {0, 15}}, 0.15, 0, {}, spr_grinder_parts, {0, 1}},
      {obj_podoboo_bounce, 1, 2, -1, 50, {{10, -1}}, 0.3, 0, {{"vdirect", -1}, {"hspeed", -1}, {"vspeed", -1}}, -1, {}},
  };
  return rows;
}

// The death puffs of those that leave smoke instead of pieces, from the origin made at.
struct Puff {
  int32_t object;
  // Added to (120, 100): the giant spark's 8, 8 expects its puff at (128, 108), the bouncing
  // podoboo's -8, 0 at (112, 100).
  double dx, dy;
};
const Puff kPuffs[] = {
    {obj_podoboo, 0, 0},
    {obj_podoboo_bounce, -8, 0},
    {obj_netspark, 0, 0},
    {obj_littlespark, 0, 0},
    {obj_fastspark, 0, 0},
    {obj_giantspark, 8, 8},
};

TEST_F(CastleTest, EachCreateSetsItsContractAndEachDeathThrowsItsPiecesOrPuff) {
  for (const Contract& r : Contracts()) {
    SCOPED_TRACE(r.object);
    ExpectContract(r);
    // Smoke left from before this point would be counted with the puff of the death below.
    Remove(obj_smoke);
    ExpectPieces(r);
    const Puff* puff = nullptr;
    // An object without an entry leaves the pointer null, which makes the expected count 0 and
    // skips the position checks.
    for (const Puff& p : kPuffs)
      if (p.object == r.object) puff = &p;
    // An assertion, since the checks below read the first smoke through its pointer. A failure
    // here ends the whole test, so later rows go unchecked.
    ASSERT_EQ(game.Count(obj_smoke), puff ? 1u : 0u);
    if (!puff) continue;
    CInstance* s = game.First(obj_smoke);
    EXPECT_EQ(Num(s, "x"), 120 + puff->dx);
    EXPECT_EQ(Num(s, "y"), 100 + puff->dy);
    EXPECT_EQ(Num(s, "sprite_index"), spr_smoke);
  }
}

// The light comes from user event 14, performed directly on an enemy that has been made invisible.
// One draw call is expected from it all the same, so the light must not depend on the enemy's own
// visibility.
TEST_F(CastleTest, TheLightsSitAtTheBoxCentreAHiddenPodoboosToo) {
  struct Row {
    int32_t object;
    int32_t sprite;
    double colour;
    // Box edges are whole pixels and both count: a box from 0 to 15 has its centre at 7.5, one
    // from 0 to 31 at 15.5, and one from -8 to 7 at -0.5.
    double cx, cy;  // box centre from the origin made at
  };
  const Row rows[] = {
      {obj_podoboo, spr_smalldark, 4235519, 7.5, 7.5},
      {obj_podoboo_bounce, spr_smalldark, 4235519, -0.5, 7.5},
      {obj_rotodisc, spr_smalldark, 4235519, 7.5, 7.5},
      {obj_firebar, spr_smallerdark, 4235519, -0.5, 7.5},
      {obj_firebar_large, spr_smallerdark, 4235519, -0.5, 7.5},
      {obj_netspark, spr_smalldark, 65535, 7.5, 7.5},
      {obj_littlespark, spr_smalldark, 65535, 7.5, 7.5},
      {obj_fastspark, spr_smalldark, 65535, 7.5, 7.5},
      {obj_giantspark, spr_smalldark, 65535, 15.5, 15.5},
  };
  game.Record({"draw_sprite_ext"});
  // Read once, before the loop: no step runs between the rows that could move the view.
  double vx = game.GlobalAt("view_xview", 0).real(), vy = game.GlobalAt("view_yview", 0).real();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.object);
    CInstance* e = game.Create(r.object, 120, 100);
    game.SetVar(e, "visible", 0);
    // Cleared after the enemy is made, so the count of 1 below covers the user event alone.
    game.ClearCalls();
    UserEvent(e, 14);
    ASSERT_EQ(game.Calls().size(), 1u);
    // The arguments of draw_sprite_ext run sprite, frame, x, y, two scales, angle, colour, alpha,
    // hence the indexes 0, 2, 3 and 7. The position is expected relative to the view's corner, not
    // the room's.
    const harness::Call& call = game.Calls()[0];
    EXPECT_EQ(call.args[0].real(), r.sprite);
    EXPECT_EQ(call.args[2].real(), 120 + r.cx - vx);
    EXPECT_EQ(call.args[3].real(), 100 + r.cy - vy);
    EXPECT_EQ(call.args[7].real(), r.colour);
    game.Builtin("instance_destroy", {}, e);
  }
}

// Panser

struct Shot {
  // The step after which the fireball was first seen; frame is the panser's own image_index after
  // that same step.
  int step;
  double x, y, frame;
};

// Records a long run first and then cuts the list of shots into volleys. The fixed seed makes the
// random waits and doubles repeat from run to run, so the bounds on their share do not fail by
// chance.
TEST_F(CastleTest, ThePanserSpitsVolleysOfOneOrTwoFireballs) {
  game.Builtin("random_set_seed", {4801});
  Floor(80, 128, 164);
  CInstance* p = game.Create(obj_panser_green, 100, 148);
  double first = game.VarAt(p, "alarm", 1).real();
  EXPECT_GE(first, 32);
  EXPECT_LT(first, 96);
  // A fireball stays in the room for more than one step, so its id is remembered and it is
  // recorded the first time only.
  std::set<double> seen;
  std::vector<Shot> shots;
  // The frame before any step is entry 0, so frames[s] is the frame after step s and the list ends
  // with 6001 entries.
  std::vector<double> frames = {Num(p, "image_index")};
  for (int step = 1; step <= 6000; ++step) {
    game.Step();
    frames.push_back(Num(p, "image_index"));
    // xstart and ystart keep the place where the fireball was made, however far it has flown when
    // it is seen.
    for (CInstance* f : game.Instances(obj_panserfire))
      if (seen.insert(Num(f, "id")).second) shots.push_back({step, Num(f, "xstart"), Num(f, "ystart"), frames.back()});
  }
  // Holds even with the fewest shots the checks below allow: single shots 30 + 64 = 94 steps
  // apart, the first at step 96, still give 63 in 6000 steps.
  ASSERT_GT(shots.size(), 60u);
  EXPECT_GE(shots[0].step, 32);
  EXPECT_LE(shots[0].step, 96);
  int doubles = 0, volleys = 0;
  // No increment here: i jumps to the first shot of the next volley at the end of the body.
  for (size_t i = 0; i < shots.size();) {
    SCOPED_TRACE(shots[i].step);
    ++volleys;
    size_t last = i;
    // Exactly 30 steps marks the second shot of a volley. A new volley cannot be taken for one, as
    // it comes at least 30 + 16 = 46 steps after the last shot.
    if (i + 1 < shots.size() && shots[i + 1].step == shots[i].step + 30) last = i + 1;
    doubles += last > i;
    EXPECT_FALSE(last + 1 < shots.size() && shots[last + 1].step == shots[last].step + 30);  // never a third
    for (size_t k = i; k <= last; ++k) {
      EXPECT_EQ(shots[k].x, 100);
      EXPECT_EQ(shots[k].y, 148);
      EXPECT_EQ(shots[k].frame, 2);
    }
    // The mouth stays open for 30 steps after the last shot: a single shot at step 50 closes it at
    // 80, a pair at 50 and 80 closes it at 110.
    int close = shots[last].step + 30;
    // The last volley may still be open when the recording ends, and then there is no frame to
    // look up.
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
  // About a quarter of the volleys should be doubles. The divisions are whole-number ones: with 80
  // volleys, 11 to 29 doubles pass.
  EXPECT_GT(doubles, volleys / 8);
  EXPECT_LT(doubles, volleys * 3 / 8);
  // Idle, frames 0 and 1 swap every 7 steps: no run of one idle frame is longer than 7.
  int run = 0;
  // run counts repeats, so seven equal frames in a row give 6 and an eighth gives the failing 7.
  // Frame 2 is left out because the open mouth is held for 30 steps or more.
  for (size_t s = 1; s < frames.size(); ++s) {
    run = frames[s] == frames[s - 1] ? run + 1 : 0;
    if (frames[s] != 2) { EXPECT_LT(run, 7) << s; }
  }
  // Steps 7 and 14 both come before the earliest shot at 32, so no volley can disturb these two
  // swaps.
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
    // Folds the facing into the number, so the two rows of one object can be told apart in a
    // failure.
    SCOPED_TRACE(r.object * 10 + r.direct);
    // The fraction shows that the heap's x is rounded: 100.6 must become 101, where cutting it off
    // would give 100.
    CInstance* e = game.Create(r.object, 100.6, 100);
    game.SetVar(e, "direct", r.direct);
    // Taken before the hit, because the enemy is gone afterwards and its pointer must no longer be
    // read.
    Value id = Id(e);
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
    // Takes away the floor of the previous round before the same cells are laid again.
    Remove(obj_solid);
    Floor(64, 96, 164);  // three cells, 64 to 111
    CInstance* e = game.Create(object, 100, 148);
    game.SetVar(e, "hspeed", 0.5);
    // 120 steps at 0.5 cover 60 pixels, which from 100 would end at 40 or 160, off the floor on
    // either side; staying between 64 and 112 therefore takes a turn.
    game.Step(120);
    EXPECT_EQ(std::fabs(Num(e, "hspeed")), 0.5);
    EXPECT_EQ(Num(e, "y"), 148);
    EXPECT_GE(Num(e, "x"), 64);
    EXPECT_LT(Num(e, "x"), 112);
    game.Builtin("instance_destroy", {}, e);
  }
}

// The end of its walk waits while the player's x lies strictly between x - 32 and x + 32.
TEST_F(CastleTest, TheBonyBeetleStopsOnlyWithThePlayerNotStrictlyWithin32Pixels) {
  struct Row {
    double aside;  // the player's x less the beetle's
    bool held;
  };
  // Both sides of the limit are tried: 31 holds the walk, exactly 32 does not.
  const Row rows[] = {{0, true}, {31, true}, {-31, true}, {32, false}, {-32, false}, {-40, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.aside);
    CInstance* b = game.Create(obj_bonybeetle, 200, 148);
    game.SetVar(b, "hspeed", 0.5);
    Player(200 + r.aside, 40);
    // Performed directly, without a step, so the distance is exactly the row's and the alarms are
    // read before they count down.
    Alarm(b, 0);
    EXPECT_EQ(Num(b, "hspeed"), r.held ? 0.5 : 0);
    // Held, alarm 0 is set to 1 to look again on the next step; otherwise alarm 1 takes over with
    // 10.
    if (r.held)
      EXPECT_EQ(game.VarAt(b, "alarm", 0).real(), 1);
    else
      EXPECT_EQ(game.VarAt(b, "alarm", 1).real(), 10);
    Remove(obj_bonybeetle);
    Remove(obj_zazev);
  }
}

TEST_F(CastleTest, TheBonyBeetleWalksOnWhileThePlayerIsCloseThenRaisesItsSpikes) {
  Floor(0, 400, 164);
  CInstance* b = game.Create(obj_bonybeetle, 200, 148);
  // Alarm 0 starts at 200, so the beetle is one step short of its first look and the player can be
  // placed in time for it.
  game.Step(199);
  ASSERT_NE(Num(b, "hspeed"), 0);
  PinnedPlayer(Num(b, "x") + 20, 40);  // 20 pixels aside, far above
  for (int n = 0; n < 5; ++n) {
    game.Step();  // alarm 0 looks again each step
    EXPECT_NE(Num(b, "hspeed"), 0) << n;
    EXPECT_EQ(Num(b, "sprite_index"), spr_bonybeetle);
  }
  // With no player left, the next look lets the beetle stop; that step is the zero point of the
  // marks below.
  Remove(obj_zazev);
  game.Step();
  EXPECT_EQ(Num(b, "hspeed"), 0);
  // The counts follow the runner's one alarm stage; a stage per alarm number would give 10, 18,
  // 218 and 226, and walking two steps after that.
  struct Mark {
    int after;  // steps since it stopped
    int32_t sprite;
    double frame, stomp;
  };
  // A frame of -1 is not checked. The spikes show from step 9 to 223, and stomp is 2 for just as
  // long and 3 outside it.
  const Mark marks[] = {{8, spr_bonybeetle, -1, 3},        {9, spr_bonybeetle_hide, -1, 2},
                        {15, spr_bonybeetle_hide, -1, 2},  {16, spr_bonybeetle_hide, 1, 2},
                        {215, spr_bonybeetle_hide, 1, 2},  {216, spr_bonybeetle_hide, 0, 2},
                        {223, spr_bonybeetle_hide, 0, 2},  {224, spr_bonybeetle, -1, 3}};
  int at = 0;
  for (const Mark& m : marks) {
    SCOPED_TRACE(m.after);
    // The marks count from the stop, so each round steps the difference: 8, then 1, then 6.
    game.Step(m.after - at);
    at = m.after;
    EXPECT_EQ(Num(b, "sprite_index"), m.sprite);
    if (m.frame >= 0) { EXPECT_EQ(Num(b, "image_index"), m.frame); }
    EXPECT_EQ(Num(b, "stomp"), m.stomp);
    EXPECT_EQ(Num(b, "hspeed"), 0);
  }
  EXPECT_FLOAT_EQ(Num(b, "image_speed"), 0.15);
  game.Step();
  EXPECT_NE(Num(b, "hspeed"), 0);  // walking again
  EXPECT_EQ(game.VarAt(b, "alarm", 0).real(), 199);
}

}  // namespace
