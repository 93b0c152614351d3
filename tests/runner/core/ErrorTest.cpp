// Runtime-error reporters: the hook, ignored errors, the game switch and the exit codes.
#include "runner/core/Code/Code_Error.h"

#include <gtest/gtest.h>
#include <string>

namespace {
std::string g_last;
void Capture(const char* text) { g_last = text; }

std::string g_trace;
int g_traceKind = 0;
void CaptureTrace(const char* text, int kind) {
  g_trace = text;
  g_traceKind = kind;
}
int g_gameEnds = 0;
void CountGameEnd() { ++g_gameEnds; }
VMExec* g_endedFrame = nullptr;
void RecordEndedFrame(VMExec* frame) { g_endedFrame = frame; }

// Installs the report seams for one test and puts the defaults back afterwards.
struct ReportSeams {
  // Runs before the constructor body, so it holds the reporter that was there before CaptureTrace
  // replaces it. The other two seams are not saved: the destructor sets them to null.
  ShowErrorTraceFn savedTrace = g_CoreServices.showErrorTrace;
  ReportSeams() {
    g_CoreServices.showErrorTrace = CaptureTrace;
    g_CoreServices.gameEnd = CountGameEnd;
    g_CoreServices.vmEndFrame = RecordEndedFrame;
    g_trace.clear();
    g_traceKind = 0;
    g_gameEnds = 0;
    g_endedFrame = nullptr;
    g_ErrorFlag = false;
  }
  // Runs however the test body is left. It also lowers the game switch and the ignore flag, which
  // the tests raise themselves, so neither reaches the next test.
  ~ReportSeams() {
    g_CoreServices.showErrorTrace = savedTrace;
    g_CoreServices.gameEnd = nullptr;
    g_CoreServices.vmEndFrame = nullptr;
    g_GameSwitchFlag = false;
    g_ErrorsIgnored = false;
  }
};
}  // namespace

TEST(RuntimeError, HookReceivesFormattedTextAndSetsFlag) {
  g_ErrorFlag = false;
  g_CoreServices.runtimeErrorHook = Capture;
  ShowRuntimeError("second index out of bounds request %d,%d maximum size is %d", 1, 7, 2);
  g_CoreServices.runtimeErrorHook = nullptr;
  EXPECT_EQ(g_last, "second index out of bounds request 1,7 maximum size is 2");
  EXPECT_TRUE(g_ErrorFlag);
}

TEST(RuntimeError, IgnoredErrorsOnlySetTheFlag) {
  g_ErrorFlag = false;
  // Emptied first, because a text left by an earlier test would make the final emptiness check
  // fail although the hook stayed silent.
  g_last.clear();
  g_ErrorsIgnored = true;
  g_CoreServices.runtimeErrorHook = Capture;
  ShowRuntimeError("anything %d", 1);
  g_ErrorsIgnored = false;
  g_CoreServices.runtimeErrorHook = nullptr;
  EXPECT_TRUE(g_ErrorFlag);
  EXPECT_TRUE(g_last.empty());
}

TEST(RuntimeErrorDeathTest, UnhandledErrorEndsWithExitCodeOne) {
  // The statement runs in a child process, so the exit does not end the test run and nothing it
  // sets comes back. No hook is installed here, which is what leads to the exit.
  EXPECT_EXIT(ShowRuntimeError("boom %s", "here"), ::testing::ExitedWithCode(1), "ERROR!!! :: boom here");
}

TEST(RuntimeError, IgnoredInstructionErrorEndsOnlyTheFrame) {
  ReportSeams seams;
  // Any distinct non-null address will do, since RecordEndedFrame stores the pointer without
  // reading through it.
  auto* frame = reinterpret_cast<VMExec*>(&seams);  // only passed through
  g_ErrorsIgnored = true;
  VM_Error(frame, "DoAdd :: Execution Error %d", 3);
  EXPECT_TRUE(g_ErrorFlag);
  EXPECT_EQ(g_endedFrame, frame);
  EXPECT_TRUE(g_trace.empty());
  EXPECT_EQ(g_gameEnds, 0);
}

TEST(RuntimeError, GameSwitchEndsTheGameInsteadOfTheProcess) {
  ReportSeams seams;
  g_GameSwitchFlag = true;
  ShowRuntimeError("runner %d", 1);
  EXPECT_EQ(g_trace, "runner 1");
  EXPECT_EQ(g_traceKind, 1);
  EXPECT_EQ(g_gameEnds, 1);
  VM_Error(nullptr, "bytecode %s", "two");
  EXPECT_EQ(g_trace, "bytecode two");
  EXPECT_EQ(g_traceKind, 1);
  EXPECT_EQ(g_gameEnds, 2);
  EXPECT_TRUE(g_ErrorFlag);  // set by the instruction error
  EXPECT_EQ(g_endedFrame, nullptr);
}

TEST(RuntimeErrorDeathTest, UnhandledInstructionErrorEndsWithExitCodeMinusOne) {
  // An exit code of -1 is seen as 255, because the parent process gets only its low eight bits.
  EXPECT_EXIT(VM_Error(nullptr, "DoDiv :: Divide by %s", "zero"), ::testing::ExitedWithCode(255),
              "ERROR!!! :: DoDiv :: Divide by zero");
}
