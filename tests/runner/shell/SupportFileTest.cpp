// Tests of the shell helpers: documents and programs.
#include "runner/shell/SupportFile.h"
#include "ShellTestUtil.h"

#include <gtest/gtest.h>

TEST(SupportFile, ProcessExecuteSplitsArgumentsWithoutAShell) {
  ShellTempDir t;
  WriteText(t / "args.sh", "printf '%s|' \"$@\" > out.txt\n");
  // The script prints each argument followed by a bar. Quotes keep "a b;c" together, while the
  // semicolon and $(id) arrive as plain text. out.txt is read straight afterwards, so the call
  // must have waited for the script.
  EXPECT_TRUE(Process_Execute("/bin/sh", "args.sh \"a b;c\" d;rm $(id)", t.path, true));
  EXPECT_EQ(ReadText(t / "out.txt"), "a b;c|d;rm|$(id)|");
  EXPECT_FALSE(Process_Execute("", "x", "", true));
  EXPECT_FALSE(Process_Execute("/no/such/program", "", "", true));
}

TEST(SupportFile, ExecuteShellRefusesWhatItCannotOpen) {
  EXPECT_FALSE(ExecuteShell("file:///etc/passwd", "", ""));
  EXPECT_FALSE(ExecuteShell("/no/such/document.txt", "", ""));
}
