// A game whose header switches the script object model on, run headless through the whole program:
// the loader builds the script library, so its bytecode finds the standard objects and the engine's built-ins.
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

// Shows "<name>=<typeof the global object's property name>".
std::string ShowTypeof(const std::string& name) {
  return "push.s \"" + name + "=\"\nconv.s.v\ncall.i @@GlobalScope@@ 0\npush.v -9." + name +
         "\ncall.i @@typeof@@ 1\nadd.v.v\ncall.i show_debug_message 1\npopz.v\n";
}

class GameJSLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("zb_jslibrary_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    fixture::LinkedCode::Remove();
    Game_InstallRunner();
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // Runs a one-room game whose only instance runs listing in its create event; gives the output.
  std::string RunCreate(const std::string& listing) {
    zbb::Game game;
    game.header.infoFlags |= 0x8000;
    std::string err;
    int32_t create = zbb::AssembleCode(game, "obj_lib_Create_0", listing, err);
    EXPECT_GE(create, 0) << err;
    zbb::Object obj;
    obj.name = "obj_lib";
    obj.events.push_back({0, 0, create});
    game.objects.push_back(obj);
    zbb::Room room;
    room.name = "rm_a";
    zbb::RoomInstance in;
    in.object = 0;
    in.id = 100001;
    room.instances.push_back(in);
    game.rooms.push_back(room);
    game.header.lastInstanceId = 100001;
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(zbb::WriteGameData(game, bytes, err)) << err;
    EXPECT_TRUE(zbb::WriteFileBytes((dir / "game.win").string(), bytes, err)) << err;
    std::string log = (dir / "output.txt").string();
    std::vector<std::string> args = {"MorvelEditor", "-headless", "-testnowait", "-game", (dir / "game.win").string(),
                                     "-testframes", "2", "-output", log};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    g_ErrorReport.abortFlag = false;
    g_CommandLine = CommandLine();
    g_IOState = IOState{};
    g_IOPending = IOPendingState{};
    g_Display = GRDisplay{};
    EXPECT_EQ(Shell_Main(int(argv.size()), argv.data()), 0);
    std::ifstream file(log);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  std::filesystem::path dir;
};

TEST_F(GameJSLibraryTest, GlobalScopeFindsTheLibraryAndTheBuiltins) {
  std::string listing;
  const char* names[][2] = {{"Object", "function"}, {"Function", "function"}, {"Array", "function"},
                            {"String", "function"}, {"Math", "object"},         {"Boolean", "function"},
                            {"Error", "function"},  {"TypeError", "function"},  {"Number", "function"},
                            {"Date", "function"},   {"RegExp", "function"},     {"JSON", "object"},
                            {"zb", "object"},       {"global", "object"},       {"parseInt", "function"}};
  for (auto& n : names) listing += ShowTypeof(n[0]);
  // A global-scope read of a name the global object lacks finds the built-in, whose "length" is
  // its registered argument count.
  listing += "push.s \"scope=\"\nconv.s.v\npush.v -11.instance_create\ncall.i @@typeof@@ 1\nadd.v.v\n"
             "call.i show_debug_message 1\npopz.v\n";
  listing += "push.s \"length=\"\nconv.s.v\npush.v -11.instance_create\npush.v -9.length\n"
             "call.i string 1\nadd.v.v\ncall.i show_debug_message 1\npopz.v\n";
  std::string out = RunCreate(listing);
  for (auto& n : names) EXPECT_NE(out.find(std::string(n[0]) + "=" + n[1]), std::string::npos) << n[0] << "\n" << out;
  EXPECT_NE(out.find("scope=function"), std::string::npos) << out;
  // instance_create is registered with three arguments (the registry is gone after the run).
  const int32_t count = 3;
  EXPECT_NE(out.find("length=" + std::to_string(count) + "\n"), std::string::npos) << out;
}

}  // namespace
