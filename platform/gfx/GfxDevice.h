// The graphics device interface the renderer draws through, with its null and software devices.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace zb::gfx {

// Primitive types, numbered as the renderer's codes 1 to 6.
enum class Prim : int {
    PointList = 1,
    LineList = 2,
    LineStrip = 3,
    TriangleList = 4,
    TriangleStrip = 5,
    TriangleFan = 6,
};

// Number of primitives of `n` vertices of type `p` (0 when too few).
int PrimitiveCount(Prim p, int n);

// Fixed-function vertex codes understood by VertexLayout::FromCode.
enum : uint32_t {
    kFvfXyz = 0x002,
    kFvfXyzRhw = 0x004,
    kFvfNormal = 0x010,
    kFvfDiffuse = 0x040,
    kFvfTex1 = 0x100,
};

// Where the attributes lie inside one vertex; -1 means absent.
struct VertexLayout {
    int stride = 0;
    int position = 0;         // 3 floats, or 4 (x, y, z, rhw) when pretransformed
    bool pretransformed = false;
    bool position2d = false;  // 2 floats (x, y) with z = 0
    int normal = -1;          // 3 floats
    int colour = -1;          // u32 ARGB
    int texcoord = -1;        // 2 floats

    // Layout of a fixed-function vertex code (position, normal, diffuse, one uv pair).
    static VertexLayout FromCode(uint32_t code);
};

// Render states, numbered as the Direct3D 9 ones the renderer sends.
enum RenderState : uint32_t {
    RS_ZENABLE = 7,
    RS_FILLMODE = 8,
    RS_SHADEMODE = 9,
    RS_ZWRITEENABLE = 14,
    RS_ALPHATESTENABLE = 15,
    RS_SRCBLEND = 19,
    RS_DESTBLEND = 20,
    RS_CULLMODE = 22,
    RS_ZFUNC = 23,
    RS_ALPHAREF = 24,
    RS_ALPHAFUNC = 25,
    RS_ALPHABLENDENABLE = 27,
    RS_FOGENABLE = 28,
    RS_FOGCOLOR = 34,
    RS_FOGTABLEMODE = 35,
    RS_FOGSTART = 36,
    RS_FOGEND = 37,
    RS_FOGDENSITY = 38,
    RS_RANGEFOGENABLE = 48,
    RS_STENCILENABLE = 52,
    RS_STENCILFAIL = 53,
    RS_STENCILZFAIL = 54,
    RS_STENCILPASS = 55,
    RS_STENCILFUNC = 56,
    RS_STENCILREF = 57,
    RS_STENCILMASK = 58,
    RS_STENCILWRITEMASK = 59,
    RS_LIGHTING = 137,
    RS_AMBIENT = 139,
    RS_NORMALIZENORMALS = 143,
    RS_FOGVERTEXMODE = 140,
    RS_COLORWRITEENABLE = 168,
    RS_SCISSORTESTENABLE = 174,
    RS_BLENDFACTOR = 193,
    RS_SEPARATEALPHABLENDENABLE = 206,
    RS_SRCBLENDALPHA = 207,
    RS_DESTBLENDALPHA = 208,
    RS_COUNT = 256,
};

// Values of the render states above.
enum : uint32_t {
    FILL_POINT = 1, FILL_WIREFRAME = 2, FILL_SOLID = 3,
    SHADE_FLAT = 1, SHADE_GOURAUD = 2,
    CULL_NONE = 1, CULL_CW = 2, CULL_CCW = 3,
    CMP_NEVER = 1, CMP_LESS = 2, CMP_EQUAL = 3, CMP_LESSEQUAL = 4,
    CMP_GREATER = 5, CMP_NOTEQUAL = 6, CMP_GREATEREQUAL = 7, CMP_ALWAYS = 8,
    FOG_NONE = 0, FOG_EXP = 1, FOG_EXP2 = 2, FOG_LINEAR = 3,
};

// Blend factors 1 to 15 (16 and 17 read as zero here).
enum : uint32_t {
    BLEND_ZERO = 1, BLEND_ONE = 2, BLEND_SRCCOLOR = 3, BLEND_INVSRCCOLOR = 4,
    BLEND_SRCALPHA = 5, BLEND_INVSRCALPHA = 6, BLEND_DESTALPHA = 7, BLEND_INVDESTALPHA = 8,
    BLEND_DESTCOLOR = 9, BLEND_INVDESTCOLOR = 10, BLEND_SRCALPHASAT = 11,
    BLEND_BOTHSRCALPHA = 12, BLEND_BOTHINVSRCALPHA = 13, BLEND_BLENDFACTOR = 14,
    BLEND_INVBLENDFACTOR = 15,
};

// Sampler states, numbered as Direct3D 9's.
enum SamplerState : uint32_t {
    SS_ADDRESSU = 1,
    SS_ADDRESSV = 2,
    SS_MAGFILTER = 5,
    SS_MINFILTER = 6,
    SS_MIPFILTER = 7,
    SS_COUNT = 14,
};
enum : uint32_t {
    ADDRESS_WRAP = 1, ADDRESS_MIRROR = 2, ADDRESS_CLAMP = 3,
    FILTER_NONE = 0, FILTER_POINT = 1, FILTER_LINEAR = 2,
};

constexpr int kMaxSamplers = 8;

enum class TransformSlot : int { View = 0, Projection = 1, World = 2 };

// Clear flags.
enum : uint32_t { CLEAR_TARGET = 1, CLEAR_ZBUFFER = 2, CLEAR_STENCIL = 4 };

// A fixed-function light: directional (direction used) or point (position, range and attenuation).
enum class LightType : int { Point = 1, Directional = 3 };
struct Light {
    LightType type = LightType::Directional;
    float diffuse[4] = {0, 0, 0, 0};  // r, g, b, a
    float position[3] = {0, 0, 0};
    float direction[3] = {0, 0, 1};
    float range = 0;
    float attenuation[3] = {0, 0, 0};  // constant, linear, quadratic
};
constexpr int kMaxLights = 8;

// The material lit vertices take their ambient and emissive colours from (r, g, b, a each).
struct Material {
    float diffuse[4] = {0, 0, 0, 0};
    float ambient[4] = {0, 0, 0, 0};
    float specular[4] = {0, 0, 0, 0};
    float emissive[4] = {0, 0, 0, 0};
    float power = 0;
};

struct Viewport {
    int x = 0, y = 0, width = 0, height = 0;
    float minZ = 0.0f, maxZ = 1.0f;
};

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// A texture or render target: 32-bit ARGB pixels (0xAARRGGBB words), rows from the top.
class Texture {
public:
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool IsRenderTarget() const { return renderTarget_; }
    // Row pitch in bytes.
    int Pitch() const { return width_ * 4; }
    uint32_t* Pixels() { return pixels_.get(); }
    const uint32_t* Pixels() const { return pixels_.get(); }
    float* Depth() { return depth_.get(); }
    uint8_t* Stencil() { return stencil_.get(); }

private:
    friend class DeviceBase;
    friend class SoftDevice;
    int width_ = 0, height_ = 0;
    bool renderTarget_ = false;
    std::unique_ptr<uint32_t[]> pixels_;
    std::unique_ptr<float[]> depth_;     // made on first use of depth
    std::unique_ptr<uint8_t[]> stencil_; // made on first use of stencil
};

// What a pixel program is given for each covered pixel.
struct PixelInput {
    int x = 0, y = 0;
    uint32_t diffuse = 0xFFFFFFFFu;  // interpolated vertex colour (ARGB)
    float u = 0, v = 0;              // stage-0 texture coordinates
    float z = 0;                     // depth
    const void* stages = nullptr;    // for SampleStage
};

// The colour of one covered pixel under a pixel program.
using PixelProgramFn = uint32_t (*)(const PixelInput& in, void* user);

// Stage 0's texels and the copy a pixel program makes of them for one draw.
struct TexelRegion {
    const uint32_t* src = nullptr;  // stage 0's texels, `width` per row
    uint32_t* dst = nullptr;        // the program's texels, laid out as `src`
    int width = 0, height = 0;
    uint32_t addrU = ADDRESS_WRAP, addrV = ADDRESS_WRAP;  // stage 0's addressing
    Rect rect;                      // the texels the draw can read (right and bottom exclusive)
};

// A native pixel program standing in for a compiled pixel shader. While it is set it runs for
// every covered pixel of every draw, and its colour goes on to the alpha, stencil and depth tests
// and the blend state like any other colour. It has one of two forms:
// - `pixel` gives each pixel's colour from its inputs;
// - or the fixed pipeline's colour is used (stage 0 times the vertex colour), with stage 0 read
//   through the texels `texels` makes from it for the draw when that is set, each colour then
//   passing through `colour` when that is set.
// Its functions may run on several threads at once during one draw: they only read shared state.
struct PixelProgram {
    PixelProgramFn pixel = nullptr;
    // Fills texel rows [top, bottom) of region.rect in region.dst, reading region.src.
    void (*texels)(const TexelRegion& region, int top, int bottom, void* user) = nullptr;
    // Turns `count` colours in place.
    void (*colour)(uint32_t* colours, int count, void* user) = nullptr;
    void* user = nullptr;
};

// Samples the texture bound at `stage` (0 to 7) with that stage's filter and addressing;
// opaque white when none is bound. For use inside pixel programs.
uint32_t SampleStage(const PixelInput& in, int stage, float u, float v);

// The texel index that index `i` of an axis of `size` texels reads under an addressing mode.
int TexelAddress(int i, int size, uint32_t addressing);

// What the window layer reads to show the last presented frame.
struct FrameView {
    const uint32_t* pixels = nullptr;
    int pitch = 0;   // bytes
    int width = 0;
    int height = 0;
};

struct DeviceStats {
    uint64_t drawCalls = 0;
    uint64_t primitives = 0;
    uint64_t presents = 0;
    uint64_t splitDraws = 0;  // draws whose rows were shared between threads
    uint64_t rectangles = 0;  // pairs of triangles filled as one upright rectangle
};

// The device. One draw call takes a primitive type, a vertex layout and the vertices.
//
// Raster rules (those of Direct3D 9): pixel (i, j) is sampled at the integer point (i, j),
// which is why 2D callers shift by half a pixel. Triangles are snapped to 1/256 pixel and
// cover a sample strictly inside or on a top or left edge, so shared edges are drawn once.
// Lines light the pixels whose diamond they leave (first pixel in, last pixel out); a point
// lights the pixel whose sample lies in the unit square around it (left and top edges in).
// Colour = texture x vertex colour (modulate); no texture reads as opaque white. Blending
// and modulation round each channel to nearest (x / 255). Attributes are perspective
// correct when w differs across a triangle. Alpha test, then stencil, then depth.
// Lighting (RS_LIGHTING on, vertices with a normal): per vertex, in world space, the colour becomes
// emissive + ambient material x RS_AMBIENT + the sum over enabled lights of vertex colour (the
// material diffuse without one) x light diffuse x max(0, N.L) x attenuation, clamped to 0..1, with
// the vertex alpha kept; a point light beyond its range adds nothing.
class Device {
public:
    virtual ~Device() = default;

    virtual bool IsNull() const = 0;
    virtual int MaxTextureSize() const = 0;
    virtual int RenderTargetCount() const = 0;

    // Back buffer: the target a null render target stands for; present shows it.
    virtual bool ResetBackBuffer(int width, int height) = 0;
    virtual int BackBufferWidth() const = 0;
    virtual int BackBufferHeight() const = 0;
    virtual Texture* BackBuffer() = 0;

    // Textures and render targets (nullptr on failure, e.g. a bad size).
    virtual Texture* CreateTexture(int width, int height, bool renderTarget) = 0;
    virtual void ReleaseTexture(Texture* texture) = 0;

    // Render target 0 (nullptr: the back buffer).
    virtual bool SetRenderTarget(Texture* target) = 0;
    virtual Texture* GetRenderTarget() = 0;

    virtual void SetViewport(const Viewport& vp) = 0;
    virtual Viewport GetViewport() const = 0;
    virtual void SetScissorRect(const Rect& r) = 0;
    virtual void SetTransform(TransformSlot slot, const float m[16]) = 0;
    virtual void GetTransform(TransformSlot slot, float out[16]) const = 0;
    virtual void SetRenderState(uint32_t state, uint32_t value) = 0;
    virtual uint32_t GetRenderState(uint32_t state) const = 0;
    virtual void SetSamplerState(int sampler, uint32_t state, uint32_t value) = 0;
    virtual uint32_t GetSamplerState(int sampler, uint32_t state) const = 0;
    virtual void SetTexture(int stage, Texture* texture) = 0;
    virtual Texture* GetTexture(int stage) const = 0;
    // Stage 0: texture × vertex colour when on, the texture alone when off.
    virtual void SetTextureModulate(bool on) = 0;
    // Fixed-function lights (index 0 to 7) and the material.
    virtual void SetLight(int index, const Light& light) = 0;
    virtual void LightEnable(int index, bool on) = 0;
    virtual bool IsLightEnabled(int index) const = 0;
    virtual void GetLight(int index, Light* out) const = 0;
    virtual void SetMaterial(const Material& material) = 0;
    virtual void GetMaterial(Material* out) const = 0;
    // A pixel program for later draws (an empty one: the fixed pipeline).
    virtual void SetPixelProgram(const PixelProgram& program) = 0;
    // The per-pixel form alone (null: the fixed pipeline).
    void SetPixelProgram(PixelProgramFn fn, void* user) {
        PixelProgram p;
        p.pixel = fn;
        p.user = user;
        SetPixelProgram(p);
    }
    // Threads that share a large draw's rows (0: one per hardware thread). The pixels drawn are
    // the same whatever the count.
    virtual void SetThreadCount(int n) = 0;
    virtual int ThreadCount() const = 0;

    // Clears the whole current target (inside the scissor rectangle when enabled).
    virtual void Clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) = 0;
    // Draws `primitiveCount` primitives of the vertices at `vertices`.
    virtual void Draw(Prim type, const VertexLayout& layout, const void* vertices,
                      int primitiveCount) = 0;
    // Copies a rectangle between textures, scaled (linear or nearest).
    virtual bool StretchRect(Texture* src, const Rect& srcRect, Texture* dst, const Rect& dstRect,
                             bool linear) = 0;

    // Shows the back buffer: the presented frame becomes what FrameView gives.
    virtual bool Present() = 0;
    virtual FrameView PresentedFrame() const = 0;
    // Called with the frame at every present (the window layer shows it).
    virtual void SetPresentHook(std::function<void(const FrameView&)> hook) = 0;

    virtual const DeviceStats& Stats() const = 0;
};

std::unique_ptr<Device> CreateSoftwareDevice(int width, int height);
std::unique_ptr<Device> CreateNullDevice(int width, int height);

} // namespace zb::gfx
