// A gamepad drives the menus through the game-wide object's mapping onto keys.
#include <gtest/gtest.h>

#include <memory>

#include "tests/game/harness/GameHarness.h"
#include "tests/platform/window/VirtualPad.h"

namespace {

using padtest::VirtualPad;

class GamepadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pad = std::make_unique<VirtualPad>(0x045E, 0x028E);
    ASSERT_TRUE(pad->Ok()) << SDL_GetError();
    game = std::make_unique<harness::Game>();
    ASSERT_TRUE(game->started());
    ASSERT_EQ(game->Var(game->First(obj_persistent), "gamepad").real(), 1);
  }
  void TearDown() override {
    game.reset();
    pad.reset();
  }
  bool Held(int key) { return game->Builtin("keyboard_check", {key}).truth(); }
  std::unique_ptr<VirtualPad> pad;
  std::unique_ptr<harness::Game> game;
};

TEST_F(GamepadTest, StartGoesFromTheTitleToTheMainMenu) {
  game->GoTo(rm_title);
  pad->Button(SDL_CONTROLLER_BUTTON_START, true);
  game->Step(3);
  pad->Button(SDL_CONTROLLER_BUTTON_START, false);
  game->Step(3);
  EXPECT_EQ(game->Room(), rm_mainmenu);
  EXPECT_FALSE(Held(13));  // let go at the room change and by the button
}

TEST_F(GamepadTest, StickAndPadPressAndReleaseTheArrows) {
  game->GoTo(rm_mainmenu);
  pad->Axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);
  game->Step(3);
  EXPECT_TRUE(Held(38));
  pad->Axis(SDL_CONTROLLER_AXIS_LEFTY, 32767);  // straight to down in one step
  game->Step(3);
  EXPECT_FALSE(Held(38));
  EXPECT_TRUE(Held(40));
  pad->Axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
  game->Step(3);
  EXPECT_FALSE(Held(40));
  // Face buttons do nothing outside the play room.
  pad->Button(SDL_CONTROLLER_BUTTON_A, true);
  game->Step(3);
  EXPECT_FALSE(Held(88));
  pad->Button(SDL_CONTROLLER_BUTTON_A, false);
  game->Step(3);
}

TEST_F(GamepadTest, FaceButtonsInPlayAndNoKeyStaysHeldAfterwards) {
  game->GoTo(rm_template);
  pad->Button(SDL_CONTROLLER_BUTTON_A, true);
  pad->Axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
  game->Step(3);
  EXPECT_TRUE(Held(16));  // the button's X, which a played section maps to Shift
  EXPECT_TRUE(Held(39));
  // Play ends with the button still down: the mapping lets go of its keys.
  game->Builtin("room_goto", {rm_mainmenu});
  game->Step(3);
  EXPECT_FALSE(Held(16));
  EXPECT_FALSE(Held(88));
  // Switching the mapping off (Alt+G) lets go of the stick's key too.
  game->Step(3);
  EXPECT_TRUE(Held(39));  // the stick is still pushed: pressed again in the new room
  game->KeyDown(18);
  game->Press(71);
  game->KeyUp(18);
  game->Step();
  EXPECT_FALSE(Held(39));
}

}  // namespace
