// Steam cloud files and workshop publishing: writes, reads, sizes, sharing and the publish sequence.
#include <fstream>

#include "tests/runner/networking/steam/SteamFixture.h"

using namespace steamtest;

namespace {

// Runs the cloud file and workshop built-ins against the scripted client, whose file table the
// tests fill and inspect directly. Reads, writes and queries answer within the call, while sharing
// and publishing only start there and report in a later Step. A publish takes two steps: the
// shares answer in the first, which sends the publish request, and its result arrives in the
// second.
class SteamCloudTest : public SteamTest {
 protected:
  double Publish(const char* file, const char* preview) {
    return Real("steam_publish_workshop_file", {Str(file), Str(preview), Str("Title"), Str("About")});
  }
};

TEST_F(SteamCloudTest, WritesReadsAndQueries) {
  FakeSteamState& s = Started();
  EXPECT_EQ(Real("steam_file_write", {Str("a.txt"), Str("hello"), RValue_Real(5)}), 1);
  // The old cloud copy is forgotten before the new one is written, and the sync platforms are set
  // last.
  EXPECT_EQ(s.Matching("File"), (std::vector<std::string>{"FileForget a.txt", "FileWrite a.txt 5"}));
  EXPECT_EQ(s.calls.back(), "SetSyncPlatforms a.txt -1");
  // A size past the text is cut to the text.
  EXPECT_EQ(Real("steam_file_write", {Str("b.txt"), Str("abc"), RValue_Real(4000)}), 1);
  EXPECT_EQ(s.files["b.txt"], "abc");
  EXPECT_EQ(BuiltinCalls::Text(Call("steam_file_read", {Str("a.txt")})), "hello");
  EXPECT_EQ(Real("steam_file_exists", {Str("a.txt")}), 1);
  EXPECT_EQ(Real("steam_file_persisted", {Str("a.txt")}), 1);
  EXPECT_EQ(Real("steam_file_size", {Str("a.txt")}), 5);
  EXPECT_EQ(Real("steam_get_quota_total", {}), 1000000);
  EXPECT_EQ(Real("steam_get_quota_free", {}), 750000);
  EXPECT_EQ(Real("steam_is_cloud_enabled_for_app", {}), 1);
  EXPECT_EQ(Real("steam_is_cloud_enabled_for_account", {}), 1);
  EXPECT_EQ(Real("steam_file_delete", {Str("a.txt")}), 1);
  EXPECT_EQ(Real("steam_file_exists", {Str("a.txt")}), 0);
  EXPECT_EQ(BuiltinCalls::Text(Call("steam_file_read", {Str("a.txt")})), "");
  EXPECT_TRUE(Logged("File read failed: file does not exist\n"));
  // An empty file reads as the empty text without asking the client for data, which is why the
  // count below stays at 1.
  s.files["empty"] = "";
  EXPECT_EQ(BuiltinCalls::Text(Call("steam_file_read", {Str("empty")})), "");
  EXPECT_EQ(s.Count("FileRead"), 1);  // only the read of a.txt
}

TEST_F(SteamCloudTest, LocalFilesComeFromTheSaveAreaFirst) {
  FakeSteamState& s = Started();
  std::filesystem::create_directories(folder + "/game");
  LoadSave_SetGamePath(folder + "/game/data.win");
  LoadSave_SetWorkingDirectory(folder + "/game/");
  // The explicit length 5 keeps the zero byte in the middle; the upload must carry it too instead
  // of stopping there as at the end of a C string.
  std::ofstream(folder + "/save/level.json", std::ios::binary) << std::string("sa\0ve", 5);
  // The same name also exists beside the game, so the uploaded bytes show which of the two was
  // chosen.
  std::ofstream(folder + "/game/level.json") << "bundle";
  std::ofstream(folder + "/game/only.json") << "bundle only";
  EXPECT_EQ(Real("steam_file_write_file", {Str("cloud.json"), Str("level.json")}), 1);
  EXPECT_EQ(s.files["cloud.json"], std::string("sa\0ve", 5));
  // A full path into the game folder works as well as a bare name.
  EXPECT_EQ(Real("steam_file_write_file", {Str("cloud2.json"), Str((folder + "/game/only.json").c_str())}), 1);
  EXPECT_EQ(s.files["cloud2.json"], "bundle only");
  EXPECT_EQ(Real("steam_file_write_file", {Str("c"), Str("nowhere.json")}), 0);
  EXPECT_TRUE(Logged("Failed to find local file nowhere.json\n"));
  // The working directory is global and would otherwise still name this test's folder after
  // TearDown has deleted it.
  LoadSave_SetWorkingDirectory("");
}

TEST_F(SteamCloudTest, SharingAFile) {
  FakeSteamState& s = Started();
  EXPECT_EQ(Real("steam_file_share", {Str("x")}), 0);
  EXPECT_TRUE(Logged("File share failed: \"x\" does not exist, must write first\n"));
  s.files["x"] = "1";
  EXPECT_EQ(Real("steam_file_share", {Str("x")}), 1);
  EXPECT_TRUE(Logged("Uploading x to cloud...\n"));
  // Only the second share gets this error: the result is fixed when the share is requested, so one
  // Step logs a success followed by error 15.
  s.shareResult = 15;
  Real("steam_file_share", {Str("x")});
  Step();
  EXPECT_TRUE(Logged("File share success\nFile share failed with error: 15\n"));
  s.loggedOn = false;
  EXPECT_EQ(Real("steam_file_share", {Str("x")}), 0);
  EXPECT_TRUE(Logged("File share failed: must be logged on\n"));
}

TEST_F(SteamCloudTest, PublishingSharesThenPublishesOnce) {
  FakeSteamState& s = Started();
  s.files = {{"mod.zip", "z"}, {"pic.png", "p"}};
  // The missing preview is noticed before anything is shared, so the list checked below holds only
  // the two shares of the next attempt.
  EXPECT_EQ(Publish("mod.zip", "missing.png"), 0);
  EXPECT_TRUE(Logged("Write file \"missing.png\" to remote storage first\n"));
  EXPECT_EQ(Publish("mod.zip", "pic.png"), 1);
  EXPECT_EQ(s.Matching("FileShare"), (std::vector<std::string>{"FileShare mod.zip", "FileShare pic.png"}));
  EXPECT_EQ(Publish("mod.zip", ""), 0);
  EXPECT_TRUE(Logged("Workshop publish already in progress...\n"));
  EXPECT_EQ(s.Count("PublishWorkshopFile"), 0);
  Step();  // both shares answer; the publish goes out
  EXPECT_EQ(s.Matching("PublishWorkshopFile"),
            std::vector<std::string>{"PublishWorkshopFile mod.zip pic.png 480 Title About 0 notags 0"});
  Step();
  EXPECT_TRUE(Logged("workshop publish success\n"));
  EXPECT_EQ(Publish("mod.zip", ""), 1);  // idle again; one share without a preview
  EXPECT_EQ(s.Count("FileShare"), 3);
}

TEST_F(SteamCloudTest, AFailedShareStopsThePublish) {
  FakeSteamState& s = Started();
  s.files = {{"mod.zip", "z"}};
  s.shareResult = 2;
  EXPECT_EQ(Publish("mod.zip", ""), 1);
  // The share answers with error 2, which drops the publish and leaves the workshop idle;
  // otherwise the next Publish would be refused as already in progress.
  Step();
  EXPECT_EQ(s.Count("PublishWorkshopFile"), 0);
  s.shareResult = steamapi::kResultOK;
  s.publishResult = 25;
  EXPECT_EQ(Publish("mod.zip", ""), 1);
  // The first step answers the share and sends the publish, the second brings back its error 25.
  Step();
  Step();
  EXPECT_TRUE(Logged("Error publishing to workshop - error code 25\n"));
  s.loggedOn = false;
  EXPECT_EQ(Publish("mod.zip", ""), 0);
  EXPECT_TRUE(Logged("Workshop publish error - user must be logged on\n"));
}

}  // namespace
