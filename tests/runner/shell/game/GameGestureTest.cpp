// Gesture events in the assembled program: taps, double taps, drags, flicks, pinches and rotations,
// with their event maps, on a version-2 test game stepped headless at 96 DPI.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "platform/sys/Clock.h"
#include "runner/function/DS/Support_Data_Structures.h"
#include "runner/function/Function_Data_Structures.h"
#include "runner/function/Input/Function_Gesture.h"
#include "runner/shell/Game/Game_Gesture.h"
#include "runner/shell/Shell_Services.h"
#include "tests/runner/shell/game/GameFixture.h"

using namespace gametest;

namespace {

// One gesture event as a handler saw it.
struct Seen {
  // Id of the receiving instance, which separates the pad's events from the global ones sent to
  // obj_clock.
  int32_t instance;
  // 0 to 12 for an instance event; the matching global event is 64 higher, so a tap is 0 on the
  // pad and 64 on obj_clock.
  int32_t subtype;
  // Value of g_Step when the handler ran, not the engine's own frame counter.
  int32_t frame;
  // Kept as a list beside the map so that a repeated key would show in its size.
  std::vector<std::string> keys;
  std::map<std::string, double> data;
  // A missing key gives NaN, which equals nothing, so an EXPECT_EQ on it fails. A default of 0
  // would let checks such as "touch is 0" pass without the key.
  double operator[](const std::string& key) const {
    auto it = data.find(key);
    return it == data.end() ? NAN : it->second;
  }
};

std::vector<Seen> g_Seen;
int32_t g_Step = 0;
// Stays true once set, so one stray value in any step fails the run's check at the end.
bool g_EventDataLeaked = false;
// Called once a step from obj_clock's Begin Step, with that instance as the caller for built-ins.
std::function<void(int32_t step, CInstance* self)> g_Script;
// Called after the event is stored but still inside the handler, while event_data names the live
// map.
std::function<void(const Seen&, CInstance* self)> g_OnGesture;

// Copies the map's entries under the data structure lock, which is held for the whole walk. If the
// index names no map, the record stays empty and the key checks in the tests fail.
void ReadMap(int32_t index, Seen& s) {
  DsMutexLock lock;
  CDS_Map* m = DsMap_FromIndex(index);
  if (!m) return;
  for (CDS_Map::Node* n = m->FindFirst(); n; n = m->FindNext(n->key)) {
    const char* key = RValue_GetText(&n->key);
    s.keys.push_back(key ? key : "?");
    s.data[s.keys.back()] = n->value.real;
  }
}

// obj_clock (0) counts steps in Begin Step and runs the test's script; every gesture handler logs.
void OnEvent(CInstance* self, CInstance*) {
  // All code entries share this one handler, so the current event's type and subtype decide what
  // to do.
  int32_t type = g_CurrentEvent.type, sub = g_CurrentEvent.subtype;
  if (type == 3 && sub == 1 && self->objectIndex == 0) {
    // Checked before the script runs: Begin Step lies outside any gesture event, so event data
    // must be back at -1 here.
    g_EventDataLeaked |= g_BuiltinState.eventData != -1;
    // Counted up before the script is called, so the first step is 1. Gesture events that follow
    // in the same step carry the same number.
    ++g_Step;
    if (g_Script) g_Script(g_Step, self);
    return;
  }
  if (type != 13) return;
  Seen s{self->id, sub, g_Step, {}, {}};
  // The map is copied now because it is destroyed in the next step, long before the test looks at
  // the results.
  ReadMap(g_BuiltinState.eventData, s);
  g_Seen.push_back(s);
  if (g_OnGesture) g_OnGesture(s, self);
}

constexpr int32_t kClock = 100001, kPad = 100002;

// obj_clock has Begin Step and the global gesture events 64..76; obj_pad the instance events 0..12.
zbb::Game GestureGame() {
  zbb::Game g;
  g.header.width = 384, g.header.height = 216;
  g.header.gameSpeed = 30;  // version-2 frames are paced by the game speed: 33,333 us each
  g.sprites.push_back(SquareSprite("spr_pad", 64));  // obj_pad's instance covers window pixels 64..127
  zbb::Object clock;
  clock.name = "obj_clock";
  clock.events.push_back({3, 1, g.CodeIndex("zbl_Object_obj_clock_BeginStep_1")});
  for (int32_t s = 64; s <= 76; ++s)
    clock.events.push_back({13, s, g.CodeIndex("zbl_Object_obj_clock_Gesture_" + std::to_string(s))});
  zbb::Object pad;
  pad.name = "obj_pad";
  pad.sprite = 0;
  for (int32_t s = 0; s <= 12; ++s)
    pad.events.push_back({13, s, g.CodeIndex("zbl_Object_obj_pad_Gesture_" + std::to_string(s))});
  // The order fixes the object indices: obj_clock is 0, which OnEvent tests for, and obj_pad is 1,
  // which the room instance and the late-created instance use.
  g.objects = {clock, pad};
  zbb::Room room;
  room.name = "rm_touch";
  room.w = 384, room.h = 216;
  zbb::RoomInstance in;
  in.object = 0, in.id = kClock;
  room.instances.push_back(in);
  in.object = 1, in.id = kPad, in.x = 64, in.y = 64;
  room.instances.push_back(in);
  g.rooms = {room};
  // Must be the highest id placed in the room, so that instances created during a run get ids
  // above kPad.
  g.header.lastInstanceId = kPad;
  return g;
}

class GameGestureTest : public GameRunTest {
 protected:
  void SetUp() override {
    GameRunTest::SetUp();
    game = GestureGame();
    Write();
    // Handlers are assigned after Write(), both here and in RunSteps, which writes the game again.
    for (size_t i = 0; i < game.codeNames.size(); ++i) (*code)[i].event = OnEvent;
    g_Seen.clear();
    g_Step = 0;
    g_EventDataLeaked = false;
    g_Script = nullptr;
    g_OnGesture = nullptr;
    g_GestureSettings = GestureSettings{};
  }
  void TearDown() override {
    // Scripts and callbacks hold references to locals of the finished test, so they must not
    // outlive it. The gesture settings are global as well, and one test changes them.
    g_Script = nullptr;
    g_OnGesture = nullptr;
    g_GestureSettings = GestureSettings{};
    GameRunTest::TearDown();
  }
  // Runs `steps` steps with a script of the input keyed by step, on version-2 game data unless `legacy` is set.
  void RunSteps(int32_t steps, std::function<void(int32_t, CInstance*)> script, bool legacy = false) {
    // The major version is the only difference between the two modes; the legacy test relies on it
    // to switch gestures off.
    game.header.major = legacy ? 1 : 2;
    Write();
    for (size_t i = 0; i < game.codeNames.size(); ++i) (*code)[i].event = OnEvent;
    // Cleared on each call so that a test can run several cases in a loop. g_OnGesture is left
    // alone, because tests set it before calling this.
    g_Seen.clear();
    g_Step = 0;
    g_Script = script;
    // A failed ASSERT leaves only this function, not the test that called it.
    ASSERT_EQ(Run({"-testframes", std::to_string(steps)}), 0);
    EXPECT_FALSE(g_EventDataLeaked) << "event_data is -1 outside the gesture events";
    EXPECT_EQ(Gesture_TrackerCount(), 0) << "shut down with the run";
    EXPECT_EQ(Gesture_ActiveCount(), 0);
  }
  // The events one instance received, in order.
  static std::vector<Seen> Of(int32_t instance) {
    std::vector<Seen> out;
    for (const Seen& s : g_Seen)
      if (s.instance == instance) out.push_back(s);
    return out;
  }
  static std::vector<int32_t> Subtypes(const std::vector<Seen>& events) {
    std::vector<int32_t> out;
    for (const Seen& s : events) out.push_back(s.subtype);
    return out;
  }
};

// Mouse input given in one step is seen by the next step's input stage.
void Press(int32_t x, int32_t y) {
  // The move comes first so that the pointer is already at the point when the button changes.
  IO_OnMouseMove(x, y);
  IO_OnMouseDown(1, x, y);
}
void Release(int32_t x, int32_t y) {
  IO_OnMouseMove(x, y);
  IO_OnMouseUp(1, x, y);
}

// Twenty keys shared by taps, drags and flicks; a tap adds "tapcount" and a drag end adds
// "isflick".
const std::vector<std::string> kSingleFingerKeys = {
    "gesture", "touch", "posX", "posY", "rawposX", "rawposY", "guiposX", "guiposY", "diffX", "diffY",
    "rawdiffX", "rawdiffY", "guidiffX", "guidiffY", "rawstartposX", "rawstartposY", "guistartposX",
    "guistartposY", "viewstartposX", "viewstartposY"};

// Compares names without regard to order. Repeated names collapse in a set, which is why some
// tests also check the raw key count.
std::set<std::string> KeySet(std::vector<std::string> keys, std::vector<std::string> extra = {}) {
  keys.insert(keys.end(), extra.begin(), extra.end());
  return {keys.begin(), keys.end()};
}

// Clicks as (press step, release step) pairs at one point, and the taps and double taps raised: the pad
// gets them when the point is on it, obj_clock's global events always.
TEST_F(GameGestureTest, ClicksGiveCountedTapsAndDoubleTaps) {
  struct Case {
    const char* name;
    int32_t x;
    std::vector<std::pair<int32_t, int32_t>> clicks;
    std::vector<std::pair<int32_t, int32_t>> expected;  // (subtype, tapcount or -1)
  };
  // Subtype 0 is a tap and 1 a double tap. A quick second click gives a tap with count 2 and then
  // the double tap. In the slow case, the gap from release in step 2 to press in step 10 is 8
  // steps, about 267 ms, and the count starts again at 1. x = 70 lies on the pad and x = 20 beside
  // it.
  const Case cases[] = {
      {"one click", 70, {{1, 2}}, {{0, 1}}},
      {"two quick clicks", 70, {{1, 2}, {3, 4}}, {{0, 1}, {0, 2}, {1, -1}}},
      {"two clicks far apart in time", 70, {{1, 2}, {10, 11}}, {{0, 1}, {0, 1}}},
      {"two quick clicks beside the pad", 20, {{1, 2}, {3, 4}}, {{0, 1}, {0, 2}, {1, -1}}},
  };
  for (const Case& c : cases) {
    RunSteps(16, [&](int32_t step, CInstance*) {
      for (auto [down, up] : c.clicks) {
        if (step == down) Press(c.x, 70);
        if (step == up) Release(c.x, 70);
      }
    });
    std::vector<Seen> pad = Of(kPad);
    if (c.x < 64) {
      EXPECT_TRUE(pad.empty()) << c.name;
    } else {
      ASSERT_EQ(pad.size(), c.expected.size()) << c.name;
      for (size_t i = 0; i < pad.size(); ++i) {
        EXPECT_EQ(pad[i].subtype, c.expected[i].first) << c.name << " #" << i;
        if (c.expected[i].second > 0) { EXPECT_EQ(pad[i]["tapcount"], c.expected[i].second) << c.name << " #" << i; }
      }
    }
    std::vector<Seen> clock = Of(kClock);
    std::vector<int32_t> expected;
    for (auto [sub, count] : c.expected) expected.push_back(64 + sub);
    EXPECT_EQ(Subtypes(clock), expected) << c.name;
    // Bounded by both sizes, since the EXPECT above does not stop the test when the lists differ
    // in length.
    for (size_t i = 0; i < clock.size() && i < c.expected.size(); ++i) {
      if (c.expected[i].second > 0) { EXPECT_EQ(clock[i]["tapcount"], c.expected[i].second) << c.name << " #" << i; }
      EXPECT_EQ(clock[i]["rawposX"], c.x) << c.name;
      EXPECT_EQ(clock[i]["touch"], 0) << c.name;
    }
  }
}

// Each event's map is destroyed when the next step's gestures are processed.
TEST_F(GameGestureTest, EventMapsLiveUntilTheNextStep) {
  int32_t map = -1;
  std::vector<bool> exists;
  // The tap reaches both the pad and obj_clock, so this keeps the map of whichever handler ran
  // last.
  g_OnGesture = [&](const Seen&, CInstance*) { map = g_BuiltinState.eventData; };
  RunSteps(6, [&](int32_t step, CInstance* self) {
    if (step == 1) Press(70, 70);
    if (step == 2) Release(70, 70);
    // The release in step 2 raises the tap in step 3, after that step's script has run. The checks
    // therefore happen in steps 4, 5 and 6. In step 4 the map still exists, because the script
    // runs before that step's gestures are processed.
    if (map >= 0) {
      RValue e = CallBuiltin(self, "ds_exists", {RValue_Real(map), RValue_Real(1)});
      exists.push_back(e.real != 0);
    }
  });
  ASSERT_GE(map, 0);
  EXPECT_EQ(exists, (std::vector<bool>{true, false, false})) << "kept until the next step's mouse stage";
}

TEST_F(GameGestureTest, ATapIsRaisedInTheStepOfTheReleaseWithTwentyOneKeys) {
  RunSteps(8, [](int32_t step, CInstance*) {
    if (step == 1) Press(70, 75);
    if (step == 2) Release(70, 75);
  });
  std::vector<Seen> pad = Of(kPad);
  ASSERT_EQ(pad.size(), 1u);
  EXPECT_EQ(pad[0].frame, 3) << "the release is seen by step 3's input";
  EXPECT_EQ(KeySet(pad[0].keys), KeySet(kSingleFingerKeys, {"tapcount"}));
  // Counts the raw list, so a key that appeared twice would be caught although the set comparison
  // hides it.
  EXPECT_EQ(pad[0].keys.size(), 21u);
  // The room has no views and the window's size: room, window and GUI positions agree.
  for (const char* k : {"posX", "rawposX", "guiposX", "rawstartposX", "guistartposX", "viewstartposX"})
    EXPECT_EQ(pad[0][k], 70) << k;
  for (const char* k : {"posY", "rawposY", "guiposY"}) EXPECT_EQ(pad[0][k], 75) << k;
}

TEST_F(GameGestureTest, WithTapCountOffTheTapWaitsOutTheDoubleTapTime) {
  int64_t releaseSeen = -1, tapSeen = -1;
  g_OnGesture = [&](const Seen& s, CInstance*) {
    if (s.instance == kPad && s.subtype == 0) tapSeen = zb::sys::ClockNowUs();
  };
  RunSteps(12, [&](int32_t step, CInstance* self) {
    // Switched off before the press, so the whole click is handled under the new setting.
    if (step == 1) CallBuiltin(self, "gesture_tap_count", {RValue_Real(0)});
    if (step == 1) Press(70, 70);
    if (step == 2) Release(70, 70);
    // Step 3 is the one whose input sees the release, and its script runs before the gesture
    // events, so this is the start of the wait.
    if (step == 3) releaseSeen = zb::sys::ClockNowUs();
  });
  std::vector<Seen> pad = Of(kPad);
  ASSERT_EQ(pad.size(), 1u);
  EXPECT_EQ(pad[0]["tapcount"], 1);
  // Three steps of 33,333 us make 99,999 us, just short of this limit, so at that pace the tap has
  // to come at least four steps after the release was seen.
  EXPECT_GT(tapSeen - releaseSeen, 100000) << "raised only after the double-tap time";
  EXPECT_GT(pad[0].frame, 3);
  EXPECT_FALSE(g_GestureSettings.tapCount);
}

// A press at (70, 70) that moves 20 px to the right in one step becomes a drag.
TEST_F(GameGestureTest, APressMovingBeyondTheDragDistanceDragsAndAFastReleaseFlicks) {
  struct Case {
    const char* name;
    bool holdStillBeforeRelease;
    std::vector<int32_t> events;
  };
  const Case cases[] = {
      {"fast release", false, {2, 3, 4, 5}},
      {"release after holding still", true, {2, 3, 4}},
  };
  for (const Case& c : cases) {
    // Waiting until step 5 leaves one step without movement before the release, which is enough to
    // turn the flick into a plain drag end. That idle step must not add a dragging event either.
    int32_t releaseStep = c.holdStillBeforeRelease ? 5 : 4;
    RunSteps(10, [&](int32_t step, CInstance*) {
      if (step == 1) Press(70, 70);
      if (step == 2) IO_OnMouseMove(90, 70);
      if (step == 3) IO_OnMouseMove(100, 70);
      if (step == releaseStep) Release(100, 70);
    });
    std::vector<Seen> pad = Of(kPad);
    // Has to be fatal: the references below need three events, and both expected lists have at
    // least that many.
    ASSERT_EQ(Subtypes(pad), c.events) << c.name;
    const Seen &start = pad[0], &dragging = pad[1], &end = pad[2];
    EXPECT_EQ(start["rawposX"], 70) << "drag start at the press point";
    EXPECT_EQ(start["rawdiffX"], 0);
    EXPECT_EQ(dragging["rawposX"], 100);
    // The difference is measured from the previous position: 100 - 90 = 10. The start event
    // reports the press point with a difference of 0, although the pointer was already at 90.
    EXPECT_EQ(dragging["rawdiffX"], 10);
    EXPECT_EQ(dragging["diffX"], 10);
    EXPECT_EQ(dragging["rawstartposX"], 70);
    EXPECT_EQ(end["isflick"], c.holdStillBeforeRelease ? 0 : 1) << c.name;
    for (const Seen& s : pad) {
      EXPECT_EQ(s["gesture"], start["gesture"]) << "one drag gesture";
      // Only the drag end, subtype 4, carries "isflick"; the flick event itself does not.
      EXPECT_EQ(KeySet(s.keys), KeySet(kSingleFingerKeys, s.subtype == 4 ? std::vector<std::string>{"isflick"}
                                                                         : std::vector<std::string>{}))
          << s.subtype;
    }
    std::vector<int32_t> globals;
    for (int32_t e : c.events) globals.push_back(64 + e);
    EXPECT_EQ(Subtypes(Of(kClock)), globals) << c.name;
  }
}

TEST_F(GameGestureTest, ADragThatNeverMovesGivesNoDraggingEvents) {
  RunSteps(14, [](int32_t step, CInstance*) {
    if (step == 1) Press(70, 70);
    // Held for nine steps, about 300 ms, so that time alone, with no movement, starts the drag.
    if (step == 10) Release(70, 70);
  });
  std::vector<Seen> pad = Of(kPad);
  EXPECT_EQ(Subtypes(pad), (std::vector<int32_t>{2, 4})) << "held past the drag time: start and end only";
  ASSERT_EQ(pad.size(), 2u);
  EXPECT_EQ(pad[1]["isflick"], 0);
}

TEST_F(GameGestureTest, AnInstanceCreatedAfterTheDragStartedGetsNoneOfItsEvents) {
  int32_t late = -1;
  g_OnGesture = [&](const Seen& s, CInstance* self) {
    // Subtype 2 is the pad's own drag start; obj_clock's copy is 66 and is skipped. The second
    // test limits this to one new instance.
    if (s.subtype != 2 || late != -1) return;
    // Makes another obj_pad at (64, 64), exactly over the first one, so only its late creation can
    // explain why it gets no events.
    RValue made =
        CallBuiltin(self, "instance_create_depth", {RValue_Real(64), RValue_Real(64), RValue_Real(0), RValue_Real(1)});
    late = int32_t(made.real);
  };
  RunSteps(10, [](int32_t step, CInstance*) {
    if (step == 1) Press(70, 70);
    if (step == 2) IO_OnMouseMove(90, 70);
    if (step == 3) IO_OnMouseMove(100, 70);
    if (step == 5) Release(100, 70);
  });
  ASSERT_GT(late, kPad);
  EXPECT_EQ(Subtypes(Of(kPad)), (std::vector<int32_t>{2, 3, 4}));
  EXPECT_TRUE(Of(late).empty());
}

TEST_F(GameGestureTest, TheLegacyRuntimeRaisesNoGestureEvents) {
  RunSteps(
      12,
      [](int32_t step, CInstance*) {
        // The same kinds of input that give a tap and a drag with flick on version-2 data.
        if (step == 1) Press(70, 70);
        if (step == 2) Release(70, 70);
        if (step == 4) Press(70, 70);
        if (step == 5) IO_OnMouseMove(100, 70);
        if (step == 7) Release(100, 70);
      },
      true);
  // Shows that the game really stepped, so the empty event list is not just the result of a run
  // that did nothing.
  EXPECT_GT(g_Step, 10);
  EXPECT_TRUE(g_Seen.empty());
}

// Devices 1 and 2 are set directly in the live input state; a step's changes are seen by its mouse stage.
void Finger(int32_t device, bool down, int32_t x, int32_t y) {
  // Writes the state of the device's first button as a level, not an edge, so the scripts call
  // this in every step. Press and Release are not used here because they pass no device.
  g_IOState.buttonDown[device][0] = down ? 1 : 0;
  g_IOState.mouseX[device] = x;
  g_IOState.mouseY[device] = y;
}

// Fifteen keys shared by pinches and rotations; each kind adds eight of its own, which makes 23.
const std::vector<std::string> kTwoFingerKeys = {
    "gesture", "touch1", "touch2", "posX1", "posY1", "rawposX1", "rawposY1", "guiposX1", "guiposY1",
    "posX2", "posY2", "rawposX2", "rawposY2", "guiposX2", "guiposY2"};

std::vector<Seen> InRange(const std::vector<Seen>& events, int32_t low, int32_t high) {
  std::vector<Seen> out;
  for (const Seen& s : events)
    if (s.subtype >= low && s.subtype <= high) out.push_back(s);
  return out;
}

// Two fingers on the pad around (96, 100), each moving 10 px a step along x for five steps, then lifted.
TEST_F(GameGestureTest, TwoFingersMovingApartOrTogetherPinchOutOrIn) {
  struct Case {
    const char* name;
    int32_t gap, step;  // starting gap and change per finger per step
    int32_t pinch;      // 7 pinch in, 8 pinch out
  };
  const Case cases[] = {{"apart", 20, 10, 8}, {"together", 120, -10, 7}};
  for (const Case& c : cases) {
    RunSteps(10, [&](int32_t step, CInstance*) {
      // For "apart" the half gap grows from 10 in step 1 to 60 in step 6, so the fingers go from
      // 86 and 106 to 36 and 156; "together" runs the same path backwards. The formula goes on
      // after step 6, but by then both fingers are up.
      int32_t half = c.gap / 2 + c.step * (step - 1);
      bool down = step <= 6;
      Finger(1, down, 96 - half, 100);
      Finger(2, down, 96 + half, 100);
    });
    std::vector<Seen> pinches = InRange(Of(kPad), 6, 9);
    // At least a start, one movement and an end, which also makes front() and back() valid and
    // gives the loop below something to check.
    ASSERT_GE(pinches.size(), 3u) << c.name;
    EXPECT_EQ(pinches.front().subtype, 6) << c.name;
    EXPECT_EQ(pinches.back().subtype, 9) << c.name;
    for (size_t i = 1; i + 1 < pinches.size(); ++i) {
      EXPECT_EQ(pinches[i].subtype, c.pinch) << c.name << " #" << i;
      // The relative scale compares with the step before and the absolute one with the start, so
      // steady movement keeps both on the same side of 1.
      EXPECT_EQ(pinches[i]["relativescale"] > 1, c.pinch == 8) << c.name;
      EXPECT_EQ(pinches[i]["absolutescale"] > 1, c.pinch == 8) << c.name;
    }
    for (const Seen& s : pinches) {
      EXPECT_EQ(KeySet(s.keys), KeySet(kTwoFingerKeys, {"midpointX", "midpointY", "rawmidpointX", "rawmidpointY",
                                                        "guimidpointX", "guimidpointY", "relativescale",
                                                        "absolutescale"}));
      EXPECT_EQ(s.keys.size(), 23u);
      // Both fingers move by equal amounts in opposite directions, so the midpoint never leaves
      // 96.
      EXPECT_EQ(s["rawmidpointX"], 96);
      EXPECT_EQ(s["touch1"], 1);
      EXPECT_EQ(s["touch2"], 2);
    }
    EXPECT_EQ(pinches.front()["relativescale"], 1);
    EXPECT_TRUE(InRange(Of(kPad), 10, 12).empty()) << "no rotation";
    EXPECT_EQ(Subtypes(InRange(Of(kClock), 70, 73)).size(), pinches.size()) << "each pinch event has its global";
  }
}

// Two fingers 40 px either side of (96, 96) turning 3 degrees a step; after the rotation has started, the
// line between them crosses the downward direction (angle 0), which must not count as a full turn.
TEST_F(GameGestureTest, TwoFingersTurningAroundAPivotRotate) {
  // From -30 degrees at 3 degrees a step, the angle is 0 in step 11 and 12 in step 15, the last
  // step with the fingers down.
  const double kStep = 3.0 * M_PI / 180, kStart = -30.0 * M_PI / 180;
  RunSteps(18, [&](int32_t step, CInstance*) {
    double a = kStart + kStep * (step - 1);
    // Positions are whole pixels, so the angle measured between two steps is not exactly 3
    // degrees; the check below allows 1 degree either way.
    int32_t dx = int32_t(std::lround(40 * std::sin(a))), dy = int32_t(std::lround(40 * std::cos(a)));
    bool down = step <= 15;
    Finger(1, down, 96 - dx, 96 - dy);
    Finger(2, down, 96 + dx, 96 + dy);
  });
  std::vector<Seen> rotations = InRange(Of(kPad), 10, 12);
  ASSERT_GE(rotations.size(), 3u);
  EXPECT_EQ(rotations.front().subtype, 10);
  EXPECT_EQ(rotations.front()["absoluteangle"], 0);
  EXPECT_EQ(rotations.back().subtype, 12);
  double sum = 0;
  for (size_t i = 1; i + 1 < rotations.size(); ++i) {
    EXPECT_EQ(rotations[i].subtype, 11);
    EXPECT_NEAR(std::fabs(rotations[i]["relativeangle"]), 3.0, 1.0) << "#" << i;
    // The absolute angle must equal the running sum of the relative ones. A wrong wrap at angle 0
    // would show as a jump of nearly 360 degrees in one step.
    sum += rotations[i]["relativeangle"];
    EXPECT_NEAR(rotations[i]["absoluteangle"], sum, 1e-3);
  }
  // The end event repeats the total reached by the last rotating event and adds no turn of its
  // own.
  EXPECT_NEAR(rotations.back()["absoluteangle"], sum, 1e-3);
  for (const Seen& s : rotations) {
    EXPECT_EQ(KeySet(s.keys), KeySet(kTwoFingerKeys, {"pivotX", "pivotY", "rawpivotX", "rawpivotY", "guipivotX",
                                                      "guipivotY", "relativeangle", "absoluteangle"}));
    EXPECT_EQ(s["rawpivotX"], 96);
  }
  EXPECT_TRUE(InRange(Of(kPad), 6, 9).empty()) << "fingers moving sideways do not pinch";
}

}  // namespace
