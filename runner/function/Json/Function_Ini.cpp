// The ini built-ins over IniFile: the current ini, its write-back on close, reads, writes and deletions.
#include "runner/function/Json/Function_Ini.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/RValue.h"
#include "runner/core/Code/Value_Args.h"
#include "runner/core/Support/IniFile.h"

namespace {

// Implements the ini_* built-ins over one current IniFile, held in s_Ini. Opening installs a new
// object, the read, write, exists and delete functions fetch it through Current, and CloseCurrent
// flushes and drops it. Both ways of opening close the previous ini first, so its changes are
// flushed before it goes.
std::unique_ptr<IniFile> s_Ini;

// Built-ins without a value, and those refused for want of an ini, give undefined (ini_read_real its default).
constexpr const char* kReadError = "Trying to read from undefined INI file";
constexpr const char* kChangeError = "Trying to change undefined INI file";

// The current ini's text (written to its file when named and changed); no ini gives "".
std::string CloseCurrent() {
  if (!s_Ini) return std::string();
  // The text has to be taken before the reset, which destroys the object.
  std::string text = s_Ini->Flush();
  s_Ini.reset();
  return text;
}

std::string TextArg(RValue* args, int32_t argc, int32_t k) {
  const char* text = Arg_GetString(args, argc, k);
  // A null pointer becomes an empty string, as std::string must not be built from null.
  return text ? text : std::string();
}

// The current ini, or null after the (non-fatal) error report.
IniFile* Current(const char* error) {
  if (!s_Ini && g_CoreServices.showErrorTrace) g_CoreServices.showErrorTrace(error, 0);
  return s_Ini.get();
}

void SetReal(RValue& result, double d) {
  RValue_Clear(&result);
  result = RValue_Real(d);
}

void F_IniOpen(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  RValue_Clear(&result);
  const char* name = Arg_GetString(args, argc, 0);
  // Returning before CloseCurrent leaves the previous ini open when no name is given.
  if (!name) return;
  // Flushing comes before the new object is made, which matters when the same file is opened
  // again.
  CloseCurrent();
  s_Ini = std::make_unique<IniFile>(name, true);
}

void F_IniOpenFromString(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  RValue_Clear(&result);
  // Unlike ini_open, missing text does not stop the call: the current ini is replaced by one made
  // from empty text.
  std::string text = TextArg(args, argc, 0);
  CloseCurrent();
  s_Ini = std::make_unique<IniFile>();
  s_Ini->OpenFromString(text);
}

void F_IniClose(RValue& result, CInstance*, CInstance*, int32_t, RValue*) {
  // The temporary string lives until the end of the statement, so its pointer is valid for the
  // call.
  RValue::SetString(&result, CloseCurrent().c_str());
}

void F_IniReadString(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  RValue_Clear(&result);
  IniFile* ini = Current(kReadError);
  if (!ini) return;
  const IniKey* key = ini->FindKey(TextArg(args, argc, 0), TextArg(args, argc, 1));
  // The default stands in only for an absent key; a key with an empty value gives "".
  RValue::SetString(&result, key ? key->value.c_str() : TextArg(args, argc, 2).c_str());
}

void F_IniReadReal(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  // Read before the ini is looked up, so the default is also the result when none is open.
  double value = Arg_GetReal(args, argc, 2);
  if (IniFile* ini = Current(kReadError)) {
    const IniKey* key = ini->FindKey(TextArg(args, argc, 0), TextArg(args, argc, 1));
    // Takes the leading number only: "12abc" gives 12, and text without one gives 0, not the
    // default.
    if (key) value = std::atof(key->value.c_str());
  }
  SetReal(result, value);
}

void F_IniWriteString(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  RValue_Clear(&result);
  if (IniFile* ini = Current(kReadError))
    ini->WriteString(TextArg(args, argc, 0), TextArg(args, argc, 1), TextArg(args, argc, 2));
}

void F_IniWriteReal(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  RValue_Clear(&result);
  IniFile* ini = Current(kReadError);
  if (!ini) return;
  char number[400];
  // Six decimals are kept, so 0.1234567 is stored as "0.123457". The largest double needs 309
  // digits, a sign, a point and six decimals, 317 characters, which the buffer holds.
  std::snprintf(number, sizeof number, "%f", Arg_GetReal(args, argc, 2));
  ini->WriteString(TextArg(args, argc, 0), TextArg(args, argc, 1), number);
}

void F_IniKeyExists(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  RValue_Clear(&result);
  // With no ini open the result stays undefined rather than 0.
  if (IniFile* ini = Current(kReadError))
    SetReal(result, ini->FindKey(TextArg(args, argc, 0), TextArg(args, argc, 1)) ? 1 : 0);
}

void F_IniSectionExists(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  RValue_Clear(&result);
  if (IniFile* ini = Current(kReadError)) SetReal(result, ini->FindSection(TextArg(args, argc, 0)) ? 1 : 0);
}

void F_IniKeyDelete(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  RValue_Clear(&result);
  if (IniFile* ini = Current(kChangeError)) ini->DeleteKey(TextArg(args, argc, 0), TextArg(args, argc, 1));
}

void F_IniSectionDelete(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  RValue_Clear(&result);
  if (IniFile* ini = Current(kChangeError)) ini->DeleteSection(TextArg(args, argc, 0));
}

}  // namespace

void Function_Ini_Init() {
  struct Entry {
    const char* name;
    TRoutine fn;
    int32_t argc;
  };
  // The count in the third column must cover the highest argument index its function reads:
  // ini_read_string reads 0 to 2, hence 3.
  static const Entry kTable[] = {
      {"ini_open", F_IniOpen, 1},
      {"ini_open_from_string", F_IniOpenFromString, 1},
      {"ini_close", F_IniClose, 0},
      {"ini_read_string", F_IniReadString, 3},
      {"ini_read_real", F_IniReadReal, 3},
      {"ini_write_string", F_IniWriteString, 3},
      {"ini_write_real", F_IniWriteReal, 3},
      {"ini_key_exists", F_IniKeyExists, 2},
      {"ini_section_exists", F_IniSectionExists, 1},
      {"ini_key_delete", F_IniKeyDelete, 2},
      {"ini_section_delete", F_IniSectionDelete, 1},
  };
  for (const Entry& e : kTable) Function_Add(e.name, e.fn, e.argc, 1);
}

void Function_Ini_Shutdown() { CloseCurrent(); }
