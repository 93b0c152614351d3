// The render-state cache, its translation to device states, the state stack and the state setters.
#include "runner/graphics_api/RenderStateManager.h"

#include "runner/graphics_api/GraphicsLog.h"
#include "runner/graphics_api/Graphics_DisplayM.h"

#include <bit>
#include <cstring>

using namespace zb::gfx;

// Caches render and sampler states so that the device is told just what changed. Setters store the
// wanted value and flag it when it differs from the applied one; ApplyChanges sends the flagged
// entries through the two translation functions and records them as applied. PushStates and
// PopStates save and bring back wanted values, so a pop too reaches the device at the next
// ApplyChanges. The free setters at the end write to g_States, and the texture ones also note
// their choice in g_Remembered.
GRRememberedStates g_Remembered;  // before g_States, whose constructor resets it
CRenderStateManager g_States;

namespace {

// Indexed by the state numbers that GR_D3D_ApplyRenderState switches on. Values are raw 32-bit
// words, so the floats of entries 17 and 18 are stored as their bits.
const uint32_t kRenderDefaults[kRenderStateCount] = {
    0, 0, 3, 2, 1, 0, 5, 6, 0, 4, 0, 5, 1, 0, 0, 0, 1, std::bit_cast<uint32_t>(0.0f), std::bit_cast<uint32_t>(1.0f), 0, 0, 0, 0, 3, 15,
    0, 1, 1, 1, 8, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 5, 6};
// One set, repeated for each sampler; GR_D3D_ApplySamplerState sends states 0 to 3.
const uint32_t kSamplerDefaults[kSamplerStateCount] = {1, 1, 0, 0, 1, 0, std::bit_cast<uint32_t>(16.0f), 0, 16, 2};

// These helpers keep bad script values from the device: a value outside the accepted range is
// replaced by a fixed one, so a blend factor of 0 or 18 becomes 1.
uint32_t BlendFactor(uint32_t v) { return (v >= 2 && v <= 17) ? v : 1; }
uint32_t Comparison(uint32_t v) { return (v >= 1 && v <= 7) ? v : 8; }
uint32_t StencilOp(uint32_t v) { return (v >= 2 && v <= 8) ? v : 1; }
uint32_t FogMode(uint32_t v) { return v <= 2 ? v : 3; }

} // namespace

void CRenderStateManager::Reset() {
    for (int i = 0; i < kRenderStateCount; ++i) applied_[i] = wanted_[i] = kRenderDefaults[i];
    for (int s = 0; s < kSamplerCount; ++s)
        for (int k = 0; k < kSamplerStateCount; ++k)
            appliedSampler_[s * kSamplerStateCount + k] = wantedSampler_[s * kSamplerStateCount + k] = kSamplerDefaults[k];
    // Everything is flagged although applied equals wanted, so the next ApplyChanges sends the
    // defaults instead of assuming that the device has them. The 64-bit one is needed because 36
    // states don't fit in a 32-bit mask.
    renderChanged_ = (uint64_t(1) << kRenderStateCount) - 1;
    for (bool& f : samplerChanged_) f = true;
    // This count must equal the number of flags set, as SetSamplerState steps it up and down from
    // here.
    samplerPending_ = kSamplerCount * kSamplerStateCount;
    depth_ = 0;
    g_Remembered = GRRememberedStates{};
    for (int s = 0; s < kSamplerCount; ++s) {
        // A fresh GRRememberedStates holds 0 here, while the sampler defaults start with both
        // filters at 1.
        g_Remembered.interpolation[s] = 1;
        g_Remembered.repeat[s] = 0;
    }
}

void CRenderStateManager::SetRenderState(int index, uint32_t value) {
    if (index < 0 || index >= kRenderStateCount || wanted_[index] == value) return;
    wanted_[index] = value;
    uint64_t bit = uint64_t(1) << index;
    // The comparison is with the applied value, so a change that is undone before ApplyChanges
    // costs no device call: applied 5, set to 2 and back to 5, sets the bit and clears it again.
    if (value != applied_[index]) renderChanged_ |= bit;
    else renderChanged_ &= ~bit;
}

void CRenderStateManager::SetSamplerState(int sampler, int state, uint32_t value) {
    if (sampler < 0 || sampler >= kSamplerCount || state < 0 || state >= kSamplerStateCount) return;
    // The samplers lie one after the other, ten states each: sampler 2, state 3 is entry 23.
    int i = sampler * kSamplerStateCount + state;
    if (wantedSampler_[i] == value) return;
    wantedSampler_[i] = value;
    bool changed = value != appliedSampler_[i];
    if (changed != samplerChanged_[i]) {
        samplerChanged_[i] = changed;
        // Adding uint64_t(-1) wraps round and so subtracts one. The count moves just when a flag
        // flips, which keeps Pending right.
        samplerPending_ += changed ? 1 : uint64_t(-1);
    }
}

// Gives the wanted value, which the device may not have received yet; an index out of range gives
// 0.
uint32_t CRenderStateManager::GetRenderState(int index) const {
    return (index >= 0 && index < kRenderStateCount) ? wanted_[index] : 0;
}

uint32_t CRenderStateManager::GetSamplerState(int sampler, int state) const {
    if (sampler < 0 || sampler >= kSamplerCount || state < 0 || state >= kSamplerStateCount) return 0;
    return wantedSampler_[sampler * kSamplerStateCount + state];
}

// Values are recorded as applied even if there was no device to take them, so a device that
// appears later needs ForceAll.
void CRenderStateManager::ApplyChanges() {
    for (int i = 0; i < kRenderStateCount; ++i)
        if (renderChanged_ & (uint64_t(1) << i)) {
            GR_D3D_ApplyRenderState(i, wanted_[i]);
            applied_[i] = wanted_[i];
        }
    for (int i = 0; i < kSamplerCount * kSamplerStateCount; ++i)
        if (samplerChanged_[i]) {
            // Undoes the flat index: entry 23 is sampler 2, state 3.
            GR_D3D_ApplySamplerState(i / kSamplerStateCount, i % kSamplerStateCount, wantedSampler_[i]);
            appliedSampler_[i] = wantedSampler_[i];
            samplerChanged_[i] = false;
        }
    renderChanged_ = 0;
    samplerPending_ = 0;
}

// Sends the whole cache whatever was applied before, for when the device no longer holds what the
// cache recorded.
void CRenderStateManager::ForceAll() {
    renderChanged_ = (uint64_t(1) << kRenderStateCount) - 1;
    for (bool& f : samplerChanged_) f = true;
    samplerPending_ = kSamplerCount * kSamplerStateCount;
    ApplyChanges();
}

void CRenderStateManager::PushStates() {
    // With 32 entries in use the push is logged and dropped, so the pop that belongs to it would
    // take an older entry.
    if (depth_ >= kStateStackSize) {
        GR_LogOutput("GPU state stack has run out of space\n");
        return;
    }
    // An entry is the 36 render states followed by the 80 sampler states, the order in which
    // PopStates reads it.
    std::memcpy(stack_[depth_], wanted_, sizeof(wanted_));
    std::memcpy(stack_[depth_] + kRenderStateCount, wantedSampler_, sizeof(wantedSampler_));
    ++depth_;
}

void CRenderStateManager::PopStates() {
    if (depth_ > 0) --depth_;
    else GR_LogOutput("Attempting to drop below bottom of GPU state stack\n");
    const uint32_t* e = stack_[depth_];
    // Restoring through the setters flags just the entries that differ from what was applied.
    // g_Remembered isn't part of an entry and keeps its values.
    for (int i = 0; i < kRenderStateCount; ++i) SetRenderState(i, e[i]);
    for (int i = 0; i < kSamplerCount * kSamplerStateCount; ++i)
        SetSamplerState(i / kSamplerStateCount, i % kSamplerStateCount, e[kRenderStateCount + i]);
}

// States without a case (0, 14, 19, 22 and 33 to 35) live in the cache alone.
void GR_D3D_ApplyRenderState(int index, uint32_t value) {
    Device* d = g_GfxDevice;
    if (!d) return;
    switch (index) {
    case 1: d->SetRenderState(RS_ZENABLE, value); break;
    case 2: d->SetRenderState(RS_FILLMODE, value == 1 ? 1 : value == 2 ? 2 : 3); break;
    case 3: d->SetRenderState(RS_SHADEMODE, value == 1 ? 1 : 2); break;
    case 4: d->SetRenderState(RS_ZWRITEENABLE, value); break;
    case 5: d->SetRenderState(RS_ALPHATESTENABLE, value); break;
    case 6: d->SetRenderState(RS_SRCBLEND, BlendFactor(value)); break;
    case 7: d->SetRenderState(RS_DESTBLEND, BlendFactor(value)); break;
    case 8: d->SetRenderState(RS_CULLMODE, value == 1 ? CULL_CW : value == 2 ? CULL_CCW : CULL_NONE); break;
    case 9: d->SetRenderState(RS_ZFUNC, Comparison(value)); break;
    case 10: d->SetRenderState(RS_ALPHAREF, value); break;
    case 11: d->SetRenderState(RS_ALPHAFUNC, Comparison(value)); break;
    case 12: d->SetRenderState(RS_ALPHABLENDENABLE, value); break;
    case 13: d->SetRenderState(RS_FOGENABLE, value); break;
    case 15: d->SetRenderState(RS_FOGCOLOR, value); break;
    case 16: d->SetRenderState(RS_FOGTABLEMODE, FogMode(value)); break;
    // The cached word already holds the bits of a float, so it is passed on unconverted.
    case 17: d->SetRenderState(RS_FOGSTART, value); break;
    case 18: d->SetRenderState(RS_FOGEND, value); break;
    case 20: d->SetRenderState(RS_RANGEFOGENABLE, value); break;
    case 21: d->SetRenderState(RS_LIGHTING, value); break;
    case 23: d->SetRenderState(RS_FOGVERTEXMODE, FogMode(value)); break;
    // The mask keeps the four channel bits that GR_SetColourWriteEnable builds.
    case 24: d->SetRenderState(RS_COLORWRITEENABLE, value & 15); break;
    case 25: d->SetRenderState(RS_STENCILENABLE, value); break;
    case 26: d->SetRenderState(RS_STENCILFAIL, StencilOp(value)); break;
    case 27: d->SetRenderState(RS_STENCILZFAIL, StencilOp(value)); break;
    case 28: d->SetRenderState(RS_STENCILPASS, StencilOp(value)); break;
    case 29: d->SetRenderState(RS_STENCILFUNC, Comparison(value)); break;
    case 30: d->SetRenderState(RS_STENCILREF, value); break;
    case 31: d->SetRenderState(RS_STENCILMASK, value); break;
    case 32: d->SetRenderState(RS_STENCILWRITEMASK, value); break;
    default: break;
    }
}

void GR_D3D_ApplySamplerState(int sampler, int state, uint32_t value) {
    Device* d = g_GfxDevice;
    if (!d || sampler < 0 || sampler >= kSamplerCount) return;
    switch (state) {
    case 0: d->SetSamplerState(sampler, SS_MAGFILTER, value == 1 ? FILTER_LINEAR : FILTER_POINT); break;
    case 1: d->SetSamplerState(sampler, SS_MINFILTER, value == 1 ? FILTER_LINEAR : FILTER_POINT); break;
    // A cached 0 means wrap, which is why GR_Texture_SetRepeatExt stores 0 for on.
    case 2: d->SetSamplerState(sampler, SS_ADDRESSU, value == 0 ? ADDRESS_WRAP : ADDRESS_CLAMP); break;
    case 3: d->SetSamplerState(sampler, SS_ADDRESSV, value == 0 ? ADDRESS_WRAP : ADDRESS_CLAMP); break;
    default: break;
    }
}

void GR_SetBlendFactors(uint32_t source, uint32_t destination) {
    g_States.SetRenderState(6, source);
    // 34 and 35 mirror 6 and 7, as they do in the defaults; the device call uses 6 and 7.
    g_States.SetRenderState(34, source);
    g_States.SetRenderState(7, destination);
    g_States.SetRenderState(35, destination);
}

void GR_SetBlendMode(int mode) {
    switch (mode) {
    case 1: GR_SetBlendFactors(5, 2); break;
    case 2: GR_SetBlendFactors(5, 4); break;
    case 3: GR_SetBlendFactors(1, 4); break;
    // Mode 0 and unknown modes take the pair that the defaults hold.
    default: GR_SetBlendFactors(5, 6); break;
    }
}

void GR_SetColourWriteEnable(bool red, bool green, bool blue, bool alpha) {
    // Red and alpha alone give 1 + 8 = 9; all four give 15, the default.
    g_States.SetRenderState(24, (red ? 1u : 0u) | (green ? 2u : 0u) | (blue ? 4u : 0u) | (alpha ? 8u : 0u));
}

void GR_SetAlphaTest(bool on) {
    // Without a device the call is dropped, unlike the other setters here, which still update the
    // cache.
    if (g_GfxDevice) g_States.SetRenderState(5, on ? 1 : 0);
}
bool GR_GetAlphaTest() { return g_States.GetRenderState(5) != 0; }
void GR_SetAlphaTestRef(uint32_t value) { g_States.SetRenderState(10, value); }
uint32_t GR_GetAlphaTestRef() { return g_States.GetRenderState(10); }

void GR_Texture_SetInterpolationExt(int sampler, bool on) {
    if (sampler < 0 || sampler >= kSamplerCount) return;
    // Kept apart from the cache because the getter reads it, and PopStates can change the cached
    // filters without touching it.
    g_Remembered.interpolation[sampler] = on ? 1 : 0;
    g_States.SetSamplerState(sampler, 0, on ? 1 : 0);
    g_States.SetSamplerState(sampler, 1, on ? 1 : 0);
}
void GR_Texture_SetInterpolation(bool on) {
    for (int s = 0; s < kSamplerCount; ++s) GR_Texture_SetInterpolationExt(s, on);
}
void GR_Texture_SetRepeatExt(int sampler, bool on) {
    if (sampler < 0 || sampler >= kSamplerCount) return;
    g_Remembered.repeat[sampler] = on ? 1 : 0;
    g_States.SetSamplerState(sampler, 2, on ? 0 : 1);
    g_States.SetSamplerState(sampler, 3, on ? 0 : 1);
}
void GR_Texture_SetRepeat(bool on) {
    for (int s = 0; s < kSamplerCount; ++s) GR_Texture_SetRepeatExt(s, on);
}
// Sampler 0 speaks for all of them; a setting made for another sampler alone doesn't show here.
bool GR_Texture_GetInterpolation() { return g_Remembered.interpolation[0] != 0; }
bool GR_Texture_GetRepeat() { return g_Remembered.repeat[0] != 0; }
