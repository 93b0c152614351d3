// Sprite built-ins: queries, sprites from the screen, surfaces and files, copies, saving, masks and textures.
#include <memory>
#include <vector>

#include "runner/assets/Runner_Form.h"
#include "runner/assets/Sprite_Main.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/Run_Room.h"
#include "runner/function/Resource/Function_Resource.h"
#include "runner/function/Resource/Resource_Internal.h"
#include "runner/function/Resource/Resource_Pixels.h"
#include "runner/graphics/Graphics_Colour.h"
#include "runner/graphics/Graphics_Surface.h"
#include "runner/graphics_api/Batch.h"
#include "runner/graphics_api/Graphics_DisplayM.h"
#include "runner/graphics_api/TBitmap.h"
#include "runner/assets/Room_Data.h"
#include "runner/room/Room_Collision.h"

namespace resource {
namespace {

// Implements the sprite functions that scripts call by name. A call reaches one of the F_
// routines, which reads its arguments by position, usually looks the sprite up by index, checks
// that its kind is supported and hands the work to CSprite or a Sprite_ function. A routine that
// works on a sprite pointer tests it for null first, since an index may name no sprite. Captures
// from the screen or a surface go through CreateFrom or AddFrame, which own and free them. The
// setters for origin, bounding box and precision finish by marking the instances that use the
// sprite, whose boxes are then out of date.
CSprite* SpriteArg(RValue* args, int32_t argc, int32_t k) { return Sprite_Data(Arg_GetInt32(args, argc, k)); }

// The queries that give -1 for a missing sprite.
template <int32_t (*Field)(const CSprite&)>
void F_SpriteQuery(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  // The field reader is a template argument, so each query becomes its own routine with the plain
  // TRoutine signature and its table row needs no extra data. A sprite 64 pixels wide gives 64
  // through F_SpriteQuery<Width>. An origin can itself be -1, so for the two offsets only
  // sprite_exists tells that value from a missing sprite.
  CSprite* s = SpriteArg(args, argc, 0);
  SetReal(result, s ? Field(*s) : -1);
}
// The readers get a sprite that F_SpriteQuery has already found, so they take a reference and need
// no null check. A new query takes one more reader here and one more row in kTable.
int32_t Number(const CSprite& s) { return s.frameCount; }
int32_t Width(const CSprite& s) { return s.width; }
int32_t Height(const CSprite& s) { return s.height; }
int32_t XOffset(const CSprite& s) { return s.xOrigin; }
int32_t YOffset(const CSprite& s) { return s.yOrigin; }
int32_t BBoxMode(const CSprite& s) { return s.bboxMode; }
int32_t BBoxLeft(const CSprite& s) { return s.bboxLeft; }
int32_t BBoxRight(const CSprite& s) { return s.bboxRight; }
int32_t BBoxTop(const CSprite& s) { return s.bboxTop; }
int32_t BBoxBottom(const CSprite& s) { return s.bboxBottom; }
// The flag readers give 1 or 0, which keeps a cleared flag (0) distinct from a missing sprite
// (-1).
int32_t Transparent(const CSprite& s) { return s.transparent ? 1 : 0; }
int32_t Smooth(const CSprite& s) { return s.smooth ? 1 : 0; }
int32_t Preload(const CSprite& s) { return s.preload ? 1 : 0; }
int32_t Precise(const CSprite& s) { return s.precise ? 1 : 0; }

// Answers 0 for a missing sprite, unlike the field queries, which answer -1.
void F_SpriteExists(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  SetReal(result, Sprite_Exists(Arg_GetInt32(args, argc, 0)) ? 1 : 0);
}
// The result is a string even when there is no name, because SetText puts the empty string in
// place of null.
void F_SpriteGetName(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  SetText(result, Sprite_Name(Arg_GetInt32(args, argc, 0)));
}

// A new sprite "__newsprite%d" filled from a captured rectangle; an empty one when nothing was captured.
void CreateFrom(RValue& result, TBitmap* captured, bool removeBack, bool smooth, bool preload, int32_t xo, int32_t yo) {
  // Takes ownership of the capture, so it is freed on both ways out of the function.
  std::unique_ptr<TBitmap> image(captured);
  int32_t index = Sprite_New();
  // The index is stored before the capture is tested, so a failed capture still hands the script
  // the index of the new sprite.
  SetReal(result, index);
  if (!image) return;
  // The last argument is the opposite of removeBack, so exactly one of the two is set. The bitmap
  // is freed when this function returns, so the sprite must not keep a pointer to it.
  Sprite_Data(index)->CreateFromScreen(image.get(), true, removeBack, smooth, preload, xo, yo, !removeBack);
}

// Arguments 0 to 3 give the rectangle, 4 and 5 the flags, 6 and 7 the origin. A flag counts as set
// from 1 up, so 0 and -1 both switch it off. Preload is not a script argument: it is fixed to true
// here and to false for surfaces.
void F_SpriteCreateFromScreen(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  int32_t x = Arg_GetInt32(args, argc, 0), y = Arg_GetInt32(args, argc, 1);
  int32_t w = Arg_GetInt32(args, argc, 2), h = Arg_GetInt32(args, argc, 3);
  bool removeBack = FlagPositive(args, argc, 4), smooth = FlagPositive(args, argc, 5);
  int32_t xo = Arg_GetInt32(args, argc, 6), yo = Arg_GetInt32(args, argc, 7);
  CreateFrom(result, GR_D3D_GrabScreenRect(x, y, w, h), removeBack, smooth, true, xo, yo);
}

// Works like the capture from the screen, but the surface id comes first and moves the other
// arguments up by one: removeBack is argument 5 here and 4 there.
void F_SpriteCreateFromSurface(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  int32_t surface = Arg_GetInt32(args, argc, 0);
  int32_t x = Arg_GetInt32(args, argc, 1), y = Arg_GetInt32(args, argc, 2);
  int32_t w = Arg_GetInt32(args, argc, 3), h = Arg_GetInt32(args, argc, 4);
  bool removeBack = FlagPositive(args, argc, 5), smooth = FlagPositive(args, argc, 6);
  int32_t xo = Arg_GetInt32(args, argc, 7), yo = Arg_GetInt32(args, argc, 8);
  CreateFrom(result, GR_Surface_GetPixels(surface, x, y, w, h), removeBack, smooth, false, xo, yo);
}

// Appends a captured image to an existing sprite and frees the capture either way. With a null
// capture the sprite stays as it was, and the script gets no error from here.
void AddFrame(CSprite* s, TBitmap* captured, bool removeBack, bool smooth) {
  std::unique_ptr<TBitmap> image(captured);
  if (image) s->AddFromScreen(image.get(), removeBack, smooth, !removeBack);
}

void F_SpriteAddFromScreen(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  CSprite* s = SpriteArg(args, argc, 0);
  if (!s) return;
  // Kind 0 is the only one accepted, so skeleton sprites (kind 2) are refused together with vector
  // sprites (kind 1).
  if (s->kind != 0) return ReportError("sprite_add_from_screen: not supported with vector sprites");
  int32_t x = Arg_GetInt32(args, argc, 1), y = Arg_GetInt32(args, argc, 2);
  int32_t w = Arg_GetInt32(args, argc, 3), h = Arg_GetInt32(args, argc, 4);
  // The grab comes after both checks, so a refused call captures nothing. AddFrame takes over the
  // bitmap that the grab returns.
  AddFrame(s, GR_D3D_GrabScreenRect(x, y, w, h), FlagPositive(args, argc, 5), FlagPositive(args, argc, 6));
}

void F_SpriteAddFromSurface(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  CSprite* s = SpriteArg(args, argc, 0);
  if (!s) return;
  if (s->kind != 0) return ReportError("sprite_add_from_surface: not supported with vector sprites");
  // Needs at least one entry in frames, a condition that adding from the screen does not have. The
  // test stands before the surface is read, so a refused call leaves both sprite and surface
  // alone.
  if (s->frames.empty())
    return ReportError("sprite_add_from_surface() requires the destination sprite to have been duplicated");
  int32_t surface = Arg_GetInt32(args, argc, 1);
  int32_t x = Arg_GetInt32(args, argc, 2), y = Arg_GetInt32(args, argc, 3);
  int32_t w = Arg_GetInt32(args, argc, 4), h = Arg_GetInt32(args, argc, 5);
  AddFrame(s, GR_Surface_GetPixels(surface, x, y, w, h), FlagPositive(args, argc, 6), FlagPositive(args, argc, 7));
}

void F_SpriteAdd(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  // The result is -1 until Sprite_Add supplies its own value at the end.
  SetReal(result, -1);
  const char* file = Arg_GetString(args, argc, 0);
  int32_t count = Arg_GetInt32(args, argc, 1);
  bool removeBack = FlagPositive(args, argc, 2), smooth = FlagPositive(args, argc, 3);
  int32_t xo = Arg_GetInt32(args, argc, 4), yo = Arg_GetInt32(args, argc, 5);
  SetReal(result, Sprite_Add(file, count, false, removeBack, smooth, false, xo, yo));
}

// Has three results: -1 when the index names no sprite, 0 when Sprite_Replace fails and 1 when it
// succeeds. Two flags are fixed in the call and not open to the script; both are true here and
// false in sprite_add.
void F_SpriteReplace(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  int32_t index = Arg_GetInt32(args, argc, 0);
  if (!Sprite_Data(index)) return SetReal(result, -1);
  const char* file = Arg_GetString(args, argc, 1);
  int32_t count = Arg_GetInt32(args, argc, 2);
  bool removeBack = FlagPositive(args, argc, 3), smooth = FlagPositive(args, argc, 4);
  int32_t xo = Arg_GetInt32(args, argc, 5), yo = Arg_GetInt32(args, argc, 6);
  SetReal(result, Sprite_Replace(index, file, count, true, removeBack, smooth, true, xo, yo) ? 1 : 0);
}

// (file, image count, precise, preload, x origin, y origin): the file's own alpha is kept.
void F_SpriteAddAlpha(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  SetReal(result, -1);
  const char* file = Arg_GetString(args, argc, 0);
  int32_t count = Arg_GetInt32(args, argc, 1);
  // Positions 2 and 3 mean precise and preload here, while sprite_add reads removeBack and smooth
  // from the same places, so the two argument lists are not interchangeable.
  bool precise = FlagPositive(args, argc, 2), preload = FlagPositive(args, argc, 3);
  int32_t xo = Arg_GetInt32(args, argc, 4), yo = Arg_GetInt32(args, argc, 5);
  SetReal(result, Sprite_AddAlpha(file, count, precise, preload, xo, yo));
}

// (index, file, image count, precise, preload, x origin, y origin): 1 when the file loaded, else 0.
void F_SpriteReplaceAlpha(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  int32_t index = Arg_GetInt32(args, argc, 0);
  const char* file = Arg_GetString(args, argc, 1);
  int32_t count = Arg_GetInt32(args, argc, 2);
  bool precise = FlagPositive(args, argc, 3), preload = FlagPositive(args, argc, 4);
  int32_t xo = Arg_GetInt32(args, argc, 5), yo = Arg_GetInt32(args, argc, 6);
  SetReal(result, Sprite_ReplaceAlpha(index, file, count, precise, preload, xo, yo) ? 1 : 0);
}

// Serves the names sprite_add_sprite and sprite_replace_sprite, which stay registered so that a
// script using them still finds a function. The arguments are not read, and the call answers -1
// after its debug line.
void F_Unsupported(RValue& result, CInstance*, CInstance*, int32_t, RValue*) {
  DebugLine("unsupported function");
  SetReal(result, -1);
}

void F_SpriteDelete(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  int32_t index = Arg_GetInt32(args, argc, 0);
  // Checking first keeps two failures apart: -1 means there was no such sprite, 0 means that
  // Sprite_Delete refused.
  if (!Sprite_Exists(index)) return SetReal(result, -1);
  SetReal(result, Sprite_Delete(index) ? 1 : 0);
}

void F_SpriteDuplicate(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  int32_t index = Arg_GetInt32(args, argc, 0);
  CSprite* s = Sprite_Data(index);
  if (!s) return SetReal(result, -1);
  // Vector and skeleton sprites are tested one by one only to give each its own message; both
  // checks must pass before Sprite_Duplicate sees the index.
  if (s->kind == 1) return ReportError("sprite_duplicate: not supported for vector sprites");
  if (s->kind == 2) return ReportError("sprite_duplicate: not supported for skeleton based sprites");
  SetReal(result, Sprite_Duplicate(index));
}

// The checks sprite_assign and sprite_merge share, in order; false after the first error.
bool CheckPair(const char* verb, CSprite* destination, CSprite* source) {
  // Has room for the longest message below with its verb filled in, and snprintf cuts off anything
  // longer instead of writing past the end.
  char text[160];
  // Must come before the rules, which read kind through both pointers.
  if (!destination || !source) {
    std::snprintf(text, sizeof text, "Cannot %s to or from non-existing sprite", verb);
    ReportError(text);
    return false;
  }
  // One refusal: the kind that is not allowed, the side it is tested on, and the message. The
  // format must hold exactly one %s, because the verb is the only value passed with it.
  struct Rule {
    int32_t kind;
    bool destinationSide;
    const char* format;
  };
  // The order decides which error is reported when both sprites are wrong, since the loop stops at
  // the first match. With a skeleton destination (2) and a vector source (1), the first rule does
  // not match, the second does, and the script reads that the source is a vector sprite.
  static const Rule kRules[] = {
      {1, true, "sprite_%s: not supported for vector sprites - destination sprite is a vector sprite"},
      {1, false, "sprite_%s: not supported for vector sprites - source sprite is a vector sprite"},
      {2, true, "sprite_%s: not supported for skeleton based sprites - destination sprite is a skeleton sprite"},
      {2, false, "sprite_%s: not supported for skeleton based sprites - source sprite is a skeleton sprite"},
  };
  for (const Rule& r : kRules) {
    // Picks the sprite for this rule's side and moves on if its kind is not the refused one.
    if ((r.destinationSide ? destination : source)->kind != r.kind) continue;
    std::snprintf(text, sizeof text, r.format, verb);
    ReportError(text);
    return false;
  }
  return true;
}

// CheckPair looks at the sprites through pointers, but Sprite_Assign takes the indices, so both
// forms are needed here.
void F_SpriteAssign(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  int32_t destination = Arg_GetInt32(args, argc, 0), source = Arg_GetInt32(args, argc, 1);
  if (!CheckPair("assign", Sprite_Data(destination), Sprite_Data(source))) return;
  if (!Sprite_Assign(destination, source)) ReportError("Error assigning a sprite.");
}

void F_SpriteMerge(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  CSprite* destination = SpriteArg(args, argc, 0);
  CSprite* source = SpriteArg(args, argc, 1);
  if (!CheckPair("merge", destination, source)) return;
  // Only the destination's Merge is called, with the source as its argument. CheckPair has already
  // ruled out null on both sides.
  destination->Merge(source);
}

void F_SpriteSetAlphaFromSprite(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  CSprite* s = SpriteArg(args, argc, 0);
  CSprite* from = SpriteArg(args, argc, 1);
  // A missing sprite on either side ends the call without an error, unlike assign and merge, which
  // report it.
  if (!s || !from) return;
  // The sprite to change is checked before the one that supplies the alpha, so if both have the
  // wrong kind the message names the first.
  if (s->kind != 0)
    return ReportError("sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to change is a vector sprite");
  if (from->kind != 0)
    return ReportError(
        "sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to derive transparency from is a "
        "vector sprite");
  s->SetAlphaFromSprite(from);
}

void F_SpriteSave(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  CSprite* s = SpriteArg(args, argc, 0);
  if (!s) return;
  if (s->kind != 0) return ReportError("sprite_save: not supported for vector sprites");
  int32_t frame = Arg_GetInt32(args, argc, 1);
  const char* file = Arg_GetString(args, argc, 2);
  // A frame number at or past frameCount gives null without asking the sprite: with 4 frames,
  // frame 4 is already out of range. The image that GetFrameImage returns belongs to this function
  // and is freed on return.
  std::unique_ptr<TBitmap> copy(frame < s->frameCount ? s->GetFrameImage(frame) : nullptr);
  if (!copy) return DebugLine("sprite_save() failed - no bitmap data available\n");
  // The locked bytes go straight to the PNG writer in RGBA order, so this path has no need of
  // SavePng, which converts from packed ARGB.
  const uint8_t* rgba = copy->Lock(0, nullptr, nullptr);
  if (rgba && file) write_png_file(file, rgba, copy->GetWidth(), copy->GetHeight());
  // Runs whether or not a file was written, so that each Lock is paired with an Unlock. It must
  // stay after the write, which reads the locked memory.
  copy->Unlock();
}

// Saves all frames side by side in one PNG. Each frame gets a slot as wide as the sprite: 3 frames
// of 32 by 48 make a strip of 96 by 48, with frame 2 starting at column 64.
void F_SpriteSaveStrip(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  CSprite* s = SpriteArg(args, argc, 0);
  const char* file = Arg_GetString(args, argc, 1);
  if (!s || !file) return;
  if (s->kind != 0) return ReportError("sprite_save_strip: not supported for vector sprites");
  if (s->frameCount <= 0) return;
  // The strip starts as opaque black, which remains visible wherever a frame is smaller than its
  // slot.
  std::unique_ptr<CBitmap32> strip(CBitmap32::CBitmap32Filled(s->width * s->frameCount, s->height, 0xFF000000u));
  for (int32_t i = 0; i < s->frameCount; ++i) {
    const CBitmap32* frame = size_t(i) < s->frames.size() ? s->frames[size_t(i)].get() : nullptr;
    // A single missing frame abandons the whole strip. The file is written only after the loop, so
    // nothing has been saved by then.
    if (!frame) return DebugLine("sprite_save_strip() failed - Missing bitmap data\n");
    PasteColumns(*strip, *frame, s->width * i);
  }
  SavePng(file, *strip);
}

// The setters call this after changing a sprite field that affects bounding boxes. Without it,
// instances already in the room would not be marked and could go on using boxes worked out from
// the old values.
void RefreshAfter(int32_t index) { Sprite_RefreshInstanceBBoxes(index); }

void F_SpriteCollisionMask(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  CSprite* s = SpriteArg(args, argc, 0);
  // A sprite without frames has nothing to build a mask from, so the call ends before the kind
  // check and reports no error.
  if (!s || s->frameCount < 1) return;
  if (s->kind != 0) return ReportError("sprite_collision_mask: not supported for vector sprites");
  bool separate = FlagPositive(args, argc, 1);
  int32_t mode = Arg_GetInt32(args, argc, 2);
  int32_t box[4] = {Arg_GetInt32(args, argc, 3), Arg_GetInt32(args, argc, 4), Arg_GetInt32(args, argc, 5),
                    Arg_GetInt32(args, argc, 6)};
  int32_t kind = Arg_GetInt32(args, argc, 7);
  // The cast to unsigned wraps negative input: a tolerance of -1 arrives as 4294967295.
  uint32_t tolerance = uint32_t(Arg_GetInt32(args, argc, 8));
  // Asking for a mask also turns the precise flag on, whatever its earlier value. This sets the
  // field directly and does not go through SetPrecise.
  s->precise = true;
  s->SetCollisionMask(separate, mode, box, kind, tolerance);
}

// The origin is stored as given, with no limit, so it may be negative or lie outside the image.
// Both fields are set before the refresh, which marks the instances once for the pair.
void F_SpriteSetOffset(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  int32_t index = Arg_GetInt32(args, argc, 0);
  CSprite* s = Sprite_Data(index);
  if (!s) return;
  s->xOrigin = Arg_GetInt32(args, argc, 1);
  s->yOrigin = Arg_GetInt32(args, argc, 2);
  RefreshAfter(index);
}

void F_SpriteSetBBoxMode(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  int32_t index = Arg_GetInt32(args, argc, 0);
  CSprite* s = Sprite_Data(index);
  if (!s) return;
  // The mode goes through SetBBoxMode and not straight into the field, so the sprite can react to
  // the change before the instances are marked.
  s->SetBBoxMode(Arg_GetInt32(args, argc, 1));
  RefreshAfter(index);
}

void F_SpriteSetBBox(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  int32_t index = Arg_GetInt32(args, argc, 0);
  CSprite* s = Sprite_Data(index);
  if (!s) return;
  s->SetBBox(Arg_GetInt32(args, argc, 1), Arg_GetInt32(args, argc, 2), Arg_GetInt32(args, argc, 3),
             Arg_GetInt32(args, argc, 4));
  RefreshAfter(index);
}

void F_SpriteSetPrecise(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  int32_t index = Arg_GetInt32(args, argc, 0);
  CSprite* s = Sprite_Data(index);
  if (!s) return;
  bool precise = FlagPositive(args, argc, 1);
  // Only switching precision on is refused, and only for a sprite of non-zero kind that has
  // neither built masks nor masks in its data. Switching it off passes for every kind.
  if (precise && s->kind != 0 && s->masks.empty() && s->dataMaskCount == 0)
    return ReportError("sprite_set_precise: can't set precise collision on vector sprite with no collision masks generated");
  s->SetPrecise(precise);
  RefreshAfter(index);
}

// The device textures of every frame, prefetched or flushed.
void Textures(const CSprite& s, bool flush) {
  // A frame without a texture entry is harmless, because TextureEntry skips null.
  for (int32_t f = 0; f < s.frameCount; ++f) TextureEntry(s.GetTexture(f), flush);
}

// sprite_prefetch and sprite_flush.
void SingleTexture(RValue& result, RValue* args, int32_t argc, bool flush) {
  const char* name = flush ? "sprite_flush" : "sprite_prefetch";
  // Stays the result only if the sprite's kind is refused. A missing sprite gives 0, the same as a
  // finished call, and can be told apart only by its debug line.
  SetReal(result, -1);
  int32_t index = Arg_GetInt32(args, argc, 0);
  CSprite* s = Sprite_Data(index);
  if (!s) {
    DebugLine("%s: Sprite id %d not found\n", name, index);
    return SetReal(result, 0);
  }
  if (s->kind != 0) return DebugLine("%s: not supported for vector sprites (sprite id %d)\n", name, index);
  // Draws still waiting in the batch may use these textures, so they are sent out before the
  // textures are flushed. Prefetching takes nothing away and needs no such step.
  if (flush) BatchFlush();
  Textures(*s, flush);
  SetReal(result, 0);
}

// Does the work of SingleTexture for an array of indices. Bad entries are skipped: for 3, "a", 99
// and 5, with no sprite 99, it handles sprites 3 and 5, prints two debug lines and answers 0.
void MultiTexture(RValue& result, RValue* args, int32_t argc, bool flush) {
  const char* name = flush ? "sprite_flush_multi" : "sprite_prefetch_multi";
  SetReal(result, -1);
  std::vector<RValue> items;
  if (!ReadIndexArray(args, argc, name, items)) return;
  // One flush before the loop covers the whole array, as nothing inside the loop draws.
  if (flush) BatchFlush();
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].Kind() != VALUE_REAL) {
      DebugLine("%s: array entry %d has wrong type\n", name, int32_t(i));
      continue;
    }
    // The conversion drops the fraction, so an entry of 3.9 means sprite 3.
    int32_t index = int32_t(items[i].real);
    CSprite* s = Sprite_Data(index);
    if (!s) {
      DebugLine("%s: Sprite id %d not found\n", name, index);
      continue;
    }
    // Unlike the skipped entries, a sprite of the wrong kind ends the whole run and leaves the
    // result at -1. Entries before it have already been handled and are not undone.
    if (s->kind != 0) return DebugLine("%s: not supported for vector sprites (sprite id %d)\n", name, index);
    Textures(*s, flush);
  }
  SetReal(result, 0);
}

void F_SpritePrefetch(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  SingleTexture(result, args, argc, false);
}
void F_SpriteFlush(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  SingleTexture(result, args, argc, true);
}
void F_SpritePrefetchMulti(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  MultiTexture(result, args, argc, false);
}
void F_SpriteFlushMulti(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  MultiTexture(result, args, argc, true);
}

void F_SpriteSetSpeed(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  int32_t index = Arg_GetInt32(args, argc, 0);
  CSprite* s = Sprite_Data(index);
  if (!s) return DebugLine("Sprite id %d not found\n", index);
  // Speed and type are stored as a pair and without a range check. No instances are marked, since
  // neither value changes a bounding box.
  s->playbackSpeed = Arg_GetFloat(args, argc, 1);
  s->playbackSpeedType = Arg_GetInt32(args, argc, 2);
}

// Serves both getters, with type choosing the field. The debug line on a miss matters because a
// stored speed may itself be -1.
void SpeedQuery(RValue& result, RValue* args, int32_t argc, bool type) {
  int32_t index = Arg_GetInt32(args, argc, 0);
  CSprite* s = Sprite_Data(index);
  if (!s) {
    DebugLine("Sprite id %d not found\n", index);
    return SetReal(result, -1);
  }
  SetReal(result, type ? double(s->playbackSpeedType) : double(s->playbackSpeed));
}
void F_SpriteGetSpeedType(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  SpeedQuery(result, args, argc, true);
}
void F_SpriteGetSpeed(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  SpeedQuery(result, args, argc, false);
}

// Lets scripts call the names tied to it without effect; it reads no arguments and answers 0.
void F_Zero(RValue& result, CInstance*, CInstance*, int32_t, RValue*) { SetReal(result, 0); }

}  // namespace

// Adds the built-ins to the runtime's function table, each row giving the script name, the routine
// and the argument count. Several names may share one routine, as sprite_get_name and sprite_name
// do.
void Function_Sprite_Register(bool version2) {
  static const Entry kTable[] = {
      {"sprite_exists", F_SpriteExists, 1},
      {"sprite_get_name", F_SpriteGetName, 1},
      {"sprite_name", F_SpriteGetName, 1},
      {"sprite_get_number", F_SpriteQuery<Number>, 1},
      {"sprite_get_width", F_SpriteQuery<Width>, 1},
      {"sprite_get_height", F_SpriteQuery<Height>, 1},
      {"sprite_get_xoffset", F_SpriteQuery<XOffset>, 1},
      {"sprite_get_yoffset", F_SpriteQuery<YOffset>, 1},
      {"sprite_get_bbox_mode", F_SpriteQuery<BBoxMode>, 1},
      {"sprite_get_bbox_left", F_SpriteQuery<BBoxLeft>, 1},
      {"sprite_get_bbox_right", F_SpriteQuery<BBoxRight>, 1},
      {"sprite_get_bbox_top", F_SpriteQuery<BBoxTop>, 1},
      {"sprite_get_bbox_bottom", F_SpriteQuery<BBoxBottom>, 1},
      {"sprite_get_transparent", F_SpriteQuery<Transparent>, 1},
      {"sprite_get_smooth", F_SpriteQuery<Smooth>, 1},
      {"sprite_get_preload", F_SpriteQuery<Preload>, 1},
      {"sprite_get_precise", F_SpriteQuery<Precise>, 1},
      {"sprite_create_from_screen", F_SpriteCreateFromScreen, 8},
      {"sprite_create_from_surface", F_SpriteCreateFromSurface, 9},
      {"sprite_add_from_screen", F_SpriteAddFromScreen, 7},
      {"sprite_add_from_surface", F_SpriteAddFromSurface, 8},
      {"sprite_add", F_SpriteAdd, 6},
      {"sprite_replace", F_SpriteReplace, 7},
      {"sprite_add_alpha", F_SpriteAddAlpha, 6},
      {"sprite_replace_alpha", F_SpriteReplaceAlpha, 7},
      {"sprite_add_sprite", F_Unsupported, 1},
      {"sprite_replace_sprite", F_Unsupported, 2},
      {"sprite_delete", F_SpriteDelete, 1},
      {"sprite_duplicate", F_SpriteDuplicate, 1},
      {"sprite_assign", F_SpriteAssign, 2},
      {"sprite_merge", F_SpriteMerge, 2},
      {"sprite_set_alpha_from_sprite", F_SpriteSetAlphaFromSprite, 2},
      {"sprite_save", F_SpriteSave, 3},
      {"sprite_save_strip", F_SpriteSaveStrip, 2},
      {"sprite_collision_mask", F_SpriteCollisionMask, 9},
      {"sprite_set_offset", F_SpriteSetOffset, 3},
      {"sprite_set_bbox_mode", F_SpriteSetBBoxMode, 2},
      {"sprite_set_bbox", F_SpriteSetBBox, 5},
      {"sprite_set_precise", F_SpriteSetPrecise, 2},
      {"sprite_prefetch", F_SpritePrefetch, 1},
      {"sprite_flush", F_SpriteFlush, 1},
      {"sprite_prefetch_multi", F_SpritePrefetchMulti, 1},
      {"sprite_flush_multi", F_SpriteFlushMulti, 1},
      {"sprite_set_cache_size", F_Zero, 2},
      {"sprite_set_cache_size_ext", F_Zero, 3},
      {"sprite_get_tpe", F_Zero, 2},
      {"font_set_cache_size", F_Zero, 2},  // does nothing; registered with the sprite names
  };
  // The count comes from the array itself, so a new row is picked up without any other change.
  RegisterTable(kTable, int32_t(sizeof kTable / sizeof kTable[0]));
  // The playback speed functions exist only for version 2 programs; for others the names are not
  // registered here at all.
  if (!version2) return;
  static const Entry kVersion2[] = {
      {"sprite_set_speed", F_SpriteSetSpeed, 3},
      {"sprite_get_speed_type", F_SpriteGetSpeedType, 1},
      {"sprite_get_speed", F_SpriteGetSpeed, 1},
  };
  RegisterTable(kVersion2, int32_t(sizeof kVersion2 / sizeof kVersion2[0]));
}

}  // namespace resource

// Finds the instances that use the sprite by walking the room's lists, so its cost grows with the
// number of instances and not with the number of matches.
void Sprite_RefreshInstanceBBoxes(int32_t sprite) {
  if (!g_CurrentRoom) return;
  // Deactivated instances are marked too, because they can come back with the same sprite and
  // would otherwise carry an old box. Both lists are linked through nextActive.
  for (CInstance* head : {g_CurrentRoom->activeHead, g_CurrentRoom->deactivatedHead})
    for (CInstance* inst = head; inst; inst = inst->nextActive) {
      if (inst->spriteIndex != sprite) continue;
      // Both steps are needed: the flag marks the instance's own box as stale, and
      // CollisionMarkDirty tells the collision system about it. The loop reads nextActive after
      // that call, so the call must leave the link intact.
      inst->bboxDirty = 1;
      CollisionMarkDirty(inst);
    }
}
