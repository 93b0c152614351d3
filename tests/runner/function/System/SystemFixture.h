// Test fixture for the system, dialog and high-score built-ins: fake services, captured consoles and errors.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runner/function/Function_Services.h"
#include "runner/function/System/Dialog_Requests.h"
#include "runner/function/System/Function_System.h"
#include "runner/graphics/Graphics_Services.h"
#include "tests/runner/function/DsFixture.h"

namespace systest {

using dstest::Errors;
using dstest::Num;

// What the fake services saw.
struct Seen {
  int clears = 0;
  std::string boxText;
  bool boxQuestion = false;
};
inline Seen& Fake() {
  static Seen seen;
  return seen;
}

class SystemTest : public dstest::DsTest {
 protected:
  static void SetUpTestSuite() {
    DsTest::SetUpTestSuite();
    int32_t index = -1;
    if (!Function_Find("show_message", &index)) Function_System_Init();
  }
  void SetUp() override {
    DsTest::SetUp();
    Fake() = Seen{};
    savedServices = g_FunctionServices;
    savedWindow = g_GRServices.window;
    savedRelease = g_ReleaseConsole;
    g_ReleaseConsole = &released;
    g_FunctionServices.clearAll = [] { ++Fake().clears; };
  }
  void TearDown() override {
    Dialog_ForgetAll();  // requests a test opened and left unanswered or unposted go with it
    g_FunctionServices = savedServices;
    g_GRServices.window = savedWindow;
    g_ReleaseConsole = savedRelease;
    DsTest::TearDown();
  }
  // Text of a string result, or "<not a string>".
  std::string TextOf(const char* name, std::vector<RValue> args) { return Text(Call(name, std::move(args))); }

  FunctionServices savedServices{};
  GRWindowServices savedWindow{};
  tagIConsole* savedRelease = nullptr;
  dstest::CaptureConsole released;
};

}  // namespace systest
