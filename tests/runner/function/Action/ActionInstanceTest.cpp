// Instance, alarm, time line, sprite, caption, message, room, window and web-page actions.
#include <algorithm>

#include "ActionFixture.h"
#include "runner/core/Code/Random.h"
#include "runner/function/Function_Services.h"
#include "runner/core/Code/Room_Change.h"
#include "runner/room/Variable_BuiltIn.h"

using namespace actiontest;
using namespace worldtest;
using namespace roomtest;

namespace {

// Runs instance, alarm, time line, sprite, caption, message, web-page, room and window actions by
// name through Act, then checks what they leave behind: instance fields, global runner state,
// performed events, traces and calls of replaced services. SetUp copies g_FunctionServices before
// a test points its entries at the free functions below, and TearDown puts the copy back, so a
// replaced service does not reach the next test. Those functions write to namespace-level
// variables that outlive a test, so the lists and the counter are cleared before they are checked.
class ActionInstanceTest : public ActionFixture {
 protected:
  ObjectRecord* thing = nullptr;
  CInstance* self = nullptr;
  FunctionServices saved;
  void SetUp() override {
    ActionFixture::SetUp();
    saved = g_FunctionServices;
    thing = AddObject(-1);
    // Pairs of event type and subtype. Creation is expected to perform 14:0 and 0:0, a kill 1:0
    // and 12:0. The create test wants 14 before 0 although 0 is added first here, so that order
    // comes from the action and not from this list.
    for (auto [type, sub] : {std::pair{0, 0}, {14, 0}, {1, 0}, {12, 0}}) AddEvent(thing, type, sub);
    self = Place(thing->index, 100, 50);
  }
  void TearDown() override {
    g_FunctionServices = saved;
    ActionFixture::TearDown();
  }
  // Counts the performed events whose entry contains the text anywhere, not just at its end. Pass
  // it with colons on both sides: ":1:0:" then matches type 1 but not type 11.
  int Count(const std::string& suffix) const {
    return int(std::count_if(Performed().begin(), Performed().end(), [&](const std::string& p) {
      return p.size() >= suffix.size() && p.find(suffix) != std::string::npos;
    }));
  }
  // Leaves out instances that are marked for removal: after a kill it gives 0 although self can
  // still be read.
  int32_t Instances() { return Command_InstanceCount(thing->index); }
};

// The count of 1 is self, placed by SetUp.
TEST_F(ActionInstanceTest, CreateReportsAMissingObjectAndCreatesNothing) {
  Act("action_create_object", {R(999), R(0), R(0)}, self);
  EXPECT_EQ(Traces(), std::vector<std::string>{"Creating instance for non-existing object: 999"});
  EXPECT_EQ(Instances(), 1);
}

// Relative adds the place of self, (100, 50), so the offsets 5 and 6 give (105, 56).
TEST_F(ActionInstanceTest, CreateRunsPreCreateThenCreateAtTheRelativePlace) {
  Act("action_create_object", {R(thing->index), R(5), R(6)}, self, true);
  ASSERT_EQ(Instances(), 2);
  CInstance* made = nullptr;
  // Relies on the count of two asserted above: whatever in the active list is not self must be the
  // new instance.
  for (CInstance* i = Room_FirstActive(); i; i = i->nextActive)
    if (i != self) made = i;
  ASSERT_TRUE(made);
  EXPECT_EQ(made->x, 105);
  EXPECT_EQ(made->y, 56);
  EXPECT_TRUE(made->created);
  std::string id = std::to_string(made->id);
  // Both ids in an entry are those of the new instance, not of self, which ran the action.
  EXPECT_EQ(Performed(), (std::vector<std::string>{id + ":14:0:" + id, id + ":0:0:" + id}));
}

// Starting at -1 makes the test fail if the create event never reaches the hook, since 4 and 90
// are expected.
float g_SpeedInCreate = -1, g_DirectionInCreate = -1;
// Notes the motion during the create event, type 0, alone. The pre-create event, type 14, comes
// first and is skipped.
void NoteMotion(const CEvent&, CInstance* inst, CInstance*) {
  if (g_CurrentEvent.type != 0) return;
  g_SpeedInCreate = inst->speed;
  g_DirectionInCreate = inst->direction;
}

// The hook is needed because reading the speed after Act would not show whether it was set before
// or after the create event ran.
TEST_F(ActionInstanceTest, CreateWithMotionSetsItBeforeTheCreateEvent) {
  OnEvent() = NoteMotion;
  Act("action_create_object_motion", {R(thing->index), R(0), R(0), R(4), R(90)}, self);
  EXPECT_NEAR(g_SpeedInCreate, 4, 1e-5);
  EXPECT_NEAR(g_DirectionInCreate, 90, 1e-5);
}

// With no existing object among the four, nothing is created and, unlike action_create_object,
// nothing is traced.
TEST_F(ActionInstanceTest, CreateRandomPicksOnlyExistingObjects) {
  Act("action_create_object_random", {R(900), R(901), R(902), R(903), R(0), R(0)}, self);
  EXPECT_TRUE(Traces().empty());
  EXPECT_EQ(Instances(), 1);
  // One of the four ids exists, so each of the eight calls must create it: 1 + 8 = 9 instances. An
  // even pick among all four would hit it eight times running just once in 65536.
  for (int i = 0; i < 8; ++i)
    Act("action_create_object_random", {R(900), R(thing->index), R(-1), R(903), R(0), R(0)}, self);
  EXPECT_TRUE(Traces().empty());
  EXPECT_EQ(Instances(), 9);
}

// The first kill marks the instance, and the second must find that mark and perform neither event
// 1:0 nor 12:0 again. The instance stays readable while marked, which the check of self->marked
// depends on.
TEST_F(ActionInstanceTest, KillTwiceRunsDestroyOnce) {
  Act("action_kill_object", {}, self);
  Act("action_kill_object", {}, self);
  EXPECT_EQ(Count(":1:0:"), 1);
  EXPECT_EQ(Count(":12:0:"), 1);
  EXPECT_TRUE(self->marked);
  EXPECT_EQ(Instances(), 0);
}

// Relative adds to an alarm above 0, so 5 and 10 give 15. At -1 or 0 the alarm counts as off and
// simply gets the steps: 10, not 9.
TEST_F(ActionInstanceTest, SetAlarmAddsOnlyToARunningAlarm) {
  struct Case {
    int32_t current, steps, alarm;
    bool relative;
    int32_t want;
  } cases[] = {
      {-1, 10, 3, true, 10},  // an alarm that is off starts at the steps
      {5, 10, 3, true, 15},  {0, 10, 3, true, 10},  {5, 10, 3, false, 10},
      {5, 10, 12, false, 5},  // no alarm 12
      {5, 10, -1, false, 5},
  };
  for (const Case& c : cases) {
    // Alarms 12 and -1 have no slot of their own to inspect. Slot 0 is seeded with 5 instead and
    // must still hold 5 afterwards.
    int32_t slot = c.alarm >= 0 && c.alarm < 12 ? c.alarm : 0;
    self->SetAlarm(slot, c.current);
    Act("action_set_alarm", {R(c.steps), R(c.alarm)}, self, c.relative);
    EXPECT_EQ(self->GetAlarm(slot), c.want) << c.current << " " << c.alarm << " " << c.relative;
  }
}

// Mirror 1 negates the x scale, 2 the y scale and 3 both; a value outside these, such as 4, leaves
// the signs as passed.
TEST_F(ActionInstanceTest, SpriteTransformMirrors) {
  struct Case {
    int mirror;
    float xs, ys;
  } cases[] = {{0, 2, 3}, {1, -2, 3}, {2, 2, -3}, {3, -2, -3}, {4, 2, 3}};
  for (const Case& c : cases) {
    // The scales are passed anew each time, so a sign from the case before must not carry over:
    // after mirror 1 gave -2, mirror 2 gives 2 again.
    Act("action_sprite_transform", {R(2), R(3), R(45), R(c.mirror)}, self);
    EXPECT_EQ(self->imageXScale, c.xs) << c.mirror;
    EXPECT_EQ(self->imageYScale, c.ys) << c.mirror;
    EXPECT_EQ(self->imageAngle, 45);
  }
  Act("action_sprite_color", {R(0x123456), R(0.5)}, self);
  EXPECT_EQ(self->imageBlend, 0x123456u);
  // An exact comparison works because 0.5 has an exact float form.
  EXPECT_EQ(self->imageAlpha, 0.5f);
}

// The steps build on each other, so their order matters: each relative change starts from what the
// calls before it left.
TEST_F(ActionInstanceTest, TimeLineActions) {
  Act("action_timeline_set", {R(2), R(7), R(1), R(1)}, self);
  EXPECT_EQ(self->timelineIndex, 2);
  EXPECT_EQ(self->timelinePosition, 7);
  EXPECT_EQ(self->timelineRunning, 0) << "start 1 sets the time line without running it";
  EXPECT_EQ(self->timelineLoop, 1);
  // Start 0 runs the time line, and loop 2 means no looping, where loop 1 above switched it on.
  Act("action_timeline_set", {R(2), R(7), R(0), R(2)}, self);
  EXPECT_EQ(self->timelineRunning, 1);
  EXPECT_EQ(self->timelineLoop, 0);
  // Adds to the position 7 set above, giving 10.
  Act("action_set_timeline_position", {R(3)}, self, true);
  EXPECT_EQ(self->timelinePosition, 10);
  // The expected 3 is the added 2 on top of a speed of 1 that nothing in this test has changed.
  Act("action_set_timeline_speed", {R(2)}, self, true);
  EXPECT_EQ(self->timelineSpeed, 3);
  Act("action_timeline_stop", {}, self);
  EXPECT_EQ(self->timelinePosition, 0);
  EXPECT_EQ(self->timelineRunning, 0);
  // Runs the time line again after the stop. The second argument 1 does not hold it back here, as
  // start 1 does in action_timeline_set.
  Act("action_set_timeline", {R(4), R(1)}, self);
  EXPECT_EQ(self->timelineIndex, 4);
  EXPECT_EQ(self->timelineRunning, 1);
}

// The arguments are three pairs of show flag and text, for score, lives and health in that order.
// The last text is passed as the number 7 and must be stored as the text "7".
TEST_F(ActionInstanceTest, SetCaptionStoresFlagsAndTexts) {
  // Reset first, so that finding it true afterwards proves the action set it.
  g_BuiltinState.captionDisplaySet = false;
  Act("action_set_caption", {R(1), S("Score: "), R(0), S("Lives: "), R(1), R(7)}, self);
  EXPECT_TRUE(g_BuiltinState.captionDisplaySet);
  EXPECT_TRUE(g_RunnerState.showScore);
  EXPECT_FALSE(g_RunnerState.showLives);
  EXPECT_TRUE(g_RunnerState.showHealth);
  EXPECT_STREQ(g_RunnerState.captionScore->text, "Score: ");
  EXPECT_STREQ(g_RunnerState.captionLives->text, "Lives: ");
  EXPECT_STREQ(g_RunnerState.captionHealth->text, "7");
}

std::vector<std::pair<std::string, bool>> g_Boxes;
int g_Clears = 0;
// Takes the place of the dialog box and answers 1. The question flag is recorded because plain
// messages and questions both come through here.
int32_t AnswerYes(const char* text, bool question) {
  g_Boxes.push_back({text, question});
  return 1;
}
void CountClear() { ++g_Clears; }

// A # in the text reaches the box as a carriage return.
TEST_F(ActionInstanceTest, MessageShowsThePreparedTextThenClearsInput) {
  g_Boxes.clear();
  g_Clears = 0;
  g_FunctionServices.dialogBox = AnswerYes;
  g_FunctionServices.clearAll = CountClear;
  Act("action_message", {S("one#two")}, self);
  Act("action_show_info", {}, self);
  RValue yes = Act("action_if_question", {S("sure?")}, self);
  ASSERT_EQ(g_Boxes.size(), 2u);
  EXPECT_EQ(g_Boxes[0], std::make_pair(std::string("one\rtwo"), false));
  EXPECT_EQ(g_Boxes[1], std::make_pair(std::string("sure?"), true));
  EXPECT_EQ(yes.real, 1);
  // Three actions, three clears, but just two boxes: action_show_info opens none and still clears
  // the input.
  EXPECT_EQ(g_Clears, 3);
}

std::pair<std::string, std::string> g_Asked;
// Answers 0 where AnswerYes answers 1, so the result alone tells which box was asked.
int32_t AnswerNoTitled(const char* caption, const char* text) {
  g_Asked = {caption, text};
  return 0;
}

// Both boxes are offered, and the titled one must win. The # is turned into a carriage return on
// this path as well.
TEST_F(ActionInstanceTest, QuestionAsksUnderAnEmptyTitleWhenTheTitledFormIsOffered) {
  g_Boxes.clear();
  g_FunctionServices.dialogBox = AnswerYes;
  g_FunctionServices.questionBox = AnswerNoTitled;
  RValue no = Act("action_if_question", {S("sure#?")}, self);
  EXPECT_EQ(no.real, 0);
  EXPECT_EQ(g_Asked, std::make_pair(std::string(), std::string("sure\r?")));
  EXPECT_TRUE(g_Boxes.empty()) << "the plain box is not used";
}

std::vector<std::string> g_Opened;
// A result other than 0 means the page did not open; an address containing "fail" brings that
// about.
int32_t OpenUrl(const char* text) {
  g_Opened.push_back(text);
  return std::string(text).find("fail") != std::string::npos ? 1 : 0;
}

// The scheme is matched without regard to case, so "HTTP:" passes. Other texts must not reach the
// opener at all, yet give the same trace as an address that was passed on and failed.
TEST_F(ActionInstanceTest, WebpageOpensOnlyWebAndMailAddresses) {
  g_FunctionServices.urlOpen = OpenUrl;
  struct Case {
    const char* text;
    bool opened, error;
  } cases[] = {
      {"https://example.org/", true, false}, {"HTTP://example.org/", true, false},
      {"mailto:a@example.org", true, false}, {"http://fail.example.org/", true, true},
      {"file:///etc/passwd", false, true},   {"/usr/bin/xterm", false, true},
      {"", false, true},
  };
  for (const Case& c : cases) {
    g_Opened.clear();
    Traces().clear();
    Act("action_webpage", {S(c.text)}, self);
    EXPECT_EQ(g_Opened.size(), c.opened ? 1u : 0u) << c.text;
    EXPECT_EQ(Traces(), c.error ? std::vector<std::string>{"Failed to open the webpage."} : std::vector<std::string>{})
        << c.text;
  }
  Traces().clear();
  // A number is not accepted as an address and is reported like a refused one.
  Act("action_webpage", {R(3)}, self);
  EXPECT_EQ(Traces(), std::vector<std::string>{"Failed to open the webpage."});
}

std::vector<std::string> g_Saved;
void SaveTo(const char* name) { g_Saved.push_back(name); }

// Ending and restarting the game just leave a code in pendingRoomChange. The save is checked
// through the service that receives the file name.
TEST_F(ActionInstanceTest, GameActionsRequestTheirRoomChange) {
  struct Case {
    const char* action;
    int32_t code;
  } cases[] = {{"action_end_game", kRoomChangeEndGame}, {"action_restart_game", kRoomChangeRestart}};
  for (const Case& c : cases) {
    // Cleared for each action, so the code left by the one before cannot pass for its own.
    g_BuiltinState.pendingRoomChange = kRoomChangeNone;
    Act(c.action, {}, self);
    EXPECT_EQ(g_BuiltinState.pendingRoomChange, c.code) << c.action;
  }
  g_BuiltinState.pendingRoomChange = kRoomChangeNone;
  g_Saved.clear();
  g_FunctionServices.gameSaveToFile = SaveTo;
  Act("action_save_game", {S("slot1.sav")}, self);
  EXPECT_EQ(g_Saved, std::vector<std::string>{"slot1.sav"});
}

// The second argument of action_set_cursor decides the system cursor: 0 passes -1 to
// window_set_cursor and 1 passes 0. For action_fullscreen, 2 switches on, 1 switches off and 0
// asks for the current state and sets the opposite.
TEST_F(ActionInstanceTest, CursorAndFullScreenCallTheWindowBuiltIns) {
  Act("action_set_cursor", {R(4), R(0)}, self);
  Act("action_set_cursor", {R(5), R(1)}, self);
  Act("action_fullscreen", {R(2)}, self);
  Act("action_fullscreen", {R(1)}, self);
  Act("action_fullscreen", {R(0)}, self);  // toggles: the recorder answers "not full screen"
  std::vector<std::pair<std::string, std::vector<double>>> calls;
  // Compares the whole list rather than one name at a time, because the query must come before the
  // last set.
  for (const Recorded& c : Calls()) calls.push_back({c.name, c.numbers});
  using Call = std::pair<std::string, std::vector<double>>;
  EXPECT_EQ(calls, (std::vector<Call>{{"window_set_cursor", {-1}},
                                      {"window_set_cursor", {0}},
                                      {"window_set_fullscreen", {1}},
                                      {"window_set_fullscreen", {0}},
                                      {"window_get_fullscreen", {}},
                                      {"window_set_fullscreen", {1}}}));
  EXPECT_EQ(g_RunnerState.cursorSprite, 5);
}

// Id 42 names no sprite, background or sound here, and the three actions share one message.
TEST_F(ActionInstanceTest, ReplaceReportsAMissingResource) {
  Act("action_replace_sprite", {R(42), S("a.png"), R(1)}, self);
  Act("action_replace_background", {R(42), S("a.png")}, self);
  Act("action_replace_sound", {R(42), S("a.wav")}, self);
  EXPECT_EQ(Traces(), std::vector<std::string>(3, "Trying to replace non-existing resource."));
}

}  // namespace
