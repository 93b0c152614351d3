// Tests of the ini reader and writer.
#include "runner/core/Support/IniFile.h"
#include "platform/sys/LoadSave.h"
#include "runner/core/Code/Console.h"
#include "tests/platform/sys/TempDir.h"

#include <gtest/gtest.h>

TEST(IniFile, ParseCases) {
  struct Case { const char* text; const char* section; const char* key; const char* expect; };
  const Case cases[] = {
      {"[a]\nk = v  \n", "a", "k", "v"},
      {"[a]\nk = \"x # y\"\n", "a", "k", "x # y"},
      {"[a]\nk = x # y\n", "a", "k", "x"},
      {"[a]\nk = 'q' tail\n", "a", "k", "q"},
      {"[a]\r\nk=v\r\n", "a", "k", "v"},
      {"\xEF\xBB\xBF[a]\nk=v\n", "a", "k", "v"},
      {"[a]\n# c\nk=v\n", "a", "k", "v"},      // the comment does not eat the next line's first character
      {"[a]\n;c\r\nk=v\n", "a", "k", "v"},
      {"k0=v0\n[a]\nk=v\n", "a", "k", "v"},    // keys before the first section are passed over
      {"[a] k=v\n", "a", "k", "v"},            // text after ']' starts a key
      {"[a]\nk\n=v\n", "a", "k", "v"},         // the key runs to the '='
  };
  for (const auto& c : cases) {
    IniFile ini;
    ini.OpenFromString(c.text);
    EXPECT_EQ(ini.ReadString(c.section, c.key, "<none>"), c.expect) << c.text;
  }
}

TEST(IniFile, BadLinesLoseOnlyTheirEntries) {
  IniFile ini;
  ini.OpenFromString("[a]\nk1=\nk2=;c\nk3=ok\nnoequals\n[b]\nz=1\n[c\nq=2\n");
  EXPECT_EQ(ini.FindKey("a", "k1"), nullptr);
  EXPECT_EQ(ini.FindKey("a", "k2"), nullptr);
  EXPECT_EQ(ini.ReadString("a", "k3", ""), "ok");
  // "noequals" swallows text up to the next '=' (across the [b] line).
  EXPECT_EQ(ini.FindSection("b"), nullptr);
  EXPECT_EQ(ini.ReadString("a", "noequals\n[b]\nz", "<none>"), "1");
  IniFile unclosed;
  unclosed.OpenFromString("[a]\nk=1\n[c\nq=2\n");
  EXPECT_EQ(unclosed.ReadInt("a", "k", 0), 1);
  EXPECT_EQ(unclosed.FindKey("a", "q"), nullptr);  // '[' without ']' ends parsing
}

TEST(IniFile, DuplicatesAndNumbers) {
  IniFile ini;
  ini.OpenFromString("[a]\nk=1\nold=x\n[a]\nk= -42abc\n");
  EXPECT_EQ(ini.ReadInt("a", "k", 0), -42);
  EXPECT_EQ(ini.FindKey("a", "old"), nullptr);  // the later section hides the earlier one
  EXPECT_EQ(ini.ReadInt("a", "missing", 7), 7);
  EXPECT_EQ(ini.ReadInt("nosection", "k", 9), 9);
}

TEST(IniFile, WriteDeleteFlushRoundTrip) {
  IniFile ini;
  ini.OpenFromString("[s1]\na=1\nb=2\n[s2]\nc=3\n");
  EXPECT_TRUE(ini.WriteString("s1", "a", "one # not a comment"));
  EXPECT_TRUE(ini.WriteString("s3", "d", ""));
  EXPECT_TRUE(ini.DeleteKey("s1", "b"));
  EXPECT_FALSE(ini.DeleteKey("s1", "b"));
  EXPECT_TRUE(ini.DeleteSection("s2"));
  EXPECT_FALSE(ini.WriteString("", "k", "v"));
  std::string text = ini.Flush();
  EXPECT_EQ(text, "[s3]\r\nd=\"\"\r\n[s1]\r\na=\"one # not a comment\"\r\n");
  IniFile back;
  back.OpenFromString(text);
  EXPECT_EQ(back.ReadString("s1", "a", ""), "one # not a comment");
  EXPECT_EQ(back.ReadString("s3", "d", "<none>"), "");
  EXPECT_EQ(back.Flush(), "[s1]\r\na=\"one # not a comment\"\r\n[s3]\r\nd=\"\"\r\n");  // order reverses
}

TEST(IniFile, ValuesThatCannotBeReadBackAreRefused) {
  std::vector<std::string> errors;
  static std::vector<std::string>* sink;
  sink = &errors;
  g_ConsoleTap = [](ConsoleKind k, const std::string& t) {
    if (k == ConsoleKind::Error) sink->push_back(t);
  };
  IniFile ini;
  for (const char* v : {"say \"hi\"", "two\nlines", "cr\r"}) {
    EXPECT_FALSE(ini.WriteString("s", "k", v)) << v;
  }
  g_ConsoleTap = nullptr;
  EXPECT_EQ(errors.size(), 3u);
  EXPECT_EQ(ini.FindKey("s", "k"), nullptr);
  EXPECT_FALSE(ini.Changed());
}

// Section and key names are refused exactly when a flush and a new read would not give them back.
TEST(IniFile, NamesThatCannotBeReadBackAreRefused) {
  static int errorLines;
  errorLines = 0;
  g_ConsoleTap = [](ConsoleKind k, const std::string&) { errorLines += k == ConsoleKind::Error; };
  struct Case { std::string section, key; bool ok; };
  const Case cases[] = {
      {"a]b", "k", false}, {"]", "k", false},
      {"s", "x=y", false}, {"s", "#c", false}, {"s", ";c", false}, {"s", " sp", false}, {"s", "\tk", false},
      {"s", "[k", false},  {"s", "k ", false}, {"s", "k;", false}, {"s", "k#", false}, {"s", "k\n", false},
      {" sp", "k", true},  {"#c", "k", true},  {"a[b", "k", true}, {"s", "a#b", true}, {"s", "a b", true},
      {"s", "a[b]", true},
  };
  for (const Case& c : cases) {
    IniFile ini;
    errorLines = 0;
    EXPECT_EQ(ini.WriteString(c.section, c.key, "v"), c.ok) << c.section << "/" << c.key;
    EXPECT_EQ(errorLines, c.ok ? 0 : 1) << c.section << "/" << c.key;
    EXPECT_EQ(ini.Changed(), c.ok) << c.section << "/" << c.key;
  }
  // Every short name over the characters the format gives a meaning: accepted means read back.
  const std::string alphabet = std::string("a #;=[]\"\t\r\n", 11) + std::string(1, '\0');
  std::vector<std::string> names;
  for (char a : alphabet) {
    names.push_back(std::string(1, a));
    for (char b : alphabet) {
      names.push_back(std::string(1, a) + b);
      for (char c : alphabet) names.push_back(std::string(1, a) + b + c);
    }
  }
  int accepted = 0;
  for (const std::string& n : names) {
    for (bool asSection : {true, false}) {
      const std::string section = asSection ? n : "s", key = asSection ? "k" : n;
      IniFile ini;
      if (!ini.WriteString(section, key, "v")) continue;
      ++accepted;
      IniFile back;
      back.OpenFromString(ini.Flush());
      ASSERT_EQ(back.Sections().size(), 1u) << section << "/" << key;
      ASSERT_EQ(back.Sections()[0].keys.size(), 1u) << section << "/" << key;
      EXPECT_EQ(back.ReadString(section, key, "<lost>"), "v") << section << "/" << key;
    }
  }
  g_ConsoleTap = nullptr;
  EXPECT_GT(accepted, 1000);  // the refusals stay narrow
}

TEST(IniFile, FilesInTheSaveAreaAndBundle) {
  TempDir data, game;
  ScopedEnv xdg("XDG_DATA_HOME", data.path);
  ScopedCwd cwd(game.path);
  LoadSave_Reset();
  LoadSave_SetGamePath(game / "data.win");
  LoadSave_SetGameName("G");
  WriteText(game / "conf.ini", "[a]\nk=bundle\n");
  {
    IniFile ini("conf.ini", true);
    EXPECT_EQ(ini.ReadString("a", "k", ""), "bundle");
    ini.WriteString("a", "k", "saved");
    ini.Flush();
    EXPECT_FALSE(ini.Changed());
  }
  EXPECT_EQ(ReadText(data.path + "/G/conf.ini"), "[a]\r\nk=\"saved\"\r\n");
  EXPECT_EQ(ReadText(game / "conf.ini"), "[a]\nk=bundle\n");  // the bundle copy is never written
  IniFile again("conf.ini", true);  // the save area copy wins
  EXPECT_EQ(again.ReadString("a", "k", ""), "saved");
  IniFile byParse("conf.ini", false);  // the parse reads the file itself
  EXPECT_EQ(byParse.ReadString("a", "k", ""), "saved");
  IniFile missing("nothere.ini", true);
  EXPECT_TRUE(missing.Sections().empty());
  EXPECT_EQ(missing.ReadString("a", "k", "def"), "def");
  // SYSTEM_COMMAND flushes at once and stores nothing.
  IniFile cmd("cmd.ini", true);
  cmd.WriteString("x", "y", "z");
  EXPECT_TRUE(cmd.WriteString("SYSTEM_COMMAND", "INI_FILE_FLUSH", "NOW"));
  EXPECT_EQ(ReadText(data.path + "/G/cmd.ini"), "[x]\r\ny=\"z\"\r\n");
  EXPECT_TRUE(cmd.WriteString("SYSTEM_COMMAND", "other", "v"));
  EXPECT_EQ(cmd.FindSection("SYSTEM_COMMAND"), nullptr);
  EXPECT_TRUE(cmd.Changed());
  // An object from a string has no name: nothing is written.
  IniFile s;
  s.OpenFromString("[q]\nw=1\n");
  s.WriteString("q", "w", "2");
  EXPECT_EQ(s.Flush(), "[q]\r\nw=\"2\"\r\n");
  LoadSave_Reset();
}
