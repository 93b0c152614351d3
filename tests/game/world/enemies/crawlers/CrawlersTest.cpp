// What every crawler sets at creation, and the pieces of its death.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "tests/game/world/PlayArena.h"

namespace {

using arena::PlayArena;

class CrawlersTest : public PlayArena {};

TEST_F(CrawlersTest, CreateSetsEachEnemysContract) {
  struct Row {
    int32_t object;
    // Only the variables listed are checked; the urchin's row says nothing about direct, ready or
    // dir.
    std::vector<std::pair<const char*, double>> vars;
    // Alarm number and the steps left on it; -1 means the alarm is not running.
    std::vector<std::pair<int, double>> alarms;
  };
  const Row rows[] = {
      {obj_spiketop,
       {{"hardness", 1}, {"stomp", 1}, {"direct", -1}, {"hp", 40}, {"maxhp", 40}, {"damage", 10}, {"inv", 0},
        {"image_speed", 0.15}, {"ready", 0}, {"dir", 0}},
       {{10, 2}}},
      {obj_urchin,
       {{"hardness", 2}, {"stomp", 2}, {"hp", 100}, {"maxhp", 100}, {"damage", 10}, {"inv", 0}, {"image_speed", 0.15}},
       {{0, 2}, {10, -1}}},
  };
  for (const Row& r : rows) {
    CInstance* e = game.Create(r.object, 104, 100);
    // Compared at float precision, because a value such as 0.15 has no exact binary form.
    for (const auto& [name, value] : r.vars) EXPECT_FLOAT_EQ(Num(e, name), value) << r.object << " " << name;
    for (const auto& [alarm, steps] : r.alarms)
      EXPECT_EQ(game.VarAt(e, "alarm", alarm).real(), steps) << r.object << " alarm " << alarm;
    game.Builtin("instance_destroy", {}, e);
  }
}

TEST_F(CrawlersTest, EachDeathThrowsItsOwnPieces) {
  struct Row {
    int32_t object, sprite;
    // A sorted list and not a set, so that repeats count: the spiketop must throw frame 2 twice.
    std::vector<double> frames;
  };
  const Row rows[] = {{obj_spiketop, spr_spiketop_parts, {0, 1, 2, 2}},
                      {obj_urchin, spr_urchin_parts, {0, 1}}};
  for (const Row& r : rows) {
    CInstance* e = game.Create(r.object, 104, 100);
    // User event 1 is run directly, so the pieces are tested without any damage or stomp leading
    // up to them.
    UserEvent(e, 1);
    std::vector<double> frames;
    for (CInstance* p : game.Instances(obj_bodypart)) {
      EXPECT_EQ(Num(p, "sprite_index"), r.sprite) << r.object;
      frames.push_back(Num(p, "image_index"));
      // Pieces left over would be counted with the next enemy's and fail its sprite check.
      game.Builtin("instance_destroy", {}, p);
    }
    // The order in which the pieces are found is not part of the expectation, only which frames
    // there are and how many of each.
    std::sort(frames.begin(), frames.end());
    EXPECT_EQ(frames, r.frames) << r.object;
    game.Builtin("instance_destroy", {}, e);
  }
}

}  // namespace
