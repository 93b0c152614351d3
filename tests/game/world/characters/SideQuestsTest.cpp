// Side quests: the goal item bobs and sparkles, hands its dialogue to the NPCs when found, and is
// cleared by the remembered NPC's talk; a cleared quest leaves nothing behind on the next visit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/world/characters/TalkArena.h"

namespace {

using harness::Value;

constexpr double kMrBunny = 3;

class SideQuestsTest : public arena::TalkArena {
 protected:
  // The goal item of a quest, with its dialogue, after its Room Start; far from the NPCs.
  CInstance* Item(double quest = kMrBunny) {
    CInstance* item = game.Create(obj_item_sidequest, kCellX + 96, kCellY);
    game.SetVar(item, "image_index", quest);
    Lines(item, {"My bunny!", "Here."}, {1, 0});
    game.Perform(item, harness::ev::kOther, 4);
    return item;
  }
  // The calls of one built-in recorded since the last ClearCalls.
  std::vector<harness::Call> CallsOf(const std::string& name) {
    std::vector<harness::Call> found;
    for (const harness::Call& c : game.Calls())
      if (c.name == name) found.push_back(c);
    return found;
  }
};

TEST_F(SideQuestsTest, TheItemBobsEveryTenStepsAndSparklesEveryForty) {
  game.Record({"instance_create"});
  CInstance* item = Item();
  std::vector<double> offsets;
  for (int i = 0; i < 8; ++i) {
    game.Step(10);
    offsets.push_back(Num(item, "offset"));
  }
  EXPECT_EQ(offsets, (std::vector<double>{1, 0, -1, -2, -1, 0, 1, 2}));
  std::vector<harness::Call> made = CallsOf("instance_create");
  std::vector<double> sparkles;
  for (const harness::Call& c : made) {
    if (c.args[2].real() != obj_sparkletrail) continue;
    EXPECT_EQ(c.args[0].real(), Num(item, "x") + 8);
    EXPECT_EQ(c.args[1].real(), Num(item, "y") - 8);
    sparkles.push_back(c.args[0].real());
  }
  EXPECT_EQ(sparkles.size(), 2u);  // at steps 40 and 80
}

TEST_F(SideQuestsTest, ATouchGivesOneSmokeFourThousandPointsAndTheNpcsItsDialogue) {
  game.Record({"instance_create"});
  CInstance* first = Npc(0, 0);
  CInstance* second = Npc(1, -6);
  CInstance* item = Item();
  game.SetGlobal("score", 0);
  Player(Num(item, "x") + 8, kCellY);
  game.Step(5);
  int smokes = 0;
  for (const harness::Call& c : CallsOf("instance_create")) smokes += c.args[2].real() == obj_smoke;
  EXPECT_EQ(smokes, 1);
  EXPECT_EQ(game.Global("score").real(), 4000);
  for (CInstance* npc : {first, second})
    EXPECT_EQ(Pages(npc), (std::vector<std::string>{"My bunny!", "Here."}));
  EXPECT_EQ(Num(item, "ready"), 1);
  double remembered = Num(item, "npc");
  EXPECT_TRUE(remembered == Id(first).real() || remembered == Id(second).real());
}

TEST_F(SideQuestsTest, TheRememberedNpcsTalkClearsTheQuestWithABanner) {
  game.Record({"audio_play_sound", "draw_text", "draw_text_transformed"});
  Npc(0, 0);
  Npc(1, -6);
  CInstance* item = Item();
  game.Perform(item, harness::ev::kOther, 10);
  game.SetVar(item, "ready", 1);
  CInstance* npc = game.ById(Num(item, "npc"));
  ASSERT_NE(npc, nullptr);
  PlayerBeside(Num(npc, "x"), 20, -1);
  game.Step(2);
  game.Press(arena::kControl);
  EXPECT_EQ(Num(item, "ready"), 2);
  NextPage();
  // The last Shift closes the box, and the quest is cleared in that step.
  game.Step(12);
  EXPECT_EQ(Num(item, "ready"), 2);
  game.KeyDown(kShift);
  game.Step();
  game.KeyUp(kShift);
  EXPECT_EQ(game.Count(obj_messagebox), 0u);
  EXPECT_EQ(Num(item, "ready"), 3);
  EXPECT_EQ(Plays(snd_powershot), 1);
  EXPECT_EQ(game.GlobalAt("sidequests", 3).real(), 2);
  for (int entry : {0, 1, 2, 4, 5}) EXPECT_EQ(game.GlobalAt("sidequests", entry).real(), 0) << entry;

  game.ClearCalls();
  game.Perform(item, harness::ev::kDraw, 64);
  std::vector<harness::Call> big = CallsOf("draw_text_transformed"), small = CallsOf("draw_text");
  ASSERT_EQ(big.size(), 1u);
  EXPECT_EQ(big[0].args[2].text(), "Sidequest Cleared!");
  EXPECT_EQ(big[0].args[0].real(), 192);
  EXPECT_EQ(big[0].args[1].real(), 24);
  EXPECT_EQ(big[0].args[3].real(), 2);
  ASSERT_EQ(small.size(), 1u);
  EXPECT_EQ(small[0].args[2].text(), "Save Mr. Bunny");
  EXPECT_EQ(small[0].args[0].real(), 192);
  EXPECT_EQ(small[0].args[1].real(), 48);

  game.Step(119);
  EXPECT_EQ(Num(item, "ready"), 3);
  game.Step();
  EXPECT_EQ(Num(item, "ready"), 4);
}

TEST_F(SideQuestsTest, TalkingToAnotherNpcDoesNotAdvanceTheQuest) {
  Npc(0, 0);
  Npc(1, -6);
  CInstance* item = Item();
  game.Perform(item, harness::ev::kOther, 10);
  game.SetVar(item, "ready", 1);
  CInstance* other = nullptr;
  for (CInstance* npc : game.Instances(obj_npc))
    if (Id(npc).real() != Num(item, "npc")) other = npc;
  ASSERT_NE(other, nullptr);
  PlayerBeside(Num(other, "x"), 20, -1);
  game.Step(2);
  game.Press(arena::kControl);
  ASSERT_EQ(game.Count(obj_messagebox), 1u);
  NextPage();
  NextPage();
  game.Step(2);
  EXPECT_EQ(Num(item, "ready"), 1);
  EXPECT_EQ(game.GlobalAt("sidequests", 3).real(), 0);
}

TEST_F(SideQuestsTest, TheStoredProgressDecidesTheRoomStart) {
  struct Row {
    double entry;
    bool item;
    double alpha;
  };
  for (const Row& r : {Row{0, true, 1}, Row{1, true, 0.5}, Row{2, false, 0}}) {
    SCOPED_TRACE(r.entry);
    game.SetGlobalAt("sidequests", 3, r.entry);
    CInstance* npc = Npc();
    CInstance* trigger = game.Create(obj_forcedialouge, kCellX - 64, kCellY);
    Value item = Id(Item());
    EXPECT_EQ(Exists(item), r.item);
    EXPECT_EQ(Exists(Id(trigger)), r.item);
    if (r.item) {
      CInstance* i = game.ById(item.real());
      EXPECT_EQ(Num(i, "image_alpha"), r.alpha);
      EXPECT_EQ(game.Var(i, "text").text(), "Save Mr. Bunny");
      EXPECT_EQ(Length(npc, "msg"), 1);
    } else {
      EXPECT_EQ(Pages(npc), (std::vector<std::string>{"My bunny!", "Here."}));
    }
    for (int32_t o : {obj_npc, obj_forcedialouge, obj_item_sidequest}) Remove(o);
  }
}

// A frame that names no quest (outside 0 to 5, or between two) keeps the empty text and has no
// entry: the item neither reads nor writes global.sidequests, which keeps its six entries.
TEST_F(SideQuestsTest, AFrameThatNamesNoQuestHasNoNameAndNoEntry) {
  auto Entries = [&](double value) {
    for (int entry = 0; entry < 6; ++entry) game.SetGlobalAt("sidequests", entry, value);
  };
  for (double frame : {7.0, 6.0, -1.0, 2.5}) {
    SCOPED_TRACE(frame);
    Entries(2);  // every quest cleared: an item that read an entry would be gone
    CInstance* npc = Npc();
    CInstance* item = Item(frame);
    ASSERT_TRUE(Exists(Id(item)));
    EXPECT_EQ(game.Var(item, "text").text(), "");
    EXPECT_EQ(Num(item, "image_alpha"), 1);
    // Its talk over: the quest is cleared with nothing written.
    Entries(0);
    game.SetVar(item, "ready", 2);
    game.SetVar(item, "npc", Id(npc));
    game.Perform(item, harness::ev::kStep, 0);
    EXPECT_EQ(Num(item, "ready"), 3);
    EXPECT_EQ(game.Builtin("array_length_1d", {game.Global("sidequests")}).real(), 6);
    for (int entry = 0; entry < 6; ++entry) EXPECT_EQ(game.GlobalAt("sidequests", entry).real(), 0) << entry;
    for (int32_t o : {obj_npc, obj_item_sidequest}) Remove(o);
  }
}

}  // namespace
