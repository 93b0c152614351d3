// Test fixture for the ds_* built-ins: calls by name, value makers and captured error reports.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Console.h"
#include "runner/core/Code/RValue.h"
#include "runner/function/DS/Support_Data_Structures.h"
#include "runner/function/Function_Data_Structures.h"
#include "tests/runner/function/BuiltinCalls.h"
#include "tests/runner/core/Code/ConsoleCapture.h"

namespace dstest {

// Prepares and cleans up the global state that tests of data structures share: the error hooks,
// the debug console, the comparison precision and the tables. Reports from both hooks are appended
// to one string, which inline makes common to all source files that include this header. Derived
// fixtures call this SetUp before their own work and this TearDown after it.
inline std::string& Errors() {
  static std::string text;
  return text;
}

using CaptureConsole = consoletest::ConsoleCapture;

inline RValue Num(double d) { return RValue_Real(d); }

class DsTest : public ::testing::Test, public BuiltinCalls {
 protected:
  static void SetUpTestSuite() {
    int32_t index = -1;
    if (!Function_Find("ds_exists", &index)) Function_Data_Structures_Init();
  }

  void SetUp() override {
    Errors().clear();
    savedTrace = g_CoreServices.showErrorTrace;
    g_CoreServices.showErrorTrace = [](const char* t, int) { Errors() += t; };
    g_CoreServices.runtimeErrorHook = [](const char* t) { Errors() += t; };
    savedConsole = g_DebugConsole;
    g_DebugConsole = &console;
    // Set afresh for each test, so one that changes the precision or the checks does not affect
    // the next.
    g_DsPrecision = 1e-8;
    g_DsDebugChecks = true;
  }

  // Held values are released before the structures are freed, and the counts are reset only after
  // that, when the tables no longer hold anything in use.
  void TearDown() override {
    Release();
    DataStructures_FreeAll();
    ResetTables();
    g_CoreServices.showErrorTrace = savedTrace;
    g_CoreServices.runtimeErrorHook = nullptr;
    g_DebugConsole = savedConsole;
    g_DsPrecision = 1e-8;
  }

  // Freeing leaves the counts to be set here, so that a test does not see slots of the one before.
  static void ResetTables() {
    g_DsMaps.count = 0;
    g_DsLists.count = 0;
    g_DsStacks.count = 0;
    g_DsQueues.count = 0;
    g_DsPriorities.count = 0;
    g_DsGrids.count = 0;
  }

  ShowErrorTraceFn savedTrace = nullptr;
  tagIConsole* savedConsole = nullptr;
  CaptureConsole console;
};

constexpr const char* kMissing = "Data structure with index does not exist.";

}  // namespace dstest
