// Tests of error reports, the dialog text and aborting.
#include "runner/core/Code/Console.h"
#include "runner/shell/ErrorReport.h"
#include "runner/shell/IO_Main.h"
#include "runner/shell/RunState.h"
#include "platform/window/Window.h"
#include "runner/shell/Shell_Services.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// Raises errors and checks the report text, the console log, the remembered last error and the
// abort path. The fixture resets the global error state, turns dialogs off and collects
// release-console lines in g_release, so a test calls ShowError or the trace hook and then reads
// g_release, g_ErrorReport, g_NewRoom and the window's event queue. Report building and dialog
// layout are also called directly with hand-made contexts and compared as text. Since that state
// is global, SetUp puts it back to known values before a test runs.
std::vector<std::string> g_release;
void Tap(ConsoleKind k, const std::string& t) {
  // Other console kinds are dropped, so the tests can count entries in g_release as reported
  // errors.
  if (k == ConsoleKind::Release) g_release.push_back(t);
}

struct ErrorFixture : ::testing::Test {
  void SetUp() override {
    g_ErrorReport = ErrorReportState();
    g_ErrorReport.noDialog = true;
    // Tests install hooks here and TearDown leaves them in place, so clearing them now keeps one
    // test's context or debugger hook out of the next.
    g_ShellServices.errorReport = ErrorReportHooks();
    g_NewRoom = kRoomChangeNone;
    g_release.clear();
    g_ConsoleTap = Tap;
    zb::window::Init(true);
    // A Quit left in the queue by an earlier abort would upset the test that expects exactly one
    // event, so whatever is waiting is read and thrown away.
    std::vector<zb::window::Event> stale;
    zb::window::PollEvents(stale);
  }
  void TearDown() override {
    g_ConsoleTap = nullptr;
    g_ErrorReport = ErrorReportState();
    std::vector<zb::window::Event> drain;
    zb::window::PollEvents(drain);
    zb::window::Shutdown();
  }
};
}  // namespace

TEST_F(ErrorFixture, NonFatalLogsKeepsAndContinues) {
  // The key is pressed before the error so that the zero read at the end of the test shows a reset
  // and not a key that was never down.
  IO_OnKeyDown(65, false);
  ShowError("bad thing", false);
  ASSERT_EQ(g_release.size(), 1u);
  EXPECT_EQ(g_release[0], "ERROR!!! :: bad thing\n");
  EXPECT_TRUE(g_ErrorReport.errorOccurred);
  EXPECT_EQ(g_ErrorReport.lastError, "bad thing");
  EXPECT_FALSE(g_ErrorReport.abortFlag);
  EXPECT_EQ(g_NewRoom, kRoomChangeNone);
  EXPECT_EQ(g_IOPending.keyDown[65], 0);  // input cleared
}

// Once the abort flag is set, later reports reach neither the log nor lastError, even when they
// are fatal themselves: three calls leave one line and the first text.
TEST_F(ErrorFixture, FatalAbortsOnceAndLaterErrorsAreSilent) {
  ShowError("fatal one", true);
  EXPECT_TRUE(g_ErrorReport.abortFlag);
  EXPECT_EQ(g_NewRoom, kRoomChangeAbort);
  // A fatal error also posts a Quit event, which is how the message loop learns of it; exactly one
  // is expected.
  std::vector<zb::window::Event> ev;
  zb::window::PollEvents(ev);
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].type, zb::window::EventType::Quit);
  ShowError("second", false);
  ShowErrorTrace("third", true);
  EXPECT_EQ(g_release.size(), 1u);
  EXPECT_EQ(g_ErrorReport.lastError, "fatal one");
}

TEST_F(ErrorFixture, AbortOnAllErrorsAndCaughtErrors) {
  // While errorCaught is set the text is kept in lastError but not logged, so the catching code
  // can still read it.
  g_ErrorReport.errorCaught = true;
  ShowError("caught", false);
  EXPECT_TRUE(g_release.empty());
  EXPECT_EQ(g_ErrorReport.lastError, "caught");
  g_ErrorReport.errorCaught = false;
  // With this flag even an error passed as non-fatal takes the abort path.
  g_ErrorReport.abortOnAllErrors = true;
  ShowError("any", false);
  EXPECT_TRUE(g_ErrorReport.abortFlag);
}

TEST_F(ErrorFixture, DialogTextLayout) {
  std::string header = "\r\n" + std::string(43, '_') + "\r\n";
  // An existing CR LF stays a single break. The tab becomes seven spaces, which puts c at column 8
  // of its own line, counted from zero.
  EXPECT_EQ(ErrorDialog_LayoutText("a\r\nb\tc"), header + "a\r\nb       c");
  // A lone LF is widened to CR LF.
  EXPECT_EQ(ErrorDialog_LayoutText("x\ny"), header + "x\r\ny");
  EXPECT_EQ(ErrorDialog_LayoutText(""), header);
}

TEST_F(ErrorFixture, ReportForms) {
  ErrorContext ctx;
  ctx.eventType = 3;
  ctx.eventName = "Step Event";
  ctx.objectName = "obj_player";
  // The index counts from zero and the report from one, so 0 prints as action number 1.
  ctx.actionIndex = 0;
  // A negative line number leaves out the "(line n)" part for that stack entry.
  ctx.stack = {{"scr_move", 12}, {"gml_Object_step", -1}};
  std::string r = ErrorReport_Build("Variable not set", false, ctx);
  const std::string hashes(92, '#'), dashes(92, '-');
  EXPECT_EQ(r, hashes + "\nERROR in\naction number 1\nof Step Event\nfor object obj_player:\n\n\nVariable not set\n" +
                   hashes + "\n" + dashes + "\ncalled from - scr_move (line 12)\ncalled from - gml_Object_step\n");

  ctx.codeRunning = true;
  ctx.codeName = "code_7";
  ctx.hasDebugInfo = true;
  // With code running, the action number comes from the digits that end the script name, here 12,
  // and no longer from actionIndex, which is still 0.
  ctx.scriptName = "zbl_Object_obj_player_Step_12";
  ctx.line = 4;
  ctx.sourceLine = "x = y;";
  ctx.stack.clear();
  r = ErrorReport_Build("oops", true, ctx);
  EXPECT_NE(r.find("FATAL ERROR in\naction number 12\n"), std::string::npos);
  EXPECT_NE(r.find(" at zbl_Object_obj_player_Step_12 (line 4) - x = y;\n"), std::string::npos);
  // Without debug info there is no script line to show, so the report falls back to the code name.
  ctx.hasDebugInfo = false;
  r = ErrorReport_Build("oops", false, ctx);
  EXPECT_NE(r.find("\nat code_7\n"), std::string::npos);

  ErrorContext tl;
  // This event type selects the time line wording: the subtype is printed as the time step and
  // objectName as the time line's name.
  tl.eventType = 100000;
  tl.eventSubtype = 30;
  tl.objectName = "tl_intro";
  r = ErrorReport_Build("t", false, tl);
  EXPECT_NE(r.find("ERROR in\naction number 1\nat time step30\nof time line tl_intro:\n\n\nt\n"), std::string::npos);

  ErrorContext none;
  // A shader name alone is enough for the shader heading, and that heading says FATAL although
  // false is passed below.
  none.shaderName = "sh_water";
  r = ErrorReport_Build("bad shader", false, none);
  EXPECT_NE(r.find("FATAL ERROR in Vertex Shader compilation\n\nShaderName: sh_water\n\n\nbad shader\n"),
            std::string::npos);
}

// Only a shader's compile error, which names its shader, is headed as one; an error outside any event is
// headed as such.
TEST_F(ErrorFixture, TheShaderHeadingIsAShaderCompileErrorsOnly) {
  struct Case {
    const char* what;
    int eventType;
    std::string shaderName;
    bool fragment, fatal;
    std::string header;
  };
  const std::vector<Case> cases = {
      {"fatal, outside any event", -1, "", false, true, "FATAL ERROR\n\n\nSave game format has changed\n"},
      {"outside any event", -1, "", false, false, "ERROR\n\n\nSave game format has changed\n"},
      {"a vertex shader", -1, "sh_glow", false, true,
       "FATAL ERROR in Vertex Shader compilation\n\nShaderName: sh_glow\n\n\nSave game format has changed\n\n"},
      {"a fragment shader during an event", 8, "sh_glow", true, true,
       "FATAL ERROR in Fragment Shader compilation\n\nShaderName: sh_glow\n\n\nSave game format has changed\n\n"},
  };
  const std::string hashes(92, '#');
  for (const Case& c : cases) {
    ErrorContext ctx;
    ctx.eventType = c.eventType;
    // Event and object names are filled in for every case, so their absence from the expected
    // headings shows that the event type or the shader name decides, not an empty name.
    ctx.eventName = "Draw Event";
    ctx.objectName = "obj_a";
    ctx.shaderName = c.shaderName;
    ctx.fragmentShaderFailed = c.fragment;
    const std::string r = ErrorReport_Build("Save game format has changed", c.fatal, ctx);
    // The search starts at offset 92, just past the opening row of hashes, and so finds the
    // closing row; the part compared is the opening row, the heading and the message.
    EXPECT_EQ(r.substr(0, r.find(hashes, hashes.size())), hashes + "\n" + c.header) << c.what;
  }
}

TEST_F(ErrorFixture, TraceGoesThroughTheContextHook) {
  g_ShellServices.errorReport.getContext = [](ErrorContext& c) {
    c.eventType = 0;
    c.eventName = "Create Event";
    c.objectName = "obj_a";
    return true;
  };
  // The second argument is the fatal flag: 0 logs and carries on, 1 sets the abort flag below.
  Shell_ErrorTraceHook("from the core", 0);
  ASSERT_EQ(g_release.size(), 1u);
  EXPECT_NE(g_release[0].find("for object obj_a:\n\n\nfrom the core"), std::string::npos);
  EXPECT_FALSE(g_ErrorReport.abortFlag);
  Shell_ErrorTraceHook("fatal from the core", 1);
  EXPECT_TRUE(g_ErrorReport.abortFlag);
}

TEST_F(ErrorFixture, DebuggerTakesTheDialog) {
  // The fixture turns dialogs off, but the debugger is offered the text in the dialog's place, so
  // dialogs must be allowed here.
  g_ErrorReport.noDialog = false;
  // Static, because the hook's lambda captures nothing and could not reach an ordinary local.
  static std::string taken;
  g_ShellServices.errorReport.debuggerTakesError = [](const std::string& t) {
    taken = t;
    return true;
  };
  ShowError("to the debugger", false);
  EXPECT_NE(taken.find("to the debugger"), std::string::npos);
  EXPECT_FALSE(g_ErrorReport.abortFlag);
}
