// The layer seam of the room draw: the room's own layer list and element look-up, and layer scripts.
#include "runner/graphics/Graphics_Layers.h"

#include "runner/assets/Room_Data.h"
#include "runner/assets/Script_Main.h"
#include "runner/core/Code/Instance.h"

namespace {

LayerList* OwnLayers(CRoom* room) { return room ? &room->layerSet.list : nullptr; }

CLayerElement* OwnElementById(CRoom* room, int32_t id) { return CLayerManager::GetElementById(room, id); }

void PerformScript(int32_t script, CInstance* self) {
    RValue result = RValue_Undefined();
    Script_Perform(script, self, self, 0, &result, nullptr);
    RValue_Clear(&result);
}

} // namespace

GRLayerServices g_GR_Layers = {OwnLayers, OwnElementById, nullptr, PerformScript};
GRParticleServices g_GR_Particles = {nullptr, nullptr, nullptr};
