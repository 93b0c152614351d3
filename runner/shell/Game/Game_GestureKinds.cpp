// The gesture recognisers: unknown press, tap, double tap, drag and flick, pinch and rotation.
#ifdef ZB_SHELL_HAS_FUNCTION
#include <cmath>
#include <string>

#include "runner/function/Input/Function_Gesture.h"
#include "runner/shell/Game/Game_GestureTypes.h"
#include "runner/shell/GraphicsWindow.h"

namespace {

const GestureSettings& Settings() { return g_GestureSettings; }

// Instance subtypes of the gesture events.
enum : int32_t {
  // The values are the subtype numbers under which the events are dispatched, running from 0 for a
  // tap to 12 for the end of a rotation, so the order must not change.
  kEvTap = 0, kEvDoubleTap, kEvDragStart, kEvDragging, kEvDragEnd, kEvFlick,
  kEvPinchStart, kEvPinchIn, kEvPinchOut, kEvPinchEnd, kEvRotateStart, kEvRotating, kEvRotateEnd
};

constexpr double kDegreesPerRadian = 57.2957763671875;

// Update sets dx and dy to the movement of the last step, not the way from the press. A finger
// that creeps along therefore becomes a drag through the drag time, not through this test.
bool MovedBeyondDrag(const CSingleFingerGesture& g) {
  return Gesture_Distance(float(g.dx), float(g.dy)) > Settings().dragDistance;
}

// A single-finger gesture of class T appended at (x, y), taking over the start view.
template <class T>
T* Spawn(const CSingleFingerGesture& from, int32_t x, int32_t y, int64_t now) {
  // The new gesture is processed later in the same step, since the gesture list is walked to its
  // growing end. Spawn does not finish the old gesture; the caller does that where needed.
  auto g = std::make_unique<T>(from.device);
  g->Begin(x, y, now);
  // Keeps coordinates tied to the view in which the press began, even if the finger has moved over
  // another one.
  g->startView = from.startView;
  return static_cast<T*>(Gesture_Append(std::move(g)));
}

// A tap event at (x, y) with its count, to the instances under that point with the tap event.
void QueueTap(CSingleFingerGesture& g, int32_t x, int32_t y, int32_t count, int64_t now) {
  g.CollectTargets(kEvTap, x, y, true);
  // The same point is passed as current and previous, so the difference entries of a tap are 0.
  int32_t map = g.MakeEventMap(x, y, x, y, now);
  Gesture_MapAdd(map, "tapcount", count);
  g.Queue(kEvTap, map);
}

}  // namespace

// ---------------------------------------------------------------- single finger

void CSingleFingerGesture::Begin(int32_t x, int32_t y, int64_t now) {
  state = kGestureStarted;
  startTime = lastUpdate = now;
  // Current, previous and start position begin equal, so the first step does not report a jump.
  curX = prevX = startX = x;
  curY = prevY = startY = y;
}

bool CSingleFingerGesture::Down() const { return Gesture_DeviceDown(device); }

void CSingleFingerGesture::Update(int64_t) {
  // Once the finger is up, the last two positions are kept as they are. The tap and drag events
  // after the release are built from them.
  if (!Down()) return;
  prevX = curX;
  prevY = curY;
  curX = Gesture_DeviceX(device);
  curY = Gesture_DeviceY(device);
  dx = curX - prevX;
  dy = curY - prevY;
  // The view is looked for again in each step until one is found, then it stays fixed.
  if (startView == -1) startView = Window_FindView(curX, curY);
}

int32_t CSingleFingerGesture::MakeEventMap(int32_t x, int32_t y, int32_t px, int32_t py, int64_t) {
  int32_t rx, ry, prx, pry, srx, sry;
  float gx, gy, pgx, pgy, sgx, sgy;
  // Current, previous and start point go through the same view, and differences are taken after
  // the mapping. If the room is shown at twice its size, a move from 100 to 110 pixels gives a
  // rawdiffX of 10 but a diffX of about 5.
  Gesture_MapPosition(x, y, startView, rx, ry, gx, gy);
  Gesture_MapPosition(px, py, startView, prx, pry, pgx, pgy);
  Gesture_MapPosition(startX, startY, startView, srx, sry, sgx, sgy);
  int32_t map = Gesture_NewMap();
  const std::pair<const char*, double> keys[] = {
      {"gesture", id},          {"touch", device},        {"posX", rx},           {"posY", ry},
      {"rawposX", x},           {"rawposY", y},           {"guiposX", gx},        {"guiposY", gy},
      {"diffX", rx - prx},      {"diffY", ry - pry},      {"rawdiffX", x - px},   {"rawdiffY", y - py},
      {"guidiffX", gx - pgx},   {"guidiffY", gy - pgy},   {"rawstartposX", startX}, {"rawstartposY", startY},
      {"guistartposX", sgx},    {"guistartposY", sgy},    {"viewstartposX", srx}, {"viewstartposY", sry},
  };
  for (const auto& [key, value] : keys) Gesture_MapAdd(map, key, value);
  return map;
}

// Leaves the press undecided while it is short and still. Release makes it a tap; holding beyond
// the drag time or a large enough movement makes it a drag. Either way this gesture ends in the
// same step.
void CGestureUnknown::Process(int64_t now) {
  Update(now);
  if (Down()) {
    if (now - startTime <= Settings().dragTime && !MovedBeyondDrag(*this)) return;
    // The drag begins at the original press point, so its start event hits the instances that were
    // pressed rather than those now under the finger.
    Spawn<CGestureDrag>(*this, startX, startY, now);
  } else {
    CGestureTap* tap = Spawn<CGestureTap>(*this, startX, startY, now);
    // The tap's own Update changes nothing while the finger is up, so the last positions must be
    // handed over here.
    tap->curX = curX, tap->curY = curY, tap->prevX = prevX, tap->prevY = prevY;
  }
  state = kGestureFinished;
}

void CGestureTap::Process(int64_t now) {
  Update(now);
  if (Settings().tapCount) ProcessCounting(now);
  else ProcessWaiting(now);
}

// Tap count on: every release raises a tap with its count; a second press nearby starts a double tap.
void CGestureTap::ProcessCounting(int64_t now) {
  if (state == kGestureStarted) {
    tapCount = 1;
    QueueTap(*this, curX, curY, 1, now);
    // Restarts the clock, so the double-tap time counts from the reported tap.
    startTime = now;
    state = kGestureRunning;
  } else if (state == kGestureRunning) {
    if (now - startTime > Settings().doubleTapTime) {
      state = kGestureFinished;
    } else if (Down()) {
      // Measured from the first press of the series. A press too far away ends the series; the
      // device is then free and StartPresses opens a new unknown press for it in the same step.
      if (Gesture_Distance(float(curX - startX), float(curY - startY)) >= Settings().doubleTapDistance) {
        state = kGestureFinished;
        return;
      }
      startTime = now;
      state = kGestureSecond;
      // Only the second press starts a double tap; from the third on the presses are merely
      // counted. Both gestures then follow the same device.
      if (tapCount == 1) Spawn<CGestureDoubleTap>(*this, curX, curY, now);
    }
  } else if (state == kGestureSecond) {
    if (Down()) {
      // A further press that is held or moved turns into a drag and ends the series without
      // another tap.
      if (now - startTime > Settings().dragTime || MovedBeyondDrag(*this)) {
        Spawn<CGestureDrag>(*this, startX, startY, now);
        state = kGestureFinished;
      }
      return;
    }
    ++tapCount;
    QueueTap(*this, curX, curY, tapCount, now);
    startTime = now;
    state = kGestureRunning;
  }
}

// Tap count off: the tap waits out the double-tap time; a second press nearby becomes a double tap instead.
void CGestureTap::ProcessWaiting(int64_t now) {
  // startTime is the step in which the first press was released. While no second press comes the
  // gesture just waits; one nearby replaces the tap by a double tap, so no tap event is raised
  // here. A distant press or the end of the waiting time falls through to the tap.
  if (now - startTime <= Settings().doubleTapTime) {
    if (!Down()) return;
    if (Gesture_Distance(float(curX - startX), float(curY - startY)) < Settings().doubleTapDistance) {
      Spawn<CGestureDoubleTap>(*this, curX, curY, now);
      state = kGestureFinished;
      return;
    }
  }
  QueueTap(*this, curX, curY, 1, now);
  state = kGestureFinished;
}

void CGestureDoubleTap::Process(int64_t now) {
  Update(now);
  if (!Down()) {
    CollectTargets(kEvDoubleTap, curX, curY, true);
    Queue(kEvDoubleTap, MakeEventMap(curX, curY, prevX, prevY, now));
    state = kGestureFinished;
    return;
  }
  if (now - startTime <= Settings().dragTime && !MovedBeyondDrag(*this)) return;
  // With the count off, CGestureTap held its tap back when it handed over to this gesture, so the
  // tap is raised here once the second press proves to be a drag. It is queued ahead of the drag
  // start, which follows when the drag is processed. With the count on, the tap gesture does both
  // itself.
  if (!Settings().tapCount) {
    Spawn<CGestureDrag>(*this, startX, startY, now);
    QueueTap(*this, startX, startY, 1, now);
  }
  state = kGestureFinished;
}

void CGestureDrag::Process(int64_t now) {
  Update(now);
  if (state == kGestureStarted) {
    CollectTargets(kEvDragStart, startX, startY, true);
    // Instances for all the drag's events are gathered at the press point, in one list without
    // duplicates. They keep receiving the drag after the finger has left them; DispatchEvent runs
    // only the events an object really has.
    for (int32_t sub : {kEvDragging, kEvDragEnd, kEvFlick}) CollectTargets(sub, startX, startY, false);
    Queue(kEvDragStart, MakeEventMap(startX, startY, startX, startY, now));
    state = kGestureRunning;
  } else if (Down()) {
    // A finger held still raises no dragging event.
    if (curX != prevX || curY != prevY) Queue(kEvDragging, MakeEventMap(curX, curY, prevX, prevY, now));
  } else {
    Release(now);
  }
}

// Drag end, with a flick when the last movement was fast enough.
void CGestureDrag::Release(int64_t now) {
  // lastUpdate is still that of the previous step here. Update kept the last two positions on
  // release, so the speed is the last held movement over this time: 20 pixels in 0.02 seconds give
  // 1000 pixels per second, or 10 inches per second at 100 dpi. With no time elapsed the speed
  // stays 0.
  double elapsed = double(now - lastUpdate) / 1000000.0;
  int32_t vx = 0, vy = 0;
  if (elapsed > 0) {
    vx = int32_t(std::trunc(double(curX - prevX) / elapsed));
    vy = int32_t(std::trunc(double(curY - prevY) / elapsed));
  }
  bool flick = Gesture_Distance(float(vx), float(vy)) > Settings().flickSpeed;
  int32_t map = MakeEventMap(curX, curY, prevX, prevY, now);
  // The drag end tells its handlers whether a flick follows, as it is queued before the flick.
  Gesture_MapAdd(map, "isflick", flick ? 1 : 0);
  Queue(kEvDragEnd, map);
  if (flick) {
    // Adds the instances under the release point to those of the drag, so both groups receive the
    // flick.
    CollectTargets(kEvFlick, curX, curY, false);
    Queue(kEvFlick, MakeEventMap(curX, curY, prevX, prevY, now));
  }
  state = kGestureFinished;
}

// ---------------------------------------------------------------- two fingers

bool CTwoFingerGesture::OwnsDevice(int32_t device) const {
  // Goes through the trackers, since the gesture knows tracker ids only. A finger whose tracker
  // has gone no longer ties up its device.
  for (int32_t t : touch) {
    const TouchTracker* tr = Gesture_FindTracker(t);
    if (tr && tr->device == device) return true;
  }
  return false;
}

// Sets both pointers even when the result is false: a finger released in this step still has a
// tracker, whose last position serves the end event.
bool CTwoFingerGesture::Fingers(const TouchTracker*& a, const TouchTracker*& b) const {
  a = Gesture_FindTracker(touch[0]);
  b = Gesture_FindTracker(touch[1]);
  return a && b && !a->released && !b->released;
}

int32_t CTwoFingerGesture::MakeMap(const char* centre, const TouchTracker* a, const TouchTracker* b) {
  int32_t map = Gesture_NewMap();
  Gesture_MapAdd(map, "gesture", id);
  Gesture_MapAdd(map, "touch1", a->device);
  Gesture_MapAdd(map, "touch2", b->device);
  for (int32_t f = 0; f < 2; ++f) {
    const GestureSample& s = (f == 0 ? a : b)->Latest();
    int32_t rx, ry;
    float gx, gy;
    Gesture_MapPosition(s.x, s.y, view, rx, ry, gx, gy);
    const char* names[] = {"posX", "posY", "rawposX", "rawposY", "guiposX", "guiposY"};
    const double values[] = {double(rx), double(ry), double(s.x), double(s.y), gx, gy};
    // The finger's number is appended to the name, giving posX1 for the first finger and posX2 for
    // the second.
    for (int32_t k = 0; k < 6; ++k) Gesture_MapAdd(map, (std::string(names[k]) + char('1' + f)).c_str(), values[k]);
  }
  int32_t rx, ry;
  float gx, gy;
  // The mapping takes whole pixels, while the raw entries keep the fraction: fingers at x = 100
  // and 105 have a raw centre of 102.5, but 102 is what gets mapped.
  Gesture_MapPosition(int32_t(centreX), int32_t(centreY), view, rx, ry, gx, gy);
  const std::string c = centre;
  const std::pair<std::string, double> keys[] = {
      {c + "X", rx}, {c + "Y", ry}, {"raw" + c + "X", centreX}, {"raw" + c + "Y", centreY},
      {"gui" + c + "X", gx}, {"gui" + c + "Y", gy},
  };
  for (const auto& [key, value] : keys) Gesture_MapAdd(map, key.c_str(), value);
  return map;
}

namespace {
// The centre of two fingers in window pixels.
void Centre(const TouchTracker* a, const TouchTracker* b, float& x, float& y) {
  x = float(a->Latest().x + b->Latest().x) * 0.5f;
  y = float(a->Latest().y + b->Latest().y) * 0.5f;
}

bool Moved(const TouchTracker* t) {
  // A tracker with a single sample has nothing to compare with and counts as not moved.
  const GestureSample* before = t->Back(1);
  return before && (before->x != t->Latest().x || before->y != t->Latest().y);
}

float FingerDistance(const TouchTracker* a, const TouchTracker* b) {
  return Gesture_Distance(float(b->Latest().x - a->Latest().x), float(b->Latest().y - a->Latest().y));
}
}  // namespace

bool CTwoFingerGesture::Start(const TouchTracker* a, const TouchTracker* b, std::initializer_list<int32_t> subtypes) {
  // Detection came a step earlier, so a finger may have gone since. Without both trackers the
  // gesture ends before it has raised an event.
  if (!a || !b) {
    state = kGestureFinished;
    return false;
  }
  Centre(a, b, centreX, centreY);
  // The first subtype clears the target list and the others add to it, so one list serves the
  // events of the whole gesture.
  bool replace = true;
  for (int32_t sub : subtypes) {
    CollectTargets(sub, int32_t(centreX), int32_t(centreY), replace);
    replace = false;
  }
  view = Window_FindView(int32_t(centreX), int32_t(centreY));
  return true;
}

void CTwoFingerGesture::Emit(int32_t event, const TouchTracker* a, const TouchTracker* b, double value1,
                             double value2) {
  int32_t map = MakeMap(centreName, a, b);
  Gesture_MapAdd(map, valueNames[0], value1);
  Gesture_MapAdd(map, valueNames[1], value2);
  Queue(event, map);
}

bool CTwoFingerGesture::EndIfOver(bool live, const TouchTracker* a, const TouchTracker* b, int32_t event,
                                  double value1, double value2) {
  if (live) return false;
  // In the step of the release both trackers still exist and the event carries their last
  // positions. If one is already gone, the event is sent with -1 in place of a map.
  if (a && b) Emit(event, a, b, value1, value2);
  else Queue(event, -1);
  state = kGestureFinished;
  return true;
}

void CGesturePinch::Process(int64_t) {
  const TouchTracker *a, *b;
  bool live = Fingers(a, b);
  if (state == kGestureStarted) {
    if (!Start(a, b, {kEvPinchIn, kEvPinchOut, kEvPinchStart, kEvPinchEnd})) return;
    startDistance = lastDistance = FingerDistance(a, b);
    Emit(kEvPinchStart, a, b, 1, 1);
    state = kGestureRunning;
    return;
  }
  // A false result means both fingers are held, so a and b may be used without a test below.
  if (EndIfOver(live, a, b, kEvPinchEnd, 1, 1)) return;
  if (!Moved(a) && !Moved(b)) return;
  float d = FingerDistance(a, b);
  // Two ratios are reported, to the previous distance and to the first one. Starting at 2 inches,
  // last at 2.5 and now at 3, the relative scale is 1.2 and the absolute one 1.5, which is a pinch
  // out. A ratio of exactly 1, as when both fingers move in parallel, raises nothing.
  float absolute = startDistance != 0 ? d / startDistance : 1.0f;
  if (!(lastDistance > 0)) return;
  float relative = d / lastDistance;
  lastDistance = d;
  if (relative > 1) Emit(kEvPinchOut, a, b, relative, absolute);
  else if (relative < 1) Emit(kEvPinchIn, a, b, relative, absolute);
}

void CGestureRotate::Process(int64_t) {
  const TouchTracker *a, *b;
  bool live = Fingers(a, b);
  if (state == kGestureStarted) {
    if (!Start(a, b, {kEvRotating, kEvRotateStart, kEvRotateEnd})) return;
    Gesture_FingerAngle(a->Latest(), b->Latest(), startAngle);
    lastAngle = startAngle;
    Emit(kEvRotateStart, a, b, 0, 0);
    state = kGestureRunning;
    return;
  }
  // The end event reports no further turn, but the total since the start.
  if (EndIfOver(live, a, b, kEvRotateEnd, 0, accumulated * kDegreesPerRadian)) return;
  float angle;
  if (!Gesture_FingerAngle(a->Latest(), b->Latest(), angle) || angle == lastAngle) return;
  // Wrapping keeps the step small when the line passes the zero direction. The total is not
  // wrapped, so two full turns add up to 720 degrees; angles stay in radians until they are
  // emitted.
  float delta = Gesture_WrapAngle(angle - lastAngle);
  accumulated += delta;
  lastAngle = angle;
  Emit(kEvRotating, a, b, delta * kDegreesPerRadian, accumulated * kDegreesPerRadian);
}
#endif
