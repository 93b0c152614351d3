// The Steam layer through the assembled program: start-up from the game data's application id, game
// code calling steam_* built-ins, the per-step tick and the Steam event reaching the game's objects.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "platform/sys/Files.h"
#include "runner/assets/Async_Events.h"
#include "runner/networking/Steam/Steam_Main.h"
#include "tests/platform/steam/FakeSteam.h"
#include "tests/runner/function/BuiltinCalls.h"
#include "tests/runner/shell/game/GameFixture.h"

using namespace gametest;

namespace {

// Runs the whole program on a small game, with a fake Steam client library or with none, and
// checks what game code gets back from the steam_* built-ins. The fixture writes the game and
// makes a program folder without a client; a test that wants one calls InstallClient before Run.
// The part of game code is played by g_React, which collects values during the run, and the test
// compares them after Run returns.
class GameSteamTest : public GameRunTest {
 protected:
  void SetUp() override {
    GameRunTest::SetUp();
    game.header.steamAppId = 480;
    game.objects[0].events.push_back({7, 69, game.CodeIndex("zbl_Object_obj_logger_7_69")});
    // Write has to follow both edits, so that the game the run loads carries the application id
    // and the handler for event 7/69.
    Write();
    folder = (dir / "program").string();
    std::filesystem::create_directories(folder);
    g_SteamProgramFolder = folder;
  }
  void TearDown() override {
    // The Steam layer is reset while the client library is still loaded, since its state may refer
    // to code or data in that library.
    Steam_ResetForTests();
    g_SteamProgramFolder.clear();
    if (lib) dlclose(lib);
    GameRunTest::TearDown();
  }
  FakeSteamState& InstallClient() {
    std::string link = folder + "/steam_api.dll";
    EXPECT_TRUE(zb::sys::MakeSymlink(std::string(ZB_BINARY_DIR_PATH) + "/fake_steam/steam_api.dll", link));
    lib = dlopen(link.c_str(), RTLD_NOW);
    EXPECT_NE(lib, nullptr) << dlerror();
    // The loader gives the same copy for a file that is already open, so the state returned here
    // is also the one the program uses when it opens this client.
    reinterpret_cast<FakeSteamResetFn>(dlsym(lib, "FakeSteam_Reset"))();
    return *reinterpret_cast<FakeSteamStateFn>(dlsym(lib, "FakeSteam_State"))();
  }
  std::string folder;
  void* lib = nullptr;
};

TEST_F(GameSteamTest, GameCodeUploadsAScoreAndHearsTheResult) {
  FakeSteamState& client = InstallClient();
  // 77 is the board's handle, which comes back as the first number of the recorded upload call.
  client.boards["Speed"] = 77;
  std::vector<std::string> seen;
  int firstHttp = -1, laterHttp = -1;
  BuiltinCalls calls;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001) return;
    if (e == "BeginStep" && g_Frame == 1) {
      seen.push_back("initialised " + std::to_string(int(calls.Real("steam_initialised", {}))));
      seen.push_back("post " + std::to_string(int(calls.Real("steam_upload_score", {calls.Str("Speed"), RValue_Real(42)}))));
      // If this request gets id 5, the Steam event of frame 2 takes 6 and the request of frame 3
      // gets 7, hence the + 2 at the end.
      firstHttp = int(calls.Real("http_get", {calls.Str("http://127.0.0.1:1/")}));
    }
    if (e == "BeginStep" && g_Frame == 3) laterHttp = int(calls.Real("http_get", {calls.Str("http://127.0.0.1:1/")}));
    if (g_CurrentEvent.type == 7 && g_CurrentEvent.subtype == 69) {
      RValue type = calls.Call("ds_map_find_value", {RValue_Real(g_AsyncLoadMap), calls.Str("event_type")});
      RValue score = calls.Call("ds_map_find_value", {RValue_Real(g_AsyncLoadMap), calls.Str("score")});
      seen.push_back(BuiltinCalls::Text(type) + " " + std::to_string(int(score.real)) + " frame " +
                     std::to_string(g_Frame));
    }
  };
  ASSERT_EQ(Run({"-testframes", "4"}), 0);
  // Frame 1 finds the board in its tick and sends the upload; frame 2's tick delivers the result.
  EXPECT_EQ(seen, (std::vector<std::string>{"initialised 1", "post 1", "leaderboard_upload 42 frame 2"}));
  EXPECT_EQ(client.Matching("UploadLeaderboardScore"), std::vector<std::string>{"UploadLeaderboardScore 77 1 42 0"});
  EXPECT_TRUE(zb::sys::FileExists(folder + "/steam_appid.txt"));
  // The Steam event took its request id from the counter the HTTP requests share.
  EXPECT_EQ(laterHttp, firstHttp + 2);
}

TEST_F(GameSteamTest, WithoutTheClientGameCodeGetsTheDefaults) {
  std::vector<std::string> seen;
  BuiltinCalls calls;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "BeginStep" || g_Frame != 1) return;
    seen.push_back(std::to_string(int(calls.Real("steam_initialised", {}))));
    RValue id = calls.Call("steam_get_user_steam_id", {});
    // An id of another kind is recorded as 0, so it cannot pass for the expected -1.
    seen.push_back(std::to_string(id.Kind() == VALUE_INT64 ? id.int64Value : 0));
    seen.push_back("[" + BuiltinCalls::Text(calls.Call("steam_get_persona_name", {})) + "]");
  };
  ASSERT_EQ(Run({"-testframes", "2"}), 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"0", "-1", "[]"}));
}

}  // namespace
