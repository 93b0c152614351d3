// Tests of the controller layer on SDL's virtual joysticks: XInput-type pads, their readings, hot-plugging, legacy joysticks.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/window/Gamepads.h"
#include "tests/platform/window/VirtualPad.h"

using namespace zb::window;
using padtest::VirtualPad;

namespace {

// Runs the controller layer on virtual pads and checks its indexes, scaled readings and
// hot-plugging. The fixture starts the layer before each test and stops it afterwards. A test
// attaches a pad, writes its state, and calls Pads_DevicesChanged before reading, so that the
// layer takes in the change. Pads_Read goes by user index from 0, the Joystick_ calls count from
// 1, and the Joysticks_ calls use the id given by the list. Destroying a VirtualPad is how a test
// unplugs it.
class GamepadsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Pads_Start()); }
  void TearDown() override { Pads_Stop(); }
  // Attaches a pad and lets the layer see it.
  std::unique_ptr<VirtualPad> Attach(uint16_t vendor, uint16_t product, int hats = 0) {
    auto pad = std::make_unique<VirtualPad>(vendor, product, SDL_JOYSTICK_TYPE_GAMECONTROLLER, hats);
    EXPECT_TRUE(pad->Ok()) << SDL_GetError();
    EXPECT_TRUE(Pads_DevicesChanged());
    return pad;
  }
  PadReading ReadUser(int user) {
    // The result is ignored, because a button or axis write changes no device; the call is made
    // for its update of the state.
    Pads_DevicesChanged();
    PadReading r;
    EXPECT_TRUE(Pads_Read(user, r));
    return r;
  }
};

TEST_F(GamepadsTest, XInputTypesTakeUserIndexesOthersDoNot) {
  struct Case {
    uint16_t vendor, product;
    bool xinput;
  };
  const Case cases[] = {
      {0x045E, 0x028E, true},   // Xbox 360
      {0x045E, 0x02A1, true},   // the wireless receiver
      {0x28DE, 0x11FF, true},   // the virtual pad id
      {0x045E, 0x02EA, true},   // an Xbox One pad, by SDL's type
      {0x054C, 0x05C4, false},  // another maker's pad
  };
  for (const Case& c : cases) {
    auto pad = Attach(c.vendor, c.product);
    PadReading r;
    EXPECT_EQ(Pads_Read(0, r), c.xinput) << std::hex << c.vendor << ":" << c.product;
    // Unplugging frees index 0, so the next case can be read there too.
    pad.reset();
    Pads_DevicesChanged();
    EXPECT_FALSE(Pads_Read(0, r));
  }
}

TEST_F(GamepadsTest, ButtonsTriggersAndThumbsReadInTheXInputLayout) {
  auto pad = Attach(0x045E, 0x028E);
  struct Case {
    SDL_GameControllerButton button;
    uint16_t bit;
  };
  const Case buttons[] = {
      {SDL_CONTROLLER_BUTTON_DPAD_UP, kPadUp},      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kPadRight},
      {SDL_CONTROLLER_BUTTON_START, kPadStart},     {SDL_CONTROLLER_BUTTON_BACK, kPadBack},
      {SDL_CONTROLLER_BUTTON_RIGHTSTICK, kPadRightThumb}, {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, kPadLeftShoulder},
      {SDL_CONTROLLER_BUTTON_A, kPadA},             {SDL_CONTROLLER_BUTTON_Y, kPadY},
  };
  for (const Case& c : buttons) {
    pad->Button(c.button, true);
    // Comparing the whole word also shows that no other button's bit is set, which is why each
    // button is released before the next.
    EXPECT_EQ(ReadUser(0).buttons, c.bit) << int(c.button);
    pad->Button(c.button, false);
  }
  EXPECT_EQ(ReadUser(0).buttons, 0);

  pad->Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0);  // the raw trigger spans the whole range: half pressed
  pad->Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  pad->Axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
  pad->Axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);  // pushed up
  pad->Axis(SDL_CONTROLLER_AXIS_RIGHTY, 32767);  // pushed down
  PadReading r = ReadUser(0);
  // Half of 255 is 127.5, so the tolerance accepts rounding either way.
  EXPECT_NEAR(r.leftTrigger, 128, 1);
  EXPECT_EQ(r.rightTrigger, 255);
  EXPECT_EQ(r.thumbLX, -32768);
  // SDL's vertical axes grow downwards and this layout's grow upwards, so the sign flips. -32768
  // has no 16-bit opposite and becomes 32767, while 32767 becomes -32767.
  EXPECT_EQ(r.thumbLY, 32767);
  EXPECT_EQ(r.thumbRY, -32767);
  EXPECT_EQ(Pads_SubType(0), 1);
}

TEST_F(GamepadsTest, ASecondPadTakesTheNextIndexAndAFreedIndexIsReused) {
  auto first = Attach(0x045E, 0x028E);
  auto second = Attach(0x045E, 0x028E);
  PadReading r;
  EXPECT_TRUE(Pads_Read(1, r));
  first.reset();
  EXPECT_TRUE(Pads_DevicesChanged());
  EXPECT_FALSE(Pads_Read(0, r));
  // The remaining pad keeps index 1 rather than moving down; the third pad then fills the gap at
  // 0.
  EXPECT_TRUE(Pads_Read(1, r));
  auto third = Attach(0x045E, 0x028E);
  EXPECT_TRUE(Pads_Read(0, r));
  // Attach has already taken in the third pad, so there is no further change to report.
  EXPECT_FALSE(Pads_DevicesChanged());
}

TEST_F(GamepadsTest, LegacyJoystickReportsCapabilitiesPositionsButtonsAndHat) {
  JoystickCaps caps;
  JoystickPos pos;
  EXPECT_FALSE(Joystick_Caps(1, caps));
  EXPECT_FALSE(Joystick_Read(1, pos));
  auto pad = Attach(0x054C, 0x05C4, 1);
  ASSERT_TRUE(Joystick_Caps(1, caps));
  EXPECT_EQ(caps.name, "Test Pad");
  EXPECT_EQ(caps.axes, 6);
  EXPECT_EQ(caps.buttons, int(SDL_CONTROLLER_BUTTON_MAX));
  EXPECT_EQ(caps.flags, 1u | 2u | 4u | 8u | 16u);
  EXPECT_FALSE(Joystick_Caps(2, caps));

  struct Case {
    uint8_t hat;
    uint32_t pov;
  };
  const Case hats[] = {{SDL_HAT_CENTERED, 65535}, {SDL_HAT_UP, 0}, {SDL_HAT_RIGHT, 9000}, {SDL_HAT_LEFTUP, 31500}};
  // Directions are hundredths of a degree clockwise from up, so up-left at 315 degrees is 31500;
  // 65535 stands for centred, as 0 already means up.
  for (const Case& c : hats) {
    pad->Hat(c.hat);
    Pads_DevicesChanged();
    ASSERT_TRUE(Joystick_Read(1, pos));
    EXPECT_EQ(pos.pov, c.pov) << int(c.hat);
  }
  pad->Axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
  pad->Axis(SDL_CONTROLLER_AXIS_LEFTY, 32767);
  pad->Button(SDL_CONTROLLER_BUTTON_B, true);
  Pads_DevicesChanged();
  ASSERT_TRUE(Joystick_Read(1, pos));
  // Positions are unsigned: adding 32768 turns -32768 into 0 and 32767 into 65535.
  EXPECT_EQ(pos.axis[0], 0u);
  EXPECT_EQ(pos.axis[1], 65535u);
  EXPECT_EQ(pos.buttons, 1u << SDL_CONTROLLER_BUTTON_B);
  pad.reset();
  Pads_DevicesChanged();
  EXPECT_FALSE(Joystick_Read(1, pos));
}

TEST_F(GamepadsTest, OtherJoysticksAreListedOpenedAndReadInTheDeviceStateLayout) {
  auto stick = std::make_unique<VirtualPad>(0x0E8F, 0x0012, VirtualPad::Objects{9, 12, 2});
  ASSERT_TRUE(stick->Ok()) << SDL_GetError();
  ASSERT_TRUE(Pads_DevicesChanged());
  std::vector<JoystickDevice> list = Joysticks_List();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].vendor, 0x0E8F);
  EXPECT_EQ(list[0].product, 0x0012);
  EXPECT_EQ(list[0].name, "Test Stick");
  EXPECT_EQ(list[0].productName, "Test Stick");
  EXPECT_FALSE(Joysticks_IsXInputType(0x0E8F, 0x0012));
  {
    // This pad is unplugged at the closing brace, leaving the plain stick as the only device for
    // the rest of the test.
    auto xbox = Attach(0x045E, 0x02EA);
    EXPECT_TRUE(Joysticks_IsXInputType(0x045E, 0x02EA));
  }

  int32_t id = list[0].id;
  JoystickObjects objects;
  ASSERT_TRUE(Joysticks_Open(id, objects));
  EXPECT_EQ(objects.axes, 9);
  EXPECT_EQ(objects.buttons, 12);
  EXPECT_EQ(objects.hats, 2);
  stick->RawAxis(0, 32767);
  stick->RawAxis(1, -32768);
  stick->RawAxis(6, 16384);  // slider 0
  stick->RawAxis(8, 32767);  // a ninth axis has no place in the layout
  stick->RawButton(11, true);
  stick->HatAt(1, SDL_HAT_LEFTUP);
  Pads_DevicesChanged();
  JoystickReading r;
  ASSERT_TRUE(Joysticks_Read(id, r));
  // Axes scale to -1000 to 1000, so both extremes land exactly on the limits and 16384, about
  // half, gives 500.
  EXPECT_EQ(r.axis[0], 1000);
  EXPECT_EQ(r.axis[1], -1000);
  EXPECT_EQ(r.axis[2], 0);
  EXPECT_EQ(r.axis[6], 500);
  // The ninth axis was pushed to its limit, and none of that may spill into the last slot.
  EXPECT_EQ(r.axis[7], 0);
  EXPECT_EQ(r.buttons[11], 0x80);
  EXPECT_EQ(r.buttons[10], 0);
  // Hat 0 is centred and hat 2 does not exist on this stick; both read as 0xFFFF.
  EXPECT_EQ(r.pov[0], 0xFFFFu);
  EXPECT_EQ(r.pov[1], 31500u);
  EXPECT_EQ(r.pov[2], 0xFFFFu);

  stick->Detach();
  Pads_DevicesChanged();
  // An opened id stops reading once its device is gone, can still be closed, and cannot be opened
  // again.
  EXPECT_FALSE(Joysticks_Read(id, r));
  Joysticks_Close(id);
  JoystickObjects gone;
  EXPECT_FALSE(Joysticks_Open(id, gone));
}

}  // namespace
