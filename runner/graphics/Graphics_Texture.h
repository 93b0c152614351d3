// The texture table, texture-page items and the drawers that turn one texture or item into quads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "runner/assets/Runner_Form.h"

struct DeviceTexture;
class CBitmap32;

struct TexturePage {
    DeviceTexture* texture = nullptr;
    uint16_t width = 0, height = 0;
    float texelW = 1.0f, texelH = 1.0f;
    uint8_t loaded = 0;
    uint32_t flags = 0;       // kTextureFlagWord: `word` came from the game data's texture record
    uint32_t word = 0;
};
constexpr uint32_t kTextureFlagWord = 16;

// The table (index = texture id); freed entries keep their slot.
extern std::vector<TexturePage*> g_TexturePages;
// Corner-id marking (shader_enable_corner_id).
extern bool g_CornerIdMode;
// Render targets carry a depth buffer (surface_depth_disable clears it).
extern bool g_SurfaceDepthBuffer;

int32_t GR_Texture_AllocSlot();
int32_t GR_Texture_CreateEmpty(int width, int height, bool renderTarget, bool second, int formatKind);
int32_t GR_Texture_AddDeviceTexture(DeviceTexture* texture, int width, int height);
int32_t GR_Texture_Create(int width, int height, const uint8_t* data, size_t size);
int32_t GR_Texture_LoadFromData(const uint8_t* data, size_t size, uint32_t flags);
int32_t GR_Texture_CreateFromBitmap(const CBitmap32* bitmap);
int32_t GR_Texture_CreateFromAlphaMap(int width, int height, const uint8_t* alpha);
void GR_Texture_ClearTable();
bool GR_Texture_Exists(int32_t id);
void GR_Texture_Free(int32_t id);
float GR_Texture_GetUVWidth(int32_t id);
float GR_Texture_GetUVHeight(int32_t id);
void GR_Texture_Preload(int32_t id);
void GR_Texture_SetPriority(int32_t id, int priority);
DeviceTexture* GR_Texture_GetDeviceTexture(int32_t id);
TexturePage* GR_Texture_Page(int32_t id);
void GR_Texture_Flush(bool force);
void GR_Texture_FreeAll();
// A texture page made from its encoded image (the loader's texture maker).
int32_t GR_Texture_CreateFromPage(const uint8_t* png, uint64_t size, uint32_t flags);
// Keeps a version-2 texture record's second word in the entry and sets kTextureFlagWord.
void GR_Texture_KeepWord(int32_t id, uint32_t word);

// Embedded images ("EMBI", read by the loader): first match in chunk order, null when none.
TPageEntry* GR_EmbeddedImage_Find(const char* name, bool ignoreCase);

uint32_t GR_Colour_ToARGB(int32_t colour, float alpha);

// Script texture handles: values up to the table's count and -1 are texture ids; anything else
// must be a known texture-page item (looked up, never dereferenced blindly), else null.
bool GR_Handle_IsTextureId(intptr_t handle);
TPageEntry* GR_Handle_ToEntry(intptr_t handle);

// Drawers (angles in radians, counter-clockwise on screen; colours 0xBBGGRR).
bool GR_Texture_Draw(int32_t id, float x, float y);
bool GR_Texture_DrawTPE(TPageEntry* e, float x, float y);
bool GR_Texture_DrawPosTPE(TPageEntry* e, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                           float y4, int32_t colour, float alpha);
bool GR_Texture_DrawExt(int32_t id, float xo, float yo, float x, float y, float xs, float ys, float angle,
                        int32_t colour, float alpha);
bool GR_Texture_DrawExtTPE(TPageEntry* e, float xo, float yo, float x, float y, float xs, float ys, float angle,
                           int32_t colour, float alpha);
bool GR_Texture_DrawPart(int32_t id, float left, float top, float w, float h, float x, float y, float xs, float ys,
                         float angle, int32_t colour, float alpha);
bool GR_Texture_DrawPartTPE(TPageEntry* e, float left, float top, float w, float h, float x, float y, float xs,
                            float ys, float angle, int32_t colour, float alpha);
bool GR_Texture_DrawGeneral(int32_t id, float left, float top, float w, float h, float x, float y, float xs,
                            float ys, float angle, int32_t c1, int32_t c2, int32_t c3, int32_t c4, float alpha);
bool GR_Texture_DrawGeneralTPE(TPageEntry* e, float left, float top, float w, float h, float x, float y, float xs,
                               float ys, float angle, int32_t c1, int32_t c2, int32_t c3, int32_t c4, float alpha);
void GR_Texture_DrawQuad(DeviceTexture* tex, const float pts[8], float u0, float v0, float u1, float v1,
                         const uint32_t colours[4]);
bool GR_Texture_DrawTiled(int32_t id, float xo, float yo, float x, float y, float xs, float ys, bool htiled,
                          bool vtiled, float vl, float vt, float vw, float vh, int32_t colour, float alpha);
bool GR_Texture_DrawTiledTPE(TPageEntry* e, float xo, float yo, float x, float y, float xs, float ys, bool htiled,
                             bool vtiled, int32_t, int32_t, int32_t, int32_t, int32_t colour, float alpha);
