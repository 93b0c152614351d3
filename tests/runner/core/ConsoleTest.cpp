// The runner's consoles: one set of console objects, their copies in files, replacing a console.
#include "runner/core/Code/Console.h"
#include "platform/sys/Files.h"
#include "tests/platform/sys/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {
std::vector<std::pair<ConsoleKind, std::string>> g_lines;

struct ConsoleFixture : ::testing::Test {
  void SetUp() override {
    g_lines.clear();
    g_ConsoleTap = [](ConsoleKind k, const std::string& t) { g_lines.emplace_back(k, t); };
  }
  void TearDown() override {
    g_ConsoleTap = nullptr;
    Console_Configure("", "", false);
  }
};

std::string Read(const std::string& path) {
  std::vector<uint8_t> d;
  zb::sys::ReadWholeFile(path, d);
  return std::string(d.begin(), d.end());
}
}  // namespace

TEST_F(ConsoleFixture, FunctionsAndObjectsWriteTheSameConsoles) {
  DebugConsole("d%d\n", 1);
  g_DebugConsole->Output("d%s\n", "2");
  ErrorConsole("e\n");
  g_ReleaseConsole->Output("r%c\n", 'x');
  const std::vector<std::pair<ConsoleKind, std::string>> expect = {
      {ConsoleKind::Debug, "d1\n"}, {ConsoleKind::Debug, "d2\n"}, {ConsoleKind::Error, "e\n"},
      {ConsoleKind::Release, "rx\n"}};
  EXPECT_EQ(g_lines, expect);
}

TEST_F(ConsoleFixture, AReplacedConsoleTakesTheLines) {
  DummyConsole quiet;
  tagIConsole* saved = g_ErrorConsole;
  g_ErrorConsole = &quiet;
  ErrorConsole("lost\n");
  g_ErrorConsole = saved;
  EXPECT_TRUE(g_lines.empty());
  ErrorConsole("kept\n");
  EXPECT_EQ(g_lines.size(), 1u);
}

TEST_F(ConsoleFixture, OutputFilesTakeTheirConsolesLines) {
  TempDir t;
  Console_Configure(t / "out.txt", t / "debug.txt", true);
  ReleaseConsole("release\n");
  ErrorConsole("error\n");
  DebugConsole("debug\n");
  ReleaseConsole("%s", "");  // an empty text still reaches the tap
  EXPECT_EQ(Read(t / "out.txt"), "release\n");
  // The debug console's own lines reach the debug-output file as well, headless too.
  EXPECT_EQ(Read(t / "debug.txt"), "error\ndebug\n");
  EXPECT_EQ(g_lines.size(), 4u);
}
