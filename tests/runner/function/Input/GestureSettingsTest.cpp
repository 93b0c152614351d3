// The gesture_* built-ins: defaults, times in seconds stored as whole microseconds, distances as floats.
#include <gtest/gtest.h>

#include "runner/function/Input/Function_Gesture.h"
#include "tests/runner/function/BuiltinCalls.h"

namespace {

// Drives the gesture setters and getters by name through BuiltinCalls, with g_GestureSettings as
// the one state they share. The settings are put back to their initial values before and after a
// test, so a value stored by one test cannot pass for a default in the next.
class GestureSettingsTest : public ::testing::Test, public BuiltinCalls {
 protected:
  void SetUp() override {
    static bool registered = false;
    // gtest builds a new fixture object per test, so the flag is static: registration happens once
    // per process, while the settings are reset for each test.
    if (!registered) Function_Gesture_Init();
    registered = true;
    g_GestureSettings = GestureSettings{};
  }
  void TearDown() override { g_GestureSettings = GestureSettings{}; }
};

TEST_F(GestureSettingsTest, GettersGiveTheDefaults) {
  struct Case {
    const char* getter;
    double value;
  };
  // EXPECT_EQ compares doubles exactly. A distance held as a float comes back as 0.1f widened,
  // about 0.1000000015, so it is expected as double(0.1f) and not 0.1.
  const Case cases[] = {
      {"gesture_get_drag_time", 0.16},           {"gesture_get_drag_distance", double(0.1f)},
      {"gesture_get_flick_speed", 2.0},          {"gesture_get_double_tap_time", 0.1},
      {"gesture_get_double_tap_distance", double(0.1f)}, {"gesture_get_pinch_distance", double(0.1f)},
      {"gesture_get_pinch_angle_towards", 45},   {"gesture_get_pinch_angle_away", 45},
      {"gesture_get_rotate_time", 0.16},         {"gesture_get_rotate_angle", 5},
      {"gesture_get_tap_count", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(Real(c.getter, {}), c.value) << c.getter;
}

TEST_F(GestureSettingsTest, SettersStoreWhatTheGettersGiveBack) {
  struct Case {
    const char *setter, *getter;
    double given, read;
  };
  // 0.0000019 s is 1.9 microseconds, stored as 1 and read back as 0.000001. The tap count acts as
  // a flag: 7 reads back as 1, while 0 stays 0.
  const Case cases[] = {
      // Times are truncated to whole microseconds.
      {"gesture_drag_time", "gesture_get_drag_time", 0.25, 0.25},
      {"gesture_double_tap_time", "gesture_get_double_tap_time", 0.0000019, 0.000001},
      {"gesture_rotate_time", "gesture_get_rotate_time", 1.5, 1.5},
      // Distances, speeds and angles are kept as 32-bit floats.
      {"gesture_drag_distance", "gesture_get_drag_distance", 0.3, double(0.3f)},
      {"gesture_flick_speed", "gesture_get_flick_speed", 4.5, 4.5},
      {"gesture_double_tap_distance", "gesture_get_double_tap_distance", 0.2, double(0.2f)},
      {"gesture_pinch_distance", "gesture_get_pinch_distance", 0.7, double(0.7f)},
      {"gesture_pinch_angle_towards", "gesture_get_pinch_angle_towards", 30.1, double(30.1f)},
      {"gesture_pinch_angle_away", "gesture_get_pinch_angle_away", 60, 60},
      {"gesture_rotate_angle", "gesture_get_rotate_angle", 12.5, 12.5},
      {"gesture_tap_count", "gesture_get_tap_count", 0, 0},
      {"gesture_tap_count", "gesture_get_tap_count", 7, 1},
  };
  // The rows run without a reset between them, so the values they store are still there for the
  // raw checks after the loop.
  for (const Case& c : cases) {
    Call(c.setter, {RValue_Real(c.given)});
    EXPECT_EQ(Real(c.getter, {}), c.read) << c.setter << "(" << c.given << ")";
  }
  // Reading the fields directly pins the unit: 0.25 s must be 250000, which a setter and getter
  // sharing a wrong factor would not show.
  EXPECT_EQ(g_GestureSettings.doubleTapTime, 1);
  EXPECT_EQ(g_GestureSettings.dragTime, 250000);
}

}  // namespace
