// Starting programs, the environment and the command-line parameters.
#include <cstdint>
#include <string>

#include "platform/sys/FileHelpers.h"
#include "platform/sys/Files.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Console.h"
#include "runner/core/Platform/MemoryManager.h"
#include "runner/core/Support/Text.h"
#include "runner/function/File/File_Internal.h"
#include "runner/function/Function_Services.h"

namespace {

using filefn::SetReal;
using filefn::SetText;
using filefn::TextArg;

// Lets the game start programs, open files through the desktop, and read the environment and its
// own command line. The two starting built-ins give 0, or -1 with a console line when the start
// fails. Parameters come through service hooks that may be unset, in which case the count is 0 and
// the texts are empty.
void F_ExecuteProgram(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* args) {
  SetReal(r, 0);
  std::string program = TextArg(args, argc, 0);
  // The third argument counts as true above 0.5, so 1 is true and 0.5 is not.
  if (!Process_Execute(program, TextArg(args, argc, 1), "", Arg_GetReal(args, 2) > 0.5,
                       g_FunctionServices.processMessages)) {
    DebugConsole("Cannot execute %s\n", program.c_str());
    SetReal(r, -1);
  }
}

// The desktop's "open" of the file (an address, a document, or a program with the arguments).
void F_ExecuteShell(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* args) {
  SetReal(r, 0);
  bool given = false;
  std::string file = TextArg(args, argc, 0, &given);
  // Without a file text nothing is started, and the result stays 0 with no console line.
  if (!given) return;
  if (!ExecuteShell(file, TextArg(args, argc, 1), zb::sys::CurrentDirectory())) {
    DebugConsole("Cannot execute %s\n", file.c_str());
    SetReal(r, -1);
  }
}

void F_EnvironmentGetVariable(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* args) {
  std::string name = TextArg(args, argc, 0);
  // An empty name is not looked up; like a variable that is not set, it gives an empty text.
  char* value = name.empty() ? nullptr : GetEnvironmentUTF8(name.c_str());
  // The text is copied into the result before the block is released below; the other order would
  // read freed memory.
  SetText(r, value ? std::string(value) : std::string());
  MemoryManager::Free(value);
}

int32_t ParameterCount() {
  return g_FunctionServices.parameterCount ? g_FunctionServices.parameterCount() : 0;
}

void F_ParameterCount(RValue& r, CInstance*, CInstance*, int32_t, RValue*) { SetReal(r, ParameterCount()); }

void F_ParameterString(RValue& r, CInstance*, CInstance*, int32_t, RValue* args) {
  int32_t index = Arg_GetInt32(args, 0);
  const char* text = nullptr;
  // Valid indexes run from 0 to the count less one. The test also keeps a negative or too large
  // index from reaching the hook; such an index gives an empty text.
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
