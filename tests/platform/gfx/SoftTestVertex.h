// The screen-space vertex the software device tests draw with, and their repeatable random numbers.
#pragma once

#include "platform/gfx/GfxDevice.h"

#include <cstdint>

namespace soft_test {

// Screen-space vertex: x, y, z, rhw, colour, u, v.
struct SV {
    float x, y, z, rhw;
    uint32_t c;
    float u, v;
};
inline const zb::gfx::VertexLayout kSV =
    zb::gfx::VertexLayout::FromCode(zb::gfx::kFvfXyzRhw | zb::gfx::kFvfDiffuse | zb::gfx::kFvfTex1);

struct Lcg {
    uint32_t s = 12345;
    uint32_t Next() { return s = s * 1664525u + 1013904223u; }
    float Unit() { return float(Next() >> 8) / float(1 << 24); }
};

} // namespace soft_test
