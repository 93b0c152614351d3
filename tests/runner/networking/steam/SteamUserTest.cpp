// Steam user, overlay and screenshots: queries, overlay pages and state, persona names and screenshots.
#include <fstream>

#include "tests/runner/networking/steam/SteamFixture.h"

using namespace steamtest;

namespace {

class SteamUserTest : public SteamTest {};

TEST_F(SteamUserTest, UserQueries) {
  FakeSteamState& s = Started();
  // The top bit of the low word is set, to tell an unsigned account id from a signed one.
  s.steamId = 0x01100001'80000005ull;
  EXPECT_EQ(Real("steam_is_user_logged_on", {}), 1);
  RValue id = Call("steam_get_user_steam_id", {});
  // The id has to be an int64. At this size a double can only step by 16, so the final 5 would be
  // lost in a real.
  ASSERT_EQ(id.Kind(), VALUE_INT64);
  EXPECT_EQ(uint64_t(id.int64Value), s.steamId);
  // 0x80000005 is 2147483653. This builtin reads it as unsigned, while the account_id_owner field
  // of workshop items is signed.
  EXPECT_EQ(Real("steam_get_user_account_id", {}), 2147483653.0);  // the low word, unsigned
  EXPECT_EQ(Real("steam_get_app_id", {}), 480);
  EXPECT_EQ(BuiltinCalls::Text(Call("steam_get_persona_name", {})), "Player One");
  EXPECT_EQ(BuiltinCalls::Text(Call("steam_current_game_language", {RValue_Real(0)})), "english");
  EXPECT_EQ(BuiltinCalls::Text(Call("steam_available_languages", {RValue_Real(0)})), "english,french");
  s.loggedOn = false;
  EXPECT_EQ(Real("steam_is_user_logged_on", {}), 0);
}

TEST_F(SteamUserTest, OverlayPagesAndState) {
  FakeSteamState& s = Started();
  struct Case {
    double page;
    double result;
    const char* call;  // null: no call
  };
  // Pages 0 to 5 are valid. The rows test both ends of that range and the first value past each
  // end.
  const Case cases[] = {{0, 1, "ActivateGameOverlay Friends"},
                        {4, 1, "ActivateGameOverlay OfficialGameGroup"},
                        {5, 1, "ActivateGameOverlay Achievements"},
                        {6, 0, nullptr},
                        {-1, 0, nullptr}};
  for (const Case& c : cases) {
    // The number of calls is noted first, because a refused page must return 0 without reaching
    // Steam at all.
    size_t before = s.calls.size();
    EXPECT_EQ(Real("steam_activate_overlay", {RValue_Real(c.page)}), c.result) << c.page;
    if (c.call) EXPECT_EQ(s.calls.back(), c.call);
    else EXPECT_EQ(s.calls.size(), before);
  }
  EXPECT_EQ(Real("steam_activate_overlay_browser", {Str("https://example.org/")}), 1);
  EXPECT_EQ(Real("steam_activate_overlay_user", {Str("steamid"), RValue_Int64(77)}), 1);
  EXPECT_EQ(Real("steam_activate_overlay_store", {RValue_Real(480)}), 1);
  // Each of the three builtins makes exactly one call, so they are the last three, in order. The
  // script gives the store page just the app id; the 0 after it is the store flag.
  EXPECT_EQ(s.calls[s.calls.size() - 3], "ActivateGameOverlayToWebPage https://example.org/");
  EXPECT_EQ(s.calls[s.calls.size() - 2], "ActivateGameOverlayToUser steamid 77");
  EXPECT_EQ(s.calls.back(), "ActivateGameOverlayToStore 480 0");
  // Enabled and activated are separate: the overlay can be available while it's closed. The
  // activated state follows the latest notice and changes only when a Step delivers it.
  EXPECT_EQ(Real("steam_is_overlay_enabled", {}), 1);
  EXPECT_EQ(Real("steam_is_overlay_activated", {}), 0);
  s.Notify(steamapi::kGameOverlayActivated, steamapi::GameOverlayActivated_t{1});
  Step();
  EXPECT_EQ(Real("steam_is_overlay_activated", {}), 1);
  s.Notify(steamapi::kGameOverlayActivated, steamapi::GameOverlayActivated_t{0});
  Step();
  EXPECT_EQ(Real("steam_is_overlay_activated", {}), 0);
  EXPECT_TRUE(Logged("Steam overlay now active\nSteam overlay now inactive\n"));
}

TEST_F(SteamUserTest, ScreenshotRequestsAreReportedOnce) {
  FakeSteamState& s = Started();
  EXPECT_EQ(Real("steam_is_screenshot_requested", {}), 0);
  // Both notices arrive before the script looks, and they set one flag instead of being counted.
  // Reading the flag clears it, so the second read gives 0.
  s.Notify(steamapi::kScreenshotRequested, steamapi::ScreenshotRequested_t{});
  s.Notify(steamapi::kScreenshotRequested, steamapi::ScreenshotRequested_t{});
  Step();
  EXPECT_EQ(Real("steam_is_screenshot_requested", {}), 1);
  EXPECT_EQ(Real("steam_is_screenshot_requested", {}), 0);
}

TEST_F(SteamUserTest, ScreenshotsAreSentFromTheSaveArea) {
  FakeSteamState& s = Started();
  std::ofstream(folder + "/save/shot.png") << "png";
  // The script's relative name is found in the save folder and sent as a full path, with no
  // thumbnail, and 640.7 is cut to 640. The 7 is the screenshot handle passed back from Steam.
  EXPECT_EQ(Real("steam_send_screenshot", {Str("shot.png"), RValue_Real(640.7), RValue_Real(480)}), 7);
  EXPECT_EQ(s.calls.back(), "AddScreenshotToLibrary " + folder + "/save/shot.png (null) 640 480");
  // A missing file gives -1, and the log shows the name as the script wrote it, not a full path.
  EXPECT_EQ(Real("steam_send_screenshot", {Str("missing.png"), RValue_Real(1), RValue_Real(1)}), -1);
  EXPECT_TRUE(Logged("steam_send_screenshot: failed to find file missing.png\n"));
}

TEST_F(SteamUserTest, PersonaNamesKnownAtOnceComeAsAnEvent) {
  FakeSteamState& s = Started();
  s.friendNames[55] = "Known";
  // Steam doesn't have this name yet, so its request stays open and produces no event in this
  // test.
  s.namesPending = {66};
  double known = Real("steam_get_user_persona_name", {RValue_Int64(55)});
  double pending = Real("steam_get_user_persona_name", {RValue_Int64(66)});
  // The known name's event is a request of its own and takes the id between them.
  EXPECT_EQ(pending, known + 2);
  // The final 1 asks for the name only, without the avatar.
  EXPECT_EQ(s.Matching("RequestUserInformation"),
            (std::vector<std::string>{"RequestUserInformation 55 1", "RequestUserInformation 66 1"}));
  std::vector<int32_t> maps = Step();
  ASSERT_EQ(maps.size(), 1u);
  // The event carries the id the script was given for 55, not the extra id taken for the event
  // itself. If that call returned 10, the event's own request is 11 and the one for 66 is 12.
  EXPECT_EQ(Num(maps[0], "id"), known);
  EXPECT_EQ(Text(maps[0], "event_type"), "user_persona_name");
  EXPECT_EQ(Text(maps[0], "persona_name"), "Known");
  EXPECT_EQ(Int64(maps[0], "steamid"), 55);
}

}  // namespace
