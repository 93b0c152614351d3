// What every crawler, lurker and swimmer sets at creation, and the pieces of its death.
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
    std::vector<std::pair<const char*, double>> vars;
    std::vector<std::pair<int, double>> alarms;
  };
  const Row rows[] = {
      {obj_swooper,
       {{"hardness", 0}, {"stomp", 0}, {"direct", -1}, {"hp", 40}, {"maxhp", 40}, {"damage", 10}, {"inv", 0},
        {"image_speed", 0.15}, {"gravity_direction", 90}, {"gravity", 0}, {"hspeed", 0}, {"vspeed", 0}},
       {{0, 200}}},
      {obj_busterbeetle,
       {{"hardness", 1}, {"stomp", 0}, {"direct", -1}, {"hp", 60}, {"maxhp", 60}, {"damage", 10}, {"inv", 0},
        {"image_speed", 0.15}},
       {{10, 2}}},
      {obj_nokobon,
       {{"hardness", 1}, {"stomp", 0}, {"direct", -1}, {"hp", 60}, {"maxhp", 60}, {"damage", 10}, {"inv", 0},
        {"image_speed", 0.15}},
       {{10, 2}}},
      {obj_spiketop,
       {{"hardness", 1}, {"stomp", 1}, {"direct", -1}, {"hp", 40}, {"maxhp", 40}, {"damage", 10}, {"inv", 0},
        {"image_speed", 0.15}, {"ready", 0}, {"dir", 0}},
       {{10, 2}}},
      {obj_urchin,
       {{"hardness", 2}, {"stomp", 2}, {"hp", 100}, {"maxhp", 100}, {"damage", 10}, {"inv", 0}, {"image_speed", 0.15}},
       {{0, 2}, {10, -1}}},
      {obj_cheepcheep,
       {{"hardness", 0}, {"stomp", 0}, {"direct", -1}, {"hp", 40}, {"maxhp", 40}, {"damage", 10}, {"inv", 0},
        {"image_speed", 0.15}, {"offset", 0}, {"offsetnext", 0}, {"swimspot", 100}, {"hopnow", 0}},
       {{10, 2}, {0, 10}}},
      {obj_spikedcheep,
       {{"hardness", 0}, {"stomp", 1}, {"direct", -1}, {"hp", 40}, {"maxhp", 40}, {"damage", 10}, {"inv", 0},
        {"image_speed", 0.15}, {"offset", 0}, {"offsetnext", 0}, {"swimspot", 100}, {"hopnow", 0}},
       {{10, 2}, {0, 10}}},
      {obj_porchupuffer,
       {{"hardness", 1}, {"stomp", 2}, {"direct", -1}, {"hp", 60}, {"maxhp", 60}, {"damage", 10}, {"inv", 0},
        {"image_speed", 0.3}, {"offset", 0}, {"offsetnext", 0}, {"hspeed", 0}},
       {{0, 10}, {10, -1}}},
  };
  for (const Row& r : rows) {
    CInstance* e = game.Create(r.object, 104, 100);
    for (const auto& [name, value] : r.vars) EXPECT_FLOAT_EQ(Num(e, name), value) << r.object << " " << name;
    for (const auto& [alarm, steps] : r.alarms)
      EXPECT_EQ(game.VarAt(e, "alarm", alarm).real(), steps) << r.object << " alarm " << alarm;
    game.Builtin("instance_destroy", {}, e);
  }
}

TEST_F(CrawlersTest, EachDeathThrowsItsOwnPieces) {
  struct Row {
    int32_t object, sprite;
    std::vector<double> frames;
    int32_t look = -1;  // the sprite it is given after its Create, as the catalogue does
  };
  const Row rows[] = {{obj_swooper, spr_swooper_parts, {0, 1, 1}},
                      {obj_busterbeetle, spr_bombbeetle_parts, {0, 1, 2, 2}},
                      {obj_nokobon, spr_nokobon_parts, {0, 1, 1}},
                      {obj_spiketop, spr_spiketop_parts, {0, 1, 2, 2}},
                      {obj_urchin, spr_urchin_parts, {0, 1}},
                      {obj_cheepcheep, spr_cheep_parts, {0, 3}},
                      {obj_cheepcheep, spr_cheep_parts, {1, 3}, spr_greencheep},
                      {obj_spikedcheep, spr_cheep_parts, {2, 3}},
                      {obj_porchupuffer, spr_porchu_parts, {0, 1, 2}}};
  for (const Row& r : rows) {
    CInstance* e = game.Create(r.object, 104, 100);
    if (r.look >= 0) game.SetVar(e, "sprite_index", r.look);
    UserEvent(e, 1);
    std::vector<double> frames;
    for (CInstance* p : game.Instances(obj_bodypart)) {
      EXPECT_EQ(Num(p, "sprite_index"), r.sprite) << r.object;
      frames.push_back(Num(p, "image_index"));
      game.Builtin("instance_destroy", {}, p);
    }
    std::sort(frames.begin(), frames.end());
    EXPECT_EQ(frames, r.frames) << r.object;
    game.Builtin("instance_destroy", {}, e);
  }
}

}  // namespace
