// Activation built-ins: taking instances out of play and back by target, by region, and all at once.
#include <vector>

#include "runner/assets/Object_Lists.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/Run_Room.h"
#include "runner/core/Code/Value_Convert.h"
#include "runner/function/World/Function_World.h"
#include "runner/function/World/World_Support.h"
#include "runner/assets/Room_Data.h"

using namespace world;

namespace {

// Edges in the same coordinates as the instances' boxes. With inside true a built-in changes what
// touches the region; with false, what lies wholly outside it.
struct Region {
  float left, top, right, bottom;
  bool inside;
};

// Flips the flag at once but leaves the room lists alone, queueing the instance on the pending
// list instead. That is why the walks below go by the flag and not by which list holds an
// instance.
void Change(CInstance* inst, bool deactivate) {
  g_PendingActivationList.Add(inst);
  inst->SetDeactivated(deactivate);
}

// The instances a built-in gathers before changing them; one buffer, kept, as no built-in here runs another.
std::vector<CInstance*>& Gathered() {
  static std::vector<CInstance*> s_Gathered;
  // Each call empties the buffer, so a gathered result must be used up before the next Collect or
  // Gathered call.
  s_Gathered.clear();
  return s_Gathered;
}

// Instances of both room lists, in list order, that the filter takes (flags change before lists do).
template <class Filter>
const std::vector<CInstance*>& Collect(Filter take) {
  std::vector<CInstance*>& out = Gathered();
  if (!g_CurrentRoom) return out;
  for (CInstance* i = g_CurrentRoom->activeHead; i; i = i->nextActive)
    if (take(i)) out.push_back(i);
  for (CInstance* i = g_CurrentRoom->deactivatedHead; i; i = i->nextActive)
    if (take(i)) out.push_back(i);
  return out;
}

// An instance deactivated earlier may still stand in the active list; testing the flag leaves it
// out.
const std::vector<CInstance*>& CollectActive() {
  return Collect([](CInstance* i) { return !i->marked && !i->deactivated; });
}
const std::vector<CInstance*>& CollectDeactivated() {
  return Collect([](CInstance* i) { return !i->marked && i->deactivated; });
}

// The box is renewed first if stale. Touching an edge does not count as outside: with left at 100,
// a box whose right is 100 is still in, and one ending at 99 is out.
bool BoxOutside(CInstance* i, const Region& r) {
  if (i->bboxDirty) i->Compute_BoundingBox(true);
  return r.left > float(i->bboxRight) || float(i->bboxLeft) > r.right || r.top > float(i->bboxBottom) ||
         float(i->bboxTop) > r.bottom;
}

// A box that touches the region gives outside false, which differs from inside true, so it is
// changed; with inside false the same box is left alone.
bool Changes(CInstance* i, const Region& r) { return BoxOutside(i, r) != r.inside; }

// Turns position and size into edges: 10, 20, 30, 40 becomes left 10, top 20, right 40, bottom 60.
Region ReadRegion(RValue* a, int32_t argc) {
  float l = Arg_GetFloat(a, argc, 0), t = Arg_GetFloat(a, argc, 1);
  float w = Arg_GetFloat(a, argc, 2), h = Arg_GetFloat(a, argc, 3);
  return Region{l, t, l + w, t + h, Arg_GetBool(a, argc, 4)};
}

// Called after the region loop, so it undoes a deactivation the loop made, and also wakes a self
// that was already deactivated before the call.
void KeepSelfActive(CInstance* self, bool notme) {
  if (notme && Instance_Is(self) && !self->marked && self->deactivated) Change(self, false);
}

// Object indices and ids of an array argument's first row; empty when the argument is no array.
std::vector<int32_t> ReadList(const RValue& v) {
  std::vector<int32_t> out;
  if (v.Kind() != VALUE_ARRAY || !v.arr || v.arr->rowCount < 1) return out;
  const RefArrayRow& row = v.arr->rows[0];
  for (int32_t k = 0; k < row.length; ++k) out.push_back(RValue_ToInt32(&row.items[k]));
  return out;
}

// An entry matches as an object index, an instance id or an ancestor object. The ancestor test is
// made only for entries of zero or more.
bool InList(CInstance* i, const std::vector<int32_t>& list) {
  for (int32_t e : list)
    if (e == i->objectIndex || e == i->id || (i->object && e >= 0 && Object_IsOrDescends(i->object, e))) return true;
  return false;
}

void F_DeactivateAll(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* a) {
  bool notme = Arg_GetBool(a, argc, 0);
  for (CInstance* i : CollectActive()) Change(i, true);
  if (notme && Instance_Is(self) && !self->marked) Change(self, false);
  SetReal(r, 0);
}

void F_DeactivateObject(RValue& r, CInstance* self, CInstance* other, int32_t argc, RValue* a) {
  // Uses the shared buffer directly. Flags are set during the walk, so an instance met twice is
  // skipped the second time; the pending list is filled only once the iterator is done.
  std::vector<CInstance*>& taken = Gathered();
  for (CInstanceIterator it(Arg_GetInt32(a, argc, 0), self, other); it.Current(); it.Next()) {
    CInstance* i = it.Current();
    if (i->marked || i->deactivated) continue;
    i->SetDeactivated(true);
    taken.push_back(i);
  }
  for (CInstance* i : taken) g_PendingActivationList.Add(i);
  SetReal(r, 0);
}

void F_DeactivateRegion(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* a) {
  Region region = ReadRegion(a, argc);
  bool notme = Arg_GetBool(a, argc, 5);
  for (CInstance* i : CollectActive())
    if (Changes(i, region)) Change(i, true);
  KeepSelfActive(self, notme);
  SetReal(r, 0);
}

void F_DeactivateRegionSpecial(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* a) {
  Region region = ReadRegion(a, argc);
  bool notme = Arg_GetBool(a, argc, 5);
  std::vector<int32_t> keep = argc > 6 ? ReadList(a[6]) : std::vector<int32_t>{};
  std::vector<int32_t> remove = argc > 7 ? ReadList(a[7]) : std::vector<int32_t>{};
  // Gathers both states in one pass, so each instance is judged once by the flag it has when
  // reached.
  const auto& all = Collect([](CInstance* i) { return !i->marked; });
  for (CInstance* i : all) {
    // The order of the tests sets the precedence: a deactivated instance only looks at keep, an
    // active one in remove goes whatever the region says, and keep then shields the rest from the
    // region test.
    if (i->deactivated) {
      if (InList(i, keep)) Change(i, false);
    } else if (InList(i, remove)) {
      Change(i, true);
    } else if (!InList(i, keep) && Changes(i, region)) {
      Change(i, true);
    }
  }
  KeepSelfActive(self, notme);
  SetReal(r, 0);
}

void F_ActivateAll(RValue& r, CInstance*, CInstance*, int32_t, RValue*) {
  for (CInstance* i : CollectDeactivated()) Change(i, false);
  SetReal(r, 0);
}

void F_ActivateObject(RValue& r, CInstance* self, CInstance* other, int32_t argc, RValue* a) {
  int32_t target = Arg_GetInt32(a, argc, 0);
  SetReal(r, 0);
  // The special targets are tested first, then ids from kFirstId up, then kAll and object indices.
  // A negative target that is none of the named ones changes nothing.
  if (target == kSelf || target == kOther) {
    CInstance* i = Instance_Only(target == kSelf ? self : other);
    if (i && !i->marked) Change(i, false);
  } else if (target >= kFirstId) {
    CInstance* i = CInstance_FindByIdFast(target);
    if (i && !i->marked && i->deactivated) Change(i, false);
  } else if (target == kAll || target >= 0) {
    for (CInstance* i : CollectDeactivated())
      if (target == kAll || i->objectIndex == target || (i->object && Object_IsOrDescends(i->object, target)))
        Change(i, false);
  }
}

void F_ActivateRegion(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  Region region = ReadRegion(a, argc);
  for (CInstance* i : CollectDeactivated()) {
    // With neither sprite nor mask geometry the instance is judged by its x, y point instead of
    // its box; a point on an edge counts as within.
    bool outside = Sprite_Geometry(i->spriteIndex) || Sprite_Geometry(i->maskIndex)
                       ? BoxOutside(i, region)
                       : region.left > i->x || i->x > region.right || region.top > i->y || i->y > region.bottom;
    if (outside != region.inside && !i->marked && i->deactivated) Change(i, false);
  }
  SetReal(r, 0);
}

}  // namespace

// The first number matches the arguments each built-in reads: 5 for a region and its inside flag,
// 6 with notme, 8 with the keep and remove lists.
void Function_Activation_Init() {
  Function_Add("instance_deactivate_all", F_DeactivateAll, 1, 1);
  Function_Add("instance_deactivate_object", F_DeactivateObject, 1, 1);
  Function_Add("instance_deactivate_region", F_DeactivateRegion, 6, 1);
  Function_Add("instance_deactivate_region_special", F_DeactivateRegionSpecial, 8, 1);
  Function_Add("instance_activate_all", F_ActivateAll, 0, 1);
  Function_Add("instance_activate_object", F_ActivateObject, 1, 1);
  Function_Add("instance_activate_region", F_ActivateRegion, 5, 1);
}
