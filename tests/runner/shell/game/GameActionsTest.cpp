// The drag-and-drop actions in the assembled program: registered at start-up and calling the real built-ins.
#include <gtest/gtest.h>

#include "runner/assets/Object_Main.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Platform/Timer.h"
#include "runner/function/Action/Function_Action.h"
#include "tests/runner/shell/game/GameFixture.h"

using namespace gametest;

namespace {

// Drives drag-and-drop actions from inside a running game. Each test sets g_React before Run; the
// lambda is handed event names and instances, picks the moment it wants, and calls actions through
// Act or CallBuiltin. Results go into locals captured by reference and are checked once Run has
// returned, so a reaction that never fired shows up as an untouched start value or an empty list.
RValue Str(const char* text) {
  RValue v;
  RValue::InitString(&v, text);
  return v;
}

// Runs an action (relative or not) on self; its result as a number, or -12345 when it gave none.
double Act(CInstance* self, const char* name, std::vector<RValue> args, bool relative = false) {
  // The action reads the relative setting from this global, not from an argument, so it is set
  // just before the call and put back to false for the next one.
  g_ActionRelative = relative;
  RValue r = CallBuiltin(self, name, std::move(args));
  g_ActionRelative = false;
  // The number must be read before RValue_Clear releases the value.
  double out = r.Kind() == VALUE_REAL ? r.real : -12345;
  RValue_Clear(&r);
  return out;
}

class GameActionsTest : public GameRunTest {};

TEST_F(GameActionsTest, EveryActionIsRegisteredOnce) {
  int count = 0, reached = 0;
  g_React = [&](const std::string& e, CInstance*) {
    // A non-zero count means the table was already walked, so a further GameStart event cannot add
    // to the totals.
    if (e != "GameStart" || count) return;
    for (int32_t i = 0; i < Function_Count(); ++i)
      count += std::string(Function_Record(i)->name).rfind("action_", 0) == 0;
    int32_t index = -1;
    // Function_Find fills index only for use after it succeeds; the && keeps a failed lookup from
    // reading a record through a stale index.
    for (const char* name : {"action_if_collision", "action_set_motion", "action_highscore_show", "action_effect"})
      reached += Function_Find(name, &index) && Function_Record(index)->function != nullptr;
  };
  EXPECT_EQ(Run({"-testframes", "1"}), 0);
  EXPECT_EQ(count, 136);
  EXPECT_EQ(reached, 4);
}

TEST_F(GameActionsTest, TheRelativeFlagEndsWithItsEvent) {
  std::vector<double> seen;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || g_Frame != 1) return;
    if (e == "BeginStep") {
      // Called directly because Act would set the flag back to false before it could be recorded
      // below.
      RValue none = CallBuiltin(self, "action_set_relative", {RValue_Real(1)});
      RValue_Clear(&none);
    }
    if (e == "BeginStep" || e == "Step") seen.push_back(g_ActionRelative ? 1 : 0);
  };
  EXPECT_EQ(Run({"-testframes", "2"}), 0);
  // 1 is the flag within BeginStep, after the action set it; 0 is the same frame's Step, where it
  // no longer holds.
  EXPECT_EQ(seen, (std::vector<double>{1, 0}));
}

TEST_F(GameActionsTest, SleepWaitsAtMostThreeSecondsOnTheVirtualClock) {
  std::vector<int64_t> waited;
  g_React = [&](const std::string& e, CInstance* self) {
    if (e != "BeginStep" || self->id != 100001 || g_Frame != 1) return;
    // Expected in microseconds: 5000 ms is cut to 3000000, 250 ms gives 250000, and 0.4 ms gives
    // 400, so fractions of a millisecond count.
    for (double ms : {5000.0, 250.0, 0.4}) {
      int64_t before = TimeNowMicros();
      Act(self, "action_sleep", {RValue_Real(ms), RValue_Real(0)});
      waited.push_back(TimeNowMicros() - before);
    }
    // With a redraw the frame is drawn and presented first.
    int64_t before = TimeNowMicros();
    Act(self, "action_sleep", {RValue_Real(20), RValue_Real(1)});
    waited.push_back(TimeNowMicros() - before);
  };
  EXPECT_EQ(Run({"-testframes", "2"}), 0);
  ASSERT_EQ(waited.size(), 4u);
  EXPECT_EQ(std::vector<int64_t>(waited.begin(), waited.begin() + 3), (std::vector<int64_t>{3000000, 250000, 400}));
  // Only a lower bound, 20 ms as microseconds, because drawing the frame may add time of its own.
  EXPECT_GE(waited[3], 20000);
}

TEST_F(GameActionsTest, CreatingAMissingObjectIsReportedAndKillingTwiceCleansUpOnce) {
  int instances = -1;
  g_React = [&](const std::string& e, CInstance* self) {
    if (e != "Step" || self->id != 100001 || g_Frame != 1) return;
    Act(self, "action_create_object", {RValue_Real(999), RValue_Real(0), RValue_Real(0)});
    // Runs after the failed creation, so it also shows that the reported error does not stop later
    // actions in the same event.
    Act(self, "action_create_object", {RValue_Real(1), RValue_Real(3), RValue_Real(4)}, true);
    instances = int(Act(self, "instance_number", {RValue_Real(1)}));
    Act(self, "action_kill_object", {});
    // The instance is already marked by the first kill; the single CleanUp expected below shows
    // that the second adds nothing.
    Act(self, "action_kill_object", {});
  };
  EXPECT_EQ(Run({"-testframes", "3"}), 0);
  EXPECT_NE(g_ErrorReport.lastError.find("\nCreating instance for non-existing object: 999\n"), std::string::npos)
      << g_ErrorReport.lastError;
  EXPECT_EQ(instances, 2) << "the keeper and the new one";
  Lines log = Of("L100001");
  EXPECT_EQ(std::count(log.begin(), log.end(), "CleanUp"), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "EndStep"), 0) << "destroyed in its Step";
}

TEST_F(GameActionsTest, RoomTestsAndMovesFollowTheRoomOrder) {
  std::vector<double> answers;
  g_React = [&](const std::string& e, CInstance* self) {
    if (e != "BeginStep" || self->objectIndex != 0) return;
    answers.push_back(Act(self, "action_if_previous_room", {}));
    answers.push_back(Act(self, "action_if_next_room", {}));
    // Only the first room's instance moves on; the one in the second room just answers.
    if (self->id == 100001) Act(self, "action_next_room", {});
  };
  EXPECT_EQ(Run({"-testframes", "2"}), 0);
  // The first room has no previous but a next room (0, 1); the second has the reverse (1, 0).
  EXPECT_EQ(answers, (std::vector<double>{0, 1, 1, 0}));
  EXPECT_NE(std::find(g_Log.begin(), g_Log.end(), "RoomCode 1"), g_Log.end());
}

TEST_F(GameActionsTest, HeadlessMessageAndQuestionAnswerAtOnce) {
  double question = -1;
  bool done = false;
  g_React = [&](const std::string& e, CInstance* self) {
    if (e != "BeginStep" || self->id != 100001 || done) return;
    Act(self, "action_message", {Str("Hello#there")});
    question = Act(self, "action_if_question", {Str("Quit?")});
    done = true;
  };
  EXPECT_EQ(Run({"-testframes", "1"}), 0);
  EXPECT_TRUE(done);
  EXPECT_EQ(question, 0) << "a question nobody can see is answered No";
}

TEST_F(GameActionsTest, ParticleActionsDriveTheRealParticleSystem) {
  std::string before;
  double count = -1;
  g_React = [&](const std::string& e, CInstance* self) {
    if (e != "BeginStep" || self->id != 100001 || g_Frame != 1) return;
    Act(self, "action_partemit_burst", {RValue_Real(2), RValue_Real(0), RValue_Real(10)});
    // The expected complaint is kept aside and cleared, so the final check sees only errors from
    // the steps that should succeed.
    before = g_ErrorReport.lastError;
    g_ErrorReport.lastError.clear();
    Act(self, "action_parttype_life", {RValue_Real(0), RValue_Real(30), RValue_Real(30)});
    Act(self, "action_partemit_create",
        {RValue_Real(2), RValue_Real(0), RValue_Real(10), RValue_Real(20), RValue_Real(10), RValue_Real(20)});
    Act(self, "action_partemit_burst", {RValue_Real(2), RValue_Real(0), RValue_Real(10)});
    count = Act(self, "part_particles_count", {RValue_Real(Action_ParticleState().system)});
  };
  EXPECT_EQ(Run({"-testframes", "2"}), 0);
  EXPECT_NE(before.find("\nThe particle emitter must first be created.\n"), std::string::npos) << before;
  // Only the second burst of 10 counts; had the refused one also spawned particles, this would be
  // 20.
  EXPECT_EQ(count, 10);
  EXPECT_EQ(g_ErrorReport.lastError, "");
}

}  // namespace
