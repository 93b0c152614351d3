// A one-room game whose code is bytecode, built by the builder and run headless through the whole program.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runner/graphics_api/Graphics_DisplayM.h"
#include "runner/shell/CommandLine.h"
#include "runner/shell/ErrorReport.h"
#include "runner/shell/Game/Game_Run.h"
#include "runner/shell/IO_Main.h"
#include "runner/shell/Runner.h"
#include "tests/runner/assets/LinkFixture.h"
#include "tests/runner/shell/game/RunProgram.h"
#include "tools/builder/Assembler.h"
#include "tools/builder/FormWriter.h"

class BytecodeGameFixture : public ::testing::Test {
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
  // Adds an object whose Create event is the code entry, and one room holding one instance of it.
  static void AddCreateRoom(zbb::Game& game, const char* objectName, int32_t create) {
    zbb::Object obj;
    obj.name = objectName;
    obj.events.push_back({0, 0, create});
    game.objects.push_back(obj);
    zbb::Room room;
    room.name = "rm_a";
    zbb::RoomInstance in;
    in.object = int32_t(game.objects.size()) - 1;
    in.id = 100001;
    room.instances.push_back(in);
    game.rooms.push_back(room);
    game.header.lastInstanceId = 100001;
  }
  // Writes the game, runs it for two frames and gives what it printed ("" when it did not run to the end).
  std::string RunForOutput(const zbb::Game& game) {
    std::vector<uint8_t> bytes;
    std::string err;
    EXPECT_TRUE(zbb::WriteGameData(game, bytes, err)) << err;
    EXPECT_TRUE(zbb::WriteFileBytes((dir / "game.win").string(), bytes, err)) << err;
    std::string log = (dir / "output.txt").string();
    EXPECT_EQ(Run({"-testframes", "2", "-output", log}), 0);
    std::ifstream file(log);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  int Run(const std::vector<std::string>& extra) {
    std::vector<std::string> args = {"MorvelEditor", "-headless", "-testnowait", "-game", (dir / "game.win").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunWholeProgram(std::move(args));
  }
  std::filesystem::path dir;
};

// `before`, then `body` in a try whose catch shows "caught " + the error's message, then `after`.
inline std::string TryCatch(const std::string& before, const std::string& body, const std::string& after) {
  auto upToCatch = [&](int32_t catchAt) {
    return before + "push.i -1\nconv.i.v\npush.i " + std::to_string(catchAt) +
           "\nconv.i.v\ncall.i @@try_hook@@ 2\npopz.v\n" + body + "call.i @@try_unhook@@ 0\npopz.v\n";
  };
  // The catch starts after the branch (one word) over it.
  zbb::Game scratch;
  std::string err;
  int32_t measured = zbb::AssembleCode(scratch, "measure", upToCatch(0), err);
  EXPECT_GE(measured, 0) << err;
  int32_t catchAt = measured >= 0 ? int32_t(scratch.bytecode[size_t(measured)].code.size()) + 4 : 0;
  return upToCatch(catchAt) +
         "b done\ncall.i @@finish_catch@@ 0\npopz.v\npush.v -9.message\npop.v.v global.m\n"
         "push.s \"caught \"\nconv.s.v\npush.v global.m\nadd.v.v\ncall.i show_debug_message 1\npopz.v\n"
         "call.i @@try_unhook@@ 0\npopz.v\ndone:\n" +
         after;
}
