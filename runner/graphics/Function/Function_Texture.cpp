// Texture built-ins: handles and UVs of sprite, background and font frames, sampling settings and the global scale.
#include <cmath>

#include "runner/assets/Background_Main.h"
#include "runner/assets/Font_Main.h"
#include "runner/assets/Sprite_Main.h"
#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Instance.h"
#include "runner/graphics/Font_Class.h"
#include "runner/graphics/Function/Graphics_Builtins.h"
#include "runner/graphics/Graphics_Surface.h"
#include "runner/graphics/Graphics_Texture.h"
#include "runner/graphics/Graphics_TextureHandles.h"
#include "runner/graphics_api/RenderStateManager.h"
#include "runner/graphics_api/TexturesM.h"
#include "runner/core/Support/Support_Convert.h"

using namespace grb;

namespace {

// An existing font's handle (-1 when no glyph image was made for it, as for a sprite font).
bool FontTexture(int32_t font, intptr_t* handle) {
    // False means that the font doesn't exist, which the callers report. A font without a glyph
    // image is a success with handle -1, so the two cases must stay apart.
    if (!Font_Exists(font)) return false;
    const auto* f = static_cast<const CFontZB*>(Font_Data(font));
    *handle = f ? f->GetTexture() : -1;
    return true;
}

// Sub-image rule and sprite checks shared by sprite_get_texture and sprite_get_uvs.
CSprite* TextureSprite(CInstance* self, RValue* args, int32_t argc, int32_t* frame) {
    // The frame is settled before the sprite is checked, and a null return means the error has
    // already been reported.
    int32_t index = I(args, argc, 0);
    *frame = I(args, argc, 1);
    // A negative frame asks for the calling instance's current image, rounded down: an imageIndex
    // of 2.7 gives frame 2. Without a valid instance it is frame 0.
    if (*frame < 0) *frame = Instance_Is(self) ? Real_ToInt32Clamped(std::floor(self->imageIndex)) : 0;
    if (!Sprite_Exists(index)) {
        GR_ReportError("Trying to get texture from non-existing sprite.");
        return nullptr;
    }
    return Sprite_Data(index);
}

// Sprite kinds 1 and 2 have no handle to give, so they report an error and return -1. A missing
// sprite leaves the result unset here.
GR_BUILTIN(F_SpriteGetTexture) {
    GR_UNUSED;
    int32_t frame;
    CSprite* s = TextureSprite(self, args, argc, &frame);
    if (!s) return;
    if (s->kind == 1) {
        GR_ReportError("sprite_get_texture: not supported for vector sprites");
        return SetPtr(result, -1);
    }
    if (s->kind == 2) {
        GR_ReportError("sprite_get_texture: not supported for skeleton based sprites");
        return SetPtr(result, -1);
    }
    SetPtr(result, GR_SpriteFrameHandle(s, frame));
}

GR_BUILTIN(F_BackgroundGetTexture) {
    GR_UNUSED;
    int32_t index = I(args, argc, 0);
    if (!Background_Exists(index)) return GR_ReportError("Trying to get texture from non-existing background.");
    SetPtr(result, GR_BackgroundHandle(Background_Data(index)));
}

GR_BUILTIN(F_FontGetTexture) {
    GR_UNUSED;
    // The lookup goes through the g_GR_FontTexture pointer, so font_get_texture and font_get_uvs
    // both follow whatever function is installed there.
    intptr_t h = -1;
    if (!g_GR_FontTexture(I(args, argc, 0), &h)) return GR_ReportError("trying to get texture from non-existing font");
    SetPtr(result, h);
}

// Turns a handle into a script array with the first n values, so n must not exceed the 8 that the
// buffer holds.
void SetUVs(RValue& result, intptr_t handle, int n) {
    double uv[8];
    GR_HandleUVs(handle, uv);
    CreateArrayOfReals(result, n, uv);
}

GR_BUILTIN(F_SpriteGetUVs) {
    GR_UNUSED;
    int32_t frame;
    CSprite* s = TextureSprite(self, args, argc, &frame);
    if (!s) return;
    // Any kind other than 0 stops here, and unlike sprite_get_texture no -1 is stored.
    if (s->kind != 0) return GR_ReportError("sprite_get_uvs: not supported for vector sprites");
    SetUVs(result, GR_SpriteFrameHandle(s, frame), 8);
}

GR_BUILTIN(F_BackgroundGetUVs) {
    GR_UNUSED;
    int32_t index = I(args, argc, 0);
    if (!Background_Exists(index)) return GR_ReportError("Trying to get texture from non-existing background.");
    SetUVs(result, GR_BackgroundHandle(Background_Data(index)), 8);
}

// Returns only the first four values, where the sprite, background and texture forms return all
// eight.
GR_BUILTIN(F_FontGetUVs) {
    GR_UNUSED;
    intptr_t h = -1;
    if (!g_GR_FontTexture(I(args, argc, 0), &h)) return GR_ReportError("trying to get texture from non-existing font");
    SetUVs(result, h, 4);
}

// Takes a handle straight from the script, such as one returned by sprite_get_texture.
GR_BUILTIN(F_TextureGetUVs) { GR_UNUSED; SetUVs(result, Arg_GetPtr(args, argc, 0), 8); }

GR_BUILTIN(F_TextureExists) {
    GR_UNUSED;
    intptr_t h = Arg_GetPtr(args, argc, 0);
    // The handle test has to come first: only a handle that is a plain texture id may be narrowed
    // to 32 bits and looked up.
    SetReal(result, GR_Handle_IsTextureId(h) && GR_Texture_Exists(int32_t(h)) ? 1.0 : 0.0);
}

// The flag picks the axis: true asks for the width, false for the height.
GR_BUILTIN(F_TextureGetWidth) { GR_UNUSED; SetReal(result, GR_HandleUVSize(Arg_GetPtr(args, argc, 0), true)); }
GR_BUILTIN(F_TextureGetHeight) { GR_UNUSED; SetReal(result, GR_HandleUVSize(Arg_GetPtr(args, argc, 0), false)); }

GR_BUILTIN(F_TextureSetInterpolation) { GR_UNUSED; GR_Texture_SetInterpolation(B(args, argc, 0)); }
// The extended form reads an extra integer first, so the on or off flag moves to argument 1.
GR_BUILTIN(F_TextureSetInterpolationExt) {
    GR_UNUSED;
    GR_Texture_SetInterpolationExt(I(args, argc, 0), B(args, argc, 1));
}
GR_BUILTIN(F_TextureSetRepeat) { GR_UNUSED; GR_Texture_SetRepeat(B(args, argc, 0)); }
GR_BUILTIN(F_TextureSetRepeatExt) { GR_UNUSED; GR_Texture_SetRepeatExt(I(args, argc, 0), B(args, argc, 1)); }
GR_BUILTIN(F_TextureSetBlending) { GR_UNUSED; GR_D3D_SetTextureBlending(B(args, argc, 0)); }

GR_BUILTIN(F_TexturePreload) {
    GR_UNUSED;
    // Scripts hold handles while the texture functions work on ids, so the handle is converted
    // first. The priority built-in below does the same.
    GR_Texture_Preload(GR_HandleTextureId(Arg_GetPtr(args, argc, 0)));
}
GR_BUILTIN(F_TextureSetPriority) {
    GR_UNUSED;
    GR_Texture_SetPriority(GR_HandleTextureId(Arg_GetPtr(args, argc, 0)), I(args, argc, 1));
}

GR_BUILTIN(F_TextureGlobalScale) {
    GR_UNUSED;
    int32_t scale = I(args, argc, 0);
    // A power of 2 has a single bit set: 8 & 7 is 0 and passes, 6 & 5 is 4 and fails. The sign
    // test is needed as well, because 0 & -1 is also 0.
    if (scale <= 0 || (scale & (scale - 1)) != 0)
        ShowRuntimeError("%s", "texture global scale needs to be a positive power of 2 integer (i.e. 1, 2, 4, 8....)");
    // Stored anyway; the decoder halves while the remaining scale is above 1, so 0 or less never divides.
    GR_Texture_SetGlobalScale(scale);
}

struct Entry {
    const char* name;
    TRoutine fn;
    int32_t argc;
};

// The count must cover every argument the handler reads, including those read in helpers:
// TextureSprite reads two, so both sprite rows declare 2.
const Entry kTable[] = {
    {"sprite_get_texture", F_SpriteGetTexture, 2},
    {"background_get_texture", F_BackgroundGetTexture, 1},
    {"font_get_texture", F_FontGetTexture, 1},
    {"sprite_get_uvs", F_SpriteGetUVs, 2},
    {"background_get_uvs", F_BackgroundGetUVs, 1},
    {"font_get_uvs", F_FontGetUVs, 1},
    {"texture_get_uvs", F_TextureGetUVs, 1},
    {"texture_exists", F_TextureExists, 1},
    {"texture_get_width", F_TextureGetWidth, 1},
    {"texture_get_height", F_TextureGetHeight, 1},
    {"texture_set_interpolation", F_TextureSetInterpolation, 1},
    {"texture_set_interpolation_ext", F_TextureSetInterpolationExt, 2},
    {"texture_set_repeat", F_TextureSetRepeat, 1},
    {"texture_set_repeat_ext", F_TextureSetRepeatExt, 2},
    {"texture_set_blending", F_TextureSetBlending, 1},
    {"texture_preload", F_TexturePreload, 1},
    {"texture_set_priority", F_TextureSetPriority, 2},
    {"texture_global_scale", F_TextureGlobalScale, 1},
};

} // namespace

// Starts out with the lookup above. The pointer is visible to other code although FontTexture
// itself is not, so a replacement must keep the same meaning of false and -1.
GRFontTextureFn g_GR_FontTexture = FontTexture;

// Registers each row of the table, so adding a row is enough to add a built-in.
void Function_Texture_Init() {
    for (const Entry& e : kTable) Function_Add(e.name, e.fn, e.argc, 1);
}
