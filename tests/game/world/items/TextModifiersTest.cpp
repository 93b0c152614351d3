// Text modifiers in play: numbers, messages, angles and destinations reach the object on their cell.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/world/WorldFixture.h"

namespace {

using world_test::Value;

// Puts a text on a cell with a target object, runs the game for a few steps, then checks what the
// text changed on the target and whether the text is gone. Modifier and Destination both keep
// their string in cc_text; a text reaches a destination by that name. The target has to be there
// before the step in which the text acts, so the tests create it ahead of the text. Loops over
// stepped cases end with Clear, so that leftovers of one case do not count in the next.
class TextModifiersTest : public world_test::WorldTest {
 protected:
  CInstance* Modifier(double x, double y, const char* text) {
    CInstance* m = game.Create(obj_cc_text, x, y);
    game.SetVar(m, "cc_text", text);
    return m;
  }
  CInstance* Destination(double x, double y, const char* name) {
    CInstance* d = game.Create(obj_cc_dest, x, y);
    game.SetVar(d, "cc_text", name);
    return d;
  }
  // Destroys only the kinds it is given, then runs one step. Objects not listed live on, which
  // lets a single destination serve several cases.
  void Clear(std::initializer_list<int32_t> objects) {
    for (int32_t object : objects)
      for (CInstance* i : game.Instances(object)) game.Builtin("instance_destroy", {}, i);
    game.Step(1);
  }
};

TEST_F(TextModifiersTest, NumberTextsKeepOnlyTheirDigits) {
  struct Case {
    int32_t object;
    const char* var;
    const char* text;
    double expected;
  };
  // The digits left after dropping everything else are joined: "1.5" becomes 15 and "-2.5" becomes
  // 25, with point and sign lost. A text without digits leaves the old value, 1 for "word" and 7
  // for the empty text.
  const Case cases[] = {
      {obj_speedmarker, "setspeed", "3", 3},   {obj_speedmarker, "setspeed", "word", 1},
      {obj_speedmarker, "setspeed", "1.5", 15}, {obj_platformtimed, "time", "-2.5", 25},
      {obj_platformtimed, "time", "", 7},      {obj_block_code, "digit", "x4", 4},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.var << " \"" << k.text << "\"");
    CInstance* target = game.Create(k.object, 64, 64);
    // The 7 differs from the other expected values, so a row shows whether the text wrote
    // anything. The speed marker keeps its value from creation, which the "word" row expects to be
    // 1.
    if (k.object != obj_speedmarker) game.SetVar(target, k.var, 7);
    Modifier(64, 64, k.text);
    game.Step(1);
    EXPECT_EQ(Num(target, k.var), k.expected);
    // The text is used up in its first step even when it held no digit.
    EXPECT_EQ(game.Count(obj_cc_text), 0u);
    Clear({k.object});
  }
}

TEST_F(TextModifiersTest, SpeedArrowStartsAtOne) {
  EXPECT_EQ(Num(game.Create(obj_speedmarker, 0, 0), "setspeed"), 1);
}

TEST_F(TextModifiersTest, RopeLengthAlsoStretchesItsClimbableSegment) {
  CInstance* rope = game.Create(obj_movingrope, 64, 64);
  CInstance* segment = game.Create(obj_movingrope_rope, 64, 80);
  // The segment lies 16 pixels below the text's cell, so the rope's stored id is what links the
  // two.
  game.SetVar(rope, "rope", game.Var(segment, "id"));
  Modifier(64, 64, "5 cells");
  game.Step(1);
  EXPECT_EQ(Num(rope, "ropelength"), 5);
  EXPECT_EQ(Num(segment, "image_yscale"), 5);
}

TEST_F(TextModifiersTest, MessageBlockTakesTheWholeText) {
  // The second text has a comma and digits, and both must survive: here nothing is split off or
  // filtered.
  for (const char* text : {"", "Hello, world 12"}) {
    CInstance* block = game.Create(obj_messageblock, 64, 64);
    Modifier(64, 64, text);
    game.Step(1);
    EXPECT_EQ(game.Var(block, "varmsg").text(), text);
    // An empty message must still be stored as a string, which comparing the contents alone would
    // not show.
    EXPECT_TRUE(game.Var(block, "varmsg").isText());
    Clear({obj_messageblock});
  }
}

TEST_F(TextModifiersTest, LakituPatrolsBetweenTheTextAndItsDestination) {
  struct Case {
    const char* text;
    double xmin, xmax;
  };
  Destination(40, 16, "patrol");
  // The name must match exactly, including case. "patrol" finds the destination at x 40, so the
  // range runs from 40 to the 200 where text and lakitu stand; "Patrol" and the empty text find
  // none and leave 0 and 999.
  for (const Case& k : {Case{"patrol", 40, 200}, Case{"Patrol", 0, 999}, Case{"", 0, 999}}) {
    SCOPED_TRACE(k.text);
    CInstance* lakitu = game.Create(obj_lakitu, 200, 64);
    game.SetVar(lakitu, "xmin", 0);
    game.SetVar(lakitu, "xmax", 999);
    Modifier(200, 64, k.text);
    game.Step(1);
    EXPECT_EQ(Num(lakitu, "xmin"), k.xmin);
    EXPECT_EQ(Num(lakitu, "xmax"), k.xmax);
    EXPECT_EQ(game.Count(obj_cc_text), 0u);
    Clear({obj_lakitu});
  }
}

TEST_F(TextModifiersTest, SecurityNodeAnglesOnlyFromItsStartCell) {
  struct Case {
    const char* text;
    bool startCell;
    double turn, minang, maxang, angle;
  };
  // One number only sets the angle. With two, "270,90" starts the node at 270, sets the limits to
  // 90 and 270 and turn to 1. Without digits nothing is written, yet the text is still used up.
  const Case cases[] = {{"90", true, 0, -1, -1, 90},
                        {"270,90", true, 1, 90, 270, 90},
                        {"a,b", true, 0, -1, -1, 0},
                        {"270,90", false, 0, -1, -1, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.text << (k.startCell ? " on" : " off") << " the start cell");
    CInstance* node = game.Create(obj_security_node, 64, 64);
    for (const char* v : {"turn", "image_angle"}) game.SetVar(node, v, 0);
    for (const char* v : {"minang", "maxang"}) game.SetVar(node, v, -1);
    // Only xstart moves; the node itself stays at x 64 under the text. The row thus shows that the
    // start position decides, not the current one.
    if (!k.startCell) game.SetVar(node, "xstart", 48);
    Modifier(64, 64, k.text);
    game.Step(1);
    EXPECT_EQ(Num(node, "turn"), k.turn);
    EXPECT_EQ(Num(node, "minang"), k.minang);
    EXPECT_EQ(Num(node, "maxang"), k.maxang);
    EXPECT_EQ(Num(node, "image_angle"), k.angle);
    EXPECT_EQ(game.Count(obj_cc_text), k.startCell ? 0u : 1u);  // off the cell it waits for its alarm
    // Together with the step above this makes three, after which an unused text is gone.
    game.Step(2);
    EXPECT_EQ(game.Count(obj_cc_text), 0u);
    Clear({obj_security_node});
  }
}

TEST_F(TextModifiersTest, SplitAtTheFirstComma) {
  struct Case {
    const char* text;
    const char* first;
    const char* second;
  };
  // Only the first comma splits; later ones are dropped, so "a,b,c" gives "a" and "bc". Without a
  // comma the second part is empty.
  for (const Case& k : {Case{"a,b", "a", "b"}, Case{"abc", "abc", ""}, Case{"a,b,c", "a", "bc"},
                        Case{",x", "", "x"}, Case{"", "", ""}}) {
    CInstance* m = Modifier(300, 200, k.text);
    // Running the event directly leaves out the steps in which the text would act or expire, so
    // both parts can still be read.
    game.Builtin("event_user", {0}, m);
    EXPECT_EQ(game.Var(m, "cc_text").text(), k.first) << k.text;
    EXPECT_EQ(game.Var(m, "cc_text2").text(), k.second) << k.text;
    game.Builtin("instance_destroy", {}, m);
  }
}

// A text on either cell of a door: a warp marker on that cell, configured by the same text.
TEST_F(TextModifiersTest, DoorTextBecomesAWarpMarkerOrAWarpRoom) {
  // This section tells the two-part texts below apart: "start,Second" names it and gives a warp
  // room, while "exit,Nowhere" names no such section and falls back to the destination "exit".
  game.Script("scr_level_add_section", {"Second"});
  Destination(200, 48, "exit");
  struct Case {
    int32_t door;
    double textY;  // the door stands at (96, 112) over the cells at y 96 and 112
    const char* text;
    bool warpRoom;
    double postx, posty;
  };
  // An unknown name such as "missing" still gets a marker, with its target left at 0, 0.
  const Case cases[] = {
      {obj_door, 96, "exit", false, 200, 48},          {obj_door, 112, "exit,Nowhere", false, 200, 48},
      {obj_door_locked, 96, "missing", false, 0, 0},   {obj_door_bomb, 112, "start,Second", true, 0, 0},
      {obj_door_hidden, 96, "start,Second", true, 0, 0}, {obj_door_death, 96, "exit", false, 200, 48},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.door << " \"" << k.text << "\" at y " << k.textY);
    game.Create(k.door, 96, 112);
    Modifier(96, k.textY, k.text);
    game.Step(3);
    EXPECT_EQ(game.Count(obj_cc_text), 0u);
    if (k.warpRoom) {
      EXPECT_EQ(game.Count(obj_postchange), 0u);
      // The warp is looked for on the text's cell, not the door's: for a text at y 96 it stands 16
      // pixels above the door's position.
      CInstance* warp = MadeAt(obj_warproom, 96, k.textY);
      ASSERT_NE(warp, nullptr);
      EXPECT_EQ(game.Var(warp, "my_dest").text(), "start");
      EXPECT_EQ(game.Var(warp, "my_section").text(), "Second");
    } else {
      EXPECT_EQ(game.Count(obj_warproom), 0u);
      ASSERT_EQ(game.Count(obj_postchange), 1u);
      CInstance* marker = MadeAt(obj_postchange, 96, k.textY);
      ASSERT_NE(marker, nullptr);
      EXPECT_EQ(Num(marker, "postx"), k.postx);
      EXPECT_EQ(Num(marker, "posty"), k.posty);
    }
    Clear({k.door, obj_postchange, obj_warproom});
  }
}

// The section's entries as the level runtime makes them: a door, a text on its upper cell and the
// destination it names; the door then lets the player out there.
TEST_F(TextModifiersTest, DoorFromTheSectionEntriesLeadsToItsNamedDestination) {
  // Entries count in cells of 16 pixels: "6,7" is (96, 112) and "12,3" is (192, 48).
  game.Script("scr_gen_marker_level", {"6,7", "Door"});
  game.Script("scr_gen_modifier_level", {"6,7", "TEXT:exit"});
  game.Script("scr_gen_modifier_level", {"12,3", "DESTINATION:exit"});
  game.Step(3);
  CInstance* marker = MadeAt(obj_postchange, 96, 112);
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(Num(marker, "postx"), 192);
  EXPECT_EQ(Num(marker, "posty"), 48);
  Player(104, 112);
  game.KeyDown(38);
  game.Step(1);
  game.KeyUp(38);
  game.Step(55 + 16);
  // The player comes out 8 pixels right of the marker's postx, 192 + 8 = 200, the middle of the
  // cell.
  EXPECT_NE(MadeAt(obj_zazev, 200, 48), nullptr);
}

TEST_F(TextModifiersTest, ADoorKeepsTheWarpMarkerItHas) {
  game.Create(obj_door, 96, 112);
  CInstance* marker = game.Create(obj_postchange, 96, 112);
  Modifier(96, 96, "x");  // on the door's other cell: it never touches the marker
  game.Step(3);
  ASSERT_EQ(game.Count(obj_postchange), 1u);
  // The count alone would also pass if the old marker had been replaced by a new one.
  EXPECT_EQ(game.First(obj_postchange), marker);
}

TEST_F(TextModifiersTest, WarpNoteBlockGetsAMarkerOnItsOwnCell) {
  for (int32_t block : {obj_noteblock_warp, obj_warpnoteblock_hidden}) {
    game.Create(block, 64, 64);
    // No destination has this name; the marker is made all the same.
    Modifier(64, 64, "nowhere");
    game.Step(3);
    EXPECT_NE(MadeAt(obj_postchange, 64, 64), nullptr) << block;
    EXPECT_EQ(game.Count(obj_cc_text), 0u);
    Clear({block, obj_postchange});
  }
}

TEST_F(TextModifiersTest, ATextNothingTakesGoesAfterThreeSteps) {
  Modifier(300, 48, "3");
  // Two steps and then one more pin the exact step in which the text goes.
  game.Step(2);
  EXPECT_EQ(game.Count(obj_cc_text), 1u);
  game.Step(1);
  EXPECT_EQ(game.Count(obj_cc_text), 0u);
}

}  // namespace
