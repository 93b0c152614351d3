// Tests of url_open's text handling; nothing here starts a program.
#include "ShellTestUtil.h"
#include "platform/sys/LoadSave.h"
#include "platform/sys/Process.h"
#include "runner/core/Code/Console.h"
#include "runner/core/Code/Core_Services.h"
#include "runner/shell/ErrorReport.h"
#include "runner/shell/Url.h"

#include <gtest/gtest.h>

TEST(Url, Normalise) {
  struct Case { const char* in; const char* out; };
  const Case cases[] = {
      {"http://host//a///b", "http://host/a/b"},
      {"http:///host", "http://host"},
      {"//host/x", "/host/x"},
      {"https:\\\\host\\path", "https://host/path"},
      {"mailto:a@b.c", "mailto:a@b.c"},
  };
  for (const auto& c : cases) EXPECT_EQ(Url_Normalise(c.in), c.out) << c.in;
}

TEST(Url, RefusalsReportAndStartNothing) {
  // Static so that the captureless tap below can use it; it is cleared because it would survive a
  // repeated run of the test.
  static std::vector<std::string> lines;
  lines.clear();
  g_ConsoleTap = [](ConsoleKind k, const std::string& t) {
    if (k == ConsoleKind::Release) lines.push_back(t);
  };
  g_ErrorReport = ErrorReportState();
  g_ErrorReport.noDialog = true;
  // url_open reports through the core's hook, which the program points at the shell's error report.
  ShowErrorTraceFn savedTrace = g_CoreServices.showErrorTrace;
  g_CoreServices.showErrorTrace = Shell_ErrorTraceHook;
  ShellTempDir game;
  // Declared after the folder, so it is destroyed first and the folder is no longer current when
  // it is removed.
  ScopedCwd cwd(game.path);
  LoadSave_Reset();
  LoadSave_SetGamePath(game / "data.win");
  EXPECT_EQ(Url_Open("missing.html"), 0);
  // The drive letter is not taken for a protocol, so this gets the same message as a plain missing
  // file.
  EXPECT_EQ(Url_Open("C:\\missing.html"), 0);
  // The mixed case shows that the file scheme is matched without regard to case.
  EXPECT_EQ(Url_Open("FiLe:///etc/passwd"), 0);
  // Refused file references answer 0, but a scheme that is not accepted answers 1, as a failed
  // launch does.
  EXPECT_EQ(Url_Open("javascript:alert(1)"), 1);
  // One line per refused call, in call order; the assertion also guards the indexing below.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_NE(lines[0].find("Protocol missing from URL. Should start with http, https, mailto etc or reference a saved "
                          "or included file."), std::string::npos);
  EXPECT_NE(lines[1].find("Protocol missing from URL."), std::string::npos);
  EXPECT_NE(lines[2].find("file URI protocol not support."), std::string::npos);
  EXPECT_NE(lines[3].find("Could not launch openUrl"), std::string::npos);
  g_ConsoleTap = nullptr;
  g_CoreServices.showErrorTrace = savedTrace;
  g_ErrorReport = ErrorReportState();
  LoadSave_Reset();
}

namespace {

// Function-local statics let the captureless opener record its calls and let a test switch its
// answer. SetUp resets both, since they outlive each test.
std::vector<std::string>& Opened() {
  static std::vector<std::string> args;
  return args;
}
bool& OpenerWorks() {
  static bool works = true;
  return works;
}

// The opener is faked: it records its one argument.
class UrlOpenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Opened().clear();
    OpenerWorks() = true;
    zb::sys::g_UrlOpener = [](const std::string& a) {
      Opened().push_back(a);
      return OpenerWorks();
    };
    g_ErrorReport = ErrorReportState();
    g_ErrorReport.noDialog = true;
    LoadSave_Reset();
    LoadSave_SetGamePath(game / "data.win");
    LoadSave_SetGameName("UrlGame");
  }
  void TearDown() override {
    zb::sys::g_UrlOpener = nullptr;
    g_ErrorReport = ErrorReportState();
    LoadSave_Reset();
  }
  // Order matters: xdg and cwd take their paths from these folders, so the folders are built first
  // and destroyed last.
  ShellTempDir game, data;
  ScopedEnv xdg{"XDG_DATA_HOME", data.path};
  ScopedCwd cwd{game.path};
};

TEST_F(UrlOpenTest, AddressesReachTheOpenerAsOneArgument) {
  struct Case {
    const char* text;
    int result;
    const char* opened;  // null: nothing started
  } cases[] = {
      {"https://example.org//a///b?q=1 2", 0, "https://example.org/a/b?q=1 2"},
      {"http:\\\\host\\x", 0, "http://host/x"},
      {"mailto:someone@example.org", 0, "mailto:someone@example.org"},
      {"HTTP://upper.case/", 0, "HTTP://upper.case/"},
      {"javascript:alert(1)", 1, nullptr},
      {"file:///etc/passwd", 0, nullptr},
      {"https://x.org/; rm -rf ~", 0, "https://x.org/; rm -rf ~"},
  };
  // Clearing before each call makes the comparison prove exactly one opener call per accepted
  // address. Spaces and shell characters must arrive unchanged within that single string.
  for (const Case& c : cases) {
    Opened().clear();
    EXPECT_EQ(Url_Open(c.text), c.result) << c.text;
    if (c.opened) EXPECT_EQ(Opened(), std::vector<std::string>{c.opened}) << c.text;
    else EXPECT_TRUE(Opened().empty()) << c.text;
  }
}

TEST_F(UrlOpenTest, FilesOfTheSaveAreaAndTheBundleOpenByTheirPath) {
  // The save area lies under the temporary XDG_DATA_HOME, so the test writes nothing into the
  // user's own data.
  std::string saveArea = GetSavePrePend();
  ASSERT_FALSE(saveArea.empty());
  ASSERT_TRUE(LoadSave_WriteSaveFile("notes.txt", "n", 1));
  FILE* f = std::fopen((game / "manual.html").c_str(), "wb");
  ASSERT_TRUE(f);
  std::fclose(f);
  EXPECT_EQ(Url_Open("notes.txt"), 0);
  EXPECT_EQ(Url_Open("manual.html"), 0);
  ASSERT_EQ(Opened().size(), 2u);
  // Plain concatenation works because the save prefix already ends with a separator.
  EXPECT_EQ(Opened()[0], saveArea + "notes.txt");
  EXPECT_EQ(Opened()[1], game / "manual.html");
}

// A failed start answers 1 and writes its one line, an address or a file of the bundle alike.
TEST_F(UrlOpenTest, AnOpenerThatFailsAnswersOneAndSaysSo) {
  OpenerWorks() = false;
  FILE* f = std::fopen((game / "manual.html").c_str(), "wb");
  ASSERT_TRUE(f);
  std::fclose(f);
  static std::string debugLines;
  g_ConsoleTap = [](ConsoleKind k, const std::string& t) {
    // rfind from position 0 is a prefix test, so unrelated debug output cannot upset the exact
    // comparison below.
    if (k == ConsoleKind::Debug && t.rfind("OpenURL", 0) == 0) debugLines += t;
  };
  for (const char* text : {"https://example.org/", "manual.html"}) {
    Opened().clear();
    debugLines.clear();
    EXPECT_EQ(Url_Open(text), 1) << text;
    // One recorded call shows that the opener was tried and failed, as opposed to the text being
    // refused beforehand.
    EXPECT_EQ(Opened().size(), 1u) << text;
    EXPECT_EQ(debugLines, "OpenURL: ShellExecute failed.") << text;
  }
  g_ConsoleTap = nullptr;
}

}  // namespace
