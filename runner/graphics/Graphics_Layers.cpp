// The layer seam of the room draw and the built-in per-room layer list behind it.
#include "runner/graphics/Graphics_Layers.h"

#include <map>

#include "runner/assets/Script_Main.h"
#include "runner/core/Code/Instance.h"

namespace {

std::map<CRoom*, LayerList*>& Lists() {
    static std::map<CRoom*, LayerList*> lists;
    return lists;
}

int32_t s_NextElementId = 0;

LayerList* OwnLayers(CRoom* room) { return GR_LayerList_Of(room, false); }

CLayerElement* OwnElementById(CRoom* room, int32_t id) {
    LayerList* list = GR_LayerList_Of(room, false);
    if (!list) return nullptr;
    for (CLayer* l = list->first; l; l = l->next)
        for (CLayerElement* e = l->first; e; e = e->next)
            if (e->id == id) return e;
    return nullptr;
}

void FreeList(LayerList* list) {
    for (CLayer* l = list->first; l;) {
        CLayer* nextLayer = l->next;
        for (CLayerElement* e = l->first; e;) {
            CLayerElement* nextElement = e->next;
            delete e;
            e = nextElement;
        }
        delete l;
        l = nextLayer;
    }
    delete list;
}

void PerformScript(int32_t script, CInstance* self) {
    RValue result = RValue_Undefined();
    Script_Perform(script, self, self, 0, &result, nullptr);
    RValue_Clear(&result);
}

} // namespace

GRLayerServices g_GR_Layers = {OwnLayers, OwnElementById, nullptr, PerformScript};
GRParticleServices g_GR_Particles = {nullptr, nullptr, nullptr};
bool g_LayerForceDepth = false;
int32_t g_LayerForcedDepth = 0;
uint32_t g_TileGlobalMask = 0x7FFFFFFFu;
CInstance* g_LayerScriptInstance = nullptr;

LayerList* GR_LayerList_Of(CRoom* room, bool create) {
    if (!room) return nullptr;
    auto it = Lists().find(room);
    if (it != Lists().end()) return it->second;
    if (!create) return nullptr;
    LayerList* list = new LayerList;
    Lists()[room] = list;
    return list;
}

void GR_LayerList_Insert(CRoom* room, CLayer* layer) {
    LayerList* list = GR_LayerList_Of(room, true);
    if (!list || !layer) return;
    CLayer* before = list->first;
    while (before && before->depth <= layer->depth) before = before->next;
    layer->next = before;
    layer->previous = before ? before->previous : list->last;
    if (layer->previous) layer->previous->next = layer;
    else list->first = layer;
    if (before) before->previous = layer;
    else list->last = layer;
    ++list->count;
}

int32_t GR_LayerList_AddElement(CLayer* layer, CLayerElement* element, bool atEnd) {
    if (!layer || !element) return -1;
    element->layer = layer;
    element->id = s_NextElementId++;
    if (atEnd) {
        element->previous = layer->last;
        element->next = nullptr;
        if (layer->last) layer->last->next = element;
        else layer->first = element;
        layer->last = element;
    } else {
        element->next = layer->first;
        element->previous = nullptr;
        if (layer->first) layer->first->previous = element;
        else layer->last = element;
        layer->first = element;
    }
    return element->id;
}

void GR_Layer_SetScripts(CLayer* layer, int32_t beginScript, int32_t endScript) {
    if (!layer) return;
    layer->beginScript = beginScript;
    layer->endScript = endScript;
    if ((beginScript != -1 || endScript != -1) && !g_LayerScriptInstance)
        g_LayerScriptInstance = new CInstance(0.0f, 0.0f, 0, -1, false);
}

void GR_LayerList_Free(CRoom* room) {
    auto it = Lists().find(room);
    if (it == Lists().end()) return;
    FreeList(it->second);
    Lists().erase(it);
}

void GR_LayerList_FreeAll() {
    for (auto& entry : Lists()) FreeList(entry.second);
    Lists().clear();
}

void GR_Layers_Reset() {
    g_LayerForceDepth = false;
    g_LayerForcedDepth = 0;
    g_TileGlobalMask = 0x7FFFFFFFu;
    delete g_LayerScriptInstance;
    g_LayerScriptInstance = nullptr;
}
