// Background built-ins: queries, backgrounds of a colour, a gradient, a screen or surface rectangle or a file, copies and textures.
#include <memory>
#include <vector>

#include "runner/assets/Background_Main.h"
#include "runner/function/Resource/Resource_Internal.h"
#include "runner/function/Resource/Resource_Pixels.h"
#include "runner/graphics/Graphics_Surface.h"
#include "runner/graphics_api/Batch.h"
#include "runner/graphics_api/Graphics_DisplayM.h"
#include "runner/graphics_api/TBitmap.h"

namespace resource {
namespace {

// Provides the background built-ins: the F_ functions read their arguments by position, call the
// Background_ functions or a CBackground, and most put a number or a text in result.
// Function_Background_Register ties them to script names and argument counts, with some names
// sharing a function. The creating functions make an empty background first, return its index and
// then fill it; both capture functions do this through CreateFrom. Prefetching and flushing share
// SingleTexture and MultiTexture, where a flag chooses between the two.
CBackground* BackgroundArg(RValue* args, int32_t argc, int32_t k) {
  return Background_Data(Arg_GetInt32(args, argc, k));
}

void F_BackgroundExists(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  SetReal(result, Background_Exists(Arg_GetInt32(args, argc, 0)) ? 1 : 0);
}
void F_BackgroundGetName(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  SetText(result, Background_Name(Arg_GetInt32(args, argc, 0)));
}

// The field reader is a template argument, so each query becomes its own plain function that fits
// the table. A missing background gives -1, which keeps it apart from the 0 and 1 of the yes-or-no
// queries.
template <int32_t (*Field)(const CBackground&)>
void F_BackgroundQuery(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  CBackground* b = BackgroundArg(args, argc, 0);
  SetReal(result, b ? Field(*b) : -1);
}
int32_t Width(const CBackground& b) { return b.GetWidth(); }
int32_t Height(const CBackground& b) { return b.GetHeight(); }
int32_t Transparent(const CBackground& b) { return b.GetTransparent() ? 1 : 0; }
int32_t Smooth(const CBackground& b) { return b.GetSmooth() ? 1 : 0; }
int32_t Preload(const CBackground& b) { return b.GetPreload() ? 1 : 0; }

void F_BackgroundSetAlphaFromBackground(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  CBackground* b = BackgroundArg(args, argc, 0);
  CBackground* from = BackgroundArg(args, argc, 1);
  // The first background is the one changed. If either is missing, nothing happens and nothing is
  // reported.
  if (b && from) b->SetAlphaFromBackground(from);
}

void F_BackgroundCreateColour(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  int32_t w = Arg_GetInt32(args, argc, 0), h = Arg_GetInt32(args, argc, 1), colour = Arg_GetInt32(args, argc, 2);
  int32_t index = Background_New();
  // The script gets the index before the image is made, and no outcome of CreateColour is passed
  // on.
  SetReal(result, index);
  Background_Data(index)->CreateColour(w, h, colour, true);
}

void F_BackgroundCreateGradient(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  int32_t w = Arg_GetInt32(args, argc, 0), h = Arg_GetInt32(args, argc, 1);
  // The kind is handed on unchecked here, like the sizes and both colours.
  int32_t c1 = Arg_GetInt32(args, argc, 2), c2 = Arg_GetInt32(args, argc, 3), kind = Arg_GetInt32(args, argc, 4);
  int32_t index = Background_New();
  SetReal(result, index);
  Background_Data(index)->CreateGradient(w, h, c1, c2, kind, true);
}

// A new background filled from a captured rectangle; it stays empty when nothing was captured.
void CreateFrom(RValue& result, TBitmap* captured, bool removeBack, bool smooth, bool preload) {
  // Takes ownership of the captured bitmap, so it is freed on return whether or not a background
  // was filled from it.
  std::unique_ptr<TBitmap> image(captured);
  int32_t index = Background_New();
  SetReal(result, index);
  // The last argument is the opposite of removeBack, so exactly one of these two flags is set in
  // each call.
  if (image) Background_Data(index)->CreateFromScreen(image.get(), removeBack, smooth, preload, !removeBack);
}

void F_BackgroundCreateFromScreen(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  int32_t x = Arg_GetInt32(args, argc, 0), y = Arg_GetInt32(args, argc, 1);
  int32_t w = Arg_GetInt32(args, argc, 2), h = Arg_GetInt32(args, argc, 3);
  bool removeBack = FlagPositive(args, argc, 4), smooth = FlagPositive(args, argc, 5);
  // Preload is off for a screen capture, while the surface version below turns it on.
  CreateFrom(result, GR_D3D_GrabScreenRect(x, y, w, h), removeBack, smooth, false);
}

void F_BackgroundCreateFromSurface(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  int32_t surface = Arg_GetInt32(args, argc, 0);
  // The surface id comes first, so the rectangle and the flags sit one position later than in the
  // screen version.
  int32_t x = Arg_GetInt32(args, argc, 1), y = Arg_GetInt32(args, argc, 2);
  int32_t w = Arg_GetInt32(args, argc, 3), h = Arg_GetInt32(args, argc, 4);
  bool removeBack = Arg_GetBool(args, argc, 5), smooth = Arg_GetBool(args, argc, 6);
  CreateFrom(result, GR_Surface_GetPixels(surface, x, y, w, h), removeBack, smooth, true);
}

void F_BackgroundAdd(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  const char* file = Arg_GetString(args, argc, 0);
  bool removeBack = Arg_GetBool(args, argc, 1), smooth = Arg_GetBool(args, argc, 2);
  SetReal(result, Background_Add(file, removeBack, smooth, true));
}

void F_BackgroundReplace(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  int32_t index = Arg_GetInt32(args, argc, 0);
  // Checked before the file name is read. A missing background gives an error report and 0, while
  // a failed replacement gives 0 without a report from here.
  if (!Background_Exists(index)) {
    ReportError("Trying to replace non-existing background.");
    // SetReal returns nothing; this form sets the result and leaves the function in one statement.
    return SetReal(result, 0);
  }
  const char* file = Arg_GetString(args, argc, 1);
  bool removeBack = Arg_GetBool(args, argc, 2), smooth = Arg_GetBool(args, argc, 3);
  SetReal(result, Background_Replace(index, file, removeBack, smooth, true) ? 1 : 0);
}

// Stands in the table for background_add_background and background_replace_background, so both
// names can be called but only write a debug line and return -1. The arguments are not read.
void F_Unsupported(RValue& result, CInstance*, CInstance*, int32_t, RValue*) {
  DebugLine("unsupported function");
  SetReal(result, -1);
}

void F_BackgroundDelete(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  int32_t index = Arg_GetInt32(args, argc, 0);
  if (!Background_Exists(index)) {
    ReportError("Trying to delete non-existing background.");
    return SetReal(result, 0);
  }
  SetReal(result, Background_Delete(index) ? 1 : 0);
}

void F_BackgroundDuplicate(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  int32_t index = Arg_GetInt32(args, argc, 0);
  if (!Background_Exists(index)) {
    ReportError("Trying to duplicate non-existing background.");
    // The result is an index here rather than a success flag, so failure is -1 and not 0.
    return SetReal(result, -1);
  }
  SetReal(result, Background_Duplicate(index));
}

void F_BackgroundAssign(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  // Success shows only in the absence of a report, since result is not set.
  if (!Background_Assign(Arg_GetInt32(args, argc, 0), Arg_GetInt32(args, argc, 1)))
    ReportError("Error assigning a background.");
}

void F_BackgroundSave(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  CBackground* b = BackgroundArg(args, argc, 0);
  const char* file = Arg_GetString(args, argc, 1);
  // A missing background and a missing file name share this error report. A background that exists
  // but has no valid bitmap gets only the debug line below.
  if (!b || !file) return ReportError("Trying to save non-existing background bitmap.");
  if (!b->image || !b->image->IsValid()) return DebugLine("background_save() failed - no bitmap data available\n");
  SavePng(file, *b->image);
}

// A background with a texture entry is handled through that entry; textureId is used only when
// there is none.
void Texture(const CBackground& b, bool flush) {
  if (b.entry) TextureEntry(b.entry, flush);
  else TextureId(b.textureId, flush);
}

void SingleTexture(RValue& result, RValue* args, int32_t argc, bool flush) {
  SetReal(result, -1);
  int32_t index = Arg_GetInt32(args, argc, 0);
  CBackground* b = Background_Data(index);
  if (!b) {
    DebugLine("%s: Background id %d not found\n", flush ? "background_flush" : "background_prefetch", index);
    // The result is 0 here as well as after success, so only the debug line tells a script's
    // author that the index was wrong.
    return SetReal(result, 0);
  }
  // Drawing still waiting in the batch may use this texture, so it is sent out before the texture
  // is flushed. Prefetching does not need this.
  if (flush) BatchFlush();
  Texture(*b, flush);
  SetReal(result, 0);
}

void MultiTexture(RValue& result, RValue* args, int32_t argc, bool flush) {
  const char* name = flush ? "background_flush_multi" : "background_prefetch_multi";
  // Stays as the result when the argument cannot be read as an array. Once the array is read, the
  // result is 0 even if some entries were skipped.
  SetReal(result, -1);
  std::vector<RValue> items;
  if (!ReadIndexArray(args, argc, name, items)) return;
  // Once is enough for the whole list, as nothing is drawn between the entries.
  if (flush) BatchFlush();
  for (size_t i = 0; i < items.size(); ++i) {
    // A wrong entry is reported by its position and passed over. For the array 2, "a", 5 the debug
    // line names entry 1, and backgrounds 2 and 5 are still handled.
    if (items[i].Kind() != VALUE_REAL) {
      DebugLine("%s: array entry %d has wrong type\n", name, int32_t(i));
      continue;
    }
    // The conversion cuts off any fraction, so 3.9 means background 3.
    int32_t index = int32_t(items[i].real);
    if (CBackground* b = Background_Data(index)) Texture(*b, flush);
    else DebugLine("%s: Background id %d not found\n", name, index);
  }
  SetReal(result, 0);
}

// This and the next three functions only fix the flag, because the table needs functions with the
// common built-in signature.
void F_BackgroundPrefetch(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  SingleTexture(result, args, argc, false);
}
void F_BackgroundFlush(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  SingleTexture(result, args, argc, true);
}
void F_BackgroundPrefetchMulti(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  MultiTexture(result, args, argc, false);
}
void F_BackgroundFlushMulti(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  MultiTexture(result, args, argc, true);
}

}  // namespace

// Each row holds the script name, the function and its argument count. The count must cover the
// highest position the function reads, such as 7 for background_create_from_surface, which reads
// positions 0 to 6.
void Function_Background_Register() {
  static const Entry kTable[] = {
      {"background_exists", F_BackgroundExists, 1},
      {"background_get_name", F_BackgroundGetName, 1},
      {"background_name", F_BackgroundGetName, 1},
      {"background_get_width", F_BackgroundQuery<Width>, 1},
      {"background_get_height", F_BackgroundQuery<Height>, 1},
      {"background_get_transparent", F_BackgroundQuery<Transparent>, 1},
      {"background_get_smooth", F_BackgroundQuery<Smooth>, 1},
      {"background_get_preload", F_BackgroundQuery<Preload>, 1},
      {"background_set_alpha_from_background", F_BackgroundSetAlphaFromBackground, 2},
      {"background_create_color", F_BackgroundCreateColour, 3},
      {"background_create_colour", F_BackgroundCreateColour, 3},
      {"background_create_gradient", F_BackgroundCreateGradient, 5},
      {"background_create_from_screen", F_BackgroundCreateFromScreen, 6},
      {"background_create_from_surface", F_BackgroundCreateFromSurface, 7},
      {"background_add", F_BackgroundAdd, 3},
      {"background_replace", F_BackgroundReplace, 4},
      {"background_add_background", F_Unsupported, 1},
      {"background_replace_background", F_Unsupported, 2},
      {"background_delete", F_BackgroundDelete, 1},
      {"background_duplicate", F_BackgroundDuplicate, 1},
      {"background_assign", F_BackgroundAssign, 2},
      {"background_save", F_BackgroundSave, 2},
      {"background_prefetch", F_BackgroundPrefetch, 1},
      {"background_flush", F_BackgroundFlush, 1},
      {"background_prefetch_multi", F_BackgroundPrefetchMulti, 1},
      {"background_flush_multi", F_BackgroundFlushMulti, 1},
  };
  // The number of rows is computed from the table, so a new row needs no other change here.
  RegisterTable(kTable, int32_t(sizeof kTable / sizeof kTable[0]));
}

}  // namespace resource
