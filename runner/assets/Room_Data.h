// CRoom: a room's settings, background and view slots, and its ROOM record read in place.
// The live-room work on a CRoom (instances, tiles, copying, save state) is the room module's.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runner/assets/Form_Reader.h"
#include "runner/assets/Room_Layers.h"

struct CInstance;
struct CCode;

struct RoomBackground {
  bool visible = false;
  bool foreground = false;
  int32_t index = -1;
  float x = 0, y = 0;
  bool tileH = true, tileV = true;
  float hspeed = 0, vspeed = 0;
  float xscale = 1, yscale = 1;
  uint32_t blend = 0xFFFFFF;
  float alpha = 1;
};

struct RoomView {
  bool visible = false;
  float viewX = 0, viewY = 0, viewW = 640, viewH = 480;
  int32_t portX = 0, portY = 0, portW = 640, portH = 480;
  float angle = 0;
  int32_t hborder = 32, vborder = 32, hspeed = -1, vspeed = -1;
  int32_t followObject = -1;
  int32_t surfaceId = -1;
  int32_t cameraId = -1;
};

struct RoomTile {
  float x, y;
  int32_t background, left, top, width, height;
  float depth;
  int32_t id;
  float xscale, yscale;
  uint32_t blend;
  float alpha;
  uint8_t visible;
};

// The 40-byte instance entry of a ROOM record, used in place.
struct RoomInstanceRecord {
  int32_t x, y, objectIndex, id;
  int32_t creationCode;  // code index in the file; a code handle after load
  float xscale, yscale;
  uint32_t colour;
  float rotation;
  int32_t preCreateCode;  // code index in the file; a code handle after load
};
static_assert(sizeof(RoomInstanceRecord) == 40, "RoomInstanceRecord is 40 bytes");

// The 48-byte tile entry of a ROOM record, used in place.
struct RoomTileRecord {
  int32_t x, y, background, left, top, width, height, depth, id;
  float xscale, yscale;
  uint32_t colour;
};
static_assert(sizeof(RoomTileRecord) == 48, "RoomTileRecord is 48 bytes");

// The code entry of a handle written over an instance record's code word
// (a position in the code table, Code_Add); null for an empty entry.
CCode* RoomCode_Get(int32_t handle);

class CRoom {
 public:
  CRoom();
  // Rooms that may hold instances are destroyed through the room module (g_CoreServices.roomDelete), which
  // runs Clean Up and deletes them first; instances still linked here are only deleted.
  virtual ~CRoom();
  // Puts every field back to its initial value, leaving the instances alone (the room module's
  // CRoom_Clear deletes them first).
  void ResetFields();
  // Fills a stored room from its record; true.
  bool LoadFromChunk(FormView& form, uint64_t record);
  // Gives the room an own, empty record (room_add).
  void InitNew();
  // The record tables now point into entries the room keeps (edited or copied tables).
  void AdoptInstanceRecords(std::vector<RoomInstanceRecord> entries);
  void AdoptTileRecords(std::vector<RoomTileRecord> entries);
  // Releases the record entries the room keeps, and forgets the tables that point into them.
  void FreeOwnedRecords();
  void SetName(const char* name) { this->name = name ? name : ""; }
  void ScrollBackgrounds();
  int32_t GetSpeed() const { return speed; }

  int32_t lastTileIndex = -1;
  CRoom* self = this;
  std::string caption;
  bool hasCaption = false;
  std::string codeText;  // room_set_code: kept with the room, never run
  int32_t speed = 30;
  int32_t width = 640;
  int32_t height = 480;
  bool persistent = false;
  uint32_t colour = 0xC0C0C0;
  bool showColour = true;
  RoomBackground* backgrounds[8];
  bool viewsEnabled = false;
  bool clearViewFrame = false;
  bool clearDisplay = false;
  RoomView* views[8];
  int32_t creationCode = -1;  // code index, -1 none
  CCode* creationCodeEntry = nullptr;  // shared with copies, not owned
  bool physics = false;
  int32_t gravityX = 0, gravityY = 0;
  float pixelsToMetres = 0;
  // Live instance lists (filled when the room runs).
  CInstance* activeHead = nullptr;
  CInstance* activeTail = nullptr;
  int32_t activeCount = 0;
  // The marks made (Instance_MarksMade) when the last removal pass began: while none has been made since,
  // no instance of the room waits to be removed.
  uint64_t marksSeen = 0;
  // The last active instance of each filed depth, kept by the room module so that a new instance is
  // filed without walking the list. Trusted only while the list is in depth order without NaN and its
  // head, tail and count are the ones recorded with it.
  struct DepthRuns {
    std::map<float, CInstance*> last;
    bool ordered = true;
    CInstance* head = nullptr;
    CInstance* tail = nullptr;
    int32_t count = 0;
  } depthRuns;
  CInstance* deactivatedHead = nullptr;
  CInstance* deactivatedTail = nullptr;
  int32_t deactivatedCount = 0;
  int32_t listDeleteMode = 1;
  std::vector<int32_t> createdIds;
  uint8_t* record = nullptr;
  uint8_t* recordBase = nullptr;
  void* physicsWorld = nullptr;
  std::vector<RoomTile> tiles;
  std::vector<RoomTileRecord*> tileRecords;
  std::vector<RoomInstanceRecord*> instanceRecords;
  bool hasInstanceTable = false;
  std::string name;
  bool ownRecords = false;
  int16_t recordVersion = 0;
  uint32_t layersList = 0;  // offset of the layers list (record version 2 or more)
  RoomLayerSet layerSet;    // its layers, id maps and last-found cache

 private:
  std::vector<uint8_t> ownRecord;
  // Entries of edited or copied record tables; boxed so their addresses survive a new table.
  std::unique_ptr<std::vector<RoomInstanceRecord>> ownInstances;
  std::unique_ptr<std::vector<RoomTileRecord>> ownTiles;
};

// Moves on whenever an instance joins, leaves or moves within a room's active list, or one in it changes object
// in place: what was worked out from the lists holds while it is unchanged.
extern uint64_t g_ActiveListEdits;

// Stored rooms edited by script (room_instance_add, room_tile_add, room_tile_clear): the new
// entry goes into a copy of the table that the room keeps. Results are the new id.
int32_t CRoom_AddInstanceRecord(CRoom* room, float x, float y, int32_t objectIndex);
int32_t CRoom_AddTile(CRoom* room, int32_t background, int32_t left, int32_t top, int32_t width, int32_t height,
                      float x, float y, int32_t depth, float xscale, float yscale, uint32_t colour);
void CRoom_ClearTileRecords(CRoom* room);
void CRoom_ClearInstanceRecords(CRoom* room);
