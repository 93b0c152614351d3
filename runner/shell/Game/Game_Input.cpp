// The keyboard and mouse event stages: one pass per (type, subtype) over the instances of the listed objects.
#include "runner/shell/Game/Game_Step.h"

#include "runner/assets/Event_Dispatch.h"
#include "runner/assets/Object_Lists.h"
#include "runner/assets/Object_Main.h"
#include "runner/assets/Runner_Form.h"
#include "runner/core/Code/Code_Runner.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/Profiler.h"
#include "runner/shell/GraphicsWindow.h"
#include "runner/shell/IO_Main.h"
#include "runner/shell/Shell_Services.h"

#include <unordered_map>

namespace {
// Turns the input state of a step into events. Pass walks the objects listed for one event type
// and subtype, and the perform functions run the event on each eligible instance, some only when
// it lies under the mouse. HandleMouseEvents stores the room position of the mouse here before the
// point tests use it, and s_MouseInside carries each instance's inside state from one step to the
// next.
int32_t s_MouseRoomX = 0, s_MouseRoomY = 0;

bool Eligible(const CInstance* inst, int64_t stamp) {
  return !inst->marked && !inst->deactivated && inst->createStamp <= stamp;
}

template <class F>
void Pass(int32_t type, int32_t subtype, F perform) {
  int64_t stamp = Stage_Begin();
  const auto held = Object_EventListHeld(type, subtype);  // as it stood when the pass began
  const std::vector<int32_t>& list = *held;
  for (size_t k = 0; k < list.size(); ++k) {
    ObjectRecord* o = Object_Data(list[k]);
    if (!o) continue;
    for (ObjectInstanceNode* n = o->instances.first; n;) {
      // Read before the event runs, since the event may take this instance out of the list.
      ObjectInstanceNode* next = n->next;
      if (Eligible(n->instance, stamp)) perform(n->instance);
      n = next;
    }
  }
}

void PerformOn(int32_t type, int32_t subtype) {
  Pass(type, subtype, [&](CInstance* i) { EventPerformOnInstance(i, i, type, subtype); });
}

// Mouse-inside state per instance id: bits 0-1 the answer (1 inside, 2 outside, 0 never computed),
// bits 2-3 the bits that changed at the last computation. An entry lasts while an instance has its id (a
// persistent instance carried into the next room keeps it): once the entries pass twice those the last sweep
// kept, the entries of ids no instance has any more go.
std::unordered_map<int32_t, uint8_t> s_MouseInside;
size_t s_MouseStatesKept = 0;
// An id seen for the first time gets a new entry of 0, the never computed state.
uint8_t& MouseState(CInstance* inst) { return s_MouseInside[inst->id]; }

void SweepMouseStates() {
  // After a sweep that kept 100 entries, the next one runs once there are more than 456. The
  // constant keeps small maps from being swept at every step.
  if (s_MouseInside.size() <= 2 * s_MouseStatesKept + 256) return;
  std::erase_if(s_MouseInside, [](const auto& entry) { return !CInstance_FindByIdFast(entry.first); });
  s_MouseStatesKept = s_MouseInside.size();
}
}  // namespace

void IO_ForgetMouseStates() {
  s_MouseInside.clear();
  s_MouseStatesKept = 0;
}


void IO_PerformKeyboardEvent(int32_t subtype) { PerformOn(5, subtype); }
void IO_PerformKeyPressEvent(int32_t subtype) { PerformOn(9, subtype); }
void IO_PerformKeyReleaseEvent(int32_t subtype) { PerformOn(10, subtype); }
void IO_PerformMouseEvent(int32_t subtype) { PerformOn(6, subtype); }

void IO_PerformMouseEventAtMouse(int32_t subtype) {
  Pass(6, subtype, [&](CInstance* i) {
    if (i->CollisionPoint(float(s_MouseRoomX), float(s_MouseRoomY), true)) EventPerformOnInstance(i, i, 6, subtype);
  });
}

void IO_PerformMouseEnterLeave() {
  SweepMouseStates();
  int64_t stamp = Stage_Begin();
  for (int32_t sub = 10; sub <= 11; ++sub) {
    const auto& list = Object_EventList(6, sub);
    for (size_t k = 0; k < list.size(); ++k) {
      ObjectRecord* o = Object_Data(list[k]);
      if (!o) continue;
      for (ObjectInstanceNode* n = o->instances.first; n; n = n->next) {
        CInstance* i = n->instance;
        // The comparison is strict, unlike in Eligible: stamping the instance below marks it as
        // computed. An instance reached through both subtypes would otherwise be computed twice,
        // and the second time would wipe the changed bits.
        if (i->marked || i->deactivated || i->createStamp >= stamp) continue;
        i->createStamp = stamp;
        int inside = i->CollisionPoint(float(s_MouseRoomX), float(s_MouseRoomY), true) ? 1 : 2;
        uint8_t& state = MouseState(i);
        // Going from outside (2) to inside (1) gives 3 << 2 | 1 = 13, which passes the & 5 test
        // for entering; the way back gives 14, which passes & 10 for leaving. Staying inside gives
        // 1 and passes neither. From 0 the first answer counts as a change too: 5 inside, 10
        // outside.
        state = uint8_t(((inside ^ (state & 3)) << 2) | inside);
      }
    }
  }
  Pass(6, 10, [](CInstance* i) {
    if ((MouseState(i) & 5) == 5) EventPerformOnInstance(i, i, 6, 10);
  });
  Pass(6, 11, [](CInstance* i) {
    if ((MouseState(i) & 10) == 10) EventPerformOnInstance(i, i, 6, 11);
  });
}

void HandleKeyboardEvents() {
  bool held = false, pressed = false, released = false;
  for (int key = 8; key <= 255; ++key) {
    // Testing pressed as well gives a key that went down and up within one step its keyboard
    // event.
    if (g_IOState.keyDown[key] || g_IOState.keyPressed[key]) {
      IO_PerformKeyboardEvent(key);
      held = true;
      if (g_IOState.keyPressed[key]) {
        IO_PerformKeyPressEvent(key);
        pressed = true;
      }
    }
    if (g_IOState.keyReleased[key]) {
      IO_PerformKeyReleaseEvent(key);
      released = true;
    }
  }
  // Subtypes 0 and 1 lie below the key range of the loop and sum it up: 1 when some key qualified,
  // 0 when none did.
  IO_PerformKeyboardEvent(held ? 1 : 0);
  IO_PerformKeyPressEvent(pressed ? 1 : 0);
  IO_PerformKeyReleaseEvent(released ? 1 : 0);
}

void HandleMouseEvents() {
  ProfilerStageMark mark(Profiler::kStageHandleMouse);
  if (!g_ShellServices.step.windowVisible) return;
  if (g_ShellServices.step.gestures) g_ShellServices.step.gestures();
  s_MouseRoomX = Window_GetMouseX(0);
  s_MouseRoomY = Window_GetMouseY(0);
  auto held = [] {
    bool any = false;
    for (int b = 1; b <= 3; ++b) {
      if (g_IOState.buttonDown[0][b - 1] || g_IOState.buttonPressed[0][b - 1]) {
        // Button 1 gives subtype 0 for instances under the mouse and 50 for all listed ones.
        IO_PerformMouseEventAtMouse(b - 1);
        IO_PerformMouseEvent(49 + b);
        any = true;
      }
    }
    if (!any) IO_PerformMouseEventAtMouse(3);
  };
  bool version2 = g_Header.version2;
  // The game's header decides whether held buttons are reported before the presses or after them.
  if (!version2) held();
  for (int b = 1; b <= 3; ++b) {
    if (!g_IOState.buttonPressed[0][b - 1]) continue;
    // Button 1 gives 4 under the mouse and 53 everywhere; 12 is sent once for each pressed button.
    // The releases below follow the same pattern with 7, 56 and 13.
    IO_PerformMouseEventAtMouse(3 + b);
    IO_PerformMouseEvent(12);
    IO_PerformMouseEvent(52 + b);
  }
  if (version2) held();
  for (int b = 1; b <= 3; ++b) {
    if (!g_IOState.buttonReleased[0][b - 1]) continue;
    IO_PerformMouseEventAtMouse(6 + b);
    IO_PerformMouseEvent(13);
    IO_PerformMouseEvent(55 + b);
  }
  IO_PerformMouseEnterLeave();
  if (g_IOState.wheelUp[0]) IO_PerformMouseEvent(60);
  if (g_IOState.wheelDown[0]) IO_PerformMouseEvent(61);
}
