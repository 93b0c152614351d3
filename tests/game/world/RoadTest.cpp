// The main road played end to end: a level written as a document file, opened from the main menu and
// played by keys alone over coins, a goomba and a pipe into a second section, up to the goal.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/common/Keys.h"
#include "tests/game/harness/GameHarness.h"

namespace {

using harness::Value;
using game::kDown;
using game::kEnter;
using game::kLeft;
using game::kRight;
using game::kShift;

// Cells are "column,row" of 16 pixels. Main: a floor two cells deep, three coins, a goomba and a
// two-cell pipe whose warp leads down to a warp marker that names the arrival in "Second". Second: a
// floor, the arrival and the goal.
const char* const kLevel = R"({"Main":{"HEIGHT":14,"WIDTH":40,"MUSIC":"Sick","BACKGROUND":"Wall","RAIN":0,)"
    R"("DARKNESS":0,"WATER_LEVEL":0,"WATER_COLOR":"Red",)"
    R"("TILES":{FLOOR_MAIN"26,10":"8,1","27,10":"8,1","26,11":"8,1","27,11":"8,1"},"TILES_BG":{},)"
    R"("OBJECTS":{"2,10":"Durian","6,11":"Coin","7,11":"Coin","8,11":"Coin","16,11":"Goomba"},)"
    R"("MODIFIERS":{"27,12":"TEXT:Exit,Second"},"MARKERS":{"26,10":"Warp Top","27,12":"Warp Marker"}},)"
    R"("Second":{"HEIGHT":14,"WIDTH":24,"MUSIC":"Sick","BACKGROUND":"Wall","RAIN":0,"DARKNESS":0,)"
    R"("WATER_LEVEL":0,"WATER_COLOR":"Red","TILES":{FLOOR_SECOND},"TILES_BG":{},)"
    R"("OBJECTS":{"14,8":"Goal"},"MODIFIERS":{"3,10":"DESTINATION:Exit"},"MARKERS":{}}})";

// The tiles of a floor of solid cells, rows 12 and 13, `columns` wide.
std::string Floor(int columns) {
  std::string out;
  // GCC 12 at -O2 sees sizes near 2^63 in std::string's inlined copy here: a false -Wrestrict and -Wstringop-overflow.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
  for (int row = 12; row < 14; ++row)
    for (int col = 0; col < columns; ++col)
      out += "\"" + std::to_string(col) + "," + std::to_string(row) + "\":\"8,1\",";
#pragma GCC diagnostic pop
  return out;
}

std::string RoadLevelText() {
  std::string text = kLevel;
  text.replace(text.find("FLOOR_MAIN"), 10, Floor(40));
  std::string second = Floor(24);
  second.pop_back();
  text.replace(text.find("FLOOR_SECOND"), 12, second);
  return text;
}

class RoadTest : public ::testing::Test {
 protected:
  CInstance* Player() { return game.First(obj_zazev); }
  double Num(CInstance* i, const char* name) { return game.Var(i, name).real(); }
  void Hold(int vk, bool down) {
    bool& held = keys[vk];
    if (held == down) return;
    held = down;
    down ? game.KeyDown(vk) : game.KeyUp(vk);
  }
  // Steers the player with the keys only, looking at where things are (nothing is moved by hand):
  // over to the goomba to land on it, up onto the pipe and down into it, then on to the goal.
  void Drive(CInstance* p, int& jumpFor) {
    if (!p) {
      for (int vk : {kLeft, kRight, kShift, kDown}) Hold(vk, false);
      return;
    }
    double px = Num(p, "x"), py = Num(p, "y");
    bool grounded = Num(p, "vspeed") == 0;
    bool main = game.Global("section").text() == "Main";
    CInstance* g = game.First(obj_goomba);
    double target = !main ? 1e9 : g ? Num(g, "x") + 8 : 432;
    double jumpAt = g ? 100 : 60;
    if (jumpFor > 0) --jumpFor;
    else if (grounded && main && py >= 160 && target - px < jumpAt) jumpFor = 20;
    Hold(kShift, jumpFor > 0);
    bool onPipe = main && !g && grounded && py < 160 && std::abs(px - target) <= 4;
    Hold(kDown, onPipe);
    bool steer = !grounded || py < 160;
    Hold(kRight, !onPipe && (!steer || px < target - 2));
    Hold(kLeft, !onPipe && steer && px > target + 2);
  }

  harness::Game game;
  bool keys[256] = {};
};

TEST_F(RoadTest, ALevelWrittenAsTextIsPlayedByKeysToTheGoal) {
  ASSERT_TRUE(game.started());
  game.WriteSave("Level/Road.json", RoadLevelText());
  for (int i = 0; i < 600 && game.Room() != rm_title; ++i) game.Step();
  ASSERT_EQ(game.Room(), rm_title);
  game.Settle();
  game.Press(kEnter);
  game.Settle();
  ASSERT_EQ(game.Room(), rm_mainmenu);
  CInstance* entry = game.First(obj_mainmenu_level);
  ASSERT_NE(entry, nullptr);
  ASSERT_EQ(game.Var(entry, "name").text(), "Road");
  double y = game.Var(entry, "y").real();
  game.Click(285 + 4, int(y) + 3 + 4);  // PLAY
  game.Step();
  ASSERT_EQ(game.Room(), rm_template);
  EXPECT_EQ(game.Global("levelname").text(), "Road");

  // Played by the keys alone until the count after the goal is done; what happened on the way is
  // tallied from the sounds and the drawing of each step.
  game.Record({"audio_play_sound", "draw_text_transformed", "draw_text"});
  int jumpFor = 0, stompsBeforePipe = 0, warps = 0;
  double coinsAtPipe = -1, scoreAtGoal = -1;
  bool goombaGoneBeforePipe = false, travelled = false, cleared = false, prompt = false;
  std::string sectionAtGoal;
  CInstance* ender = nullptr;
  for (int i = 0; i < 4000 && !(ender && Num(ender, "ready") == 1 && prompt); ++i) {
    game.Step();
    for (const harness::Call& call : game.Calls()) {
      if (call.name == "audio_play_sound" && call.args[0].real() == snd_stomp && warps == 0) ++stompsBeforePipe;
      if (call.name == "audio_play_sound" && call.args[0].real() == snd_warp) ++warps;
      if (call.name == "draw_text_transformed" && call.args[2].text() == "Level Cleared!") cleared = true;
      if (call.name == "draw_text" && call.args[2].text() == "Press any button to continue.") prompt = true;
    }
    game.ClearCalls();
    if (warps == 1 && coinsAtPipe < 0) {
      coinsAtPipe = game.Global("coins").real();
      goombaGoneBeforePipe = game.Count(obj_goomba) == 0;
    }
    travelled |= game.Count(obj_warpzazev) > 0;
    if (!ender && (ender = game.First(obj_levelender))) {
      scoreAtGoal = game.Global("score").real();
      sectionAtGoal = game.Global("section").text();
      EXPECT_EQ(game.Global("coins").real(), 3) << "every coin taken, none lost";
    }
    Drive(Player(), jumpFor);
  }
  EXPECT_EQ(coinsAtPipe, 3) << "the three coins counted on the way";
  EXPECT_GE(stompsBeforePipe, 1) << "the goomba was jumped on";
  EXPECT_TRUE(goombaGoneBeforePipe) << "the goomba was stomped out of the way";
  EXPECT_EQ(game.Global("health").real(), 25) << "nothing hurt the player";
  EXPECT_TRUE(travelled) << "the player went down the pipe";
  EXPECT_EQ(sectionAtGoal, "Second") << "the pipe led to the second section";
  EXPECT_EQ(game.Global("post_section").text(), "");
  ASSERT_NE(ender, nullptr) << "the goal was never reached";
  EXPECT_EQ(game.Global("clear").real(), 1);
  EXPECT_TRUE(cleared) << "\"Level Cleared!\" was not drawn";
  EXPECT_TRUE(prompt) << "the count after the goal did not end";
  EXPECT_EQ(game.Global("coins").real(), 0);
  EXPECT_EQ(game.Global("score").real(), scoreAtGoal + 300) << "each coin counted into the score as 100";
}

}  // namespace
