// The game's shaders as pixel programs: invert, water, and the glow and blur of our own choosing.
#include "runner/graphics/Graphics_ShaderEffects.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "runner/graphics/Graphics_Shader.h"

using zb::gfx::PixelInput;
using zb::gfx::PixelProgram;
using zb::gfx::TexelRegion;

namespace {

// sha_invert: (1 - r, 1 - g, 1 - b, a) of the vertex colour times the texture.
void InvertColours(uint32_t* colours, int count, void*) {
    for (int i = 0; i < count; ++i) colours[i] ^= 0x00FFFFFFu;
}

// sha_water: the base texture sampled at (u + 0.004 cos(8 v + 0.08 time), v), alpha 1; no vertex colour.
uint32_t WaterPixel(const PixelInput& in, void* user) {
    const auto* s = static_cast<const ShaderRecord*>(user);
    float time = s->uniforms.empty() || s->uniforms[0].values.empty() ? 0.0f : s->uniforms[0].values[0];
    // Along a row v rarely changes: the cosine of the last phase is kept per thread.
    thread_local float lastPhase = std::nanf(""), lastCos = 0.0f;
    float phase = in.v * 8.0f + time * 0.08f;
    if (phase != lastPhase) {
        lastPhase = phase;
        lastCos = std::cos(phase);
    }
    float u = in.u + lastCos * 0.004f;
    return zb::gfx::SampleStage(in, s->baseTextureSampler, u, in.v) | 0xFF000000u;
}

// Sums of the four channels (a, r, g, b) of the (2R + 1) x (2R + 1) texels around every texel of
// rows [top, bottom) of the region; `finish` turns a texel and its sums into the new texel.
template <int R, class Finish>
void BoxTexels(const TexelRegion& r, int top, int bottom, Finish finish) {
    const int left = r.rect.left, width = r.rect.right - r.rect.left;
    const int cols = width + 2 * R;
    std::vector<int> colX(size_t(cols), 0);
    for (int k = 0; k < cols; ++k) colX[size_t(k)] = zb::gfx::TexelAddress(left - R + k, r.width, r.addrU);
    std::vector<uint32_t> sums(size_t(cols) * 4, 0);
    auto addRow = [&](int y, int sign) {
        const uint32_t* row = r.src + size_t(zb::gfx::TexelAddress(y, r.height, r.addrV)) * size_t(r.width);
        for (int k = 0; k < cols; ++k) {
            uint32_t p = row[colX[size_t(k)]];
            uint32_t* s = &sums[size_t(k) * 4];
            for (int c = 0; c < 4; ++c) s[c] += uint32_t(sign) * ((p >> (24 - 8 * c)) & 0xFF);
        }
    };
    for (int dy = -R; dy <= R; ++dy) addRow(top + dy, 1);
    for (int y = top; y < bottom; ++y) {
        if (y > top) {
            addRow(y - 1 - R, -1);
            addRow(y + R, 1);
        }
        uint32_t acc[4] = {};
        for (int k = 0; k < 2 * R + 1; ++k)
            for (int c = 0; c < 4; ++c) acc[c] += sums[size_t(k) * 4 + size_t(c)];
        const uint32_t* src = r.src + size_t(y) * size_t(r.width);
        uint32_t* dst = r.dst + size_t(y) * size_t(r.width);
        for (int x = 0; x < width; ++x) {
            dst[left + x] = finish(src[left + x], acc);
            if (x + 1 == width) break;
            const uint32_t* out = &sums[size_t(x) * 4];
            const uint32_t* in = &sums[size_t(x + 2 * R + 1) * 4];
            for (int c = 0; c < 4; ++c) acc[c] += in[c] - out[c];
        }
    }
}

// sha_bloom, a soft glow: each texel's red, green and blue plus a quarter of the 5 x 5 average
// around it (rounded), at most 255; alpha kept.
void BloomTexels(const TexelRegion& r, int top, int bottom, void*) {
    BoxTexels<2>(r, top, bottom, [](uint32_t p, const uint32_t* sum) {
        uint32_t out = p & 0xFF000000u;
        for (int c = 1; c < 4; ++c) {
            int shift = 24 - 8 * c;
            uint32_t glow = (sum[c] + 12) / 25 / 4;
            out |= std::min(((p >> shift) & 0xFF) + glow, 255u) << shift;
        }
        return out;
    });
}

// sha_blur, a box blur: every channel the 3 x 3 average around the texel (rounded).
void BlurTexels(const TexelRegion& r, int top, int bottom, void*) {
    BoxTexels<1>(r, top, bottom, [](uint32_t, const uint32_t* sum) {
        uint32_t out = 0;
        for (int c = 0; c < 4; ++c) out |= ((sum[c] + 4) / 9) << (24 - 8 * c);
        return out;
    });
}

} // namespace

NativeEffect ShaderEffect_ForName(const char* name) {
    if (!name) return NativeEffect::None;
    if (!std::strcmp(name, "sha_invert")) return NativeEffect::Invert;
    if (!std::strcmp(name, "sha_water")) return NativeEffect::Water;
    if (!std::strcmp(name, "sha_bloom")) return NativeEffect::Bloom;
    if (!std::strcmp(name, "sha_blur")) return NativeEffect::Blur;
    return NativeEffect::None;
}

PixelProgram ShaderEffect_Program(const ShaderRecord* s) {
    PixelProgram p;
    if (!s || !s->compiled) return p;
    p.user = const_cast<ShaderRecord*>(s);
    switch (s->effect) {
    case NativeEffect::Invert: p.colour = InvertColours; break;
    case NativeEffect::Water: p.pixel = WaterPixel; break;
    case NativeEffect::Bloom: p.texels = BloomTexels; break;
    case NativeEffect::Blur: p.texels = BlurTexels; break;
    case NativeEffect::None: break;
    }
    return p;
}
