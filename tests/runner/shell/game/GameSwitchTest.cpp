// A switch to another game in the running program: qbt_player_run ends this game at the end of the frame
// and the restart loop runs the other game, then comes back to this one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runner/core/Code/Code_Error.h"
#include "runner/shell/CommandLine.h"
#include "runner/shell/GameSwitch.h"
#include "runner/shell/Runner.h"
#include "tests/platform/sys/TempDir.h"
#include "tests/runner/shell/game/GameFixture.h"

using namespace gametest;

namespace {

RValue StringValue(const char* text) {
  RValue v;
  RValue::InitString(&v, text);
  return v;
}

// One Begin Step: the game file of the pass, its command line, the room, and whether the external-call
// built-ins are registered (a game started by a switch has none).
struct Seen {
  std::string game, commandLine;
  int32_t room = -1;
  bool externalCalls = false;
};

bool HasExternalCalls() {
  int32_t index = -1;
  return Function_Find("external_call", &index);
}

class GameSwitchTest : public GameRunTest {
 protected:
  void TearDown() override {
    g_GameSwitch = GameSwitchState();
    g_GameSwitchFlag = false;
    GameRunTest::TearDown();
  }
};

// A room change asked for after the switch in the same step does not keep the game running: the frame ends
// the game, the next pass runs the other game with -game and -exit as a game started by another (no external
// calls), and the pass after it returns here.
TEST_F(GameSwitchTest, ARoomChangeAfterTheSwitchInTheSameStepDoesNotCancelIt) {
  std::string other = (dir / "other.win").string();
  std::filesystem::copy_file(gameFile, other);
  std::vector<Seen> seen;
  bool asked = false;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001) return;
    if (e == "BeginStep") seen.push_back({g_CommandLine.gamePath, g_CommandLineText, g_CurrentRoomIndex, HasExternalCalls()});
    if (e == "Step" && !asked) {
      asked = true;
      RValue r = CallBuiltin(self, "qbt_player_run", {StringValue("other.win"), StringValue("saves"), RValue_Real(0), RValue_Real(0)});
      RValue_Clear(&r);
      CallBuiltinReal(self, "room_goto", {1});
    }
  };
  ASSERT_EQ(Run({"-testframes", "2"}), 0);

  for (const std::string& entry : g_Log) EXPECT_NE(entry, "RoomCode 1") << "the room change was applied";
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].game, gameFile) << "the first game ran one frame only";
  EXPECT_TRUE(seen[0].externalCalls);
  // The other game as the game's folder names it: -game "<path>" -exit "<this game>".
  const std::string& switched = seen[1].commandLine;
  size_t end = switched.find('"', 7);
  ASSERT_TRUE(switched.rfind("-game \"", 0) == 0 && end != std::string::npos) << switched;
  EXPECT_TRUE(std::filesystem::equivalent(switched.substr(7, end - 7), other)) << switched;
  EXPECT_EQ(switched.substr(end), "\" -exit \"" + gameFile + "\"");
  for (int i : {1, 2}) {
    EXPECT_TRUE(std::filesystem::equivalent(seen[i].game, other)) << i << ": " << seen[i].game;
    EXPECT_EQ(seen[i].commandLine, switched) << i;
    EXPECT_EQ(seen[i].room, 0) << i;
    EXPECT_FALSE(seen[i].externalCalls) << i << ": a game started by a switch";
  }
  for (int i : {3, 4}) {
    EXPECT_EQ(seen[i].game, gameFile) << i;
    EXPECT_EQ(seen[i].commandLine, "-game \"" + gameFile + "\"") << i;
    EXPECT_EQ(seen[i].room, 0) << i;
    EXPECT_TRUE(seen[i].externalCalls) << i;
  }
  EXPECT_FALSE(g_GameSwitch.requested);
}

// The launched game saves in the folder the launcher recorded for it (below the launcher's save area), not
// under its own game name: its header pass keeps that folder. Back in the launcher, saves go to its own area.
TEST_F(GameSwitchTest, TheLaunchedGameSavesInTheFolderRecordedForIt) {
  TempDir data;
  ScopedEnv xdg("XDG_DATA_HOME", data.path);
  std::string other = (dir / "other.win").string();
  std::filesystem::copy_file(gameFile, other);
  bool asked = false;
  std::vector<std::string> written;  // the game that wrote, one entry a pass
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "BeginStep") return;
    bool launched = g_GameSwitchFlag;
    if (written.size() < 3 && (written.empty() || written.back() != g_CommandLineText)) {
      written.push_back(g_CommandLineText);
      double file = CallReal(self, "file_text_open_write", {Text(launched ? "launched.txt" : "launcher.txt")});
      CallBuiltin(self, "file_text_write_string", {R(file), Text("saved")});
      CallBuiltin(self, "file_text_close", {R(file)});
    }
    if (!asked) {
      asked = true;
      RValue r = CallBuiltin(self, "qbt_player_run", {Text("other.win"), Text("kid"), R(0), R(0)});
      RValue_Clear(&r);
    }
  };
  ASSERT_EQ(Run({"-testframes", "1"}), 0);
  EXPECT_EQ(written.size(), 3u);
  std::string area = data.path + "/" + game.header.name + "/";
  EXPECT_EQ(ReadText(area + "kid/launched.txt"), "saved");
  EXPECT_FALSE(std::filesystem::exists(area + "launched.txt")) << "saved under the launched game's own name";
  EXPECT_EQ(ReadText(area + "launcher.txt"), "saved");
  EXPECT_FALSE(std::filesystem::exists(area + "kid/launcher.txt"));
}

}  // namespace
