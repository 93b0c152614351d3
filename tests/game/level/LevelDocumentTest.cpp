// The level document: new documents and sections, the one-line JSON file, loading, listing, and what
// bad names, failed writes and malformed files do.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <string>

#include "tests/game/harness/GameHarness.h"

namespace {

using harness::Value;

// Each test has its own game and so its own open document. That document is a map of sections held
// through the global leveldata; a section is a map of settings and of five sub-maps. The tests
// change it with the map functions and check it there, or in the saved file.
class LevelDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.started());
    game.Script("scr_init_globals");
    game.Script("FS_init");
  }
  // Reads the global each time, because a new or loaded document gets another map id. A Value kept
  // from an earlier call still names the old map.
  Value Doc() { return game.Global("leveldata"); }
  Value Section(const char* name) { return game.Builtin("ds_map_find_value", {Doc(), name}); }
  Value Find(const Value& map, const char* key) { return game.Builtin("ds_map_find_value", {map, key}); }
  double Size(const Value& map) { return game.Builtin("ds_map_size", {map}).real(); }
  // Type 1 is GameMaker's ds_type_map. This also works for the id of a map that has been
  // destroyed, which is how the tests see that a document is gone.
  bool IsMap(const Value& v) { return game.Builtin("ds_exists", {v, 1}).truth(); }
  // Puts entries in every sub-map of a section.
  void Fill(const char* section, const char* suffix) {
    // ds_map_add leaves an existing key as it is, so Fill() is meant for sections without these
    // entries.
    Value s = Section(section);
    game.Builtin("ds_map_add", {Find(s, "TILES"), "12,5", std::string("3,4") + suffix});
    game.Builtin("ds_map_add", {Find(s, "TILES_BG"), "0,31", "7,1"});
    game.Builtin("ds_map_add", {Find(s, "OBJECTS"), "3,10", "Goomba"});
    game.Builtin("ds_map_add", {Find(s, "OBJECTS"), "4,10", "Durian"});
    // The slash, the quotes and the backslash are characters that a JSON writer may escape, so
    // this text shows whether writing and reading agree.
    game.Builtin("ds_map_add", {Find(s, "MODIFIERS"), "3,9", "TEXT:a/b \"quoted\"\\ end"});
    game.Builtin("ds_map_add", {Find(s, "MARKERS"), "5,9", "Door"});
  }
  harness::Game game;
};

TEST_F(LevelDocumentTest, NewDocumentHasOneSectionWithTheDefaults) {
  game.Script("scr_level_new");
  ASSERT_TRUE(IsMap(Doc()));
  EXPECT_EQ(Size(Doc()), 1);
  Value main = Section("Main");
  ASSERT_TRUE(IsMap(main));
  // Eight settings and five sub-maps. The count makes an extra key fail too, which the lookups
  // below would not notice.
  EXPECT_EQ(Size(main), 13);
  struct Want {
    const char* key;
    Value value;
  };
  for (const Want& w : {Want{"HEIGHT", 32}, Want{"WIDTH", 250}, Want{"MUSIC", "Sick"}, Want{"BACKGROUND", "Wall"},
                        Want{"RAIN", 0}, Want{"DARKNESS", 0}, Want{"WATER_LEVEL", 0}, Want{"WATER_COLOR", "Red"}}) {
    Value v = Find(main, w.key);
    // The kind is compared as well as the text, so that a number stored as a string does not pass
    // for a number.
    EXPECT_EQ(v.isText(), w.value.isText()) << w.key;
    EXPECT_EQ(v.text(), w.value.text()) << w.key;
  }
  for (const char* sub : {"TILES", "TILES_BG", "OBJECTS", "MODIFIERS", "MARKERS"}) {
    Value m = Find(main, sub);
    ASSERT_TRUE(IsMap(m)) << sub;
    EXPECT_EQ(Size(m), 0) << sub;
  }
}

TEST_F(LevelDocumentTest, NewLevelFileIsExactlyOneLine) {
  game.Script("scr_level_new");
  EXPECT_TRUE(game.Script("scr_level_save", {"first"}).truth());
  // The whole text is compared, which fixes the order of the keys, the six decimals of numbers,
  // the spacing of empty maps and the newline at the end.
  EXPECT_EQ(game.ReadSave("Level/first.json"),
            "{ \"Main\": { \"MUSIC\": \"Sick\", \"DARKNESS\": 0.000000, \"OBJECTS\": { }, \"WATER_COLOR\": \"Red\", "
            "\"TILES_BG\": { }, \"WIDTH\": 250.000000, \"MODIFIERS\": { }, \"HEIGHT\": 32.000000, \"BACKGROUND\": \"Wall\", "
            "\"MARKERS\": { }, \"WATER_LEVEL\": 0.000000, \"RAIN\": 0.000000, \"TILES\": { } } }\n");
}

TEST_F(LevelDocumentTest, TwoSectionsRoundTripByteForByte) {
  game.Script("scr_level_new");
  game.Script("scr_level_add_section", {"Bonus"});
  Fill("Main", "");
  Fill("Bonus", "");
  // Replace, not add, since the section already has a WIDTH. 40 differs from the default 250, so a
  // loader that just filled in defaults would be caught.
  game.Builtin("ds_map_replace", {Section("Bonus"), "WIDTH", 40});
  ASSERT_TRUE(game.Script("scr_level_save", {"two"}).truth());
  std::string first = game.ReadSave("Level/two.json");

  game.Script("scr_level_new");  // a different document is open when loading
  ASSERT_TRUE(game.Script("scr_level_load", {"two"}).truth());
  EXPECT_EQ(Size(Doc()), 2);
  EXPECT_EQ(Find(Section("Bonus"), "WIDTH").real(), 40);
  EXPECT_TRUE(Find(Section("Main"), "HEIGHT").isNumber());
  EXPECT_EQ(Find(Find(Section("Main"), "MODIFIERS"), "3,9").text(), "TEXT:a/b \"quoted\"\\ end");
  EXPECT_EQ(Find(Find(Section("Bonus"), "OBJECTS"), "4,10").text(), "Durian");

  ASSERT_TRUE(game.Script("scr_level_save", {"two"}).truth());
  // Saving the loaded document must give the same bytes, so the key order may not depend on
  // whether a map was built by the editor scripts or by loading.
  EXPECT_EQ(game.ReadSave("Level/two.json"), first);
  EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 1);
}

TEST_F(LevelDocumentTest, LoadingReplacesTheWholeDocument) {
  game.Script("scr_level_new");
  ASSERT_TRUE(game.Script("scr_level_save", {"plain"}).truth());
  game.Script("scr_level_add_section", {"Extra"});
  // This keeps the id and not a copy of the map. The loaded document must not take over the same
  // id, or the check below would find a living map.
  Value before = Doc();
  ASSERT_TRUE(game.Script("scr_level_load", {"plain"}).truth());
  EXPECT_FALSE(IsMap(before));  // the old document and its sections are gone
  EXPECT_EQ(Size(Doc()), 1);
  EXPECT_FALSE(game.Builtin("ds_map_exists", {Doc(), "Extra"}).truth());
}

// A level file of one section "Main" with the given WIDTH, HEIGHT, OBJECTS and MARKERS.
std::string SizedLevelText(const char* width, const char* height, const char* objects, const char* markers) {
  // The arguments are pasted in as raw JSON, so a caller can pass a number such as 1e12 or a
  // sub-map with entries of the wrong kind.
  return std::string("{ \"Main\": { \"MUSIC\": \"Sick\", \"WATER_LEVEL\": 0, \"MODIFIERS\": { }, \"DARKNESS\": 0, ") +
         "\"TILES\": { }, \"WIDTH\": " + width + ", \"TILES_BG\": { }, \"WATER_COLOR\": \"Red\", \"HEIGHT\": " + height +
         ", \"BACKGROUND\": \"Wall\", \"OBJECTS\": " + objects + ", \"RAIN\": 0, \"MARKERS\": " + markers + " } }\n";
}

// A level that cannot be used is reported and leaves the open document (or none) as it was: the
// structure, the kinds of its entries, and a size the editor and the section build can hold.
TEST_F(LevelDocumentTest, MalformedLevelsAreRefusedAndNothingIsLost) {
  struct Case {
    const char* name;
    std::string text;
  };
  // A parser that calls itself for each bracket could run out of stack on this, so the refusal
  // must come without a crash.
  std::string deep(100000, '[');
  // A text of 50 * 1024 * 1024 characters where a section map belongs.
  std::string huge = "{ \"Main\": \"" + std::string(50u << 20, 'x') + "\" }\n";
  const Case cases[] = {
      {"missing", ""},  // no file at all
      {"empty", "\n"},
      {"truncated", "{ \"Main\": { \"HEIGHT\": 32.000000, \"WIDTH\": 25"},
      {"notobject", "[1, 2, 3]\n"},
      {"nomain", "{ \"Other\": { } }\n"},
      {"widthtext",
       "{ \"Main\": { \"MUSIC\": \"Sick\", \"WATER_LEVEL\": 0, \"MODIFIERS\": { }, \"DARKNESS\": 0, \"TILES\": { }, "
       "\"WIDTH\": \"wide\", \"TILES_BG\": { }, \"WATER_COLOR\": \"Red\", \"HEIGHT\": 32, \"BACKGROUND\": \"Wall\", "
       "\"OBJECTS\": { }, \"RAIN\": 0, \"MARKERS\": { } } }\n"},
      {"nomarkers",
       "{ \"Main\": { \"MUSIC\": \"Sick\", \"WATER_LEVEL\": 0, \"MODIFIERS\": { }, \"DARKNESS\": 0, \"TILES\": { }, "
       "\"WIDTH\": 250, \"TILES_BG\": { }, \"WATER_COLOR\": \"Red\", \"HEIGHT\": 32, \"BACKGROUND\": \"Wall\", "
       "\"OBJECTS\": { }, \"RAIN\": 0 } }\n"},
      {"tilesnumber",
       "{ \"Main\": { \"MUSIC\": \"Sick\", \"WATER_LEVEL\": 0, \"MODIFIERS\": { }, \"DARKNESS\": 0, \"TILES\": 9999, "
       "\"WIDTH\": 250, \"TILES_BG\": { }, \"WATER_COLOR\": \"Red\", \"HEIGHT\": 32, \"BACKGROUND\": \"Wall\", "
       "\"OBJECTS\": { }, \"RAIN\": 0, \"MARKERS\": { } } }\n"},
      {"sectionnumber", "{ \"Main\": 2.5 }\n"},
      {"widthhuge", SizedLevelText("1e12", "32", "{ }", "{ }")},
      {"heightzero", SizedLevelText("250", "0", "{ }", "{ }")},
      {"objectnumber", SizedLevelText("250", "32", "{ \"1,1\": 5 }", "{ }")},
      {"markerarray", SizedLevelText("250", "32", "{ }", "{ \"1,1\": [1] }")},
      {"deep", deep + "\n"},
      {"huge", huge},
  };
  game.Script("scr_level_new");
  ASSERT_TRUE(game.Script("scr_level_save", {"good"}).truth());
  for (const Case& c : cases)
    if (std::string(c.name) != "missing") game.WriteSave(std::string("Level/") + c.name + ".json", c.text);

  // The id is enough to show that the open document was not swapped, and IsMap() below that it was
  // not destroyed.
  Value open = Doc();
  for (const Case& c : cases) {
    EXPECT_FALSE(game.Script("scr_level_load", {c.name}).truth()) << c.name;
    EXPECT_EQ(Doc().real(), open.real()) << c.name;
    EXPECT_TRUE(IsMap(Doc())) << c.name;
    // The message contains the level's name, so output left by an earlier case cannot satisfy this
    // one.
    EXPECT_NE(game.DebugOutput().find(std::string("Level \"") + c.name + "\" not loaded"), std::string::npos) << c.name;
  }
  // With no document open (as from the main menu) there is still none afterwards.
  game.Builtin("ds_map_destroy", {Doc()});
  // -4 is GameMaker's noone and stands for "no document open" here. A failed load must leave it
  // untouched.
  game.SetGlobal("leveldata", -4);
  EXPECT_FALSE(game.Script("scr_level_load", {"truncated"}).truth());
  EXPECT_EQ(Doc().real(), -4);

  // Every level stays listed, the good one loads.
  Value list = game.Script("scr_level_get_levels");
  // "missing" has no file but "good" has one, so the number of files equals the number of cases.
  // Listing does not depend on whether a level can be loaded.
  EXPECT_EQ(game.Builtin("ds_list_size", {list}).real(), std::size(cases));
  EXPECT_TRUE(game.Script("scr_level_load", {"good"}).truth());
}

TEST_F(LevelDocumentTest, NamesThatCouldLeaveTheLevelFolderAreRefused) {
  game.Script("scr_level_new");
  for (const char* name : {"../escape", "a/b", "a\\b", ""}) {
    EXPECT_FALSE(game.Script("scr_level_save", {name}).truth()) << name;
    EXPECT_FALSE(game.Script("scr_level_load", {name}).truth()) << name;
  }
  // A number is not accepted as a name either; it is not turned into "3".
  EXPECT_FALSE(game.Script("scr_level_save", {3}).truth());
  // Where "../escape" would end up, seen from the Level folder.
  EXPECT_FALSE(std::filesystem::exists(game.SaveArea() / "escape.json"));
  EXPECT_FALSE(std::filesystem::exists(game.SaveArea() / "Level" / "a"));
}

// Dots name no folder without a separator: such a level saves, is listed and opens.
TEST_F(LevelDocumentTest, NamesWithDotsSaveAndLoad) {
  // ".." becomes the file name "...json" once the extension is added, so it does not mean the
  // parent folder.
  for (const char* name : {"a..b", "..", "end."}) {
    game.Script("scr_level_new");
    EXPECT_TRUE(game.Script("scr_level_save", {name}).truth()) << name;
    EXPECT_TRUE(game.Script("scr_level_load", {name}).truth()) << name;
  }
  Value list = game.Script("scr_level_get_levels");
  EXPECT_EQ(game.Builtin("ds_list_size", {list}).real(), 3);
}

// A write that fails (here the file-size limit) reports failure and leaves the previous file.
TEST_F(LevelDocumentTest, FailedSaveKeepsThePreviousFile) {
  game.Script("scr_level_new");
  ASSERT_TRUE(game.Script("scr_level_save", {"keep"}).truth());
  std::string before = game.ReadSave("Level/keep.json");
  Fill("Main", "");
  // A new level takes well under 512 bytes. These tiles push the text past the limit set below, so
  // the write has to fail partway.
  for (int i = 0; i < 200; ++i)
    game.Builtin("ds_map_add", {Find(Section("Main"), "TILES"), std::to_string(i) + ",1", "1,1"});

  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  // Just the soft limit is lowered. The hard limit stays, so the old value can be put back.
  small.rlim_cur = 512;
  // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
  // ignored the write returns an error instead, so this must come before setrlimit.
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  bool saved = game.Script("scr_level_save", {"keep"}).truth();
  // Restored before the first check, because the limit holds for the whole process and would also
  // hit files written by the test runner.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(saved);
  EXPECT_EQ(game.ReadSave("Level/keep.json"), before);
  EXPECT_NE(game.DebugOutput().find("Level \"keep\" not saved"), std::string::npos);
  // Nothing is saved with no document open either.
  game.Builtin("ds_map_destroy", {Doc()});
  // leveldata still holds the id of the destroyed map here, so saving has to notice that the map
  // no longer exists.
  EXPECT_FALSE(game.Script("scr_level_save", {"keep"}).truth());
  EXPECT_EQ(game.ReadSave("Level/keep.json"), before);
}

TEST_F(LevelDocumentTest, LevelListNamesInLibraryOrder) {
  Value empty = game.Script("scr_level_get_levels");
  EXPECT_EQ(game.Builtin("ds_list_size", {empty}).real(), 0);
  // Written out of order on purpose. "c.txt" must be left out, and "a.json.json" loses just its
  // last extension, giving the level "a.json".
  for (const char* f : {"b.json", "a.json.json", "c.txt", "a.json"}) game.WriteSave(std::string("Level/") + f, "{ }\n");
  Value list = game.Script("scr_level_get_levels");
  std::vector<std::string> names;
  for (int i = 0; i < game.Builtin("ds_list_size", {list}).real(); ++i)
    names.push_back(game.Builtin("ds_list_find_value", {list, i}).text());
  EXPECT_EQ(names, (std::vector<std::string>{"a", "a.json", "b"}));
}

// When the library did not bind, its searches answer -1 and the walk still ends.
TEST_F(LevelDocumentTest, LevelListEndsWhenTheLibraryDidNotBind) {
  // With a file present, an empty list shows that the failed search ended the walk and not that
  // the folder was empty.
  game.WriteSave("Level/a.json", "{ }\n");
  game.SetGlobal("dll_file_find_first", -1);
  game.SetGlobal("dll_file_find_next", -1);
  Value list = game.Script("scr_level_get_levels");
  EXPECT_EQ(game.Builtin("ds_list_size", {list}).real(), 0);
}

}  // namespace
