// The frame draw and the per-frame view update (views drawn from their own rectangles).
#include "runner/graphics/Graphics_Frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runner/assets/Object_Main.h"
#include "runner/assets/Runner_Form.h"
#include "runner/assets/Sprite_Main.h"
#include "runner/core/Code/Code_Runner.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/Profiler.h"
#include "runner/graphics/Function/Graphics_Builtins.h"
#include "runner/graphics/Graphics_Draw.h"
#include "runner/graphics/Graphics_DrawEvents.h"
#include "runner/graphics/Graphics_Room.h"
#include "runner/graphics/Graphics_Sprite.h"
#include "runner/graphics/Graphics_Support.h"
#include "runner/graphics/Graphics_Surface.h"
#include "runner/graphics/Graphics_Texture.h"
#include "runner/graphics_api/Batch.h"
#include "runner/graphics_api/Graphics_DisplayM.h"
#include "runner/graphics_api/Matrix.h"
#include "runner/graphics_api/RenderStateManager.h"
#include "runner/graphics_api/Transforms.h"
#include "runner/assets/Room_Data.h"
#include "runner/room/Room_Main.h"

// Draws one frame and moves the room's views. GR_Draw_Frame readies the application surface, runs
// Pre-Draw on the window, then targets the surface and draws the room through each visible view or
// as a whole. Back on the window it runs Post-Draw, stretches the surface over it and ends with
// the GUI events and the cursor. The steps share the application surface's size, the port scales,
// g_CurrentView and the active camera, so their order matters: GR_UpdateViews must place the views
// and set the scales before DrawViews uses them.
GRApplicationSurface g_AppSurface;
GRGuiState g_Gui;
// Factors from the units of the view ports to pixels of the target; 1 while Pre-Draw and Post-Draw
// run on the window.
float g_PortScaleX = 1.0f, g_PortScaleY = 1.0f;
// The scales as GR_UpdateViews last left them; the window passes of a frame do not set these to 1.
float g_ViewsPortScaleX = 1.0f, g_ViewsPortScaleY = 1.0f;
int32_t g_CurrentView = 0;

namespace {

// Zero without a device, so callers must allow for an empty window.
int WindowW() { return g_GfxDevice ? g_GfxDevice->BackBufferWidth() : 0; }
int WindowH() { return g_GfxDevice ? g_GfxDevice->BackBufferHeight() : 0; }

// Reads whatever view was set last, so it is called after the view or camera has been applied, not
// before.
GRViewRect ViewRectFromArea() {
    const GRArea& a = g_Transform.viewArea;
    return GRViewRect{a.left, a.top, a.right, a.bottom};
}

// Brings the surface in line with what was asked for since the last frame: made when missing,
// resized when a resize waits, freed when switched off. It runs before anything of the frame is
// drawn, so the size holds for the whole frame.
void PrepareApplicationSurface() {
    GRApplicationSurface& a = g_AppSurface;
    if (a.enabled) {
        // Only on the change from off to on does the requested size replace the recorded one; the
        // creation below then uses it.
        if (!a.enabledLastFrame && a.requestedW > 0 && a.requestedH > 0) {
            g_ApplicationSurfaceWidth = a.requestedW;
            g_ApplicationSurfaceHeight = a.requestedH;
        }
        // Tested every frame, so a surface that has gone is made again at its recorded size, or at
        // the window's where that size is 0.
        if (!GR_Surface_Exists(g_ApplicationSurfaceId)) {
            int w = g_ApplicationSurfaceWidth > 0 ? g_ApplicationSurfaceWidth : WindowW();
            int h = g_ApplicationSurfaceHeight > 0 ? g_ApplicationSurfaceHeight : WindowH();
            int32_t id = GR_Surface_Create(w, h, -1);
            g_ApplicationSurfaceId = id >= 0 ? id : kNoApplicationSurface;
            g_ApplicationSurfaceWidth = w;
            g_ApplicationSurfaceHeight = h;
            // Its size is the recorded window size, which a room's window size is compared with.
            if (id >= 0) {
                g_Display.screenW = w;
                g_Display.screenH = h;
            }
        }
        if (g_ApplicationSurfaceResizePending) {
            // Taken down before the attempt, so a resize that fails is not tried again every
            // frame; the recorded size changes only on success.
            g_ApplicationSurfaceResizePending = false;
            if (GR_Surface_Resize(g_ApplicationSurfaceId, g_ApplicationSurfaceWantedW, g_ApplicationSurfaceWantedH)) {
                g_ApplicationSurfaceWidth = g_ApplicationSurfaceWantedW;
                g_ApplicationSurfaceHeight = g_ApplicationSurfaceWantedH;
            }
        }
    } else {
        // Without the surface its size globals follow the window, because GR_UpdateViews divides
        // them by the reach of the ports: the views then scale to window pixels.
        g_ApplicationSurfaceWidth = WindowW();
        g_ApplicationSurfaceHeight = WindowH();
        if (GR_Surface_Exists(g_ApplicationSurfaceId)) GR_Surface_Free(g_ApplicationSurfaceId, true);
        g_ApplicationSurfaceId = kNoApplicationSurface;
    }
    // Stored last, so that the next call can tell a surface just switched on from one that was on
    // already.
    a.enabledLastFrame = a.enabled;
}

// Being enabled is not enough, since the creation can fail; the frame then draws the room straight
// to the window.
bool AppSurfaceOn() { return g_AppSurface.enabled && GR_Surface_Exists(g_ApplicationSurfaceId); }

bool CameraSystem() { return g_Header.version2; }

// One unit to a pixel, with the origin at the window's top left corner.
void WholeWindow() {
    GR_D3D_SetViewport(0, 0, WindowW(), WindowH());
    GR_D3D_SetView(0, 0, float(WindowW()), float(WindowH()), 0);
}

// Draws the room once for each visible view, in index order, so that a later view covers an
// earlier one where their ports overlap.
void DrawViews(CRoom* room) {
    // Done once, before the loop, as the views share this target. The mask replaces the top byte
    // with opaque alpha: 0x00804020 becomes 0xFF804020.
    if (room->clearViewFrame) GR_Draw_Clear((g_GR_WindowColour & 0xFFFFFFu) | 0xFF000000u);
    for (int v = 0; v < 8; ++v) {
        RoomView* view = room->views[v];
        if (!view || !view->visible) continue;
        g_CurrentView = v;
        // Put back after the view, so that nothing run while it is drawn can shift the ports of
        // the views after it.
        float savedX = g_PortScaleX, savedY = g_PortScaleY;
        bool ownSurface = view->surfaceId != -1 && GR_Surface_Exists(view->surfaceId);
        if (ownSurface) {
            // What is batched so far belongs to the target in use until now, so it goes out before
            // the switch.
            BatchFlush();
            GR_Surface_SetTarget(0, view->surfaceId);
            // A view with its own surface fills all of it: its port's place and size and the port
            // scales play no part.
            GR_D3D_SetViewport(0, 0, GR_Surface_GetWidth(view->surfaceId), GR_Surface_GetHeight(view->surfaceId));
        } else {
            // Fractions are cut off: a port at 101 with a scale of 1.5 starts at pixel 151.
            GR_D3D_SetViewport(int(float(view->portX) * g_PortScaleX), int(float(view->portY) * g_PortScaleY),
                               int(float(view->portW) * g_PortScaleX), int(float(view->portH) * g_PortScaleY));
        }
        CCamera* camera = CameraSystem() ? g_CameraManager.SetActiveCamera(view->cameraId) : nullptr;
        if (camera) {
            camera->BeginScript();
            // The begin script may have destroyed it.
            if ((camera = g_CameraManager.GetActiveCamera())) camera->Apply();
        }
        // Reached without the camera system, with no camera for the view's id, or when the begin
        // script left none active: the view's own rectangle is used.
        if (!camera) GR_D3D_SetView(view->viewX, view->viewY, view->viewW, view->viewH, view->angle);
        GR_Draw_RoomContent(room, ViewRectFromArea());
        if (ownSurface) {
            // The view's surface was set before its camera became active: its reset must not end the view.
            CCamera* drawing = g_CameraManager.GetActiveCamera();
            GR_Surface_ResetTarget();
            // The camera is made active again by its id, so that its end script below still runs;
            // -1 when none was active.
            if (CameraSystem()) g_CameraManager.SetActiveCamera(drawing ? drawing->GetID() : -1);
        }
        g_PortScaleX = savedX;
        g_PortScaleY = savedY;
        if (CameraSystem()) {
            // Asked for afresh, because the events just drawn may have changed or removed the
            // active camera.
            if (CCamera* active = g_CameraManager.GetActiveCamera()) active->EndScript();
            g_CameraManager.SetActiveCamera(-1);
        }
    }
    // The last view's batch must reach its target before the caller changes target or view.
    BatchFlush();
}

// Draws the cursor sprite in window pixels at the mouse position; nothing happens without the
// service or when its id names no sprite. It relies on the projection that GR_GUI_Begin has set.
void DrawCursor() {
    if (!g_GRServices.frame.cursorSprite) return;
    int32_t spr = g_GRServices.frame.cursorSprite();
    CSprite* s = Sprite_Data(spr);
    if (!s) return;
    float m[16];
    Matrix_Identity(m);
    // The projection has its origin in the middle of the window, so half the window is taken off:
    // at 640 by 480 the shift is -320, -240 and mouse position 0, 0 falls in the top left corner.
    // The depth of 16000 lies within the projection's range of 1 to 32000.
    m[12] = -float(WindowW()) / 2;
    m[13] = -float(WindowH()) / 2;
    m[14] = 16000;
    GR_D3D_SetTransform(kSlotView, m);
    int mx = 0, my = 0;
    if (g_GRServices.frame.mousePosition) g_GRServices.frame.mousePosition(&mx, &my);
    int64_t step = g_GRServices.frame.stepCount ? g_GRServices.frame.stepCount() : 0;
    bool saved = g_SpriteCullingOff;
    // The view area still describes the GUI, while this view counts window pixels; culling by it
    // could drop a cursor that is in sight.
    g_SpriteCullingOff = true;
    Sprite_Draw(s, int32_t(step), float(mx), float(my), 1, 1, 0, 0xFFFFFF, 1);
    g_SpriteCullingOff = saved;
}

// Visibility is not asked for: an invisible instance can be followed, though no draw stage visits
// it.
bool Followable(const CInstance* i) { return !i->marked && !i->deactivated; }

// The only instance of the object that a view may follow, when its instance list settles it: none, one, or
// null with `settled` false (more than one, or instances waiting to change object or to be activated).
CInstance* OnlyFollowable(int32_t object, bool* settled) {
    *settled = false;
    const ObjectRecord* o = Object_Data(object);
    if (!o || g_ObjectChangeList.count != 0 || g_PendingActivationList.count != 0) return nullptr;
    CInstance* only = nullptr;
    for (const ObjectInstanceNode* n = o->instances.first; n; n = n->next) {
        if (!Followable(n->instance)) continue;
        // With two candidates the room list's order decides, so the caller has to walk that list.
        if (only) return nullptr;
        only = n->instance;
    }
    *settled = true;
    // Null here is a firm answer, nothing to follow, and spares the caller the walk through the
    // room.
    return only;
}

// What a view follows: the instance of an id from 100,000, else the object's first instance in the room
// list (lowest depth first); never a marked or deactivated one.
CInstance* Followed(CRoom* room, int32_t follow) {
    bool settled = false;
    if (follow < 100000) {
        CInstance* only = OnlyFollowable(follow, &settled);
        if (settled) return only;
    }
    // From the head, the opposite way to the draw walks, which start at the tail. An object is
    // matched by its exact index, so this walk does not find instances of its descendants.
    for (CInstance* i = room->activeHead; i; i = i->nextActive)
        if (Followable(i) && (follow >= 100000 ? i->id == follow : i->objectIndex == follow)) return i;
    return nullptr;
}

} // namespace

// Moves the visible views, by their cameras or by what they follow, hands their ports to the frame
// services and works out the port scales. It has to run after the application surface's size is
// settled and before the views are drawn.
void GR_UpdateViews(CRoom* room) {
    if (!room) return;
    if (!room->viewsEnabled) {
        g_ViewsPortScaleX = g_ViewsPortScaleY = 1.0f;
        for (int v = 0; v < 8; ++v)
            if (g_GRServices.frame.clearViewPort) g_GRServices.frame.clearViewPort(v);
        return;
    }
    // Far below any usual port, so that the first visible view sets the maximum; with no visible
    // view they stay negative and the scales become 1.
    float maxR = -999999, maxB = -999999;
    for (int v = 0; v < 8; ++v) {
        RoomView* view = room->views[v];
        if (!view || !view->visible) {
            if (g_GRServices.frame.clearViewPort) g_GRServices.frame.clearViewPort(v);
            continue;
        }
        if (CameraSystem()) {
            if (CCamera* camera = g_CameraManager.GetCamera(view->cameraId)) {
                // Names the view for as long as its camera updates, then goes back to 0.
                g_CurrentView = v;
                camera->Update();
                g_CurrentView = 0;
            }
        } else if (view->followObject >= 0) {
            if (CInstance* target = Followed(room, view->followObject)) {
                if (target->bboxDirty) target->Compute_BoundingBox(true);
                // Whole positions keep the followed point from moving the view by fractions: 100.7
                // counts as 100.
                float ix = std::floor(target->x), iy = std::floor(target->y);
                // Moves one axis just enough to keep the target `border` away from both edges.
                // With pos 0, size 320 and border 32, a target at 100 leaves the view alone, and
                // one at 300 gives 300 + 32 - 320 = 12. Borders that meet or overlap, such as 160
                // each, centre the target instead: 300 gives 140.
                auto follow = [](float pos, float size, float border, float at) {
                    if (2 * border >= size) return at - size / 2;
                    if (at - border < pos) return at - border;
                    if (at + border > pos + size) return at + border - size;
                    return pos;
                };
                float nx = follow(view->viewX, view->viewW, float(view->hborder), ix);
                float ny = follow(view->viewY, view->viewH, float(view->vborder), iy);
                if (nx < 0) nx = 0;
                // Tested after the left edge, so the right edge wins in a room narrower than the
                // view: width 200 and view 320 give -120.
                if (nx + view->viewW > float(room->width)) nx = float(room->width) - view->viewW;
                if (ny < 0) ny = 0;
                if (ny + view->viewH > float(room->height)) ny = float(room->height) - view->viewH;
                // The speed limit comes last and so bounds the room correction too. With viewX 0
                // and speed 4, a wanted 12 becomes 4; speed 0 holds the view still and a negative
                // speed sets no limit.
                if (view->hspeed >= 0) nx = std::clamp(nx, view->viewX - float(view->hspeed), view->viewX + float(view->hspeed));
                if (view->vspeed >= 0) ny = std::clamp(ny, view->viewY - float(view->vspeed), view->viewY + float(view->vspeed));
                view->viewX = nx;
                view->viewY = ny;
            }
        }
        // Cleared and set again after the move, so that the service gets this frame's rectangle.
        if (g_GRServices.frame.clearViewPort) g_GRServices.frame.clearViewPort(v);
        if (g_GRServices.frame.setViewPort)
            g_GRServices.frame.setViewPort(v, view->portX, view->portY, view->portW, view->portH, view->viewX, view->viewY,
                                       view->viewW, view->viewH, view->angle, view->cameraId);
        maxR = std::max(maxR, float(view->portX + view->portW));
        maxB = std::max(maxB, float(view->portY + view->portH));
    }
    // The window reaches from 0 to the largest port right and bottom (GR_SetWindowSizeForRoom), and the mouse
    // takes the ports in its pixels: a port keeps its place in the window. Ports that reach nothing keep 1.
    g_PortScaleX = maxR > 0 ? float(g_ApplicationSurfaceWidth) / maxR : 1.0f;
    // With ports reaching down to 360 and a surface 720 high the scale is 2, and a port at 180
    // starts at pixel 360.
    g_PortScaleY = maxB > 0 ? float(g_ApplicationSurfaceHeight) / maxB : 1.0f;
    g_ViewsPortScaleX = g_PortScaleX;
    g_ViewsPortScaleY = g_PortScaleY;
}

// Sizes the window to the room, or with views enabled to the furthest right and bottom edges of
// the visible ports.
void GR_SetWindowSizeForRoom(CRoom* room) {
    if (!room) return;
    int w = room->width, h = room->height;
    if (room->viewsEnabled) {
        // The smallest size, which stands when no view is visible.
        w = h = 8;
        for (RoomView* v : room->views)
            if (v && v->visible) {
                // Position plus size, not size alone: a port at 640 that is 320 wide asks for a
                // width of 960.
                w = std::max(w, v->portX + v->portW);
                h = std::max(h, v->portY + v->portH);
            }
    }
    // The device cuts the size to the desktop's; only a change of the recorded size resizes.
    if (w != g_Display.screenW || h != g_Display.screenH) GR_D3D_SetScreenSize(w, h);
}

// Stretches a surface over a rectangle, fitted and centred inside it when `keepAspect` is set. It
// does nothing but flush when the surface or its texture is missing.
void GR_DrawApplicationSurface(int32_t id, int x, int y, int w, int h, bool keepAspect, bool setStates) {
    // Earlier drawing must go out under the states it was batched with, before they change below.
    BatchFlush();
    SurfaceRecord* r = GR_Surface_Get(id);
    if (!r || !GR_Texture_GetDeviceTexture(r->textureId)) return;
    if (setStates) {
        g_GfxDevice->SetRenderState(zb::gfx::RS_ZENABLE, 0);
        g_GfxDevice->SetRenderState(zb::gfx::RS_CULLMODE, zb::gfx::CULL_NONE);
        g_GfxDevice->SetRenderState(zb::gfx::RS_LIGHTING, 0);
        g_GfxDevice->SetRenderState(zb::gfx::RS_FOGENABLE, 0);
        // Without blending the surface's colours replace what is there, whatever its alpha holds.
        g_GfxDevice->SetRenderState(zb::gfx::RS_ALPHABLENDENABLE, 0);
        g_GfxDevice->SetRenderState(zb::gfx::RS_ALPHATESTENABLE, 0);
        g_GfxDevice->SetRenderState(zb::gfx::RS_STENCILENABLE, 0);
    }
    float dx = float(x), dy = float(y), dw = float(w), dh = float(h);
    int32_t sw = GR_Surface_GetWidth(id), sh = GR_Surface_GetHeight(id);
    if (keepAspect && sw > 0 && sh > 0) {
        float a = float(sw) / float(sh);
        if (dh > dw / a) {
            float nh = float(sh) / float(sw) * dw;
            dy += (dh - nh) / 2;
            dh = nh;
        } else if (dh < dw / a) {
            // The rectangle is too wide, so the height stays and the width shrinks: 640 by 480 in
            // 1920 by 1080 gives 1440 by 1080, moved right by 240.
            float nw = dh * a;
            dx += (dw - nw) / 2;
            dw = nw;
        }
    }
    GR_Surface_DrawStretched(id, dx, dy, dw, dh, 0xFFFFFF, 1);
    // Flushed while the states above are still in force; the next line would otherwise change them
    // first.
    BatchFlush();
    // The states were written to the device directly, behind the manager's back, so it sends its
    // own again.
    if (setStates) g_States.ForceAll();
}

// Works out the GUI's scale and offset, the view matrix that takes GUI units to pixels counted
// from the window's middle, and the inverse that takes pixels counted from the top left corner
// back to GUI units.
void GR_GUI_ComputeMatrices(float view[16], float inverse[16], float* xs, float* ys, float* xo, float* yo) {
    int winW = WindowW(), winH = WindowH();
    bool app = g_AppSurface.enabled && GR_Surface_Exists(g_ApplicationSurfaceId);
    // A GUI size of 0 means none was set: the application surface's size serves, or the window's
    // without one.
    float guiW = g_Gui.width > 0 ? g_Gui.width : float(app ? g_ApplicationSurfaceWidth : winW);
    float guiH = g_Gui.height > 0 ? g_Gui.height : float(app ? g_ApplicationSurfaceHeight : winH);
    float dispW = float(winW), dispH = float(winH);
    // The same fit as GR_DrawApplicationSurface makes, so that the GUI covers the surface's
    // picture and not the bars beside it.
    if (app && g_Display.keepAspect && g_ApplicationSurfaceHeight > 0) {
        float a = float(g_ApplicationSurfaceWidth) / float(g_ApplicationSurfaceHeight);
        if (dispH > dispW / a) dispH = dispW / a;
        else if (dispH < dispW / a) dispW = dispH * a;
    }
    // For a 640 by 480 surface and GUI in a 1920 by 1080 window the fitted area is 1440 by 1080,
    // so the scale is 2.25 and the offset -720, -540. When maximised, the given scale applies and
    // the offset counts from the window's corner; an offset of 2147483648 counts as 0.
    if (!g_Gui.maximise) {
        *xs = guiW > 0 ? dispW / guiW : 1.0f;
        *ys = guiH > 0 ? dispH / guiH : 1.0f;
        *xo = -std::floor(dispW / 2);
        *yo = -std::floor(dispH / 2);
    } else {
        *xs = g_Gui.xscale;
        *ys = g_Gui.yscale;
        *xo = -std::floor(float(winW) / 2) + (g_Gui.xoffset != 2147483648.0 ? float(g_Gui.xoffset) : 0.0f);
        *yo = -std::floor(float(winH) / 2) + (g_Gui.yoffset != 2147483648.0 ? float(g_Gui.yoffset) : 0.0f);
    }
    Matrix_Identity(view);
    view[0] = *xs;
    view[5] = *ys;
    view[12] = *xo;
    view[13] = *yo;
    view[14] = 1;
    Matrix_Identity(inverse);
    inverse[0] = 1 / *xs;
    inverse[5] = 1 / *ys;
    // Half the window is added because pixels here start at the corner. In the example above this
    // is -(960 - 720) / 2.25, about -106.67, so pixel 240 maps to GUI x 0.
    inverse[12] = -(float(winW) / 2 + *xo) / *xs;
    inverse[13] = -(float(winH) / 2 + *yo) / *ys;
    inverse[14] = -1;
}

// Sets the GUI's view alone and leaves the projection as it is; it also stores the inverse in
// g_Gui.
void GR_GUI_SetView() {
    float view[16], xs, ys, xo, yo;
    GR_GUI_ComputeMatrices(view, g_Gui.inverse, &xs, &ys, &xo, &yo);
    GR_D3D_SetTransform(kSlotView, view);
    float hw = float(WindowW()) / 2, hh = float(WindowH()) / 2;
    // The window's corners in GUI units, rounded outwards so that nothing partly in sight is left
    // out. Bars count too: the example above runs from -107 to 747 across.
    g_Transform.viewArea = GRArea{int(std::floor((-hw - xo) / xs)), int(std::floor((-hh - yo) / ys)),
                                  int(std::ceil((hw - xo) / xs)), int(std::ceil((hh - yo) / ys))};
    // The view area was written directly, so what is derived from it has to be made again.
    GR_InvalidateCullArea();
}

void GR_GUI_Begin() {
    GR_D3D_SetViewport(0, 0, WindowW(), WindowH());
    float proj[16];
    // One unit is one window pixel: all scaling of the GUI is left to the view matrix, and yFlip
    // settles the direction of y.
    Matrix_BuildOrtho(proj, float(WindowW()), -(float(g_Transform.yFlip) * float(WindowH())), 1, 32000);
    GR_D3D_SetTransform(kSlotProjection, proj);
    GR_GUI_SetView();
}

namespace {
// Recently built 2D views of the default camera, matched on their rectangle and angle.
struct CachedView {
    CCamera camera;
    // The step of the last use; a negative value marks an empty slot.
    int64_t stamp = -1;
};
CachedView s_ViewCache[16];

bool SameView(const CCamera& c, float x, float y, float w, float h, float angle) {
    // So tight a tolerance lets only practically equal values match: a view that moved at all is
    // built anew.
    auto near = [](float a, float b) { return std::fabs(double(a) - double(b)) <= 1e-10; };
    return near(c.viewX, x) && near(c.viewY, y) && near(c.viewW, w) && near(c.viewH, h) && near(c.angle, angle);
}
} // namespace

void GR_Frame_SetView(float x, float y, float w, float h, float angle) {
    if (CameraSystem()) GR_View_SetRect(x, y, w, h, angle);
    else GR_D3D_SetView(x, y, w, h, angle);
}

void GR_View_SetRect(float x, float y, float w, float h, float angle) {
    // The default camera draws this rectangle: it is the active camera until whoever set the rectangle is done
    // with it (the Pre-Draw pass, a room drawn without views, a surface target until its reset).
    CCamera* camera = g_CameraManager.SetActiveCamera(g_DefaultCameraId);
    if (!camera) {  // the default camera was destroyed: the plain view
        GR_D3D_SetView(x, y, w, h, angle);
        return;
    }
    int64_t now = g_GRServices.frame.stepCount ? g_GRServices.frame.stepCount() : 0;
    if (camera->Is2D()) {
        CachedView* hit = nullptr;
        for (CachedView& c : s_ViewCache)
            if (c.stamp >= 0 && SameView(c.camera, x, y, w, h, angle)) {
                hit = &c;
                break;
            }
        if (hit) {
            // Takes over the finished camera state, which saves building the matrices again.
            camera->CopyFrom(hit->camera);
        } else {
            camera->viewX = x;
            camera->viewY = y;
            camera->viewW = w;
            camera->viewH = h;
            camera->angle = angle;
            camera->Build2DView(x + w / 2, y + h / 2);
            // The first empty slot is taken, else the one unused for longest; on equal stamps the
            // lower slot goes.
            hit = &s_ViewCache[0];
            for (CachedView& c : s_ViewCache) {
                if (c.stamp < 0) {
                    hit = &c;
                    break;
                }
                if (c.stamp < hit->stamp) hit = &c;
            }
            hit->camera.CopyFrom(*camera);
        }
        // Hits renew the stamp as well, so views in steady use stay in the cache.
        hit->stamp = now;
        camera->Apply();
        return;
    }
    float a = -angle * 0.017453292f, cx = x + w / 2, cy = y + h / 2;
    // The camera stands `w` in front of the z = 0 plane. The projection is 1 wide and h / w high
    // at distance 1, so at distance `w` it spans exactly w by h: 640 by 360 is seen from 640 away.
    const float from[3] = {cx, cy, -w}, to[3] = {cx, cy, 0.0f}, up[3] = {std::sin(a), std::cos(a), 0.0f};
    float view[16], projection[16];
    Matrix_BuildLookAt(view, from, to, up);
    // Upwards y, as the camera's own perspective build: Apply flips it.
    Matrix_BuildPerspective(projection, 1.0f, w != 0 ? h / w : 0.0f, 1.0f, 32000.0f);
    camera->SetViewMat(view);
    camera->SetProjMat(projection);
    camera->Apply();
    // The rectangle asked for, not the room that a perspective camera reports, is the current view.
    g_Transform.viewX = x;
    g_Transform.viewY = y;
    g_Transform.viewW = w;
    g_Transform.viewH = h;
    g_Transform.viewAngle = angle;
    // The area must agree with the rectangle too, since callers read it back for the room content.
    GR_SetViewArea(x, y, w, h, angle);
}

// Puts the frame's state back to its starting values. The surface's id is merely forgotten here;
// nothing is freed.
void GR_Frame_Reset() {
    g_AppSurface = GRApplicationSurface{};
    g_ApplicationSurfaceId = kNoApplicationSurface;
    g_ApplicationSurfaceWidth = g_ApplicationSurfaceHeight = 0;
    g_ApplicationSurfaceWantedW = g_ApplicationSurfaceWantedH = -1;
    g_ApplicationSurfaceResizePending = false;
    g_Gui = GRGuiState{};
    g_PortScaleX = g_PortScaleY = 1.0f;
    g_ViewsPortScaleX = g_ViewsPortScaleY = 1.0f;
    g_CurrentView = 0;
}

void GR_Draw_Frame() {
    ProfilerStageMark mark(Profiler::kStageDrawRoom);
    // The guard keeps the handler lists in use for every stage below and closes them on each way
    // out, the early return included.
    GRDrawEventFrame handlerLists;
    CRoom* room = g_GR_CurrentRoom();
    PrepareApplicationSurface();
    // Under the camera system Pre-Draw runs in 2D, through the default camera.
    bool preDraw3D = g_Transform.mode3D;
    if (CameraSystem()) g_Transform.mode3D = false;
    GR_D3D_SetViewport(0, 0, WindowW(), WindowH());
    GR_Frame_SetView(0, 0, float(WindowW()), float(WindowH()), 0);
    g_PortScaleX = g_PortScaleY = 1.0f;
    GRViewRect window{0, 0, WindowW(), WindowH()};
    // The clear matters only with the application surface enabled; without a room there is none.
    bool clearFlag = room && room->clearDisplay && g_AppSurface.enabled;
    bool cleared = GR_PerformPreDrawEvent(room, window, 8, 76, clearFlag);
    // Pre-Draw clears just before its first handler runs. With no handler the clear is still owed
    // and is made up for before Post-Draw, once the window is the target again.
    bool clearDue = clearFlag && !cleared;
    // The default camera was active for Pre-Draw only: none is active from here, so the application surface's
    // reset brings back none. Setting that target makes the default camera active again, but the views' update
    // runs with none: each view, and a room drawn without views, makes its own active.
    if (CameraSystem()) {
        g_Transform.mode3D = preDraw3D;
        g_CameraManager.SetActiveCamera(-1);
    }
    bool app = AppSurfaceOn();
    if (app) GR_Surface_SetTarget(0, g_ApplicationSurfaceId);
    if (CameraSystem()) g_CameraManager.SetActiveCamera(-1);
    if (room) {
        GR_UpdateViews(room);
        CRoom_SortTiles(room);
        if (room->viewsEnabled) {
            DrawViews(room);
        } else {
            g_CurrentView = 0;
            BatchFlush();
            // The room is stretched over the whole target: 320 by 240 on a 640 by 480 surface is
            // drawn at twice its size.
            GR_D3D_SetViewport(0, 0, app ? g_ApplicationSurfaceWidth : WindowW(),
                               app ? g_ApplicationSurfaceHeight : WindowH());
            GR_Frame_SetView(0, 0, float(room->width), float(room->height), 0);
            GR_Draw_RoomContent(room, ViewRectFromArea());
            if (CameraSystem()) g_CameraManager.SetActiveCamera(-1);
        }
    }
    // The window has to be the target again before its viewport and view are set.
    if (app) GR_Surface_ResetTarget();
    WholeWindow();
    // Post-Draw runs flat: the 3D flag is off until the GUI pass has been set up.
    bool was3D = g_Transform.mode3D;
    g_Transform.mode3D = false;
    float savedPX = g_PortScaleX, savedPY = g_PortScaleY;
    g_PortScaleX = g_PortScaleY = 1.0f;
    if (clearDue) GR_Draw_Clear((g_GR_WindowColour & 0xFFFFFFu) | 0xFF000000u);
    GR_PerformDrawEvent(room, window, 8, 77);
    if (GR_Surface_StackDepth() != 0) {
        GR_ReportError("Unbalanced surface stack. You MUST use surface_reset_target() for each set.");
        // Pop what was left so that the next frame starts with an empty stack and the window as target.
        GR_Surface_UnwindStack();
        g_Transform.mode3D = was3D;
        return;
    }
    g_PortScaleX = savedPX;
    g_PortScaleY = savedPY;
    if (CameraSystem()) F_D3DSetDepth(0);
    // When automatic drawing is off, showing the surface is left to the game's own events.
    if (app && g_AppSurface.drawAutomatically)
        GR_DrawApplicationSurface(g_ApplicationSurfaceId, 0, 0, WindowW(), WindowH(), g_Display.keepAspect, true);
    // Kept across the 3D mode switches of the GUI pass and put back at the end, so that the pass
    // leaves no trace in it.
    bool perspective = g_Remembered.perspectiveWanted;
    g_Transform.mode3D = was3D;
    GR_D3D_Set3DMode(false);
    if (!CameraSystem()) F_D3DSetDepth(0);
    g_GUIPassRunning = true;
    GR_GUI_Begin();
    // Read after GR_GUI_Begin, which has just set the view area in GUI units.
    GRViewRect gui = ViewRectFromArea();
    // Draw GUI Begin, Draw GUI and Draw GUI End, in that order and not by number.
    GR_PerformDrawEvent(room, gui, 8, 74);
    GR_PerformDrawEvent(room, gui, 8, 64);
    GR_PerformDrawEvent(room, gui, 8, 75);
    g_GUIPassRunning = false;
    // After the GUI events, so that the cursor lies on top of everything.
    DrawCursor();
    // The cursor must be drawn out while the flat mode and its view still hold.
    BatchFlush();
    GR_D3D_Set3DMode(was3D);
    g_Remembered.perspectiveWanted = perspective;
    g_CurrentView = 0;
}
