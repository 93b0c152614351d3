// The layer manager: instances on layers, element readiness and moves, layer destruction, room start and end, the step update, saves.
#pragma once

#include <cstdint>

#include "runner/assets/Room_Layers.h"

struct IBuffer;

namespace CLayerManager {

// The room layer_set_target_room names when it exists (its live state, else the stored room), else the current room.
CRoom* GetTargetRoom();

void MoveElement(CRoom* room, CLayerElement* element, CLayer* target);
// Removes an element; an instance it holds is destroyed with its Destroy event when asked.
void RemoveElement(CRoom* room, CLayer* layer, CLayerElement* element, bool destroyInstance);
void RemoveElementById(CRoom* room, int32_t id, bool dropEmptyDynamic, bool destroyInstance);
// Removes its elements (destroying its instances) and the layer; nothing while it is being destroyed.
void DestroyLayer(CRoom* room, int32_t layerId);

// Onto the layer its layer id names, else a dynamic layer at its depth (version-2 runtime only).
void AddInstance(CRoom* room, CInstance* inst);
void AddInstanceToLayer(CRoom* room, CLayer* layer, CInstance* inst);
void RemoveInstance(CRoom* room, CInstance* inst);
void RemoveInstanceFromLayer(CRoom* room, CLayer* layer, CInstance* inst);
// The same for a room that is not running: the element holding the id goes, no instance is touched.
void RemoveInstanceIdFromLayer(CRoom* room, int32_t instanceId);
void InstanceDepthChanged(CRoom* room, CInstance* inst);
// Deactivated instances stand at the end of their layer, active ones at the front.
void RepositionInstanceElement(CRoom* room, CInstance* inst);
void MoveDeactivatedToEnd(CLayer* layer);
int32_t GetInstanceLayerId(CRoom* room, int32_t instanceId);

void RoomStart(CRoom* room);
void RoomEnd(CRoom* room);
void UpdateLayers(CRoom* room);

// Save records: the count of layers then each layer; reading one layer fails on a record that does not fit.
void WriteLayers(CRoom* room, IBuffer* buffer);
bool ReadLayer(CRoom* room, IBuffer* buffer);

}  // namespace CLayerManager
