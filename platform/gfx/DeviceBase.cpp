// State keeping, textures, targets and present shared by both devices.
#include "platform/gfx/DeviceBase.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace zb::gfx {

// Implements the state keeping and resource handling that sit beneath drawing. Setters check their
// index and silently drop what is out of range, so later reads stay inside the arrays. The back
// buffer and the textures in the set are owned here, while the current target and the stage
// bindings only borrow those pointers, so releasing a texture must first clear its bindings.
// Present copies the back buffer into a separate front buffer and then passes a view of that copy
// to the hook.
int PrimitiveCount(Prim p, int n) {
    switch (p) {
    case Prim::LineList: return n / 2;
    case Prim::LineStrip: return n > 0 ? n - 1 : 0;
    case Prim::TriangleList: return n / 3;
    case Prim::TriangleStrip:
    // Two vertices give 0 and five give 3; the guard keeps a single vertex from yielding -1.
    case Prim::TriangleFan: return n > 1 ? n - 2 : 0;
    default: return n;
    }
}

// Walks the attributes in their fixed order, with off as the running byte offset that finally
// becomes the stride. Code 0x152 (position, normal, diffuse, uv) puts them at 0, 12, 24 and 28
// with a stride of 36.
VertexLayout VertexLayout::FromCode(uint32_t code) {
    VertexLayout l;
    int off = 0;
    // Tested first, so this form wins if both position bits are set; its fourth float makes the
    // position 16 bytes.
    if (code & kFvfXyzRhw) {
        l.position = 0;
        l.pretransformed = true;
        off = 16;
    } else if (code & kFvfXyz) {
        l.position = 0;
        off = 12;
    }
    if (code & kFvfNormal) {
        l.normal = off;
        off += 12;
    }
    if (code & kFvfDiffuse) {
        l.colour = off;
        off += 4;
    }
    if (code & kFvfTex1) {
        l.texcoord = off;
        off += 8;
    }
    l.stride = off;
    return l;
}

namespace {
void Identity(float* m) {
    // Indices 0, 5, 10 and 15 are the diagonal of a 4x4 matrix.
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}
} // namespace

DeviceBase::DeviceBase(int width, int height) {
    // Sizes below 1 are raised to 1, so a back buffer with at least one pixel exists from
    // construction on.
    backBuffer_ = NewTexture(std::max(width, 1), std::max(height, 1), true);
    target_ = backBuffer_;
    viewport_ = Viewport{0, 0, backBuffer_->Width(), backBuffer_->Height(), 0.0f, 1.0f};
    scissor_ = Rect{0, 0, backBuffer_->Width(), backBuffer_->Height()};
    for (auto& t : transforms_) Identity(t);
    std::fill(std::begin(renderStates_), std::end(renderStates_), 0u);
    auto& rs = renderStates_;
    rs[RS_ZENABLE] = 0;
    rs[RS_FILLMODE] = FILL_SOLID;
    rs[RS_SHADEMODE] = SHADE_GOURAUD;
    rs[RS_ZWRITEENABLE] = 1;
    rs[RS_SRCBLEND] = BLEND_ONE;
    rs[RS_DESTBLEND] = BLEND_ZERO;
    rs[RS_CULLMODE] = CULL_CCW;
    rs[RS_ZFUNC] = CMP_LESSEQUAL;
    rs[RS_ALPHAFUNC] = CMP_ALWAYS;
    // Float-valued states travel as raw bits in the uint32_t array; 1.0f is stored as 0x3F800000,
    // not as 1.
    rs[RS_FOGSTART] = std::bit_cast<uint32_t>(0.0f);
    rs[RS_FOGEND] = std::bit_cast<uint32_t>(1.0f);
    rs[RS_FOGDENSITY] = std::bit_cast<uint32_t>(1.0f);
    rs[RS_STENCILFAIL] = rs[RS_STENCILZFAIL] = rs[RS_STENCILPASS] = 1;
    rs[RS_STENCILFUNC] = CMP_ALWAYS;
    rs[RS_STENCILMASK] = rs[RS_STENCILWRITEMASK] = 0xFFFFFFFFu;
    rs[RS_COLORWRITEENABLE] = 0xF;
    rs[RS_BLENDFACTOR] = 0xFFFFFFFFu;
    rs[RS_SRCBLENDALPHA] = BLEND_ONE;
    rs[RS_DESTBLENDALPHA] = BLEND_ZERO;
    for (auto& s : samplerStates_) {
        std::fill(std::begin(s), std::end(s), 0u);
        s[SS_ADDRESSU] = s[SS_ADDRESSV] = ADDRESS_WRAP;
        s[SS_MAGFILTER] = s[SS_MINFILTER] = FILTER_POINT;
    }
}

DeviceBase::~DeviceBase() {
    for (Texture* t : textures_) delete t;
    // The back buffer is never put in textures_, so it needs its own delete and is not freed
    // twice.
    delete backBuffer_;
}

Texture* DeviceBase::NewTexture(int width, int height, bool renderTarget) {
    auto* t = new Texture;
    t->width_ = width;
    t->height_ = height;
    t->renderTarget_ = renderTarget;
    // The trailing parentheses zero the pixels, so a new texture starts as transparent black.
    t->pixels_.reset(new uint32_t[size_t(width) * size_t(height)]());
    return t;
}

bool DeviceBase::ResetBackBuffer(int width, int height) {
    if (width < 1 || height < 1 || width > MaxTextureSize() || height > MaxTextureSize()) return false;
    // Must be noted before the delete, since target_ may point at the buffer about to be freed.
    bool wasTarget = target_ == backBuffer_;
    delete backBuffer_;
    backBuffer_ = NewTexture(width, height, true);
    if (wasTarget) target_ = backBuffer_;
    viewport_ = Viewport{0, 0, width, height, 0.0f, 1.0f};
    scissor_ = Rect{0, 0, width, height};
    return true;
}

Texture* DeviceBase::CreateTexture(int width, int height, bool renderTarget) {
    if (width < 1 || height < 1 || width > MaxTextureSize() || height > MaxTextureSize()) return nullptr;
    Texture* t = NewTexture(width, height, renderTarget);
    textures_.insert(t);
    return t;
}

// Only members of textures_ get past the lookup, so null, unknown pointers and the back buffer are
// ignored.
void DeviceBase::ReleaseTexture(Texture* texture) {
    auto it = textures_.find(texture);
    if (it == textures_.end()) return;
    for (auto& s : stages_)
        if (s == texture) s = nullptr;
    // Falls back to the back buffer so that target_ never outlives the texture it names.
    if (target_ == texture) target_ = backBuffer_;
    textures_.erase(it);
    delete texture;
}

bool DeviceBase::SetRenderTarget(Texture* target) {
    if (target == nullptr) target = backBuffer_;
    // A refused target leaves the current target, viewport and scissor as they were.
    if (!Owns(target) || !target->IsRenderTarget()) return false;
    target_ = target;
    // As Direct3D 9 does, setting a target resets the viewport to the whole target.
    viewport_ = Viewport{0, 0, target->Width(), target->Height(), 0.0f, 1.0f};
    scissor_ = Rect{0, 0, target->Width(), target->Height()};
    return true;
}

void DeviceBase::SetTransform(TransformSlot slot, const float m[16]) {
    int i = int(slot);
    if (i < 0 || i > 2) return;
    std::memcpy(transforms_[i], m, sizeof(float) * 16);
    transformsDirty_ = true;
}

void DeviceBase::GetTransform(TransformSlot slot, float out[16]) const {
    int i = int(slot);
    if (i < 0 || i > 2) return;
    std::memcpy(out, transforms_[i], sizeof(float) * 16);
}

void DeviceBase::SetRenderState(uint32_t state, uint32_t value) {
    if (state < RS_COUNT) renderStates_[state] = value;
}

uint32_t DeviceBase::GetRenderState(uint32_t state) const {
    return state < RS_COUNT ? renderStates_[state] : 0;
}

void DeviceBase::SetSamplerState(int sampler, uint32_t state, uint32_t value) {
    if (sampler >= 0 && sampler < kMaxSamplers && state < SS_COUNT) samplerStates_[sampler][state] = value;
}

uint32_t DeviceBase::GetSamplerState(int sampler, uint32_t state) const {
    if (sampler >= 0 && sampler < kMaxSamplers && state < SS_COUNT) return samplerStates_[sampler][state];
    return 0;
}

void DeviceBase::SetTexture(int stage, Texture* texture) {
    if (stage < 0 || stage >= kMaxSamplers) return;
    // A texture this device does not own is treated as null, which unbinds the stage.
    if (texture != nullptr && !Owns(texture)) texture = nullptr;
    stages_[stage] = texture;
}

Texture* DeviceBase::GetTexture(int stage) const {
    return (stage >= 0 && stage < kMaxSamplers) ? stages_[stage] : nullptr;
}

bool DeviceBase::Present() {
    int w = backBuffer_->Width(), h = backBuffer_->Height();
    // The front size starts at 0x0, so the first present always allocates; later ones reuse the
    // memory until the size changes.
    if (w != frontW_ || h != frontH_) {
        front_.reset(new uint32_t[size_t(w) * size_t(h)]);
        frontW_ = w;
        frontH_ = h;
    }
    std::memcpy(front_.get(), backBuffer_->Pixels(), size_t(w) * size_t(h) * 4);
    ++stats_.presents;
    if (presentHook_) presentHook_(PresentedFrame());
    return true;
}

// The view borrows front_: a later present overwrites its pixels, or frees them if the size
// changed. Before the first present it holds null and zero sizes.
FrameView DeviceBase::PresentedFrame() const {
    FrameView f;
    f.pixels = front_.get();
    f.pitch = frontW_ * 4;
    f.width = frontW_;
    f.height = frontH_;
    return f;
}

} // namespace zb::gfx
