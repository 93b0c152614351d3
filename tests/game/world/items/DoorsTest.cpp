// Doors: Up at a usable door, the exit 55 steps later, and the locked, hidden and boarded doors.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "game/common/Keys.h"
#include "tests/game/world/WorldFixture.h"

namespace {

using game::kUp;

// Puts doors on one fixed place, sends a player in with Up and follows the passage: obj_doorzazev
// replaces the player, the door's alarm runs 55 steps, then the player comes back, dies or changes
// section. Timing is counted from the end of PressUp, which takes a step of its own. Tests with
// several doors clear away the door and whoever used it before the next case, since all of them
// share the same place.
constexpr double kDoorX = 96, kDoorY = 112;  // the door covers x 96..111, y 96..127
// Half of the door's 16 pixels in from its left edge, 96 + 8, and level with its top, 112 - 16.
constexpr double kInDoorX = 104, kInDoorY = 96;
constexpr int kFreeze = 16;  // the screen freeze of the exit, and a step to spare

class DoorsTest : public world_test::WorldTest {
 protected:
  CInstance* Door(int32_t object) {
    CInstance* door = game.Create(object, kDoorX, kDoorY);
    return door;
  }
  // Up is held for exactly one step and then released, so a later call is a fresh press. The door
  // reacts within that step, and its alarm still reads 55 afterwards.
  void PressUp() {
    game.KeyDown(kUp);
    game.Step(1);
    game.KeyUp(kUp);
  }
};

TEST_F(DoorsTest, PlayerWalksInAndComesOutOfTheSameDoorWithWhatItCarried) {
  CInstance* door = Door(obj_door);
  CInstance* manager = game.First(obj_levelmanager);
  ASSERT_NE(manager, nullptr);
  Player(kInDoorX, kInDoorY);
  PressUp();
  EXPECT_EQ(Played(snd_door), 1);
  EXPECT_EQ(game.Count(obj_zazev), 0u);
  // The walker stands in for the player, so at this point exactly one of the two exists.
  ASSERT_EQ(game.Count(obj_doorzazev), 1u);
  CInstance* walker = game.First(obj_doorzazev);
  EXPECT_EQ(Num(walker, "xstart"), kInDoorX);
  EXPECT_EQ(Num(walker, "ystart"), kInDoorY);
  EXPECT_NEAR(Num(door, "image_speed"), 0.15, 1e-6);
  EXPECT_EQ(game.VarAt(door, "alarm", 0).real(), 55);
  // These values are put on the walker, not on the player, so finding the 7 on the new player
  // later proves that it was handed over at the exit.
  game.SetVar(walker, "holding", 7);
  game.SetVar(walker, "myitem", spr_shell);  // what it carries is drawn

  PressUp();  // a second Up finds no player
  EXPECT_EQ(Played(snd_door), 1);
  // With the step of the second PressUp this makes 54 of the 55 steps, the last moment before the
  // exit.
  game.Step(53);
  EXPECT_EQ(game.Count(obj_zazev), 0u);
  CInstance* persistent = game.First(obj_persistent);
  ASSERT_NE(persistent, nullptr);
  // Checked before the exit, so that the mode of 1 after the next step can only come from that
  // step.
  ASSERT_EQ(Num(persistent, "mode"), 0);
  EXPECT_EQ(Num(door, "image_speed"), 0);  // closed again 15 steps before the exit
  EXPECT_EQ(Num(door, "image_index"), 0);
  game.Step(1);  // the exit
  EXPECT_EQ(Num(manager, "barrier"), 1);
  EXPECT_EQ(Num(persistent, "mode"), 1);  // the screen freeze
  game.Step(kFreeze);
  ASSERT_EQ(game.Count(obj_zazev), 1u);
  CInstance* player = game.First(obj_zazev);
  // The start position keeps the place where the player was made, whatever movement the steps
  // since then have brought.
  EXPECT_EQ(Num(player, "xstart"), kInDoorX);
  EXPECT_EQ(Num(player, "ystart"), kInDoorY);
  EXPECT_EQ(Num(player, "holding"), 7);
  EXPECT_EQ(game.Count(obj_doorzazev), 0u);
}

TEST_F(DoorsTest, UpDoesNothingWhereTheDoorCannotBeUsed) {
  struct Case {
    const char* name;
    int32_t door;
    bool shown;
    double state;
    bool inDoor;
  };
  // Each case spoils one condition and leaves the others good: the player's state, its place, the
  // door's visibility or the kind of door.
  const Case cases[] = {{"jumping", obj_door, true, 2, true},       {"beside", obj_door, true, 0, false},
                        {"hidden", obj_door_hidden, false, 0, true}, {"locked", obj_door_locked, true, 0, true},
                        {"boarded", obj_door_bomb, true, 0, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CInstance* door = Door(k.door);
    game.SetVar(door, "visible", k.shown);
    // 40 further right puts the player at x 144, well past the door's last column at 111.
    CInstance* player = Player(k.inDoor ? kInDoorX : kInDoorX + 40, kInDoorY);
    game.SetVar(player, "state", k.state);
    PressUp();
    EXPECT_EQ(game.Count(obj_doorzazev), 0u);
    EXPECT_EQ(game.Count(obj_zazev), 1u);
    // Calls are not cleared between cases, so a door sound in one of them would fail the later
    // ones too.
    EXPECT_EQ(Played(snd_door), 0);
    game.Builtin("instance_destroy", {}, door);
    game.Builtin("instance_destroy", {}, player);
    game.Step(1);
  }
}

TEST_F(DoorsTest, ShownHiddenAndDeathDoorsOpenLikeADoor) {
  for (int32_t object : {obj_door_hidden, obj_door_death}) {
    CInstance* door = Door(object);
    // The hidden door needs this, because unseen it ignores Up; for the death door it only keeps
    // the two cases alike.
    game.SetVar(door, "visible", 1);
    Player(kInDoorX, kInDoorY);
    PressUp();
    EXPECT_EQ(game.Count(obj_doorzazev), 1u) << object;
    EXPECT_EQ(game.Count(obj_zazev), 0u) << object;
    // The walker goes long before the 55 steps are over, so this test covers the way in and not
    // the exit.
    for (CInstance* i : game.Instances(obj_doorzazev)) game.Builtin("instance_destroy", {}, i);
    game.Builtin("instance_destroy", {}, door);
    game.Step(1);
  }
}

// The switch effect's end hides the player walking into a hidden door too.
TEST_F(DoorsTest, HiddenDoorLendsItsVisibilityToThePlayerWalkingIn) {
  for (bool shown : {true, false}) {
    CInstance* door = Door(obj_door_hidden);
    game.SetVar(door, "visible", shown);
    CInstance* walker = game.Create(obj_doorzazev, kInDoorX, kInDoorY);
    // The walker starts with the opposite visibility, so the match after the step cannot be there
    // by chance.
    game.SetVar(walker, "visible", !shown);
    game.Step(1);
    EXPECT_EQ(Num(walker, "visible"), shown ? 1 : 0);
    game.Builtin("instance_destroy", {}, door);
    game.Builtin("instance_destroy", {}, walker);
    game.Step(1);
  }
}

TEST_F(DoorsTest, ExitAtTheWarpMarkerOnTheDoor) {
  Door(obj_door);
  CInstance* marker = game.Create(obj_postchange, kDoorX, kDoorY);
  game.SetVar(marker, "postx", 200);
  game.SetVar(marker, "posty", 48);
  Player(kInDoorX, kInDoorY);
  PressUp();
  // The step of the press is already done, so these are the full 55 of the alarm and then the
  // freeze.
  game.Step(55 + kFreeze);
  ASSERT_EQ(game.Count(obj_zazev), 1u);
  // The marker's postx of 200 gains 8, the same offset the player has inside a door, while posty
  // is used unchanged.
  EXPECT_EQ(Num(game.First(obj_zazev), "xstart"), 208);
  EXPECT_EQ(Num(game.First(obj_zazev), "ystart"), 48);
}

// A warp room on the door wins over a warp marker there: the section changes, arrival by door.
TEST_F(DoorsTest, WarpRoomOnTheDoorChangesTheSection) {
  game.Script("scr_level_add_section", {"Second"});
  CInstance* door = Door(obj_door);
  // A section of the room's own size, so that its build needs no further restart to resize.
  ASSERT_GT(Num(door, "room_width"), 0);
  ASSERT_GT(Num(door, "room_height"), 0);
  harness::Value second = game.Builtin("ds_map_find_value", {game.Global("leveldata"), "Second"});
  // A section stores its size in cells of 16 pixels, so a room 320 wide would be written as 20.
  game.Builtin("ds_map_replace", {second, "WIDTH", Num(door, "room_width") / 16});
  game.Builtin("ds_map_replace", {second, "HEIGHT", Num(door, "room_height") / 16});
  game.Create(obj_postchange, kDoorX, kDoorY);
  // One cell above the door's own position, 112 - 16 = 96, which is the upper half of the door.
  // The marker just created lies on the lower half, so both compete for this exit.
  CInstance* warp = game.Create(obj_warproom, kDoorX, kDoorY - 16);
  game.SetVar(warp, "my_section", "Second");
  game.SetVar(warp, "my_dest", "start");
  // A value other than the expected 0, so that the check at the end sees a real write.
  game.SetGlobal("postchange", -1);
  Player(kInDoorX, kInDoorY);
  PressUp();
  game.Step(54);
  int restarts = 0;
  // The comparison adds 1 for each matching call and 0 for the others.
  for (const harness::Call& call : game.Calls()) restarts += call.name == "room_restart";
  EXPECT_EQ(restarts, 0);
  game.Step(1);
  // This goes through the whole list of calls again and adds to the same counter, which gives the
  // right total only because the first count was 0.
  for (const harness::Call& call : game.Calls()) restarts += call.name == "room_restart";
  EXPECT_EQ(restarts, 1);
  EXPECT_EQ(game.Global("section").text(), "Second");
  EXPECT_EQ(game.Global("postchange").real(), 0);
}

TEST_F(DoorsTest, LockedDoorsGiveWayToTheDoorTheyHide) {
  struct Case {
    int32_t locked;
    int32_t opens;
  };
  for (const Case& k : {Case{obj_door_locked, obj_door}, Case{obj_door_hidden_locked, obj_door_hidden}}) {
    game.ClearCalls();
    CInstance* door = Door(k.locked);
    size_t smoke = game.Count(obj_smoke);
    // User event 0 unlocks the door without a key having to touch it.
    game.Builtin("event_user", {0}, door);
    CInstance* made = MadeAt(k.opens, kDoorX, kDoorY);
    ASSERT_NE(made, nullptr) << k.locked;
    EXPECT_EQ(game.Var(made, "object_index").real(), k.opens);
    // The door behind a hidden locked one must come out shown, since a hidden door that is not
    // visible cannot be used.
    EXPECT_EQ(Num(made, "visible"), 1) << k.locked;
    EXPECT_EQ(Played(snd_chest), 1);
    EXPECT_EQ(game.Count(obj_smoke), smoke + 1);
    game.Step(1);
    EXPECT_EQ(game.Count(k.locked), 0u);
    game.Builtin("instance_destroy", {}, made);
  }
}

TEST_F(DoorsTest, ExplosionBreaksTheBoardsOnce) {
  Door(obj_door_bomb);
  CInstance* blast = game.Create(obj_explosion, kDoorX + 8, kDoorY);
  // The blast touches the door for more than one step at most of these offsets, so one door and
  // one sound also show that the break is not repeated.
  game.Step(3);
  EXPECT_EQ(game.Count(obj_door_bomb), 0u);
  EXPECT_EQ(game.Count(obj_door), 1u);
  EXPECT_EQ(Played(snd_break), 1);
  std::vector<double> directions;
  // Shards fly at 3 and fall: their direction shows in their sideways speed, which gravity leaves.
  for (CInstance* shard : game.Instances(obj_shard))
    directions.insert(directions.begin(), std::round(std::acos(Num(shard, "hspeed") / 3) * 180 / M_PI));
  // The sideways speed is 3 times the cosine, so 1.5 gives acos(0.5), or 60 degrees. Each value is
  // inserted at the front, which reverses the order in which the shards are listed. Up and down
  // cannot be told apart this way, as acos only covers 0 to 180.
  EXPECT_EQ(directions, (std::vector<double>{45, 60, 120, 135}));
  game.Builtin("instance_destroy", {}, blast);
}

// What each door draws: sprite, frame and y of each draw_sprite call, in order.
TEST_F(DoorsTest, DoorsDrawTheirLayers) {
  struct Draw {
    int32_t sprite;
    double frame, y;
  };
  struct Case {
    int32_t door;
    double frame;  // of the opening
    std::vector<Draw> draws;
  };
  // The inside is drawn behind a plain door up to frame 3 and no longer at frame 4. Locked and
  // boarded doors draw the door at frame 0 whatever their own frame is, and a lock sits 4 pixels
  // higher.
  const Case cases[] = {
      {obj_door, 0, {{spr_door_inside, 0, kDoorY}, {spr_door, 0, kDoorY}}},
      {obj_door, 3, {{spr_door_inside, 0, kDoorY}, {spr_door, 3, kDoorY}}},
      {obj_door, 4, {{spr_door, 4, kDoorY}}},
      {obj_door_death, 5, {{spr_door_death, 5, kDoorY}}},
      {obj_door_locked, 2, {{spr_door, 0, kDoorY}, {spr_door_lock, 0, kDoorY - 4}}},
      {obj_door_hidden_locked, 0, {{spr_door_hidden, 0, kDoorY}, {spr_door_lock, 0, kDoorY - 4}}},
      {obj_door_bomb, 1, {{spr_door, 0, kDoorY}, {spr_door_boards, 0, kDoorY}}},
  };
  game.Record({"draw_sprite"});
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.door << " frame " << k.frame);
    CInstance* door = Door(k.door);
    game.SetVar(door, "image_index", k.frame);
    // Drops whatever was recorded while the door was set up, so that only the draw event performed
    // next is compared.
    game.ClearCalls();
    game.Builtin("event_perform", {8, 0}, door);
    std::vector<harness::Call> draws;
    for (const harness::Call& call : game.Calls())
      if (call.name == "draw_sprite") draws.push_back(call);
    // The loop below indexes the expected list by the number of calls, so unequal sizes must stop
    // the test first.
    ASSERT_EQ(draws.size(), k.draws.size());
    for (size_t i = 0; i < draws.size(); ++i) {
      EXPECT_EQ(draws[i].args[0].real(), k.draws[i].sprite) << i;
      EXPECT_EQ(draws[i].args[1].real(), k.draws[i].frame) << i;
      EXPECT_EQ(draws[i].args[2].real(), kDoorX) << i;
      EXPECT_EQ(draws[i].args[3].real(), k.draws[i].y) << i;
    }
    game.Builtin("instance_destroy", {}, door);
  }
}

// A death door lets the player through only when every code block shows its digit.
TEST_F(DoorsTest, DeathDoorChecksTheCodeBlocks) {
  struct Case {
    const char* name;
    std::vector<std::pair<double, double>> blocks;  // digit, number
    bool dies;
  };
  // The last case pairs a solved block with an unsolved one, so a check that stopped at the first
  // good block would fail here.
  const Case cases[] = {{"no code blocks", {}, false},
                        {"all solved", {{3, 3}, {0, 0}}, false},
                        {"one off", {{3, 3}, {1, 2}}, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    game.ClearCalls();
    CInstance* door = Door(obj_door_death);
    // Blocks stand side by side from x 200 at y 16, clear of the door and the player.
    double x = 200;
    for (const auto& [digit, number] : k.blocks) {
      CInstance* block = game.Create(obj_block_code, x, 16);
      game.SetVar(block, "digit", digit);
      game.SetVar(block, "number", number);
      x += 16;
    }
    Player(kInDoorX, kInDoorY);
    PressUp();
    size_t parts = game.Count(obj_bodypart);
    // The alarm runs out on the last of these steps, and the code blocks are judged at that
    // moment, not when Up is pressed.
    game.Step(55);
    EXPECT_EQ(Num(door, "wrong"), k.dies ? 1 : 0);
    EXPECT_EQ(Played(snd_laugh), k.dies ? 2 : 0);
    EXPECT_EQ(game.Count(obj_doorzazev), 0u);
    if (k.dies) {
      EXPECT_EQ(Num(door, "depth"), 3);
      EXPECT_NE(MadeAt(obj_deadzazev, kInDoorX, kInDoorY), nullptr);
      EXPECT_GT(game.Count(obj_bodypart), parts);
      EXPECT_EQ(game.Count(obj_zazev), 0u);
    } else {
      // Only a player who survives has to wait for the freeze; the body of a dead one is already
      // there at the exit.
      game.Step(kFreeze);
      EXPECT_NE(MadeAt(obj_zazev, kInDoorX, kInDoorY), nullptr);
    }
    for (int32_t object : {obj_door_death, obj_block_code, obj_deadzazev, obj_zazev, obj_bodypart, obj_solid})
      for (CInstance* i : game.Instances(object)) game.Builtin("instance_destroy", {}, i);
    game.Step(1);
  }
}

}  // namespace
