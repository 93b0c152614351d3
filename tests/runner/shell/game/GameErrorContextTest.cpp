// Where an error happened, as the report of the running program gives it: an error raised by an instance's
// creation code, a room's creation code, the game-start code or a bytecode event carries its "at" line naming
// the code that ran and its "called from" lines, in linked game code and in bytecode, fatal or not.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runner/core/Code/StackTrace.h"
#include "tests/runner/shell/game/BytecodeGameFixture.h"
#include "tests/runner/shell/game/GameFixture.h"

using namespace gametest;

// Named: the unity build puts this file in one unit with others.
namespace error_context_test {

// Where the failing code sits in the game.
enum class Where { InstanceCode, RoomCode, GameStart, StepEvent };

struct Case {
  const char* what;
  Where where;
  bool fatal;
};

const Case kCases[] = {
    {"instance creation code", Where::InstanceCode, false},
    {"instance creation code, fatal", Where::InstanceCode, true},
    {"room creation code", Where::RoomCode, false},
    {"room creation code, fatal", Where::RoomCode, true},
    {"game-start code", Where::GameStart, false},
    {"game-start code, fatal", Where::GameStart, true},
};

const char* CodeName(Where where) {
  switch (where) {
    case Where::InstanceCode: return "zbl_RoomCC_rm_a_100001_Create";
    case Where::RoomCode: return "zbl_RoomCC_rm_a_Create";
    case Where::GameStart: return "zbl_GlobalScript_gs_setup";
    case Where::StepEvent: return "zbl_Object_obj_a_Step_0";
  }
  return "";
}

// The error each failing code raises: a non-fatal one through instance_create, or a fatal one.
const char* kNonFatalText = "Creating instance for non-existing object: 99";
const char* kFatalText = "it failed";

// The whole report of `c`, whose error was raised in `code`, with these "called from" lines.
std::string ExpectedReport(const Case& c, const std::string& calledFrom) {
  const std::string hashes(92, '#'), dashes(92, '-');
  const std::string prefix = c.fatal ? "FATAL " : "";
  const std::string text = c.fatal ? kFatalText : kNonFatalText;
  std::string header;
  switch (c.where) {
    case Where::RoomCode: header = prefix + "ERROR in\nthe creation code\nof room rm_a:\n\n\n" + text; break;
    case Where::StepEvent:
      header = prefix + "ERROR in\naction number 1\nof  Step Event0\nfor object obj_a:\n\n\n" + text;
      break;
    default: header = prefix + "ERROR\n\n\n" + text;
  }
  return hashes + "\n" + header + "\nat " + CodeName(c.where) + "\n" + hashes + "\n" + dashes + "\n" + calledFrom;
}

// ---------------------------------------------------------------- linked game code

bool s_Fatal = false;

// Linked code as generated functions are: a frame named after the code, on its second line when it fails.
void FailingCode(CInstance* self, const char* name) {
  StackTraceScope frame(name);
  frame.Line(2);
  if (s_Fatal) {
    CallBuiltin(self, "show_error", {Text(kFatalText), R(1)});
  } else {
    RValue r = CallBuiltin(self, "instance_create", {R(0), R(0), R(99)});
    RValue_Clear(&r);
  }
}
void FailingInstanceCode(CInstance* self, CInstance*) { FailingCode(self, CodeName(Where::InstanceCode)); }
void FailingRoomCode(CInstance* self, CInstance*) { FailingCode(self, CodeName(Where::RoomCode)); }
void FailingGameStart(CInstance* self, CInstance*) { FailingCode(self, CodeName(Where::GameStart)); }

class GameErrorContextTest : public GameRunTest {};

TEST_F(GameErrorContextTest, AnErrorInCreationCodeIsReportedWhereItHappened) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    game = LogGame();
    const int32_t index = game.CodeIndex(CodeName(c.where));
    GeneratedEventFn failing = FailingInstanceCode;
    if (c.where == Where::InstanceCode) game.rooms[0].instances[0].code = index;
    if (c.where == Where::RoomCode) game.rooms[0].code = index, failing = FailingRoomCode;
    if (c.where == Where::GameStart) game.globalInit = {index}, failing = FailingGameStart;
    Write();
    (*code)[size_t(index)].event = failing;
    code->Install();
    s_Fatal = c.fatal;
    g_ErrorReport.lastError.clear();
    EXPECT_EQ(Run({"-testframes", "2"}), c.fatal ? 1 : 0);
    EXPECT_EQ(g_ErrorReport.lastError,
              ExpectedReport(c, "called from - " + std::string(CodeName(c.where)) + " (line 2)\n"));
    fixture::LinkedCode::Remove();
  }
}

// ---------------------------------------------------------------- bytecode

// Raises the case's error; a built-in called from bytecode is a frame of the call stack.
std::string FailingBytecode(bool fatal) {
  if (fatal) return "push.i 1\nconv.i.v\npush.s \"" + std::string(kFatalText) + "\"\nconv.s.v\ncall.i show_error 2\npopz.v";
  return "push.i 99\nconv.i.v\npush.i 0\nconv.i.v\npush.i 0\nconv.i.v\ncall.i instance_create 3\npopz.v";
}

class GameErrorContextBytecodeTest : public BytecodeGameFixture {
 protected:
  // Writes a game of obj_a and rm_a holding one instance of it, whose code `where` is `listing`.
  void WriteGame(Where where, const std::string& listing) {
    zbb::Game game;
    std::string err;
    const int32_t failing = zbb::AssembleCode(game, CodeName(where), listing, err);
    ASSERT_GE(failing, 0) << err;
    zbb::Object obj;
    obj.name = "obj_a";
    if (where == Where::StepEvent) obj.events.push_back({3, 0, failing});
    game.objects.push_back(obj);
    zbb::Room room;
    room.name = "rm_a";
    zbb::RoomInstance in;
    in.object = 0;
    in.id = 100001;
    if (where == Where::InstanceCode) in.code = failing;
    room.instances.push_back(in);
    if (where == Where::RoomCode) room.code = failing;
    game.rooms.push_back(room);
    if (where == Where::GameStart) game.globalInit = {failing};
    game.header.lastInstanceId = 100001;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(zbb::WriteGameData(game, bytes, err)) << err;
    ASSERT_TRUE(zbb::WriteFileBytes((dir / "game.win").string(), bytes, err)) << err;
  }
};

TEST_F(GameErrorContextBytecodeTest, AnErrorInCreationCodeOrAnEventIsReportedWhereItHappened) {
  std::vector<Case> cases(std::begin(kCases), std::end(kCases));
  cases.push_back({"a Step event", Where::StepEvent, false});
  cases.push_back({"a Step event, fatal", Where::StepEvent, true});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteGame(c.where, FailingBytecode(c.fatal));
    g_ErrorReport.lastError.clear();
    EXPECT_EQ(Run({"-testframes", "2"}), c.fatal ? 1 : 0);
    const char* builtin = c.fatal ? "show_error" : "instance_create";
    EXPECT_EQ(g_ErrorReport.lastError, ExpectedReport(c, "called from - " + std::string(builtin) + "\n"));
  }
}

// A runtime error ends the program; the report it leaves in the log says where it happened.
TEST_F(GameErrorContextBytecodeTest, ARuntimeErrorInCreationCodeEndsTheProgramWithWhereItHappened) {
  // A date before 1970: a runtime error.
  WriteGame(Where::InstanceCode,
            "push.d 1\nconv.d.v\npush.d 1\nconv.d.v\npush.d 1\nconv.d.v\npush.d 1\nconv.d.v\npush.d 1\nconv.d.v\n"
            "push.d 1\nconv.d.v\ncall.i date_create_datetime 6\npopz.v");
  const std::string log = (dir / "output.txt").string();
  EXPECT_EXIT(Run({"-testframes", "2", "-output", log}), ::testing::ExitedWithCode(1), "");
  std::ifstream file(log);
  const std::string report((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::string hashes(92, '#'), dashes(92, '-');
  EXPECT_NE(report.find("ERROR!!! :: " + hashes + "\nFATAL ERROR\n\n\n"), std::string::npos) << report;
  EXPECT_NE(report.find("\nat zbl_RoomCC_rm_a_100001_Create\n" + hashes + "\n" + dashes +
                        "\ncalled from - date_create_datetime\n"),
            std::string::npos)
      << report;
}

}  // namespace error_context_test
