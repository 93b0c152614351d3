// The game's binding to its file-system library: FS_init defines the library's eight functions, and
// thin wrappers call them.
#include <vector>

#include "game/common/Script.h"

using game::Script;
using game::Value;

namespace {

// These three numbers go to external_define as they stand, so they have to keep the values of the
// runtime constants named beside them.
constexpr double kCdecl = 0;    // dll_cdecl
constexpr double kReal = 0;     // ty_real
constexpr double kString = 1;   // ty_string
const char* const kLibrary = "nsfs.dll";

// external_call with the id held in a global, then the values; its result unchanged.
Value CallLibrary(Script& s, int32_t idGlobal, std::initializer_list<Value> values) {
  // The id has to be the first argument, with the function's own values after it in their declared
  // order. Opening a file for writing thus sends {id, name, -1}, while find_next, whose list is
  // empty, sends just {id}.
  std::vector<Value> args{Script::global(idGlobal)};
  args.insert(args.end(), values.begin(), values.end());
  return s.call(F_external_call, args);
}

}  // namespace

void zbl_Script_FS_init(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args) {
  // Run this before the wrappers below: each of the eight bound ones reads the id that the loop
  // here leaves in its global.
  Script s("zbl_Script_FS_init", self, other, result, argc, args);
  // The argument lists are views of arrays that live as long as the local table, so a Binding must
  // not be copied out to outlive this function.
  struct Binding {
    const int32_t& global;
    const char* name;
    double resultKind;
    std::initializer_list<double> argumentKinds;
  };
  // A row's argument kinds must agree in number and order with what its wrapper passes: writing a
  // line is declared number, string, and its wrapper sends the file and then the text.
  const Binding bindings[] = {
      {V_dll_file_text_open_write, "file_text_open_write_ns", kReal, {kString, kReal}},
      {V_dll_file_text_write_string, "file_text_write_line_ns", kReal, {kReal, kString}},
      {V_dll_file_text_open_read, "file_text_open_read_ns", kReal, {kString, kReal}},
      {V_dll_file_text_read_string, "file_text_read_line_ns", kString, {kReal}},
      {V_dll_file_text_close, "file_text_close_ns", kReal, {kReal}},
      {V_dll_file_exists, "file_exists_ns", kReal, {kString}},
      {V_dll_file_find_first, "file_find_first_ns", kString, {kString}},
      {V_dll_file_find_next, "file_find_next_ns", kString, {}},
  };
  for (const Binding& b : bindings) {
    // The count precedes the argument kinds. For file_exists_ns the list becomes library, name, 0,
    // 0, 1, 1: cdecl, numeric result, one argument, a string. For file_find_next_ns it ends 0, 1,
    // 0: cdecl, string result, no arguments.
    std::vector<Value> definition{kLibrary, b.name, kCdecl, b.resultKind, double(b.argumentKinds.size())};
    definition.insert(definition.end(), b.argumentKinds.begin(), b.argumentKinds.end());
    Value id = s.call(F_external_define, definition);
    // Running the script again defines the functions anew and overwrites the stored ids.
    Script::setGlobal(b.global, id);
  }
}

void zbl_Script_FS_file_text_open_write(CInstance* self, CInstance* other, RValue* result, int32_t argc,
                                        RValue** args) {
  Script s("zbl_Script_FS_file_text_open_write", self, other, result, argc, args);
  // The script takes just the name, but the function is declared with two arguments, so -1 fills
  // the second.
  s.ret(CallLibrary(s, V_dll_file_text_open_write, {s.arg(0), -1}));
}

void zbl_Script_FS_file_text_write_string(CInstance* self, CInstance* other, RValue* result, int32_t argc,
                                          RValue** args) {
  Script s("zbl_Script_FS_file_text_write_string", self, other, result, argc, args);
  s.ret(CallLibrary(s, V_dll_file_text_write_string, {s.arg(0), s.arg(1)}));
}

void zbl_Script_FS_file_text_open_read(CInstance* self, CInstance* other, RValue* result, int32_t argc,
                                       RValue** args) {
  Script s("zbl_Script_FS_file_text_open_read", self, other, result, argc, args);
  s.ret(CallLibrary(s, V_dll_file_text_open_read, {s.arg(0), -1}));
}

void zbl_Script_FS_file_text_read_string(CInstance* self, CInstance* other, RValue* result, int32_t argc,
                                         RValue** args) {
  Script s("zbl_Script_FS_file_text_read_string", self, other, result, argc, args);
  // This binding has a string result, unlike the open, write and close calls, which give numbers.
  s.ret(CallLibrary(s, V_dll_file_text_read_string, {s.arg(0)}));
}

void zbl_Script_FS_file_text_close(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args) {
  Script s("zbl_Script_FS_file_text_close", self, other, result, argc, args);
  s.ret(CallLibrary(s, V_dll_file_text_close, {s.arg(0)}));
}

void zbl_Script_FS_file_exists(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args) {
  Script s("zbl_Script_FS_file_exists", self, other, result, argc, args);
  s.ret(CallLibrary(s, V_dll_file_exists, {s.arg(0)}));
}

void zbl_Script_FS_file_find_first(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args) {
  Script s("zbl_Script_FS_file_find_first", self, other, result, argc, args);
  s.ret(CallLibrary(s, V_dll_file_find_first, {s.arg(0)}));
}

void zbl_Script_FS_file_find_next(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args) {
  Script s("zbl_Script_FS_file_find_next", self, other, result, argc, args);
  // No search is passed in, so the library has to remember the one that find_first started; call
  // that first.
  s.ret(CallLibrary(s, V_dll_file_find_next, {}));
}

// Writes nothing: the library writes the line end with each line.
void zbl_Script_FS_file_text_writeln(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args) {
  Script s("zbl_Script_FS_file_text_writeln", self, other, result, argc, args);
}

// Its id is never bound, so the call gives what external_call gives for an unset id.
void zbl_Script_FS_file_text_readln(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args) {
  Script s("zbl_Script_FS_file_text_readln", self, other, result, argc, args);
  s.ret(CallLibrary(s, V_dll_file_text_readln, {}));
}
