// The layer manager behind the room module's layer hooks and the core's activation hook.
#include "runner/function/Layer/Layer_Hooks.h"

#include "runner/assets/Room_Data.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/Run_Room.h"
#include "runner/function/Layer/Layer_Manager.h"

namespace {

// Links the room code to CLayerManager: Layer_RoomHooks fills a table of function pointers, partly
// with manager functions and partly with small adapters that first turn a layer id, or an
// instance's record, into a layer. Where no layer is found, the adapters do nothing or return
// false. LayerIsStatic and Layer_InstanceActiveChanged work on g_CurrentRoom, while the other
// functions take the room from their caller.
void PlaceFromRecord(CRoom* room, CInstance* inst) {
    CLayer* layer = CLayerManager::GetLayerById(room, CLayerManager::GetInstanceLayerId(room, inst->id));
    if (layer) CLayerManager::AddInstanceToLayer(room, layer, inst);
}

bool LayerIsStatic(int32_t layerId) {
    CLayer* layer = CLayerManager::GetLayerById(g_CurrentRoom, layerId);
    return layer && !layer->dynamic;
}

void AddToLayer(CRoom* room, CInstance* inst, int32_t layerId) {
    if (CLayer* layer = CLayerManager::GetLayerById(room, layerId)) CLayerManager::AddInstanceToLayer(room, layer, inst);
}

// The result tells whether the layer exists; depth is written only in that case and may be null
// when the caller wants just that answer.
bool LayerDepth(CRoom* room, int32_t layerId, int32_t* depth) {
    CLayer* layer = CLayerManager::GetLayerById(room, layerId);
    if (layer && depth) *depth = layer->depth;
    return layer != nullptr;
}

}  // namespace

RoomLayerHooks Layer_RoomHooks() {
    RoomLayerHooks h{};
    h.addInstance = CLayerManager::AddInstance;
    h.removeInstance = CLayerManager::RemoveInstance;
    h.placeFromRecord = PlaceFromRecord;
    h.layerIsStatic = LayerIsStatic;
    h.addToLayer = AddToLayer;
    h.depthChanged = CLayerManager::InstanceDepthChanged;
    h.layerDepth = LayerDepth;
    h.writeLayers = CLayerManager::WriteLayers;
    h.readLayer = CLayerManager::ReadLayer;
    return h;
}

void Layer_InstanceActiveChanged(CInstance* inst) { CLayerManager::RepositionInstanceElement(g_CurrentRoom, inst); }

bool Layer_IdByName(CRoom* room, const char* name, int32_t* id) {
    CLayer* layer = CLayerManager::GetLayerByName(room, name);
    if (layer && id) *id = layer->id;
    return layer != nullptr;
}
