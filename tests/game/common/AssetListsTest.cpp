// The game's sources and its asset lists agree: every event, script and room code a source defines
// is bound by the link tables (a function whose events line was forgotten would compile and never
// run); a listed one that is not defined fails the game's load.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "runner/assets/Link_Tables.h"
#include "runner/core/Code/Code_Main.h"

namespace {

std::filesystem::path Root() { return ZB_SOURCE_DIR_PATH; }

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every source and header of the game, as one text.
const std::string& GameSources() {
  static const std::string all = [] {
    std::string text;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Root() / "game")) {
      std::string ext = entry.path().extension().string();
      if (ext == ".cpp" || ext == ".h") text += ReadAll(entry.path()) + "\n";
    }
    return text;
  }();
  return all;
}

// The first capture of every match of the pattern in the text.
std::set<std::string> Captured(const std::string& text, const std::regex& pattern) {
  std::set<std::string> out;
  for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) out.insert((*it)[1]);
  return out;
}

std::set<std::string> Bound() {
  std::set<std::string> out;
  for (const LinkCodeEntry* e = g_LinkCodes; e->name; ++e) out.insert(e->name);
  return out;
}

TEST(AssetLists, EveryDefinedEventAndScriptIsBound) {
  std::set<std::string> defined = Captured(GameSources(), std::regex(R"(\nvoid (zbl_\w+)\()"));
  std::set<std::string> bound = Bound();
  ASSERT_FALSE(defined.empty());
  for (const std::string& name : defined) EXPECT_TRUE(bound.count(name)) << name << " is defined but not listed";
}

// The code table holds every script, object event and creation code of the game. The events that
// do nothing, or what the parent's would, are entries all the same: an empty Draw keeps a button's
// sprite out of the room, an empty user event stops the lookup at its object. The war bro boss has
// a room start, where it finds the markers that the section build makes after it.
TEST(AssetLists, TheCodeTableHoldsEveryEntryOfTheGame) {
  std::set<std::string> bound = Bound();
  EXPECT_EQ(g_LinkCodeCount, 1673);
  EXPECT_EQ(bound.size(), size_t(g_LinkCodeCount));
  EXPECT_STREQ(g_LinkCodes[g_LinkCodeCount - 1].name, "zbl_RoomCC_rm_title_1674_Create");
  for (const char* name : {"zbl_Object_obj_enemyparent_Other_11", "zbl_Object_obj_holdparent_Other_11",
                           "zbl_Object_obj_block_coinchain_Other_10", "zbl_Object_obj_button_Draw_0",
                           "zbl_Object_obj_editor_window_Draw_0", "zbl_Object_obj_messageblock_Other_25",
                           "zbl_Object_obj_waterlevelblock_Create_0", "zbl_Object_obj_bullet_side_Other_11",
                           "zbl_Object_obj_bullet_homing_Other_11",
                           "zbl_Object_obj_warbro_pentagram_Other_4"})
    EXPECT_TRUE(bound.count(name)) << name;
}

}  // namespace
