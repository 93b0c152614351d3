// The console lines of loading and starting a game, read through the whole program: each on its console, with its
// exact text, in the order of the steps that write them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/sys/ConsoleOut.h"
#include "platform/sys/Files.h"
#include "runner/shell/Game/Game_Run.h"
#include "tests/platform/sys/TempDir.h"
#include "tests/runner/shell/game/GameFixture.h"

using namespace gametest;
using zb::sys::ConsoleKind;

namespace {

using Line = std::pair<ConsoleKind, std::string>;

std::vector<Line>& Seen() {
  static std::vector<Line> lines;
  return lines;
}

class GameConsoleLinesTest : public GameRunTest {
 protected:
  void SetUp() override {
    GameRunTest::SetUp();
    savedTap = zb::sys::g_ConsoleTap;
    zb::sys::g_ConsoleTap = [](ConsoleKind kind, const std::string& text) { Seen().emplace_back(kind, text); };
  }
  void TearDown() override {
    zb::sys::g_ConsoleTap = savedTap;
    GameRunTest::TearDown();
  }
  // The lines of `wanted` in the order the run wrote them (each matched whole, on its console).
  static std::vector<Line> InOrder(const std::vector<Line>& wanted) {
    std::vector<Line> out;
    for (const Line& line : Seen())
      for (const Line& w : wanted)
        if (line == w) out.push_back(line);
    return out;
  }
  zb::sys::ConsoleTapFn savedTap = nullptr;
};

// The loader's lines from the game path to the container: the mapped name, the options file looked for (and found
// when it is there), the file read and its size; and the registration line of the notification built-ins.
TEST_F(GameConsoleLinesTest, LoadingTheGameWritesItsLinesInStepOrder) {
  const std::string folder = dir.string(), ini = folder + "/options.ini";
  const auto size = std::to_string(std::filesystem::file_size(gameFile));
  for (bool withIni : {false, true}) {
    std::filesystem::remove(ini);
    if (withIni) WriteText(ini, "[DEFAULT]\nOrientPortrait=1\n");
    Seen().clear();
    ASSERT_EQ(Run({"-testframes", "1"}), 0) << withIni;
    std::vector<Line> expected = {
        {ConsoleKind::Debug, "RunnerLoadGame: " + gameFile + "\n"},
        {ConsoleKind::Debug, "RunnerLoadGame() - " + gameFile + "\n"},
        {ConsoleKind::Debug, "QbT Game launching. Game file: " + gameFile + "\n"},
        {ConsoleKind::Debug, "Checking if INIFile exists at " + ini + "\n"},
        {ConsoleKind::Debug, "INIFile " + ini + " Exists, loading....\n"},
        {ConsoleKind::Debug, "Reading File " + gameFile + "\n"},
        {ConsoleKind::Debug, "Loaded File " + gameFile + "(" + size + ")\n"},
        {ConsoleKind::Debug, "IFF wad found\n"},
        {ConsoleKind::Debug, "InitPushFunctions..."},
    };
    std::vector<Line> seen = InOrder(expected);
    if (!withIni) expected.erase(expected.begin() + 4);
    EXPECT_EQ(seen, expected) << (withIni ? "with" : "without") << " options.ini";
  }
  std::filesystem::remove(ini);
}

// The program's own game data has the program for its game file: the lines name it, and no file name is mapped.
TEST_F(GameConsoleLinesTest, BuiltInGameDataIsLoadedUnderTheProgramsName) {
  std::vector<uint8_t> bytes;
  std::string err;
  ASSERT_TRUE(zbb::WriteGameData(game, bytes, err)) << err;
  Game_SetEmbeddedData(bytes.data(), bytes.size());
  Seen().clear();
  int code = RunWholeProgram({"MorvelEditor", "-headless", "-testnowait", "-testframes", "1"});
  Game_SetEmbeddedData(nullptr, 0);
  ASSERT_EQ(code, 0);
  const std::string program = zb::sys::ExecutablePath();
  const std::string folder = program.substr(0, program.rfind('/'));
  const std::vector<Line> expected = {
      {ConsoleKind::Debug, "RunnerLoadGame: \n"},
      {ConsoleKind::Debug, "QbT Game launching. Game file: " + program + "\n"},
      {ConsoleKind::Debug, "Checking if INIFile exists at " + folder + "/options.ini\n"},
      {ConsoleKind::Debug, "Reading File " + program + "\n"},
      {ConsoleKind::Debug, "IFF wad found\n"},
  };
  EXPECT_EQ(InOrder(expected), expected);
  for (const Line& line : Seen()) EXPECT_NE(line.second.rfind("RunnerLoadGame() - ", 0), 0u) << line.second;
}

}  // namespace
