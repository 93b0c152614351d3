// Variables by name, alarms, game speed and debug output built-ins.
#include <algorithm>
#include <string>

#include "WorldFixture.h"
#include "runner/core/Code/Code_Runner.h"
#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/Random.h"
#include "runner/function/Function_Services.h"
#include "runner/room/Variable_BuiltIn.h"

using namespace roomtest;
using namespace worldtest;

namespace {

std::vector<std::string>& Lines() {
  static std::vector<std::string> l;
  return l;
}

// Strings made for arguments, released after each test.
std::vector<RValue>& Made() {
  static std::vector<RValue> m;
  return m;
}
// The copy kept in Made is the one that gets cleared, so a caller passes the result on as an
// argument and must not clear it.
RValue S(const char* text) {
  RValue v = RValue_Undefined();
  RValue::SetString(&v, text);
  Made().push_back(v);
  return v;
}

// Sets up fresh built-in, name and global tables around two instances of one object, a at (5, 6)
// and b at (7, 8). Tests reach variables through built-ins that take names, and console output is
// captured in Lines.
class VariableTest : public WorldFixture {
 protected:
  ObjectRecord* obj = nullptr;
  CInstance* a = nullptr;
  CInstance* b = nullptr;
  void SetUp() override {
    WorldFixture::SetUp();
    // The built-in table is global, so it is emptied before it is filled again. The name tables
    // and the globals are then built on top of it.
    Variable_BuiltIn_Free();
    Variable_BuiltIn_RegisterAll();
    g_InstanceVariableCount = 2;
    Variable_InitNameTables(4, 2);
    Variable_Global_Create(4, 2);
    Variable_Global_Init();
    Lines().clear();
    g_TimingSource = TimingSource{};
    g_FunctionServices.outputConsole = [](const char* t) { Lines().push_back(t); };
    obj = AddObject();
    a = Place(obj->index, 5, 6);
    b = Place(obj->index, 7, 8);
  }
  void TearDown() override {
    g_FunctionServices = FunctionServices{};
    g_TimingSource = TimingSource{};
    // Argument strings are released while the variable tables still exist. Clearing Made
    // afterwards keeps the next test from releasing them twice.
    for (RValue& v : Made()) RValue_Clear(&v);
    Made().clear();
    Variable_Global_Destroy();
    Variable_BuiltIn_Free();
    WorldFixture::TearDown();
  }
  // A result that owns nothing (numbers, bools, undefined).
  RValue Get(const char* name, std::vector<RValue> args, CInstance* self = nullptr) {
    return Call(name, std::move(args), self);
  }
};

TEST_F(VariableTest, GlobalsByName) {
  // Asking about an unknown name is harmless: exists gives 0 and get gives undefined, with no
  // variable created by the question.
  EXPECT_EQ(Get("variable_global_exists", {S("level")}).real, 0);
  EXPECT_EQ(Get("variable_global_get", {S("level")}).Kind(), uint32_t(VALUE_UNDEFINED));
  Call("variable_global_set", {S("level"), R(4)});
  RValue e = Get("variable_global_exists", {S("level")});
  EXPECT_EQ(e.Kind(), uint32_t(VALUE_BOOL));
  EXPECT_EQ(e.real, 1);
  EXPECT_EQ(Get("variable_global_get", {S("level")}).real, 4);
  // An instance built-in is not a global; a global built-in is read.
  EXPECT_EQ(Get("variable_global_get", {S("x")}).Kind(), uint32_t(VALUE_UNDEFINED));
  g_CurrentRoomIndex = 3;
  EXPECT_EQ(Get("variable_global_get", {S("room")}).real, 3);
  EXPECT_EQ(Get("variable_global_exists", {S("room")}).real, 1);
}

TEST_F(VariableTest, InstanceVariablesByName) {
  Call("variable_instance_set", {R(a->id), S("hp"), R(9)});
  EXPECT_EQ(Get("variable_instance_get", {R(a->id), S("hp")}).real, 9);
  EXPECT_EQ(Get("variable_instance_get", {R(b->id), S("hp")}).Kind(), uint32_t(VALUE_UNDEFINED));
  // Reading by object index does not find the value, although instance a of that object has it.
  // The instance id is needed.
  EXPECT_EQ(Get("variable_instance_get", {R(obj->index), S("hp")}).Kind(), uint32_t(VALUE_UNDEFINED));
  EXPECT_EQ(Get("variable_instance_get", {R(a->id), S("x")}).real, 5);
  // A built-in name writes through to the field of the instance rather than making a new variable.
  Call("variable_instance_set", {R(b->id), S("x"), R(40)});
  EXPECT_EQ(b->x, 40);
  // -3 covers all active instances, and one that has the variable is enough. Once a is deactivated
  // below, the answer is 0, because b never had hp.
  EXPECT_EQ(Get("variable_instance_exists", {R(-3), S("hp")}).real, 1);
  EXPECT_EQ(Get("variable_instance_exists", {R(b->id), S("hp")}).real, 0);
  a->deactivated = 1;
  EXPECT_EQ(Get("variable_instance_exists", {R(-3), S("hp")}).real, 0);
  a->deactivated = 0;
  Call("instance_destroy", {R(a->id)});
  // A destroyed instance no longer counts, and the remaining one of this object has no hp.
  EXPECT_EQ(Get("variable_instance_exists", {R(obj->index), S("hp")}).real, 0);
}

TEST_F(VariableTest, NamesOfAnInstancesVariables) {
  Call("variable_instance_set", {R(a->id), S("hp"), R(1)});
  Call("variable_instance_set", {R(a->id), S("coins"), R(2)});
  RValue names = Get("variable_instance_get_names", {R(a->id)});
  ASSERT_EQ(names.Kind(), uint32_t(VALUE_ARRAY));
  std::vector<std::string> got;
  for (int i = 0; i < names.arr->rows[0].length; ++i) {
    RValue item = RValue_Undefined();
    RValue_ArrayGet(&item, &names, i);
    got.push_back(item.str ? item.str->text : "");
    RValue_Clear(&item);
  }
  // Sorted so that the test does not depend on the order in which the names are listed. Built-in
  // names such as x are not in the list.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"coins", "hp"}));
  // The returned array belongs to the caller, unlike the plain numbers that Get is meant for.
  RValue_Clear(&names);
  RValue none = Get("variable_instance_get_names", {R(123456)});
  ASSERT_EQ(none.Kind(), uint32_t(VALUE_ARRAY));
  // An empty array may have no rows or an empty first row. The order of the tests matters, as
  // rows[0] may be read only when a row exists.
  EXPECT_TRUE(!none.arr->rows || none.arr->rowCount == 0 || none.arr->rows[0].length == 0);
  RValue_Clear(&none);
}

TEST_F(VariableTest, Alarms) {
  Call("alarm_set", {R(3), R(30)}, a);
  // Index 12 is out of range: the write is dropped and the read below gives -1.
  Call("alarm_set", {R(12), R(30)}, a);
  EXPECT_EQ(Num("alarm_get", {R(3)}, a), 30);
  EXPECT_EQ(Num("alarm_get", {R(12)}, a), -1);
}

TEST_F(VariableTest, GameSpeed) {
  Call("game_set_speed", {R(30), R(0)});
  // Kind 0 counts frames per second and kind 1 microseconds per frame, so 30 frames read back as
  // 33333.3. In the other direction, 20000 microseconds become a rate of 50.
  EXPECT_NEAR(Num("game_get_speed", {R(1)}), 1000000.0 / 30, 1e-6);
  EXPECT_EQ(Num("game_get_speed", {R(0)}), 30);
  Call("game_set_speed", {R(20000), R(1)});
  EXPECT_EQ(g_TimingSource.fixedRate, 50);
  Call("game_set_speed", {R(-1), R(0)});
  EXPECT_EQ(g_TimingSource.fixedRate, 50);
  EXPECT_EQ(Traces(), std::vector<std::string>{"game_set_speed() - game time can't run backwards"});
  EXPECT_TRUE(Errors().empty()) << "not on the fatal route";
  // An unknown kind leaves the rate as it was.
  Call("game_set_speed", {R(10), R(7)});
  EXPECT_EQ(g_TimingSource.fixedRate, 50);
  // A speed of 0 is taken whatever the kind, so here even the unknown kind 7 sets the rate to 0.
  Call("game_set_speed", {R(0), R(7)});
  EXPECT_EQ(Num("game_get_speed", {R(0)}), 0);
}

TEST_F(VariableTest, DebugMessagesAreCutIntoPieces) {
  struct Case {
    size_t length;
    std::vector<size_t> pieces;  // sizes written, the last with its line end
  } cases[] = {{2047, {1023, 1023, 2}}, {1024, {1025}}, {1025, {1023, 3}}, {0, {1}}};
  // Text of up to 1024 characters goes out in one piece with its line end. Longer text is cut into
  // pieces of 1023: for 1025 that leaves 2 characters, which make 3 with the line end.
  for (auto& c : cases) {
    Lines().clear();
    std::string text(c.length, 'a');
    Call("show_debug_message", {S(text.c_str())});
    std::vector<size_t> got;
    for (auto& l : Lines()) got.push_back(l.size());
    EXPECT_EQ(got, c.pieces) << c.length;
    EXPECT_EQ(Lines().back().back(), '\n');
  }
  Lines().clear();
  // A number that is not whole is printed with two decimals.
  Call("show_debug_message", {R(2.5)});
  EXPECT_EQ(Lines(), std::vector<std::string>{"2.50\n"});
}

TEST_F(VariableTest, DebugEventWords) {
  g_VMTraceSwitch = false;
  Call("debug_event", {S("VMTraceOn")});
  EXPECT_TRUE(g_VMTraceSwitch);
  Call("debug_event", {S("VMTraceOff")});
  EXPECT_FALSE(g_VMTraceSwitch);
  Call("debug_event", {S("MultithreadGCOn")});
  EXPECT_TRUE(g_MultithreadGC);
  Call("debug_event", {S("MultithreadGCOff")});
  EXPECT_FALSE(g_MultithreadGC);
  Call("debug_event", {S("VMBadRefsIgnore")});
  EXPECT_TRUE(g_VMBadRefsIgnore);
  Call("debug_event", {S("VMBadRefsCrash")});
  EXPECT_FALSE(g_VMBadRefsIgnore);
  // Static, because a lambda without captures can still use a static local.
  static std::vector<std::string> recorded;
  g_FunctionServices.recordDebugEvent = [](const char* t) { recorded.push_back(t); };
  // A word that is not one of the switches is passed to the recording service.
  Call("debug_event", {S("hello")});
  EXPECT_EQ(recorded, std::vector<std::string>{"hello"});
}

}  // namespace
