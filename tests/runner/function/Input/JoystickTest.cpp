// Legacy joystick built-ins over fake joysticks, and the file dialogs that answer as cancelled.
#include <cstring>

#include "runner/function/Input/Dialog_File.h"
#include "runner/function/Input/Function_Joystick.h"
#include "tests/runner/function/Input/PadFixture.h"

using namespace padtest;

namespace {

// Tests set up joysticks in g_Dev, which the services installed by PadFixture read, and then ask
// the built-ins by name. PadFixture resets g_Dev for each test, so a test starts with no joystick
// plugged in.
class JoystickTest : public PadFixture {
 protected:
  // Replaces the whole state of the joystick: x and y as given, no buttons down and the point of
  // view at 65535, which reads as -1. Axis values run from 0 to 65535 with 32767 as the middle.
  void Plug(int which, uint32_t x, uint32_t y) {
    g_Dev.joystick[which] = true;
    g_Dev.state[which] = JoystickState{{x, y, 0, 65535, 32767, 32767}, 0, 65535};
  }
};

TEST_F(JoystickTest, DirectionIsAKeypadCodeFromTheTwoAxes) {
  struct Case {
    uint32_t x, y;
    int32_t code;
  };
  // An axis counts as centred from 20000 to 44000, both ends included, so 19999 and 44001 are the
  // first values outside. The code is 101 in the centre, one less to the left, one more to the
  // right, and three more for a low y: x 0 with y 0 gives 101 - 1 + 3 = 103.
  const Case cases[] = {
      {0, 65535, 97},      {32767, 65535, 98},  {65535, 65535, 99}, {19999, 32767, 100}, {20000, 32767, 101},
      {44000, 44000, 101}, {44001, 32767, 102}, {0, 0, 103},        {32767, 19999, 104}, {65535, 0, 105},
  };
  for (const Case& c : cases) {
    Plug(1, c.x, c.y);
    EXPECT_EQ(Real("joystick_direction", {1}), c.code) << c.x << "," << c.y;
  }
  EXPECT_EQ(Real("joystick_direction", {2}), 101);  // the second joystick does not answer
}

TEST_F(JoystickTest, IdTwoIsTheSecondJoystickAndEveryOtherIdTheFirst) {
  Plug(1, 0, 32767);
  // Just joystick 1 is plugged in here, so id 7 answering 1 and id 2 answering 0 show which
  // joystick an id leads to.
  EXPECT_EQ(Real("joystick_exists", {1}), 1);
  EXPECT_EQ(Real("joystick_exists", {7}), 1);
  EXPECT_EQ(Real("joystick_exists", {2}), 0);
  Plug(2, 65535, 32767);
  // A position is the raw value divided by 32767, less 1. The top value 65535 therefore gives
  // slightly more than 1, and 0 gives exactly -1.
  EXPECT_EQ(Real("joystick_xpos", {2}), 65535.0 / 32767.0 - 1.0);
  EXPECT_EQ(Real("joystick_xpos", {0}), -1);
}

TEST_F(JoystickTest, PositionsButtonsAndPointOfView) {
  Plug(1, 32767, 0);
  JoystickState& st = g_Dev.state[1];
  // Button n is bit n - 1, so these two bits are buttons 1 and 32. Numbers outside 1 to 32, such
  // as 0 and 33, read as not pressed.
  st.buttons = 1u | (1u << 31);
  EXPECT_EQ(Real("joystick_ypos", {1}), -1);
  EXPECT_EQ(Real("joystick_xpos", {1}), 0);
  // Plug leaves the fourth axis at 65535, and that is the one read here.
  EXPECT_EQ(Real("joystick_rpos", {1}), 65535.0 / 32767.0 - 1.0);
  EXPECT_EQ(Real("joystick_check_button", {1, 1}), 1);
  EXPECT_EQ(Real("joystick_check_button", {1, 2}), 0);
  EXPECT_EQ(Real("joystick_check_button", {1, 32}), 1);
  EXPECT_EQ(Real("joystick_check_button", {1, 33}), 0);
  EXPECT_EQ(Real("joystick_check_button", {1, 0}), 0);
  struct Case {
    uint32_t pov;
    double degrees;
  };
  // The raw angle is in hundredths of a degree and loses its fraction: 31550 gives 315. 36000
  // still counts as an angle, while values above it, such as 36100 and 65535, give -1.
  const Case povs[] = {{65535, -1}, {0, 0}, {9000, 90}, {31550, 315}, {36000, 360}, {36100, -1}};
  for (const Case& c : povs) {
    st.pov = c.pov;
    EXPECT_EQ(Real("joystick_pov", {1}), c.degrees) << c.pov;
  }
  // The old state stays in g_Dev, but the fake now refuses to hand it out, so the built-ins must
  // fall back to their own results: -1 for the point of view and 0 for positions and buttons.
  g_Dev.joystick[1] = false;
  EXPECT_EQ(Real("joystick_pov", {1}), -1);
  EXPECT_EQ(Real("joystick_xpos", {1}), 0);
  EXPECT_EQ(Real("joystick_check_button", {1, 1}), 0);
}

TEST_F(JoystickTest, CapabilitiesOrTheirFailureResults) {
  EXPECT_EQ(Real("joystick_axes", {1}), 0);
  EXPECT_EQ(Real("joystick_buttons", {1}), 0);
  EXPECT_EQ(Real("joystick_has_pov", {1}), 0);
  // The call goes through Call so that the kind can be checked: without a joystick the name is
  // still a string, and an empty one may be held as a null pointer or as empty text.
  RValue none = calls.Call("joystick_name", {RValue_Real(1)});
  EXPECT_EQ(none.Kind(), VALUE_STRING);
  EXPECT_TRUE(!none.str || !none.str->text || none.str->text[0] == 0);

  g_Dev.joystick[1] = true;
  std::strcpy(g_Dev.info[1].name, "Stick");
  g_Dev.info[1].axes = 4;
  g_Dev.info[1].buttons = 12;
  g_Dev.info[1].flags = 16;
  EXPECT_EQ(Text("joystick_name", {1}), "Stick");
  EXPECT_EQ(Real("joystick_axes", {1}), 4);
  EXPECT_EQ(Real("joystick_buttons", {1}), 12);
  EXPECT_EQ(Real("joystick_has_pov", {1}), 1);
  // Clearing the flags turns the answer back to 0, although the joystick is still plugged in.
  g_Dev.info[1].flags = 0;
  EXPECT_EQ(Real("joystick_has_pov", {1}), 0);
}

TEST_F(JoystickTest, FileDialogsAnswerAsCancelledAndLogTheirText) {
  EXPECT_EQ(Dialog_GetOpenFileName("Levels|*.lvl", "a.lvl", "/tmp", "Open a level"), nullptr);
  EXPECT_EQ(Dialog_GetSaveFileName(nullptr, nullptr, nullptr, nullptr), nullptr);
  // One line per dialog, so the call with four null arguments must log as well.
  ASSERT_EQ(g_ReleaseLog.lines.size(), 2u);
  EXPECT_NE(g_ReleaseLog.lines[0].find("Open a level"), std::string::npos);
  EXPECT_NE(g_ReleaseLog.lines[0].find("Levels|*.lvl"), std::string::npos);
  EXPECT_NE(g_ReleaseLog.lines[1].find("cancelled"), std::string::npos);
}

}  // namespace
