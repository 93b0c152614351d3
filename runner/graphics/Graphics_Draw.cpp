// Draw state, primitive shapes and the user primitive builder, drawn through the batcher.
#include "runner/graphics/Graphics_Draw.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "runner/core/Code/Code_Error.h"
#include "runner/graphics/Graphics_Colour.h"
#include "runner/graphics/Graphics_Texture.h"
#include "runner/graphics_api/Batch.h"
#include "runner/graphics_api/Graphics_DisplayM.h"
#include "runner/graphics_api/TexturesM.h"
#include "runner/graphics_api/Transforms.h"

// The drawing colour in device order, with the alpha in its top byte. The setters keep that byte
// equal to g_DrawAlphaByte, so colour and alpha may be set in either order.
uint32_t g_DrawColour = 0xFF000000u;
int32_t g_DrawAlphaByte = 255;
int32_t g_CirclePrecision = 24;

namespace {

using V16 = BatchVertex16;
using V24 = BatchVertex24;

// The game's default draw colour (script colour), black until the game data names one.
int32_t s_GameDefaultColour = 0;

// Cosine and sine for points 0 to g_CirclePrecision inclusive. The extra last entry closes the
// circle and lets loops read index i + 1.
std::vector<float> s_Cos, s_Sin;

void BuildTables() {
    int p = g_CirclePrecision;
    s_Cos.assign(size_t(p + 1), 0.0f);
    s_Sin.assign(size_t(p + 1), 0.0f);
    for (int i = 0; i <= p; ++i) {
        double a = double(i) * 2.0 * M_PI / double(p);
        s_Cos[size_t(i)] = float(std::cos(a));
        s_Sin[size_t(i)] = float(std::sin(a));
    }
}

void EnsureTables() {
    // Covers drawing before the tables are first built, and a precision changed directly through
    // the global: 24 steps need 25 entries.
    if (int(s_Cos.size()) != g_CirclePrecision + 1) BuildTables();
}

float OX() { return g_Transform.pixelSizeX; }
float OY() { return g_Transform.pixelSizeY; }
float Z() { return g_Transform.depth; }
// Shapes given their own colours still take the current drawing alpha.
uint32_t Packed(int32_t colour) { return GR_Colour_ToARGB_Byte(colour, g_DrawAlphaByte); }

// A null result means the batcher gave no room, so callers test it before writing. The 16-byte
// form holds position and colour; the 24-byte form adds texture coordinates.
V16* Alloc16(int kind, int n) { return static_cast<V16*>(BatchAllocVerts(kind, g_WhiteTexture, 16, n)); }
V24* Alloc24(int kind, int n) { return static_cast<V24*>(BatchAllocVerts(kind, g_WhiteTexture, 24, n)); }

void Order(float& a, float& b) {
    if (a > b) std::swap(a, b);
}

bool IsWhole(float v) { return std::floor(v) == v; }

// The primitive builder.
struct PrimBuilder {
    int kind = 0;
    int32_t texture = -1;
    TPageEntry* entry = nullptr;
    float pageW = 1.0f, pageH = 1.0f;
    int count = 0;
    V24 verts[1001];
};
// One builder serves all GR_Prim calls: a begin resets it, the vertex calls fill it and
// GR_Prim_End sends it, so two primitives cannot be built at once.
PrimBuilder s_Prim;

void PrimAdd(float x, float y, uint32_t c, float u, float v) {
    // Vertices past 1001 are dropped without a message; there is no splitting as in the 3D
    // assembler.
    if (s_Prim.count >= 1001) return;
    if (s_Prim.entry) {
        // Turns coordinates within the page item into coordinates on its page: x 100, cropWidth 50
        // and a page 200 wide put u 1 at 0.75.
        u = (float(s_Prim.entry->cropWidth) * u + float(s_Prim.entry->x)) / s_Prim.pageW;
        v = (float(s_Prim.entry->cropHeight) * v + float(s_Prim.entry->y)) / s_Prim.pageH;
    }
    // Unlike the shapes, positions here get no pixel offset. The depth is the one current when the
    // vertex is added, not when the primitive ends.
    s_Prim.verts[s_Prim.count++] = {x, y, Z(), c, u, v};
}

} // namespace

void Graphics_InitDefaults() {
    g_CirclePrecision = 24;
    BuildTables();
}

void GR_Draw_SetColour(int32_t colour) { g_DrawColour = GR_Colour_ToARGB_Byte(colour, g_DrawAlphaByte); }

void GR_Draw_SetDefaultColour(int32_t colour) {
    s_GameDefaultColour = colour;
    GR_Draw_SetColour(colour);
}

void GR_Draw_ResetToDefaultColour() { GR_Draw_SetColour(s_GameDefaultColour); }

void GR_Draw_SetAlpha(float alpha) {
    // The byte is updated first because the next line reads it. The colour channels stay
    // untouched.
    g_DrawAlphaByte = GR_AlphaToByte(alpha);
    g_DrawColour = GR_Colour_SetAlpha(g_DrawColour, g_DrawAlphaByte);
}

uint32_t GR_Draw_GetColour() {
    uint32_t c = g_DrawColour;
    // Swaps red and blue back to script order but leaves the alpha in the top byte: opaque red,
    // stored as 0xFFFF0000, comes back as 0xFF0000FF.
    return (c & 0xFF000000u) | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

float GR_Draw_GetAlpha() { return float(g_DrawAlphaByte) / 255.0f; }

// The parts are not clamped, so one above 255 carries into the next channel. (255, 128, 0) gives
// 255 + 32768 = 33023.
int32_t GR_MakeColour(int32_t r, int32_t g, int32_t b) { return r + g * 256 + b * 65536; }

void GR_Draw_Clear(uint32_t deviceColour) {
    // Shapes still waiting in the batch were drawn before the clear, so they go out first;
    // otherwise they would appear on top of it.
    BatchFlush();
    GR_D3D_Clear(deviceColour, 1.0f, 0, 7);
}

void GR_Draw_ClearAlpha(uint32_t colourWord, float alpha) {
    // The colour word is already in device order, so only its alpha byte is replaced.
    GR_Draw_Clear(GR_Colour_SetAlpha(colourWord, GR_AlphaToByte(alpha)));
}

void GR_Draw_SetCirclePrecision(int32_t steps) {
    steps = std::clamp(steps, 4, 64);
    // Rounds down to a multiple of 4, so 30 becomes 28, and quarter circles then end exactly on
    // table entries. The clamp before it keeps the result at 4 or more.
    steps -= steps % 4;
    g_CirclePrecision = steps;
    BuildTables();
}

void GR_Draw_PointColour(float x, float y, int32_t colour) {
    if (V16* v = Alloc16(1, 1)) v[0] = {x + OX(), y + OY(), Z(), Packed(colour)};
}

void GR_Draw_Point(float x, float y) {
    if (V16* v = Alloc16(1, 1)) v[0] = {x + OX(), y + OY(), Z(), g_DrawColour};
}

void GR_Draw_Line(float x1, float y1, float x2, float y2) {
    if (V16* v = Alloc16(2, 2)) {
        v[0] = {x1 + OX(), y1 + OY(), Z(), g_DrawColour};
        v[1] = {x2 + OX(), y2 + OY(), Z(), g_DrawColour};
    }
}

void GR_Draw_LineColour(float x1, float y1, float x2, float y2, int32_t c1, int32_t c2) {
    if (V16* v = Alloc16(2, 2)) {
        v[0] = {x1 + OX(), y1 + OY(), Z(), Packed(c1)};
        v[1] = {x2 + OX(), y2 + OY(), Z(), Packed(c2)};
    }
}

namespace {
void WideLine(float x1, float y1, float x2, float y2, float width, uint32_t a, uint32_t b) {
    float px = x1 + OX(), py = y1 + OY(), qx = x2 + OX(), qy = y2 + OY();
    float dx = qx - px, dy = qy - py;
    float len = std::sqrt(dx * dx + dy * dy);
    // A line without length has no direction, and the divisions below need one.
    if (len == 0.0f) return;
    float h = width / 2.0f;
    // Half the width, turned at right angles to the line. For (0, 0) to (10, 0) with width 4, ex
    // is 0 and ey is 2, so the corners lie 2 above and 2 below the line.
    float ex = h * dy / len, ey = h * dx / len;
    if (V16* v = Alloc16(6, 4)) {
        v[0] = {px - ex, py + ey, Z(), a};
        v[1] = {qx - ex, qy + ey, Z(), b};
        v[2] = {qx + ex, qy - ey, Z(), b};
        v[3] = {px + ex, py - ey, Z(), a};
    }
}
} // namespace

void GR_Draw_LineWidth(float x1, float y1, float x2, float y2, float width) {
    WideLine(x1, y1, x2, y2, width, g_DrawColour, g_DrawColour);
}

void GR_Draw_LineWidthColour(float x1, float y1, float x2, float y2, float width, int32_t c1, int32_t c2) {
    WideLine(x1, y1, x2, y2, width, Packed(c1), Packed(c2));
}

namespace {
void Triangle(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t a, uint32_t b, uint32_t c,
              bool outline) {
    float ox = OX(), oy = OY();
    if (outline) {
        // A line strip does not close by itself, so the first corner is stored again as the fourth
        // vertex.
        if (V24* v = Alloc24(3, 4)) {
            v[0] = {x1 + ox, y1 + oy, Z(), a, 0, 0};
            v[1] = {x2 + ox, y2 + oy, Z(), b, 0, 0};
            v[2] = {x3 + ox, y3 + oy, Z(), c, 0, 0};
            v[3] = {x1 + ox, y1 + oy, Z(), a, 0, 0};
        }
    } else if (V24* v = Alloc24(4, 3)) {
        v[0] = {x1 + ox, y1 + oy, Z(), a, 0, 0};
        v[1] = {x2 + ox, y2 + oy, Z(), b, 0, 0};
        v[2] = {x3 + ox, y3 + oy, Z(), c, 0, 0};
    }
}
} // namespace

void GR_Draw_Triangle(float x1, float y1, float x2, float y2, float x3, float y3, bool outline) {
    Triangle(x1, y1, x2, y2, x3, y3, g_DrawColour, g_DrawColour, g_DrawColour, outline);
}

void GR_Draw_TriangleColour(float x1, float y1, float x2, float y2, float x3, float y3, int32_t c1, int32_t c2,
                            int32_t c3, bool outline) {
    Triangle(x1, y1, x2, y2, x3, y3, Packed(c1), Packed(c2), Packed(c3), outline);
}

void GR_Draw_Rectangle(float x1, float y1, float x2, float y2, bool outline) {
    Order(x1, x2);
    Order(y1, y2);
    float ox = OX(), oy = OY();
    uint32_t c = g_DrawColour;
    if (!outline) {
        if (V24* v = Alloc24(4, 6)) {
            // Only the far edges get the pixel offset, so the fill takes in the last column and
            // row: with an offset of 1, 10 to 20 covers 10 to 21.
            v[0] = {x1, y1, Z(), c, 0, 0};
            v[1] = {x2 + ox, y1, Z(), c, 0, 0};
            v[2] = {x2 + ox, y2 + oy, Z(), c, 0, 0};
            v[3] = {x2 + ox, y2 + oy, Z(), c, 0, 0};
            v[4] = {x1, y2 + oy, Z(), c, 0, 0};
            v[5] = {x1, y1, Z(), c, 0, 0};
        }
        return;
    }
    const float xs[5] = {x1 + ox, x2 + ox, x2 + ox, x1 + ox, x1 + ox};
    const float ys[5] = {y1 + oy, y1 + oy, y2 + oy, y2 + oy, y1 + oy};
    if (V24* v = Alloc24(3, 5))
        for (int i = 0; i < 5; ++i) v[i] = {xs[i], ys[i], Z(), c, 0, 0};
    // Rasterisation can leave out the end pixel of a line, so the four corners are drawn again as
    // points.
    if (V24* v = Alloc24(1, 4))
        for (int i = 0; i < 4; ++i) v[i] = {xs[i], ys[i], Z(), c, 0, 0};
}

void GR_Draw_RectangleColour(float x1, float y1, float x2, float y2, int32_t c1, int32_t c2, int32_t c3, int32_t c4,
                             bool outline) {
    // The offset goes on the second corner as passed in, before the corners are sorted.
    float right = x2 + OX(), bottom = y2 + OY();
    if (x1 > right) std::swap(x1, right);
    if (y1 > bottom) std::swap(y1, bottom);
    // Moves a far edge off an exact whole coordinate: 10 to 20 with an offset of 1 ends at 21.01.
    // Edges with a fraction stay where they are.
    if (IsWhole(right)) right += 0.01f;
    if (IsWhole(bottom)) bottom += 0.01f;
    uint32_t a = Packed(c1), b = Packed(c2), c = Packed(c3), d = Packed(c4);
    // The same five vertices serve both forms. The repeated first corner closes the outline, and
    // in the fan it only adds a triangle without area.
    if (V24* v = Alloc24(outline ? 3 : 6, 5)) {
        v[0] = {x1, y1, Z(), a, 0, 0};
        v[1] = {right, y1, Z(), b, 0, 0};
        v[2] = {right, bottom, Z(), c, 0, 0};
        v[3] = {x1, bottom, Z(), d, 0, 0};
        v[4] = {x1, y1, Z(), a, 0, 0};
    }
}

void GR_Draw_EllipseGeneral(float x1, float y1, float x2, float y2, uint32_t centre, uint32_t edge, bool outline) {
    EnsureTables();
    x1 += OX();
    x2 += OX();
    y1 += OY();
    y2 += OY();
    float cx = (x1 + x2) / 2.0f, cy = (y1 + y2) / 2.0f;
    // Taking the absolute size lets the corners come in either order.
    float rx = std::fabs(x2 - x1) / 2.0f, ry = std::fabs(y2 - y1) / 2.0f;
    int p = g_CirclePrecision;
    if (!outline) {
        // One separate triangle from the centre for each step, so 24 steps need 72 vertices. The
        // shading from centre to edge comes from their two colours.
        V16* v = Alloc16(4, p * 3);
        if (!v) return;
        for (int i = 0; i < p; ++i) {
            v[3 * i] = {cx, cy, Z(), centre};
            v[3 * i + 1] = {cx + s_Cos[size_t(i)] * rx, cy + s_Sin[size_t(i)] * ry, Z(), edge};
            v[3 * i + 2] = {cx + s_Cos[size_t(i + 1)] * rx, cy + s_Sin[size_t(i + 1)] * ry, Z(), edge};
        }
        return;
    }
    // The outline has one more point than there are steps, to return to its start, and it ignores
    // the centre colour.
    V16* v = Alloc16(3, p + 1);
    if (!v) return;
    for (int i = 0; i <= p; ++i) v[i] = {cx + s_Cos[size_t(i)] * rx, cy + s_Sin[size_t(i)] * ry, Z(), edge};
}

void GR_Draw_Ellipse(float x1, float y1, float x2, float y2, bool outline) {
    GR_Draw_EllipseGeneral(x1, y1, x2, y2, g_DrawColour, g_DrawColour, outline);
}

void GR_Draw_EllipseColour(float x1, float y1, float x2, float y2, int32_t c1, int32_t c2, bool outline) {
    GR_Draw_EllipseGeneral(x1, y1, x2, y2, Packed(c1), Packed(c2), outline);
}

void GR_Draw_Circle(float x, float y, float r, bool outline) {
    GR_Draw_EllipseGeneral(x - r, y - r, x + r, y + r, g_DrawColour, g_DrawColour, outline);
}

void GR_Draw_CircleColour(float x, float y, float r, int32_t c1, int32_t c2, bool outline) {
    GR_Draw_EllipseGeneral(x - r, y - r, x + r, y + r, Packed(c1), Packed(c2), outline);
}

void GR_Draw_RoundRectGeneral(float x1, float y1, float x2, float y2, float xr, float yr, uint32_t centre,
                              uint32_t edge, bool outline) {
    EnsureTables();
    x1 += OX();
    x2 += OX();
    y1 += OY();
    y2 += OY();
    float w = std::fabs(x2 - x1), h = std::fabs(y2 - y1);
    float cx = (x1 + x2) / 2.0f, cy = (y1 + y2) / 2.0f;
    // xr and yr are the full width and height of the corner ellipse, limited to the rectangle's
    // size. A width of 100 with xr 20 puts the arc centres 40 from the middle with radius 10; xr
    // 200 is cut to 100 and the top and bottom become half ellipses.
    float cw = std::min(xr, w), ch = std::min(yr, h);
    float dx = w / 2.0f - cw / 2.0f, dy = h / 2.0f - ch / 2.0f;
    int p = g_CirclePrecision;
    // One centre, four quarter arcs with both ends included, and one closing point: for 24 steps
    // that is 1 + 4 * 7 + 1 = 30.
    V24* v = Alloc24(outline ? 3 : 6, p + 6);
    if (!v) return;
    v[0] = {cx, cy, Z(), centre, 0, 0};
    int n = 1;
    const float ax[4] = {cx + dx, cx - dx, cx - dx, cx + dx}, ay[4] = {cy + dy, cy + dy, cy - dy, cy - dy};
    // Each quarter starts at the angle where the previous one ended but round the next corner's
    // centre, so joining the two points draws the straight side.
    for (int q = 0; q < 4; ++q)
        for (int i = q * p / 4; i <= (q + 1) * p / 4; ++i)
            v[n++] = {ax[q] + s_Cos[size_t(i)] * cw / 2.0f, ay[q] + s_Sin[size_t(i)] * ch / 2.0f, Z(), edge, 0, 0};
    // n is now the last slot, p + 5, and repeating the first arc point closes the shape.
    v[n] = v[1];
    // An outline must not start at the centre, so slot 0 becomes a copy of the first arc point and
    // the first segment has no length.
    if (outline) v[0] = v[1];
}

namespace {
void NudgedCorners(float& x1, float& y1, float& x2, float& y2) {
    // Sorting comes first, so the nudge falls on the right and bottom edges whichever way the
    // corners were given.
    Order(x1, x2);
    Order(y1, y2);
    if (IsWhole(x2)) x2 += 0.01f;
    if (IsWhole(y2)) y2 += 0.01f;
}
} // namespace

void GR_Draw_RoundRect(float x1, float y1, float x2, float y2, float xr, float yr, bool outline) {
    NudgedCorners(x1, y1, x2, y2);
    GR_Draw_RoundRectGeneral(x1, y1, x2, y2, xr, yr, g_DrawColour, g_DrawColour, outline);
}

void GR_Draw_RoundRectColour(float x1, float y1, float x2, float y2, float xr, float yr, int32_t c1, int32_t c2,
                             bool outline) {
    NudgedCorners(x1, y1, x2, y2);
    GR_Draw_RoundRectGeneral(x1, y1, x2, y2, xr, yr, Packed(c1), Packed(c2), outline);
}

void GR_Draw_Arrow(float x1, float y1, float x2, float y2, float size) {
    float dx = x2 - x1, dy = y2 - y1;
    float len = std::sqrt(dx * dx + dy * dy);
    if (len == 0.0f) return;
    // The head is never longer than the arrow itself.
    size = std::min(size, len);
    float ux = size * dx / len, uy = size * dy / len;
    // The middle of the head's base, size back from the tip. For (0, 0) to (10, 0) with size 6 it
    // is (4, 0), and the base corners below lie a third of the size to each side, at (4, 2) and
    // (4, -2).
    float bx = x2 - ux, by = y2 - uy;
    float ox = OX(), oy = OY();
    GR_Draw_Line(x1, y1, x2, y2);
    if (V24* v = Alloc24(4, 3)) {
        v[0] = {bx - uy / 3.0f + ox, by + ux / 3.0f + oy, Z(), g_DrawColour, 0, 0};
        v[1] = {x2 + ox, y2 + oy, Z(), g_DrawColour, 0, 0};
        v[2] = {bx + uy / 3.0f + ox, by - ux / 3.0f + oy, Z(), g_DrawColour, 0, 0};
    }
}

void GR_Draw_Button(float x1, float y1, float x2, float y2, bool up) {
    // A raised button is white on its top and left half and grey on the other; a pressed one swaps
    // the two.
    int32_t first = up ? 0xFFFFFF : 0x808080, second = up ? 0x808080 : 0xFFFFFF;
    GR_Draw_TriangleColour(x1, y1, x2, y1, x1, y2, first, first, first, false);
    GR_Draw_TriangleColour(x1, y2, x2, y1, x2, y2, second, second, second, false);
    // Drawn last, so the drawing colour covers the middle and only a rim of the two triangles
    // stays visible.
    GR_Draw_Rectangle(x1 + 2, y1 + 2, x2 - 2, y2 - 2, false);
}

void GR_Draw_Healthbar(float x1, float y1, float x2, float y2, float amount, int32_t back, int32_t minc, int32_t midc,
                       int32_t maxc, int32_t direction, bool showBack, bool showBorder) {
    // The full-size border belongs to the background and appears only with it; the filled part
    // gets its own border further down.
    if (showBack) {
        GR_Draw_RectangleColour(x1, y1, x2, y2, back, back, back, back, false);
        if (showBorder) GR_Draw_RectangleColour(x1, y1, x2, y2, 0, 0, 0, 0, true);
    }
    amount = std::clamp(amount, 0.0f, 100.0f);
    // An empty bar stops here, after its background has been drawn.
    if (amount <= 0.0f) return;
    float f = amount / 100.0f;
    float bx1 = x1, by1 = y1, bx2 = x2, by2 = y2;
    // Each direction keeps one edge fixed: 1 the x2 edge, 2 the y1 edge, 3 the y2 edge, anything
    // else the x1 edge. A bar from 0 to 200 at 25 ends at 50 by default and starts at 150 with
    // direction 1.
    switch (direction) {
    case 1: bx1 = x2 - (x2 - x1) * f; break;
    case 2: by2 = y1 + (y2 - y1) * f; break;
    case 3: by1 = y2 - (y2 - y1) * f; break;
    default: bx2 = x1 + (x2 - x1) * f; break;
    }
    // Two blends meet at 50, where the colour is exactly midc: 25 lies halfway between minc and
    // midc, 75 halfway between midc and maxc.
    int32_t col = amount <= 50.0f ? GR_Colour_Merge(minc, midc, amount / 50.0f)
                                  : GR_Colour_Merge(midc, maxc, (amount - 50.0f) / 50.0f);
    GR_Draw_RectangleColour(bx1, by1, bx2, by2, col, col, col, col, false);
    if (showBorder) GR_Draw_RectangleColour(bx1, by1, bx2, by2, 0, 0, 0, 0, true);
}

void GR_Prim_Begin(int32_t kind, intptr_t texture) {
    if (texture == -1 || GR_Texture_Exists(int32_t(texture))) {
        s_Prim.kind = kind;
        s_Prim.count = 0;
        // Without an item, PrimAdd passes texture coordinates through unchanged.
        s_Prim.entry = nullptr;
        s_Prim.texture = int32_t(texture);
        return;
    }
    TPageEntry* e = texture < 16385 ? nullptr : GR_Handle_ToEntry(texture);
    if (!e) {
        // The builder is left as it was, so the kind and vertices of the earlier primitive are
        // still there.
        ShowRuntimeError("%s", "Illegal texture supplied.");
        return;
    }
    s_Prim.kind = kind;
    s_Prim.count = 0;
    s_Prim.entry = e;
    s_Prim.texture = e->tp;
    DeviceTexture* dt = GR_Texture_GetDeviceTexture(e->tp);
    // A page without a device texture counts as 1 by 1, which keeps PrimAdd from dividing by an
    // unset size.
    s_Prim.pageW = dt ? float(dt->width) : 1.0f;
    s_Prim.pageH = dt ? float(dt->height) : 1.0f;
}

void GR_Prim_Vertex(float x, float y) { PrimAdd(x, y, g_DrawColour, 0, 0); }

void GR_Prim_VertexColour(float x, float y, int32_t colour, float alpha) {
    PrimAdd(x, y, GR_Colour_ToARGB_Byte(colour, GR_AlphaToByte(alpha)), 0, 0);
}

void GR_Prim_VertexTexture(float x, float y, float u, float v) { PrimAdd(x, y, g_DrawColour, u, v); }

void GR_Prim_VertexTextureColour(float x, float y, float u, float v, int32_t colour, float alpha) {
    PrimAdd(x, y, GR_Colour_ToARGB_Byte(colour, GR_AlphaToByte(alpha)), u, v);
}

void GR_Prim_End() {
    // Counts the whole primitives the vertices make: four fan vertices give two triangles, two
    // give none. An unknown kind, or less than one primitive, draws nothing.
    int n = s_Prim.count, prims = 0;
    switch (s_Prim.kind) {
    case 1: prims = n; break;
    case 2: prims = n / 2; break;
    case 3: prims = n - 1; break;
    case 4: prims = n / 3; break;
    case 5:
    case 6: prims = n - 2; break;
    default: return;
    }
    if (prims < 1) return;
    DeviceTexture* dt = GR_Texture_GetDeviceTexture(s_Prim.texture);
    void* v = BatchAllocVerts(s_Prim.kind, dt, 24, n);
    // The vertices are copied and the count is not reset, so GR_Prim_Count keeps its value until
    // the next begin, and a second end would send the same vertices again.
    if (v) std::copy(s_Prim.verts, s_Prim.verts + n, static_cast<V24*>(v));
}

int32_t GR_Prim_Count() { return s_Prim.count; }
