// State and resources shared by the null and software devices.
#pragma once

#include "platform/gfx/GfxDevice.h"

#include <unordered_set>

namespace zb::gfx {

// Supplies the part of the device interface that does not depend on how pixels are made, leaving
// IsNull, Clear, Draw and StretchRect to derived classes. Setters mostly just record values in
// protected members, which a derived class reads when it draws. Resources are held as raw
// pointers, and Owns decides which of them a call may use. The copy made by Present is kept apart
// from the back buffer, so drawing after a present does not alter the presented frame.
class DeviceBase : public Device {
public:
    DeviceBase(int width, int height);
    ~DeviceBase() override;

    int MaxTextureSize() const override { return 8192; }
    int RenderTargetCount() const override { return 1; }

    bool ResetBackBuffer(int width, int height) override;
    int BackBufferWidth() const override { return backBuffer_->Width(); }
    int BackBufferHeight() const override { return backBuffer_->Height(); }
    Texture* BackBuffer() override { return backBuffer_; }

    Texture* CreateTexture(int width, int height, bool renderTarget) override;
    void ReleaseTexture(Texture* texture) override;

    bool SetRenderTarget(Texture* target) override;
    Texture* GetRenderTarget() override { return target_; }

    void SetViewport(const Viewport& vp) override { viewport_ = vp; }
    Viewport GetViewport() const override { return viewport_; }
    void SetScissorRect(const Rect& r) override { scissor_ = r; }
    void SetTransform(TransformSlot slot, const float m[16]) override;
    void GetTransform(TransformSlot slot, float out[16]) const override;
    void SetRenderState(uint32_t state, uint32_t value) override;
    uint32_t GetRenderState(uint32_t state) const override;
    void SetSamplerState(int sampler, uint32_t state, uint32_t value) override;
    uint32_t GetSamplerState(int sampler, uint32_t state) const override;
    void SetTexture(int stage, Texture* texture) override;
    Texture* GetTexture(int stage) const override;
    void SetTextureModulate(bool on) override { modulate_ = on; }
    void SetLight(int index, const Light& light) override {
        if (index >= 0 && index < kMaxLights) lights_[index] = light;
    }
    void LightEnable(int index, bool on) override {
        if (index >= 0 && index < kMaxLights) lightOn_[index] = on;
    }
    // The range check comes first, so a bad index reads as disabled without touching the array.
    bool IsLightEnabled(int index) const override { return index >= 0 && index < kMaxLights && lightOn_[index]; }
    void GetLight(int index, Light* out) const override {
        // A bad index leaves *out unchanged, so callers should initialise it.
        if (index >= 0 && index < kMaxLights) *out = lights_[index];
    }
    void SetMaterial(const Material& material) override { material_ = material; }
    void GetMaterial(Material* out) const override { *out = material_; }
    using Device::SetPixelProgram;
    // This override alone would hide the two-argument overload of Device; the using declaration
    // keeps it callable, and it ends up here after wrapping its function in a PixelProgram.
    void SetPixelProgram(const PixelProgram& program) override { program_ = program; }
    void SetThreadCount(int n) override { threads_ = n > 0 ? n : 1; }
    int ThreadCount() const override { return threads_; }

    bool Present() override;
    FrameView PresentedFrame() const override;
    void SetPresentHook(std::function<void(const FrameView&)> hook) override {
        presentHook_ = std::move(hook);
    }
    const DeviceStats& Stats() const override { return stats_; }

protected:
    static Texture* NewTexture(int width, int height, bool renderTarget);
    // Compares pointer values without dereferencing them, so it can be asked about an unknown
    // pointer; null gives false.
    bool Owns(Texture* t) const { return t == backBuffer_ || textures_.count(t) != 0; }

    Texture* backBuffer_ = nullptr;
    // Borrowed: either backBuffer_ or a member of textures_, never deleted through this pointer.
    Texture* target_ = nullptr;
    std::unordered_set<Texture*> textures_;
    Viewport viewport_;
    Rect scissor_;
    // Indexed by TransformSlot: view 0, projection 1, world 2.
    float transforms_[3][16];
    bool transformsDirty_ = true;
    // Indexed directly by state number, so numbers without a named state still have a slot.
    uint32_t renderStates_[RS_COUNT];
    uint32_t samplerStates_[kMaxSamplers][SS_COUNT];
    Texture* stages_[kMaxSamplers] = {};
    bool modulate_ = true;
    Light lights_[kMaxLights];
    bool lightOn_[kMaxLights] = {};
    Material material_;
    PixelProgram program_;
    int threads_ = 1;
    std::unique_ptr<uint32_t[]> front_;
    int frontW_ = 0, frontH_ = 0;
    std::function<void(const FrameView&)> presentHook_;
    // Present counts itself here; draw counts are left to the derived class.
    DeviceStats stats_;
};

} // namespace zb::gfx
