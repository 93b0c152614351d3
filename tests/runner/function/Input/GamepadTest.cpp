// Gamepad pads and built-ins over a fake pad layer: reads, dead zone, edges, code translation, slots and events.
#include <cmath>

#include "runner/function/Input/Gamepad_Class.h"
#include "tests/runner/function/Input/PadFixture.h"

using namespace padtest;

namespace {

constexpr double kFace1 = 32769, kShoulderLB = 32775, kPadU = 32781, kAxisLH = 32785, kAxisLV = 32786,
                 kAxisRV = 32788;

// A connected pad with two buttons and two axes, given one reading.
struct PadCase {
  float deadZone;
  float axis;
  // An axis index, which may carry the kGpInverted flag to turn the sign round.
  int32_t code;
  float expected;
};

TEST(GamepadPad, AxisReadsApplyTheDeadZoneAndTheInversionFlag) {
  // Beyond the dead zone the rest of the travel is stretched back to the full range with the sign
  // kept: (0.5 - 0.25) / (1 - 0.25) = 1/3. A dead zone of 1 would make that divisor zero, so full
  // deflection must still give 1 or -1, and 0.99 gives 0.
  const PadCase cases[] = {
      {0.0f, 0.3f, 0, 0.3f},          {0.0f, 0.3f, 0 | kGpInverted, -0.3f},
      {0.25f, 0.5f, 0, 1.0f / 3.0f},  {0.25f, -0.2f, 0, 0.0f},
      {0.25f, -1.0f, 0, -1.0f},       {0.25f, -1.0f, 0 | kGpInverted, 1.0f},
      {1.0f, 1.0f, 0, 1.0f},          {1.0f, -1.0f, 0, -1.0f},
      {1.0f, 0.99f, 0, 0.0f},         {0.0f, 0.3f, 2, 0.0f},  // past the axis count
      {0.0f, 0.3f, -1, 0.0f},
  };
  for (const PadCase& c : cases) {
    CGamepad pad(2, 2);
    pad.axisDeadZone = c.deadZone;
    // Only axis 0 gets the reading. Codes 2 and -1 fall outside the pad's two axes and must give
    // 0.
    float buttons[2] = {0, 0}, axes[2] = {c.axis, 0};
    pad.Update(buttons, axes);
    EXPECT_NEAR(pad.AxisValue(c.code), c.expected, 1e-6) << c.deadZone << " " << c.axis << " " << c.code;
  }
}

TEST(GamepadPad, HalfAxisButtonsAndButtonsReadAsAxes) {
  CGamepad pad(2, 2);
  pad.axisDeadZone = 0.1f;
  float buttons[2] = {0.25f, 1}, axes[2] = {0, 0.6f};
  pad.Update(buttons, axes);
  // 4097 is 0x1000 + 1 and 12289 is 0x3000 + 1: the low bits are the axis index, and 0x2000
  // selects the negative half. The value is not stretched past the dead zone, or 0.6 would come
  // out as about 0.56.
  EXPECT_FLOAT_EQ(pad.ButtonValue(4097), 0.6f);   // positive half of axis 1
  EXPECT_FLOAT_EQ(pad.ButtonValue(12289), 0.0f);  // its negative half
  EXPECT_TRUE(pad.ButtonDown(4097));
  // Swinging from 0.6 to -0.6 within one poll releases one half and presses the other, since each
  // half has its own edge.
  axes[1] = -0.6f;
  pad.Update(buttons, axes);
  EXPECT_FLOAT_EQ(pad.ButtonValue(12289), 0.6f);
  EXPECT_FLOAT_EQ(pad.ButtonValue(4097), 0.0f);
  EXPECT_TRUE(pad.ButtonPressed(12289));
  EXPECT_TRUE(pad.ButtonReleased(4097));
  axes[1] = -0.05f;  // inside the dead zone
  pad.Update(buttons, axes);
  EXPECT_FLOAT_EQ(pad.ButtonValue(12289), 0.0f);
  // 0x1000 in an axis read names a button, raw.
  EXPECT_FLOAT_EQ(pad.AxisValue(0x1000 | 0), 0.25f);
  // The pad has two buttons, so index 5 gives 0, as do the out-of-range codes in the two reads
  // after it.
  EXPECT_FLOAT_EQ(pad.AxisValue(0x1000 | 5), 0.0f);
  EXPECT_FLOAT_EQ(pad.ButtonValue(7), 0.0f);
  EXPECT_FALSE(pad.ButtonDown(-3));
}

TEST(GamepadPad, PressedAndReleasedHoldForExactlyOnePoll) {
  CGamepad pad(1, 0);
  // With the threshold at 0.5, the reading rises past it at 0.7 and falls below it at 0.2. The
  // steps to 0.8 and 0.1 stay on the same side, so they give no edge.
  const float readings[] = {0.0f, 0.7f, 0.8f, 0.2f, 0.1f};
  const bool pressed[] = {false, true, false, false, false};
  const bool released[] = {false, false, false, true, false};
  for (size_t i = 0; i < std::size(readings); ++i) {
    // The pad was made with no axes, so null can stand for the axis array.
    pad.Update(&readings[i], nullptr);
    EXPECT_EQ(pad.ButtonPressed(0), pressed[i]) << i;
    EXPECT_EQ(pad.ButtonReleased(0), released[i]) << i;
  }
  // The last reading was 0.1, and the button counts as down without another poll, so the threshold
  // is applied when the button is asked for. The comparison includes equality: with a threshold of
  // 0, even a reading of 0 is down.
  pad.buttonThreshold = 0;
  EXPECT_TRUE(pad.ButtonDown(0));
  float zero = 0;
  pad.Update(&zero, nullptr);
  EXPECT_TRUE(pad.ButtonDown(0));
}

TEST(GamepadCodes, ConstantsBecomeXInputIndexesOrDirectInputOnes) {
  struct Case {
    // One slot and code go through both functions, and each has its own expected result.
    int32_t slot, code, button, axis;
  };
  // In slots 0-3 a button constant gets its place in the XInput bit order (32769 becomes 12), and
  // the two vertical axes carry the extra bit 0x8000. In slots 4-11 the first constant is
  // subtracted: 32784 - 32769 = 15 and 32788 - 32785 = 3. A constant of the wrong kind, or an
  // unknown one such as 40000, gives 0 in the first group and passes unchanged in the second.
  const Case cases[] = {
      {0, 32769, 12, 0},      {0, 32772, 15, 0},     {0, 32775, 10, 0},     {0, 32777, 5, 0},
      {0, 32778, 4, 0},       {0, 32781, 0, 0},      {0, 32784, 3, 0},      {0, 32785, 0, 0},
      {0, 32786, 0, 0x8001},  {0, 32787, 0, 2},      {0, 32788, 0, 0x8003}, {0, 40000, 0, 0},
      {0, 7, 7, 7},           {4, 32769, 0, 32769},  {4, 32784, 15, 32784}, {4, 32785, 32785, 0},
      {11, 32788, 32788, 3},  {4, 40000, 40000, 40000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Gamepad_XInputButtonIndex(c.slot, c.code), c.button) << c.slot << " " << c.code;
    EXPECT_EQ(Gamepad_XInputAxisIndex(c.slot, c.code), c.axis) << c.slot << " " << c.code;
  }
}

class GamepadBuiltins : public PadFixture {};

TEST_F(GamepadBuiltins, AConnectedPadIsReadThroughItsTranslatedCodes) {
  g_Dev.present[0] = true;
  Gamepad_Start();
  EXPECT_EQ(Real("gamepad_is_supported", {}), 1);
  EXPECT_EQ(Real("gamepad_get_device_count", {}), 12);
  EXPECT_EQ(Real("gamepad_is_connected", {0}), 1);
  EXPECT_EQ(Real("gamepad_is_connected", {1}), 0);
  EXPECT_EQ(Text("gamepad_get_description", {0}), "Xbox 360 Controller (XInput STANDARD GAMEPAD)");
  EXPECT_EQ(Text("gamepad_get_description", {1}), "");
  EXPECT_EQ(Real("gamepad_button_count", {0}), 16);
  EXPECT_EQ(Real("gamepad_axis_count", {0}), 4);
  EXPECT_EQ(Real("gamepad_axis_count", {1}), 0);

  // D-pad up and A are held. A trigger at 128 reads as exactly 0.5, as 128 / 256 does, and the
  // vertical axes change sign, so 16384 becomes -0.5 and -32768 becomes 1.
  g_Dev.input[0] = PadInput{0x0001 | 0x1000, 128, 0, 0, 16384, 0, -32768};
  Gamepad_Update();
  EXPECT_EQ(Real("gamepad_button_check", {0, kAxisLH}), 1);  // reads button 0, the D-pad up
  EXPECT_EQ(Real("gamepad_button_check", {0, kPadU}), 1);
  EXPECT_EQ(Real("gamepad_button_check_pressed", {0, kFace1}), 1);
  EXPECT_EQ(Real("gamepad_button_value", {0, kShoulderLB}), 0.5);
  // 0.5 just meets the default threshold of 0.5, which is enough to be down.
  EXPECT_EQ(Real("gamepad_button_check", {0, kShoulderLB}), 1);
  EXPECT_EQ(Real("gamepad_axis_value", {0, kAxisLV}), -0.5);  // up reads negative
  EXPECT_EQ(Real("gamepad_axis_value", {0, kAxisRV}), 1);
  // Slots 4-11 hold pads that no controller feeds here.
  EXPECT_EQ(Real("gamepad_is_connected", {4}), 0);
  EXPECT_EQ(Real("gamepad_button_check", {4, kAxisLH}), 0);
  // Slots run from 0 to 11, so 12 is out of range and gives 0.
  EXPECT_EQ(Real("gamepad_button_check", {12, kFace1}), 0);

  // The same input polled again means the button is held, no longer newly pressed.
  Gamepad_Update();
  EXPECT_EQ(Real("gamepad_button_check_pressed", {0, kFace1}), 0);
  g_Dev.input[0].buttons = 0;
  Gamepad_Update();
  EXPECT_EQ(Real("gamepad_button_check_released", {0, kFace1}), 1);
}

TEST_F(GamepadBuiltins, WithoutDirectInputThereAreFourSlots) {
  g_Dev.noDirectInput = true;
  Gamepad_Start();
  EXPECT_EQ(Real("gamepad_get_device_count", {}), 4);
  EXPECT_EQ(Text("gamepad_get_description", {4}), "");
}

TEST_F(GamepadBuiltins, ConnectionChangesBecomeSystemEvents) {
  g_Dev.present[1] = true;
  Gamepad_Start();
  // Events wait in a queue until they are drained, so nothing reaches g_Events before this call.
  DrainEvents();
  EXPECT_EQ(g_Events, (std::vector<std::string>{"gamepad discovered 1"}));

  g_Dev.input[1].thumbLX = 32767;
  Gamepad_Update();
  // 32767 / 32768 falls just short of 1, hence the comparison with 0.99.
  EXPECT_GT(Real("gamepad_axis_value", {1, kAxisLH}), 0.99);
  // Pulled out: the poll loses it, the values and description are cleared.
  g_Dev.present[1] = false;
  Gamepad_Update();
  EXPECT_EQ(Real("gamepad_is_connected", {1}), 0);
  EXPECT_EQ(Real("gamepad_axis_value", {1, kAxisLH}), 0);
  EXPECT_EQ(Text("gamepad_get_description", {1}), "");
  // A device change finds it again and a restart announces every connected pad.
  g_Dev.present[1] = g_Dev.present[3] = true;
  g_Dev.changed = true;
  Gamepad_Update();
  Gamepad_AnnounceConnected();
  g_Events.clear();
  DrainEvents();
  // The loss found by the earlier poll was still waiting and comes first. The device change then
  // adds slots 1 and 3, and the announcement repeats both.
  EXPECT_EQ(g_Events, (std::vector<std::string>{"gamepad lost 1", "gamepad discovered 1", "gamepad discovered 3",
                                                "gamepad discovered 1", "gamepad discovered 3"}));
}

TEST_F(GamepadBuiltins, AnInactiveWindowSkipsThePollButNotTheDeviceChange) {
  g_Dev.present[0] = true;
  Gamepad_Start();
  g_Dev.active = false;
  g_Dev.present[0] = false;
  // The pad is gone, but it is the poll that would notice, and an inactive window skips it, so the
  // slot still counts as connected. The device change below is handled all the same.
  Gamepad_Update();
  EXPECT_EQ(Real("gamepad_is_connected", {0}), 1);
  g_Dev.changed = true;
  Gamepad_Update();
  EXPECT_EQ(Real("gamepad_is_connected", {0}), 0);
}

TEST_F(GamepadBuiltins, SettingsAreCheckedAndKeptPerSlot) {
  g_Dev.present[0] = true;
  Gamepad_Start();
  EXPECT_EQ(Real("gamepad_get_button_threshold", {0}), 0.5);
  Real("gamepad_set_button_threshold", {0, 0.25});
  // A value outside 0..1 is refused with a message and the earlier 0.25 stays; the dead zone
  // behaves likewise.
  Real("gamepad_set_button_threshold", {0, 1.5});
  Real("gamepad_set_axis_deadzone", {0, 0.5});
  Real("gamepad_set_axis_deadzone", {0, -0.1});
  EXPECT_EQ(Real("gamepad_get_button_threshold", {0}), 0.25);
  EXPECT_EQ(Real("gamepad_get_axis_deadzone", {0}), 0.5);
  EXPECT_EQ(g_Errors, (std::vector<std::string>{"Button threshold is outside the accepted range",
                                                "Axis dead zone is outside the accepted range"}));
  // Out-of-range devices: nothing happens, no message.
  Real("gamepad_set_button_threshold", {20, 3});
  // The threshold 3 was out of range too, yet no message came, so the device number is checked
  // before the value.
  EXPECT_EQ(Real("gamepad_get_button_threshold", {20}), 0);
  EXPECT_EQ(g_Errors.size(), 2u);

  // Strengths are limited to 0..1, so 2 becomes full power and -1 none. They are looked at after
  // the next update.
  Real("gamepad_set_vibration", {0, 2, -1});
  Gamepad_Update();
  EXPECT_EQ(g_Dev.vibration[0][0], 65535);
  EXPECT_EQ(g_Dev.vibration[0][1], 0);
  Real("gamepad_set_vibration", {0, 0.5, 0.25});
  Gamepad_Update();
  // Fractions are cut off, not rounded: 0.5 * 65535 = 32767.5 and 0.25 * 65535 = 16383.75.
  EXPECT_EQ(g_Dev.vibration[0][0], 32767);
  EXPECT_EQ(g_Dev.vibration[0][1], 16383);

  Real("gamepad_set_colour", {0, 255});
  Real("gamepad_set_color", {0, 0x00FF00});
  // The low byte of the colour moves to the top of the three, so 255 is logged as ff0000 with
  // 0x1000000 added. Green is in the middle and keeps its place. Both spellings of the built-in
  // give the same kind of line.
  EXPECT_TRUE(g_ErrorLog.Has("setting pad color to 0x1ff0000"));
  EXPECT_TRUE(g_ErrorLog.Has("setting pad color to 0x100ff00"));
}

TEST_F(GamepadBuiltins, WithoutThePadLayerSlotsNeverConnectAndTheMessageComesOnce) {
  g_Dev.startOk = false;
  g_Dev.present[0] = true;
  Gamepad_Start();
  Gamepad_Update();
  EXPECT_EQ(Real("gamepad_is_supported", {}), 0);
  EXPECT_EQ(Real("gamepad_get_device_count", {}), 12);
  EXPECT_EQ(Real("gamepad_is_connected", {0}), 0);
  // Starting, updating and asking for a connection leave the log without the message. It is
  // written when a button or axis is first read, and the second read adds no other.
  EXPECT_EQ(g_ErrorLog.Count("not found. Gamepad support disabled"), 0);
  Real("gamepad_button_check", {0, kFace1});
  Real("gamepad_axis_value", {0, kAxisLH});
  EXPECT_EQ(g_ErrorLog.Count("!!!!! xinput1_3.dll not found. Gamepad support disabled"), 1);
}

TEST_F(GamepadBuiltins, AnOldGameWithoutTheFeatureBitSeesNoPads) {
  // Every flag is set except the bit of value 4, so that bit alone must keep the present pad from
  // being seen.
  g_Header.featureFlags = ~0ull & ~4ull;
  g_Dev.present[0] = true;
  Gamepad_Start();
  Gamepad_Update();
  EXPECT_EQ(Real("gamepad_is_connected", {0}), 0);
}

TEST_F(GamepadBuiltins, ShutdownEmptiesTheTableAndStopsTheLayer) {
  Gamepad_Start();
  Gamepad_Shutdown();
  // After shutdown the table has no slots at all, not twelve unconnected ones.
  EXPECT_EQ(Real("gamepad_get_device_count", {}), 0);
  EXPECT_EQ(g_Dev.stops, 1);
  EXPECT_TRUE(g_ReleaseLog.Has("Attempting to set gamepadcount to 0"));
}

}  // namespace
