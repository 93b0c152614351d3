// The program's link record binds only to the game data it was made from: other data runs its own
// bytecode (instance variables, the code listing) or is refused with a message naming the entry.

#include "tests/runner/shell/game/BytecodeGameFixture.h"

#include <functional>
#include <memory>

#include "platform/sys/ConsoleOut.h"
#include "runner/assets/Runner_Form.h"
#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/VM_Debug.h"

namespace {

std::vector<std::string> s_BindErrors, s_BindDebug, s_BindRuntimeErrors;
int s_BindNativeCreates = 0;

void BindNativeCreate(CInstance*, CInstance*) { ++s_BindNativeCreates; }

void BindTap(zb::sys::ConsoleKind kind, const std::string& text) {
  if (kind == zb::sys::ConsoleKind::Error) s_BindErrors.push_back(text);
  if (kind == zb::sys::ConsoleKind::Debug) s_BindDebug.push_back(text);
}

// obj_hp's Create event sets self.hp to 5, its Step event adds 1; each shows "hp " + string(self.hp).
const char* kBindShowHp = R"(
  push.s "hp "
  conv.s.v
  push.v self.hp
  call.i string 1
  add.v.v
  call.i show_debug_message 1
  popz.v
)";
const std::string kBindCreateHp = std::string("push.d 5\npop.v.d self.hp\n") + kBindShowHp;
const std::string kBindStepHp = std::string("push.v self.hp\npush.d 1\nconv.d.v\nadd.v.v\npop.v.v self.hp\n") + kBindShowHp;
const char* kBindHello = "push.s \"bytecode ran\"\nconv.s.v\ncall.i show_debug_message 1\npopz.v";

// One object with the given events (type, subtype, code index) and one room holding one instance of it.
void BindObjectRoom(zbb::Game& game, const std::string& name, const std::vector<zbb::Event>& events) {
  zbb::Object obj;
  obj.name = name;
  obj.events = events;
  game.objects.push_back(obj);
  zbb::Room room;
  room.name = "rm_a";
  zbb::RoomInstance in;
  in.object = int32_t(game.objects.size()) - 1;
  in.id = 100001;
  room.instances.push_back(in);
  game.rooms.push_back(room);
  game.header.lastInstanceId = 100001;
}

// Game data with native code only: the object's Create event is a generated function's entry.
zbb::Game BindNativeGame(const std::string& objectName) {
  zbb::Game game;
  BindObjectRoom(game, objectName, {{0, 0, game.CodeIndex("zbl_Object_" + objectName + "_Create_0")}});
  return game;
}

class GameLinkBindingTest : public BytecodeGameFixture {
 protected:
  void SetUp() override {
    BytecodeGameFixture::SetUp();
    s_BindErrors.clear();
    s_BindDebug.clear();
    s_BindRuntimeErrors.clear();
    s_BindNativeCreates = 0;
    zb::sys::g_ConsoleTap = BindTap;
    g_CoreServices.runtimeErrorHook = [](const char* text) { s_BindRuntimeErrors.push_back(text); };
    // The program always carries a link record: here one made from obj_native's game.
    native = BindNativeGame("obj_native");
    link = std::make_unique<fixture::LinkedCode>(native, BindNativeCreate);
    link->Install();
  }
  void TearDown() override {
    fixture::LinkedCode::Remove();
    zb::sys::g_ConsoleTap = nullptr;
    g_CoreServices.runtimeErrorHook = nullptr;
    BytecodeGameFixture::TearDown();
  }
  // Writes the game to `file` in the test's folder; runs it for two frames; gives the exit code.
  int RunGame(const zbb::Game& game, const std::string& file, const std::vector<std::string>& extra = {}) {
    std::vector<uint8_t> bytes;
    std::string err;
    EXPECT_TRUE(zbb::WriteGameData(game, bytes, err)) << err;
    EXPECT_TRUE(zbb::WriteFileBytes((dir / file).string(), bytes, err)) << err;
    output = (dir / (file + ".out")).string();
    std::vector<std::string> args = {"MorvelEditor", "-headless", "-testnowait", "-testframes", "2",
                                     "-game", (dir / file).string(), "-output", output};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunWholeProgram(std::move(args));
  }
  std::string Output() const {
    std::ifstream in(output);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += l;
    return all;
  }
  zbb::Game native;
  std::unique_ptr<fixture::LinkedCode> link;
  std::string output;
};

// Each load decides anew: the record's own data runs natively, other data its bytecode, and the
// record's data again natively.
TEST_F(GameLinkBindingTest, TheLinkBindsOnlyToTheDataItWasMadeFrom) {
  zbb::Game bytecode;
  std::string err;
  int32_t create = zbb::AssembleCode(bytecode, "obj_speaker_Create_0", kBindHello, err);
  ASSERT_GE(create, 0) << err;
  BindObjectRoom(bytecode, "obj_speaker", {{0, 0, create}});

  EXPECT_EQ(RunGame(native, "native.win"), 0);
  EXPECT_EQ(s_BindNativeCreates, 1);
  EXPECT_EQ(RunGame(bytecode, "bytecode.win"), 0);
  EXPECT_NE(Output().find("bytecode ran"), std::string::npos) << Output();
  EXPECT_EQ(s_BindNativeCreates, 1);
  EXPECT_EQ(RunGame(native, "native.win"), 0);
  EXPECT_EQ(s_BindNativeCreates, 2);
  EXPECT_TRUE(s_BindRuntimeErrors.empty()) << s_BindRuntimeErrors.front();
}

// Data that the record was not made from and that has no bytecode for an entry it runs.
TEST_F(GameLinkBindingTest, DataWithoutBytecodeForAnEntryIsRefusedNamingIt) {
  struct Case {
    const char* name;
    std::function<zbb::Game()> make;
    const char* entry;
  };
  const Case cases[] = {
      {"an event of native code for other data", [] { return BindNativeGame("obj_other"); },
       "entry 0 (event 0,0 of object obj_other)"},
      {"a script beyond the bytecode",
       [] {
         zbb::Game g;
         std::string err;
         int32_t create = zbb::AssembleCode(g, "obj_speaker_Create_0", kBindHello, err);
         BindObjectRoom(g, "obj_speaker", {{0, 0, create}});
         g.scripts.push_back({"scr_missing", create + 1});
         return g;
       },
       "entry 1 (script scr_missing)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s_BindErrors.clear();
    EXPECT_EQ(RunGame(c.make(), "other.win"), 1);
    std::string errors = Joined(s_BindErrors);
    EXPECT_NE(errors.find(std::string("other.win: Error on load Unable to find code ") + c.entry +
                          ": the game data has no bytecode for it, and this program's own code was made for "
                          "other game data"),
              std::string::npos)
        << errors;
    EXPECT_EQ(Output().find("bytecode ran"), std::string::npos);
  }
  EXPECT_EQ(s_BindNativeCreates, 0);
}

// An instance variable written by bytecode reads back in the same event and in later steps.
TEST_F(GameLinkBindingTest, BytecodeInstanceVariablesKeepTheirValues) {
  zbb::Game game;
  std::string err;
  int32_t create = zbb::AssembleCode(game, "obj_hp_Create_0", kBindCreateHp, err);
  ASSERT_GE(create, 0) << err;
  int32_t step = zbb::AssembleCode(game, "obj_hp_Step_0", kBindStepHp, err);
  ASSERT_GE(step, 0) << err;
  BindObjectRoom(game, "obj_hp", {{0, 0, create}, {3, 0, step}});
  EXPECT_EQ(RunGame(game, "hp.win"), 0);
  std::string out = Output();
  for (const char* line : {"hp 5", "hp 6", "hp 7"}) EXPECT_NE(out.find(line), std::string::npos) << out;
  EXPECT_TRUE(s_BindRuntimeErrors.empty()) << s_BindRuntimeErrors.front();
}

// -listcode lists each code entry's bytecode on the debug console before it runs; without it, nothing.
TEST_F(GameLinkBindingTest, TheListingSwitchListsTheCodeBeforeItRuns) {
  zbb::Game game;
  std::string err;
  int32_t create = zbb::AssembleCode(game, "obj_speaker_Create_0", kBindHello, err);
  ASSERT_GE(create, 0) << err;
  BindObjectRoom(game, "obj_speaker", {{0, 0, create}});
  auto listed = [] {
    for (const std::string& l : s_BindDebug)
      if (l.find("show_debug_message") != std::string::npos && l.find("call.i") != std::string::npos) return true;
    return false;
  };
  EXPECT_EQ(RunGame(game, "listed.win", {"-listcode"}), 0);
  EXPECT_TRUE(listed()) << Joined(s_BindDebug);
  s_BindDebug.clear();
  EXPECT_EQ(RunGame(game, "listed.win"), 0);
  EXPECT_FALSE(listed());
  EXPECT_FALSE(g_VMListingSwitch);
}

}  // namespace
