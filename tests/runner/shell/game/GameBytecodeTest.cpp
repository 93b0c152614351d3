// A game whose code is bytecode, run headless through the whole program: its events reach scripts and built-ins.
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

// scr_answer(a, b) gives a * b; obj_speaker's Create event shows "answer " + string(scr_answer(6, 7)).
const char* kAnswer = "push.b.v @argument0\npush.b.v @argument1\nmul.v.v\nret.v";
const char* kCreate = R"(
  push.s "answer "
  conv.s.v
  push.d 7
  conv.d.v
  push.d 6
  conv.d.v
  call.i scr_answer 2
  call.i string 1
  add.v.v
  call.i show_debug_message 1
  popz.v
)";

class GameBytecodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("zb_bytecode_" + std::to_string(::getpid()) + "_" +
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

TEST_F(GameBytecodeTest, EventCodeRunsAsBytecodeAndReachesScriptsAndBuiltins) {
  zbb::Game game;
  std::string err;
  int32_t answer = zbb::AssembleCode(game, "scr_answer", kAnswer, err, 2);
  ASSERT_GE(answer, 0) << err;
  int32_t create = zbb::AssembleCode(game, "obj_speaker_Create_0", kCreate, err);
  ASSERT_GE(create, 0) << err;
  game.scripts.push_back({"scr_answer", answer});
  zbb::Object speaker;
  speaker.name = "obj_speaker";
  speaker.events.push_back({0, 0, create});
  game.objects.push_back(speaker);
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
  EXPECT_NE(text.str().find("answer 42"), std::string::npos) << text.str();
}

}  // namespace
