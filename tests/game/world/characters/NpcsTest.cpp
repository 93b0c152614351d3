// Non-player characters: their lines from the text modifiers beside them, the "!" while the
// player could talk, and a talk page by page through the message box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/world/SectionArena.h"
#include "tests/game/world/characters/TalkArena.h"

namespace {

using harness::Value;

// The page an NPC holds when its scan finds no modifier; its speaker is still the NPC's own, 1, or
// -1 for frame 9.
const char* const kDefault = "No message has been set. Please give me a text modifier!";

class NpcsTest : public arena::TalkArena {
 protected:
  // Puts a modifier on a cell counted from the arena's cell, 16 pixels each way: column 1, row 0
  // lands at 176, 96. It has to stand there before the NPC's Room Start is performed, since that
  // is when the lines are gathered.
  void Text(int column, int row, const char* text) {
    CInstance* m = game.Create(obj_cc_text, kCellX + 16 * column, kCellY + 16 * row);
    game.SetVar(m, "cc_text", text);
  }
  // Reads as many entries as "sel" itself holds, not as many as there are pages, so a speaker too
  // many or too few makes the comparison fail.
  std::vector<double> Speakers(CInstance* npc) {
    std::vector<double> speakers;
    for (int i = 0; i < Length(npc, "sel"); ++i) speakers.push_back(game.VarAt(npc, "sel", i).real());
    return speakers;
  }
  // Measures from the NPC's origin, which lies 8 pixels right of its cell's left edge.
  // PlayerBeside also lays a floor and runs one Step, so the NPC has already lived a step when
  // this returns.
  CInstance* PlayerInFront(CInstance* npc, double front, double direct) {
    return PlayerBeside(Num(npc, "x"), front, direct);
  }
};

// The scan probes the upper cell of a column, then the lower one, then moves a column right, and
// ends at two misses in a row. For "lower then upper cell empty" it takes A at 0,0, misses 0,1 and
// 1,0, and stops before it reaches X at 1,1. A miss followed by a hit goes on, as "only below"
// shows. An upper cell gives speaker 1, or -1 for frame 9, and a lower cell gives 0.
TEST_F(NpcsTest, LinesComeFromTheModifiersDownEachColumnUntilTwoProbesMiss) {
  struct Cell {
    int column, row;
    const char* text;
  };
  struct Row {
    const char* what;
    double frame;
    std::vector<Cell> cells;
    std::vector<std::string> pages;
    std::vector<double> speakers;
    size_t leftOver;  // modifiers the scan never reached
  };
  const Row rows[] = {
      {"own cell, below, right", 0, {{0, 0, "A"}, {0, 1, "B"}, {1, 0, "C"}}, {"A", "B", "C"}, {1, 0, 1}, 0},
      {"narrator", 9, {{0, 0, "A"}, {0, 1, "B"}, {1, 0, "C"}}, {"A", "B", "C"}, {-1, 0, -1}, 0},
      {"only below", 3, {{0, 1, "B"}}, {"B"}, {0}, 0},
      {"an empty column ends it", 0, {{0, 0, "A"}, {2, 0, "D"}}, {"A"}, {1}, 1},
      {"lower then upper cell empty", 0, {{0, 0, "A"}, {1, 1, "X"}}, {"A"}, {1}, 1},
      {"none", 0, {}, {kDefault}, {1}, 0},
      {"none, narrator", 9, {}, {kDefault}, {-1}, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    CInstance* npc = Npc(r.frame);
    for (const Cell& cell : r.cells) Text(cell.column, cell.row, cell.text);
    game.Perform(npc, harness::ev::kOther, 4);
    EXPECT_EQ(Pages(npc), r.pages);
    EXPECT_EQ(Speakers(npc), r.speakers);
    // A modifier that was read is removed by the scan, so the count left tells how far it got.
    EXPECT_EQ(game.Count(obj_cc_text), r.leftOver);
    Remove(obj_npc);
    // Modifiers the scan left behind would otherwise be read by the next row's NPC on the same
    // cell.
    Remove(obj_cc_text);
  }
}

// The mark needs three things at once: the player within 40 pixels, looking at the NPC, and in
// control. The rows at 38 and 42 bracket the distance without fixing what happens at exactly 40.
TEST_F(NpcsTest, TheMarkShowsWhileThePlayerStandsInFrontFacingIt) {
  struct Row {
    const char* what;
    double front;  // the player's near edge from the NPC's origin
    double direct;
    double controlsOff;
    bool sees;
  };
  const Row rows[] = {
      {"right, facing it", 20, -1, 0, true},   {"right, facing away", 20, 1, 0, false},
      {"left, facing it", -20, 1, 0, true},    {"left, facing away", -20, -1, 0, false},
      {"beyond 40 pixels", 42, -1, 0, false},  {"just within 40", 38, -1, 0, true},
      {"controls off", 20, -1, 1, false},
  };
  game.Record({"draw_sprite"});
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    CInstance* npc = Npc();
    CInstance* p = PlayerInFront(npc, r.front, r.direct);
    game.SetVar(p, "disablecontrols", r.controlsOff);
    game.Step(2);
    // The NPC turns to the player's side in each row, even when the player looks away, is too far
    // off or has no control; only the mark depends on those.
    EXPECT_EQ(Num(npc, "direct"), r.front > 0 ? 1 : -1);
    EXPECT_EQ(Num(npc, "seesplayer"), r.sees ? 1 : 0);
    // Steps draw too, so their calls are dropped and the count below covers the one Draw performed
    // by hand.
    game.ClearCalls();
    game.Perform(npc, harness::ev::kDraw, 0);
    int marks = 0;
    for (const harness::Call& c : game.Calls())
      if (c.name == "draw_sprite" && c.args[0].real() == spr_spritefont) {
        ++marks;
        EXPECT_EQ(c.args[2].real(), Num(npc, "x") - 4);
        EXPECT_EQ(c.args[3].real(), Num(npc, "y") - 12);
      }
    EXPECT_EQ(marks, r.sees ? 1 : 0);
    // The solids go as well, because PlayerBeside lays a new floor for each row.
    for (int32_t o : {obj_npc, obj_zazev, obj_solid}) Remove(o);
  }
}

// The pages follow the order of the scan, and the box gets the NPC's frame as its portrait and the
// NPC as its listener. The player's controls stay off from the key press until the last page
// closes.
TEST_F(NpcsTest, TheTalkKeyOpensTheBoxAndEachShiftBringsTheNextPage) {
  CInstance* npc = Npc(3);
  Text(0, 0, "A");
  Text(0, 1, "B");
  Text(1, 0, "C");
  game.Perform(npc, harness::ev::kOther, 4);
  CInstance* p = PlayerInFront(npc, 20, -1);
  game.Step(2);
  // The second round expects page A again, so the end of a talk has to bring the NPC back to its
  // first page and to ready 0.
  for (int talk = 0; talk < 2; ++talk) {
    SCOPED_TRACE(talk == 0 ? "first talk" : "talking again");
    game.Press(arena::kControl);
    ASSERT_NE(Box(), nullptr);
    EXPECT_EQ(Num(Box(), "spk"), 3);
    EXPECT_EQ(game.Var(Box(), "listener").real(), Id(npc).real());
    EXPECT_EQ(Num(p, "disablecontrols"), 1);
    struct Page {
      const char* text;
      double speaker;
    };
    for (const Page& page : {Page{"A", 1}, Page{"B", 0}, Page{"C", 1}}) {
      SCOPED_TRACE(page.text);
      // Checked for each page, since the text is read through the box and a talk that ended early
      // would leave none.
      ASSERT_NE(Box(), nullptr);
      EXPECT_EQ(game.Var(Box(), "msg").text(), page.text);
      EXPECT_EQ(Num(Box(), "sel"), page.speaker);
      NextPage();
    }
    EXPECT_EQ(game.Count(obj_messagebox), 0u);
    EXPECT_EQ(Num(p, "disablecontrols"), 0);
    EXPECT_EQ(Num(npc, "ready"), 0);
    game.Step(2);
  }
}

// The NPC does see the player here, so neither distance nor facing can be what keeps the box shut;
// the player's state of 1 is.
TEST_F(NpcsTest, TheTalkKeyOpensNothingWhileThePlayerIsBusy) {
  CInstance* npc = Npc();
  CInstance* p = PlayerInFront(npc, 20, -1);
  // Walking toward the NPC keeps the player's state at 1.
  game.SetVar(p, "hspeed", -0.5);
  game.Step();
  game.Press(arena::kControl);
  // Without this check the test could pass with an idle player whose key press failed for some
  // other reason.
  ASSERT_EQ(Num(p, "state"), 1);
  EXPECT_EQ(Num(npc, "seesplayer"), 1);
  EXPECT_EQ(game.Count(obj_messagebox), 0u);
}

class NpcSectionTest : public arena::SectionArena {};

// Takes the whole route from level data to pages: the test performs no Room Start itself, and the
// NPC's name has to become frame 3. The modifier at 10,7 lies one cell below the NPC, so its page
// belongs to speaker 0, as in the scan above.
TEST_F(NpcSectionTest, AnNpcReadsTheTextModifiersTheSectionBuildGivesIt) {
  NewLevel();
  Put("OBJECTS", "10,6", "NPC Raspberry");
  Put("MODIFIERS", "10,6", "TEXT:Hi");
  Put("MODIFIERS", "10,7", "TEXT:Yo");
  Enter();
  CInstance* npc = game.First(obj_npc);
  ASSERT_NE(npc, nullptr);
  EXPECT_EQ(Num(npc, "image_index"), 3);
  // Stops the test before an index past the end of the array is read.
  ASSERT_EQ(game.Builtin("array_length_1d", {game.Var(npc, "msg")}).real(), 2);
  EXPECT_EQ(game.VarAt(npc, "msg", 0).text(), "Hi");
  EXPECT_EQ(game.VarAt(npc, "msg", 1).text(), "Yo");
  EXPECT_EQ(game.VarAt(npc, "sel", 0).real(), 1);
  EXPECT_EQ(game.VarAt(npc, "sel", 1).real(), 0);
}

}  // namespace
