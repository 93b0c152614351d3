// Steam leaderboards: finding boards, queued and direct uploads with attached data, downloads and their events.
#include "runner/core/Support/Encoding.h"
#include "tests/runner/networking/steam/SteamFixture.h"

using namespace steamtest;

namespace {

// Follows scores and requests through the leaderboard code. The first use of a name starts a find
// and queues the work; the next Step answers the find and sends what was queued, and one more Step
// delivers the results as maps. Once a board's handle is known, uploads go out within the call
// itself. Recorded upload calls read as handle, method, score, number of attached integers and
// then those integers, with method 1 keeping the best score and 2 replacing it.
class SteamLeaderboardTest : public SteamTest {
 protected:
  // A buffer whose position is `bytes`, filled with 1, 2, 3 ...
  int32_t BufferOf(int32_t bytes) {
    // Room for 512 bytes, enough for the 300 that the truncation test writes. Each write below
    // advances the position by one byte.
    int32_t b = int32_t(Real("buffer_create", {RValue_Real(512), RValue_Real(1), RValue_Real(1)}));
    for (int32_t i = 0; i < bytes; ++i) Call("buffer_write", {RValue_Real(b), RValue_Real(1), RValue_Real(i + 1)});
    return b;
  }
  // Returns the post id that the result map later repeats, or -1 when the upload is refused.
  double Upload(const char* board, double score) { return Real("steam_upload_score", {Str(board), RValue_Real(score)}); }
};

TEST_F(SteamLeaderboardTest, UploadsWaitForOneFindAndAreSentNewestFirstKeepingTheBest) {
  FakeSteamState& s = Started();
  s.boards["Speed"] = 77;
  EXPECT_EQ(Upload("Speed", 10), 1);
  // Asks for force, yet as a queued post it goes out with method 1 like the other.
  EXPECT_EQ(Real("steam_upload_score_ext", {Str("Speed"), RValue_Real(20), RValue_Real(0.6)}), 2);
  EXPECT_EQ(s.Matching("FindLeaderboard"), std::vector<std::string>{"FindLeaderboard Speed"});
  EXPECT_EQ(s.Count("UploadLeaderboardScore"), 0);
  Step();  // the find answers; the queued uploads go out
  EXPECT_EQ(s.Matching("UploadLeaderboardScore"),
            (std::vector<std::string>{"UploadLeaderboardScore 77 1 20 0", "UploadLeaderboardScore 77 1 10 0"}));
  EXPECT_TRUE(Logged("found leaderboard: Speed\nSending queued LB post: Speed, 20 \nSending queued LB post: Speed, 10 \n"));
  std::vector<int32_t> maps = Step();  // the upload results
  // Results come in the order of sending, so post 2 is first and post 1 second.
  ASSERT_EQ(maps.size(), 2u);
  EXPECT_EQ(Text(maps[0], "event_type"), "leaderboard_upload");
  EXPECT_EQ(Text(maps[0], "lb_name"), "Speed");
  EXPECT_EQ(Num(maps[0], "post_id"), 2);
  EXPECT_EQ(Num(maps[0], "score"), 20);
  EXPECT_EQ(Num(maps[0], "success"), 1);
  EXPECT_EQ(Num(maps[1], "post_id"), 1);
  EXPECT_TRUE(Logged("uploaded score 20 to lb Speed - score was not updated\n"));
}

TEST_F(SteamLeaderboardTest, ForceOnAKnownBoardReplacesTheScore) {
  FakeSteamState& s = Started();
  s.boards["Speed"] = 77;
  // Upload and Step make the handle known, so the cases below are sent at once and can be checked
  // without another step.
  Upload("Speed", 1);
  Step();
  struct Case {
    double force;
    const char* call;
  };
  // A force of 0.4 counts as false and 0.6 as true. The score 5.7 is cut to 5 in both cases.
  const Case cases[] = {{0.4, "UploadLeaderboardScore 77 1 5 0"}, {0.6, "UploadLeaderboardScore 77 2 5 0"}};
  for (const Case& c : cases) {
    Real("steam_upload_score_ext", {Str("Speed"), RValue_Real(5.7), RValue_Real(c.force)});
    EXPECT_EQ(s.Matching("UploadLeaderboardScore").back(), c.call) << c.force;
  }
  std::vector<int32_t> maps = Step();
  // Three, because the result of the preparing upload is also still due; the forced one is
  // therefore the last.
  ASSERT_EQ(maps.size(), 3u);
  EXPECT_EQ(Num(maps[2], "updated"), 1);
  EXPECT_TRUE(Logged("uploaded score 5 to lb Speed - score was updated\n"));
}

TEST_F(SteamLeaderboardTest, AttachedDataIsTheBufferUpToItsPosition) {
  FakeSteamState& s = Started();
  s.boards["B"] = 9;
  Upload("B", 0);
  Step();
  Real("steam_upload_score_buffer", {Str("B"), RValue_Real(3), RValue_Real(BufferOf(5))});
  // Five bytes fill two 32-bit integers: 1, 2, 3, 4 read little-endian are 0x04030201, or
  // 67305985, and the remaining 5 is padded with zeros.
  EXPECT_EQ(s.Matching("UploadLeaderboardScore").back(), "UploadLeaderboardScore 9 1 3 2 67305985 5");
  Real("steam_upload_score_buffer_ext", {Str("B"), RValue_Real(4), RValue_Real(BufferOf(300)), RValue_Real(1)});
  EXPECT_TRUE(Logged("steam_upload_score_buffer: requested upload of 300 bytes was truncated to max of 256 bytes\n"));
  // 256 bytes are 64 integers. The first 31 characters reach exactly to that count, leaving out
  // the integers themselves.
  EXPECT_EQ(s.Matching("UploadLeaderboardScore").back().substr(0, 31), "UploadLeaderboardScore 9 2 4 64");
  // An unknown buffer costs only the attached data; the score is still uploaded with a count of 0.
  Real("steam_upload_score_buffer", {Str("B"), RValue_Real(6), RValue_Real(999)});
  EXPECT_TRUE(Logged("buffer index 999 does not exist - no data will be uploaded\n"));
  EXPECT_EQ(s.Matching("UploadLeaderboardScore").back(), "UploadLeaderboardScore 9 1 6 0");
}

TEST_F(SteamLeaderboardTest, AMissingBoardFailsItsDownloadsAndDropsItsUploads) {
  FakeSteamState& s = Started();
  double id = Real("steam_download_scores", {Str("Nope"), RValue_Real(1), RValue_Real(10)});
  Upload("Nope", 3);
  std::vector<int32_t> maps = Step();
  EXPECT_TRUE(Logged("Failed to find leaderboard \"Nope\"\n"));
  // Only the download reports its failure. The queued upload is dropped without an event.
  ASSERT_EQ(maps.size(), 1u);
  EXPECT_EQ(Text(maps[0], "event_type"), "leaderboard_download");
  EXPECT_EQ(Num(maps[0], "id"), id);
  EXPECT_EQ(Num(maps[0], "status"), -1);
  // Num would give -999999 for a missing key or a text, so 0 shows that the name and the entries
  // are present as plain numbers.
  EXPECT_EQ(Num(maps[0], "lb_name"), 0);
  EXPECT_EQ(Num(maps[0], "entries"), 0);
  EXPECT_EQ(s.Count("UploadLeaderboardScore"), 0);
  EXPECT_TRUE(Step().empty());
  // The record is gone, so the next use searches again.
  Upload("Nope", 3);
  EXPECT_EQ(s.Count("FindLeaderboard Nope"), 2);
}

TEST_F(SteamLeaderboardTest, DownloadsGiveAtMostAHundredEntriesAsText) {
  FakeSteamState& s = Started();
  s.boards["Top"] = 5;
  for (int i = 0; i < 150; ++i) s.entries[5].push_back({uint64_t(1000 + i), i + 1, 500 - i, {}});
  // Attached integers come back as base64 of their bytes: 0x64636261 is stored little-endian as
  // "abcd", which encodes to YWJjZA==.
  s.entries[5][0].details = {0x64636261};
  // Quotes and backslashes in a player's name must be escaped, or the entries text would not parse
  // as JSON.
  s.friendNames[1000] = "Al \"the\" \\best";
  s.friendNames[1001] = "Bo";
  double id = Real("steam_download_scores_around_user", {Str("Top"), RValue_Real(-5), RValue_Real(5)});
  Step();  // find, then the queued download goes out
  EXPECT_TRUE(Logged("Sending queued LB get: Top, " + std::to_string(int(id)) + ", 1, -5, 5 \n"));
  std::vector<int32_t> maps = Step();
  ASSERT_EQ(maps.size(), 1u);
  EXPECT_EQ(Num(maps[0], "id"), id);
  EXPECT_EQ(Num(maps[0], "status"), 0);
  EXPECT_EQ(Text(maps[0], "lb_name"), "Top");
  // The board holds 150 entries and the range is not what limits the result; the cap of 100 is.
  EXPECT_EQ(Num(maps[0], "num_entries"), 100);
  std::string text = Text(maps[0], "entries");
  EXPECT_EQ(text.substr(0, 15), "{\n\"entries\": [\n");
  EXPECT_NE(text.find("{ \"name\":\"Al \\\"the\\\" \\\\best\" , \"score\":500 , \"rank\":1, \"data\":\"YWJjZA==\" },\n"
                      "{ \"name\":\"Bo\" , \"score\":499 , \"rank\":2 },\n"),
            std::string::npos)
      << text;
  // Two line breaks belong to the header and one to each entry. The last entry has its break but
  // no comma, as the ending below shows.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2 + 100);
  EXPECT_EQ(text.substr(text.size() - 4), "}\n]}");
  EXPECT_TRUE(Logged("got scores for lb:Top 100 entries\n"));
}

TEST_F(SteamLeaderboardTest, FriendsDownloadOfAnEmptyBoardAndIOFailures) {
  FakeSteamState& s = Started();
  s.boards["Empty"] = 6;
  // One failure only: the first Step sees it and searches again, the second finds the board and
  // sends the download, and the third delivers the map.
  s.ioFailures[steamapi::kLeaderboardFindResult] = 1;
  Real("steam_download_friends_scores", {Str("Empty")});
  Step();
  EXPECT_TRUE(Logged("IO Error finding leaderboard \"Empty\" - retrying\n"));
  EXPECT_EQ(s.Count("FindLeaderboard Empty"), 2);
  Step();
  EXPECT_EQ(s.Matching("DownloadLeaderboardEntries"), std::vector<std::string>{"DownloadLeaderboardEntries 6 2 0 0"});
  std::vector<int32_t> maps = Step();
  ASSERT_EQ(maps.size(), 1u);
  // A board without entries still succeeds, with the header and the closing brackets around
  // nothing.
  EXPECT_EQ(Text(maps[0], "entries"), "{\n\"entries\": [\n]}");
  s.ioFailures[steamapi::kLeaderboardScoresDownloaded] = 1;
  s.ioFailures[steamapi::kLeaderboardScoreUploaded] = 1;
  Real("steam_download_scores", {Str("Empty"), RValue_Real(1), RValue_Real(3)});
  Upload("Empty", 8);
  maps = Step();
  ASSERT_EQ(maps.size(), 2u);
  // The download's record stands at the head of the request list, the upload's event at its tail.
  EXPECT_EQ(Num(maps[0], "status"), -1);
  EXPECT_EQ(Num(maps[1], "success"), 0);
  EXPECT_TRUE(Logged("IO Error uploading score 8 to \"Empty\"\n"));
  EXPECT_TRUE(Logged("Download leaderboard scores: IO Failure\n"));
}

TEST_F(SteamLeaderboardTest, CreateAsksOnceAndLoggedOffCallsChangeNothing) {
  FakeSteamState& s = Started();
  EXPECT_EQ(Real("steam_create_leaderboard", {Str("New"), RValue_Real(1), RValue_Real(2)}), 1);
  // The second call still answers 1 but sends no request, since the board is already being
  // created.
  EXPECT_EQ(Real("steam_create_leaderboard", {Str("New"), RValue_Real(1), RValue_Real(2)}), 1);
  EXPECT_EQ(s.Matching("FindOrCreateLeaderboard"), std::vector<std::string>{"FindOrCreateLeaderboard New 1 2"});
  Step();
  EXPECT_EQ(Upload("New", 1), 1);
  EXPECT_EQ(s.Count("UploadLeaderboardScore"), 1);  // the handle is known
  s.loggedOn = false;
  EXPECT_EQ(Real("steam_create_leaderboard", {Str("Other"), RValue_Real(1), RValue_Real(2)}), 0);
  EXPECT_EQ(Upload("New", 2), -1);
  EXPECT_EQ(Real("steam_download_scores", {Str("New"), RValue_Real(1), RValue_Real(2)}), -1);
  // The three messages are matched as one text, so each refused call must log exactly one line, in
  // this order.
  EXPECT_TRUE(Logged("Create leaderboard failed: must be logged on\nUpload score failed: must be logged on\n"
                     "Download scores failed: must be logged on\n"));
  s.loggedOn = true;
  EXPECT_EQ(Upload("New", 3), 2);  // the refused call took no post id
}

TEST_F(SteamLeaderboardTest, LongNamesAreCutToTheirField) {
  FakeSteamState& s = Started();
  // The two names differ only after their 200th character. Both are cut to the same 127 characters
  // and so share one board record and one find.
  std::string longName(200, 'x');
  Upload(longName.c_str(), 1);
  Upload((longName + "y").c_str(), 2);
  EXPECT_EQ(s.Matching("FindLeaderboard"), std::vector<std::string>{"FindLeaderboard " + std::string(127, 'x')});
}

}  // namespace
