// Keyboard and mouse built-ins: key and button tests, the key map, clears, injected keys and waits.
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Platform/Timer.h"
#include "runner/function/Function_Services.h"
#include "runner/function/Input/Function_Gesture.h"
#include "runner/function/World/Function_World.h"
#include "runner/function/World/World_Support.h"

#include <bitset>

using namespace world;

namespace {

// Answers the key and button built-ins by asking host hooks, reached through this one accessor.
// Each hook is tested before its call, so a missing one reads as not pressed or has no effect.
// State tests go through KeyTest and IO_MouseCheckButtonTable, where table 0 is held, 1 pressed
// and 2 released. The clears pump messages first, and the state kept here is the set of injected
// keys and the double-click flag.
const FunctionServices& S() { return g_FunctionServices; }

bool KeyEntry(int32_t table, int32_t key) { return S().keyState && S().keyState(table, key); }

// The four cases of a key test over one table: no key, any key, out of range, one key.
bool KeyTest(int32_t table, int32_t key) {
  // Key 0 asks for no key at all, so a single set entry makes it false; with no key hook every
  // entry reads false and the answer is true.
  if (key == 0) {
    for (int32_t k = 0; k < 256; ++k)
      if (KeyEntry(table, k)) return false;
    return true;
  }
  // Key 1 is the opposite question and stops at the first set entry. As 0 and 1 have these
  // meanings, neither can be tested as a key of its own.
  if (key == 1) {
    for (int32_t k = 0; k < 256; ++k)
      if (KeyEntry(table, k)) return true;
    return false;
  }
  if (key < 0 || key > 255) return false;
  return KeyEntry(table, key);
}

bool ButtonEntry(int32_t table, int32_t button, int32_t device) {
  return S().buttonState && S().buttonState(table, button, device);
}

void Pump() {
  if (S().processMessages) S().processMessages();
}

void Sleep50ms() {
  if (S().sleepMicros) S().sleepMicros(50000);
  else Timing_Sleep(50000);
}

}  // namespace

bool Keyboard_Check(int32_t key) { return KeyTest(0, key); }

double IO_MouseCheckButtonTable(int32_t table, int32_t button, int32_t device) {
  if (button == -1 || button == 0) {
    bool any = ButtonEntry(table, 1, device) || ButtonEntry(table, 2, device) || ButtonEntry(table, 3, device);
    // One comparison serves both questions. With button 2 down, any is true, so -1 gives 1 and 0
    // gives 0; with nothing down the two answers swap.
    return (button == -1) == any ? 1 : 0;
  }
  if (button < 1 || button > 3) return 0;
  return ButtonEntry(table, button, device) ? 1 : 0;
}

namespace {

int32_t Int(RValue* a, int32_t argc, int32_t i) { return Arg_GetInt32(a, argc, i); }

void F_KeyCheck(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) { SetReal(r, Keyboard_Check(Int(a, argc, 0))); }
void F_KeyPressed(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) { SetReal(r, KeyTest(1, Int(a, argc, 0))); }
void F_KeyReleased(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) { SetReal(r, KeyTest(2, Int(a, argc, 0))); }

// The built-ins without a result of their own give undefined, whoever called them.
void F_SetMap(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  RValue_Clear(&r);
  int32_t key = Int(a, argc, 0), value = Int(a, argc, 1);
  if (key >= 0 && key <= 255 && S().setKeyMap) S().setKeyMap(key, value);
}
void F_GetMap(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  int32_t key = Int(a, argc, 0);
  // A key outside the range, or a host without this hook, gives the key itself, which reads as a
  // key mapped to itself.
  SetReal(r, key >= 0 && key <= 255 && S().getKeyMap ? S().getKeyMap(key) : key);
}
void F_UnsetMap(RValue& r, CInstance*, CInstance*, int32_t, RValue*) {
  RValue_Clear(&r);
  if (S().resetKeyMap) S().resetKeyMap();
}

void F_KeyClear(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  RValue_Clear(&r);
  int32_t key = Int(a, argc, 0);
  // Pumps before clearing, so input still waiting is taken in and then wiped; the other way round
  // it could show up right after the clear.
  Pump();
  if (key >= 0 && key <= 255 && S().clearKey) S().clearKey(key);
}

void F_MouseClear(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  RValue_Clear(&r);
  int32_t button = Int(a, argc, 0);
  Pump();
  if (!S().clearButton) return;
  // -1 clears buttons 1 to 3 in turn; 0, which the tests read as no button, clears nothing.
  if (button == -1) {
    for (int32_t b = 1; b <= 3; ++b) S().clearButton(b, 0);
  } else if (button >= 1 && button <= 3) {
    S().clearButton(button, 0);
  }
}

void F_IOClear(RValue& r, CInstance*, CInstance*, int32_t, RValue*) {
  RValue_Clear(&r);
  Pump();
  if (S().clearAll) S().clearAll();
}
void F_IOHandle(RValue& r, CInstance*, CInstance*, int32_t, RValue*) {
  RValue_Clear(&r);
  Pump();
}

void F_WheelUp(RValue& r, CInstance*, CInstance*, int32_t, RValue*) { SetReal(r, S().wheel && S().wheel(true, 0)); }
void F_WheelDown(RValue& r, CInstance*, CInstance*, int32_t, RValue*) { SetReal(r, S().wheel && S().wheel(false, 0)); }

bool s_DoubleClick = false;
void F_DoubleClick(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  RValue_Clear(&r);
  s_DoubleClick = Arg_GetBool(a, argc, 0);
}
// Unlike F_NoDevice, this leaves the result value as the caller passed it in.
void F_Nothing(RValue&, CInstance*, CInstance*, int32_t, RValue*) {}
// The device built-ins this platform lacks: no effect, an undefined result.
void F_NoDevice(RValue& r, CInstance*, CInstance*, int32_t, RValue*) { RValue_Clear(&r); }

void F_NumLockGet(RValue& r, CInstance*, CInstance*, int32_t, RValue*) { SetReal(r, S().numLock && S().numLock()); }
void F_NumLockSet(RValue&, CInstance*, CInstance*, int32_t argc, RValue* a) {
  bool want = Arg_GetBool(a, argc, 0);
  bool now = S().numLock && S().numLock();
  // The hook is called only on a change, so asking for the state that already holds does nothing.
  // A host that can't report the state counts as off.
  if (want != now && S().setNumLock) S().setNumLock(want);
}
// Keys pressed by the game and not yet released by it.
std::bitset<256> s_Injected;
void F_KeyPress(RValue&, CInstance*, CInstance*, int32_t argc, RValue* a) {
  int32_t key = Int(a, argc, 0);
  // Without the hook nothing was pressed, so the key must not enter the set.
  if (!S().injectKey) return;
  S().injectKey(key, true);
  // The press goes out for whatever number was given; the range test is for the bitset, whose set
  // throws on a position past its end.
  if (key >= 0 && key < 256) s_Injected.set(size_t(key));
}
void F_KeyRelease(RValue&, CInstance*, CInstance*, int32_t argc, RValue* a) {
  int32_t key = Int(a, argc, 0);
  if (!S().injectKey) return;
  S().injectKey(key, false);
  if (key >= 0 && key < 256) s_Injected.reset(size_t(key));
}
void F_KeyDirect(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  int32_t key = Int(a, argc, 0);
  SetReal(r, S().keyHeldNow && S().keyHeldNow(key));
}

void F_MouseCheck(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  SetReal(r, IO_MouseCheckButtonTable(0, Int(a, argc, 0), 0));
}
void F_MousePressed(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  SetReal(r, IO_MouseCheckButtonTable(1, Int(a, argc, 0), 0));
}
void F_MouseReleased(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  SetReal(r, IO_MouseCheckButtonTable(2, Int(a, argc, 0), 0));
}

// Waits until the pending state holds a last key (or button); without an input state there is nothing to wait for.
void WaitFor(void (*clear)(), int32_t (*pending)()) {
  if (!clear || !pending) return;
  // Forgets the last key or button first, so one pressed before the wait can't end it.
  clear();
  Pump();
  // Blocks the calling script until the hook gives something other than 0. Messages are pumped on
  // each round, since nothing else in this loop takes in new input.
  while (pending() == 0) {
    Sleep50ms();
    Pump();
  }
}
void F_KeyWait(RValue&, CInstance*, CInstance*, int32_t, RValue*) { WaitFor(S().clearLastKey, S().pendingLastKey); }
void F_MouseWait(RValue&, CInstance*, CInstance*, int32_t, RValue*) {
  WaitFor(S().clearLastButton, S().pendingLastButton);
}

}  // namespace

bool Input_DoubleClickEnabled() { return s_DoubleClick; }

// Lets go of the keys the game pressed and has not released, so the host isn't left with them
// down. The set is emptied at the end, so a second call sends nothing.
void Input_ReleaseInjectedKeys() {
  for (size_t k = 0; k < s_Injected.size(); ++k)
    if (s_Injected.test(k) && S().injectKey) S().injectKey(int32_t(k), false);
  s_Injected.reset();
}

void Function_Input_Init() {
  struct Entry {
    const char* name;
    TRoutine fn;
    int32_t argc;
  };
  // The last column is the argument count given to Function_Add; keep it in step with the indices
  // the handler reads.
  static const Entry kTable[] = {
      {"keyboard_get_numlock", F_NumLockGet, 0},
      {"keyboard_set_numlock", F_NumLockSet, 1},
      {"keyboard_key_press", F_KeyPress, 1},
      {"keyboard_key_release", F_KeyRelease, 1},
      {"keyboard_set_map", F_SetMap, 2},
      {"keyboard_get_map", F_GetMap, 1},
      {"keyboard_unset_map", F_UnsetMap, 0},
      {"keyboard_check", F_KeyCheck, 1},
      {"keyboard_check_pressed", F_KeyPressed, 1},
      {"keyboard_check_released", F_KeyReleased, 1},
      {"keyboard_check_direct", F_KeyDirect, 1},
      {"mouse_check_button", F_MouseCheck, 1},
      {"mouse_check_button_pressed", F_MousePressed, 1},
      {"mouse_check_button_released", F_MouseReleased, 1},
      {"mouse_wheel_up", F_WheelUp, 0},
      {"mouse_wheel_down", F_WheelDown, 0},
      {"keyboard_virtual_show", F_Nothing, 4},
      {"keyboard_virtual_hide", F_Nothing, 0},
      {"keyboard_virtual_status", F_Nothing, 0},
      {"keyboard_virtual_height", F_Nothing, 0},
      {"keyboard_clear", F_KeyClear, 1},
      {"mouse_clear", F_MouseClear, 1},
      {"io_clear", F_IOClear, 0},
      {"io_handle", F_IOHandle, 0},
      {"device_mouse_dbclick_enable", F_DoubleClick, 1},
      {"keyboard_wait", F_KeyWait, 0},
      {"mouse_wait", F_MouseWait, 0},
      {"browser_input_capture", F_NoDevice, 1},
      {"gpio_set", F_NoDevice, 2},
      {"gpio_clear", F_NoDevice, 1},
      {"gpio_get", F_NoDevice, 1},
      {"gpio_set_mode", F_NoDevice, 2},
      {"F_GPIO_Set_Function", F_NoDevice, 2},
  };
  for (const Entry& e : kTable) Function_Add(e.name, e.fn, e.argc, 1);
  Function_Gesture_Init();
}
