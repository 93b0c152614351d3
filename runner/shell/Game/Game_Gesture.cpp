// The gesture step: touch trackers, the gesture list, pinch and rotation detection, targets and event dispatch.
#ifdef ZB_SHELL_HAS_FUNCTION
#include "runner/shell/Game/Game_Gesture.h"

#include <algorithm>
#include <cmath>

#include "platform/window/Display.h"
#include "runner/assets/Event_Dispatch.h"
#include "runner/assets/Id_Counters.h"
#include "runner/assets/Object_Lists.h"
#include "runner/assets/Object_Main.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Platform/Timer.h"
#include "runner/function/DS/Support_Data_Structures.h"
#include "runner/function/Function_Data_Structures.h"
#include "runner/function/Input/Function_Gesture.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/room/Variable_BuiltIn.h"
#include "runner/shell/Game/Game_GestureTypes.h"
#include "runner/shell/GraphicsWindow.h"
#include "runner/shell/IO_Main.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// An event waiting for DispatchEvents. It owns its map, which ClearEvents destroys; -1 means no
// map. The targets are a copy of the gesture's list at the time of queueing, so later changes to
// that list do not reach it.
struct GestureEvent {
  int32_t kind;
  int32_t map;
  std::vector<int32_t> targets;
};

// Trackers and gestures are held by pointer so that their addresses survive growth of the vectors:
// a gesture may append another one while its own Process is running. Gestures refer to trackers by
// id, not by address, since a tracker can go before the gesture does.
std::vector<std::unique_ptr<TouchTracker>> s_Trackers;
std::vector<std::unique_ptr<CGesture>> s_Gestures;
std::vector<GestureEvent> s_Events;

const GestureSettings& Settings() { return g_GestureSettings; }

// Keeps the position both in window pixels and divided by the dots per inch. At 96 dpi, x = 192
// gives ix = 2, so the pinch thresholds do not depend on the density of the display.
GestureSample SampleOf(int32_t device, int64_t now) {
  GestureSample s;
  s.time = now;
  s.x = Gesture_DeviceX(device);
  s.y = Gesture_DeviceY(device);
  s.ix = float(s.x) / Gesture_DpiX();
  s.iy = float(s.y) / Gesture_DpiY();
  return s;
}

void DestroyMap(int32_t map) {
  // One lock covers both the test and the destruction, so the map cannot vanish in between.
  DsMutexLock lock;
  // The structures may have been freed already at shutdown.
  if (map >= 0 && DsMap_FromIndex(map)) DsMap_Destroy(map);
}

void ClearEvents() {
  for (GestureEvent& e : s_Events) DestroyMap(e.map);
  s_Events.clear();
}

// Trackers: released ones go, newly released ones are marked, held ones take a sample; new presses get one.
void UpdateTrackers(int64_t now) {
  // A tracker released in one step survives until the next one. During that step the gestures can
  // see the release and still read the last position for their end events.
  std::erase_if(s_Trackers, [](const auto& t) { return t->released; });
  for (auto& t : s_Trackers) {
    if (!Gesture_DeviceDown(t->device)) {
      // No sample is added on release, so Latest() remains the last position where the finger was
      // held.
      t->released = true;
      t->releaseTime = now;
    } else {
      t->Add(SampleOf(t->device, now));
    }
  }
  for (int32_t d = 0; d < kIODevices; ++d) {
    if (!Gesture_DeviceDown(d)) continue;
    bool tracked = std::any_of(s_Trackers.begin(), s_Trackers.end(), [d](const auto& t) { return t->device == d; });
    if (tracked) continue;
    auto t = std::make_unique<TouchTracker>();
    t->device = d;
    // A press gets a new id even on a device used before, so a gesture waiting on the old id does
    // not take the new press for its finger.
    t->id = g_IdCounters.nextTouchTracker++;
    t->Add(SampleOf(d, now));
    t->start = t->Latest();
    s_Trackers.push_back(std::move(t));
  }
}

// Processes every gesture, including those appended while the list is walked; then drops the finished ones.
void ProcessGestures(int64_t now) {
  // The index and the size test in each round allow Process to append: a drag spawned by an
  // unknown press is processed in the same step.
  for (size_t i = 0; i < s_Gestures.size(); ++i) {
    CGesture* g = s_Gestures[i].get();
    g->Process(now);
    // Set after Process on purpose: inside Process, now - lastUpdate is still the time since the
    // previous step, from which CGestureDrag::Release computes its speed.
    g->lastUpdate = now;
  }
}

void RemoveFinished() {
  std::erase_if(s_Gestures, [](const auto& g) { return g->state == kGestureFinished; });
}

// A held device that no gesture owns gets an unknown press. It runs after RemoveFinished, so a
// finger whose gesture has just ended while still down begins anew in the same step.
void StartPresses(int64_t now) {
  for (int32_t d = 0; d < kIODevices; ++d) {
    if (!Gesture_DeviceDown(d)) continue;
    bool owned = std::any_of(s_Gestures.begin(), s_Gestures.end(), [d](const auto& g) { return g->OwnsDevice(d); });
    if (owned) continue;
    auto g = std::make_unique<CGestureUnknown>(d);
    g->Begin(Gesture_DeviceX(d), Gesture_DeviceY(d), now);
    s_Gestures.push_back(std::move(g));
  }
}

// Whether a pair is free for a new two-finger gesture of `kind`: no such gesture holds both trackers,
// and no two-finger gesture holds exactly one of them.
bool PairFree(int32_t kind, int32_t a, int32_t b) {
  // With a pinch on trackers 1 and 2, a rotation on 1 and 2 may start beside it, a second pinch on
  // them may not, and neither kind may start on 2 and 3. Single-finger gestures do not block a
  // pair.
  for (const auto& g : s_Gestures) {
    if (g->GetFingerCount() != 2) continue;
    bool ua = g->UsesTouch(a), ub = g->UsesTouch(b);
    if (ua != ub) return false;
    if (ua && ub && g->kind == kind) return false;
  }
  return true;
}

struct Vec {
  float x, y;
};
float Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
float Length(Vec a) { return std::sqrt(Dot(a, a)); }
Vec Scaled(Vec a, float s) { return {a.x * s, a.y * s}; }
// The way from the press to the latest position, in inches.
Vec Travel(const TouchTracker& t) { return {t.Latest().ix - t.start.ix, t.Latest().iy - t.start.iy}; }

bool PinchStarts(const TouchTracker& first, const TouchTracker& second) {
  Vec d1 = Travel(first), d2 = Travel(second);
  float limit = Settings().pinchDistance * Settings().pinchDistance;
  // At least one finger must have travelled further than the pinch distance; the squares are
  // compared, which saves the roots.
  if (!(Dot(d1, d1) > limit || Dot(d2, d2) > limit)) return false;
  // The unit vector from the first finger to the second. Fingers on the same spot give a zero
  // vector, as does a finger that has not moved, which avoids dividing by zero.
  Vec between = {second.Latest().ix - first.Latest().ix, second.Latest().iy - first.Latest().iy};
  float gap = Length(between);
  Vec u = gap > 0 ? Scaled(between, 1 / gap) : Vec{0, 0};
  float l1 = Length(d1), l2 = Length(d2);
  Vec n1 = l1 > 0 ? Scaled(d1, 1 / l1) : Vec{0, 0};
  Vec n2 = l2 > 0 ? Scaled(d2, 1 / l2) : Vec{0, 0};
  // Cosines between each finger's travel and the direction to the other finger: 1 is straight
  // towards it, -1 straight away. The second is negated because the line runs from the first
  // finger to the second.
  float c1 = Dot(n1, u), c2 = -Dot(n2, u);
  float towards = std::cos(Settings().pinchAngleTowards * kPi / 180);
  float away = std::cos(Settings().pinchAngleAway * kPi / 180);
  // With both angles at 45 degrees the limits are 0.707 and -0.707, so a finger moving sideways
  // (near 0) does not count as pinching.
  auto decisive = [&](float c) { return c > towards || c < -away; };
  // A finger that moved less than a thousandth of an inch has no useful direction, so the other
  // one decides alone.
  if (l1 < 0.001f) return decisive(c2);
  if (l2 < 0.001f) return decisive(c1);
  // When both moved, their directions must also oppose each other. An opposing angle of 45 degrees
  // asks for a product below -0.707, that is, more than 135 degrees between them.
  return Dot(n1, n2) < -std::cos(Settings().opposingAngle * kPi / 180) && (decisive(c1) || decisive(c2));
}

// Walks both histories back over the rotate time, summing the turn of the line between the fingers;
// true when the walk covered the whole window in one direction and turned more than the rotate angle.
bool RotationStarts(const TouchTracker& first, const TouchTracker& second, int64_t now) {
  // Times are in microseconds, as TimeNowMicros gives them to the samples.
  const int64_t oldest = now - Settings().rotateTime;
  int32_t back1 = 0, back2 = 0;
  float sum = 0, previous = 0;
  bool havePrevious = false;
  for (;;) {
    const GestureSample* s1 = first.Back(back1);
    const GestureSample* s2 = second.Back(back2);
    // Both histories have passed the start of the window, so the walk is complete and the sum can
    // be judged.
    if (s1->time < oldest && s2->time < oldest) break;
    float angle;
    // Samples with both fingers on one spot have no angle and are passed over; `previous` keeps
    // the last usable one.
    if (Gesture_FingerAngle(*s1, *s2, angle)) {
      if (havePrevious) {
        float next = sum + Gesture_WrapAngle(angle - previous);
        // It is the total that may not change sign: from 0.10, a turn of -0.04 goes on with 0.06,
        // while -0.15 would give -0.05 and ends the walk.
        if ((sum > 0 && next < 0) || (sum < 0 && next > 0)) return false;
        sum = next;
      }
      previous = angle;
      havePrevious = true;
    }
    // The history whose sample is newer steps back, the first one on a tie, so the two compared
    // samples stay close in time.
    bool stepFirst = s1->time >= s2->time;
    int32_t& step = stepFirst ? back1 : back2;
    // A history that runs out before the window is covered means the fingers have not been down
    // long enough.
    if (!(stepFirst ? first : second).Back(step + 1)) return false;
    ++step;
  }
  // The walk goes backwards in time, so the sign of the sum is opposite to the real turn; only its
  // size matters here.
  return std::fabs(sum) > Settings().rotateAngle * kPi / 180;
}

template <class T>
void DetectPairs(int32_t kind, int64_t now, bool (*starts)(const TouchTracker&, const TouchTracker&, int64_t)) {
  // Starting j after i visits a pair once and never pairs a tracker with itself.
  for (size_t i = 0; i < s_Trackers.size(); ++i) {
    for (size_t j = i + 1; j < s_Trackers.size(); ++j) {
      const TouchTracker& a = *s_Trackers[i];
      const TouchTracker& b = *s_Trackers[j];
      if (a.released || b.released || !PairFree(kind, a.id, b.id)) continue;
      if (!starts(a, b, now)) continue;
      auto g = std::make_unique<T>(a.id, b.id);
      g->state = kGestureStarted;
      g->startTime = g->lastUpdate = now;
      // Appended at once, so PairFree sees it for the remaining pairs: with three fingers, a pinch
      // found on 1 and 2 rules out 1 with 3 and 2 with 3. Its first Process, which queues the
      // start event, comes in the next step.
      s_Gestures.push_back(std::move(g));
    }
  }
}

bool Eligible(const CInstance* inst, int64_t stamp) { return inst && !Stage_Skips(inst, stamp); }

void DispatchEvent(const GestureEvent& e) {
  int64_t stamp = Stage_Begin();
  // Handlers reach the event's map through eventData. It holds only during this dispatch and
  // returns to -1 below.
  g_BuiltinState.eventData = e.map;
  for (int32_t id : e.targets) {
    // Targets are looked up again by id, because an earlier handler may have removed the instance
    // since the event was queued.
    CInstance* inst = CInstance_FindByIdFast(id);
    if (!Eligible(inst, stamp)) continue;
    int32_t owner = -1;
    if (FindEventWithParents(inst->objectIndex, 13, e.kind, &owner)) EventPerformOnInstance(inst, inst, 13, e.kind);
  }
  // The second pass raises the global form of the event, at subtype 64 higher: a tap (0) runs as
  // 64, a drag end (4) as 68. It ignores the target list, so position plays no part.
  const auto held = Object_EventListHeld(13, 64 + e.kind);  // as it stood when the pass began
  const std::vector<int32_t>& list = *held;
  for (size_t k = 0; k < list.size(); ++k) {
    ObjectRecord* o = Object_Data(list[k]);
    if (!o) continue;
    for (ObjectInstanceNode* n = o->instances.first; n;) {
      // Read before the handler runs, since the handler may take the current node out of the list.
      ObjectInstanceNode* next = n->next;
      if (Eligible(n->instance, stamp)) EventPerformOnInstance(n->instance, n->instance, 13, 64 + e.kind);
      n = next;
    }
  }
  g_BuiltinState.eventData = -1;
}

void DispatchEvents() {
  // A handler may end the game; the list is walked by index.
  for (size_t i = 0; i < s_Events.size(); ++i) DispatchEvent(s_Events[i]);
}

}  // namespace

// ---------------------------------------------------------------- helpers of the recognisers

bool Gesture_DeviceDown(int32_t device) {
  return device >= 0 && device < kIODevices && g_IOState.buttonDown[device][0] != 0;
}
int32_t Gesture_DeviceX(int32_t device) { return device >= 0 && device < kIODevices ? g_IOState.mouseX[device] : 0; }
int32_t Gesture_DeviceY(int32_t device) { return device >= 0 && device < kIODevices ? g_IOState.mouseY[device] : 0; }
float Gesture_DpiX() { return zb::window::GetDisplayDpi(false); }
float Gesture_DpiY() { return zb::window::GetDisplayDpi(true); }

// A length in inches from pixel offsets, each axis with its own density. Pixels per second go in
// the same way and come out as inches per second, as the flick test uses it.
float Gesture_Distance(float dx, float dy) {
  float x = dx / Gesture_DpiX(), y = dy / Gesture_DpiY();
  return std::sqrt(x * x + y * y);
}

void Gesture_MapPosition(int32_t x, int32_t y, int32_t view, int32_t& roomX, int32_t& roomY, float& guiX, float& guiY) {
  // Without a view, or when the view cannot map the point, the window's general mapping to the
  // room is used, so roomX and roomY come from one of the two.
  if (view < 0 || !Window_ToViewRoom(view, x, y, roomX, roomY)) Window_ToRoom(x, y, roomX, roomY);
  const float* m = g_Gui.inverse;
  // The inverse GUI matrix applied to a point with z = 0 and w = 1: elements 0, 4, 12 give x and
  // 1, 5, 13 give y.
  guiX = float(double(m[0]) * x + double(m[4]) * y + double(m[12]));
  guiY = float(double(m[1]) * x + double(m[5]) * y + double(m[13]));
}

// The returned pointer stays valid while the list grows; it ends when RemoveFinished drops the
// finished gesture.
CGesture* Gesture_Append(std::unique_ptr<CGesture> gesture) {
  s_Gestures.push_back(std::move(gesture));
  return s_Gestures.back().get();
}

// Also finds a tracker in the step in which it was released; callers must test `released`
// themselves. From the next step on the result is null.
const TouchTracker* Gesture_FindTracker(int32_t id) {
  for (const auto& t : s_Trackers)
    if (t->id == id) return t.get();
  return nullptr;
}

// The angle runs from 0 to 2 pi, measured from the positive y axis: (0, 1) gives 0, (1, 0) gives
// pi/2, (-1, 0) gives 3 pi/2. For coincident points it returns false and leaves `angle` as it was.
bool Gesture_FingerAngle(const GestureSample& a, const GestureSample& b, float& angle) {
  float dx = b.ix - a.ix, dy = b.iy - a.iy;
  float length = std::sqrt(dx * dx + dy * dy);
  if (!(length > 0)) return false;
  angle = std::acos(std::clamp(dy / length, -1.0f, 1.0f));
  if (dx < 0) angle = 2 * kPi - angle;
  return true;
}

// Brings the difference of two finger angles into (-pi, pi]. One correction is enough, as such
// angles differ by 2 pi at most: from 350 to 10 degrees the difference of -340 becomes a turn of
// 20.
float Gesture_WrapAngle(float delta) {
  if (delta > kPi) return delta - 2 * kPi;
  if (delta <= -kPi) return delta + 2 * kPi;
  return delta;
}

// The new map belongs to the caller until Queue hands it to an event, which destroys it later.
int32_t Gesture_NewMap() {
  DsMutexLock lock;
  return DsMap_Create();
}

void Gesture_MapAdd(int32_t map, const char* key, double value) {
  DsMutexLock lock;
  DsMap_AddReal(map, key, value);
}

// ---------------------------------------------------------------- trackers and gestures

void TouchTracker::Add(const GestureSample& s) {
  samples[head] = s;
  head = (head + 1) % kGestureRing;
  // When the write position catches up with the oldest sample, that sample is dropped. One slot
  // stays unused, so at most kGestureRing - 1 samples are kept.
  if (head == tail) tail = (tail + 1) % kGestureRing;
}

const GestureSample* TouchTracker::Back(int32_t back) const {
  if (back < 0 || back >= Count()) return nullptr;
  // back = 0 is the newest sample, just before head. Adding twice the ring size keeps the sum
  // positive: with head = 0 and back = 0 the last slot is read.
  return &samples[(head - 1 - back + 2 * kGestureRing) % kGestureRing];
}

CGesture::CGesture(int32_t kind) : id(g_IdCounters.nextGesture++), kind(kind) {}

// Gathers the instances under a window point whose objects are listed for the given gesture
// subtype. With `replace` false they are added to the earlier ones, and the search before
// push_back keeps an instance from being entered twice. Ids are stored rather than pointers,
// because a gesture can outlast an instance.
void CGesture::CollectTargets(int32_t subtype, int32_t wx, int32_t wy, bool replace) {
  if (replace) targets.clear();
  int32_t rx = 0, ry = 0;
  Window_ToRoom(wx, wy, rx, ry);
  int64_t stamp = Stage_Begin();
  const std::vector<int32_t>& list = Object_EventList(13, subtype);
  for (size_t k = 0; k < list.size(); ++k) {
    ObjectRecord* o = Object_Data(list[k]);
    if (!o) continue;
    for (ObjectInstanceNode* n = o->instances.first; n; n = n->next) {
      CInstance* inst = n->instance;
      if (!Eligible(inst, stamp) || !inst->CollisionPoint(float(rx), float(ry), true)) continue;
      if (std::find(targets.begin(), targets.end(), inst->id) == targets.end()) targets.push_back(inst->id);
    }
  }
}

void CGesture::Queue(int32_t event, int32_t map) { s_Events.push_back(GestureEvent{event, map, targets}); }

// ---------------------------------------------------------------- the step

void Gesture_ProcessStep() {
  // Last step's events are cleared only now, so their maps lived through that whole step. The
  // order then matters: trackers first, so gestures see current samples; dispatch before new
  // gestures start; finished gestures removed before StartPresses, so their devices are free. The
  // same `now` serves all stages.
  ClearEvents();
  int64_t now = TimeNowMicros();
  UpdateTrackers(now);
  ProcessGestures(now);
  DispatchEvents();
  RemoveFinished();
  StartPresses(now);
  DetectPairs<CGesturePinch>(kGesturePinch, now, [](const TouchTracker& a, const TouchTracker& b, int64_t) {
    return PinchStarts(a, b);
  });
  DetectPairs<CGestureRotate>(kGestureRotate, now, RotationStarts);
}

void Gesture_Shutdown() {
  // Events go first because their maps need destroying; gestures and trackers free themselves.
  ClearEvents();
  s_Gestures.clear();
  s_Trackers.clear();
}

int32_t Gesture_TrackerCount() { return int32_t(s_Trackers.size()); }
int32_t Gesture_ActiveCount() { return int32_t(s_Gestures.size()); }
#endif
