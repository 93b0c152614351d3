// The game data's draw colour in the assembled program: the colour of the first step, and what a restart
// leaves in each runtime.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "tests/runner/shell/game/GameFixture.h"

using namespace gametest;

namespace {

struct DrawColourCase {
  const char* name;
  uint32_t major;
  std::optional<std::string> drawColour;  // the "@@DrawColour" option, none when absent
  double firstStep;
  double afterRestart;
};

void PrintTo(const DrawColourCase& c, std::ostream* os) { *os << c.name; }

class GameDrawColourTest : public GameRunTest, public ::testing::WithParamInterface<DrawColourCase> {};

// Frame 1 reads the colour, sets green and restarts; frame 2, in the restarted game, reads it again.
TEST_P(GameDrawColourTest, FirstStepDrawsInTheDataColourAndAVersionTwoRestartGoesBackToIt) {
  const DrawColourCase& c = GetParam();
  game.header.major = c.major;
  game.options.constants = {{"@@SleepMargin", "0"}};
  if (c.drawColour) game.options.constants.push_back({"@@DrawColour", *c.drawColour});
  Write();
  double first = -1, restarted = -1;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "Step") return;
    if (g_Frame == 1) {
      first = CallBuiltinReal(self, "draw_get_colour", {});
      CallBuiltinReal(self, "draw_set_colour", {0x00FF00});
      CallBuiltinReal(self, "game_restart", {});
    }
    if (g_Frame == 2) restarted = CallBuiltinReal(self, "draw_get_colour", {});
  };
  EXPECT_EQ(Run({"-testframes", "2"}), 0);
  EXPECT_EQ(first, c.firstStep);
  EXPECT_EQ(restarted, c.afterRestart);
}

// Version 1 ends a game in black and keeps it at the restart; version 2 restarts in the game's default, which
// without a colour in the data is the white its start-up sets.
INSTANTIATE_TEST_SUITE_P(
    Runtimes, GameDrawColourTest,
    ::testing::Values(DrawColourCase{"V1White", 1, "4294967295", 16777215, 0},
                      DrawColourCase{"V1Red", 1, "255", 255, 0},
                      DrawColourCase{"V1HexBlue", 1, "0xFF0000", 0xFF0000, 0},
                      DrawColourCase{"V1NoColour", 1, std::nullopt, 0, 0},
                      DrawColourCase{"V2White", 2, "4294967295", 16777215, 16777215},
                      DrawColourCase{"V2Red", 2, "255", 255, 255},
                      DrawColourCase{"V2NoColour", 2, std::nullopt, 16777215, 16777215}),
    [](const ::testing::TestParamInfo<DrawColourCase>& info) { return std::string(info.param.name); });

}  // namespace
