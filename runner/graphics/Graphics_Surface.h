// Surfaces: the surface table, the render-target stack and the surface drawers.
#pragma once

#include <cstdint>

struct TBitmap;

struct SurfaceRecord {
    int32_t id;
    int32_t textureId;
    int32_t width;
    int32_t height;
};

constexpr int32_t kNoApplicationSurface = int32_t(0xFEEEDEAD);
// The application surface (its id and current size are kept by the frame drawing).
extern int32_t g_ApplicationSurfaceId;
extern int32_t g_ApplicationSurfaceWidth;
extern int32_t g_ApplicationSurfaceHeight;
// Sprite culling switched off (saved and restored with each target push).
extern bool g_SpriteCullingOff;
// Set while the GUI pass draws; the last pop then restores the GUI projection.
extern bool g_GUIPassRunning;

int32_t GR_Surface_Create(int width, int height, int32_t id);
int32_t GR_Surface_CreateFormat(int width, int height, int32_t id, int formatKind);
bool GR_Surface_Exists(int32_t id);
SurfaceRecord* GR_Surface_Get(int32_t id);
int32_t GR_Surface_GetWidth(int32_t id);
int32_t GR_Surface_GetHeight(int32_t id);
int32_t GR_Surface_GetTexture(int32_t id);
void GR_Surface_Free(int32_t id, bool force);
SurfaceRecord* GR_Surface_ReleaseTexture(int32_t id);
bool GR_Surface_Resize(int32_t id, int width, int height);
bool GR_Surface_SetTarget(int slot, int32_t id);
bool GR_Surface_ResetTarget();
void GR_Surface_FreeAll();
// Empties the table without releasing textures (the texture table's shutdown releases them).
void GR_Surface_ForgetAll();
TBitmap* GR_Surface_GetPixels(int32_t id, int x, int y, int width, int height);
// Depth of the target stack in words (14 per pushed frame) and the current target of a slot.
int32_t GR_Surface_StackDepth();
int32_t GR_Surface_CurrentTarget(int slot);
// After an unbalanced frame: pops every frame so that the next frame starts with an empty stack.
void GR_Surface_UnwindStack();

void GR_Surface_Draw(int32_t id, float x, float y);
void GR_Surface_DrawExt(int32_t id, float x, float y, float xs, float ys, float angle, int32_t colour, float alpha);
void GR_Surface_DrawStretched(int32_t id, float x, float y, float w, float h, int32_t colour, float alpha);
bool GR_Surface_DrawPart(int32_t id, float left, float top, float w, float h, float x, float y, float xs, float ys,
                         int32_t colour, float alpha);
void GR_Surface_DrawGeneral(int32_t id, float left, float top, float w, float h, float x, float y, float xs,
                            float ys, float angle, int32_t c1, int32_t c2, int32_t c3, int32_t c4, float alpha);
void GR_Surface_DrawTiled(int32_t id, float x, float y, float xs, float ys, bool htiled, bool vtiled, float vl,
                          float vt, float vw, float vh, int32_t colour, float alpha);

// Non-fatal error report (the core's error trace with flag 0).
void GR_ReportError(const char* text);
