// The layer manager: instances on layers, readiness, moves, destruction, room start and end, the step update.
#include "runner/function/Layer/Layer_Manager.h"

#include <cmath>
#include <vector>

#include "runner/assets/Background_Main.h"
#include "runner/assets/Id_Counters.h"
#include "runner/assets/Room_Data.h"
#include "runner/assets/Room_Table.h"
#include "runner/assets/Sprite_Class.h"
#include "runner/assets/Sprite_Main.h"
#include "runner/core/Code/Game_Header.h"
#include "runner/core/Code/Console.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/Random.h"
#include "runner/function/World/Function_World.h"
#include "runner/graphics/Graphics_Tilemap.h"
#include "runner/graphics/Particles/Particle_System.h"
#include "runner/room/Room_Main.h"
#include "runner/room/Variable_BuiltIn.h"

namespace CLayerManager {

namespace {

// Keeps instances and layers in step: an instance's layerId and onLayer, the room's
// instanceElements map and the links of the layer's element list have to change together.
// AddInstance picks a layer and hands over to AddInstanceToLayer, and the removal functions undo
// this and drop a dynamic layer that has become empty. RoomStart readies the recorded elements,
// then places the remaining instances, then moves deactivated ones to the end of their layers.
// UpdateLayers relies on that order to leave a layer's element loop early.
void DestroyById(int32_t id) { Instance_DestroyTarget(nullptr, nullptr, id, true); }

CLayerInstanceElement* InstanceElementOf(CRoom* room, int32_t instanceId) {
    auto& map = room->layerSet.instanceElements;
    auto it = map.find(instanceId);
    return it == map.end() ? nullptr : it->second;
}

// DestroyLayer frees the layer, so callers make this their last use of the pointer.
void DropIfEmptyDynamic(CRoom* room, CLayer* layer) {
    if (layer && layer->dynamic && layer->count == 0) DestroyLayer(room, layer->id);
}

// A sprite of kind 2 counts as one frame. A missing sprite gives 0, which makes the wrap in
// Animate add or subtract nothing.
int32_t FrameCount(int32_t sprite) {
    CSprite* s = Sprite_Data(sprite);
    if (!s) return 0;
    return s->kind == 2 ? 1 : s->frameCount;
}

// With speedType 1 the speed is frames per step; otherwise it is frames per second, so 15 at 60
// fps adds 0.25 a step. The wrap keeps the fraction: with 8 frames, 7.75 plus 0.5 gives 8.25,
// which becomes 0.25.
void Animate(float& index, float speed, int32_t speedType, double fps, int32_t sprite) {
    if (speedType == 1) index += speed;
    else if (fps != 0) index += float(double(speed) / fps);
    float n = float(FrameCount(sprite));
    if (index >= n) index -= n;
    else if (index < 0) index += n;
}

void AnimateTilemap(CTilemap* map, double fps) {
    CBackground* b = g_GR_TilesetLookup ? g_GR_TilesetLookup(map->tileset) : nullptr;
    // Tile-set words 5 (frames per tile) and 8 (frame time in microseconds).
    int32_t frames = b ? b->tileWords[5] : 0, frameTime = b ? b->tileWords[8] : 0;
    // Guards the two divisions and the fmod below against zero; a missing tile set arrives here
    // with both values 0 and leaves the frame as it was.
    if (frameTime <= 0 || fps == 0 || frames <= 0) return;
    // 1000000 / frameTime is frames per second, and dividing by fps makes it frames per step:
    // 100000 microseconds at 60 fps gives 10 / 60, about 0.167.
    map->animationFrame += float(1000000.0 / double(frameTime) / fps);
    map->animationFrame = std::fmod(map->animationFrame, float(frames));
}

}  // namespace

CRoom* GetTargetRoom() { return Room_LayerTarget(); }

void MoveElement(CRoom* room, CLayerElement* element, CLayer* target) {
    if (!room || !element || !target || element->layer == target) return;
    UnlinkElement(element);
    CInstance* inst = nullptr;
    if (element->kind == kLayerInstance) inst = static_cast<CLayerInstanceElement*>(element)->instance;
    if (inst) {
        inst->layerId = target->id;
        inst->onLayer = 1;
    }
    LinkElement(target, element, false);
    // Must follow LinkElement, because it reads the element's layer. The link above treats the
    // element as active, and this moves a deactivated instance's element to the end.
    if (inst) RepositionInstanceElement(room, inst);
}

void RemoveElement(CRoom* room, CLayer* layer, CLayerElement* element, bool destroyInstance) {
    // DestroyById goes along as the callback only when the instance is to be destroyed with its
    // element; otherwise the callback is null.
    CLayerManager::RemoveElement(room, layer, element, destroyInstance ? DestroyById : nullptr);
}

void RemoveElementById(CRoom* room, int32_t id, bool dropEmptyDynamic, bool destroyInstance) {
    CLayer* layer = nullptr;
    CLayerElement* e = GetElementById(room, id, &layer);
    if (!e) return;
    RemoveElement(room, layer, e, destroyInstance);
    if (dropEmptyDynamic) DropIfEmptyDynamic(room, layer);
}

void DestroyLayer(CRoom* room, int32_t layerId) {
    CLayer* l = GetLayerById(room, layerId);
    if (!l || l->destroying) return;
    // Destroying an instance can lead back here through RemoveInstanceFromLayer and
    // DropIfEmptyDynamic. The flag makes such a nested call return at once, so the layer is
    // deleted only by the outer call. The loop reads first anew on each pass, because a removal
    // may change the list.
    l->destroying = true;
    while (l->first) RemoveElement(room, l, l->first, true);
    UnlinkLayer(room, l);
    delete l;
}

void AddInstance(CRoom* room, CInstance* inst) {
    if (!g_Header.version2 || !room || !inst || inst->onLayer) return;
    // A layer id that no longer finds a layer is treated like -1, and the instance is placed by
    // depth.
    CLayer* layer = inst->layerId != -1 ? GetLayerById(room, inst->layerId) : nullptr;
    if (!layer) {
        // Truncation goes towards zero, so depths 10.7 and -10.7 look for layers at 10 and -10.
        int32_t depth = int32_t(std::trunc(inst->depth));
        layer = GetLayerAtDepth(room, depth, true);
        if (!layer) layer = NewDynamicLayer(room, depth);
    }
    AddInstanceToLayer(room, layer, inst);
}

void AddInstanceToLayer(CRoom* room, CLayer* layer, CInstance* inst) {
    if (!room || !layer || !inst || inst->onLayer) return;
    CLayerInstanceElement* ie = InstanceElementOf(room, inst->id);
    // An element without an instance is a record waiting for its owner and is reused below. One
    // that already holds an instance means a second add, which is reported and changes nothing.
    if (ie && ie->instance) {
        DebugConsole("Attempting to add instance %d multiple times to a layer", inst->id);
        return;
    }
    bool reused = ie != nullptr;
    if (!ie) {
        ie = new CLayerInstanceElement;
        ie->id = g_IdCounters.nextLayerElement++;
        ie->instanceId = inst->id;
    }
    ie->instance = inst;
    inst->layerId = layer->id;
    inst->onLayer = 1;
    // The instance takes the layer's depth and loses its own fraction: 10.7 placed on a layer at
    // 10 becomes 10.
    inst->depth = float(layer->depth);
    ie->ready = true;
    if (!reused) {
        AddElementToLayer(room, layer, ie, inst->deactivated != 0);
        return;
    }
    // A recorded element on another layer follows the instance, so element and instance agree.
    if (ie->layer != layer) {
        UnlinkElement(ie);
        LinkElement(layer, ie, false);
    }
    // A reused element keeps its old place or was just linked as active, so a deactivated instance
    // still needs its element moved to the end.
    if (inst->deactivated || ie->layer != layer) RepositionInstanceElement(room, inst);
}

void RemoveInstance(CRoom* room, CInstance* inst) {
    if (!room || !inst) return;
    CLayer* layer = GetLayerById(room, inst->layerId);
    if (!layer) {
        // The marks are cleared even without a layer, since AddInstance would ignore an instance
        // whose onLayer is still set.
        inst->onLayer = 0;
        inst->layerId = -1;
        return;
    }
    RemoveInstanceFromLayer(room, layer, inst);
}

void RemoveInstanceFromLayer(CRoom* room, CLayer* layer, CInstance* inst) {
    if (!room || !layer || !inst || !inst->onLayer) return;
    CLayerInstanceElement* ie = InstanceElementOf(room, inst->id);
    if (ie && ie->layer != layer) {
        DebugConsole("Layer system integrity compromised, instance %d not on layer %d\n", inst->id, layer->id);
        return;
    }
    if (ie) {
        // The map entry and the instance pointer go before the element is dropped, so a lookup by
        // instance id cannot find it meanwhile.
        room->layerSet.instanceElements.erase(inst->id);
        ie->instance = nullptr;
        DropElement(room, ie);
    }
    inst->onLayer = 0;
    inst->layerId = -1;
    DropIfEmptyDynamic(room, layer);
}

void RemoveInstanceIdFromLayer(CRoom* room, int32_t instanceId) {
    if (!room) return;
    CLayerInstanceElement* ie = InstanceElementOf(room, instanceId);
    if (!ie) return;
    // Read before DropElement, because the element must not be used after it.
    CLayer* layer = ie->layer;
    room->layerSet.instanceElements.erase(instanceId);
    DropElement(room, ie);
    DropIfEmptyDynamic(room, layer);
}

void InstanceDepthChanged(CRoom* room, CInstance* inst) {
    if (!room || !inst || !inst->onLayer) return;
    CLayer* layer = GetLayerById(room, inst->layerId);
    // Compared as whole numbers, so a change from 100 to 100.9 keeps the instance on a layer at
    // depth 100.
    if (!layer || layer->depth == int32_t(std::trunc(inst->depth))) return;
    float depth = inst->depth;
    // This may delete the layer if it was dynamic and is now empty, so the pointer is not used
    // again. It also clears onLayer, without which AddInstance would return at once, and the layer
    // id of -1 sends AddInstance to its search by depth.
    RemoveInstanceFromLayer(room, layer, inst);
    inst->layerId = -1;
    inst->depth = depth;
    AddInstance(room, inst);
}

void RepositionInstanceElement(CRoom* room, CInstance* inst) {
    if (!g_Header.version2 || !room || !inst || !inst->onLayer) return;
    CLayerInstanceElement* ie = InstanceElementOf(room, inst->id);
    CLayer* layer = ie ? ie->layer : nullptr;
    if (!layer) return;
    UnlinkElement(ie);
    LinkElement(layer, ie, inst->deactivated != 0);
}

void MoveDeactivatedToEnd(CLayer* layer) {
    for (CLayerElement* e = layer ? layer->last : nullptr; e;) {
        // Saved before relinking changes the element's neighbours. Walking from the back means
        // that elements moved to the end are not met again.
        CLayerElement* previous = e->previous;
        if (e->kind == kLayerInstance) {
            CInstance* inst = static_cast<CLayerInstanceElement*>(e)->instance;
            if (inst && inst->deactivated) {
                UnlinkElement(e);
                LinkElement(layer, e, true);
            }
        }
        e = previous;
    }
}

int32_t GetInstanceLayerId(CRoom* room, int32_t instanceId) {
    CLayerInstanceElement* ie = room ? InstanceElementOf(room, instanceId) : nullptr;
    return ie && ie->layer ? ie->layer->id : -1;
}

void RoomStart(CRoom* room) {
    if (!room) return;
    // By id: readying an instance element may free another element holding the same instance.
    std::vector<int32_t> ids;
    for (CLayer* l = room->layerSet.list.first; l; l = l->next)
        for (CLayerElement* e = l->first; e; e = e->next) ids.push_back(e->id);
    for (int32_t id : ids) {
        // Looked up again for each id, because readying an earlier element may have removed this
        // one.
        auto it = room->layerSet.elements.find(id);
        if (it != room->layerSet.elements.end()) MakeElementReady(room, it->second->layer, it->second);
    }
    // Collected first, so that layers and elements do not change during the walk over the instance
    // map. AddInstance then passes over instances whose onLayer is already set.
    std::vector<CInstance*> instances;
    InstanceIdMap_Walk([](CInstance* inst, void* out) { static_cast<std::vector<CInstance*>*>(out)->push_back(inst); },
                       &instances);
    for (CInstance* inst : instances) AddInstance(room, inst);
    // Comes after the placing, which may add layers and elements of its own.
    for (CLayer* l = room->layerSet.list.first; l; l = l->next) MoveDeactivatedToEnd(l);
    ParticleSystem_AttachAllToLayers();
}

void RoomEnd(CRoom* room) {
    for (CLayer* l = room ? room->layerSet.list.first : nullptr; l; l = l->next) {
        for (CLayerElement* e = l->first; e; e = e->next) {
            if (e->kind == kLayerInstance) {
                auto* ie = static_cast<CLayerInstanceElement*>(e);
                // The elements stay in their lists and in the map with no instance, which is the
                // state AddInstanceToLayer accepts for reuse.
                if (ie->instance) {
                    ie->instance->onLayer = 0;
                    ie->instance->layerId = -1;
                }
                ie->instance = nullptr;
            }
            e->ready = false;
        }
    }
    DeleteScriptInstance();
}

void UpdateLayers(CRoom* room) {
    if (!room) return;
    double fps = g_TimingSource.GetFPS();
    for (CLayer* l = room->layerSet.list.first; l; l = l->next) {
        l->x += l->hspeed;
        l->y += l->vspeed;
        for (CLayerElement* e = l->first; e; e = e->next) {
            if (e->kind == kLayerBackground) {
                CLayerBackgroundData* d = static_cast<CLayerBackgroundElement*>(e)->data;
                if (d) Animate(d->imageIndex, d->imageSpeed, d->speedType, fps, d->spriteIndex);
            } else if (e->kind == kLayerSprite) {
                auto* s = static_cast<CLayerSpriteElement*>(e);
                Animate(s->imageIndex, s->imageSpeed, s->speedType, fps, s->spriteIndex);
            } else if (e->kind == kLayerTilemap) {
                AnimateTilemap(static_cast<CTilemap*>(e), fps);
            } else if (e->kind == kLayerInstance) {
                CInstance* inst = static_cast<CLayerInstanceElement*>(e)->instance;
                // Deactivated instances stand at the end of the list, so the first one met ends
                // the element loop for this layer; the next layer goes on as usual.
                if (inst && inst->deactivated) break;
            }
        }
    }
}

}  // namespace CLayerManager
