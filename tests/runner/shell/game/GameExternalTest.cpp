// The running game binds the file-system library nsfs.dll from its folder through the external-call built-ins
// and keeps its settings and levels in the save area, the way the game's own scripts do.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/sys/LoadSave.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Code_Variable.h"
#include "tests/platform/sys/TempDir.h"
#include "tests/runner/shell/game/GameFixture.h"

using namespace gametest;

namespace {

// Runs a built-in by name and hands its result to the caller, who must release it; TextOf and
// Number below do that. The arguments are released here after the call. An unknown name fails the
// test and gives -12345, a number that no check here expects.
RValue Builtin(CInstance* self, const char* name, std::vector<RValue> args) {
  int32_t index = -1;
  EXPECT_TRUE(Function_Find(name, &index)) << name;
  if (index < 0) return RValue_Real(-12345);
  // The pointers refer to the elements of args, so args must not grow or shrink until the call has
  // returned.
  std::vector<RValue*> pointers;
  for (RValue& a : args) pointers.push_back(&a);
  RValue result = RValue_Undefined();
  CallBuiltinByIndex(self, self, &result, int32_t(args.size()), index, pointers.data());
  for (RValue& a : args) RValue_Clear(&a);
  return result;
}

// Takes over the value: the text is copied out before RValue_Clear releases it.
std::string TextOf(RValue v) {
  std::string s = v.Kind() == VALUE_STRING && v.str && v.str->text ? v.str->text : "<not a text>";
  RValue_Clear(&v);
  return s;
}

// Also releases its value, which is why calls whose result is not needed are still wrapped in it.
double Number(RValue v) {
  double d = v.Kind() == VALUE_REAL ? v.real : -12345;
  RValue_Clear(&v);
  return d;
}

// The ids FS_init keeps, in its order of definition.
enum Fs { kOpenWrite, kWrite, kOpenRead, kRead, kClose, kExists, kFindFirst, kFindNext, kFsCount };

// FS_init: the eight definitions, each with "nsfs.dll", dll_cdecl, the result kind, the count and the kinds.
std::vector<double> FsInit(CInstance* self) {
  // In restype and kinds, 1 stands for a text and 0 for a number: file_text_open_write_ns takes a
  // name and a number and gives back a numeric handle.
  struct Binding {
    const char* name;
    double restype;
    std::vector<double> kinds;
  } bindings[] = {
      {"file_text_open_write_ns", 0, {1, 0}}, {"file_text_write_line_ns", 0, {0, 1}},
      {"file_text_open_read_ns", 0, {1, 0}},  {"file_text_read_line_ns", 1, {0}},
      {"file_text_close_ns", 0, {0}},         {"file_exists_ns", 0, {1}},
      {"file_find_first_ns", 1, {1}},         {"file_find_next_ns", 1, {}},
  };
  // Fs indexes this list by enumerator, so the rows above must stay in the order of the enum.
  std::vector<double> ids;
  for (const Binding& b : bindings) {
    // Five fixed arguments come first, then one for each kind: {1, 0} passes a count of 2 and
    // makes seven arguments in all.
    std::vector<RValue> args = {Text("nsfs.dll"), Text(b.name), RValue_Real(0), RValue_Real(b.restype),
                                RValue_Real(double(b.kinds.size()))};
    for (double k : b.kinds) args.push_back(RValue_Real(k));
    ids.push_back(Number(Builtin(self, "external_define", args)));
  }
  return ids;
}

// The wrappers: external_call with the id first.
RValue Fs(CInstance* self, const std::vector<double>& ids, Fs which, std::vector<RValue> args) {
  // The index is not checked here, so callers compare the size of ids with kFsCount first.
  args.insert(args.begin(), RValue_Real(ids[which]));
  return Builtin(self, "external_call", args);
}

class GameExternalTest : public GameRunTest {
 protected:
  void SetUp() override {
    GameRunTest::SetUp();
    xdg = std::make_unique<ScopedEnv>("XDG_DATA_HOME", data.path);
    std::filesystem::copy_file(std::string(ZB_BINARY_DIR_PATH) + "/nsfs.dll", dir / "nsfs.dll");
    g_ErrorReport.lastError.clear();
  }
  void TearDown() override {
    LoadSave_Reset();
    GameRunTest::TearDown();
  }
  std::string Saved(const std::string& name) { return ReadText(data / ("MorvelEditor/" + name)); }

  // Declared before xdg, so it is destroyed after it: the folder outlives the variable that points
  // to it.
  TempDir data;
  std::unique_ptr<ScopedEnv> xdg;
};

// The reaction runs inside Run and only records what it saw in these locals; the checks follow
// once the game has ended.
TEST_F(GameExternalTest, TheGameKeepsSettingsAndLevelsThroughNsfs) {
  bool libraryBeside = false;
  std::vector<double> ids;
  std::vector<std::string> settings, found;
  std::string level;
  double exists = -1, absent = -1, failed = 0;
  const std::string line = "{\"version\":1,\"sections\":[{\"name\":\"Main\"}]}";
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "GameStart") return;
    // The start-up test: working_directory + "\nsfs.dll" through the file-name mapping.
    RValue wd = RValue_Undefined();
    Variable_GetValue_Direct(self, Variable_BuiltIn_Find("working_directory"), ARRAY_INDEX_WHOLE, &wd);
    libraryBeside = LoadSave_BundleFileExists(TextOf(wd) + "\\nsfs.dll");
    ids = FsInit(self);
    if (ids.size() != kFsCount) return;

    double h = Number(Fs(self, ids, kOpenWrite, {Text("Settings.dat"), RValue_Real(-1)}));
    // The values travel as texts, so 0.75 must come back with the same characters.
    for (const char* value : {"1", "0.75", "3"}) Number(Fs(self, ids, kWrite, {RValue_Real(h), Text(value)}));
    Number(Fs(self, ids, kClose, {RValue_Real(h)}));
    h = Number(Fs(self, ids, kOpenRead, {Text("Settings.dat"), RValue_Real(-1)}));
    for (int i = 0; i < 3; ++i) settings.push_back(TextOf(Fs(self, ids, kRead, {RValue_Real(h)})));
    Number(Fs(self, ids, kClose, {RValue_Real(h)}));

    // Nothing in this test creates the folder Level, and the name holds a space; the open has to
    // cope with both.
    h = Number(Fs(self, ids, kOpenWrite, {Text("Level/My Level.json"), RValue_Real(-1)}));
    Number(Fs(self, ids, kWrite, {RValue_Real(h), Text(line)}));
    Number(Fs(self, ids, kClose, {RValue_Real(h)}));
    exists = Number(Fs(self, ids, kExists, {Text("Level/My Level.json")}));
    absent = Number(Fs(self, ids, kExists, {Text("Level/Missing.json")}));
    // Only the first call takes the pattern; later ones continue that search until an empty text
    // ends it. Names come back without their folder.
    for (std::string n = TextOf(Fs(self, ids, kFindFirst, {Text("Level/*.json")})); !n.empty();
         n = TextOf(Fs(self, ids, kFindNext, {})))
      found.push_back(n);
    h = Number(Fs(self, ids, kOpenRead, {Text("Level/My Level.json"), RValue_Real(-1)}));
    level = TextOf(Fs(self, ids, kRead, {RValue_Real(h)}));
    Number(Fs(self, ids, kClose, {RValue_Real(h)}));
    // A wrapper of a failed definition gives -1.
    failed = Number(Builtin(self, "external_call", {RValue_Real(-1), Text("Settings.dat")}));
  };
  ASSERT_EQ(Run({"-testframes", "1"}), 0);
  EXPECT_TRUE(libraryBeside);
  // Ids count up from 0 in order of definition, so 0 is a valid id and -1 is free to mean failure.
  EXPECT_EQ(ids, (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(settings, (std::vector<std::string>{"1", "0.75", "3"}));
  EXPECT_GT(exists, 0.5);
  EXPECT_LE(absent, 0.5);
  EXPECT_EQ(found, std::vector<std::string>{"My Level.json"});
  EXPECT_EQ(level, line);
  EXPECT_EQ(failed, -1);
  // Read straight from disk, which shows the line end that each write adds and each read drops.
  EXPECT_EQ(Saved("Settings.dat"), "1\n0.75\n3\n");
  EXPECT_EQ(Saved("Level/My Level.json"), line + "\n");
  EXPECT_EQ(g_ErrorReport.lastError, "");
}

// Definitions still give the ids 0 to 7, but the open returns 0 and leaves no save folder behind.
TEST_F(GameExternalTest, WithTheExtSwitchTheLibraryIsBoundButNeverCalled) {
  std::vector<double> ids;
  // Starts at -1 so that the 0 checked below can only come from the call.
  double handle = -1;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "GameStart") return;
    ids = FsInit(self);
    if (ids.size() == kFsCount) handle = Number(Fs(self, ids, kOpenWrite, {Text("Settings.dat"), RValue_Real(-1)}));
  };
  ASSERT_EQ(Run({"-testframes", "1", "-ext"}), 0);
  EXPECT_EQ(ids, (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(handle, 0);
  EXPECT_FALSE(zb::sys::DirectoryExists(data / "MorvelEditor"));
}

TEST_F(GameExternalTest, RestrictedGameDataHasNoExternalCalls) {
  // The flag must be set before Write puts the header into the game data that Run loads.
  game.header.infoFlags |= 0x1000;
  Write();
  // Starts as true so that the test fails if the reaction never runs.
  bool defined = true;
  g_React = [&](const std::string& e, CInstance*) {
    if (e != "GameStart") return;
    int32_t index = -1;
    defined = Function_Find("external_define", &index) || Function_Find("external_call", &index);
  };
  ASSERT_EQ(Run({"-testframes", "1"}), 0);
  EXPECT_FALSE(defined);
}

}  // namespace
