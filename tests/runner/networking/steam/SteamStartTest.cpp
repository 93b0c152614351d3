// Steam start-up, the interface table, failures without the client, the per-step tick and shutdown.
#include <fstream>
#include <sstream>

#include "tests/runner/networking/steam/SteamFixture.h"

using namespace steamtest;

namespace {

// Reads the bytes unchanged, with no line-end conversion. A file that can't be opened gives an
// empty string, the same as an empty file.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class SteamStartTest : public SteamTest {};

// An application id of 0 must end start-up before the library is touched, the id file is written
// or a line is logged.
TEST_F(SteamStartTest, NoApplicationIdLeavesSteamAlone) {
  FakeSteamState& s = Install();
  Steam_Init(0);
  EXPECT_FALSE(g_bSteamInitialised);
  EXPECT_TRUE(s.calls.empty());
  EXPECT_FALSE(zb::sys::FileExists(folder + "/steam_appid.txt"));
  EXPECT_EQ(console.text, "");
  EXPECT_EQ(Real("steam_initialised", {}), 0);
}

TEST_F(SteamStartTest, MissingLibraryIsLoggedAndNotRetried) {
  // Nothing has been installed yet, so the library load itself fails.
  Steam_Init(480);
  std::string path = folder + "/steam_appid.txt";
  EXPECT_EQ(console.text, "steamfile:" + path + "\nSteam_Init\nERROR: Failed to load steam_api.dll error 2\n" +
                              "Failed LoadSteamLib() call: Error loading steam_api.dll\n" +
                              "SteamInit failed: Error loading steam_api.dll\n");
  EXPECT_FALSE(g_bSteamInitialised);
  console.text.clear();
  Install();
  // The library is present by now, but the first attempt is remembered even though it failed. The
  // second call stops at the "already initialised" line and makes no Steam call.
  Steam_Init(480);
  EXPECT_EQ(console.text, "Steam already initialised\n");
  EXPECT_TRUE(fake->calls.empty());
  // Both must do nothing after a failed start, as there are no library functions to call.
  Steam_Process();
  Steam_Shutdown();
  EXPECT_TRUE(fake->calls.empty());
}

TEST_F(SteamStartTest, AMissingExportIsNamedAndTheRestStillResolved) {
  Install("fake_steam_missing");
  Steam_Init(480);
  EXPECT_TRUE(Logged("ERROR: Failed to find function SteamAPI_UnregisterCallResult error 2\n"));
  // The first match of the longer text and the last match of the shorter one are at the same
  // place, so exactly one function was reported missing.
  EXPECT_EQ(console.text.find("Failed to find function SteamAPI_"), console.text.rfind("Failed to find function"));
  EXPECT_TRUE(Logged("Failed LoadSteamLib() call: Failed to find steam api functions\n"
                     "SteamInit failed: Failed to find steam api functions\n"));
  EXPECT_FALSE(g_bSteamInitialised);
  EXPECT_TRUE(fake->calls.empty());
}

TEST_F(SteamStartTest, ClientNotRunningFailsStartUp) {
  FakeSteamState& s = Install();
  s.initOk = false;
  Steam_Init(480);
  EXPECT_FALSE(g_bSteamInitialised);
  // The failed start is the single call made: no interface is asked for and no shutdown follows.
  EXPECT_EQ(s.calls, std::vector<std::string>{"SteamAPI_InitSafe"});
  EXPECT_TRUE(Logged("Steam_Init\nSteam - SteamAPI_InitSafe\nSteamAPI_InitSafe() failed\nSteam_Init\n"
                     "SteamInit failed: Steam must be running to play this game (SteamAPI_InitSafe() failed)\n"));
}

TEST_F(SteamStartTest, StartUpObtainsEveryInterfaceAndStartsTheModules) {
  // The old content is longer than the new one on purpose. If the file were overwritten without
  // being emptied, "480456789" would remain. The temporary stream closes at the end of this
  // statement, so the text is on disk before start-up.
  std::ofstream(folder + "/steam_appid.txt") << "123456789\n";
  FakeSteamState& s = Install();
  Steam_Init(480);
  ASSERT_TRUE(g_bSteamInitialised);
  EXPECT_EQ(ReadFile(folder + "/steam_appid.txt"), "480");
  // Count also matches longer names that begin with the text, so a plain SteamAPI_Init beside the
  // safe one would make this 2.
  EXPECT_EQ(s.Count("SteamAPI_Init"), 1);  // the safe start only
  EXPECT_EQ(s.calls[0], "SteamAPI_InitSafe");
  // The interfaces are fetched in slot order directly after the start call. The utils interface is
  // asked for with the pipe, 5, alone; the others also need the user, 3.
  std::vector<std::string> expected;
  for (int32_t i = 0; i < steamapi::kInterfaceCount; ++i)
    expected.push_back(i == steamapi::kUtilsSlot ? std::string("GetUtilsInterface 5 ") + steamapi::kInterfaceVersions[i]
                                                 : std::string("GetInterface 3 5 ") + steamapi::kInterfaceVersions[i]);
  std::vector<std::string> got(s.calls.begin() + 1, s.calls.begin() + 1 + steamapi::kInterfaceCount);
  EXPECT_EQ(got, expected);
  EXPECT_TRUE(Logged("Steam - SteamClient()->SetWarningMessageHook()\nfake client warning\n"
                     "Steam - Steam_UserStats_Init()\nSteam - Steam_RemoteStorage_Init()\n"
                     "Steam - Steam_Screenshots_Init()\nSteam - Steam_Friends_Init()\nSteam - Steam_UGC_Init()\n"));
  // The first message has no line end of its own, so the next one follows it on the same line.
  EXPECT_TRUE(Logged("g_bSteamInitialised being set to trueSteam_Init\nLoadSteamLib and _steamInit both ok\n"));
  std::vector<int32_t> ids;
  for (const auto& c : s.callbacks) ids.push_back(c.second);
  // The whole vector is compared, so the order in which the modules register their callbacks
  // counts as well as the set of ids.
  EXPECT_EQ(ids, (std::vector<int32_t>{1102, 1103, 1101, 2302, 331, 1321, 1322, 3405}));
  EXPECT_EQ(s.Count("HookScreenshots 1"), 1);
  EXPECT_EQ(s.Count("RequestCurrentStats"), 1);
  EXPECT_EQ(Real("steam_initialised", {}), 1);
}

TEST_F(SteamStartTest, ShutdownReleasesEverythingAndALaterStartBeginsAnew) {
  FakeSteamState& s = Started();
  // The pending call result gives shutdown something to release; without it the empty check
  // further down would prove nothing.
  Real("steam_upload_score", {Str("Board"), RValue_Real(5)});  // leaves a find waiting
  ASSERT_FALSE(s.callResults.empty());
  Steam_Shutdown();
  EXPECT_FALSE(g_bSteamInitialised);
  EXPECT_TRUE(s.shutDown);
  EXPECT_TRUE(s.callbacks.empty());
  EXPECT_TRUE(s.callResults.empty());
  EXPECT_TRUE(Logged("Steam_Shutdown\n"));
  size_t before = s.calls.size();
  Steam_Process();
  EXPECT_EQ(s.calls.size(), before);
  // A start after a shutdown is accepted, unlike one after a failed start, which is turned away as
  // already initialised.
  Steam_Init(480);
  EXPECT_TRUE(g_bSteamInitialised);
}

TEST_F(SteamStartTest, StartUpGoesOnWithInterfacesMissing) {
  FakeSteamState& s = Install();
  s.interfacesAvailable = 1;  // the user interface only
  Steam_Init(480);
  ASSERT_TRUE(g_bSteamInitialised);
  // The first request succeeds, the second gets nothing, and the fetching stops there. The utils
  // slot comes later and is never asked for.
  EXPECT_EQ(s.Count("GetInterface"), 2);
  EXPECT_EQ(s.Count("GetUtilsInterface"), 0);
  EXPECT_TRUE(Logged("SteamUGC is NULL, stopping init\n"));
  Steam_Process();
  // From here on the builtins run without their interfaces. Each must return its own neutral
  // answer: "Unknown" for the name, 0 for states and -1 where a request id would be returned.
  EXPECT_EQ(BuiltinCalls::Text(Call("steam_get_persona_name", {})), "Unknown");
  EXPECT_EQ(Real("steam_is_overlay_enabled", {}), 0);
  EXPECT_EQ(Real("steam_stats_ready", {}), 0);
  EXPECT_EQ(Real("steam_upload_score", {Str("Board"), RValue_Real(1)}), -1);
  EXPECT_EQ(Real("steam_ugc_subscribe_item", {RValue_Int64(5)}), -1);
  EXPECT_EQ(Real("steam_file_exists", {Str("a")}), 0);
}

}  // namespace
