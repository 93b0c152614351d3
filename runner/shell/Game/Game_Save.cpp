// Save games: the header, globals, cameras, room states and virtual keys in their block order, and the
// queued restore that reads a whole save into temporary state before it replaces the running game.
#include "runner/shell/Game/Game_Save.h"

#ifdef ZB_SHELL_HAS_FUNCTION

#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/sys/LoadSave.h"
#include "runner/assets/Runner_Form.h"
#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Runner.h"
#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/Console.h"
#include "runner/core/Code/IBuffer.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/QbObject.h"
#include "runner/core/Code/Random.h"
#include "runner/core/Code/Run_Room.h"
#include "runner/core/Platform/MemoryManager.h"
#include "runner/function/Buffer/Buffer_Manager.h"
#include "runner/function/Layer/Layer_Manager.h"
#include "runner/room/Room_Collision.h"
#include "runner/room/Room_Main.h"
#include "runner/room/Variable_BuiltIn.h"
#include "runner/shell/Game/Game_Ids.h"
#include "runner/shell/Game/Game_Rooms.h"
#include "runner/shell/Game/Game_Step.h"
#include "runner/shell/IO_Main.h"
#include "runner/shell/RunState.h"
#include "runner/shell/Shell_Services.h"
#ifdef ZB_SHELL_HAS_GRAPHICS
#include "runner/graphics/Function/Graphics_Builtins.h"
#include "runner/graphics/Graphics_Support.h"
#endif
#ifdef ZB_SHELL_HAS_NETWORKING
#include "runner/networking/Debug_Link.h"
#endif

namespace {

// The first size of the buffer a file save is built in.
constexpr int32_t kSaveBufferSize = 131072;
// Words of one camera record: id, six 4 x 4 matrices, nine floats, four scripts and two flags.
constexpr int32_t kCameraWords = 1 + 6 * 16 + 9 + 4 + 2;

int32_t s_QueuedBuffer = -1;    // the buffer the next step restores
int32_t s_FileLoadBuffer = -1;  // a buffer made from a file, freed after its restore

using namespace BufferItem;
void WF64(IBuffer* b, double v) {
  RValue r = RValue_Real(v);
  b->Write(eBuffer_F64, &r);
}
// A caption as the empty text when it holds none.
void WCaption(IBuffer* b, const RefString* s) { b->WriteString(s && s->text ? s->text : ""); }

// Reads through the buffer and remembers the first read that ran out of bytes.
struct Reader {
  IBuffer* b;
  bool ok = true;
  bool Has(int32_t bytes) {
    if (ok && b->BytesLeft() < bytes) ok = false;
    return ok;
  }
  int32_t I32() { return Has(4) ? Buffer_ReadInt32Item(b) : 0; }
  double F64() {
    if (!Has(8)) return 0;
    RValue v = RValue_Undefined();
    b->Read(eBuffer_F64, &v);
    double d = v.real;
    RValue_Clear(&v);
    return d;
  }
  std::string Text() {
    if (!ok) return {};
    char* t = b->ReadString();
    if (!t) {
      ok = false;
      return {};
    }
    std::string s = t;
    std::free(t);
    return s;
  }
};

struct SavedHeader {
  int32_t gameId = 0, room = -1, roomChange = -1, transition = 0, score = 0, showScore = 0, captionsChanged = 0;
  std::string captionScore;
  int32_t lives = 0, showLives = 0;
  std::string captionLives;
  double health = 0;
  int32_t showHealth = 0;
  std::string captionHealth;
  int32_t cursorSprite = -1, stepCounter = 0, drawEvents = 1;
};

// A whole save read and checked, not yet in place.
struct SavedGame {
  SavedHeader header;
  std::vector<RValue> globals;
  std::vector<std::pair<std::string, RValue>> addedGlobals;  // globals given by name at run time
  uint8_t* flags = nullptr;
  int32_t flagCount = 0;
  MemoryBuffer cameras;  // the camera block, re-written for the camera table to read
  SavedIdCounters ids;
  std::vector<CRoom*> rooms;

  SavedGame() = default;
  SavedGame(const SavedGame&) = delete;
  SavedGame& operator=(const SavedGame&) = delete;
  ~SavedGame() {
    for (RValue& v : globals) RValue_Clear(&v);
    for (auto& added : addedGlobals) RValue_Clear(&added.second);
    std::free(flags);
    for (CRoom* r : rooms) DropRoom(r);
  }
  // A room read here never joined the running game: its instances go without any event.
  static void DropRoom(CRoom* room) {
    if (!room) return;
    CRoom_DeleteAllInstances(room);
    CRoom_DeleteAllDeactivated(room);
    delete room;
  }
};

// ---------------------------------------------------------------- writing

void SaveHeader(IBuffer* b) {
  const RunnerState& s = g_RunnerState;
  W32(b, kSaveGameMark);
  W32(b, s.gameId);
  W32(b, g_CurrentRoomIndex);
  W32(b, g_NewRoom);
  W32(b, s.transitionKind);
  W32(b, int32_t(s.score));
  W32(b, s.showScore ? 1 : 0);
  W32(b, g_BuiltinState.captionDisplaySet ? 1 : 0);
  WCaption(b, s.captionScore);
  W32(b, int32_t(s.lives));
  W32(b, s.showLives ? 1 : 0);
  WCaption(b, s.captionLives);
  WF64(b, s.health);
  W32(b, s.showHealth ? 1 : 0);
  WCaption(b, s.captionHealth);
  W32(b, s.cursorSprite);
  W32(b, g_StepCounter);
#ifdef ZB_SHELL_HAS_GRAPHICS
  W32(b, g_DrawEventsEnabled ? 1 : 0);
#else
  W32(b, 1);
#endif
}

void SaveCameras(IBuffer* b) {
#ifdef ZB_SHELL_HAS_GRAPHICS
  g_CameraManager.Serialise(b);
#else
  W32(b, 0);
#endif
}

void SaveRooms(IBuffer* b) {
  W32(b, g_RoomList.length);
  GameIds_Write(b);
  for (int32_t i = 0; i < g_RoomList.length; ++i) {
    CRoom* room = Game_RoomState(i);
    W32(b, room ? 1 : 0);
    if (room) CRoom_Serialise(room, b);
  }
}

void SaveVirtualKeys(IBuffer* b) {
  std::vector<uint8_t> bytes;
  IO_VirtualKey_Save(bytes);
  RValue byte = RValue_Real(0);
  for (uint8_t c : bytes) {
    byte.real = c;
    b->Write(eBuffer_U8, &byte);
  }
}

// Variables an instance was given by name at run time are not among the game's declared instance variables,
// so its record leaves them out. They are saved by name in a block between the rooms and the virtual keys:
// the mark, the block's length in bytes, then for each instance that holds any: its id, the count, and each
// name and value. The keys, which every save ends with, follow, so a save cut anywhere lacks them; a save
// without added variables is as a save written before the block. (Saves once had the block after the keys.)
constexpr int32_t kAddedVariablesMark = 0x56444441;  // "ADDV"

// The name of an instance slot that holds a variable added by name; null for a slot to leave out.
const char* AddedVariableName(const CInstance* inst, int32_t slot, const RValue* cell) {
  if (!cell || cell->Kind() == VALUE_UNSET || slot < VARIABLE_POSITIONAL_SLOTS) return nullptr;
  if (inst->HasVariableRecord() && Variable_IsDeclaredInstanceId(slot)) return nullptr;  // saved in the record
  // The script model's built-in variables are accessor properties: they are the instance's own fields.
  if (cell->Kind() == VALUE_OBJECT && cell->obj && cell->obj->objectKind == OBJECT_KIND_ACCESSOR) return nullptr;
  const char* name = Variable_NameOfSlot(nullptr, TARGET_SELF, slot + VARIABLE_SLOT_BASE);
  return name && Variable_FindInstanceSlot(name) == slot && Variable_BuiltIn_Find(name) < 0 ? name : nullptr;
}

void SaveAddedVariablesOf(CInstance* inst, MemoryBuffer& out, bool& any) {
  if (!inst->propertyMap) return;
  std::vector<std::pair<const char*, const RValue*>> cells;
  int32_t cursor = 0, slot = 0;
  while (RValue** cell = inst->propertyMap->FindNext(&cursor, &slot))
    if (const char* name = AddedVariableName(inst, slot, *cell)) cells.emplace_back(name, *cell);
  if (cells.empty()) return;
  any = true;
  W32(&out, inst->id);
  W32(&out, int32_t(cells.size()));
  for (const auto& [name, cell] : cells) {
    out.WriteString(name);
    RValue_WriteToBuffer(cell, &out);
  }
}

void SaveAddedVariables(IBuffer* b) {
  MemoryBuffer block;
  bool any = false;
  for (int32_t i = 0; i < g_RoomList.length; ++i)
    if (CRoom* room = Game_RoomState(i))
      for (CInstance* head : {room->activeHead, room->deactivatedHead})
        for (CInstance* inst = head; inst; inst = inst->nextActive) SaveAddedVariablesOf(inst, block, any);
  if (!any) return;
  W32(b, kAddedVariablesMark);
  W32(b, int32_t(block.data.size()));
  RValue byte = RValue_Real(0);
  for (uint8_t c : block.data) {
    byte.real = c;
    b->Write(eBuffer_U8, &byte);
  }
}

// Globals given by name at run time are not among the data's declared globals, so the globals record leaves
// them out. They are saved by name in a block after that of the added variables, before the keys: the mark,
// the block's length in bytes, the count, then each name and value.
constexpr int32_t kAddedGlobalsMark = 0x47444441;  // "ADDG"

// The ids the globals record holds, by id.
std::vector<bool> SavedGlobalIds() {
  std::vector<bool> saved;
  for (int32_t k = 0, n = Variable_SavedCount(TARGET_GLOBAL); k < n; ++k) {
    int32_t id = Variable_DeclaredId(TARGET_GLOBAL, k);
    if (id < 0) continue;
    if (size_t(id) >= saved.size()) saved.resize(size_t(id) + 1, false);
    saved[size_t(id)] = true;
  }
  return saved;
}

// The name of a global cell that holds a global added by name; null for a cell to leave out.
const char* AddedGlobalName(const std::vector<bool>& inRecord, int32_t id, const RValue* cell) {
  if (!cell || cell->Kind() == VALUE_UNSET || id < VARIABLE_POSITIONAL_SLOTS) return nullptr;
  if (size_t(id) < inRecord.size() && inRecord[size_t(id)]) return nullptr;
  if (cell->Kind() == VALUE_OBJECT && cell->obj && cell->obj->objectKind == OBJECT_KIND_ACCESSOR) return nullptr;
  const char* name = Variable_SlotNameAt(TARGET_GLOBAL, id);
  return name && Variable_FindGlobal(name) == id && Variable_BuiltIn_Find(name) < 0 ? name : nullptr;
}

void SaveAddedGlobals(IBuffer* b) {
  QbObjectBase* g = g_GlobalObject;
  if (!g || g->slotCount == 0) return;
  const std::vector<bool> inRecord = SavedGlobalIds();
  std::vector<std::pair<const char*, const RValue*>> cells;
  for (int32_t id = 0; g->slots && id < g->slotCapacity; ++id)
    if (const char* name = AddedGlobalName(inRecord, id, &g->slots[id])) cells.emplace_back(name, &g->slots[id]);
  int32_t cursor = 0, id = 0;
  while (g->propertyMap)
    if (RValue** cell = g->propertyMap->FindNext(&cursor, &id)) {
      if (const char* name = AddedGlobalName(inRecord, id, *cell)) cells.emplace_back(name, *cell);
    } else {
      break;
    }
  if (cells.empty()) return;
  MemoryBuffer block;
  W32(&block, int32_t(cells.size()));
  for (const auto& [name, cell] : cells) {
    block.WriteString(name);
    RValue_WriteToBuffer(cell, &block);
  }
  W32(b, kAddedGlobalsMark);
  W32(b, int32_t(block.data.size()));
  RValue byte = RValue_Real(0);
  for (uint8_t c : block.data) {
    byte.real = c;
    b->Write(eBuffer_U8, &byte);
  }
}

void DebuggerTag(const char* text) {
#ifdef ZB_SHELL_HAS_NETWORKING
  Debug_AddGameTag(2, text);
#else
  (void)text;
#endif
}

// ---------------------------------------------------------------- reading into temporary state

bool ReadHeader(Reader& r, SavedHeader& h) {
  if (r.I32() != kSaveGameMark || !r.ok) return false;
  h.gameId = r.I32();
  h.room = r.I32();
  h.roomChange = r.I32();
  h.transition = r.I32();
  h.score = r.I32();
  h.showScore = r.I32();
  h.captionsChanged = r.I32();
  h.captionScore = r.Text();
  h.lives = r.I32();
  h.showLives = r.I32();
  h.captionLives = r.Text();
  h.health = r.F64();
  h.showHealth = r.I32();
  h.captionHealth = r.Text();
  h.cursorSprite = r.I32();
  h.stepCounter = r.I32();
  h.drawEvents = r.I32();
  return r.ok;
}

bool ReadGlobals(Reader& r, SavedGame& g) {
  int32_t n = r.I32();
  if (!r.ok) return false;
  if (n != Variable_SavedCount(TARGET_GLOBAL)) {
    ShowRuntimeError("Save game format has changed");
    return false;
  }
  g.globals.reserve(size_t(n));
  for (int32_t s = 0; s < n; ++s) {
    g.globals.push_back(RValue_Undefined());
    if (!RValue_ReadFromBuffer(&g.globals.back(), r.b)) return false;
  }
  int32_t m = r.I32();
  if (!r.ok || m < 0 || m > r.b->BytesLeft() / 4) return false;
  g.flagCount = m;
  g.flags = m > 0 ? static_cast<uint8_t*>(MemoryManager_SystemCallocOrReport(size_t(m), 1)) : nullptr;
  for (int32_t i = 0; i < m; ++i) g.flags[i] = r.I32() != 0 ? 1 : 0;
  return r.ok;
}

// Checks the camera block and copies it word for word (floats keep their bits).
bool ReadCameras(Reader& r, SavedGame& g) {
  int32_t n = r.I32();
  if (!r.ok || n < 0 || n > r.b->BytesLeft() / 4) return false;
  W32(&g.cameras, n);
  for (int32_t i = 0; i < n; ++i) {
    int32_t present = r.I32();
    W32(&g.cameras, present != 0 ? 1 : 0);
    if (present == 0) continue;
    if (!r.Has(kCameraWords * 4)) return false;
    for (int32_t w = 0; w < kCameraWords; ++w) W32(&g.cameras, r.I32());
  }
  g.cameras.position = 0;
  return r.ok;
}

// Every saved instance has its own id, none above the last id handed out: the next instance made
// after the restore must not take a live instance's id.
bool IdsSound(const SavedGame& g) {
  std::unordered_set<int32_t> seen;
  for (const CRoom* room : g.rooms) {
    if (!room) continue;
    for (const CInstance* head : {room->activeHead, room->deactivatedHead})
      for (const CInstance* i = head; i; i = i->nextActive)
        if (i->id > g.ids.lastInstanceId || !seen.insert(i->id).second) return false;
  }
  return true;
}

bool ReadRooms(Reader& r, SavedGame& g, int32_t currentRoom) {
  int32_t count = r.I32();
  if (!r.ok || !GameIds_Read(r.b, &g.ids) || count < 0 || count > r.b->BytesLeft() / 4) return false;
  if (currentRoom < 0 || currentRoom >= count) return false;
  g.rooms.assign(size_t(count), nullptr);
  for (int32_t i = 0; i < count; ++i) {
    int32_t present = r.I32();
    if (!r.ok) return false;
    if (present == 0) continue;
    g.rooms[size_t(i)] = new CRoom();
    if (!CRoom_DeSerialise(g.rooms[size_t(i)], r.b, false)) return false;
  }
  return g.rooms[size_t(currentRoom)] != nullptr && IdsSound(g);
}

// The last block: read straight into the key table, which a failed read leaves as it was.
bool ReadVirtualKeys(IBuffer* b) {
  auto* standard = dynamic_cast<Buffer_Standard*>(b);
  if (standard) {
    size_t pos = size_t(standard->Position());
    if (!IO_VirtualKey_Load(standard->m_Data, size_t(standard->m_UsedSize), pos)) return false;
    standard->Seek(0, int32_t(pos));
    return true;
  }
  auto* memory = dynamic_cast<MemoryBuffer*>(b);
  if (!memory) return false;
  size_t pos = size_t(memory->position);
  if (!IO_VirtualKey_Load(memory->data.data(), memory->data.size(), pos)) return false;
  memory->position = int32_t(pos);
  return true;
}

// The block of variables added by name, after its mark: each is set in the instance read with that id.
bool ReadAddedVariables(Reader& r, SavedGame& g) {
  int32_t length = r.I32();
  if (!r.ok || length < 0 || length > r.b->BytesLeft()) return false;
  const int32_t end = r.b->BytesLeft() - length;
  std::unordered_map<int32_t, CInstance*> byId;
  for (CRoom* room : g.rooms)
    if (room)
      for (CInstance* head : {room->activeHead, room->deactivatedHead})
        for (CInstance* i = head; i; i = i->nextActive) byId[i->id] = i;
  while (r.ok && r.b->BytesLeft() > end) {
    auto found = byId.find(r.I32());
    int32_t count = r.I32();
    // Every variable takes at least a name's end and a kind.
    if (!r.ok || found == byId.end() || count < 1 || count > (r.b->BytesLeft() - end) / 5) return false;
    CInstance* inst = found->second;
    for (int32_t k = 0; k < count; ++k) {
      std::string name = r.Text();
      if (!r.ok || name.empty() || Variable_BuiltIn_Find(name.c_str()) >= 0) return false;
      RValue* cell = inst->GetSlot(Variable_FindOrAddSlot(inst, name.c_str()));
      uint32_t keepFlags = cell->flags;
      Cell_Release(cell);
      cell->flags = keepFlags;
      if (!RValue_ReadFromBuffer(cell, r.b)) return false;
    }
  }
  return r.ok && r.b->BytesLeft() == end;
}

// The block of globals added by name, after its mark: kept until the restore puts them in place.
bool ReadAddedGlobals(Reader& r, SavedGame& g) {
  int32_t length = r.I32();
  if (!r.ok || length < 4 || length > r.b->BytesLeft()) return false;
  const int32_t end = r.b->BytesLeft() - length;
  int32_t count = r.I32();
  // Every global takes at least a name's end and a kind.
  if (!r.ok || count < 1 || count > (r.b->BytesLeft() - end) / 5) return false;
  for (int32_t k = 0; k < count; ++k) {
    std::string name = r.Text();
    if (!r.ok || name.empty() || Variable_BuiltIn_Find(name.c_str()) >= 0) return false;
    g.addedGlobals.emplace_back(std::move(name), RValue_Undefined());
    if (!RValue_ReadFromBuffer(&g.addedGlobals.back().second, r.b)) return false;
  }
  return r.ok && r.b->BytesLeft() == end;
}

// The word at the reader's position, which stays; 0 when fewer than four bytes are left.
int32_t PeekWord(Reader& r) {
  if (!r.ok || r.b->BytesLeft() < 4) return 0;
  const int32_t at = r.b->Position();
  int32_t word = r.I32();
  r.b->Seek(0, at);
  return word;
}

// The blocks of variables and of globals added by name, each when present, in that order; `found` tells
// whether there was one.
bool ReadAddedBlocks(Reader& r, SavedGame& g, bool& found) {
  if (PeekWord(r) == kAddedVariablesMark) {
    found = true;
    r.I32();
    if (!ReadAddedVariables(r, g)) return false;
  }
  if (PeekWord(r) == kAddedGlobalsMark) {
    found = true;
    r.I32();
    if (!ReadAddedGlobals(r, g)) return false;
  }
  return r.ok;
}

// ---------------------------------------------------------------- putting it in place

void SetCaption(RefString** slot, const std::string& text) {
  RefString_ReleasePtr(*slot);
  *slot = RefString::New(text.c_str());
}

void CommitHeader(const SavedHeader& h) {
  RunnerState& s = g_RunnerState;
  s.gameId = h.gameId;
  g_NewRoom = h.roomChange;
  s.transitionKind = h.transition;
  s.score = h.score;
  s.showScore = h.showScore != 0;
  g_BuiltinState.captionDisplaySet = h.captionsChanged != 0;
  SetCaption(&s.captionScore, h.captionScore);
  s.lives = h.lives;
  s.showLives = h.showLives != 0;
  SetCaption(&s.captionLives, h.captionLives);
  s.health = h.health;
  s.showHealth = h.showHealth != 0;
  SetCaption(&s.captionHealth, h.captionHealth);
  s.cursorSprite = h.cursorSprite;
  g_StepCounter = h.stepCounter;
#ifdef ZB_SHELL_HAS_GRAPHICS
  g_DrawEventsEnabled = h.drawEvents != 0;
#endif
}

// Value k is that of the data's declared global k (ReadGlobals checked the count).
void CommitGlobals(SavedGame& g) {
  for (size_t s = 0; s < g.globals.size(); ++s) {
    int32_t id = Variable_DeclaredId(TARGET_GLOBAL, int32_t(s));
    RValue* cell = id >= 0 && g_GlobalObject && g_GlobalObject->slotCount ? g_GlobalObject->GetSlot(id) : nullptr;
    if (!cell) continue;  // a declared slot without a name: the value is freed with the rest
    Cell_Release(cell);
    *cell = g.globals[s];
    RValue_NoteMoved(cell, &g.globals[s]);
    g.globals[s] = RValue_Undefined();
  }
  for (auto& [name, value] : g.addedGlobals) {
    if (!g_GlobalObject || g_GlobalObject->slotCount == 0) break;
    RValue* cell = g_GlobalObject->GetSlot(Variable_FindOrAddSlot(g_GlobalObject, name.c_str()));
    Cell_Release(cell);
    *cell = value;
    RValue_NoteMoved(cell, &value);
    value = RValue_Undefined();
  }
  Variable_Global_ReplaceFlags(g.flags, g.flagCount);
  g.flags = nullptr;
}

// The running rooms go without events, except Clean Up in the kept states of the version-2 runtime.
void DropRunningRooms() {
  if (CRoom* current = g_CurrentRoom) {
    if (g_Header.version2) {
      if (g_ShellServices.rooms.particlesRoomEnd) g_ShellServices.rooms.particlesRoomEnd();
      CLayerManager::RoomEnd(current);
    }
    CRoom_DeleteAllInstances(current);
    CRoom_DeleteAllDeactivated(current);
  }
  FreeCarriedInstances();
  ClearInstanceChanges();
  g_PendingActivationList.Clear();
  for (int32_t i = 0; i < g_RoomList.length; ++i) {
    CRoom* room = g_RoomList.storage[i];
    g_RoomList.storage[i] = nullptr;
    if (!room) continue;
    if (g_Header.version2)
      for (RoomView* v : room->views) v->cameraId = -1;
    if (g_CoreServices.roomDelete) g_CoreServices.roomDelete(room);
    else SavedGame::DropRoom(room);
  }
  SetRunRoom(nullptr);
}

void EnterRestoredRoom(CRoom* room) {
  for (CInstance* i = room->activeHead; i; i = i->nextActive) {
    if (i->object) CObject_AddInstance(i->object, i);
    if (CInstance_FindByIdFast(i->id) == i) continue;
    InstanceIdMap_Add(i);
    if (g_RoomModuleServices.layers.addInstance) g_RoomModuleServices.layers.addInstance(room, i);
  }
  for (CInstance* i = room->deactivatedHead; i; i = i->nextActive) {
    InstanceIdMap_Add(i);
    if (g_RoomModuleServices.layers.addInstance) g_RoomModuleServices.layers.addInstance(room, i);
  }
  CollisionRebuildTree();
  if (!Collision_Tree()) CollisionResetTree();
  // The restored room's own layer elements get ready as when a kept room is entered.
  if (g_Header.version2) CLayerManager::RoomStart(room);
  if (g_ShellServices.rooms.sizeWindowForRoom) g_ShellServices.rooms.sizeWindowForRoom(room);
}

void CommitRooms(SavedGame& g, int32_t currentRoom) {
  DropRunningRooms();
  GameIds_Restore(g.ids, g.rooms);
  g_RoomList.SetLength(0);
  g_RoomList.SetLength(int32_t(g.rooms.size()));
  for (size_t i = 0; i < g.rooms.size(); ++i) g_RoomList.storage[i] = g.rooms[i];
  g.rooms.clear();
  g_CurrentRoomIndex = currentRoom;
  SetRunRoom(g_RoomList.storage[currentRoom]);
  EnterRestoredRoom(g_CurrentRoom);
}

void FreeFileBuffer() {
  if (s_FileLoadBuffer < 0) return;
  Buffer_Delete(s_FileLoadBuffer);
  s_FileLoadBuffer = -1;
}

}  // namespace

void Game_SaveTo(IBuffer* b) {
  SaveHeader(b);
  Variable_Global_Save(b);
  SaveCameras(b);
  SaveRooms(b);
  SaveAddedVariables(b);
  SaveAddedGlobals(b);
  SaveVirtualKeys(b);
}

bool Game_SaveToBuffer(int32_t buffer) {
  Buffer_Standard* b = Buffer_Get(buffer);
  if (!b) return false;
  Game_SaveTo(b);
  DebuggerTag("Save game");
  return true;
}

void Game_SaveToFile(const char* name) {
  if (!name) return;
  Buffer_Standard b(kSaveBufferSize, eBufferKind_Grow, 1);
  Game_SaveTo(&b);
  DebuggerTag("Save game");
  if (!LoadSave_WriteSaveFile(name, b.m_Data, size_t(b.Position())))
    ErrorConsole("WARNING: Game save failed, %s could not be written\n", name);
}

bool Game_LoadFromFile(const char* name) {
  if (!name) {
    ErrorConsole("WARNING: Game load failed, null filename passed\n");
    return false;
  }
  std::string path;
  if (LoadSave_SaveFileExists(name)) path = LoadSave_SaveFileName(name);
  else if (LoadSave_BundleFileExists(name)) path = LoadSave_BundleFileName(name);
  std::vector<uint8_t> bytes;
  if (path.empty() || !LoadSave_ReadWholeFile(path, bytes) || bytes.size() > size_t(INT32_MAX)) {
    ErrorConsole("WARNING: Game load failed, %s not found\n", path.empty() ? name : path.c_str());
    return false;
  }
  int32_t index = Buffer_Create(int32_t(bytes.size()), eBufferKind_Grow, 1);
  Buffer_Standard* b = Buffer_Get(index);
  if (!b) return false;
  if (!bytes.empty()) b->CopyFromMemory(bytes.data(), int32_t(bytes.size()), 0, int32_t(bytes.size()), 0);
  b->Seek(0, 0);
  bool queued = Game_QueueLoad(index);
  if (queued) s_FileLoadBuffer = index;
  else Buffer_Delete(index);
  return queued;
}

bool Game_QueueLoad(int32_t buffer) {
  if (s_FileLoadBuffer >= 0) {
    ErrorConsole("WARNING: Load game being ignored due to load game already queued\n");
    return false;
  }
  if (!Buffer_Get(buffer)) {
    ErrorConsole("WARNING: No buffer available for %d\n", buffer);
    return false;
  }
  s_QueuedBuffer = buffer;
  DebuggerTag("Load game");
  return true;
}

bool Game_RestoreFrom(IBuffer* b, bool wholeFile) {
  Reader r{b};
  SavedGame g;
  bool added = false;
  if (!ReadHeader(r, g.header) || !ReadGlobals(r, g) || !ReadCameras(r, g) || !ReadRooms(r, g, g.header.room) ||
      !ReadAddedBlocks(r, g, added))
    return false;
  std::vector<uint8_t> keys;
  IO_VirtualKey_Save(keys);
  if (!ReadVirtualKeys(b)) return false;
  // Saves that had the added blocks after the keys; a file holds its save and nothing more (a buffer may
  // hold other bytes after it).
  bool ok = added || ReadAddedBlocks(r, g, added);
  if (ok && wholeFile && b->BytesLeft() != 0) ok = false;
  if (!ok) {
    size_t at = 0;
    IO_VirtualKey_Load(keys.data(), keys.size(), at);  // the keys as they were
    return false;
  }
  CommitHeader(g.header);
  CommitGlobals(g);
#ifdef ZB_SHELL_HAS_GRAPHICS
  g_CameraManager.Deserialise(&g.cameras);
#endif
  CommitRooms(g, g.header.room);
  // Keys and buttons held before the restore belong to the game that was left.
  IO_Clear();
  return true;
}

bool Game_ProcessQueuedLoad() {
  int32_t queued = s_QueuedBuffer;
  s_QueuedBuffer = -1;
  if (queued < 0) return false;
  Buffer_Standard* b = Buffer_Get(queued);
  bool ok = b && Game_RestoreFrom(b, queued == s_FileLoadBuffer);
  if (b && !ok) ErrorConsole("WARNING: Game load failed, the save is damaged or of another format\n");
  FreeFileBuffer();
  return ok;
}

void Game_ForgetQueuedLoad() {
  s_QueuedBuffer = -1;
  FreeFileBuffer();
}

#else

void Game_SaveToFile(const char*) {}
bool Game_SaveToBuffer(int32_t) { return false; }
void Game_SaveTo(IBuffer*) {}
bool Game_LoadFromFile(const char*) { return false; }
bool Game_QueueLoad(int32_t) { return false; }
bool Game_ProcessQueuedLoad() { return false; }
bool Game_RestoreFrom(IBuffer*, bool) { return false; }
void Game_ForgetQueuedLoad() {}

#endif
