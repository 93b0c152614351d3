// Moving ropes and touch-start ropes: the length a text gives and what is drawn, climbing along,
// carrying and pushing, the engine sound, and the touch rope's start, turns, speeds and stop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/world/platforms/RidersArena.h"

namespace {

using arena::RidersArena;

class RopesTest : public RidersArena {
 protected:
  CInstance* RopeOf(CInstance* block) { return game.ById(game.Var(block, "rope").real()); }
  // A player climbing the rope under the block, its box on the rope's first cell.
  CInstance* Climber(CInstance* block) {
    CInstance* p = PlayerAt(Num(block, "x") + 2, Num(block, "y") + 40);
    game.SetVar(p, "state", 3);
    return p;
  }
};

TEST_F(RopesTest, ATextGivesTheLengthTheClimbableBoxAndTheDrawnPieces) {
  double most = game.Global("room_height").real() / 16;
  struct Row {
    const char* text;  // nullptr: no text
    double length;
  };
  const Row rows[] = {{"2a5", 25}, {"0", 0}, {"rope", 1}, {nullptr, 1}, {"99999999999999999999", most}};
  game.Record({"draw_sprite"});
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text ? r.text : "none");
    CInstance* block = game.Create(obj_movingrope, kX, 16);
    if (r.text) game.SetVar(game.Create(obj_cc_text, kX, 16), "cc_text", r.text);
    game.Step();
    EXPECT_EQ(Num(block, "ropelength"), r.length);
    CInstance* rope = RopeOf(block);
    EXPECT_EQ(Num(rope, "image_yscale"), r.length);
    EXPECT_EQ(Num(rope, "bbox_top"), 32);
    if (r.length > 0) {
      EXPECT_EQ(Num(rope, "bbox_bottom"), 32 + 16 * r.length - 1);
    }
    // Nothing to climb on a rope of no length.
    bool climbable = game.Builtin("collision_rectangle", {kX, 32, kX + 15, 32, obj_movingrope_rope, false, false})
                         .real() > 0;
    EXPECT_EQ(climbable, r.length > 0);
    game.ClearCalls();
    game.Step();
    std::vector<double> want{0};
    for (double i = 1; i <= r.length; ++i) want.push_back(i == r.length ? 2 : 1);
    EXPECT_EQ(DrawnFrames(spr_movingrope), want);
    for (int32_t o : {obj_movingrope, obj_movingrope_rope}) Remove(o);
  }
  // A length set by other means is drawn no longer either.
  CInstance* block = game.Create(obj_movingrope, kX, 16);
  game.SetVar(block, "ropelength", 1e12);
  game.ClearCalls();
  game.Step();
  EXPECT_EQ(DrawnFrames(spr_movingrope).size(), size_t(most) + 1);
}

// A block given its velocity: the climber moves by what the block had at the last End Step.
TEST_F(RopesTest, AClimbingPlayerMovesWithTheBlockAndOneNotClimbingStays) {
  struct Row {
    double state, dx, dy;
    double ison;
  };
  for (const Row& r : {Row{3, 3, 2, 1}, Row{0, 0, 0, 0}}) {
    SCOPED_TRACE(r.state);
    CInstance* block = game.Create(obj_movingrope, kX, 48);
    game.SetVar(block, "hspeed", 1);
    game.SetVar(block, "vspeed", -0.5);
    game.Step();  // the rope takes the block's velocity
    CInstance* p = Climber(block);
    game.SetVar(p, "state", r.state);
    game.SetVar(p, "vspeed", 0);
    game.SetVar(p, "gravity", 0);
    double x = Num(p, "x");
    game.SetVar(block, "hspeed", 2);  // from the next End Step on
    game.Step(2);
    if (r.state == 3) {
      EXPECT_EQ(Num(p, "x"), x + r.dx);  // 1 from the step before, then 2
    } else {
      EXPECT_EQ(Num(p, "x"), x);
    }
    EXPECT_EQ(Num(RopeOf(block), "ison"), r.ison);
    for (int32_t o : {obj_movingrope, obj_movingrope_rope, obj_zazev}) Remove(o);
    game.Step();
  }
}

TEST_F(RopesTest, TheBlockCarriesAPlayerOnItAndPushesOneInItsWay) { ExpectCarriesAndPushes(obj_movingrope); }

TEST_F(RopesTest, AnArrowPushesTheBlockAndACircleMarkerAtRoomStartMakesItCircle) {
  CInstance* pushed = game.Create(obj_movingrope, kX, 48);
  game.Create(obj_up, kX, 48);
  game.Create(obj_clockwise, kX + 96, 48);
  CInstance* circling = game.Create(obj_movingrope, kX + 96, 48);
  CInstance* text = game.Create(obj_cc_text, kX + 96, 48);
  game.SetVar(text, "cc_text", "4");
  game.Step();
  for (CInstance* block : {pushed, circling}) game.Builtin("event_perform", {7, 4}, block);
  EXPECT_EQ(Num(RopeOf(circling), "image_yscale"), 4);
  EXPECT_EQ(Num(circling, "type"), 1);
  EXPECT_EQ(Num(circling, "speed"), 1);
  EXPECT_EQ(Num(pushed, "type"), 0);
  game.Step(4);
  EXPECT_NEAR(Num(pushed, "vspeed"), -5 * 0.0324, 1e-9);
  EXPECT_NEAR(Num(circling, "direction"), 360 - 4 * 0.89625, 1e-4);
  EXPECT_NEAR(Num(RopeOf(circling), "x"), Num(circling, "x"), 1e-3);
  EXPECT_NEAR(Num(RopeOf(circling), "y"), Num(circling, "y") + 16, 1e-3);
}

// A block whose rope is gone (nothing in play destroys one today) runs on without it: neither the
// room start nor the End Step writes to the missing rope.
TEST_F(RopesTest, ABlockWhoseRopeIsGoneRunsOnWithoutIt) {
  struct Row {
    const char* name;
    int32_t object;
    bool roomStart;
  };
  const Row rows[] = {{"moving rope", obj_movingrope, false},
                      {"moving rope at room start", obj_movingrope, true},
                      {"touch rope", obj_movingrope_touch, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    CInstance* block = game.Create(r.object, kX, 48);
    game.SetVar(block, "hspeed", 1);
    game.Builtin("instance_destroy", {}, RopeOf(block));
    if (r.roomStart) game.Builtin("event_perform", {7, 4}, block);
    game.Step(5);
    EXPECT_TRUE(game.Errors().empty());
    EXPECT_EQ(game.Room(), rm_template);
    EXPECT_EQ(Num(block, "x"), kX + 5);
    EXPECT_EQ(game.Count(obj_movingrope_rope), 0u);
    Remove(r.object);
  }
}

// The engine every 15 steps unless the block and its whole rope are out of view.
TEST_F(RopesTest, TheEngineIsHeardWhileBlockOrRopeIsInView) {
  struct Row {
    const char* name;
    double x, y, length;
    int plays;
  };
  double off = OffViewX(), top = game.GlobalAt("view_yview", 0).real();
  const Row rows[] = {{"in view", kX, 48, 1, 2},
                      {"only the rope in view", kX, top - 80, 6, 2},
                      {"both above the view", kX, top - 200, 6, 0},
                      {"beside the view", off, 48, 1, 0}};
  game.Record({"audio_play_sound"});
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    game.ClearCalls();
    CInstance* block = game.Create(obj_movingrope, r.x, r.y);
    game.SetVar(block, "ropelength", r.length);
    game.SetVar(RopeOf(block), "image_yscale", r.length);
    game.Step(30);
    EXPECT_EQ(Plays(snd_engine), r.plays);
    for (int32_t o : {obj_movingrope, obj_movingrope_rope}) Remove(o);
  }
}

TEST_F(RopesTest, ATouchRopeStartsWhenClimbedNotWhenStoodOn) {
  struct Row {
    const char* name;
    int32_t arrow;  // under it when made; -1 none
    bool climb;
    double speed, direction;
  };
  const Row rows[] = {{"stood on", -1, false, 0, 0},
                      {"climbed", -1, true, 1, 0},
                      {"climbed, made on an up arrow", obj_up, true, 1, 90},
                      {"climbed, made on a left arrow", obj_left, true, 1, 180}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    if (r.arrow >= 0) game.Create(r.arrow, kX, 48);
    CInstance* block = game.Create(obj_movingrope_touch, kX, 48);
    if (r.arrow >= 0) Remove(r.arrow);  // only the start direction is asked of it here
    game.Step();
    if (r.climb) Climber(block); else PlayerAt(kX + 2, 48);
    game.Step(3);
    EXPECT_EQ(Num(block, "speed"), r.speed);
    EXPECT_EQ(Num(block, "direction"), r.direction);
    for (int32_t o : {obj_movingrope_touch, obj_movingrope_rope, obj_zazev}) Remove(o);
    game.Step();
  }
}

TEST_F(RopesTest, ATouchRopeTurnsOnlyWhileMovingTakesSpeedsAndStopsForGood) {
  // Waiting on an arrow: not turned.
  game.Create(obj_up, kX, 48);
  CInstance* waiting = game.Create(obj_movingrope_touch, kX + 32, 48);
  game.Create(obj_up, kX + 32, 48);
  game.Step(2);
  EXPECT_EQ(Num(waiting, "speed"), 0);
  EXPECT_EQ(Num(waiting, "direction"), 0);
  Remove(obj_movingrope_touch);
  Remove(obj_movingrope_rope);
  Remove(obj_up);

  // Moving: turned up by the arrow, sped up by the marker, stopped by the end marker for good.
  CInstance* block = game.Create(obj_movingrope_touch, kX, 120);
  game.Create(obj_up, kX + 32, 120);
  CInstance* marker = game.Create(obj_speedmarker, kX + 32, 72);
  game.SetVar(marker, "setspeed", 2);
  game.Create(obj_endmarker, kX + 32, 24);
  game.Step();  // the rope has the block's velocity from its first End Step on
  CInstance* p = Climber(block);
  game.SetVar(p, "gravity", 0);
  int turned = StepsUntil([&] { return Num(block, "direction") == 90; }, 60);
  EXPECT_EQ(turned, 18);  // 17 pixels right, climbed in the first step
  int faster = StepsUntil([&] { return Num(block, "speed") == 2; }, 60);
  EXPECT_GT(faster, 0);
  int stopped = StepsUntil([&] { return Num(block, "type") == 4; }, 60);
  EXPECT_GT(stopped, 0);
  EXPECT_EQ(Num(block, "speed"), 0);
  double y = Num(block, "y");
  game.Step(20);  // still climbed
  EXPECT_EQ(Num(block, "speed"), 0);
  EXPECT_EQ(Num(block, "y"), y);
}

// The engine every 15 / speed steps once started.
TEST_F(RopesTest, ATouchRopeIsHeardMoreOftenTheFasterItGoes) {
  game.Record({"audio_play_sound"});
  for (double speed : {1.0, 2.0}) {
    SCOPED_TRACE(speed);
    game.ClearCalls();
    CInstance* block = game.Create(obj_movingrope_touch, kX, 48);
    game.Step();
    EXPECT_EQ(Plays(snd_engine), 0);  // silent while it waits
    Climber(block);
    game.Step(2);  // on the rope, then started
    ASSERT_EQ(Num(block, "speed"), 1);
    game.SetVar(block, "speed", speed);
    Remove(obj_zazev);
    game.Step(60);
    EXPECT_EQ(Plays(snd_engine), speed == 1 ? 4 : 6);  // at 15 steps, then every 15, or every 8
    for (int32_t o : {obj_movingrope_touch, obj_movingrope_rope}) Remove(o);
  }
}

}  // namespace
