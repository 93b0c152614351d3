// Steam achievements and stats: waiting for the stats, changes, the store tick and the callbacks.
#include "tests/runner/networking/steam/SteamFixture.h"

using namespace steamtest;

namespace {

class SteamStatsTest : public SteamTest {
 protected:
  // Fills the fake before Steam_Init, because start-up requests the stats, and then steps once so
  // that they arrive. Tests that use this begin with the stats ready, WIN not achieved and LOSE
  // achieved.
  FakeSteamState& Ready() {
    FakeSteamState& s = Install();
    s.achievements = {{"WIN", false}, {"LOSE", true}};
    s.intStats = {{"kills", 4}};
    s.floatStats = {{"speed", 1.5f}};
    Steam_Init(480);
    Step();
    return s;
  }
};

TEST_F(SteamStatsTest, NothingReachesSteamBeforeTheStatsArrive) {
  FakeSteamState& s = Install();
  s.achievements = {{"WIN", false}};
  Steam_Init(480);
  EXPECT_EQ(Real("steam_stats_ready", {}), 0);
  // Before the stats arrive a change is refused with 0 and isn't kept for later, so a script has
  // to wait for steam_stats_ready and set it again.
  EXPECT_EQ(Real("steam_set_achievement", {Str("WIN")}), 0);
  EXPECT_EQ(s.Count("SetAchievement"), 0);
  Step();  // the stats arrive
  EXPECT_TRUE(Logged("Received stats and achievements from Steam\n"));
  EXPECT_EQ(Real("steam_stats_ready", {}), 1);
  Step();
  EXPECT_EQ(s.Count("StoreStats"), 0);  // the refused change was never marked
}

TEST_F(SteamStatsTest, ReadsAndWritesGoToSteam) {
  FakeSteamState& s = Ready();
  struct Case {
    const char* builtin;
    std::vector<RValue> args;
    double expected;
  };
  // The rows run in order and build on each other: WIN reads 0, is set, reads 1 and is cleared. An
  // int stat drops the fraction, so 2.9 is stored as 2. A float stat keeps the nearest float, so
  // the expected value is double(2.9f) and not 2.9.
  std::vector<Case> cases = {
      {"steam_get_achievement", {Str("LOSE")}, 1},
      {"steam_get_achievement", {Str("WIN")}, 0},
      {"steam_get_achievement", {Str("unknown")}, 0},
      {"steam_set_achievement", {Str("WIN")}, 1},
      {"steam_get_achievement", {Str("WIN")}, 1},
      {"steam_clear_achievement", {Str("WIN")}, 1},
      {"steam_set_achievement", {Str("unknown")}, 0},
      {"steam_get_stat_int", {Str("kills")}, 4},
      {"steam_get_stat_int", {Str("unknown")}, 0},
      {"steam_set_stat_int", {Str("kills"), RValue_Real(2.9)}, 1},
      {"steam_get_stat_int", {Str("kills")}, 2},
      {"steam_get_stat_float", {Str("speed")}, 1.5},
      {"steam_set_stat_float", {Str("speed"), RValue_Real(2.9)}, 1},
      {"steam_get_stat_float", {Str("speed")}, double(2.9f)},
      {"steam_get_stat_avg_rate", {Str("speed")}, double(2.9f)},
      {"steam_set_stat_avg_rate", {Str("speed"), RValue_Real(3), RValue_Real(60)}, 1},
      {"steam_set_stat_avg_rate", {Str("unknown"), RValue_Real(3), RValue_Real(60)}, 0},
  };
  for (Case& c : cases) EXPECT_EQ(Real(c.builtin, c.args), c.expected) << c.builtin;
  EXPECT_EQ(s.Count("SetStat float speed 2.9000001"), 1);
  EXPECT_EQ(s.Count("UpdateAvgRateStat speed 3 60"), 1);
  Call("steam_reset_all_stats", {});
  Call("steam_reset_all_stats_achievements", {});
  // The flag says whether achievements go too: 0 for the stats alone, 1 for both.
  EXPECT_EQ(s.Matching("ResetAllStats"), (std::vector<std::string>{"ResetAllStats 0", "ResetAllStats 1"}));
}

TEST_F(SteamStatsTest, ChangesInOneStepAreStoredOnceAndRefusedStoresRetried) {
  FakeSteamState& s = Ready();
  // A change only marks the stats as needing a store. The next Step sends one StoreStats for both
  // changes and clears the mark.
  Real("steam_set_achievement", {Str("WIN")});
  Real("steam_set_stat_int", {Str("kills"), RValue_Real(9)});
  Step();
  EXPECT_EQ(s.Count("StoreStats"), 1);
  Step();
  EXPECT_EQ(s.Count("StoreStats"), 1);  // nothing new to store
  EXPECT_TRUE(Logged("StoreStats called\n"));
  EXPECT_TRUE(Logged("StoreStats - success\n"));
  // One answer is used up per store. With the one store made above, the two refusals and the
  // success bring the count to 4; the remaining two of the five steps find nothing marked. A
  // refused store has to keep the mark, or the change would be lost.
  s.storeAnswers = {false, false, true};
  Real("steam_clear_achievement", {Str("WIN")});
  for (int i = 0; i < 5; ++i) Step();
  EXPECT_EQ(s.Count("StoreStats"), 4);
}

TEST_F(SteamStatsTest, ResultsForAnotherGameAreIgnored) {
  FakeSteamState& s = Install();
  // The low part equals the application id, 480, but bit 32 is set as well. The callback must
  // compare the whole 64-bit game id, as a check of the low word would accept this answer.
  s.receivedGameId = 480 | (1ull << 32);
  Steam_Init(480);
  Step();
  EXPECT_EQ(Real("steam_stats_ready", {}), 0);
  EXPECT_FALSE(Logged("Received stats"));
}

TEST_F(SteamStatsTest, CallbackResultsAreLogged) {
  struct Case {
    int32_t id, result;
    const char* line;
  };
  const Case cases[] = {
      {steamapi::kUserStatsReceived, 2, "RequestStats - failed: 2\n"},
      {steamapi::kUserStatsStored, 8, "StoreStats - some failed to validate\n"},
      {steamapi::kUserStatsStored, 5, "Error storing stats\n"},
      {steamapi::kUserAchievementStored, 0, "achievement store SUCCESS\n"},
  };
  // The stats are ready before the notices are sent, which lets the last check show that a failed
  // receive doesn't undo that.
  FakeSteamState& s = Ready();
  for (const Case& c : cases) {
    // The achievement notice carries no result, so the 0 in its row isn't used. Every notice names
    // game 480; one for another game would be dropped before it was logged.
    if (c.id == steamapi::kUserAchievementStored) s.Notify(c.id, steamapi::UserAchievementStored_t{480});
    else s.Notify(c.id, steamapi::UserStatsStored_t{480, c.result});
    Step();
    EXPECT_TRUE(Logged(c.line)) << c.line;
  }
  EXPECT_EQ(Real("steam_stats_ready", {}), 1);  // a later failed receive leaves the stats in place
}

}  // namespace
