// The texel stage of pixel programs: the rectangle of stage 0 a draw can read, and the copy of it
// that a program makes before the draw's pixels.
#include "platform/gfx/SoftDevice.h"

#include <cmath>
#include <cstring>

namespace zb::gfx {

namespace {

constexpr int64_t kSplitTexels = 16384;
constexpr int kMinBandRows = 4;

int VertexCount(Prim type, int primitives) {
    switch (type) {
    case Prim::LineList: return 2 * primitives;
    case Prim::LineStrip: return primitives + 1;
    case Prim::TriangleList: return 3 * primitives;
    case Prim::TriangleStrip:
    case Prim::TriangleFan: return primitives + 2;
    default: return primitives;
    }
}

// Texels [first, last) of one axis that coordinates lo..hi (texture units) can reach: two texels of
// slack cover bilinear taps and rounding; wrapping or mirroring past an edge reaches the whole axis.
void AxisRange(double lo, double hi, int size, uint32_t addressing, int& first, int& last) {
    double a = std::floor(lo * size) - 2, b = std::ceil(hi * size) + 2;
    if (!(a == a) || !(b == b)) {  // not numbers
        first = 0;
        last = size;
        return;
    }
    if (addressing == ADDRESS_CLAMP) {
        first = int(std::clamp(a, 0.0, double(size - 1)));
        last = int(std::clamp(b, 0.0, double(size - 1))) + 1;
    } else if (a >= 0 && b <= size - 1) {
        first = int(a);
        last = int(b) + 1;
    } else {
        first = 0;
        last = size;
    }
}

} // namespace

void SoftDevice::PrepareTexels(Prim type, const VertexLayout& layout, const void* vertices, int primitiveCount) {
    const int w = ctx_.tw, h = ctx_.th;
    double uMin = 0, uMax = 0, vMin = 0, vMax = 0;
    if (layout.texcoord >= 0) {
        const auto* base = static_cast<const uint8_t*>(vertices);
        int n = VertexCount(type, primitiveCount);
        uMin = vMin = HUGE_VAL;
        uMax = vMax = -HUGE_VAL;
        for (int i = 0; i < n; ++i) {
            float uv[2];
            std::memcpy(uv, base + size_t(i) * size_t(layout.stride) + size_t(layout.texcoord), 8);
            if (!std::isfinite(uv[0]) || !std::isfinite(uv[1])) {
                uMin = vMin = -HUGE_VAL;
                uMax = vMax = HUGE_VAL;
                break;
            }
            uMin = std::min(uMin, double(uv[0]));
            uMax = std::max(uMax, double(uv[0]));
            vMin = std::min(vMin, double(uv[1]));
            vMax = std::max(vMax, double(uv[1]));
        }
    }
    Rect r;
    AxisRange(uMin, uMax, w, ctx_.addrU, r.left, r.right);
    AxisRange(vMin, vMax, h, ctx_.addrV, r.top, r.bottom);
    size_t size = size_t(w) * size_t(h);
    if (texels_.size() < size) texels_.resize(size);
    region_ = TexelRegion{ctx_.tex, texels_.data(), w, h, ctx_.addrU, ctx_.addrV, r};
    int rows = r.bottom - r.top;
    int64_t area = int64_t(rows) * (r.right - r.left);
    texelBands_ = 1;
    if (pool_.Threads() > 1 && area >= kSplitTexels) texelBands_ = std::min(pool_.Threads() * 2, rows / kMinBandRows);
    if (texelBands_ > 1) pool_.Run(texelBands_, TexelTask, this);
    else program_.texels(region_, r.top, r.bottom, program_.user);
    ctx_.tex = texels_.data();
}

void SoftDevice::TexelTask(int band, void* self) {
    const auto* d = static_cast<const SoftDevice*>(self);
    const Rect& r = d->region_.rect;
    int rows = r.bottom - r.top;
    int top = r.top + int(int64_t(rows) * band / d->texelBands_);
    int bottom = r.top + int(int64_t(rows) * (band + 1) / d->texelBands_);
    d->program_.texels(d->region_, top, bottom, d->program_.user);
}

} // namespace zb::gfx
