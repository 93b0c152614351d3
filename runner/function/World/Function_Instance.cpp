// Instance built-ins: creating, copying, changing, destroying, counting and finding instances.
#include <cstring>

#include "runner/assets/Event_Dispatch.h"
#include "runner/assets/Object_Lists.h"
#include "runner/assets/Object_Main.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Game_Header.h"
#include "runner/core/Code/Console.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/Instance_Mark.h"
#include "runner/core/Code/Run_Room.h"
#include "runner/core/Code/Value_Convert.h"
#include "runner/core/javascript/JS_Object.h"
#include "runner/function/Function_Services.h"
#include "runner/function/World/Function_World.h"
#include "runner/function/World/World_Support.h"
#include "runner/room/Room_Main.h"

using namespace world;

namespace {

// Takes instances through their life by event number: Pre-Create and Create in RunCreation,
// Destroy and Clean Up before the mark. The creating commands check the object and the room, let
// the room add the instance and then run its events; destroying marks the instance and raises a
// count. The built-ins further down read script arguments, call these commands and set a result.
constexpr int32_t kEventCreate = 0, kEventDestroy = 1, kEventCleanUp = 12, kEventPreCreate = 14;

// Pre-Create then Create, with the instance as other; marks it created.
CInstance* RunCreation(CInstance* inst) {
  if (!inst) return nullptr;
  EventPerformOnInstance(inst, inst, kEventPreCreate, 0);
  EventPerformOnInstance(inst, inst, kEventCreate, 0);
  // Set only after both events, so code they run still finds created at the value it had before.
  inst->created = 1;
  return inst;
}

bool CheckObject(int32_t object) {
  if (Object_Exists(object)) return true;
  ReportNumber("Creating instance for non-existing object: ", object);
  return false;
}

void MarkDestroyed(CInstance* inst) {
  Instance_SetMarked(inst);
  ++g_DestroyedInstanceCount;
}

// Does not look at destroyed, so an instance still counts as live while Command_Destroy runs its
// events. Null is accepted, which lets a failed lookup be passed in directly.
bool Live(const CInstance* inst) { return inst && !inst->marked && !inst->deactivated; }

double IdOr(CInstance* inst, double none) { return inst ? double(inst->id) : none; }

}  // namespace

CInstance* Command_Create(int32_t object, float x, float y) {
  // The object is checked first, so a bad index is reported even when there is no room; the
  // missing room itself gives null without a message.
  if (!CheckObject(object) || !g_CurrentRoom) return nullptr;
  return RunCreation(CRoom_AddInstance(g_CurrentRoom, x, y, object));
}

CInstance* Command_CreateDepth(int32_t object, float x, float y, int32_t depth) {
  if (!CheckObject(object) || !g_CurrentRoom) return nullptr;
  return RunCreation(CRoom_AddInstanceAtDepth(g_CurrentRoom, x, y, depth, object));
}

CInstance* Command_CreateLayer(int32_t object, float x, float y, int32_t layerId) {
  if (!CheckObject(object) || !g_CurrentRoom) return nullptr;
  CInstance* inst = CRoom_AddInstanceOnLayer(g_CurrentRoom, x, y, layerId, object);
  // A bad layer id leaves a line on the debug console, while a bad layer name in
  // Command_CreateLayerNamed raises a runtime error.
  if (!inst) {
    g_DebugConsole->Output("Specified layer does not exist");
    return nullptr;
  }
  return RunCreation(inst);
}

CInstance* Command_CreateLayerNamed(int32_t object, float x, float y, const char* layerName) {
  if (!CheckObject(object) || !g_CurrentRoom) return nullptr;
  int32_t id = -1;
  // Stays null when the lookup hook is missing, the name is unknown or the add fails, so the three
  // cases share one error.
  CInstance* inst = nullptr;
  if (g_FunctionServices.layerIdByName && g_FunctionServices.layerIdByName(g_CurrentRoom, layerName, &id))
    inst = CRoom_AddInstanceOnLayer(g_CurrentRoom, x, y, id, object);
  if (!inst) {
    ShowRuntimeError("instance_create_layer :: specified layer \"%s\" does not exist", layerName);
    return nullptr;
  }
  return RunCreation(inst);
}

void Command_Destroy(CInstance* inst) {
  if (!inst || inst->destroyed) return;
  // Set before the events, so a Destroy event that destroys its own instance again returns at the
  // guard instead of recursing. The mark comes last, so the events still see a live instance.
  inst->destroyed = 1;
  EventPerformOnInstance(inst, inst, kEventDestroy, 0);
  EventPerformOnInstance(inst, inst, kEventCleanUp, 0);
  MarkDestroyed(inst);
}

void Instance_DestroyTarget(CInstance* self, CInstance* other, int32_t target, bool executeEvent) {
  for (CInstanceIterator it(target, self, other); it.Current(); it.Next()) {
    CInstance* inst = it.Current();
    if (!Live(inst)) continue;
    if (executeEvent) {
      Command_Destroy(inst);
    } else {
      // Leaving out the events skips Destroy only; Clean Up runs either way, so what it releases
      // is released on both paths.
      EventPerformOnInstance(inst, inst, kEventCleanUp, 0);
      MarkDestroyed(inst);
    }
  }
}

void Command_ChangeObject(CInstance* inst, int32_t object, bool performEvents) {
  if (!Object_Exists(object)) {
    ReportNumber("Asking to change into non-existing object: ", object);
    return;
  }
  // Changing into the object it already has does nothing, not even the events.
  if (!inst || object == inst->objectIndex) return;
  // An instance already destroyed gets these two events from Command_Destroy and isn't given them
  // twice.
  if (performEvents && !inst->destroyed) {
    EventPerformOnInstance(inst, inst, kEventDestroy, 0);
    EventPerformOnInstance(inst, inst, kEventCleanUp, 0);
  }
  // The switch sits between the event pairs: Destroy and Clean Up run while it is still the old
  // object, Pre-Create and Create once it is the new one.
  inst->ChangeObject(object);
  if (performEvents) {
    EventPerformOnInstance(inst, inst, kEventPreCreate, 0);
    EventPerformOnInstance(inst, inst, kEventCreate, 0);
  }
}

void Command_SetSprite(CInstance* inst, int32_t sprite) {
  if (!Sprite_Geometry(sprite)) {
    ReportNumber("Setting instance to non-existing sprite: ", sprite);
    return;
  }
  if (inst) inst->SetSpriteIndex(sprite);
}

int32_t Command_InstanceCount(int32_t target) {
  int32_t n = 0;
  if (target == kAll) {
    for (CInstance* i = Room_FirstActive(); i; i = i->nextActive) n += Live(i);
    return n;
  }
  // Numbers from kFirstId up are instance ids, so the count is 1 or 0; lower ones are taken as
  // object indices.
  if (target >= kFirstId) return Live(CInstance_FindByIdFast(target)) ? 1 : 0;
  ObjectRecord* object = target >= 0 ? Object_Data(target) : nullptr;
  if (!object) return 0;
  for (ObjectInstanceNode* node = object->recursive.first; node && node->instance; node = node->next)
    n += Live(node->instance);
  // Instances on the change list are added on top of the object's own list, by an exact match on
  // objectIndex.
  for (int32_t k = 0; k < g_ObjectChangeList.count; ++k) {
    CInstance* i = g_ObjectChangeList.items[k];
    if (i && i->objectIndex == target && Live(i)) ++n;
  }
  return n;
}

void Command_PositionDestroy(float x, float y) {
  for (CInstance* i = Room_FirstActive(); i;) {
    // The link is read before the events run, as they may alter this instance's place in the list.
    CInstance* next = i->nextActive;
    if (!i->destroyed && i->CollisionPoint(x, y, true)) Command_Destroy(i);
    i = next;
  }
}

void Command_PositionChange(float x, float y, int32_t object, bool performEvents) {
  // Checked once up front, so a bad object gives one report rather than one for each instance
  // under the point.
  if (!Object_Exists(object)) {
    ReportNumber("Asking to change into non-existing object: ", object);
    return;
  }
  for (CInstance* i = Room_FirstActive(); i;) {
    CInstance* next = i->nextActive;
    if (i->CollisionPoint(x, y, true)) Command_ChangeObject(i, object, performEvents);
    i = next;
  }
}

int32_t Instance_Create_Direct(float x, float y, int32_t object) {
  CInstance* inst = Command_Create(object, x, y);
  return inst ? inst->id : -1;
}

void Instance_Destroy_Direct(CInstance* self, CInstance* other, int32_t argc, RValue** args) {
  // No arguments means destroy self with events, the same defaults as in F_InstanceDestroy.
  int32_t target = argc > 0 ? RValue_ToInt32(args[0]) : kSelf;
  bool execute = argc > 1 ? RValue_ToBool(args[1]) : true;
  Instance_DestroyTarget(self, other, target, execute);
}

bool Instance_Exists_Direct(CInstance* self, CInstance* other, int32_t target) {
  for (CInstanceIterator it(target, self, other); it.Current(); it.Next())
    if (Live(it.Current())) return true;
  return false;
}

int32_t Instance_Number_Direct(CInstance* self, CInstance* other, int32_t target) {
  // Self and other are settled here because Command_InstanceCount isn't given the calling
  // instances.
  if (target == kSelf) return Live(Instance_Only(self)) ? 1 : 0;
  if (target == kOther) return Live(Instance_Only(other)) ? 1 : 0;
  return Command_InstanceCount(target);
}

namespace {

// The result of a creating or finding built-in: the instance itself in the script object model (none: an
// object value that refers to nothing), else its id or `none`.
void SetInstanceResult(RValue& r, CInstance* inst, int32_t none) {
  if (!g_ScriptModelMode) return SetReal(r, IdOr(inst, none));
  RValue_Clear(&r);
  r = JS_ObjectValue(inst);
}

void F_InstanceCreate(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  float x = Arg_GetFloat(a, argc, 0), y = Arg_GetFloat(a, argc, 1);
  SetInstanceResult(r, Command_Create(Arg_GetInt32(a, argc, 2), x, y), -1);
}

void F_InstanceCreateDepth(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  float x = Arg_GetFloat(a, argc, 0), y = Arg_GetFloat(a, argc, 1);
  int32_t depth = Arg_GetInt32(a, argc, 2);
  SetInstanceResult(r, Command_CreateDepth(Arg_GetInt32(a, argc, 3), x, y, depth), -1);
}

void F_InstanceCreateLayer(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  float x = Arg_GetFloat(a, argc, 0), y = Arg_GetFloat(a, argc, 1);
  int32_t object = Arg_GetInt32(a, argc, 3);
  CInstance* inst = nullptr;
  // The kind of the third argument picks the lookup: a string is a layer name, anything else a
  // layer id. The argc test comes first, so a[2] isn't read when it is absent.
  if (argc > 2 && a[2].Kind() == VALUE_STRING)
    inst = Command_CreateLayerNamed(object, x, y, Arg_GetString(a, argc, 2));
  else
    inst = Command_CreateLayer(object, x, y, Arg_GetInt32(a, argc, 2));
  SetInstanceResult(r, inst, kNoone);
}

void F_InstanceCopy(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* a) {
  bool events = Arg_GetBool(a, argc, 0);
  SetReal(r, kNoone);
  if (!self || !g_CurrentRoom) return;
  CInstance* copy = CRoom_AddInstance(g_CurrentRoom, self->x, self->y, self->objectIndex);
  // Assign brings over the source's fields, so the id the room gave is kept aside and put back.
  // With source id 201 and new id 205 the copy must end as 205, or two instances would share 201.
  int32_t ownId = copy->id;
  copy->Assign(self, true);
  copy->id = ownId;
  // The source may be in the middle of its own Destroy event, and its flags must not pass to the
  // copy. created goes back to 0 until RunCreation sets it.
  copy->marked = 0;
  copy->destroyed = 0;
  copy->created = 0;
  g_DepthChangeList.AddUnique(copy);
  if (events) RunCreation(copy);
  SetReal(r, ownId);
}

void F_InstanceChange(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* a) {
  int32_t object = Arg_GetInt32(a, argc, 0);
  bool events = Arg_GetBool(a, argc, 1);
  Command_ChangeObject(self, object, events);
  SetReal(r, 0);
}

void F_InstanceDestroy(RValue& r, CInstance* self, CInstance* other, int32_t argc, RValue* a) {
  int32_t target = argc > 0 ? Arg_GetInt32(a, argc, 0) : kSelf;
  bool execute = argc > 1 ? Arg_GetBool(a, argc, 1) : true;
  Instance_DestroyTarget(self, other, target, execute);
  SetReal(r, 0);
}

void F_InstanceSprite(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* a) {
  Command_SetSprite(self, Arg_GetInt32(a, argc, 0));
  SetReal(r, 0);
}

void F_InstanceExists(RValue& r, CInstance* self, CInstance* other, int32_t argc, RValue* a) {
  SetReal(r, Instance_Exists_Direct(self, other, Arg_GetInt32(a, argc, 0)) ? 1 : 0);
}

void F_InstanceNumber(RValue& r, CInstance* self, CInstance* other, int32_t argc, RValue* a) {
  SetReal(r, Instance_Number_Direct(self, other, Arg_GetInt32(a, argc, 0)));
}

void F_InstanceFind(RValue& r, CInstance* self, CInstance* other, int32_t argc, RValue* a) {
  int32_t target = Arg_GetInt32(a, argc, 0), n = Arg_GetInt32(a, argc, 1);
  CInstance* found = nullptr;
  int32_t count = 0;
  // Counts live instances only. With n = 1 and a marked instance followed by two live ones, the
  // marked one is skipped, the next is number 0 and the last is returned. A negative n never
  // enters the loop.
  for (CInstanceIterator it(target, self, other); n >= 0 && !found && it.Current(); it.Next())
    if (Live(it.Current()) && count++ == n) found = it.Current();
  SetInstanceResult(r, found, kNoone);
}

void F_InstanceIdGet(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  int32_t n = Arg_GetInt32(a, argc, 0);
  SetReal(r, kNoone);
  if (n < 0 || !g_CurrentRoom || n >= g_CurrentRoom->activeCount) return;
  CInstance* i = g_CurrentRoom->activeHead;
  // Takes n steps along the active list, so 0 is the head. Unlike F_InstanceFind it doesn't skip
  // marked instances, which keep their index while they are on the list.
  for (int32_t k = 0; k < n && i; ++k) i = i->nextActive;
  if (i) SetReal(r, i->id);
}

void F_PositionDestroy(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  Command_PositionDestroy(Arg_GetFloat(a, argc, 0), Arg_GetFloat(a, argc, 1));
  SetReal(r, 0);
}

void F_PositionChange(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  float x = Arg_GetFloat(a, argc, 0), y = Arg_GetFloat(a, argc, 1);
  Command_PositionChange(x, y, Arg_GetInt32(a, argc, 2), Arg_GetBool(a, argc, 3));
  SetReal(r, 0);
}

}  // namespace

void Function_Instance_Init() {
  if (!g_Header.version2) Function_Add("instance_create", F_InstanceCreate, 3, 1);
  Function_Add("instance_create_depth", F_InstanceCreateDepth, 4, 1);
  Function_Add("instance_create_layer", F_InstanceCreateLayer, 4, 1);
  Function_Add("instance_copy", F_InstanceCopy, 1, 1);
  Function_Add("instance_change", F_InstanceChange, 2, 1);
  // -1 instead of a fixed count, because F_InstanceDestroy works with zero, one or two arguments.
  Function_Add("instance_destroy", F_InstanceDestroy, -1, 1);
  Function_Add("instance_sprite", F_InstanceSprite, 1, 1);
  Function_Add("instance_exists", F_InstanceExists, 1, 1);
  Function_Add("instance_number", F_InstanceNumber, 1, 1);
  Function_Add("instance_find", F_InstanceFind, 2, 1);
  Function_Add("instance_id_get", F_InstanceIdGet, 1, 1);
  Function_Add("position_destroy", F_PositionDestroy, 2, 1);
  Function_Add("position_change", F_PositionChange, 4, 1);
  Function_RequireInstance({"instance_copy", "instance_change", "instance_sprite"});
}
