// The texture table, texture-page items and the textured-quad drawers.
#include "runner/graphics/Graphics_Texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

#include "runner/assets/Asset_Chunks.h"
#include "runner/assets/Background_Main.h"
#include "runner/assets/Sprite_Main.h"
#include "runner/graphics/Graphics_Draw.h"
#include "runner/graphics/Graphics_Support.h"
#include "runner/graphics/Graphics_Surface.h"
#include "runner/graphics_api/Batch.h"
#include "runner/graphics_api/TexturesM.h"
#include "runner/graphics_api/Transforms.h"

// Maps integer texture ids to pages and turns draw requests into textured quads for the batch. An
// id is an index into g_TexturePages, and a freed slot is handed out again. The drawers take
// either a page id or a texture-page item, look the page up through Live, work out four corners
// plus texture coordinates (pixels times the page's texel size), and write 24-byte vertices at the
// current g_Transform.depth. A drawer reports false when there is no live page to draw from. Items
// may be trimmed, so their drawers also shift and cut the picture to its place in the full frame.
std::vector<TexturePage*> g_TexturePages;
// While set, drawers that honour it overwrite two low colour bits of each vertex with the number
// of its corner.
bool g_CornerIdMode = false;
// Read when a render target is created, so a change affects later targets and leaves existing ones
// as they are.
bool g_SurfaceDepthBuffer = true;

namespace {

// The field order is the memory layout the batch receives, so fields can't be reordered freely.
struct QuadVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
// The allocation calls pass the stride as a plain 24, so a change of the struct has to reach those
// calls too.
static_assert(sizeof(QuadVertex) == 24, "quad vertex is 24 bytes");

// Corner ids in bit 0 of blue and bit 0 of red.
uint32_t WithId(uint32_t c, int id) {
    // Both bits are cleared first so the id replaces what the colour held. Bit 0 of the id goes to
    // blue and bit 1 to red: id 2 on 0xFFFFFFFF gives 0xFFFFFFFE.
    c &= ~0x00010001u;
    if (id & 1) c |= 0x1u;
    if (id & 2) c |= 0x10000u;
    return c;
}

// Gives null for a negative id, one past the end, or a freed slot. The table holds pointers, so a
// returned page stays put when the table grows, until GR_Texture_ClearTable deletes it.
TexturePage* Live(int32_t id) {
    if (id < 0 || id >= int32_t(g_TexturePages.size())) return nullptr;
    TexturePage* p = g_TexturePages[size_t(id)];
    return (p && p->loaded) ? p : nullptr;
}

TexturePage* PageOf(TPageEntry* e) { return e ? Live(e->tp) : nullptr; }

// Writes into the item itself, so the change lasts. A size of at least 1 is what lets
// GR_Texture_DrawPartTPE divide by the crop size.
void FixTarget(TPageEntry* e) {
    if (e->cropWidth == 0) e->cropWidth = 1;
    if (e->cropHeight == 0) e->cropHeight = 1;
}

// Rotates local corner (px, py) about the anchor.
struct Rot {
    // When false, the corners are plain sums with no sine or cosine product, so an unrotated quad
    // keeps its exact edges.
    bool on;
    float s, c;
    // A positive angle turns local +x towards smaller y: with s = 1 and c = 0, the corner (10, 0)
    // lands at (x, y - 10).
    void Apply(float x, float y, float px, float py, float* ox, float* oy) const {
        if (!on) {
            *ox = x + px;
            *oy = y + py;
        } else {
            *ox = x + c * px + s * py;
            *oy = y - s * px + c * py;
        }
    }
};

// The angle is in radians. Below the threshold the result is the identity, so tiny angles draw as
// an upright quad.
Rot MakeRot(float angle, float threshold) {
    Rot r{false, 0.0f, 1.0f};
    if (std::fabs(angle) >= threshold) {
        r.on = true;
        r.s = std::sin(angle);
        r.c = std::cos(angle);
    }
    return r;
}

// Kind 4 goes with separate triangles, three vertices each. The result can be null, so callers
// test it before writing.
QuadVertex* Alloc(TexturePage* p, int n, int kind = 4) {
    return static_cast<QuadVertex*>(BatchAllocVerts(kind, p->texture, 24, n));
}

// Writes the quad TL, TR, BR, BR, BL, TL from local corners.
[[gnu::always_inline]] inline void WriteQuad(TexturePage* p, float x, float y, float l, float t, float r, float b, const Rot& rot, float u0,
               float v0, float u1, float v1, const uint32_t col[4], bool ids) {
    float cx[4], cy[4];
    rot.Apply(x, y, l, t, &cx[0], &cy[0]);
    rot.Apply(x, y, r, t, &cx[1], &cy[1]);
    rot.Apply(x, y, r, b, &cx[2], &cy[2]);
    rot.Apply(x, y, l, b, &cx[3], &cy[3]);
    // Works on a copy, because adding the ids must not alter the caller's colours.
    uint32_t c[4] = {col[0], col[1], col[2], col[3]};
    // Corners count TL 0, TR 1, BR 2, BL 3, and that number is the id. Both vertices made from a
    // shared corner carry the same one.
    if (ids)
        for (int k = 0; k < 4; ++k) c[k] = WithId(c[k], k);
    QuadVertex* v = Alloc(p, 6);
    if (!v) return;
    const float z = g_Transform.depth;
    // Every vertex from the values themselves: a copy of a vertex just written would read it back before
    // its parts reach the cache.
    auto put = [z](QuadVertex& at, float px, float py, uint32_t colour, float u, float w) {
        at.x = px;
        at.y = py;
        at.z = z;
        at.colour = colour;
        at.u = u;
        at.v = w;
    };
    put(v[0], cx[0], cy[0], c[0], u0, v0);
    put(v[1], cx[1], cy[1], c[1], u1, v0);
    put(v[2], cx[2], cy[2], c[2], u1, v1);
    put(v[3], cx[2], cy[2], c[2], u1, v1);
    put(v[4], cx[3], cy[3], c[3], u0, v1);
    put(v[5], cx[0], cy[0], c[0], u0, v0);
}

// Differs from AlphaTruncated by up to one step: alpha 0.5 is 127.5, which becomes 128 here under
// the default rounding mode and 127 there. Swapping the two changes the drawn colour.
uint32_t AlphaRounded(float alpha) {
    float a = alpha * 255.0f;
    if (a < 0) a = 0;
    if (a > 255) a = 255;
    return uint32_t(std::nearbyint(a));
}

// The range is cut after the conversion: alpha 2 gives 510 and then 255, and a negative alpha
// gives 0.
uint32_t AlphaTruncated(float alpha) {
    int a = int(alpha * 255.0f);
    if (a < 0) a = 0;
    if (a > 255) a = 255;
    return uint32_t(a);
}

// Swaps the red and blue bytes, as colours come in with red lowest: 0x0000FF with alpha byte 255
// becomes 0xFFFF0000. The top byte of the incoming colour is dropped.
uint32_t Pack(int32_t colour, uint32_t alphaByte) {
    uint32_t c = uint32_t(colour);
    return alphaByte << 24 | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

int32_t DefaultLoader(const uint8_t* data, uint64_t size, uint32_t flags) {
    return GR_Texture_LoadFromData(data, size_t(size), flags);
}

// Whether an item holds less than its whole frame: the builder trims frames to their drawn pixels.
bool Trimmed(const TPageEntry* e) {
    // An item without a frame size counts as untrimmed, which also keeps GR_Texture_DrawPosTPE
    // from dividing by a zero frame size.
    return e->oWidth > 0 && e->oHeight > 0 &&
           (e->xOffset != 0 || e->yOffset != 0 || e->cropWidth != e->oWidth || e->cropHeight != e->oHeight);
}

// A point of a quad's unit square: s across from the left side, t down from the top.
struct SquarePoint {
    float s, t;
};

// A quad (corners TL, TR, BR, BL, one colour each) as its two triangles draw it: TL-TR-BR maps the half
// s >= t of the unit square affinely, BR-BL-TL the half s <= t, so a point of the square lands where the whole
// quad shows it, with the colour it has there.
class QuadMap {
  public:
    QuadMap(const float pts[8], const uint32_t colours[4]) {
        for (int k = 0; k < 4; ++k) {
            x_[k] = pts[2 * k];
            y_[k] = pts[2 * k + 1];
            // Each colour byte becomes its own float channel, c_[byte][corner], so it can be
            // interpolated without carrying into its neighbour.
            for (int b = 0; b < 4; ++b) c_[b][k] = float(colours[k] >> (8 * b) & 0xFF);
        }
        // A parallelogram with colours that change evenly: one map for the whole square.
        affine_ = x_[1] - x_[0] == x_[2] - x_[3] && y_[1] - y_[0] == y_[2] - y_[3];
        // Colours change evenly when TL + BR equals TR + BL in each byte: 0, 100, 200, 100 passes,
        // while 0, 100, 100, 100 needs the two triangles.
        for (int b = 0; b < 4; ++b) affine_ = affine_ && c_[b][0] + c_[b][2] == c_[b][1] + c_[b][3];
    }
    // When true, DrawQuadPart can skip the cut along the diagonal and emit two triangles for the
    // rectangle.
    bool Affine() const { return affine_; }
    void Point(SquarePoint p, float* x, float* y) const {
        *x = Map(x_, p);
        *y = Map(y_, p);
    }
    // Each byte is rounded and limited to 0..255 before it is shifted into place, so an overshoot
    // can't spill into the next byte.
    uint32_t Colour(SquarePoint p) const {
        uint32_t c = 0;
        for (int b = 0; b < 4; ++b) {
            float v = std::nearbyint(Map(c_[b], p));
            c |= uint32_t(v < 0 ? 0 : v > 255 ? 255 : v) << (8 * b);
        }
        return c;
    }

  private:
    // Each formula returns the exact corner values of its own triangle. With corners 0, 10, 30, 5
    // the point (0.75, 0.25) gives 7.5 + 5 = 12.5 by the upper one, and (0.25, 0.75) gives 6.25 +
    // 3.75 = 10 by the lower one.
    float Map(const float (&v)[4], SquarePoint p) const {
        if (affine_ || p.s > p.t) return v[0] + p.s * (v[1] - v[0]) + p.t * (v[2] - v[1]);
        if (p.s < p.t) return v[0] + p.s * (v[2] - v[3]) + p.t * (v[3] - v[0]);
        return v[0] + p.s * (v[2] - v[0]);  // the diagonal both halves share, from one formula
    }
    float x_[4], y_[4], c_[4][4];
    bool affine_;
};

// The part of a rectangle of the square on one side of the diagonal: s >= t (upper) or s <= t.
int HalfOf(const SquarePoint rect[4], bool upper, SquarePoint out[5]) {
    // Positive inside the wanted half, 0 on the diagonal, negative outside. The loop walks the
    // four sides, keeping inside corners and adding a point where a side crosses. For s 0..0.5 and
    // t 0..1, the upper half is (0,0), (0.5,0), (0.5,0.5), and the lower half has four points.
    auto side = [upper](SquarePoint q) { return upper ? q.s - q.t : q.t - q.s; };
    int n = 0;
    for (int i = 0; i < 4; ++i) {
        SquarePoint a = rect[i], b = rect[(i + 1) & 3];
        float fa = side(a), fb = side(b);
        // Corners on the diagonal belong to both halves. The crossing test below is strict, so
        // such a corner isn't added a second time.
        if (fa >= 0) out[n++] = a;
        if ((fa < 0 && fb > 0) || (fa > 0 && fb < 0)) {
            float d = a.s == b.s ? a.s : a.t;  // the side is upright (s fixed) or level (t fixed)
            out[n++] = {d, d};
        }
    }
    // Can be below 3 when the rectangle only touches the diagonal at a corner; the caller draws
    // nothing for such a half.
    return n;
}

// Draws the rectangle [s0, s1] x [t0, t1] of a quad's square where the whole quad would show it, with the
// texture rectangle (u0, v0)-(u1, v1) over it: each of its halves through its own triangle's map.
void DrawQuadPart(TexturePage* p, const QuadMap& m, float s0, float t0, float s1, float t1, float u0, float v0,
                  float u1, float v1) {
    // Neighbouring corners must differ in only one of s and t, since HalfOf finds a crossing from
    // the coordinate that stays fixed.
    const SquarePoint rect[4] = {{s0, t0}, {s1, t0}, {s1, t1}, {s0, t1}};
    SquarePoint halves[2][5];
    int n[2] = {4, 0};
    if (m.Affine()) std::copy(rect, rect + 4, halves[0]);
    else
        for (int h = 0; h < 2; ++h) n[h] = HalfOf(rect, h == 0, halves[h]);
    int count = 0;
    // A half with n points is drawn as a fan of n - 2 triangles. Halves of 3 and 4 points need 3 +
    // 6 = 9 vertices, and the loops at the end write exactly that many.
    for (int h = 0; h < 2; ++h) count += n[h] >= 3 ? 3 * (n[h] - 2) : 0;
    if (count == 0) return;
    QuadVertex* v = Alloc(p, count);
    if (!v) return;
    const float z = g_Transform.depth, sm = (s0 + s1) * 0.5f, tm = (t0 + t1) * 0.5f;
    // The two ends return their values unchanged, so edges meet without rounding gaps. A rectangle
    // of zero extent also stops at the first test and never divides by q1 - q0.
    auto along = [](float q, float q0, float q1, float a0, float a1) {
        return q == q0 ? a0 : q == q1 ? a1 : a0 + (q - q0) / (q1 - q0) * (a1 - a0);
    };
    auto put = [&](SquarePoint q) {
        QuadVertex& at = *v++;
        m.Point(q, &at.x, &at.y);
        at.z = z;
        at.colour = m.Colour(q);
        // Corner ids by the corner of the drawn rectangle each point is nearest to.
        if (g_CornerIdMode) at.colour = WithId(at.colour, q.s > sm ? (q.t > tm ? 2 : 1) : (q.t > tm ? 3 : 0));
        at.u = along(q.s, s0, s1, u0, u1);
        at.v = along(q.t, t0, t1, v0, v1);
    };
    // Fans each half out from its first point. With fewer than three points the inner loop doesn't
    // run, matching the count above.
    for (int h = 0; h < 2; ++h)
        for (int i = 1; i + 1 < n[h]; ++i) {
            put(halves[h][0]);
            put(halves[h][i]);
            put(halves[h][i + 1]);
        }
}

} // namespace

// Uses the truncating alpha, so 0.5 becomes 0x7F. Drawers that need the rounded byte call Pack
// themselves.
uint32_t GR_Colour_ToARGB(int32_t colour, float alpha) { return Pack(colour, AlphaTruncated(alpha)); }

// Reuses the lowest slot that isn't loaded, so the id of a freed texture can come back for a new
// one. The slot isn't reserved by this call: until the caller sets loaded, a second call returns
// the same id.
int32_t GR_Texture_AllocSlot() {
    for (size_t i = 0; i < g_TexturePages.size(); ++i) {
        TexturePage*& p = g_TexturePages[i];
        if (!p) p = new TexturePage;
        // The reset also drops the flags and the word kept by the slot's previous user.
        if (!p->loaded) {
            *p = TexturePage{};
            return int32_t(i);
        }
    }
    g_TexturePages.push_back(new TexturePage);
    return int32_t(g_TexturePages.size() - 1);
}

namespace {
// The page takes over the device texture, which GR_Texture_Free later releases. A null texture
// still gets a loaded page, with a texel size of 1.
int32_t Fill(DeviceTexture* dt, int width, int height) {
    int32_t id = GR_Texture_AllocSlot();
    TexturePage* p = g_TexturePages[size_t(id)];
    p->texture = dt;
    // Sizes are stored in 16 bits, so they have to stay at or below 65535.
    p->width = uint16_t(width);
    p->height = uint16_t(height);
    // Taken from the device texture's real size, not the page's, so an image in a larger device
    // texture gets coordinates that end where the image does.
    p->texelW = (dt && dt->width > 0) ? 1.0f / float(dt->width) : 1.0f;
    p->texelH = (dt && dt->height > 0) ? 1.0f / float(dt->height) : 1.0f;
    p->loaded = 1;
    return id;
}
} // namespace

// The usage bits for second and for the depth buffer count only for a render target; a plain
// texture is created with usage 0.
int32_t GR_Texture_CreateEmpty(int width, int height, bool renderTarget, bool second, int formatKind) {
    uint32_t usage = 0;
    if (renderTarget) {
        usage = 2;
        if (second) usage |= 8;
        if (g_SurfaceDepthBuffer) usage |= 4;
    }
    // Any kind other than 1 or 2 falls back to format 6, the one the other creators here use.
    uint32_t format = formatKind == 1 ? 12u : formatKind == 2 ? 13u : 6u;
    DeviceTexture* dt = DeviceTexture_Create(width, height, usage, format);
    return Fill(dt, width, height);
}

// Replaces the texel size Fill worked out with one based on the given size, so coordinates over
// the page run from 0 to 1 whatever size the device texture reports.
int32_t GR_Texture_AddDeviceTexture(DeviceTexture* texture, int width, int height) {
    int32_t id = Fill(texture, width, height);
    TexturePage* p = g_TexturePages[size_t(id)];
    p->texelW = width > 0 ? 1.0f / float(width) : 1.0f;
    p->texelH = height > 0 ? 1.0f / float(height) : 1.0f;
    return id;
}

int32_t GR_Texture_Create(int width, int height, const uint8_t* data, size_t size) {
    DeviceTexture* dt;
    DeviceTextureInfo info;
    // The byte count decides the path: 64 x 64 with exactly 16384 bytes is raw pixels, anything
    // else is decoded as an image. The page keeps the caller's size in both cases.
    if (width > 0 && height > 0 && size == size_t(width) * size_t(height) * 4)
        dt = DeviceTexture_CreateFromPixels(reinterpret_cast<const uint32_t*>(data), width, height, &info);
    else
        dt = DeviceTexture_CreateFromImage(data, size, &info, 6);
    return Fill(dt, width, height);
}

// The page size comes from the decoded image. If decoding fails, the result is still an id, for a
// page of size 0 x 0 without a texture.
int32_t GR_Texture_LoadFromData(const uint8_t* data, size_t size, uint32_t flags) {
    DeviceTextureInfo info;
    DeviceTexture* dt = DeviceTexture_CreateFromImage(data, size, &info, 6);
    if (dt && flags) dt->flags |= 0;  // the keep mark is the device texture's own business
    int w = dt ? info.width : 0, h = dt ? info.height : 0;
    return Fill(dt, w, h);
}

int32_t GR_Texture_CreateFromAlphaMap(int width, int height, const uint8_t* alpha) {
    if (width < 1 || height < 1 || !alpha) return -1;
    std::vector<uint32_t> px(size_t(width) * size_t(height));
    // White pixels with the map's value as alpha: 128 becomes 0x80FFFFFF, so the draw colour alone
    // decides the tint.
    for (size_t i = 0; i < px.size(); ++i) px[i] = uint32_t(alpha[i]) << 24 | 0xFFFFFFu;
    DeviceTexture* dt = DeviceTexture_Create(width, height, 0, 6);
    if (!dt || !DeviceTexture_Update(dt, 0, width, height, px.data())) {
        // No page owns the texture yet, so it has to be released here. Failure returns -1, and no
        // slot is used up.
        if (dt) DeviceTexture_Free(dt);
        return -1;
    }
    return GR_Texture_AddDeviceTexture(dt, width, height);
}

// Deletes the pages but not their device textures, so those must be released first, as
// GR_Texture_FreeAll does. Page pointers held elsewhere dangle afterwards.
void GR_Texture_ClearTable() {
    for (TexturePage* p : g_TexturePages) delete p;
    g_TexturePages.clear();
}

bool GR_Texture_Exists(int32_t id) { return Live(id) != nullptr; }

// The slot stays in the table and only stops being live, so other ids don't shift. A second call
// with the same id does nothing, unless the slot has been reused since.
void GR_Texture_Free(int32_t id) {
    TexturePage* p = Live(id);
    if (!p) return;
    if (p->texture) DeviceTexture_Free(p->texture);
    p->texture = nullptr;
    p->loaded = 0;
}

// The share of the texture's width the page fills: 300 pixels in a 512 wide device texture give
// about 0.586. A dead id answers 1.
float GR_Texture_GetUVWidth(int32_t id) {
    TexturePage* p = Live(id);
    return p ? float(p->width) * p->texelW : 1.0f;
}

float GR_Texture_GetUVHeight(int32_t id) {
    TexturePage* p = Live(id);
    return p ? float(p->height) * p->texelH : 1.0f;
}

void GR_Texture_Preload(int32_t id) {
    if (TexturePage* p = Live(id)) DeviceTexture_PreLoad(p->texture);
}

void GR_Texture_SetPriority(int32_t id, int priority) {
    if (TexturePage* p = Live(id)) DeviceTexture_SetPriority(p->texture, priority);
}

// Null can mean a dead id or a live page whose texture failed to load.
DeviceTexture* GR_Texture_GetDeviceTexture(int32_t id) {
    TexturePage* p = Live(id);
    return p ? p->texture : nullptr;
}

TexturePage* GR_Texture_Page(int32_t id) { return Live(id); }

void GR_Texture_Flush(bool force) {
    // Walks the device textures' own list, not the page table, so it doesn't depend on a texture
    // having a page. Without force, those marked kTexDefaultPool are left out.
    for (DeviceTexture* t = g_DeviceTextures; t; t = t->next)
        if (force || !(t->flags & kTexDefaultPool)) DeviceTexture_Flush(t);
}

void GR_Texture_FreeAll() {
    for (TexturePage* p : g_TexturePages)
        if (p && p->loaded) {
            if (p->texture) DeviceTexture_Free(p->texture);
            p->texture = nullptr;
            p->loaded = 0;
        }
    // Pages are already marked unloaded but still in the table, so an id looked up during this
    // call gives null instead of a released texture.
    GR_Surface_ForgetAll();
    GR_Texture_ClearTable();
}

int32_t GR_Texture_CreateFromPage(const uint8_t* png, uint64_t size, uint32_t flags) {
    return DefaultLoader(png, size, flags);
}

void GR_Texture_KeepWord(int32_t id, uint32_t word) {
    TexturePage* p = GR_Texture_Page(id);
    if (!p) return;
    // The flag records that a word was stored, so a stored 0 can be told from none.
    p->flags |= kTextureFlagWord;
    p->word = word;
}

// Returns the first match in list order and skips images without a name.
TPageEntry* GR_EmbeddedImage_Find(const char* name, bool ignoreCase) {
    if (!name) return nullptr;
    for (const EmbeddedImage& e : EmbeddedImages()) {
        if (!e.name) continue;
        if (ignoreCase ? strcasecmp(e.name, name) == 0 : std::strcmp(e.name, name) == 0) return e.entry;
    }
    return nullptr;
}

// Ids and item pointers share one handle type and are told apart by value: -1 and numbers up to
// the table's size are taken as ids, the rest as possible pointers.
bool GR_Handle_IsTextureId(intptr_t handle) { return handle == -1 || (handle >= 0 && handle <= intptr_t(g_TexturePages.size())); }

// The handle is only compared, not dereferenced, until it matches an item owned by the page list,
// a sprite, a background or an embedded image. Unknown values give null. The search is linear, so
// it costs more as assets grow.
TPageEntry* GR_Handle_ToEntry(intptr_t handle) {
    if (GR_Handle_IsTextureId(handle)) return nullptr;
    auto* want = reinterpret_cast<TPageEntry*>(handle);
    for (int32_t i = 0; i < TPage_Count(); ++i)
        if (TPage_Entry(i) == want) return want;
    for (int32_t s = 0; s < Sprite_Number(); ++s)
        if (CSprite* sp = Sprite_Data(s))
            for (TPageEntry* e : sp->entries)
                if (e == want) return want;
    for (int32_t b = 0; b < Background_Number(); ++b)
        if (CBackground* bg = Background_Data(b))
            if (bg->entry == want) return want;
    for (const EmbeddedImage& e : EmbeddedImages())
        if (e.entry == want) return want;
    return nullptr;
}

// ---- drawers ----

bool GR_Texture_Draw(int32_t id, float x, float y) {
    TexturePage* p = Live(id);
    if (!p) return false;
    // White with the global draw alpha, so the texture shows in its own colours.
    uint32_t c = (uint32_t(g_DrawAlphaByte) << 24) | 0xFFFFFFu;
    const uint32_t col[4] = {c, c, c, c};
    WriteQuad(p, x, y, 0, 0, float(p->width), float(p->height), Rot{false, 0, 1}, 0, 0, float(p->width) * p->texelW,
              float(p->height) * p->texelH, col, g_CornerIdMode);
    return true;
}

bool GR_Texture_DrawTPE(TPageEntry* e, float x, float y) {
    TexturePage* p = PageOf(e);
    if (!p) return false;
    FixTarget(e);
    uint32_t c = (uint32_t(g_DrawAlphaByte) << 24) | 0xFFFFFFu;
    const uint32_t col[4] = {c, c, c, c};
    // The offset puts the trimmed picture back in its frame: with x = 100 and xOffset = 4 the left
    // edge is at 104. The quad has the crop size while the texture part is w by h, so the picture
    // scales if they differ.
    WriteQuad(p, x + float(e->xOffset), y + float(e->yOffset), 0, 0, float(e->cropWidth), float(e->cropHeight),
              Rot{false, 0, 1}, float(e->x) * p->texelW, float(e->y) * p->texelH, float(e->x + e->w) * p->texelW,
              float(e->y + e->h) * p->texelH, col, g_CornerIdMode);
    return true;
}

bool GR_Texture_DrawPosTPE(TPageEntry* e, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                           float y4, int32_t colour, float alpha) {
    TexturePage* p = PageOf(e);
    if (!p) return false;
    FixTarget(e);
    uint32_t c = GR_Colour_ToARGB(colour, alpha);
    const uint32_t col[4] = {c, c, c, c};
    const float pts[8] = {x1, y1, x2, y2, x3, y3, x4, y4};
    const float u0 = float(e->x) * p->texelW, v0 = float(e->y) * p->texelH;
    const float u1 = float(e->x + e->w) * p->texelW, v1 = float(e->y + e->h) * p->texelH;
    // An untrimmed picture fills the frame, so the four points can be used directly.
    if (!Trimmed(e)) {
        GR_Texture_DrawQuad(p->texture, pts, u0, v0, u1, v1, col);
        return true;
    }
    // The four points stand for the whole frame; the trimmed picture covers its share of it.
    const float fw = float(e->oWidth), fh = float(e->oHeight);
    // In frame shares: a frame 100 wide with xOffset 20 and cropWidth 50 covers s from 0.2 to 0.7.
    DrawQuadPart(p, QuadMap(pts, col), float(e->xOffset) / fw, float(e->yOffset) / fh,
                 float(e->xOffset + e->cropWidth) / fw, float(e->yOffset + e->cropHeight) / fh, u0, v0, u1, v1);
    return true;
}

bool GR_Texture_DrawExt(int32_t id, float xo, float yo, float x, float y, float xs, float ys, float angle,
                        int32_t colour, float alpha) {
    TexturePage* p = Live(id);
    if (!p) return false;
    // A page without a size is given 8 x 8 with a texel of 1/8, so the quad covers the full
    // texture (8 * 0.125 = 1). This is stored in the page and applies to later draws too.
    if (p->width == 0 || p->height == 0) {
        p->width = 8;
        p->height = 8;
        p->texelW = p->texelH = 0.125f;
    }
    // The origin (xo, yo) is scaled with the picture and lands on (x, y), which is also the pivot.
    // With xo = 16, xs = 2 and a width of 32, the quad runs from -32 to 32.
    float l = -xs * xo, t = -ys * yo;
    float r = l + xs * float(p->width), b = t + ys * float(p->height);
    uint32_t c = GR_Colour_ToARGB(colour, alpha);
    const uint32_t col[4] = {c, c, c, c};
    WriteQuad(p, x, y, l, t, r, b, MakeRot(angle, 0.001f), 0, 0, float(p->width) * p->texelW,
              float(p->height) * p->texelH, col, false);
    return true;
}

bool GR_Texture_DrawExtTPE(TPageEntry* e, float xo, float yo, float x, float y, float xs, float ys, float angle,
                           int32_t colour, float alpha) {
    TexturePage* p = PageOf(e);
    if (!p) return false;
    FixTarget(e);
    // The origin counts in frame pixels, so the trimmed offset is taken off: xo = 10 and xOffset =
    // 4 at scale 1 put the left edge at -6.
    float l = -xs * (xo - float(e->xOffset)), t = -ys * (yo - float(e->yOffset));
    float r = l + xs * float(e->cropWidth), b = t + ys * float(e->cropHeight);
    uint32_t c = GR_Colour_ToARGB(colour, alpha);
    const uint32_t col[4] = {c, c, c, c};
    WriteQuad(p, x, y, l, t, r, b, MakeRot(angle, 0.001f), float(e->x) * p->texelW, float(e->y) * p->texelH,
              float(e->x + e->w) * p->texelW, float(e->y + e->h) * p->texelH, col, g_CornerIdMode);
    return true;
}

bool GR_Texture_DrawPart(int32_t id, float left, float top, float w, float h, float x, float y, float xs, float ys,
                         float angle, int32_t colour, float alpha) {
    TexturePage* p = Live(id);
    if (!p) return false;
    uint32_t c = GR_Colour_ToARGB(colour, alpha);
    const uint32_t col[4] = {c, c, c, c};
    // The part's top-left corner sits on (x, y) and is the pivot. The part isn't cut to the page,
    // so a rectangle past its edge samples beyond it.
    WriteQuad(p, x, y, 0, 0, w * xs, h * ys, MakeRot(angle, 0.001f), left * p->texelW, top * p->texelH,
              (left + w) * p->texelW, (top + h) * p->texelH, col, false);
    return true;
}

namespace {
// Steps 1 to 3 of the item part drawer: clips the part to the cropped image's top-left.
struct PartClip {
    // Here x and y are the moved draw position, w and h the remaining unscaled size, and hoff and
    // voff the part's start inside the cropped picture.
    float x, y, w, h, hoff, voff, s, c;
};
PartClip ClipPart(TPageEntry* e, float left, float top, float w, float h, float x, float y, float xs, float ys,
                  float angle) {
    PartClip k{x, y, w, h, 0, 0, std::sin(angle), std::cos(angle)};
    if (float(e->xOffset) > left) {
        // The part starts left of the picture, so the empty strip is skipped and the position
        // moves along the rotated x axis in whole pixels. With xOffset 10, left 4, scale 1.5 and
        // no angle, d is 6, x grows by 9 and the width shrinks by 6.
        float d = float(e->xOffset) - left;
        k.x += std::trunc(d * k.c * xs);
        k.y -= std::trunc(d * k.s * ys);
        k.w -= d;
        k.hoff = 0;
    } else {
        // The part starts inside the picture: the position stays and only the texture start moves,
        // so left 12 with xOffset 10 gives 2.
        k.hoff = left - float(e->xOffset);
    }
    if (float(e->yOffset) > top) {
        // The same for the strip above the picture, this time along the rotated downward axis, on
        // top of any shift already made for the left side.
        float d = float(e->yOffset) - top;
        k.x += std::trunc(d * k.s * xs);
        k.y += std::trunc(d * k.c * ys);
        k.h -= d;
        k.voff = 0;
    } else {
        k.voff = top - float(e->yOffset);
    }
    return k;
}
} // namespace

bool GR_Texture_DrawPartTPE(TPageEntry* e, float left, float top, float w, float h, float x, float y, float xs,
                            float ys, float angle, int32_t colour, float alpha) {
    TexturePage* p = PageOf(e);
    if (!p) return false;
    FixTarget(e);
    PartClip k = ClipPart(e, left, top, w, h, x, y, xs, ys, angle);
    // ClipPart cut only the left and top; this cuts the right and bottom. With cropWidth 50, hoff
    // 40 and a width of 30, 10 pixels remain.
    if (k.hoff + k.w > float(e->cropWidth)) k.w = float(e->cropWidth) - k.hoff;
    if (k.voff + k.h > float(e->cropHeight)) k.h = float(e->cropHeight) - k.voff;
    // The part lies wholly in the trimmed border. That counts as drawn, because true here means
    // the page was live.
    if (k.w <= 0 || k.h <= 0) return true;
    // Texture pixels per target pixel: a source 25 wide shown 50 wide gives 0.5, so a part of 20
    // target pixels reads 10 source pixels.
    float rx = float(e->w) / float(e->cropWidth), ry = float(e->h) / float(e->cropHeight);
    float u0 = (float(e->x) + rx * k.hoff) * p->texelW;
    float u1 = (float(e->x) + rx * k.hoff + rx * k.w) * p->texelW;
    float v0 = (float(e->y) + ry * k.voff) * p->texelH;
    float v1 = (float(e->y) + ry * k.voff + ry * k.h) * p->texelH;
    Rot rot = MakeRot(angle, 0.001f);
    float cx[4], cy[4];
    float r = k.w * xs, b = k.h * ys;
    rot.Apply(k.x, k.y, 0, 0, &cx[0], &cy[0]);
    rot.Apply(k.x, k.y, r, 0, &cx[1], &cy[1]);
    rot.Apply(k.x, k.y, r, b, &cx[2], &cy[2]);
    rot.Apply(k.x, k.y, 0, b, &cx[3], &cy[3]);
    const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
    uint32_t c = GR_Colour_ToARGB(colour, alpha);
    // This quad is split along the TR-BL diagonal, unlike WriteQuad, which splits along TL-BR.
    static const int order[6] = {0, 1, 3, 1, 2, 3};
    QuadVertex* v = Alloc(p, 6);
    if (!v) return true;
    for (int i = 0; i < 6; ++i) {
        int q = order[i];
        v[i] = {cx[q], cy[q], g_Transform.depth, g_CornerIdMode ? WithId(c, q) : c, us[q], vs[q]};
    }
    return true;
}

bool GR_Texture_DrawGeneral(int32_t id, float left, float top, float w, float h, float x, float y, float xs,
                            float ys, float angle, int32_t c1, int32_t c2, int32_t c3, int32_t c4, float alpha) {
    TexturePage* p = Live(id);
    if (!p) return false;
    uint32_t a = AlphaTruncated(alpha);
    // One colour per corner in the order TL, TR, BR, BL, all sharing one alpha byte.
    const uint32_t col[4] = {Pack(c1, a), Pack(c2, a), Pack(c3, a), Pack(c4, a)};
    WriteQuad(p, x, y, 0, 0, w * xs, h * ys, MakeRot(angle, 0.0001f), left * p->texelW, top * p->texelH,
              (left + w) * p->texelW, (top + h) * p->texelH, col, false);
    return true;
}

bool GR_Texture_DrawGeneralTPE(TPageEntry* e, float left, float top, float w, float h, float x, float y, float xs,
                               float ys, float angle, int32_t c1, int32_t c2, int32_t c3, int32_t c4, float alpha) {
    TexturePage* p = PageOf(e);
    if (!p) return false;
    FixTarget(e);
    // The part asked for (frame pixels) cut to the picture the item holds. A negative width or height reaches
    // back from left or top: the quad still runs from the part's own corners, so its texture coordinates run
    // backwards, and the cut keeps each end on its own corner.
    const float xo = float(e->xOffset), yo = float(e->yOffset);
    const float right = left + w, bottom = top + h;
    // The edges are sorted before the cut so that negative sizes work. With left 10 and w -4 the
    // span is 6 to 10, and x0 and x1 below become 10 and 6 again, which mirrors the picture.
    const float l = std::max(std::min(left, right), xo);
    const float r = std::min(std::max(left, right), xo + float(e->cropWidth));
    const float t = std::max(std::min(top, bottom), yo);
    const float b = std::min(std::max(top, bottom), yo + float(e->cropHeight));
    // Also leaves on a zero width or height, so the divisions by w and h further down can't meet
    // 0.
    if (!(l < r && t < b)) return true;
    // The cut's ends at the part's left and top corner (x0, y0) and at its far corner (x1, y1).
    const float x0 = w < 0 ? r : l, x1 = w < 0 ? l : r, y0 = h < 0 ? b : t, y1 = h < 0 ? t : b;
    // Source pixels count one for one, whatever the item's source-to-target ratio (the tile drawer relies on it).
    const float u0 = (float(e->x) + (x0 - xo)) * p->texelW, u1 = (float(e->x) + (x1 - xo)) * p->texelW;
    const float v0 = (float(e->y) + (y0 - yo)) * p->texelH, v1 = (float(e->y) + (y1 - yo)) * p->texelH;
    const uint32_t a = AlphaRounded(alpha);
    const uint32_t col[4] = {Pack(c1, a), Pack(c2, a), Pack(c3, a), Pack(c4, a)};
    const Rot rot = MakeRot(angle, 0.0001f);
    // Exact comparison is intended: an end that wasn't cut still holds the very value it started
    // from.
    const bool whole = x0 == left && y0 == top && x1 == right && y1 == bottom;
    float pts[8];
    if (whole || (col[0] == col[1] && col[1] == col[2] && col[2] == col[3])) {
        // One colour, or the whole part: the drawn rectangle is the part's own, placed as the part places it.
        const float ql = x0 == left ? 0 : (x0 - left) * xs, qt = y0 == top ? 0 : (y0 - top) * ys;
        // Uncut ends use 0 or the full scaled size directly, so no rounding creeps in from
        // subtracting left or top. A cut end is measured from the part's corner: left 10, x0 12
        // and scale 2 start the quad at 4.
        const float qr = x1 == right ? w * xs : (x1 - left) * xs, qb = y1 == bottom ? h * ys : (y1 - top) * ys;
        rot.Apply(x, y, ql, qt, &pts[0], &pts[1]);
        rot.Apply(x, y, qr, qt, &pts[2], &pts[3]);
        rot.Apply(x, y, qr, qb, &pts[4], &pts[5]);
        rot.Apply(x, y, ql, qb, &pts[6], &pts[7]);
        GR_Texture_DrawQuad(p->texture, pts, u0, v0, u1, v1, col);
        return true;
    }
    // Corner colours blend over the whole part: the picture takes its share of the part's quad.
    rot.Apply(x, y, 0, 0, &pts[0], &pts[1]);
    rot.Apply(x, y, w * xs, 0, &pts[2], &pts[3]);
    rot.Apply(x, y, w * xs, h * ys, &pts[4], &pts[5]);
    rot.Apply(x, y, 0, h * ys, &pts[6], &pts[7]);
    // The points describe the uncut part, and the shares pick the picture out of it: a part 40
    // wide from 0 with the picture at 10 to 30 covers 0.25 to 0.75. With a negative w both terms
    // change sign, so the shares stay within 0..1.
    DrawQuadPart(p, QuadMap(pts, col), (x0 - left) / w, (y0 - top) / h, (x1 - left) / w, (y1 - top) / h, u0, v0, u1,
                 v1);
    return true;
}

// Takes finished positions as x, y pairs in the order TL, TR, BR, BL, and a device texture instead
// of an id, so the caller has done the lookup and rotation.
void GR_Texture_DrawQuad(DeviceTexture* tex, const float pts[8], float u0, float v0, float u1, float v1,
                         const uint32_t colours[4]) {
    auto* v = static_cast<QuadVertex*>(BatchAllocVerts(4, tex, 24, 6));
    if (!v) return;
    const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
    // Splits along TL-BR, the same diagonal QuadMap assumes. Changing it here alone would make
    // trimmed and untrimmed pictures bend differently on a skewed quad.
    static const int order[6] = {0, 1, 2, 2, 3, 0};
    for (int i = 0; i < 6; ++i) {
        int k = order[i];
        uint32_t c = g_CornerIdMode ? WithId(colours[k], k) : colours[k];
        v[i] = {pts[2 * k], pts[2 * k + 1], g_Transform.depth, c, us[k], vs[k]};
    }
}

namespace {
// Start of a tiled run: x rounded, wrapped to one step before the view edge.
float TileStart(float pos, int step, bool tiled, float viewStart) {
    // The step must not be 0 when tiled; the caller makes sure it is at least 1. Position 70 with
    // step 32 and the view at 100 goes to 6, then -26, and steps forward to 70, the tile that
    // covers the view's edge.
    int s = int(std::nearbyint(pos));
    if (tiled) {
        s = s % step;
        if (s > 0) s -= step;
        while (viewStart > float(s + step)) s += step;
    }
    return float(s);
}
} // namespace

bool GR_Texture_DrawTiled(int32_t id, float xo, float yo, float x, float y, float xs, float ys, bool htiled,
                          bool vtiled, float vl, float vt, float vw, float vh, int32_t colour, float alpha) {
    TexturePage* p = Live(id);
    if (!p) return false;
    // Tiles advance by whole pixels but are drawn at their full scaled size: a width of 10 at
    // scale 1.25 steps by 12 and draws 12.5. A step below 1 is refused, since the loops would not
    // advance.
    int tw = int(float(p->width) * xs), th = int(float(p->height) * ys);
    if (tw < 1 || th < 1) return false;
    float sx = TileStart(x, tw, htiled, vl);
    if (vl + vw <= sx) return true;
    float sy = TileStart(y, th, vtiled, vt);
    uint32_t c = Pack(colour, AlphaRounded(alpha));
    float u1 = float(p->width) * p->texelW, v1 = float(p->height) * p->texelH;
    float w = float(p->width) * xs, h = float(p->height) * ys;
    for (float cx = sx;; cx += float(tw)) {
        // The bottom edge is tested before drawing, so a start below the view draws nothing, tiled
        // or not.
        for (float ry = sy; vt + vh > ry; ry += float(th)) {
            float l = cx - xs * xo, t = ry - ys * yo;
            // Kind 6 takes four vertices per quad, in order round its edge. If none are given,
            // this tile is skipped and the run goes on.
            auto* v = static_cast<QuadVertex*>(BatchAllocVerts(6, p->texture, 24, 4));
            if (v) {
                float z = g_Transform.depth;
                v[0] = {l, t, z, c, 0, 0};
                v[1] = {l + w, t, z, c, u1, 0};
                v[2] = {l + w, t + h, z, c, u1, v1};
                v[3] = {l, t + h, z, c, 0, v1};
            }
            if (!vtiled) break;
        }
        // Stops when the next column would start at or beyond the right edge of the view.
        if (!htiled || !(vl + vw > cx + float(tw))) break;
    }
    return true;
}

bool GR_Texture_DrawTiledTPE(TPageEntry* e, float xo, float yo, float x, float y, float xs, float ys, bool htiled,
                             bool vtiled, int32_t, int32_t, int32_t, int32_t, int32_t colour, float alpha) {
    TexturePage* p = PageOf(e);
    if (!p) return false;
    // Refuses tiny, zero and negative scales, as the tile size is a divisor below.
    if (xs < 0.0001f || ys < 0.0001f) return false;
    FixTarget(e);
    // Untiled, or seen through a camera that is not 2D: one image.
    if ((!htiled && !vtiled) || Camera_ActiveNot2D())
        return GR_Texture_DrawExtTPE(e, xo, yo, x, y, xs, ys, 0, colour, alpha);
    // Brings viewArea up to date, so it has to come before the area is read. The four unnamed
    // parameters play no part in the result.
    GR_UpdateCullArea();
    const GRArea& a = g_Transform.viewArea;
    // The step is the full frame, not the cropped picture, so the trimmed border stays visible as
    // a gap between tiles.
    float tw = float(e->oWidth) * xs, th = float(e->oHeight) * ys;
    if (tw <= 0 || th <= 0) return false;
    float cw = tw, ch = th;
    if (htiled) {
        // Adds spare columns, because the start can lie almost two tiles before the view. For a
        // view 320 wide and tiles of 64 the count is 7.98, cut to 7; with x = 70 and the view at 0
        // the first tile starts at 6 - 64 = -58 and the last ends at 390.
        cw = ((float(a.right - a.left) + tw - 1) / tw + 2) * tw;
        x = std::fmod(x - float(a.left), tw) + float(a.left) - tw;
    }
    if (vtiled) {
        ch = ((float(a.bottom - a.top) + th - 1) / th + 2) * th;
        y = std::fmod(y - float(a.top), th) + float(a.top) - th;
    }
    // A direction that isn't tiled still has its size equal to one tile, which gives a count of 1.
    int cols = int(cw / tw), rows = int(ch / th);
    if (rows < 1 || cols < 1) return true;
    uint32_t c = GR_Colour_ToARGB(colour, alpha);
    uint32_t ids[4] = {c, c, c, c};  // BL, TL, TR, BR
    // Ids follow this drawer's own corner order, so BL is 0 here, where the other drawers give 0
    // to TL.
    if (g_CornerIdMode)
        for (int i = 0; i < 4; ++i) ids[i] = WithId(c, i);
    float u0 = float(e->x) * p->texelW, u1 = float(e->x + e->w) * p->texelW;
    float v0 = float(e->y) * p->texelH, v1 = float(e->y + e->h) * p->texelH;
    float qw = float(e->cropWidth) * xs, qh = float(e->cropHeight) * ys;
    long remaining = long(cols) * long(rows) * 6;
    QuadVertex* v = nullptr;
    int left = 0;
    float z = g_Transform.depth;
    for (int r = 0; r < rows; ++r) {
        for (int col = 0; col < cols; ++col) {
            if (left == 0) {
                long n = std::min<long>(BatchMaxVerts(), remaining);
                // Cut to a multiple of 6 so that no quad is split between two reservations. With a
                // limit of 100 vertices, each full run takes 96.
                if (n > 6) n -= n % 6;
                v = Alloc(p, int(n));
                left = int(n);
                if (!v) return true;
            }
            // Worked out from the column number and not by adding up steps, so rounding errors
            // don't build up over a long row.
            float l = x + float(e->xOffset) * xs + float(col) * tw;
            float t = y + float(e->yOffset) * ys + float(r) * th;
            v[0] = {l, t + qh, z, ids[0], u0, v1};
            v[1] = {l, t, z, ids[1], u0, v0};
            v[2] = {l + qw, t, z, ids[2], u1, v0};
            v[3] = {l + qw, t, z, ids[2], u1, v0};
            v[4] = {l + qw, t + qh, z, ids[3], u1, v1};
            v[5] = {l, t + qh, z, ids[0], u0, v1};
            v += 6;
            left -= 6;
            remaining -= 6;
        }
    }
    return true;
}
