// Script texture handles: lookup of texture ids and texture-page items, their UVs and sizes.
#include "runner/graphics/Graphics_TextureHandles.h"

#include "runner/assets/Background_Main.h"
#include "runner/assets/Sprite_Class.h"
#include "runner/graphics/Graphics_Texture.h"
#include "runner/graphics_api/TexturesM.h"

// Maps sprite frames and backgrounds to script handles, and handles back to texture ids, UVs and
// sizes. A handle is the address of a texture-page item when there is one, otherwise a texture id,
// with -1 for none. The functions that take a handle tell the two apart through
// GR_Handle_IsTextureId and GR_Handle_ToEntry.
intptr_t GR_SpriteFrameHandle(const CSprite* s, int32_t frame) {
    if (!s || s->frameCount <= 0) return -1;
    if (TPageEntry* e = s->GetTexture(frame)) return reinterpret_cast<intptr_t>(e);
    // Frames wrap both ways: with 4 frames, 5 gives 1 and -1 gives 3.
    int32_t f = frame % s->frameCount;
    if (f < 0) f += s->frameCount;
    return size_t(f) < s->textures.size() ? s->textures[size_t(f)] : -1;
}

intptr_t GR_BackgroundHandle(const CBackground* b) {
    if (!b) return -1;
    return b->entry ? reinterpret_cast<intptr_t>(b->entry) : b->textureId;
}

int32_t GR_HandleTextureId(intptr_t handle) {
    if (GR_Handle_IsTextureId(handle)) return int32_t(handle);
    TPageEntry* e = GR_Handle_ToEntry(handle);
    return e ? e->tp : -1;
}

void GR_HandleUVs(intptr_t handle, double out[8]) {
    static const double kPlain[8] = {0, 0, 1, 1, 0, 0, 1, 1};
    // Filled first, so the early returns below leave the plain set.
    for (int i = 0; i < 8; ++i) out[i] = kPlain[i];
    TPageEntry* e = GR_Handle_ToEntry(handle);
    if (!e) return;
    DeviceTexture* dt = GR_Texture_GetDeviceTexture(e->tp);
    if (!dt || dt->width <= 0 || dt->height <= 0) return;
    float tw = 1.0f / float(dt->width), th = 1.0f / float(dt->height);
    out[0] = float(e->x) * tw;
    out[1] = float(e->y) * th;
    out[2] = float(e->x + e->cropWidth) * tw;
    out[3] = float(e->y + e->cropHeight) * th;
    out[4] = e->xOffset;
    out[5] = e->yOffset;
    // A zero original size gives 0 instead of a division by zero.
    out[6] = e->oWidth ? double(e->w) / double(e->oWidth) : 0.0;
    out[7] = e->oHeight ? double(e->h) / double(e->oHeight) : 0.0;
}

double GR_HandleUVSize(intptr_t handle, bool width) {
    // An item's address goes on as id -1, never cut down to 32 bits.
    int32_t id = GR_Handle_IsTextureId(handle) ? int32_t(handle) : -1;
    return width ? GR_Texture_GetUVWidth(id) : GR_Texture_GetUVHeight(id);
}
