// What the loaded data and the running code tell the name tables: the header's bytecode version, and
// the code whose locals a name lookup of the debugger finds while bytecode runs.
#include "tests/runner/core/VM/VMFixture.h"

namespace {

// The local slot that the debugger's lookup finds for the name argument while this runs; -1 for none.
void F_LocalSlot(RValue& r, CInstance*, CInstance*, int32_t, RValue* a) {
  const char* name = a[0].Kind() == VALUE_STRING && a[0].str ? a[0].str->text : "";
  int32_t id = Variable_FindIdByName(name, 2);
  r = RValue_Real(id < 0 ? -1 : id - VARIABLE_SLOT_BASE);
}

class VMRunningCodeTest : public vm_test::Program {
 protected:
  void SetUp() override {
    Program::SetUp();
    int32_t index = -1;
    if (!Function_Find("vm_local_slot", &index)) Function_Add("vm_local_slot", F_LocalSlot, 1, 0);
  }
};

// "count" is local 1 of outer and local 0 of inner: the lookup follows the code that runs, into a
// script called inside the frame and back, and nothing is running once the frame has ended.
TEST_F(VMRunningCodeTest, LocalNamesResolveInTheCodeThatRuns) {
  const char* probe = "push.s \"count\"\nconv.s.v\ncall.i vm_local_slot 1\n";
  Script("inner", std::string(probe) + "pop.v.v local.count\npush.v local.count\nret.v\n");
  Script("outer", std::string(probe) + "pop.v.v local.first\ncall.i inner 0\npop.v.v local.count\n" + probe +
                      "push.v local.count\npush.v local.first\ncall.i vm_digits 3\nret.v\n");
  ASSERT_TRUE(Load());
  // before the call * 100 + inside it * 10 + after it
  EXPECT_EQ(Number("outer"), 1 * 100 + 0 * 10 + 1);
  EXPECT_EQ(g_RunningCodeName, nullptr);
  EXPECT_EQ(Variable_FindIdByName("count", 2), -1);
  EXPECT_TRUE(vm_test::Errors().empty()) << vm_test::Errors().front();
}

// The name tables number variables by the loaded data's version: one id space below 15.
TEST_F(VMRunningCodeTest, TheHeadersBytecodeVersionChoosesTheNameTables) {
  game.header.version = 14;
  ASSERT_TRUE(Load());
  EXPECT_EQ(g_BytecodeVersion, 14);
  int32_t id = Variable_FindOrAddId("zb_named_variable");
  EXPECT_STREQ(Variable_NameOfSlot("", -1, id), "zb_named_variable");
  UnloadGameData();
  EXPECT_EQ(g_BytecodeVersion, 16);
}

}  // namespace
