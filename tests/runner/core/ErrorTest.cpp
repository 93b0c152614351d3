#include "runner/core/Code/Code_Error.h"

#include <gtest/gtest.h>
#include <string>

namespace {
std::string g_last;
void Capture(const char* text) { g_last = text; }
}  // namespace

TEST(RuntimeError, HookReceivesFormattedTextAndSetsFlag) {
  g_ErrorFlag = false;
  g_RuntimeErrorHook = Capture;
  ShowRuntimeError("second index out of bounds request %d,%d maximum size is %d", 1, 7, 2);
  g_RuntimeErrorHook = nullptr;
  EXPECT_EQ(g_last, "second index out of bounds request 1,7 maximum size is 2");
  EXPECT_TRUE(g_ErrorFlag);
}

TEST(RuntimeError, IgnoredErrorsOnlySetTheFlag) {
  g_ErrorFlag = false;
  g_last.clear();
  g_ErrorsIgnored = true;
  g_RuntimeErrorHook = Capture;
  ShowRuntimeError("anything %d", 1);
  g_ErrorsIgnored = false;
  g_RuntimeErrorHook = nullptr;
  EXPECT_TRUE(g_ErrorFlag);
  EXPECT_TRUE(g_last.empty());
}

TEST(RuntimeErrorDeathTest, UnhandledErrorEndsWithExitCodeOne) {
  EXPECT_EXIT(ShowRuntimeError("boom %s", "here"), ::testing::ExitedWithCode(1), "ERROR!!! :: boom here");
}
