// Tests of the controllers in slots 4-11: hat masks, product GUIDs, object records, layouts, mappings, device changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "runner/function/Input/Gamepad_Class.h"
#include "runner/function/Input/Gamepad_DInput.h"
#include "runner/function/Input/Gamepad_Mapping.h"
#include "tests/runner/function/Input/PadFixture.h"

using namespace padtest;

namespace {

constexpr double kSelect = 32777, kFace1 = 32769, kAxisLV = 32786, kAxisRV = 32788;

// A joystick as the fake layer shows it.
struct Stick {
  int32_t id;
  uint16_t vendor, product;
  int32_t axes, buttons, hats;
  DInputState state = {};
  // When false, the stick stays listed but its reads fail, as with a controller that stops
  // answering.
  bool readable = true;
  bool xboxType = false;
};

// State shared by the tests and the functions installed in SetUp. Each successful open adds an id
// to opened and each close takes one out, while lists counts how often the devices were
// enumerated.
struct FakeSticks {
  std::vector<Stick> attached;
  std::vector<int32_t> opened;
  int lists = 0;
  // The pointer leads into the attached vector, so a later Plug or Unplug can invalidate it.
  Stick* Find(int32_t id) {
    for (Stick& s : attached)
      if (s.id == id) return &s;
    return nullptr;
  }
};
FakeSticks g_Sticks;

class DInputTest : public PadFixture {
 protected:
  void SetUp() override {
    // The base fixture goes first, so the joystick functions set below are the ones in place when
    // a test starts.
    PadFixture::SetUp();
    // The sticks are global, so they are reset here or those of one test would show up in the
    // next.
    g_Sticks = FakeSticks{};
    FunctionServices& f = g_FunctionServices;
    f.joyList = [] {
      ++g_Sticks.lists;
      std::vector<DInputDeviceInfo> list;
      for (const Stick& s : g_Sticks.attached)
        list.push_back(DInputDeviceInfo{s.id, s.vendor, s.product, "stick " + std::to_string(s.id), "Stick"});
      return list;
    };
    f.joyXInputType = [](uint16_t vendor, uint16_t product) {
      for (const Stick& s : g_Sticks.attached)
        if (s.vendor == vendor && s.product == product && s.xboxType) return true;
      return false;
    };
    f.joyOpen = [](int32_t id, int32_t* axes, int32_t* buttons, int32_t* hats) {
      Stick* s = g_Sticks.Find(id);
      if (!s) return false;
      *axes = s->axes, *buttons = s->buttons, *hats = s->hats;
      g_Sticks.opened.push_back(id);
      return true;
    };
    f.joyClose = [](int32_t id) {
      auto& o = g_Sticks.opened;
      // Only one entry goes per close, so an id opened twice and closed once would still be caught
      // by the check in TearDown.
      o.erase(std::find(o.begin(), o.end(), id));
    };
    f.joyRead = [](int32_t id, DInputState* out) {
      Stick* s = g_Sticks.Find(id);
      // An unplugged stick and an unreadable one fail in the same way, and the output is left
      // untouched.
      if (!s || !s->readable) return false;
      *out = s->state;
      return true;
    };
  }
  void TearDown() override {
    // The base teardown has to come before the check, which expects the sticks to be closed by
    // then.
    PadFixture::TearDown();
    EXPECT_TRUE(g_Sticks.opened.empty()) << "every opened joystick is closed at shutdown";
  }
  // The reference points into a vector that the next Plug may reallocate. Tests that keep it plug
  // in a single stick.
  static Stick& Plug(int32_t id, uint16_t vendor, uint16_t product, int32_t axes, int32_t buttons, int32_t hats) {
    g_Sticks.attached.push_back(Stick{id, vendor, product, axes, buttons, hats});
    g_Dev.changed = true;
    return g_Sticks.attached.back();
  }
  static void Unplug(int32_t id) {
    auto& a = g_Sticks.attached;
    a.erase(std::remove_if(a.begin(), a.end(), [id](const Stick& s) { return s.id == id; }), a.end());
    g_Dev.changed = true;
  }
  // Runs the step's device work and takes the posted connection events.
  void Step() {
    Gamepad_Update();
    // Names taken by earlier steps are dropped, so g_Events then holds just what this drain
    // delivers.
    g_Events.clear();
    DrainEvents();
  }
  // Element 0 stands for slot 4 and the last element for slot 11.
  std::vector<double> Connected() {
    std::vector<double> c;
    for (int slot = 4; slot < 12; ++slot) c.push_back(Real("gamepad_is_connected", {double(slot)}));
    return c;
  }
};

TEST(DInputHatMask, PointOfViewValuesBecomeDirectionBits) {
  struct Case {
    uint32_t value, mask;
  };
  // Values are hundredths of a degree clockwise from up, rounded to the nearest 45 degrees; bits
  // 1, 2, 4 and 8 are up, right, down and left. So 2249 is still up, 2250 is already up and right
  // (3), and 35999 wraps round to up. A low word of 0xFFFF means centred, whatever stands above
  // it.
  const Case cases[] = {
      {0xFFFF, 0},  {0x1FFFF, 0}, {4500, 3},   {35999, 1}, {0, 1},      {2249, 1},  {2250, 3},
      {9000, 2},    {13500, 6},   {18000, 4},  {22500, 12}, {27000, 8}, {31500, 9}, {33749, 9},
  };
  for (const Case& c : cases) EXPECT_EQ(DInput_HatMask(c.value), c.mask) << c.value;
}

TEST_F(DInputTest, ProductGuidsFindTheirMappingAndXInputPadsAreLeftOut) {
  Gamepad_Start();
  uint8_t guid[16];
  // Vendor and product are stored low byte first, so 0x0E8F and 0x0012 open the digits with
  // 8f0e1200. The same 16 bytes are the key that finds a mapping.
  DInput_ProductGuid(0x0E8F, 0x0012, guid);
  char digits[33];
  // Each call writes two digits and a terminator that the next one overwrites, which is why 33
  // characters are enough for 16 bytes.
  for (int i = 0; i < 16; ++i) std::snprintf(digits + 2 * i, 3, "%02x", guid[i]);
  EXPECT_STREQ(digits, "8f0e1200000000000000504944564944");
  ASSERT_NE(GamepadMapping_Find(guid), nullptr);
  EXPECT_EQ(GamepadMapping_Find(guid)->name, "Acme");

  // This pair is recognised through the attached stick's Xbox type. The other pairs expected to be
  // true are not attached, so they must be recognised by their ids alone.
  Plug(1, 0x045E, 0x02EA, 6, 16, 1).xboxType = true;
  struct Case {
    uint16_t vendor, product;
    bool xinput;
  };
  const Case cases[] = {
      {0x045E, 0x028E, true}, {0x045E, 0x02A1, true}, {0x28DE, 0x11FF, true},
      {0x045E, 0x02EA, true},  // attached and of an Xbox type
      {0x0E8F, 0x0012, false},
  };
  for (const Case& c : cases) {
    DInput_ProductGuid(c.vendor, c.product, guid);
    EXPECT_EQ(DInput_IsXInputDevice(guid), c.xinput) << std::hex << c.vendor << ":" << c.product;
  }
}

TEST_F(DInputTest, ObjectsAreRecordedInStateOrderWithinTheLayoutsLimits) {
  CDInputDevice d;
  // The counts asked for exceed the limits and are cut to 8 axes, 128 buttons and 4 hats, 140
  // objects in all. Two of the eight axes are also counted as sliders.
  DInput_RecordObjects(d, 9, 130, 5);
  DInput_SortObjects(d);
  EXPECT_EQ(d.axisCount, 8);
  EXPECT_EQ(d.buttonCount, 128);
  EXPECT_EQ(d.hatCount, 4);
  EXPECT_EQ(d.sliderCount, 2);
  ASSERT_EQ(d.objectCount, 140);
  // After sorting, axes come first at 4-byte steps, then hats from offset 32, then buttons of one
  // byte each from 48, so the last button is at 48 + 127 = 175. Kinds are 1 for an axis, 2 for a
  // hat and 0 for a button.
  const DInputObject expected[] = {{0, 1, 0}, {20, 1, 5}, {24, 1, 6}, {28, 1, 7}, {32, 2, 0}, {44, 2, 3}, {48, 0, 0},
                                   {175, 0, 127}};
  // Positions in the sorted list: axes fill 0..7, hats 8..11 and buttons 12..139.
  const int at[] = {0, 5, 6, 7, 8, 11, 12, 139};
  for (int i = 0; i < 8; ++i) {
    const DInputObject& o = d.objects[at[i]];
    EXPECT_EQ(o.offset, expected[i].offset) << at[i];
    EXPECT_EQ(o.kind, expected[i].kind) << at[i];
    EXPECT_EQ(o.index, expected[i].index) << at[i];
  }
}

TEST_F(DInputTest, WithoutAMappingHatsAddFourButtonsEachAfterTheRawOnes) {
  Stick& s = Plug(7, 0x1234, 0x0001, 3, 5, 2);
  // Raw axes run to 1000 either way, so 1000 reads as 1 and -250 as -0.25.
  s.state.axis[0] = 1000;
  s.state.axis[2] = -250;
  s.state.buttons[4] = 0x80;
  s.state.pov[0] = 9000;   // right
  s.state.pov[1] = 31500;  // up-left
  Gamepad_Start();
  Step();
  EXPECT_EQ(g_Events, (std::vector<std::string>{"gamepad discovered 4"}));
  EXPECT_EQ(Text("gamepad_get_description", {4}), "Stick");
  ASSERT_EQ(Real("gamepad_button_count", {4}), 5 + 8);
  std::vector<double> buttons;
  for (int b = 0; b < 13; ++b) buttons.push_back(Real("gamepad_button_value", {4, double(b)}));
  // Raw buttons fill 0..4. The first hat has 5..8 as up, right, down, left, so right sets 6; the
  // second has 9..12, where up-left sets 9 and 12.
  EXPECT_EQ(buttons, (std::vector<double>{0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 0, 0, 1}));
  EXPECT_EQ(Real("gamepad_axis_count", {4}), 3);
  EXPECT_EQ(Real("gamepad_axis_value", {4, 0}), 1);
  EXPECT_EQ(Real("gamepad_axis_value", {4, kAxisLV}), 0);
  EXPECT_EQ(Real("gamepad_axis_value", {4, 2}), -0.25);
  EXPECT_EQ(Real("gamepad_button_check", {4, kFace1}), 0);  // gp_face1 is raw button 0 here
}

TEST_F(DInputTest, AMappedControllerReadsItsElementsThenTheUnusedRawValues) {
  Stick& s = Plug(3, 0x0E8F, 0x0012, 5, 14, 1);
  Gamepad_Start();
  s.state.buttons[8] = 0x80;   // "back"
  s.state.buttons[13] = 0x80;  // used by no element
  s.state.pov[0] = 18000;      // "dpdown"
  s.state.axis[2] = 500;       // "righty"
  s.state.axis[4] = -1000;     // used by no element
  Step();
  EXPECT_EQ(Text("gamepad_get_description", {4}), "Acme");
  EXPECT_EQ(DInput_Devices()->name, "Acme");
  // The 17 mapped buttons come first and the two raw buttons that no element uses follow as 17 and
  // 18. Raw button 13 is the last of them, so it is read as 18.
  EXPECT_EQ(Real("gamepad_button_count", {4}), 17 + 2);
  EXPECT_EQ(Real("gamepad_button_check", {4, 16}), 1);
  EXPECT_EQ(Real("gamepad_button_check", {4, kSelect}), 0) << "gp_select reads the missing \"guide\"";
  EXPECT_EQ(Real("gamepad_button_check", {4, 13}), 1);
  EXPECT_EQ(Real("gamepad_button_check", {4, 18}), 1);
  // Four mapped axes, then raw axis 4, which no element uses and which therefore keeps a place of
  // its own at index 4.
  EXPECT_EQ(Real("gamepad_axis_count", {4}), 5);
  EXPECT_EQ(Real("gamepad_axis_value", {4, kAxisRV}), 0.5);
  EXPECT_EQ(Real("gamepad_axis_value", {4, 4}), -1);
}

TEST_F(DInputTest, MappingElementsOutsideTheRawArraysReadZero) {
  Gamepad_Start();
  // The mapping is added before the stick is plugged in, so it is already known when Step finds
  // the controller. The digits at the front match vendor 0x1234 and product 0x0002.
  GamepadMapping_AddFromString(
      "34120200000000000000504944564944,Odd Pad,platform:Windows,a:b40,b:b-1,x:a9,guide:b0,dpup:h3.1,leftx:a7,"
      "lefty:b30,rightx:h-2.1,righty:a0,back:a0,");
  // With one axis, one button and one hat, only b0 and a0 are within range. Every other element of
  // the mapping points past an array or has a negative index, and must read 0.
  Stick& s = Plug(5, 0x1234, 0x0002, 1, 1, 1);
  s.state.buttons[0] = 0x80;
  s.state.axis[0] = 1000;
  s.state.pov[0] = 0;
  Step();
  EXPECT_EQ(Text("gamepad_get_description", {4}), "Odd Pad");
  std::vector<double> buttons;
  for (double code : {0., 1., 2., 8., 12., 16.}) buttons.push_back(Real("gamepad_button_value", {4, code}));
  EXPECT_EQ(buttons, (std::vector<double>{0, 0, 0, 1, 0, 1}));  // "back" is the axis as a button: (1 + 1) / 2
  std::vector<double> axes;
  for (double code : {0., 1., 2., 3.}) axes.push_back(Real("gamepad_axis_value", {4, code}));
  EXPECT_EQ(axes, (std::vector<double>{0, 0, 0, 1}));
  // Raw button 0 and raw axis 0 are both used by elements, so nothing is appended to the mapped 17
  // and 4.
  EXPECT_EQ(Real("gamepad_button_count", {4}), 17);
  EXPECT_EQ(Real("gamepad_axis_count", {4}), 4);
}

TEST_F(DInputTest, AFreedPadGoesToTheNextControllerAndXInputPadsStayOut) {
  Plug(1, 0x1234, 0x0001, 2, 4, 0);
  Plug(2, 0x1234, 0x0001, 2, 4, 0);
  Plug(3, 0x045E, 0x028E, 6, 16, 1);  // an XInput pad: slots 0-3 only
  Gamepad_Start();
  Step();
  // The device listed last heads the list and takes the first pad.
  EXPECT_EQ(g_Events, (std::vector<std::string>{"gamepad discovered 4", "gamepad discovered 5"}));
  int devices = 0;
  for (CDInputDevice* d = DInput_Devices(); d; d = d->next) ++devices;
  // The XInput pad is left out of the device list itself, not merely refused a slot.
  EXPECT_EQ(devices, 2);
  EXPECT_EQ(Real("gamepad_is_connected", {4}), 1);

  // Stick 2 was listed after stick 1 and holds slot 4, so that slot is lost while stick 1 stays in
  // slot 5. The next newcomer gets the freed slot 4.
  Unplug(2);
  Step();
  EXPECT_EQ(g_Events, (std::vector<std::string>{"gamepad lost 4"}));
  EXPECT_EQ(Text("gamepad_get_description", {4}), "");
  Plug(4, 0x1234, 0x0001, 2, 4, 0);
  Step();
  EXPECT_EQ(g_Events, (std::vector<std::string>{"gamepad discovered 4"}));
  EXPECT_EQ(Text("gamepad_get_description", {4}), "Stick");
  EXPECT_EQ(Connected(), (std::vector<double>{1, 1, 0, 0, 0, 0, 0, 0}));
}

TEST_F(DInputTest, ANinthControllerWaitsWithoutASlotUntilAPadIsFreed) {
  for (int32_t id = 1; id <= 9; ++id) Plug(id, 0x1234, 0x0001, 1, 1, 0);
  // Plugging in only marks a change; no device exists before Gamepad_Start.
  EXPECT_EQ(DInput_Devices(), nullptr);
  Gamepad_Start();
  Step();
  EXPECT_EQ(Connected(), std::vector<double>(8, 1));
  // Listed first, it is the ninth in the list and found no pad; it is still read.
  CDInputDevice* ninth = DInput_Devices();
  while (ninth->next) ninth = ninth->next;
  EXPECT_EQ(ninth->instanceId, 1);
  EXPECT_EQ(ninth->pad, nullptr);
  g_Sticks.Find(1)->state.buttons[0] = 0x80;
  Step();
  EXPECT_EQ(ninth->state.buttons[0], 0x80);

  // Ids 9 down to 2 hold slots 4 to 11, so stick 5 holds slot 8. The waiting stick 1 takes that
  // slot over in the same step, and its button, held since before, is read there at once.
  Unplug(5);
  Step();
  EXPECT_EQ(g_Events, (std::vector<std::string>{"gamepad lost 8", "gamepad discovered 8"}));
  EXPECT_EQ(Real("gamepad_button_check", {8, 0}), 1);
}

TEST_F(DInputTest, AControllerThatStopsAnsweringIsLostUntilItAnswersAgain) {
  Stick& s = Plug(1, 0x1234, 0x0001, 1, 2, 0);
  Gamepad_Start();
  s.state.buttons[1] = 0x80;
  Step();
  EXPECT_EQ(Real("gamepad_button_check", {4, 1}), 1);
  // The stick stays attached, so the loss shows through the failed read alone. The device keeps
  // its place in the list, but its state is cleared so that no button stays stuck down.
  s.readable = false;
  Step();
  EXPECT_EQ(g_Events, (std::vector<std::string>{"gamepad lost 4"}));
  EXPECT_EQ(DInput_Devices()->state.buttons[1], 0);
  EXPECT_EQ(Real("gamepad_button_value", {4, 1}), 0);
  // Nothing is plugged in again: a read that succeeds is enough to bring the controller back with
  // its description.
  s.readable = true;
  Step();
  EXPECT_EQ(g_Events, (std::vector<std::string>{"gamepad discovered 4"}));
  EXPECT_EQ(Text("gamepad_get_description", {4}), "Stick");
}

TEST_F(DInputTest, NoDirectInputLeavesOnlyTheXInputSlots) {
  g_Dev.noDirectInput = true;
  Plug(1, 0x0E8F, 0x0012, 4, 12, 1);
  Gamepad_Start();
  Step();
  EXPECT_EQ(Real("gamepad_get_device_count", {}), 4);
  // With DirectInput off the joysticks are not even listed, and the slot count is 4 in place of
  // 12.
  EXPECT_EQ(g_Sticks.lists, 0);
  EXPECT_TRUE(g_Sticks.opened.empty());
  EXPECT_TRUE(g_Events.empty());
}

}  // namespace
