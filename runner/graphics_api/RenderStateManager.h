// The render-state cache: wanted and applied render and sampler states, change flags and the state stack.
#pragma once

#include <cstdint>

constexpr int kRenderStateCount = 36;
constexpr int kSamplerCount = 8;
constexpr int kSamplerStateCount = 10;
constexpr int kStateStackSize = 32;

class CRenderStateManager {
public:
    CRenderStateManager() { Reset(); }

    void Reset();
    void SetRenderState(int index, uint32_t value);
    void SetSamplerState(int sampler, int state, uint32_t value);
    uint32_t GetRenderState(int index) const;
    uint32_t GetSamplerState(int sampler, int state) const;
    void ApplyChanges();
    void ForceAll();
    void PushStates();
    void PopStates();

    // True while any render or sampler state waits to be sent.
    bool Pending() const { return (renderChanged_ | samplerPending_) != 0; }
    int StackDepth() const { return depth_; }
    uint32_t AppliedRenderState(int index) const { return applied_[index]; }

private:
    void UpdatePending();

    uint64_t renderChanged_ = 0;                        // one bit per render state
    bool samplerChanged_[kSamplerCount * kSamplerStateCount] = {};
    uint32_t applied_[kRenderStateCount] = {};
    uint32_t appliedSampler_[kSamplerCount * kSamplerStateCount] = {};
    uint32_t wanted_[kRenderStateCount] = {};
    uint32_t wantedSampler_[kSamplerCount * kSamplerStateCount] = {};
    uint64_t samplerPending_ = 0;                       // count of sampler flags set
    uint32_t stack_[kStateStackSize][kRenderStateCount + kSamplerCount * kSamplerStateCount] = {};
    int depth_ = 0;
};

extern CRenderStateManager g_States;

// Remembered settings that survive a device reset.
struct GRRememberedStates {
    bool fogOn = false;
    uint32_t fogColour = 0;  // ARGB
    float fogStart = 0.0f, fogEnd = 1.0f;
    uint8_t interpolation[kSamplerCount] = {};
    uint8_t repeat[kSamplerCount] = {};
    bool depthTestWanted = true;
    bool perspectiveWanted = true;
};
extern GRRememberedStates g_Remembered;

// Translation and the device call for one cached state.
void GR_D3D_ApplyRenderState(int index, uint32_t value);
void GR_D3D_ApplySamplerState(int sampler, int state, uint32_t value);

void GR_SetBlendFactors(uint32_t source, uint32_t destination);
void GR_SetBlendMode(int mode);
void GR_SetColourWriteEnable(bool red, bool green, bool blue, bool alpha);
void GR_SetAlphaTest(bool on);
bool GR_GetAlphaTest();
void GR_SetAlphaTestRef(uint32_t value);
uint32_t GR_GetAlphaTestRef();
void GR_Texture_SetInterpolation(bool on);
void GR_Texture_SetInterpolationExt(int sampler, bool on);
void GR_Texture_SetRepeat(bool on);
void GR_Texture_SetRepeatExt(int sampler, bool on);
bool GR_Texture_GetInterpolation();
bool GR_Texture_GetRepeat();
