// The touch trackers and the gesture class tree shared by the recognisers and the step.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

constexpr int kGestureRing = 64;

struct GestureSample {
  int64_t time = 0;
  int32_t x = 0, y = 0;     // window pixels
  float ix = 0, iy = 0;     // inches
};

// One per device whose button 1 is down; lives one more step once released.
struct TouchTracker {
  int32_t device = 0;
  int32_t id = 0;
  GestureSample start;
  GestureSample samples[kGestureRing];
  int32_t head = 0, tail = 0;
  bool released = false;
  int64_t releaseTime = 0;

  void Add(const GestureSample& s);
  int32_t Count() const { return (head - tail + kGestureRing) % kGestureRing; }
  // The sample `back` steps before the newest (0 the newest); null past the oldest.
  const GestureSample* Back(int32_t back) const;
  const GestureSample& Latest() const { return *Back(0); }
};

enum GestureKind { kGestureUnknown = 0, kGestureTap, kGestureDoubleTap, kGestureDrag, kGesturePinch, kGestureRotate };
enum GestureState { kGestureNew = -2, kGestureStarted = 0, kGestureRunning = 1, kGestureSecond = 2, kGestureFinished = -1 };

class CGesture {
 public:
  explicit CGesture(int32_t kind);
  virtual ~CGesture() = default;
  virtual void Process(int64_t now) = 0;
  virtual bool OwnsDevice(int32_t device) const = 0;
  virtual bool UsesTouch(int32_t trackerId) const = 0;
  virtual int32_t GetFingerCount() const = 0;
  // Replaces (or adds to) the targets: instances under the window point with gesture event `subtype`.
  void CollectTargets(int32_t subtype, int32_t wx, int32_t wy, bool replace);
  // Queues an event of instance subtype `event` with its map (owned by the event) and a copy of the targets.
  void Queue(int32_t event, int32_t map);

  int32_t id;
  int32_t kind;
  std::vector<int32_t> targets;
  int32_t state = kGestureNew;
  int64_t startTime = 0;
  int64_t lastUpdate = 0;
};

class CSingleFingerGesture : public CGesture {
 public:
  CSingleFingerGesture(int32_t kind, int32_t device) : CGesture(kind), device(device) {}
  bool OwnsDevice(int32_t d) const override { return d == device; }
  bool UsesTouch(int32_t) const override { return false; }
  int32_t GetFingerCount() const override { return 1; }
  // While the button is down: previous := current, current := the device's position.
  virtual void Update(int64_t now);
  // The 20-key map of a current point (x, y) after a previous point.
  virtual int32_t MakeEventMap(int32_t x, int32_t y, int32_t px, int32_t py, int64_t now);
  // Starts at (x, y) with state 0 and both times `now`.
  void Begin(int32_t x, int32_t y, int64_t now);
  bool Down() const;

  int32_t device;
  int32_t startView = -1;
  int32_t curX = 0, curY = 0, prevX = 0, prevY = 0, startX = 0, startY = 0;
  int32_t dx = 0, dy = 0;
};

class CGestureUnknown : public CSingleFingerGesture {
 public:
  explicit CGestureUnknown(int32_t device) : CSingleFingerGesture(kGestureUnknown, device) {}
  void Process(int64_t now) override;
};

class CGestureTap : public CSingleFingerGesture {
 public:
  explicit CGestureTap(int32_t device, int32_t kind = kGestureTap) : CSingleFingerGesture(kind, device) {}
  void Process(int64_t now) override;
  int32_t tapCount = 0;

 private:
  void ProcessCounting(int64_t now);
  void ProcessWaiting(int64_t now);
};

class CGestureDoubleTap : public CGestureTap {
 public:
  explicit CGestureDoubleTap(int32_t device) : CGestureTap(device, kGestureDoubleTap) {}
  void Process(int64_t now) override;
};

class CGestureDrag : public CSingleFingerGesture {
 public:
  explicit CGestureDrag(int32_t device) : CSingleFingerGesture(kGestureDrag, device) {}
  void Process(int64_t now) override;

 private:
  void Release(int64_t now);
};

// Two fingers: a pinch or a rotation over two trackers.
class CTwoFingerGesture : public CGesture {
 public:
  // `centre` names the centre keys ("midpoint", "pivot"); `values` the two keys of the gesture's own values.
  CTwoFingerGesture(int32_t kind, int32_t first, int32_t second, const char* centre, const char* value1,
                    const char* value2)
      : CGesture(kind), touch{first, second}, centreName(centre), valueNames{value1, value2} {}
  bool OwnsDevice(int32_t device) const override;
  bool UsesTouch(int32_t trackerId) const override { return trackerId == touch[0] || trackerId == touch[1]; }
  int32_t GetFingerCount() const override { return 2; }
  // Both trackers, live and not released; false when the gesture is over.
  bool Fingers(const TouchTracker*& a, const TouchTracker*& b) const;
  // The common 21 keys of both fingers and the centre point (midpoint or pivot), without the two values.
  int32_t MakeMap(const char* centre, const TouchTracker* a, const TouchTracker* b);
  // The start: the centre and its view are fixed and the targets collected (the first subtype replaces the
  // list); false, and the gesture over, when a finger is already gone.
  bool Start(const TouchTracker* a, const TouchTracker* b, std::initializer_list<int32_t> subtypes);
  // Queues an event whose map holds both fingers, the centre and the gesture's two values.
  void Emit(int32_t event, const TouchTracker* a, const TouchTracker* b, double value1, double value2);
  // A finger gone: queues the end event (without a map when no finger is left) and ends; false while both live.
  bool EndIfOver(bool live, const TouchTracker* a, const TouchTracker* b, int32_t event, double value1,
                 double value2);

  int32_t touch[2];
  const char* centreName;
  const char* valueNames[2];
  float centreX = 0, centreY = 0;  // window pixels, fixed at the start
  int32_t view = -1;
};

class CGesturePinch : public CTwoFingerGesture {
 public:
  CGesturePinch(int32_t first, int32_t second)
      : CTwoFingerGesture(kGesturePinch, first, second, "midpoint", "relativescale", "absolutescale") {}
  void Process(int64_t now) override;
  float startDistance = 0, lastDistance = 0;
};

class CGestureRotate : public CTwoFingerGesture {
 public:
  CGestureRotate(int32_t first, int32_t second)
      : CTwoFingerGesture(kGestureRotate, first, second, "pivot", "relativeangle", "absoluteangle") {}
  void Process(int64_t now) override;
  float startAngle = 0, lastAngle = 0, accumulated = 0;
};

// Shared helpers of the recognisers (Game_Gesture.cpp).
bool Gesture_DeviceDown(int32_t device);
int32_t Gesture_DeviceX(int32_t device);
int32_t Gesture_DeviceY(int32_t device);
float Gesture_DpiX();
float Gesture_DpiY();
// Length in inches of a window-pixel difference.
float Gesture_Distance(float dx, float dy);
// Room position through a view (-1: the view under the point) and GUI position of a window point.
void Gesture_MapPosition(int32_t x, int32_t y, int32_t view, int32_t& roomX, int32_t& roomY, float& guiX, float& guiY);
// Appends a gesture to the step's list (it is processed in this step when the list is still being walked).
CGesture* Gesture_Append(std::unique_ptr<CGesture> gesture);
const TouchTracker* Gesture_FindTracker(int32_t id);
// The angle (radians, 0..2pi) of the vector from the first point to the second, in inches; false when they coincide.
bool Gesture_FingerAngle(const GestureSample& a, const GestureSample& b, float& angle);
// An angle difference brought into (-pi, pi].
float Gesture_WrapAngle(float delta);
// A new event map (under the data-structure lock) and a value added to it.
int32_t Gesture_NewMap();
void Gesture_MapAdd(int32_t map, const char* key, double value);
