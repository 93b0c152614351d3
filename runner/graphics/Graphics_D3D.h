// The legacy 3D primitive assembler (36-byte vertices) and the shape tessellators built on it.
#pragma once

#include <cstdint>

struct D3DVertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour;  // ARGB
    float u, v;
};
static_assert(sizeof(D3DVertex) == 36, "the batcher's 36-byte layout");

constexpr int kD3DStoreSize = 1000;

// While set, every primitive end hands its vertices here instead of to the batcher (model builds).
using GRD3DRecorderFn = void (*)(int kind, int count, const D3DVertex* vertices, void* user);
void GR_3D_SetRecorder(GRD3DRecorderFn fn, void* user);

// Texture: a texture id, -1 for none, else a texture-page item handle (unknown handles: none).
void GR_3D_PrimBegin(int32_t kind, intptr_t texture);
// One vertex: without a colour it takes the drawing colour with bit 0 cleared; with one, the
// colour with bit 0 set and the alpha byte.
void GR_3D_Vertex(float x, float y, float z, float nx, float ny, float nz, float u, float v);
void GR_3D_VertexColour(float x, float y, float z, float nx, float ny, float nz, float u, float v, int32_t colour,
                        float alpha);
void GR_3D_PrimEnd();
// Inspection: vertices gathered, the kind, and a gathered vertex.
int GR_3D_Count();
const D3DVertex& GR_3D_StoredVertex(int i);

void GR_3D_DrawBlock(float x1, float y1, float z1, float x2, float y2, float z2, intptr_t texture, float hrepeat,
                     float vrepeat);
void GR_3D_DrawCylinder(float x1, float y1, float z1, float x2, float y2, float z2, intptr_t texture,
                        float hrepeat, float vrepeat, bool closed, int32_t steps);
void GR_3D_DrawCone(float x1, float y1, float z1, float x2, float y2, float z2, intptr_t texture, float hrepeat,
                    float vrepeat, bool closed, int32_t steps);
void GR_3D_DrawEllipsoid(float x1, float y1, float z1, float x2, float y2, float z2, intptr_t texture,
                         float hrepeat, float vrepeat, int32_t steps);
void GR_3D_DrawWall(float x1, float y1, float z1, float x2, float y2, float z2, intptr_t texture, float hrepeat,
                    float vrepeat);
void GR_3D_DrawFloor(float x1, float y1, float z1, float x2, float y2, float z2, intptr_t texture, float hrepeat,
                     float vrepeat);
