// The maker's functions that check arguments or keep state: virtual keys, advertising slots, achievements,
// analytics pairs, Windows Phone tiles, the achievement cache, the pause event, device pointers and cloud ids.
#include <memory>

#include "platform/sys/LoadSave.h"
#include "runner/assets/Async_Events.h"
#include "runner/core/Code/Code_GameData.h"
#include "tests/platform/sys/TempDir.h"
#include "tests/runner/function/System/SystemFixture.h"

namespace {

using namespace systest;

// The virtual key records the fake service keeps: (x, y, w, h, key, flags).
struct Key {
  // In flags, 0 marks a free record, bit 1 a record in use and bit 2 a key that is shown, so a
  // visible key has flags 3.
  int32_t x, y, w, h, key, flags;
};
// The service lambdas capture nothing and reach the records through this static. It outlives a
// test, which is why SetUp refills it.
std::vector<Key>& Keys() {
  static std::vector<Key> keys;
  return keys;
}

class MakerTest : public SystemTest {
 protected:
  void SetUp() override {
    SystemTest::SetUp();
    // Three free records are enough to use more than one handle and still run out on the fourth
    // add.
    Keys().assign(3, Key{0, 0, 0, 0, 0, 0});
    // Takes the first free record and returns its index from 0, or -1 when none is free. The
    // built-in turns index 0 into handle 1 but passes -1 on unchanged.
    g_FunctionServices.virtualKeyAdd = [](int32_t x, int32_t y, int32_t w, int32_t h, int32_t key) {
      for (size_t i = 0; i < Keys().size(); ++i)
        if (Keys()[i].flags == 0) {
          Keys()[i] = {x, y, w, h, key, 1};
          return int32_t(i);
        }
      return -1;
    };
    g_FunctionServices.virtualKeyChange = [](int32_t index, int32_t change) {
      if (index >= int32_t(Keys().size())) return;
      Key& k = Keys()[size_t(index)];
      // Change 0 frees the record, 1 shows the key and other values hide it. Hiding clears bit 2
      // alone, so 3 becomes 1 and the record stays in use.
      k.flags = change == 0 ? 0 : change == 1 ? (k.flags | 2) : (k.flags & ~2);
    };
    // Packs both arguments into one number, so a test can see which device and which coordinate
    // were asked for: 902 is device 9, coordinate 2.
    g_FunctionServices.deviceMouse = [](int32_t device, int32_t which) { return device * 100 + which; };
  }
};

TEST_F(MakerTest, VirtualKeyHandlesStartAtOneAndRunOut) {
  EXPECT_DOUBLE_EQ(Real("virtual_key_add", {Num(1), Num(2), Num(10), Num(20), Num(65)}), 1);
  EXPECT_EQ(Keys()[0].flags, 1);
  EXPECT_EQ(Keys()[0].key, 65);
  EXPECT_DOUBLE_EQ(Real("virtual_key_add", {Num(0), Num(0), Num(1), Num(1), Num(66)}), 2);
  EXPECT_DOUBLE_EQ(Real("virtual_key_add", {Num(0), Num(0), Num(1), Num(1), Num(67)}), 3);
  // The three records are taken by now, so the add fails with -1, which is not a valid handle.
  EXPECT_DOUBLE_EQ(Real("virtual_key_add", {Num(0), Num(0), Num(1), Num(1), Num(68)}), -1);
  // Handle 2 stands for record 1; its flags go from 1 to 3 when shown and back to 1 when hidden.
  Call("virtual_key_show", {Num(2)});
  EXPECT_EQ(Keys()[1].flags, 3);
  Call("virtual_key_hide", {Num(2)});
  EXPECT_EQ(Keys()[1].flags, 1);
  Call("virtual_key_delete", {Num(1)});
  EXPECT_EQ(Keys()[0].flags, 0);
  EXPECT_EQ(Errors(), "");
}

TEST_F(MakerTest, BadVirtualKeyHandlesAreReportedAndChangeNothing) {
  Call("virtual_key_add", {Num(0), Num(0), Num(1), Num(1), Num(65)});
  // Handle 0 would become index -1, so the built-in has to stop it before the service indexes its
  // records.
  for (const char* fn : {"virtual_key_show", "virtual_key_hide", "virtual_key_delete"})
    for (double handle : {0.0, 129.0}) {
      Errors().clear();
      Call(fn, {Num(handle)});
      EXPECT_EQ(Errors(), "Illegal virtual key handle") << fn << " " << handle;
    }
  // The one key added at the start is still in use and hidden, so none of the six rejected calls
  // reached it.
  EXPECT_EQ(Keys()[0].flags, 1);
}

TEST_F(MakerTest, AdvertisingSlotsOutsideZeroToFourAreReported) {
  struct Case {
    const char* fn;
    std::vector<RValue> args;
    bool reported;
  } cases[] = {
      {"ads_move", {Num(0), Num(0), Num(5)}, true},
      {"ads_move", {Num(0), Num(0), Num(4)}, false},
      {"ads_get_display_width", {Num(-1)}, true},
      {"ads_get_display_height", {Num(0)}, false},
      {"ads_disable", {Num(7)}, true},
  };
  // Slot 4 is accepted and 5 reported, which fixes the upper end, while -1 and 0 do the same for
  // the lower.
  for (auto& c : cases) {
    Errors().clear();
    RValue r = Call(c.fn, c.args);
    EXPECT_EQ(Errors() == "Illegal advertising slot number", c.reported) << c.fn;
    // The rfind from position 0 is a starts-with test. Both display getters answer 0, whether the
    // slot was rejected or accepted.
    if (std::string(c.fn).rfind("ads_get_display", 0) == 0) { EXPECT_DOUBLE_EQ(r.real, 0) << c.fn; }
  }
}

TEST_F(MakerTest, AchievementPostChecksCountAndKinds) {
  struct Case {
    std::vector<RValue> args;
    const char* error;
  } cases[] = {
      {{Str("a"), Str("b")}, "Illegal argument type"},
      {{Str("a")}, "Illegal argument count"},
      {{Num(1), Num(2)}, "Illegal argument type"},
      {{Str("a"), Num(50)}, ""},
  };
  // The three functions share one rule: exactly a text and then a number. They return 0 in each
  // case, so a wrong call can be told from a good one only by the error.
  for (const char* fn : {"achievement_post", "achievement_post_score", "achievement_increment"})
    for (auto& c : cases) {
      Errors().clear();
      EXPECT_DOUBLE_EQ(Real(fn, c.args), 0) << fn;
      EXPECT_EQ(Errors(), c.error) << fn << " " << c.args.size();
    }
  EXPECT_DOUBLE_EQ(Real("achievement_available", {}), 0);
}

TEST_F(MakerTest, AnalyticsPairsMustBeTextAndNumber) {
  // Static so that the lambda below can write to it without a capture; it is emptied by hand
  // because it keeps its text if the test runs again.
  static std::string shown;
  shown.clear();
  // This test replaces the error service itself, so it also puts the old one back at the end.
  ShowErrorFn saved = g_CoreServices.showError;
  g_CoreServices.showError = [](const char* t, bool) { shown = t; };
  // After the event name the arguments are read in pairs. "score" and 3 form one, and the leftover
  // "extra" raises no message.
  Call("analytics_event_ext", {Str("level"), Str("score"), Num(3), Str("extra")});
  EXPECT_EQ(shown, "");
  // Here a number stands where the pair's text belongs, which is what brings up the message.
  Call("analytics_event_ext", {Str("level"), Num(1), Num(2)});
  EXPECT_EQ(shown, "malformed analytics parameter must be string, number pair");
  g_CoreServices.showError = saved;
}

TEST_F(MakerTest, WindowsPhoneTilesLogTheirLines) {
  struct Case {
    const char* fn;
    std::vector<RValue> args;
    const char* line;
    const char* error;
  } cases[] = {
      {"winphone_tile_title", {Str("t")}, "Windows Phone functionality not supported on this platform\n", ""},
      {"winphone_tile_title", {Num(1)}, "incorrect arguments to winphone_tile_title( title )\n", ""},
      {"winphone_tile_back_image_wide", {Num(1)}, "incorrect arguments to winphone_tile_back_image_wide( filename )\n", ""},
      {"winphone_tile_cycle_images", {Str("a"), Str("b")}, "Windows Phone functionality not supported on this platform\n", ""},
      {"winphone_tile_cycle_images",
       {Num(1)},
       "incorrect arguments to winphone_tile_cycle_images( filename1, filename2, ... up to filename9 )\n",
       "Illegal argument count"},
  };
  // Two outlets are checked apart: a wrong type writes a usage line to the console and leaves the
  // error text empty, while winphone_tile_cycle_images with one number does both. Both are emptied
  // for each case because they would otherwise carry over.
  for (auto& c : cases) {
    console.text.clear();
    Errors().clear();
    EXPECT_DOUBLE_EQ(Real(c.fn, c.args), 0) << c.fn;
    EXPECT_EQ(console.text, c.line) << c.fn;
    EXPECT_EQ(Errors(), c.error) << c.fn;
  }
}

TEST_F(MakerTest, FixedAnswersOfMissingServices) {
  EXPECT_EQ(TextOf("facebook_status", {}), "IDLE");
  EXPECT_EQ(TextOf("facebook_user_id", {}), "");
  EXPECT_EQ(TextOf("url_get_domain", {Str("x")}), "localhost");
  EXPECT_EQ(TextOf("openfeint_accept_challenge", {}), "");
  EXPECT_EQ(TextOf("extension_stubfunc_string", {}), "");
  EXPECT_DOUBLE_EQ(Real("Tamsil_GetDevice", {}), -1);
  EXPECT_DOUBLE_EQ(Real("code_is_compiled", {}), 1);
  // This call gives undefined rather than a number, so its kind is checked instead of a value.
  EXPECT_EQ(Call("achievement_login", {}).Kind(), VALUE_UNDEFINED);
}

TEST_F(MakerTest, DevicePointersOnlyForDevicesZeroToNine) {
  EXPECT_DOUBLE_EQ(Real("device_mouse_raw_x", {Num(9)}), 902);
  EXPECT_DOUBLE_EQ(Real("device_mouse_raw_y", {Num(9)}), 903);
  EXPECT_DOUBLE_EQ(Real("device_mouse_x", {Num(2)}), 200);
  // The fake service would answer 1002 for device 10, so the 0 shows that the built-in turned the
  // device away without passing on the service's answer.
  EXPECT_DOUBLE_EQ(Real("device_mouse_raw_x", {Num(10)}), 0);
  EXPECT_DOUBLE_EQ(Real("device_mouse_y", {Num(-1)}), 0);
}

TEST_F(MakerTest, PauseEventLastsExactlyOneStep) {
  // The pause state is kept between ticks and tests, so one tick first brings it to a known "not
  // paused".
  Maker_Tick();
  EXPECT_DOUBLE_EQ(Real("os_is_paused", {}), 0);
  Maker_RequestPauseEvent();
  // A request alone changes nothing yet; it takes effect at the next tick, so a whole step sees
  // the same answer.
  EXPECT_DOUBLE_EQ(Real("os_is_paused", {}), 0);
  console.text.clear();
  Maker_Tick();
  EXPECT_DOUBLE_EQ(Real("os_is_paused", {}), 1);
  EXPECT_EQ(console.text, "Pause event has been registered for this frame\n");
  console.text.clear();
  // No new request was made, so this tick ends the event.
  Maker_Tick();
  EXPECT_DOUBLE_EQ(Real("os_is_paused", {}), 0);
  EXPECT_EQ(console.text, "Pause event has been unregistered\n");
}

// The cache and the cloud need a save area.
class MakerFilesTest : public MakerTest {
 protected:
  void SetUp() override {
    MakerTest::SetUp();
    // The save area lies under XDG_DATA_HOME in a folder named after the game. The variable is
    // therefore set before the paths are reset and the game is named, or files could land in the
    // real data folder.
    xdg = std::make_unique<ScopedEnv>("XDG_DATA_HOME", data.path);
    LoadSave_Reset();
    LoadSave_SetGamePath(game / "data.win");
    LoadSave_SetGameName("Morvel");
    AchievementCache_Clear();
  }
  // Runs before the members are destroyed, so the temporary folders and the environment override
  // still exist while the cache and paths are reset.
  void TearDown() override {
    AchievementCache_Clear();
    LoadSave_Reset();
    MakerTest::TearDown();
  }
  std::string CachePath() { return data.path + "/Morvel/" + kAchievementCacheFile; }
  // Builds one cache record byte by byte: the kind as four bytes, lowest first, then the name, a
  // zero byte and the value as four bytes. Record(1, "first", 7) takes 4 + 5 + 1 + 4 = 14 bytes.
  static std::string Record(uint32_t kind, const std::string& name, uint32_t value) {
    std::string r;
    for (int i = 0; i < 4; ++i) r += char(kind >> (8 * i));
    r += name;
    r += '\0';
    for (int i = 0; i < 4; ++i) r += char(value >> (8 * i));
    return r;
  }
  // Members are destroyed in reverse order, so the environment override goes away before the
  // folders it points to.
  TempDir data, game;
  std::unique_ptr<ScopedEnv> xdg;
};

TEST_F(MakerFilesTest, CacheLoadsRecordsInOrderAndWritesThemBack) {
  // The odd records matter here: 0xFFFFFFFF has to come back as the signed value -1, and an empty
  // name must not be taken for the end of the file.
  std::string file = Record(1, "first", 7) + Record(2, "second", 0xFFFFFFFF) + Record(3, "", 9);
  LoadSave_WriteSaveFile(kAchievementCacheFile, file.data(), file.size());
  AchievementCache_Load();
  auto records = AchievementCache_Records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].name, "first");
  EXPECT_EQ(records[1].value, -1);
  EXPECT_EQ(records[2].kind, 3);
  EXPECT_EQ(ReadText(CachePath()), file);
}

TEST_F(MakerFilesTest, CacheDropsARecordCutShort) {
  // The second record would be 12 bytes; its first 9 hold the kind, "cut", the zero byte and one
  // byte of the value. The loader must drop it and still keep the whole record before it.
  std::string file = Record(1, "whole", 5) + Record(1, "cut", 6).substr(0, 9);
  LoadSave_WriteSaveFile(kAchievementCacheFile, file.data(), file.size());
  AchievementCache_Load();
  auto records = AchievementCache_Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].name, "whole");
}

TEST_F(MakerFilesTest, CacheHoldsAtMost2049Records) {
  int32_t added = 0;
  // The same name is added each time, so names need not be unique. Of the 2100 adds the last 51
  // are refused.
  for (int i = 0; i < 2100; ++i) added += AchievementCache_Add(1, "a", i) ? 1 : 0;
  EXPECT_EQ(added, 2049);
}

TEST_F(MakerFilesTest, CloudSavesGiveTheCurrentRequestIdOrReport) {
  // Peeking does not use the id up. The three saves report this same id, and it is still current
  // afterwards.
  int32_t id = Async_PeekRequestId();
  LoadSave_WriteSaveFile("slot.sav", "data", 4);
  EXPECT_DOUBLE_EQ(Real("cloud_file_save", {Str("slot.sav"), Str("my save")}), id);
  EXPECT_DOUBLE_EQ(Real("cloud_string_save", {Str("text"), Str("d")}), id);
  EXPECT_DOUBLE_EQ(Real("cloud_synchronise", {}), id);
  EXPECT_EQ(Async_PeekRequestId(), id);
  struct Case {
    std::vector<RValue> args;
    const char* error;
  } cases[] = {{{Str("missing.sav"), Str("d")}, ""}, {{Num(1), Num(2)}, "Illegal argument type"}, {{Str("a")}, "Illegal argument count"}};
  // A missing file gives 0 without an error, unlike wrong types or a wrong count, which are
  // reported as well.
  for (auto& c : cases) {
    Errors().clear();
    EXPECT_DOUBLE_EQ(Real("cloud_file_save", c.args), 0);
    EXPECT_EQ(Errors(), c.error);
  }
}

}  // namespace

namespace {

TEST_F(MakerFilesTest, FileDigestsReadTheSaveAreaThenTheBundle) {
  // Each file exists in one place only, slot.sav in the save area and level.txt beside data.win,
  // so a right digest shows that the place was searched.
  LoadSave_WriteSaveFile("slot.sav", "data", 4);
  WriteText(game / "level.txt", "abc");
  EXPECT_EQ(TextOf("md5_file", {Str("slot.sav")}), "8d777f385d3dfec8815d20f7496026dc");
  EXPECT_EQ(TextOf("sha1_file", {Str("level.txt")}), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(TextOf("md5_file", {Str("nothing.txt")}), "");
}

}  // namespace

namespace {

TEST_F(MakerTest, ReleaseModeSwitchesTheGridAccessors) {
  // Looks the function up afresh on each call, because release mode changes the routine stored in
  // its record; a pointer kept from earlier would not show the switch.
  auto routine = [] {
    int32_t index = -1;
    EXPECT_TRUE(Function_Find("ds_grid_set", &index));
    return Function_Record(index)->function;
  };
  Call("zbl_release_mode", {Num(0)});
  TRoutine checked = routine();
  Call("zbl_release_mode", {Num(1)});
  EXPECT_NE(routine(), checked);
  // 0.2 counts as off, which also leaves the checked accessors in place for later tests.
  Call("zbl_release_mode", {Num(0.2)});
  EXPECT_EQ(routine(), checked);
}

}  // namespace

namespace {

using namespace systest;

// Collects what the service was given, in a static that the lambda can reach without a capture;
// the loop empties it before each case.
std::vector<std::string>& UrlsOpened() {
  static std::vector<std::string> texts;
  return texts;
}

class UrlOpenBuiltinTest : public SystemTest {};

TEST_F(UrlOpenBuiltinTest, EveryFormOpensItsFirstArgumentAndPassesTheResultOn) {
  g_FunctionServices.urlOpen = [](const char* text) {
    UrlsOpened().push_back(text);
    // One address answers 1, so a built-in that returned a fixed 0 instead of the service's result
    // would be noticed.
    return int32_t(std::string(text) == "https://fails.example/" ? 1 : 0);
  };
  struct Case {
    const char* name;
    std::vector<RValue> args;
    double result;
    const char* opened;  // null: nothing handed on
    const char* error;
  } cases[] = {
      {"url_open", {Str("https://a.example/")}, 0, "https://a.example/", ""},
      {"url_open", {Str("https://fails.example/")}, 1, "https://fails.example/", ""},
      {"url_open_ext", {Str("https://b.example/"), Str("_blank")}, 0, "https://b.example/", ""},
      {"Tamsil_OpenURL_full", {Str("https://c.example/"), Str("_blank"), Str("opts")}, 0, "https://c.example/", ""},
      {"url_open", {Num(7)}, 0, nullptr, "Illegal argument type"},
      {"url_open_ext", {Num(7), Str("https://d.example/")}, 0, nullptr, "Illegal argument type"},
  };
  for (Case& c : cases) {
    UrlsOpened().clear();
    Errors().clear();
    EXPECT_EQ(Real(c.name, c.args), c.result) << c.name;
    // A first argument that is not text opens nothing and gives 0, even when the second is a
    // usable address, as in the last case.
    if (c.opened) EXPECT_EQ(UrlsOpened(), std::vector<std::string>{c.opened}) << c.name;
    else EXPECT_TRUE(UrlsOpened().empty()) << c.name;
    EXPECT_EQ(Errors(), c.error) << c.name;
  }
}

}  // namespace
