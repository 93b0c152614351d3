// A game whose header switches the script object model on, run headless through the whole program:
// its bytecode reaches the model's helper built-ins (exceptions, object literals, typeof).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "runner/graphics_api/Graphics_DisplayM.h"
#include "runner/shell/CommandLine.h"
#include "runner/shell/ErrorReport.h"
#include "runner/shell/Game/Game_Run.h"
#include "runner/shell/IO_Main.h"
#include "runner/shell/Runner.h"
#include "tests/runner/assets/LinkFixture.h"
#include "tools/builder/Assembler.h"
#include "tools/builder/FormWriter.h"

namespace {

// A try whose catch (byte 64) shows the thrown text, then the typeof of an object literal.
const char* kCreate = R"(
  push.i -1
  conv.i.v
  push.i 64
  conv.i.v
  call.i @@try_hook@@ 2
  popz.v
  push.s "caught it"
  conv.s.v
  call.i @@throw@@ 1
  popz.v
  b literal
  call.i @@finish_catch@@ 0
  popz.v
  call.i show_debug_message 1
  popz.v
literal:
  push.d 5
  conv.d.v
  push.s "k"
  conv.s.v
  call.i @@NewObject@@ 2
  call.i @@typeof@@ 1
  call.i show_debug_message 1
  popz.v
)";

class GameScriptModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("zb_scriptmodel_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    fixture::LinkedCode::Remove();
    Game_InstallRunner();
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  int Run(const std::vector<std::string>& extra) {
    std::vector<std::string> args = {"MorvelEditor", "-headless", "-testnowait", "-game", (dir / "game.win").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    g_ErrorReport.abortFlag = false;
    g_CommandLine = CommandLine();
    g_IOState = IOState{};
    g_IOPending = IOPendingState{};
    g_Display = GRDisplay{};
    return Shell_Main(int(argv.size()), argv.data());
  }
  std::filesystem::path dir;
};

TEST_F(GameScriptModelTest, BytecodeReachesTheModelsBuiltinsThroughTheProgram) {
  zbb::Game game;
  game.header.infoFlags |= 0x8000;
  std::string err;
  int32_t create = zbb::AssembleCode(game, "obj_model_Create_0", kCreate, err);
  ASSERT_GE(create, 0) << err;
  zbb::Object model;
  model.name = "obj_model";
  model.events.push_back({0, 0, create});
  game.objects.push_back(model);
  zbb::Room room;
  room.name = "rm_a";
  zbb::RoomInstance in;
  in.object = 0;
  in.id = 100001;
  room.instances.push_back(in);
  game.rooms.push_back(room);
  game.header.lastInstanceId = 100001;
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(zbb::WriteGameData(game, bytes, err)) << err;
  ASSERT_TRUE(zbb::WriteFileBytes((dir / "game.win").string(), bytes, err)) << err;

  std::string log = (dir / "output.txt").string();
  ASSERT_EQ(Run({"-testframes", "2", "-output", log}), 0);
  std::ifstream file(log);
  std::stringstream text;
  text << file.rdbuf();
  EXPECT_NE(text.str().find("caught it"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("object"), std::string::npos) << text.str();
  EXPECT_EQ(text.str().find("Unable to find a handler"), std::string::npos) << text.str();
}

}  // namespace
