// The legacy 3D primitive assembler with its split rules, and the block, cylinder, cone, ellipsoid,
// wall and floor tessellators.
#include "runner/graphics/Graphics_D3D.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runner/graphics/Graphics_Colour.h"
#include "runner/graphics/Graphics_Draw.h"
#include "runner/graphics/Graphics_Texture.h"
#include "runner/graphics_api/Batch.h"
#include "runner/graphics_api/RenderStateManager.h"
#include "runner/graphics_api/TexturesM.h"

namespace {

// State of the one primitive being gathered. GR_3D_PrimBegin resets it, Add fills the store and
// EndPart hands it on, so primitives cannot be nested. The item and page sizes are set only when
// the texture was given as a page item.
struct Assembler {
    D3DVertex store[kD3DStoreSize];
    int count = 0;
    int kind = 0;
    int limit = 0;
    int32_t textureId = -1;
    TPageEntry* item = nullptr;
    float pageW = 1.0f, pageH = 1.0f;
};
Assembler s_A;
GRD3DRecorderFn s_Recorder = nullptr;
void* s_RecorderUser = nullptr;

// Pi rounded to float precision and held in a double, so the sine at the end of a full turn comes
// out near 1.7e-7 rather than 0.
constexpr double kPi = 3.1415927410125732;

// Kinds 1 to 6 are points, lines, line strip, triangles, triangle strip and triangle fan. Other
// kinds can be gathered but are not sent anywhere.
bool Drawable(int kind) { return kind >= 1 && kind <= 6; }

int LimitOf(int kind) {
    if (kind == 0) return 0;
    // A triangle list stops at 999, which is 333 whole triangles, so a split never cuts one in
    // two. The full 1000 is even, which does the same for line pairs.
    return kind == 4 ? 999 : kD3DStoreSize;
}

void EndPart() {
    Assembler& a = s_A;
    if (!Drawable(a.kind) || a.count <= 0) return;
    // A recorder replaces the batcher entirely and is not told the texture. It gets a pointer into
    // the shared store, so it must copy what it wants to keep before the next vertices arrive.
    if (s_Recorder) return s_Recorder(a.kind, a.count, a.store, s_RecorderUser);
    DeviceTexture* tex = a.textureId == -1 ? nullptr : GR_Texture_GetDeviceTexture(a.textureId);
    void* room = BatchAllocVerts(a.kind, tex, 36, a.count);
    if (room) std::memcpy(room, a.store, sizeof(D3DVertex) * size_t(a.count));
}

// Draws what is gathered and restarts the store so the shape goes on across the seam.
void Split() {
    Assembler& a = s_A;
    EndPart();
    D3DVertex* v = a.store;
    int n = a.count;
    switch (a.kind) {
    // The last point becomes the first of the next part, so the segment across the seam is still
    // drawn.
    case 3:
        v[0] = v[n - 1];
        a.count = 1;
        break;
    case 5:
        // The last two vertices carry on the strip. After 1000 vertices, 998 and 999 move to 0 and
        // 1; both positions are even, so the next triangle keeps its winding. For an odd count the
        // doubled first vertex adds one empty triangle, which shifts the winding by one to match.
        if (n % 2 == 0) {
            v[0] = v[n - 2];
            v[1] = v[n - 1];
            a.count = 2;
        } else {
            D3DVertex last = v[n - 1], prev = v[n - 2];
            v[0] = v[1] = prev;
            v[2] = last;
            a.count = 3;
        }
        break;
    // The hub stays in slot 0 and only the last rim point is carried over.
    case 6:
        v[1] = v[n - 1];
        a.count = 2;
        break;
    default:
        a.count = 0;
        break;
    }
}

void Add(float x, float y, float z, float nx, float ny, float nz, float u, float v, uint32_t colour) {
    Assembler& a = s_A;
    // Tested before storing, so a split happens only when another vertex really comes: exactly
    // 1000 strip vertices go out in one part.
    if (a.count >= a.limit) Split();
    if (a.count >= kD3DStoreSize) a.count = 0;  // a kind that draws nothing never grows past the store
    // Maps 0 to 1 across the item onto its place on the page. With x 64, cropWidth 32 and a page
    // 256 wide, u 0.5 becomes (64 + 16) / 256 = 0.3125.
    if (a.item) {
        u = (float(a.item->x) + float(float(a.item->cropWidth) * u)) / a.pageW;
        v = (float(a.item->y) + float(float(a.item->cropHeight) * v)) / a.pageH;
    }
    a.store[a.count++] = D3DVertex{x, y, z, nx, ny, nz, colour, u, v};
}

// In the device word bit 0 is the lowest bit of blue, so opaque white becomes 0xFFFFFFFE.
uint32_t ImplicitColour() { return g_DrawColour & ~1u; }

// The common frame of the shapes: repeat on for all samplers around the build, flushed on both sides.
template <typename Build>
void ShapeFrame(Build build) {
    // Vertices already waiting must be drawn under the old repeat setting, so they go out before
    // it changes.
    BatchFlush();
    bool repeat = GR_Texture_GetRepeat();
    GR_Texture_SetRepeat(true);
    build();
    // The shape itself must be drawn before the old setting comes back, or it would lose its
    // texture repeat.
    BatchFlush();
    GR_Texture_SetRepeat(repeat);
}

// Unit circle points 0 to steps. The last stands for the same angle as the first, so loops run to
// steps inclusive to close the ring; 128 steps fill all 129 entries.
struct Ring {
    int steps;
    float cosv[129], sinv[129];
};

Ring MakeRing(int32_t steps) {
    Ring r;
    // Below 3 there is no solid outline, and above 128 the arrays would overflow.
    r.steps = std::clamp<int32_t>(steps, 3, 128);
    for (int i = 0; i <= r.steps; ++i) {
        double angle = double(i) * 2.0 * kPi / double(r.steps);
        r.cosv[i] = float(std::cos(angle));
        r.sinv[i] = float(std::sin(angle));
    }
    return r;
}

// The closed bottom of the cylinder and cone: a fan at z1, ring points from the last down to 0.
void BottomFan(const Ring& r, float cx, float cy, float rx, float ry, float z1, intptr_t texture) {
    uint32_t c = ImplicitColour();
    GR_3D_PrimBegin(6, texture);
    Add(cx, cy, z1, 0, 0, -1, 0, 0, c);
    // Walking the ring backwards gives the bottom the opposite winding to the top cap, to go with
    // its downward normal.
    for (int i = r.steps; i >= 0; --i) Add(cx + r.cosv[i] * rx, cy + r.sinv[i] * ry, z1, 0, 0, -1, 0, 0, c);
    GR_3D_PrimEnd();
}

} // namespace

void GR_3D_SetRecorder(GRD3DRecorderFn fn, void* user) {
    s_Recorder = fn;
    s_RecorderUser = user;
}

void GR_3D_PrimBegin(int32_t kind, intptr_t texture) {
    Assembler& a = s_A;
    // Starting again discards any vertices gathered since the last begin, even if they were never
    // ended.
    a.count = 0;
    a.kind = kind;
    a.textureId = -1;
    a.item = nullptr;
    // The range is tested before the cast, since a 64-bit handle cut to 32 bits could match some
    // texture id by accident.
    if (texture >= INT32_MIN && texture <= INT32_MAX && GR_Texture_Exists(int32_t(texture))) {
        a.textureId = int32_t(texture);
    } else if (texture != -1) {
        TPageEntry* e = GR_Handle_ToEntry(texture);
        DeviceTexture* dt = e ? GR_Texture_GetDeviceTexture(e->tp) : nullptr;
        // Add divides by the page size, so a page without a size counts as no texture.
        if (dt && dt->width > 0 && dt->height > 0) {
            a.item = e;
            a.textureId = e->tp;
            a.pageW = float(dt->width);
            a.pageH = float(dt->height);
        }
    }
    a.limit = LimitOf(kind);
}

void GR_3D_Vertex(float x, float y, float z, float nx, float ny, float nz, float u, float v) {
    Add(x, y, z, nx, ny, nz, u, v, ImplicitColour());
}

void GR_3D_VertexColour(float x, float y, float z, float nx, float ny, float nz, float u, float v, int32_t colour,
                        float alpha) {
    // Bit 0 is set in the script colour, where it belongs to red, before the channels are swapped:
    // black at full alpha becomes 0xFF010000.
    Add(x, y, z, nx, ny, nz, u, v, GR_Colour_ToARGB_Byte(colour | 1, GR_AlphaToByte(alpha)));
}

// The count and the store are left as they are, so the gathered vertices can be inspected until
// the next begin.
void GR_3D_PrimEnd() { EndPart(); }

int GR_3D_Count() { return s_A.count; }
// The index is clamped to the store, not to the count, so a slot at or past the count gives
// leftover contents.
const D3DVertex& GR_3D_StoredVertex(int i) { return s_A.store[std::clamp(i, 0, kD3DStoreSize - 1)]; }

void GR_3D_DrawBlock(float x1, float y1, float z1, float x2, float y2, float z2, intptr_t texture, float h,
                     float v) {
    struct Face {
        float n[3];
        float p[4][3];
        float uv[4][2];
    };
    // Each face has its own four corners, because corners shared between faces would need several
    // normals at once.
    const Face faces[6] = {
        {{0, 0, -1}, {{x1, y1, z1}, {x1, y2, z1}, {x2, y2, z1}, {x2, y1, z1}}, {{0, 0}, {0, v}, {h, v}, {h, 0}}},
        {{0, 0, 1}, {{x1, y1, z2}, {x2, y1, z2}, {x2, y2, z2}, {x1, y2, z2}}, {{0, 0}, {h, 0}, {h, v}, {0, v}}},
        {{0, 1, 0}, {{x1, y2, z1}, {x1, y2, z2}, {x2, y2, z2}, {x2, y2, z1}}, {{0, 0}, {0, v}, {h, v}, {h, 0}}},
        {{1, 0, 0}, {{x2, y2, z1}, {x2, y2, z2}, {x2, y1, z2}, {x2, y1, z1}}, {{0, 0}, {0, v}, {h, v}, {h, 0}}},
        {{0, -1, 0}, {{x2, y1, z1}, {x2, y1, z2}, {x1, y1, z2}, {x1, y1, z1}}, {{0, 0}, {0, v}, {h, v}, {h, 0}}},
        {{-1, 0, 0}, {{x1, y1, z1}, {x1, y1, z2}, {x1, y2, z2}, {x1, y2, z1}}, {{0, 0}, {0, v}, {h, v}, {h, 0}}},
    };
    ShapeFrame([&] {
        uint32_t c = ImplicitColour();
        GR_3D_PrimBegin(4, texture);
        // The order 0, 1, 2 and 2, 3, 0 makes two triangles of each face. That is 36 vertices in
        // all, well under the split limit.
        for (const Face& f : faces)
            for (int k : {0, 1, 2, 2, 3, 0})
                Add(f.p[k][0], f.p[k][1], f.p[k][2], f.n[0], f.n[1], f.n[2], f.uv[k][0], f.uv[k][1], c);
        GR_3D_PrimEnd();
    });
}

void GR_3D_DrawCylinder(float x1, float y1, float z1, float x2, float y2, float z2, intptr_t texture,
                        float hrepeat, float vrepeat, bool closed, int32_t steps) {
    const Ring r = MakeRing(steps);
    // The radii keep their sign, so swapped corners mirror the ring instead of failing.
    const float cx = (x1 + x2) / 2, cy = (y1 + y2) / 2, rx = (x2 - x1) / 2, ry = (y2 - y1) / 2;
    ShapeFrame([&] {
        uint32_t c = ImplicitColour();
        if (closed) {
            GR_3D_PrimBegin(6, texture);
            Add(cx, cy, z2, 0, 0, 1, 0, vrepeat, c);
            for (int i = 0; i <= r.steps; ++i) Add(cx + r.cosv[i] * rx, cy + r.sinv[i] * ry, z2, 0, 0, 1, 0, vrepeat, c);
            GR_3D_PrimEnd();
        }
        GR_3D_PrimBegin(5, texture);
        for (int i = 0; i <= r.steps; ++i) {
            // u runs from 0 to hrepeat round the ring: with 8 steps and hrepeat 2, point 4 gets 1.
            // The closing point needs its own u, which is why it is stored again.
            float u = float(i) * hrepeat / float(r.steps);
            float px = cx + r.cosv[i] * rx, py = cy + r.sinv[i] * ry;
            Add(px, py, z2, r.cosv[i], r.sinv[i], 0, u, vrepeat, c);
            Add(px, py, z1, r.cosv[i], r.sinv[i], 0, u, 0, c);
        }
        GR_3D_PrimEnd();
        if (closed) BottomFan(r, cx, cy, rx, ry, z1, texture);
    });
}

void GR_3D_DrawCone(float x1, float y1, float z1, float x2, float y2, float z2, intptr_t texture, float hrepeat,
                    float vrepeat, bool closed, int32_t steps) {
    const Ring r = MakeRing(steps);
    const float cx = (x1 + x2) / 2, cy = (y1 + y2) / 2, rx = (x2 - x1) / 2, ry = (y2 - y1) / 2;
    ShapeFrame([&] {
        uint32_t c = ImplicitColour();
        GR_3D_PrimBegin(5, texture);
        for (int i = 0; i <= r.steps; ++i) {
            float u = float(i) * hrepeat / float(r.steps);
            // The tip is repeated for each step so that every side gets its own u. Of each two
            // strip triangles, the one holding two tips has no area.
            Add(cx, cy, z2, 0, 0, 1, u, vrepeat, c);
            Add(cx + r.cosv[i] * rx, cy + r.sinv[i] * ry, z1, r.cosv[i], r.sinv[i], 0, u, 0, c);
        }
        GR_3D_PrimEnd();
        if (closed) BottomFan(r, cx, cy, rx, ry, z1, texture);
    });
}

void GR_3D_DrawEllipsoid(float x1, float y1, float z1, float x2, float y2, float z2, intptr_t texture,
                         float hrepeat, float vrepeat, int32_t steps) {
    const Ring r = MakeRing(steps);
    const float cx = (x1 + x2) / 2, cy = (y1 + y2) / 2, cz = (z1 + z2) / 2;
    const float rx = (x2 - x1) / 2, ry = (y2 - y1) / 2, rz = (z2 - z1) / 2;
    // Half a turn from pole to pole takes half as many bands as the ring has steps, rounded up: 24
    // steps give 12 bands of 15 degrees, 5 steps give 3.
    const int bands = (r.steps + 1) / 2;
    ShapeFrame([&] {
        uint32_t c = ImplicitColour();
        for (int j = 0; j < bands; ++j) {
            // Angles are measured from the z2 pole, so band 0 starts there and the last band ends
            // at z1. The lower edge of one band uses the same expression as the upper edge of the
            // next, so no gap opens between the strips.
            double a1 = double(j) * kPi / bands, a2 = double(j + 1) * kPi / bands;
            float s1 = float(std::sin(a1)), c1 = float(std::cos(a1)), s2 = float(std::sin(a2)), c2 = float(std::cos(a2));
            float v1 = float(j) * vrepeat / float(bands), v2 = float(j + 1) * vrepeat / float(bands);
            GR_3D_PrimBegin(5, texture);
            for (int i = 0; i <= r.steps; ++i) {
                float u = float(i) * hrepeat / float(r.steps);
                float ci = r.cosv[i], si = r.sinv[i];
                Add(cx + ci * s1 * rx, cy + si * s1 * ry, cz + c1 * rz, ci * s1, si * s1, c1, u, v1, c);
                Add(cx + ci * s2 * rx, cy + si * s2 * ry, cz + c2 * rz, ci * s2, si * s2, c2, u, v2, c);
            }
            GR_3D_PrimEnd();
        }
    });
}

void GR_3D_DrawWall(float x1, float y1, float z1, float x2, float y2, float z2, intptr_t texture, float hrepeat,
                    float vrepeat) {
    float dx = x2 - x1, dy = y2 - y1;
    // Only the x and y extent counts. A wall without it has no direction for its normal and is
    // skipped before anything is flushed.
    float length = std::sqrt(float(dx * dx + dy * dy));
    if (length == 0.0f) return;
    // The wall's direction turned a quarter in the x-y plane: a wall from (0, 0) to (10, 0) faces
    // (0, -1, 0).
    const float nx = dy / length, ny = -dx / length;
    ShapeFrame([&] {
        uint32_t c = ImplicitColour();
        GR_3D_PrimBegin(6, texture);
        Add(x1, y1, z1, nx, ny, 0, 0, 0, c);
        Add(x2, y2, z1, nx, ny, 0, hrepeat, 0, c);
        Add(x2, y2, z2, nx, ny, 0, hrepeat, vrepeat, c);
        Add(x1, y1, z2, nx, ny, 0, 0, vrepeat, c);
        GR_3D_PrimEnd();
    });
}

void GR_3D_DrawFloor(float x1, float y1, float z1, float x2, float y2, float z2, intptr_t texture, float hrepeat,
                     float vrepeat) {
    // The floor slopes along x only: its x1 edge lies at z1 and its x2 edge at z2. A level floor
    // with x2 above x1 gets the normal (0, 0, 1), and one with no extent in x and z is skipped.
    float dx = x2 - x1, dz = z2 - z1;
    float length = std::sqrt(float(dx * dx + dz * dz));
    if (length == 0.0f) return;
    const float nx = -dz / length, nz = dx / length;
    ShapeFrame([&] {
        uint32_t c = ImplicitColour();
        GR_3D_PrimBegin(6, texture);
        Add(x1, y1, z1, nx, 0, nz, 0, 0, c);
        Add(x1, y2, z1, nx, 0, nz, 0, vrepeat, c);
        Add(x2, y2, z2, nx, 0, nz, hrepeat, vrepeat, c);
        Add(x2, y1, z2, nx, 0, nz, hrepeat, 0, c);
        GR_3D_PrimEnd();
    });
}
