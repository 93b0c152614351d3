// The pause menu over a play, and the level-start banner.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/common/Keys.h"
#include "tests/game/harness/GameHarness.h"

namespace {

using harness::Value;
using game::kAlt;
using game::kDown;
using game::kEnter;
using game::kShift;
using game::kUp;

// Drives a running game through key presses and reads back rooms, globals, instance counts and
// recorded drawing. The pause cases share a fixture that enters the play room with one goomba,
// then each creates the menu itself and works it by keys. The banner cases build their own game,
// since one of them needs pixels, and follow a banner from its creation through its steps or read
// it as soon as it is made.
class PauseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.started());
    game.Script("scr_init_globals");
    game.GoTo(rm_template);
    game.Create(obj_goomba, 100, 100);
  }
  CInstance* Pause() { return game.First(obj_pausemenu); }
  harness::Game game;
};

TEST_F(PauseTest, PausingFreezesEverythingButTheGameWideObject) {
  game.Create(obj_pausemenu, 0, 0);
  // The goomba stands for the frozen world: it drops out of the count here and is back after
  // Continue, without the test creating another.
  EXPECT_EQ(game.Count(obj_goomba), 0u);
  EXPECT_EQ(game.Count(obj_persistent), 1u);
  CInstance* p = Pause();
  EXPECT_TRUE(game.Builtin("background_exists", {game.Var(p, "back")}).truth());
  EXPECT_EQ(game.VarAt(p, "menu", 0).text(), "Continue");
  EXPECT_EQ(game.VarAt(p, "menu", 1).text(), "Restart Level");
  // The third label depends on gamemode, which this case leaves as scr_init_globals set it; with
  // gamemode 1 it names the main menu instead.
  EXPECT_EQ(game.VarAt(p, "menu", 2).text(), "Return to Editor");
  game.Press(kEnter);
  EXPECT_EQ(game.Count(obj_pausemenu), 0u);
  EXPECT_EQ(game.Count(obj_goomba), 1u);
}

TEST_F(PauseTest, TheHighlightStopsAtBothEnds) {
  game.Create(obj_pausemenu, 0, 0);
  // No wrapping: Up at 0 stays at 0, three Downs give 1, 2 and again 2, and the last Up gives 1.
  const int keys[] = {kUp, kDown, kDown, kDown, kUp};
  const double want[] = {0, 1, 2, 2, 1};
  for (size_t i = 0; i < std::size(keys); ++i) {
    game.Press(keys[i]);
    EXPECT_EQ(game.Var(Pause(), "menu_choice").real(), want[i]) << i;
  }
  // Alt+Enter neither closes the menu.
  game.KeyDown(kAlt);
  // The highlight rests on entry 1 by now, so an Enter that got through would pick Restart Level.
  game.Press(kEnter);
  game.KeyUp(kAlt);
  EXPECT_EQ(game.Count(obj_pausemenu), 1u);
}

TEST_F(PauseTest, RestartClearsThePlayAndStartsAtMain) {
  // Both values differ from those expected after the restart, so leftovers cannot pass the checks.
  game.SetGlobal("section", "Bonus");
  game.SetGlobal("coins", 7);
  game.Create(obj_pausemenu, 0, 0);
  game.Press(kDown);
  game.Press(kShift);
  game.Step();
  EXPECT_EQ(game.Room(), rm_template);
  EXPECT_EQ(game.Global("section").text(), "Main");
  EXPECT_EQ(game.Global("coins").real(), 0);
  EXPECT_EQ(game.Count(obj_pausemenu), 0u);
}

TEST_F(PauseTest, ReturnGoesBackWhereThePlayStarted) {
  // Set before the menu is created, because its label is read straight after creation with no step
  // between.
  game.SetGlobal("gamemode", 1);
  game.Create(obj_pausemenu, 0, 0);
  EXPECT_EQ(game.VarAt(Pause(), "menu", 2).text(), "Return to Main Menu");
  game.Press(kDown);
  game.Press(kDown);
  game.Press(kShift);
  game.Step();
  EXPECT_EQ(game.Room(), rm_mainmenu);
}

TEST_F(PauseTest, ShiftOnContinueResumesWithShiftCleared) {
  game.Create(obj_pausemenu, 0, 0);
  // The key goes down and stays down, unlike a full press, so the check after resuming shows that
  // the play does not take the same Shift as a new press.
  game.KeyDown(kShift);
  game.Step();
  EXPECT_EQ(game.Count(obj_pausemenu), 0u);
  EXPECT_FALSE(game.Builtin("keyboard_check_pressed", {kShift}).truth());
  game.KeyUp(kShift);
}

TEST(BannerTest, AFreshPlayShowsLevelStartThenLetsTheWorldGo) {
  harness::Game game({.pixels = true});
  game.Script("scr_init_globals");
  game.SetGlobal("zazevstart", 1);  // the room makes no banner of its own
  game.GoTo(rm_template);
  ASSERT_EQ(game.Count(obj_zazevstart), 0u);
  // Nonzero on purpose: the zeros checked below show that creating the banner resets them.
  game.SetGlobal("coins", 4);
  game.SetGlobal("score", 900);
  CInstance* banner = game.Create(obj_zazevstart, 0, 0);
  Value id = game.Var(banner, "id");
  EXPECT_EQ(game.Var(banner, "text").text(), "Level Start!");
  EXPECT_EQ(game.Var(banner, "mode").real(), 0);
  EXPECT_EQ(game.Global("coins").real(), 0);
  EXPECT_EQ(game.Global("score").real(), 0);
  // The banner's drawing: its black clear and its text (the room clears to its own grey each frame).
  game.Record({"draw_clear", "draw_text_transformed"});
  auto banner_calls = [&] {
    std::vector<harness::Call> out;
    for (const harness::Call& call : game.Calls())
      if (call.name != "draw_clear" || call.args[0].real() == 0) out.push_back(call);
    // Emptying the record makes each call return only what was drawn since the previous one: first
    // the 14 hidden steps, then the single step that shows the banner.
    game.ClearCalls();
    return out;
  };
  game.Step(14);
  EXPECT_EQ(game.Var(banner, "visible").real(), 0);
  EXPECT_TRUE(banner_calls().empty());
  EXPECT_NE(game.Pixel(4, 4), 0xFF000000u);
  game.Step();
  EXPECT_EQ(game.Var(banner, "visible").real(), 1);
  std::vector<harness::Call> drawn = banner_calls();
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].name, "draw_clear");
  EXPECT_EQ(drawn[1].name, "draw_text_transformed");
  std::vector<double> at;
  // Argument 2 is the string, so it is left out here and compared on its own; the rest are x, y,
  // both scales and the angle.
  for (size_t i : {0u, 1u, 3u, 4u, 5u}) at.push_back(drawn[1].args[i].real());
  EXPECT_EQ(at, (std::vector<double>{192, 100, 2, 2, 0}));
  EXPECT_EQ(drawn[1].args[2].text(), "Level Start!");
  EXPECT_EQ(game.Pixel(4, 4), 0xFF000000u);
  // Alarm 1 is armed inside the alarm stage before its own number is counted down, so the banner
  // goes 59 steps after it shows, at step 74.
  game.Step(58);
  // 14 + 1 + 58 = 73 steps have run, the last one with the banner alive. The saved id is used
  // because the instance is gone one step later.
  EXPECT_TRUE(game.Builtin("instance_exists", {id}).truth());
  game.Step();
  EXPECT_FALSE(game.Builtin("instance_exists", {id}).truth());
  EXPECT_LT(game.Var(game.First(obj_persistent), "done").real(), 1);  // the fade from black runs
}

TEST(BannerTest, AfterADeathARemarkOrAVoiceLine) {
  const std::set<std::string> remarks = {"Better luck next time!", "You can do it!", "Whoops...",
                                         "That looked painful!", "Ouch!", "Dang it!", "What the heck?",
                                         "Was that a glitch?", "Git gud.", "What happened?", "Oops."};
  const std::set<std::string> voices = {"Oh no!", "Ha ha, just what I needed!", "Alright then!",
                                        "Help me beat Zovivu!", "Save the princess!", "Oh, no no no!", "Lucky!"};
  harness::Game game;
  game.Script("scr_init_globals");
  game.SetGlobal("died", 1);
  // Only levelmusic is changed between the two banners: snd_starman gives a remark with mode 0,
  // snd_horror a voice line with mode 1.
  game.SetGlobal("levelmusic", snd_starman);
  CInstance* b = game.Create(obj_zazevstart, 0, 0);
  // Any line of the set will do, and no step runs first, so the text is the one chosen at
  // creation.
  EXPECT_EQ(remarks.count(game.Var(b, "text").text()), 1u) << game.Var(b, "text").text();
  EXPECT_EQ(game.Var(b, "mode").real(), 0);
  game.SetGlobal("levelmusic", snd_horror);
  b = game.Create(obj_zazevstart, 0, 0);
  EXPECT_EQ(voices.count(game.Var(b, "text").text()), 1u) << game.Var(b, "text").text();
  EXPECT_EQ(game.Var(b, "mode").real(), 1);
}

}  // namespace
