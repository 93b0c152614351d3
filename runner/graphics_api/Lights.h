// The light table of the legacy 3D layer (as the built-in shaders read it) and the device lights.
#pragma once

#include <cstdint>

struct GRLightTable {
    float enabled[8];
    int32_t kind[8];         // 0 directional, 1 point
    float posRange[8][4];    // point lights: x, y, z, range
    float direction[8][4];   // directional lights: the unit direction negated, then 1
    float colour[8][4];      // r, g, b / 255 and 1
    uint32_t ambient;        // script colour, 0xFFFFFFFF until defined
    uint8_t lighting;        // the lighting flag
};
extern GRLightTable g_Lights;

// Back to the start state (all lights off and zero, ambient 0xFFFFFFFF, lighting off).
void GR_Light_Reset();
void GR_Light_DefineAmbient(int32_t colour);
// Indices are masked with 7 (callers check the range first).
void GR_Light_DefineDirection(int index, float dx, float dy, float dz, int32_t colour);
void GR_Light_DefinePoint(int index, float x, float y, float z, float range, int32_t colour);
void GR_Light_Enable(int index, bool on);
// The lighting flag and the cache's lighting state.
void GR_Light_SetLighting(bool on);
// enabled, kind, the four position or direction floats, and the colour rebuilt as an ABGR word.
void GR_Light_Get(int index, double out[7]);
