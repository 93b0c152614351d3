// What the game's code sees of the runner's timing source and display in the real program on its own data.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/game/harness/GameHarness.h"

namespace {

double Speed(harness::Game& game, int type) { return game.Builtin("game_get_speed", {type}).real(); }

// game_set_speed keeps the game speed in the timing source: frames per second (type 0) or microseconds per
// frame (type 1), and 0 is real time whatever the type; the game's own room keeps its room speed.
TEST(RunnerJoins, GameSpeedIsKeptInTheTimingSource) {
  harness::Game game;
  double roomSpeed = game.Global("room_speed").real();
  EXPECT_EQ(Speed(game, 0), 0) << "real time until the game sets a speed";
  struct Case {
    double value;
    int type;
    double fps, micros;
  } cases[] = {{30, 0, 30, 1000000.0 / 30}, {40000, 1, 25, 40000}, {0, 1, 0, 0}, {50, 0, 50, 20000}, {0, 0, 0, 0}};
  for (const Case& c : cases) {
    game.Builtin("game_set_speed", {c.value, c.type});
    EXPECT_DOUBLE_EQ(Speed(game, 0), c.fps) << c.value << " type " << c.type;
    EXPECT_DOUBLE_EQ(Speed(game, 1), c.micros) << c.value << " type " << c.type;
  }
  game.Builtin("game_set_speed", {30, 0});
  game.Builtin("game_set_speed", {10, 7});  // an unknown type changes nothing
  game.ExpectError("game_set_speed() - game time can't run backwards");
  game.Builtin("game_set_speed", {-5, 0});
  ASSERT_EQ(game.Errors().size(), 1u);
  EXPECT_NE(game.Errors()[0].find("game_set_speed() - game time can't run backwards"), std::string::npos);
  EXPECT_EQ(Speed(game, 0), 30) << "nothing changed";
  game.Step(2);
  EXPECT_EQ(game.Global("room_speed").real(), roomSpeed) << "the game's data is version 1: rooms keep their speed";
}

// Without a display (the harness runs headless) the frequency and colour depth cannot be read and read -1;
// a mode test that names either matches nothing, one that names neither is the current mode.
TEST(RunnerJoins, AHeadlessDisplayReadsNoFrequencyAndNoColourDepth) {
  harness::Game game;
  EXPECT_EQ(game.Builtin("display_get_frequency").real(), -1);
  EXPECT_EQ(game.Builtin("display_get_colordepth").real(), -1);
  EXPECT_EQ(game.Builtin("display_test_all", {0, 0, 60, 32}).real(), 0);
  EXPECT_EQ(game.Builtin("display_test_all", {0, 0, 60, 0}).real(), 0);
  EXPECT_EQ(game.Builtin("display_test_all", {0, 0, 0, 32}).real(), 0);
  EXPECT_EQ(game.Builtin("display_test_all", {0, 0, 0, 0}).real(), 1);
}

// The renderer and the audio layer report their errors through the core's hooks, as every subsystem does:
// an error the test does not expect fails it, and expected or not it is in Errors().
TEST(RunnerJoins, DrawingAndAudioErrorsReachTheHarness) {
  harness::Game game;
  double buffer = game.Builtin("buffer_create", {16, 0, 1}).real();
  struct Case {
    const char* what;
    std::function<void()> cause;
    std::string text;
  } cases[] = {
      {"surface_free of a target saved under another",
       [&] {
         double a = game.Builtin("surface_create", {8, 8}).real(), b = game.Builtin("surface_create", {8, 8}).real();
         game.Builtin("surface_set_target", {a});
         game.Builtin("surface_set_target", {b});
         game.Builtin("surface_free", {a});
         game.Builtin("surface_reset_target");
         game.Builtin("surface_reset_target");
         game.Builtin("surface_free", {a});
         game.Builtin("surface_free", {b});
       },
       "Cannot free this surface - call surface_reset_target before calling surface_free"},
      {"audio_create_buffer_sound of an unknown format",
       [&] { game.Builtin("audio_create_buffer_sound", {buffer, 9, 44100, 0, 16, 0}); },
       "audio_create_buffer_sound: unsupported format (use buffer_u8,buffer_s16)"},
  };
  for (const Case& c : cases) {
    size_t before = game.Errors().size();
    EXPECT_NONFATAL_FAILURE(c.cause(), c.text);
    game.ExpectError(c.text);
    c.cause();
    ASSERT_EQ(game.Errors().size(), before + 2) << c.what;
    for (size_t i = before; i < before + 2; ++i) EXPECT_NE(game.Errors()[i].find(c.text), std::string::npos) << c.what;
  }
  game.Builtin("buffer_delete", {buffer});
}

}  // namespace
