// The ini built-ins: the current ini, reads with defaults, writes, deletions and when files are written.
#include <memory>
#include <string>

#include "platform/sys/LoadSave.h"
#include "runner/function/Json/Function_Ini.h"
#include "tests/platform/sys/TempDir.h"
#include "tests/runner/function/DsFixture.h"

namespace {

using dstest::Num;

// Runs the ini built-ins against a temporary save area. Open gives a test an ini held as text,
// while ini_open works on files, which are checked on disk through Saved and SavedExists. The
// current ini is global, so TearDown shuts it down before the next test.
class IniTest : public dstest::DsTest {
 protected:
  static void SetUpTestSuite() {
    int32_t index = -1;
    // Asking whether a built-in is already registered also covers a registration made by another
    // suite in the same process.
    if (!Function_Find("ini_open", &index)) Function_Ini_Init();
  }
  void SetUp() override {
    DsTest::SetUp();
    // The variable is set before LoadSave is configured. Together with the game name it puts saved
    // files under Morvel inside the data directory, where Saved looks for them.
    xdg = std::make_unique<ScopedEnv>("XDG_DATA_HOME", data.path);
    LoadSave_Reset();
    LoadSave_SetGamePath(game / "data.win");
    LoadSave_SetGameName("Morvel");
  }
  void TearDown() override {
    // Shutting down writes a changed ini that is still open, so it must come while the save paths
    // still lead to the temporary directory.
    Function_Ini_Shutdown();
    LoadSave_Reset();
    DsTest::TearDown();
  }
  std::string Saved(const std::string& name) { return ReadText(data.path + "/Morvel/" + name); }
  bool SavedExists(const std::string& name) { return LoadSave_FileExists(data.path + "/Morvel/" + name); }
  void Open(const char* text) { Call("ini_open_from_string", {Str(text)}); }

  TempDir data, game;
  // Declared after the directories and therefore destroyed before them, so the variable's guard
  // goes while the directory it names still exists.
  std::unique_ptr<ScopedEnv> xdg;
};

TEST_F(IniTest, ReadsGiveTheValueOrTheDefault) {
  // The spaces around the equals sign and the trailing comment must not become part of the value:
  // lives reads as 3.
  Open("[Player]\nname=Mira\nlives = 3 # comment\n[Sound]\nvolume=0.5x\n");
  // Sections and keys are matched with their case. The default comes back when the section or the
  // key is missing, turned into text if it is a number: 0.25 gives "0.25".
  struct Case {
    const char* section;
    const char* key;
    RValue def;
    const char* text;
  } strings[] = {
      {"Player", "name", Str("x"), "Mira"},
      {"Player", "lives", Str("x"), "3"},
      {"Player", "Name", Str("none"), "none"},
      {"player", "name", Str("none"), "none"},
      {"Player", "missing", Num(5), "5"},
      {"Player", "missing", Num(0.25), "0.25"},
      {"Nowhere", "name", Str(""), ""},
  };
  for (const Case& c : strings)
    EXPECT_EQ(Text(Call("ini_read_string", {Str(c.section), Str(c.key), c.def})), c.text) << c.section << c.key;
  // The default replaces a missing key, not a bad number: the text Mira gives 0 and not 7, and
  // 0.5x gives the 0.5 it starts with.
  struct RealCase {
    const char* section;
    const char* key;
    double def;
    double value;
  } reals[] = {
      {"Player", "lives", 0, 3},
      {"Sound", "volume", 1, 0.5},
      {"Player", "name", 7, 0},
      {"Player", "missing", -2.5, -2.5},
  };
  for (const RealCase& c : reals)
    EXPECT_EQ(Real("ini_read_real", {Str(c.section), Str(c.key), Num(c.def)}), c.value) << c.key;
  EXPECT_EQ(Real("ini_key_exists", {Str("Player"), Str("lives")}), 1);
  EXPECT_EQ(Real("ini_key_exists", {Str("Player"), Str("LIVES")}), 0);
  EXPECT_EQ(Real("ini_section_exists", {Str("Sound")}), 1);
  EXPECT_EQ(Real("ini_section_exists", {Str("Video")}), 0);
  EXPECT_EQ(dstest::Errors(), "");
}

TEST_F(IniTest, WritesAndDeletionsShowInTheClosingText) {
  Open("[A]\nk=1\n[B]\nx=2\n");
  Call("ini_write_real", {Str("A"), Str("r"), Num(1)});
  // The two writers format a number differently. ini_write_real stores 1 with six decimals,
  // 1.000000, while a number given to ini_write_string becomes text with two, 2.50.
  Call("ini_write_string", {Str("C"), Str("s"), Num(2.5)});
  Call("ini_key_delete", {Str("A"), Str("k")});
  Call("ini_section_delete", {Str("B")});
  EXPECT_EQ(Real("ini_read_real", {Str("A"), Str("r"), Num(0)}), 1);
  EXPECT_EQ(Text(Call("ini_read_string", {Str("A"), Str("r"), Str("")})), "1.000000");
  // The new section C comes before the existing A, and B is gone. Values are written in quotes and
  // lines end in a carriage return and a line feed.
  EXPECT_EQ(Text(Call("ini_close", {})), "[C]\r\ns=\"2.50\"\r\n[A]\r\nr=\"1.000000\"\r\n");
  // The first close left no current ini, so a second one gives an empty text.
  EXPECT_EQ(Text(Call("ini_close", {})), "");
}

TEST_F(IniTest, AFileIsWrittenOnlyWhenClosedOrReplaced) {
  Call("ini_open", {Str("settings.ini")});
  Call("ini_write_string", {Str("Video"), Str("scale"), Str("2")});
  // The write has changed the ini in memory alone.
  EXPECT_FALSE(SavedExists("settings.ini"));
  // Opening another ini closes the current one first, and that is what writes settings.ini.
  Call("ini_open", {Str("other.ini")});
  EXPECT_EQ(Saved("settings.ini"), "[Video]\r\nscale=\"2\"\r\n");
  EXPECT_FALSE(SavedExists("other.ini"));  // opened, never changed
  Call("ini_close", {});
  EXPECT_FALSE(SavedExists("other.ini"));

  Call("ini_open", {Str("settings.ini")});
  // The value comes back without the quotes it has in the file, which shows that the written form
  // can be read again.
  EXPECT_EQ(Text(Call("ini_read_string", {Str("Video"), Str("scale"), Str("")})), "2");
  Call("ini_write_string", {Str("Video"), Str("scale"), Str("3")});
  // Shutting down has the same effect on a changed ini as closing it.
  Function_Ini_Shutdown();
  EXPECT_EQ(Saved("settings.ini"), "[Video]\r\nscale=\"3\"\r\n");
}

TEST_F(IniTest, TheFlushCommandWritesAtOnceAndStoresNothing) {
  Call("ini_open", {Str("flush.ini")});
  Call("ini_write_string", {Str("A"), Str("b"), Str("c")});
  Call("ini_write_string", {Str("SYSTEM_COMMAND"), Str("INI_FILE_FLUSH"), Str("NOW")});
  // The ini is still open here and has not been replaced, so the file can only come from the flush
  // command.
  EXPECT_EQ(Saved("flush.ini"), "[A]\r\nb=\"c\"\r\n");
  EXPECT_EQ(Real("ini_section_exists", {Str("SYSTEM_COMMAND")}), 0);
}

TEST_F(IniTest, AnIniFromTextWritesNoFile) {
  Open("");
  Call("ini_write_string", {Str("A"), Str("b"), Str("c")});
  EXPECT_EQ(Text(Call("ini_close", {})), "[A]\r\nb=\"c\"\r\n");
  // From data/Morvel this path would lead to data/escape.ini, the place checked below.
  Call("ini_open", {Str("../escape.ini")});
  Call("ini_write_string", {Str("A"), Str("b"), Str("c")});
  Call("ini_close", {});
  EXPECT_FALSE(LoadSave_FileExists(data.path + "/escape.ini"));
}

TEST_F(IniTest, EveryCallWithoutAnIniReportsIt) {
  // The calls that write give the same message as those that read; the two deletions have a
  // message of their own.
  struct Case {
    const char* name;
    std::vector<RValue> args;
    const char* error;
  } cases[] = {
      {"ini_read_string", {Str("a"), Str("b"), Str("c")}, "Trying to read from undefined INI file"},
      {"ini_read_real", {Str("a"), Str("b"), Num(4)}, "Trying to read from undefined INI file"},
      {"ini_write_string", {Str("a"), Str("b"), Str("c")}, "Trying to read from undefined INI file"},
      {"ini_write_real", {Str("a"), Str("b"), Num(1)}, "Trying to read from undefined INI file"},
      {"ini_key_exists", {Str("a"), Str("b")}, "Trying to read from undefined INI file"},
      {"ini_section_exists", {Str("a")}, "Trying to read from undefined INI file"},
      {"ini_key_delete", {Str("a"), Str("b")}, "Trying to change undefined INI file"},
      {"ini_section_delete", {Str("a")}, "Trying to change undefined INI file"},
  };
  for (Case& c : cases) {
    // The messages are emptied so that a row is compared with its own message alone.
    dstest::Errors().clear();
    RValue r = Call(c.name, c.args);
    EXPECT_EQ(dstest::Errors(), c.error) << c.name;
    // Reading a number still gives the caller's default, here 4, after reporting the error.
    if (std::string(c.name) == "ini_read_real") {
      EXPECT_EQ(r.real, 4);
    }
  }
}

}  // namespace
