// Writing and reading a live room's state for save games.
#include <cstdlib>
#include <string>

#include "runner/assets/Runner_Form.h"
#include "runner/core/Code/IBuffer.h"
#include "runner/core/Code/Instance.h"
#include "runner/room/Room_Main.h"

namespace {

// Bytes of one tile record and the least bytes of a background and a view record.
constexpr int32_t kTileBytes = 14 * 4;

using namespace BufferItem;

// A count that the bytes left could hold, each item taking at least `bytes`.
bool CountFits(IBuffer* b, int32_t count, int32_t bytes) {
  // The product is taken in 64 bits because a corrupt count could overflow 32: 40,000,000 tiles of
  // 56 bytes make 2,240,000,000. With 112 bytes left, 2 tiles pass and 3 fail.
  return count >= 0 && int64_t(count) * bytes <= int64_t(b->BytesLeft());
}

// The count comes from the room's field and the records from the list, so the two must agree or
// the reader loses its place. Both instance lists are linked through `nextActive`.
void WriteInstances(IBuffer* b, CInstance* head, int32_t count) {
  W32(b, count);
  for (CInstance* i = head; i; i = i->nextActive) i->Serialise(b);
}

}  // namespace

// The record has no field tags, so CRoom_DeSerialise must read the same items in the same order; a
// field added here needs its counterpart there.
void CRoom_Serialise(CRoom* room, IBuffer* b) {
  if (room->physics && g_CoreServices.showError) g_CoreServices.showError("ERROR: game_save unavailable for rooms using physics", true);
  // A room that never had a caption writes the one-byte text 4, as the stored form always has.
  b->WriteString(room->hasCaption ? room->caption.c_str() : "\x04");
  W32(b, room->width);
  W32(b, room->height);
  W32(b, room->speed);
  W32(b, room->persistent ? 1 : 0);
  WU(b, room->colour);
  W32(b, room->showColour ? 1 : 0);
  // A text slot that the reader takes and discards; dropping it on one side would shift every
  // later field.
  b->WriteString("");
  // No count is written for backgrounds or views. The reader loops over its own room's arrays,
  // which must be as long as these.
  for (const RoomBackground* g : room->backgrounds) {
    W32(b, g->visible);
    W32(b, g->foreground);
    W32(b, g->index);
    WF(b, g->x);
    WF(b, g->y);
    W32(b, g->tileH);
    W32(b, g->tileV);
    WF(b, g->hspeed);
    WF(b, g->vspeed);
    WF(b, g->xscale);
    WF(b, g->yscale);
    W32(b, int32_t(g->blend));
    WF(b, g->alpha);
  }
  W32(b, room->viewsEnabled ? 1 : 0);
  for (const RoomView* v : room->views) {
    W32(b, v->visible);
    // View position and size lose their fraction: 10.75 is stored as 10 and comes back as 10.0.
    W32(b, int32_t(v->viewX));
    W32(b, int32_t(v->viewY));
    W32(b, int32_t(v->viewW));
    W32(b, int32_t(v->viewH));
    W32(b, v->portX);
    W32(b, v->portY);
    W32(b, v->portW);
    W32(b, v->portH);
    WF(b, v->angle);
    W32(b, v->hborder);
    W32(b, v->vborder);
    W32(b, v->hspeed);
    W32(b, v->vspeed);
    W32(b, v->followObject);
    W32(b, v->surfaceId);
    W32(b, v->cameraId);
  }
  // Each tile is 14 four-byte values, the 56 bytes of `kTileBytes`; a change to the record must
  // change that constant too.
  W32(b, int32_t(room->tiles.size()));
  for (const RoomTile& t : room->tiles) {
    WF(b, t.x);
    WF(b, t.y);
    W32(b, t.background);
    W32(b, t.left);
    W32(b, t.top);
    W32(b, t.width);
    W32(b, t.height);
    WF(b, t.depth);
    W32(b, t.id);
    WF(b, t.xscale);
    WF(b, t.yscale);
    W32(b, int32_t(t.blend));
    WF(b, t.alpha);
    W32(b, t.visible);
  }
  if (g_RoomModuleServices.layers.writeLayers) g_RoomModuleServices.layers.writeLayers(room, b);
  else W32(b, 0);
  // Nothing in the record marks which list is which; the reader relies on active coming before
  // deactivated.
  WriteInstances(b, room->activeHead, room->activeCount);
  WriteInstances(b, room->deactivatedHead, room->deactivatedCount);
}

// Tiles and instances are added to what the room already holds, so it should have none beforehand.
// On failure the room keeps whatever was read up to then.
bool CRoom_DeSerialise(CRoom* room, IBuffer* b, bool registerInstances) {
  char* caption = b->ReadString();
  if (!caption) return false;
  room->caption = caption;
  // Set even for a room saved without a caption, which from now on holds the one-byte text as its
  // caption and writes it again at the next save.
  room->hasCaption = true;
  std::free(caption);
  room->width = R32(b);
  room->height = R32(b);
  room->speed = R32(b);
  room->persistent = R32(b) != 0;
  room->colour = RU(b);
  room->showColour = R32(b) != 0;
  std::free(b->ReadString());
  for (RoomBackground* g : room->backgrounds) {
    g->visible = R32(b) != 0;
    g->foreground = R32(b) != 0;
    g->index = R32(b);
    g->x = RF(b);
    g->y = RF(b);
    g->tileH = R32(b) != 0;
    g->tileV = R32(b) != 0;
    g->hspeed = RF(b);
    g->vspeed = RF(b);
    g->xscale = RF(b);
    g->yscale = RF(b);
    g->blend = RU(b);
    g->alpha = RF(b);
  }
  room->viewsEnabled = R32(b) != 0;
  for (RoomView* v : room->views) {
    v->visible = R32(b) != 0;
    v->viewX = float(R32(b));
    v->viewY = float(R32(b));
    v->viewW = float(R32(b));
    v->viewH = float(R32(b));
    v->portX = R32(b);
    v->portY = R32(b);
    v->portW = R32(b);
    v->portH = R32(b);
    v->angle = RF(b);
    v->hborder = R32(b);
    v->vborder = R32(b);
    v->hspeed = R32(b);
    v->vspeed = R32(b);
    v->followObject = R32(b);
    v->surfaceId = R32(b);
    v->cameraId = R32(b);
  }
  int32_t tiles = R32(b);
  if (!CountFits(b, tiles, kTileBytes)) return false;
  for (int32_t k = 0; k < tiles; ++k) {
    RoomTile t;
    t.x = RF(b);
    t.y = RF(b);
    t.background = R32(b);
    t.left = R32(b);
    t.top = R32(b);
    t.width = R32(b);
    t.height = R32(b);
    t.depth = RF(b);
    t.id = R32(b);
    t.xscale = RF(b);
    t.yscale = RF(b);
    t.blend = RU(b);
    t.alpha = RF(b);
    t.visible = uint8_t(R32(b));
    // A tile read back keeps its id; the restore raises the tile counter above it.
    room->tiles.push_back(t);
    room->lastTileIndex = int32_t(room->tiles.size()) - 1;
  }
  int32_t layers = R32(b);
  // Zero layers need no hook. Any other count without a reader must fail, because the layer
  // records could not be stepped over to reach the instances.
  if (layers != 0) {
    if (layers < 0 || !g_RoomModuleServices.layers.readLayer) return false;
    for (int32_t k = 0; k < layers; ++k)
      if (!g_RoomModuleServices.layers.readLayer(room, b)) return false;
  }
  // Pass 0 reads the active list and pass 1 the deactivated one. Four bytes is only a lower bound
  // for an instance record, enough to reject absurd counts.
  for (int pass = 0; pass < 2; ++pass) {
    int32_t count = R32(b);
    if (!CountFits(b, count, 4)) return false;
    for (int32_t k = 0; k < count; ++k) {
      // Made with no object, so that reading its object does not search a list it never joined.
      CInstance* inst = new CInstance(0, 0, 0, -1, false);
      // An instance that fails to read has joined no list yet, so it is deleted here; those read
      // earlier stay with the room.
      if (!inst->DeSerialise(b, registerInstances)) {
        delete inst;
        return false;
      }
      // Filing goes after instances of equal depth, so equal depths keep their saved order.
      // Deactivated ones are appended in saved order.
      if (pass == 0) CRoom_AddActiveByDepth(room, inst);
      else CRoom_AppendDeactivated(room, inst);
      // Applies to both passes, so deactivated instances also enter the id map and the layers.
      // Without the flag they are only listed in the room.
      if (registerInstances) {
        InstanceIdMap_Add(inst);
        if (g_RoomModuleServices.layers.addInstance) g_RoomModuleServices.layers.addInstance(room, inst);
      }
    }
  }
  return true;
}
