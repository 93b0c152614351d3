// Helpers shared by the action files: the relative flag, calls of registered built-ins, texts and reports.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "runner/assets/Object_Main.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/RValue.h"
#include "runner/core/Code/Value_Args.h"

namespace action {

#define ZB_ACTION(name)                                                                                      \
  void name([[maybe_unused]] RValue& r, [[maybe_unused]] CInstance* self, [[maybe_unused]] CInstance* other, \
            [[maybe_unused]] int32_t argc, [[maybe_unused]] RValue* args)

inline bool Relative() { return g_ActionRelative; }
// A value, plus the current one when the relative flag is set (in double, stored as a float).
inline float Rel(float current, double value) {
  return g_ActionRelative ? float(double(current) + value) : float(value);
}
inline double Real(const RValue* args, int32_t argc, int32_t i) { return Arg_GetReal(args, argc, i); }
inline float Float(const RValue* args, int32_t argc, int32_t i) { return Arg_GetFloat(args, argc, i); }
inline int32_t Int(const RValue* args, int32_t argc, int32_t i) { return Arg_GetInt32(args, argc, i); }
inline bool Bool(const RValue* args, int32_t argc, int32_t i) { return Arg_GetBool(args, argc, i); }
// An x or y argument, plus self's x or y when relative.
inline float RelX(CInstance* self, const RValue* a, int32_t argc, int32_t i) {
  return self ? Rel(self->x, Real(a, argc, i)) : Float(a, argc, i);
}
inline float RelY(CInstance* self, const RValue* a, int32_t argc, int32_t i) {
  return self ? Rel(self->y, Real(a, argc, i)) : Float(a, argc, i);
}

// Argument i, or an undefined value when the call passed fewer.
inline const RValue& At(const RValue* args, int32_t argc, int32_t i) {
  static const RValue kUndefined = RValue_Undefined();
  return i < argc ? args[i] : kUndefined;
}
// Whole-number sums that wrap instead of overflowing.
inline int32_t AddWrapped(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }

inline void SetReal(RValue& r, double v) {
  RValue_Clear(&r);
  r = RValue_Real(v);
}

// A registered built-in called by name. The index is found on first use and checked by name on each call,
// so a table rebuilt by a later run is found again. Scripts of the same name are never reached.
class Landed {
 public:
  explicit constexpr Landed(const char* name) : name_(name) {}
  // Calls it with the values (the caller keeps them); false when no such built-in is registered.
  bool Call(RValue& result, CInstance* self, CInstance* other, std::initializer_list<RValue> args);
  // The same, the result dropped.
  bool Call(CInstance* self, CInstance* other, std::initializer_list<RValue> args);

 private:
  int32_t Index();
  const char* name_;
  int32_t index_ = -1;
};

// A string value freed at the end of the scope.
struct Text {
  RValue v;
  explicit Text(const std::string& s) { RValue::InitString(&v, s.c_str()); }
  ~Text() { RValue_Clear(&v); }
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;
};

// A runtime error through the error report, without abort.
void Report(const char* text);
// A value's text; Prepared also applies the line-break rule ("#" a line break, "\#" a "#").
std::string ValueText(const RValue& v);
std::string Prepared(const RValue& v);

// The families' registrations need every routine.
ZB_ACTION(A_Nothing);
ZB_ACTION(A_SetRelative);
ZB_ACTION(A_Move);
ZB_ACTION(A_SetMotion);
ZB_ACTION(A_SetHSpeed);
ZB_ACTION(A_SetVSpeed);
ZB_ACTION(A_SetGravity);
ZB_ACTION(A_SetFriction);
ZB_ACTION(A_MovePoint);
ZB_ACTION(A_MoveTo);
ZB_ACTION(A_MoveStart);
ZB_ACTION(A_MoveRandom);
ZB_ACTION(A_Snap);
ZB_ACTION(A_Wrap);
ZB_ACTION(A_ReverseXDir);
ZB_ACTION(A_ReverseYDir);
ZB_ACTION(A_MoveContact);
ZB_ACTION(A_Bounce);
ZB_ACTION(A_Path);
ZB_ACTION(A_PathEnd);
ZB_ACTION(A_PathPosition);
ZB_ACTION(A_PathSpeed);
ZB_ACTION(A_LinearStep);
ZB_ACTION(A_PotentialStep);

ZB_ACTION(A_SetSprite);
ZB_ACTION(A_KillObject);
ZB_ACTION(A_CreateObject);
ZB_ACTION(A_CreateObjectMotion);
ZB_ACTION(A_CreateObjectRandom);
ZB_ACTION(A_ChangeObject);
ZB_ACTION(A_KillPosition);
ZB_ACTION(A_SpriteSet);
ZB_ACTION(A_SpriteTransform);
ZB_ACTION(A_SpriteColor);
ZB_ACTION(A_Sound);
ZB_ACTION(A_EndSound);
ZB_ACTION(A_AnotherRoom);
ZB_ACTION(A_CurrentRoom);
ZB_ACTION(A_PreviousRoom);
ZB_ACTION(A_NextRoom);
ZB_ACTION(A_SetAlarm);
ZB_ACTION(A_Sleep);
ZB_ACTION(A_SetTimeline);
ZB_ACTION(A_SetTimelinePosition);
ZB_ACTION(A_SetTimelineSpeed);
ZB_ACTION(A_TimelineSet);
ZB_ACTION(A_TimelineStart);
ZB_ACTION(A_TimelinePause);
ZB_ACTION(A_TimelineStop);
ZB_ACTION(A_Message);
ZB_ACTION(A_ShowInfo);
ZB_ACTION(A_ShowVideo);
ZB_ACTION(A_EndGame);
ZB_ACTION(A_RestartGame);
ZB_ACTION(A_SaveGame);
ZB_ACTION(A_LoadGame);
ZB_ACTION(A_ReplaceSprite);
ZB_ACTION(A_ReplaceSound);
ZB_ACTION(A_ReplaceBackground);
ZB_ACTION(A_SetCaption);
ZB_ACTION(A_Inherited);
ZB_ACTION(A_ExecuteScript);
ZB_ACTION(A_SetCursor);
ZB_ACTION(A_Webpage);
ZB_ACTION(A_Fullscreen);
ZB_ACTION(A_Snapshot);

ZB_ACTION(A_IfEmpty);
ZB_ACTION(A_IfCollision);
ZB_ACTION(A_If);
ZB_ACTION(A_IfNumber);
ZB_ACTION(A_IfObject);
ZB_ACTION(A_IfQuestion);
ZB_ACTION(A_IfDice);
ZB_ACTION(A_IfMouse);
ZB_ACTION(A_IfAligned);
ZB_ACTION(A_IfVariable);
ZB_ACTION(A_IfScore);
ZB_ACTION(A_IfLife);
ZB_ACTION(A_IfHealth);
ZB_ACTION(A_IfSound);
ZB_ACTION(A_IfPreviousRoom);
ZB_ACTION(A_IfNextRoom);

ZB_ACTION(A_SetScore);
ZB_ACTION(A_DrawScore);
ZB_ACTION(A_HighscoreShow);
ZB_ACTION(A_HighscoreClear);
ZB_ACTION(A_SetLife);
ZB_ACTION(A_DrawLife);
ZB_ACTION(A_DrawLifeImages);
ZB_ACTION(A_SetHealth);
ZB_ACTION(A_DrawHealth);
ZB_ACTION(A_DrawVariable);
ZB_ACTION(A_DrawSprite);
ZB_ACTION(A_DrawBackground);
ZB_ACTION(A_DrawText);
ZB_ACTION(A_DrawTextTransformed);
ZB_ACTION(A_DrawRectangle);
ZB_ACTION(A_DrawGradientHor);
ZB_ACTION(A_DrawGradientVert);
ZB_ACTION(A_DrawEllipse);
ZB_ACTION(A_DrawEllipseGradient);
ZB_ACTION(A_DrawLine);
ZB_ACTION(A_DrawArrow);
ZB_ACTION(A_Color);
ZB_ACTION(A_Font);
ZB_ACTION(A_Effect);

ZB_ACTION(A_PartsystCreate);
ZB_ACTION(A_PartsystDestroy);
ZB_ACTION(A_PartsystClear);
ZB_ACTION(A_ParttypeCreateOld);
ZB_ACTION(A_ParttypeCreate);
ZB_ACTION(A_ParttypeColor);
ZB_ACTION(A_ParttypeLife);
ZB_ACTION(A_ParttypeSpeed);
ZB_ACTION(A_ParttypeGravity);
ZB_ACTION(A_ParttypeSecondary);
ZB_ACTION(A_PartemitCreate);
ZB_ACTION(A_PartemitDestroy);
ZB_ACTION(A_PartemitBurst);
ZB_ACTION(A_PartemitStream);
ZB_ACTION(A_CdPlay);
ZB_ACTION(A_CdStop);
ZB_ACTION(A_CdPause);
ZB_ACTION(A_CdResume);
ZB_ACTION(A_CdPresent);
ZB_ACTION(A_CdPlaying);

}  // namespace action
