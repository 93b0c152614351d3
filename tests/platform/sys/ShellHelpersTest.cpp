// Tests of the shell helpers: opening documents and addresses, and starting programs.
#include "platform/sys/FileHelpers.h"
#include "platform/sys/Files.h"
#include "platform/sys/Process.h"
#include "TempDir.h"

#include <gtest/gtest.h>

namespace {

// Runs a script through Process_Execute to see how one argument string is split, and replaces the
// URL opener with RecordOpen to see what ExecuteShell would open. g_Opened keeps the accepted
// arguments in order.
std::vector<std::string> g_Opened;
bool RecordOpen(const std::string& argument) {
  g_Opened.push_back(argument);
  return true;
}

}  // namespace

TEST(ShellHelpers, ProcessExecuteSplitsArgumentsWithoutAShell) {
  TempDir t;
  WriteText(t / "args.sh", "printf '%s|' \"$@\" > out.txt\n");
  // Quotes group and are removed, so "a b;c" stays one argument; elsewhere only spaces split,
  // which leaves d;rm and $(id) as plain text.
  EXPECT_TRUE(Process_Execute("/bin/sh", "args.sh \"a b;c\" d;rm $(id)", t.path, true, nullptr));
  EXPECT_EQ(ReadText(t / "out.txt"), "a b;c|d;rm|$(id)|");
  // Without a folder it starts in the current one.
  const std::string was = zb::sys::CurrentDirectory();
  ASSERT_TRUE(zb::sys::SetCurrentDirectory(t.path));
  EXPECT_TRUE(Process_Execute("/bin/sh", "args.sh here", "", true, nullptr));
  ASSERT_TRUE(zb::sys::SetCurrentDirectory(was));
  EXPECT_EQ(ReadText(t / "out.txt"), "here|");
  EXPECT_FALSE(Process_Execute("", "x", "", true, nullptr));
  EXPECT_FALSE(Process_Execute("/no/such/program", "", "", true, nullptr));
  // The program exists, so it is the 1025-character argument string that is refused.
  EXPECT_FALSE(Process_Execute("/bin/sh", std::string(1025, 'a'), "", true, nullptr));
}

TEST(ShellHelpers, ExecuteShellOpensAddressesAndExistingDocumentsOnly) {
  TempDir t;
  WriteText(t / "notes.txt", "x");
  zb::sys::g_UrlOpener = RecordOpen;
  g_Opened.clear();
  EXPECT_TRUE(ExecuteShell("https://example.org/a b", "", ""));
  EXPECT_TRUE(ExecuteShell("notes.txt", "", t.path));
  EXPECT_FALSE(ExecuteShell("file:///etc/passwd", "", ""));
  EXPECT_FALSE(ExecuteShell("/no/such/document.txt", "", ""));
  EXPECT_FALSE(ExecuteShell("", "", ""));
  // The opener is a global, so it is put back before the next test.
  zb::sys::g_UrlOpener = nullptr;
  // The document's name is joined to the folder given, while the address is passed on with its
  // space unchanged.
  EXPECT_EQ(g_Opened, (std::vector<std::string>{"https://example.org/a b", t / "notes.txt"}));
}
