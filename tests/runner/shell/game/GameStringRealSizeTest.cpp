// Texts past the longest text at their real sizes, through the whole program: each run needs gigabytes, so
// the test runs only by hand (ZB_REAL_SIZE_RUNS=1, one test at a time) and is skipped otherwise.
#include <cstdio>
#include <cstdlib>

#include "runner/core/Code/RValue.h"
#include "tests/runner/shell/game/BytecodeGameFixture.h"
#include "tests/runner/shell/game/ScriptModelListings.h"
#include "tests/runner/shell/game/StringBoundListings.h"

namespace string_real_size {

class GameStringRealSizeTest : public BytecodeGameFixture {
 protected:
  void SetUp() override {
    const char* on = std::getenv("ZB_REAL_SIZE_RUNS");
    if (!on || std::string(on) != "1") GTEST_SKIP() << "real-size runs only by hand (ZB_REAL_SIZE_RUNS=1)";
    BytecodeGameFixture::SetUp();
  }
  // Runs `made` (which leaves a text on the stack) after s = string_repeat("a", length); the report must
  // name `report`, and the game shows the text's length (0) and runs on.
  void Expect(bool scriptModel, uint64_t length, const std::string& made, const std::string& report) {
    zbb::Game game;
    if (scriptModel) game.header.infoFlags |= 0x8000;
    std::string listing = std::string(scriptModel ? kFirstTwoNames : "") + "push.d " + std::to_string(length) +
                          "\nconv.d.v\npush.s \"a\"\nconv.s.v\ncall.i string_repeat 2\npop.v.v self.s\n" +
                          ShowMadeLength(made);
    std::string err;
    int32_t create = zbb::AssembleCode(game, "obj_long_Create_0", listing, err);
    ASSERT_GE(create, 0) << err;
    AddCreateRoom(game, "obj_long", create);
    g_ErrorReport.lastError.clear();
    std::string printed = RunForOutput(game);
    std::printf("report: %s\nprinted: %s\n", g_ErrorReport.lastError.c_str(), printed.c_str());
    EXPECT_NE(g_ErrorReport.lastError.find(report), std::string::npos) << g_ErrorReport.lastError;
    EXPECT_NE(printed.find("length=0\nruns on\n"), std::string::npos) << printed;
  }
  static std::string Past(const char* who, const char* length) {
    return std::string(who) + ": the result would be " + length + " bytes, longer than the longest text (2147483646 bytes)";
  }
};

TEST_F(GameStringRealSizeTest, ClassicJoin) {
  Expect(false, 1100000000, "push.v self.s\npush.v self.s\nadd.v.v\n", Past("string concatenation", "2200000000"));
}

TEST_F(GameStringRealSizeTest, ScriptModelJoin) {
  Expect(true, 1100000000, "push.v self.s\npush.v self.s\nadd.v.v mode=1\n", Past("string concatenation", "2200000000"));
}

TEST_F(GameStringRealSizeTest, Repetition) {
  Expect(false, 1, "push.d 1000000000\nconv.d.v\npush.s \"abc\"\nconv.s.v\nmul.v.v\n",
         Past("string repetition", "3000000000"));
}

// s.replace(s, "$&$&$&") is run at its real size beside the script library's tests (TextBoundTest): through
// the program, the method's String object of a 960 MB text adds a property per character first, for hours.

// JSON.stringify([s, s]): '{ "0": "<s>", "1": "<s>" }'.
TEST_F(GameStringRealSizeTest, Stringify) {
  Expect(true, 1100000000,
         "push.v self.s\npush.v self.s\ncall.i @@NewArray@@ 2\ncall.i @@GlobalScope@@ 0\npush.v -9.JSON\n"
         "dup.v 0\npush.v -9.stringify\ncall.v #0 1\n",
         Past("JSON.stringify", "2200000020"));
}

// m = ds_map_create(); m[? "a"] = s; m[? "b"] = s; json_encode(m): caught by the record's own check.
TEST_F(GameStringRealSizeTest, JsonEncode) {
  Expect(false, 1100000000,
         "call.i ds_map_create 0\npop.v.v self.m\npush.v self.s\npush.s \"a\"\nconv.s.v\npush.v self.m\n"
         "call.i ds_map_add 3\npopz.v\npush.v self.s\npush.s \"b\"\nconv.s.v\npush.v self.m\ncall.i ds_map_add 3\n"
         "popz.v\npush.v self.m\ncall.i json_encode 1\n",
         "json_encode: the result would be ");
}

}  // namespace string_real_size
