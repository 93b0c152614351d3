// Tests of the "Windows" options of options.ini and the command line's precedence.
#include "runner/shell/CommandLine.h"
#include "runner/shell/WindowsIni.h"

#include <gtest/gtest.h>

TEST(WindowsIni, OptionsAndTheCommandLine) {
  IniFile ini;
  ini.OpenFromString("[Windows]\nSleepMargin=-5\nVertexBufferMethod=2\nAlternateSyncMethod=1\n"
                     "CreateTexturesOnDemand=1\n");
  CommandLineSwitches sw;
  WindowsIniOptions o;
  Options_ReadWindowsIni(&ini, sw, o);
  EXPECT_EQ(o.sleepMargin, 0);
  EXPECT_FALSE(o.singleVertexBuffer);
  EXPECT_TRUE(o.noVertexBuffers);
  EXPECT_TRUE(o.alternateSync);
  EXPECT_TRUE(o.createTexturesOnDemand);

  IniFile other;
  other.OpenFromString("[Windows]\nSleepMargin=4\nVertexBufferMethod=3\n");
  WindowsIniOptions o2;
  sw.sleepMarginGiven = true;
  Options_ReadWindowsIni(&other, sw, o2);
  EXPECT_EQ(o2.sleepMargin, 10);  // given on the command line
  EXPECT_TRUE(o2.singleVertexBuffer);  // 3 changes nothing
  Options_ReadWindowsIni(nullptr, sw, o2);
}
