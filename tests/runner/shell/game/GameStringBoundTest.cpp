// A game whose script makes a text past the longest text, run through the whole program. The bound is
// lowered to 8 bytes for the run (the program runs in this process, so the test sets the bound the text
// makers read), so no run needs gigabytes: string_insert of two 5-byte texts is past it.
#include <cstdio>

#include "runner/core/Code/RValue.h"
#include "tests/runner/shell/game/BytecodeGameFixture.h"
#include "tests/runner/shell/game/ScriptModelListings.h"
#include "tests/runner/shell/game/StringBoundListings.h"

// A namespace of its own: the file shares a translation unit with others in a unity batch.
namespace string_bound {

constexpr int64_t kBound = 8;

class GameStringBoundTest : public BytecodeGameFixture {
 protected:
  void SetUp() override {
    BytecodeGameFixture::SetUp();
    g_RefStringMaxLength = kBound;
  }
  void TearDown() override {
    g_RefStringMaxLength = REFSTRING_MAX_LENGTH;
    BytecodeGameFixture::TearDown();
  }
};

// s = string_repeat("a", 5); r = string_insert(s, s, 1); show_debug_message("length=" + string(string_length(r)));
// show_debug_message(r + "x"); show_debug_message("runs on").
const char* kCreate = R"(
  push.d 5
  conv.d.v
  push.s "a"
  conv.s.v
  call.i string_repeat 2
  pop.v.v self.s
  push.d 1
  conv.d.v
  push.v self.s
  push.v self.s
  call.i string_insert 3
  pop.v.v self.r
  push.s "length="
  conv.s.v
  push.v self.r
  call.i string_length 1
  call.i string 1
  add.v.v
  call.i show_debug_message 1
  popz.v
  push.v self.r
  push.s "x"
  conv.s.v
  add.v.v
  call.i show_debug_message 1
  popz.v
  push.s "runs on"
  conv.s.v
  call.i show_debug_message 1
  popz.v
)";

TEST_F(GameStringBoundTest, ATextPastTheBoundIsReportedAndTheGameRunsOn) {
  zbb::Game game;
  std::string err;
  int32_t create = zbb::AssembleCode(game, "obj_long_Create_0", kCreate, err);
  ASSERT_GE(create, 0) << err;
  AddCreateRoom(game, "obj_long", create);
  g_ErrorReport.lastError.clear();
  std::string printed = RunForOutput(game);
  EXPECT_NE(g_ErrorReport.lastError.find(
                "string_insert: the result would be 10 bytes, longer than the longest text (8 bytes)"),
            std::string::npos)
      << g_ErrorReport.lastError;
  EXPECT_NE(printed.find("length=0\nx\nruns on\n"), std::string::npos) << printed;
}

// Two names first (kFirstTwoNames), then s = string_repeat("a", 5);
// show_debug_message("joined=" + string(string_length(s + s))), the join made by `add` (the classic add, or
// the script model's with mode=1).
std::string Join(const std::string& add) {
  return kFirstTwoNames + std::string(R"(
  push.d 5
  conv.d.v
  push.s "a"
  conv.s.v
  call.i string_repeat 2
  pop.v.v self.s
  push.s "joined="
  conv.s.v
  push.v self.s
  push.v self.s
  )") + add + R"(
  call.i string_length 1
  call.i string 1
  add.v.v
  call.i show_debug_message 1
  popz.v
)";
}

// Joining two texts past the bound, in both object models (each has its own add): the report, the empty
// text, and the game runs on.
TEST_F(GameStringBoundTest, AJoinPastTheBoundIsReportedInEitherModel) {
  for (bool scriptModel : {false, true}) {
    SCOPED_TRACE(scriptModel ? "script model" : "classic");
    zbb::Game game;
    if (scriptModel) game.header.infoFlags |= 0x8000;
    std::string err;
    std::string listing = Join(scriptModel ? "add.v.v mode=1" : "add.v.v");
    int32_t create = zbb::AssembleCode(game, "obj_long_Create_0", listing, err);
    ASSERT_GE(create, 0) << err;
    AddCreateRoom(game, "obj_long", create);
    g_ErrorReport.lastError.clear();
    std::remove((dir / "output.txt").string().c_str());  // the log of an earlier run
    std::string printed = RunForOutput(game);
    EXPECT_NE(g_ErrorReport.lastError.find(
                  "string concatenation: the result would be 10 bytes, longer than the longest text (8 bytes)"),
              std::string::npos)
        << g_ErrorReport.lastError;
    EXPECT_NE(printed.find("joined=0\n"), std::string::npos) << printed;
  }
}

// show_debug_message("<label>=" + string(string_length(ds_<kind>_write(ds_<kind>_create(<args>))))) for each kind.
std::string WriteEach() {
  struct Kind {
    const char* name;
    const char* args;  // the create's arguments, pushed
    int count;
  };
  const Kind kinds[] = {{"stack", "", 0}, {"queue", "", 0}, {"list", "", 0}, {"map", "", 0}, {"priority", "", 0},
                        {"grid", "push.d 1\nconv.d.v\npush.d 1\nconv.d.v\n", 2}};
  std::string code;
  for (const Kind& k : kinds) {
    code += "push.s \"" + std::string(k.name) + "=\"\nconv.s.v\n" + k.args + "call.i ds_" + k.name + "_create " +
            std::to_string(k.count) + "\ncall.i ds_" + k.name + "_write 1\ncall.i string_length 1\ncall.i string 1\n" +
            "add.v.v\ncall.i show_debug_message 1\npopz.v\n";
  }
  return code + "push.s \"runs on\"\nconv.s.v\ncall.i show_debug_message 1\npopz.v\n";
}

// The text of every kind of data structure is checked against the longest text before it is made: even an
// empty structure's text (an id and a count, 16 digits) is past a bound of 12, so each write is reported, gives
// the empty text, and the game runs on.
TEST_F(GameStringBoundTest, AStructureTextPastTheBoundIsReportedAndTheGameRunsOn) {
  g_RefStringMaxLength = 12;
  zbb::Game game;
  std::string err;
  int32_t create = zbb::AssembleCode(game, "obj_long_Create_0", WriteEach(), err);
  ASSERT_GE(create, 0) << err;
  AddCreateRoom(game, "obj_long", create);
  g_ErrorReport.lastError.clear();
  std::string printed = RunForOutput(game);
  // Each write's report, then the length of the empty text it gave, in turn; then the game goes on.
  size_t at = 0;
  for (const char* kind : {"stack", "queue", "list", "map", "priority", "grid"}) {
    SCOPED_TRACE(kind);
    at = printed.find("ds_" + std::string(kind) + "_write: the result would be ", at);
    ASSERT_NE(at, std::string::npos) << printed;
    at = printed.find("\n" + std::string(kind) + "=0\n", at);
    ASSERT_NE(at, std::string::npos) << printed;
  }
  EXPECT_NE(printed.find("runs on\n", at), std::string::npos) << printed;
  EXPECT_NE(printed.find("ds_list_write: the result would be 16 bytes, longer than the longest text (12 bytes)"),
            std::string::npos)
      << printed;
}

// Texts past the bound made by the repetition operator and by a built-in that has no check of its own (the
// text reaches the record's own check, which names the built-in that runs).
TEST_F(GameStringBoundTest, EachMakerPastTheBoundIsNamedAndTheGameRunsOn) {
  struct Case {
    const char* name;
    std::string made;  // leaves the text on the stack
    const char* report;
  };
  const Case cases[] = {
      {"repetition", R"(
  push.d 3
  conv.d.v
  push.s "abc"
  conv.s.v
  mul.v.v
)",
       "string repetition: the result would be 9 bytes, longer than the longest text (8 bytes)"},
      // m = ds_map_create(); ds_map_add(m, "k", "v"); json_encode(m): "{ \"k\": \"v\" }".
      {"json_encode", R"(
  call.i ds_map_create 0
  pop.v.v self.m
  push.s "v"
  conv.s.v
  push.s "k"
  conv.s.v
  push.v self.m
  call.i ds_map_add 3
  popz.v
  push.v self.m
  call.i json_encode 1
)",
       "json_encode: the result would be "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zbb::Game game;
    std::string err;
    int32_t create = zbb::AssembleCode(game, "obj_long_Create_0", ShowMadeLength(c.made), err);
    ASSERT_GE(create, 0) << err;
    AddCreateRoom(game, "obj_long", create);
    g_ErrorReport.lastError.clear();
    std::remove((dir / "output.txt").string().c_str());
    std::string printed = RunForOutput(game);
    EXPECT_NE(g_ErrorReport.lastError.find(c.report), std::string::npos) << g_ErrorReport.lastError;
    EXPECT_NE(g_ErrorReport.lastError.find("longer than the longest text (8 bytes)"), std::string::npos);
    EXPECT_NE(printed.find("length=0\nruns on\n"), std::string::npos) << printed;
  }
}

}  // namespace string_bound
