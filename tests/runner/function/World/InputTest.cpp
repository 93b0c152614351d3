// Keyboard and mouse built-ins over a fake input state: key tests, the key map, clears, injected keys, waits.
#include <cstring>

#include "WorldFixture.h"
#include "runner/function/Function_Services.h"

using namespace roomtest;
using namespace worldtest;

namespace {

// The first index of keys and buttons is the table: 0 held, 1 pressed, 2 released. Buttons are
// numbered from 1 in calls and from 0 in the array. The log keeps the order of calls across
// services, which the counters can't show.
struct FakeInput {
  uint8_t keys[3][256];
  uint8_t buttons[3][3];
  int32_t map[256];
  bool wheelUp = false;
  int pumps = 0, clears = 0;
  std::vector<std::string> log;
  int32_t pendingKey = 0;
  int sleeps = 0;
};
// Global because the service lambdas capture nothing and can reach the state only this way.
FakeInput g_In;

class InputTest : public WorldFixture {
 protected:
  void SetUp() override {
    WorldFixture::SetUp();
    g_In = FakeInput{};
    std::memset(g_In.keys, 0, sizeof g_In.keys);
    std::memset(g_In.buttons, 0, sizeof g_In.buttons);
    // The identity map: each key stands for itself until a test changes it.
    for (int k = 0; k < 256; ++k) g_In.map[k] = k;
    FunctionServices& s = g_FunctionServices;
    // The fake checks no ranges, so a caller must pass a table from 0 to 2 and a key from 0 to
    // 255.
    s.keyState = [](int32_t t, int32_t k) { return g_In.keys[t][k] != 0; };
    // Clears the key in the held, pressed and released tables together.
    s.clearKey = [](int32_t k) {
      for (auto& t : g_In.keys) t[k] = 0;
      g_In.log.push_back("clearKey " + std::to_string(k));
    };
    // Only device 0 has buttons. The button must be 1 to 3, so the special numbers -1 and 0 have
    // to be dealt with before this is called.
    s.buttonState = [](int32_t t, int32_t b, int32_t d) { return d == 0 && g_In.buttons[t][b - 1] != 0; };
    s.clearButton = [](int32_t b, int32_t d) {
      for (auto& t : g_In.buttons) t[b - 1] = 0;
      g_In.log.push_back("clearButton " + std::to_string(b) + "," + std::to_string(d));
    };
    s.wheel = [](bool up, int32_t d) { return up && d == 0 && g_In.wheelUp; };
    s.clearAll = [] { ++g_In.clears; };
    s.processMessages = [] {
      ++g_In.pumps;
      g_In.log.push_back("pump");
    };
    s.getKeyMap = [](int32_t k) { return g_In.map[k]; };
    s.setKeyMap = [](int32_t k, int32_t v) { g_In.map[k] = v; };
    s.resetKeyMap = [] {
      for (int k = 0; k < 256; ++k) g_In.map[k] = k;
    };
    s.injectKey = [](int32_t k, bool down) { g_In.log.push_back((down ? "down " : "up ") + std::to_string(k)); };
    s.clearLastKey = [] { g_In.log.push_back("clearLastKey"); };
    // Key 65 turns up once messages have been pumped three times, which is what ends
    // keyboard_wait.
    s.pendingLastKey = [] { return g_In.pumps >= 3 ? 65 : 0; };
    // Counts the sleep and returns at once, so waits cost no time.
    s.sleepMicros = [](int64_t) { ++g_In.sleeps; };
  }
  void TearDown() override {
    // Takes the fake services out again so that later tests don't run against this state.
    g_FunctionServices = FunctionServices{};
    WorldFixture::TearDown();
  }
};

TEST_F(InputTest, KeyTestsOverTheThreeTables) {
  // Key 1 stands for any key and key 0 for no key, so key 0 answers 1 on an empty table and 0 once
  // key 65 is in it. Keys outside 0..255 answer 0.
  struct Case {
    const char* name;
    double key;
    double idle, held;  // with nothing in the table, and with key 65 in it
  } cases[] = {
      {"keyboard_check", 0, 1, 0},          {"keyboard_check", 1, 0, 1},   {"keyboard_check", 65, 0, 1},
      {"keyboard_check", 66, 0, 0},         {"keyboard_check", 256, 0, 0}, {"keyboard_check", -5, 0, 0},
      {"keyboard_check_pressed", 65, 0, 1}, {"keyboard_check_pressed", 300, 0, 0},
      {"keyboard_check_released", 1, 0, 1}, {"keyboard_check_released", 0, 1, 0},
  };
  for (auto& c : cases) {
    // The plain name is compared whole, because it is also the beginning of the other two names.
    int table = std::strcmp(c.name, "keyboard_check") == 0 ? 0 : (std::strstr(c.name, "pressed") ? 1 : 2);
    g_In.keys[table][65] = 0;
    EXPECT_EQ(Num(c.name, {R(c.key)}), c.idle) << c.name << " " << c.key;
    g_In.keys[table][65] = 1;
    EXPECT_EQ(Num(c.name, {R(c.key)}), c.held) << c.name << " " << c.key;
    g_In.keys[table][65] = 0;
  }
  // Another key than 65, to show that any key and no key look over the table and not at one entry.
  g_In.keys[0][200] = 1;
  EXPECT_TRUE(Keyboard_Check(1));
  EXPECT_FALSE(Keyboard_Check(0));
}

TEST_F(InputTest, TheKeyMapTranslatesNothing) {
  EXPECT_EQ(Num("keyboard_get_map", {R(300)}), 300);
  Call("keyboard_set_map", {R(65), R(37)});
  // The map has 256 entries. Reading past it gives the key back unchanged, and writing past it
  // does nothing.
  Call("keyboard_set_map", {R(300), R(37)});  // ignored
  EXPECT_EQ(Num("keyboard_get_map", {R(65)}), 37);
  g_In.keys[0][65] = 1;
  // Key 65 is mapped to 37, yet the test still reads the table at 65 and finds nothing at 37.
  EXPECT_EQ(Num("keyboard_check", {R(65)}), 1);
  EXPECT_EQ(Num("keyboard_check", {R(37)}), 0);
  Call("keyboard_unset_map", {});
  EXPECT_EQ(Num("keyboard_get_map", {R(65)}), 65);
}

TEST_F(InputTest, ClearsPumpMessagesFirst) {
  // Each of the six calls pumps once, even when its key or button is out of range and nothing is
  // cleared. Button -1 pumps once and then clears 1, 2 and 3.
  Call("keyboard_clear", {R(65)});
  Call("keyboard_clear", {R(999)});
  Call("mouse_clear", {R(-1)});
  Call("mouse_clear", {R(0)});
  Call("mouse_clear", {R(4)});
  Call("mouse_clear", {R(2)});
  EXPECT_EQ(g_In.log, (std::vector<std::string>{"pump", "clearKey 65", "pump", "pump", "clearButton 1,0",
                                                "clearButton 2,0", "clearButton 3,0", "pump", "pump", "pump",
                                                "clearButton 2,0"}));
  Call("io_clear", {});
  Call("io_handle", {});
  EXPECT_EQ(g_In.clears, 1);
  // Six pumps from the clears above and two more from io_clear and io_handle.
  EXPECT_EQ(g_In.pumps, 8);
}

TEST_F(InputTest, MouseButtonsAndWheel) {
  struct Case {
    const char* name;
    int table;
    double button, idle, held;  // idle: nothing held; held: the right button in the table
  } cases[] = {
      {"mouse_check_button", 0, -1, 0, 1},         {"mouse_check_button", 0, 0, 1, 0},
      {"mouse_check_button", 0, 2, 0, 1},          {"mouse_check_button", 0, 1, 0, 0},
      {"mouse_check_button", 0, 4, 0, 0},          {"mouse_check_button_pressed", 1, 2, 0, 1},
      {"mouse_check_button_released", 2, -1, 0, 1},
  };
  for (auto& c : cases) {
    EXPECT_EQ(Num(c.name, {R(c.button)}), c.idle) << c.name << " " << c.button;
    // Index 1 is button 2, the right one.
    g_In.buttons[c.table][1] = 1;
    EXPECT_EQ(Num(c.name, {R(c.button)}), c.held) << c.name << " " << c.button;
    g_In.buttons[c.table][1] = 0;
  }
  EXPECT_EQ(Num("mouse_wheel_up", {}), 0);
  g_In.wheelUp = true;
  EXPECT_EQ(Num("mouse_wheel_up", {}), 1);
  // The wheel is still turned up here, so this shows that the direction is passed on.
  EXPECT_EQ(Num("mouse_wheel_down", {}), 0);
}

TEST_F(InputTest, InjectedKeysReachTheGamesOwnState) {
  Call("keyboard_key_press", {R(90)});
  Call("keyboard_key_release", {R(90)});
  EXPECT_EQ(g_In.log, (std::vector<std::string>{"down 90", "up 90"}));
}

TEST_F(InputTest, KeysTheGameStillHoldsAreLetGoWhenItsRoomEnds) {
  Call("keyboard_key_press", {R(88)});
  Call("keyboard_key_press", {R(17)});
  // Not a valid key, so it must not be remembered as held: the release below logs no "up 400".
  Call("keyboard_key_press", {R(400)});
  Call("keyboard_key_release", {R(88)});
  // Drops the press and release entries so the log shows only what the room's end lets go: 17,
  // since 88 was released already.
  g_In.log.clear();
  Input_ReleaseInjectedKeys();
  EXPECT_EQ(g_In.log, (std::vector<std::string>{"up 17"}));
  // The first call emptied the list of held keys, so the second releases nothing.
  Input_ReleaseInjectedKeys();
  EXPECT_EQ(g_In.log.size(), 1u);
}

TEST_F(InputTest, KeyboardWaitPumpsUntilAKeyIsPending) {
  Call("keyboard_wait", {});
  // The last key is forgotten before waiting, or a key pressed earlier would end the wait at once.
  EXPECT_EQ(g_In.log.front(), "clearLastKey");
  EXPECT_EQ(g_In.pumps, 3);
  // One sleep between pumps: pump, sleep, pump, sleep, pump, and then the key is there.
  EXPECT_EQ(g_In.sleeps, 2);
  Call("mouse_wait", {});  // no button state given: returns at once
  EXPECT_EQ(g_In.pumps, 3);
}

TEST_F(InputTest, DeviceNoOpsLeaveTheResultUndefined) {
  for (const char* name : {"gpio_get", "browser_input_capture", "keyboard_virtual_status"}) {
    std::vector<RValue> args;
    // keyboard_virtual_status is called without arguments, the others with one.
    if (std::strcmp(name, "keyboard_virtual_status") != 0) args.push_back(R(1));
    EXPECT_EQ(Call(name, args).Kind(), uint32_t(VALUE_UNDEFINED)) << name;
  }
  Call("device_mouse_dbclick_enable", {R(1)});
  EXPECT_TRUE(Input_DoubleClickEnabled());
  Call("device_mouse_dbclick_enable", {R(0)});
  EXPECT_FALSE(Input_DoubleClickEnabled());
}

}  // namespace
