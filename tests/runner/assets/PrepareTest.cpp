// Preparing a loaded game: the step order and failure texts, scripts, ini keys and the debug companion file.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runner/assets/Extension_Main.h"
#include "runner/assets/Game_Prepare.h"
#include "runner/assets/Script_Main.h"
#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Code_Main.h"
#include "tests/runner/assets/GameDataFixture.h"
#include "tests/runner/assets/LinkFixture.h"

namespace {

std::vector<std::string> g_Lines;
std::vector<std::string> g_Boxes;
std::vector<std::string> g_Errors;
int32_t g_SeenArgc = -1;
std::string g_SeenArgs;

// Records the arguments as the argument variables and as the native arguments see them; returns their count.
void ScriptTwo(CInstance*, CInstance*, RValue* result, int32_t argc, RValue** args) {
  // The count comes from the global and the returned value from argc, so a test can check both
  // against the number it passed.
  g_SeenArgc = g_CurrentArgumentCount;
  g_SeenArgs.clear();
  // Every argument ends in a semicolon and numbers are cut to whole ones, so 4 and "text" give
  // "4;text;".
  for (int32_t i = 0; i < argc; ++i)
    g_SeenArgs += (args[i]->Kind() == VALUE_STRING ? std::string(RValue_GetText(args[i]))
                                                   : std::to_string(int(args[i]->real))) + ";";
  *result = RValue_Real(argc);
}

class PrepareTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game = fixture::MiniGame();
    bytes = fixture::Build(game);
    code = std::make_unique<fixture::LinkedCode>(game);
    (*code)[size_t(game.CodeIndex("zbl_Script_scr_two"))].script = ScriptTwo;
    // The links go in before the load. A test that wants scripts without code has to remove them
    // and load again.
    code->Install();
    ASSERT_TRUE(fixture::Load(bytes)) << GameData_LastError();
    g_Lines.clear();
    g_Boxes.clear();
    g_Errors.clear();
    // Console 0 carries the ordinary lines and 1 the errors, which are left out here. The hook is
    // set after the load, so g_Lines holds only what the test itself causes.
    g_AssetServices.loaderLog = [](int console, const char* t) { if (console == 0) g_Lines.push_back(t); };
    // Clears every preparation hook first. Done after the next line, it would wipe the message box
    // hook as well.
    g_AssetServices.prepare = {};
    g_AssetServices.prepare.messageBox = [](const char* t) { g_Boxes.push_back(t); };
    g_CoreServices.runtimeErrorHook = [](const char* t) { g_Errors.push_back(t); };
  }
  void TearDown() override {
    // The links are removed while the code table still exists, as the fixture's members are
    // destroyed only after TearDown.
    fixture::LinkedCode::Remove();
    g_AssetServices.loaderLog = [](int, const char*) {};
    g_CoreServices.runtimeErrorHook = nullptr;
    // Clean up events are skipped while this flag is set, so it must not reach a later test.
    g_ErrorFlag = false;
    g_AssetServices.prepare = {};
    UnloadGameData();
  }
  zbb::Game game;
  std::vector<uint8_t> bytes;
  std::unique_ptr<fixture::LinkedCode> code;
};

TEST_F(PrepareTest, StepsInOrder) {
  ASSERT_TRUE(PrepareGame());
  // The "()" picks the step lines out of everything logged. The closing "Finished PrepareGame()"
  // line matches too, which shows that the run got to its end.
  std::vector<std::string> steps;
  for (const auto& l : g_Lines)
    if (l.find("()") != std::string::npos) steps.push_back(l);
  std::vector<std::string> expect = {"Extension_Prepare() \n", "Code_Constant_Prepare() \n", "Script_Prepare() \n",
                                     "TimeLine_Prepare() \n",  "Object_Prepare() \n",        "Room_Prepare() \n",
                                     "Sound_Prepare() \n",     "InitGraphics() \n",          "Finished PrepareGame() \n"};
  EXPECT_EQ(steps, expect);
  EXPECT_TRUE(g_Boxes.empty());
}

TEST_F(PrepareTest, ScriptsWithoutCodeFailTheirStep) {
  // No link record and no bytecode: a script cannot be prepared.
  fixture::LinkedCode::Remove();
  ASSERT_TRUE(fixture::Load(bytes)) << GameData_LastError();
  EXPECT_FALSE(PrepareGame());
  ASSERT_EQ(g_Boxes.size(), 1u);
  EXPECT_EQ(g_Boxes[0], "Failed to compile the scripts.");
  // Just one error, for scr_one, although scr_two lost its link as well: the step ends at the
  // first script that fails.
  ASSERT_EQ(g_Errors.size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this tests a prefix and
  // leaves the rest of the message open.
  EXPECT_EQ(g_Errors[0].rfind("COMPILATION ERROR in Script: scr_one\n", 0), 0u);
}

TEST_F(PrepareTest, SoundFailureStopsPreparation) {
  // Only this hook is replaced, so the message box from SetUp still records the failure.
  g_AssetServices.prepare.soundPrepare = [] { return false; };
  EXPECT_FALSE(PrepareGame());
  ASSERT_EQ(g_Boxes.size(), 1u);
  EXPECT_EQ(g_Boxes[0], "Failed to prepare the sounds.");
}

TEST_F(PrepareTest, ScriptPerformTakesTheArgumentsAndGivesTheResult) {
  ASSERT_TRUE(Script_Prepare());
  RValue args[2];
  RValue::CopyConstruct(&args[0], RValue_Real(4));
  RValue::SetString(&args[1], "text");
  ScriptArguments a{2, args};
  RValue result = RValue_Undefined();
  EXPECT_TRUE(Script_Perform(1, nullptr, nullptr, 2, &result, &a));
  EXPECT_EQ(g_SeenArgc, 2);
  EXPECT_EQ(g_SeenArgs, "4;text;");
  // ScriptTwo returns its argument count, so 2 shows that the script's result came back to the
  // caller.
  EXPECT_EQ(result.real, 2);
  EXPECT_EQ(args[1].kind, VALUE_UNDEFINED);  // the call owns and releases its arguments
  EXPECT_EQ(g_CurrentArgumentCount, 0);
  // An index past the script table fails instead of running anything, and null arguments are
  // accepted with a count of 0.
  EXPECT_FALSE(Script_Perform(7, nullptr, nullptr, 0, &result, nullptr));
}

TEST_F(PrepareTest, ScriptCallKeepsTheCallersArguments) {
  ASSERT_TRUE(Script_Prepare());
  RValue text = RValue_Undefined();
  RValue::SetString(&text, "kept");
  // The values are passed by pointer and stay the caller's, unlike the block given to
  // Script_Perform, whose values are released by the call.
  RValue* pass[1] = {&text};
  RValue result = RValue_Undefined();
  EXPECT_TRUE(Script_Call(1, nullptr, nullptr, &result, 1, pass));
  EXPECT_EQ(g_SeenArgs, "kept;");
  EXPECT_EQ(result.real, 1);
  EXPECT_STREQ(RValue_GetText(&text), "kept");
  EXPECT_EQ(g_CurrentArgumentCount, 0);
  EXPECT_FALSE(Script_Call(9, nullptr, nullptr, &result, 0, nullptr));
  // The string survived the call, so the test has to release it.
  RValue_Clear(&text);
}

TEST(IniOptions, DefaultSectionKeys) {
  g_IniSettings = IniSettings{};
  // Starts as true so that the "Debug" key is seen to switch it off.
  g_IniSettings.debug = true;
  // A null answer means the key is absent, and the setting then keeps its default, as orient[0]
  // does. "False" and "0" both switch a setting off, and 7 switches one on.
  Options_ReadIni([](const char*, const char* key) -> const char* {
    std::string k = key;
    if (k == "OrientPortrait") return "False";
    if (k == "OrientLandscapeFlipped") return "0";
    if (k == "Debug") return "0";
    if (k == "Trace") return "7";
    return nullptr;
  });
  EXPECT_TRUE(g_IniSettings.orient[0]);
  EXPECT_FALSE(g_IniSettings.orient[1]);
  EXPECT_FALSE(g_IniSettings.orient[2]);
  EXPECT_FALSE(g_IniSettings.debug);  // "Debug" 0 clears a flag set before
  EXPECT_TRUE(g_IniSettings.trace);
}

TEST(DebugCompanion, PreScanKeepsChunks) {
  std::vector<uint8_t> b = {'F', 'O', 'R', 'M', 0, 0, 0, 0};
  auto chunk = [&](const char* tag, std::vector<uint8_t> data) {
    b.insert(b.end(), tag, tag + 4);
    uint32_t n = uint32_t(data.size());
    // The length is written low byte first, so 5 becomes 5, 0, 0, 0.
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(n >> (8 * i)));
    b.insert(b.end(), data.begin(), data.end());
  };
  // The first word of the data is skipped for DBGI, so the kept pointer lands on the 9. For INST
  // that word is the count, here 2.
  chunk("DBGI", {1, 0, 0, 0, 9});
  chunk("INST", {2, 0, 0, 0, 5, 6});
  // The length leaves out the 8 header bytes: 13 for the first chunk and 14 for the second make
  // 27.
  uint32_t len = uint32_t(b.size() - 8);
  std::memcpy(&b[4], &len, 4);
  DebugInfo_PreScan(b.data(), b.size());
  ASSERT_NE(g_DebugInfo.dbgi, nullptr);
  EXPECT_EQ(*g_DebugInfo.dbgi, 9);
  EXPECT_EQ(g_DebugInfo.instCount, 2u);
  b[4] = 0;  // wrong length: nothing is kept
  // The first scan's result is still held here, so the null below also shows that a refused buffer
  // drops what was kept before.
  DebugInfo_PreScan(b.data(), b.size());
  EXPECT_EQ(g_DebugInfo.dbgi, nullptr);
}

TEST(Extensions, CallsOutsideTheTableFail) {
  RValue r = RValue_Undefined();
  // The two nearest indices outside the table, one below the first entry and one past the last.
  // With an empty table the second is 0.
  EXPECT_FALSE(Extension_CallFunction(-1, 0, nullptr, &r));
  EXPECT_FALSE(Extension_CallFunction(Extension_TableSize(), 0, nullptr, &r));
}

}  // namespace
