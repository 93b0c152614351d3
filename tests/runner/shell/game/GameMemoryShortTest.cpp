// A script-model game that asks for more memory than the system has, run through the whole program: the
// system heap under the memory manager refuses every request above 64 MiB, as a machine short of memory
// does. A store a game asks for is a RangeError its try/catch sees, and the game runs on.
#include <cstdio>
#include <cstdlib>

#include "runner/core/Code/Core_Services.h"
#include "tests/runner/shell/game/BytecodeGameFixture.h"
#include "tests/runner/shell/game/ScriptModelListings.h"

// A namespace of its own: the file shares a translation unit with others in a unity batch.
namespace memory_short {

constexpr size_t kRoom = size_t(64) << 20;

void* ShortHeap(size_t bytes) { return bytes > kRoom ? nullptr : std::malloc(bytes); }

class GameMemoryShortTest : public BytecodeGameFixture {
 protected:
  void SetUp() override {
    BytecodeGameFixture::SetUp();
    saved = g_CoreServices.systemAlloc;
    g_CoreServices.systemAlloc = ShortHeap;
  }
  void TearDown() override {
    g_CoreServices.systemAlloc = saved;
    BytecodeGameFixture::TearDown();
  }
  // A one-room script-model game whose instance runs `listing` in its Create event; gives what it printed.
  std::string RunCreate(const std::string& listing) {
    zbb::Game game;
    game.header.infoFlags |= 0x8000;
    std::string err;
    int32_t create = zbb::AssembleCode(game, "obj_greedy_Create_0", listing, err);
    EXPECT_GE(create, 0) << err;
    AddCreateRoom(game, "obj_greedy", create);
    std::remove((dir / "output.txt").string().c_str());  // the log of an earlier run
    return RunForOutput(game);
  }
  SystemAllocFn saved = nullptr;
};

// global.a = new Array(n).
std::string NewArray(const std::string& n) {
  return "push.d " + n + "\nconv.d.v\ncall.i @@GlobalScope@@ 0\npush.v -9.Array\ncall.i @@new@@ 2\npop.v.v global.a\n";
}
// global.a.<method>(args...), the result dropped.
std::string CallMethod(const std::string& method, const std::vector<int>& args) {
  std::string code;
  for (auto it = args.rbegin(); it != args.rend(); ++it) code += "push.d " + std::to_string(*it) + "\nconv.d.v\n";
  return code + "push.v global.a\npush.v global.a\npush.v -9." + method + "\ncall.v #0 " +
         std::to_string(args.size()) + "\npopz.v\n";
}
// Shows "<label> length=<global.a.length>".
std::string ShowLength(const std::string& label) {
  return "push.s \"" + label + " length=\"\nconv.s.v\npush.v global.a\npush.v -9.length\ncall.i string 1\nadd.v.v\n"
         "call.i show_debug_message 1\npopz.v\n";
}
const char* kRunsOn = "push.s \"runs on\"\nconv.s.v\ncall.i show_debug_message 1\npopz.v\n";

// Each store asks for more than the heap gives: the RangeError reaches the catch, nothing was stored, and
// the game runs on. Three million elements (48 MB) fit; half as many again do not. The fullest array the
// heap holds (its elements and the heap's 16-byte header fill the 64 MiB) cannot take one more.
TEST_F(GameMemoryShortTest, AStoreThatCannotBeHadIsARangeErrorTheGameCatches) {
  struct Case {
    const char* what;
    std::string before;
    std::string body;
    std::string length;  // the array's length after the refused store
  };
  const std::string kFits = NewArray("3000000");
  const std::string kFull = std::to_string((kRoom - 16) / sizeof(RValue));
  const Case cases[] = {
      {"new Array(200000000)", NewArray("1"), NewArray("200000000"), "1"},
      {"an element far past the end", NewArray("1"),
       "push.d 1\nconv.d.v\npush.d 200000000\nconv.d.v\npush.v global.a\npop.v.v -10.x\n", "1"},
      {"a length of 100000000", NewArray("1"), "push.d 100000000\nconv.d.v\npush.v global.a\npop.v.v -9.length\n",
       "1"},
      {"push of one", kFits, CallMethod("push", {7}), "3000000"},
      {"push of two", kFits, CallMethod("push", {7, 8}), "3000000"},
      {"unshift of one onto the fullest array", NewArray(kFull), CallMethod("unshift", {7}), kFull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string out = RunCreate(TryCatch(kFirstTwoNames + c.before, c.body, ShowLength("after") + kRunsOn));
    EXPECT_NE(out.find("caught Unable to resize array\nafter length=" + c.length + "\nruns on\n"), std::string::npos)
        << out;
  }
}

}  // namespace memory_short
