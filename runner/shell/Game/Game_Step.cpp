// The game step in its fixed order of stages, the settling of instance changes, animation and motion.
#include "runner/shell/Game/Game_Step.h"

#include "runner/assets/Event_Dispatch.h"
#include "runner/assets/Object_Lists.h"
#include "runner/assets/Object_Main.h"
#include "runner/assets/Runner_Form.h"
#include "runner/assets/Sprite_Main.h"
#include "runner/core/Code/Code_Runner.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/Profiler.h"
#include "runner/core/Code/Random.h"
#include "runner/core/Code/Run_Room.h"
#include "runner/core/Platform/Timer.h"
#include "runner/room/Room_Collision.h"
#include "runner/room/Room_Main.h"
#include "runner/room/Variable_BuiltIn.h"
#include "runner/shell/RunState.h"
#include "runner/shell/Shell_Services.h"
#ifdef ZB_SHELL_HAS_GRAPHICS
#include "runner/shell/DebugOverlay.h"
#endif
#ifdef ZB_SHELL_HAS_FUNCTION
#include "runner/function/Layer/Layer_Manager.h"
#endif

#include <cmath>

// Runs one game step: timing and housekeeping, the update stages, then drawing, background
// scrolling and the step count. Events do not settle object, depth and activation changes
// themselves; the changes wait in shared lists that are flushed between stages, so a stage starts
// with the earlier ones applied. After each flush in the update, a pending room change ends the
// step early. DoStep drives the sequence, RunUpdateStages holds the order of events, and
// UpdateMotion tells it whether the physics world has already done the moving.
int64_t g_StepDelta = 0;
int64_t g_LastStepTime = 0;
int32_t g_StepCounter = 0;
bool g_UsagePingSent = false;

namespace {
bool Stop() { return g_NewRoom != kRoomChangeNone; }

// A timing mark of the debug overlay around one phase of the step.
struct OverlayMark {
#ifdef ZB_SHELL_HAS_GRAPHICS
  OverlayMark(uint32_t colour, const char* name) { DebugOverlay_BeginMark(colour, name); }
  ~OverlayMark() { DebugOverlay_EndMark(); }
#else
  OverlayMark(uint32_t, const char*) {}
#endif
  // A copy would end the same mark twice, as the destructor closes it.
  OverlayMark(const OverlayMark&) = delete;
  OverlayMark& operator=(const OverlayMark&) = delete;
};

// One profiled call of a runner stage while the profiler is active.
struct StageMark {
  explicit StageMark(int32_t stage) { Profiler_Push(Profiler::kStage, stage); }
  ~StageMark() { Profiler_Pop(); }
  StageMark(const StageMark&) = delete;
  StageMark& operator=(const StageMark&) = delete;
};

void StepEvents(int32_t subtype) {
  StageMark mark(Profiler::kStageHandleStep);
  PerformStepEvent(subtype);
}

// Settles the stage's changes; true when the step must stop.
bool FlushAndCheck() {
  // Flushed before the test, so changes are settled even when a room change ends the step.
  FlushInstanceChanges();
  return Stop();
}
}  // namespace

void ClearInstanceChanges() {
  // Counted only when object changes are dropped; dropped depth changes leave the count alone.
  if (g_ObjectChangeList.count > 0) ++g_ActiveListEdits;
  g_ObjectChangeList.Clear();
  g_DepthChangeList.Clear();
}

void ApplyDepthChanges() {
  // Without a current room the queued changes are dropped unapplied.
  if (CRoom* room = g_CurrentRoom) CRoom_RefileByDepth(room, g_DepthChangeList.items, g_DepthChangeList.count);
  g_DepthChangeList.Clear();
}

// Settles activation first, then object changes, then depth changes. Each list is handled even
// when no room is current, so no stale entry waits for a later room.
void FlushInstanceChanges() {
  StageMark mark(Profiler::kStageUpdateActiveLists);
  if (g_PendingActivationList.count > 0) {
    if (g_CurrentRoom) CRoom_SyncActivation(g_CurrentRoom);
    g_PendingActivationList.Clear();
  }
  CRoom_ApplyObjectChanges();
  if (g_DepthChangeList.count > 0) ApplyDepthChanges();
}

// Adds the step to the image index, wraps it by one sprite length at most and fires event 7, 7 on
// a wrap. With 4 images, 3.9 + 0.25 becomes 0.15 and 0.1 - 0.25 becomes 3.85.
void AdvanceAnimation(CInstance* inst) {
  double step = inst->imageSpeed;
  // The version-2 runtime plays a sprite at its own speed: frames per game frame, or frames per second of
  // the game's timing source.
  CSprite* sprite = g_Header.version2 && Sprite_Exists(inst->spriteIndex) ? Sprite_Data(inst->spriteIndex) : nullptr;
  if (sprite && sprite->playbackSpeedType == 1) {
    step *= double(sprite->playbackSpeed);
  } else if (sprite) {
    double fps = g_TimingSource.GetFPS();
    // At image speed 1, a playback speed of 15 and 60 fps give 0.25 images per step; a zero fps
    // holds the image still instead of dividing by zero.
    step = fps != 0 ? step * double(sprite->playbackSpeed) / fps : 0;
  }
  double index = double(inst->imageIndex) + step;
  inst->imageIndex = float(index);
  // Without a sprite n is 0: the index keeps its value, yet the event fires on every step.
  int32_t n = Sprite_Exists(inst->spriteIndex) ? inst->GetImageNumber() : 0;
  // Truncated in double: a huge or non-finite image_index must not overflow an integer conversion.
  if (std::trunc(double(inst->imageIndex)) >= n) {
    inst->imageIndex = float(double(inst->imageIndex) - n);
  } else if (inst->imageIndex < 0) {
    inst->imageIndex = float(double(inst->imageIndex) + n);
  } else {
    return;
  }
  EventPerformOnInstance(inst, inst, 7, 7);
}

// Returns true when the physics world did the step; the caller then skips collision events.
// Otherwise it moves each active instance itself.
bool UpdateMotion(bool anyOnPath) {
  StageMark mark(Profiler::kStageHandleInstanceMovement);
  CRoom* room = g_CurrentRoom;
  if (room && room->physicsWorld && g_ShellServices.step.stepPhysicsWorld && g_ShellServices.step.stepPhysicsWorld(room, anyOnPath))
    return true;
  int64_t stage = Stage_Begin();
  for (CInstance* i = Room_FirstActive(); i;) {
    // Read before any event runs, since an event may change the instance's place in the list.
    CInstance* next = i->nextActive;
    i->ApplyFrictionAndGravity();
    // An instance stamped later than the stage's start still moves but gets no path event.
    if (i->AdvancePath() && i->createStamp <= stage) EventPerformOnInstance(i, i, 7, 8);
    // Uses the speeds as the path event left them.
    i->SetPosition(float(double(i->x) + double(i->hspeed)), float(double(i->y) + double(i->vspeed)));
    i = next;
  }
  return false;
}

void DoStep() {
  const StepHooks& h = g_ShellServices.step;
  // No event runs and no stage walks between steps: the records of objects deleted since the last step go.
  Object_FreeDeleted();
  int64_t now = TimeNowMicros();
  // In microseconds: 1000000 to 1016667 gives 16667. Frozen steps update the time too, so the
  // delta never spans them.
  g_StepDelta = now - g_LastStepTime;
  g_LastStepTime = now;
  g_BuiltinState.deltaTime = g_StepDelta;
  if (h.collectGarbage) {
    OverlayMark mark(0xFF808080u, "Garbage Collector");
    h.collectGarbage();
  }
  if (h.restoreRenderStates) h.restoreRenderStates();
  if (h.processQueuedLoad) h.processQueuedLoad();
  if (h.ioStartStep) {
    OverlayMark mark(0xFF00FF00u, "IO&Tamsil");
    h.ioStartStep();
  }
  // Input and queued loads are handled before this return, so they go on while the game is frozen.
  if (h.freezeWhenInactive && h.freezeWhenInactive()) return;
  bool stepped = false;
  {
    OverlayMark mark(0xFF0000FFu, "Update");
    stepped = RunUpdateStages();
  }
  // A step cut short by a room change is neither drawn, scrolled nor counted.
  if (!stepped) return;

  if (g_CurrentRoom) CRoom_RemoveMarkedInstances(g_CurrentRoom);
  if (!h.drawEventEnabled || h.drawEventEnabled()) {
    OverlayMark mark(0xFF00FFFFu, "Draw");
    if (h.drawFrame) h.drawFrame();
    FlushInstanceChanges();
  }
  if (!g_UsagePingSent && g_Header.usageBlock && h.usagePing) {
    // Set before the call, so the ping is not repeated on later steps.
    g_UsagePingSent = true;
    h.usagePing();
  }
  OverlayMark mark(0xFF008080u, "Scroll");
  if (g_CurrentRoom) g_CurrentRoom->ScrollBackgrounds();
  FlushInstanceChanges();
  ++g_StepCounter;
}

// Returns false at the first stage that leaves a room change pending, skipping all later stages.
bool RunUpdateStages() {
  const StepHooks& h = g_ShellServices.step;
  bool anyTimeline = false, anyOnPath = false;
  for (CInstance* i = Room_FirstActive(); i;) {
    CInstance* next = i->nextActive;
    // Saved before this step's events and motion, so the previous position is where the step
    // began.
    i->xPrevious = i->x;
    i->yPrevious = i->y;
    i->SetPathPositionPrevious(i->pathPosition);
    AdvanceAnimation(i);
    anyTimeline = anyTimeline || i->timelineRunning;
    anyOnPath = anyOnPath || i->pathIndex >= 0;
    i = next;
  }
#ifdef ZB_SHELL_HAS_FUNCTION
  if (g_Header.version2) CLayerManager::UpdateLayers(g_CurrentRoom);
#endif
  // Step subtypes run as 1, 0, 2: before input, before motion and after collisions.
  StepEvents(1);
  if (FlushAndCheck()) return false;
  if (h.networkWork) h.networkWork();
  if (FlushAndCheck()) return false;
  if (anyTimeline) {
    HandleTimeLines();
    if (FlushAndCheck()) return false;
  }
  {
    StageMark mark(Profiler::kStageHandleAlarm);
    HandleAlarms();
  }
  if (FlushAndCheck()) return false;
  HandleKeyboardEvents();
  if (FlushAndCheck()) return false;
  if (h.joystickEvents) h.joystickEvents();
  if (FlushAndCheck()) return false;
  HandleMouseEvents();
  if (FlushAndCheck()) return false;
  StepEvents(0);
  if (FlushAndCheck()) return false;
  bool physicsStepped = UpdateMotion(anyOnPath);
  if (FlushAndCheck()) return false;
  {
    StageMark mark(Profiler::kStageHandleOther);
    HandleOtherEvents();
  }
  if (FlushAndCheck()) return false;
  if (h.asyncEvents) h.asyncEvents();
  if (FlushAndCheck()) return false;
  if (!physicsStepped) {
    HandleCollisionEvents();
    if (FlushAndCheck()) return false;
  }
  StepEvents(2);
  if (FlushAndCheck()) return false;
  if (h.particles) h.particles();
  return true;
}
