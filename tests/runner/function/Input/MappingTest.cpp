// Controller mappings: parsing lines and texts, the built-in text, files, lookup order and the listing.
#include <cstring>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "platform/sys/LoadSave.h"
#include "runner/function/Input/Gamepad_Mapping.h"
#include "tests/runner/function/Input/PadFixture.h"

using namespace padtest;

namespace {

// Parses mappings into the global mapping list and checks it through the lookup, the head of the
// list and the listing. The list outlives a test, so it is cleared on both sides of one.
class MappingTest : public PadFixture {
 protected:
  void SetUp() override {
    // The base goes first because it installs the capturing consoles, in which the tests look for
    // the parser's messages.
    PadFixture::SetUp();
    GamepadMapping_Clear();
  }
  void TearDown() override {
    GamepadMapping_Clear();
    PadFixture::TearDown();
  }
  // The length is passed on its own, so the parser is told where the text ends and need not look
  // for a terminator.
  static int32_t AddText(const std::string& text) { return GamepadMapping_AddFromText(text.data(), text.size()); }
};

// The same sixteen bytes as the hexadecimal text 8f0e1200000000000000504944564944 in the mappings
// below, two digits to a byte; the letters PIDVID are its last six bytes, 504944564944.
const uint8_t kAcmeGuid[16] = {0x8f, 0x0e, 0x12, 0x00, 0, 0, 0, 0, 0, 0, 'P', 'I', 'D', 'V', 'I', 'D'};

TEST_F(MappingTest, OneLineBecomesAMappingWithItsElements) {
  struct Case {
    const char* line;
    bool accepted;
    const char* listed;  // the listing of the mapping
  };
  // A line needs two commas to be accepted. Elements are listed in a fixed order, not in that of
  // the line, and platform names in a fixed spelling. An unknown key, an empty value or an unknown
  // kind such as q7 drops that element alone, but an element without a colon ends the line: b:b2
  // after nocolon is lost. A missing index counts as 0, and trailing characters are ignored, as in
  // b9x.
  const Case cases[] = {
      {"guid-only,no second comma", false, nullptr},
      {"g,n,", true, "g,n,platform:Windows,\n"},
      {"g,n,platform:Linux,a:b0,leftx:a1,dpup:h0.1,back:b8", true,
       "g,n,platform:linux,a:b0,dpup:h0.1,leftx:a1,back:b8,\n"},
      {"g,n,PLATFORM:mac os x,B:b-3,wheel:b4,y:,x:q7,righty:a", true, "g,n,platform:Mac OS X,b:b-3,righty:a0,\n"},
      {"g,n,platform:Amiga,a:b1,nocolon,b:b2", true, "g,n,platform:Windows,a:b1,\n"},
      {"g,n,dpleft:h12.8,start:b9x", true, "g,n,platform:Windows,start:b9,dpleft:h12.0,\n"},
      {",,a:b1", true, ",,platform:Windows,a:b1,\n"},
  };
  for (const Case& c : cases) {
    // The listing covers the whole list, so mappings of earlier rows would show up in the expected
    // text.
    GamepadMapping_Clear();
    CGamepadMapping* m = GamepadMapping_AddFromString(c.line);
    EXPECT_EQ(m != nullptr, c.accepted) << c.line;
    if (c.listed) { EXPECT_EQ(GamepadMapping_List(), c.listed) << c.line; }
  }
  EXPECT_TRUE(g_ReleaseLog.Has("Unable to parse gamepad mapping value - q7"));
}

TEST_F(MappingTest, PlatformAndGuidDecideTheLookup) {
  CGamepadMapping* noPlatform = GamepadMapping_AddFromString("8f0e1200000000000000504944564944,NoPlatform,a:b0");
  // A mapping that names no platform gets -1. The lookup passes it over, although the listing
  // shows it as Windows.
  EXPECT_EQ(noPlatform->platform, -1);
  EXPECT_EQ(GamepadMapping_Find(kAcmeGuid), nullptr);
  GamepadMapping_AddFromString("8F0E1200000000000000504944564944,Linux,platform:Linux,a:b0");
  EXPECT_EQ(GamepadMapping_Find(kAcmeGuid), nullptr);
  GamepadMapping_AddFromString("8f0e1200000000000000504944564944,Earlier,platform:Windows,a:b0");
  // The new line beats the earlier one with the same guid, and the upper-case digits do not stop
  // it from matching.
  GamepadMapping_AddFromString("8F0E1200000000000000504944564944,Later,platform:windows,a:b1");
  CGamepadMapping* found = GamepadMapping_Find(kAcmeGuid);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->name, "Later");
  EXPECT_EQ(found->elements[0].index, 1);
  std::string list = GamepadMapping_List();
  EXPECT_EQ(list.substr(0, list.find('\n')), "8F0E1200000000000000504944564944,Later,platform:Windows,a:b1,");
  // The listing leaves out no mapping for its platform: the one with platform -1 is still there,
  // after the newer ones.
  EXPECT_NE(list.find(",NoPlatform,platform:Windows,a:b0,"), std::string::npos);
}

TEST_F(MappingTest, ATextAddsItsLinesSkippingCommentsUpToItsLength) {
  const std::string text = "# heading\r\nA,One,platform:Windows,a:b0\r\n\r\nbad line\nB,Two,x:b2\nC,Three,y:b3";
  // Of the lines, A, B and C are mappings. The heading and the empty line are skipped, and the bad
  // line is logged without stopping those after it. Both kinds of line break are accepted.
  EXPECT_EQ(AddText(text), 3);
  EXPECT_TRUE(g_ReleaseLog.Has("Unable to parse mapping string - bad line"));
  // The last line ends at the length even without a line break and without a terminator after it.
  const char cut[] = "D,Four,a:b1\nE,Five,a:b2XXXXXXXX";
  EXPECT_EQ(GamepadMapping_AddFromText(cut, std::strlen("D,Four,a:b1\nE,Five,a:b2")), 2);
  // New mappings go to the head of the list, so the head is the last line that was read. Index 2
  // shows that the X characters past the length were not read.
  EXPECT_EQ(GamepadMapping_Head()->name, "Five");
  EXPECT_EQ(GamepadMapping_Head()->elements[0].index, 2);
  // A null text counts as empty even when a length comes with it.
  EXPECT_EQ(GamepadMapping_AddFromText(nullptr, 10), 0);
}

TEST_F(MappingTest, TheBuiltInTextNamesItsControllersForWindows) {
  std::string text = GamepadMapping_BuiltInText();
  std::vector<std::string> lines;
  // The loop relies on a line break after the last line too, because pos moves to one past the
  // break it finds.
  for (size_t pos = 0; pos < text.size();) {
    size_t end = text.find('\n', pos);
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  // One heading and 46 mappings, the same 46 that adding the text must report further down.
  ASSERT_EQ(lines.size(), 47u);
  EXPECT_EQ(lines[0], "# Windows - DINPUT");
  for (size_t i = 1; i < lines.size(); ++i) {
    EXPECT_NE(lines[i].find("platform:Windows,"), std::string::npos) << lines[i];
    // The guids differ in their first eight digits; the other 24 are the same in each mapping:
    // zeros, then PIDVID in hexadecimal.
    EXPECT_EQ(lines[i].substr(8, 24), "000000000000504944564944") << lines[i];
  }
  EXPECT_EQ(lines[1].substr(0, 38), "8f0e1200000000000000504944564944,Acme,");
  EXPECT_EQ(lines[4].substr(0, 65), "6d0416c2000000000000504944564944,Generic DirectInput Controller,a");
  EXPECT_NE(lines[46].find(",NGS Phantom,"), std::string::npos);
  EXPECT_EQ(AddText(text), 46);
  // An empty log means that the parser complained about no line and no value of the built-in text.
  EXPECT_TRUE(g_ReleaseLog.lines.empty());
  EXPECT_EQ(GamepadMapping_Find(kAcmeGuid)->name, "Acme");
}

TEST_F(MappingTest, StartUpAddsTheBuiltInsTheFileAndTheEnvironmentInThatOrder) {
  namespace fs = std::filesystem;
  // The process id keeps test processes running at the same time out of each other's directory.
  fs::path dir = fs::temp_directory_path() / ("zb_mapping_" + std::to_string(::getpid()));
  fs::create_directories(dir / "save");
  LoadSave_Reset();
  LoadSave_SetSavePrefix((dir / "save").string() + "/");
  LoadSave_SetGamePath((dir / "game.win").string());
  // The guid is one the built-in text also has, so the lookup shows which of the two was added
  // later. The temporary stream closes at the end of the statement, so the file is complete before
  // Gamepad_Start.
  std::ofstream(dir / "gamecontrollerdb.txt") << "8f0e1200000000000000504944564944,Bundled,platform:Windows,a:b5\n";
  // The 1 replaces a value the variable may already have on the machine running the test.
  setenv("SDL_GAMECONTROLLERCONFIG", "envguid,From the environment,a:b0", 1);
  Gamepad_Start();
  unsetenv("SDL_GAMECONTROLLERCONFIG");
  EXPECT_EQ(GamepadMapping_Head()->name, "From the environment");
  // Bundled hides the built-in Acme, so the file came after the built-ins; the environment's
  // mapping is at the head, so it came last.
  EXPECT_EQ(GamepadMapping_Find(kAcmeGuid)->name, "Bundled");
  std::string list = Text("gamepad_get_hardware_mappings", {});
  // Searching backwards from position 0 can match at the start alone, which makes this a prefix
  // test.
  EXPECT_EQ(list.rfind("envguid,From the environment,platform:Windows,a:b0,\n", 0), 0u);

  // The save area wins over the bundle.
  std::ofstream(dir / "save" / "more.txt") << "a,Saved,platform:Windows\nb,Saved too,platform:Windows\n";
  std::ofstream(dir / "more.txt") << "c,Bundled,platform:Windows\n";
  BuiltinCalls c;
  // The saved file has two mappings and the bundled one has one, so the count tells which was
  // read.
  EXPECT_EQ(c.Real("gamepad_add_hardware_mapping_from_file", {c.Str("more.txt")}), 2);
  EXPECT_EQ(c.Real("gamepad_add_hardware_mapping_from_file", {c.Str("missing.txt")}), 0);
  c.Call("gamepad_add_hardware_mapping_from_string", {c.Str("one comma,only")});
  EXPECT_TRUE(g_ReleaseLog.Has("Unable to parse mapping string - one comma,only"));
  LoadSave_Reset();
  fs::remove_all(dir);
}

}  // namespace
