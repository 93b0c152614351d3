// Forced dialogue: a trigger that talks on first touch, turns the player toward its speaker, waits
// for another box to close, and is gone after its last page.
#include <gtest/gtest.h>

#include "tests/game/world/characters/TalkArena.h"

namespace {

using harness::Value;

class ForcedDialogueTest : public arena::TalkArena {
 protected:
  // A trigger on the cell with two pages, the character's then the player's, after its Room Start.
  CInstance* Trigger(double x = kCellX) {
    CInstance* t = game.Create(obj_forcedialouge, x, kCellY);
    Lines(t, {"Stop!", "Who, me?"}, {1, 0});
    game.Perform(t, harness::ev::kOther, 4);
    return t;
  }
  void LevelManagerAt(double x) { game.SetVar(game.First(obj_levelmanager), "x", x); }
};

TEST_F(ForcedDialogueTest, ATriggerAlreadyPassedWhenPlayBeginsIsGoneTwoStepsLater) {
  struct Row {
    const char* what;
    double behind;  // how far the level manager's x lies right of the trigger's right edge
    bool stays;
  };
  const Row rows[] = {{"more than 16 pixels", 17, false}, {"exactly 16", 16, true}, {"ahead", -40, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    LevelManagerAt(400);
    Value id = Id(Trigger(400 - r.behind - 15));
    game.Step();
    EXPECT_TRUE(Exists(id));
    game.Step();
    EXPECT_EQ(Exists(id), r.stays);
    Remove(obj_forcedialouge);
  }
}

TEST_F(ForcedDialogueTest, TheTouchOpensTheBoxWithTheSpeakerAndTurnsThePlayerTowardIt) {
  struct Row {
    const char* what;
    bool onNpc;
    double playerX;  // from the trigger's x
    double portrait;
    double direct;
  };
  const Row rows[] = {
      {"empty ground, player right of the centre", false, 12, -1, -1},
      {"empty ground, player on the centre", false, 7.5, -1, 1},
      {"empty ground, player left of the centre", false, 2, -1, 1},
      {"an NPC of frame 3, player right of it", true, 12, 3, -1},
      {"an NPC of frame 3, player left of it", true, 4, 3, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    if (r.onNpc) Npc(3);
    CInstance* t = Trigger();
    CInstance* p = Player(kCellX + r.playerX, kCellY, r.direct > 0 ? -1 : 1);
    game.Step();
    ASSERT_NE(Box(), nullptr);
    EXPECT_EQ(Num(Box(), "spk"), r.portrait);
    EXPECT_EQ(game.Var(Box(), "listener").real(), Id(t).real());
    EXPECT_EQ(game.Var(Box(), "msg").text(), "Stop!");
    EXPECT_EQ(Num(p, "direct"), r.direct);
    for (int32_t o : {obj_messagebox, obj_forcedialouge, obj_npc, obj_zazev}) Remove(o);
    game.Step();
  }
}

TEST_F(ForcedDialogueTest, ItWaitsForAnotherBoxThenTalksOnceAndIsGone) {
  CInstance* other = game.Create(obj_messagebox, 0, 0);
  Value trigger = Id(Trigger());
  CInstance* p = Player(kCellX + 8, kCellY);
  Floor(kCellX - 32, kCellX + 32, kCellY + 32);
  game.Step(3);
  EXPECT_EQ(game.Count(obj_messagebox), 1u);
  game.Builtin("instance_destroy", {}, other);
  game.Step();
  ASSERT_NE(Box(), nullptr);
  EXPECT_EQ(game.Var(Box(), "msg").text(), "Stop!");
  NextPage();
  ASSERT_NE(Box(), nullptr);
  EXPECT_EQ(game.Var(Box(), "msg").text(), "Who, me?");
  EXPECT_EQ(Num(Box(), "sel"), 0);
  NextPage();
  EXPECT_EQ(game.Count(obj_messagebox), 0u);
  EXPECT_FALSE(Exists(trigger));
  EXPECT_EQ(Num(p, "disablecontrols"), 0);
  // Still standing where it was: nothing talks again.
  game.Step(3);
  EXPECT_EQ(game.Count(obj_messagebox), 0u);
}

}  // namespace
