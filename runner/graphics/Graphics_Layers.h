// The room draw's seam to the layers: the room's layer list, element look-up, particle systems and layer scripts.
#pragma once

#include <cstdint>

#include "runner/assets/Room_Layers.h"

// The seam to the room's layer system: its layer list (null: no layers) and the element look-up by id.
struct GRLayerServices {
    LayerList* (*roomLayers)(CRoom* room);
    CLayerElement* (*elementById)(CRoom* room, int32_t id);
    // Draws one particle system when it exists and is marked for drawing; null: none exist.
    void (*drawParticleSystem)(int32_t id);
    // Runs a script with no arguments, self and other as given, and releases its result.
    void (*performScript)(int32_t script, CInstance* self);
};
extern GRLayerServices g_GR_Layers;

// The seam to the particle systems drawn automatically; null entries: none exist.
struct GRParticleServices {
    float (*maxDepth)();              // largest depth, -1e9 when none
    float (*nextDepthBelow)(float);   // largest depth below the given one, -1e9 when none
    void (*drawAtDepth)(float);       // every such system within 0.01 of the depth
};
extern GRParticleServices g_GR_Particles;

