// The layer checker on small in-memory cases: what each group may include, and how lines are read.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "tests/architecture/LayerRule.h"

namespace {

// Feeds short source texts to the layer checker and compares the violations with what each case
// expects. Most cases are one file path and one line, run through CheckSource by a parameterized
// test, with Exists standing in for the disk. Separate tests cover a text of several lines, the
// order of the layer table, and the walk through nested includes over an in-memory tree. The
// expected reasons are pieces of the checker's own messages, and the cases use the real layer
// table, so rewording a message or moving a folder can require changes here.
struct Case {
  const char* file;
  const char* line;
  const char* why;  // a part of the expected reason; null when the include is allowed
};

// Files that "exist" for the bare-include cases.
bool Exists(const std::string& path) {
  // Only bare names are looked up here: "Local.h" in runner/core/Code/Instance.cpp is asked for as
  // runner/core/Code/Local.h. Names with a folder are judged by the table, so their files need no
  // entry.
  static const std::set<std::string> files = {"runner/core/Code/Local.h", "game/world/player/Near.h"};
  return files.count(path) != 0;
}

class LayerRuleTest : public ::testing::TestWithParam<Case> {};

TEST_P(LayerRuleTest, Checks) {
  const Case& c = GetParam();
  // CheckSource does not consult the allow-list, which is why <strings.h> in a runner file is
  // expected to fail here.
  std::vector<layers::Violation> v = layers::CheckSource(c.file, c.line, Exists);
  if (!c.why) {
    EXPECT_TRUE(v.empty()) << c.file << " " << c.line << ": " << (v.empty() ? "" : v[0].why);
    return;
  }
  // Stops the test on a wrong count, so that v[0] below is not read from an empty vector.
  ASSERT_EQ(v.size(), 1u) << c.file << " " << c.line;
  // A substring is enough, so a case can give the whole message or just the part that tells its
  // rule from the others.
  EXPECT_NE(v[0].why.find(c.why), std::string::npos) << v[0].why;
  EXPECT_EQ(v[0].file, c.file);
  EXPECT_EQ(v[0].line, 1);
}

// Each case becomes a test of its own, numbered by position, so inserting one renumbers those
// after it. The cases follow the branches of CheckInclude. For example, runner/shell including
// tools/builder is refused as "a higher layer" because tools come last in the table, while tests/
// has no row at all and gets the unknown-folder reason.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayerRuleTest,
    ::testing::Values(
        // The runner: lower layers, its own folder and any platform folder.
        Case{"runner/core/Code/Instance.cpp", "#include \"runner/shell/StartUp.h\"",
             "runner/core may not include runner/shell (a higher layer)"},
        Case{"runner/core/Code/Instance.cpp", "#include \"runner/core/Code/RValue.h\"", nullptr},
        Case{"runner/core/Code/Instance.cpp", "#include \"platform/sys/Clock.h\"", nullptr},
        Case{"runner/assets/Room_Data.cpp", "#include \"runner/room/Room_Main.h\"", "a higher layer"},
        Case{"runner/assets/Room_Data.cpp", "#include \"runner/graphics_api/TBitmap.h\"", nullptr},
        Case{"runner/graphics_api/Batch.cpp", "#include \"runner/assets/Sprite_Main.h\"", "a higher layer"},
        Case{"runner/room/Room_Main.cpp", "#include \"runner/sound/AudioSystem.h\"", nullptr},
        Case{"runner/sound/Audio_Main.cpp", "#include \"runner/room/Room_Main.h\"", "a higher layer"},
        Case{"runner/shell/Game/Game_Run.cpp", "#include \"runner/graphics/Graphics_Draw.h\"", nullptr},
        Case{"runner/shell/Game/Game_Run.cpp", "#include \"game/level/Level.h\"", "a higher layer"},
        Case{"runner/shell/Runner.cpp", "#include \"tools/builder/FormWriter.h\"", "a higher layer"},
        Case{"runner/shell/Runner.cpp", "#include \"tests/runner/shell/ShellTestUtil.h\"", "not in the layer table"},
        // Platform: only platform folders below, and the system headers.
        Case{"platform/gfx/SoftDevice.cpp", "#include \"platform/sys/Files.h\"", nullptr},
        Case{"platform/sys/Files.cpp", "#include \"platform/window/Window.h\"", "a higher layer"},
        Case{"platform/window/Window.cpp", "#include \"runner/core/Code/RValue.h\"", "platform/ includes only platform/"},
        Case{"platform/window/Window.cpp", "#include <SDL2/SDL.h>", nullptr},
        Case{"platform/sys/Files.cpp", "#include <unistd.h>", nullptr},
        // SDL and POSIX headers outside platform/; standard and library headers are fine.
        Case{"runner/shell/MainWindow.cpp", "#include <SDL2/SDL.h>", "platform/ only"},
        Case{"runner/shell/MainWindow.cpp", "  #  include <SDL.h>", "platform/ only"},
        Case{"runner/core/Platform/Thread.cpp", "#include <pthread.h>", "platform/ only"},
        Case{"runner/core/Platform/Thread.cpp", "#include <sys/stat.h>", "platform/ only"},
        Case{"runner/assets/Code_Constant.cpp", "#include <strings.h>", "platform/ only"},
        Case{"runner/core/Platform/Thread.cpp", "#include <thread>", nullptr},
        Case{"runner/sound/Audio_Main.cpp", "#include <tremor/ivorbisfile.h>", nullptr},
        Case{"game/world/player/Player.cpp", "#include <unistd.h>", "platform/ only"},
        // Game code: the interface, lower game folders and the generated ids; nothing else.
        Case{"game/world/player/Player.cpp", "#include \"runner/core/Interface/Values.h\"", nullptr},
        Case{"game/world/player/Player.cpp", "#include \"runner/core/Code/RValue.h\"", "only the game-code interface"},
        Case{"game/world/player/Player.cpp", "#include \"runner/shell/Runner.h\"", "only the game-code interface"},
        Case{"game/world/player/Player.cpp", "#include \"platform/sys/Files.h\"", "only the game-code interface"},
        Case{"game/world/player/Player.cpp", "#include \"game/level/Document.h\"", nullptr},
        Case{"game/world/player/Player.cpp", "#include \"game/world/enemies/castle/Castle.h\"", nullptr},
        Case{"game/world/weapons/Shell.cpp", "#include \"game/editor/Brush.h\"", "game/world may not include game/editor"},
        Case{"game/level/Document.cpp", "#include \"game/editor/Brush.h\"", "game/level may not include game/editor"},
        Case{"game/editor/Brush.cpp", "#include \"GameIds.h\"", nullptr},
        Case{"game/world/player/Player.cpp", "#include \"Near.h\"", nullptr},
        // Tools: runner/ and platform/, not game/.
        Case{"tools/builder/main.cpp", "#include \"runner/assets/Link_Tables.h\"", nullptr},
        Case{"tools/builder/main.cpp", "#include \"platform/sys/Files.h\"", nullptr},
        Case{"tools/builder/main.cpp", "#include \"tools/builder/FormWriter.h\"", nullptr},
        Case{"tools/builder/main.cpp", "#include \"game/level/Document.h\"", "tools/ include only runner/ and platform/"},
        // How includes are named.
        Case{"runner/core/Code/Instance.cpp", "#include \"Local.h\"", nullptr},
        Case{"runner/core/Code/Instance.cpp", "#include \"GameIds.h\"", "not beside the file"},
        Case{"runner/core/Code/Instance.cpp", "#include \"../shell/StartUp.h\"", "path from the source root"},
        Case{"runner/core/Code/Instance.cpp", "#include \"/usr/include/stdio.h\"", "path from the source root"},
        Case{"runner/core/Code/Instance.cpp", "#include \"runner/nothing/X.h\"", "not in the layer table"},
        Case{"runner/elsewhere/X.cpp", "#include \"runner/core/Code/RValue.h\"", "folder is not in the layer table"},
        // Not include lines.
        Case{"runner/core/Code/Instance.cpp", "// #include \"runner/shell/StartUp.h\"", nullptr},
        Case{"runner/core/Code/Instance.cpp", "const char* s = \"#include \\\"runner/shell/StartUp.h\\\"\";", nullptr}));

TEST(LayerRuleSource, NamesEveryBadLineOfAFile) {
  const std::string text =
      "// A file.\n"
      "#include \"runner/core/Code/RValue.h\"\n"
      "#include \"runner/shell/StartUp.h\"\n"
      "\n"
      "#include <SDL.h>\n";
  std::vector<layers::Violation> v = layers::CheckSource("runner/core/Code/Instance.cpp", text, Exists);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].line, 3);
  EXPECT_EQ(v[0].written, "\"runner/shell/StartUp.h\"");
  EXPECT_EQ(v[1].line, 5);
  EXPECT_EQ(v[1].written, "<SDL.h>");
  // The path carries no brackets; this is the form that FindAllowed compares with the allow-list.
  EXPECT_EQ(v[1].path, "SDL.h");
}

TEST(LayerRuleTable, EveryFolderOnceAndGroupsInOrder) {
  const std::vector<layers::Layer>& t = layers::LayerTable();
  std::set<std::string> seen;
  for (size_t i = 0; i < t.size(); ++i) {
    // RankOf returns the first matching row, so a second row for the same folder would have no
    // effect.
    EXPECT_TRUE(seen.insert(t[i].folder).second) << t[i].folder;
    if (i > 0) {
      // Compares the enumerators as numbers, so it relies on Group being declared in the order
      // Platform, Runner, Game, Tool. Equal neighbours are fine, since a group spans several rows.
      EXPECT_LE(int(t[i - 1].group), int(t[i].group)) << t[i].folder;
    }
  }
  for (const layers::Allowed& a : layers::AllowList()) EXPECT_NE(std::string(a.reason), "") << a.file;
}

// A small tree: a game file reaches a hidden header through the interface and a bare-named
// helper; a cycle and a generated header that is not in the tree are passed over.
TEST(IncludeClosure, FollowsQuotedIncludesToTheEnd) {
  // Near.h includes Player.cpp again to form the cycle. Code_Runner.h is in the tree but nothing
  // includes it, so it must stay out of the closure.
  const std::map<std::string, std::string> tree = {
      {"game/world/player/Player.cpp", "#include \"Near.h\"\n#include <vector>\n#include \"GameIds.h\"\n"},
      {"game/world/player/Near.h", "#include \"runner/core/Interface/Game_Call.h\"\n#include \"game/world/player/Player.cpp\"\n"},
      {"runner/core/Interface/Game_Call.h", "#include \"runner/core/Code/Code_Function.h\"\n"},
      {"runner/core/Code/Code_Function.h", "#include \"runner/core/Code/Core_Services.h\"\n"},
      {"runner/core/Code/Core_Services.h", ""},
      {"runner/core/Code/Code_Runner.h", ""}};
  auto read = [&](const std::string& path, std::string* text) {
    auto it = tree.find(path);
    // Returning false is how the walk learns that a file is missing; here that happens for
    // game/world/player/GameIds.h, the path the bare name resolves to.
    if (it == tree.end()) return false;
    *text = it->second;
    return true;
  };
  std::map<std::string, std::string> closure = layers::IncludeClosure("game/world/player/Player.cpp", read);
  // The five are Player.cpp, Near.h, Game_Call.h, Code_Function.h and Core_Services.h. A followed
  // GameIds.h would be a sixth entry, under its full path.
  EXPECT_EQ(closure.size(), 5u);
  EXPECT_FALSE(closure.count("runner/core/Code/Code_Runner.h"));
  EXPECT_FALSE(closure.count("GameIds.h"));
  EXPECT_FALSE(closure.count("vector"));
  EXPECT_EQ(layers::IncludeChain(closure, "runner/core/Code/Core_Services.h"),
            "game/world/player/Player.cpp -> game/world/player/Near.h -> runner/core/Interface/Game_Call.h -> "
            "runner/core/Code/Code_Function.h -> runner/core/Code/Core_Services.h");
  // The start file maps to "", so the chain ends at once and is the name alone.
  EXPECT_EQ(layers::IncludeChain(closure, "game/world/player/Player.cpp"), "game/world/player/Player.cpp");
}

}  // namespace
