// Scripts many objects share: picking up, item constants and sprites, debris, line of sight, lights,
// the counting puzzle, tiles on a section's edge, and named destinations.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/game/harness/GameHarness.h"

namespace {

using harness::Value;

// Calls the game's shared scripts by name in a running game and compares their results, the
// instances they make, or the built-in calls they issue with expected values. SetUp starts each
// test in the same room, and each test has its own game, so instances, tiles and held keys don't
// carry over. Scripts take instance ids while the harness hands out pointers, so Id and ById
// convert between them. Where drawing or tile lookups matter, a test calls Record before the
// script and reads Calls afterwards.
class SharedScriptsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes gtest skip the test body, so no script runs in a game that did
    // not start.
    ASSERT_TRUE(game.started());
    // Numbers closer than this compare equal inside the scripts. The scr_canhold cases depend on
    // it: 2.999999 counts as state 3, while 2.99 does not.
    game.Builtin("math_set_epsilon", {0.00001});
    game.GoTo(rm_template);
  }
  Value Id(CInstance* inst) { return game.Var(inst, "id"); }
  // A player as the scripts read it: free hands, standing, controls on.
  CInstance* Player(double x, double y) {
    CInstance* p = game.Create(obj_zazev, x, y);
    // With all five at zero and Control down, scr_canhold gives 1; its test then changes them one
    // at a time.
    for (const char* v : {"holding", "isduck", "state", "stompstyle", "disablecontrols"}) game.SetVar(p, v, 0);
    return p;
  }
  harness::Game game;
};

// The item table, written from the game's list: constant, sprite, object made (-1 none), shown sprite.
struct ItemRow {
  double constant;
  int32_t sprite;
  int32_t object;
  int32_t shows;
};
// Read in both directions, so no constant and no sprite may appear twice. The four shoes share
// obj_getshoe and differ only in the sprite shown.
const ItemRow kItems[] = {
    {3, spr_mushroom, obj_mushroom, spr_mushroom},
    {-14, spr_raroreshoe, obj_getshoe, spr_raroreshoe},
    {-15, spr_zavodashoe, obj_getshoe, spr_zavodashoe},
    {-16, spr_vazereshoe, obj_getshoe, spr_vazereshoe},
    {-17, spr_zudazoshoe, obj_getshoe, spr_zudazoshoe},
    {-20, spr_poison, obj_poison, spr_poison},
    {-21, spr_star, obj_star, spr_star},
    {-22, spr_key, obj_key, spr_key},
    {-23, spr_spring, obj_spring, spr_spring},
    {-24, spr_spring_super, obj_spring_super, spr_spring_super},
    {-25, spr_pswitch, obj_pswitch, spr_pswitch},
    {-26, spr_eswitch, obj_eswitch, spr_eswitch},
    {-27, spr_propellerblock, obj_propellerblock, spr_propellerblock},
    {-28, spr_beanstalk, -1, -1},
};

TEST_F(SharedScriptsTest, ItemConstantsAndSpritesBothWays) {
  for (const ItemRow& row : kItems) {
    EXPECT_EQ(game.Script("scr_constant_get_sprite", {row.constant}).real(), row.sprite) << row.constant;
    EXPECT_EQ(game.Script("scr_sprite_get_constant", {row.sprite}).real(), row.constant) << row.constant;
  }
  EXPECT_EQ(game.Script("scr_constant_get_sprite", {3.9}).real(), spr_mushroom);  // cut toward zero
  // Cutting toward zero gives -15. Rounding down or to the nearest would give -16, which is
  // spr_vazereshoe.
  EXPECT_EQ(game.Script("scr_constant_get_sprite", {-15.7}).real(), spr_zavodashoe);
  // These are the gap at -18 and -19, the neighbours of 3, zero, and the values just outside -14
  // and -28.
  for (double none : {-18.0, -19.0, -13.0, 0.0, 2.0, 4.0, -29.0})
    EXPECT_EQ(game.Script("scr_constant_get_sprite", {none}).real(), -1) << none;
  EXPECT_EQ(game.Script("scr_sprite_get_constant", {spr_goomba}).real(), -1);
}

TEST_F(SharedScriptsTest, ReleasedSpritesBecomeTheirObjects) {
  for (const ItemRow& row : kItems) {
    // Instances from earlier rows stay in the room, and the shoe rows share one object, so the
    // check is for growth by one rather than a fixed count.
    size_t before = row.object >= 0 ? game.Count(row.object) : 0;
    Value made = game.Script("scr_sprite_make_object", {40, 50, row.sprite});
    if (row.object < 0) {
      // The beanstalk row has a constant and a sprite but no object, so the script answers 0
      // instead of an id.
      EXPECT_EQ(made.real(), 0) << row.constant;
      continue;
    }
    CInstance* inst = game.ById(made.real());
    ASSERT_NE(inst, nullptr) << row.constant;
    EXPECT_EQ(game.Count(row.object), before + 1) << row.constant;
    // For the shoes this is what tells one row from another, since the object is the same.
    EXPECT_EQ(game.Var(inst, "sprite_index").real(), row.shows) << row.constant;
    EXPECT_EQ(game.Var(inst, "x").real(), 40);
    EXPECT_EQ(game.Var(inst, "y").real(), 50);
  }
  // -3 stands for all instances, so the comparison shows that an unlisted sprite makes nothing of
  // any object, not just no item.
  size_t all = game.Instances(-3).size();
  EXPECT_EQ(game.Script("scr_sprite_make_object", {0, 0, spr_goomba}).real(), 0);
  EXPECT_EQ(game.Instances(-3).size(), all);
}

TEST_F(SharedScriptsTest, BodyPartsFromTheMiddleOfTheBoxWithTheSourceSpeed) {
  CInstance* source = game.Create(obj_goomba, 100, 60);
  game.SetVar(source, "speed", 3);
  double cx = game.Var(source, "bbox_left").real() + (game.Var(source, "bbox_right").real() - game.Var(source, "bbox_left").real()) / 2;
  double cy = game.Var(source, "bbox_top").real() + (game.Var(source, "bbox_bottom").real() - game.Var(source, "bbox_top").real()) / 2;
  // The values after the sprite are frames, one piece for each: 0, 0 and 2 make three pieces, two
  // of them alike.
  game.Script("scr_make_bodyparts", {Id(source), spr_goomba_parts, 0, 0, 2});
  std::vector<CInstance*> parts = game.Instances(obj_bodypart);
  ASSERT_EQ(parts.size(), 3u);
  std::vector<double> frames;
  for (size_t i = 0; i < parts.size(); ++i) {
    frames.push_back(game.Var(parts[i], "image_index").real());
    EXPECT_EQ(game.Var(parts[i], "sprite_index").real(), spr_goomba_parts);
    EXPECT_EQ(game.Var(parts[i], "x").real(), cx);
    EXPECT_EQ(game.Var(parts[i], "y").real(), cy - 1);  // a piece's own Create lifts it by 1
    EXPECT_GT(game.Var(parts[i], "speed").real(), 3);   // its own toss plus the source's speed
  }
  // Sorted so that the check does not depend on the order in which Instances lists the pieces.
  std::sort(frames.begin(), frames.end());
  EXPECT_EQ(frames, (std::vector<double>{0, 0, 2}));
  // Fewer than three arguments, or a source that is gone, make nothing.
  game.Script("scr_make_bodyparts", {Id(source), spr_goomba_parts});
  // -4 is the engine's "no instance" id. The count below stays at the three pieces from the first
  // call.
  game.Script("scr_make_bodyparts", {-4, spr_goomba_parts, 0});
  EXPECT_EQ(game.Count(obj_bodypart), 3u);
}

TEST_F(SharedScriptsTest, CanHoldOnlyWithFreeHandsAndControlHeld) {
  // Has to run before Player is called, as it covers the room without one.
  EXPECT_EQ(game.Script("scr_canhold").real(), 0);  // no player
  CInstance* p = Player(50, 50);
  EXPECT_EQ(game.Script("scr_canhold").real(), 0);  // Control up
  // Key 17 is Control. It stays down for the cases below, so a 0 there comes from the changed
  // variable and not from the key.
  game.KeyDown(17);
  game.Step();
  EXPECT_EQ(game.Script("scr_canhold").real(), 1);
  struct Case {
    const char* variable;
    Value value;
    double want;
  };
  // With the epsilon of 0.00001, 2.999999 is 0.000001 from 3 and blocks holding, and 0.000001 in
  // holding still counts as empty hands. The text "0" does not equal the number 0, so it blocks
  // too.
  for (const Case& c : {Case{"holding", 1, 0}, Case{"isduck", 1, 0}, Case{"state", 3, 0}, Case{"state", 2.99, 1},
                        Case{"state", 2.999999, 0}, Case{"stompstyle", 1, 0}, Case{"disablecontrols", 1, 0},
                        Case{"holding", 0.000001, 1}, Case{"holding", "0", 0}}) {
    Value old = game.Var(p, c.variable);
    game.SetVar(p, c.variable, c.value);
    EXPECT_EQ(game.Script("scr_canhold").real(), c.want) << c.variable << " = " << c.value.text();
    // Puts the old value back so that the next case differs from the free state in one variable
    // only.
    game.SetVar(p, c.variable, old);
  }
}

TEST_F(SharedScriptsTest, EnemySeesThePlayerOnlyFacingItWithNothingBetween) {
  CInstance* player = Player(200, 100);
  CInstance* enemy = game.Create(obj_warbro_patrol, 100, 100);
  struct Case {
    const char* what;
    Value direct;
    double playerX;
    int32_t blocker;  // -1 none
    double want;
  };
  // The enemy stands at x 100, so a player at 200 is to its right and one at 20 to its left. At
  // exactly 100 the player is on neither side and is not seen.
  const Case cases[] = {
      {"facing right", 1, 200, -1, 1},           {"facing left, player right", -1, 200, -1, 0},
      {"facing left", -1, 20, -1, 1},            {"at its own x", 1, 100, -1, 0},
      {"direct not a number", "1", 200, -1, 0},  {"a wall between", 1, 200, obj_solid, 0},
      {"a solid top between", 1, 200, obj_solidtop, 0}, {"a slope between", 1, 200, obj_slope_r, 0},
  };
  for (const Case& c : cases) {
    game.SetVar(enemy, "direct", c.direct);
    game.SetVar(player, "x", c.playerX);
    // Across the line of sight, which runs 2 pixels below the tops of both boxes.
    double lineY = game.Var(enemy, "bbox_top").real() + 2;
    game.SetVar(player, "y", 100 + lineY - (game.Var(player, "bbox_top").real() + 2));
    // x 150 is halfway between the enemy and the player at 200, and starting 2 pixels higher puts
    // the line inside the blocker instead of along its top edge.
    CInstance* wall = c.blocker >= 0 ? game.Create(c.blocker, 150, lineY - 2) : nullptr;
    EXPECT_EQ(game.Script("scr_enemy_sees_player", {Id(enemy)}).real(), c.want) << c.what;
    // A blocker left behind would also hide the player in the cases that follow.
    if (wall) game.Builtin("instance_destroy", {}, wall);
  }
  EXPECT_EQ(game.Script("scr_enemy_sees_player", {-4}).real(), 0);
}

TEST_F(SharedScriptsTest, EmitLightDrawsRelativeToTheView) {
  CInstance* torch = game.Create(obj_goomba, 300, 200);
  game.SetGlobalAt("view_xview", 0, 100);
  game.SetGlobalAt("view_yview", 0, 40);
  game.Record({"draw_sprite_ext"});
  game.Script("scr_emit_light", {Id(torch), spr_smalldark, 4235519});
  ASSERT_EQ(game.Calls().size(), 1u);
  const harness::Call& call = game.Calls()[0];
  // The middle of the box in room coordinates, less the view's corner at (100, 40).
  double cx = (game.Var(torch, "bbox_left").real() + game.Var(torch, "bbox_right").real()) / 2 - 100;
  double cy = (game.Var(torch, "bbox_top").real() + game.Var(torch, "bbox_bottom").real()) / 2 - 40;
  // First frame, no scaling or rotation, full alpha; the sprite and colour are those passed in.
  const double want[] = {double(spr_smalldark), 0, cx, cy, 1, 1, 0, 4235519, 1};
  ASSERT_EQ(call.args.size(), 9u);
  for (size_t i = 0; i < 9; ++i) EXPECT_EQ(call.args[i].real(), want[i]) << "argument " << i;
}

TEST_F(SharedScriptsTest, LightsOfTheirOwnDrawAsTheScriptDrawsThem) {
  // An emitter's light event (user event 14) draws what scr_emit_light draws for the emitter's id, sprite and
  // colour: the same nine arguments, at a position that is not whole.
  game.SetGlobalAt("view_xview", 0, 100);
  game.SetGlobalAt("view_yview", 0, 40);
  struct Emitter {
    int32_t object, sprite;
  } emitters[] = {{obj_flamethrower_fire, spr_smalldark}, {obj_plantfire, spr_smallerdark},
                  {obj_torchfire, spr_megadark}, {obj_lamplight, spr_megadark}};
  game.Record({"draw_sprite_ext"});
  for (const Emitter& e : emitters) {
    CInstance* emitter = game.Create(e.object, 300.5, 200.25);
    game.ClearCalls();
    // User events start at number 10 of this event type, so 24 is user event 14.
    game.Perform(emitter, harness::ev::kOther, 24);
    ASSERT_EQ(game.Calls().size(), 1u) << e.object;
    // Copied, not referenced, because ClearCalls empties the list before the comparison below.
    const harness::Call event = game.Calls()[0];
    ASSERT_EQ(event.args.size(), 9u);
    EXPECT_EQ(event.args[0].real(), e.sprite) << e.object;
    game.ClearCalls();
    // Sprite and colour are taken from the event's own call, so the loop below really compares
    // frame, position, scale, angle and alpha. The sprite is checked against the table above.
    game.Script("scr_emit_light", {Id(emitter), event.args[0], event.args[7]}, emitter);
    ASSERT_EQ(game.Calls().size(), 1u) << e.object;
    const harness::Call& script = game.Calls()[0];
    ASSERT_EQ(script.args.size(), 9u);
    for (size_t i = 0; i < 9; ++i) {
      EXPECT_EQ(script.args[i].real(), event.args[i].real()) << e.object << " argument " << i;
      // Compares the kind of value too, since two arguments can read as the same number and differ
      // in type.
      EXPECT_EQ(script.args[i].isNumber(), event.args[i].isNumber()) << e.object << " argument " << i;
    }
    game.Builtin("instance_destroy", {}, emitter);
  }
}

TEST_F(SharedScriptsTest, CountingPuzzleTexts) {
  EXPECT_EQ(game.Script("scr_countpuzz", {0}).text(), "the number of bookshelves in the hallway");
  EXPECT_EQ(game.Script("scr_countpuzz", {6.8}).text(), "the number of books in each bookshelf in the library");
  EXPECT_EQ(game.Script("scr_countpuzz", {9}).text(), "the number of tables in the hallway");
  // The first values past either end of 0 to 9 give the number 0, not an empty text.
  for (double outside : {10.0, -1.0}) {
    Value v = game.Script("scr_countpuzz", {outside});
    EXPECT_TRUE(v.isNumber());
    EXPECT_EQ(v.real(), 0);
  }
}

TEST_F(SharedScriptsTest, TilesOnTheSectionsEdge) {
  game.Record({"tile_layer_find"});
  EXPECT_EQ(game.Script("scr_check_tiles_right", {250, 32}).real(), 0);
  ASSERT_EQ(game.Calls().size(), 66u);  // 33 rows, depth 9 then 12
  // The last of 250 columns of 16 pixels starts at 249 * 16 = 3984.
  EXPECT_EQ(game.Calls()[0].args[1].real(), 3984);
  // With two lookups a row, call 64 is the first for row 32, and 32 * 16 = 512.
  EXPECT_EQ(game.Calls()[64].args[2].real(), 512);  // one row below the section
  game.ClearCalls();

  // A back tile in the last column, one in the last row.
  game.Builtin("tile_add", {bg_tiles, 0, 0, 16, 16, 3984, 80, 12});
  EXPECT_EQ(game.Script("scr_check_tiles_right", {250, 32}).real(), 1);
  // The tile just added is at y 80, far above the last row at 31 * 16 = 496, so only the right
  // edge has one.
  EXPECT_EQ(game.Script("scr_check_tiles_down", {250, 32}).real(), 0);
  game.Builtin("tile_add", {bg_tiles, 0, 0, 16, 16, 64, 496, 9});
  EXPECT_EQ(game.Script("scr_check_tiles_down", {250, 32}).real(), 1);
  // A section 200 columns wide has its last column at 199 * 16 = 3184, where neither tile lies.
  EXPECT_EQ(game.Script("scr_check_tiles_right", {200, 32}).real(), 0);
}

TEST_F(SharedScriptsTest, FindMarkerGivesTheFirstDestinationOfThatName) {
  EXPECT_EQ(game.Script("scr_find_marker", {"A"}).real(), -4);
  CInstance* a1 = game.Create(obj_cc_dest, 0, 0);
  CInstance* b = game.Create(obj_cc_dest, 16, 0);
  CInstance* a2 = game.Create(obj_cc_dest, 32, 0);
  game.SetVar(a1, "cc_text", "A");
  game.SetVar(b, "cc_text", "B");
  game.SetVar(a2, "cc_text", "A");
  Value first = game.Script("scr_find_marker", {"A"});
  CInstance* firstOfA = nullptr;
  // Takes the first "A" in the engine's own order rather than assuming that a1, created first, is
  // listed first.
  for (CInstance* i : game.Instances(obj_cc_dest))
    if (game.Var(i, "cc_text").text() == "A") {
      firstOfA = i;
      break;
    }
  EXPECT_EQ(first.real(), game.Var(firstOfA, "id").real());
  EXPECT_EQ(game.Script("scr_find_marker", {"B"}).real(), game.Var(b, "id").real());
  // Names match by case: "a" finds nothing although two markers are called "A".
  EXPECT_EQ(game.Script("scr_find_marker", {"a"}).real(), -4);
}

}  // namespace
