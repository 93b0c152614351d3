// Sprite and background drawing built-ins, draw_self, the vector-shape built-ins and their typed entries.
#include <cmath>

#include "runner/assets/Background_Main.h"
#include "runner/assets/Runner_Form.h"
#include "runner/assets/Sprite_Main.h"
#include "runner/core/Code/Instance.h"
#include "runner/graphics/Function/Graphics_Builtins.h"
#include "runner/graphics/Graphics_Draw.h"
#include "runner/graphics/Graphics_Sprite.h"
#include "runner/graphics/Graphics_Surface.h"
#include "runner/graphics/Vector/Vector_Sprite.h"
#include "runner/assets/Room_Data.h"
#include "runner/core/Support/Support_Convert.h"
#include "runner/graphics_api/ColourConvert.h"

using namespace grb;

namespace {

// Script functions that draw sprites, backgrounds and vector shapes, plus typed versions for C++
// callers. Sprite calls mostly pass through SpriteAndFrame, which settles the frame and finds the
// sprite, then hand over to the matching Sprite_ drawer. Background calls branch on V2: the index
// names a sprite drawn at frame 0, or a real background. Plain forms fill in what the script
// leaves out with kWhite, the current draw alpha and a scale of 1, while ext forms read these from
// the arguments.
constexpr int32_t kWhite = 0xFFFFFF;

// Reports only; the caller still has to stop by itself.
void NoSprite() { GR_ReportError("Trying to draw non-existing sprite."); }
void NoBackground() { GR_ReportError("Trying to draw non-existing background."); }

float RoomW() {
    CRoom* r = g_GR_CurrentRoom();
    // Used as the extent of tiled drawing. With no current room it is 0, so the tiled area is
    // empty.
    return r ? float(r->width) : 0.0f;
}
float RoomH() {
    CRoom* r = g_GR_CurrentRoom();
    return r ? float(r->height) : 0.0f;
}

// The sub-image (negative: the instance's image_index rounded down), then the sprite; null when missing.
CSprite* SpriteAndFrame(CInstance* self, RValue* args, int32_t argc, int32_t* frame) {
    *frame = I(args, argc, 1);
    // With image_index 2.7 a sub-image of -1 becomes frame 2. When self is not a real instance the
    // frame falls back to 0. There is no wrap against the sprite's frame count here.
    if (*frame < 0) *frame = Instance_Is(self) ? Real_ToInt32Clamped(std::floor(self->imageIndex)) : 0;
    CSprite* s = Sprite_Data(I(args, argc, 0));
    // The frame has been written by now, so it is set even when null is returned.
    if (!s) NoSprite();
    return s;
}

// Kind check of the part, general and pos forms.
bool BitmapOnly(CSprite* s, const char* name) {
    // Kinds 1 and 2 are turned away with a message; other kinds pass. The sprite is dereferenced
    // at once, so callers must rule out null first.
    if (s->kind == 1) {
        // The temporary string lives until the end of the full statement, so the pointer from
        // c_str stays valid during the call.
        GR_ReportError((std::string(name) + ": not supported for vector sprites").c_str());
        return false;
    }
    if (s->kind == 2) {
        GR_ReportError((std::string(name) + ": not supported for skeleton based sprites").c_str());
        return false;
    }
    return true;
}

GR_BUILTIN(F_DrawSpriteB) {
    GR_UNUSED;
    int32_t f;
    // The drawing happens only if a sprite was found; otherwise SpriteAndFrame has already
    // reported it.
    if (CSprite* s = SpriteAndFrame(self, args, argc, &f)) Sprite_DrawSimple(s, f, F(args, argc, 2), F(args, argc, 3));
}

GR_BUILTIN(F_DrawSpriteExtB) {
    GR_UNUSED;
    int32_t f;
    if (CSprite* s = SpriteAndFrame(self, args, argc, &f))
        Sprite_Draw(s, f, F(args, argc, 2), F(args, argc, 3), F(args, argc, 4), F(args, argc, 5), F(args, argc, 6),
                    I(args, argc, 7), F(args, argc, 8));
}

GR_BUILTIN(F_DrawSpritePos) {
    GR_UNUSED;
    int32_t index = I(args, argc, 0);
    // Does not use SpriteAndFrame, so a negative sub-image is passed on as it is and not replaced
    // by the instance's image_index.
    if (!Sprite_Exists(index)) return NoSprite();
    CSprite* s = Sprite_Data(index);
    if (!BitmapOnly(s, "draw_sprite_pos")) return;
    // Arguments 2 to 9 are four corner positions as x, y pairs. The script has no colour argument,
    // so -1 is passed in its place; alpha is argument 10.
    Sprite_DrawPos(s, I(args, argc, 1), F(args, argc, 2), F(args, argc, 3), F(args, argc, 4), F(args, argc, 5),
                   F(args, argc, 6), F(args, argc, 7), F(args, argc, 8), F(args, argc, 9), -1, F(args, argc, 10));
}

GR_BUILTIN(F_DrawSpriteStretched) {
    GR_UNUSED;
    int32_t f;
    if (CSprite* s = SpriteAndFrame(self, args, argc, &f))
        Sprite_DrawStretched(s, f, F(args, argc, 2), F(args, argc, 3), F(args, argc, 4), F(args, argc, 5), kWhite,
                             GR_Draw_GetAlpha());
}

GR_BUILTIN(F_DrawSpriteStretchedExt) {
    GR_UNUSED;
    int32_t f;
    if (CSprite* s = SpriteAndFrame(self, args, argc, &f))
        Sprite_DrawStretched(s, f, F(args, argc, 2), F(args, argc, 3), F(args, argc, 4), F(args, argc, 5),
                             I(args, argc, 6), F(args, argc, 7));
}

GR_BUILTIN(F_DrawSpritePart) {
    GR_UNUSED;
    int32_t f;
    CSprite* s = SpriteAndFrame(self, args, argc, &f);
    // The null test has to come first, because BitmapOnly reads the sprite's kind.
    if (!s || !BitmapOnly(s, "draw_sprite_part")) return;
    // Arguments 2 to 5 select the area within the sprite and 6 and 7 place it. The two 1s are the
    // scales, which the ext form takes from arguments 8 and 9.
    Sprite_DrawPart(s, f, F(args, argc, 2), F(args, argc, 3), F(args, argc, 4), F(args, argc, 5), F(args, argc, 6),
                    F(args, argc, 7), 1, 1, kWhite, GR_Draw_GetAlpha());
}

GR_BUILTIN(F_DrawSpritePartExt) {
    GR_UNUSED;
    int32_t f;
    CSprite* s = SpriteAndFrame(self, args, argc, &f);
    if (!s || !BitmapOnly(s, "draw_sprite_part_ext")) return;
    Sprite_DrawPart(s, f, F(args, argc, 2), F(args, argc, 3), F(args, argc, 4), F(args, argc, 5), F(args, argc, 6),
                    F(args, argc, 7), F(args, argc, 8), F(args, argc, 9), I(args, argc, 10), F(args, argc, 11));
}

GR_BUILTIN(F_DrawSpriteGeneral) {
    GR_UNUSED;
    int32_t f;
    CSprite* s = SpriteAndFrame(self, args, argc, &f);
    if (!s || !BitmapOnly(s, "draw_sprite_general")) return;
    // After area, position, scales and rotation come four colours at 11 to 14 and alpha at 15.
    // This makes 16 arguments, which is the count given at registration.
    Sprite_DrawGeneral(s, f, F(args, argc, 2), F(args, argc, 3), F(args, argc, 4), F(args, argc, 5), F(args, argc, 6),
                       F(args, argc, 7), F(args, argc, 8), F(args, argc, 9), F(args, argc, 10), I(args, argc, 11),
                       I(args, argc, 12), I(args, argc, 13), I(args, argc, 14), F(args, argc, 15));
}

GR_BUILTIN(F_DrawSpriteTiled) {
    GR_UNUSED;
    int32_t f;
    if (CSprite* s = SpriteAndFrame(self, args, argc, &f))
        Sprite_DrawTiled(s, f, F(args, argc, 2), F(args, argc, 3), 1, 1, true, true, 0, 0, RoomW(), RoomH(), kWhite,
                         GR_Draw_GetAlpha());
}

GR_BUILTIN(F_DrawSpriteTiledExt) {
    GR_UNUSED;
    int32_t f;
    // The same room-sized area as the plain form, but with the scales at 4 and 5, the colour at 6
    // and the alpha at 7 taken from the script.
    if (CSprite* s = SpriteAndFrame(self, args, argc, &f))
        Sprite_DrawTiled(s, f, F(args, argc, 2), F(args, argc, 3), F(args, argc, 4), F(args, argc, 5), true, true, 0,
                         0, RoomW(), RoomH(), I(args, argc, 6), F(args, argc, 7));
}

GR_BUILTIN(F_DrawSelf) {
    GR_UNUSED;
    // self is tested before its sprite index is read; a null instance and an unset or deleted
    // sprite give the same report.
    if (!self || !Sprite_Exists(self->spriteIndex)) return NoSprite();
    // imageBlend is held with red and blue the other way round from the colour handed to
    // Sprite_Draw.
    int32_t colour = int32_t(Colour_SwapRedBlue(self->imageBlend));
    // Publishes the instance for code that runs inside Sprite_Draw, so it must be set before the
    // call.
    g_GR_DrawingInstance = self;
    Sprite_Draw(Sprite_Data(self->spriteIndex), Real_ToInt32Clamped(std::floor(self->imageIndex)), self->x, self->y,
                self->imageXScale, self->imageYScale, self->imageAngle, colour, self->imageAlpha);
    // Cleared right after the draw so that later drawing is not taken to belong to this instance.
    // It goes to null, not back to an earlier value.
    g_GR_DrawingInstance = nullptr;
}

// Backgrounds: a sprite's frame 0 under the version-2 runtime, else the background.
CSprite* BgSprite(int32_t index) {
    // In this mode the number passed to a background function is a sprite index, but a missing one
    // is still reported as a background.
    if (!Sprite_Exists(index)) {
        NoBackground();
        return nullptr;
    }
    return Sprite_Data(index);
}
CBackground* Bg(int32_t index) {
    // Counterpart of BgSprite for a true background index, with the same report and null result.
    if (!Background_Exists(index)) {
        NoBackground();
        return nullptr;
    }
    return Background_Data(index);
}
// Read from the header at each call, so the answer is not fixed before the header is filled in.
bool V2() { return g_Header.version2; }

GR_BUILTIN(F_DrawBackground) {
    GR_UNUSED;
    int32_t i = I(args, argc, 0);
    // Arguments are converted ahead of the branch, so both runtimes read them in the same way.
    float x = F(args, argc, 1), y = F(args, argc, 2);
    if (V2()) {
        // Backgrounds have no sub-image argument, so frame 0 is always used for the sprite.
        if (CSprite* s = BgSprite(i)) Sprite_DrawSimple(s, 0, x, y);
    } else if (CBackground* b = Bg(i)) {
        Background_Draw(b, x, y);
    }
}

GR_BUILTIN(F_DrawBackgroundExt) {
    GR_UNUSED;
    int32_t i = I(args, argc, 0);
    float x = F(args, argc, 1), y = F(args, argc, 2), xs = F(args, argc, 3), ys = F(args, argc, 4),
          rot = F(args, argc, 5);
    // Colour and alpha close the argument list, after the two scales and the rotation.
    int32_t c = I(args, argc, 6);
    float a = F(args, argc, 7);
    if (V2()) {
        if (CSprite* s = BgSprite(i)) Sprite_Draw(s, 0, x, y, xs, ys, rot, c, a);
    } else if (CBackground* b = Bg(i)) {
        Background_DrawExt(b, x, y, xs, ys, rot, c, a);
    }
}

// Shared by the plain and ext forms, which differ only in where colour and alpha come from. A
// missing item is reported by the lookup and nothing is drawn.
void Stretched(int32_t i, float x, float y, float w, float h, int32_t c, float a) {
    if (V2()) {
        if (CSprite* s = BgSprite(i)) Sprite_DrawStretched(s, 0, x, y, w, h, c, a);
    } else if (CBackground* b = Bg(i)) {
        Background_DrawStretched(b, x, y, w, h, c, a);
    }
}

GR_BUILTIN(F_DrawBackgroundStretched) {
    GR_UNUSED;
    Stretched(I(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3), F(args, argc, 4), kWhite,
              GR_Draw_GetAlpha());
}

GR_BUILTIN(F_DrawBackgroundStretchedExt) {
    GR_UNUSED;
    Stretched(I(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3), F(args, argc, 4),
              I(args, argc, 5), F(args, argc, 6));
}

// The first four floats are the source area, then come position and scales. The plain form calls
// this with scales of 1.
void Part(int32_t i, float l, float t, float w, float h, float x, float y, float xs, float ys, int32_t c, float a) {
    if (V2()) {
        if (CSprite* s = BgSprite(i)) Sprite_DrawPart(s, 0, l, t, w, h, x, y, xs, ys, c, a);
    } else if (CBackground* b = Bg(i)) {
        Background_DrawPart(b, l, t, w, h, x, y, xs, ys, c, a);
    }
}

GR_BUILTIN(F_DrawBackgroundPart) {
    GR_UNUSED;
    Part(I(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3), F(args, argc, 4), F(args, argc, 5),
         F(args, argc, 6), 1, 1, kWhite, GR_Draw_GetAlpha());
}

GR_BUILTIN(F_DrawBackgroundPartExt) {
    GR_UNUSED;
    Part(I(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3), F(args, argc, 4), F(args, argc, 5),
         F(args, argc, 6), F(args, argc, 7), F(args, argc, 8), I(args, argc, 9), F(args, argc, 10));
}

GR_BUILTIN(F_DrawBackgroundGeneral) {
    GR_UNUSED;
    int32_t i = I(args, argc, 0);
    float v[9];
    // Arguments 1 to 9 go into v as left, top, width, height, x, y, the two scales and rotation;
    // v[8], the rotation, is argument 9.
    for (int k = 0; k < 9; ++k) v[k] = F(args, argc, 1 + k);
    int32_t c[4];
    // One colour per corner: c[0] is argument 10 and c[3] is argument 13, which leaves alpha at
    // 14.
    for (int k = 0; k < 4; ++k) c[k] = I(args, argc, 10 + k);
    float a = F(args, argc, 14);
    if (V2()) {
        if (CSprite* s = BgSprite(i))
            Sprite_DrawGeneral(s, 0, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], c[0], c[1], c[2], c[3], a);
    } else if (CBackground* b = Bg(i)) {
        Background_DrawGeneral(b, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], c[0], c[1], c[2], c[3], a);
    }
}

// Both branches tile in both directions over the whole room, so a background looks up the same
// area whichever asset type it resolves to.
void Tiled(int32_t i, float x, float y, float xs, float ys, int32_t c, float a) {
    if (V2()) {
        if (CSprite* s = BgSprite(i)) Sprite_DrawTiled(s, 0, x, y, xs, ys, true, true, 0, 0, RoomW(), RoomH(), c, a);
    } else if (CBackground* b = Bg(i)) {
        Background_DrawTiled(b, x, y, xs, ys, true, true, 0, 0, RoomW(), RoomH(), c, a);
    }
}

GR_BUILTIN(F_DrawBackgroundTiled) {
    GR_UNUSED;
    Tiled(I(args, argc, 0), F(args, argc, 1), F(args, argc, 2), 1, 1, kWhite, GR_Draw_GetAlpha());
}

GR_BUILTIN(F_DrawBackgroundTiledExt) {
    GR_UNUSED;
    // Scales come before colour and alpha, matching the parameter order of Tiled.
    Tiled(I(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3), F(args, argc, 4), I(args, argc, 5),
          F(args, argc, 6));
}

// Vector shapes: (sprite, shape id, x, y, angle, xscale, yscale, point x, point y).
GR_BUILTIN(F_CollisionShape) {
    GR_UNUSED;
    int32_t index = I(args, argc, 0);
    if (!Sprite_Exists(index)) {
        NoSprite();
        // Gives the script a definite false along with the error when there is no sprite to test
        // against.
        SetBool(result, false);
        return;
    }
    SetBool(result, Vector_CollisionShape(Sprite_Data(index), I(args, argc, 1), F(args, argc, 2), F(args, argc, 3),
                                          F(args, argc, 4), F(args, argc, 5), F(args, argc, 6), F(args, argc, 7),
                                          F(args, argc, 8)));
}

// (sprite, shape id, depth, clip depth, x, y, xscale, yscale, angle, colour, added colour, alpha); shape ids -1
// and -2 open and close a sequence whose clip masks last between calls.
GR_BUILTIN(F_DrawShape) {
    GR_UNUSED;
    int32_t index = I(args, argc, 0), id = I(args, argc, 1);
    if (!Sprite_Exists(index)) {
        NoSprite();
        // A real shape cannot be drawn without its sprite, so it stops here. The negative ids go
        // on, because leaving out a closing call would keep the sequence's clip masks in force.
        if (id >= 0) return;
    }
    Vector_DrawShape(Sprite_Data(index), id, I(args, argc, 2), I(args, argc, 3), F(args, argc, 4), F(args, argc, 5),
                     F(args, argc, 6), F(args, argc, 7), F(args, argc, 8), I(args, argc, 9), I(args, argc, 10),
                     F(args, argc, 11));
}

GR_BUILTIN(F_DrawShapeString) {
    GR_UNUSED;
    const char* text = Arg_GetString(args, argc, 1);
    static const char kSet[] = " %,./0123456789=?ACDEGILMNOPQRSTUVY";
    for (const char* p = text; p && *p; ++p)
        for (const char* q = kSet; *q && *q != *p; ++q) {
        }
}

} // namespace

// Typed entry for C++ callers, which skips the RValue conversion. Unlike draw_sprite it says
// nothing when the sprite is missing and simply draws nothing.
void F_DrawSprite(CInstance* self, int32_t sprite, int32_t subimg, float x, float y) {
    if (subimg < 0) subimg = Instance_Is(self) ? Real_ToInt32Clamped(self->imageIndex) : 0;
    if (CSprite* s = Sprite_Data(sprite)) Sprite_DrawSimple(s, subimg, x, y);
}

void F_DrawSpriteExt(CInstance* self, int32_t sprite, int32_t subimg, float x, float y, float xs, float ys, float rot,
                     int32_t colour, float alpha) {
    // A negative sub-image asks for the instance's own frame; without a real instance it means
    // frame 0.
    if (subimg < 0) subimg = Instance_Is(self) ? Real_ToInt32Clamped(self->imageIndex) : 0;
    if (CSprite* s = Sprite_Data(sprite)) Sprite_Draw(s, subimg, x, y, xs, ys, rot, colour, alpha);
}

// Registers the names directly instead of from a table. A handler that starts to read a further
// argument needs its count raised here too.
void Function_Sprite_Draw_Init() {
    Function_Add("draw_sprite", F_DrawSpriteB, 4, 1);
    Function_Add("draw_sprite_ext", F_DrawSpriteExtB, 9, 1);
    Function_Add("draw_sprite_pos", F_DrawSpritePos, 11, 1);
    Function_Add("draw_sprite_stretched", F_DrawSpriteStretched, 6, 1);
    Function_Add("draw_sprite_stretched_ext", F_DrawSpriteStretchedExt, 8, 1);
    Function_Add("draw_sprite_part", F_DrawSpritePart, 8, 1);
    Function_Add("draw_sprite_part_ext", F_DrawSpritePartExt, 12, 1);
    Function_Add("draw_sprite_general", F_DrawSpriteGeneral, 16, 1);
    Function_Add("draw_sprite_tiled", F_DrawSpriteTiled, 4, 1);
    Function_Add("draw_sprite_tiled_ext", F_DrawSpriteTiledExt, 8, 1);
    Function_Add("draw_self", F_DrawSelf, 0, 1);
    Function_Add("draw_background", F_DrawBackground, 3, 1);
    Function_Add("draw_background_ext", F_DrawBackgroundExt, 8, 1);
    Function_Add("draw_background_stretched", F_DrawBackgroundStretched, 5, 1);
    Function_Add("draw_background_stretched_ext", F_DrawBackgroundStretchedExt, 7, 1);
    Function_Add("draw_background_part", F_DrawBackgroundPart, 7, 1);
    Function_Add("draw_background_part_ext", F_DrawBackgroundPartExt, 11, 1);
    Function_Add("draw_background_general", F_DrawBackgroundGeneral, 15, 1);
    Function_Add("draw_background_tiled", F_DrawBackgroundTiled, 3, 1);
    Function_Add("draw_background_tiled_ext", F_DrawBackgroundTiledExt, 7, 1);
    Function_Add("collision_shape", F_CollisionShape, 9, 1);
    Function_Add("draw_shape", F_DrawShape, 11, 1);
    Function_Add("draw_shape_string", F_DrawShapeString, 10, 1);
    // draw_self takes no arguments and works entirely from self, so it is marked as needing an
    // instance. The string must match the name registered above.
    Function_RequireInstance({"draw_self"});
}
