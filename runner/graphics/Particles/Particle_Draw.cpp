// Particle drawing: each particle as a sprite frame, an embedded shape image or a textured quad, by depth.
#include "runner/graphics/Particles/Particle_Draw.h"

#include <algorithm>
#include <cmath>

#include "runner/assets/Sprite_Class.h"
#include "runner/assets/Sprite_Main.h"
#include "runner/graphics/Graphics_Colour.h"
#include "runner/graphics/Graphics_Sprite.h"
#include "runner/graphics/Graphics_Texture.h"
#include "runner/graphics/Particles/Particle_System.h"
#include "runner/graphics/Particles/Particle_Types.h"
#include "runner/graphics_api/Batch.h"
#include "runner/graphics_api/ImageDecoders.h"
#include "runner/graphics_api/RenderStateManager.h"
#include "runner/graphics_api/TexturesM.h"
#include "runner/graphics_api/Transforms.h"

namespace {

// Draws particle systems and answers the depth queries used to order them. ParticleSystem_Draw
// refreshes the shape caches, walks the particles and hands each with its type to DrawParticle,
// which prefers a sprite, then an embedded image, then a built-in shape texture. For automatic
// drawing a caller starts at ParticleSystem_MaxDepth, draws that depth, and steps down with
// ParticleSystem_NextDepthBelow; systems without autoDraw are skipped there. The two caches are
// indexed by shape number and hold pointers that can go stale between draws.
constexpr int kShapes = 14;
// The depth queries start from this value and return it when no system qualifies.
constexpr float kNone = -1e9f;
DeviceTexture* s_Textures[kShapes] = {};
TPageEntry* s_Embedded[kShapes] = {};
// The order is the shape number: entry i must name the same shape as built-in image i + 1.
const char* const kShapeNames[kShapes] = {
    "pt_shape_pixel", "pt_shape_disk",   "pt_shape_square", "pt_shape_line",      "pt_shape_star",
    "pt_shape_circle", "pt_shape_ring",  "pt_shape_sphere", "pt_shape_flare",     "pt_shape_spark",
    "pt_shape_explosion", "pt_shape_cloud", "pt_shape_smoke", "pt_shape_snow"};

// Must stay 24 bytes, the stride given to BatchAllocVerts.
struct V24 {
    float x, y, z;
    uint32_t c;
    float u, v;
};

// A triangle wave between -1 and 1 with period 16 steps.
float Wave16(int64_t phase) {
    // Phase 0 gives -1, 4 gives 0, 8 gives 1 and 12 gives 0 again, as values above 2 are folded
    // back before the shift by 1.
    float w = float(std::abs(phase) % 16) * 0.25f;
    if (w > 2.0f) w = 4.0f - w;
    return w - 1.0f;
}

void DrawQuad(DeviceTexture* texture, float x, float y, float xs, float ys, float degrees, uint32_t colour,
              float alpha) {
    // Only the centre snaps to whole pixels; the corners may still fall between them.
    float cx = std::trunc(x), cy = std::trunc(y);
    // A shape is 64 pixels wide at scale 1, which matches the origin of 32 used for embedded
    // images.
    float hw = xs * 32.0f, hh = ys * 32.0f;
    double a = double(degrees) * M_PI / 180.0;
    bool turned = std::fabs(degrees) >= 0.0001f;
    float ca = float(std::cos(a)), sa = float(std::sin(a));
    // Truncated, then limited to a byte: 0.5 gives 127, and values above 1 or below 0 end at 255
    // and 0.
    float al = std::trunc(alpha * 255.0f);
    int32_t alphaByte = al >= 255.0f ? 255 : (al > 0.0f ? int32_t(al) : 0);
    uint32_t c = GR_Colour_ToARGB_Byte(int32_t(colour), alphaByte);
    const float corner[6][4] = {{-hw, -hh, 0, 0}, {hw, -hh, 1, 0}, {hw, hh, 1, 1},
                                {hw, hh, 1, 1},   {-hw, hh, 0, 1}, {-hw, -hh, 0, 0}};
    auto* v = static_cast<V24*>(BatchAllocVerts(4, texture, 24, 6));  // triangle list
    if (!v) return;
    for (int i = 0; i < 6; ++i) {
        float dx = corner[i][0], dy = corner[i][1];
        // With y pointing down, these signs turn the quad counter-clockwise: at 90 degrees the
        // right edge's middle moves to the top.
        v[i].x = turned ? cx + dx * ca + dy * sa : cx + dx;
        v[i].y = turned ? cy - dx * sa + dy * ca : cy + dy;
        v[i].z = g_Transform.depth;
        v[i].c = c;
        v[i].u = corner[i][2];
        v[i].v = corner[i][3];
    }
}

// Limits the 64-bit frame, because a plain cast could wrap to an unrelated one.
int32_t ClampFrame(int64_t f) { return int32_t(std::clamp<int64_t>(f, INT32_MIN, INT32_MAX)); }

// Draws one particle; false ends the system's drawing for this call.
bool DrawParticle(const CParticleSystem& s, const CParticle& p, const CParticleType& t) {
    CSprite* sprite = Sprite_Exists(t.sprite) ? Sprite_Data(t.sprite) : nullptr;
    // Returning false ends the whole system's drawing, not just this particle.
    if (sprite && sprite->frameCount <= 0) return false;
    if (!sprite && (t.shape < 0 || t.shape >= kShapes)) return false;
    // The particle's random number shifts its phase, so neighbours do not pulse together; doubling
    // it for the angle separates turning from the size wiggle.
    float ws = Wave16(int64_t(p.age) + p.random), wa = Wave16(int64_t(p.age) + 2 * int64_t(p.random));
    float size = p.size + t.sizeWiggle * ws;
    float angle = p.orientation + (t.angRelative ? p.direction : 0.0f) + t.angWiggle * wa;
    float x = p.x + s.x, y = p.y + s.y, xs = t.xscale * size, ys = t.yscale * size;
    if (sprite) {
        int64_t frame = p.image;
        // Stretching spreads the frames over the lifetime: age 10 of 40 with 8 frames adds 2. The
        // division relies on ParticleSystem_Draw having stopped at a life below 1.
        if (t.animate) frame += t.stretch ? int64_t(p.age) * sprite->frameCount / p.life : int64_t(p.age);
        Sprite_Draw(sprite, ClampFrame(frame), x, y, xs, ys, angle, int32_t(p.colour), p.alpha);
    } else if (s_Embedded[t.shape]) {
        // The item drawers take radians, so the angle in degrees is converted here.
        GR_Texture_DrawExtTPE(s_Embedded[t.shape], 32.0f, 32.0f, x, y, xs, ys, angle * 0.017453292f,
                              int32_t(p.colour), p.alpha);
    } else if (DeviceTexture* tex = ParticleShapes_Texture(t.shape)) {
        DrawQuad(tex, x, y, xs, ys, angle, p.colour, p.alpha);
    }
    return true;
}

template <typename Fn>
void ForEachDrawn(Fn fn) {
    for (int32_t i = 0; i < ParticleSystem_SlotCount(); ++i) {
        CParticleSystem* s = ParticleSystem_Get(i);
        if (s && s->autoDraw) fn(i, *s);
    }
}

}  // namespace

namespace {
// The cached textures die with the device and the embedded images with the game data: check both per draw.
void RefreshShapes() {
    // Slot 0 stands for the whole set. Stale pointers are dropped without being freed, and
    // ParticleShapes_Texture makes the set again on demand.
    if (s_Textures[0] && DeviceTexture_FromHandle(reinterpret_cast<uintptr_t>(s_Textures[0])) != s_Textures[0])
        for (DeviceTexture*& t : s_Textures) t = nullptr;
    ParticleShapes_FindEmbedded();
}
}  // namespace

// Draws the system whatever its autoDraw flag says; the callers that care about the flag test it
// first.
void ParticleSystem_Draw(int32_t index) {
    CParticleSystem* s = ParticleSystem_Get(index);
    if (!s) return;
    RefreshShapes();
    bool additive = false;
    size_t n = s->particles.size();
    for (size_t k = 0; k < n; ++k) {
        // Without oldToNew the list is walked from its end, so the first entry is drawn last and
        // lies on top.
        const CParticle& p = s->particles[s->oldToNew ? k : n - 1 - k];
        if (p.life < 1) break;
        const CParticleType* t = ParticleType_Get(p.type);
        if (!t) continue;
        // The blend mode changes only when neighbouring particles differ, which saves state
        // changes.
        if (t->additive != additive) {
            additive = t->additive;
            GR_SetBlendMode(additive ? 1 : 0);
        }
        if (!DrawParticle(*s, p, *t)) break;
    }
    // Also runs after an early break, so additive blending cannot leak into later draws.
    GR_SetBlendMode(0);
}

void ParticleSystem_DrawElement(int32_t index) {
    CParticleSystem* s = ParticleSystem_Get(index);
    if (s && s->autoDraw) ParticleSystem_Draw(index);
}

float ParticleSystem_MaxDepth() {
    float best = kNone;
    ForEachDrawn([&](int32_t, const CParticleSystem& s) { best = std::max(best, s.depth); });
    return best;
}

float ParticleSystem_NextDepthBelow(float depth) {
    float best = kNone;
    ForEachDrawn([&](int32_t, const CParticleSystem& s) {
        // Strictly below, so repeated calls move on: depths 100, 50, 50 and 0 are visited as 100,
        // 50, 0, then kNone.
        if (s.depth < depth) best = std::max(best, s.depth);
    });
    return best;
}

void ParticleSystem_DrawAtDepth(float depth) {
    ForEachDrawn([&](int32_t i, const CParticleSystem& s) {
        if (std::fabs(s.depth - depth) < 0.01f) ParticleSystem_Draw(i);
    });
}

void ParticleShapes_CreateTextures() {
    // Frees the old set first, because every slot is overwritten below.
    ParticleShapes_FreeTextures();
    // The shapes come from the runner's own table of built-in images.
    const std::vector<uint8_t>& table = InternalImages_Default();
    if (!InternalImages_Contains(table.data())) InternalImages_Set(table.data(), table.size());
    for (int i = 0; i < kShapes; ++i) s_Textures[i] = DeviceTexture_CreateFromInternalImage(i + 1);
}

void ParticleShapes_FindEmbedded() {
    for (int i = 0; i < kShapes; ++i) s_Embedded[i] = GR_EmbeddedImage_Find(kShapeNames[i], false);
}

void ParticleShapes_FreeTextures() {
    // Worked out before the loop, which clears slot 0. When the set is no longer live, the
    // pointers are only forgotten, as freeing them would touch textures that are gone.
    bool live = s_Textures[0] && DeviceTexture_FromHandle(reinterpret_cast<uintptr_t>(s_Textures[0])) == s_Textures[0];
    for (DeviceTexture*& t : s_Textures) {
        if (t && live) DeviceTexture_Free(t);
        t = nullptr;
    }
    for (TPageEntry*& e : s_Embedded) e = nullptr;
}

DeviceTexture* ParticleShapes_Texture(int32_t shape) {
    if (shape < 0 || shape >= kShapes) return nullptr;
    // One empty slot rebuilds the whole set. The result can still be null if creation fails, and
    // DrawParticle then draws nothing for that particle.
    if (!s_Textures[shape]) ParticleShapes_CreateTextures();
    return s_Textures[shape];
}

GRParticleServices Particle_GraphicsServices() {
    return GRParticleServices{ParticleSystem_MaxDepth, ParticleSystem_NextDepthBelow, ParticleSystem_DrawAtDepth};
}
