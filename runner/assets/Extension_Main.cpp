// Extension packages: constants, bound functions, init and final functions and calls by id.
#include "runner/assets/Extension_Main.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runner/assets/Code_Constant.h"
#include "runner/assets/Option_Main.h"
#include "runner/assets/Script_Main.h"
#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Instance.h"


namespace {
// Both tables are indexed by function id. Handles hold what the native call service returned, and
// a kind of -1 marks an id that no function was bound to.
std::vector<int32_t> s_Handles;
std::vector<int32_t> s_Kinds;
std::vector<bool> s_Ignored;  // per package: the maker's own package

// Searches every file of the package, so an init or final function may be declared in a different
// file from the one that names it.
const CExtensionFunction* FindInPackage(const CExtensionPackage& p, const std::string& name) {
  for (const auto& f : p.files)
    for (const auto& fn : f.functions)
      if (fn.name == name) return &fn;
  return nullptr;
}

// Runs the init or final function of every file; false at the first failure when `stop`.
bool RunFileFunctions(bool init, bool stop) {
  const auto& packages = Extension_Packages();
  bool ok = true;
  for (size_t p = 0; p < packages.size(); ++p) {
    // The size check lets this run before Extension_Prepare has filled the list; no package is
    // skipped then.
    if (p < s_Ignored.size() && s_Ignored[p]) continue;
    for (const auto& file : packages[p].files) {
      const std::string& name = init ? file.initFunction : file.finalFunction;
      if (name.empty()) continue;
      // Each file gets a fresh instance that serves as both self and other and goes away at the
      // end of the pass.
      CInstance scratch(0, 0, 0, -1, false);
      // A script takes precedence over an extension function of the same name.
      int32_t script = Script_Find(name.c_str());
      RValue result = RValue_Undefined();
      if (script >= 0) {
        if (!Script_Perform(script, &scratch, &scratch, 0, &result, nullptr)) {
          ShowRuntimeError("%s", Assets_ScriptErrorGet());
          ok = false;
        }
      } else if (const CExtensionFunction* fn = FindInPackage(packages[p], name)) {
        Extension_CallFunction(fn->id, 0, nullptr, &result);
      } else {
        ShowRuntimeError(init ? "Could not locate initialization function %s" : "Could not locate finalization function %s",
                         name.c_str());
        ok = false;
      }
      // Cleared before the early return below, so the result is released on the stopping path too.
      RValue_Clear(&result);
      if (!ok && stop) return false;
    }
  }
  return ok;
}
}  // namespace

bool Extension_Prepare() {
  const auto& packages = Extension_Packages();
  s_Ignored.assign(packages.size(), false);
  int32_t highest = -1;
  for (size_t p = 0; p < packages.size(); ++p) {
    // The functions of a package skipped here neither size the tables nor get a handle, and its
    // init and final functions do not run.
    if (packages[p].name == "Tamsil") {
      s_Ignored[p] = true;
      continue;
    }
    for (const auto& file : packages[p].files)
      for (const auto& fn : file.functions)
        if (fn.id > highest) highest = fn.id;
  }
  // The loader keeps every id below the number of functions, so the tables stay that small.
  size_t slots = size_t(int64_t(highest) + 1);
  s_Handles.assign(slots, -1);
  s_Kinds.assign(slots, -1);
  for (size_t p = 0; p < packages.size(); ++p) {
    if (s_Ignored[p]) continue;
    for (const auto& file : packages[p].files)
      for (const auto& fn : file.functions) {
        if (fn.id < 0) continue;
        bool text[16];
        // All 16 flags are set whatever the argument count, so define never receives an
        // uninitialised one.
        for (int a = 0; a < 16; ++a) text[a] = fn.argumentTypes[a] == 1;
        int32_t handle = g_AssetServices.nativeCalls.define
                             ? g_AssetServices.nativeCalls.define(file.fileName.c_str(), fn.externalName.c_str(),
                                                    fn.callConvention == 12 ? 0 : 1, fn.returnType == 1,
                                                    fn.argumentCount, text)
                             : -1;
        s_Handles[size_t(fn.id)] = handle;
        s_Kinds[size_t(fn.id)] = 0;
      }
  }
  return true;
}

bool Extension_RunInitFunctions() { return RunFileFunctions(true, true); }
bool Extension_RunFinalFunctions() { return RunFileFunctions(false, false); }

// True means that the id has a known kind, not that the native call succeeded. An id out of range
// or never bound gives false and leaves result untouched.
bool Extension_CallFunction(int32_t id, int32_t argc, RValue* args, RValue* result) {
  if (id < 0 || id >= int32_t(s_Kinds.size())) return false;
  int32_t kind = s_Kinds[size_t(id)];
  if (kind == 0) {
    if (g_AssetServices.nativeCalls.call) g_AssetServices.nativeCalls.call(s_Handles[size_t(id)], argc, args, result);
    return true;
  }
  if (kind == 2) {
    if (g_AssetServices.nativeCalls.callScriptFunction) g_AssetServices.nativeCalls.callScriptFunction(id, argc, args, result);
    return true;
  }
  return false;
}

int32_t Extension_TableSize() { return int32_t(s_Kinds.size()); }
