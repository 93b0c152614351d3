// Steam workshop items: creating and updating, subscriptions, install and update state, downloads and
// the read list of installed folders.
#include <fstream>

#include "tests/runner/networking/steam/SteamFixture.h"

using namespace steamtest;
using steamapi::kStateDownloading;
using steamapi::kStateInstalled;
using steamapi::kStateLegacy;
using steamapi::kStateNeedsUpdate;

namespace {

class SteamWorkshopTest : public SteamTest {
 protected:
  // The read list belongs to the file code and not to Steam, so it's reset separately. Otherwise
  // folders added by one test could cover paths checked in the next.
  void TearDown() override {
    LoadSave_Reset();
    SteamTest::TearDown();
  }
  // The map belongs to the test, which has to destroy it with ds_map_destroy.
  int32_t NewMap() { return int32_t(Real("ds_map_create", {})); }
};

TEST_F(SteamWorkshopTest, RequestsAnswerWithTheirEvents) {
  FakeSteamState& s = Started();
  double create = Real("steam_ugc_create_item", {RValue_Real(480), RValue_Real(0)});
  RValue update = Call("steam_ugc_start_item_update", {RValue_Real(480), RValue_Int64(9000)});
  ASSERT_EQ(update.Kind(), VALUE_INT64);
  // The fake makes the update handle from the item id, 1000000 + 9000, so the later calls show
  // which item they belong to.
  EXPECT_EQ(update.int64Value, 1009000);
  EXPECT_EQ(Real("steam_ugc_set_item_title", {update, Str("T")}), 1);
  EXPECT_EQ(Real("steam_ugc_set_item_description", {update, Str("D")}), 1);
  EXPECT_EQ(Real("steam_ugc_set_item_visibility", {update, RValue_Real(2)}), 1);
  double submit = Real("steam_ugc_submit_item_update", {update, Str("note")});
  // The id is wider than 32 bits; if it were cut anywhere on the way, the event would name item 5.
  double sub = Real("steam_ugc_subscribe_item", {RValue_Int64(0x100000005ll)});
  double unsub = Real("steam_ugc_unsubscribe_item", {RValue_Int64(6)});
  // Only requests that are answered by an event take an id. Starting the update and the three
  // setters don't, so create, submit, subscribe and unsubscribe get n, n + 1, n + 2 and n + 3.
  EXPECT_EQ(submit, create + 1);
  EXPECT_EQ(unsub, create + 3);
  // All four answers come in one Step, in the order of the requests.
  std::vector<int32_t> maps = Step();
  ASSERT_EQ(maps.size(), 4u);
  struct Case {
    const char* type;
    double id;
  };
  const Case cases[] = {{"ugc_create_item", create}, {"ugc_update_item", submit}, {"ugc_subscribe_item", sub},
                        {"ugc_unsubscribe_item", unsub}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(Text(maps[i], "event_type"), cases[i].type);
    EXPECT_EQ(Num(maps[i], "id"), cases[i].id);
    EXPECT_EQ(Num(maps[i], "result"), 1);
  }
  EXPECT_EQ(Int64(maps[0], "published_file_id"), 9000);
  EXPECT_EQ(Num(maps[0], "legal_agreement_required"), 1);
  EXPECT_EQ(Num(maps[1], "legal_agreement_required"), 0);
  EXPECT_EQ(Int64(maps[2], "published_file_id"), 0x100000005ll);
  EXPECT_EQ(s.Matching("SetItem"),
            (std::vector<std::string>{"SetItemTitle 1009000 T", "SetItemDescription 1009000 D",
                                      "SetItemVisibility 1009000 2"}));
}

TEST_F(SteamWorkshopTest, NoCallHandleMeansNoEvent) {
  FakeSteamState& s = Started();
  // Steam gives no call handle, so there is nothing to wait for. The builtin still returns a
  // request id, but no event with that id ever follows and no call result stays registered.
  s.asyncCallsMade = false;
  double id = Real("steam_ugc_subscribe_item", {RValue_Int64(5)});
  EXPECT_GE(id, 0);
  EXPECT_TRUE(Step().empty());
  EXPECT_TRUE(s.callResults.empty());
}

TEST_F(SteamWorkshopTest, IOFailuresReportResultZero) {
  FakeSteamState& s = Started();
  // An answer lost to an IO failure still produces its event, so a waiting script gets an end to
  // its request, with result 0.
  s.ioFailures[steamapi::kCreateItemResult] = 1;
  Real("steam_ugc_create_item", {RValue_Real(480), RValue_Real(0)});
  std::vector<int32_t> maps = Step();
  ASSERT_EQ(maps.size(), 1u);
  EXPECT_EQ(Num(maps[0], "result"), 0);
}

TEST_F(SteamWorkshopTest, NotificationsForThisGameOnly) {
  FakeSteamState& s = Started();
  // The install notice carries only ids. The folder to add to the read list is looked up from the
  // item's state and install information, so both must be there before the Step.
  s.itemStates[42] = kStateInstalled;
  s.installFolders[42] = folder + "/workshop/42";
  // The first of these names game 999 and must be dropped, which leaves three events for four
  // notices. The subscription structs take the item id first and the app id second;
  // ItemInstalled_t takes them the other way round.
  s.Notify(steamapi::kPublishedFileSubscribed, steamapi::RemoteStoragePublishedFileSubscribed_t{41, 999});
  s.Notify(steamapi::kPublishedFileSubscribed, steamapi::RemoteStoragePublishedFileSubscribed_t{41, 480});
  s.Notify(steamapi::kPublishedFileUnsubscribed, steamapi::RemoteStoragePublishedFileUnsubscribed_t{43, 480});
  s.Notify(steamapi::kItemInstalled, steamapi::ItemInstalled_t{480, 42});
  std::vector<int32_t> maps = Step();
  ASSERT_EQ(maps.size(), 3u);
  EXPECT_EQ(Text(maps[0], "event_type"), "ugc_item_subscribed");
  EXPECT_EQ(Int64(maps[0], "published_file_id"), 41);
  EXPECT_EQ(Text(maps[1], "event_type"), "ugc_item_unsubscribed");
  EXPECT_EQ(Text(maps[2], "event_type"), "ugc_item_installed");
  EXPECT_EQ(console.text.find("(41)"), console.text.rfind("(41)"));  // one log line: the other game's was ignored
  // The install line prints the item id in hexadecimal: 42 is 2a.
  EXPECT_TRUE(Logged("SteamUGC - an item was installed (2a)\n"));
  EXPECT_TRUE(LoadSave_ReadListCovers(folder + "/workshop/42"));
}

TEST_F(SteamWorkshopTest, InstalledFoldersAreAddedToTheReadListOnce) {
  // The fake is filled before Steam_Init because start-up itself goes through the subscribed items
  // and adds their folders.
  FakeSteamState& s = Install();
  s.subscribed = {1, 2, 3};
  s.itemStates = {{1, kStateInstalled}, {2, kStateInstalled}, {3, kStateInstalled | kStateLegacy}};
  // Item 2 lies inside the folder of item 1 and is already covered, so it gets no entry of its
  // own. For the legacy item Steam gives a file, and the folder that holds it, /w/legacy, is
  // added.
  s.installFolders = {{1, "/w/app"}, {2, "/w/app/2"}, {3, "/w/legacy/item.bin"}};
  Steam_Init(480);
  EXPECT_TRUE(Logged("Found 3 subscribed items\n"));
  EXPECT_TRUE(Logged("Adding Workshop Item to whitelist: /w/app\nAdding Workshop Item to whitelist: /w/legacy\n"));
  EXPECT_FALSE(Logged("whitelist: /w/app/2"));
  EXPECT_TRUE(LoadSave_ReadListCovers("/w/app/2"));
}

TEST_F(SteamWorkshopTest, LoggedInUserIdShowsItsLowWord) {
  FakeSteamState& s = Install();
  // The log prints the low word as signed: 0x80000005 is 2147483653, and less 4294967296 that is
  // -2147483643.
  s.steamId = 0x0110000180000005ull;
  Steam_Init(480);
  EXPECT_TRUE(Logged("Logged in steam user id -2147483643\n"));
}

TEST_F(SteamWorkshopTest, InstallAndUpdateInformation) {
  FakeSteamState& s = Started();
  // The state is a set of bits, and each one has to appear under its own key in the update map,
  // with the bits not set reported as 0.
  s.itemStates[7] = kStateInstalled | kStateNeedsUpdate | kStateDownloading;
  s.installFolders[7] = "/w/seven";
  s.installSizes[7] = 4096;
  s.downloadInfo[7] = {10, 20};
  int32_t map = NewMap();
  EXPECT_EQ(Real("steam_ugc_get_item_install_info", {RValue_Int64(7), RValue_Real(map)}), 1);
  EXPECT_EQ(Num(map, "size_on_disk"), 4096);
  EXPECT_EQ(Num(map, "legacy_item"), 0);
  EXPECT_EQ(Text(map, "folder"), "/w/seven");
  EXPECT_EQ(Real("steam_ugc_get_item_update_info", {RValue_Int64(7), RValue_Real(map)}), 1);
  struct Flag {
    const char* key;
    double value;
  };
  const Flag flags[] = {{"needs_update", 1}, {"is_downloading", 1}, {"bytes_downloaded", 10}, {"bytes_total", 20},
                        {"is_legacy", 0},    {"is_download_pending", 0}, {"is_installed", 1}};
  for (const Flag& f : flags) EXPECT_EQ(Num(map, f.key), f.value) << f.key;
  EXPECT_FALSE(Has(map, "folder"));  // cleared first
  // Item 8 has no state. The call fails, but the map is emptied all the same, so values of the
  // item asked for before can't be taken for this one's.
  EXPECT_EQ(Real("steam_ugc_get_item_install_info", {RValue_Int64(8), RValue_Real(map)}), 0);
  EXPECT_EQ(Real("ds_map_size", {RValue_Real(map)}), 0);
  // Without a map the folder is still added to the read list.
  s.itemStates[9] = kStateInstalled;
  s.installFolders[9] = "/w/nine";
  // An id of -1 stands for no map. The call still succeeds, because the item is installed.
  EXPECT_EQ(Real("steam_ugc_get_item_install_info", {RValue_Int64(9), RValue_Real(-1)}), 1);
  EXPECT_TRUE(LoadSave_ReadListCovers("/w/nine"));
  Call("ds_map_destroy", {RValue_Real(map)});
}

TEST_F(SteamWorkshopTest, UpdateProgressAndSubscribedLists) {
  FakeSteamState& s = Started();
  s.updateStatus[11] = 3;
  s.subscribed = {5, 0x1000000000ll};
  int32_t map = NewMap();
  EXPECT_EQ(Real("steam_ugc_get_item_update_progress", {RValue_Int64(11), RValue_Real(map)}), 1);
  EXPECT_EQ(Text(map, "status_string"), "UploadingContent");
  EXPECT_EQ(Num(map, "bytes_processed"), 300);
  // No update with handle 12 is known, yet the builtin returns 1. Whether an update is running has
  // to be read from the status code, which is 0, "Invalid".
  EXPECT_EQ(Real("steam_ugc_get_item_update_progress", {RValue_Int64(12), RValue_Real(map)}), 1);
  EXPECT_EQ(Num(map, "status_code"), 0);
  EXPECT_EQ(Text(map, "status_string"), "Invalid");
  EXPECT_EQ(Real("steam_ugc_num_subscribed_items", {}), 2);
  int32_t list = int32_t(Real("ds_list_create", {}));
  // Without a valid list the result is 0, not the number of subscribed items.
  EXPECT_EQ(Real("steam_ugc_get_subscribed_items", {RValue_Real(-1)}), 0);
  EXPECT_EQ(Real("steam_ugc_get_subscribed_items", {RValue_Real(list)}), 2);
  RValue second = Call("ds_list_find_value", {RValue_Real(list), RValue_Real(1)});
  // Item ids go into the list as int64 values, so this one, which doesn't fit in 32 bits, comes
  // back whole.
  ASSERT_EQ(second.Kind(), VALUE_INT64);
  EXPECT_EQ(second.int64Value, 0x1000000000ll);
  Call("ds_map_destroy", {RValue_Real(map)});
  Call("ds_list_destroy", {RValue_Real(list)});
}

TEST_F(SteamWorkshopTest, ContentAndPreviewAreFoundInTheSaveArea) {
  FakeSteamState& s = Started();
  // The content must be a folder and the preview a file. Both are given by their names in the save
  // folder, and Steam receives the full path.
  std::filesystem::create_directories(folder + "/save/content");
  std::ofstream(folder + "/save/preview.png") << "p";
  EXPECT_EQ(Real("steam_ugc_set_item_content", {RValue_Int64(1), Str("content")}), 1);
  EXPECT_EQ(s.Matching("SetItemContent"), std::vector<std::string>{"SetItemContent 1 " + folder + "/save/content"});
  EXPECT_TRUE(Logged("Found content directory: " + folder + "/save/content\nSetItemContent result=1\n"));
  // A name that isn't found gives 0 and is logged as the script wrote it.
  EXPECT_EQ(Real("steam_ugc_set_item_content", {RValue_Int64(1), Str("nothere")}), 0);
  EXPECT_TRUE(Logged("ERROR:failed to find content directory nothere\n"));
  EXPECT_EQ(Real("steam_ugc_set_item_preview", {RValue_Int64(1), Str("preview.png")}), 1);
  EXPECT_TRUE(Logged("found preview file: " + folder + "/save/preview.png\nSetItemPreview result=1\n"));
  EXPECT_EQ(Real("steam_ugc_set_item_preview", {RValue_Int64(1), Str("none.png")}), 0);
  EXPECT_TRUE(Logged("ERROR:failed to find preview file none.png\n"));
}

TEST_F(SteamWorkshopTest, DownloadsLandInTheSaveArea) {
  FakeSteamState& s = Started();
  // Steam gets the full path in the save folder, while the event's dest_filename returns the
  // relative name from the script, so the script can open the file with the name it knows.
  double id = Real("steam_ugc_download", {RValue_Int64(77), Str("mods/level.bin")});
  EXPECT_EQ(s.Matching("UGCDownloadToLocation"),
            std::vector<std::string>{"UGCDownloadToLocation 77 " + folder + "/save/mods/level.bin 0"});
  std::vector<int32_t> maps = Step();
  ASSERT_EQ(maps.size(), 1u);
  EXPECT_EQ(Num(maps[0], "id"), id);
  EXPECT_EQ(Text(maps[0], "event_type"), "ugc_download");
  EXPECT_EQ(Text(maps[0], "original_filename"), "remote_77.bin");
  EXPECT_EQ(Text(maps[0], "dest_filename"), "mods/level.bin");
  EXPECT_EQ(Int64(maps[0], "ugc_handle"), 77);
  // A destination must stay inside the save folder. The rows climb out directly, start at the
  // root, climb out after entering a folder (a/../../b ends one level above), name a drive, and
  // use a backslash as separator.
  for (const char* bad : {"../evil.bin", "/etc/evil", "a/../../b", "c:\\x", "a\\b"}) {
    EXPECT_EQ(Real("steam_ugc_download", {RValue_Int64(77), Str(bad)}), -1) << bad;
  }
  // The count is still the one from the first download, so the bad names were refused before Steam
  // was called.
  EXPECT_EQ(s.Count("UGCDownloadToLocation"), 1);
}

}  // namespace
