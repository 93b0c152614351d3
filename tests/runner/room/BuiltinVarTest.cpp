// Built-in variables: table layout and name look-up, round trips, read-only variables and the setters' error texts.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

#include "platform/sys/Clock.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/Console.h"
#include "runner/core/Code/Random.h"
#include "runner/core/Interface/Game_Box.h"
#include "runner/core/Platform/Hash.h"
#include "runner/assets/Room_Table.h"
#include "runner/room/Variable_BuiltIn.h"
#include "tests/runner/room/RoomTestSupport.h"
#include "tests/runner/core/Code/ConsoleCapture.h"

namespace {

using roomtest::Errors;
using roomtest::RoomFixture;

// Fails the running test with the variable's name when the table lacks it. The helper returns a
// value, so it can't use ASSERT; the -1 still travels on into the get or set call.
int32_t Id(const char* name) {
  int32_t id = Variable_BuiltIn_Find(name);
  EXPECT_GE(id, 0) << name;
  return id;
}

// Reads one variable through the same look-up by index that Set writes through. The result starts
// as undefined, so a getter that leaves it alone shows up as VALUE_UNDEFINED. Whoever takes the
// value also takes the duty to clear it when it holds a string.
RValue Get(CInstance* self, const char* name, int32_t index = ARRAY_INDEX_WHOLE) {
  RValue out = RValue_Undefined();
  EXPECT_TRUE(Variable_GetValue_Direct(self, Id(name), index, &out)) << name;
  return out;
}

// The kind is checked before the number is handed back; with a wrong kind the test fails, but
// v.real is still read and returned. A real owns nothing, so it needs no RValue_Clear.
double GetReal(CInstance* self, const char* name, int32_t index = ARRAY_INDEX_WHOLE) {
  RValue v = Get(self, name, index);
  EXPECT_EQ(v.Kind(), VALUE_REAL) << name;
  return v.real;
}

// Copies the characters into a std::string first, because the RValue gives up its string in
// RValue_Clear. A value of another kind becomes a fixed text, so the caller's comparison fails
// with something readable.
std::string GetText(CInstance* self, const char* name) {
  RValue v = Get(self, name);
  std::string s = v.Kind() == VALUE_STRING && v.str ? v.str->text : "<not a string>";
  RValue_Clear(&v);
  return s;
}

// Takes over the value: it is cleared here once the setter has run, so callers pass Str("...")
// directly and must not clear it themselves. The setter's verdict is returned rather than
// expected, since several tests want a refusal.
bool Set(CInstance* self, const char* name, RValue value, int32_t index = ARRAY_INDEX_WHOLE) {
  bool ok = Variable_SetValue_Direct(self, Id(name), index, &value);
  RValue_Clear(&value);
  return ok;
}
bool SetReal(CInstance* self, const char* name, double d, int32_t index = ARRAY_INDEX_WHOLE) {
  return Set(self, name, RValue_Real(d), index);
}
// Makes a string value that somebody has to clear. Set does so for its argument; ScriptArguments,
// which keeps one in its own array, does it by hand.
RValue Str(const char* s) {
  RValue v;
  RValue::InitString(&v, s);
  return v;
}

// The list outlives a single test, so SetUp empties it; a test that checks two phases clears it in
// between.
std::vector<std::pair<int, int>>& AllEvents() {
  static std::vector<std::pair<int, int>> e;
  return e;
}
// Takes the place of performEventAll: the event is noted as a (type, subtype) pair in call order
// and nothing is performed.
void RecordAll(int32_t type, int32_t subtype) { AllEvents().push_back({type, subtype}); }

using LineConsole = consoletest::ConsoleCapture;

// Stand-ins for the input module and the error report that the shell joins in the program.
struct FakeServices {
  // Indexed by the number of the InputValue, with no bounds check in the hooks. An enumerator of 5
  // or more would need a larger array.
  int32_t input[5] = {};
  std::string typed, errorLast;
  bool errorOccurred = false;
};
// Global because the hook lambdas capture nothing and reach their values through it.
FakeServices g_Fake;

void InstallFakeServices() {
  // Starts from fresh values, so nothing a previous test typed, pressed or reported can be read
  // back in this one.
  g_Fake = FakeServices{};
  BuiltinHooks& b = g_RoomModuleServices.builtins;
  b.inputGet = [](InputValue w) { return g_Fake.input[int(w)]; };
  b.inputSet = [](InputValue w, int32_t v) { g_Fake.input[int(w)] = v; };
  b.typedText = [] { return g_Fake.typed; };
  b.setTypedText = [](const char* t) { g_Fake.typed = t; };
  b.errorOccurred = [] { return g_Fake.errorOccurred; };
  b.setErrorOccurred = [](bool f) { g_Fake.errorOccurred = f; };
  b.errorLast = [] { return g_Fake.errorLast; };
  b.setErrorLast = [](const char* t) { g_Fake.errorLast = t; };
}

// Gives each test a newly registered table, fresh hooks and state, and one instance of an object
// without a sprite in the fixture's room. Tests may rebuild the table or change the hooks freely,
// because SetUp and TearDown both reset them.
class BuiltinVarTest : public RoomFixture {
 protected:
  CInstance* self = nullptr;
  ObjectRecord* object = nullptr;

  void SetUp() override {
    RoomFixture::SetUp();
    // Registration starts from an emptied table; leftovers would shift the indices that
    // TableLayoutAndNameLookup expects.
    Variable_BuiltIn_Free();
    Variable_BuiltIn_RegisterAll();
    AllEvents().clear();
    // The hooks are wiped before RecordAll and the fake services go in; the other way round the
    // reset would remove them again.
    g_RoomModuleServices.builtins = BuiltinHooks{};
    g_RoomModuleServices.builtins.performEventAll = RecordAll;
    InstallFakeServices();
    g_BuiltinState = BuiltinState{};
    object = AddObject(-1);
    // The instance is made from the object's index, so the object has to exist first.
    self = CRoom_AddInstance(room, 0, 0, object->index);
  }
  void TearDown() override {
    g_RoomModuleServices.builtins = BuiltinHooks{};
    g_CoreServices.physics = PhysicsServices{};
    g_RoomModuleServices.physicsBody = PhysicsBodyHooks{};
    // ScriptArguments points this at an array on its own stack, which is gone by now.
    g_CurrentArguments = nullptr;
    g_CurrentArgumentCount = 0;
    // PhysicsVariables stores the address of a plain int here. It is taken out before the base
    // TearDown runs, so nothing there can mistake it for a body.
    self->physicsBody = nullptr;
    Variable_BuiltIn_Free();
    RoomFixture::TearDown();
  }
};

// An index is the place in the order of registration, so a variable inserted in the middle moves
// the later ones and the numbers here with them. The last two rows cover misses: an unknown name,
// and "X", which shows that look-up minds the case, as "x" is 0.
TEST_F(BuiltinVarTest, TableLayoutAndNameLookup) {
  EXPECT_EQ(Variable_BuiltIn_Count(), 209);
  struct Case {
    const char* name;
    int32_t index;
  } cases[] = {{"x", 0},
               {"y", 1},
               {"image_blend", 36},
               {"display_aa", 81},
               {"layer", 84},
               {"argument_relative", 85},
               {"argument15", 102},
               {"background_colour", 133},
               {"font_texture_page_size", 202},
               {"os_type", 203},
               {"browser_height", 208},
               {"no_such_variable", -1},
               {"X", -1}};
  for (const Case& c : cases) EXPECT_EQ(Variable_BuiltIn_Find(c.name), c.index) << c.name;
  // The instance group ends where the global group starts, at 85: an instance's variables are refused on a
  // self that is not one.
  EXPECT_TRUE(Variable_BuiltIn_IsInstance(Id("layer")));
  EXPECT_FALSE(Variable_BuiltIn_IsInstance(Id("argument_relative")));
  // The two spellings of the room colour share their getter and setter.
  EXPECT_EQ(Variable_BuiltIn_Get(Id("background_color"))->getter, Variable_BuiltIn_Get(Id("background_colour"))->getter);
}

// Look-up must compare the names themselves and not just their hashes. The test searches for two
// names that collide, registers both and expects each to keep its own index.
TEST_F(BuiltinVarTest, NamesWithTheSameHashStayApart) {
  std::unordered_map<uint32_t, std::string> seen;
  std::string a, b;
  char name[32];
  // An empty a means that no pair has been found yet. If the 32-bit hashes spread evenly, a repeat
  // has even odds after about 77,000 names, so the search ends quickly.
  for (int i = 0; a.empty(); ++i) {
    std::snprintf(name, sizeof name, "v%d", i);
    // emplace keeps the entry already there, so on a repeated hash it->second is the earlier name,
    // and the new one differs from it because i does.
    auto [it, fresh] = seen.emplace(HashString(name), name);
    if (!fresh) {
      a = it->second;
      b = name;
    }
  }
  ASSERT_EQ(HashString(a.c_str()), HashString(b.c_str()));
  // Init without RegisterAll leaves an empty table, which is why the two names get 0 and 1.
  Variable_BuiltIn_Free();
  Variable_BuiltIn_Init();
  ASSERT_TRUE(Variable_BuiltIn_Add(a.c_str(), nullptr, nullptr));
  ASSERT_TRUE(Variable_BuiltIn_Add(b.c_str(), nullptr, nullptr));
  EXPECT_EQ(Variable_BuiltIn_Find(a.c_str()), 0);
  EXPECT_EQ(Variable_BuiltIn_Find(b.c_str()), 1);
  EXPECT_EQ(Variable_BuiltIn_Find("v-none"), -1);
}

// Fills the table from its normal count up to the limit, where each addition must still succeed,
// then tries one more. That one has to fail, show the message and leave no name behind.
TEST_F(BuiltinVarTest, AddingPastTheLimitIsReported) {
  // Static so that the lambda can write to it without a capture; it therefore keeps its text
  // between runs and is cleared first.
  static std::string shown;
  shown.clear();
  g_CoreServices.showMessageBox = [](const char* t) { shown = t; };
  char name[32];
  for (int i = Variable_BuiltIn_Count(); i < BUILTIN_VARIABLE_LIMIT; ++i) {
    std::snprintf(name, sizeof name, "extra%d", i);
    ASSERT_TRUE(Variable_BuiltIn_Add(name, nullptr, nullptr));
  }
  EXPECT_FALSE(Variable_BuiltIn_Add("one_too_many", nullptr, nullptr));
  EXPECT_EQ(shown, "INTERNAL ERROR: Adding too many variables");
  EXPECT_EQ(Variable_BuiltIn_Find("one_too_many"), -1);
  // This fixture's TearDown doesn't reset the message box hook, so the test takes its own lambda
  // out.
  g_CoreServices.showMessageBox = nullptr;
}

// Writes and reads back each variable on one and the same instance, row after row. Rows can affect
// each other: speed, direction, hspeed and vspeed describe one motion, so each value is read
// straight after its own write.
TEST_F(BuiltinVarTest, InstanceVariablesRoundTrip) {
  // Write and read differ where the setter converts. Direction 450 wraps to 450 - 360 = 90; alarm
  // 7.6 rounds to 8; path_position is held to 0..1, so 1.5 gives 1 and -1 gives 0. Flags turn 0.4
  // into 0 and both 0.6 and 2 into 1. The index column matters for alarm alone.
  struct Case {
    const char* name;
    double write;
    double read;
    int32_t index;
  } cases[] = {
      {"x", 12.5, 12.5, ARRAY_INDEX_WHOLE},
      {"y", -3, -3, ARRAY_INDEX_WHOLE},
      {"xprevious", 4, 4, ARRAY_INDEX_WHOLE},
      {"yprevious", 5, 5, ARRAY_INDEX_WHOLE},
      {"xstart", 6, 6, ARRAY_INDEX_WHOLE},
      {"ystart", 7, 7, ARRAY_INDEX_WHOLE},
      {"speed", 2, 2, ARRAY_INDEX_WHOLE},
      {"direction", 450, 90, ARRAY_INDEX_WHOLE},
      {"hspeed", 3, 3, ARRAY_INDEX_WHOLE},
      {"vspeed", -4, -4, ARRAY_INDEX_WHOLE},
      {"friction", 0.25, 0.25, ARRAY_INDEX_WHOLE},
      {"gravity", 0.5, 0.5, ARRAY_INDEX_WHOLE},
      {"gravity_direction", 180, 180, ARRAY_INDEX_WHOLE},
      {"alarm", 7.6, 8, 3},
      {"solid", 0.4, 0, ARRAY_INDEX_WHOLE},
      {"visible", 2, 1, ARRAY_INDEX_WHOLE},
      {"persistent", 1, 1, ARRAY_INDEX_WHOLE},
      {"depth", 2.5, 2.5, ARRAY_INDEX_WHOLE},
      {"image_index", 1.5, 1.5, ARRAY_INDEX_WHOLE},
      {"image_xscale", 2, 2, ARRAY_INDEX_WHOLE},
      {"image_yscale", -1, -1, ARRAY_INDEX_WHOLE},
      {"image_angle", 45, 45, ARRAY_INDEX_WHOLE},
      {"image_alpha", 0.5, 0.5, ARRAY_INDEX_WHOLE},
      {"image_blend", 255, 255, ARRAY_INDEX_WHOLE},
      {"image_speed", 0.25, 0.25, ARRAY_INDEX_WHOLE},
      {"mask_index", 2.5, 2, ARRAY_INDEX_WHOLE},
      {"path_position", 1.5, 1, ARRAY_INDEX_WHOLE},
      {"path_positionprevious", -1, 0, ARRAY_INDEX_WHOLE},
      {"path_speed", 4, 4, ARRAY_INDEX_WHOLE},
      {"path_scale", 2, 2, ARRAY_INDEX_WHOLE},
      {"path_orientation", 90, 90, ARRAY_INDEX_WHOLE},
      {"path_endaction", 3, 3, ARRAY_INDEX_WHOLE},
      {"timeline_index", 3.5, 4, ARRAY_INDEX_WHOLE},
      {"timeline_position", 12, 12, ARRAY_INDEX_WHOLE},
      {"timeline_speed", 2, 2, ARRAY_INDEX_WHOLE},
      {"timeline_running", 0.6, 1, ARRAY_INDEX_WHOLE},
      {"timeline_loop", 0.4, 0, ARRAY_INDEX_WHOLE},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(SetReal(self, c.name, c.write, c.index)) << c.name;
    EXPECT_DOUBLE_EQ(GetReal(self, c.name, c.index), c.read) << c.name;
  }
  EXPECT_EQ(self->GetAlarm(3), 8);
  // The table wrote 255, which is 0x0000FF, and read 255 back, yet the field holds 0xFF0000: the
  // lowest and the third byte trade places on the way in and again on the way out.
  EXPECT_EQ(self->imageBlend, 0xFF0000u);
  // direction 450 became 90, speed recomputed hspeed and vspeed from it (hspeed/vspeed were set later).
  SetReal(self, "speed", 2);
  SetReal(self, "direction", 450);
  // Direction 90 points up while y grows downwards: hspeed = 2 * cos 90 = 0 and vspeed = -2 * sin
  // 90 = -2. The tolerance is for the cosine, which isn't exactly 0 in floating point.
  EXPECT_NEAR(self->hspeed, 0, 1e-6);
  EXPECT_NEAR(self->vspeed, -2, 1e-6);
  // An alarm index outside 0..11 is alarm 0.
  SetReal(self, "alarm", 9, 12);
  EXPECT_EQ(self->GetAlarm(0), 9);
}

// Checks the flag in the table and the refusal of an actual write for each listed name, then
// proves by counting that the list is complete.
TEST_F(BuiltinVarTest, ReadOnlyVariablesRefuseWrites) {
  const char* readOnly[] = {"object_index", "id", "bbox_left", "bbox_right", "bbox_top", "bbox_bottom",
                            "image_number", "sprite_width", "sprite_height", "sprite_xoffset", "sprite_yoffset",
                            "path_index", "async_load", "event_data", "phy_mass", "phy_inertia", "phy_com_x",
                            "phy_com_y", "phy_speed", "phy_dynamic", "phy_kinematic", "phy_sleeping",
                            "phy_position_xprevious", "phy_position_yprevious", "phy_collision_points",
                            "phy_collision_x", "phy_collision_y", "phy_col_normal_x", "phy_col_normal_y", "display_aa",
                            "delta_time", "webgl_enabled", "argument_relative", "argument_count", "debug_mode",
                            "pointer_invalid", "pointer_null", "undefined", "room_first", "room_last", "game_id",
                            "game_guid", "game_display_name", "game_project_name", "game_save_id",
                            "working_directory", "temp_directory", "program_directory", "instance_count",
                            "instance_id", "background_width", "background_height", "view_current", "mouse_x",
                            "mouse_y", "fps", "fps_real", "current_time", "current_year", "current_month",
                            "current_day", "current_weekday", "current_hour", "current_minute", "current_second",
                            "event_type", "event_number", "event_object", "event_action", "secure_mode",
                            "application_surface", "os_type", "os_device", "os_version", "os_browser",
                            "browser_width", "browser_height"};
  for (const char* name : readOnly) {
    const BuiltinVariable* v = Variable_BuiltIn_Get(Id(name));
    ASSERT_NE(v, nullptr);
    EXPECT_FALSE(v->canSet) << name;
    EXPECT_FALSE(SetReal(self, name, 5)) << name;
  }
  int settable = 0;
  for (int32_t i = 0; i < Variable_BuiltIn_Count(); ++i) settable += Variable_BuiltIn_Get(i)->canSet ? 1 : 0;
  // The list has 77 names, so 132 of the 209 variables must be settable. A new read-only variable
  // that is not added to the list breaks the sum, and so does a name listed twice.
  EXPECT_EQ(settable + int(std::size(readOnly)), Variable_BuiltIn_Count());
  int32_t id = self->id;
  EXPECT_DOUBLE_EQ(GetReal(self, "id"), id);
}

// image_single is a view of two fields. While the image speed isn't 0 it reads -1; writing 3 sets
// the index to 3 and stops the animation; writing -1 sets the speed to 1 and leaves the index
// where it was.
TEST_F(BuiltinVarTest, ImageAndSpriteEdges) {
  self->imageSpeed = 0.5f;
  EXPECT_DOUBLE_EQ(GetReal(self, "image_single"), -1);
  SetReal(self, "image_single", 3);
  EXPECT_FLOAT_EQ(self->imageIndex, 3);
  EXPECT_FLOAT_EQ(self->imageSpeed, 0);
  EXPECT_DOUBLE_EQ(GetReal(self, "image_single"), 3);
  SetReal(self, "image_single", -1);
  EXPECT_FLOAT_EQ(self->imageSpeed, 1);
  EXPECT_FLOAT_EQ(self->imageIndex, 3);
  EXPECT_DOUBLE_EQ(GetReal(self, "sprite_width"), 0);
  EXPECT_DOUBLE_EQ(GetReal(self, "sprite_yoffset"), 0);
  // The box is brought up to date before it is read.
  self->SetPosition(40, 50);
  // Without a sprite the box shrinks to the instance's position, so left is its x, 40, and bottom
  // its y, 50.
  EXPECT_DOUBLE_EQ(GetReal(self, "bbox_left"), 40);
  EXPECT_DOUBLE_EQ(GetReal(self, "bbox_bottom"), 50);
}

TEST_F(BuiltinVarTest, TheBoxInOneCallIsTheBoxTheFourVariablesRead) {
  struct Pose {
    double x, y, xscale, yscale, angle;
    int32_t sprite;
  };
  // The poses cover whole and fractional places, stretched and mirrored scales, two rotations and,
  // in the last row, an instance without a sprite.
  const Pose poses[] = {{40, 50, 1, 1, 0, 0},     {-3.5, 7.25, 2, 0.5, 0, 0}, {10, 10, -1, -3, 0, 0},
                        {100, 20, 1, 1, 30, 0},   {5.5, 6.5, 1.5, 1, 200, 0}, {8, 9, 1, 1, 0, -1}};
  for (const Pose& p : poses) {
    SetReal(self, "sprite_index", p.sprite);
    SetReal(self, "x", p.x);
    SetReal(self, "y", p.y);
    SetReal(self, "image_xscale", p.xscale);
    SetReal(self, "image_yscale", p.yscale);
    SetReal(self, "image_angle", p.angle);
    // If the box were already up to date, Var_GetBox would pass without having computed anything.
    ASSERT_TRUE(self->bboxDirty);
    // The sides come as left, top, right, bottom, the order in which read is filled below. They
    // are compared exactly, since both ways must give the very same numbers.
    double box[4] = {-1, -1, -1, -1};
    ASSERT_TRUE(Var_GetBox(self, box));  // first, so that it is the one bringing the box up to date
    const double read[4] = {GetReal(self, "bbox_left"), GetReal(self, "bbox_top"), GetReal(self, "bbox_right"),
                            GetReal(self, "bbox_bottom")};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(box[k], read[k]) << "side " << k << " at " << p.x << ", " << p.angle;
  }
  // Without an instance the call returns false and leaves the caller's array as it was.
  double untouched[4] = {1, 2, 3, 4};
  EXPECT_FALSE(Var_GetBox(nullptr, untouched));
  EXPECT_EQ(untouched[3], 4);
}

// Writing back the present depth must not list the instance. The float passes through a double and
// back without loss, so the setter sees an equal value.
TEST_F(BuiltinVarTest, DepthJoinsTheDepthChangeListOnlyWhenItChanges) {
  float d = self->depth;
  SetReal(self, "depth", d);
  EXPECT_FALSE(g_DepthChangeList.Contains(self));
  SetReal(self, "depth", d + 1);
  EXPECT_TRUE(g_DepthChangeList.Contains(self));
}

TEST_F(BuiltinVarTest, PhysicsVariables) {
  // No world in the room: starred setters report the room, the others the object.
  EXPECT_EQ(Get(self, "phy_position_x").Kind(), VALUE_UNDEFINED);
  EXPECT_FALSE(SetReal(self, "phy_position_x", 1));
  EXPECT_FALSE(SetReal(self, "phy_rotation", 1));
  // One error for each refused write, in order; the read of phy_position_x before them gave
  // undefined and reported nothing.
  ASSERT_EQ(Errors().size(), 2u);
  EXPECT_EQ(Errors()[0], "Can not set any physics properties as physics has not been in this room.");
  EXPECT_EQ(Errors()[1], "Can not set the physics property for object \"" + std::string(object->name) +
                             "\", as physics have not been enabled for this object.");

  g_CoreServices.physics.roomHasWorld = [] { return true; };
  // A pixel is 0.1 world units here; the expected numbers below all rest on this and on the room
  // speed of 60.
  g_CoreServices.physics.pixelToMetre = [] { return 0.1f; };
  static double s_set[2];
  static int s_prop;
  // A fake body in fixed motion: velocity (3, 4), a quarter turn, type 2, awake. Properties it
  // doesn't name read 0, which is where the zero beside a written position comes from.
  g_RoomModuleServices.physicsBody.get = [](void*, int32_t p) -> double {
    switch (p) {
      case PHY_VELOCITY_X: return 3;
      case PHY_VELOCITY_Y: return 4;
      case PHY_ANGLE: return double(3.1415927f) / 2;
      case PHY_TYPE: return 2;
      case PHY_AWAKE: return 1;
      default: return 0;
    }
  };
  g_RoomModuleServices.physicsBody.set = [](void*, int32_t p, double a, double b) {
    s_prop = p;
    s_set[0] = a;
    s_set[1] = b;
  };
  static int body;
  // Any address that isn't null will do, as the fake hooks ignore the pointer.
  self->physicsBody = &body;
  room->speed = 60;
  // The phy_speed variables count pixels per step: 3 / 0.1 / 60 = 0.5. The linear velocities count
  // pixels per second: 4 / 0.1 = 40.
  EXPECT_NEAR(GetReal(self, "phy_speed_x"), 0.5, 1e-6);
  EXPECT_NEAR(GetReal(self, "phy_linear_velocity_y"), 40, 1e-5);
  EXPECT_NEAR(GetReal(self, "phy_rotation"), 90, 1e-9);
  // The y part is 4 / 0.1 / 60 = 2/3, whose square is 4/9, so the length is about 0.833.
  EXPECT_NEAR(GetReal(self, "phy_speed"), double(float(std::sqrt(0.25 + 4.0 / 9.0))), 1e-6);
  EXPECT_DOUBLE_EQ(GetReal(self, "phy_dynamic"), 1);
  EXPECT_DOUBLE_EQ(GetReal(self, "phy_kinematic"), 0);
  EXPECT_DOUBLE_EQ(GetReal(self, "phy_sleeping"), 0);
  EXPECT_TRUE(SetReal(self, "phy_speed_y", 2));
  // Both velocity parts go to the body in one call under PHY_VELOCITY_X. Setting y alone therefore
  // has to read the present x, 3, and send it along, or the body would lose its sideways motion.
  EXPECT_EQ(s_prop, PHY_VELOCITY_X);
  EXPECT_DOUBLE_EQ(s_set[0], 3);
  EXPECT_NEAR(s_set[1], 2 * 0.1 * 60, 1e-6);
  EXPECT_EQ(Get(self, "phy_collision_x", 0).Kind(), VALUE_UNDEFINED);  // no contact point

  // Each setter hands the body its value in world units.
  struct Case {
    // Positions are scaled by 0.1, so 50 becomes 5. A phy_speed_x of 1 becomes 1 * 0.1 * 60 = 6,
    // with the body's own 4 beside it. Angles and dampings arrive unscaled, and flags as 0 or 1.
    const char* name;
    double write;
    int32_t prop;
    double a, b;
  } cases[] = {
      {"phy_rotation", 180, PHY_ANGLE, 180, 0},
      {"phy_position_x", 50, PHY_POSITION_X, 5, 0},
      {"phy_position_y", 70, PHY_POSITION_X, 0, 7},
      {"phy_angular_velocity", 90, PHY_ANGULAR_VELOCITY, 90, 0},
      {"phy_linear_velocity_x", 10, PHY_VELOCITY_X, 1, 4},
      {"phy_linear_velocity_y", 10, PHY_VELOCITY_X, 3, 1},
      {"phy_speed_x", 1, PHY_VELOCITY_X, 6, 4},
      {"phy_angular_damping", 0.5, PHY_ANGULAR_DAMPING, 0.5, 0},
      {"phy_linear_damping", 0.25, PHY_LINEAR_DAMPING, 0.25, 0},
      {"phy_bullet", 0.6, PHY_BULLET, 1, 0},
      {"phy_fixed_rotation", 0.4, PHY_FIXED_ROTATION, 0, 0},
      {"phy_active", 1, PHY_ACTIVE, 1, 0},
  };
  for (const Case& c : cases) {
    // Cleared for each row, so a setter that doesn't call the hook can't pass on the values of the
    // row before.
    s_prop = -1;
    s_set[0] = s_set[1] = 0;
    EXPECT_TRUE(SetReal(self, c.name, c.write)) << c.name;
    EXPECT_EQ(s_prop, c.prop) << c.name;
    EXPECT_NEAR(s_set[0], c.a, 1e-5) << c.name;
    EXPECT_NEAR(s_set[1], c.b, 1e-5) << c.name;
  }
}

// The variables work directly on the array in g_CurrentArguments. Reading argument2 past the count
// of 2 gives undefined silently, while argument[2] gives undefined and reports an error.
TEST_F(BuiltinVarTest, ScriptArguments) {
  RValue args[2] = {RValue_Real(10), Str("second")};
  g_CurrentArguments = args;
  g_CurrentArgumentCount = 2;
  EXPECT_EQ(GetText(self, "argument1"), "second");
  EXPECT_EQ(Get(self, "argument2").Kind(), VALUE_UNDEFINED);
  EXPECT_DOUBLE_EQ(GetReal(self, "argument", 0), 10);
  EXPECT_DOUBLE_EQ(GetReal(self, "argument_count"), 2);
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(Get(self, "argument", 2).Kind(), VALUE_UNDEFINED);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0], "illegal access of argument, argument is not provided to script");
  SetReal(self, "argument0", 5);
  EXPECT_DOUBLE_EQ(args[0].real, 5);
  SetReal(self, "argument", 6, 0);
  EXPECT_DOUBLE_EQ(args[0].real, 6);
  SetReal(self, "argument9", 6);  // no such argument: nothing is written
  // The array still belongs to the test, so its string is released here; args[0] holds a real and
  // needs nothing.
  RValue_Clear(&args[1]);
}

TEST_F(BuiltinVarTest, RoomVariablesAndTheirErrors) {
  room->speed = 30;
  // The speed is cut to a whole number before the check: 0.4 becomes 0 and is refused, leaving 30
  // in place, while 1.6 further down is accepted as 1.
  EXPECT_FALSE(SetReal(self, "room_speed", 0.4));
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0], "Trying to set the room speed to a value <= 0.");
  EXPECT_EQ(room->speed, 30);
  EXPECT_TRUE(SetReal(self, "room_speed", 1.6));
  EXPECT_EQ(room->speed, 1);

  SetReal(self, "room", 99);
  ASSERT_EQ(Errors().size(), 2u);
  EXPECT_EQ(Errors()[1], "Unexisting room number: 99");
  EXPECT_EQ(g_BuiltinState.pendingRoomChange, -400);

  // Halves go to the even neighbour: 100.5 reads 100 and 101.5 reads 102. The texture page size is
  // cut instead, 1024.7 to 1024. A blend of 4294967295 fills all 32 bits and reads as the signed
  // -1. transition_steps accepts 5 but still reads 0.
  struct Case {
    const char* name;
    double write;
    double read;
    int32_t index;
  } cases[] = {
      {"room_width", 100.5, 100, ARRAY_INDEX_WHOLE},   {"room_height", 101.5, 102, ARRAY_INDEX_WHOLE},
      {"room_persistent", 0.6, 1, ARRAY_INDEX_WHOLE},  {"background_colour", 0xFFFFFF, 16777215, ARRAY_INDEX_WHOLE},
      {"background_showcolor", 0, 0, ARRAY_INDEX_WHOLE}, {"background_blend", 4294967295.0, -1, 1},
      {"background_visible", 1, 1, 7},                 {"background_foreground", 1, 1, 2},
      {"background_index", 3.5, 4, 2},                 {"background_x", 1.5, 1.5, 2},
      {"background_y", 2.5, 2.5, 2},                   {"background_htiled", 0, 0, 2},
      {"background_vtiled", 0, 0, 2},                  {"background_xscale", 2, 2, 2},
      {"background_yscale", 3, 3, 2},                  {"background_hspeed", -1, -1, 2},
      {"background_vspeed", 1, 1, 2},                  {"background_alpha", 0.5, 0.5, 2},
      {"view_enabled", 1, 1, ARRAY_INDEX_WHOLE},       {"view_visible", 1, 1, 3},
      {"view_xview", 10.5, 10.5, 3},                   {"view_yview", 11, 11, 3},
      {"view_wview", 320, 320, 3},                     {"view_hview", 240, 240, 3},
      {"view_xport", 5, 5, 9},                         {"view_yport", 6.5, 6, 3},
      {"view_wport", 7, 7, 3},                         {"view_hport", 8, 8, 3},
      {"view_angle", 30, 30, 3},                       {"view_hborder", 9, 9, 3},
      {"view_vborder", 10, 10, 3},                     {"view_hspeed", 11, 11, 3},
      {"view_vspeed", 12, 12, 3},                      {"view_object", 4, 4, 3},
      {"view_surface_id", 2, 2, 3},                    {"view_camera", 1, 1, 3},
      {"transition_steps", 5, 0, ARRAY_INDEX_WHOLE},   {"score", 10.5, 10, ARRAY_INDEX_WHOLE},
      {"cursor_sprite", 2, 2, ARRAY_INDEX_WHOLE},      {"show_lives", 1, 1, ARRAY_INDEX_WHOLE},
      {"show_health", 1, 1, ARRAY_INDEX_WHOLE},        {"mouse_button", 1, 1, ARRAY_INDEX_WHOLE},
      {"mouse_lastbutton", 2, 2, ARRAY_INDEX_WHOLE},   {"keyboard_key", 65, 65, ARRAY_INDEX_WHOLE},
      {"keyboard_lastkey", 66, 66, ARRAY_INDEX_WHOLE}, {"error_occurred", 0.5, 1, ARRAY_INDEX_WHOLE},
      {"font_texture_page_size", 1024.7, 1024, ARRAY_INDEX_WHOLE},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(SetReal(self, c.name, c.write, c.index)) << c.name;
    EXPECT_DOUBLE_EQ(GetReal(self, c.name, c.index), c.read) << c.name;
  }
  g_ErrorFlag = false;
  EXPECT_EQ(room->views[0]->portX, 5);  // index 9 means slot 0
  EXPECT_EQ(room->backgrounds[1]->blend, 0xFFFFFFFFu);
  EXPECT_TRUE(g_RunnerState.showLives);
  // Still the two errors provoked at the top, so no row of the table reported one.
  EXPECT_EQ(Errors().size(), 2u);
}

// Setting room merely leaves a request in pendingRoomChange; reading it follows
// g_CurrentRoomIndex, which the test sets by hand. The 0.2 added to the index has to drop out, and
// the transition kind starts at 3 to show that the request resets it.
TEST_F(BuiltinVarTest, RoomAndSpriteRequests) {
  int32_t index = Room_Add();
  g_RunnerState.transitionKind = 3;
  EXPECT_TRUE(SetReal(self, "room", index + 0.2));
  EXPECT_EQ(g_BuiltinState.pendingRoomChange, index);
  EXPECT_EQ(g_RunnerState.transitionKind, 0);
  EXPECT_TRUE(Errors().empty());
  g_CurrentRoomIndex = index;
  EXPECT_DOUBLE_EQ(GetReal(self, "room"), index);
  // Taken back before Room_Free, so the index doesn't go on naming a room that has been freed.
  g_CurrentRoomIndex = -1;
  Room_Free();
  EXPECT_TRUE(SetReal(self, "sprite_index", 0));
  EXPECT_DOUBLE_EQ(GetReal(self, "sprite_index"), 0);
  EXPECT_TRUE(self->bboxDirty);
}

TEST_F(BuiltinVarTest, TextVariables) {
  Set(self, "room_caption", Str("Level 1"));
  EXPECT_EQ(GetText(self, "room_caption"), "Level 1");
  // A value that isn't a string removes the caption, whereas keyboard_lastchar below ignores such
  // a write and keeps its "Z".
  Set(self, "room_caption", RValue_Real(3));
  EXPECT_FALSE(room->hasCaption);
  Set(self, "keyboard_string", Str("typed"));
  EXPECT_EQ(GetText(self, "keyboard_string"), "typed");
  Set(self, "keyboard_lastchar", Str("Zed"));
  EXPECT_EQ(GetText(self, "keyboard_lastchar"), "Z");
  Set(self, "keyboard_lastchar", RValue_Real(1));  // ignored
  EXPECT_EQ(GetText(self, "keyboard_lastchar"), "Z");
  Set(self, "caption_score", Str("Points: "));
  EXPECT_EQ(GetText(self, "caption_score"), "Points: ");
  Set(self, "error_last", Str("bad"));
  EXPECT_EQ(GetText(self, "error_last"), "bad");
  g_BuiltinState.workingDirectory = "/games/zb";
  // A directory reads with a closing slash, added where it is missing; "/tmp/" below already has
  // one and doesn't get a second.
  EXPECT_EQ(GetText(self, "working_directory"), "/games/zb/");
  g_BuiltinState.tempDirectory = "/tmp/";
  EXPECT_EQ(GetText(self, "temp_directory"), "/tmp/");
  SetReal(self, "show_score", 1);
  EXPECT_TRUE(g_BuiltinState.captionDisplaySet);
  EXPECT_EQ(Get(self, "pointer_invalid").Kind(), VALUE_PTR);
  EXPECT_EQ(Get(self, "undefined").Kind(), VALUE_UNDEFINED);
}

TEST_F(BuiltinVarTest, TransitionKindAlwaysEndsAtZero) {
  LineConsole console;
  tagIConsole* saved = g_DebugConsole;
  g_DebugConsole = &console;
  SetReal(self, "transition_kind", 5);
  // Put back before the checks, because console is a local and the global pointer must not outlast
  // it.
  g_DebugConsole = saved;
  EXPECT_DOUBLE_EQ(GetReal(self, "transition_kind"), 0);
  EXPECT_EQ(console.text,
            "BUG: Room transitions don't function well - setting to 0 - look at Variable_BuiltIn SV_TransitionKind() .\n");
}

// The event goes with the step from above zero to zero or below, not with the value itself. Lives
// 3 to 0 gives one (7, 6) and the second write of 0 none; health 10 to -5 gives one (7, 9), keeps
// -5 unclamped, and 0 to 0 adds nothing.
TEST_F(BuiltinVarTest, LivesAndHealthEventsOnTheWayDown) {
  g_RunnerState.lives = 3;
  SetReal(self, "lives", 0);
  SetReal(self, "lives", 0);
  EXPECT_EQ(AllEvents(), (std::vector<std::pair<int, int>>{{7, 6}}));
  AllEvents().clear();
  g_RunnerState.health = 10;
  SetReal(self, "health", -5);
  EXPECT_DOUBLE_EQ(GetReal(self, "health"), -5);
  g_RunnerState.health = 0;
  SetReal(self, "health", 0);
  EXPECT_EQ(AllEvents(), (std::vector<std::pair<int, int>>{{7, 9}}));
}

// Index 0 and 1 follow the order in which the instances were added. An index past the end or below
// zero reads -4 instead of failing.
TEST_F(BuiltinVarTest, InstanceCountAndIds) {
  CInstance* second = CRoom_AddInstance(room, 0, 0, object->index);
  EXPECT_DOUBLE_EQ(GetReal(self, "instance_count"), 2);
  EXPECT_DOUBLE_EQ(GetReal(self, "instance_id", 0), self->id);
  EXPECT_DOUBLE_EQ(GetReal(self, "instance_id", 1), second->id);
  EXPECT_DOUBLE_EQ(GetReal(self, "instance_id", 2), -4);
  EXPECT_DOUBLE_EQ(GetReal(self, "instance_id", -1), -4);
}

}  // namespace

// The date variables follow the virtual clock of the test switches: 2000-01-01 00:00:00 at virtual 0.
TEST_F(BuiltinVarTest, DateVariablesFollowTheVirtualClock) {
  struct Case { int64_t us; double year, month, day, weekday, hour, minute, second; };
  // Weekdays count from Sunday as 0, so the first day, a Saturday, is 6. After 31 days it is 1
  // February, (6 + 31) mod 7 = 2, and 3661 seconds make 01:01:01; the 999999 microseconds must not
  // round up to the next second. After 60 days, 31 + 29, it is 1 March, and (6 + 60) mod 7 = 3.
  const Case cases[] = {
      {0, 2000, 1, 1, 6, 0, 0, 0},
      {(31LL * 86400 + 3661) * 1000000 + 999999, 2000, 2, 1, 2, 1, 1, 1},
      {60LL * 86400 * 1000000, 2000, 3, 1, 3, 0, 0, 0},  // a leap year: 29 February comes first
  };
  for (const Case& c : cases) {
    zb::sys::SetVirtualClock(true, c.us);
    EXPECT_EQ(GetReal(self, "current_year"), c.year) << c.us;
    EXPECT_EQ(GetReal(self, "current_month"), c.month) << c.us;
    EXPECT_EQ(GetReal(self, "current_day"), c.day) << c.us;
    EXPECT_EQ(GetReal(self, "current_weekday"), c.weekday) << c.us;
    EXPECT_EQ(GetReal(self, "current_hour"), c.hour) << c.us;
    EXPECT_EQ(GetReal(self, "current_minute"), c.minute) << c.us;
    EXPECT_EQ(GetReal(self, "current_second"), c.second) << c.us;
  }
  // The switch isn't part of the fixture's TearDown, so it is turned off here, or later tests
  // would run on the frozen clock.
  zb::sys::SetVirtualClock(false);
  EXPECT_GE(GetReal(self, "current_year"), 2024);  // the real calendar again
}
