// The program of the memory check's build (no sanitizers) under valgrind on bytecode games whose events change
// the objects while the step walks them, and on a game that adds and deletes an object every step: valgrind
// finds nothing, and each game shows what it shows in the running-game tests.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/runner/shell/game/ObjectChangeGames.h"
#include "tools/builder/FormWriter.h"

namespace {

namespace fs = std::filesystem;
using namespace objectchanges;

class ObjectChangesMemcheck : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("zb_memcheck_objects_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // Runs the program under valgrind on the game for that many frames; gives the exit code. `out` gets what
  // the game showed, `report` valgrind's report and the program's error stream.
  int Run(const zbb::Game& game, size_t frames) {
    std::vector<uint8_t> bytes;
    std::string err;
    EXPECT_TRUE(zbb::WriteGameData(game, bytes, err)) << err;
    EXPECT_TRUE(zbb::WriteFileBytes((dir / "game.win").string(), bytes, err)) << err;
    fs::remove(dir / "out.txt");
    std::string command = "'" + std::string(ZB_MEMCHECK_SCRIPT) + "' '" + ZB_MEMCHECK_PROGRAM +
                          "' -headless -testnowait -testframes " + std::to_string(frames) + " -game '" +
                          (dir / "game.win").string() + "' -output '" + (dir / "out.txt").string() + "' > '" +
                          (dir / "report.txt").string() + "' 2>&1";
    int status = std::system(command.c_str());
    out = Read(dir / "out.txt");
    report = Read(dir / "report.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  fs::path dir;
  std::string out, report;
};

TEST_F(ObjectChangesMemcheck, EventsThatChangeTheObjectsWhileTheStepWalksThem) {
  for (const Case& c : AllCases()) {
    SCOPED_TRACE(c.name);
    zbb::Game game;
    std::string err;
    ASSERT_TRUE(c.Make(game, err)) << err;
    EXPECT_EQ(Run(game, c.steps.size()), 0) << report;
    EXPECT_EQ(Steps(out, c.kept), c.steps) << report;
  }
}

TEST_F(ObjectChangesMemcheck, AnObjectAddedAndDeletedEveryStep) {
  for (bool later : {false, true}) {
    SCOPED_TRACE(later ? "deleted the step after" : "deleted in its step");
    zbb::Game game;
    std::string err;
    ASSERT_TRUE(EveryStepGame(game, later, err)) << err;
    EXPECT_EQ(Run(game, 30), 0) << report;
    EXPECT_EQ(Steps(out, {}).size(), 30u) << report;
  }
}

}  // namespace
