// Built-ins whose bad arguments are reported without ending the game: in the assembled program each one
// reports its message, leaves the game running and never takes the fatal route.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/core/Code/Code_Error.h"
#include "tests/runner/shell/game/GameFixture.h"

using namespace gametest;

namespace {

// Runs a short game and, in the second frame's BeginStep of one instance, calls each listed
// built-in with a bad argument. A temporary runtime error hook gathers whatever takes the fatal
// route in a function-level static list, which the hook can reach without capturing anything. The
// verdicts come after the run, from the values the reaction left in the test's locals.
std::vector<std::string>& FatalReports() {
  static std::vector<std::string> texts;
  return texts;
}

class GameNonFatalErrorsTest : public GameRunTest {};

TEST_F(GameNonFatalErrorsTest, BadArgumentsOfTheseBuiltinsAreReportedAndTheGameRunsOn) {
  struct Case {
    const char* name;
    // A function, not a ready list, so the argument values are only made at the call, while the
    // game is running.
    std::vector<RValue> (*args)();
    // Matched as a substring, so the start of a message is enough; darccos reports under the name
    // arccos.
    const char* message;
  };
  const Case cases[] = {
      {"game_set_speed", [] { return std::vector<RValue>{R(-1), R(0)}; }, "game_set_speed() - game time can't run backwards"},
      {"sqrt", [] { return std::vector<RValue>{R(-4)}; }, "Cannot apply sqrt to negative number."},
      {"arcsin", [] { return std::vector<RValue>{R(2)}; }, "Error in function arcsin()."},
      {"darccos", [] { return std::vector<RValue>{R(-1.5)}; }, "Error in function arccos()."},
      {"string_set_byte_at", [] { return std::vector<RValue>{Text("abc"), R(9), R(65)}; },
       "string_set_byte_at : index beyond end of string"},
      {"string_repeat", [] { return std::vector<RValue>{Text("abc"), R(1 << 30)}; }, "string_repeat: the result would be"},
  };
  const ErrorReportState savedReport = g_ErrorReport;
  FatalReports().clear();
  std::vector<std::string> missing;
  // Unequal start values: if the reaction never ran, the comparison of the two speeds would fail.
  double speedBefore = -1, speedAfter = -2;
  int lastFrame = 0;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "BeginStep") return;
    lastFrame = g_Frame;
    if (g_Frame != 2) return;
    // Seen here so that a report on the fatal route is counted instead of ending the test's process.
    g_CoreServices.runtimeErrorHook = [](const char* text) { FatalReports().push_back(text); };
    CallBuiltin(self, "game_set_speed", {R(40), R(0)});
    speedBefore = CallReal(self, "game_get_speed", {R(0)});
    for (const Case& c : cases) {
      // Emptied before each call, or a message left by the previous case could pass for this
      // one's.
      g_ErrorReport.lastError.clear();
      RValue r = CallBuiltin(self, c.name, c.args());
      RValue_Clear(&r);
      if (g_ErrorReport.lastError.find(c.message) == std::string::npos) missing.push_back(c.name);
    }
    speedAfter = CallReal(self, "game_get_speed", {R(0)});
    CallBuiltin(self, "game_set_speed", {R(0), R(0)});
    g_CoreServices.runtimeErrorHook = nullptr;
  };
  int code = Run({"-testframes", "4"});
  // Read before the saved state is put back, which would overwrite the run's flag.
  bool aborted = g_ErrorReport.abortFlag;
  g_ErrorReport = savedReport;
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(aborted);
  EXPECT_EQ(lastFrame, 4) << "the game runs on after the reports";
  EXPECT_TRUE(missing.empty()) << "not reported: " << ::testing::PrintToString(missing);
  EXPECT_TRUE(FatalReports().empty()) << "on the fatal route: " << ::testing::PrintToString(FatalReports());
  EXPECT_EQ(speedAfter, speedBefore) << "a negative speed changes nothing";
  EXPECT_EQ(speedBefore, 40);
}

}  // namespace
