// Game data built and embedded at build time, with its generated link tables and game code, loads and runs through the link record.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "GameIds.h"
#include "runner/assets/Background_Main.h"
#include "runner/assets/Code_Link.h"
#include "runner/assets/Link_Tables.h"
#include "runner/assets/Object_Main.h"
#include "runner/assets/Path_Main.h"
#include "runner/assets/Runner_Form.h"
#include "runner/assets/Script_Main.h"
#include "runner/assets/Sprite_Main.h"
#include "runner/assets/TimeLine_Main.h"
#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Code_Main.h"
#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/StackTrace.h"
#include "runner/assets/Room_Table.h"

extern "C" const uint8_t zb_fixture_data[];
extern "C" const uint32_t zb_fixture_data_size;

namespace {

std::vector<std::string> g_Errors;

class EmbeddedGame : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Function_Add("show_debug_message", nullptr, 1, 0);
    StackTrace_RegisterBuiltins();
  }
  void SetUp() override {
    g_Errors.clear();
    g_CoreServices.gameData = Assets_GameDataServices();
    g_CoreServices.runtimeErrorHook = [](const char* t) { g_Errors.push_back(t); };
    Link_FillRecord(&g_LoaderLink);
    g_LoaderLinkPresent = true;
    ASSERT_GT(zb_fixture_data_size, 100u);
    GameData_SetSource(zb_fixture_data, zb_fixture_data_size, "embedded");
  }
  void TearDown() override {
    UnloadGameData();
    g_LoaderLinkPresent = false;
    g_LoaderLink = LinkRecord{};
    g_CoreServices.runtimeErrorHook = nullptr;
    g_ErrorFlag = false;
  }
  static double Global(int32_t id) {
    RValue v = RValue_Undefined();
    Variable_GetGlobal(id, ARRAY_INDEX_WHOLE, &v);
    double d = v.Kind() == VALUE_REAL ? v.real : -1;
    RValue_Clear(&v);
    return d;
  }
  static void RunEvent(int32_t object, int32_t type, int32_t subtype) {
    CEvent* e = Object_Data(object)->GetEvent(type, subtype);
    ASSERT_NE(e, nullptr);
    RValue r = RValue_Undefined();
    EXPECT_TRUE(Code_Execute(nullptr, nullptr, e->code, &r, 0));
    RValue_Clear(&r);
  }
};

TEST_F(EmbeddedGame, LoadsThroughTheGeneratedLinkRecord) {
  EXPECT_EQ(g_LoaderLink.codeCount, 10);
  EXPECT_STREQ(g_LinkCodes[0].name, "zbl_Script_scr_hello");
  EXPECT_EQ(g_LinkCodes[0].kind, LINK_CODE_SCRIPT);
  EXPECT_EQ(g_LinkCodes[0].script, zbl_Script_scr_hello);
  EXPECT_STREQ(g_LinkCodes[2].name, "zbl_Object_obj_player_Step_0");
  EXPECT_EQ(g_LinkCodes[2].kind, LINK_CODE_EVENT);
  EXPECT_EQ(g_LinkCodes[2].event, zbl_Object_obj_player_Step_0);
  ASSERT_TRUE(LoadGameData()) << GameData_LastError();
  EXPECT_EQ(Object_Data(1)->GetEvent(3, 0)->codeIndex, 2);
  EXPECT_EQ(Object_Data(1)->GetEvent(3, 0)->code->compiled, &g_LinkCodes[2]);
  // Functions resolve (the script first) and variables get their ids.
  EXPECT_EQ(g_LinkFunctions[0]->index, 100000);
  int32_t builtin = -1;
  ASSERT_TRUE(Function_Find("show_debug_message", &builtin));
  EXPECT_EQ(g_LinkFunctions[1]->index, builtin);
  // Ids 0 and 1 are the positional slots of script objects: the game's names start after them.
  EXPECT_EQ(g_LinkVariables[0]->id, 100002);
  // "score" listed twice shares its pair; the table holds globals, instance variables, built-ins.
  EXPECT_EQ(g_LinkVariables[3], g_LinkVariables[0]);
  // Frames of generated code go to the record's list head.
  EXPECT_EQ(g_StackTraceHeadAddress, &g_LinkStackTraceHead);
  // The embedded bytes stay as built: the loader works on its own copy.
  EXPECT_FALSE(Wad_ContainsPointer(zb_fixture_data));
  EXPECT_TRUE(g_Errors.empty());
}

TEST_F(EmbeddedGame, NamedIdsMatchTheData) {
  ASSERT_TRUE(LoadGameData()) << GameData_LastError();
  EXPECT_EQ(obj_solid, Object_Find("obj_solid"));
  EXPECT_EQ(obj_player, Object_Find("obj_player"));
  EXPECT_EQ(obj_block, Object_Find("obj_block"));
  EXPECT_EQ(spr_coin, Sprite_Find("spr_coin"));
  EXPECT_EQ(bg_sky, Background_Find("bg_sky"));
  EXPECT_EQ(rm_second, Room_Find("rm_second"));
  EXPECT_EQ(scr_hello, Script_Find("scr_hello"));
  EXPECT_STREQ(Path_Name(pth_arc), "pth_arc");
  EXPECT_EQ(tl_intro, TimeLine_Find("tl_intro"));
  EXPECT_EQ(snd_coin, 0);
  EXPECT_EQ(mus_level, 1);
  // The slots read what the load wrote.
  EXPECT_EQ(V_score, g_LinkVariables[0]->id);
  EXPECT_EQ(V_stack, 100003);
  EXPECT_EQ(V_hp, 100004);
  EXPECT_EQ(V_x, g_LinkVariables[4]->id);
  EXPECT_EQ(F_scr_hello, 100000 + scr_hello);
  int32_t index = -1;
  ASSERT_TRUE(Function_Find("debug_get_callstack", &index));
  EXPECT_EQ(F_debug_get_callstack, index);
}

TEST_F(EmbeddedGame, ScriptsAreCalledWithTheirArgumentsAndResult) {
  ASSERT_TRUE(LoadGameData()) << GameData_LastError();
  ASSERT_TRUE(Script_Prepare());
  // By the runner: the values belong to the call.
  RValue args[2] = {RValue_Real(4), RValue_Real(5)};
  ScriptArguments a{2, args};
  RValue result = RValue_Undefined();
  ASSERT_TRUE(Script_Perform(scr_hello, nullptr, nullptr, 2, &result, &a));
  EXPECT_EQ(result.Kind(), VALUE_REAL);
  EXPECT_EQ(result.real, 9);
  EXPECT_EQ(args[0].Kind(), VALUE_UNDEFINED);
  // By function index: the arguments stay the caller's, and a result slot passed as an argument is read first.
  RValue one = RValue_Real(1);
  result = RValue_Real(20);
  RValue* pass[2] = {&result, &one};
  CallBuiltinByIndex(nullptr, nullptr, &result, 2, F_scr_hello, pass);
  EXPECT_EQ(result.real, 21);
  EXPECT_EQ(one.real, 1);
  EXPECT_TRUE(g_Errors.empty());
  // A script index with no script is reported, and the result is undefined.
  CallBuiltinByIndex(nullptr, nullptr, &result, 0, 100000 + 7, nullptr);
  EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);
  ASSERT_EQ(g_Errors.size(), 1u);
  EXPECT_EQ(g_Errors[0], "Unable to find function index 100007");
}

TEST_F(EmbeddedGame, GeneratedCodeCallsScriptsAndItsFramesFormTheCallStack) {
  ASSERT_TRUE(LoadGameData()) << GameData_LastError();
  ASSERT_TRUE(Script_Prepare());
  RunEvent(obj_player, 3, 0);  // score = scr_hello(2, 3) through F_scr_hello
  EXPECT_EQ(Global(V_score), 5);
  RunEvent(obj_player, 0, 0);  // score = scr_hello(score, 10), directly
  EXPECT_EQ(Global(V_score), 15);
  // The stack scr_hello saw when Step called it (debug_get_callstack counts lines from 1).
  RunEvent(obj_player, 3, 0);
  RValue stack = RValue_Undefined();
  ASSERT_TRUE(Variable_GetGlobal(V_stack, ARRAY_INDEX_WHOLE, &stack));
  ASSERT_EQ(stack.Kind(), VALUE_ARRAY);
  ASSERT_GE(stack.arr->rows[0].length, 3);
  EXPECT_STREQ(RValue_GetText(&stack.arr->rows[0].items[0]), "zbl_Script_scr_hello:3");
  EXPECT_STREQ(RValue_GetText(&stack.arr->rows[0].items[1]), "zbl_Object_obj_player_Step_0:5");
  RValue_Clear(&stack);
  EXPECT_EQ(g_LinkStackTraceHead, nullptr);  // every frame popped
  EXPECT_TRUE(g_Errors.empty());
}

struct Missing {
  const char* name;
  int32_t entry;     // entry whose function is taken away (-1 none)
  int32_t codeCount; // entries the record gives
  const char* message;
};
void PrintTo(const Missing& m, std::ostream* os) { *os << m.name; }

class MissingCode : public EmbeddedGame, public ::testing::WithParamInterface<Missing> {};

TEST_P(MissingCode, FailsTheLoad) {
  std::vector<LinkCodeEntry> codes(g_LinkCodes, g_LinkCodes + g_LoaderLink.codeCount);
  if (GetParam().entry >= 0) codes[size_t(GetParam().entry)] = {codes[size_t(GetParam().entry)].name,
                                                                  codes[size_t(GetParam().entry)].kind, nullptr, nullptr};
  g_LoaderLink.codes = codes.data();
  g_LoaderLink.codeCount = GetParam().codeCount;
  EXPECT_FALSE(LoadGameData());
  // The loader returns with its message; it raises no run-time error (which would end the run).
  EXPECT_TRUE(g_Errors.empty());
  std::string oneLine = GetParam().message;
  std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
  EXPECT_NE(GameData_LastError().find(": " + oneLine), std::string::npos) << GameData_LastError();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MissingCode,
    ::testing::Values(Missing{"Script", 0, 10, "Error on load\nUnable to find code zbl_Script_scr_hello"},
                      Missing{"Event", 4, 10, "Error on load\nUnable to find code zbl_Object_obj_solid_Alarm_3"},
                      Missing{"RoomCode", 9, 10, "Error on load\nUnable to find code zbl_RoomCC_rm_first_12_Create"},
                      // A record of five of the ten entries is not this data's: it has no bytecode to run instead.
                      Missing{"PastTheTable", -1, 5,
                              "Error on load\nUnable to find code entry 0 (script scr_hello): the game data has no "
                              "bytecode for it, and this program's own code was made for other game data"}),
    [](const ::testing::TestParamInfo<Missing>& info) { return std::string(info.param.name); });

}  // namespace
