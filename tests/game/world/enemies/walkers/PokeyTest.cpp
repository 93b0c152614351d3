// The pokey: linking a column at room start, frames, riding, the wobble, losing a segment, debris.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/game/world/PlayArena.h"

namespace {

using arena::PlayArena;
using harness::Value;

// A column of three segments at x 104 standing on a floor at y 128: bottom at y 112, then 96, 80.
class PokeyTest : public PlayArena {
 protected:
  void SetUp() override {
    PlayArena::SetUp();
    Floor(0, 380, 128);
  }
  // Segments made bottom first, then given their room start as the section build does. A still
  // column has its start of walking taken back, so that positions stay where the test puts them.
  std::vector<CInstance*> Column(int segments, bool still = true) {
    std::vector<CInstance*> column;
    // Bottom first fixes what an index means in the tests below: column[0] is the bottom and the
    // last element is the head.
    for (int i = 0; i < segments; ++i) column.push_back(game.Create(obj_pokey, 104, 112 - 16 * i));
    // A second loop, so that the whole column exists before the first segment looks for its
    // neighbours. Event type 7, number 4 is GameMaker's room start.
    for (CInstance* s : column) game.Builtin("event_perform", {7, 4}, s);
    // Alarm 10 starts the walk, and -1 switches an alarm off. The riders' alarm 10 is not running
    // after the room start, so the bottom is the one to stop.
    if (still) game.Builtin("alarm_set", {10, -1}, column[0]);
    return column;
  }
  std::vector<double> Offsets(const std::vector<CInstance*>& column) {
    std::vector<double> o;
    for (CInstance* s : column) o.push_back(Num(s, "offset"));
    return o;
  }
};

TEST_F(PokeyTest, ASegmentStartsAsASpikedEnemyOfFortyHitPoints) {
  CInstance* s = game.Create(obj_pokey, 104, 112);
  // A mebelow of -4 is GameMaker's noone: before the room start a segment is linked to nothing.
  const std::pair<const char*, double> want[] = {{"hardness", 0}, {"stomp", 1},      {"direct", -1},   {"hp", 40},
                                                 {"maxhp", 40},   {"damage", 10},    {"inv", 0},       {"image_speed", 0},
                                                 {"mebelow", -4}, {"offset", 0},     {"offsetnext", 0}, {"offsetdirect", 1}};
  for (const auto& [name, value] : want) EXPECT_EQ(Num(s, name), value) << name;
  // This is the wobble's clock: the offset first changes in the tenth step.
  EXPECT_EQ(game.VarAt(s, "alarm", 0).real(), 10);
}

TEST_F(PokeyTest, AColumnLinksAtRoomStartAndOnlyTheBottomIsSetToWalk) {
  std::vector<CInstance*> col = Column(3, false);
  EXPECT_EQ(Num(col[0], "mebelow"), -4);
  EXPECT_EQ(Num(col[1], "mebelow"), Num(col[0], "id"));
  EXPECT_EQ(Num(col[2], "mebelow"), Num(col[1], "id"));
  EXPECT_EQ(game.VarAt(col[0], "alarm", 10).real(), 2);
  for (int i : {1, 2}) EXPECT_EQ(game.VarAt(col[i], "alarm", 10).real(), -1) << i;
  // The frames are read after a step: frame 1 is a segment with another resting on it, frame 0 one
  // with nothing on top.
  game.Step();
  EXPECT_EQ(Num(col[0], "image_index"), 1);
  EXPECT_EQ(Num(col[1], "image_index"), 1);
  EXPECT_EQ(Num(col[2], "image_index"), 0);  // the head
}

TEST_F(PokeyTest, RidersFollowTheSegmentBeneathSixteenPixelsAbove) {
  std::vector<CInstance*> col = Column(3);
  game.SetVar(col[0], "direct", 1);
  game.SetVar(col[0], "x", 120);
  // One step for each of the two links, so the bottom's move can reach the top whichever order the
  // segments run in.
  game.Step(2);
  double x = Num(col[0], "x");
  for (int i : {1, 2}) {
    EXPECT_EQ(Num(col[i], "x"), x) << i;
    EXPECT_EQ(Num(col[i], "y"), Num(col[0], "y") - 16 * i) << i;
    EXPECT_EQ(Num(col[i], "direct"), 1) << i;
  }
}

TEST_F(PokeyTest, NeighboursWobbleOnePixelInOppositeSensesEveryTenSteps) {
  std::vector<CInstance*> col = Column(3);
  // The rows are steps 10, 20, 30, 40 and 50, each listed bottom first. The last repeats the
  // first, so a full wobble takes 40 steps.
  const std::vector<std::vector<double>> want = {{1, -1, 1}, {0, 0, 0}, {-1, 1, -1}, {0, 0, 0}, {1, -1, 1}};
  game.Step(9);
  EXPECT_EQ(Offsets(col), (std::vector<double>{0, 0, 0}));
  for (size_t i = 0; i < want.size(); ++i) {
    // Nine steps have already run, so a single one reaches the tenth; after that each row is ten
    // steps on.
    game.Step(i == 0 ? 1 : 10);
    EXPECT_EQ(Offsets(col), want[i]) << i;
  }
  // Drawn at the rounded x plus the wobble, mirrored by the facing.
  game.SetVar(col[0], "x", 104.4);
  game.Record({"draw_sprite_ext"});
  game.Step();
  // The level manager's display draws its own sprites in the same step: only the pokey's count.
  std::vector<double> drawnX;
  for (const harness::Call& c : game.Calls())
    if (c.args[0].real() == spr_pokey) drawnX.push_back(c.args[2].real());
  ASSERT_EQ(drawnX.size(), 3u);
  std::sort(drawnX.begin(), drawnX.end());
  // 104.4 rounds to 104, and the offsets still stand at 1, -1, 1, which gives 105, 103, 105 before
  // sorting. Without the rounding the values would end in .4.
  EXPECT_EQ(drawnX, (std::vector<double>{103, 105, 105}));
}

TEST_F(PokeyTest, ASinglePokeyIsAllHeadAndWobbles) {
  std::vector<CInstance*> col = Column(1, false);
  EXPECT_EQ(game.VarAt(col[0], "alarm", 10).real(), 2);
  game.Step(10);
  EXPECT_EQ(Num(col[0], "image_index"), 0);
  EXPECT_EQ(Num(col[0], "offset"), 1);
}

TEST_F(PokeyTest, LosingTheSegmentBeneathSendsTheRestTowardThePlayer) {
  struct Row {
    double playerX;  // < 0: no player
    double hspeed;
  };
  // The top hangs at x 104. A player at 40 draws it left and one at 300 right; one exactly level
  // at 104 counts as right, while having no player at all means left.
  for (const Row& r : {Row{-1, -0.5}, Row{40, -0.5}, Row{300, 0.5}, Row{104, 0.5}}) {
    if (r.playerX >= 0) Player(r.playerX, 96);
    std::vector<CInstance*> col = Column(3);
    game.Step();
    // Taking out the middle tests both sides of the gap: the top loses its support and the bottom
    // loses its rider.
    game.Builtin("instance_destroy", {}, col[1]);
    game.Step();
    EXPECT_EQ(Num(col[2], "mebelow"), -4) << r.playerX;
    EXPECT_EQ(Num(col[2], "hspeed"), r.hspeed) << r.playerX;
    EXPECT_EQ(Num(col[0], "image_index"), 0) << r.playerX;  // nothing rests on the bottom now
    // The player goes too, or the next row would start with two of them.
    for (int32_t object : {obj_pokey, obj_zazev})
      for (CInstance* i : game.Instances(object)) game.Builtin("instance_destroy", {}, i);
  }
}

TEST_F(PokeyTest, AFallenTopJoinsTheColumnItLandsOn) {
  std::vector<CInstance*> col = Column(3);
  game.Step();
  game.Builtin("instance_destroy", {}, col[1]);
  game.Step();
  ASSERT_EQ(Num(col[2], "mebelow"), -4);
  game.SetVar(col[2], "y", 90);  // the point 24 below its origin lies in the bottom segment
  game.SetVar(col[2], "vspeed", 2);
  // This step makes the link and stops the fall. The exact height is checked one step later, when
  // the top rides again and 90 has become 112 - 16 = 96.
  game.Step();
  EXPECT_EQ(Num(col[2], "mebelow"), Num(col[0], "id"));
  EXPECT_EQ(Num(col[2], "vspeed"), 0);
  EXPECT_EQ(Num(col[2], "gravity"), 0);
  game.Step();
  EXPECT_EQ(Num(col[2], "y"), Num(col[0], "y") - 16);
  EXPECT_EQ(Num(col[0], "image_index"), 1);
}

TEST_F(PokeyTest, DeactivatedSegmentsBeneathAreBroughtBack) {
  std::vector<CInstance*> col = Column(3);
  Value bottom = Id(col[0]), middle = Id(col[1]);
  game.Builtin("instance_deactivate_object", {bottom});
  game.Builtin("instance_deactivate_object", {middle});
  // Shows that the deactivation took effect; otherwise the checks after the step would pass
  // without anything being brought back.
  ASSERT_FALSE(Exists(middle));
  game.Step();
  EXPECT_TRUE(Exists(bottom));
  EXPECT_TRUE(Exists(middle));
  EXPECT_EQ(Num(col[2], "mebelow"), Num(col[1], "id"));
}

TEST_F(PokeyTest, ABodySegmentLeavesOnePieceAndAHeadFour) {
  struct Row {
    double frame;
    std::vector<double> pieces;
  };
  for (const Row& r : {Row{1, {2}}, Row{0, {0, 1, 1, 1}}}) {
    CInstance* s = game.Create(obj_pokey, 104, 112);
    // The frame is set by hand on a lone segment and no step runs before the event, so the segment
    // cannot settle its own frame first.
    game.SetVar(s, "image_index", r.frame);
    UserEvent(s, 1);
    std::vector<double> frames;
    for (CInstance* p : game.Instances(obj_bodypart)) {
      EXPECT_EQ(Num(p, "sprite_index"), spr_pokey_parts);
      frames.push_back(Num(p, "image_index"));
    }
    // The order in which the pieces are created is not part of the test, just which frames appear
    // and how often.
    std::sort(frames.begin(), frames.end());
    EXPECT_EQ(frames, r.pieces) << r.frame;
    for (int32_t object : {obj_pokey, obj_bodypart})
      for (CInstance* i : game.Instances(object)) game.Builtin("instance_destroy", {}, i);
  }
}

}  // namespace
