// Instance, sprite, sound, room, alarm, time line, message, game, resource, caption and window actions.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "runner/assets/Background_Main.h"
#include "runner/assets/Event_Dispatch.h"
#include "runner/assets/Option_Main.h"
#include "runner/assets/Sprite_Class.h"
#include "runner/assets/Sprite_Main.h"
#include "runner/core/Code/Code_GameData.h"
#include "runner/core/Code/Console.h"
#include "runner/core/Code/Random.h"
#include "runner/core/Code/Run_Room.h"
#include "runner/core/Platform/Timer.h"
#include "runner/function/Action/Action_Internal.h"
#include "runner/function/Function_Services.h"
#include "runner/function/World/Function_World.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics_api/ColourConvert.h"
#include "runner/graphics_api/Graphics_DisplayM.h"
#include "runner/room/Room_Main.h"
#include "runner/room/Variable_BuiltIn.h"
#include "runner/sound/AudioSystem.h"
#include "runner/sound/Sound_Main.h"

namespace action {

namespace {

// Turns the arguments of each action into engine calls or direct writes to self. Where a script
// built-in does the work, the action calls it by name through a static Landed, which remembers the
// index it found between calls. Creation actions share CreateAt, and the replace actions share
// ReplaceAllowed, which reports the problem itself so that the action can just return. Self may be
// null, so actions that write its fields test it first. The relative flag is read when the action
// runs and changes positions, alarms and some time line values.
constexpr int32_t kEventCreate = 0, kEventPreCreate = 14;

// Adds an instance of the object at the position (relative to self when the flag is set), gives it the
// motion when asked, then runs its Pre-Create and Create events.
void CreateAt(CInstance* self, int32_t object, float x, float y, const float* speedDirection) {
  if (!Object_Exists(object)) {
    Report(IntToString("Creating instance for non-existing object: ", object));
    return;
  }
  if (self && Relative()) {
    x = float(double(self->x) + x);
    y = float(double(self->y) + y);
  }
  if (!g_CurrentRoom) return;
  CInstance* inst = CRoom_AddInstance(g_CurrentRoom, x, y, object);
  if (!inst) return;
  // Speed comes first and direction second. Both are set before the events, so the object's own
  // Create code sees the motion and can change it.
  if (speedDirection) {
    inst->SetSpeed(speedDirection[0]);
    inst->SetDirection(speedDirection[1]);
  }
  EventPerformOnInstance(inst, inst, kEventPreCreate, 0);
  EventPerformOnInstance(inst, inst, kEventCreate, 0);
  // Set only after both events have returned.
  inst->created = 1;
}

bool FileExists(const char* name) {
  static Landed fileExists("file_exists");
  Text file(name ? name : "");
  RValue result = RValue_Undefined();
  // A missing built-in or an undefined result counts as no file. The name is still owned by the
  // local Text, which frees it on return.
  bool called = fileExists.Call(result, nullptr, nullptr, {file.v});
  bool exists = called && result.Kind() != VALUE_UNDEFINED && result.real > 0.5;
  RValue_Clear(&result);
  return exists;
}

// The checks every replace action makes; true when the replacement may go ahead.
bool ReplaceAllowed(bool exists, const char* file) {
  if (!exists) {
    Report("Trying to replace non-existing resource.");
    return false;
  }
  if (!FileExists(file)) {
    Report("File does not exist.");
    return false;
  }
  return true;
}

void ClearInput() {
  // The service is optional; without it the input state stays as it is.
  if (g_FunctionServices.clearAll) g_FunctionServices.clearAll();
}

void ReplaceCaption(RefString** slot, const char* text) {
  RefString* old = *slot;
  *slot = RefString::New(text ? text : "");
  // The old string is released last, so the slot never points at a released one.
  if (old) old->Release();
}

// Only the text is lowered, so the prefix must be given in lower case. The cast keeps bytes above
// 0x7F from reaching tolower as negative values, and a text shorter than the prefix fails at its
// terminator.
bool StartsWithNoCase(const char* text, const char* prefix) {
  for (; *prefix; ++text, ++prefix)
    if (std::tolower(uint8_t(*text)) != *prefix) return false;
  return true;
}

bool WebAddress(const char* text) {
  for (const char* scheme : {"http://", "https://", "mailto:"})
    if (StartsWithNoCase(text, scheme)) return true;
  return false;
}

}  // namespace

ZB_ACTION(A_CreateObject) {
  CreateAt(self, Int(args, argc, 0), Float(args, argc, 1), Float(args, argc, 2), nullptr);
}

ZB_ACTION(A_CreateObjectMotion) {
  float motion[2] = {Float(args, argc, 3), Float(args, argc, 4)};
  CreateAt(self, Int(args, argc, 0), Float(args, argc, 1), Float(args, argc, 2), motion);
}

ZB_ACTION(A_CreateObjectRandom) {
  int32_t objects[4];
  bool any = false;
  // All four slots are read even after a hit, because the draw below may land on any of them.
  for (int32_t i = 0; i < 4; ++i) {
    objects[i] = Int(args, argc, i);
    any |= Object_Exists(objects[i]);
  }
  // Without this the draw below would never end when none of the four exists.
  if (!any) return;
  // Missing objects are drawn again, so the existing slots share the chance equally; an object
  // given in two slots comes up twice as often as one given once.
  uint32_t pick = Random_UInt(4);
  while (!Object_Exists(objects[pick])) pick = Random_UInt(4);
  CreateAt(self, objects[pick], Float(args, argc, 4), Float(args, argc, 5), nullptr);
}

ZB_ACTION(A_ChangeObject) { Command_ChangeObject(self, Int(args, argc, 0), Bool(args, argc, 1)); }

ZB_ACTION(A_KillObject) { Command_Destroy(self); }

ZB_ACTION(A_KillPosition) { Command_PositionDestroy(RelX(self, args, argc, 0), RelY(self, args, argc, 1)); }

ZB_ACTION(A_SetSprite) {
  Command_SetSprite(self, Int(args, argc, 0));
  float scale = Float(args, argc, 1);
  // A scale of zero or less leaves the instance's current scale alone.
  if (self && scale > 0) {
    self->SetImageXScale(scale);
    self->SetImageYScale(scale);
  }
}

ZB_ACTION(A_SpriteSet) {
  Command_SetSprite(self, Int(args, argc, 0));
  if (!self) return;
  float subimage = Float(args, argc, 1);
  // A negative subimage keeps the current frame, while the speed is set in either case.
  if (subimage >= 0) self->imageIndex = subimage;
  self->imageSpeed = Float(args, argc, 2);
}

ZB_ACTION(A_SpriteTransform) {
  if (!self) return;
  float xs = Float(args, argc, 0), ys = Float(args, argc, 1);
  // Mirror 1 flips x, 2 flips y and 3 flips both: scales 2 and 1 with mirror 3 become -2 and -1.
  // Any other value leaves the signs as given.
  int32_t mirror = Int(args, argc, 3);
  self->SetImageXScale(mirror == 1 || mirror == 3 ? -xs : xs);
  self->SetImageYScale(mirror == 2 || mirror == 3 ? -ys : ys);
  self->SetImageAngle(Float(args, argc, 2));
}

ZB_ACTION(A_SpriteColor) {
  if (!self) return;
  self->imageBlend = uint32_t(Int(args, argc, 0));
  self->imageAlpha = Float(args, argc, 1);
}

ZB_ACTION(A_Sound) {
  int32_t sound = Int(args, argc, 0);
  bool loop = Bool(args, argc, 1);
  // With the new audio system the built-in gets the index unchecked by this action; Sound_Exists
  // is asked only before the older playback calls.
  if (Audio_State().newAudio) {
    static Landed play("audio_play_sound");
    play.Call(self, other, {RValue_Real(sound), RValue_Real(1), RValue_Real(loop ? 1 : 0)});
    return;
  }
  if (!Sound_Exists(sound)) {
    Report("Trying to play non-existing sound.");
    return;
  }
  Sound_Play(sound, loop);
}

ZB_ACTION(A_EndSound) {
  int32_t sound = Int(args, argc, 0);
  if (Audio_State().newAudio) {
    static Landed stop("audio_stop_sound");
    stop.Call(self, other, {RValue_Real(sound)});
    return;
  }
  if (!Sound_Exists(sound)) {
    Report("Trying to stop non-existing sound.");
    return;
  }
  Sound_Stop(sound);
}

ZB_ACTION(A_AnotherRoom) {
  static Landed go("room_goto");
  go.Call(self, other, {RValue_Real(Int(args, argc, 0))});
}

ZB_ACTION(A_CurrentRoom) {
  static Landed restart("room_restart");
  restart.Call(self, other, {});
}

ZB_ACTION(A_PreviousRoom) {
  static Landed previous("room_goto_previous");
  previous.Call(self, other, {});
}

ZB_ACTION(A_NextRoom) {
  static Landed next("room_goto_next");
  next.Call(self, other, {});
}

ZB_ACTION(A_SetAlarm) {
  int32_t steps = Int(args, argc, 0), alarm = Int(args, argc, 1);
  // Alarms are numbered 0 to 11; any other number is ignored without a report.
  if (!self || alarm < 0 || alarm > 11) return;
  int32_t current = self->GetAlarm(alarm);
  // Relative steps add only to an alarm that is not negative: 10 steps on an alarm at 5 give 15,
  // but on one at -1 they give 10, not 9.
  self->SetAlarm(alarm, Relative() && current >= 0 ? current + steps : steps);
}

ZB_ACTION(A_Sleep) {
  double ms = Real(args, argc, 0);
  if (Bool(args, argc, 1)) {
    // The frame is drawn and ended before the wait so that the screen is current during it, and a
    // new one is started so that later drawing has an open frame.
    GR_Draw_Frame();
    GR_D3D_EndFrame(true);
    GR_D3D_StartFrame();
  }
  // The wait is given in microseconds: 1.5 ms becomes 1500.
  Timing_Wait(std::llround(ms * 1000.0));
}

ZB_ACTION(A_SetTimeline) {
  if (!self) return;
  self->timelineIndex = Int(args, argc, 0);
  self->timelinePosition = Float(args, argc, 1);
  self->timelineRunning = 1;
}

ZB_ACTION(A_SetTimelinePosition) {
  if (self) self->timelinePosition = Rel(self->timelinePosition, Real(args, argc, 0));
}

ZB_ACTION(A_SetTimelineSpeed) {
  if (self) self->timelineSpeed = Rel(self->timelineSpeed, Real(args, argc, 0));
}

ZB_ACTION(A_TimelineSet) {
  if (!self) return;
  self->timelineIndex = Int(args, argc, 0);
  self->timelinePosition = Float(args, argc, 1);
  // The two options read in opposite ways: 0 starts the time line running, while 1 makes it loop.
  self->timelineRunning = Int(args, argc, 2) == 0 ? 1 : 0;
  self->timelineLoop = Int(args, argc, 3) == 1 ? 1 : 0;
}

ZB_ACTION(A_TimelineStart) {
  if (self) self->timelineRunning = 1;
}

ZB_ACTION(A_TimelinePause) {
  if (self) self->timelineRunning = 0;
}

ZB_ACTION(A_TimelineStop) {
  if (!self) return;
  // Unlike a pause, a stop also rewinds, so a later start begins at 0.
  self->timelinePosition = 0;
  self->timelineRunning = 0;
}

ZB_ACTION(A_Message) {
  std::string text = Prepared(At(args, argc, 0));
  // With no dialog service, or when it answers with a negative number, the text goes to the
  // console instead. Input is cleared either way.
  int32_t answer = g_FunctionServices.dialogBox ? g_FunctionServices.dialogBox(text.c_str(), false) : -1;
  if (answer < 0) ReleaseConsole("%s\n", text.c_str());
  ClearInput();
}

ZB_ACTION(A_ShowInfo) { ClearInput(); }

ZB_ACTION(A_ShowVideo) {
  static Landed video("show_video");
  video.Call(self, other, {At(args, argc, 0), At(args, argc, 1), At(args, argc, 2)});
}

ZB_ACTION(A_EndGame) { RequestGameEnd(); }

ZB_ACTION(A_RestartGame) { Command_RestartGame(); }

ZB_ACTION(A_SaveGame) {
  static Landed save("game_save");
  save.Call(self, other, {At(args, argc, 0)});
}

ZB_ACTION(A_LoadGame) {
  static Landed load("game_load");
  load.Call(self, other, {At(args, argc, 0)});
}

ZB_ACTION(A_ReplaceSprite) {
  int32_t index = Int(args, argc, 0);
  std::string file = Arg_GetText(args, argc, 1);
  CSprite* sprite = Sprite_Data(index);
  // This must come before any use of sprite, which is null for an unknown index. The replacement
  // then takes over the old sprite's flags and origin; only the file and the image count come from
  // the arguments.
  if (!ReplaceAllowed(sprite != nullptr, file.c_str())) return;
  Sprite_Replace(index, file.c_str(), Int(args, argc, 2), sprite->precise, sprite->transparent, sprite->smooth,
                 sprite->preload, sprite->xOrigin, sprite->yOrigin);
}

ZB_ACTION(A_ReplaceSound) {
  int32_t index = Int(args, argc, 0);
  std::string file = Arg_GetText(args, argc, 1);
  // Sound_Get is asked only for an index that exists; null then makes ReplaceAllowed report the
  // missing resource.
  CSound* sound = Sound_Exists(index) ? Sound_Get(index) : nullptr;
  if (!ReplaceAllowed(sound != nullptr, file.c_str())) return;
  Sound_Replace(index, file, sound->kind, sound->preload != 0);
}

ZB_ACTION(A_ReplaceBackground) {
  int32_t index = Int(args, argc, 0);
  std::string file = Arg_GetText(args, argc, 1);
  CBackground* back = Background_Data(index);
  if (!ReplaceAllowed(back != nullptr, file.c_str())) return;
  Background_Replace(index, file.c_str(), back->GetTransparent(), back->GetSmooth(), back->GetPreload());
}

ZB_ACTION(A_SetCaption) {
  g_BuiltinState.captionDisplaySet = true;
  // The arguments alternate: show flags at 0, 2 and 4, their captions at 1, 3 and 5.
  std::string texts[3] = {ValueText(At(args, argc, 1)), ValueText(At(args, argc, 3)),
                          ValueText(At(args, argc, 5))};
  g_RunnerState.showScore = Bool(args, argc, 0);
  g_RunnerState.showLives = Bool(args, argc, 2);
  g_RunnerState.showHealth = Bool(args, argc, 4);
  ReplaceCaption(&g_RunnerState.captionScore, texts[0].c_str());
  ReplaceCaption(&g_RunnerState.captionLives, texts[1].c_str());
  ReplaceCaption(&g_RunnerState.captionHealth, texts[2].c_str());
}

ZB_ACTION(A_Inherited) { Event_Inherited(self, other); }

ZB_ACTION(A_ExecuteScript) {
  static Landed execute("script_execute");
  // Six values are passed whatever argc is, with undefined in the missing places: the script
  // first, then its five arguments. The script's result goes into r.
  execute.Call(r, self, other,
               {At(args, argc, 0), At(args, argc, 1), At(args, argc, 2), At(args, argc, 3), At(args, argc, 4),
                At(args, argc, 5)});
}

ZB_ACTION(A_SetCursor) {
  bool show = Int(args, argc, 1) >= 1;
  g_RunnerState.cursorSprite = Int(args, argc, 0);
  g_Options.showCursor = show;
  static Landed cursor("window_set_cursor");
  // For window_set_cursor 0 is the default pointer and -1 is none. The sprite cursor is set
  // separately, so both can show together.
  cursor.Call(self, other, {RValue_Real(show ? 0 : -1)});
}

ZB_ACTION(A_Webpage) {
  // Only web and mail addresses are opened, never a program or a file.
  const RValue& address = At(args, argc, 0);
  const char* text = address.Kind() == VALUE_STRING ? RValue_GetText(&address) : nullptr;
  // The tests run from left to right, so the service is reached only with a string that begins
  // with one of the accepted schemes. It answers 0 on success; a value that is not a string fails
  // at the first test and is reported.
  bool opened = text && WebAddress(text) && g_FunctionServices.urlOpen && g_FunctionServices.urlOpen(text) == 0;
  if (!opened) Report("Failed to open the webpage.");
}

ZB_ACTION(A_Fullscreen) {
  static Landed getFull("window_get_fullscreen");
  static Landed setFull("window_set_fullscreen");
  int32_t mode = Int(args, argc, 0);
  bool full = mode == 2;
  // Mode 1 asks for a window and 2 for full screen; any other value switches to the opposite of
  // the current state. If that state cannot be read, it counts as windowed and the switch goes to
  // full screen.
  if (mode != 1 && mode != 2) {
    RValue now = RValue_Undefined();
    getFull.Call(now, self, other, {});
    full = !(now.Kind() != VALUE_UNDEFINED && now.real > 0.5);
    RValue_Clear(&now);
  }
  setFull.Call(self, other, {RValue_Real(full ? 1 : 0)});
}

ZB_ACTION(A_Snapshot) { Command_SaveScreen(Arg_GetText(args, argc, 0)); }

}  // namespace action
