// Room editing built-ins: the stored rooms' settings, background and view records, added instances and tiles.
#include <cmath>

#include "runner/assets/Background_Main.h"
#include "runner/assets/Room_Table.h"
#include "runner/core/Code/Code_Variable.h"
#include "runner/function/Resource/Resource_Internal.h"
#include "runner/room/Room_Main.h"

namespace resource {
namespace {

// Lets scripts edit the stored rooms: size, caption, code text, backgrounds, views, and added
// instances and tiles. Handlers find the room from argument 0, and BackgroundRecord and ViewRecord
// narrow that to one of eight records, passing a missing room on as null. Setters skip a null
// quietly, while the functions that add an instance or tile answer -1. Both tile functions share
// AddTile and differ only in scale and blend. Function_Room_Register picks the view functions that
// match the runtime version.
CRoom* RoomArg(RValue* args, int32_t argc) { return Room_Data(Arg_GetInt32(args, argc, 0)); }

// Record k of the room (tested as an unsigned number), or null.
RoomBackground* BackgroundRecord(CRoom* room, int32_t k) {
  // The cast lets one comparison reject both ends: -1 becomes 4294967295, which is not below 8. A
  // null room is accepted, so callers can pass the result of RoomArg directly.
  return room && uint32_t(k) < 8 ? room->backgrounds[k] : nullptr;
}
// The same range and null test as for backgrounds, here for the eight views.
RoomView* ViewRecord(CRoom* room, int32_t k) { return room && uint32_t(k) < 8 ? room->views[k] : nullptr; }

void F_RoomExists(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  SetReal(result, Room_Exists(Arg_GetInt32(args, argc, 0)) ? 1 : 0);
}
void F_RoomGetName(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  SetText(result, Room_Name(Arg_GetInt32(args, argc, 0)));
}

void F_RoomSetWidth(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  if (CRoom* r = RoomArg(args, argc)) r->width = Arg_GetInt32(args, argc, 1);
}
void F_RoomSetHeight(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  if (CRoom* r = RoomArg(args, argc)) r->height = Arg_GetInt32(args, argc, 1);
}
void F_RoomSetCaption(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  CRoom* r = RoomArg(args, argc);
  if (!r) return;
  const char* text = Arg_GetString(args, argc, 1);
  // A null text is stored as an empty caption.
  r->caption = text ? text : "";
  // Set even for an empty text, so a caption cleared by a script still counts as one that was
  // given.
  r->hasCaption = true;
}
void F_RoomSetPersistent(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  if (CRoom* r = RoomArg(args, argc)) r->persistent = Arg_GetBool(args, argc, 1);
}
void F_RoomSetCode(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  CRoom* r = RoomArg(args, argc);
  if (!r) return;
  const char* text = Arg_GetString(args, argc, 1);
  // Only the text is stored; nothing is compiled or run at this point.
  r->codeText = text ? text : "";
}
void F_RoomSetBackgroundColour(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  CRoom* r = RoomArg(args, argc);
  if (!r) return;
  // Read as a signed number and reinterpreted, so -1 becomes 0xFFFFFFFF.
  r->colour = uint32_t(Arg_GetInt32(args, argc, 1));
  r->showColour = Arg_GetBool(args, argc, 2);
}

void F_RoomSetBackground(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  // Argument 1 picks the record and arguments 2 to 11 fill it, which makes the 12 in the table.
  RoomBackground* b = BackgroundRecord(RoomArg(args, argc), Arg_GetInt32(args, argc, 1));
  if (!b) return;
  b->visible = Arg_GetBool(args, argc, 2);
  b->foreground = Arg_GetBool(args, argc, 3);
  b->index = Arg_GetInt32(args, argc, 4);
  b->x = Arg_GetFloat(args, argc, 5);
  b->y = Arg_GetFloat(args, argc, 6);
  b->tileH = Arg_GetBool(args, argc, 7);
  b->tileV = Arg_GetBool(args, argc, 8);
  b->hspeed = Arg_GetFloat(args, argc, 9);
  b->vspeed = Arg_GetFloat(args, argc, 10);
  b->alpha = Arg_GetFloat(args, argc, 11);
  // The call has no scale arguments, so both scales go back to 1 and any earlier scale is lost.
  b->xscale = 1.0f;
  b->yscale = 1.0f;
}

void F_RoomSetView(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  // Arguments 2 to 15 replace the visibility, view area, port, borders, speeds and followed object
  // in one go. The view area is read as floats and the port as whole numbers; cameraId is left as
  // it was.
  RoomView* v = ViewRecord(RoomArg(args, argc), Arg_GetInt32(args, argc, 1));
  if (!v) return;
  v->visible = Arg_GetBool(args, argc, 2);
  v->viewX = Arg_GetFloat(args, argc, 3);
  v->viewY = Arg_GetFloat(args, argc, 4);
  v->viewW = Arg_GetFloat(args, argc, 5);
  v->viewH = Arg_GetFloat(args, argc, 6);
  v->portX = Arg_GetInt32(args, argc, 7);
  v->portY = Arg_GetInt32(args, argc, 8);
  v->portW = Arg_GetInt32(args, argc, 9);
  v->portH = Arg_GetInt32(args, argc, 10);
  v->hborder = Arg_GetInt32(args, argc, 11);
  v->vborder = Arg_GetInt32(args, argc, 12);
  v->hspeed = Arg_GetInt32(args, argc, 13);
  v->vspeed = Arg_GetInt32(args, argc, 14);
  v->followObject = Arg_GetInt32(args, argc, 15);
}

// Changes the visibility and port rectangle only; the view area, borders, speeds and followed
// object keep their values.
void F_RoomSetViewport(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  RoomView* v = ViewRecord(RoomArg(args, argc), Arg_GetInt32(args, argc, 1));
  if (!v) return;
  v->visible = Arg_GetBool(args, argc, 2);
  v->portX = Arg_GetInt32(args, argc, 3);
  v->portY = Arg_GetInt32(args, argc, 4);
  v->portW = Arg_GetInt32(args, argc, 5);
  v->portH = Arg_GetInt32(args, argc, 6);
}

void F_RoomGetViewport(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  RoomView* v = ViewRecord(RoomArg(args, argc), Arg_GetInt32(args, argc, 1));
  // The zeros remain when the room or view is missing, so scripts get a five-element array in
  // every case: visible, then port x, y, width and height.
  double values[5] = {0, 0, 0, 0, 0};
  if (v) {
    values[0] = v->visible ? 1 : 0;
    values[1] = v->portX;
    values[2] = v->portY;
    values[3] = v->portW;
    values[4] = v->portH;
  }
  // The old value must be released before arr is overwritten, or what it held would be lost. The
  // array and its kind are then in place before the loop, because RValue_ArraySet writes through
  // result.
  RValue_Clear(&result);
  result.arr = RefArray_New(&result);
  result.flags = 0;
  result.kind = VALUE_ARRAY;
  for (int32_t i = 0; i < 5; ++i) {
    RValue item = RValue_Real(values[i]);
    RValue_ArraySet(&result, &item, i);
  }
}

void F_RoomSetViewEnabled(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  if (CRoom* r = RoomArg(args, argc)) r->viewsEnabled = Arg_GetBool(args, argc, 1);
}

void F_RoomGetCamera(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  RoomView* v = ViewRecord(RoomArg(args, argc), Arg_GetInt32(args, argc, 1));
  // A missing room or view gives -1.
  SetReal(result, v ? v->cameraId : -1);
}
void F_RoomSetCamera(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  if (RoomView* v = ViewRecord(RoomArg(args, argc), Arg_GetInt32(args, argc, 1))) v->cameraId = Arg_GetInt32(args, argc, 2);
}

void F_RoomAdd(RValue& result, CInstance*, CInstance*, int32_t, RValue*) { SetReal(result, Room_Add()); }

void F_RoomDuplicate(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  // No existence test or error message here, unlike path_duplicate; the script gets whatever
  // Room_Duplicate returns.
  SetReal(result, Room_Duplicate(Arg_GetInt32(args, argc, 0)));
}

void F_RoomAssign(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  // Both indexes go on untested, and any failure gives the same message.
  if (!Room_Assign(Arg_GetInt32(args, argc, 0), Arg_GetInt32(args, argc, 1))) ReportError("Error assigning a room.");
}

void F_RoomInstanceAdd(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  CRoom* r = RoomArg(args, argc);
  if (!r) return SetReal(result, -1);
  float x = Arg_GetFloat(args, argc, 1), y = Arg_GetFloat(args, argc, 2);
  // Adds a record to the stored room; no live instance is created here.
  SetReal(result, CRoom_AddInstanceRecord(r, x, y, Arg_GetInt32(args, argc, 3)));
}

void F_RoomInstanceClear(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  if (CRoom* r = RoomArg(args, argc)) CRoom_ClearInstanceRecords(r);
}

// Alpha in [0, 1] as the top byte above white.
uint32_t TileBlend(float alpha) {
  // Clamped before the conversion below, because turning a negative float into an unsigned number
  // is undefined, and a value above 1 would spill past the top byte.
  float a = alpha < 0 ? 0 : alpha > 1 ? 1 : alpha;
  // The fraction is cut off, not rounded: 0.5 gives 127.5, then 127, and so 0x7FFFFFFF. An alpha
  // of 1 gives 0xFFFFFFFF, the blend that room_tile_add uses.
  return uint32_t(a * 255.0f) << 24 | 0xFFFFFFu;
}

void AddTile(RValue& result, RValue* args, int32_t argc, float xscale, float yscale, uint32_t blend) {
  // Set first so that both early returns below leave -1 as the answer.
  SetReal(result, -1);
  int32_t back = Arg_GetInt32(args, argc, 1);
  // The background is tested before the room, and only its absence is reported; a missing room
  // just gives -1.
  if (!Background_Exists(back)) return ReportError("Background does not exist.");
  CRoom* r = RoomArg(args, argc);
  if (!r) return;
  int32_t left = Arg_GetInt32(args, argc, 2), top = Arg_GetInt32(args, argc, 3);
  int32_t width = Arg_GetInt32(args, argc, 4), height = Arg_GetInt32(args, argc, 5);
  // The position is read as whole numbers and widened to float only in the call, so a fraction in
  // x or y is lost.
  int32_t x = Arg_GetInt32(args, argc, 6), y = Arg_GetInt32(args, argc, 7), depth = Arg_GetInt32(args, argc, 8);
  SetReal(result, CRoom_AddTile(r, back, left, top, width, height, float(x), float(y), depth, xscale, yscale, blend));
}

void F_RoomTileAdd(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  // Unscaled and opaque white, the same as the extended form with scales of 1 and an alpha of 1.
  AddTile(result, args, argc, 1.0f, 1.0f, 0xFFFFFFFFu);
}
void F_RoomTileAddExt(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  // Only arguments 9 to 11 are special to this form; AddTile reads 0 to 8 from the same array.
  float xscale = Arg_GetFloat(args, argc, 9), yscale = Arg_GetFloat(args, argc, 10);
  AddTile(result, args, argc, xscale, yscale, TileBlend(Arg_GetFloat(args, argc, 11)));
}
void F_RoomTileClear(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  if (CRoom* r = RoomArg(args, argc)) CRoom_ClearTileRecords(r);
}

}  // namespace

void Function_Room_Register(bool version2) {
  // Both spellings of the background colour function lead to one handler. Each count includes the
  // room index.
  static const Entry kTable[] = {
      {"room_exists", F_RoomExists, 1},
      {"room_get_name", F_RoomGetName, 1},
      {"room_name", F_RoomGetName, 1},
      {"room_set_width", F_RoomSetWidth, 2},
      {"room_set_height", F_RoomSetHeight, 2},
      {"room_set_caption", F_RoomSetCaption, 2},
      {"room_set_persistent", F_RoomSetPersistent, 2},
      {"room_set_code", F_RoomSetCode, 2},
      {"room_set_background_color", F_RoomSetBackgroundColour, 3},
      {"room_set_background_colour", F_RoomSetBackgroundColour, 3},
      {"room_set_background", F_RoomSetBackground, 12},
      {"room_set_view_enabled", F_RoomSetViewEnabled, 2},
      {"room_add", F_RoomAdd, 0},
      {"room_duplicate", F_RoomDuplicate, 1},
      {"room_assign", F_RoomAssign, 2},
      {"room_instance_add", F_RoomInstanceAdd, 4},
      {"room_instance_clear", F_RoomInstanceClear, 1},
      {"room_tile_add", F_RoomTileAdd, 9},
      {"room_tile_add_ext", F_RoomTileAddExt, 12},
      {"room_tile_clear", F_RoomTileClear, 1},
  };
  RegisterTable(kTable, int32_t(sizeof kTable / sizeof kTable[0]));
  // The two view interfaces exclude each other: room_set_view, with its 16 arguments, exists only
  // outside version 2, and the viewport and camera functions only within it.
  if (!version2) {
    Function_Add("room_set_view", F_RoomSetView, 16, 1);
    return;
  }
  static const Entry kVersion2[] = {
      {"room_set_viewport", F_RoomSetViewport, 7},
      {"room_get_viewport", F_RoomGetViewport, 2},
      {"room_get_camera", F_RoomGetCamera, 2},
      {"room_set_camera", F_RoomSetCamera, 3},
  };
  RegisterTable(kVersion2, int32_t(sizeof kVersion2 / sizeof kVersion2[0]));
}

}  // namespace resource
