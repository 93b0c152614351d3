// Transform slots, view set-up, view and cull areas, drawing depth, fog and the legacy 3D operations.
#include "runner/graphics_api/Transforms.h"

#include "runner/graphics_api/Batch.h"
#include "runner/graphics_api/Graphics_DisplayM.h"
#include "runner/graphics_api/Matrix.h"
#include "runner/graphics_api/RenderStateManager.h"

#include <bit>
#include <cmath>
#include <cstring>

// Keeps the world, view and projection matrices in g_Transform, derives their products and hands
// each change to the device. Apart from GR_Transform_Reset, matrix changes go through
// GR_D3D_SetTransform, which also marks the cull area stale for GR_UpdateCullArea to rebuild
// later. Batched vertices are flushed before a matrix, the viewport or the 3D mode changes, so
// they are drawn under the state they were queued with. The view set-ups share the near and far
// distances and the projection kind with the fog code.
GRTransformState g_Transform;

namespace {

const double kViewDeg = 0.0174532924;

// GR_D3D_SetTransform returns early when there is no device; the second call marks the cull area
// stale in that case too.
void SetWorld(const float* m) {
    GR_D3D_SetTransform(kSlotWorld, m);
    GR_InvalidateCullArea();
}

// Multiplies on the right, so with row vectors the new step acts after those already in the world
// matrix: a translation by 100 followed by a scaling by 2 takes x 0 to 100 and then to 200.
void AddWorld(const float* m) {
    float r[16];
    Matrix_Multiply(r, g_Transform.slots[kSlotWorld], m);
    SetWorld(r);
}

// The view and projection of a view rectangle (the shared body of the view set-ups).
void BuildView(float x, float y, float w, float h, double angleRad, bool perspective) {
    float cx = x + w / 2, cy = y + h / 2;
    // The camera is turned through its up vector, by the negated angle; at angle 0 that vector is
    // (0, 1, 0).
    double a = -angleRad;
    float up[3] = {float(std::sin(a)), float(std::cos(a)), 0.0f};
    float view[16], proj[16];
    GRTransformState& t = g_Transform;
    // The range and projectionKind must be stored before the projection is set, because setting it
    // recomputes the fog range from them.
    t.zNear = 1.0f;
    t.zFar = 32000.0f;
    if (perspective) {
        // The eye stands w in front of the z 0 plane. The size passed below is the view divided by
        // that distance: 640 by 480 gives 1 by 0.75.
        float from[3] = {cx, cy, -w}, to[3] = {cx, cy, 0};
        Matrix_BuildLookAt(view, from, to, up);
        t.projectionKind = 0;
        Matrix_BuildPerspective(proj, 1.0f, (h / w) * float(t.yFlip), 1.0f, 32000.0f);
    } else {
        // With the eye at -16000 and a range of 1 to 32000, z from -15999 to 16000 is in view.
        float from[3] = {cx, cy, -16000.0f}, to[3] = {cx, cy, 0};
        Matrix_BuildLookAt(view, from, to, up);
        t.projectionKind = 1;
        // Outside 3D mode the height is negated, which turns the y axis over compared with 3D
        // mode.
        float height = t.mode3D ? float(t.yFlip) * h : -(float(t.yFlip) * h);
        Matrix_BuildOrtho(proj, w, height, 1.0f, 32000.0f);
    }
    GR_D3D_SetTransform(kSlotView, view);
    GR_D3D_SetTransform(kSlotProjection, proj);
}

} // namespace

// Must run before the first transform is set: until then the slots hold zeros, and a product with
// a zero matrix is zero. The device is not told of the identities.
void GR_Transform_Reset() {
    g_Transform = GRTransformState{};
    for (auto& s : g_Transform.slots) Matrix_Identity(s);
}

// Accepts the two derived slots as well; out stays untouched for a bad slot. A projection read
// here includes the half-pixel shift.
void GR_D3D_GetTransform(int slot, float out[16]) {
    if (slot < 0 || slot > 4) return;
    std::memcpy(out, g_Transform.slots[slot], sizeof(float) * 16);
}

void GR_D3D_SetTransform(int slot, const float m[16]) {
    // Slots 3 and 4 are refused because they are products computed below. Without a device the
    // matrix is not stored either.
    if (!g_GfxDevice || slot < 0 || slot > 2) return;
    BatchFlush();
    GRTransformState& t = g_Transform;
    std::memcpy(t.slots[slot], m, sizeof(float) * 16);
    // Clip space is 2 units wide, so 1 / vpW is half a pixel: 0.00125 for a viewport of 800. The
    // shift uses the viewport of this moment, so set the viewport before the projection; a later
    // viewport change does not update it.
    if (slot == kSlotProjection && t.halfPixel) {
        t.pixelSizeX = t.pixelSizeY = 1.0f;
        if (t.vpW != 0) t.slots[slot][12] -= 1.0f / float(t.vpW);
        if (t.vpH != 0) t.slots[slot][13] += 1.0f / float(t.vpH);
    }
    // World-view must be computed first, since the second product reads it.
    Matrix_Multiply(t.slots[kSlotWorldView], t.slots[kSlotWorld], t.slots[kSlotView]);
    Matrix_Multiply(t.slots[kSlotWorldViewProj], t.slots[kSlotWorldView], t.slots[kSlotProjection]);
    zb::gfx::TransformSlot ds = slot == 0 ? zb::gfx::TransformSlot::View
                              : slot == 1 ? zb::gfx::TransformSlot::Projection
                                          : zb::gfx::TransformSlot::World;
    g_GfxDevice->SetTransform(ds, t.slots[slot]);
    GR_InvalidateCullArea();
    if (slot == kSlotProjection) GR_ApplyFogRange();
    if (g_GRWindow.shaderMatrices) g_GRWindow.shaderMatrices(t.slots);
}

void GR_D3D_SetViewport(int x, int y, int w, int h) {
    if (!g_GfxDevice) return;
    BatchFlush();
    g_Transform.vpX = x;
    g_Transform.vpY = y;
    g_Transform.vpW = w;
    g_Transform.vpH = h;
    g_GfxDevice->SetViewport(zb::gfx::Viewport{x, y, w, h, 0.0f, 1.0f});
}

void GR_SetViewArea(float x, float y, float w, float h, float angle) {
    GRArea& a = g_Transform.viewArea;
    // Unrotated edges are pushed outwards before the cast drops the fraction: x 10.5 with width
    // 100 gives 9 to 111.
    if (std::fabs(angle) < 0.001f) {
        a.left = int(x - 0.999f);
        a.top = int(y - 0.999f);
        a.right = int(x + w + 0.999f);
        a.bottom = int(y + h + 0.999f);
    } else {
        // The area becomes the upright box around the rotated view, about the same centre. A 640
        // by 480 view at 0, 0 turned 90 degrees spans about 80 to 560 across and -80 to 560 down.
        double r = double(angle) * kViewDeg;
        double s = std::fabs(std::sin(r)), c = std::fabs(std::cos(r));
        double W = c * w + s * h, H = s * w + c * h;
        a.left = int(x + (w - W) / 2);
        a.top = int(y + (h - H) / 2);
        a.right = int(x + (w + W) / 2);
        a.bottom = int(y + (h + H) / 2);
    }
    GR_InvalidateCullArea();
}

void GR_InvalidateCullArea() { g_Transform.cullStale = true; }

// Takes the corners of the view area back through the inverse world matrix and keeps their
// bounding box, so objects can be compared in their own coordinates. With the world moved 100 to
// the right, a view of 0 to 640 becomes -100 to 540. Call it before reading cullArea.
void GR_UpdateCullArea() {
    GRTransformState& t = g_Transform;
    if (!t.cullStale) return;
    float inv[16];
    std::memcpy(inv, t.slots[kSlotWorld], sizeof(inv));
    // If the world matrix cannot be inverted, the cull area falls back to the view area.
    if (!Matrix_Invert(inv)) Matrix_Identity(inv);
    const GRArea& v = t.viewArea;
    float xs[4] = {float(v.left), float(v.right), float(v.left), float(v.right)};
    float ys[4] = {float(v.top), float(v.top), float(v.bottom), float(v.bottom)};
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
        float X = xs[i] * inv[0] + ys[i] * inv[4] + inv[12];
        float Y = xs[i] * inv[1] + ys[i] * inv[5] + inv[13];
        if (i == 0 || X < minX) minX = X;
        if (i == 0 || X > maxX) maxX = X;
        if (i == 0 || Y < minY) minY = Y;
        if (i == 0 || Y > maxY) maxY = Y;
    }
    t.cullArea = GRArea{int(minX), int(minY), int(maxX), int(maxY)};
    t.cullStale = false;
}

void GR_D3D_SetView(float x, float y, float w, float h, float angle) {
    GRTransformState& t = g_Transform;
    t.viewX = x;
    t.viewY = y;
    t.viewW = w;
    t.viewH = h;
    t.viewAngle = angle;
    GR_SetViewArea(x, y, w, h, angle);
    // Perspective needs both 3D mode and the remembered wish; GR_SetPerspective alone changes
    // nothing until a view is set again.
    BuildView(x, y, w, h, double(angle) * kViewDeg, t.mode3D && g_Remembered.perspectiveWanted);
}

// Outside 3D mode older runtimes draw at depth 0 whatever is asked. Otherwise the depth is
// clamped: 20000 becomes 16000.
void F_D3DSetDepth(float depth) {
    if (!g_Transform.mode3D && !g_GROptions.versionTwoRuntime) g_Transform.depth = 0.0f;
    else g_Transform.depth = std::fmin(std::fmax(depth, -16000.0f), 16000.0f);
}

// A real switch overwrites the perspective and depth-test wishes. The matrices stay as they are
// until the next view or projection call.
bool GR_D3D_Set3DMode(bool on) {
    if (g_Transform.mode3D == on) return true;
    BatchFlush();
    g_Transform.mode3D = on;
    g_Remembered.perspectiveWanted = on;
    // Reads mode3D, so the mode has to be stored first.
    GR_SetZTest(on);
    return true;
}

void GR_SetPerspective(bool on) { g_Remembered.perspectiveWanted = on; }

// The wish is remembered even in 2D, where the state itself stays off.
void GR_SetZTest(bool on) {
    g_Remembered.depthTestWanted = on;
    g_States.SetRenderState(1, (g_Transform.mode3D && on) ? 1 : 0);
}
void GR_SetZWrite(bool on) { g_States.SetRenderState(4, on ? 1 : 0); }
void GR_SetLighting(bool on) { g_States.SetRenderState(21, on ? 1 : 0); }
void GR_SetCulling(bool on) { g_States.SetRenderState(8, on ? 2 : 0); }
void GR_SetShading(bool smooth) { g_States.SetRenderState(3, smooth ? 2 : 1); }

int GR_D3D_FogCaps() { return 1; }  // the software device does table fog

void GR_SetFog(bool on, uint32_t colour, int start, int end) {
    GRRememberedStates& r = g_Remembered;
    r.fogOn = on;
    // Swaps the lowest and third bytes and forces the top byte to FF: 0x00FF8040 becomes
    // 0xFF4080FF.
    r.fogColour = 0xFF000000u | (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
    // Distances keep just their low 16 bits, signed: 40000 becomes -25536.
    r.fogStart = float(int16_t(start));
    r.fogEnd = float(int16_t(end));
    if (!on) {
        g_States.SetRenderState(13, 0);
        return;
    }
    g_States.SetRenderState(13, 1);
    switch (GR_D3D_FogCaps()) {
    case 1:
        g_States.SetRenderState(16, 3);
        g_States.SetRenderState(15, r.fogColour);
        GR_ApplyFogRange();
        break;
    case 2:
        g_States.SetRenderState(23, 3);
        g_States.SetRenderState(20, 1);
        g_States.SetRenderState(15, r.fogColour);
        GR_ApplyFogRange();
        break;
    default:
        r.fogOn = false;
        g_States.SetRenderState(13, 0);
        break;
    }
}

// Runs on fog changes and again whenever a projection is set, since the same distances map
// differently under each kind.
void GR_ApplyFogRange() {
    const GRRememberedStates& r = g_Remembered;
    const GRTransformState& t = g_Transform;
    float s = r.fogStart, e = r.fogEnd;
    // An orthographic projection takes the distances as fractions of the depth range: with 1 to
    // 32000, a start of 1 becomes 0 and an end of 32000 becomes 1.
    if (t.projectionKind == 1) {
        s = (s - t.zNear) / (t.zFar - t.zNear);
        e = (e - t.zNear) / (t.zFar - t.zNear);
    }
    // The states are 32-bit integers carrying the float's bits; a plain conversion would turn 0.5
    // into 0.
    g_States.SetRenderState(17, std::bit_cast<uint32_t>(s));
    g_States.SetRenderState(18, std::bit_cast<uint32_t>(e));
}

// Replaces the view alone; the projection in force stays.
void GR_D3D_SetProjection(float fx, float fy, float fz, float tx, float ty, float tz, float ux, float uy, float uz) {
    float from[3] = {fx, fy, fz}, to[3] = {tx, ty, tz}, up[3] = {ux, uy, uz}, view[16];
    Matrix_BuildLookAt(view, from, to, up);
    GR_D3D_SetTransform(kSlotView, view);
    GR_InvalidateCullArea();
}

void GR_D3D_SetProjectionExt(float fx, float fy, float fz, float tx, float ty, float tz, float ux, float uy, float uz,
                             float angle, float aspect, float znear, float zfar) {
    float from[3] = {fx, fy, fz}, to[3] = {tx, ty, tz}, up[3] = {ux, uy, uz}, view[16], proj[16];
    Matrix_BuildLookAt(view, from, to, up);
    GR_D3D_SetTransform(kSlotView, view);
    GRTransformState& t = g_Transform;
    t.zNear = znear;
    t.zFar = zfar;
    t.projectionKind = 0;
    float flip = float(t.yFlip);
    // Flip is applied to both angle and aspect. In the usual form, where the x scale is the y
    // scale over the aspect, a flip of -1 then negates y and leaves x alone.
    Matrix_BuildPerspectiveFov(proj, float(angle * kViewDeg) * flip, aspect * flip, znear, zfar);
    GR_D3D_SetTransform(kSlotProjection, proj);
    t.orthoFlag = 0;
    GR_InvalidateCullArea();
}

// Like the flat branch of BuildView, but the height is negated in 3D mode too, and the stored view
// rectangle and view area are not changed.
void GR_D3D_SetProjectionOrtho(float x, float y, float w, float h, float angle) {
    GRTransformState& t = g_Transform;
    float cx = x + w / 2, cy = y + h / 2;
    double a = -(double(angle) * 3.141592653589793 / 180.0);
    float up[3] = {float(std::sin(a)), float(std::cos(a)), 0.0f};
    float from[3] = {cx, cy, -16000.0f}, to[3] = {cx, cy, 0}, view[16], proj[16];
    Matrix_BuildLookAt(view, from, to, up);
    GR_D3D_SetTransform(kSlotView, view);
    t.zNear = 1.0f;
    t.zFar = 32000.0f;
    t.projectionKind = 1;
    Matrix_BuildOrtho(proj, w, float(t.yFlip) * -h, 1.0f, 32000.0f);
    GR_D3D_SetTransform(kSlotProjection, proj);
    t.orthoFlag = 1;
    GR_InvalidateCullArea();
}

// Uses perspective whatever the 3D mode and the remembered wish say.
void GR_D3D_SetProjectionPerspective(float x, float y, float w, float h, float angle) {
    BuildView(x, y, w, h, double(angle) * kViewDeg, true);
    g_Transform.orthoFlag = 0;
    GR_InvalidateCullArea();
}

void GR_World_SetIdentity() {
    float m[16];
    Matrix_Identity(m);
    SetWorld(m);
}
void GR_World_SetTranslation(float x, float y, float z) {
    float m[16];
    Matrix_BuildTranslation(m, x, y, z);
    SetWorld(m);
}
void GR_World_SetScaling(float x, float y, float z) {
    float m[16];
    Matrix_BuildScaling(m, x, y, z);
    SetWorld(m);
}
void GR_World_SetRotationX(float d) {
    float m[16];
    Matrix_BuildRotationX(m, d);
    SetWorld(m);
}
void GR_World_SetRotationY(float d) {
    float m[16];
    Matrix_BuildRotationY(m, d);
    SetWorld(m);
}
void GR_World_SetRotationZ(float d) {
    float m[16];
    Matrix_BuildRotationZ(m, d);
    SetWorld(m);
}
void GR_World_SetRotationAxis(float x, float y, float z, float d) {
    float m[16], axis[3] = {x, y, z};
    // The axis form negates the angle, while the X, Y and Z forms pass it on as given.
    // GR_World_AddRotationAxis does the same, so the two agree.
    Matrix_BuildRotationAxis(m, axis, -d);
    SetWorld(m);
}
void GR_World_AddTranslation(float x, float y, float z) {
    float m[16];
    Matrix_BuildTranslation(m, x, y, z);
    AddWorld(m);
}
void GR_World_AddScaling(float x, float y, float z) {
    float m[16];
    Matrix_BuildScaling(m, x, y, z);
    AddWorld(m);
}
void GR_World_AddRotationX(float d) {
    float m[16];
    Matrix_BuildRotationX(m, d);
    AddWorld(m);
}
void GR_World_AddRotationY(float d) {
    float m[16];
    Matrix_BuildRotationY(m, d);
    AddWorld(m);
}
void GR_World_AddRotationZ(float d) {
    float m[16];
    Matrix_BuildRotationZ(m, d);
    AddWorld(m);
}
void GR_World_AddRotationAxis(float x, float y, float z, float d) {
    float m[16], axis[3] = {x, y, z};
    Matrix_BuildRotationAxis(m, axis, -d);
    AddWorld(m);
}

// Forgets the saved matrices but leaves the current world matrix in force.
void GR_World_StackClear() { g_Transform.worldTop = -1; }
bool GR_World_StackEmpty() { return g_Transform.worldTop < 0; }

bool GR_World_StackPush() {
    GRTransformState& t = g_Transform;
    // The top index runs from -1 to 50, which fills the 51 entries; a further push is refused and
    // saves nothing.
    if (t.worldTop >= 50) return false;
    ++t.worldTop;
    std::memcpy(t.worldStack[t.worldTop], t.slots[kSlotWorld], sizeof(float) * 16);
    return true;
}

bool GR_World_StackPop() {
    GRTransformState& t = g_Transform;
    if (t.worldTop < 0) return false;
    float m[16];
    std::memcpy(m, t.worldStack[t.worldTop], sizeof(m));
    // Restoring through SetWorld flushes the batch and updates the products, which copying into
    // the slot would skip.
    SetWorld(m);
    --t.worldTop;
    return true;
}

// Reloads the saved matrix and keeps it on the stack, so it can be restored again.
bool GR_World_StackTop() {
    GRTransformState& t = g_Transform;
    if (t.worldTop < 0) return false;
    float m[16];
    std::memcpy(m, t.worldStack[t.worldTop], sizeof(m));
    SetWorld(m);
    return true;
}

// Drops the saved matrix without touching the current one.
bool GR_World_StackDiscard() {
    if (g_Transform.worldTop < 0) return false;
    --g_Transform.worldTop;
    return true;
}

void GR_D3D_TransformVertex(float* x, float* y, float* z) {
    const float* m = g_Transform.slots[kSlotWorld];
    // All three inputs are read before any is written, because each result mixes them. There is no
    // division by w; just the world matrix applies, not the view or projection.
    float X = *x, Y = *y, Z = *z;
    *x = X * m[0] + Y * m[4] + Z * m[8] + m[12];
    *y = X * m[1] + Y * m[5] + Z * m[9] + m[13];
    *z = X * m[2] + Y * m[6] + Z * m[10] + m[14];
}
