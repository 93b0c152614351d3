// The null device: keeps sizes, states and texture memory, draws nothing.
#include "platform/gfx/DeviceBase.h"

namespace zb::gfx {

namespace {

// Accepts every device call without touching a pixel: clears do nothing, draws only raise the
// counters, and StretchRect just reports whether both textures belong to this device. State,
// textures and present still work through the base class.
class NullDevice final : public DeviceBase {
public:
    using DeviceBase::DeviceBase;
    bool IsNull() const override { return true; }
    void Clear(uint32_t, uint32_t, float, uint32_t) override {}
    void Draw(Prim, const VertexLayout&, const void*, int primitiveCount) override {
        if (primitiveCount < 1) return;
        ++stats_.drawCalls;
        stats_.primitives += uint64_t(primitiveCount);
    }
    bool StretchRect(Texture* src, const Rect&, Texture* dst, const Rect&, bool) override {
        return Owns(src) && Owns(dst);
    }
};

} // namespace

std::unique_ptr<Device> CreateNullDevice(int width, int height) {
    return std::make_unique<NullDevice>(width, height);
}

} // namespace zb::gfx
