// Starting programs, the environment and the command-line parameters.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sys/Files.h"
#include "platform/sys/Process.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Console.h"
#include "runner/function/File/File_Internal.h"
#include "runner/function/Function_Services.h"

namespace {

using filefn::SetReal;
using filefn::SetText;
using filefn::TextArg;

constexpr size_t kTextMax = 1024;

// Arguments text split into words at blanks; double quotes group a word and are dropped.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false, any = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (!quoted && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
      if (any) words.push_back(word);
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (any) words.push_back(word);
  return words;
}

void WhileWaiting() {
  if (g_FunctionServices.processMessages) g_FunctionServices.processMessages();
}

// Starts the program with its arguments as an argument list (no shell); false when it cannot start.
bool Start(const std::string& program, const std::string& arguments, bool wait) {
  if (program.empty() || program.size() > kTextMax || arguments.size() > kTextMax) return false;
  return zb::sys::SpawnProcess(program, Words(arguments), zb::sys::CurrentDirectory(), wait, WhileWaiting).started;
}

void F_ExecuteProgram(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* args) {
  SetReal(r, 0);
  std::string program = TextArg(args, argc, 0);
  if (!Start(program, TextArg(args, argc, 1), Arg_GetReal(args, 2) > 0.5)) {
    DebugConsole("Cannot execute %s\n", program.c_str());
    SetReal(r, -1);
  }
}

// An address is handed to the desktop; a program file is started with the arguments.
void F_ExecuteShell(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* args) {
  SetReal(r, 0);
  bool given = false;
  std::string file = TextArg(args, argc, 0, &given);
  if (!given) return;
  bool ok = zb::sys::IsOpenableUrl(file) ? zb::sys::OpenUrl(file)
                                         : zb::sys::FileExists(file) && Start(file, TextArg(args, argc, 1), false);
  if (!ok) {
    DebugConsole("Cannot execute %s\n", file.c_str());
    SetReal(r, -1);
  }
}

void F_EnvironmentGetVariable(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* args) {
  std::string name = TextArg(args, argc, 0);
  SetText(r, name.empty() ? std::string() : zb::sys::GetEnv(name.c_str()));
}

int32_t ParameterCount() {
  return g_FunctionServices.parameterCount ? g_FunctionServices.parameterCount() : 0;
}

void F_ParameterCount(RValue& r, CInstance*, CInstance*, int32_t, RValue*) { SetReal(r, ParameterCount()); }

void F_ParameterString(RValue& r, CInstance*, CInstance*, int32_t, RValue* args) {
  int32_t index = Arg_GetInt32(args, 0);
  const char* text = nullptr;
  if (index >= 0 && index < ParameterCount() && g_FunctionServices.parameterString)
    text = g_FunctionServices.parameterString(index);
  SetText(r, text ? text : "");
}

}  // namespace

namespace filefn {

void FileProgram_Register() {
  Function_Add("execute_program", F_ExecuteProgram, 3, 0);
  Function_Add("execute_shell", F_ExecuteShell, 2, 0);
  Function_Add("parameter_count", F_ParameterCount, 0, 0);
  Function_Add("parameter_string", F_ParameterString, 1, 0);
  Function_Add("environment_get_variable", F_EnvironmentGetVariable, 1, 0);
}

}  // namespace filefn
