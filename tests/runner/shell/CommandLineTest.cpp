// Tests of command-line words and options.
#include "runner/shell/CommandLine.h"

#include <gtest/gtest.h>

// Checks how Parse splits a text into words and turns them into a game path and switches. The
// words land in parameters, quotes removed, and the options among them set fields of sw. Words
// take effect from left to right, so some results depend on the order of options or on what an
// earlier Parse left in the same object. JoinArguments goes the other way: it builds from an
// argument array a text that Parse splits into the same words.
TEST(CommandLine, WordsQuotesAndParameterList) {
  CommandLine cl;
  cl.Parse("/opt/game/runner -game \"/home/a b/data.win\" -noerrors");
  ASSERT_EQ(cl.parameters.size(), 4u);
  EXPECT_EQ(cl.parameters[0], "/opt/game/runner");
  EXPECT_EQ(cl.parameters[2], "/home/a b/data.win");
  EXPECT_EQ(cl.gamePath, "/home/a b/data.win");
  EXPECT_TRUE(cl.gamePathSet);
  EXPECT_TRUE(cl.sw.showErrorsCleared);

  // The second Parse replaces the four words of the first. An empty pair of quotes still counts as
  // a word, and quotes inside a word only protect the blank: x"y z"w becomes xy zw.
  cl.Parse("prog \"\" x\"y z\"w");
  ASSERT_EQ(cl.parameters.size(), 3u);
  EXPECT_EQ(cl.parameters[1], "");
  EXPECT_EQ(cl.parameters[2], "xy zw");
}

TEST(CommandLine, OptionTable) {
  struct Case {
    const char* text;
    bool (*check)(const CommandLine&);
  };
  // Some rows pin down odd input. -sleepmargin reads leading digits, so 7ms gives 7 and a missing
  // number gives 0. Both zbplayer forms yield abc, without the slashes. -Debug with a capital sets
  // no flag but stays in the word list, and -game without a path still sets gamePathSet.
  const Case cases[] = {
      {"p -trace", [](const CommandLine& c) { return c.sw.trace; }},
      {"p -vmtrace", [](const CommandLine& c) { return c.sw.vmTrace; }},
      {"p -listcode", [](const CommandLine& c) { return c.sw.listCode; }},
      {"p -ext", [](const CommandLine& c) { return c.sw.extCallsOff; }},
      {"p -oldexec", [](const CommandLine& c) { return !c.sw.codeExecution; }},
      {"p -noaudio", [](const CommandLine& c) { return c.sw.noAudio; }},
      {"p -inawindow", [](const CommandLine& c) { return c.sw.inAWindow; }},
      {"p -exit back.win", [](const CommandLine& c) { return c.sw.exitGame == "back.win"; }},
      {"p -dir d", [](const CommandLine& c) { return c.sw.dir == "d"; }},
      {"p -steam", [](const CommandLine& c) { return c.sw.steam; }},
      {"p -software -intel -vanillaGFX", [](const CommandLine& c) { return c.sw.software && c.sw.intel && c.sw.vanillaGfx; }},
      {"p -audiodebug", [](const CommandLine& c) { return c.sw.debugFlags == 16; }},
      {"p -networkdebug", [](const CommandLine& c) { return c.sw.networkDebug; }},
      {"p -output o.txt -debugoutput d.txt",
       [](const CommandLine& c) { return c.sw.outputFile == "o.txt" && c.sw.debugOutputFile == "d.txt"; }},
      {"p -headless", [](const CommandLine& c) { return c.sw.headless; }},
      {"p -profiledump prof.txt 25",
       [](const CommandLine& c) { return c.sw.profileDumpFile == "prof.txt" && c.sw.profileDumpCount == 25; }},
      {"p zbplayer://abc/", [](const CommandLine& c) { return c.sw.launchArgs == "abc"; }},
      {"p zbplayer:abc", [](const CommandLine& c) { return c.sw.launchArgs == "abc"; }},
      {"p -sleepmargin 3", [](const CommandLine& c) { return c.sw.sleepMargin == 3 && c.sw.sleepMarginGiven; }},
      {"p -sleepmargin 7ms", [](const CommandLine& c) { return c.sw.sleepMargin == 7; }},
      {"p -sleepmargin", [](const CommandLine& c) { return c.sw.sleepMargin == 0; }},
      {"p -multivb", [](const CommandLine& c) { return c.sw.vertexBufferMethod == 1 && c.sw.vertexBufferMethodGiven; }},
      {"p -novb", [](const CommandLine& c) { return c.sw.noVertexBuffers && c.sw.vertexBufferMethodGiven; }},
      {"p -compresstextures", [](const CommandLine& c) { return c.sw.compressTextures; }},
      {"p -manualvsync", [](const CommandLine& c) { return c.sw.manualVSync && c.sw.manualVSyncGiven; }},
      {"p -nodirectinput", [](const CommandLine& c) { return c.sw.noDirectInput; }},
      {"p -Debug", [](const CommandLine& c) { return c.sw.debugFlags == 0 && c.parameters.size() == 2; }},
      {"p -game", [](const CommandLine& c) { return c.gamePathSet && c.gamePath.empty(); }},
      {"p -testframes 120 -testnowait -testseed 42 -testshot s.png",
       [](const CommandLine& c) {
         return c.sw.testFrames == 120 && c.sw.testNoWait && c.sw.testSeedGiven && c.sw.testSeed == 42 &&
                c.sw.testShot == "s.png";
       }},
  };
  for (const auto& c : cases) {
    // A new object for each row keeps the switches of one row out of the next.
    CommandLine cl;
    cl.Parse(c.text);
    EXPECT_TRUE(c.check(cl)) << c.text;
  }
}

TEST(CommandLine, DebugOnlyBeforeAGamePath) {
  CommandLine a;
  a.Parse("p -debug -game g.win");
  EXPECT_EQ(a.sw.debugFlags, 2);
  CommandLine b;
  b.Parse("p -game g.win -debug");
  EXPECT_EQ(b.sw.debugFlags, 0);
  CommandLine c;  // data.win beside the program counts as a chosen path
  // Parse does not clear gamePathSet before it reads the words, so a value set by the caller
  // blocks -debug just as an earlier -game does.
  c.gamePathSet = true;
  c.Parse("p -debug");
  EXPECT_EQ(c.sw.debugFlags, 0);
}

TEST(CommandLine, RecordAndPlaybackShareOneFile) {
  CommandLine a;
  a.Parse("p -record a.bin -playback b.bin");
  EXPECT_TRUE(a.sw.recordInput);
  EXPECT_TRUE(a.sw.playbackInput);
  // Both options write inputFile, so the later one decides the name, while the two flags are set
  // independently.
  EXPECT_EQ(a.sw.inputFile, "b.bin");
  CommandLine b;
  b.Parse("p -playback b.bin -record a.bin");
  EXPECT_EQ(b.sw.inputFile, "a.bin");
  EXPECT_TRUE(b.sw.playbackInput);
}

TEST(CommandLine, ResetSwitchesAndKeptSwitches) {
  CommandLine cl;
  cl.Parse("p -noaudio -record r.bin -trace -audiodebug");
  // A parse without options clears noAudio, recordInput and the value 16 that -audiodebug put in
  // debugFlags.
  cl.Parse("p");
  EXPECT_FALSE(cl.sw.noAudio);
  EXPECT_FALSE(cl.sw.recordInput);
  EXPECT_EQ(cl.sw.debugFlags, 0);
  EXPECT_TRUE(cl.sw.trace);  // not reset by a new parse
  EXPECT_EQ(cl.parameters.size(), 1u);
  cl.Parse("", false);  // no text: switches reset, parameter list kept
  EXPECT_EQ(cl.parameters.size(), 1u);
}

TEST(CommandLine, LimitsOfWordsAndParameters) {
  CommandLine cl;
  std::string text = "p";
  // The text offers 152 words: p, w0 to w149 and one of 5000 characters. Those past kMaxParameters
  // are dropped.
  for (int i = 0; i < 150; ++i) text += " w" + std::to_string(i);
  text += " " + std::string(5000, 'x');
  cl.Parse(text);
  EXPECT_EQ(cl.parameters.size(), size_t(CommandLine::kMaxParameters));
  CommandLine big;
  // -game is the first word here and still works as an option. Its path is cut to one character
  // less than kWordBuffer.
  big.Parse("-game " + std::string(5000, 'y'));
  EXPECT_EQ(big.gamePath.size(), CommandLine::kWordBuffer - 1);
}

TEST(CommandLine, JoinArgumentsQuotesBlanks) {
  const char* argv[] = {"/bin/prog", "-game", "/a b/c.win", ""};
  std::string text = JoinArguments(4, const_cast<char**>(argv));
  // Only the argument with a blank and the empty one get quotes. Without them the empty one would
  // vanish and the path would split in two.
  EXPECT_EQ(text, "/bin/prog -game \"/a b/c.win\" \"\"");
  CommandLine cl;
  cl.Parse(text);
  EXPECT_EQ(cl.gamePath, "/a b/c.win");
  EXPECT_EQ(cl.parameters.size(), 4u);
}
