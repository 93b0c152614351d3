// Object and timeline built-ins: object templates, parents, events and timeline moments.
#include <memory>
#include <vector>

#include "runner/assets/Event_Dispatch.h"
#include "runner/assets/Object_Main.h"
#include "runner/assets/Script_Main.h"
#include "runner/assets/TimeLine_Main.h"
#include "runner/function/Resource/Resource_Internal.h"

namespace resource {
namespace {

// Handles script calls that read and edit object templates and timelines. Functions that work on
// an existing record find it by the index in argument 0, then answer through result or change the
// record in place. Changes to a parent or an event handler are followed by Event_ObjectChanged and
// Object_RefillEventLists, so event dispatch follows the edit. Function_Object_Register ties
// script names to handlers, and small templates supply the near-identical getters and flag
// setters. The constants here are single-bit masks for the flags byte of ObjectRecord.
constexpr uint8_t kSolid = 1, kVisible = 2, kPersistent = 4, kCollisions = 16;

// Returns null for an index without an object, so callers test the pointer before reading a field.
ObjectRecord* ObjectArg(RValue* args, int32_t argc) { return Object_Data(Arg_GetInt32(args, argc, 0)); }

void F_ObjectExists(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  SetReal(result, ObjectArg(args, argc) ? 1 : 0);
}
void F_ObjectGetName(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  ObjectRecord* o = ObjectArg(args, argc);
  // A missing object and an object without a name give the same text, so scripts cannot tell the
  // two apart by it.
  SetText(result, o && o->name ? o->name : "<undefined>");
}

// Field and Missing are template arguments, so every getter becomes a separate function with the
// plain handler signature that Entry stores. Missing may match a real value: object_get_parent
// gives -1 for an unknown object and also for one whose parent was removed, since LinkParent then
// stores -1.
template <int32_t (*Field)(const ObjectRecord&), int Missing>
void F_ObjectQuery(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  ObjectRecord* o = ObjectArg(args, argc);
  SetReal(result, o ? Field(*o) : Missing);
}
int32_t Sprite(const ObjectRecord& o) { return o.spriteIndex; }
int32_t Mask(const ObjectRecord& o) { return o.maskIndex; }
int32_t Parent(const ObjectRecord& o) { return o.parentIndex; }
int32_t Depth(const ObjectRecord& o) { return o.depth; }
// Reduces the masked bit to 0 or 1. With flags 6, Flag<kPersistent> computes 6 & 4 = 4 and returns
// 1.
template <uint8_t Bit>
int32_t Flag(const ObjectRecord& o) { return (o.flags & Bit) ? 1 : 0; }
int32_t Physics(const ObjectRecord& o) { return o.usesPhysics ? 1 : 0; }

void F_ObjectIsAncestor(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  ObjectRecord* o = ObjectArg(args, argc);
  // The && binds tighter than ?:, so a missing object gives 0 and argument 1 is not read at all.
  SetReal(result, o && o->HasAncestor(Arg_GetInt32(args, argc, 1)) ? 1 : 0);
}

void F_ObjectSetSprite(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  // Writes the template record only; no existing instance is updated here.
  if (ObjectRecord* o = ObjectArg(args, argc)) o->spriteIndex = Arg_GetInt32(args, argc, 1);
}
void F_ObjectSetMask(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  if (ObjectRecord* o = ObjectArg(args, argc)) o->maskIndex = Arg_GetInt32(args, argc, 1);
}
void F_ObjectSetDepth(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  if (ObjectRecord* o = ObjectArg(args, argc)) o->depth = Arg_GetInt32(args, argc, 1);
}
// Changes one bit and leaves its neighbours alone, so solid, visible, persistent and collisions
// can share one byte.
template <uint8_t Bit>
void F_ObjectSetFlag(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  ObjectRecord* o = ObjectArg(args, argc);
  if (!o) return;
  // ~Bit is computed as an int, so the cast cuts it back to an 8-bit mask. Clearing kPersistent
  // (4) uses 0xFB, which turns flags 7 into 3.
  if (Arg_GetBool(args, argc, 1)) o->flags |= Bit;
  else o->flags &= uint8_t(~Bit);
}

// Stores the parent and renews the direct link and the per-event lists, so dispatch sees it at once.
void LinkParent(ObjectRecord* o, int32_t parent) {
  o->parentIndex = parent;
  // An index below 0 or from 1000000 up gets a null link without a lookup, so the -1 used for
  // removal never reaches Object_Data.
  o->parent = parent >= 0 && parent < 1000000 ? Object_Data(parent) : nullptr;
  // Both parent fields must be set before these two calls, or dispatch would be renewed from the
  // old parent.
  Event_ObjectChanged(o->index);
  Object_RefillEventLists();
}

void F_ObjectSetParent(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  int32_t index = Arg_GetInt32(args, argc, 0), parent = Arg_GetInt32(args, argc, 1);
  // Naming an object as its own parent is ignored without an error, even when the index does not
  // exist.
  if (index == parent) return;
  ObjectRecord* o = Object_Data(index);
  if (!o) return;
  // Any negative parent means no parent and is stored as -1, so -5 ends up as -1. This comes
  // before the lookup below, which would report it as a non-existing parent.
  if (parent < 0) return LinkParent(o, -1);
  ObjectRecord* p = Object_Data(parent);
  if (!p) return ReportError("Setting a non-existing parent.");
  // If the new parent already descends from this object, the link would close a loop and a walk up
  // the parents would have no end. When object 3 has parent 2, giving 2 the parent 3 is refused
  // here because 3 has 2 as an ancestor.
  if (p->HasAncestor(index)) return ReportError("Creating a cycle in the parent relation.");
  LinkParent(o, parent);
}

void F_ObjectAdd(RValue& result, CInstance*, CInstance*, int32_t, RValue*) { SetReal(result, Object_Add()); }

void F_ObjectDelete(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  int32_t index = Arg_GetInt32(args, argc, 0);
  if (!Object_Data(index)) {
    ReportError("Trying to delete non-existing object.");
    return SetReal(result, 0);
  }
  // Object_Delete's outcome is not consulted, so the answer is 1 once the index was found.
  Object_Delete(index);
  SetReal(result, 1);
}

// Handlers taken out of their objects; kept alive because one of them may be running now.
std::vector<std::unique_ptr<CEvent>>& Cleared() {
  // Built on first use and only ever added to, so a cleared handler stays allocated until the
  // program ends.
  static std::vector<std::unique_ptr<CEvent>> cleared;
  return cleared;
}

void F_ObjectEventClear(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  ObjectRecord* o = ObjectArg(args, argc);
  if (!o) return;
  int32_t type = Arg_GetInt32(args, argc, 1), number = Arg_GetInt32(args, argc, 2);
  CEvent* e = o->GetEvent(type, number);
  if (!e) return;
  // The table is indexed directly only after GetEvent found a handler for this type and number.
  // The slot is emptied first because the list below takes ownership of the pointer.
  o->events[type][size_t(number)] = nullptr;
  Cleared().emplace_back(e);
  // The same renewal as in LinkParent, run after the slot is empty so that it works from the new
  // state.
  Event_ObjectChanged(o->index);
  Object_RefillEventLists();
}

// Prints a notice to the debug console; the arguments are not read and no event is added.
void F_ObjectEventAdd(RValue&, CInstance*, CInstance*, int32_t, RValue*) {
  DebugLine("object_event_add :: deprecated function\n");
}

CTimeLine* TimeLineArg(RValue* args, int32_t argc) { return TimeLine_Get(Arg_GetInt32(args, argc, 0)); }

void F_TimeLineExists(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  SetReal(result, TimeLine_Exists(Arg_GetInt32(args, argc, 0)) ? 1 : 0);
}
void F_TimeLineGetName(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  SetText(result, TimeLine_GetName(Arg_GetInt32(args, argc, 0)));
}
void F_TimeLineAdd(RValue& result, CInstance*, CInstance*, int32_t, RValue*) { SetReal(result, TimeLine_Add()); }

void F_TimeLineDelete(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  int32_t index = Arg_GetInt32(args, argc, 0);
  if (!TimeLine_Exists(index)) {
    ReportError("Trying to delete non-existing timeline.");
    return SetReal(result, 0);
  }
  // Unlike object_delete, the answer follows the delete call, so 0 is possible even for a timeline
  // that exists.
  SetReal(result, TimeLine_Delete(index) ? 1 : 0);
}

void F_TimeLineMomentClear(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  if (CTimeLine* t = TimeLineArg(args, argc)) t->ClearMoment(Arg_GetInt32(args, argc, 1));
}
void F_TimeLineClear(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  if (CTimeLine* t = TimeLineArg(args, argc)) t->Clear();
}
void F_TimeLineMomentAdd(RValue&, CInstance*, CInstance*, int32_t, RValue*) {
  DebugLine("timeline_moment_add :: deprecated function\n");
}

void F_TimeLineMomentAddScript(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  CTimeLine* t = TimeLineArg(args, argc);
  if (!t) return;
  int32_t step = Arg_GetInt32(args, argc, 1), script = Arg_GetInt32(args, argc, 2);
  // FindMoment turns a step into a position in the timeline, negative when the step has no moment
  // yet. Adding script 7 and then script 9 at step 30 therefore replaces 7 instead of making a
  // second entry. SetScript takes the position, not the step.
  int32_t at = t->FindMoment(step);
  if (at < 0) t->AddScript(step, script);
  else t->SetScript(at, script);
}

void F_TimeLineSize(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  CTimeLine* t = TimeLineArg(args, argc);
  // An empty timeline gives its count of 0, while -1 marks a missing one.
  SetReal(result, t ? t->GetCount() : -1);
}
void F_TimeLineMaxMoment(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  CTimeLine* t = TimeLineArg(args, argc);
  // Takes the time of the last entry as the largest, which relies on the moments being held in
  // ascending order.
  SetReal(result, t ? t->GetMomentTime(t->GetCount() - 1) : -1);
}

}  // namespace

void Function_Object_Register(bool version2) {
  // The third column is the argument count given to Function_Add and includes the index in
  // argument 0. Two names may share a handler, as timeline_name and timeline_get_name do.
  static const Entry kTimeLines[] = {
      {"timeline_exists", F_TimeLineExists, 1},
      {"timeline_get_name", F_TimeLineGetName, 1},
      {"timeline_name", F_TimeLineGetName, 1},
      {"timeline_add", F_TimeLineAdd, 0},
      {"timeline_delete", F_TimeLineDelete, 1},
      {"timeline_moment_clear", F_TimeLineMomentClear, 2},
      {"timeline_clear", F_TimeLineClear, 1},
      {"timeline_moment_add", F_TimeLineMomentAdd, 3},
      {"timeline_moment_add_script", F_TimeLineMomentAddScript, 3},
      {"timeline_size", F_TimeLineSize, 1},
      {"timeline_max_moment", F_TimeLineMaxMoment, 1},
  };
  RegisterTable(kTimeLines, int32_t(sizeof kTimeLines / sizeof kTimeLines[0]));
  static const Entry kObjects[] = {
      {"object_exists", F_ObjectExists, 1},
      {"object_get_name", F_ObjectGetName, 1},
      {"object_name", F_ObjectGetName, 1},
      {"object_get_sprite", F_ObjectQuery<Sprite, -1>, 1},
      {"object_get_mask", F_ObjectQuery<Mask, -1>, 1},
      {"object_get_parent", F_ObjectQuery<Parent, -1>, 1},
      {"object_get_solid", F_ObjectQuery<Flag<kSolid>, 0>, 1},
      {"object_get_visible", F_ObjectQuery<Flag<kVisible>, 0>, 1},
      {"object_get_persistent", F_ObjectQuery<Flag<kPersistent>, 0>, 1},
      {"object_get_physics", F_ObjectQuery<Physics, 0>, 1},
      {"object_is_ancestor", F_ObjectIsAncestor, 2},
      {"object_set_sprite", F_ObjectSetSprite, 2},
      {"object_set_mask", F_ObjectSetMask, 2},
      {"object_set_solid", F_ObjectSetFlag<kSolid>, 2},
      {"object_set_visible", F_ObjectSetFlag<kVisible>, 2},
      {"object_set_persistent", F_ObjectSetFlag<kPersistent>, 2},
      {"object_set_collisions", F_ObjectSetFlag<kCollisions>, 2},
      {"object_set_parent", F_ObjectSetParent, 2},
      {"object_add", F_ObjectAdd, 0},
      {"object_delete", F_ObjectDelete, 1},
      {"object_event_clear", F_ObjectEventClear, 3},
      {"object_event_add", F_ObjectEventAdd, 4},
  };
  RegisterTable(kObjects, int32_t(sizeof kObjects / sizeof kObjects[0]));
  // The depth functions below exist only outside the version-2 runtime; the tables above serve
  // both.
  if (version2) return;
  static const Entry kLegacy[] = {
      {"object_get_depth", F_ObjectQuery<Depth, -1>, 1},
      {"object_set_depth", F_ObjectSetDepth, 2},
  };
  RegisterTable(kLegacy, int32_t(sizeof kLegacy / sizeof kLegacy[0]));
}

}  // namespace resource
