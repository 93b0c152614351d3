// Code table, binding entries to the link record's code table and running compiled, constant and bytecode entries.
#include <gtest/gtest.h>

#include <string>

#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Code_Main.h"

namespace {
int g_Runs = 0;
CInstance* g_SeenSelf = nullptr;
void zbl_Object_obj_a_Create_0(CInstance* self, CInstance*) {
  ++g_Runs;
  g_SeenSelf = self;
}
RValue* g_SeenResult = nullptr;
int32_t g_SeenArgc = -1;
void zbl_Script_scr_a(CInstance*, CInstance*, RValue* result, int32_t argc, RValue**) {
  g_SeenResult = result;
  g_SeenArgc = argc;
  *result = RValue_Real(7);
}

const LinkCodeEntry kCodes[] = {{"zbl_Object_obj_a_Create_0", LINK_CODE_EVENT, zbl_Object_obj_a_Create_0, nullptr},
                                {"zbl_Script_scr_a", LINK_CODE_SCRIPT, nullptr, zbl_Script_scr_a},
                                {"zbl_Object_obj_b_Step_0", LINK_CODE_EVENT, nullptr, nullptr}};
}  // namespace

// The code table the loader's link binding sets (runner/assets tests bind it through a load).
TEST(Code, EntriesBindToTheCodeTableAndRunByKind) {
  g_LinkCodeTable = LinkCodeTable{kCodes, 3, -1};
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

  // A script entry run as code gets the result slot and no arguments.
  CCode* script = Code_Get(Code_Add(1, 0));
  EXPECT_TRUE(Code_Execute(nullptr, nullptr, script, &result, 3));
  EXPECT_EQ(g_SeenResult, &result);
  EXPECT_EQ(g_SeenArgc, 0);
  EXPECT_EQ(result.real, 7);
  // An entry without its function runs nothing; an index past the table is noted.
  EXPECT_TRUE(Code_Execute(nullptr, nullptr, Code_Get(Code_Add(2, 0)), &result, 0));
  EXPECT_EQ(g_LinkCodeTable.firstMissing, -1);
  EXPECT_EQ(Code_Get(Code_Add(5, 0))->compiled, nullptr);
  Code_Add(4, 0);
  EXPECT_EQ(g_LinkCodeTable.firstMissing, 5);

  int32_t nullIndex = Code_Add(-1, 0);
  EXPECT_EQ(nullIndex, before + 6);
  EXPECT_EQ(Code_Get(nullIndex), nullptr);
  EXPECT_EQ(Code_Get(Code_Count()), nullptr);
  g_LinkCodeTable = LinkCodeTable{};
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
  ShowErrorTraceFn saved = g_CoreServices.showErrorTrace;
  g_CoreServices.showErrorTrace = [](const char* text, int kind) { shown = std::to_string(kind) + ":" + text; };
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
  g_CoreServices.showErrorTrace = saved;
}

namespace {
int g_HandlerRuns = 0;
bool g_ErrorFlagInHandler = true;
void zbl_Object_obj_h_Step_0(CInstance*, CInstance*) {
  ++g_HandlerRuns;
  g_ErrorFlagInHandler = g_ErrorFlag;
}
void zbl_Script_scr_text(CInstance*, CInstance*, RValue* result, int32_t, RValue**) {
  ++g_HandlerRuns;
  RValue::SetString(result, "released by the runner");
}
std::string g_Marks;
}  // namespace

// An event's handler, run straight or through Code_Execute, runs as Code_Execute runs it: only while code
// runs, with the error flag cleared, the result of a script entry released, and marked for the profiler.
TEST(Code, HandlersRunAsCodeExecuteRunsThem) {
  const LinkCodeEntry codes[] = {{"zbl_Object_obj_h_Step_0", LINK_CODE_EVENT, zbl_Object_obj_h_Step_0, nullptr},
                                 {"zbl_Script_scr_text", LINK_CODE_SCRIPT, nullptr, zbl_Script_scr_text}};
  CCode event(0, 0), script(1, 0), unbound(2, 0), idle(3, 0);
  event.compiled = &codes[0];
  script.compiled = &codes[1];
  idle.compiled = &codes[0];
  idle.kind = 0;
  struct Case {
    CCode* code;
    bool codeRunning, profiler;
    int runs;
    const char* marks;
  } cases[] = {
      {&event, true, false, 1, ""},  {&event, false, false, 0, ""}, {&event, true, true, 1, "+1:0 -"},
      {&script, true, false, 1, ""}, {&unbound, true, false, 0, ""}, {&idle, true, false, 0, ""},
      {nullptr, true, false, 0, ""},
  };
  LinkCodeTable savedTable = g_LinkCodeTable;
  ProfilerHooks savedHooks = g_CoreServices.profiler;
  g_LinkCodeTable = LinkCodeTable{codes, 2, -1};
  // GCC 12 at -O2 reports an impossible overlap in std::string's inlined copy here: a false -Wrestrict.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
  g_CoreServices.profiler.push = [](int32_t kind, int32_t id) { g_Marks += "+" + std::to_string(kind) + ":" + std::to_string(id) + " "; };
#pragma GCC diagnostic pop
  g_CoreServices.profiler.pop = [] { g_Marks += "-"; };
  for (const Case& c : cases) {
    g_HandlerRuns = 0;
    g_ErrorFlagInHandler = true;
    g_Marks.clear();
    g_ErrorFlag = true;
    g_CodeRunning = c.codeRunning;
    g_ProfilerOn = c.profiler;
    EXPECT_TRUE(Code_RunHandler(nullptr, nullptr, c.code));
    g_ProfilerOn = false;
    g_CodeRunning = true;
    SCOPED_TRACE(c.code ? c.code->index : -1);
    EXPECT_EQ(g_HandlerRuns, c.runs);
    EXPECT_EQ(g_ErrorFlag, !c.codeRunning);
    if (c.code == &event && c.runs) { EXPECT_FALSE(g_ErrorFlagInHandler); }
    EXPECT_EQ(g_Marks, c.marks);
  }
  g_ErrorFlag = false;
  g_LinkCodeTable = savedTable;
  g_CoreServices.profiler = savedHooks;
}
