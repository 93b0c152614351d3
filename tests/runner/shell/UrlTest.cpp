// Tests of url_open's text handling; nothing here starts a program.
#include "ShellTestUtil.h"
#include "platform/sys/LoadSave.h"
#include "runner/core/Code/Console.h"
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
  static std::vector<std::string> lines;
  lines.clear();
  g_ConsoleTap = [](ConsoleKind k, const std::string& t) {
    if (k == ConsoleKind::Release) lines.push_back(t);
  };
  g_ErrorReport = ErrorReportState();
  g_ErrorReport.noDialog = true;
  ShellTempDir game;
  ScopedCwd cwd(game.path);
  LoadSave_Reset();
  LoadSave_SetGamePath(game / "data.win");
  EXPECT_EQ(Url_Open("missing.html"), 0);
  EXPECT_EQ(Url_Open("C:\\missing.html"), 0);
  EXPECT_EQ(Url_Open("FiLe:///etc/passwd"), 0);
  EXPECT_EQ(Url_Open("javascript:alert(1)"), 1);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_NE(lines[0].find("Protocol missing from URL. Should start with http, https, mailto etc or reference a saved "
                          "or included file."), std::string::npos);
  EXPECT_NE(lines[1].find("Protocol missing from URL."), std::string::npos);
  EXPECT_NE(lines[2].find("file URI protocol not support."), std::string::npos);
  EXPECT_NE(lines[3].find("Could not launch openUrl"), std::string::npos);
  g_ConsoleTap = nullptr;
  g_ErrorReport = ErrorReportState();
  LoadSave_Reset();
}
