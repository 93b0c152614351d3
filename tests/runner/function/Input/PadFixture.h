// Fixture of the gamepad and joystick tests: a fake pad layer and joysticks, captured consoles, errors and events.
#pragma once

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "runner/assets/Async_Events.h"
#include "runner/assets/Runner_Form.h"
#include "runner/core/Code/Code_GameData.h"
#include "runner/core/Code/Console.h"
#include "runner/function/Function_Data_Structures.h"
#include "runner/function/Function_Services.h"
#include "runner/function/Input/Function_Gamepad.h"
#include "runner/function/Input/Gamepad_Devices.h"
#include "tests/runner/function/BuiltinCalls.h"
#include "tests/runner/core/Code/ConsoleCapture.h"

namespace padtest {

// What the fake services answer and what they recorded. A test sets the fields before calling a
// built-in and reads starts, stops and vibration afterwards. By default the start succeeds, the
// window is active and nothing is plugged in.
struct FakeDevices {
  bool startOk = true;
  int starts = 0, stops = 0;
  bool present[4] = {};
  PadInput input[4] = {};
  int32_t subType[4] = {1, 1, 1, 1};
  uint16_t vibration[4][2] = {};
  // Works as a one-time signal: padRefresh reports it and clears it.
  bool changed = false;
  bool active = true;
  bool noDirectInput = false;
  bool joystick[3] = {};
  JoystickInfo info[3] = {};
  JoystickState state[3] = {};
};
// Being inline, this is one object shared by the test files that include the header. The service
// functions capture nothing and reach their data through it.
inline FakeDevices g_Dev;

// A console keeping its lines.
struct LogConsole : consoletest::ConsoleCapture {
  bool Has(const std::string& text) const {
    for (const std::string& l : lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  // Counts lines, not occurrences: a line holding the text twice adds 1.
  int Count(const std::string& text) const {
    int n = 0;
    for (const std::string& l : lines) n += l.find(text) != std::string::npos;
    return n;
  }
};
inline LogConsole g_ErrorLog, g_ReleaseLog;
inline std::vector<std::string> g_Errors;
// Events taken by the asynchronous stage: "subtype event_type pad_index".
inline std::vector<std::string> g_Events;

// Puts fakes in place of the pad layer, the consoles, the error display and the destroyer of event
// maps, then takes them out again. Built-ins called by a test read g_Dev through the services, and
// their output lands in the logs and lists above, which are emptied for each test.
class PadFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool registered = false;
    if (!registered) {
      // The ds_map built-ins are needed as well, because TakeEvent reads the event maps through
      // them.
      Function_Data_Structures_Init();
      Function_Gamepad_Register();
      registered = true;
    }
    g_Dev = FakeDevices{};
    g_ErrorLog.lines.clear();
    g_ReleaseLog.lines.clear();
    g_Errors.clear();
    g_Events.clear();
    // The previous consoles are kept so that TearDown can put them back for tests that do not use
    // this fixture.
    savedError = g_ErrorConsole;
    savedRelease = g_ReleaseConsole;
    g_ErrorConsole = &g_ErrorLog;
    g_ReleaseConsole = &g_ReleaseLog;
    g_CoreServices.showError = [](const char* text, bool) { g_Errors.push_back(text); };
    // Sets each bit, so no feature counts as switched off by the game header.
    g_Header.featureFlags = ~0ull;
    FunctionServices& s = g_FunctionServices;
    s.padStart = [] {
      ++g_Dev.starts;
      return g_Dev.startOk;
    };
    s.padStop = [] { ++g_Dev.stops; };
    // Reports a change once: after a test sets changed, the first refresh returns true and the
    // next one false.
    s.padRefresh = [] {
      bool c = g_Dev.changed;
      g_Dev.changed = false;
      return c;
    };
    // For an absent pad, out is left as it was and the result is false. The user indexes arrays of
    // four, so it must be 0 to 3.
    s.padRead = [](int32_t user, PadInput* out) {
      if (!g_Dev.present[user]) return false;
      *out = g_Dev.input[user];
      return true;
    };
    s.padSubType = [](int32_t user) { return g_Dev.subType[user]; };
    s.padVibrate = [](int32_t user, uint16_t l, uint16_t r) {
      g_Dev.vibration[user][0] = l;
      g_Dev.vibration[user][1] = r;
    };
    s.padWindowActive = [] { return g_Dev.active; };
    s.noDirectInput = [] { return g_Dev.noDirectInput; };
    // Works like padRead, but the index must be 0 to 2; the joystick tests use entries 1 and 2.
    s.joystickInfo = [](int32_t which, JoystickInfo* out) {
      if (!g_Dev.joystick[which]) return false;
      *out = g_Dev.info[which];
      return true;
    };
    s.joystickState = [](int32_t which, JoystickState* out) {
      if (!g_Dev.joystick[which]) return false;
      *out = g_Dev.state[which];
      return true;
    };
    // With the hook in place, events still queued from before are drained and then dropped, so
    // that g_Events holds just those of this test.
    g_AssetServices.async.destroyMap = TakeEvent;
    DrainEvents();
    g_Events.clear();
  }
  void TearDown() override {
    // Shutting down comes first, while the fakes and the capturing consoles are still there. The
    // queue is then drained before the services are reset, so that leftover events still reach
    // TakeEvent.
    Gamepad_Shutdown();
    DrainEvents();
    g_FunctionServices = FunctionServices{};
    g_AssetServices.async = AsyncServices{};
    g_CoreServices.showError = nullptr;
    g_ErrorConsole = savedError;
    g_ReleaseConsole = savedRelease;
    calls.Release();
  }
  // Runs the asynchronous stage; the events it takes land in g_Events.
  static void DrainEvents() { ProcessAsyncEvents(); }
  // Takes the place of the function that destroys an event's map, so it reads the map first and
  // must then destroy it itself. It is static and has no fixture object, hence its own
  // BuiltinCalls.
  static void TakeEvent(int32_t map) {
    BuiltinCalls c;
    RValue type = c.Call("ds_map_find_value", {RValue_Real(map), c.Str("event_type")});
    RValue pad = c.Call("ds_map_find_value", {RValue_Real(map), c.Str("pad_index")});
    // The index is made an int first, because to_string of a double would give 2.000000 and not 2.
    g_Events.push_back(BuiltinCalls::Text(type) + " " + std::to_string(int(pad.real)));
    DsMap_Destroy(map);
  }
  // A built-in with a device and numeric arguments.
  double Real(const char* name, std::vector<double> args) {
    std::vector<RValue> values;
    for (double d : args) values.push_back(RValue_Real(d));
    return calls.Real(name, values);
  }
  std::string Text(const char* name, std::vector<double> args) {
    std::vector<RValue> values;
    for (double d : args) values.push_back(RValue_Real(d));
    return BuiltinCalls::Text(calls.Call(name, values));
  }
  BuiltinCalls calls;
  tagIConsole* savedError = nullptr;
  tagIConsole* savedRelease = nullptr;
};

}  // namespace padtest
