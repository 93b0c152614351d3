// Sprite and background drawing through the texture-page and whole-texture drawers.
#include "runner/graphics/Graphics_Sprite.h"

#include <algorithm>
#include <cmath>

#include "runner/assets/Background_Main.h"
#include "runner/assets/Runner_Form.h"
#include "runner/assets/Sprite_Class.h"
#include "runner/core/Code/Code_Runner.h"
#include "runner/core/Code/Profiler.h"
#include "runner/graphics/Graphics_Draw.h"
#include "runner/graphics/Graphics_Support.h"
#include "runner/graphics/Graphics_Surface.h"
#include "runner/graphics/Graphics_Texture.h"
#include "runner/graphics/Skeleton/Skeleton_Class.h"
#include "runner/graphics/Vector/Vector_Sprite.h"
#include "runner/graphics_api/GraphicsLog.h"
#include "runner/graphics_api/Transforms.h"

namespace {

// Turns sprite and background draw requests into calls on the texture drawers. A sprite request
// wraps its frame number, may be dropped by a circle test against the visible area, branches on
// the sprite's kind, and then goes to the texture-page drawer or the whole-texture drawer; a
// failed draw is only logged. Background requests have no frames, no culling and no logging.
// Nothing is kept here between calls, but culling reads g_Transform and the active camera, so both
// must already describe the view being drawn.
constexpr float kPi = 3.1415927f;
constexpr float kDegToRad = kPi / 180.0f;

// The frame modulo the frame count; false when the sprite has no frames.
bool PickFrame(const CSprite* s, int32_t& frame) {
    // Also turns away a null sprite, and keeps the remainder below from dividing by zero.
    if (!s || s->frameCount <= 0) return false;
    // The remainder keeps the sign of the frame, so negatives need the second step: with 4 frames,
    // 9 becomes 1, and -1 stays -1 and then becomes 3.
    frame %= s->frameCount;
    if (frame < 0) frame += s->frameCount;
    return true;
}

// The list may be shorter than frameCount, so a wrapped frame can still lie past its end; that
// gives null here and -1 in TextureId.
TPageEntry* Entry(const CSprite* s, int32_t frame) {
    return size_t(frame) < s->entries.size() ? s->entries[size_t(frame)] : nullptr;
}
int32_t TextureId(const CSprite* s, int32_t frame) {
    return size_t(frame) < s->textures.size() ? s->textures[size_t(frame)] : -1;
}
// Decides the drawer for the whole sprite, not per frame: a missing entry in a filled list does
// not fall back to the texture ids.
bool HasEntries(const CSprite* s) { return !s->entries.empty(); }

// A failed draw is reported to the debug log and goes no further; the empty string keeps a null
// name away from %s.
void Failed(const CSprite* s, bool ok) {
    if (!ok) GR_LogDebug("Error attempting to draw sprite %s\n", s->name ? s->name : "");
}

const GRArea& Visible() {
    // The area is worked out on demand, so a changed transform must set cullStale or sprites are
    // tested against the old area.
    if (g_Transform.cullStale) GR_UpdateCullArea();
    return g_Transform.cullArea;
}

// Whether a frame lies outside the visible area and is skipped; never while a camera that is not 2D is drawn.
bool Outside(float cx, float cy, float r) {
    if (g_SpriteCullingOff) return false;
    if (Camera_ActiveNot2D()) return false;
    const GRArea& a = Visible();
    // The comparisons are strict, so a circle that just touches an edge is still drawn: with left
    // at 0, a centre at -10 and radius 10 give 0 < 0, which is false.
    return cy + r < float(a.top) || cy - r > float(a.bottom) || cx + r < float(a.left) || cx - r > float(a.right);
}

// Callers skip the circle test for projection kind 0, because the test compares room coordinates
// with a flat rectangle.
bool Perspective() { return g_Transform.projectionKind == 0; }

} // namespace

// Wraps a value into the range from 0 up to the modulus, for negatives too: -30 with 360 gives q =
// -0.083, whose floor is -1, leaving 0.917 of 360, or 330. A modulus of zero or less returns the
// value unchanged, which also avoids the division.
float FloatWrap(float value, float modulus) {
    if (modulus <= 0) return value;
    float q = value / modulus;
    return (q - std::floor(q)) * modulus;
}

void Sprite_Draw(CSprite* s, int32_t frame, float x, float y, float xs, float ys, float angle, int32_t colour,
                 float alpha) {
    ProfilerStageMark mark(Profiler::kStageSpriteDraw);
    if (!PickFrame(s, frame)) return;
    // Kind 2 is left out of culling, so skeleton sprites reach their own Draw wherever they stand.
    if (!g_Transform.mode3D && !Perspective() && s->kind != 2) {
        // The circle lies round the drawing position, so the angle does not matter. Mirrored
        // scales are negative, hence the absolute values: radius 20 with scales -3 and 1 gives 60.
        float r = std::max(std::fabs(float(s->radius) * xs), std::fabs(float(s->radius) * ys));
        if (Outside(x, y, r)) return;
    }
    // A skeleton sprite without its skeleton object draws nothing and logs nothing. Here and in
    // the vector branch the angle is still in degrees; only the texture drawers below get radians.
    if (s->kind == 2) {
        if (s->skeleton) static_cast<CSkeletonSprite*>(s->skeleton)->Draw(frame, x, y, xs, ys, angle, colour, alpha);
        return;
    }
    if (s->kind == 1) {
        Vector_Draw(s, frame, float(s->xOrigin), float(s->yOrigin), x, y, xs, ys, angle, colour, alpha);
        return;
    }
    if (s->kind != 0) return;
    float rad = angle * kDegToRad;
    bool ok = HasEntries(s) ? GR_Texture_DrawExtTPE(Entry(s, frame), float(s->xOrigin), float(s->yOrigin), x, y, xs,
                                                    ys, rad, colour, alpha)
                            : GR_Texture_DrawExt(TextureId(s, frame), float(s->xOrigin), float(s->yOrigin), x, y, xs,
                                                 ys, rad, colour, alpha);
    Failed(s, ok);
}

void Sprite_DrawSimple(CSprite* s, int32_t frame, float x, float y) {
    ProfilerStageMark mark(Profiler::kStageSpriteDrawSimple);
    if (!PickFrame(s, frame)) return;
    // The scale is 1, so the stored radius is used as it is, round (x, y) before the origin is
    // taken off.
    if (!Perspective() && s->kind != 2 && Outside(x, y, float(s->radius))) return;
    if (s->kind == 2) {
        // Colour -1 has every bit set, so all three colour channels are at full strength; together
        // with alpha 1 the picture is left untinted.
        if (s->skeleton) static_cast<CSkeletonSprite*>(s->skeleton)->Draw(frame, x, y, 1, 1, 0, -1, 1);
        return;
    }
    if (s->kind == 1) {
        Vector_Draw(s, frame, float(s->xOrigin), float(s->yOrigin), x, y, 1, 1, 0, -1, 1);
        return;
    }
    if (s->kind != 0) return;
    // The plain drawers take no origin, so it is subtracted here: x = 100 with an origin of 16
    // draws from 84.
    float px = x - float(s->xOrigin), py = y - float(s->yOrigin);
    bool ok = HasEntries(s) ? GR_Texture_DrawTPE(Entry(s, frame), px, py) : GR_Texture_Draw(TextureId(s, frame), px, py);
    Failed(s, ok);
}

void Sprite_DrawStretched(CSprite* s, int32_t frame, float x, float y, float w, float h, int32_t colour, float alpha) {
    if (!PickFrame(s, frame)) return;
    // Empty or negative target sizes draw nothing, and the check on the sprite's own size protects
    // the divisions below.
    if (w <= 0 || h <= 0 || s->width <= 0 || s->height <= 0 || s->kind != 0) return;
    // A sprite 32 wide stretched to 96 gets a scale of 3. The origin is passed as 0, so (x, y) is
    // the corner of the stretched picture and not the sprite's origin.
    float xs = w / float(s->width), ys = h / float(s->height);
    bool ok = HasEntries(s) ? GR_Texture_DrawExtTPE(Entry(s, frame), 0, 0, x, y, xs, ys, 0, colour, alpha)
                            : GR_Texture_DrawExt(TextureId(s, frame), 0, 0, x, y, xs, ys, 0, colour, alpha);
    Failed(s, ok);
}

void Sprite_DrawPart(CSprite* s, int32_t frame, float left, float top, float w, float h, float x, float y, float xs,
                     float ys, int32_t colour, float alpha) {
    // Only kind 0 can be drawn in part. The part is neither culled nor rotated, and the sprite's
    // origin is not applied.
    if (!PickFrame(s, frame) || s->kind != 0) return;
    bool ok = HasEntries(s)
                  ? GR_Texture_DrawPartTPE(Entry(s, frame), left, top, w, h, x, y, xs, ys, 0, colour, alpha)
                  : GR_Texture_DrawPart(TextureId(s, frame), left, top, w, h, x, y, xs, ys, 0, colour, alpha);
    Failed(s, ok);
}

void Sprite_DrawGeneral(CSprite* s, int32_t frame, float left, float top, float w, float h, float x, float y,
                        float xs, float ys, float angle, int32_t c1, int32_t c2, int32_t c3, int32_t c4, float alpha) {
    if (!PickFrame(s, frame) || s->kind != 0) return;
    float rad = angle * kDegToRad;
    if (!Perspective()) {
        // The circle round the part drawn at the larger scale's size on both axes, each axis keeping its own
        // sign so that a mirrored part's circle lies where the part does; it holds the part at any scales.
        float sn = std::sin(rad), cs = std::cos(rad);
        // With w = 10, h = 4 and scales 2 and -1, m is 2, hw is 10, hh is -4 and r is about 10.8.
        // At angle 0 the centre is (x + 10, y - 4), and the circle passes through the corner at
        // (x, y).
        float m = std::max(std::fabs(xs), std::fabs(ys));
        float hw = std::copysign(m, xs) * w * 0.5f, hh = std::copysign(m, ys) * h * 0.5f;
        float r = std::sqrt(w * w + h * h) * m * 0.5f;
        // Turns the half-size offset by the angle: at 90 degrees the centre becomes (x + hh, y -
        // hw).
        float cx = x + cs * hw + sn * hh;
        float cy = y - sn * hw + cs * hh;
        if (Outside(cx, cy, r)) return;
    }
    bool ok = HasEntries(s) ? GR_Texture_DrawGeneralTPE(Entry(s, frame), left, top, w, h, x, y, xs, ys, rad, c1, c2,
                                                        c3, c4, alpha)
                            : GR_Texture_DrawGeneral(TextureId(s, frame), left, top, w, h, x, y, xs, ys, rad, c1, c2,
                                                     c3, c4, alpha);
    Failed(s, ok);
}

void Sprite_DrawPos(CSprite* s, int32_t frame, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                    float y4, int32_t colour, float alpha) {
    // There is no whole-texture form of this drawer, so a sprite without page entries draws
    // nothing here.
    if (!PickFrame(s, frame) || s->kind != 0 || !HasEntries(s)) return;
    Failed(s, GR_Texture_DrawPosTPE(Entry(s, frame), x1, y1, x2, y2, x3, y3, x4, y4, colour, alpha));
}

void Sprite_DrawTiled(CSprite* s, int32_t frame, float x, float y, float xs, float ys, bool htiled, bool vtiled,
                      float left, float top, float w, float h, int32_t colour, float alpha) {
    if (!PickFrame(s, frame)) return;
    if (s->kind == 1) {
        // The origin is not passed on this path; the vector drawer gets the sprite itself.
        Vector_DrawTiled(s, frame, x, y, xs, ys, htiled, vtiled, left, top, w, h, colour, alpha);
        return;
    }
    if (s->kind != 0) return;
    // The texture-page drawer takes the region in whole numbers, and the casts cut towards zero,
    // so 10.9 becomes 10; the whole-texture drawer keeps the fractions.
    bool ok = HasEntries(s)
                  ? GR_Texture_DrawTiledTPE(Entry(s, frame), float(s->xOrigin), float(s->yOrigin), x, y, xs, ys,
                                            htiled, vtiled, int32_t(left), int32_t(top), int32_t(w), int32_t(h),
                                            colour, alpha)
                  : GR_Texture_DrawTiled(TextureId(s, frame), float(s->xOrigin), float(s->yOrigin), x, y, xs, ys,
                                         htiled, vtiled, left, top, w, h, colour, alpha);
    Failed(s, ok);
}

void Background_Draw(CBackground* b, float x, float y) {
    // A null background is ignored, here and in the other background drawers.
    if (!b) return;
    if (b->entry) GR_Texture_DrawTPE(b->entry, x, y);
    else GR_Texture_Draw(b->textureId, x, y);
}

void Background_DrawExt(CBackground* b, float x, float y, float xs, float ys, float angle, int32_t colour,
                        float alpha) {
    if (!b) return;
    float rad = angle * kDegToRad;
    // Backgrounds have no origin, so 0, 0 is passed and (x, y) places the picture's own corner.
    if (b->entry) GR_Texture_DrawExtTPE(b->entry, 0, 0, x, y, xs, ys, rad, colour, alpha);
    else GR_Texture_DrawExt(b->textureId, 0, 0, x, y, xs, ys, rad, colour, alpha);
}

void Background_DrawStretched(CBackground* b, float x, float y, float w, float h, int32_t colour, float alpha) {
    // The size checks come before the divisions below; a target with no area draws nothing.
    if (!b || w <= 0 || h <= 0 || b->width <= 0 || b->height <= 0) return;
    // A background 256 wide stretched to 640 gets a scale of 2.5; choosing between entry and
    // texture id is left to Background_DrawExt.
    Background_DrawExt(b, x, y, w / float(b->width), h / float(b->height), 0, colour, alpha);
}

void Background_DrawPart(CBackground* b, float left, float top, float w, float h, float x, float y, float xs,
                         float ys, int32_t colour, float alpha) {
    if (!b) return;
    if (b->entry) GR_Texture_DrawPartTPE(b->entry, left, top, w, h, x, y, xs, ys, 0, colour, alpha);
    else GR_Texture_DrawPart(b->textureId, left, top, w, h, x, y, xs, ys, 0, colour, alpha);
}

void Background_DrawGeneral(CBackground* b, float left, float top, float w, float h, float x, float y, float xs,
                            float ys, float angle, int32_t c1, int32_t c2, int32_t c3, int32_t c4, float alpha) {
    if (!b) return;
    float rad = angle * kDegToRad;
    // Unlike Sprite_DrawGeneral there is no circle test, so parts outside the view are submitted
    // too.
    if (b->entry) GR_Texture_DrawGeneralTPE(b->entry, left, top, w, h, x, y, xs, ys, rad, c1, c2, c3, c4, alpha);
    else GR_Texture_DrawGeneral(b->textureId, left, top, w, h, x, y, xs, ys, rad, c1, c2, c3, c4, alpha);
}

void Background_DrawTiled(CBackground* b, float x, float y, float xs, float ys, bool htiled, bool vtiled, float left,
                          float top, float w, float h, int32_t colour, float alpha) {
    if (!b) return;
    // The region is cut to whole numbers only on the texture-page path, as for sprites.
    if (b->entry)
        GR_Texture_DrawTiledTPE(b->entry, 0, 0, x, y, xs, ys, htiled, vtiled, int32_t(left), int32_t(top), int32_t(w),
                                int32_t(h), colour, alpha);
    else GR_Texture_DrawTiled(b->textureId, 0, 0, x, y, xs, ys, htiled, vtiled, left, top, w, h, colour, alpha);
}
