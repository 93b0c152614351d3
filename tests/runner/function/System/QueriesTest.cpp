// System, device and locale queries: the GUI size and pointer mapping, application-surface switches,
// hashes and Base64, language and region from the locale, the information map and the player functions.
#include "platform/sys/MachineId.h"
#include "runner/function/System/System_Internal.h"
#include "runner/graphics/Graphics_Frame.h"
#include "tests/runner/function/System/SystemFixture.h"

namespace {

using namespace systest;

// The GUI state and application surface are globals that these tests change, so they are copied
// before each test and put back after it.
class QueriesTest : public SystemTest {
 protected:
  void SetUp() override {
    SystemTest::SetUp();
    savedGui = g_Gui;
    savedSurface = g_AppSurface;
    // A fresh state has no GUI size set, so sizes come from the window of 800 by 600 defined
    // below.
    g_Gui = GRGuiState{};
    g_GRServices.window.clientWidth = [] { return 800; };
    g_GRServices.window.clientHeight = [] { return 600; };
    // Coordinates 2 and 3 give 21 and 7 and others give 0, so asking for the wrong one shows. Both
    // are odd, so halving them leaves a fraction to round.
    g_FunctionServices.deviceMouse = [](int32_t, int32_t which) { return which == 2 ? 21 : which == 3 ? 7 : 0; };
  }
  void TearDown() override {
    g_Gui = savedGui;
    g_AppSurface = savedSurface;
    SystemTest::TearDown();
  }
  GRGuiState savedGui;
  GRApplicationSurface savedSurface;
};

TEST_F(QueriesTest, GuiSizeFollowsTheWindowUntilSet) {
  EXPECT_DOUBLE_EQ(Real("display_get_gui_width", {}), 800);
  EXPECT_DOUBLE_EQ(Real("display_set_gui_size", {Num(640), Num(480)}), 0);
  EXPECT_DOUBLE_EQ(Real("display_get_gui_width", {}), 640);
  EXPECT_DOUBLE_EQ(Real("display_get_gui_height", {}), 480);
  EXPECT_FALSE(g_Gui.maximise);
  // Maximising drops the size of 640 by 480, so both getters follow the window again.
  Call("display_set_gui_maximise", {});
  EXPECT_TRUE(g_Gui.maximise);
  EXPECT_DOUBLE_EQ(Real("display_get_gui_width", {}), 800);
  EXPECT_DOUBLE_EQ(Real("display_get_gui_height", {}), 600);
}

TEST_F(QueriesTest, GuiMaximiseTakesTheArgumentsGiven) {
  struct Case {
    std::vector<RValue> args;
    float xs, ys;
    double xo, yo;
  } cases[] = {
      {{}, 1, 1, 2147483648.0, 2147483648.0},
      {{Num(2), Num(3)}, 2, 3, 2147483648.0, 2147483648.0},
      {{Num(2), Num(3), Num(10), Num(20)}, 2, 3, 10, 20},
  };
  // Arguments count in pairs: none leaves both scales at 1, two set the scales, and four set the
  // offsets too. An offset not given reads as 2147483648.
  for (auto& c : cases) {
    // A size is set first in each case, so the width of -1 checked at the end shows that
    // maximising removed it.
    Call("display_set_gui_size", {Num(10), Num(10)});
    Call("display_set_gui_maximize", c.args);
    EXPECT_FLOAT_EQ(g_Gui.xscale, c.xs) << c.args.size();
    EXPECT_FLOAT_EQ(g_Gui.yscale, c.ys) << c.args.size();
    EXPECT_DOUBLE_EQ(g_Gui.xoffset, c.xo) << c.args.size();
    EXPECT_DOUBLE_EQ(g_Gui.yoffset, c.yo) << c.args.size();
    EXPECT_EQ(g_Gui.width, -1);
  }
}

TEST_F(QueriesTest, PointerToGuiGoesThroughTheTransformAndRoundsDown) {
  // Elements 0 and 5 scale x and y: 21 becomes 10.5 and 7 becomes 3.5, which round down to 10 and
  // 3.
  g_Gui.inverse[0] = 0.5f;
  g_Gui.inverse[5] = 0.5f;
  EXPECT_DOUBLE_EQ(Real("device_mouse_x_to_gui", {Num(0)}), 10);
  EXPECT_DOUBLE_EQ(Real("device_mouse_y_to_gui", {Num(0)}), 3);
  // Element 12 shifts x, giving 10.5 - 20 = -9.5. Rounding down makes that -10, where cutting off
  // the fraction would give -9.
  g_Gui.inverse[12] = -20;
  EXPECT_DOUBLE_EQ(Real("device_mouse_x_to_gui", {Num(0)}), -10);
  // A device outside the range gives undefined here, not 0 as device_mouse_raw_x does.
  EXPECT_EQ(Call("device_mouse_x_to_gui", {Num(10)}).Kind(), VALUE_UNDEFINED);
}

TEST_F(QueriesTest, ApplicationSurfaceSwitches) {
  Call("application_surface_draw_enable", {Num(0)});
  EXPECT_FALSE(g_AppSurface.drawAutomatically);
  Call("application_surface_draw_enable", {Num(1)});
  EXPECT_TRUE(g_AppSurface.drawAutomatically);
  // 0.4 switches off and 0.6 on, so a number is not taken as true merely for being nonzero.
  Call("application_surface_enable", {Num(0.4)});
  EXPECT_DOUBLE_EQ(Real("application_surface_is_enabled", {}), 0);
  Call("application_surface_enable", {Num(0.6)});
  EXPECT_DOUBLE_EQ(Real("application_surface_is_enabled", {}), 1);
}

TEST_F(QueriesTest, ApplicationPositionIsTheDisplayRectangle) {
  g_GRServices.window.displayRect = [](int& l, int& t, int& r, int& b) { l = 0, t = 0, r = 800, b = 600; };
  RValue a = Call("application_get_position", {});
  ASSERT_EQ(a.Kind(), VALUE_ARRAY);
  // The array holds the edges as left, top, right and bottom, in the order the service fills them.
  const double want[] = {0, 0, 800, 600};
  for (int32_t i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(RValue_ArrayElementPtr(&a, i)->real, want[i]) << i;
}

TEST_F(QueriesTest, HashesAndBase64) {
  struct Case {
    const char* fn;
    const char* in;
    const char* out;
  } cases[] = {
      {"md5_string_utf8", "", "d41d8cd98f00b204e9800998ecf8427e"},
      {"sha1_string_utf8", "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"md5_string_utf8", "abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"sha1_string_utf8", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"md5_string_unicode", "a", "4144e195f46de78a3623da7364d04f11"},
      {"sha1_string_unicode", "\xC3\xA9", "29cb44b6fba6968e58a7088a126fedc445f76645"},
      {"base64_encode", "hello", "aGVsbG8="},
      {"base64_decode", "aGk=aGk=", "hi"},
      {"base64_decode", "YQBi", "a"},
      {"md5_file", "no such file", ""},
      {"sha1_file", "no such file", ""},
  };
  // The unicode hashes work on wide characters, not on the UTF-8 bytes, so "\xC3\xA9" counts as
  // one character. Decoding stops at the first padding, so "aGk=aGk=" gives one "hi". "YQBi" holds
  // the bytes 61 00 62, and the resulting text ends at the zero byte.
  for (auto& c : cases) EXPECT_EQ(TextOf(c.fn, {Str(c.in)}), c.out) << c.fn << " " << c.in;
}

// Base64 takes four bytes for each three: a text whose encoding would pass the longest text is reported
// before it is built. The bound is lowered to 8 bytes for the calls.
TEST_F(QueriesTest, Base64PastTheLongestTextIsReported) {
  RValue six = Str("abcdef"), seven = Str("abcdefg");  // 8 and 12 bytes encoded
  Errors().clear();
  g_RefStringMaxLength = 8;
  // Both results are copied out and the bound restored before anything is checked, so a failing
  // check cannot leave later tests with the 8-byte limit.
  std::string fits = TextOf("base64_encode", {six});
  std::string past = TextOf("base64_encode", {seven});
  g_RefStringMaxLength = REFSTRING_MAX_LENGTH;
  EXPECT_EQ(fits, "YWJjZGVm");
  EXPECT_EQ(past, "");
  // The one message belongs to the seven-byte text: its last byte needs a third group of four,
  // making 12. Eight bytes exactly still fit.
  EXPECT_EQ(Errors(), "base64_encode: the result would be 12 bytes, longer than the longest text (8 bytes)");
}

TEST_F(QueriesTest, LanguageAndRegionFromTheLocaleName) {
  struct Case {
    const char* locale;
    const char* language;
    const char* region;
  } cases[] = {
      {"en_GB.UTF-8", "en", "GB"}, {"de_AT", "de", "AT"},     {"km_KH.UTF-8", "kh", "KH"},
      {"nb_NO.UTF-8", "no", "NO"}, {"hsb_DE", "dsb", "DE"},   {"fil_PH", "fil", "PH"},
      {"C", "--", ""},             {"", "--", ""},            {"xx_YY", "--", "YY"},
      {"sr_RS@latin", "--", "RS"}, {"pt_BR.utf8", "pt", "BR"},
  };
  // Some codes are translated, such as km to kh, nb to no and hsb to dsb. Language and region are
  // judged apart, so "xx_YY" has an unknown language but keeps its region. The region ends at a
  // dot or an at sign, and without an underscore it is empty.
  for (auto& c : cases) {
    EXPECT_EQ(OS_GetLanguage(c.locale), c.language) << c.locale;
    EXPECT_EQ(OS_GetRegion(c.locale), c.region) << c.locale;
  }
}

TEST_F(QueriesTest, InformationMapNamesEachAdapterAndAnUnreadableMachineId) {
  // Neither path exists, so no machine id can be read and the udid entry must say so.
  Platform_SetMachineIdFiles("/nonexistent/machine-id", "/nonexistent/dbus-machine-id");
  g_FunctionServices.displayAdapters = [] {
    return std::vector<DisplayAdapter>{{"first", 800, 600, 60, 32, 0}, {"second", 1024, 768, 75, 16, 0}};
  };
  double map = Real("os_get_info", {});
  // os_get_info returns the map's handle as a number, so entries are read through the map
  // built-in, as a game would do it.
  auto find = [&](const char* key) { return Call("ds_map_find_value", {Num(map), Str(key)}); };
  EXPECT_EQ(Text(find("video_adapter_0_name")), "first");
  EXPECT_EQ(Text(find("video_adapter_1_name")), "second");
  EXPECT_EQ(Text(find("video_adapter_1_device_identifier")), "{00000000-0000-0000-0000-000000000000}");
  EXPECT_EQ(find("video_adapter_0_driver_version_low").Kind(), VALUE_REAL);
  // Keys are numbered from 0 for each adapter, so with two adapters there is no key for number 2.
  EXPECT_EQ(find("video_adapter_2_name").Kind(), VALUE_UNDEFINED);
  EXPECT_EQ(Text(find("udid")), "NOT SUPPORTED");
  Platform_SetMachineIdFiles("", "");
}

TEST_F(QueriesTest, DpiAndPlayerFunctionsAskTheShell) {
  // No DPI service has been set by this test yet, and the answer is 96.
  EXPECT_DOUBLE_EQ(Real("display_get_dpi_x", {}), 96);
  // Different values for the two directions show that each built-in asks for its own.
  g_FunctionServices.displayDpi = [](bool vertical) { return vertical ? 120.0f : 144.0f; };
  EXPECT_DOUBLE_EQ(Real("display_get_dpi_x", {}), 144);
  EXPECT_DOUBLE_EQ(Real("display_get_dpi_y", {}), 120);
  EXPECT_DOUBLE_EQ(Real("qbt_player_restarted", {}), 0);
  EXPECT_EQ(TextOf("qbt_player_launch_args", {}), "");
  g_FunctionServices.restarted = [] { return true; };
  g_FunctionServices.launchArgs = [] { return std::string("level=3"); };
  EXPECT_DOUBLE_EQ(Real("qbt_player_restarted", {}), 1);
  EXPECT_EQ(TextOf("qbt_player_launch_args", {}), "level=3");
  static std::string launched;
  g_FunctionServices.runGame = [](const char* game, const char* folder) { launched = std::string(game) + "|" + folder; };
  EXPECT_EQ(Call("qbt_player_run", {Str("other.win"), Str("saves"), Num(0), Num(0)}).Kind(), VALUE_UNDEFINED);
  // The game and folder reach the service in that order; the two numbers after them are not part
  // of its call.
  EXPECT_EQ(launched, "other.win|saves");
}

}  // namespace

namespace {

// The summary is built from a struct filled by hand, so the expected text does not depend on the
// machine running the test.
TEST(SystemSummaryTest, FieldsInOrderWithDisplaysLastToFirst) {
  SystemSummaryInput in;
  in.cpu = "Test CPU";
  in.cores = 4;
  in.logical = 8;
  in.system64 = true;
  // This is 8 GiB, written out as sixteen hex digits with leading zeros; adapter memory uses
  // eight.
  in.physicalMemory = 0x200000000ull;
  in.memoryLoad = 37;
  // The list is written from the end, so "Side" comes before "Main" after the count of 2.
  in.adapters = {{"Main", 1920, 1080, 60, 32, 0x10000000u}, {"Side", 1280, 1024, 75, 32, 0}};
  EXPECT_EQ(OS_FormatSystemSummary(in),
            "\"cpu\" : \"Test CPU\",\"cpuN\" : \"4,8\",\"w64\" : \"64\",\"phyM\" : \"0x0000000200000000\","
            "\"ldM\" : \"37\",\"mon\" : \"2,(1280,1024,75,32,'Side',0x00000000,)(1920,1080,60,32,'Main',0x10000000,)\",");
  in.adapters.clear();
  in.system64 = false;
  std::string none = OS_FormatSystemSummary(in);
  EXPECT_NE(none.find("\"w64\" : \"32\","), std::string::npos);
  // Without adapters the field stays, with a count of 0 and its closing comma. Taking the rest of
  // the text from "mon" on also shows that nothing follows it.
  EXPECT_EQ(none.substr(none.find("\"mon\"")), "\"mon\" : \"0,\",");
}

}  // namespace
