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
