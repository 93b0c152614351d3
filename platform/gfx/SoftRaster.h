// Pixel pipeline of the software device: per-draw context, texel fetch, blending and span shaders.
#pragma once

#include "platform/gfx/GfxDevice.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zb::gfx::soft {

// The textures and sampler states of every stage, for pixel programs.
struct StageTable {
    const uint32_t* tex[kMaxSamplers] = {};
    int w[kMaxSamplers] = {}, h[kMaxSamplers] = {};
    uint32_t addrU[kMaxSamplers] = {}, addrV[kMaxSamplers] = {}, filter[kMaxSamplers] = {};
};

// Everything a pixel needs, captured once per draw call.
struct Ctx {
    uint32_t* dst = nullptr;
    int pitch = 0;  // pixels
    float* depth = nullptr;
    int clipL = 0, clipT = 0, clipR = 0, clipB = 0;  // right and bottom exclusive

    const uint32_t* tex = nullptr;
    int tw = 0, th = 0;
    uint32_t addrU = ADDRESS_WRAP, addrV = ADDRESS_WRAP;
    uint32_t magFilter = FILTER_POINT, minFilter = FILTER_POINT;
    bool modulate = true;
    bool texWhite = false;  // the texture is one white texel: every sample of it is white

    bool simple = true;  // no depth, stencil, alpha test or fog; full write mask; plain or normal blend
    // Set when the output is as simple but for another blend mode that has an exact row form: blends
    // n colours over n target pixels as BlendGeneric does pixel by pixel.
    void (*blendRow)(const Ctx&, uint32_t* d, const uint32_t* s, int n) = nullptr;
    bool depthOnly = false;  // as simple, but with the depth test on
    bool blend = false;
    uint32_t srcBlend = BLEND_ONE, dstBlend = BLEND_ZERO;
    uint32_t srcBlendA = BLEND_ONE, dstBlendA = BLEND_ZERO;
    uint32_t blendFactor = 0xFFFFFFFFu;
    bool alphaTest = false;
    uint32_t alphaFunc = CMP_ALWAYS, alphaRef = 0;
    bool zTest = false, zWrite = false;
    uint32_t zFunc = CMP_LESSEQUAL;
    float minZ = 0.0f, maxZ = 1.0f;
    uint32_t writeMask = 0xFFFFFFFFu;  // channel mask in pixel form
    uint8_t* stencil = nullptr;        // set while the stencil test is on
    uint32_t stencilFunc = CMP_ALWAYS, stencilRef = 0, stencilMask = 0xFF, stencilWriteMask = 0xFF;
    uint32_t stencilFail = 1, stencilZFail = 1, stencilPass = 1;
    bool fog = false;
    uint32_t fogMode = FOG_LINEAR;
    double fogStart = 0.0, fogEnd = 1.0, fogDensity = 1.0;
    uint32_t fogColour = 0;
    bool flatShade = false;
    PixelProgramFn program = nullptr;  // a pixel program's per-pixel form
    void (*colourMap)(uint32_t*, int, void*) = nullptr;  // or its colour stage after the fixed pipeline
    void* programUser = nullptr;
    StageTable stages;
};

// One texture as the samplers read it.
struct TexView {
    const uint32_t* tex = nullptr;
    int tw = 0, th = 0;
    uint32_t addrU = ADDRESS_WRAP, addrV = ADDRESS_WRAP;
};

// Triangle set-up: attribute planes in pixel space from an origin.
struct Tri {
    double ox = 0, oy = 0;
    double u0 = 0, dudx = 0, dudy = 0, v0 = 0, dvdx = 0, dvdy = 0;  // texels
    double c0[4] = {}, dcdx[4] = {}, dcdy[4] = {};                   // a, r, g, b in 0..255
    double z0 = 0, dzdx = 0, dzdy = 0;
    double f0 = 0, dfdx = 0, dfdy = 0;  // fog distance
    double q0 = 1, dqdx = 0, dqdy = 0;  // 1 / w; the other planes hold attribute / w when perspective
    uint32_t flat = 0xFFFFFFFFu;
    int colMode = 0;
    bool linear = false;
    int64_t dU = 0, dV = 0;      // 16.16 texel steps per pixel
    int32_t dC[4] = {};          // 16.16 colour steps per pixel
};

// floor for values well inside the int64 range (the hot paths never see others).
inline double Floor(double x) {
    if (!(x > -4.0e18 && x < 4.0e18)) return x > 0 ? 4.0e18 : -4.0e18;  // NaN and huge values are pinned
    double t = double(int64_t(x));
    return t > x ? t - 1.0 : t;
}

// floor(v) as an integer, pinned to a safe range.
inline int64_t FloorToInt(double v) { return int64_t(Floor(v)); }

inline uint32_t Div255(uint32_t x) { return (x + 127) / 255; }

// Four 8-bit channels in 16-bit lanes: B, R, G, A from the bottom.
inline uint64_t Spread(uint32_t c) {
    uint64_t v = c;
    return (v | (v << 24)) & 0x00FF00FF00FF00FFull;
}
inline uint32_t Pack(uint64_t x) { return uint32_t(x & 0x00FF00FFu) | (uint32_t(x >> 24) & 0xFF00FF00u); }
// round(x / 255) in every lane, exact for lane values up to 255 * 255.
inline uint64_t Div255Lanes(uint64_t x) {
    x += 0x0080008000800080ull;
    return ((x + ((x >> 8) & 0x00FF00FF00FF00FFull)) >> 8) & 0x00FF00FF00FF00FFull;
}

inline uint32_t Mul8(uint32_t a, uint32_t b) {
    uint32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

// Channel by channel a × b / 255, rounded to nearest.
[[gnu::always_inline]] inline uint32_t Modulate(uint32_t a, uint32_t b) {
    return Mul8(a >> 24, b >> 24) << 24 | Mul8((a >> 16) & 0xFF, (b >> 16) & 0xFF) << 16 |
           Mul8((a >> 8) & 0xFF, (b >> 8) & 0xFF) << 8 | Mul8(a & 0xFF, b & 0xFF);
}

inline int WrapCoord(int i, int n, uint32_t mode) {
    if (mode == ADDRESS_WRAP) {
        if ((n & (n - 1)) == 0) return i & (n - 1);
        int m = i % n;
        return m < 0 ? m + n : m;
    }
    if (mode == ADDRESS_MIRROR) {
        int p = 2 * n;
        int m = i % p;
        if (m < 0) m += p;
        return m < n ? m : p - 1 - m;
    }
    return i < 0 ? 0 : (i >= n ? n - 1 : i);
}

// Bilinear weights (256 - fx, fx) x (256 - fy, fy); each channel is the weighted sum >> 16.
inline uint32_t Lerp2D(uint32_t c00, uint32_t c10, uint32_t c01, uint32_t c11, uint32_t fx, uint32_t fy) {
    uint64_t w00 = (256 - fx) * (256 - fy), w10 = fx * (256 - fy), w01 = (256 - fx) * fy, w11 = fx * fy;
    auto rb = [](uint32_t c) { return uint64_t(c & 0x00FF0000u) << 16 | (c & 0xFFu); };
    auto ag = [](uint32_t c) { return uint64_t(c & 0xFF000000u) << 8 | ((c >> 8) & 0xFFu); };
    uint64_t RB = (rb(c00) * w00 + rb(c10) * w10 + rb(c01) * w01 + rb(c11) * w11) >> 16;
    uint64_t AG = (ag(c00) * w00 + ag(c10) * w10 + ag(c01) * w01 + ag(c11) * w11) >> 16;
    RB &= 0x000000FF000000FFull;
    AG &= 0x000000FF000000FFull;
    return uint32_t(RB >> 16) | uint32_t(RB) | uint32_t(AG >> 8) | uint32_t(AG) << 8;
}

// Point sample at 16.16 texel coordinates (U, V) with the addressing of `c` (a Ctx or a TexView).
template <class C>
inline uint32_t SamplePoint(const C& c, int64_t U, int64_t V) {
    int x = WrapCoord(int(U >> 16), c.tw, c.addrU);
    int y = WrapCoord(int(V >> 16), c.th, c.addrV);
    return c.tex[size_t(y) * size_t(c.tw) + size_t(x)];
}

// Bilinear sample: taps around (U - 0.5, V - 0.5) with 8-bit weights.
template <class C>
inline uint32_t SampleLinear(const C& c, int64_t U, int64_t V) {
    U -= 32768;
    V -= 32768;
    int ix = int(U >> 16), iy = int(V >> 16);
    uint32_t fx = uint32_t((U >> 8) & 0xFF), fy = uint32_t((V >> 8) & 0xFF);
    int x0 = WrapCoord(ix, c.tw, c.addrU), x1 = WrapCoord(ix + 1, c.tw, c.addrU);
    int y0 = WrapCoord(iy, c.th, c.addrV), y1 = WrapCoord(iy + 1, c.th, c.addrV);
    const uint32_t* r0 = c.tex + size_t(y0) * size_t(c.tw);
    const uint32_t* r1 = c.tex + size_t(y1) * size_t(c.tw);
    return Lerp2D(r0[x0], r0[x1], r1[x0], r1[x1], fx, fy);
}

inline bool Compare(uint32_t func, double a, double b) {
    switch (func) {
    case CMP_NEVER: return false;
    case CMP_LESS: return a < b;
    case CMP_EQUAL: return a == b;
    case CMP_LESSEQUAL: return a <= b;
    case CMP_GREATER: return a > b;
    case CMP_NOTEQUAL: return a != b;
    case CMP_GREATEREQUAL: return a >= b;
    default: return true;
    }
}

inline uint32_t BlendNormal(uint32_t s, uint32_t d) {
    uint32_t a = s >> 24;
    if (a == 255) return s;
    if (a == 0) return d;
    return Pack(Div255Lanes(Spread(s) * a + Spread(d) * (255 - a)));
}

uint32_t BlendGeneric(const Ctx& c, uint32_t s, uint32_t d);

using BlendRowFn = void (*)(const Ctx&, uint32_t* d, const uint32_t* s, int n);
// The exact row form of the context's blend factors (after the both-alpha modes are resolved and
// with the alpha factors the same as the colour ones), or null: one factor must be zero or one, the
// other any factor but source-alpha-saturate.
BlendRowFn SelectBlendRow(const Ctx& c);
uint32_t ApplyFog(const Ctx& c, uint32_t col, double dist);

inline uint8_t StencilOp(uint32_t op, uint8_t v, uint8_t ref) {
    switch (op) {
    case 2: return 0;
    case 3: return ref;
    case 4: return v == 255 ? 255 : uint8_t(v + 1);
    case 5: return v == 0 ? 0 : uint8_t(v - 1);
    case 6: return uint8_t(~v);
    case 7: return uint8_t(v + 1);
    case 8: return uint8_t(v - 1);
    default: return v;
    }
}

inline void StencilWrite(const Ctx& c, uint8_t* sp, uint32_t op) {
    uint8_t v = StencilOp(op, *sp, uint8_t(c.stencilRef));
    uint8_t m = uint8_t(c.stencilWriteMask);
    *sp = uint8_t((*sp & ~m) | (v & m));
}

// Alpha test, stencil, depth, fog, blend and write mask for the pixel at index `i` of the target.
inline void OutputGeneric(const Ctx& c, size_t i, uint32_t col, double z, double fogDist) {
    if (c.alphaTest && !Compare(c.alphaFunc, double(col >> 24), double(c.alphaRef & 0xFF))) return;
    uint8_t* sp = c.stencil ? c.stencil + i : nullptr;
    if (sp && !Compare(c.stencilFunc, double(c.stencilRef & c.stencilMask & 0xFF), double(*sp & c.stencilMask))) {
        StencilWrite(c, sp, c.stencilFail);
        return;
    }
    if (c.depth) {
        float* zp = c.depth + i;
        float zf = float(std::clamp(z, double(c.minZ), double(c.maxZ)));
        if (c.zTest && !Compare(c.zFunc, zf, *zp)) {
            if (sp) StencilWrite(c, sp, c.stencilZFail);
            return;
        }
        if (c.zWrite) *zp = zf;
    }
    if (sp) StencilWrite(c, sp, c.stencilPass);
    uint32_t* d = c.dst + i;
    if (c.fog) col = ApplyFog(c, col, fogDist);
    if (c.blend) col = BlendGeneric(c, col, *d);
    *d = (col & c.writeMask) | (*d & ~c.writeMask);
}

using SpanFn = void (*)(const Ctx&, const Tri&, int y, int xa, int xb);

// Span shader for texture mode (0 none, 1 point clamp, 2 linear clamp, 3 any addressing),
// colour mode (0 none, 1 flat, 2 interpolated), the simple or depth-only output path, and whether
// the colours pass through the context's colour stage before output.
SpanFn SelectSpan(int texMode, int colMode, bool simple, bool depthOnly, bool mapped);
// Draws rows y0..y1, columns xa..xb, of an upright rectangle with `span` when every row would take
// the span's unscaled block copy, with the pixels the span gives row by row; false (nothing drawn)
// otherwise.
bool UnscaledRect(const Ctx& c, const Tri& t, SpanFn span, int y0, int y1, int xa, int xb);
// Span shader of perspective triangles: attributes divided by the interpolated 1 / w per pixel.
void SpanPerspective(const Ctx& c, const Tri& t, int y, int xa, int xb);
// Span shader that runs the pixel program (uv planes in texture units, colour planes always set).
void SpanProgram(const Ctx& c, const Tri& t, int y, int xa, int xb);

} // namespace zb::gfx::soft
