// The surface table, the render-target stack with saved viewport and view, and the surface drawers.
#include "runner/graphics/Graphics_Surface.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <map>
#include <vector>

#include "runner/assets/Id_Counters.h"
#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Game_Header.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/Graphics_Support.h"
#include "runner/graphics/Graphics_Texture.h"
#include "runner/graphics_api/Batch.h"
#include "runner/graphics_api/ColourConvert.h"
#include "runner/graphics_api/GraphicsLog.h"
#include "runner/graphics_api/Graphics_DisplayM.h"
#include "runner/graphics_api/TBitmap.h"
#include "runner/graphics_api/TexturesM.h"
#include "runner/graphics_api/Transforms.h"

// Keeps surfaces in a map from id to texture and size, and routes drawing into them through a
// stack of saved render states. Setting slot 0 pushes the viewport, view, culling flag, four
// target ids and active camera; resetting pops them and puts them back, while slots 1 to 3 change
// without a push of their own. Queued batches are flushed before a target changes or a surface is
// freed, resized or read, so pending draws land where they were meant to. The drawers look up a
// surface's texture and hand over to the texture drawers. The application surface's size is
// mirrored in globals that must follow its record.
int32_t g_ApplicationSurfaceId = kNoApplicationSurface;
int32_t g_ApplicationSurfaceWidth = 0;
int32_t g_ApplicationSurfaceHeight = 0;
bool g_SpriteCullingOff = false;
bool g_GUIPassRunning = false;

namespace {

// Words in one saved frame: 0-3 viewport, 4-7 view rectangle, 8 view angle, 9 culling flag, 10-13
// the target ids of the four slots. GR_Surface_SetTarget writes this order and
// GR_Surface_ResetTarget reads it back by index, so change both together.
constexpr int kFrameWords = 14;
// Counted in words, not frames. The test is made before a push, so a stack of 490 words (35
// frames) still takes one more and ends at 504 words, or 36 frames.
constexpr int kMaxDepth = 497;

// Map nodes do not move, so a SurfaceRecord pointer stays valid while other surfaces come and go;
// only erasing its own entry or clearing the table ends it.
std::map<int32_t, SurfaceRecord> s_Surfaces;
int32_t s_Targets[4] = {-1, -1, -1, -1};
// Frames lie end to end as plain words, the newest last; s_StackCameras holds one entry per frame
// and must grow and shrink with it.
std::vector<int32_t> s_Stack;
// The camera that was active under each frame of the stack (-1 none): setting a target makes the default
// camera active, and resetting it brings back the one it replaced.
std::vector<int32_t> s_StackCameras;

int32_t ActiveCameraId() {
    const CCamera* c = g_CameraManager.GetActiveCamera();
    return c ? c->GetID() : -1;
}

DeviceTexture* SurfaceDeviceTexture(const SurfaceRecord* r) { return r ? GR_Texture_GetDeviceTexture(r->textureId) : nullptr; }

// A negative id asks for a new surface; any other id must already be in the table and gets a new
// texture in its record. The old texture is not freed here, so a caller that reuses an id releases
// it first, as GR_Surface_Resize does.
int32_t CreateImpl(int width, int height, int32_t id, bool second, int formatKind) {
    SurfaceRecord* r;
    if (id < 0) {
        // Ids already in the table are skipped: with the counter at 5 and surfaces 5 and 6
        // present, the new surface gets 7 and the counter moves on to 8.
        int32_t& next = g_IdCounters.nextSurface;
        while (s_Surfaces.count(next)) ++next;
        id = next++;
        r = &s_Surfaces[id];
        *r = SurfaceRecord{id, -1, 0, 0};
    } else {
        auto it = s_Surfaces.find(id);
        if (it == s_Surfaces.end()) return -1;
        r = &it->second;
    }
    int32_t tex = GR_Texture_CreateEmpty(width, height, true, second, formatKind);
    // A texture id alone is not enough: without a device texture behind it the surface could not
    // become a target, so that case counts as failure.
    if (tex >= 0 && GR_Texture_GetDeviceTexture(tex)) {
        r->textureId = tex;
        r->width = width;
        r->height = height;
        if (id == g_ApplicationSurfaceId) {
            g_ApplicationSurfaceWidth = width;
            g_ApplicationSurfaceHeight = height;
        }
        return id;
    }
    if (tex >= 0) GR_Texture_Free(tex);
    if (id == g_ApplicationSurfaceId) g_ApplicationSurfaceWidth = g_ApplicationSurfaceHeight = 1;
    // Failure removes the record even when it existed before the call, so no entry is left without
    // a usable texture, and pointers to it become invalid.
    s_Surfaces.erase(id);
    return -1;
}

} // namespace

void GR_ReportError(const char* text) { g_CoreServices.showErrorTrace(text, 0); }

int32_t GR_Surface_Create(int width, int height, int32_t id) { return CreateImpl(width, height, id, false, 4); }

int32_t GR_Surface_CreateFormat(int width, int height, int32_t id, int formatKind) {
    return CreateImpl(width, height, id, true, formatKind);
}

bool GR_Surface_Exists(int32_t id) { return s_Surfaces.count(id) != 0; }

SurfaceRecord* GR_Surface_Get(int32_t id) {
    auto it = s_Surfaces.find(id);
    return it == s_Surfaces.end() ? nullptr : &it->second;
}

int32_t GR_Surface_GetWidth(int32_t id) {
    // The application surface answers from the globals without a table lookup, so it reports a
    // size even when it has no record.
    if (id == g_ApplicationSurfaceId) return g_ApplicationSurfaceWidth;
    SurfaceRecord* r = GR_Surface_Get(id);
    return r ? r->width : -1;
}

int32_t GR_Surface_GetHeight(int32_t id) {
    if (id == g_ApplicationSurfaceId) return g_ApplicationSurfaceHeight;
    SurfaceRecord* r = GR_Surface_Get(id);
    return r ? r->height : -1;
}

int32_t GR_Surface_GetTexture(int32_t id) {
    SurfaceRecord* r = GR_Surface_Get(id);
    return r ? r->textureId : -1;
}

// Frees the texture but leaves its id in the returned record, so the caller must erase the record
// or overwrite textureId, as GR_Surface_Free and GR_Surface_Resize do.
SurfaceRecord* GR_Surface_ReleaseTexture(int32_t id) {
    SurfaceRecord* r = GR_Surface_Get(id);
    if (!r) return nullptr;
    for (int32_t t : s_Targets)
        if (t == id) {
            // A surface bound in a slot is unbound before its texture goes. The reset rewrites
            // s_Targets, the array being walked, hence the break.
            GR_Surface_ResetTarget();
            break;
        }
    GR_Texture_Free(r->textureId);
    return r;
}

void GR_Surface_Free(int32_t id, bool force) {
    // The application surface is freed only when force is set.
    if (!force && id == g_ApplicationSurfaceId) return;
    if (!GR_Surface_Exists(id)) return;
    BatchFlush();
    GR_Surface_ReleaseTexture(id);
    s_Surfaces.erase(id);
}

bool GR_Surface_Resize(int32_t id, int width, int height) {
    SurfaceRecord* r = GR_Surface_Get(id);
    if (!r) return false;
    BatchFlush();
    GR_Surface_ReleaseTexture(id);
    r->textureId = -1;
    r->width = r->height = 0;
    // A placeholder size of 1 by 1 until the create below stores the real one; it remains if that
    // create fails.
    if (id == g_ApplicationSurfaceId) g_ApplicationSurfaceWidth = g_ApplicationSurfaceHeight = 1;
    // Passing the existing id refills the same record. If this fails the record is erased, so r
    // must not be used after it.
    return GR_Surface_Create(width, height, id) >= 0;
}

// For slot 0 each successful call pushes one frame, even when the surface is already the target,
// so that every set can be paired with one GR_Surface_ResetTarget.
bool GR_Surface_SetTarget(int slot, int32_t id) {
    if (slot < 0 || slot > 3) return false;
    bool changes = id != s_Targets[slot];
    if (changes) {
        if (!g_GfxDevice) return false;
        BatchFlush();
    }
    SurfaceRecord* r = GR_Surface_Get(id);
    DeviceTexture* dt = SurfaceDeviceTexture(r);
    if (!r || !dt) return false;
    // Slots 1 to 3 push nothing. Their ids are part of every slot 0 frame, so the next reset puts
    // back the ones that were current when that frame was pushed.
    if (slot != 0) {
        if (changes) {
            s_Targets[slot] = id;
            GR_D3D_SetRenderTarget(slot, dt);
        }
        return true;
    }
    if (int(s_Stack.size()) >= kMaxDepth) return false;
    const GRTransformState& t = g_Transform;
    // Floats are stored by bit pattern, so they come back exactly as they were. The frame must be
    // taken before the viewport and view are changed below.
    const int32_t frame[kFrameWords] = {t.vpX, t.vpY, t.vpW, t.vpH,
                                        std::bit_cast<int32_t>(t.viewX), std::bit_cast<int32_t>(t.viewY), std::bit_cast<int32_t>(t.viewW), std::bit_cast<int32_t>(t.viewH),
                                        std::bit_cast<int32_t>(t.viewAngle), g_SpriteCullingOff ? 1 : 0,
                                        s_Targets[0], s_Targets[1], s_Targets[2], s_Targets[3]};
    s_Stack.insert(s_Stack.end(), frame, frame + kFrameWords);
    s_StackCameras.push_back(ActiveCameraId());
    // With the same target the device is left alone; the frame just pushed only keeps the set and
    // reset calls paired.
    if (!changes) return true;
    if (!GR_D3D_PushRenderTarget()) {
        GR_ReportError("surface stack is full - ensure surface_reset_target() is called for each surface_set_target().");
        return false;
    }
    if (!GR_D3D_SetRenderTarget(0, dt)) {
        // Undoes the device push and both stack entries, leaving the earlier target in force.
        GR_D3D_PopRenderTarget();
        s_Stack.resize(s_Stack.size() - kFrameWords);
        s_StackCameras.pop_back();
        return false;
    }
    GR_D3D_SetViewport(0, 0, r->width, r->height);
    // The view becomes the whole surface at one unit per pixel: a 320 by 240 surface gets the view
    // 0, 0, 320, 240 with no rotation.
    GR_Frame_SetView(0, 0, float(r->width), float(r->height), 0);
    s_Targets[0] = id;
    GR_InvalidateCullArea();
    return true;
}

bool GR_Surface_ResetTarget() {
    if (s_Stack.empty()) {
        s_Targets[0] = -1;
        return false;
    }
    const int32_t* f = s_Stack.data() + s_Stack.size() - kFrameWords;
    bool changed = false;
    // A frame pushed for an unchanged target holds the same ids as now, so no device pop is made
    // for it; a difference in one slot is enough to need one.
    for (int i = 0; i < 4; ++i)
        if (f[10 + i] != s_Targets[i]) changed = true;
    if (changed) {
        if (!g_GfxDevice) return false;
        BatchFlush();
        // Both failure exits come before the stack is touched, so the frame stays and
        // GR_Surface_UnwindStack can tell that no progress was made.
        if (!GR_D3D_PopRenderTarget()) return false;
    }
    int32_t frame[kFrameWords];
    // Copied out first, since f points into the very words the resize removes.
    std::copy(f, f + kFrameWords, frame);
    s_Stack.resize(s_Stack.size() - kFrameWords);
    int32_t camera = -1;
    if (!s_StackCameras.empty()) {
        camera = s_StackCameras.back();
        s_StackCameras.pop_back();
    }
    for (int i = 0; i < 4; ++i) s_Targets[i] = frame[10 + i];
    g_SpriteCullingOff = frame[9] != 0;
    // Back at the bottom of the stack during the GUI pass, the GUI setup is begun anew instead of
    // restoring the saved viewport and view.
    if (g_GUIPassRunning && s_Stack.empty()) {
        GR_GUI_Begin();
    } else if (changed) {
        GR_D3D_SetViewport(frame[0], frame[1], frame[2], frame[3]);
        GR_Frame_SetView(std::bit_cast<float>(frame[4]), std::bit_cast<float>(frame[5]), std::bit_cast<float>(frame[6]), std::bit_cast<float>(frame[7]),
                    std::bit_cast<float>(frame[8]));
    }
    if (changed) GR_InvalidateCullArea();
    CCamera* active = g_CameraManager.SetActiveCamera(camera);
    // The view rectangle above went through the default camera; a view's own camera (a perspective one
    // included) must be applied again for the rest of the view.
    if (active && changed && g_Header.version2 && camera != g_DefaultCameraId && !(g_GUIPassRunning && s_Stack.empty()))
        active->Apply();
    return true;
}

void GR_Surface_UnwindStack() {
    // A failed reset leaves the stack as it was, so without the break this loop would not end.
    while (!s_Stack.empty())
        if (!GR_Surface_ResetTarget()) break;
    // A refused device pop must not leave frames behind for the next frame.
    if (!s_Stack.empty()) {
        s_Stack.clear();
        s_StackCameras.clear();
        GR_D3D_DropRenderTargetStack();
    }
    for (int32_t& t : s_Targets) t = -1;
}

// Leaves the target stack alone, unlike GR_Surface_ForgetAll, which clears the stack but frees no
// textures.
void GR_Surface_FreeAll() {
    for (auto& kv : s_Surfaces) GR_Texture_Free(kv.second.textureId);
    s_Surfaces.clear();
    g_ApplicationSurfaceId = kNoApplicationSurface;
}

void GR_Surface_ForgetAll() {
    s_Surfaces.clear();
    s_Stack.clear();
    s_StackCameras.clear();
    for (int32_t& t : s_Targets) t = -1;
}

int32_t GR_Surface_StackDepth() { return int32_t(s_Stack.size()); }
int32_t GR_Surface_CurrentTarget(int slot) { return (slot >= 0 && slot < 4) ? s_Targets[slot] : -1; }

// Returns a bitmap of the full requested size even when the area lies partly or wholly outside the
// surface; pixels outside stay 0. Null means no device, an empty size or no device texture.
TBitmap* GR_Surface_GetPixels(int32_t id, int x, int y, int width, int height) {
    if (!g_GfxDevice || width < 1 || height < 1) return nullptr;
    BatchFlush();
    DeviceTexture* dt = SurfaceDeviceTexture(GR_Surface_Get(id));
    if (!dt) return nullptr;
    std::vector<uint32_t> buf(size_t(width) * size_t(height), 0u);
    if (x < 0 || y < 0 || x + width > dt->width || y + height > dt->height) {
        GR_LogDebug("Trying to grab data from outside surface bounds: x = %d, y = %d, w = %d, h = %d\n", x, y, width,
                    height);
    }
    // Clips the request to the texture. With x = -2 and width 4, cx0 is 0 and cx1 is 2, so two
    // pixels per row are read and land at columns 2 and 3 of the buffer.
    int cx0 = std::max(x, 0), cy0 = std::max(y, 0);
    int cx1 = std::min(x + width, dt->width), cy1 = std::min(y + height, dt->height);
    if (cx1 > cx0 && cy1 > cy0) {
        uint32_t* px = GR_Texture_ReadPixels(dt, cx0, cy0, cx1 - cx0, cy1 - cy0);
        if (px) {
            for (int row = cy0; row < cy1; ++row)
                std::copy(px + size_t(row - cy0) * size_t(cx1 - cx0), px + size_t(row - cy0 + 1) * size_t(cx1 - cx0),
                          buf.begin() + ptrdiff_t(size_t(row - y) * size_t(width) + size_t(cx0 - x)));
            GR_FreePixelBlock(px);
        }
    }
    TBitmap* b = TBitmap::Create();
    b->SetPixelFormat(7);
    b->SetWidth(width);
    b->SetHeight(height);
    // Rows are locked one at a time, so the bitmap's own row order and padding do not matter; a
    // row that yields no address is skipped.
    for (int row = 0; row < height; ++row) {
        uint8_t* addr = nullptr;
        int stride = 0;
        b->Lock(row, &addr, &stride);
        if (addr) std::memcpy(addr, buf.data() + size_t(row) * size_t(width), size_t(width) * 4);
        b->Unlock();
    }
    return b;
}

void GR_Surface_Draw(int32_t id, float x, float y) {
    if (SurfaceRecord* r = GR_Surface_Get(id)) GR_Texture_Draw(r->textureId, x, y);
}

void GR_Surface_DrawExt(int32_t id, float x, float y, float xs, float ys, float angle, int32_t colour, float alpha) {
    // The angle arrives in degrees and the texture drawer takes radians; GR_Surface_DrawGeneral
    // converts the same way.
    if (SurfaceRecord* r = GR_Surface_Get(id))
        GR_Texture_DrawExt(r->textureId, 0, 0, x, y, xs, ys, angle * (3.1415927f / 180.0f), colour, alpha);
}

void GR_Surface_DrawStretched(int32_t id, float x, float y, float w, float h, int32_t colour, float alpha) {
    SurfaceRecord* r = GR_Surface_Get(id);
    // Sizes below 1 are refused because the scale divides by them: a surface 320 wide drawn at
    // width 640 gets a scale of 2.
    if (!r || w <= 0 || h <= 0 || r->width < 1 || r->height < 1) return;
    GR_Texture_DrawExt(r->textureId, 0, 0, x, y, w / float(r->width), h / float(r->height), 0, colour, alpha);
}

bool GR_Surface_DrawPart(int32_t id, float left, float top, float w, float h, float x, float y, float xs, float ys,
                         int32_t colour, float alpha) {
    SurfaceRecord* r = GR_Surface_Get(id);
    // A missing surface is reported here, while the other drawers skip it silently.
    if (!r) {
        GR_ReportError("Trying to use non-existing surface.");
        return false;
    }
    GR_Texture_DrawPart(r->textureId, left, top, w, h, x, y, xs, ys, 0, colour, alpha);
    return true;
}

void GR_Surface_DrawGeneral(int32_t id, float left, float top, float w, float h, float x, float y, float xs,
                            float ys, float angle, int32_t c1, int32_t c2, int32_t c3, int32_t c4, float alpha) {
    if (SurfaceRecord* r = GR_Surface_Get(id))
        GR_Texture_DrawGeneral(r->textureId, left, top, w, h, x, y, xs, ys, angle * (3.1415927f / 180.0f), c1, c2, c3,
                               c4, alpha);
}

void GR_Surface_DrawTiled(int32_t id, float x, float y, float xs, float ys, bool htiled, bool vtiled, float vl,
                          float vt, float vw, float vh, int32_t colour, float alpha) {
    if (SurfaceRecord* r = GR_Surface_Get(id))
        GR_Texture_DrawTiled(r->textureId, 0, 0, x, y, xs, ys, htiled, vtiled, vl, vt, vw, vh, colour, alpha);
}
