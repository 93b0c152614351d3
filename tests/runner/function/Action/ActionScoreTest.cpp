// Score, lives and health actions and the drawing actions' calls of the drawing built-ins.
#include <algorithm>

#include "ActionFixture.h"
#include "runner/core/Code/Random.h"

using namespace actiontest;
using namespace worldtest;
using namespace roomtest;

namespace {

// Sets score, lives and health through the actions and checks both g_RunnerState and the events
// raised, then checks the corners, colours and texts that the drawing actions hand to the recorded
// built-ins. g_RunnerState is global, so SetUp copies it whole and TearDown writes the copy back.
// The instance stands at (10, 20), which is the offset to expect in relative drawing.
class ActionScoreTest : public ActionFixture {
 protected:
  ObjectRecord* thing = nullptr;
  CInstance* self = nullptr;
  RunnerState saved;
  void SetUp() override {
    ActionFixture::SetUp();
    saved = g_RunnerState;
    thing = AddObject(-1);
    // Subtype 6 is raised when the lives run out, subtype 9 when the health does.
    AddEvent(thing, 7, 6);
    AddEvent(thing, 7, 9);
    self = Place(thing->index, 10, 20);
  }
  void TearDown() override {
    g_RunnerState = saved;
    ActionFixture::TearDown();
  }
  int Raised(int subtype) const {
    // The colons on both sides keep subtype 6 from matching 16 or 60.
    std::string mark = ":7:" + std::to_string(subtype) + ":";
    return int(std::count_if(Performed().begin(), Performed().end(),
                             [&](const std::string& p) { return p.find(mark) != std::string::npos; }));
  }
};

// The event belongs to the step from above 0 to 0 or less. Going from 1 to 0, or from 2 by -2,
// raises it; going from 0 to -1 does not, since the lives had already run out.
TEST_F(ActionScoreTest, LivesRaiseNoMoreLivesOnlyWhenTheyRunOut) {
  struct Case {
    double start, value;
    bool relative;
    double want;
    int raised;
  } cases[] = {{1, 0, false, 0, 1}, {0, -1, false, -1, 0}, {3, 5, false, 5, 0}, {2, -2, true, 0, 1}, {2, -1, true, 1, 0}};
  for (const Case& c : cases) {
    // Raised counts everything performed so far, so each case has to start from an empty list.
    Performed().clear();
    g_RunnerState.lives = c.start;
    Act("action_set_life", {R(c.value)}, self, c.relative);
    EXPECT_EQ(g_RunnerState.lives, c.want) << c.start << " " << c.value;
    EXPECT_EQ(Raised(6), c.raised) << c.start << " " << c.value;
  }
}

// Performed is not cleared between the calls, so a count that stays at 1 means no further event.
// The health goes 5, -5, -15, 100, and only the first step crosses 0.
TEST_F(ActionScoreTest, HealthRaisesNoMoreHealthOnlyWhenItRunsOut) {
  g_RunnerState.health = 5;
  Act("action_set_health", {R(-10)}, self, true);
  EXPECT_EQ(g_RunnerState.health, -5);
  EXPECT_EQ(Raised(9), 1);
  Act("action_set_health", {R(-10)}, self, true);
  EXPECT_EQ(Raised(9), 1) << "already out of health";
  Act("action_set_health", {R(100)}, self);
  EXPECT_EQ(Raised(9), 1);
  EXPECT_EQ(g_RunnerState.health, 100);
}

TEST_F(ActionScoreTest, ScoreIsSetOrAdded) {
  g_RunnerState.score = 5;
  Act("action_set_score", {R(7)}, self, true);
  EXPECT_EQ(g_RunnerState.score, 12);
  Act("action_set_score", {R(7)}, self);
  EXPECT_EQ(g_RunnerState.score, 7);
}

// The number is joined to the caption after its # has become a carriage return: "Lives#" and 3
// give "Lives", a return and "3". action_draw_variable leaves the # alone, while action_draw_text
// converts it.
TEST_F(ActionScoreTest, DrawScoreAndLivesAppendTheNumberToTheCaption) {
  g_RunnerState.score = 42;
  g_RunnerState.lives = 3;
  Act("action_draw_score", {R(1), R(2), S("Score:")}, self);
  Act("action_draw_life", {R(1), R(2), S("Lives#")}, self, true);
  Act("action_draw_variable", {S("a#b"), R(3), R(4)}, self);
  Act("action_draw_text", {S("a#b"), R(3), R(4)}, self);
  auto texts = Of("draw_text");
  ASSERT_EQ(texts.size(), 4u);
  // The recorder keeps an entry for each argument in both lists, so index 2 is the third argument,
  // the text after x and y.
  EXPECT_EQ(texts[0].texts[2], "Score:42");
  EXPECT_EQ(texts[0].numbers[0], 1);
  EXPECT_EQ(texts[1].texts[2], "Lives\r3");
  EXPECT_EQ(texts[1].numbers[0], 11) << "relative to self";
  EXPECT_EQ(texts[1].numbers[1], 22);
  EXPECT_EQ(texts[2].texts[2], "a#b") << "a variable's text keeps its #";
  EXPECT_EQ(texts[3].texts[2], "a\rb");
}

// The box reaches 100 to each side of the room's centre: 640 / 2 = 320 gives 220 to 420. Odd sizes
// are halved as whole numbers, so 641 gives the same box, and a room of 100 gives -50 to 150
// without being cut to the room.
TEST_F(ActionScoreTest, HighScoreTableIsCentredInTheRoom) {
  struct Case {
    int32_t w, h;
    std::vector<double> box;
  } cases[] = {{640, 480, {220, 140, 420, 340}}, {641, 481, {220, 140, 420, 340}}, {100, 100, {-50, -50, 150, 150}}};
  for (const Case& c : cases) {
    Calls().clear();
    room->width = c.w;
    room->height = c.h;
    std::vector<RValue> eleven(11, R(0));
    Act("action_highscore_show", eleven, self);
    auto calls = Of("draw_highscore");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].numbers, c.box) << c.w << "x" << c.h;
  }
}

// Relative shifts both corners by (10, 20), so (8, 8) becomes (18, 28). The four corner colours
// are 1, 2, 2, 1 for the horizontal gradient and 1, 1, 2, 2 for the vertical one.
TEST_F(ActionScoreTest, ShapesPassCornersAndColours) {
  Act("action_draw_gradient_hor", {R(0), R(0), R(8), R(8), R(1), R(2)}, self);
  Act("action_draw_gradient_vert", {R(0), R(0), R(8), R(8), R(1), R(2)}, self, true);
  Act("action_draw_rectangle", {R(0), R(0), R(8), R(8), R(1)}, self, true);
  Act("action_draw_ellipse_gradient", {R(0), R(0), R(8), R(8), R(3), R(4)}, self);
  // The last argument picks the layer: 1 calls effect_create_below, 0 calls effect_create_above
  // and is not passed on.
  Act("action_effect", {R(2), R(1), R(1), R(1), R(0xFF), R(1)}, self);
  Act("action_effect", {R(2), R(1), R(1), R(1), R(0xFF), R(0)}, self, true);
  // One action, two calls: the font first, then the alignment.
  Act("action_font", {R(5), R(1)}, self);
  using Call = std::pair<std::string, std::vector<double>>;
  std::vector<Call> calls;
  for (const Recorded& c : Calls()) calls.push_back({c.name, c.numbers});
  EXPECT_EQ(calls, (std::vector<Call>{{"draw_rectangle_colour", {0, 0, 8, 8, 1, 2, 2, 1, 0}},
                                      {"draw_rectangle_colour", {10, 20, 18, 28, 1, 1, 2, 2, 0}},
                                      {"draw_rectangle", {10, 20, 18, 28, 1}},
                                      {"draw_ellipse_colour", {0, 0, 8, 8, 3, 4, 0}},
                                      {"effect_create_below", {2, 1, 1, 1, 0xFF}},
                                      {"effect_create_above", {2, 11, 21, 1, 0xFF}},
                                      {"draw_set_font", {5}},
                                      {"draw_set_halign", {1}}}));
}

TEST_F(ActionScoreTest, MissingSpriteOrBackgroundIsReported) {
  Act("action_draw_sprite", {R(77), R(0), R(0), R(-1)}, self);
  Act("action_draw_background", {R(77), R(0), R(0), R(0)}, self);
  EXPECT_EQ(Traces(), (std::vector<std::string>{"Trying to draw a non-existing sprite.",
                                                "Trying to draw a non-existing background."}));
  // After the report the action must stop before it reaches a drawing built-in.
  EXPECT_TRUE(Calls().empty());
}

}  // namespace
