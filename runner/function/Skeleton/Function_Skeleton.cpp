// Skeleton built-ins: an instance's tracks, skins, attachments, bones and bounds; skeleton drawing and sprite lists.
#include "runner/function/Skeleton/Function_Skeleton.h"

#include <string>
#include <vector>

#include "runner/assets/Sprite_Class.h"
#include "runner/assets/Sprite_Main.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Core_Services.h"
#include "runner/core/Code/Console.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/Value_Args.h"
#include "runner/core/Code/Value_Convert.h"
#include "runner/function/DS/Support_Data_Structures.h"
#include "runner/function/Function_Data_Structures.h"
#include "runner/graphics/Skeleton/Skeleton_Class.h"

namespace {

// Lets scripts control skeleton animation, either on the calling instance or on a sprite given by
// index. Functions of the first sort get the CSkeletonInstance through SkeletonOf, and those that
// draw or list go through SkeletonSprite; both give null when there is no skeleton, and each
// caller tests for that. Most results are a number set early as the failure value and replaced on
// success. Bone values travel through script maps, names through script lists, and bounds through
// a new array. The old content of a result is cleared before a new value goes in, so that what it
// held is released.
void SetReal(RValue& r, double d) {
  RValue_Clear(&r);
  r = RValue_Real(d);
}
void SetText(RValue& r, const char* text) { RValue::SetString(&r, text ? text : ""); }

// Does nothing when no error handler is installed in the core services, so callers must return by
// themselves after reporting.
void ReportError(const char* text) {
  if (g_CoreServices.showErrorTrace) g_CoreServices.showErrorTrace(text, 0);
}

// Arguments past the count the caller passed read as 0 or the empty string.
const char* StrAt(RValue* a, int32_t n, int32_t k) { return k < n ? Arg_GetString(a, n, k) : ""; }
float FloatAt(RValue* a, int32_t n, int32_t k) { return k < n ? Arg_GetFloat(a, n, k) : 0.0f; }
int32_t IntAt(RValue* a, int32_t n, int32_t k) { return k < n ? Arg_GetInt32(a, n, k) : 0; }

// The cast relies on GetSkeleton giving a CSkeletonInstance. A non-null answer also proves that
// self is not null, which the callers use when they write to self afterwards.
CSkeletonInstance* SkeletonOf(CInstance* self) {
  return self ? static_cast<CSkeletonInstance*>(self->GetSkeleton()) : nullptr;
}

// The skeleton sprite of a sprite index, or null.
CSkeletonSprite* SkeletonSprite(int32_t index) {
  CSprite* s = Sprite_Data(index);
  // The kind is tested before the cast because the skeleton pointer is only treated as a
  // CSkeletonSprite for kind 2.
  if (!s || s->kind != 2 || !s->skeleton) return nullptr;
  auto* k = static_cast<CSkeletonSprite*>(s->skeleton);
  return k->IsValid() ? k : nullptr;
}

// Turns r into a new, empty array value. The old content goes first, then the array is created
// with r passed to it, and the kind is set last, once arr points to something.
void MakeArray(RValue& r) {
  RValue_Clear(&r);
  r.arr = RefArray_New(&r);
  r.flags = 0;
  r.kind = VALUE_ARRAY;
}
void PutReal(RValue& r, int32_t i, double d) {
  RValue v = RValue_Real(d);
  RValue_ArraySet(&r, &v, i);
}
// Builds the string in a local value, stores it and then clears the local. This relies on the
// array having taken its own hold on the string in RValue_ArraySet.
void PutText(RValue& r, int32_t i, const char* text) {
  RValue v = RValue_Undefined();
  RValue::SetString(&v, text ? text : "");
  RValue_ArraySet(&r, &v, i);
  RValue_Clear(&v);
}

// ---------------------------------------------------------------- tracks

void F_AnimationSet(RValue& r, CInstance* self, CInstance*, int32_t n, RValue* a) {
  // The failure value here is 0, while most of the other setters use -1.
  SetReal(r, 0);
  CSkeletonInstance* k = SkeletonOf(self);
  if (!k) return;
  k->SetAnimationTrack0(Arg_GetString(a, n, 0));
  // Starts the new animation from its first image; without this the instance would carry over the
  // position reached in the old one.
  self->imageIndex = 0;
  SetReal(r, 1);
}

void F_AnimationSetExt(RValue& r, CInstance* self, CInstance*, int32_t n, RValue* a) {
  SetReal(r, -1);
  CSkeletonInstance* k = SkeletonOf(self);
  if (!k) return;
  int32_t track = Arg_GetInt32(a, n, 1);
  k->SetAnimation(Arg_GetString(a, n, 0), track);
  // Only track 0 is tied to the instance's image index. Setting an animation on track 1 leaves it
  // alone, so the base animation goes on where it was.
  if (track == 0) self->imageIndex = 0;
  SetReal(r, 1);
}

void F_AnimationGet(RValue& r, CInstance* self, CInstance*, int32_t n, RValue* a) {
  CSkeletonInstance* k = SkeletonOf(self);
  // One routine serves two script names: skeleton_animation_get passes no argument and reads track
  // 0, and skeleton_animation_get_ext passes the track.
  int32_t track = n == 1 ? Arg_GetInt32(a, n, 0) : 0;
  SetText(r, k ? k->GetAnimationName(track) : "");
}

void F_AnimationMix(RValue& r, CInstance* self, CInstance*, int32_t n, RValue* a) {
  SetReal(r, -1);
  CSkeletonInstance* k = SkeletonOf(self);
  if (!k) return;
  k->SetMix(Arg_GetString(a, n, 0), Arg_GetString(a, n, 1), Arg_GetFloat(a, n, 2));
  SetReal(r, 1);
}

void F_AnimationGetDuration(RValue& r, CInstance* self, CInstance*, int32_t n, RValue* a) {
  CSkeletonInstance* k = SkeletonOf(self);
  // A missing skeleton gives a duration of 0, so a script that divides by the result has to check
  // it first.
  SetReal(r, k ? k->GetAnimationDuration(Arg_GetString(a, n, 0)) : 0);
}

void F_AnimationGetFrames(RValue& r, CInstance* self, CInstance*, int32_t n, RValue* a) {
  CSkeletonInstance* k = SkeletonOf(self);
  SetReal(r, k ? k->GetAnimationFrames(Arg_GetString(a, n, 0)) : 0);
}

void F_AnimationClear(RValue& r, CInstance* self, CInstance*, int32_t n, RValue* a) {
  SetReal(r, 0);
  // The result is 0 whether or not there was a skeleton to clear.
  if (CSkeletonInstance* k = SkeletonOf(self)) k->ClearTrack(Arg_GetInt32(a, n, 0));
}

void F_AnimationGetFrame(RValue& r, CInstance* self, CInstance*, int32_t n, RValue* a) {
  CSkeletonInstance* k = SkeletonOf(self);
  // Here -1 marks a missing skeleton, because 0 is a real frame number.
  SetReal(r, k ? k->GetFrame(Arg_GetInt32(a, n, 0)) : -1);
}

void F_AnimationSetFrame(RValue& r, CInstance* self, CInstance*, int32_t n, RValue* a) {
  SetReal(r, 0);
  // The frame is read as a whole number and only then made a float, so a script cannot set a
  // position between two frames.
  if (CSkeletonInstance* k = SkeletonOf(self)) k->SetFrame(Arg_GetInt32(a, n, 0), float(Arg_GetInt32(a, n, 1)));
}

// ---------------------------------------------------------------- skins and attachments

void F_SkinSet(RValue& r, CInstance* self, CInstance*, int32_t n, RValue* a) {
  SetReal(r, -1);
  CSkeletonInstance* k = SkeletonOf(self);
  if (!k) return;
  // Reads the name through StrAt, so a call without arguments passes the empty string on to
  // SetSkin.
  k->SetSkin(StrAt(a, n, 0));
  SetReal(r, 1);
}

void F_SkinGet(RValue& r, CInstance* self, CInstance*, int32_t, RValue*) {
  CSkeletonInstance* k = SkeletonOf(self);
  SetText(r, k ? k->GetSkinName() : "");
}

// Accepts either the name of an attachment or a sprite index. In the second case the sprite's own
// name serves as the attachment name, and the attachment is created the first time it is needed.
void F_AttachmentSet(RValue& r, CInstance* self, CInstance*, int32_t n, RValue* a) {
  SetReal(r, -1);
  CSkeletonInstance* k = SkeletonOf(self);
  if (!k) return;
  const char* slot = Arg_GetString(a, n, 0);
  if (n > 1 && a[1].Kind() == VALUE_STRING) {
    k->SetAttachment(slot, Arg_GetString(a, n, 1), false);
  } else {
    CSprite* s = Sprite_Data(Arg_GetInt32(a, n, 1));
    const char* name = s ? s->name : nullptr;
    // Looking the name up first avoids a second attachment for the same sprite. It also means that
    // an existing attachment is used as it stands, so a later change of the sprite's origin does
    // not reach it.
    if (s && name && !k->FindAttachment(slot, name))
      k->CreateAttachmentFromSprite(name, s, 0, float(s->xOrigin), float(s->yOrigin), 1, 1, 0);
    // An index with no sprite sends null as the attachment name, and so does a sprite without a
    // name.
    k->SetAttachment(slot, s ? name : nullptr, false);
  }
  SetReal(r, 1);
}

void F_AttachmentGet(RValue& r, CInstance* self, CInstance*, int32_t n, RValue* a) {
  CSkeletonInstance* k = SkeletonOf(self);
  SetText(r, k ? k->GetAttachmentName(Arg_GetString(a, n, 0)) : "");
}

void F_AttachmentCreate(RValue& r, CInstance* self, CInstance*, int32_t n, RValue* a) {
  SetReal(r, -1);
  CSkeletonInstance* k = SkeletonOf(self);
  if (!k) return;
  const char* name = StrAt(a, n, 0);
  CSprite* s = Sprite_Data(IntAt(a, n, 1));
  int32_t frame = IntAt(a, n, 2);
  // Frame numbers below 0 and missing sprites create nothing, yet the result is still 1, so the
  // return value only tells that the instance has a skeleton. Trailing arguments the script leaves
  // out read as 0.
  if (s && frame >= 0)
    k->CreateAttachmentFromSprite(name, s, frame, FloatAt(a, n, 3), FloatAt(a, n, 4), FloatAt(a, n, 5),
                                  FloatAt(a, n, 6), FloatAt(a, n, 7));
  SetReal(r, 1);
}

void F_CollisionDrawSet(RValue& r, CInstance* self, CInstance*, int32_t n, RValue* a) {
  SetReal(r, -1);
  CSkeletonInstance* k = SkeletonOf(self);
  if (!k) return;
  k->drawCollision = Arg_GetBool(a, n, 0);
  SetReal(r, 1);
}

// ---------------------------------------------------------------- bones

void FillBoneMap(int32_t map, const SkeletonBoneValues& v, bool state) {
  // Held until the function returns, so that no other user of the data structures sees the map
  // cleared or half filled.
  DsMutexLock lock;
  // Whatever the script kept in the map is lost, which also removes keys left from an earlier
  // bone.
  DsMap_Clear(map);
  // The two forms share five keys. Bone data adds the length, and bone state adds the world values
  // instead.
  if (!state) DsMap_AddReal(map, "length", v.length);
  DsMap_AddReal(map, "x", v.x);
  DsMap_AddReal(map, "y", v.y);
  DsMap_AddReal(map, "angle", v.angle);
  DsMap_AddReal(map, "xscale", v.xscale);
  DsMap_AddReal(map, "yscale", v.yscale);
  if (state) {
    DsMap_AddReal(map, "worldX", v.worldX);
    DsMap_AddReal(map, "worldY", v.worldY);
    DsMap_AddReal(map, "worldAngleX", v.worldAngleX);
    DsMap_AddReal(map, "worldAngleY", v.worldAngleY);
    DsMap_AddReal(map, "worldScaleX", v.worldScaleX);
    DsMap_AddReal(map, "worldScaleY", v.worldScaleY);
    DsMap_AddReal(map, "appliedAngle", v.appliedAngle);
    DsMap_AddReal(map, "worldSignX", v.worldSignX);
    DsMap_AddReal(map, "worldSignY", v.worldSignY);
  }
  // The key is left out for a bone without a parent, so scripts should test for it before reading
  // it.
  if (v.hasParent) DsMap_AddString(map, "parent", v.parent.c_str());
}

template <bool State>
void F_BoneGet(RValue& r, CInstance* self, CInstance*, int32_t n, RValue* a) {
  SetReal(r, -1);
  CSkeletonInstance* k = SkeletonOf(self);
  if (!k) return;
  const char* bone = Arg_GetString(a, n, 0);
  int32_t map = Arg_GetInt32(a, n, 1);
  SkeletonBoneValues v;
  // The map is checked first, so the skeleton is not asked when there is nowhere to put the
  // answer. Since the map is filled only after both succeed, an unknown bone leaves its old
  // content in place.
  bool ok = DsMap_FromIndex(map) && (State ? k->GetBoneState(bone, &v) : k->GetBoneData(bone, &v));
  if (ok) FillBoneMap(map, v, State);
  // The results are 1 for a filled map, 0 for a bad map or bone, and -1 for an instance without a
  // skeleton.
  SetReal(r, ok ? 1 : 0);
}

// The bone keys the map holds, read under the data-structure lock; false when the map does not exist.
bool ReadBoneMap(int32_t map, SkeletonBoneUpdate* out) {
  DsMutexLock lock;
  CDS_Map* m = DsMap_FromIndex(map);
  if (!m) return false;
  // The position of a key here is its slot in has and value, so the order must match the one the
  // bone setters expect.
  static const char* const keys[6] = {"length", "x", "y", "angle", "xscale", "yscale"};
  for (int i = 0; i < 6; ++i) {
    RValue key = RValue_Undefined();
    RValue::SetString(&key, keys[i]);
    if (CDS_Map::Node* node = m->Find(key)) {
      // Marks the slot as supplied, so the setter can tell a value of 0 from a missing key. A map
      // with x 10 and angle 45 fills slots 1 and 3 and marks no others.
      out->has[i] = true;
      out->value[i] = RValue_ToReal(&node->value);
    }
    // Releases the key string on each pass, whether or not the key was found.
    RValue_Clear(&key);
  }
  return true;
}

template <bool State>
void F_BoneSet(RValue& r, CInstance* self, CInstance*, int32_t n, RValue* a) {
  SetReal(r, -1);
  CSkeletonInstance* k = SkeletonOf(self);
  if (!k) return;
  const char* bone = Arg_GetString(a, n, 0);
  SkeletonBoneUpdate v;
  // The lock taken in ReadBoneMap is released before the bone is changed, since the values have
  // been copied into v by then. Keys other than the six, such as worldX from a state map, are
  // ignored, so a map filled by the getter can be edited and passed back.
  bool ok = ReadBoneMap(Arg_GetInt32(a, n, 1), &v) && (State ? k->SetBoneState(bone, v) : k->SetBoneData(bone, v));
  SetReal(r, ok ? 1 : 0);
}

// ---------------------------------------------------------------- bounds

void F_GetMinMax(RValue& r, CInstance* self, CInstance*, int32_t, RValue*) {
  CSkeletonInstance* k = SkeletonOf(self);
  // The zeros stand in when there is no skeleton, so the script gets an array of four numbers in
  // either case.
  float v[4] = {0, 0, 0, 0};
  if (k) k->GetMinMax(&v[0], &v[1], &v[2], &v[3]);
  MakeArray(r);
  for (int i = 0; i < 4; ++i) PutReal(r, i, v[i]);
}

void F_GetNumBounds(RValue& r, CInstance* self, CInstance*, int32_t, RValue*) {
  CSkeletonInstance* k = SkeletonOf(self);
  SetReal(r, k ? k->GetNumBounds() : 0);
}

// Returns one flat array: the count, the name, then two numbers for each point. A box with 4
// points gives 10 elements, with the coordinates at 2 to 9.
void F_GetBounds(RValue& r, CInstance* self, CInstance*, int32_t n, RValue* a) {
  CSkeletonInstance* k = SkeletonOf(self);
  std::string name;
  int32_t count = 0;
  std::vector<float> points;
  bool ok = k && k->GetBounds(Arg_GetInt32(a, n, 0), &name, &count, &points);
  MakeArray(r);
  // On failure the array still has its first two elements, 0 and the empty string, so a script can
  // read the count without checking the length.
  PutReal(r, 0, ok ? count : 0);
  PutText(r, 1, ok ? name.c_str() : "");
  if (!ok) return;
  for (int32_t i = 0; i < 2 * count; ++i) PutReal(r, 2 + i, points[size_t(i)]);
}

// ---------------------------------------------------------------- drawing

void F_DrawSkeleton(RValue& r, CInstance* self, CInstance*, int32_t n, RValue* a) {
  SetReal(r, -1);
  CSkeletonSprite* k = SkeletonSprite(Arg_GetInt32(a, n, 0));
  if (!k) return;
  const char* anim = Arg_GetString(a, n, 1);
  const char* skin = Arg_GetString(a, n, 2);
  // Empty names are passed as null, which tells DrawWithAnimation that the script chose none. The
  // calling instance goes along as the last argument, which is why this function is on the list of
  // those that need one.
  k->DrawWithAnimation(*anim ? anim : nullptr, *skin ? skin : nullptr, Arg_GetInt32(a, n, 3), Arg_GetFloat(a, n, 4),
                       Arg_GetFloat(a, n, 5), Arg_GetFloat(a, n, 6), Arg_GetFloat(a, n, 7), Arg_GetFloat(a, n, 8),
                       Arg_GetInt32(a, n, 9), Arg_GetFloat(a, n, 10), self);
}

// Differs from draw_skeleton in passing a float as argument 3, where that one takes a whole frame
// number, and in not using the calling instance.
void F_DrawSkeletonTime(RValue& r, CInstance*, CInstance*, int32_t n, RValue* a) {
  SetReal(r, -1);
  CSkeletonSprite* k = SkeletonSprite(Arg_GetInt32(a, n, 0));
  if (!k) return;
  k->DrawTime(Arg_GetString(a, n, 1), Arg_GetString(a, n, 2), Arg_GetFloat(a, n, 3), Arg_GetFloat(a, n, 4),
              Arg_GetFloat(a, n, 5), Arg_GetFloat(a, n, 6), Arg_GetFloat(a, n, 7), Arg_GetFloat(a, n, 8),
              Arg_GetInt32(a, n, 9), Arg_GetFloat(a, n, 10));
}

// Takes no skin, so the frame is argument 2 here and each later argument sits one place lower than
// in draw_skeleton.
void F_DrawSkeletonCollision(RValue& r, CInstance*, CInstance*, int32_t n, RValue* a) {
  SetReal(r, -1);
  CSkeletonSprite* k = SkeletonSprite(Arg_GetInt32(a, n, 0));
  if (!k) return;
  k->DrawCollision(Arg_GetString(a, n, 1), Arg_GetInt32(a, n, 2), Arg_GetFloat(a, n, 3), Arg_GetFloat(a, n, 4),
                   Arg_GetFloat(a, n, 5), Arg_GetFloat(a, n, 6), Arg_GetFloat(a, n, 7), Arg_GetInt32(a, n, 8));
}

void F_DrawSkeletonInstance(RValue& r, CInstance*, CInstance*, int32_t n, RValue* a) {
  SetReal(r, -1);
  int32_t id = IntAt(a, n, 0);
  CInstance* inst = CInstance_FindByIdFast(id);
  if (!inst) {
    DebugConsole("skeleton_draw_instance: could not find specified instance %d\n", id);
    return;
  }
  auto* source = static_cast<CSkeletonInstance*>(inst->skeleton);
  // The drawing is done by the sprite the instance has now, with the instance's own skeleton as
  // the source, so both must exist.
  CSkeletonSprite* k = SkeletonSprite(inst->spriteIndex);
  if (!source || !k) {
    DebugConsole("skeleton_draw_instance: specified instance %d does not have skeleton data\n", id);
    return;
  }
  // The function is registered with 4 arguments but can take 11. The reading helpers with defaults
  // fill the rest with 0, so a shorter call does not read past the arguments.
  k->DrawFromInstance(source, StrAt(a, n, 1), StrAt(a, n, 2), FloatAt(a, n, 3), FloatAt(a, n, 4), FloatAt(a, n, 5),
                      FloatAt(a, n, 6), FloatAt(a, n, 7), FloatAt(a, n, 8), IntAt(a, n, 9), FloatAt(a, n, 10));
}

// ---------------------------------------------------------------- sprite lists

// The skeleton data of the sprite and the list, or null after the built-in's report (result -1).
const spSkeletonData* ListTarget(RValue& r, int32_t n, RValue* a, const char* name, int32_t* list) {
  SetReal(r, -1);
  CSkeletonSprite* k = SkeletonSprite(Arg_GetInt32(a, n, 0));
  if (!k) {
    ReportError((std::string(name) + ": Sprite is not a Skeleton").c_str());
    return nullptr;
  }
  *list = Arg_GetInt32(a, n, 1);
  // A bad list ends the call without a report, leaving -1 as the only sign. A sprite that is not a
  // skeleton is reported as an error.
  if (!DsList_FromIndex(*list)) return nullptr;
  return k->data;
}

// Looks the list up again for each item and uses it without a null check, so callers must have had
// the index accepted by ListTarget first.
void AddText(int32_t list, const std::string& text) {
  CDS_List* l = DsList_FromIndex(list);
  RValue v = RValue_Undefined();
  RValue::SetString(&v, text.c_str());
  l->Add(v);
  RValue_Clear(&v);
}

void F_AnimationList(RValue& r, CInstance*, CInstance*, int32_t n, RValue* a) {
  int32_t list = -1;
  const spSkeletonData* d = ListTarget(r, n, a, "skeleton_animation_list", &list);
  if (!d) return;
  // Names are added after whatever the list already holds; a script that wants only these clears
  // the list beforehand.
  for (const auto& anim : d->animations) AddText(list, anim->name);
  SetReal(r, 1);
}

void F_SkinList(RValue& r, CInstance*, CInstance*, int32_t n, RValue* a) {
  int32_t list = -1;
  const spSkeletonData* d = ListTarget(r, n, a, "skeleton_skin_list", &list);
  if (!d) return;
  for (const auto& skin : d->skins) AddText(list, skin->name);
  SetReal(r, 1);
}

// Adds one new map per slot to the list, so a skeleton with 12 slots adds 12 maps, in the order of
// the skeleton's slots.
void F_SlotData(RValue& r, CInstance*, CInstance*, int32_t n, RValue* a) {
  int32_t list = -1;
  const spSkeletonData* d = ListTarget(r, n, a, "skeleton_slot_map", &list);
  if (!d) return;
  for (const auto& slot : d->slots) {
    int32_t map = DsMap_Create();
    DsMap_AddString(map, "name", slot->name.c_str());
    DsMap_AddString(map, "bone", slot->boneData->name.c_str());
    // The key is present for every slot, with "(none)" marking one that has no attachment, so
    // scripts need not test for it.
    DsMap_AddString(map, "attachment", slot->hasAttachment ? slot->attachmentName.c_str() : "(none)");
    // Goes in as a map and not as a plain number, so the list knows what kind of entry it holds.
    DsList_AddMap(list, map);
  }
  SetReal(r, 1);
}

}  // namespace

void Function_Skeleton_Init() {
  struct Entry {
    const char* name;
    TRoutine fn;
    int32_t argc;
  };
  static const Entry table[] = {
      {"skeleton_animation_set", F_AnimationSet, 1},
      {"skeleton_animation_set_ext", F_AnimationSetExt, 2},
      {"skeleton_animation_get", F_AnimationGet, 0},
      {"skeleton_animation_get_ext", F_AnimationGet, 1},
      {"skeleton_animation_mix", F_AnimationMix, 3},
      {"skeleton_animation_get_duration", F_AnimationGetDuration, 1},
      {"skeleton_animation_get_frames", F_AnimationGetFrames, 1},
      {"skeleton_animation_clear", F_AnimationClear, 1},
      {"skeleton_animation_get_frame", F_AnimationGetFrame, 1},
      {"skeleton_animation_set_frame", F_AnimationSetFrame, 2},
      {"skeleton_skin_set", F_SkinSet, 2},
      {"skeleton_skin_get", F_SkinGet, 2},
      {"skeleton_attachment_set", F_AttachmentSet, 2},
      {"skeleton_attachment_get", F_AttachmentGet, 2},
      {"skeleton_attachment_create", F_AttachmentCreate, 1},
      {"skeleton_collision_draw_set", F_CollisionDrawSet, 1},
      {"skeleton_bone_data_get", F_BoneGet<false>, 2},
      {"skeleton_bone_data_set", F_BoneSet<false>, 2},
      {"skeleton_bone_state_get", F_BoneGet<true>, 2},
      {"skeleton_bone_state_set", F_BoneSet<true>, 2},
      {"skeleton_get_minmax", F_GetMinMax, 0},
      {"skeleton_get_num_bounds", F_GetNumBounds, 0},
      {"skeleton_get_bounds", F_GetBounds, 1},
      {"draw_skeleton", F_DrawSkeleton, 11},
      {"draw_skeleton_time", F_DrawSkeletonTime, 11},
      {"draw_skeleton_collision", F_DrawSkeletonCollision, 9},
      {"draw_skeleton_instance", F_DrawSkeletonInstance, 4},
      {"skeleton_animation_list", F_AnimationList, 2},
      {"skeleton_skin_list", F_SkinList, 2},
      {"skeleton_slot_data", F_SlotData, 2},
  };
  // Registration comes before the next call, which refers to the same functions by name; a name
  // spelled differently there would not match its row in the table.
  for (const Entry& e : table) Function_Add(e.name, e.fn, e.argc, 1);
  // Lists the functions that use the calling instance. The other draw functions and the three list
  // functions ignore self and are left out. A new built-in that reads self belongs here as well as
  // in the table.
  Function_RequireInstance({"skeleton_animation_set", "skeleton_animation_set_ext", "skeleton_animation_get",
                            "skeleton_animation_get_ext", "skeleton_animation_mix",
                            "skeleton_animation_get_duration", "skeleton_animation_get_frames",
                            "skeleton_animation_clear", "skeleton_animation_get_frame",
                            "skeleton_animation_set_frame", "skeleton_skin_set", "skeleton_skin_get",
                            "skeleton_attachment_set", "skeleton_attachment_get",
                            "skeleton_attachment_create", "skeleton_collision_draw_set",
                            "skeleton_bone_data_get", "skeleton_bone_data_set", "skeleton_bone_state_get",
                            "skeleton_bone_state_set", "skeleton_get_minmax", "skeleton_get_num_bounds",
                            "skeleton_get_bounds", "draw_skeleton"});
}
