// Live rooms: instance creation and deletion, activation lists, copying a stored room, tiles.
#pragma once

#include <cstdint>

#include "runner/assets/Room_Data.h"
#include "runner/core/Code/Core_Services.h"
#include "runner/room/Room_Services.h"

struct CInstance;
struct IBuffer;

// Instances destroyed since the last removal pass (the destroy built-ins add to it).
extern int32_t g_DestroyedInstanceCount;



// Instances of a live room.
CInstance* CRoom_AddInstance(CRoom* room, float x, float y, int32_t objectIndex);
CInstance* CRoom_AddInstanceAtDepth(CRoom* room, float x, float y, int32_t depth, int32_t objectIndex);
// On the layer given instead of the layer for its depth; null when there is no such layer.
CInstance* CRoom_AddInstanceOnLayer(CRoom* room, float x, float y, int32_t layerId, int32_t objectIndex);
void CRoom_DeleteInstance(CRoom* room, CInstance* inst);
void CRoom_RemoveMarkedInstances(CRoom* room);
// Moves the instances whose object changed since the last settling onto their new objects' lists.
void CRoom_ApplyObjectChanges();
void CRoom_DeleteAllInstances(CRoom* room);
void CRoom_DeleteAllDeactivated(CRoom* room);
void CRoom_UnlinkInstance(CRoom* room, CInstance* inst);
void CRoom_SyncActivation(CRoom* room);
void CRoom_CleanUpPersistent(CRoom* room);
// Files an instance in the active list after every instance of equal or lower depth.
void CRoom_AddActiveByDepth(CRoom* room, CInstance* inst);
// Re-files the instances whose depth changed, in one pass over the lists: each leaves its list
// and joins the active list as CRoom_AddActiveByDepth would file them one after another in list
// order (after every instance of lower or equal depth, equal new depths in list order).
// Deactivated instances stay where they are; an instance listed twice moves once.
void CRoom_RefileByDepth(CRoom* room, CInstance* const* items, int32_t count);
void CRoom_AppendDeactivated(CRoom* room, CInstance* inst);
// Deletes a room with its instances, after Clean Up in the version-2 runtime (the delete hook of
// the room list and the room table).
void CRoom_Destroy(CRoom* room);
// Deletes the room's instances, then puts every field back to its initial value.
void CRoom_Clear(CRoom* room);
// Copies a room into this one (room start, room_assign, room_duplicate).
void CRoom_Assign(CRoom* room, CRoom* source, bool clearFirst, bool fromRecord);

// Save-game state of a room (caption to deactivated instances). Reading fails on a record cut short.
void CRoom_Serialise(CRoom* room, IBuffer* buffer);
bool CRoom_DeSerialise(CRoom* room, IBuffer* buffer, bool registerInstances);

// Tiles of a live room.
int32_t CRoom_NewTile(CRoom* room, const RoomTile& tile);
int32_t CRoom_FindTile(CRoom* room, int32_t id);
void CRoom_DeleteTile(CRoom* room, int32_t index);
void CRoom_DeleteTilesAtDepth(CRoom* room, float depth);
void CRoom_DeleteTilesAt(CRoom* room, float depth, float x, float y);
void CRoom_HideTilesAtDepth(CRoom* room, float depth);
void CRoom_ShowTilesAtDepth(CRoom* room, float depth);
void CRoom_ShiftTilesAtDepth(CRoom* room, float depth, float dx, float dy);
void CRoom_SetTilesDepth(CRoom* room, float oldDepth, float newDepth);
int32_t CRoom_FindTileAt(CRoom* room, float depth, float x, float y);
void CRoom_SortTiles(CRoom* room);

// The room table's copies (room_duplicate, room_assign) through CRoom_Assign: the new room's
// index or -1 when the source holds no room; false when either index names no room.
int32_t Room_Duplicate(int32_t source);
bool Room_Assign(int32_t target, int32_t source);

// Structure check of a room's lists: links both ways, counts, filed-depth order, flags and the id map.
bool CRoom_Validate(const CRoom* room);

// The core's room services (instance lists, tree marks, depth re-filing) on the current room.
RoomServices Room_Services();
// The room the layer functions act on: the room layer_set_target_room names when it exists (its live state,
// else the stored room), otherwise the current room.
CRoom* Room_LayerTarget();
// Whether the current room is persistent (the event dispatch's test).
bool Room_CurrentPersistent();
