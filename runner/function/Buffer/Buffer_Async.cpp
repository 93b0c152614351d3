// Asynchronous buffer saves and loads: entries collected per call or per group, done on the main thread by the
// asynchronous stage, whose event (subtype 72) carries "id", "status" and "error".
#include "runner/function/Buffer/Buffer_Async.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "platform/sys/LoadSave.h"
#include "runner/assets/Async_Events.h"
#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Console.h"
#include "runner/core/Code/Value_Args.h"
#include "runner/function/Buffer/Buffer_Manager.h"
#include "runner/function/Function_Data_Structures.h"

namespace {

// Saves and loads buffers through the list of asynchronous requests. The save and load calls queue
// entries in s_Saves or s_Loads; outside a group each call starts its own request at once, inside
// one they wait for the group end, which sends them together. AsyncSaveLoad_Step() then does all
// the file work in one go and AsyncSaveLoad_Result() builds the map for the event. Only one of the
// two lists may hold entries at a time. A save takes its bytes when queued, while a load looks its
// buffer up again when it runs.
struct AsyncBufferEntry {
  int32_t buffer = -1;  // loads
  uint64_t serial = 0;  // the buffer's, so that one made later in its slot is not filled
  std::string file;
  std::vector<uint8_t> data;  // saves
  int32_t size = 0;
  int32_t offset = 0;
};

struct AsyncSaveLoadRequest : HTTP_REQ_CONTEXT {
  std::vector<AsyncBufferEntry> entries;
  std::string group;
  bool save = false;
  int32_t result = 1;  // 0 once any file failed
  int32_t error = 0;
  bool done = false;
};

struct GroupOptions {
  std::string subtitle, slotTitle;
  bool showDialog = true;
  int32_t savePadIndex = -1, saveSlotSize = -1, outOfSpaceMessage = 0, accountIndex = -1;
};

// Set from group begin to group end. Being set is what makes calls wait, not its text, so a group
// with an empty name is still open.
std::optional<std::string> s_Group;
std::vector<AsyncBufferEntry> s_Saves, s_Loads;
GroupOptions s_Options;

void SetReal(RValue& r, double v) {
  RValue_Clear(&r);
  r = RValue_Real(v);
}

// A missing or null argument becomes an empty string.
std::string Text(RValue* args, int32_t argc, int32_t index) {
  const char* t = index < argc ? Arg_GetString(args, argc, index) : nullptr;
  return t ? t : std::string();
}

void SaveEntry(AsyncSaveLoadRequest* r, const AsyncBufferEntry& e) {
  // The group name is the folder: "a.sav" saved outside a group goes to "default/a.sav". A failure
  // is only noted, so the remaining entries are still written.
  if (!LoadSave_WriteSaveFile(r->group + "/" + e.file, e.data.data(), e.data.size())) r->result = 0;
}

// The file read whole from the save area, else the bundle.
bool ReadEither(const std::string& name, std::vector<uint8_t>* out) {
  // A file in the save area hides the one in the bundle, and a failed read there does not fall
  // back to it.
  if (LoadSave_SaveFileExists(name)) return LoadSave_ReadSaveFile(name, *out);
  if (LoadSave_BundleFileExists(name)) return LoadSave_ReadBundleFile(name, *out);
  return false;
}

void LoadEntry(AsyncSaveLoadRequest* r, const AsyncBufferEntry& e) {
  std::vector<uint8_t> bytes;
  // A buffer deleted since the call, or another one made in its slot, no longer matches the
  // serial, and the entry counts as failed.
  Buffer_Standard* b = Buffer_Serial(e.buffer) == e.serial ? Buffer_Get(e.buffer) : nullptr;
  // The group's folder is tried first, then the bare name, each in the save area before the
  // bundle.
  if (!b || !(ReadEither(r->group + "/" + e.file, &bytes) || ReadEither(e.file, &bytes))) {
    r->result = 0;
    return;
  }
  if (bytes.empty() || bytes.size() > size_t(INT32_MAX - 1024)) return;
  // A negative size asks for the whole file.
  int32_t count = e.size < 0 ? int32_t(bytes.size()) : e.size;
  if (Buffer_CopyMemory(b, bytes.data(), int32_t(bytes.size()), 0, count, e.offset, true, false, false) < 0)
    r->result = 0;
}

// The step: the whole save or load at its first call, then finished.
void AsyncSaveLoad_Step(HTTP_REQ_CONTEXT* request) {
  auto* r = static_cast<AsyncSaveLoadRequest*>(request);
  // Keeps a further poll from writing or loading the files again.
  if (r->done) return;
  for (const AsyncBufferEntry& e : r->entries) r->save ? SaveEntry(r, e) : LoadEntry(r, e);
  r->done = true;
  r->status = 7;
}

// The id is the one the starting call returned, so a script can match the event to its request;
// status is 1 only if no entry failed.
int32_t AsyncSaveLoad_Result(HTTP_REQ_CONTEXT* request, void*, int32_t* mapId) {
  auto* r = static_cast<AsyncSaveLoadRequest*>(request);
  *mapId = DsMap_CreateFromPairs(3, "id", double(r->id), nullptr, "status", double(r->result), nullptr, "error",
                                 double(r->error), nullptr);
  return 72;
}

// Whether the loads mix bundle files and others (reported); prints the check lines.
bool MixedLoads(const std::vector<AsyncBufferEntry>& entries) {
  int32_t inBundle = 0;
  for (const AsyncBufferEntry& e : entries) {
    DebugConsole("LOAD: checking file %s\n", e.file.c_str());
    if (LoadSave_BundleFileExists(e.file)) ++inBundle;
  }
  DebugConsole("LOAD: numFiles %d, numBundleFiles %d\n", int32_t(entries.size()), inBundle);
  // All or none may come from the bundle: of three files, one or two found there make the group
  // fail. The names are checked without the group folder.
  if (inBundle == 0 || inBundle == int32_t(entries.size())) return false;
  ShowRuntimeError("Do not mix buffer loads from bundle and savedata in one group.");
  return true;
}

int32_t AsyncGroup_Start(bool save, const std::string& group) {
  std::vector<AsyncBufferEntry> entries = save ? std::move(s_Saves) : std::move(s_Loads);
  // Both lists are emptied before the check for mixed loads, so a refused group leaves nothing
  // behind for the next call.
  s_Saves.clear();
  s_Loads.clear();
  if (!save && MixedLoads(entries)) return -1;
  auto* r = new AsyncSaveLoadRequest;
  r->entries = std::move(entries);
  r->group = group;
  r->save = save;
  r->poll = AsyncSaveLoad_Step;
  r->process = AsyncSaveLoad_Result;
  r->id = Async_TakeRequestId();
  // Read before the request is linked, so that r is not touched once it has been handed over.
  int32_t id = r->id;
  Async_LinkRequest(r, false);
  return id;
}

// The buffer of an argument, or null after "Illegal Buffer Index".
Buffer_Standard* CheckedBuffer(RValue* args, int32_t argc, int32_t* index) {
  *index = Arg_GetInt32(args, argc, 0);
  Buffer_Standard* b = Buffer_Get(*index);
  if (!b) ShowRuntimeError("Illegal Buffer Index %d", *index);
  return b;
}

}  // namespace

void F_BufferSaveAsync(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* args) {
  // Stands for every early return, and also for a call inside a group, where the id comes from the
  // group end instead.
  SetReal(r, -1);
  // Loads can be pending only inside an open group, since a single call empties its list when it
  // starts.
  if (!s_Loads.empty()) {
    ShowRuntimeError("mixing async save and loads in the same group");
    return;
  }
  int32_t index = -1;
  Buffer_Standard* b = CheckedBuffer(args, argc, &index);
  if (!b) return;
  AsyncBufferEntry e;
  e.file = Text(args, argc, 1);
  // The range is kept inside the buffer: a negative size, or one past the end, saves up to the end.
  e.offset = std::clamp(Arg_GetInt32(args, argc, 2), 0, b->m_Size);
  e.size = Arg_GetInt32(args, argc, 3);
  // With 100 bytes and offset 90, a size of 50 becomes 10. The size is compared with the room left
  // because offset + size could overflow.
  if (e.size < 0 || e.size > b->m_Size - e.offset) e.size = b->m_Size - e.offset;
  // The bytes are copied now, so later writes to the buffer, or its deletion, do not change what
  // is saved.
  e.data.assign(b->m_Data + e.offset, b->m_Data + e.offset + e.size);
  s_Saves.push_back(std::move(e));
  if (!s_Group) SetReal(r, AsyncGroup_Start(true, "default"));
}

void F_BufferLoadAsync(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* args) {
  SetReal(r, -1);
  if (!s_Saves.empty()) {
    ShowRuntimeError("mixing async save and loads in the same group");
    return;
  }
  int32_t index = -1;
  if (!CheckedBuffer(args, argc, &index)) return;
  AsyncBufferEntry e;
  e.buffer = index;
  e.serial = Buffer_Serial(index);
  e.file = Text(args, argc, 1);
  e.offset = Arg_GetInt32(args, argc, 2);
  // Kept as given, even when negative: the length of the file is known only when LoadEntry() runs.
  e.size = Arg_GetInt32(args, argc, 3);
  s_Loads.push_back(std::move(e));
  if (!s_Group) SetReal(r, AsyncGroup_Start(false, "default"));
}

void F_BufferAsyncGroupBegin(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* args) {
  // The result is 0 for success and error alike.
  SetReal(r, 0);
  if (s_Group) {
    ShowRuntimeError("only one buffer group at a time");
    return;
  }
  std::string name = Text(args, argc, 0);
  // The name becomes a folder in the file paths, so a slash would point to a different place.
  if (name.find_first_of(" \t\r\n\\/") != std::string::npos) {
    ShowRuntimeError("Group name should not contain whitespace or slash characters.");
    return;
  }
  s_Group = name;
}

void F_BufferAsyncGroupEnd(RValue& r, CInstance*, CInstance*, int32_t, RValue*) {
  SetReal(r, -1);
  if (!s_Group) {
    ShowRuntimeError("no matching buffer_group_begin");
    return;
  }
  // At most one list has entries, because the save and load calls refuse to mix, so the order of
  // these tests does not matter.
  if (!s_Loads.empty()) SetReal(r, AsyncGroup_Start(false, *s_Group));
  else if (!s_Saves.empty()) SetReal(r, AsyncGroup_Start(true, *s_Group));
  else ShowRuntimeError("no content in group to save");
  // The account index lasts for one group, while the other options stay until they are set again
  // or reset.
  s_Options.accountIndex = -1;
  // Comes after the start, which still reads the name, and also closes a group without content, so
  // a new one can begin.
  s_Group.reset();
}

void F_BufferAsyncGroupOption(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* args) {
  SetReal(r, 0);
  const char* given = argc > 0 ? Arg_GetString(args, argc, 0) : nullptr;
  if (!given) return;
  std::string name = given;
  if (name == "subtitle") s_Options.subtitle = Text(args, argc, 1);
  else if (name == "slottitle") s_Options.slotTitle = Text(args, argc, 1);
  else if (name == "showdialog") s_Options.showDialog = Arg_GetBool(args, argc, 1);
  else if (name == "savepadindex") s_Options.savePadIndex = Arg_GetInt32(args, argc, 1);
  else if (name == "saveslotsize") s_Options.saveSlotSize = Arg_GetInt32(args, argc, 1);
  else if (name == "vita_outofspace_msg") s_Options.outOfSpaceMessage = Arg_GetInt32(args, argc, 1);
  else if (name == "accountindex") s_Options.accountIndex = Arg_GetInt32(args, argc, 1);
  // Writes stay in the save area: a location outside it is not added.
  else if (name == "temprloc") return;
  else DebugConsole("unknown option %s passed to F_BUFFER_Async_Group_Option\n", name.c_str());
  // Only these three names answer 1; the other known options are stored too but answer 0.
  if (name == "subtitle" || name == "slottitle" || name == "showdialog") SetReal(r, 1);
}

// Drops the open group and its queued entries; requests already linked are not touched here.
void BufferAsync_Reset() {
  s_Group.reset();
  s_Saves.clear();
  s_Loads.clear();
  s_Options = GroupOptions();
}
