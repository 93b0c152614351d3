// Test actions: free places, instance counts, questions, dice, mouse, grid alignment, comparisons, sounds, rooms.
#include <cmath>

#include "runner/assets/Room_Table.h"
#include "runner/core/Code/Code_Runner.h"
#include "runner/core/Code/Compare.h"
#include "runner/core/Code/Console.h"
#include "runner/core/Code/Random.h"
#include "runner/function/Action/Action_Internal.h"
#include "runner/function/Function_Services.h"
#include "runner/function/World/Function_World.h"
#include "runner/room/Variable_BuiltIn.h"
#include "runner/sound/AudioSystem.h"
#include "runner/sound/Sound_Main.h"

namespace action {

namespace {

// The shared comparison codes: 1 smaller, 2 larger, anything else equal.
bool Meets(double quantity, double value, int32_t code) {
  if (code == 1) return quantity < value;
  if (code == 2) return quantity > value;
  return quantity == value;
}

// Off the grid by 0.001 or more (the grid point nearest, halves to even).
bool OffGrid(double v, double snap) { return snap > 0 && std::fabs(v - std::nearbyint(v / snap) * snap) >= 0.001; }

bool FreeAt(CInstance* self, const RValue* args, int32_t argc) {
  // With no instance the place counts as free, so A_IfEmpty answers 1 and A_IfCollision 0.
  if (!self) return true;
  float x = RelX(self, args, argc, 0), y = RelY(self, args, argc, 1);
  // A nonzero third argument picks the place-empty test, and zero or a missing one the place-free
  // test if Int() yields 0 for it.
  return Int(args, argc, 2) != 0 ? Command_PlaceEmpty(self, x, y) : Command_PlaceFree(self, x, y);
}

}  // namespace

ZB_ACTION(A_IfEmpty) { SetReal(r, FreeAt(self, args, argc) ? 1 : 0); }

ZB_ACTION(A_IfCollision) { SetReal(r, FreeAt(self, args, argc) ? 0 : 1); }

ZB_ACTION(A_IfObject) {
  int32_t object = Int(args, argc, 0);
  // Without an instance this is false before the position arguments are read.
  bool meets = self && Command_PlaceMeeting(self, object, RelX(self, args, argc, 1), RelY(self, args, argc, 2));
  SetReal(r, meets ? 1 : 0);
}

ZB_ACTION(A_IfNumber) {
  double count = Command_InstanceCount(Int(args, argc, 0));
  SetReal(r, Meets(count, Real(args, argc, 1), Int(args, argc, 2)) ? 1 : 0);
}

ZB_ACTION(A_IfQuestion) {
  std::string text = Prepared(At(args, argc, 0));
  // The question has no title; a program without the titled form asks with its plain box.
  const FunctionServices& s = g_FunctionServices;
  // The titled box comes first, then the plain one. With neither, the answer is -1: the question
  // is printed to the console instead and the action answers 0.
  int32_t answer = s.questionBox ? s.questionBox("", text.c_str()) : s.dialogBox ? s.dialogBox(text.c_str(), true) : -1;
  if (answer < 0) ReleaseConsole("%s\n", text.c_str());
  if (g_FunctionServices.clearAll) g_FunctionServices.clearAll();
  SetReal(r, answer == 1 ? 1 : 0);
}

ZB_ACTION(A_IfDice) {
  double sides = Real(args, argc, 0);
  // A non-number is never greater than 1, so it answers 1 too.
  if (!(sides > 1)) return SetReal(r, 1);
  // Scaling by 1000 keeps three decimals of the side count: 2.5 sides give a range of 2500, of
  // which draws up to 1000 win, about 40 percent.
  double n = std::nearbyint(sides * 1000.0);
  // The cap comes before the conversion, because a double beyond the 32-bit range has no defined
  // int32_t value.
  int32_t range = n >= 2147483647.0 ? 2147483647 : int32_t(n);
  SetReal(r, Random_UInt(range) <= 1000 ? 1 : 0);
}

ZB_ACTION(A_IfMouse) {
  int32_t button = Int(args, argc, 0);
  bool yes;
  // Buttons 1 to 3 count when table 0 or table 2 reports them. Any other number is not passed on:
  // it asks table 0 about button 0.
  if (button >= 1 && button <= 3)
    yes = IO_MouseCheckButtonTable(0, button, 0) != 0 || IO_MouseCheckButtonTable(2, button, 0) != 0;
  else
    yes = IO_MouseCheckButtonTable(0, 0, 0) != 0;
  SetReal(r, yes ? 1 : 0);
}

ZB_ACTION(A_IfAligned) {
  double h = Real(args, argc, 0), v = Real(args, argc, 1);
  // One axis off its grid is enough for 0. With a snap of 16, x = 33 is 1 away from 32 and so off.
  // A snap of 0 or less leaves its axis out, and no instance counts as aligned.
  bool off = self && (OffGrid(self->x, h) || OffGrid(self->y, v));
  SetReal(r, off ? 0 : 1);
}

ZB_ACTION(A_IfVariable) {
  // The values are compared once and the codes look only at the sign: a negative order answers 1
  // for codes 1 and 3, and 0 for 2, 4 and the default.
  int32_t order = RValue_Compare(&At(args, argc, 0), &At(args, argc, 1), g_MathEpsilon);
  bool yes;
  switch (Int(args, argc, 2)) {
    case 1: yes = order < 0; break;
    case 2: yes = order > 0; break;
    case 3: yes = order <= 0; break;
    case 4: yes = order >= 0; break;
    default: yes = order == 0; break;
  }
  SetReal(r, yes ? 1 : 0);
}

ZB_ACTION(A_IfScore) {
  SetReal(r, Meets(g_RunnerState.score, Real(args, argc, 0), Int(args, argc, 1)) ? 1 : 0);
}

ZB_ACTION(A_IfLife) {
  // The value to compare with is read as an integer here, while score and health take a real one.
  SetReal(r, Meets(g_RunnerState.lives, Int(args, argc, 0), Int(args, argc, 1)) ? 1 : 0);
}

ZB_ACTION(A_IfHealth) {
  SetReal(r, Meets(g_RunnerState.health, Real(args, argc, 0), Int(args, argc, 1)) ? 1 : 0);
}

ZB_ACTION(A_IfSound) {
  int32_t sound = Int(args, argc, 0);
  if (Audio_State().newAudio) {
    // Static, so the index found by name is kept from one call to the next.
    static Landed playing("audio_is_playing");
    RValue answer = RValue_Undefined();
    playing.Call(answer, self, other, {RValue_Real(sound)});
    // If the built-in is not registered, answer keeps its undefined start value and counts as not
    // playing, which is why the result of Call() is not needed.
    bool yes = answer.Kind() != VALUE_UNDEFINED && answer.real > 0.5;
    RValue_Clear(&answer);
    return SetReal(r, yes ? 1 : 0);
  }
  SetReal(r, Sound_Exists(sound) && Sound_IsPlaying(sound) ? 1 : 0);
}

ZB_ACTION(A_IfPreviousRoom) { SetReal(r, g_CurrentRoomIndex != Room_First() ? 1 : 0); }

ZB_ACTION(A_IfNextRoom) { SetReal(r, g_CurrentRoomIndex != Room_Last() ? 1 : 0); }

// The argument is handed back as it is, not reduced to 0 or 1 as in the other tests.
ZB_ACTION(A_If) { r.CopyFrom(At(args, argc, 0)); }

}  // namespace action
