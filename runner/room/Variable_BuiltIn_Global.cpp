// Built-in variables of the game: arguments, room, backgrounds, views, input, score display, identity, clock and errors.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/sys/Clock.h"
#include "runner/assets/Background_Main.h"
#include "runner/assets/Event_Dispatch.h"
#include "runner/assets/Object_Main.h"
#include "runner/assets/Runner_Form.h"
#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Helpers.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/Console.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/Random.h"
#include "runner/core/Code/Run_Room.h"
#include "runner/core/Code/Value_Convert.h"
#include "runner/core/Platform/Timer.h"
#include "runner/assets/Room_Data.h"
#include "runner/assets/Room_Table.h"
#include "runner/room/Variable_BuiltIn.h"

namespace {

// Builds the game-wide part of the built-in variable table, where a name is paired with a getter
// that fills an RValue and, if it can be written, a setter that converts the incoming RValue. The
// values come from the running room, the runner state, the game header, the current event and the
// argument globals, or from optional service hooks with a fallback for an unset hook. Accessors
// made with the room macros return false while no room is running, which leaves the output
// untouched. Indexed backgrounds and views share one rule for bad indexes, and view geometry
// writes also mark the cull area stale.
bool Num(RValue* out, double d) {
  *out = RValue_Real(d);
  return true;
}
// A null text becomes an empty string, so a getter can pass on a pointer that may be null.
bool Text(RValue* out, const char* text) {
  RValue::InitString(out, text ? text : "");
  return true;
}
// A caption: a string of its own copy of the stored text.
bool Caption(RValue* out, const RefString* s) {
  // A caption that was never set reads as an empty string, not as undefined.
  if (!s) return Text(out, "");
  *out = RValue_Undefined();
  // The output was made undefined just before, so the copy is written over a value that holds no
  // string.
  RValue_SetStringCopy(out, s);
  return true;
}
// Takes a string value's text, shared; other kinds give an empty text.
void TakeShared(RefString** slot, const RValue* v) {
  // A string value with a null str also ends up here as null and gets the empty text.
  RefString* s = v->Kind() == VALUE_STRING ? v->str : nullptr;
  // The new reference is taken before the old one is released below. If the slot already holds
  // this same string with a count of 1, it goes to 2 and back to 1; releasing first could free the
  // text that is about to be stored.
  if (s) ++s->refCount;
  else s = RefString::New("");
  RefString_ReleasePtr(*slot);
  *slot = s;
}

// The value is rounded before the comparison, so 0.5 goes to 0 and is false, 0.6 goes to 1 and is
// true, and negative numbers are false.
bool FlagOf(double d) { return BuiltinValue_Round(d) > 0.5; }
// An index outside 0 to count - 1 selects slot 0 instead of failing: Slot(9, 8) and Slot(-1, 8)
// both give 0.
int32_t Slot(int32_t index, int32_t count) { return index >= 0 && index < count ? index : 0; }
CRoom* Room() { return g_CurrentRoom; }
// Needs a running room, because Room() is dereferenced here without a test. RGET and RSET make
// that test before their expression runs; any other caller must do so itself.
RoomBackground& Back(int32_t i) { return *Room()->backgrounds[Slot(i, 8)]; }
RoomView& View(int32_t i) { return *Room()->views[Slot(i, 8)]; }
// Called after a change of view geometry, so that a cull area worked out from the old values is
// not used again. Without the hook it does nothing.
void CullStale() {
  if (g_RoomModuleServices.builtins.invalidateCullArea) g_RoomModuleServices.builtins.invalidateCullArea();
}
// The hook, when set, replaces the direct dispatch; the event is not sent through both.
void PerformAll(int32_t type, int32_t subtype) {
  if (g_RoomModuleServices.builtins.performEventAll) g_RoomModuleServices.builtins.performEventAll(type, subtype);
  else PerformEventAll(type, subtype);
}
// Only passes on or stores a request. Without a hook the code waits in pendingRoomChange and
// g_CurrentRoomIndex keeps its value, so reading room straight after writing it still gives the
// room being run.
void SetRoomChange(int32_t code) {
  if (g_RoomModuleServices.builtins.setRoomChange) g_RoomModuleServices.builtins.setRoomChange(code);
  else g_BuiltinState.pendingRoomChange = code;
}

// Getters and setters of values with no instance; room ones do nothing without a running room.
#define GGET(...) [](CInstance*, int32_t i, RValue* o) -> bool { (void)i; return Num(o, double(__VA_ARGS__)); }
// The body sees the converted value as d and the array index as i. It may hold several statements
// split by semicolons, or none at all, which is why d and i are cast to void.
#define GSET(...)                                   \
  [](CInstance*, int32_t i, RValue* v) -> bool {    \
    (void)i;                                        \
    double d = BuiltinValue_Real(v);                \
    (void)d;                                        \
    __VA_ARGS__;                                    \
    return true;                                    \
  }
// The room test comes before the expression, so the expression may use Room(), Back(i) and View(i)
// freely.
#define RGET(...)                                                   \
  [](CInstance*, int32_t i, RValue* o) -> bool {                    \
    (void)i;                                                        \
    if (!Room()) return false;                                      \
    return Num(o, double(__VA_ARGS__));                             \
  }
// As RGET for writes: with no room the value is not even converted, and false is returned.
#define RSET(...)                                   \
  [](CInstance*, int32_t i, RValue* v) -> bool {    \
    (void)i;                                        \
    if (!Room()) return false;                      \
    double d = BuiltinValue_Real(v);                \
    (void)d;                                        \
    __VA_ARGS__;                                    \
    return true;                                    \
  }

// ---------------------------------------------------------------- arguments

bool ArgumentGet(CInstance*, int32_t i, RValue* o) {
  // Cleared first, so that the error path below leaves an empty value and not the caller's old
  // contents.
  RValue_Clear(o);
  // The limit is the number of arguments really passed, not 16: with two arguments, index 2 is
  // already an error.
  if (i < 0 || i >= g_CurrentArgumentCount || !g_CurrentArguments) {
    ShowRuntimeError("illegal access of argument, argument is not provided to script");
    return true;
  }
  // The caller gets its own RValue; the argument slot is left as it was.
  RValue::CopyConstruct(o, g_CurrentArguments[i]);
  return true;
}

// Arguments past the count have no storage in the caller's array; such writes are dropped.
bool ArgumentSet(CInstance*, int32_t i, RValue* v) {
  // Unlike the getter, a bad index raises no error here: anything outside 0 to 15 is taken as
  // argument 0.
  int32_t n = Slot(i, 16);
  if (n < g_CurrentArgumentCount && g_CurrentArguments) g_CurrentArguments[n].CopyFrom(*v);
  return true;
}

// One copy of this getter exists per argument number N. The index i is not the argument number but
// an element of the array held in that argument, so argument2[3] reads element 3 of the third
// argument.
template <int N>
bool ArgumentNGet(CInstance*, int32_t i, RValue* o) {
  RValue_Clear(o);
  // A missing argument reads as the cleared value without an error, unlike the same read through
  // argument[N].
  if (g_CurrentArgumentCount <= N || !g_CurrentArguments) return true;
  return RValue_ArrayGet(o, &g_CurrentArguments[N], i);
}

// Writes element i of the value in argument N, in place in the current argument array. When
// argument N was not passed, the write is dropped and still counts as handled.
template <int N>
bool ArgumentNSet(CInstance*, int32_t i, RValue* v) {
  if (N < g_CurrentArgumentCount && g_CurrentArguments) RValue_ArraySet(&g_CurrentArguments[N], v, i);
  return true;
}

// The comma fold runs once per number in ascending order, first formatting the name and then
// registering the accessor pair made for that number.
template <int... N>
void AddArguments(std::integer_sequence<int, N...>) {
  // One buffer serves all the names and is overwritten on each round, so this relies on the table
  // keeping its own copy of the name. The longest, "argument15", takes 11 bytes with its
  // terminator.
  char name[16];
  ((std::snprintf(name, sizeof name, "argument%d", N), Variable_BuiltIn_Add(name, ArgumentNGet<N>, ArgumentNSet<N>)),
   ...);
}

// ---------------------------------------------------------------- room

bool RoomSet(CInstance*, int32_t, RValue* v) {
  // Halves go to the even neighbour: 2.5 asks for room 2 and 3.5 for room 4.
  int32_t room = BuiltinValue_Round(BuiltinValue_Real(v));
  if (!Room_Exists(room)) {
    // After the message a change is still requested, with the code -400 in place of a room index,
    // and the write counts as handled.
    ShowRuntimeError("Unexisting room number: %d", room);
    SetRoomChange(-400);
    return true;
  }
  SetRoomChange(room);
  // An accepted change of room also puts the transition kind back to 0.
  g_RunnerState.transitionKind = 0;
  return true;
}

// Whatever is assigned, the kind is 0 again on return; the given value is held only while the
// console message is written.
bool TransitionKindSet(CInstance*, int32_t, RValue* v) {
  g_RunnerState.transitionKind = BuiltinValue_Round(BuiltinValue_Real(v));
  if (g_DebugConsole)
    g_DebugConsole->Output("BUG: Room transitions don't function well - setting to 0 - look at Variable_BuiltIn "
                           "SV_TransitionKind() .\n");
  g_RunnerState.transitionKind = 0;
  return true;
}

bool RoomCaptionGet(CInstance*, int32_t, RValue* o) {
  if (!Room()) return false;
  return Text(o, Room()->caption.c_str());
}

// A string turns the room's caption on, even an empty string. Any other kind of value turns it off
// and clears the text.
bool RoomCaptionSet(CInstance*, int32_t, RValue* v) {
  if (!Room()) return false;
  bool isText = v->Kind() == VALUE_STRING && v->str;
  Room()->hasCaption = isText;
  Room()->caption = isText ? v->str->text : "";
  return true;
}

// The version-2 runtime keeps the speed in the game's timing source, not in the room.
double RoomSpeed() { return g_Header.version2 ? g_TimingSource.GetFPS() : double(Room()->speed); }

bool RoomSpeedSet(CInstance*, int32_t, RValue* v) {
  if (!Room()) return false;
  double d = BuiltinValue_Real(v);
  // The test uses the rounded speed, so 0.5 rounds to 0 and is refused. The refusal returns false,
  // where RoomSet returns true after its error.
  if (BuiltinValue_Round(d) < 1) {
    ShowRuntimeError("Trying to set the room speed to a value <= 0.");
    return false;
  }
  if (g_Header.version2) {
    // The rate is handed over unrounded, so a fractional speed such as 29.97 keeps its fraction
    // here.
    g_TimingSource.SetFixedRate(d);
  } else {
    // The room's own speed is a whole number, cut toward zero: 59.9 is stored as 59.
    Room()->speed = int32_t(Real_TruncateToInt64(d));
  }
  return true;
}

// Gives the size of the background asset that the slot shows, without the slot's xscale or yscale.
// A slot whose index has no asset gives 0.
double BackgroundSize(int32_t slot, bool height) {
  CBackground* b = Background_Data(Back(slot).index);
  if (!b) return 0;
  return height ? b->GetHeight() : b->GetWidth();
}

// ---------------------------------------------------------------- input, display, identity

int32_t InputGet(InputValue which) { return g_RoomModuleServices.builtins.inputGet ? g_RoomModuleServices.builtins.inputGet(which) : 0; }
// The number is rounded for the hook; with no hook the write is lost without an error.
void InputSet(InputValue which, double d) {
  if (g_RoomModuleServices.builtins.inputSet) g_RoomModuleServices.builtins.inputSet(which, BuiltinValue_Round(d));
}

// Turns the last character's code point into UTF-8 text. Code 0, which is also the answer when no
// input hook is set, gives an empty string.
bool LastCharGet(CInstance*, int32_t, RValue* o) {
  uint32_t c = uint32_t(InputGet(InputValue::LastChar));
  // Five bytes hold the longest form, four bytes, and leave a zero after it to end the text.
  char s[5] = {0, 0, 0, 0, 0};
  if (c < 0x80) {
    s[0] = char(c);
  } else if (c < 0x800) {
    // Two bytes, 5 and 6 bits: 0xE9 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
    s[0] = char(0xC0 | (c >> 6));
    s[1] = char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // Three bytes, 4, 6 and 6 bits: 0x20AC gives 0xE2, 0x82, 0xAC.
    s[0] = char(0xE0 | (c >> 12));
    s[1] = char(0x80 | ((c >> 6) & 0x3F));
    s[2] = char(0x80 | (c & 0x3F));
  } else {
    // Four bytes, 3, 6, 6 and 6 bits: 0x1F600 gives 0xF0, 0x9F, 0x98, 0x80.
    s[0] = char(0xF0 | (c >> 18));
    s[1] = char(0x80 | ((c >> 12) & 0x3F));
    s[2] = char(0x80 | ((c >> 6) & 0x3F));
    s[3] = char(0x80 | (c & 0x3F));
  }
  return Text(o, s);
}

// Takes the first byte of the string as a number from 1 to 255; the uint8_t cast keeps bytes above
// 0x7F from turning negative. An empty string or another kind of value leaves the last character
// as it was.
bool LastCharSet(CInstance*, int32_t, RValue* v) {
  if (v->Kind() == VALUE_STRING && v->str && v->str->text && v->str->text[0] && g_RoomModuleServices.builtins.inputSet)
    g_RoomModuleServices.builtins.inputSet(InputValue::LastChar, uint8_t(v->str->text[0]));
  return true;
}

bool KeyboardStringGet(CInstance*, int32_t, RValue* o) {
  // The text is read inside the same full expression as the hook call, so a string returned by
  // value is still alive while Text uses it.
  return Text(o, g_RoomModuleServices.builtins.typedText ? g_RoomModuleServices.builtins.typedText().c_str() : "");
}

bool KeyboardStringSet(CInstance*, int32_t, RValue* v) {
  // A value that is not a string clears the typed text instead of being refused.
  const char* text = v->Kind() == VALUE_STRING && v->str && v->str->text ? v->str->text : "";
  if (g_RoomModuleServices.builtins.setTypedText) g_RoomModuleServices.builtins.setTypedText(text);
  return true;
}

bool ErrorLastGet(CInstance*, int32_t, RValue* o) {
  return Text(o, g_RoomModuleServices.builtins.errorLast ? g_RoomModuleServices.builtins.errorLast().c_str() : "");
}

// Takes a string value's text; other kinds give an empty text.
bool ErrorLastSet(CInstance*, int32_t, RValue* v) {
  const char* text = v->Kind() == VALUE_STRING && v->str && v->str->text ? v->str->text : "";
  if (g_RoomModuleServices.builtins.setErrorLast) g_RoomModuleServices.builtins.setErrorLast(text);
  return true;
}

// Reads a numeric hook of whatever return type as a double and gives 0 when the hook is not set,
// so the table entries need no null test of their own.
template <class T>
double HookValue(T (*fn)()) {
  return fn ? double(fn()) : 0.0;
}

// The event is sent only when the count crosses from at least 1 to below 1: going from 1 to 0
// sends it, going from 0 to -1 does not. The new count is stored first, so the event's code reads
// the new value.
bool LivesSet(CInstance*, int32_t, RValue* v) {
  double old = g_RunnerState.lives;
  g_RunnerState.lives = BuiltinValue_Round(BuiltinValue_Real(v));
  if (old >= 1 && g_RunnerState.lives < 1) PerformAll(7, 6);
  return true;
}

// Works like LivesSet, but health is not rounded: falling from 5 to 0.4 sends nothing, and falling
// from 0.4 to 0 sends the event.
bool HealthSet(CInstance*, int32_t, RValue* v) {
  double old = g_RunnerState.health;
  g_RunnerState.health = BuiltinValue_Real(v);
  if (old > 0 && g_RunnerState.health <= 0) PerformAll(7, 9);
  return true;
}

// A folder text ends in a separator.
bool Folder(RValue* o, const std::string& folder) {
  // The separator is added to a copy, so the stored folder stays as it was set. An empty folder
  // gives "/", "save" gives "save/", and a final backslash is accepted as it is.
  std::string f = folder;
  if (f.empty() || (f.back() != '/' && f.back() != '\\')) f += '/';
  return Text(o, f.c_str());
}

// Walks the active list from its head to the i-th instance, so each read costs up to i steps, and
// the same index can name another instance once the list changes. A negative index, one past the
// end, or no room gives -4.
bool InstanceIdGet(CInstance*, int32_t i, RValue* o) {
  int32_t n = 0;
  if (Room() && i >= 0) {
    for (CInstance* inst = Room()->activeHead; inst; inst = inst->nextActive, ++n)
      if (n == i) return Num(o, inst->id);
  }
  return Num(o, -4);
}

int64_t NowMicros() { return TimeNowMicros(); }

// The part numbers are 0 year, 1 month, 2 day, 3 weekday, 4 hour, 5 minute, 6 second, and both
// branches must keep that order. The clock is asked again on each call, so two parts read one
// after the other can fall on either side of a change of minute or day.
double DatePart(int which) {
  std::tm tm{};
  if (g_RoomModuleServices.builtins.currentTm) {
    g_RoomModuleServices.builtins.currentTm(&tm);
    // A std::tm counts years from 1900 and months from 0, so 125 and 0 become 2025 and 1. This
    // branch has no default case: which must lie in 0 to 6.
    const int parts[] = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday, tm.tm_hour, tm.tm_min, tm.tm_sec};
    return parts[which];
  }
  const zb::sys::CalendarTime t = zb::sys::CalendarNow();
  switch (which) {
    case 0: return t.year;
    case 1: return t.month;
    case 2: return t.day;
    case 3: return t.weekday;
    case 4: return t.hour;
    case 5: return t.minute;
    default: return t.second;
  }
}

// Fills the fields of the value directly. int64Value is cleared before ptr is set, so that where
// the two share storage and pointers are 32 bits wide no old upper half remains; the reverse order
// would wipe the pointer.
bool PointerValue(RValue* o, intptr_t p) {
  o->int64Value = 0;
  o->ptr = reinterpret_cast<void*>(p);
  o->flags = 0;
  o->kind = VALUE_PTR;
  return true;
}

}  // namespace

// Must run after the instance group has been added, because the table's count on entry becomes the
// boundary between the groups. A null setter means the entry has no write function.
void Variable_BuiltIn_RegisterGlobal() {
  // The instance group ends where the global group starts.
  Variable_BuiltIn_SetInstanceGroupEnd(Variable_BuiltIn_Count());
  auto add = Variable_BuiltIn_Add;
  add("argument_relative", GGET(g_ActionRelative ? 1 : 0), nullptr);
  add("argument", ArgumentGet, ArgumentSet);
  // For argument the index picks the argument, while for argument0 to argument15 it picks an
  // element inside that argument.
  AddArguments(std::make_integer_sequence<int, 16>());
  add("argument_count", GGET(g_CurrentArgumentCount), nullptr);
  // The sense is inverted: a set lowest bit in debugFlag reads as 0 and a clear one as 1.
  add("debug_mode", GGET((g_Header.debugFlag & 1) == 0 ? 1 : 0), nullptr);
  add("pointer_invalid", [](CInstance*, int32_t, RValue* o) { return PointerValue(o, -1); }, nullptr);
  add("pointer_null", [](CInstance*, int32_t, RValue* o) { return PointerValue(o, 0); }, nullptr);
  add("undefined", [](CInstance*, int32_t, RValue* o) { *o = RValue_Undefined(); return true; }, nullptr);
  add("room", GGET(g_CurrentRoomIndex), RoomSet);
  add("room_first", GGET(Room_First()), nullptr);
  add("room_last", GGET(Room_Last()), nullptr);
  add("transition_kind", GGET(g_RunnerState.transitionKind), TransitionKindSet);
  // Writes are accepted and thrown away; reading gives 0.
  add("transition_steps", GGET(0), GSET());
  // Halves round to even, so assigning 10.5 stores 10 and 11.5 stores 12.
  add("score", GGET(g_RunnerState.score), GSET(g_RunnerState.score = BuiltinValue_Round(d)));
  add("lives", GGET(g_RunnerState.lives), LivesSet);
  add("health", GGET(g_RunnerState.health), HealthSet);
  add("game_id", GGET(g_Header.gameId), nullptr);
  add("game_guid", [](CInstance*, int32_t, RValue* o) { return Text(o, ""); }, nullptr);
  // An empty display name falls back to the game name.
  add("game_display_name", [](CInstance*, int32_t, RValue* o) {
    return Text(o, (g_Header.displayName.empty() ? g_Header.gameName : g_Header.displayName).c_str());
  }, nullptr);
  add("game_project_name", [](CInstance*, int32_t, RValue* o) { return Text(o, g_Header.gameName.c_str()); }, nullptr);
  add("game_save_id", [](CInstance*, int32_t, RValue* o) { return Folder(o, g_BuiltinState.gameSaveId); }, nullptr);
  add("working_directory", [](CInstance*, int32_t, RValue* o) { return Folder(o, g_BuiltinState.workingDirectory); },
      nullptr);
  add("temp_directory", [](CInstance*, int32_t, RValue* o) { return Folder(o, g_BuiltinState.tempDirectory); }, nullptr);
  add("program_directory", [](CInstance*, int32_t, RValue* o) { return Folder(o, g_BuiltinState.programDirectory); },
      nullptr);
  // Uses GGET with its own room test, so without a room it reads 0 where the RGET entries fail.
  add("instance_count", GGET(Room() ? Room()->activeCount : 0), nullptr);
  add("instance_id", InstanceIdGet, nullptr);

  add("room_width", RGET(Room()->width), RSET(Room()->width = BuiltinValue_Round(d)));
  add("room_height", RGET(Room()->height), RSET(Room()->height = BuiltinValue_Round(d)));
  add("room_caption", RoomCaptionGet, RoomCaptionSet);
  add("room_speed", RGET(RoomSpeed()), RoomSpeedSet);
  add("room_persistent", RGET(Room()->persistent ? 1 : 0), RSET(Room()->persistent = FlagOf(d)));
  // Each pair of accessors is kept in variables and registered under both spellings, so the two
  // names cannot drift apart.
  auto colourGet = RGET(Room()->colour);
  // The trip through a signed number keeps all 32 bits: 4294967295 rounds to -1, and the cast
  // gives 0xFFFFFFFF again.
  auto colourSet = RSET(Room()->colour = uint32_t(BuiltinValue_Round(d)));
  auto showGet = RGET(Room()->showColour ? 1 : 0);
  auto showSet = RSET(Room()->showColour = FlagOf(d));
  add("background_color", colourGet, colourSet);
  add("background_showcolor", showGet, showSet);
  add("background_colour", colourGet, colourSet);
  add("background_showcolour", showGet, showSet);

  // The index picks one of eight background slots. A bad index reads and writes slot 0, so
  // background_visible[9] is the same flag as background_visible[0].
  add("background_visible", RGET(Back(i).visible ? 1 : 0), RSET(Back(i).visible = FlagOf(d)));
  add("background_foreground", RGET(Back(i).foreground ? 1 : 0), RSET(Back(i).foreground = FlagOf(d)));
  add("background_index", RGET(Back(i).index), RSET(Back(i).index = BuiltinValue_Round(d)));
  // Stored in single precision: 0.1 reads back as about 0.1000000015.
  add("background_x", RGET(Back(i).x), RSET(Back(i).x = float(d)));
  add("background_y", RGET(Back(i).y), RSET(Back(i).y = float(d)));
  add("background_width", RGET(BackgroundSize(i, false)), nullptr);
  add("background_height", RGET(BackgroundSize(i, true)), nullptr);
  add("background_htiled", RGET(Back(i).tileH ? 1 : 0), RSET(Back(i).tileH = FlagOf(d)));
  add("background_vtiled", RGET(Back(i).tileV ? 1 : 0), RSET(Back(i).tileV = FlagOf(d)));
  add("background_xscale", RGET(Back(i).xscale), RSET(Back(i).xscale = float(d)));
  add("background_yscale", RGET(Back(i).yscale), RSET(Back(i).yscale = float(d)));
  add("background_hspeed", RGET(Back(i).hspeed), RSET(Back(i).hspeed = float(d)));
  add("background_vspeed", RGET(Back(i).vspeed), RSET(Back(i).vspeed = float(d)));
  // Read as a signed number, so a blend of 0xFFFFFFFF gives -1; writing -1 restores the same bits.
  add("background_blend", RGET(int32_t(Back(i).blend)), RSET(Back(i).blend = uint32_t(BuiltinValue_Round(d))));
  add("background_alpha", RGET(Back(i).alpha), RSET(Back(i).alpha = float(d)));

  add("view_enabled", RGET(Room()->viewsEnabled ? 1 : 0), RSET(Room()->viewsEnabled = FlagOf(d)));
  add("view_current", GGET(HookValue(g_RoomModuleServices.builtins.viewCurrent)), nullptr);
  add("view_visible", RGET(View(i).visible ? 1 : 0), RSET(View(i).visible = FlagOf(d)));
  // The new value is stored before CullStale runs. The other setters of view position, size, port
  // and angle follow the same pattern, and a new setter that changes this geometry should too.
  add("view_xview", RGET(View(i).viewX), RSET(View(i).viewX = float(d); CullStale()));
  add("view_yview", RGET(View(i).viewY), RSET(View(i).viewY = float(d); CullStale()));
  add("view_wview", RGET(View(i).viewW), RSET(View(i).viewW = float(d); CullStale()));
  add("view_hview", RGET(View(i).viewH), RSET(View(i).viewH = float(d); CullStale()));
  // Ports hold whole numbers, so they are rounded, while the view rectangle above keeps fractions.
  add("view_xport", RGET(View(i).portX), RSET(View(i).portX = BuiltinValue_Round(d); CullStale()));
  add("view_yport", RGET(View(i).portY), RSET(View(i).portY = BuiltinValue_Round(d); CullStale()));
  add("view_wport", RGET(View(i).portW), RSET(View(i).portW = BuiltinValue_Round(d); CullStale()));
  add("view_hport", RGET(View(i).portH), RSET(View(i).portH = BuiltinValue_Round(d); CullStale()));
  add("view_angle", RGET(View(i).angle), RSET(View(i).angle = float(d); CullStale()));
  // Borders, speeds, the followed object, surface and camera do not change the view rectangle when
  // written, so CullStale is not called from here on.
  add("view_hborder", RGET(View(i).hborder), RSET(View(i).hborder = BuiltinValue_Round(d)));
  add("view_vborder", RGET(View(i).vborder), RSET(View(i).vborder = BuiltinValue_Round(d)));
  add("view_hspeed", RGET(View(i).hspeed), RSET(View(i).hspeed = BuiltinValue_Round(d)));
  add("view_vspeed", RGET(View(i).vspeed), RSET(View(i).vspeed = BuiltinValue_Round(d)));
  add("view_object", RGET(View(i).followObject), RSET(View(i).followObject = BuiltinValue_Round(d)));
  add("view_surface_id", RGET(View(i).surfaceId), RSET(View(i).surfaceId = BuiltinValue_Round(d)));
  add("view_camera", RGET(View(i).cameraId), RSET(View(i).cameraId = BuiltinValue_Round(d)));

  add("mouse_x", GGET(HookValue(g_RoomModuleServices.builtins.mouseRoomX)), nullptr);
  add("mouse_y", GGET(HookValue(g_RoomModuleServices.builtins.mouseRoomY)), nullptr);
  add("mouse_button", GGET(InputGet(InputValue::MouseButton)), GSET(InputSet(InputValue::MouseButton, d)));
  add("mouse_lastbutton", GGET(InputGet(InputValue::MouseLastButton)),
      GSET(InputSet(InputValue::MouseLastButton, d)));
  add("keyboard_key", GGET(InputGet(InputValue::KeyboardKey)), GSET(InputSet(InputValue::KeyboardKey, d)));
  add("keyboard_lastkey", GGET(InputGet(InputValue::KeyboardLastKey)), GSET(InputSet(InputValue::KeyboardLastKey, d)));
  add("keyboard_lastchar", LastCharGet, LastCharSet);
  add("keyboard_string", KeyboardStringGet, KeyboardStringSet);
  add("cursor_sprite", GGET(g_RunnerState.cursorSprite), GSET(g_RunnerState.cursorSprite = BuiltinValue_Round(d)));
  // Of the three show flags, show_score alone also records that the caption display was set,
  // whichever value was written.
  add("show_score", GGET(g_RunnerState.showScore ? 1 : 0),
      GSET(g_RunnerState.showScore = FlagOf(d); g_BuiltinState.captionDisplaySet = true));
  add("show_lives", GGET(g_RunnerState.showLives ? 1 : 0), GSET(g_RunnerState.showLives = FlagOf(d)));
  add("show_health", GGET(g_RunnerState.showHealth ? 1 : 0), GSET(g_RunnerState.showHealth = FlagOf(d)));
  add("caption_score", [](CInstance*, int32_t, RValue* o) { return Caption(o, g_RunnerState.captionScore); },
      [](CInstance*, int32_t, RValue* v) { TakeShared(&g_RunnerState.captionScore, v); return true; });
  add("caption_lives", [](CInstance*, int32_t, RValue* o) { return Caption(o, g_RunnerState.captionLives); },
      [](CInstance*, int32_t, RValue* v) { TakeShared(&g_RunnerState.captionLives, v); return true; });
  add("caption_health", [](CInstance*, int32_t, RValue* o) { return Caption(o, g_RunnerState.captionHealth); },
      [](CInstance*, int32_t, RValue* v) { TakeShared(&g_RunnerState.captionHealth, v); return true; });
  add("fps", GGET(HookValue(g_RoomModuleServices.builtins.fps)), nullptr);
  add("fps_real", GGET(HookValue(g_RoomModuleServices.builtins.fpsReal)), nullptr);
  // The division is done on whole numbers, so the time is cut to full milliseconds: 1999
  // microseconds read as 1.
  add("current_time", GGET(NowMicros() / 1000), nullptr);
  add("current_year", GGET(DatePart(0)), nullptr);
  add("current_month", GGET(DatePart(1)), nullptr);
  add("current_day", GGET(DatePart(2)), nullptr);
  add("current_weekday", GGET(DatePart(3)), nullptr);
  add("current_hour", GGET(DatePart(4)), nullptr);
  add("current_minute", GGET(DatePart(5)), nullptr);
  add("current_second", GGET(DatePart(6)), nullptr);
  add("event_type", GGET(g_CurrentEvent.type), nullptr);
  add("event_number", GGET(g_CurrentEvent.subtype), nullptr);
  add("event_object", GGET(g_CurrentEvent.object), nullptr);
  add("event_action", GGET(g_BuiltinState.eventAction), nullptr);
  add("secure_mode", GGET(0), nullptr);
  // The threshold is tested without rounding, so 0.5 counts as true here, while FlagOf would make
  // it false.
  add("error_occurred", GGET(HookValue(g_RoomModuleServices.builtins.errorOccurred)),
      GSET(if (g_RoomModuleServices.builtins.setErrorOccurred) g_RoomModuleServices.builtins.setErrorOccurred(d >= 0.5)));
  add("error_last", ErrorLastGet, ErrorLastSet);
  add("application_surface", GGET(HookValue(g_RoomModuleServices.builtins.applicationSurface)), nullptr);
  // Cut toward zero, not rounded: 2047.9 is stored as 2047.
  add("font_texture_page_size", GGET(g_BuiltinState.fontTexturePageSize),
      GSET(g_BuiltinState.fontTexturePageSize = int32_t(Real_TruncateToInt64(d))));

  // Operating-system group.
  add("os_type", GGET(0), nullptr);
  add("os_device", GGET(-1), nullptr);
  add("os_version", GGET(g_BuiltinState.osVersion), nullptr);
  add("os_browser", GGET(-1), nullptr);
  add("browser_width", GGET(g_BuiltinState.browserWidth), nullptr);
  add("browser_height", GGET(g_BuiltinState.browserHeight), nullptr);
}
