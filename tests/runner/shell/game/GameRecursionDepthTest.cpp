// Recursion through the whole program: a script calling itself directly runs as deep as its frame's stack
// holds, far past a few thousand levels, and returns its value; nested frames, which take machine stack,
// end on a small stack with the stack report and exit code 1 in every build.
#include <pthread.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include "tests/runner/shell/game/BytecodeGameFixture.h"

// A namespace of its own: the file shares a translation unit with others in a unity batch.
namespace recursion_depth {

// Script 0 (scr_down) gives its argument n: n direct calls of itself, each adding 1 to the level below.
const char* kDirectDown = R"(
  push.b.v @argument0
  push.d 0
  set.d.v gt
  bf bottom
  push.b.v @argument0
  push.d 1
  sub.d.v
  call.i scr_down 1
  push.d 1
  add.d.v
  ret.v
bottom:
  push.d 0
  conv.d.v
  ret.v
)";

// Shows "depth " + string(scr_down(n)).
std::string ShowDepth(int n) {
  return "push.s \"depth \"\nconv.s.v\npush.d " + std::to_string(n) +
         "\nconv.d.v\ncall.i scr_down 1\ncall.i string 1\nadd.v.v\ncall.i show_debug_message 1\npopz.v";
}

// Script 0 (scr_rec) runs itself through script_execute for ever: each level a frame of its own.
const char* kNested = "push.i 0\nconv.i.v\ncall.i script_execute 1\nret.v";
const char* kStartNested = "push.i 0\nconv.i.v\ncall.i script_execute 1\npopz.v";

// Runs `work` on a new thread whose stack is `bytes` long, and waits for it.
void OnStackOf(size_t bytes, const std::function<void()>& work) {
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, bytes), 0);
  pthread_t thread;
  auto body = [](void* w) -> void* {
    (*static_cast<const std::function<void()>*>(w))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, body, const_cast<std::function<void()>*>(&work)), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

class GameRecursionDepthTest : public BytecodeGameFixture {
 protected:
  // A game whose script 0 is `script` (named `name`) and whose one instance runs `create`.
  zbb::Game ScriptGame(const char* name, const char* script, const std::string& create) {
    zbb::Game game;
    std::string err;
    int32_t s = zbb::AssembleCode(game, name, script, err, 1);
    EXPECT_GE(s, 0) << err;
    int32_t c = zbb::AssembleCode(game, "obj_rec_Create_0", create, err);
    EXPECT_GE(c, 0) << err;
    game.scripts.push_back({name, s});
    AddCreateRoom(game, "obj_rec", c);
    return game;
  }
  std::string Log() const {
    std::ifstream file(dir / "output.txt");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
};

TEST_F(GameRecursionDepthTest, DirectRecursionReturnsFromDeepLevels) {
  for (int depth : {6000, 60000}) {
    SCOPED_TRACE(depth);
    std::remove((dir / "output.txt").string().c_str());
    std::string out = RunForOutput(ScriptGame("scr_down", kDirectDown, ShowDepth(depth)));
    EXPECT_NE(out.find("depth " + std::to_string(depth) + "\n"), std::string::npos) << out;
  }
}

// On a thread with a 1 MiB stack, as small as a debugger's or a worker's may be: the frame-start guard
// stops the nesting with room left for the report.
TEST_F(GameRecursionDepthTest, NestedFramesOnASmallStackEndWithTheReport) {
  zbb::Game game = ScriptGame("scr_rec", kNested, kStartNested);
  std::vector<uint8_t> bytes;
  std::string err;
  ASSERT_TRUE(zbb::WriteGameData(game, bytes, err)) << err;
  ASSERT_TRUE(zbb::WriteFileBytes((dir / "game.win").string(), bytes, err)) << err;
  std::string log = (dir / "output.txt").string();
  std::remove(log.c_str());
  EXPECT_EXIT(OnStackOf(size_t(1) << 20, [&] { Run({"-testframes", "2", "-output", log}); }),
              ::testing::ExitedWithCode(1), "");
  std::string out = Log();
  EXPECT_NE(out.find("Stack overflow detected - scr_rec\n"), std::string::npos) << out;
}

}  // namespace recursion_depth
