// The built program (with its own game's link record, as always) on game data made by the builder:
// bytecode data runs its own code; data with neither the program's code nor bytecode is refused.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/runner/shell/game/OlderSave.h"
#include "tests/runner/shell/game/ScriptModelListings.h"
#include "tools/builder/Assembler.h"
#include "tools/builder/FormWriter.h"

namespace {

namespace fs = std::filesystem;

// obj_hp's Create event sets self.hp to 5 and shows it with the answer of scr_answer(6, 7); its Step
// event adds 1 to self.hp and shows it.
const char* kAnswer = "push.b.v @argument0\npush.b.v @argument1\nmul.v.v\nret.v";
const char* kShowHp = R"(
  push.s "hp "
  conv.s.v
  push.v self.hp
  call.i string 1
  add.v.v
  call.i show_debug_message 1
  popz.v
)";
const char* kCreate = R"(
  push.d 5
  pop.v.d self.hp
  push.s "answer "
  conv.s.v
  push.d 7
  conv.d.v
  push.d 6
  conv.d.v
  call.i scr_answer 2
  call.i string 1
  add.v.v
  call.i show_debug_message 1
  popz.v
)";
const char* kStep = "push.v self.hp\npush.d 1\nconv.d.v\nadd.v.v\npop.v.v self.hp\n";

void AddObjectRoom(zbb::Game& game, const std::string& name, const std::vector<zbb::Event>& events) {
  zbb::Object obj;
  obj.name = name;
  obj.events = events;
  game.objects.push_back(obj);
  zbb::Room room;
  room.name = "rm_a";
  zbb::RoomInstance in;
  in.object = 0;
  in.id = 100001;
  room.instances.push_back(in);
  game.rooms.push_back(room);
  game.header.lastInstanceId = 100001;
  game.header.name = "zb_program_test";
}

class BytecodeProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("zb_program_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  // Writes the game and runs the program on it for two frames, with the extra arguments; gives the exit
  // code. `out` gets what the game printed (the -output file, unless `output` is false), `err` the error
  // stream. `shell` runs in the shell before the program starts (a resource limit, say).
  int Run(const zbb::Game& game, const std::string& extra = "", const std::string& shell = "", bool output = true) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(zbb::WriteGameData(game, bytes, error)) << error;
    EXPECT_TRUE(zbb::WriteFileBytes((dir / "game.win").string(), bytes, error)) << error;
    for (const char* name : {"out.txt", "err.txt"}) {
      std::error_code ec;
      fs::remove(dir / name, ec);
    }
    std::string command = shell + "XDG_DATA_HOME='" + dir.string() + "' '" + ZB_MORVEL_EXE +
                          "' -headless -testnowait -testframes 2 -game '" + (dir / "game.win").string() + "' " +
                          (output ? "-output '" + (dir / "out.txt").string() + "' " : "") + extra + " 2> '" +
                          (dir / "err.txt").string() + "'";
    int status = std::system(command.c_str());
    out = Read(dir / "out.txt");
    err = Read(dir / "err.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  fs::path dir;
  std::string out, err;
};

// The Create event of obj_net sends the framed packet "aaa" on a datagram socket (which has no peer).
const char* kSendPacket = R"(
  push.d 1
  conv.d.v
  call.i network_create_socket 1
  pop.v.v self.sock
  push.d 1
  conv.d.v
  push.d 0
  conv.d.v
  push.d 3
  conv.d.v
  call.i buffer_create 3
  pop.v.v self.buf
  push.d 3
  conv.d.v
  push.d 97
  conv.d.v
  push.d 1
  conv.d.v
  push.d 0
  conv.d.v
  push.v self.buf
  call.i buffer_fill 5
  popz.v
  push.d 3
  conv.d.v
  push.v self.buf
  push.v self.sock
  call.i network_send_packet 3
  popz.v
  push.s "sent"
  conv.s.v
  call.i show_debug_message 1
  popz.v
)";

TEST_F(BytecodeProgram, RunsTheCodeOfBytecodeGameData) {
  zbb::Game game;
  std::string error;
  int32_t answer = zbb::AssembleCode(game, "scr_answer", kAnswer, error, 2);
  ASSERT_GE(answer, 0) << error;
  int32_t create = zbb::AssembleCode(game, "obj_hp_Create_0", kCreate + std::string(kShowHp), error);
  ASSERT_GE(create, 0) << error;
  int32_t step = zbb::AssembleCode(game, "obj_hp_Step_0", kStep + std::string(kShowHp), error);
  ASSERT_GE(step, 0) << error;
  game.scripts.push_back({"scr_answer", answer});
  AddObjectRoom(game, "obj_hp", {{0, 0, create}, {3, 0, step}});
  EXPECT_EQ(Run(game), 0) << err;
  // The Create event's output, its instance variable in the same event and in the two steps.
  for (const char* line : {"answer 42", "hp 5", "hp 6", "hp 7"}) EXPECT_NE(out.find(line), std::string::npos) << out;
  EXPECT_EQ(err.find("not set before reading"), std::string::npos) << err;
}

// Script model: an array joined with itself (kJoinItself) recurses on the machine stack for ever. With an
// unlimited stack the system reports all the address space below the stack as its room; the recursion still
// ends with the stack report and exit code 1, long before memory runs out.
TEST_F(BytecodeProgram, EndlessRecursionOnAnUnlimitedStackEndsWithTheReport) {
  rlimit stack{};
  ASSERT_EQ(::getrlimit(RLIMIT_STACK, &stack), 0);
  if (stack.rlim_max != RLIM_INFINITY) GTEST_SKIP() << "the stack's hard limit is not unlimited";
  zbb::Game game;
  game.header.infoFlags |= 0x8000;  // the script model
  std::string error;
  int32_t create = zbb::AssembleCode(game, "obj_rec_Create_0", kJoinItself, error);
  ASSERT_GE(create, 0) << error;
  AddObjectRoom(game, "obj_rec", {{0, 0, create}});
  // A program that recursed until memory ran out is stopped after 30 seconds, so the test fails instead.
  EXPECT_EQ(Run(game, "", "ulimit -s unlimited && timeout -s KILL 30 env "), 1) << err;
  EXPECT_NE((out + err).find("Stack overflow detected - obj_rec_Create_0\n"), std::string::npos) << out << err;
}

// What the debug console prints (the code trace, the code listing, the packet dumps) reaches the
// -debugoutput file of a headless run, and nothing of it without the switch that asks for it.
TEST_F(BytecodeProgram, TheDebugConsoleWritesIntoTheDebugOutputFile) {
  zbb::Game game;
  std::string error;
  int32_t create = zbb::AssembleCode(game, "obj_net_Create_0", kSendPacket, error);
  ASSERT_GE(create, 0) << error;
  AddObjectRoom(game, "obj_net", {{0, 0, create}});
  const std::string file = (dir / "debug.txt").string();
  struct Case {
    const char* option;
    std::vector<std::string> lines;
  } cases[] = {
      {"-trace", {"script = obj_net_Create_0\n"}},
      {"-listcode", {"call.i", "network_send_packet", "push.s", "\"sent\""}},
      {"-networkdebug", {"WRI : 00000000 ::  61 61 61\t a a a\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    std::error_code ec;
    fs::remove(file, ec);
    ASSERT_EQ(Run(game, std::string(c.option) + " -debugoutput '" + file + "'"), 0) << err;
    EXPECT_NE(out.find("sent"), std::string::npos) << out;
    std::string written = Read(file);
    for (const std::string& line : c.lines)
      EXPECT_NE(written.find(line), std::string::npos) << line << " in:\n" << written;
    // The other switches' lines stay out.
    for (const Case& other : cases) {
      if (&other == &c) continue;
      EXPECT_EQ(written.find(other.lines[0]), std::string::npos) << other.lines[0] << " in:\n" << written;
    }
  }
}

TEST_F(BytecodeProgram, RefusesDataWithNeitherItsCodeNorBytecode) {
  zbb::Game game;
  AddObjectRoom(game, "obj_native", {{0, 0, game.CodeIndex("zbl_Object_obj_native_Create_0")}});
  EXPECT_EQ(Run(game), 1);
  EXPECT_NE(err.find("game.win: Error on load Unable to find code entry 0 (event 0,0 of object obj_native): the game "
                     "data has no bytecode for it, and this program's own code was made for other game data"),
            std::string::npos)
      << err;
}

// Every error report of a headless run reaches the error stream, with or without -output: a non-fatal one,
// after which the game goes on, and the fatal one that ends it (exit code 1). The -output file keeps its copy
// of each.
TEST_F(BytecodeProgram, AHeadlessRunWritesEachErrorReportToTheErrorStream) {
  zbb::Game game;
  std::string error;
  // show_error(text, fatal).
  auto showError = [](bool fatal, const std::string& text) {
    return std::string("push.d ") + (fatal ? "1" : "0") + "\nconv.d.v\npush.s \"" + text +
           "\"\nconv.s.v\ncall.i show_error 2\npopz.v\n";
  };
  const std::string after = "push.s \"went on\"\nconv.s.v\ncall.i show_debug_message 1\npopz.v\n";
  int32_t create = zbb::AssembleCode(game, "obj_err_Create_0", showError(false, "a report the game survives") + after, error);
  ASSERT_GE(create, 0) << error;
  int32_t step = zbb::AssembleCode(game, "obj_err_Step_0", showError(true, "a report that ends the game"), error);
  ASSERT_GE(step, 0) << error;
  AddObjectRoom(game, "obj_err", {{0, 0, create}, {3, 0, step}});
  // The head of each report as the error line gives it, and the report's own text further on.
  const std::string hashes(92, '#');
  const struct {
    std::string head, text;
  } reports[] = {
      {"ERROR!!! :: " + hashes + "\nERROR in\naction number 1\n", "for object obj_err:\n\n\na report the game survives\n"},
      {"ERROR!!! :: " + hashes + "\nFATAL ERROR in\naction number 1\n", "for object obj_err:\n\n\na report that ends the game\n"},
  };
  for (bool output : {false, true}) {
    SCOPED_TRACE(output ? "with -output" : "without -output");
    EXPECT_EQ(Run(game, "", "", output), 1) << err;
    for (const auto& report : reports) {
      size_t head = err.find(report.head), text = err.find(report.text);
      EXPECT_NE(head, std::string::npos) << report.head << " in the error stream:\n" << err;
      EXPECT_NE(text, std::string::npos) << report.text << " in the error stream:\n" << err;
      EXPECT_LT(head, text) << err;
      EXPECT_EQ(err.find(report.text, text + 1), std::string::npos) << "twice in the error stream:\n" << err;
      if (output) {
        EXPECT_NE(out.find(report.head), std::string::npos) << "the -output file:\n" << out;
        EXPECT_NE(out.find(report.text), std::string::npos) << "the -output file:\n" << out;
      }
    }
    if (output) {
      EXPECT_NE(out.find("went on"), std::string::npos) << out;
    }
  }
}

// A save whose globals record counts other globals than the data declares is the fatal "Save game format
// has changed", raised by the restore at the start of a step, outside any event: its report is headed as
// an error outside any event, not as a shader's compile error, and the program ends with exit code 1.
TEST_F(BytecodeProgram, TheFormatChangeOfASaveIsHeadedAsAnErrorOutsideAnyEvent) {
  zbb::Game game;
  std::string error;
  int32_t create = zbb::AssembleCode(game, "obj_loader_Create_0",
                                     "push.s \"other.sav\"\nconv.s.v\ncall.i game_load 1\npopz.v\n", error);
  ASSERT_GE(create, 0) << error;
  AddObjectRoom(game, "obj_loader", {{0, 0, create}});
  // The save's header (mark, game id, room, room change, transition, score, show score, captions changed,
  // caption, lives, show lives, caption, health, show health, caption, cursor, step, draw events), then a
  // count of 5 globals where the data declares none.
  std::vector<uint8_t> save;
  auto word = [&](int32_t v) {
    for (int k = 0; k < 4; ++k) save.push_back(uint8_t(uint32_t(v) >> (8 * k)));
  };
  for (int32_t v : {851, 0, 0, -1, 0, 0, 0, 0}) word(v);
  save.push_back(0);
  word(3);
  word(0);
  save.push_back(0);
  for (int k = 0; k < 8; ++k) save.push_back(0);
  word(0);
  save.push_back(0);
  for (int32_t v : {-1, 1, 1, 5}) word(v);
  fs::create_directories(dir / "zb_program_test");
  std::ofstream(dir / "zb_program_test" / "other.sav", std::ios::binary)
      .write(reinterpret_cast<const char*>(save.data()), std::streamsize(save.size()));
  EXPECT_EQ(Run(game), 1) << err;
  const std::string all = out + err;
  EXPECT_NE(all.find("FATAL ERROR\n\n\nSave game format has changed\n"), std::string::npos) << all;
  EXPECT_EQ(all.find("Shader"), std::string::npos) << all;
}

// Data whose only variable is an instance variable declares no global: a save of the form written before the
// names shared their ids (a global count of 0, the instance's record with its one variable) loads with the
// value in its variable, and a save made now holds the count the data declares, 0, although a global was
// given by name since.
TEST_F(BytecodeProgram, ASaveOfDataWithoutGlobalsHoldsTheirDeclaredCountOf0) {
  zbb::Game game;
  std::string error;
  int32_t create = zbb::AssembleCode(
      game, "obj_hp_Create_0",
      "push.d 5\npop.v.d self.hp\npush.s \"older.sav\"\nconv.s.v\ncall.i game_load 1\npopz.v\n", error);
  ASSERT_GE(create, 0) << error;
  int32_t step = zbb::AssembleCode(game, "obj_hp_Step_0",
                                   std::string(kShowHp) +
                                       "push.d 1\nconv.d.v\npush.s \"late\"\nconv.s.v\ncall.i variable_global_set 2\n"
                                       "popz.v\npush.s \"new.sav\"\nconv.s.v\ncall.i game_save 1\npopz.v\n",
                                   error);
  ASSERT_GE(step, 0) << error;
  AddObjectRoom(game, "obj_hp", {{0, 0, create}, {3, 0, step}});
  const std::vector<uint8_t> older = oldersave::Save({}, {{100001, 0, 12, false, true, {40}}}, {}, 1);
  fs::create_directories(dir / "zb_program_test");
  std::ofstream(dir / "zb_program_test" / "older.sav", std::ios::binary)
      .write(reinterpret_cast<const char*>(older.data()), std::streamsize(older.size()));
  EXPECT_EQ(Run(game), 0) << err;
  EXPECT_NE(out.find("hp 40"), std::string::npos) << out << err;
  EXPECT_EQ(out.find("hp 5"), std::string::npos) << out;
  // The new save's globals record follows the header: eight words, a caption, two words, a caption, a double,
  // a word, a caption and three words.
  const std::string saved = Read(dir / "zb_program_test" / "new.sav");
  size_t at = 32;
  auto text = [&] { at = saved.find('\0', at) + 1; };
  text();
  at += 8;
  text();
  at += 12;
  text();
  at += 12;
  ASSERT_LE(at + 4, saved.size());
  int32_t globals = -1;
  std::memcpy(&globals, saved.data() + at, 4);
  EXPECT_EQ(globals, 0);
}

}  // namespace
