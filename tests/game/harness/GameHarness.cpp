// The game test harness: starts the program through the shell's in-process entry and reaches the
// game through the runner's own registries.
#include "tests/game/harness/GameHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include <unistd.h>

#include <SDL2/SDL_hints.h>

#include "platform/sys/ConsoleOut.h"
#include "platform/sys/LoadSave.h"
#include "runner/assets/Link_Tables.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/Core_Services.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/With.h"
#include "runner/graphics_api/Graphics_DisplayM.h"
#include "runner/room/Variable_BuiltIn.h"
#include "runner/shell/CommandLine.h"
#include "runner/shell/ErrorReport.h"
#include "runner/shell/Game/Game_Run.h"
#include "runner/shell/IO_Main.h"
#include "runner/shell/Runner.h"
#include "runner/shell/Shell_Services.h"

void Game_UseEmbeddedData();

namespace harness {
namespace {

// SIGINT and SIGTERM end a test program as they end any other. Left to SDL, whose event layer the
// sound and the gamepads start even headless, they only quit the game running: that test failed with
// a room that never started and the rest of the run went on as if nothing had happened.
[[maybe_unused]] const bool g_SignalsEndTheProgram = SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");

Game* g_Running = nullptr;

// Recorded built-ins: the original routine of each, and the calls made.
std::map<std::string, TRoutine> g_Originals;
std::vector<Call> g_Calls;
std::string g_Console;  // everything written to the consoles

void RecordingRoutine(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args) {
  std::string name = g_CurrentBuiltin ? g_CurrentBuiltin->name : "";
  Call call{name, {}};
  for (int32_t i = 0; i < argc; ++i) call.args.emplace_back(args[i]);
  g_Calls.push_back(std::move(call));
  auto it = g_Originals.find(name);
  if (it != g_Originals.end()) it->second(result, self, other, argc, args);
}

void RestoreRecorded() {
  for (const auto& [name, routine] : g_Originals) Function_Replace(name.c_str(), routine);
  g_Originals.clear();
  g_Calls.clear();
}

// The id variable access takes for a name: a variable of the link tables, else a built-in variable.
int32_t VariableId(const std::string& name) {
  for (LinkVariablePair** p = g_LinkVariables; *p; ++p)
    if (name == (*p)->name) return (*p)->id;
  int32_t id = Variable_BuiltIn_Find(name.c_str());
  if (id < 0) ADD_FAILURE() << "no variable " << name;
  return id;
}

// Every error report (runtime errors of game code, and the reports every subsystem makes through the
// core's two hooks: drawing, audio and the rest) is kept, and fails the test unless the test expects a
// text it contains.
std::vector<std::string> g_Errors;
std::vector<std::string> g_ExpectedErrors;
ShowErrorTraceFn g_ShowErrorTrace = nullptr;
ShowErrorFn g_ShowError = nullptr;

// Where the error happened: the object and event running, as the error report names them.
std::string ErrorPlace() {
  ErrorContext ctx;
  if (!g_ShellServices.errorReport.getContext || !g_ShellServices.errorReport.getContext(ctx)) return {};
  if (ctx.objectName.empty() && ctx.codeName.empty()) return {};
  return " (in " + ctx.objectName + " " + ctx.eventName + (ctx.codeName.empty() ? "" : ", " + ctx.codeName) + ")";
}

void NoteError(const char* text) {
  std::string t = text ? text : "";
  g_Errors.push_back(t);
  for (const std::string& part : g_ExpectedErrors)
    if (t.find(part) != std::string::npos) return;
  ADD_FAILURE() << "error reported: " << t << ErrorPlace();
}

// A runtime error fails the test instead of ending the process.
void FailOnRuntimeError(const char* text) { NoteError(text); }

// Other reports are noted, then shown as the program shows them.
void FailOnErrorTrace(const char* text, int kind) {
  NoteError(text);
  if (g_ShowErrorTrace) g_ShowErrorTrace(text, kind);
}

void FailOnError(const char* text, bool fatal) {
  NoteError(text);
  if (g_ShowError) g_ShowError(text, fatal);
}

Value RunRoutine(int32_t index, std::initializer_list<Value> args, CInstance* self, CInstance* other = nullptr) {
  std::vector<RValue*> argv;
  for (const Value& a : args) argv.push_back(const_cast<RValue*>(a.get()));
  RValue out = RValue_Undefined();
  CallBuiltinByIndex(self, other ? other : self, &out, int32_t(argv.size()), index, argv.data());
  return Value::Adopt(&out);
}

}  // namespace

Game::Game(Options options) {
  EXPECT_EQ(g_Running, nullptr) << "one running game at a time";
  g_Running = this;
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = test ? std::string(test->test_suite_name()) + "_" + test->name() : "game";
  for (char& c : name)
    if (c == '/') c = '_';
  dir_ = std::filesystem::temp_directory_path() / ("zb_game_" + std::to_string(::getpid()) + "_" + name);
  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(dir_ / "data");
  std::filesystem::path dataHome = options.dataHome.empty() ? dir_ / "data" : options.dataHome;
  std::filesystem::create_directories(dataHome);
  ::setenv("XDG_DATA_HOME", dataHome.c_str(), 1);

  // Each game is a new process as far as the shell is concerned.
  g_CommandLine = CommandLine();
  g_IOState = IOState{};
  g_IOPending = IOPendingState{};
  g_Display = GRDisplay{};
  g_ErrorReport.abortFlag = false;
  Game_UseEmbeddedData();
  Game_InstallRunner();
  g_CoreServices.runtimeErrorHook = FailOnRuntimeError;
  g_ShowErrorTrace = g_CoreServices.showErrorTrace;
  g_CoreServices.showErrorTrace = FailOnErrorTrace;
  g_ShowError = g_CoreServices.showError;
  g_CoreServices.showError = FailOnError;
  g_Errors.clear();
  g_ExpectedErrors.clear();
  g_Console.clear();
  zb::sys::g_ConsoleTap = [](zb::sys::ConsoleKind, const std::string& text) { g_Console += text; };

  std::vector<std::string> words = {"MorvelEditor", "-headless", "-testnowait", "-testseed",
                                    std::to_string(options.seed)};
  if (options.pixels) words.push_back("-testpixels");
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  started_ = Shell_Open(int(argv.size()), argv.data());
  EXPECT_TRUE(started_) << "the game did not start";
  saveArea_ = std::filesystem::path(LoadSave_SaveFileName("probe")).parent_path();
}

int Game::End() {
  if (ended_) return exitCode_;
  ended_ = true;
  exitCode_ = Shell_Close();
  return exitCode_;
}

Game::~Game() {
  RestoreRecorded();
  End();
  g_CoreServices.runtimeErrorHook = nullptr;
  g_CoreServices.showErrorTrace = g_ShowErrorTrace;
  g_CoreServices.showError = g_ShowError;
  g_ExpectedErrors.clear();
  zb::sys::g_ConsoleTap = nullptr;
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
  ::unsetenv("XDG_DATA_HOME");
  g_Running = nullptr;
}

void Game::Step(int frames) {
  if (frames > 0) Shell_RunFrames(frames);
}

void Game::GoTo(int32_t room) {
  Builtin("room_goto", {room});
  // Ten frames start a room on an idle machine; a heavily loaded one may need more real time for it:
  // then step on, a frame a millisecond, for up to half a minute before calling it a failure.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (int i = 0; Room() != room && (i < 10 || std::chrono::steady_clock::now() < deadline); ++i) {
    if (i >= 10) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Step();
  }
  EXPECT_EQ(Room(), room) << "the room did not start";
  Settle();
}

void Game::Settle() {
  // The game-wide object's transition: alarm 1 freezes the room, alarm 0 brings it back.
  for (int i = 0; i < 60; ++i) {
    CInstance* keeper = First(obj_persistent);
    if (!keeper) return;
    bool frozen = VarAt(keeper, "alarm", 0).real() > 0 || VarAt(keeper, "alarm", 1).real() > 0;
    if (!frozen && Var(keeper, "done").real() >= 1) return;
    Step();
  }
  ADD_FAILURE() << "the room transition did not end";
}

int32_t Game::Room() const { return g_CurrentRoomIndex; }

void Game::KeyDown(int vk) { IO_OnKeyDown(vk, IO_Key_Check(vk)); }
void Game::KeyUp(int vk) { IO_OnKeyUp(vk); }
void Game::Press(int vk, int frames) {
  KeyDown(vk);
  Step(frames);
  KeyUp(vk);
  Step();
}

namespace {
int g_MouseX = 0, g_MouseY = 0;

// The virtual key that types a character on a US keyboard (Shift ignored).
int KeyOf(char ch) {
  if (ch >= 'a' && ch <= 'z') return ch - 'a' + 'A';
  if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == ' ') return ch;
  switch (ch) {
    case ';': case ':': return 186;
    case '=': case '+': return 187;
    case ',': case '<': return 188;
    case '-': case '_': return 189;
    case '.': case '>': return 190;
    case '/': case '?': return 191;
    case '`': case '~': return 192;
    case '[': case '{': return 219;
    case '\\': case '|': return 220;
    case ']': case '}': return 221;
    case '\'': case '"': return 222;
    default: return ch == '#' ? '3' : 0;
  }
}
}  // namespace

void Game::Type(const std::string& text) {
  for (char ch : text) {
    int vk = KeyOf(ch);
    IO_OnKeyDown(vk, false);
    IO_OnChar(uint16_t(uint8_t(ch)));
    Step();
    IO_OnKeyUp(vk);
    Step();
  }
}
void Game::MouseMove(int x, int y) {
  g_MouseX = x;
  g_MouseY = y;
  IO_OnMouseMove(x, y);
}
void Game::MouseDown(int button) { IO_OnMouseDown(button, g_MouseX, g_MouseY); }
void Game::MouseUp(int button) { IO_OnMouseUp(button, g_MouseX, g_MouseY); }
void Game::Click(int x, int y, int button) {
  MouseMove(x, y);
  MouseDown(button);
  Step();
  MouseUp(button);
  Step();
}

Value Game::Global(const std::string& name) const {
  RValue out = RValue_Undefined();
  int32_t id = VariableId(name);
  if (id >= 0 && id < 10000) Variable_GetValue_Direct(nullptr, id, ARRAY_INDEX_WHOLE, &out);
  else Variable_GetGlobal(id, ARRAY_INDEX_WHOLE, &out);
  return Value::Adopt(&out);
}

void Game::SetGlobal(const std::string& name, const Value& v) {
  int32_t id = VariableId(name);
  if (id >= 0 && id < 10000) Variable_SetValue_Direct(nullptr, id, ARRAY_INDEX_WHOLE, const_cast<RValue*>(v.get()));
  else Variable_SetGlobal(id, ARRAY_INDEX_WHOLE, const_cast<RValue*>(v.get()));
}

Value Game::GlobalAt(const std::string& name, int32_t index) const {
  RValue out = RValue_Undefined();
  int32_t id = VariableId(name);
  if (id >= 0 && id < 10000) Variable_GetValue_Direct(nullptr, id, index, &out);
  else Variable_GetGlobal(id, index, &out);
  return Value::Adopt(&out);
}

void Game::SetGlobalAt(const std::string& name, int32_t index, const Value& v) {
  int32_t id = VariableId(name);
  if (id >= 0 && id < 10000) Variable_SetValue_Direct(nullptr, id, index, const_cast<RValue*>(v.get()));
  else Variable_SetGlobal(id, index, const_cast<RValue*>(v.get()));
}

Value Game::Var(CInstance* inst, const std::string& name) const {
  RValue out = RValue_Undefined();
  Variable_GetValue_Direct(inst, VariableId(name), ARRAY_INDEX_WHOLE, &out);
  return Value::Adopt(&out);
}

Value Game::VarAt(CInstance* inst, const std::string& name, int32_t index, int32_t column) const {
  RValue out = RValue_Undefined();
  int32_t element = column < 0 ? index : index * ARRAY_INDEX_STRIDE + column;
  Variable_GetValue_Direct(inst, VariableId(name), element, &out);
  return Value::Adopt(&out);
}

void Game::SetVar(CInstance* inst, const std::string& name, const Value& v) {
  Variable_SetValue_Direct(inst, VariableId(name), ARRAY_INDEX_WHOLE, const_cast<RValue*>(v.get()));
}

std::vector<CInstance*> Game::Instances(int32_t object) const {
  std::vector<CInstance*> out;
  CInstance* self = nullptr;
  CInstance* other = nullptr;
  WithIterator it;
  if (WithIterator_Begin(&it, &self, &other, object) > 0) {
    do out.push_back(self);
    while (WithIterator_Next(&it, &self));
  }
  WithIterator_End(&it, &self, &other);
  return out;
}

CInstance* Game::First(int32_t object) const {
  std::vector<CInstance*> all = Instances(object);
  return all.empty() ? nullptr : all.front();
}

CInstance* Game::ById(double id) const { return CInstance_FindByIdFast(int32_t(id)); }

CInstance* Game::Create(int32_t object, double x, double y) {
  Value id = Builtin("instance_create", {x, y, object});
  return ById(id.real());
}

Value Game::Builtin(const std::string& name, std::initializer_list<Value> args, CInstance* self) {
  int32_t index = -1;
  if (!Function_Find(name.c_str(), &index)) {
    ADD_FAILURE() << "no built-in " << name;
    return Value();
  }
  return RunRoutine(index, args, self);
}

void Game::Perform(CInstance* self, int type, int number, CInstance* other) {
  int32_t index = -1;
  ASSERT_TRUE(Function_Find("event_perform", &index));
  RunRoutine(index, {type, number}, self, other);
}

Value Game::Script(const std::string& name, std::initializer_list<Value> args, CInstance* self) {
  std::string code = "zbl_Script_" + name;
  for (const LinkCodeEntry* e = g_LinkCodes; e->name; ++e) {
    if (code != e->name || !e->script) continue;
    std::vector<RValue*> argv;
    for (const Value& a : args) argv.push_back(const_cast<RValue*>(a.get()));
    RValue out = RValue_Undefined();
    e->script(self, self, &out, int32_t(argv.size()), argv.data());
    return Value::Adopt(&out);
  }
  ADD_FAILURE() << "no script " << name;
  return Value();
}

std::filesystem::path Game::SaveArea() const { return saveArea_; }

std::string Game::ReadSave(const std::string& relative) const {
  std::ifstream in(SaveArea() / relative, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void Game::WriteSave(const std::string& relative, const std::string& text) const {
  std::filesystem::path file = SaveArea() / relative;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

uint32_t Game::Pixel(int x, int y) {
  return uint32_t(Builtin("surface_getpixel_ext", {GameGfx_ApplicationSurface(), x, y}).real());
}

bool Game::Shot(const std::string& file) { return GameGfx_WriteShot(file); }

void Game::Record(std::initializer_list<const char*> builtins) {
  for (const char* name : builtins) {
    int32_t index = -1;
    if (g_Originals.count(name) || !Function_Find(name, &index)) continue;
    g_Originals[name] = Function_GetRoutine(index);
    Function_Replace(name, RecordingRoutine);
  }
}

const std::vector<Call>& Game::Calls() const { return g_Calls; }
void Game::ClearCalls() { g_Calls.clear(); }

std::string Game::DebugOutput() const { return g_Console; }

void Game::ExpectError(const std::string& part) { g_ExpectedErrors.push_back(part); }
const std::vector<std::string>& Game::Errors() const { return g_Errors; }

}  // namespace harness
