// Code table, link-record binding and running compiled, constant and bytecode entries.
#include <gtest/gtest.h>

#include <string>

#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Code_Main.h"
#include "runner/core/Code/StackTrace.h"

namespace {
int g_Runs = 0;
CInstance* g_SeenSelf = nullptr;
void zbl_Object_obj_a_Create_0(CInstance* self, CInstance*) {
  ++g_Runs;
  g_SeenSelf = self;
}
void F_Nothing(RValue&, CInstance*, CInstance*, int32_t, RValue*) {}

StackTraceFrame* g_Head = nullptr;
int32_t g_IdNothing = -1;
int32_t g_IdMissing = -1;
const LinkCodeEntry kCodes[] = {{"zbl_Object_obj_a_Create_0", zbl_Object_obj_a_Create_0}};
const LinkFunctionEntry kGood[] = {{"code_test_nothing", &g_IdNothing}};
const LinkFunctionEntry kBad[] = {{"code_test_nothing", &g_IdNothing}, {"no_such_builtin", &g_IdMissing}};
}  // namespace

TEST(Link, BindsBuiltinNamesOrFailsTheLoad) {
  Function_Add("code_test_nothing", F_Nothing, 0, 0);
  char error[256] = "";
  LinkRecord bad = {kCodes, 1, kBad, 2, &g_Head};
  EXPECT_FALSE(Link_Bind(&bad, error, sizeof error));
  EXPECT_STREQ(error, "Error on load\nUnable to find function no_such_builtin");
  EXPECT_EQ(g_IdMissing, -1);
  LinkRecord good = {kCodes, 1, kGood, 1, &g_Head};
  ASSERT_TRUE(Link_Bind(&good, error, sizeof error));
  EXPECT_EQ(Function_Record(g_IdNothing)->function, F_Nothing);
  EXPECT_EQ(g_StackTraceHeadAddress, &g_Head);

  int32_t before = Code_Count();
  int32_t t = Code_Add(0, 0);
  EXPECT_EQ(t, before);
  CCode* code = Code_Get(t);
  ASSERT_NE(code, nullptr);
  EXPECT_STREQ(code->name, "zbl_Object_obj_a_Create_0");
  EXPECT_EQ(code->kind, CODE_KIND_CODE);
  CInstance* self = reinterpret_cast<CInstance*>(&g_Runs);
  RValue result = RValue_Undefined();
  EXPECT_TRUE(Code_Execute(self, nullptr, code, &result, 0));
  EXPECT_EQ(g_Runs, 1);
  EXPECT_EQ(g_SeenSelf, self);
  EXPECT_EQ(Code_Get(Code_Add(0, 1))->kind, CODE_KIND_CODE2);

  int32_t nullIndex = Code_Add(-1, 0);
  EXPECT_EQ(nullIndex, before + 2);
  EXPECT_EQ(Code_Get(nullIndex), nullptr);
  EXPECT_EQ(Code_Get(Code_Count()), nullptr);
  g_StackTraceHeadAddress = nullptr;
  g_LinkRecord = nullptr;
}

TEST(Code, ConstantEntriesShareTheirString) {
  CCode code(7, 0);
  code.kind = CODE_KIND_CONSTANT;
  RValue::SetString(&code.value, "const");
  RValue result = RValue_Undefined();
  EXPECT_TRUE(Code_ExecuteInner(nullptr, nullptr, &code, &result, 0));
  EXPECT_EQ(result.str, code.value.str);
  EXPECT_EQ(code.value.str->refCount, 2);
  EXPECT_TRUE(Code_ExecuteInner(nullptr, nullptr, &code, &result, 0));
  EXPECT_EQ(code.value.str->refCount, 2);  // the first result's reference was released
  RValue_Clear(&result);

  CCode idle(8, 0);
  idle.kind = 0;
  result = RValue_Real(4);
  EXPECT_TRUE(Code_ExecuteInner(nullptr, nullptr, &idle, &result, 0));
  EXPECT_EQ(result.real, 4);
}

TEST(Code, BytecodeEntriesReportThatTheyCannotRunYet) {
  static std::string shown;
  ShowErrorTraceFn saved = g_ShowErrorTrace;
  g_ShowErrorTrace = [](const char* text, int kind) { shown = std::to_string(kind) + ":" + text; };
  CCode code(9, 0);
  code.name = "gml_Script_old";
  code.bytecode = reinterpret_cast<VMBuffer*>(&code);
  code.bytecodeLength = 4;
  RValue result = RValue_Undefined();
  EXPECT_FALSE(Code_Execute(nullptr, nullptr, &code, &result, 0));
  EXPECT_EQ(shown, "0:gml_Script_old is bytecode, which this build cannot run yet");
  EXPECT_FALSE(Code_Evaluate(nullptr, nullptr, &code, &result, 0));
  EXPECT_STREQ(RValue_GetText(&result), "ERROR");
  RValue_Clear(&result);
  code.bytecode = nullptr;
  g_ShowErrorTrace = saved;
}

TEST(Code, TypeSizes) {
  EXPECT_EQ(VMType_Size(0), 8);
  EXPECT_EQ(VMType_Size(3), 8);
  EXPECT_EQ(VMType_Size(0x12), 4);
  EXPECT_EQ(VMType_Size(6), 4);
  EXPECT_EQ(VMType_Size(7), 0);
}
