// Script table, global initialisation code list and the 32-bit name hash.
#include "runner/assets/Script_Main.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Code_Main.h"
#include "runner/core/Code/Code_Runner.h"
#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/Instance.h"
#include "runner/assets/Runner_Form.h"

namespace {
// Holds the state of one load: Script_Load fills the first two lists side by side, with one slot
// per script index, and Script_LoadGlob fills the third. Script_Prepare then binds each script to
// code and runs the global list, after which Script_Perform and Script_Call can run scripts by
// index. A slot in s_Scripts may be null, so lookups go through Script_Exists or test the pointer.
std::vector<std::unique_ptr<CScript>> s_Scripts;
std::vector<std::string> s_Names;
std::vector<int32_t> s_GlobalInit;
}  // namespace

void Script_Free() {
  s_Scripts.clear();
  s_Names.clear();
  s_GlobalInit.clear();
}

bool Script_Load(FormView& f, uint64_t c, uint32_t length) {
  if (length < 4) FormView::Fail("SCPT chunk is shorter than its count");
  s_Scripts.clear();
  s_Names.clear();
  uint32_t n = f.ListCount(c);
  s_Scripts.resize(n);
  s_Names.resize(n);
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t r = f.ListItem(c, i);
    // A zero list item leaves a null script and an empty name in its slot, so the scripts after it
    // keep their indices.
    if (!r) continue;
    f.Claim(r, 8, "a script record");
    auto s = std::make_unique<CScript>();
    const char* name = f.StrAt(r);
    s->name = name ? name : "";
    s->codeIndex = f.I32(r + 4);
    s_Names[i] = s->name;
    s_Scripts[i] = std::move(s);
  }
  return true;
}

bool Script_LoadGlob(FormView& f, uint64_t c, uint32_t length) {
  if (length < 4) FormView::Fail("GLOB chunk is shorter than its count");
  uint32_t n = f.U32(c);
  // The product is taken in 64 bits, since a count of 0x40000000 times 4 would wrap to 0 in 32. A
  // chunk of 12 bytes has room for (12 - 4) / 4 = 2 entries.
  if (uint64_t(n) * 4 > length - 4) FormView::Fail("GLOB counts more entries than its chunk holds");
  s_GlobalInit.clear();
  for (uint32_t i = 0; i < n; ++i) s_GlobalInit.push_back(f.I32(c + 4 + 4 * uint64_t(i)));
  return true;
}

const std::vector<int32_t>& Script_GlobalInitCodes() { return s_GlobalInit; }

int32_t Script_Count() { return int32_t(s_Scripts.size()); }
bool Script_Exists(int32_t i) { return i >= 0 && i < int32_t(s_Scripts.size()) && s_Scripts[size_t(i)]; }
const char* Script_Name(int32_t i) { return Script_Exists(i) ? s_Names[size_t(i)].c_str() : "<undefined>"; }
CScript* Script_Data(int32_t i) { return Script_Exists(i) ? s_Scripts[size_t(i)].get() : nullptr; }
int32_t Script_Find(const char* name) {
  if (!name) return -1;
  // Walks down from the top, so of two scripts with the same name the later one wins. Null slots
  // are skipped, or their empty names would match an empty search.
  for (int32_t i = int32_t(s_Scripts.size()) - 1; i >= 0; --i)
    if (s_Scripts[size_t(i)] && s_Names[size_t(i)] == name) return i;
  return -1;
}

// The script owns its CCode. The entry pointer refers into the shared link table and is not freed
// here.
CScript::~CScript() { delete code; }

bool CScript::Compile() {
  // With a link table, an index outside it fails instead of falling back to bytecode.
  if (g_LinkCodeTable.entries) {
    entry = codeIndex >= 0 && codeIndex < g_LinkCodeTable.count ? &g_LinkCodeTable.entries[codeIndex] : nullptr;
    return entry != nullptr;
  }
  if (!g_Header.bytecodePresent) return false;
  // Drops the CCode of an earlier call, so compiling again does not leak it.
  delete code;
  code = new CCode(codeIndex, 0);
  return true;
}

void Script_RunSimple(int32_t index, CInstance* self, CInstance* other) {
  RValue result = RValue_Undefined();
  Script_Perform(index, self, other, 0, &result, nullptr);
  RValue_Clear(&result);
}

namespace {
// Puts the script's name before the error its code left pending. Out of line: a script run by a
// script nests a frame per level, and this text would otherwise take stack in each.
[[gnu::noinline]] void NameScriptInError(const CScript* s) {
  // Longer messages are cut to 1023 characters plus the terminator.
  char text[1024];
  std::snprintf(text, sizeof text, "In script %s:\n%s", s->name, Assets_ScriptErrorGet());
  Assets_ScriptErrorSet(text);
}

// Runs a script with the current arguments set to argc contiguous values (`values`), which the
// native function receives as pointers (`pointers`); the arguments stay the caller's.
bool RunScript(CScript* s, CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue* values,
               RValue** pointers) {
  // Scripts can call scripts, and the current arguments are global, so the caller's are kept here
  // and put back on success and on failure alike.
  RValue* savedArgs = g_CurrentArguments;
  int32_t savedCount = g_CurrentArgumentCount;
  g_CurrentArgumentCount = argc;
  g_CurrentArguments = values;
  bool ok = true;
  if (s->code) {
    ok = Code_Evaluate(self, other, s->code, result, argc);
    if (!ok) NameScriptInError(s);
  } else if (s->entry) {
    // Native code reports no result here, so ok stays true. A script with neither code nor entry
    // also returns true and leaves the result as it was.
    LinkCode_Run(*s->entry, self, other, result, argc, pointers);
  }
  g_CurrentArguments = savedArgs;
  g_CurrentArgumentCount = savedCount;
  return ok;
}

// Pointers to argc values, on the stack up to 16.
struct ArgumentPointers {
  RValue* small[16];
  std::vector<RValue*> large;
  // The returned array lies inside this object, which must therefore outlive the call using it.
  // Three values use the fixed array, seventeen use the vector.
  RValue** At(RValue* values, int32_t argc) {
    if (argc <= 0 || !values) return nullptr;
    RValue** p = small;
    if (argc > 16) {
      large.resize(size_t(argc));
      p = large.data();
    }
    for (int32_t i = 0; i < argc; ++i) p[i] = &values[i];
    return p;
  }
};
}  // namespace

bool Script_Perform(int32_t index, CInstance* self, CInstance* other, int32_t argc, RValue* result,
                    ScriptArguments* args) {
  CScript* s = Script_Data(index);
  if (!s) return false;
  if (s->code && s->code->compiled) return true;
  RValue* values = args ? args->values : nullptr;
  if (!values) argc = 0;
  ArgumentPointers pointers;
  bool ok = RunScript(s, self, other, result, argc, values, pointers.At(values, argc));
  // Releases the argument values even when the script failed, so a caller must not clear them
  // again.
  for (int32_t i = 0; i < argc; ++i) RValue_Clear(&values[i]);
  return ok;
}

bool Script_Call(int32_t index, CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args) {
  CScript* s = Script_Data(index);
  if (!s) return false;
  if (!args) argc = 0;
  // The argument variables read a contiguous shallow copy; nothing is released.
  std::vector<RValue> copy(size_t(argc > 0 ? argc : 0));
  // Bytecode reads this copy through the current arguments, while a native function gets the
  // caller's own pointers and writes through them into the caller's values.
  for (int32_t i = 0; i < argc; ++i) std::memcpy(static_cast<void*>(&copy[size_t(i)]), args[i], sizeof(RValue));
  // A failure of the script's own code was reported by that code; the script was found.
  RunScript(s, self, other, result, argc, copy.data(), argc > 0 ? args : nullptr);
  return true;
}

bool Script_Prepare() {
  // All scripts are bound before the first global code runs, because that code may call a script
  // of whatever index.
  for (size_t i = 0; i < s_Scripts.size(); ++i) {
    CScript* s = s_Scripts[i].get();
    if (s && !s->Compile()) {
      ShowRuntimeError("COMPILATION ERROR in Script: %s\n%s", s->name, Assets_ScriptErrorGet());
      return false;
    }
  }
  for (int32_t index : s_GlobalInit) {
    CCode code(index, 0);
    RValue scratch = RValue_Undefined();
    CInstance* global = Instance_ObjectAsSelf(g_GlobalObject);
    Code_Execute(global, global, &code, &scratch, 0);
    RValue_Clear(&scratch);
  }
  return true;
}
