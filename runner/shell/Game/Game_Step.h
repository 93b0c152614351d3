// The game step: its stages in order, settling instance changes, animation, motion and the input event stages.
#pragma once

#include <cstdint>

struct CInstance;
class CRoom;

// What the step calls in other subsystems; null entries are skipped.
struct StepHooks {
  void (*collectGarbage)() = nullptr;
  void (*restoreRenderStates)() = nullptr;
  void (*processQueuedLoad)() = nullptr;      // a queued save-game restore
  void (*ioStartStep)() = nullptr;            // input at the start of the step
  bool (*freezeWhenInactive)() = nullptr;     // the game option, with the window not active
  void (*networkWork)() = nullptr;
  void (*joystickEvents)() = nullptr;
  void (*gestures)() = nullptr;
  bool (*stepPhysicsWorld)(CRoom* room, bool anyOnPath) = nullptr;  // false: no world
  void (*asyncEvents)() = nullptr;
  void (*particles)() = nullptr;
  bool (*drawEventEnabled)() = nullptr;       // draw_enable_drawevent; true when null
  void (*drawFrame)() = nullptr;
  void (*usagePing)() = nullptr;              // builds and sends the usage ping of the header's block
  bool windowVisible = true;
};

// Step delta (microseconds), last step time and the count of completed steps.
extern int64_t g_StepDelta;
extern int64_t g_LastStepTime;
extern int32_t g_StepCounter;
// Set before the first usage ping of the process and never cleared, also across game restarts.
extern bool g_UsagePingSent;

void DoStep();
// The stages from the animation to the particles; false when a room change stopped the step.
bool RunUpdateStages();
void FlushInstanceChanges();
void ApplyDepthChanges();
void ClearInstanceChanges();
void AdvanceAnimation(CInstance* inst);
bool UpdateMotion(bool anyOnPath);

// The input event stages and their passes.
void HandleKeyboardEvents();
void HandleMouseEvents();
void IO_PerformKeyboardEvent(int32_t subtype);
void IO_PerformKeyPressEvent(int32_t subtype);
void IO_PerformKeyReleaseEvent(int32_t subtype);
void IO_PerformMouseEvent(int32_t subtype);
void IO_PerformMouseEventAtMouse(int32_t subtype);
void IO_PerformMouseEnterLeave();
// Forgets every instance's mouse-inside state (end of the game).
void IO_ForgetMouseStates();
