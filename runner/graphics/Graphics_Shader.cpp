// The shader table and shader state; the game's shaders run natively as a pass over what was drawn under them.
#include "runner/graphics/Graphics_Shader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runner/assets/Asset_Chunks.h"
#include "runner/core/Code/Code_Error.h"
#include "runner/graphics/Graphics_Surface.h"
#include "runner/graphics_api/Batch.h"
#include "runner/graphics_api/GraphicsLog.h"
#include "runner/graphics_api/Graphics_DisplayM.h"
#include "runner/graphics_api/RenderStateManager.h"
#include "runner/graphics_api/TexturesM.h"

namespace {

std::vector<ShaderRecord*> s_Shaders;
ShaderRecord* s_Current = nullptr;
ShaderRecord* s_Pending = nullptr;
bool s_Changed = false;

// The capture of the pixels drawn under a native shader.
struct Capture {
    bool active = false;
    DeviceTexture* scratch = nullptr;
    zb::gfx::Texture* target = nullptr;
    uint32_t srcBlend = 0, dstBlend = 0;
};
Capture s_Capture;

NativeEffect EffectFor(const std::string& name) {
    if (name == "sha_invert") return NativeEffect::Invert;
    if (name == "sha_water") return NativeEffect::Water;
    if (name == "sha_bloom") return NativeEffect::Bloom;
    if (name == "sha_blur") return NativeEffect::Blur;
    return NativeEffect::None;
}

void AddUniform(ShaderRecord* s, const char* name, int reg, int columns) {
    ShaderUniform u;
    u.name = name;
    u.stage = 0;
    u.registerIndex = reg;
    u.columns = columns;
    u.values.assign(4, 0.0f);
    s->uniforms.push_back(u);
}

zb::gfx::Texture* CurrentTargetTexture() {
    DeviceTexture* t = GR_D3D_CurrentTarget(0);
    if (t && t->texture) return t->texture;
    return g_GfxDevice ? g_GfxDevice->BackBuffer() : nullptr;
}

float Uniform(const ShaderRecord* s, const char* name) {
    for (const ShaderUniform& u : s->uniforms)
        if (u.name == name && !u.values.empty()) return u.values[0];
    return 0.0f;
}

uint32_t Ch(uint32_t p, int shift) { return (p >> shift) & 0xFF; }

// 3 x 3 box average of the premultiplied pixels around (x, y).
uint32_t Box(const std::vector<uint32_t>& px, int w, int h, int x, int y, int radius) {
    uint32_t sa = 0, sr = 0, sg = 0, sb = 0, n = 0;
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            int xx = std::clamp(x + dx, 0, w - 1), yy = std::clamp(y + dy, 0, h - 1);
            uint32_t p = px[size_t(yy) * size_t(w) + size_t(xx)];
            sa += Ch(p, 24);
            sr += Ch(p, 16);
            sg += Ch(p, 8);
            sb += Ch(p, 0);
            ++n;
        }
    return (sa + n / 2) / n << 24 | (sr + n / 2) / n << 16 | (sg + n / 2) / n << 8 | (sb + n / 2) / n;
}

void ApplyEffect(const ShaderRecord* s, std::vector<uint32_t>& px, int w, int h) {
    std::vector<uint32_t> src = px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            size_t i = size_t(y) * size_t(w) + size_t(x);
            uint32_t p = src[i];
            switch (s->effect) {
            case NativeEffect::Invert:
                px[i] = (p & 0xFF000000u) | (~p & 0x00FFFFFFu);
                break;
            case NativeEffect::Water: {
                if (Ch(p, 24) == 0) break;
                float v = (float(y) + 0.5f) / float(h);
                float du = 0.004f * std::cos(8.0f * v + 0.08f * Uniform(s, "time"));
                int sx = std::clamp(int(std::floor(float(x) + 0.5f + du * float(w))), 0, w - 1);
                px[i] = src[size_t(y) * size_t(w) + size_t(sx)] | 0xFF000000u;
                break;
            }
            case NativeEffect::Blur:
                px[i] = Box(src, w, h, x, y, 1);
                break;
            case NativeEffect::Bloom: {
                uint32_t g = Box(src, w, h, x, y, 2);
                uint32_t out = p & 0xFF000000u;
                for (int sh = 0; sh <= 16; sh += 8) {
                    uint32_t c = Ch(p, sh) + Ch(g, sh) / 4;
                    out |= std::min(c, 255u) << sh;
                }
                px[i] = out;
                break;
            }
            case NativeEffect::None:
                break;
            }
        }
}

uint32_t Factor(uint32_t f, uint32_t sa, uint32_t sc) {
    switch (f) {
    case zb::gfx::BLEND_ZERO: return 0;
    case zb::gfx::BLEND_ONE: return 255;
    case zb::gfx::BLEND_SRCALPHA: return sa;
    case zb::gfx::BLEND_INVSRCALPHA: return 255 - sa;
    case zb::gfx::BLEND_SRCCOLOR: return sc;
    case zb::gfx::BLEND_INVSRCCOLOR: return 255 - sc;
    default: return 255 - sa;
    }
}

// Blends the processed pixels onto the target with the blend factors that were current.
void Composite(zb::gfx::Texture* t, const std::vector<uint32_t>& px, uint32_t srcF, uint32_t dstF) {
    uint32_t* d = t->Pixels();
    for (size_t i = 0; i < px.size(); ++i) {
        uint32_t s = px[i];
        uint32_t sa = Ch(s, 24);
        if (sa == 0 && srcF != zb::gfx::BLEND_ONE) continue;
        uint32_t out = 0;
        for (int sh = 0; sh <= 24; sh += 8) {
            uint32_t sc = Ch(s, sh), dc = Ch(d[i], sh);
            uint32_t v = (sc * Factor(srcF, sa, sc) + dc * Factor(dstF, sa, sc) + 127) / 255;
            out |= std::min(v, 255u) << sh;
        }
        d[i] = out;
    }
}

void BeginCapture() {
    zb::gfx::Texture* target = CurrentTargetTexture();
    if (!target || !g_GfxDevice || g_GfxDevice->IsNull()) return;
    // The device may have been shut down and made again since the scratch target was made.
    if (s_Capture.scratch && !DeviceTexture_FromHandle(reinterpret_cast<uintptr_t>(s_Capture.scratch)))
        s_Capture.scratch = nullptr;
    if (!s_Capture.scratch || s_Capture.scratch->width != target->Width() ||
        s_Capture.scratch->height != target->Height()) {
        if (s_Capture.scratch) DeviceTexture_Free(s_Capture.scratch);
        s_Capture.scratch = DeviceTexture_Create(target->Width(), target->Height(), 2, kTexFormatA8R8G8B8);
    }
    if (!s_Capture.scratch || !GR_D3D_PushRenderTarget()) return;
    zb::gfx::Viewport vp = g_GfxDevice->GetViewport();
    if (!GR_D3D_SetRenderTarget(0, s_Capture.scratch)) {
        GR_D3D_PopRenderTarget();
        return;
    }
    g_GfxDevice->SetViewport(vp);
    g_GfxDevice->Clear(zb::gfx::CLEAR_TARGET, 0, 1.0f, 0);
    s_Capture.srcBlend = g_States.GetRenderState(6);
    s_Capture.dstBlend = g_States.GetRenderState(7);
    g_States.PushStates();
    GR_SetBlendFactors(zb::gfx::BLEND_ONE, zb::gfx::BLEND_ZERO);
    s_Capture.target = target;
    s_Capture.active = true;
}

void EndCapture(const ShaderRecord* s) {
    if (!s_Capture.active) return;
    BatchFlush();
    s_Capture.active = false;
    zb::gfx::Texture* scratch = s_Capture.scratch->texture;
    int w = scratch->Width(), h = scratch->Height();
    std::vector<uint32_t> px(scratch->Pixels(), scratch->Pixels() + size_t(w) * size_t(h));
    zb::gfx::Viewport vp = g_GfxDevice->GetViewport();
    GR_D3D_PopRenderTarget();
    g_GfxDevice->SetViewport(vp);
    g_States.PopStates();
    if (s) ApplyEffect(s, px, w, h);
    if (s_Capture.target && s_Capture.target->Width() == w && s_Capture.target->Height() == h)
        Composite(s_Capture.target, px, s_Capture.srcBlend, s_Capture.dstBlend);
}

} // namespace

int32_t Shader_Add(const char* name, uint32_t type, const char* const sources[8]) {
    auto* s = new ShaderRecord;
    s->index = int32_t(s_Shaders.size());
    s->name = name ? name : "";
    s->type = type;
    for (int i = 0; i < 8; ++i) s->sources[i] = sources ? sources[i] : nullptr;
    s_Shaders.push_back(s);
    return s->index;
}

void Shader_Clear() {
    if (s_Capture.active) EndCapture(nullptr);
    s_Current = s_Pending = nullptr;
    s_Changed = false;
    for (ShaderRecord* s : s_Shaders) delete s;
    s_Shaders.clear();
    if (s_Capture.scratch && DeviceTexture_FromHandle(reinterpret_cast<uintptr_t>(s_Capture.scratch)))
        DeviceTexture_Free(s_Capture.scratch);
    s_Capture = Capture{};
}

bool Shader_Load() {
    Shader_Clear();
    for (const ShaderChunkRecord& r : ShaderChunk_Records()) {
        int32_t i = Shader_Add(r.name, r.type, r.sources);
        ShaderRecord* s = s_Shaders[size_t(i)];
        for (const char* a : r.attributes) s->attributes.push_back(a ? a : "");
        if (!Shader_Compile(s) && !s->hasError) {
            GR_LogDebug("Invalid shader (is it marked as incompatible type for this target?) \"%s\":\n", s->name.c_str());
            s->hasError = true;
            s->errorText = "Invalid shader";
        }
    }
    return true;
}

int32_t Shader_Count() { return int32_t(s_Shaders.size()); }
ShaderRecord* Shader_Data(int32_t index) {
    return index >= 0 && index < int32_t(s_Shaders.size()) ? s_Shaders[size_t(index)] : nullptr;
}
bool Shader_Exists(int32_t index) { return Shader_Data(index) != nullptr; }

int32_t Shader_Find(const char* name) {
    for (ShaderRecord* s : s_Shaders)
        if (name && s->name == name) return s->index;
    return -1;
}

bool Shader_Compile(ShaderRecord* s) {
    const char* vs = s->sources[6];
    const char* fs = s->sources[7];
    if (!vs || !*vs || !fs || !*fs) return false;
    s->effect = EffectFor(s->name);
    if (s->effect == NativeEffect::None) {
        // HLSL is not compiled here: only the game's own shaders have native implementations.
        GR_LogDebug("D3DXCompile failed - result\n");
        s->hasError = true;
        s->errorText = "shader compiler not available";
        s->failingStage = 0;
        GR_LogDebug("Error in vertex shader \"%s\":\n\n %s\n", s->name.c_str(), s->errorText.c_str());
        return false;
    }
    s->uniforms.clear();
    if (s->effect == NativeEffect::Water) AddUniform(s, "time", 0, 1);
    s->compiled = true;
    s->hasError = false;
    s->errorText.clear();
    s->baseTextureSampler = 0;
    return true;
}

int32_t Shader_FindConstant(ShaderRecord* s, const char* name) {
    if (!s || !s->compiled || !name) return -1;
    std::string prefixed = std::string("_") + name;
    for (size_t i = 0; i < s->uniforms.size(); ++i)
        if (s->uniforms[i].name == prefixed) return int32_t(i);
    for (size_t i = 0; i < s->uniforms.size(); ++i)
        if (s->uniforms[i].name == name) return int32_t(i);
    return -1;
}

int32_t Shader_FindSamplerIndex(ShaderRecord* s, const char* name) {
    int32_t h = Shader_FindConstant(s, name);
    return h < 0 ? -1 : s->uniforms[size_t(h)].registerIndex;
}

void Shader_SetPending(ShaderRecord* s) {
    s_Pending = s;
    s_Changed = s_Current != s;
}

void Shader_Commit() {
    BatchFlush();
    s_Changed = false;
    ShaderRecord* previous = s_Current;
    s_Current = s_Pending;
    if (s_Capture.active) EndCapture(previous);
    if (!s_Current) {
        Batch_SetBaseTextureStage(0);
        return;
    }
    if (s_Current->hasError) {
        ShowRuntimeError("%s", s_Current->errorText.c_str());
        return;
    }
    Batch_SetBaseTextureStage(s_Current->baseTextureSampler);
    BeginCapture();
}

ShaderRecord* Shader_Current() { return s_Current; }
ShaderRecord* Shader_Pending() { return s_Pending; }
bool Shader_Changed() { return s_Changed; }

namespace {
ShaderUniform* UniformFor(int32_t handle) {
    if (!s_Current || !s_Current->compiled) return nullptr;
    if (handle < 0 || handle >= int32_t(s_Current->uniforms.size())) return nullptr;
    return &s_Current->uniforms[size_t(handle)];
}
} // namespace

bool Shader_SetUniformI(int32_t handle, int count, const float values[4]) {
    ShaderUniform* u = UniformFor(handle);
    if (!u) return false;
    for (int i = 0; i < 4; ++i) u->values[size_t(i)] = i < count ? std::trunc(values[i]) : 0.0f;
    return true;
}

bool Shader_SetUniformF(int32_t handle, int count, const float values[4]) {
    ShaderUniform* u = UniformFor(handle);
    if (!u) return false;
    for (int i = 0; i < 4; ++i) u->values[size_t(i)] = i < count ? values[i] : 0.0f;
    return true;
}

bool Shader_SetUniformFArray(int32_t handle, int count, const float* values) {
    ShaderUniform* u = UniformFor(handle);
    if (!u || count < 1) return false;
    int cols = std::max(u->columns, 1);
    int groups = (count + cols - 1) / cols;
    groups = std::min(groups, u->registerCount);
    u->values.assign(size_t(groups) * 4, 0.0f);
    for (int g = 0; g < groups; ++g)
        for (int c = 0; c < cols && g * cols + c < count; ++c) u->values[size_t(g * 4 + c)] = values[g * cols + c];
    return true;
}

bool Shader_SetUniformMatrix(int32_t handle, int count, const float* matrices) {
    ShaderUniform* u = UniformFor(handle);
    if (!u || count < 1) return false;
    u->values.assign(matrices, matrices + size_t(count) * 16);
    return true;
}

void F_ShaderSet(int32_t index) {
    if (index == -1) {
        Shader_SetPending(nullptr);
    } else {
        ShaderRecord* s = Shader_Data(index);
        if (!s) {
            GR_ReportError("Illegal shader handle");
            return;
        }
        Shader_SetPending(s);
    }
    if (s_Changed) Shader_Commit();
}

void F_ShaderReset() {
    BatchFlush();
    Shader_SetPending(nullptr);
    if (s_Changed) Shader_Commit();
}

bool GR_Shader_SuspendCapture() {
    if (!s_Capture.active) return false;
    EndCapture(s_Current);
    return true;
}

void GR_Shader_ResumeCapture() {
    if (!s_Capture.active && s_Current && s_Current->compiled) BeginCapture();
}
