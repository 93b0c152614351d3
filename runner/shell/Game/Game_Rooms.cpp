// Room transitions: room end and start in their event order, persistent instances and rooms, restart and end of the game.
#include "runner/shell/Game/Game_Rooms.h"

#include "runner/assets/Event_Dispatch.h"
#include "runner/core/Code/Code_Main.h"
#include "runner/core/Code/Core_Services.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/Instance_Mark.h"
#include "runner/core/Code/RValue.h"
#include "runner/core/Code/Random.h"
#include "runner/core/Code/Run_Room.h"
#include "runner/room/Room_Collision.h"
#include "runner/room/Room_Main.h"
#include "runner/assets/Room_Table.h"
#include "runner/room/Variable_BuiltIn.h"
#include "runner/shell/ErrorReport.h"
#include "runner/shell/Game/Game_Step.h"
#include "runner/shell/RunState.h"
#include "runner/shell/Shell_Services.h"
#include "runner/core/Code/Game_Header.h"
#ifdef ZB_SHELL_HAS_GRAPHICS
#include "runner/graphics/Graphics_Support.h"
#endif
#ifdef ZB_SHELL_HAS_FUNCTION
#include "runner/core/Code/Code_Runner.h"
#include "runner/function/Layer/Layer_Manager.h"
#endif

#ifdef ZB_SHELL_HAS_NETWORKING
#include "runner/networking/Debug_Link.h"
#endif

#include <string>
#include <vector>

// Moves the run from one room to the next. EndRoom sends the closing events, copies persistent
// instances into s_Carried and either parks a persistent room in g_RoomList or deletes it;
// StartRoom then builds or revives the target, places the copies and sends the opening events.
// SwitchRoom chains the two, while RestartGame and EndGame also empty the room list. g_NewRoom
// holds a requested change, and marked instances are freed between the event stages.
int32_t g_RoomCodeRunning = -1;

namespace {
// Owns the copies between EndRoom, which fills it, and StartRoom, which places and deletes them.
std::vector<CInstance*> s_Carried;

bool RunCode(CCode* code, CInstance* self, CInstance* other) {
  // Having no code counts as success.
  if (!code) return true;
  if (g_ShellServices.rooms.runCode) return g_ShellServices.rooms.runCode(code, self, other);
  RValue result = RValue_Undefined();
  bool ok = Code_Execute(self, other, code, &result, 0);
  RValue_Clear(&result);
  return ok;
}

void FreeMarked() {
  if (g_CurrentRoom) CRoom_RemoveMarkedInstances(g_CurrentRoom);
}

void SetCurrent(int32_t index, CRoom* room) {
  g_CurrentRoomIndex = index;
  SetRunRoom(room);
}

void DeleteCarried() {
  for (CInstance* c : s_Carried) delete c;
  s_Carried.clear();
}

// A carried copy enters the room: into an instance of the same id, or as a new instance.
void PlaceCarried(CRoom* room, CInstance* copy) {
  CInstance* existing = nullptr;
  for (CInstance* i = room->activeHead; i; i = i->nextActive)
    if (i->id == copy->id) existing = i;
  if (existing) {
    // Off its own layer before it takes the copy's state, whose layer fields name a layer of another room.
    if (existing->onLayer && g_RoomModuleServices.layers.removeInstance)
      g_RoomModuleServices.layers.removeInstance(room, existing);
    existing->Assign(copy, true);
    ++g_ActiveListEdits;  // it may now be of another object
    existing->RecreatePhysicsBody();
    // Tells StartRoom to skip the creation events for this instance.
    existing->carriedOver = 1;
    // The assigned layer fields belong to the room left behind, so they are cleared before the
    // layer service places the instance in this room.
    existing->layerId = -1;
    existing->onLayer = 0;
    if (g_RoomModuleServices.layers.addInstance) g_RoomModuleServices.layers.addInstance(room, existing);
    return;
  }
  CInstance* inst = new CInstance(copy->x, copy->y, copy->id, copy->objectIndex, false);
  inst->Assign(copy, true);
  inst->RecreatePhysicsBody();
  // A new instance has to be entered in the room's active list, the id map and the collision
  // structure by hand; the branch above reuses one that is already there.
  CRoom_AddActiveByDepth(room, inst);
  InstanceIdMap_Add(inst);
  CollisionInsertInstance(inst);
  inst->layerId = -1;
  inst->onLayer = 0;
  if (g_RoomModuleServices.layers.addInstance) g_RoomModuleServices.layers.addInstance(room, inst);
  inst->carriedOver = 1;
}

void RunRoomCreationCode(CRoom* room) {
  CCode* code = room->creationCodeEntry;
  if (!code) return;
  // Restores the previous value on leaving the scope, so nested runs and early exits leave
  // g_RoomCodeRunning as they found it.
  struct Running {
    int32_t saved = g_RoomCodeRunning;
    Running() { g_RoomCodeRunning = g_CurrentRoomIndex; }
    ~Running() { g_RoomCodeRunning = saved; }
  } running;
  if (g_ShellServices.rooms.gcEnabled && g_ShellServices.rooms.gcEnabled() && g_ShellServices.rooms.globalObject) {
    CInstance* global = g_ShellServices.rooms.globalObject();
    RunCode(code, global, global);
  } else {
    // Without the global object the code still needs a self, so it gets a throwaway instance that
    // joins no room and is deleted straight after.
    CInstance* temp = new CInstance(0, 0, 0, 0, false);
    RunCode(code, temp, temp);
    delete temp;
  }
  if (g_ShellServices.rooms.headlessAfterRoomCode) g_ShellServices.rooms.headlessAfterRoomCode();
}
}  // namespace

CRoom* Game_RoomState(int32_t index) {
  // Null stands both for an index out of range and for a room that has no state at present.
  if (index < 0 || index >= g_RoomList.length || !g_RoomList.storage) return nullptr;
  return g_RoomList.storage[index];
}

// For the copies EndRoom has made when no StartRoom follows to use them up.
void FreeCarriedInstances() { DeleteCarried(); }

void EndRoom(bool gameEnd) {
#ifdef ZB_SHELL_HAS_GRAPHICS
  // The instance camera scripts run on goes with the room.
  if (g_Header.version2) g_CameraManager.RoomEnd();
#endif
  CRoom* room = g_CurrentRoom;
  if (!room) return;
  FreeMarked();
  int32_t remembered = g_NewRoom;
  // The requested room is set aside while the closing events run and put back afterwards, so a
  // change these events ask for is overwritten.
  g_NewRoom = kRoomChangeNone;
  PerformEventAll(7, 5);
  FreeMarked();
  if (gameEnd) {
    CRoom_CleanUpPersistent(room);
    PerformEventAll(7, 3);
    FreeMarked();
  }
  g_NewRoom = remembered;
  if (g_Header.version2 && g_ShellServices.rooms.particlesRoomEnd) g_ShellServices.rooms.particlesRoomEnd();
  if (g_ShellServices.rooms.clearVirtualKeys) g_ShellServices.rooms.clearVirtualKeys();
  // Drops copies left from an earlier room end before new ones are collected.
  DeleteCarried();
  s_Carried.reserve(10);
  for (CInstance* i = room->activeHead; i; i = i->nextActive) {
    if (!i->persistent || i->marked || i->deactivated) continue;
    CInstance* copy = new CInstance(i->x, i->y, i->id, i->objectIndex, false);
    copy->Assign(i, false);
    s_Carried.push_back(copy);
    // The original is marked and then freed by FreeMarked below, so a persistent room does not
    // keep a second instance with the id of the copy.
    Instance_SetMarked(i);
    ++g_DestroyedInstanceCount;
  }
  FreeMarked();
  if (room->persistent) {
    // The instances stay in the parked room's own list but leave the object lists, the layers and
    // the id map, so passes and lookups in the next room do not reach them. StartRoom enters them
    // in the object lists and the id map again.
    for (CInstance* i = room->activeHead; i; i = i->nextActive) {
      if (i->marked || i->deactivated || i->persistent) continue;
      if (i->object) CObject_RemoveInstance(i->object, i);
      if (g_RoomModuleServices.layers.removeInstance) g_RoomModuleServices.layers.removeInstance(room, i);
      InstanceIdMap_RemoveInstance(i);
    }
#ifdef ZB_SHELL_HAS_FUNCTION
    if (g_Header.version2) CLayerManager::RoomEnd(room);
#endif
    CollisionResetTree();
  } else {
#ifdef ZB_SHELL_HAS_FUNCTION
    if (g_Header.version2) CLayerManager::RoomEnd(room);
#endif
    if (g_CoreServices.roomDelete) g_CoreServices.roomDelete(room);
    // An empty slot makes StartRoom build the room afresh at the next visit.
    if (g_CurrentRoomIndex >= 0 && g_CurrentRoomIndex < g_RoomList.length)
      g_RoomList.storage[g_CurrentRoomIndex] = nullptr;
    // The index is kept, and only the room pointer becomes null.
    SetCurrent(g_CurrentRoomIndex, nullptr);
  }
  g_PendingActivationList.Clear();
}

void StartRoom(int32_t index, bool gameStart) {
  g_NewRoom = kRoomChangeNone;
  if (gameStart && g_ShellServices.rooms.clearInput) g_ShellServices.rooms.clearInput();
  if (g_ShellServices.rooms.clearEffects) g_ShellServices.rooms.clearEffects();
  // Index 5 in a list of length 3 grows it to 6.
  if (index + 1 > g_RoomList.length) g_RoomList.SetLength(index + 1);
  CRoom* room = g_RoomList.storage[index];
  bool isNew = room == nullptr;
  if (isNew) {
    room = new CRoom();
    // Stored and made current before the assignment, so code reached from there already sees this
    // room.
    g_RoomList.storage[index] = room;
    SetCurrent(index, room);
    CRoom_Assign(room, Room_Data(index), false, true);
  } else {
    SetCurrent(index, room);
    // Undoes the parking done by EndRoom for a persistent room.
    for (CInstance* i = room->activeHead; i; i = i->nextActive) {
      if (i->object) CObject_AddInstance(i->object, i);
      InstanceIdMap_Add(i);
    }
    CollisionRebuildTree();
  }
  if (!Collision_Tree()) CollisionResetTree();
#ifdef ZB_SHELL_HAS_GRAPHICS
  if (g_Header.version2) g_CameraManager.RoomStart();
#endif
#ifdef ZB_SHELL_HAS_FUNCTION
  if (g_Header.version2) CLayerManager::RoomStart(room);
#endif
  if (g_ShellServices.rooms.sizeWindowForRoom) g_ShellServices.rooms.sizeWindowForRoom(room);
  // Placed before the creation loop, which relies on carriedOver being set by then.
  for (CInstance* copy : s_Carried) {
    PlaceCarried(room, copy);
    delete copy;
  }
  s_Carried.clear();
  if (isNew) {
    std::vector<int32_t> ids;
    // Taken into a local list, so instances created by the events below cannot change the list
    // being walked.
    ids.swap(room->createdIds);
    for (int32_t id : ids) {
      // Looked up by id each time, because an earlier instance's event may have removed this one.
      CInstance* inst = CInstance_FindByIdFast(id);
      if (!inst) continue;
      if (inst->carriedOver) {
        // The flag serves for one room start only; the instance was created in an earlier room and
        // does not get its creation events again.
        inst->carriedOver = 0;
        continue;
      }
      if (inst->marked) continue;
      EventPerformOnInstance(inst, inst, 14, 0);
      RunCode(inst->preCreationCode, inst, inst);
      EventPerformOnInstance(inst, inst, 0, 0);
      RunCode(inst->creationCode, inst, inst);
      inst->created = 1;
    }
  }
  FreeMarked();
  // At a game start, event 7/2 comes first, then the creation code of a new room, then 7/4. A
  // revived room gets only 7/4 here, without creation code.
  if (gameStart) {
    PerformEventAll(7, 2);
    FreeMarked();
  }
  if (isNew) RunRoomCreationCode(room);
  PerformEventAll(7, 4);
  FreeMarked();
}

void SwitchRoom(int32_t index) {
  // The setters check their rooms; a code that names no room ends the run instead of entering nothing.
  if (!Room_Exists(index)) {
    std::string text = "Unexisting room number: " + std::to_string(index);
    if (g_CoreServices.showError) g_CoreServices.showError(text.c_str(), true);
    g_NewRoom = kRoomChangeAbort;
    g_RunningFlag = 0;
    return;
  }
#ifdef ZB_SHELL_HAS_NETWORKING
  std::string tag = std::string("Room switch from ") + Room_Name(g_CurrentRoomIndex) + " to " + Room_Name(index);
  Debug_AddGameTag(2, tag.c_str());
#endif
  if (g_ShellServices.rooms.recordSwitch) g_ShellServices.rooms.recordSwitch(Room_Name(index));
  EndRoom(false);
  StartRoom(index, false);
}

void RestartGame() {
  if (g_Header.version2 && g_ShellServices.rooms.resetDrawColour) g_ShellServices.rooms.resetDrawColour();
  if (g_ShellServices.rooms.rebuildEventLists) g_ShellServices.rooms.rebuildEventLists();
  g_RunnerState.score = 0;
  g_RunnerState.lives = -1;
  g_RunnerState.cursorSprite = -1;
  g_RunnerState.transitionKind = 0;
  g_StepCounter = 0;
  if (g_ShellServices.rooms.extensionsInit && !g_ShellServices.rooms.extensionsInit()) return;
  if (g_ShellServices.rooms.defaultCursor) g_ShellServices.rooms.defaultCursor();
  if (g_ShellServices.rooms.resetTextureInterpolation) g_ShellServices.rooms.resetTextureInterpolation();
  for (int32_t i = 0; i < g_RoomList.length; ++i)
    if (g_RoomList.storage[i] && g_CoreServices.roomDelete) g_CoreServices.roomDelete(g_RoomList.storage[i]);
  // Cut to zero before growing, so no pointer to a deleted room stays in the list; StartRoom takes
  // any non-null slot for a live room.
  g_RoomList.SetLength(0);
  g_RoomList.SetLength(Room_Number());
  SetCurrent(-1, nullptr);
  DeleteCarried();
  if (!(g_ShellServices.rooms.debuggerWantsWait && g_ShellServices.rooms.debuggerWantsWait())) {
    int32_t first = Room_First();
    g_NewRoom = first;
    if (first >= 0 && Room_Exists(first)) {
      StartRoom(first, true);
      // StartRoom clears g_NewRoom on entry, so a value of zero or more here was requested by the
      // first room's own events or code.
      if (g_NewRoom >= 0) SwitchRoom(g_NewRoom);
    }
  }
  if (g_ShellServices.rooms.memoryReport) g_ShellServices.rooms.memoryReport();
}

void EndGame() {
  // Comes first, because the closing events need the room and its instances.
  EndRoom(true);
  for (int32_t i = 0; i < g_RoomList.length; ++i) {
    CRoom* r = g_RoomList.storage[i];
    // Emptied before the delete, so nothing can reach a half-destroyed room through the list.
    g_RoomList.storage[i] = nullptr;
    if (r && g_CoreServices.roomDelete) g_CoreServices.roomDelete(r);
  }
  g_RoomList.SetLength(0);
  SetCurrent(-1, nullptr);
  // The states are keyed by instance id, and the next game may use the same ids for other
  // instances.
  IO_ForgetMouseStates();
  if (g_ShellServices.rooms.extensionsFinal && !g_ShellServices.rooms.extensionsFinal()) return;
  if (g_ShellServices.rooms.defaultCursor) g_ShellServices.rooms.defaultCursor();
  if (g_ShellServices.rooms.stopAllSounds) g_ShellServices.rooms.stopAllSounds();
  if (g_ShellServices.rooms.resetDrawState) g_ShellServices.rooms.resetDrawState();
  if (g_ShellServices.rooms.resetRenderStates) g_ShellServices.rooms.resetRenderStates();
  CollisionResetTree();
  if (g_ShellServices.rooms.collectGarbage) g_ShellServices.rooms.collectGarbage();
}
