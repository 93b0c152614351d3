// Stored rooms: construction, the field reset, reading a ROOM record and the record tables a room keeps.
#include "runner/assets/Room_Data.h"

#include <cmath>
#include <cstring>

#include "runner/assets/Asset_Services.h"
#include "runner/assets/Background_Main.h"
#include "runner/assets/Id_Counters.h"
#include "runner/assets/Runner_Form.h"
#include "runner/core/Code/Code_Main.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/Random.h"

// Builds a room from its stored record, or as a blank one, and keeps tables of pointers to its
// instance and tile records. Construction, loading and InitNew all go through ResetFields. After
// loading, the tables point into the file's memory; adding or clearing records from script moves
// them to storage the room owns through the Adopt functions. The destructor releases cameras,
// instances, layers, owned records and the physics world. This counter goes up by one for each
// instance deleted with a room.
uint64_t g_ActiveListEdits = 0;

namespace {
// Deletes the instances of one list, taking their ids out of the map when it holds them.
void DeleteLeftOver(CInstance*& head, CInstance*& tail, int32_t& count) {
  while (CInstance* i = head) {
    // The next link lives in the instance, so the head moves on before the delete.
    head = i->nextActive;
    InstanceIdMap_RemoveInstance(i);
    delete i;
    ++g_ActiveListEdits;
  }
  // These are references to the room's own fields; a tail left alone would point at a deleted
  // instance.
  tail = nullptr;
  count = 0;
}

// In the version-2 runtime a view owns its camera: it goes when the view is reset or the room destroyed.
void DestroyViewCameras(RoomView* const (&views)[8]) {
  if (!g_Header.version2) return;
  for (RoomView* v : views) {
    if (v->cameraId != -1 && g_AssetServices.roomCameras.destroy) g_AssetServices.roomCameras.destroy(v->cameraId);
    // Marks the camera as gone, so a reset followed by destruction does not destroy it twice.
    v->cameraId = -1;
  }
}
}  // namespace

CCode* RoomCode_Get(int32_t handle) { return Code_Get(handle); }

CRoom::CRoom() {
  // The slots must exist before ResetFields, which writes through these pointers. They stay
  // allocated until the destructor.
  for (auto& b : backgrounds) b = new RoomBackground;
  for (auto& v : views) v = new RoomView;
  ResetFields();
}

CRoom::~CRoom() {
  // Comes before the views are deleted, since the camera ids are read from them.
  DestroyViewCameras(views);
  DeleteLeftOver(activeHead, activeTail, activeCount);
  DeleteLeftOver(deactivatedHead, deactivatedTail, deactivatedCount);
  CLayerManager::FreeRoomLayers(this);
  FreeOwnedRecords();
  for (auto& b : backgrounds) delete b;
  for (auto& v : views) delete v;
  if (physicsWorld && g_CoreServices.physics.deleteWorld) g_CoreServices.physics.deleteWorld(physicsWorld);
}

void CRoom::ResetFields() {
  CLayerManager::FreeRoomLayers(this);
  layersList = 0;
  record = nullptr;
  recordBase = nullptr;
  tileRecords.clear();
  instanceRecords.clear();
  hasInstanceTable = false;
  caption.clear();
  hasCaption = false;
  codeText.clear();
  width = 640;
  height = 480;
  speed = 30;
  persistent = false;
  colour = 0xC0C0C0;
  showColour = true;
  physics = false;
  for (auto* b : backgrounds) *b = RoomBackground{};
  // Must come before the views are overwritten, or their camera ids would be lost.
  DestroyViewCameras(views);
  for (auto* v : views) {
    // The surface id is the one view field carried across a reset.
    int32_t surface = v->surfaceId;
    *v = RoomView{};
    v->surfaceId = surface;
  }
  createdIds.clear();
  tiles.clear();
  lastTileIndex = -1;
}

namespace {
// The bytes of a room record: 56, 88 from bytecode 6, and the layers word from record version 2.
uint64_t RoomRecordSize(const FormView& f, uint64_t r) {
  f.Need(r, 56, "a room record");
  // The version is the signed upper half of the flags word, so 0x00020001 is version 2 with flag 1
  // set.
  int16_t version = int16_t(f.U32(r + 36) >> 16);
  if (version >= 2) return 92;
  return g_Header.bytecodeVersion >= 6 ? 88 : 56;
}

// Claims a list of n entries at off, when there is one; its count.
uint32_t ClaimList(const FormView& f, uint32_t off, const char* what) {
  // Offset 0 stands for no list and counts as empty.
  if (!off) return 0;
  uint32_t n = f.ListCount(off);
  f.Claim(off, 4 + 4 * uint64_t(n), what);
  return n;
}

// What a code handle costs: its table slot and, for a real entry, the entry.
uint64_t CodeHandleCost(int32_t index) { return sizeof(CCode*) + (index != -1 ? sizeof(CCode) : 0); }
}  // namespace

// Reads the fixed fields, then physics, backgrounds, views, instances, tiles and layers. Code
// indexes in the instance records are overwritten in the file's memory, so a second load of the
// same bytes would take handles for indexes.
bool CRoom::LoadFromChunk(FormView& f, uint64_t r) {
  ResetFields();
  f.Claim(r, RoomRecordSize(f, r), "a room record");
  f.Charge(sizeof(CRoom) + 8 * (sizeof(RoomBackground) + sizeof(RoomView)), "the rooms");
  // The room keeps pointers into the form's memory, which therefore has to outlive them.
  record = f.base + r;
  recordBase = f.base;
  const char* n = f.StrAt(r);
  SetName(n);
  const char* cap = f.StrAt(r + 4);
  // Keeps a missing caption apart from an empty one, since both leave the text empty.
  hasCaption = cap != nullptr;
  caption = cap ? cap : "";
  width = f.I32(r + 8);
  height = f.I32(r + 12);
  speed = f.I32(r + 16);
  persistent = f.U32(r + 20) != 0;
  colour = f.U32(r + 24);
  showColour = f.U32(r + 28) != 0;
  creationCode = f.I32(r + 32);
  f.Charge(CodeHandleCost(creationCode), "the rooms");
  creationCodeEntry = creationCode != -1 ? Code_Get(Code_Add(creationCode, 0)) : nullptr;
  uint32_t flags = f.U32(r + 36);
  viewsEnabled = (flags & 1) != 0;
  clearViewFrame = (flags & 2) != 0;
  // This bit is inverted: set means the display is not cleared. Flags of 5 enable views and leave
  // both clears off.
  clearDisplay = (flags & 4) == 0;
  recordVersion = int16_t(flags >> 16);
  if (g_Header.bytecodeVersion >= 6) {
    physics = f.U32(r + 56) != 0;
    // Truncation goes towards zero: 9.8 becomes 9 and -9.8 becomes -9.
    gravityX = int32_t(std::trunc(f.F32(r + 76)));
    gravityY = int32_t(std::trunc(f.F32(r + 80)));
    pixelsToMetres = f.F32(r + 84);
    // The world is made with the stored room, at the rate of this moment; entering the room copies it.
    if (physics && g_CoreServices.physics.makeWorld) {
      int32_t rate = g_Header.version2 ? g_TimingSource.GetWholeFPS() : speed;
      physicsWorld = g_CoreServices.physics.makeWorld(pixelsToMetres, rate, float(gravityX), float(gravityY));
    }
  }
  // Backgrounds and views: at most eight entries fill the slots in order.
  uint32_t bl = f.U32(r + 40);
  if (bl) {
    uint32_t n8 = ClaimList(f, bl, "a room background list");
    // The whole list is claimed, but entries past the eighth are ignored. An empty entry leaves
    // its slot at the defaults without shifting later ones.
    for (uint32_t i = 0; i < n8 && i < 8; ++i) {
      uint64_t e = f.ListItem(bl, i);
      if (!e) continue;
      f.Claim(e, 40, "a room background");
      RoomBackground& b = *backgrounds[i];
      b.visible = f.U32(e) != 0;
      b.foreground = f.U32(e + 4) != 0;
      b.index = f.I32(e + 8);
      b.x = float(f.I32(e + 12));
      b.y = float(f.I32(e + 16));
      b.tileH = f.U32(e + 20) != 0;
      b.tileV = f.U32(e + 24) != 0;
      b.hspeed = float(f.I32(e + 28));
      b.vspeed = float(f.I32(e + 32));
      b.blend = 0xFFFFFF;
      b.alpha = 1;
      // Stretches the background to the room, which needs width and height read earlier: a 320
      // wide image in a 640 wide room gets xscale 2. A zero size is skipped to avoid dividing by
      // it.
      if (f.U32(e + 36) != 0) {
        if (CBackground* bg = Background_Data(b.index)) {
          if (bg->GetWidth() > 0) b.xscale = float(width) / float(bg->GetWidth());
          if (bg->GetHeight() > 0) b.yscale = float(height) / float(bg->GetHeight());
        }
      }
    }
  }
  uint32_t vl = f.U32(r + 44);
  if (vl) {
    uint32_t n8 = ClaimList(f, vl, "a room view list");
    for (uint32_t i = 0; i < n8 && i < 8; ++i) {
      uint64_t e = f.ListItem(vl, i);
      if (!e) continue;
      f.Claim(e, 56, "a room view");
      RoomView& v = *views[i];
      v.visible = f.U32(e) != 0;
      v.viewX = float(f.I32(e + 4));
      v.viewY = float(f.I32(e + 8));
      v.viewW = float(f.I32(e + 12));
      v.viewH = float(f.I32(e + 16));
      v.portX = f.I32(e + 20);
      v.portY = f.I32(e + 24);
      v.portW = f.I32(e + 28);
      v.portH = f.I32(e + 32);
      v.angle = 0;
      v.hborder = f.I32(e + 36);
      v.vborder = f.I32(e + 40);
      v.hspeed = f.I32(e + 44);
      v.vspeed = f.I32(e + 48);
      v.followObject = f.I32(e + 52);
      // Every entry, enabled or not, gets its camera in the version-2 runtime.
      if (g_Header.version2 && g_AssetServices.roomCameras.fromView)
        v.cameraId = g_AssetServices.roomCameras.fromView(v);
    }
  }
  // Instances: the records stay in the file; their code words become handles.
  uint32_t il = f.U32(r + 48);
  uint32_t ni = ClaimList(f, il, "a room instance list");
  if (ni == 0) {
    // Clears the list offset in the record itself, so later readers of that record find no
    // instance list.
    f.PutU32(r + 48, 0);
  } else {
    hasInstanceTable = true;
    for (uint32_t i = 0; i < ni; ++i) {
      uint32_t at = f.ListItem(il, i);
      auto* rec = reinterpret_cast<RoomInstanceRecord*>(f.Record(at, 40, 4, "a room instance"));
      if (!rec) FormView::Fail("room " + name + " has an empty instance entry");
      f.Claim(at, 40, "a room instance");
      // Charged before the code words are replaced, because the cost depends on the original index
      // being -1 or not.
      f.Charge(sizeof(rec) + CodeHandleCost(rec->creationCode) + CodeHandleCost(rec->preCreateCode),
               "the room instances");
      rec->creationCode = Code_Add(rec->creationCode, 0);
      rec->preCreateCode = Code_Add(rec->preCreateCode, 0);
      instanceRecords.push_back(rec);
    }
  }
  uint32_t tl = f.U32(r + 52);
  uint32_t nt = ClaimList(f, tl, "a room tile list");
  for (uint32_t i = 0; i < nt; ++i) {
    uint32_t at = f.ListItem(tl, i);
    auto* rec = reinterpret_cast<RoomTileRecord*>(f.Record(at, 48, 4, "a room tile"));
    // An empty entry is an error here, unlike in the background and view lists, where it is
    // skipped.
    if (!rec) FormView::Fail("room " + name + " has an empty tile entry");
    f.Claim(at, 48, "a room tile");
    f.Charge(sizeof(rec), "the room tiles");
    tileRecords.push_back(rec);
  }
  // The word at r + 88 belongs to the record only from version 2, as RoomRecordSize has it.
  if (recordVersion >= 2) {
    layersList = f.U32(r + 88);
    CLayerManager::BuildRoomLayers(this, f, layersList);
  }
  return true;
}

// Gives a blank room a record in its own memory, so record and recordBase are set just as for a
// loaded room.
void CRoom::InitNew() {
  ResetFields();
  ownRecord.assign(96, 0);
  // The words at 48 and 52 are the instance and tile list offsets. They point at 88 and 92, the
  // last two words of the 96 bytes, which are zero and so read as empty lists.
  int32_t speed30 = 30, at88 = 88, at92 = 92;
  std::memcpy(ownRecord.data() + 16, &speed30, 4);
  std::memcpy(ownRecord.data() + 48, &at88, 4);
  std::memcpy(ownRecord.data() + 52, &at92, 4);
  record = ownRecord.data();
  recordBase = ownRecord.data();
  speed = 30;
}

void CRoom::ScrollBackgrounds() {
  for (auto* b : backgrounds) {
    b->x += b->hspeed;
    b->y += b->vspeed;
  }
}

// Takes over the entries and points the table at them. They sit in a heap vector that is not
// resized afterwards, so the pointers hold until the next adoption or FreeOwnedRecords.
void CRoom::AdoptInstanceRecords(std::vector<RoomInstanceRecord> entries) {
  auto kept = std::make_unique<std::vector<RoomInstanceRecord>>(std::move(entries));
  instanceRecords.clear();
  for (RoomInstanceRecord& r : *kept) instanceRecords.push_back(&r);
  hasInstanceTable = true;
  // Assigned last: this frees the previous vector, which the entries of the old table may have
  // pointed into.
  ownInstances = std::move(kept);
}

void CRoom::AdoptTileRecords(std::vector<RoomTileRecord> entries) {
  auto kept = std::make_unique<std::vector<RoomTileRecord>>(std::move(entries));
  tileRecords.clear();
  for (RoomTileRecord& r : *kept) tileRecords.push_back(&r);
  ownTiles = std::move(kept);
}

void CRoom::FreeOwnedRecords() {
  // A room that owns no records keeps its tables into the file.
  if (!ownInstances && !ownTiles) return;
  // Both tables are emptied before the storage goes, so no pointer outlives its record.
  instanceRecords.clear();
  tileRecords.clear();
  hasInstanceTable = false;
  ownInstances.reset();
  ownTiles.reset();
}

// ---------------------------------------------------------------- stored rooms edited by script

int32_t CRoom_AddInstanceRecord(CRoom* room, float x, float y, int32_t objectIndex) {
  // Copies every record and adds one, whether the old ones lie in the file or in the room.
  // Pointers to previously owned records are invalid after the call.
  std::vector<RoomInstanceRecord> entries;
  entries.reserve(room->instanceRecords.size() + 1);
  for (const RoomInstanceRecord* r : room->instanceRecords) entries.push_back(*r);
  RoomInstanceRecord r{};
  // Positions are stored as whole numbers, cut towards zero: 10.9 becomes 10.
  r.x = int32_t(x);
  r.y = int32_t(y);
  r.objectIndex = objectIndex;
  // The counter holds the last id given out, so it is raised first and the new value used.
  r.id = ++g_IdCounters.lastInstance;
  r.creationCode = -1;
  r.xscale = 1.0f;
  r.yscale = 1.0f;
  r.colour = 0xFFFFFFFF;
  r.rotation = 0;
  r.preCreateCode = -1;
  entries.push_back(r);
  room->AdoptInstanceRecords(std::move(entries));
  return r.id;
}

int32_t CRoom_AddTile(CRoom* room, int32_t background, int32_t left, int32_t top, int32_t width, int32_t height,
                      float x, float y, int32_t depth, float xscale, float yscale, uint32_t colour) {
  std::vector<RoomTileRecord> entries;
  entries.reserve(room->tileRecords.size() + 1);
  for (const RoomTileRecord* r : room->tileRecords) entries.push_back(*r);
  RoomTileRecord r{};
  r.x = int32_t(x);
  r.y = int32_t(y);
  r.background = background;
  r.left = left;
  r.top = top;
  r.width = width;
  r.height = height;
  r.depth = depth;
  // Tiles draw on a counter of their own, separate from instance ids.
  r.id = ++g_IdCounters.lastTile;
  r.xscale = xscale;
  r.yscale = yscale;
  r.colour = colour;
  entries.push_back(r);
  room->AdoptTileRecords(std::move(entries));
  return r.id;
}

void CRoom_ClearTileRecords(CRoom* room) { room->AdoptTileRecords({}); }
// Leaves an empty owned table, with hasInstanceTable still true.
void CRoom_ClearInstanceRecords(CRoom* room) { room->AdoptInstanceRecords({}); }
