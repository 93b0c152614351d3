// The definition table of external library functions: finding and loading libraries, binding, calling, releasing.
#include "runner/function/External/External_Library.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/sys/DynLib.h"
#include "platform/sys/Files.h"
#include "platform/sys/LoadSave.h"
#include "runner/assets/Async_Events.h"
#include "runner/core/Code/Console.h"
#include "runner/core/Code/Value_Args.h"
#include "runner/function/Function_Data_Structures.h"
#include "runner/function/Function_Services.h"
#include "runner/room/Variable_BuiltIn.h"

namespace {

constexpr size_t kMaxPathBytes = 1023;
constexpr size_t kMaxNameBytes = 500;  // "_", the name, "@" and the size fit in 512 bytes

// A definition's id is its index here. Releasing a library keeps its records, so later ids do not
// shift; only DLL_Reset empties the table. The unique_ptr keeps a record's address unchanged when
// the vector grows.
std::vector<std::unique_ptr<DllFunctionRecord>> s_Table;
bool s_CallsOff = false;

void OutputLine(const std::string& text) {
  if (g_FunctionServices.outputConsole) g_FunctionServices.outputConsole(text.c_str());
  else std::fputs(text.c_str(), stdout);
}

std::string Slashes(std::string s) {
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

// Compares whole path components, so "a/../b" is caught while "a..b" passes. The loop runs up to
// and including the end of the string so that the last component is tested too.
bool HasDotDot(const std::string& path) {
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    if (j - i == 2 && path.compare(i, 2, "..") == 0) return true;
    i = j + 1;
  }
  return false;
}

// An empty folder stays empty; adding the slash would turn it into the root directory.
std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

std::string ProgramFolder() {
  if (!g_BuiltinState.programDirectory.empty()) return WithSlash(Slashes(g_BuiltinState.programDirectory));
  std::string exe = zb::sys::ExecutablePath();
  size_t cut = exe.rfind('/');
  return cut == std::string::npos ? std::string() : exe.substr(0, cut + 1);
}

// The folders libraries are taken from, each absolute with a trailing '/'.
std::vector<std::string> LibraryFolders() {
  std::vector<std::string> out;
  // The order sets the priority: the working directory is searched before the program folder.
  // Empty and relative folders are dropped, and the slash is added again after AbsolutePath
  // because InFolder depends on it.
  for (const std::string& f : {WithSlash(Slashes(g_BuiltinState.workingDirectory)), ProgramFolder()})
    if (!f.empty() && f[0] == '/') out.push_back(WithSlash(zb::sys::AbsolutePath(f)));
  return out;
}

// A prefix test that needs the folder's trailing slash: "/game/" does not match "/game2/a.so". The
// size check excludes the folder itself.
bool InFolder(const std::string& path, const std::string& folder) {
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0;
}

// The module of the last definition from `path`; null when none or released.
void* LoadedModule(const std::string& path) {
  void* module = nullptr;
  // Runs to the end on purpose so the latest record wins. After a release and a new definition,
  // the older records still hold null and only the newer ones hold the open module.
  for (const auto& r : s_Table)
    if (r->path == path) module = r->module;
  return module;
}

void* LoadLibraryAt(const std::string& path) {
  void* module = zb::sys::DynLibOpen(path);
  if (!module) {
    // Saved at once, since the output calls below may change errno.
    int code = errno;
    OutputLine("LoadLibraryA failed with error code " + std::to_string(code) + "\n");
    OutputLine("Could not load the library '" + path + "': " + zb::sys::DynLibLastError() + "\n");
    return nullptr;
  }
  using AttachFn = void (*)(const char*);
  // The export is optional. When present it runs before DLL_Define looks up or calls anything else
  // in the library.
  if (auto attach = reinterpret_cast<AttachFn>(zb::sys::DynLibSymbol(module, kLibraryAttachName)))
    attach(GetSavePrePend().c_str());
  return module;
}

// ---------------------------------------------------------------- callbacks of "RegisterCallbacks"

struct LibraryEvent : HTTP_REQ_CONTEXT {
  int32_t map = -1;
  int32_t kind = 0;
};

// The downcast holds because PostEvent installs this callback on the LibraryEvent objects it
// creates.
int32_t LibraryEventMap(HTTP_REQ_CONTEXT* request, void*, int32_t* mapId) {
  auto* e = static_cast<LibraryEvent*>(request);
  *mapId = e->map;
  return e->kind;
}

// Queues the map as an asynchronous event of the kind given; the main thread delivers it next step.
void PostEvent(int32_t map, int32_t kind) {
  // Not deleted here: the request is handed to the asynchronous queue. Its fields are filled in
  // before linking, because it can be delivered from then on.
  auto* e = new LibraryEvent;
  e->map = map;
  e->kind = kind;
  e->status = 7;
  e->process = LibraryEventMap;
  Async_LinkRequest(e, true);
}

void AddReal(int32_t map, const char* key, double value) { DsMap_PutReal(map, key, value); }
void AddText(int32_t map, const char* key, const char* value) { DsMap_PutString(map, key, value); }

void RegisterCallbacks(void* entry) {
  using Register = void (*)(void*, void*, void*, void*);
  // The order of the four pointers is the contract with the library: post an event, create a map,
  // add a number, add a text. They travel as untyped pointers, so the compiler would not notice a
  // swap or a changed signature.
  reinterpret_cast<Register>(entry)(reinterpret_cast<void*>(&PostEvent), reinterpret_cast<void*>(&DsMap_CreateFromPairs),
                                    reinterpret_cast<void*>(&AddReal), reinterpret_cast<void*>(&AddText));
}

// ---------------------------------------------------------------- definition

bool CheckCounts(const char* name, int32_t count, const int32_t* kinds) {
  // Must pass before DLL_Define copies the kinds, as the record has room for kExternalMaxArguments
  // + 1 of them.
  if (count > kExternalMaxArguments) {
    DebugConsole("ERROR :: DLL_Define :: function %s has too many parameters (limit 16) - has %d\n", name, count);
    return false;
  }
  // Above four arguments any nonzero kind is refused, not just 1, although elsewhere only 1 means
  // text.
  if (count > kExternalMaxMixedArguments)
    for (int32_t i = 0; i < count; ++i)
      if (kinds[i] != 0) {
        DebugConsole("ERROR :: DLL_Define :: function %s has more than 4 parameters and they are not all numbers\n", name);
        return false;
      }
  return true;
}

bool CheckLengths(const char* path, const char* name) {
  if (std::strlen(path) > kMaxPathBytes) {
    DebugConsole("ERROR :: DLL_Define :: the library path is longer than %d bytes\n", int(kMaxPathBytes));
    return false;
  }
  if (std::strlen(name) > kMaxNameBytes) {
    DebugConsole("ERROR :: DLL_Define :: the function name is longer than %d bytes\n", int(kMaxNameBytes));
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- call

double NumberForm(const RValue& v) {
  // Kinds not listed, such as a pointer, become 0 without going through the conversion.
  switch (v.Kind()) {
    case VALUE_REAL:
    case VALUE_STRING:
    case VALUE_OBJECT:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
      return Arg_GetReal(&v, 1, 0);
    default:
      return 0.0;
  }
}

// A pointer value is passed on as it is; any other value that is not a string gives null, so a
// number handed to a text parameter arrives as a null pointer.
const char* TextForm(const RValue& v) {
  if (v.Kind() == VALUE_STRING) return RValue_GetText(&v);
  if (v.Kind() == VALUE_PTR) return static_cast<const char*>(v.ptr);
  return nullptr;
}

}  // namespace

std::string DLL_ResolvePath(const char* path) {
  if (!path || !*path) return std::string();
  std::string name = Slashes(path);
  // Refused before any folder is searched, even if the path would end up back inside an allowed
  // folder.
  if (HasDotDot(name)) return std::string();
  for (const std::string& folder : LibraryFolders()) {
    // An absolute name ignores the folder when the path is built, but still has to lie inside it
    // to pass the next check.
    std::string full = name[0] == '/' ? zb::sys::AbsolutePath(name) : zb::sys::AbsolutePath(folder + name);
    if (InFolder(full, folder) && zb::sys::FileExists(full)) return full;
  }
  return std::string();
}

std::string DLL_DecoratedName(const char* name, int32_t count, const int32_t* kinds) {
  int32_t size = 0;
  // Kinds 0, 1, 0 add up to 8 + 4 + 8 = 20, so a function named "f" becomes "_f@20".
  for (int32_t i = 0; i < count; ++i) size += kinds[i] == 1 ? 4 : 8;
  // GCC 12 at -O2 reports an impossible overlap in std::string's inlined copy here: a false -Wrestrict.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
  return "_" + std::string(name ? name : "") + "@" + std::to_string(size);
#pragma GCC diagnostic pop
}

int32_t DLL_Define(const char* path, const char* name, int32_t, int32_t count, const int32_t* kinds,
                   int32_t resultIsText) {
  // The order matters: the null and negative checks come before the helpers that read the name,
  // the path and the kinds.
  if (!path || !name || count < 0 || !CheckCounts(name, count, kinds) || !CheckLengths(path, name)) return -1;
  std::string resolved = DLL_ResolvePath(path);
  if (resolved.empty()) {
    OutputLine("LoadLibraryA failed with error code " + std::to_string(ENOENT) + "\n");
    OutputLine(std::string("Could not find the library '") + path +
               "' in the game's folder or the program's folder.\n");
    return -1;
  }
  // Definitions from one path share a single open module, which is why DLL_Free closes it once for
  // all of them.
  void* module = LoadedModule(resolved);
  bool loadedHere = module == nullptr;
  if (loadedHere && !(module = LoadLibraryAt(resolved))) return -1;

  auto record = std::make_unique<DllFunctionRecord>();
  record->path = resolved;
  record->module = module;
  record->name = name;
  record->entry = zb::sys::DynLibSymbol(module, name);
  if (!record->entry) {
    record->entry = zb::sys::DynLibSymbol(module, DLL_DecoratedName(name, count, kinds).c_str());
    // Set before the second lookup is known to succeed; if it fails, the record is discarded
    // below.
    record->decorated = 1;
  }
  if (!record->entry) {
    // Nothing else holds a library this definition loaded.
    if (loadedHere) zb::sys::DynLibClose(module);
    return -1;
  }
  record->argumentCount = count;
  // Stored as strictly 0 or 1, so a kind such as 2 counts as a number.
  for (int32_t i = 0; i < count; ++i) record->argumentKinds[i] = kinds[i] == 1 ? 1 : 0;
  record->resultIsText = resultIsText == 1 ? 1 : 0;
  // Copied out first, because the move leaves record empty.
  void* entry = record->entry;
  s_Table.push_back(std::move(record));
  // Matches the text anywhere in the name and calls the function immediately, during its
  // definition.
  if (std::strstr(name, "RegisterCallbacks")) RegisterCallbacks(entry);
  return int32_t(s_Table.size()) - 1;
}

void DLL_Call(int32_t id, int32_t argc, const RValue* args, RValue* result) {
  // The result becomes 0 up front, so each early return below leaves a valid value.
  RValue_Clear(result);
  *result = RValue_Real(0);
  if (id < 0 || id >= DLL_Count()) return;
  const DllFunctionRecord& r = *s_Table[size_t(id)];
  // A released record keeps its old entry pointer, so the module check must come before the call.
  if (argc != r.argumentCount || !r.module) return;
  ExternalArgs a = {};
  uint32_t mask = 0;
  // Both forms of each argument are filled in, and the thunk reads the one its mask selects. Kinds
  // 0, 1, 1 give mask 6 (binary 110).
  for (int32_t i = 0; i < argc; ++i) {
    a.number[i] = NumberForm(args[i]);
    a.text[i] = TextForm(args[i]);
    if (argc <= kExternalMaxMixedArguments && r.argumentKinds[i] == 1) mask |= 1u << i;
  }
  // Placed after the conversions, so those still run when calls are off; the result stays 0.
  if (s_CallsOff) return;
  ExternalThunk thunk = External_Thunk(argc, mask, r.resultIsText == 1);
  if (!thunk) return;
  ExternalResult out = thunk(r.entry, a);
  if (r.resultIsText == 1) RValue::SetString(result, out.text);
  else *result = RValue_Real(out.number);
}

void DLL_Free(const char* path) {
  if (!path) return;
  std::string resolved = DLL_ResolvePath(path);
  void* released = nullptr;
  for (auto& r : s_Table) {
    // The path as given is compared too, so a stored path still matches when its file no longer
    // resolves. A failed resolution is an empty string, which no record has as its path.
    if (!r->module || (r->path != path && r->path != resolved)) continue;
    // Closes the shared module on the first match; the remaining matches only lose their pointer,
    // which avoids a second close.
    if (!released) {
      released = r->module;
      zb::sys::DynLibClose(released);
    }
    r->module = nullptr;
  }
}

void DLL_SetCallsOff(bool off) { s_CallsOff = off; }

int32_t DLL_Count() { return int32_t(s_Table.size()); }

const DllFunctionRecord* DLL_Record(int32_t id) {
  return id >= 0 && id < DLL_Count() ? s_Table[size_t(id)].get() : nullptr;
}

void DLL_Reset() {
  // One DLL_Free clears the module in every record of that path, so the later ones are skipped
  // here.
  for (auto& r : s_Table)
    if (r->module) DLL_Free(r->path.c_str());
  s_Table.clear();
  s_CallsOff = false;
}

int32_t External_NativeDefine(const char* library, const char* function, int32_t convention, bool textResult,
                              int32_t argumentCount, const bool textArguments[16]) {
  int32_t kinds[kExternalMaxArguments + 1] = {};
  // Reads at most the 16 flags the array holds. The count is passed on unchanged, so DLL_Define
  // still rejects 17 or more.
  for (int32_t i = 0; i < argumentCount && i < kExternalMaxArguments; ++i) kinds[i] = textArguments[i] ? 1 : 0;
  return DLL_Define(library, function, convention, argumentCount, kinds, textResult ? 1 : 0);
}

void External_NativeCall(int32_t handle, int32_t argc, RValue* args, RValue* result) {
  DLL_Call(handle, argc, args, result);
}
