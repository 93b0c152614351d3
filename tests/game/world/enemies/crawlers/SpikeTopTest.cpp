// The spike top: the surface it starts on, its crawl round a block, its turns at walls and
// enemies, its drawing by side, and leaving the room.
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/world/PlayArena.h"

namespace {

using arena::PlayArena;
using harness::Value;

class SpikeTopTest : public PlayArena {
 protected:
  // A spike top that does not start by itself.
  CInstance* Still(double x, double y) {
    CInstance* s = game.Create(obj_spiketop, x, y);
    game.Builtin("alarm_set", {10, -1}, s);
    return s;
  }
  void StepEvent(CInstance* inst) { game.Builtin("event_perform", {3, 0}, inst); }
  void Clear(int32_t object) {
    for (CInstance* i : game.Instances(object)) game.Builtin("instance_destroy", {}, i);
  }
};

TEST_F(SpikeTopTest, ItSetsOffAlongTheFirstSurfaceFound) {
  struct Row {
    const char* what;
    double blockX, blockY;
    double playerX;  // < 0: no player
    double hspeed, vspeed, dir, direct;
  };
  // The spike top stands at (104, 100), its body 96..111 x 100..115.
  const Row rows[] = {{"floor, player right", 96, 116, 200, 0.5, 0, 0, 1},
                      {"floor, player level", 96, 116, 104, 0.5, 0, 0, 1},
                      {"floor, no player", 96, 116, -1, -0.5, 0, 0, -1},
                      {"floor, player left", 96, 116, 20, -0.5, 0, 0, -1},
                      {"ceiling", 96, 84, -1, 0.5, 0, 2, -1},
                      {"wall left", 80, 100, -1, 0, -0.5, 3, -1},
                      {"wall right", 112, 100, -1, 0, 0.5, 1, -1},
                      {"ceiling, player right", 96, 84, 200, -0.5, 0, 2, 1},
                      {"wall left, player right", 80, 100, 200, 0, 0.5, 3, 1},
                      {"wall right, player right", 112, 100, 200, 0, -0.5, 1, 1}};
  for (const Row& r : rows) {
    game.Create(obj_solid, r.blockX, r.blockY);
    if (r.playerX >= 0) Player(r.playerX, 200);
    CInstance* s = Still(104, 100);
    Alarm(s, 10);
    EXPECT_EQ(Num(s, "hspeed"), r.hspeed) << r.what;
    EXPECT_EQ(Num(s, "vspeed"), r.vspeed) << r.what;
    EXPECT_EQ(Num(s, "dir"), r.dir) << r.what;
    EXPECT_EQ(Num(s, "direct"), r.direct) << r.what;
    for (int32_t object : {obj_spiketop, obj_solid, obj_zazev}) Clear(object);
  }
}

// The counts are those of one alarm stage; the corner's own re-arming count is 7.
TEST_F(SpikeTopTest, ItCrawlsRoundABlockPausingAtEachCorner) {
  Floor(96, 112, 100);
  Floor(96, 112, 116);  // a 2 x 2 block, 96..127 x 100..131
  CInstance* s = Still(104, 84);
  game.SetVar(s, "direct", 1);
  game.SetVar(s, "hspeed", 0.5);
  std::vector<double> sides = {0};
  std::vector<int> pauses, rearms;
  int paused = 0, moving = -1;
  for (int step = 0; step < 800 && rearms.size() < 4; ++step) {
    game.Step();
    bool still = Num(s, "hspeed") == 0 && Num(s, "vspeed") == 0;
    if (still) {
      EXPECT_EQ(Num(s, "sprite_index"), spr_spiketop_turn);
      ++paused;
      continue;
    }
    if (paused > 0) {
      pauses.push_back(paused);
      sides.push_back(Num(s, "dir"));
      paused = 0;
      moving = 0;
    }
    if (moving >= 0) {
      ++moving;
      if (Num(s, "ready") == 0) {
        rearms.push_back(moving - 1);
        moving = -1;
      }
    }
  }
  EXPECT_EQ(sides, (std::vector<double>{0, 3, 2, 1, 0}));
  EXPECT_EQ(pauses, (std::vector<int>{7, 7, 7, 7}));
  EXPECT_EQ(rearms, (std::vector<int>{6, 6, 6, 6}));
  EXPECT_GE(Num(s, "bbox_bottom"), 99);  // back on top, clinging
  EXPECT_LE(Num(s, "bbox_bottom"), 100);
}

TEST_F(SpikeTopTest, AWallOrAnEnemyJustAheadTurnsItUnlessItIsPausing) {
  struct Row {
    const char* what;
    int32_t object;
    bool vertical;  // crawling up or down a wall at x 176..191, else along the floor at 116
    double at;      // the spike top's x (its right edge x + 7), or its y (its bottom y + 15)
    double to;      // the obstacle's x, or its y
    double speed;
    bool flips;
  };
  // The wall test looks half a step ahead, the enemy test two half steps. A one-way floor stops it
  // only from above.
  const Row rows[] = {{"wall", obj_solid, false, 105, 112, 0.5, true},
                      {"wall beyond", obj_solid, false, 104, 112, 0.5, false},
                      {"enemy", obj_spiketop, false, 104, 120, 0.5, true},
                      {"enemy beyond", obj_spiketop, false, 104, 121, 0.5, false},
                      {"pausing at a wall", obj_solid, false, 105, 112, 0, false},
                      {"floor below", obj_solidtop, true, 97, 112, 0.5, true},
                      {"floor beyond", obj_solidtop, true, 96, 112, 0.5, false},
                      {"ceiling above", obj_solid, true, 79, 64, -0.5, true},
                      {"one-way floor above", obj_solidtop, true, 78, 74, -0.5, false},
                      {"enemy below", obj_spiketop, true, 96, 112, 0.5, true},
                      {"enemy above", obj_spiketop, true, 100, 84, -0.5, true}};
  Floor(0, 380, 116);
  for (double y = 48; y < 160; y += 16) game.Create(obj_solid, 176, y);
  for (const Row& r : rows) {
    const char* speed = r.vertical ? "vspeed" : "hspeed";
    CInstance* s = r.vertical ? Still(200, r.at) : Still(r.at, 100);
    game.SetVar(s, "direct", 1);
    game.SetVar(s, speed, r.speed);
    double ox = r.vertical ? (r.object == obj_spiketop ? 200 : 192) : r.to, oy = r.vertical ? r.to : 100;
    CInstance* o = r.object == obj_spiketop ? Still(ox, oy) : game.Create(r.object, ox, oy);
    StepEvent(s);
    EXPECT_EQ(Num(s, speed), r.flips ? -r.speed : r.speed) << r.what;
    EXPECT_EQ(Num(s, "direct"), r.flips ? -1 : 1) << r.what;
    game.Builtin("instance_destroy", {}, s);
    game.Builtin("instance_destroy", {}, o);
  }
}

TEST_F(SpikeTopTest, ItIsDrawnWithItsFeetOnItsSide) {
  struct Row {
    double dir, x, y, angle;
  };
  const Row rows[] = {{0, 104, 100.6, 0}, {1, 96, 109, 90}, {2, 104, 116, 180}, {3, 111, 109, 270}};
  game.Record({"draw_sprite_ext"});
  CInstance* s = Still(104.4, 100.6);
  game.SetVar(s, "direct", -1);
  for (const Row& r : rows) {
    game.SetVar(s, "dir", r.dir);
    game.ClearCalls();
    game.Builtin("event_perform", {8, 0}, s);
    ASSERT_EQ(game.Calls().size(), 1u) << r.dir;
    const std::vector<Value>& a = game.Calls()[0].args;
    EXPECT_EQ(a[2].real(), r.x) << r.dir;
    EXPECT_NEAR(a[3].real(), r.y, 1e-4) << r.dir;
    EXPECT_EQ(a[4].real(), -1) << r.dir;
    EXPECT_EQ(a[6].real(), r.angle) << r.dir;
  }
}

TEST_F(SpikeTopTest, LeavingTheRoomDestroysItWithoutPieces) {
  CInstance* s = Still(104, 100);
  Value id = Id(s);
  game.Step();
  game.SetVar(s, "x", -40);
  game.Step(2);
  EXPECT_FALSE(Exists(id));
  EXPECT_EQ(game.Count(obj_bodypart), 0u);
}

}  // namespace
