// Gamepads, joysticks, mouse and injected keys as the running game's code sees them through the real wiring.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "runner/assets/Async_Events.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Code_Variable.h"
#include "runner/room/Variable_BuiltIn.h"
#include "tests/platform/window/VirtualPad.h"
#include "tests/runner/shell/game/GameFixture.h"

using namespace gametest;
using padtest::VirtualPad;

namespace {

// Adds shorthand for calling built-ins by name from inside a running event, so the tests read
// input the way a game script would. Input is fed and read in the g_React callback while Run()
// steps the game; the results go into locals that are checked after the run ends.
class GameGamepadTest : public GameRunTest {
 protected:
  static RValue Call(CInstance* self, const char* name, std::vector<RValue> args) {
    return CallBuiltin(self, name, std::move(args));
  }
  static double Num(CInstance* self, const char* name, std::vector<double> args) {
    return CallBuiltinReal(self, name, std::move(args));
  }
  // The text is copied out before the value is cleared, because the clear may release it. A value
  // that is not a string yields a marker text, so a comparison fails with a readable message.
  static std::string Str(RValue v) {
    std::string s = v.Kind() == VALUE_STRING && v.str && v.str->text ? v.str->text : "<not a string>";
    RValue_Clear(&v);
    return s;
  }
  // "event_type pad_index" of the system event being handled.
  static std::string SystemEvent(CInstance* self) {
    RValue key;
    RValue::InitString(&key, "event_type");
    std::string type = Str(Call(self, "ds_map_find_value", {RValue_Real(g_AsyncLoadMap), key}));
    RValue::InitString(&key, "pad_index");
    RValue pad = Call(self, "ds_map_find_value", {RValue_Real(g_AsyncLoadMap), key});
    return type + " " + std::to_string(int(pad.real));
  }
  // Call this before Write(), as both users do, so the event is in the game data that gets
  // written. Type 7 with subtype 75 gives the code name zbl_Object_obj_logger_7_75.
  void AddEvent(int type, int subtype) {
    game.objects[0].events.push_back(
        {type, subtype, game.CodeIndex("zbl_Object_obj_logger_" + std::to_string(type) + "_" + std::to_string(subtype))});
  }
};

// Numbers as scripts pass them to the gamepad built-ins; the first test pairs them with SDL's A
// button and left Y axis.
constexpr double kFace1 = 32769, kAxisLV = 32786;

TEST_F(GameGamepadTest, AnXInputPadIsAnnouncedReadAndLost) {
  AddEvent(7, 75);
  Write();
  // The pad is attached before the run starts, yet the game must still announce it: the discovery
  // event is expected in frame 1.
  auto pad = std::make_unique<VirtualPad>(0x045E, 0x028E);
  ASSERT_TRUE(pad->Ok()) << SDL_GetError();
  std::vector<std::string> events;
  std::map<std::string, double> seen;
  std::string description;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001) return;
    // The frame number goes in front of the text, so the final comparison checks when each event
    // came as well as what it said.
    if (e == "Other" && g_CurrentEvent.subtype == 75) events.push_back(std::to_string(g_Frame) + " " + SystemEvent(self));
    if (e != "BeginStep") return;
    if (g_Frame == 1) {
      seen["connected"] = Num(self, "gamepad_is_connected", {0});
      seen["count"] = Num(self, "gamepad_get_device_count", {});
      description = Str(Call(self, "gamepad_get_description", {RValue_Real(0)}));
      // Input changed in frame 1's Begin Step is first read in frame 2. "Pressed" must then be 1
      // in frame 2 only, while the plain check still gives 1 in frame 3.
      pad->Button(SDL_CONTROLLER_BUTTON_A, true);
      pad->Axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);
    }
    if (g_Frame == 2) {
      seen["pressed"] = Num(self, "gamepad_button_check_pressed", {0, kFace1});
      seen["up"] = Num(self, "gamepad_axis_value", {0, kAxisLV});
    }
    if (g_Frame == 3) {
      seen["pressed again"] = Num(self, "gamepad_button_check_pressed", {0, kFace1});
      seen["held"] = Num(self, "gamepad_button_check", {0, kFace1});
      // Detaching in frame 3 shows up in frame 4, both as the lost event and as a failed
      // connection check.
      pad->Detach();
    }
    if (g_Frame == 4) seen["connected after"] = Num(self, "gamepad_is_connected", {0});
  };
  ASSERT_EQ(Run({"-testframes", "5"}), 0);
  EXPECT_EQ(seen["connected"], 1);
  // The count is 12 with one pad attached, so it is not the number of connected pads.
  EXPECT_EQ(seen["count"], 12);
  EXPECT_EQ(description, "Xbox 360 Controller (XInput STANDARD GAMEPAD)");
  EXPECT_EQ(seen["pressed"], 1);
  EXPECT_NEAR(seen["up"], -1, 1e-4);
  EXPECT_EQ(seen["pressed again"], 0);
  EXPECT_EQ(seen["held"], 1);
  EXPECT_EQ(seen["connected after"], 0);
  EXPECT_EQ(events, (std::vector<std::string>{"1 gamepad discovered 0", "4 gamepad lost 0"}));
}

TEST_F(GameGamepadTest, ALegacyJoystickDrivesTheJoystickEvents) {
  AddEvent(6, 16);  // joystick 1 left
  AddEvent(6, 19);  // joystick 1 down
  AddEvent(6, 22);  // joystick 1 button 2
  Write();
  auto stick = std::make_unique<VirtualPad>(0x1234, 0x5678, SDL_JOYSTICK_TYPE_UNKNOWN);
  ASSERT_TRUE(stick->Ok()) << SDL_GetError();
  double direction = -1;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "BeginStep") return;
    if (g_Frame == 1) {
      // Left and button B go in together in frame 1. The down event, subtype 19, is registered too
      // but must not fire for a purely horizontal push.
      stick->Axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
      stick->Button(SDL_CONTROLLER_BUTTON_B, true);
    }
    if (g_Frame == 2) direction = Num(self, "joystick_direction", {1});
    if (g_Frame == 3) stick->Axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
  };
  ASSERT_EQ(Run({"-testframes", "4"}), 0);
  EXPECT_EQ(direction, 100);
  // Expected trace: frame 1 has no joystick event, frames 2 and 3 each raise 16 and 22 because a
  // held input repeats every frame, and frame 4 raises only 22, since the axis was centred in
  // frame 3.
  Lines mouse;
  for (const std::string& e : Of("L100001"))
    if (e.rfind("Mouse:", 0) == 0 || e == "BeginStep") mouse.push_back(e);
  EXPECT_EQ(mouse, (Lines{"BeginStep", "BeginStep", "Mouse:16", "Mouse:22", "BeginStep", "Mouse:16", "Mouse:22",
                         "BeginStep", "Mouse:22"}));
}

TEST_F(GameGamepadTest, MouseButtonsAndWheelReplayFromARecording) {
  std::string file = (dir / "input.rec").string();
  std::map<std::string, double> recorded, replayed;
  // Runs the same checks with or without live input. The recording run must come first, because
  // playback reads the file it writes; with nothing injected, playback can only get its values
  // from that file.
  auto run = [&](bool inject, const char* sw) {
    std::map<std::string, double> seen;
    g_React = nullptr;
    auto react = [&](const std::string& e, CInstance* self) {
      if (self->id != 100001 || e != "BeginStep") return;
      if (g_Frame == 1 && inject) {
        IO_OnMouseDown(2, 4, 4);
        IO_OnWheelUp();
      }
      if (g_Frame == 2) {
        seen["pressed"] = Num(self, "mouse_check_button_pressed", {2});
        // Besides real button numbers, -1 asks for any button and 0 for none, so "none" turns to 1
        // once button 2 is up.
        seen["any"] = Num(self, "mouse_check_button", {-1});
        seen["none"] = Num(self, "mouse_check_button", {0});
        seen["fourth"] = Num(self, "mouse_check_button", {4});
        seen["wheel"] = Num(self, "mouse_wheel_up", {});
        if (inject) IO_OnMouseUp(2, 4, 4);
      }
      if (g_Frame == 3) {
        seen["released"] = Num(self, "mouse_check_button_released", {2});
        seen["none after"] = Num(self, "mouse_check_button", {0});
        seen["wheel after"] = Num(self, "mouse_wheel_up", {});
      }
    };
    g_React = react;
    // An EXPECT is needed here, since a fatal ASSERT cannot be used in a lambda that returns a
    // value.
    EXPECT_EQ(Run({sw, file, "-testframes", "4"}), 0);
    // The callback refers to this lambda's locals, so it is dropped before they go out of scope.
    g_React = nullptr;
    return seen;
  };
  recorded = run(true, "-record");
  replayed = run(false, "-playback");
  const std::map<std::string, double> expected = {{"pressed", 1}, {"any", 1},      {"none", 0},       {"fourth", 0},
                                                  {"wheel", 1},   {"released", 1}, {"none after", 1}, {"wheel after", 0}};
  EXPECT_EQ(recorded, expected);
  EXPECT_EQ(replayed, expected);
}

TEST_F(GameGamepadTest, InjectedKeysAreClearedByIoClearAndLetGoWhenTheRoomEnds) {
  std::map<std::string, double> seen;
  g_React = [&](const std::string& e, CInstance* self) {
    // Matching by object and not by instance id keeps the frame 4 checks independent of which
    // instance runs in the second room.
    if (self->objectIndex != 0 || e != "BeginStep") return;
    if (g_Frame == 1) Num(self, "keyboard_key_press", {88});
    if (g_Frame == 2) {
      seen["held"] = Num(self, "keyboard_check", {88});
      // The clear works at once: the key reads 1 before it and 0 after it within the same event.
      Num(self, "io_clear", {});
      seen["after io_clear"] = Num(self, "keyboard_check", {88});
      // The test never releases this key itself, so the release seen in frame 4 comes from the
      // room change.
      Num(self, "keyboard_key_press", {90});
    }
    if (g_Frame == 3) {
      seen["second held"] = Num(self, "keyboard_check", {90});
      Num(self, "room_goto", {1});
    }
    if (g_Frame == 4) {
      seen["released in the new room"] = Num(self, "keyboard_check_released", {90});
      seen["held in the new room"] = Num(self, "keyboard_check", {90});
    }
  };
  ASSERT_EQ(Run({"-testframes", "5"}), 0);
  const std::map<std::string, double> expected = {{"held", 1},
                                                  {"after io_clear", 0},
                                                  {"second held", 1},
                                                  {"released in the new room", 1},
                                                  {"held in the new room", 0}};
  EXPECT_EQ(seen, expected);
}

}  // namespace
