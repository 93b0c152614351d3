// The shell in the world (kick, pick-up, hits, bumps, debris) and the carried shell (break, throw).
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/game/world/PlayArena.h"

namespace {

using arena::kControl;
using arena::PlayArena;
using harness::Value;

// A floor at y 160; a shell lying on it at x 96 covers 96-111; the player (origin at its top centre,
// its mask covering x - 5 to x + 4 once it has stepped) stands on it at y 128.
class ShellTest : public PlayArena {
 protected:
  // The floor's top at 160 fits the shell's starting y of 144: the shell is 16 rows high, so its
  // bottom row is 159 and it neither falls nor starts inside the floor when a test begins to step.
  void SetUp() override {
    PlayArena::SetUp();
    Floor(0, 320, 160);
  }
  CInstance* Shell(double x = 96) { return game.Create(obj_shell, x, 144); }
  // A shell that the player has once left: free to be kicked or picked up.
  CInstance* RestingShell() {
    // Call this before the player is created. A new shell has kicked at 1, and that clears only
    // while no player touches it, so the two steps have to pass without contact. With a player
    // already standing there it would stay 1 and the check below would fail.
    CInstance* s = Shell();
    game.Step(2);
    EXPECT_EQ(Num(s, "kicked"), 0);
    return s;
  }
  // An enemy whose hit lock is on and whose user event 0 visibly acts: a paragoomba with 30 hit
  // points turns into a goomba when its user event 0 runs.
  CInstance* Probe(double x, double hardness = 0) {
    // The probe gets the same y as the shell, so x alone decides whether the two overlap. The
    // default hardness of 0 makes it a soft enemy that a sliding shell can hit.
    CInstance* p = game.Create(obj_paragoomba, x, 144);
    game.SetVar(p, "hp", 30);
    game.SetVar(p, "inv", 1);
    game.SetVar(p, "hardness", hardness);
    return p;
  }
};

TEST_F(ShellTest, ANewShellIsHardStillAndWaitsForThePlayerToLeave) {
  CInstance* player = Player(100, 128);
  CInstance* s = Shell();
  // The start values that matter later are kicked at 1, which holds off both kick and pick-up, and
  // hardness at 100, which lies above the 98 that other tests use as the hardest enemy still hit.
  const std::pair<const char*, double> want[] = {{"hardness", 100}, {"stomp", 0},  {"hp", 80},        {"maxhp", 80},
                                                 {"damage", 10},    {"inv", 0},    {"image_speed", 0}, {"harmzazev", 0},
                                                 {"kicked", 1}};
  for (const auto& [name, value] : want) EXPECT_EQ(Num(s, name), value) << name;
  game.Step(5);  // under the player: neither kicked nor picked up
  EXPECT_EQ(Num(s, "kicked"), 1);
  EXPECT_EQ(Num(s, "hspeed"), 0);
  // At x 40 the player's mask spans 35-44, well short of the shell at 96, so a single step without
  // contact is enough to clear kicked.
  game.SetVar(player, "x", 40);
  game.Step();
  EXPECT_EQ(Num(s, "kicked"), 0);
  game.SetVar(player, "x", 94);  // its mask reaches the shell's left edge
  game.Step();
  EXPECT_EQ(Num(s, "hspeed"), 3);
}

TEST_F(ShellTest, TouchingARestingShellKicksItAwayFromThePlayer) {
  // At x 90 and x 120 the mask of a player that has already stepped would span 85-94 and 115-124
  // and miss the shell's 96-111. The contact comes in the first step after the player is created,
  // so a new player is needed for each row. Landing at x 104, half way along the shell, counts as
  // coming from the right and sends it left.
  struct Row {
    double x, y;  // where the player touches it
    double hspeed;
  };
  game.Record({"audio_play_sound"});
  // From the left, from the right, and landing on it (no shoe: a kick, not a stomp).
  for (const Row& r : {Row{90, 128, 3}, Row{120, 128, -3}, Row{104, 116, -3}}) {
    CInstance* s = RestingShell();
    CInstance* player = Player(r.x, r.y);
    // Calls are cleared just before the step, so the one kick sound counted below belongs to this
    // row alone.
    game.ClearCalls();
    game.Step();
    EXPECT_EQ(Num(s, "hspeed"), r.hspeed) << r.x;
    EXPECT_EQ(Num(s, "kicked"), 1) << r.x;
    EXPECT_FLOAT_EQ(Num(s, "image_speed"), 0.15) << r.x;
    EXPECT_EQ(Num(s, "hp"), 80) << r.x;
    EXPECT_EQ(Plays(snd_kick), 1) << r.x;
    // Shell and player both go before the next row, because a player left in place could touch the
    // next RestingShell and hold its kicked at 1.
    game.Builtin("instance_destroy", {}, s);
    game.Builtin("instance_destroy", {}, player);
  }
}

TEST_F(ShellTest, AKickedShellHarmsThePlayerOnlyAfterTheyHaveParted) {
  CInstance* s = RestingShell();
  CInstance* player = Player(90, 128);
  game.Step();
  ASSERT_EQ(Num(s, "hspeed"), 3);
  // The shell slides 3 pixels in the coming step, so the player is placed ahead of its left edge.
  // With the shell at x, the mask spans x - 1 to x + 8 and the moved shell starts at x + 3, which
  // leaves them overlapping.
  game.SetVar(player, "x", Num(s, "x") + 4);  // keeps overlapping the shell
  game.Step();
  EXPECT_EQ(Num(s, "harmzazev"), 0);  // still touching: its alarm waits
  // At x 20 the mask ends at 24, far behind the shell. Two steps give the alarm room to run once
  // the contact is over.
  game.SetVar(player, "x", 20);
  game.Step(2);
  EXPECT_EQ(Num(s, "harmzazev"), 1);
}

TEST_F(ShellTest, TouchingItFromTheSideWithControlHeldPicksItUp) {
  CInstance* s = RestingShell();
  game.SetVar(s, "sprite_index", spr_shell_red);
  // A held shell starts with 80 hit points, so 55 can only have come from the shell that was
  // picked up.
  game.SetVar(s, "hp", 55);
  Value id = Id(s);
  // Control goes down and a step passes before the player exists, so at the moment of contact the
  // key is held and not freshly pressed. Unlike a weapon, a shell is picked up on a held key.
  game.KeyDown(kControl);
  game.Step();
  CInstance* player = Player(90, 128);
  game.Step();
  game.KeyUp(kControl);
  EXPECT_FALSE(Exists(id));
  ASSERT_EQ(game.Count(obj_shell_held), 1u);
  CInstance* held = game.First(obj_shell_held);
  EXPECT_EQ(Num(held, "sprite_index"), spr_shell_red);
  EXPECT_EQ(Num(held, "hp"), 55);
  EXPECT_EQ(Num(held, "held"), 1);
  EXPECT_EQ(Num(player, "holding"), 2);
}

TEST_F(ShellTest, AHitItSurvivesLeavesAStillNewShell) {
  // User event 0 does not stop the sliding shell but puts a new one in its place. Hit points,
  // sprite and position are carried over, while speed, harmzazev and hardness return to their
  // start values. With kicked back at 1, a player still touching it has to part from it before
  // another kick.
  CInstance* s = Shell();
  Value id = Id(s);
  // A sliding red shell hit down to 40 (the hit lock keeps the enemy's own hit out of the count).
  const std::pair<const char*, double> sliding[] = {{"hp", 40},        {"inv", 1},       {"hspeed", 3},
                                                    {"image_speed", 0.15}, {"harmzazev", 1}, {"hardness", 0},
                                                    {"sprite_index", spr_shell_red}};
  for (const auto& [name, value] : sliding) game.SetVar(s, name, value);
  UserEvent(s, 0);
  EXPECT_FALSE(Exists(id));
  ASSERT_EQ(game.Count(obj_shell), 1u);
  CInstance* next = game.First(obj_shell);
  const std::pair<const char*, double> still[] = {{"hp", 40},        {"hspeed", 0},   {"image_speed", 0},
                                                  {"harmzazev", 0},  {"kicked", 1},   {"hardness", 100},
                                                  {"sprite_index", spr_shell_red}, {"x", 96}, {"y", 144}};
  for (const auto& [name, value] : still) EXPECT_EQ(Num(next, name), value) << name;
}

TEST_F(ShellTest, OnlyAMovingShellHitsSoftEnemies) {
  // The rows mark both conditions. Either direction of travel hits and standing still does not,
  // while hardness 98 is still soft and 99 is not.
  struct Row {
    double hspeed;
    double hardness;
    bool hit;
  };
  for (const Row& r : {Row{3, 0, true}, Row{-3, 98, true}, Row{0, 0, false}, Row{3, 99, false}}) {
    CInstance* s = Shell();
    game.SetVar(s, "hspeed", r.hspeed);
    // The id is kept because a hit replaces the paragoomba by a goomba, after which the probe is
    // gone. Its disappearance and the new goomba are checked together.
    Value probe = Id(Probe(104, r.hardness));
    game.Step();
    EXPECT_EQ(Exists(probe), !r.hit) << r.hspeed << " " << r.hardness;
    EXPECT_EQ(game.Count(obj_goomba), r.hit ? 1u : 0u) << r.hspeed << " " << r.hardness;
    // Removal goes by the parent object, so it clears the enemy in whichever form the row left it.
    Remove(obj_enemyparent);
  }
}

TEST_F(ShellTest, ABumpFromBelowPopsItUpTurningUprightShellsOver) {
  struct Row {
    int32_t sprite, after;
  };
  const Row rows[] = {{spr_shell, spr_shell_down},           {spr_shell_red, spr_shell_red_down},
                      {spr_shell_hyper, spr_shell_hyper_down}, {spr_shell_down, spr_shell_down},
                      {spr_spiney_dead, spr_spiney_dead},     {spr_goomba, spr_goomba}};
  for (const Row& r : rows) {
    CInstance* s = Shell();
    Value id = Id(s);
    game.SetVar(s, "sprite_index", r.sprite);
    game.SetVar(s, "hp", 33);
    UserEvent(s, 5);
    EXPECT_FALSE(Exists(id));
    ASSERT_EQ(game.Count(obj_shell), 1u);
    CInstance* next = game.First(obj_shell);
    EXPECT_EQ(Num(next, "sprite_index"), r.after) << r.sprite;
    // No step runs after the event, so these are the values it wrote itself: 144 less 2 pixels,
    // and an upward speed that gravity has not yet changed.
    EXPECT_EQ(Num(next, "y"), 142);
    EXPECT_EQ(Num(next, "vspeed"), -3);
    EXPECT_EQ(Num(next, "hp"), 33);
    Remove(obj_shell);
  }
}

TEST_F(ShellTest, EachKindLeavesItsDebris) {
  // The shell kinds share one sheet of parts, two frames to a colour, and a shell lying upside
  // down breaks like the upright one. The spiney has its own sheet and four pieces, and a sprite
  // outside the table leaves nothing.
  struct Row {
    int32_t sprite, parts;
    std::vector<double> frames;
  };
  const Row rows[] = {{spr_shell, spr_shell_parts, {0, 1}},          {spr_shell_down, spr_shell_parts, {0, 1}},
                      {spr_shell_red, spr_shell_parts, {2, 3}},      {spr_shell_red_down, spr_shell_parts, {2, 3}},
                      {spr_shell_hyper, spr_shell_parts, {4, 5}},    {spr_shell_hyper_down, spr_shell_parts, {4, 5}},
                      {spr_spiney_dead, spr_spiney_parts, {0, 1, 1, 1}}, {spr_goomba, spr_shell_parts, {}}};
  for (const Row& r : rows) {
    CInstance* s = Shell();
    game.SetVar(s, "sprite_index", r.sprite);
    UserEvent(s, 1);
    EXPECT_EQ(PieceFrames(r.parts), r.frames) << r.sprite;
    // PieceFrames looks at one sprite only, so the total count is what would reveal pieces made
    // with another.
    EXPECT_EQ(game.Count(obj_bodypart), r.frames.size()) << r.sprite;
    Remove(obj_bodypart);
    Remove(obj_shell);
  }
}

TEST_F(ShellTest, AHardnessCheckWaitsForBumpersAndBlocksToClear) {
  CInstance* s = Shell();
  CInstance* bumper = game.Create(obj_blockbumper, 96, 162);  // within 8 pixels below the shell
  // Event type 2 is GameMaker's alarm event, so this runs alarm 0 at once, without a step in which
  // the shell or the bumper could move.
  game.Builtin("event_perform", {2, 0}, s);
  EXPECT_EQ(Num(s, "hardness"), 100);
  // While something is in the way the alarm sets itself to 1, so the check is tried again in the
  // next step.
  EXPECT_EQ(game.VarAt(s, "alarm", 0).real(), 1);
  game.Builtin("instance_destroy", {}, bumper);
  game.Builtin("event_perform", {2, 0}, s);
  EXPECT_EQ(Num(s, "hardness"), 0);
}

TEST_F(ShellTest, ACarriedShellIsHeldAndFreesNoHands) {
  CInstance* player = Player(40, 128);
  CInstance* held = game.Create(obj_shell_held, 96, 144);
  EXPECT_EQ(Num(held, "held"), 1);
  EXPECT_EQ(Num(held, "hp"), 80);
  EXPECT_EQ(Num(held, "image_speed"), 0);
  EXPECT_EQ(Num(player, "holding"), 2);
}

TEST_F(ShellTest, AThrownShellSlidesThreeInThePlayersFacing) {
  for (double facing : {1.0, -1.0}) {
    Player(40, 128, facing);
    CInstance* held = game.Create(obj_shell_held, 200, 100);
    Value id = Id(held);
    game.SetVar(held, "sprite_index", spr_shell_hyper);
    game.SetVar(held, "hp", 20);
    UserEvent(held, 2);
    EXPECT_FALSE(Exists(id));
    ASSERT_EQ(game.Count(obj_shell), 1u);
    CInstance* s = game.First(obj_shell);
    EXPECT_EQ(Num(s, "hspeed"), 3 * facing);
    EXPECT_EQ(Num(s, "sprite_index"), spr_shell_hyper);
    EXPECT_EQ(Num(s, "hp"), 20);
    EXPECT_EQ(game.VarAt(s, "alarm", 1).real(), 1);
    EXPECT_FLOAT_EQ(Num(s, "image_speed"), 0.15);
    EXPECT_EQ(Num(s, "x"), 200);
    EXPECT_EQ(Num(s, "y"), 100);
    Remove(obj_shell);
    // The player goes too, so that the next pass has only one player whose facing the throw can
    // read.
    Remove(obj_zazev);
  }
}

TEST_F(ShellTest, AShellThrownInsideASlopeIsLiftedClearOfItFirst) {
  Player(40, 128);
  game.Create(obj_slope_r, 200, 96);
  CInstance* held = game.Create(obj_shell_held, 200, 94);  // its bottom row at 109, inside the slope
  // The rectangle is one row high and as wide as the shell, and it tests against the slope's
  // precise shape. The result -4 is GameMaker's noone.
  auto meets = [&](double row) {
    return game.Builtin("collision_rectangle", {200, row, 215, row, obj_slopeparent, true, false}).real() != -4;
  };
  // The shell has to start inside the slope, otherwise the lift checked below would prove nothing.
  ASSERT_TRUE(meets(109));
  UserEvent(held, 2);
  ASSERT_EQ(game.Count(obj_shell), 1u);
  double y = Num(game.First(obj_shell), "y");
  EXPECT_LT(y, 94);
  EXPECT_FALSE(meets(y + 15));  // its bottom row is clear
  EXPECT_TRUE(meets(y + 16));   // by one pixel
}

TEST_F(ShellTest, ACarriedShellBreaksOnASoftEnemyDealingThirty) {
  struct Row {
    double hardness;
    bool breaks;
  };
  for (const Row& r : {Row{0, true}, Row{99, false}}) {
    CInstance* held = game.Create(obj_shell_held, 96, 144);
    Value id = Id(held);
    CInstance* enemy = game.Create(obj_goomba, 100, 144);
    // The hit lock keeps the damage written into the goomba in place to be read. Its own value is
    // 10, so 30 shows the shell's hit and 10 shows that none came.
    game.SetVar(enemy, "inv", 1);
    game.SetVar(enemy, "hardness", r.hardness);
    game.Step();
    EXPECT_EQ(Exists(id), !r.breaks) << r.hardness;
    EXPECT_EQ(Num(enemy, "damage"), r.breaks ? 30 : 10) << r.hardness;
    EXPECT_EQ(game.Count(obj_gore), r.breaks ? 5u : 0u) << r.hardness;
    const std::vector<double> debris = r.breaks ? std::vector<double>{0, 1} : std::vector<double>{};
    EXPECT_EQ(PieceFrames(spr_shell_parts), debris) << r.hardness;
    Remove(obj_gore);
    Remove(obj_bodypart);
    Remove(obj_enemyparent);
    Remove(obj_shell_held);
  }
}

}  // namespace
