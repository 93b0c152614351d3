// The software device: vertex transform, clipping, line and point rasterisation, and draw set-up.
#include "platform/gfx/SoftDevice.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

namespace zb::gfx {

using soft::Ctx;
using soft::Tri;
using soft::CVert;
using soft::SVert;
using soft::Plane;
using soft::kGuard;
using soft::PackC;

namespace soft {

// Packs four channels in 0..255 into one word, c[0] in the top byte, so callers that hold a, r, g,
// b get ARGB. Adding 0.5 before truncating rounds halves upwards: {255, 127.5, 0, 0} gives 255,
// 128, 0, 0, which is 0xFF800000.
uint32_t PackC(const double c[4]) {
    uint32_t r = 0;
    for (int i = 0; i < 4; ++i) {
        double h = c[i] + 0.5;
        // Inside [0, 256) the conversion's truncation is the floor; elsewhere (and NaN) floor and clamp.
        double v = (h >= 0.0 && h < 256.0) ? double(uint32_t(h)) : std::clamp(Floor(h), 0.0, 255.0);
        r |= uint32_t(v) << (24 - 8 * i);
    }
    return r;
}

} // namespace soft

namespace {

// Cuts an edge at t, with 0 giving a and 1 giving b. It works on clip-space values before the
// division by w, where position, colour and texture coordinates all vary linearly along the edge,
// so one t serves every field.
CVert Lerp(const CVert& a, const CVert& b, double t) {
    CVert r;
    r.x = a.x + (b.x - a.x) * t;
    r.y = a.y + (b.y - a.y) * t;
    r.z = a.z + (b.z - a.z) * t;
    r.w = a.w + (b.w - a.w) * t;
    for (int i = 0; i < 4; ++i) r.c[i] = a.c[i] + (b.c[i] - a.c[i]) * t;
    r.u = a.u + (b.u - a.u) * t;
    r.v = a.v + (b.v - a.v) * t;
    return r;
}

} // namespace

// Intersects the viewport, the target and, when enabled, the scissor; right and bottom are
// exclusive. A viewport at x = -20 with width 100 yields columns 0 to 79. The result may be empty
// or even inverted when the areas don't overlap, so callers test left >= right and top >= bottom
// before using it.
Rect SoftDevice::ClipRect() const {
    Rect r{viewport_.x, viewport_.y, viewport_.x + viewport_.width, viewport_.y + viewport_.height};
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, target_->Width());
    r.bottom = std::min(r.bottom, target_->Height());
    if (renderStates_[RS_SCISSORTESTENABLE]) {
        r.left = std::max(r.left, scissor_.left);
        r.top = std::max(r.top, scissor_.top);
        r.right = std::min(r.right, scissor_.right);
        r.bottom = std::min(r.bottom, scissor_.bottom);
    }
    return r;
}

// Creates the depth plane of a texture on first use, one float per pixel in rows of Width()
// entries. The array starts uninitialised, hence the fill with 1.0, the far end of the depth
// range. The texture keeps ownership of the returned pointer.
float* SoftDevice::DepthOf(Texture* t) {
    if (!t->depth_) {
        size_t n = size_t(t->Width()) * size_t(t->Height());
        t->depth_.reset(new float[n]);
        std::fill(t->depth_.get(), t->depth_.get() + n, 1.0f);
    }
    return t->depth_.get();
}

// Fills only the part of the target inside ClipRect(), so both viewport and scissor limit a clear.
// Each flag is handled on its own, and planes that were not asked for are neither touched nor
// allocated.
void SoftDevice::Clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) {
    Rect r = ClipRect();
    if (r.left >= r.right || r.top >= r.bottom) return;
    int w = target_->Width();
    for (int y = r.top; y < r.bottom; ++y) {
        size_t row = size_t(y) * size_t(w);
        if (flags & CLEAR_TARGET) std::fill(target_->Pixels() + row + r.left, target_->Pixels() + row + r.right, argb);
        if (flags & CLEAR_ZBUFFER) {
            float* d = DepthOf(target_);
            std::fill(d + row + r.left, d + row + r.right, z);
        }
        if (flags & CLEAR_STENCIL) {
            // The trailing () zeroes the new plane. That matters when the clear covers only part
            // of the target, because the pixels outside it keep this initial value.
            if (!target_->stencil_) target_->stencil_.reset(new uint8_t[size_t(w) * size_t(target_->Height())]());
            std::fill(target_->stencil_.get() + row + r.left, target_->stencil_.get() + row + r.right,
                      uint8_t(stencil));
        }
    }
}

// Copies the device state a draw needs into ctx_, then refreshes the matrix and the clip planes.
// Draw must set pretransformed_ first, since the planes depend on it, and must have turned away
// viewports without area, since the plane equations divide by width and height.
void SoftDevice::BuildCtx() {
    Ctx& c = ctx_;
    const uint32_t* rs = renderStates_;
    c.dst = target_->Pixels();
    c.pitch = target_->Width();
    Rect r = ClipRect();
    c.clipL = r.left;
    c.clipT = r.top;
    c.clipR = r.right;
    c.clipB = r.bottom;
    Texture* t = stages_[0];
    c.tex = t ? t->Pixels() : nullptr;
    c.tw = t ? t->Width() : 0;
    c.th = t ? t->Height() : 0;
    // An opaque white 1 by 1 texture gives the same texel at every coordinate, so it is flagged
    // here once per draw.
    c.texWhite = c.tex && c.tw == 1 && c.th == 1 && c.tex[0] == 0xFFFFFFFFu;
    c.addrU = samplerStates_[0][SS_ADDRESSU];
    c.addrV = samplerStates_[0][SS_ADDRESSV];
    c.magFilter = samplerStates_[0][SS_MAGFILTER];
    c.minFilter = samplerStates_[0][SS_MINFILTER];
    c.modulate = modulate_;
    c.program = program_.pixel;
    // A pixel program takes precedence: when one is set the colour map is dropped, so at most one
    // of the two is active.
    c.colourMap = program_.pixel ? nullptr : program_.colour;
    c.programUser = program_.user;
    for (int i = 0; i < kMaxSamplers; ++i) {
        Texture* st = stages_[i];
        c.stages.tex[i] = st ? st->Pixels() : nullptr;
        c.stages.w[i] = st ? st->Width() : 0;
        c.stages.h[i] = st ? st->Height() : 0;
        c.stages.addrU[i] = samplerStates_[i][SS_ADDRESSU];
        c.stages.addrV[i] = samplerStates_[i][SS_ADDRESSV];
        c.stages.filter[i] = samplerStates_[i][SS_MAGFILTER];
    }
    c.blend = rs[RS_ALPHABLENDENABLE] != 0;
    c.srcBlend = rs[RS_SRCBLEND];
    c.dstBlend = rs[RS_DESTBLEND];
    bool sep = rs[RS_SEPARATEALPHABLENDENABLE] != 0;
    // Zero in srcBlendA means that alpha has no factors of its own. A separate source factor is
    // therefore raised to at least 1, so that a render state of 0 can't be mistaken for that
    // marker.
    c.srcBlendA = sep ? std::max<uint32_t>(rs[RS_SRCBLENDALPHA], 1) : 0;
    c.dstBlendA = sep ? rs[RS_DESTBLENDALPHA] : 0;
    c.blendFactor = rs[RS_BLENDFACTOR];
    c.alphaTest = rs[RS_ALPHATESTENABLE] != 0;
    c.alphaFunc = rs[RS_ALPHAFUNC];
    c.alphaRef = rs[RS_ALPHAREF];
    bool zOn = rs[RS_ZENABLE] != 0;
    c.zTest = zOn;
    c.zWrite = zOn && rs[RS_ZWRITEENABLE] != 0;
    c.zFunc = rs[RS_ZFUNC];
    c.minZ = viewport_.minZ;
    c.maxZ = viewport_.maxZ;
    // The depth plane is fetched only when depth is on, so draws without it never allocate one.
    // The pointer stays null in that case, as the stencil pointer does when stencil is off.
    c.depth = zOn ? DepthOf(target_) : nullptr;
    bool stencilOn = rs[RS_STENCILENABLE] != 0;
    if (stencilOn && !target_->stencil_)
        target_->stencil_.reset(new uint8_t[size_t(target_->Width()) * size_t(target_->Height())]());
    c.stencil = stencilOn ? target_->stencil_.get() : nullptr;
    c.stencilFunc = rs[RS_STENCILFUNC];
    c.stencilRef = rs[RS_STENCILREF];
    c.stencilMask = rs[RS_STENCILMASK];
    c.stencilWriteMask = rs[RS_STENCILWRITEMASK];
    c.stencilFail = rs[RS_STENCILFAIL];
    c.stencilZFail = rs[RS_STENCILZFAIL];
    c.stencilPass = rs[RS_STENCILPASS];
    uint32_t m = rs[RS_COLORWRITEENABLE];
    // Spreads the four enable bits over whole ARGB bytes: bit 0 is red, bit 1 green, bit 2 blue
    // and bit 3 alpha. A state of 7 becomes 0x00FFFFFF, which leaves the target's alpha alone.
    c.writeMask = ((m & 1) ? 0x00FF0000u : 0) | ((m & 2) ? 0x0000FF00u : 0) | ((m & 4) ? 0x000000FFu : 0) |
                  ((m & 8) ? 0xFF000000u : 0);
    c.fog = rs[RS_FOGENABLE] != 0 && (rs[RS_FOGTABLEMODE] != FOG_NONE || rs[RS_FOGVERTEXMODE] != FOG_NONE);
    // The table mode wins when both fog modes are set; the vertex mode is used only when the table
    // mode is FOG_NONE.
    c.fogMode = rs[RS_FOGTABLEMODE] != FOG_NONE ? rs[RS_FOGTABLEMODE] : rs[RS_FOGVERTEXMODE];
    // Render states are stored as 32-bit words, and these three hold the bit pattern of a float,
    // so they are reinterpreted rather than converted.
    c.fogStart = std::bit_cast<float>(rs[RS_FOGSTART]);
    c.fogEnd = std::bit_cast<float>(rs[RS_FOGEND]);
    c.fogDensity = std::bit_cast<float>(rs[RS_FOGDENSITY]);
    c.fogColour = rs[RS_FOGCOLOR];
    c.flatShade = rs[RS_SHADEMODE] == SHADE_FLAT;
    // Ordinary source-over blending. With separate alpha factors the alpha pair must match as
    // well, or the shortcut would compute a different alpha.
    bool normalBlend = c.srcBlend == BLEND_SRCALPHA && c.dstBlend == BLEND_INVSRCALPHA &&
                       (!sep || (rs[RS_SRCBLENDALPHA] == BLEND_SRCALPHA && rs[RS_DESTBLENDALPHA] == BLEND_INVSRCALPHA));
    bool plainStages = !stencilOn && !c.alphaTest && !c.fog && c.writeMask == 0xFFFFFFFFu;
    bool plainOutput = plainStages && (!c.blend || normalBlend);
    // At most one of simple, depthOnly and blendRow is set. The first two need plain output and
    // differ in whether depth is on; blendRow needs depth off and a blend other than source-over.
    // When none holds, the draw uses a feature such as stencil, alpha test, fog or a partial write
    // mask, or combines depth with another blend.
    c.simple = !zOn && plainOutput;
    c.depthOnly = zOn && plainOutput;
    c.blendRow = !zOn && plainStages && c.blend && !normalBlend ? soft::SelectBlendRow(c) : nullptr;

    // World, view and projection are multiplied once per change, in double so that rounding
    // doesn't build up over the two products. Vectors are rows, so the order is W, then V, then P,
    // with the translation in elements 12 to 14.
    if (transformsDirty_) {
        double wv[16];
        const float* W = transforms_[int(TransformSlot::World)];
        const float* V = transforms_[int(TransformSlot::View)];
        const float* P = transforms_[int(TransformSlot::Projection)];
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                double s = 0;
                for (int k = 0; k < 4; ++k) s += double(W[i * 4 + k]) * double(V[k * 4 + j]);
                wv[i * 4 + j] = s;
            }
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                double s = 0;
                for (int k = 0; k < 4; ++k) s += wv[i * 4 + k] * double(P[k * 4 + j]);
                wvp_[i * 4 + j] = s;
            }
        // The fourth column of P yields w. If it is (0, 0, 0, 1) the projection leaves w as it
        // was, so w carries no distance and fog falls back to depth; any other column makes fog
        // follow w.
        wFog_ = !(P[3] == 0.0f && P[7] == 0.0f && P[11] == 0.0f && P[15] == 1.0f);
        transformsDirty_ = false;
    }
    // Clip planes: near, far, w > 0 and the guard band around the viewport.
    double X = viewport_.x, Y = viewport_.y, Wd = viewport_.width, Ht = viewport_.height;
    // Solves the viewport mapping for the clip-space x / w that lands on the guard band. Screen x
    // is X + (n + 1) * Wd / 2, so with X = 0 and Wd = 2 the left limit is n = -kGuard - 1 and the
    // right one n = kGuard - 1. The vertical limits have the opposite sense because screen y grows
    // downwards.
    double kL = 2.0 * (-kGuard - X) / Wd - 1.0, kR = 2.0 * (kGuard - X) / Wd - 1.0;
    double kT = 1.0 - 2.0 * (-kGuard - Y) / Ht, kB = 1.0 - 2.0 * (kGuard - Y) / Ht;
    // A point is inside a plane when its distance is not negative. The first two keep 0 <= z <= w,
    // and the last four compare x and y with a limit times w, so the tests hold before any
    // division. Index 2 is special to Inside, Line and ClippedTriangle, so the order of the planes
    // must not change.
    planes_[0] = {0, 0, 1, 0};
    planes_[1] = {0, 0, -1, 1};
    planes_[2] = {0, 0, 0, 1};  // w >= 0, nudged below
    planes_[3] = {1, 0, 0, -kL};
    planes_[4] = {-1, 0, 0, kR};
    planes_[5] = {0, -1, 0, kT};
    planes_[6] = {0, 1, 0, -kB};
    if (pretransformed_) {
        // Screen-space vertices (w = 1): only the guard band applies.
        for (int i = 0; i < 3; ++i) planes_[i] = {0, 0, 0, 1};
        planes_[3] = {1, 0, 0, kGuard};
        planes_[4] = {-1, 0, 0, kGuard};
        planes_[5] = {0, 1, 0, kGuard};
        planes_[6] = {0, -1, 0, kGuard};
    }
}

// Reads vertex i into clip space, or into screen space for pretransformed layouts. Fields are
// copied with memcpy because the buffer need not be aligned. An absent colour reads as opaque
// white, absent texture coordinates as 0, and a 2D position gets z = 0. wvp_ and lit_ must be
// current, so BuildCtx and PrepareLighting come first. The caller guarantees that i lies inside
// the buffer.
void SoftDevice::FetchVertex(const uint8_t* base, const VertexLayout& l, int i, CVert& out) const {
    const uint8_t* p = base + size_t(i) * size_t(l.stride);
    float pos[4] = {0, 0, 0, 1};
    // Fixed sizes, so that each copy is a few moves rather than a call.
    if (l.pretransformed) std::memcpy(pos, p + l.position, 16);
    else if (l.position2d) std::memcpy(pos, p + l.position, 8);
    else std::memcpy(pos, p + l.position, 12);
    uint32_t col = 0xFFFFFFFFu;
    if (l.colour >= 0) std::memcpy(&col, p + l.colour, 4);
    float uv[2] = {0, 0};
    if (l.texcoord >= 0) std::memcpy(uv, p + l.texcoord, 8);
    // lit_ is set only for layouts that have a normal, so l.normal is a valid offset here.
    if (lit_) {
        float n[3];
        std::memcpy(n, p + l.normal, 12);
        LightVertex(pos, n, col, l.colour >= 0, out.c);
    } else {
        // Unpacks ARGB into a, r, g, b in 0..255, the order and range that PackC expects back.
        for (int k = 0; k < 4; ++k) out.c[k] = double((col >> (24 - 8 * k)) & 0xFF);
    }
    out.u = uv[0];
    out.v = uv[1];
    if (l.pretransformed) {
        out.x = pos[0];
        out.y = pos[1];
        out.z = pos[2];
        // The fourth float of a pretransformed vertex is not used; w is fixed at 1, which the
        // guard-band planes for such draws rely on.
        out.w = 1.0;
        return;
    }
    const double* m = wvp_;
    double x = pos[0], y = pos[1], z = pos[2];
    out.x = x * m[0] + y * m[4] + z * m[8] + m[12];
    out.y = x * m[1] + y * m[5] + z * m[9] + m[13];
    out.z = x * m[2] + y * m[6] + z * m[10] + m[14];
    out.w = x * m[3] + y * m[7] + z * m[11] + m[15];
}

// Decides once per draw whether vertices are lit, and prepares the matrix that carries normals to
// world space. Normals need the inverse transpose so that they stay perpendicular to surfaces
// under uneven scaling. With a world that doubles x only, det is 2, the first diagonal entry is 1
// / 2 and the other two are 2 / 2, so the x part of a normal is halved while y and z are kept.
void SoftDevice::PrepareLighting(const VertexLayout& l) {
    lit_ = renderStates_[RS_LIGHTING] != 0 && l.normal >= 0 && !l.pretransformed;
    if (!lit_) return;
    const float* W = transforms_[int(TransformSlot::World)];
    double a = W[0], b = W[1], c = W[2], d = W[4], e = W[5], f = W[6], g = W[8], h = W[9], k = W[10];
    double A = e * k - f * h, B = -(d * k - f * g), C = d * h - e * g;
    double det = a * A + b * B + c * C;
    if (det == 0) det = 1;  // a flattening world: normals pass through the cofactors alone
    // Row-vector normals times the inverse transpose: n' = n * (M^-1)^T, whose rows are the cofactor rows / det.
    double cof[9] = {A, B, C, -(b * k - c * h), a * k - c * g, -(a * h - b * g), b * f - c * e, -(a * f - c * d),
                     a * e - b * d};
    for (int i = 0; i < 9; ++i) normalM_[i] = cof[i] / det;
}

// Computes a vertex colour in world space: emissive plus ambient first, then a diffuse term for
// each enabled light. A vertex colour replaces the material's diffuse colour and alpha but not its
// ambient or emissive part. The result is a, r, g, b scaled to 255, in the same form as the unlit
// path of FetchVertex.
void SoftDevice::LightVertex(const float pos[3], const float normal[3], uint32_t colour, bool hasColour,
                             double out[4]) const {
    const float* W = transforms_[int(TransformSlot::World)];
    const Material& m = material_;
    double px = pos[0] * double(W[0]) + pos[1] * double(W[4]) + pos[2] * double(W[8]) + W[12];
    double py = pos[0] * double(W[1]) + pos[1] * double(W[5]) + pos[2] * double(W[9]) + W[13];
    double pz = pos[0] * double(W[2]) + pos[1] * double(W[6]) + pos[2] * double(W[10]) + W[14];
    const double* M = normalM_;
    double nx = normal[0] * M[0] + normal[1] * M[3] + normal[2] * M[6];
    double ny = normal[0] * M[1] + normal[1] * M[4] + normal[2] * M[7];
    double nz = normal[0] * M[2] + normal[1] * M[5] + normal[2] * M[8];
    double diffuse[4];  // a, r, g, b in 0..1
    if (hasColour) {
        for (int k = 0; k < 4; ++k) diffuse[k] = double((colour >> (24 - 8 * k)) & 0xFF) / 255.0;
    } else {
        // The material stores r, g, b, a, while diffuse is kept with alpha first, hence the
        // shifted indices.
        diffuse[0] = m.diffuse[3];
        for (int k = 0; k < 3; ++k) diffuse[k + 1] = m.diffuse[k];
    }
    uint32_t amb = renderStates_[RS_AMBIENT];
    double rgb[3];
    for (int k = 0; k < 3; ++k)
        rgb[k] = double(m.emissive[k]) + double(m.ambient[k]) * double((amb >> (16 - 8 * k)) & 0xFF) / 255.0;
    for (int i = 0; i < kMaxLights; ++i) {
        if (!lightOn_[i]) continue;
        const Light& L = lights_[i];
        double lx, ly, lz, atten = 1.0;
        if (L.type == LightType::Point) {
            lx = L.position[0] - px;
            ly = L.position[1] - py;
            lz = L.position[2] - pz;
            double dist = std::sqrt(lx * lx + ly * ly + lz * lz);
            // A point light ends abruptly at its range; within it, brightness falls with the
            // attenuation polynomial. Factors of 1, 0.5 and 0 at distance 2 give 1 + 1 + 0 = 2, so
            // half the light arrives. A polynomial that isn't positive counts as no attenuation.
            if (dist > L.range) continue;
            double att = L.attenuation[0] + L.attenuation[1] * dist + L.attenuation[2] * dist * dist;
            atten = att > 0 ? 1.0 / att : 1.0;
            // A vertex exactly at the light keeps a zero vector, so its dot product is 0 and the
            // light adds nothing, instead of dividing by zero.
            if (dist > 0) lx /= dist, ly /= dist, lz /= dist;
        } else {
            // Every type other than Point is treated as directional. The vector is turned round to
            // point towards the light, and normalised because the given direction may have any
            // length.
            lx = -L.direction[0];
            ly = -L.direction[1];
            lz = -L.direction[2];
            double len = std::sqrt(lx * lx + ly * ly + lz * lz);
            if (len > 0) lx /= len, ly /= len, lz /= len;
        }
        double dot = nx * lx + ny * ly + nz * lz;
        // Written as a negated test so that a NaN is skipped together with surfaces that face away
        // from the light.
        if (!(dot > 0)) continue;
        for (int k = 0; k < 3; ++k) rgb[k] += diffuse[k + 1] * double(L.diffuse[k]) * dot * atten;
    }
    out[0] = diffuse[0] * 255.0;
    // Lights add up without limit in the loop, so colour is clamped only once, at the end;
    // clamping after each light would change the sum when an emissive or light value is negative.
    for (int k = 0; k < 3; ++k) out[k + 1] = std::min(std::max(rgb[k], 0.0), 1.0) * 255.0;
}

// Tells whether a vertex needs no clipping at all. Plane 2 is replaced by a direct test of w,
// which also guarantees that ToScreen succeeds for any vertex accepted here.
bool SoftDevice::Inside(const CVert& v) const {
    if (!(v.w > 1e-12)) return false;
    for (int i = 0; i < 7; ++i)
        if (i != 2 && !(planes_[i].Dist(v) >= 0)) return false;  // NaN is outside
    return true;
}

// Divides by w and maps to the viewport. In an 800 by 600 viewport at the origin, x = 1, y = 1, w
// = 2 gives x = (0.5 + 1) * 400 = 600 and y = (1 - 0.5) * 300 = 150. Colour and texture
// coordinates are passed on undivided, with 1 / w beside them in q. Returns false when w is too
// small to divide by, leaving s unset.
bool SoftDevice::ToScreen(const CVert& v, SVert& s) const {
    if (pretransformed_) {
        s.x = v.x;
        s.y = v.y;
        s.z = v.z;
        s.fog = wFog_ ? v.w : v.z;
        s.q = 1.0;
    } else {
        if (!(v.w > 1e-12)) return false;
        double iw = 1.0 / v.w;
        s.x = viewport_.x + (v.x * iw + 1.0) * viewport_.width * 0.5;
        s.y = viewport_.y + (1.0 - v.y * iw) * viewport_.height * 0.5;
        s.z = viewport_.minZ + v.z * iw * (viewport_.maxZ - viewport_.minZ);
        s.fog = wFog_ ? v.w : s.z;
        s.q = iw;
    }
    for (int i = 0; i < 4; ++i) s.c[i] = v.c[i];
    s.u = v.u;
    s.v = v.v;
    return true;
}

// In line: it runs for every vertex of a triangle list.
inline void SoftDevice::Project(soft::Corner& k) const { k.inside = Inside(k.c) && ToScreen(k.c, k.s); }

void SoftDevice::Triangle(const CVert& a, const CVert& b, const CVert& c, uint32_t flatColour) {
    soft::Corner k[3];
    k[0].c = a;
    k[1].c = b;
    k[2].c = c;
    for (soft::Corner& corner : k) Project(corner);
    Triangle(k[0], k[1], k[2], flatColour);
}

void SoftDevice::Triangle(const soft::Corner& a, const soft::Corner& b, const soft::Corner& c, uint32_t flatColour) {
    // Only a triangle with every corner inside takes the short way with the projected corners.
    // Otherwise the s members may be unset, so clipping starts again from the clip-space vertices.
    if (!a.inside || !b.inside || !c.inside) {
        ClippedTriangle(a.c, b.c, c.c, flatColour);
        return;
    }
    soft::ScreenTri st;
    st.v[0] = &a.s;
    st.v[1] = &b.s;
    st.v[2] = &c.s;
    TriangleScreen(st, flatColour);
}

// Clips against one plane after another, feeding each result to the next. The flat colour comes
// from the caller because the vertex that supplied it may be cut away. The result is convex, so it
// can be drawn as a fan around its first corner; each plane adds at most one corner, so three grow
// to ten at most.
void SoftDevice::ClippedTriangle(const CVert& a, const CVert& b, const CVert& c, uint32_t flatColour) {
    // Sutherland-Hodgman against every plane in clip space.
    std::vector<CVert> poly{a, b, c}, next;
    for (int p = 0; p < 7 && !poly.empty(); ++p) {
        Plane pl = planes_[p];
        next.clear();
        for (size_t i = 0; i < poly.size(); ++i) {
            const CVert& P = poly[i];
            const CVert& Q = poly[(i + 1) % poly.size()];
            double dp = pl.Dist(P), dq = pl.Dist(Q);
            // The small offset keeps cut vertices at a w of about 1e-9 rather than 0, well above
            // the 1e-12 that ToScreen requires.
            if (p == 2) { dp -= 1e-9; dq -= 1e-9; }
            if (dp >= 0) next.push_back(P);
            // The signs differ here, so the divisor can't be 0. Distances of 3 and -1 give t = 3 /
            // 4, three quarters of the way from P to Q.
            if ((dp >= 0) != (dq >= 0)) next.push_back(Lerp(P, Q, dp / (dp - dq)));
        }
        poly.swap(next);
    }
    if (poly.size() < 3) return;
    std::vector<SVert> sv(poly.size());
    for (size_t i = 0; i < poly.size(); ++i)
        if (!ToScreen(poly[i], sv[i])) return;
    for (size_t i = 1; i + 1 < sv.size(); ++i) TriangleScreen(sv[0], sv[i], sv[i + 1], flatColour);
}

// Screen positions the rasteriser accepts: finite and inside the guard band (with slack for clipping error).
static bool Rasterisable(const SVert& v) { return std::fabs(v.x) <= 2 * kGuard && std::fabs(v.y) <= 2 * kGuard; }

void SoftDevice::TriangleScreen(const SVert& a, const SVert& b, const SVert& c, uint32_t flatColour) {
    soft::ScreenTri st;
    st.v[0] = &a;
    st.v[1] = &b;
    st.v[2] = &c;
    TriangleScreen(st, flatColour);
}

void SoftDevice::TriangleScreen(soft::ScreenTri& st, uint32_t flatColour) {
    const SVert &a = *st.v[0], &b = *st.v[1], &c = *st.v[2];
    // The comparisons inside Rasterisable fail for NaN too, so what follows can convert positions
    // to integers.
    if (!Rasterisable(a) || !Rasterisable(b) || !Rasterisable(c)) return;
    uint32_t fill = renderStates_[RS_FILLMODE];
    if (fill == FILL_POINT || fill == FILL_WIREFRAME) {
        // Culling still applies to the outline of a face.
        double area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        uint32_t cull = renderStates_[RS_CULLMODE];
        if ((cull == CULL_CW && area > 0) || (cull == CULL_CCW && area < 0)) return;
        if (fill == FILL_POINT) {
            // Pixel centres lie on whole coordinates: 10.5 goes to pixel 10 and 10.6 to pixel 11.
            for (const SVert* v : {&a, &b, &c}) Pixel(int(std::ceil(v->x - 0.5)), int(std::ceil(v->y - 0.5)), *v);
        } else {
            LineScreen(a, b);
            LineScreen(b, c);
            LineScreen(c, a);
        }
        return;
    }
    QueueTriangle(st, flatColour);
}

// Queues corners a, b, c, e of an upright rectangle as one item when the two triangles cover its
// pixels with one attribute plane: every corner inside the clip volume, sides along the axes, one
// colour, depth and w, and texture coordinates that follow the sides. The whole rectangle takes the
// plane of (a, b, c), so a sample exactly on a texel edge may fall on the other texel than the
// second triangle alone would give it.
bool SoftDevice::Rectangle(const CVert& a, const CVert& b, const CVert& c, const CVert& e) {
    // A false return means that nothing was queued and the caller must draw the triangles itself.
    // True means the rectangle is dealt with, whether queued, culled or without pixels, so the
    // second triangle must be skipped. Inside has already vouched for w, which is why the results
    // of ToScreen are not tested below.
    if (!Inside(a) || !Inside(b) || !Inside(c) || !Inside(e)) return false;
    SVert corner[4];
    ToScreen(a, corner[0]);
    ToScreen(b, corner[1]);
    ToScreen(c, corner[2]);
    ToScreen(e, corner[3]);
    const SVert* s[4] = {&corner[0], &corner[1], &corner[2], &corner[3]};
    for (const SVert* v : s) {
        // The comparisons are exact on purpose: a corner that differs even slightly needs
        // interpolation that a single shared value can't give.
        if (!Rasterisable(*v) || v->z != s[0]->z || v->q != s[0]->q || v->fog != s[0]->fog) return false;
        for (int k = 0; k < 4; ++k)
            if (v->c[k] != s[0]->c[k]) return false;
    }
    // a to b along x (then b to c along y), or a to b along y (then b to c along x).
    bool acrossFirst = s[0]->y == s[1]->y && s[2]->y == s[3]->y && s[0]->x == s[3]->x && s[1]->x == s[2]->x &&
                       s[0]->u == s[3]->u && s[1]->u == s[2]->u && s[0]->v == s[1]->v && s[2]->v == s[3]->v;
    bool downFirst = s[0]->x == s[1]->x && s[2]->x == s[3]->x && s[0]->y == s[3]->y && s[1]->y == s[2]->y &&
                     s[0]->u == s[1]->u && s[2]->u == s[3]->u && s[0]->v == s[3]->v && s[1]->v == s[2]->v;
    if (!acrossFirst && !downFirst) return false;
    ++stats_.rectangles;
    int64_t X[3], Y[3];
    for (int i = 0; i < 3; ++i) {
        X[i] = int64_t(soft::Floor(s[i]->x * 256.0 + 0.5));
        Y[i] = int64_t(soft::Floor(s[i]->y * 256.0 + 0.5));
    }
    // The sign of the first triangle settles culling for both, since they wind the same way.
    // Unlike QueueTriangle, this path doesn't swap corners, so a rectangle item can carry a
    // negative area into Prepare.
    int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
    uint32_t cull = renderStates_[RS_CULLMODE];
    if (area == 0 || (cull == CULL_CW && area > 0) || (cull == CULL_CCW && area < 0)) return true;
    // Sampling points on the top and left sides are in, on the right and bottom sides out.
    int64_t left = std::min(X[0], X[2]), right = std::max(X[0], X[2]);
    int64_t top = std::min(Y[0], Y[2]), bottom = std::max(Y[0], Y[2]);
    // Corners a and c are diagonal, so they span the whole rectangle. Sides at 10 and 20 are 2560
    // and 5120 in 1/256 pixel units, giving columns 10 to 19; a neighbour that starts at 20 then
    // shares no column with it.
    int64_t x0 = std::max<int64_t>(soft::CeilDiv(left, 256), ctx_.clipL);
    int64_t x1 = std::min<int64_t>(soft::CeilDiv(right, 256) - 1, ctx_.clipR - 1);
    int64_t y0 = std::max<int64_t>(soft::CeilDiv(top, 256), ctx_.clipT);
    int64_t y1 = std::min<int64_t>(soft::CeilDiv(bottom, 256) - 1, ctx_.clipB - 1);
    if (x0 > x1 || y0 > y1) return true;
    soft::ScreenTri st;
    for (int i = 0; i < 3; ++i) {
        st.v[i] = s[i];
        st.X[i] = X[i];
        st.Y[i] = Y[i];
    }
    st.flat = FlatColour(a);
    st.rect = true;
    st.x0 = int(x0);
    st.x1 = int(x1);
    Submit(st, {int(y0), int(y1)}, (x1 - x0 + 1) * (y1 - y0 + 1));
    return true;
}

// A draw that stays on this thread draws each triangle at once, in the order the queue would.
void SoftDevice::Submit(const soft::ScreenTri& st, soft::RowSpan rows, int64_t work) {
    if (pool_.Threads() <= 1) {
        if (Prepare(st, scratch_)) RasterPrepared(scratch_, rows.top, rows.bottom);
        return;
    }
    queue_.push_back(st);
    queueRows_.push_back(rows);
    // The pointers in st lead to locals of the callers or to corner cache slots, which are gone or
    // reused before RasterQueue runs. The three vertices are therefore copied, in the same order
    // as the items.
    for (const SVert* v : st.v) queueVerts_.push_back(*v);
    queueWork_ += work;
}

// Snaps, culls and winds a filled triangle, and queues it with the rows it covers.
void SoftDevice::QueueTriangle(soft::ScreenTri& st, uint32_t flatColour) {
    int64_t* X = st.X;
    int64_t* Y = st.Y;
    for (int i = 0; i < 3; ++i) {
        // Positions are rounded to 1/256 pixel, so 10.3 becomes 2637. Area and culling are worked
        // out from the snapped values, so a sliver that collapses to a line is dropped here.
        X[i] = int64_t(soft::Floor(st.v[i]->x * 256.0 + 0.5));
        Y[i] = int64_t(soft::Floor(st.v[i]->y * 256.0 + 0.5));
    }
    int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
    if (area == 0) return;
    // Positive area is clockwise on screen (y grows downwards).
    uint32_t cull = renderStates_[RS_CULLMODE];
    if ((cull == CULL_CW && area > 0) || (cull == CULL_CCW && area < 0)) return;
    if (area < 0) {
        // Vertices and snapped coordinates must be swapped together, because index i has to mean
        // the same corner in v, X and Y. Afterwards the area is positive for every queued
        // triangle.
        std::swap(st.v[1], st.v[2]);
        std::swap(X[1], X[2]);
        std::swap(Y[1], Y[2]);
    }
    // The first column is rounded up and the last one down, because only whole coordinates are
    // sampled. A span from 10.3 to 12.6 keeps columns 11 and 12. These are limits of the bounding
    // box; which pixels lie inside the triangle is settled later.
    int64_t x0 = std::max<int64_t>(soft::CeilDiv(std::min({X[0], X[1], X[2]}), 256), ctx_.clipL);
    int64_t x1 = std::min<int64_t>(soft::FloorDiv(std::max({X[0], X[1], X[2]}), 256), ctx_.clipR - 1);
    int64_t y0 = std::max<int64_t>(soft::CeilDiv(std::min({Y[0], Y[1], Y[2]}), 256), ctx_.clipT);
    int64_t y1 = std::min<int64_t>(soft::FloorDiv(std::max({Y[0], Y[1], Y[2]}), 256), ctx_.clipB - 1);
    if (x0 > x1 || y0 > y1) return;
    st.flat = flatColour;
    st.rect = false;
    st.x0 = int(x0);
    st.x1 = int(x1);
    Submit(st, {int(y0), int(y1)}, (x1 - x0 + 1) * (y1 - y0 + 1));
}

// Shades and writes one pixel for points and lines, at once and on the calling thread. The clip
// test comes first because the index computed below has no other bounds check.
void SoftDevice::Pixel(int x, int y, const SVert& s) {
    const Ctx& c = ctx_;
    if (x < c.clipL || x >= c.clipR || y < c.clipT || y >= c.clipB) return;
    // A pixel program replaces texturing, modulation and the colour map. The colour it returns
    // goes through the same output step, with the depth and fog of the vertex.
    if (c.program) {
        PixelInput in;
        in.x = x;
        in.y = y;
        in.diffuse = PackC(s.c);
        in.u = float(s.u);
        in.v = float(s.v);
        in.z = float(s.z);
        in.stages = &c.stages;
        soft::OutputGeneric(c, size_t(y) * size_t(c.pitch) + size_t(x), c.program(in, c.programUser), s.z, s.fog);
        return;
    }
    uint32_t col = 0xFFFFFFFFu;
    if (c.tex) {
        // Texture coordinates become 16.16 fixed-point texels: u = 0.5 on a texture 64 wide is
        // texel 32, stored as 32 * 65536.
        int64_t U = soft::FloorToInt(s.u * c.tw * 65536.0), V = soft::FloorToInt(s.v * c.th * 65536.0);
        col = c.magFilter == FILTER_LINEAR ? soft::SampleLinear(c, U, V) : soft::SamplePoint(c, U, V);
    }
    // Without a texture the vertex colour stands alone; with one, it counts only when modulate is
    // set.
    if (!c.tex || c.modulate) col = c.tex ? soft::Modulate(col, PackC(s.c)) : PackC(s.c);
    if (c.colourMap) c.colourMap(&col, 1, c.programUser);
    size_t idx = size_t(y) * size_t(c.pitch) + size_t(x);
    soft::OutputGeneric(c, idx, col, s.z, s.fog);
}

// Lines follow the diamond-exit rule: a pixel is lit when the line leaves the diamond
// around its centre, so the first pixel is drawn and the last is not.
void SoftDevice::LineScreen(const SVert& a, const SVert& b) {
    if (!Rasterisable(a) || !Rasterisable(b)) return;
    double dx = b.x - a.x, dy = b.y - a.y;
    if (dx == 0 && dy == 0) return;
    // Steps along the longer axis, so each step lights one pixel and leaves no gap. Since a line
    // of zero length has returned already, da is never 0 below.
    bool xMajor = std::fabs(dx) >= std::fabs(dy);
    double a0 = xMajor ? a.x : a.y, a1 = xMajor ? b.x : b.y;
    double da = xMajor ? dx : dy;
    int64_t first, last;
    if (da > 0) {
        // Going from 2 to 6 lights pixels 2 to 5. The other branch handles falling lines: from 6
        // to 2 it lights 3 to 6, again with the start and without the end. The loop counts upwards
        // in both cases, and the sign of da gives the right t.
        first = int64_t(std::ceil(a0 - 0.5));
        last = int64_t(std::ceil(a1 - 0.5)) - 1;
    } else {
        first = int64_t(std::floor(a1 + 0.5)) + 1;
        last = int64_t(std::floor(a0 + 0.5));
    }
    int64_t lim0 = xMajor ? ctx_.clipL : ctx_.clipT, lim1 = (xMajor ? ctx_.clipR : ctx_.clipB) - 1;
    first = std::max(first, lim0);
    last = std::min(last, lim1);
    for (int64_t i = first; i <= last; ++i) {
        // The first or last centre may lie up to half a pixel beyond the segment, as when a line
        // that starts at 2.4 lights pixel 2. Clamping t keeps the attributes from being
        // extrapolated there.
        double t = std::clamp((double(i) - a0) / da, 0.0, 1.0);
        SVert s;
        s.x = a.x + dx * t;
        s.y = a.y + dy * t;
        s.z = a.z + (b.z - a.z) * t;
        s.fog = a.fog + (b.fog - a.fog) * t;
        for (int k = 0; k < 4; ++k) s.c[k] = a.c[k] + (b.c[k] - a.c[k]) * t;
        s.u = a.u + (b.u - a.u) * t;
        s.v = a.v + (b.v - a.v) * t;
        s.q = a.q + (b.q - a.q) * t;
        double minor = xMajor ? s.y : s.x;
        int64_t j = int64_t(std::ceil(minor - 0.5));
        if (j < INT32_MIN || j > INT32_MAX) continue;
        if (xMajor) Pixel(int(i), int(j), s);
        else Pixel(int(j), int(i), s);
    }
}

// Shortens the segment plane by plane, and gives up once both ends are outside the same one. At
// most one end is moved per plane, and t is measured from p in either case.
void SoftDevice::Line(const CVert& a, const CVert& b) {
    CVert p = a, q = b;
    for (int k = 0; k < 7; ++k) {
        double dp = planes_[k].Dist(p), dq = planes_[k].Dist(q);
        if (k == 2) { dp -= 1e-9; dq -= 1e-9; }
        if (dp < 0 && dq < 0) return;
        if (dp < 0) p = Lerp(p, q, dp / (dp - dq));
        else if (dq < 0) q = Lerp(p, q, dp / (dp - dq));
    }
    SVert s0, s1;
    if (!ToScreen(p, s0) || !ToScreen(q, s1)) return;
    LineScreen(s0, s1);
}

// A point covers the pixel whose centre lies in the unit square around it (top-left rule).
void SoftDevice::Point(const CVert& a) {
    // A point has no extent to clip, so it is either drawn or dropped by its centre alone.
    if (!Inside(a)) return;
    SVert s;
    if (!ToScreen(a, s) || !Rasterisable(s)) return;
    Pixel(int(std::ceil(s.x - 0.5)), int(std::ceil(s.y - 0.5)), s);
}

namespace {

// Recent distinct vertices of a triangle list with their corners, in a small table indexed by a hash
// of their bytes. Neighbouring triangles of a mesh share vertices: a vertex whose bytes are still in the
// table is fetched, clip-tested and projected once. The corners handed out for one primitive stay
// valid until the next primitive starts (a vertex whose slot holds another corner of the same
// primitive goes to a spare slot).
class CornerCache {
public:
    // The slot index takes this many bits of the hash, so the table size must stay a power of two.
    static constexpr int kSlotBits = 5, kSlots = 1 << kSlotBits;
    static constexpr int kSpares = 3;  // a triangle looks up three vertices
    static constexpr size_t kMaxWords = 12;
    static constexpr int kTrial = 64;  // misses after which a draw with few hits stops looking

    CornerCache(const uint8_t* base, size_t stride)
        : base_(base), stride_(stride), words_(stride % 4 == 0 && stride / 4 <= kMaxWords ? stride / 4 : 0) {}

    // The next primitive: the slots of the last one may be reused.
    void Next() {
        // Stamps compare against this counter, so it must advance between primitives. Without
        // that, corners would pile up in the spare slots beyond the three provided.
        ++now_;
        spare_ = 0;
    }

    // The corner of vertex i, made by make(i, corner) unless its slot holds the same bytes; the
    // slot is the top bits of the hash.
    template <class Make>
    const soft::Corner& At(int i, Make make) {
        // Set from the start when the stride isn't a multiple of 4 or exceeds 48 bytes, and later
        // when the trial finds too few hits.
        if (words_ == 0) {
            // Not kept: a spare slot serves this primitive.
            soft::Corner& k = corner_[kSlots + spare_++];
            make(i, k);
            return k;
        }
        const uint8_t* p = base_ + size_t(i) * stride_;
        uint32_t key[kMaxWords] = {};  // zero past the vertex, so that keys compare and copy whole
        uint64_t hash = 0;
        for (size_t k = 0; k < words_; ++k) {
            std::memcpy(&key[k], p + 4 * k, 4);
            hash = (hash ^ key[k]) * 0x100000001B3ull;
        }
        int n = int(hash >> (64 - kSlotBits));
        // The hash is compared first as a cheap filter, but the whole key decides, so two vertices
        // with equal hashes are never mixed up. A hit renews the stamp, which stops a later corner
        // of the same primitive from overwriting the slot.
        if (stamp_[n] != 0 && hash_[n] == hash && Same(key, key_[n])) {
            stamp_[n] = now_;
            ++hits_;
            return corner_[n];
        }
        // Draws whose vertices are seldom shared stop looking.
        if (++misses_ == kTrial && hits_ < kTrial / 4) words_ = 0;
        if (stamp_[n] == now_) n = kSlots + spare_++;
        stamp_[n] = now_;
        hash_[n] = hash;
        std::memcpy(key_[n], key, sizeof key);
        make(i, corner_[n]);
        return corner_[n];
    }

private:
    // Whole keys compared in line (the library's compare costs more than these few words).
    static bool Same(const uint32_t* a, const uint32_t* b) {
        uint32_t diff = 0;
        for (size_t k = 0; k < kMaxWords; ++k) diff |= a[k] ^ b[k];
        return diff == 0;
    }

    // Borrowed from the caller, so the vertex buffer must outlive the cache.
    const uint8_t* base_;
    size_t stride_, words_;
    uint64_t hash_[kSlots + kSpares] = {};
    uint32_t stamp_[kSlots + kSpares] = {};  // the primitive that last used each slot; 0 empty
    // Left uninitialised, since a key is read only when its slot has a nonzero stamp.
    uint32_t key_[kSlots + kSpares][kMaxWords];
    soft::Corner corner_[kSlots + kSpares];
    int spare_ = 0;
    uint32_t now_ = 1;
    int hits_ = 0, misses_ = 0;
};

} // namespace

// Two triangles (a, b, c) and (c, e, a) that make an upright rectangle are filled as one.
void SoftDevice::TriangleList(const uint8_t* base, const VertexLayout& layout, int primitiveCount) {
    // Rectangles are merged only for filled drawing. Outline and point modes need the corners and
    // edges of both triangles, which Rectangle doesn't draw.
    const bool solid = renderStates_[RS_FILLMODE] != FILL_POINT && renderStates_[RS_FILLMODE] != FILL_WIREFRAME;
    const size_t stride = size_t(layout.stride);
    auto same = [&](int i, int j) {
        const uint8_t *p = base + size_t(i) * stride, *q = base + size_t(j) * stride;
        uint32_t p0 = 0, q0 = 0;  // most vertices that differ differ in their first word: no call for them
        if (stride >= 4) {
            std::memcpy(&p0, p, 4);
            std::memcpy(&q0, q, 4);
        }
        return p0 == q0 && std::memcmp(p, q, stride) == 0;
    };
    auto make = [&](int i, soft::Corner& out) {
        FetchVertex(base, layout, i, out.c);
        Project(out);
    };
    CornerCache cache(base, stride);
    for (int i = 0; i < primitiveCount; ++i, cache.Next()) {
        // Tests that the third vertex of this triangle is the first of the next, and that its
        // first is the third of the next. Whole vertices are compared byte by byte, including any
        // fields the layout doesn't name.
        if (solid && i + 1 < primitiveCount && same(3 * i + 2, 3 * i + 3) && same(3 * i, 3 * i + 5)) {
            // Rectangles (sprites) seldom share corners with their neighbours: fetched without the cache.
            CVert k[4];
            // Skips the repeated corner: for i = 2 it reads vertices 6, 7, 8 and 10.
            for (int j = 0; j < 4; ++j) FetchVertex(base, layout, 3 * i + j + (j == 3), k[j]);
            // On success the extra step passes over the second triangle. On failure only the first
            // is drawn, and the next round handles the second as an ordinary triangle, or as the
            // start of another pair.
            if (Rectangle(k[0], k[1], k[2], k[3])) ++i;
            else Triangle(k[0], k[1], k[2], FlatColour(k[0]));
            continue;
        }
        const soft::Corner& a = cache.At(3 * i, make);
        const soft::Corner& b = cache.At(3 * i + 1, make);
        const soft::Corner& c = cache.At(3 * i + 2, make);
        Triangle(a, b, c, FlatColour(a.c));
    }
}

// Runs a whole draw from state set-up to finished pixels. The buffer length is not passed in, so
// the caller must supply enough vertices: two per line and three per triangle in lists, one more
// than the count for line strips, and two more for triangle strips and fans.
void SoftDevice::Draw(Prim type, const VertexLayout& layout, const void* vertices, int primitiveCount) {
    if (primitiveCount < 1 || vertices == nullptr || layout.stride <= 0) return;
    ++stats_.drawCalls;
    stats_.primitives += uint64_t(primitiveCount);
    if (viewport_.width <= 0 || viewport_.height <= 0) return;
    // Has to be set before BuildCtx, which picks the clip planes by it. BuildCtx and
    // PrepareLighting must in turn both finish before the first vertex is fetched.
    pretransformed_ = layout.pretransformed;
    BuildCtx();
    PrepareLighting(layout);
    if (ctx_.clipL >= ctx_.clipR || ctx_.clipT >= ctx_.clipB) return;
    if (!program_.pixel && program_.texels && ctx_.tex) PrepareTexels(type, layout, vertices, primitiveCount);
    const auto* base = static_cast<const uint8_t*>(vertices);
    auto V = [&](int i) {
        CVert c;
        FetchVertex(base, layout, i, c);
        return c;
    };
    switch (type) {
    case Prim::LineList:
        for (int i = 0; i < primitiveCount; ++i) Line(V(2 * i), V(2 * i + 1));
        break;
    case Prim::LineStrip: {
        CVert prev = V(0);
        for (int i = 0; i < primitiveCount; ++i) {
            CVert next = V(i + 1);
            Line(prev, next);
            prev = next;
        }
        break;
    }
    case Prim::TriangleList:
        TriangleList(base, layout, primitiveCount);
        break;
    case Prim::TriangleStrip: {
        CVert p0 = V(0), p1 = V(1);
        for (int i = 0; i < primitiveCount; ++i) {
            CVert p2 = V(i + 2);
            // Every other triangle of a strip is reversed to keep one winding.
            if (i & 1) Triangle(p1, p0, p2, FlatColour(p0));
            else Triangle(p0, p1, p2, FlatColour(p0));
            p0 = p1;
            p1 = p2;
        }
        break;
    }
    case Prim::TriangleFan: {
        CVert c0 = V(0), p1 = V(1);
        for (int i = 0; i < primitiveCount; ++i) {
            CVert p2 = V(i + 2);
            // All triangles share c0, so the flat colour comes from p1; otherwise the whole fan
            // would have one colour.
            Triangle(c0, p1, p2, FlatColour(p1));
            p1 = p2;
        }
        break;
    }
    default:
        for (int i = 0; i < primitiveCount; ++i) Point(V(i));
        break;
    }
    // Queued items share ctx_, so they have to be drawn before the next draw overwrites it.
    // Drawing on one thread leaves nothing in the queue.
    RasterQueue();
}

// Copies or scales a rectangle of pixels, with no blending and no regard to viewport or scissor.
// Both textures must belong to this device, and both rectangles must be non-empty and lie fully
// inside; otherwise it returns false and writes nothing.
bool SoftDevice::StretchRect(Texture* src, const Rect& sr, Texture* dst, const Rect& dr, bool linear) {
    if (!Owns(src) || !Owns(dst)) return false;
    auto valid = [](const Rect& r, const Texture* t) {
        return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= t->Width() &&
               r.bottom <= t->Height();
    };
    if (!valid(sr, src) || !valid(dr, dst)) return false;
    int sw = sr.right - sr.left, sh = sr.bottom - sr.top, dw = dr.right - dr.left, dh = dr.bottom - dr.top;
    // Work from a copy when source and destination are the same texture.
    std::vector<uint32_t> tmp;
    const uint32_t* sp = src->Pixels();
    int spitch = src->Width();
    // Only the source rectangle is copied, so the pitch becomes its width. In both branches sp
    // ends up at the top left pixel of the rectangle, and the loops below count from there.
    if (src == dst) {
        tmp.resize(size_t(sw) * size_t(sh));
        for (int y = 0; y < sh; ++y)
            std::memcpy(&tmp[size_t(y) * sw], sp + size_t(sr.top + y) * spitch + sr.left, size_t(sw) * 4);
        sp = tmp.data();
        spitch = sw;
    } else {
        sp += size_t(sr.top) * spitch + sr.left;
    }
    Ctx c;
    c.tex = sp;
    c.tw = sw;
    c.th = sh;
    c.addrU = c.addrV = ADDRESS_CLAMP;
    for (int y = 0; y < dh; ++y) {
        uint32_t* d = dst->Pixels() + size_t(dr.top + y) * dst->Width() + dr.left;
        // Samples at the centre of each destination pixel. Shrinking 4 rows to 2 gives v = 1 and
        // 3, so rows 1 and 3 are read.
        double v = (y + 0.5) * double(sh) / double(dh);
        int64_t V = int64_t(std::floor(v * 65536.0));
        for (int x = 0; x < dw; ++x) {
            double u = (x + 0.5) * double(sw) / double(dw);
            int64_t U = int64_t(std::floor(u * 65536.0));
            // Equal sizes are copied exactly, even when linear filtering was asked for.
            if (sw == dw && sh == dh) {
                d[x] = sp[size_t(y) * spitch + x];
            } else if (linear) {
                // The clamped sampler reads a tight sub-rectangle with the source pitch.
                U -= 32768;
                int64_t VV = V - 32768;
                int ix = int(U >> 16), iy = int(VV >> 16);
                uint32_t fx = uint32_t((U >> 8) & 0xFF), fy = uint32_t((VV >> 8) & 0xFF);
                int x0 = soft::WrapCoord(ix, sw, ADDRESS_CLAMP), x1 = soft::WrapCoord(ix + 1, sw, ADDRESS_CLAMP);
                int y0 = soft::WrapCoord(iy, sh, ADDRESS_CLAMP), y1 = soft::WrapCoord(iy + 1, sh, ADDRESS_CLAMP);
                const uint32_t* r0 = sp + size_t(y0) * spitch;
                const uint32_t* r1 = sp + size_t(y1) * spitch;
                d[x] = soft::Lerp2D(r0[x0], r0[x1], r1[x0], r1[x1], fx, fy);
            } else {
                int sx = std::min(int(U >> 16), sw - 1), sy = std::min(int(V >> 16), sh - 1);
                d[x] = sp[size_t(sy) * spitch + sx];
            }
        }
    }
    return true;
}

std::unique_ptr<Device> CreateSoftwareDevice(int width, int height) {
    return std::make_unique<SoftDevice>(width, height);
}

} // namespace zb::gfx
