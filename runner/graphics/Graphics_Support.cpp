// Cameras and the camera table: matrices, target following, application to the device and the saved form.
#include "runner/graphics/Graphics_Support.h"

#include <cmath>
#include <cstring>

#include "runner/assets/Event_Dispatch.h"
#include "runner/assets/Id_Counters.h"
#include "runner/assets/Runner_Form.h"
#include "runner/assets/Script_Main.h"
#include "runner/core/Code/Code_GameData.h"
#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/IBuffer.h"
#include "runner/core/Code/Instance.h"
#include "runner/graphics/Function/Graphics_Builtins.h"
#include "runner/graphics/Graphics_Colour.h"
#include "runner/graphics_api/Matrix.h"
#include "runner/graphics_api/Transforms.h"
#include "runner/assets/Room_Data.h"

// Keeps the cameras and turns each one's view rectangle, angle and projection into the matrices
// that drawing uses. Update moves a camera by its script or towards its target and rebuilds the
// matrices; Apply then hands them, and the view rectangle read back from them, to g_Transform and
// the device. The manager owns the cameras in a list ordered by rising id, with viewCameras as a
// quick table for the default camera and the eight room views. That table holds borrowed pointers,
// so it is refilled whenever a camera is destroyed. The functions at the end map screen positions
// to the room plane z = 0.
CCameraManager g_CameraManager;
// Search answers -1 with null, so view slot 0 stays empty until Camera_CreateDefault has run.
int32_t g_DefaultCameraId = -1;

namespace {

void Identity(float m[16]) { Matrix_Identity(m); }

// m inverted, or a copy of m when it has no inverse; true when inverted.
bool InvertOrCopy(float out[16], const float m[16]) {
    // Matrix_Invert works in place, so the source is copied first and stays untouched.
    std::memcpy(out, m, sizeof(float) * 16);
    return Matrix_Invert(out);
}

float Len3(float a, float b, float c) {
    // The test also turns a NaN sum into length 0, since NaN > 0 is false.
    float sq = a * a + b * b + c * c;
    return sq > 0 ? std::sqrt(sq) : 0.0f;
}

} // namespace

CCamera::CCamera() {
    // The identity has 0 in projection[11], so a new camera counts as orthographic in Rebuild and
    // Apply. The two combined matrices stay zero until a matrix is set.
    Identity(projection);
    Identity(view);
    std::memset(viewProjection, 0, sizeof viewProjection);
    Identity(invProjection);
    Identity(invView);
    std::memset(invViewProjection, 0, sizeof invViewProjection);
}

void CCamera::GetViewProjMat(float out[16]) const { std::memcpy(out, viewProjection, sizeof viewProjection); }
void CCamera::GetInvViewProjMat(float out[16]) const { std::memcpy(out, invViewProjection, sizeof invViewProjection); }

// Refreshes everything derived from the view and projection together, so it must run after either
// one changes. The result tells only whether the combined matrix could be inverted.
bool CCamera::AfterMatrixSet() {
    // Points are row vectors, so the view comes first and the projection second.
    Matrix_Multiply(viewProjection, view, projection);
    bool ok = InvertOrCopy(invViewProjection, viewProjection);
    auto zero = [](float v) { return v == 0.0f; };
    // A camera is 2D when the projection mixes no axes and takes no perspective divide from depth,
    // and when room x and y do not affect depth in the view. Turning the view about z changes none
    // of the tested elements, so a rotated 2D camera still passes.
    is2d = (zero(projection[1]) && zero(projection[2]) && zero(projection[4]) && zero(projection[6]) &&
            zero(projection[8]) && zero(projection[9]) && zero(projection[11]) && zero(view[2]) && zero(view[6]))
               ? 1
               : 0;
    return ok;
}

// Leaves viewX, viewY, viewW, viewH and dirty alone: a matrix set by hand lasts until the next
// Rebuild replaces it.
bool CCamera::SetViewMat(const float m[16]) {
    std::memcpy(view, m, sizeof view);
    InvertOrCopy(invView, m);
    return AfterMatrixSet();
}

bool CCamera::SetProjMat(const float m[16]) {
    std::memcpy(projection, m, sizeof projection);
    InvertOrCopy(invProjection, m);
    return AfterMatrixSet();
}

bool CCamera::Build2DView(float cx, float cy) {
    // Degrees to radians, negated: an angle of 90 gives the up vector (-1, 0, 0), and 0 gives (0,
    // 1, 0).
    float a = -angle * 0.017453292f;
    // The eye stands 16000 in front of the room plane and the depth range is 1 to 32000, so z from
    // about -15999 to 16000 is kept.
    const float from[3] = {cx, cy, -16000.0f}, to[3] = {cx, cy, 0.0f}, up[3] = {std::sin(a), std::cos(a), 0.0f};
    float v[16], p[16];
    Matrix_BuildLookAt(v, from, to, up);
    Matrix_BuildOrtho(p, viewW, viewH, 1.0f, 32000.0f);
    // This first call combines the new view with the old projection; the result is replaced by
    // SetProjMat on the next line, so only that one's success is returned.
    SetViewMat(v);
    bool ok = SetProjMat(p);
    dirty = 0;
    return ok;
}

bool CCamera::BuildPerspectiveView(float cx, float cy) {
    float a = -angle * 0.017453292f;
    // The eye stands viewW away from the room plane. A near plane 1 wide at distance 1 then widens
    // to viewW there: a 640 by 360 view has a near plane of 1 by 0.5625 and covers 640 by 360 at z
    // = 0.
    const float from[3] = {cx, cy, -viewW}, to[3] = {cx, cy, 0.0f}, up[3] = {std::sin(a), std::cos(a), 0.0f};
    float v[16], p[16];
    Matrix_BuildLookAt(v, from, to, up);
    // Room y grows upwards here, as in the 2D build: Apply flips it once for both.
    Matrix_BuildPerspective(p, 1.0f, viewW != 0 ? viewH / viewW : 0.0f, 1.0f, 32000.0f);
    SetViewMat(v);
    bool ok = SetProjMat(p);
    dirty = 0;
    return ok;
}

// Makes the matrices anew from the view rectangle, keeping the kind of projection: a non-zero
// projection[11] marks perspective. A view at x = 100 that is 640 wide is centred on 420.
void CCamera::Rebuild() {
    float cx = viewX + viewW / 2, cy = viewY + viewH / 2;
    if (projection[11] == 0.0f) Build2DView(cx, cy);
    else BuildPerspectiveView(cx, cy);
}

void CCamera::Apply() {
    // The rectangle below is read back from the matrices, so pending changes must be in them
    // first.
    if (dirty) Rebuild();
    float x, y, w, h, ang;
    if (projection[11] == 0.0f) {
        const float* m = invViewProjection;
        // Clip space runs from -1 to 1, so one unit of clip x is half the view's width: a first
        // row of length 320 means a view 640 wide. Reading the matrix also covers views set
        // through SetViewMat and SetProjMat.
        w = 2 * Len3(m[0], m[1], m[2]);
        h = 2 * Len3(m[4], m[5], m[6]);
        // The last row of the inverse view is the eye's position, which is the view's centre.
        x = invView[12] - w / 2;
        y = invView[13] - h / 2;
        float l = Len3(m[4], m[5], m[6]);
        // The second row points along the view's up direction; a row without length counts as
        // unrotated.
        float ux = l > 0 ? m[4] / l : 0.0f, uy = l > 0 ? m[5] / l : 1.0f;
        // Rounding can push uy slightly past 1, where acos would return NaN.
        ang = std::acos(std::fmax(-1.0f, std::fmin(1.0f, uy)));
        // acos covers only half a turn, and the sign of ux picks the other half: up (-1, 0) gives
        // 90 degrees from acos and ends as 270.
        if (ux < 0) ang = 6.2831855f - ang;
        ang = ang / 6.2831855f * 360.0f;
    } else {
        // A perspective view has no single rectangle in the room, so the whole room stands in for
        // it, or 1 by 1 when there is no room.
        CRoom* room = g_GR_CurrentRoom();
        x = y = 0;
        w = room ? float(room->width) : 1.0f;
        h = room ? float(room->height) : 1.0f;
        ang = 0;
    }
    GRTransformState& t = g_Transform;
    t.viewX = x;
    t.viewY = y;
    t.viewW = w;
    t.viewH = h;
    t.viewAngle = ang;
    GR_SetViewArea(x, y, w, h, ang);
    float flipped[16];
    std::memcpy(flipped, projection, sizeof flipped);
    // Negates the column that yields clip y, and only in the copy sent to the device. The camera's
    // own projection and its inverses stay unflipped, which Camera_Corners and Camera_Unproject
    // build on.
    for (int r = 0; r < 4; ++r) flipped[r * 4 + 1] = -flipped[r * 4 + 1];
    GR_D3D_SetTransform(kSlotView, view);
    GR_D3D_SetTransform(kSlotProjection, flipped);
}

void CCamera::Update() {
    // An update script replaces target following altogether; the target is not looked at.
    if (updateScript != -1) {
        RunScript(updateScript);
    } else if (target >= 0) {
        CRoom* room = g_GR_CurrentRoom();
        CInstance* inst = nullptr;
        // Targets from 100000 up are instance ids and smaller ones are object indices. Marked or
        // deactivated instances are passed over in both cases.
        if (target >= 100000) {
            inst = CInstance_FindByIdFast(target);
            if (inst && (inst->marked || inst->deactivated)) inst = nullptr;
        } else if (const CObject* object = Object_Find(target)) {
            // The object's list holds the instances of the object and of every object derived from it.
            for (const ObjectInstanceNode* n = object->recursive.first; n && n->instance && !inst; n = n->next)
                if (!n->instance->marked && !n->instance->deactivated) inst = n->instance;
        }
        if (inst) {
            if (inst->bboxDirty) inst->Compute_BoundingBox(true);
            float ix = std::floor(inst->x), iy = std::floor(inst->y);
            // Moves one axis just far enough to keep the target a border's width inside the view:
            // pos 0, size 640, border 100 and target 600 give 600 + 100 - 640 = 60. Borders that
            // meet or overlap leave no free zone, so the target is centred.
            auto follow = [](float pos, float size, float border, float at) {
                if (border * 2 >= size) return at - size / 2;
                if (at - border < pos) return at - border;
                if (at + border > pos + size) return at + border - size;
                return pos;
            };
            float nx = follow(viewX, viewW, borderX, ix), ny = follow(viewY, viewH, borderY, iy);
            float rw = room ? float(room->width) : 0.0f, rh = room ? float(room->height) : 0.0f;
            // The far edge is checked last and wins when the room is smaller than the view: 300
            // against 400 gives -100.
            if (nx < 0) nx = 0;
            if (nx + viewW > rw) nx = rw - viewW;
            if (ny < 0) ny = 0;
            if (ny + viewH > rh) ny = rh - viewH;
            // A negative speed means no limit and zero holds the axis still. Otherwise the view
            // moves at most that far per update: from 0 towards 60 at speed 4 it reaches 4.
            if (speedX >= 0) {
                if (viewX > nx && viewX - nx > speedX) nx = viewX - speedX;
                if (nx > viewX && nx - viewX > speedX) nx = viewX + speedX;
            }
            if (speedY >= 0) {
                if (viewY > ny && viewY - ny > speedY) ny = viewY - speedY;
                if (ny > viewY && ny - viewY > speedY) ny = viewY + speedY;
            }
            viewX = nx;
            viewY = ny;
            Rebuild();
        }
    }
    // Catches changes left pending by the script or by a camera without a live target.
    if (dirty) Rebuild();
}

void CCamera::RunScript(int32_t script) {
    if (script == -1) return;
    CInstance* self = nullptr;
    if (g_Header.scriptObjectModel) {
        if (g_GlobalObject) self = Instance_ObjectAsSelf(g_GlobalObject);
    } else {
        self = g_CameraManager.Placeholder();
    }
    // Without an instance to act as self the script is not run; the placeholder exists only
    // between RoomStart and RoomEnd.
    if (!self) return;
    int32_t saved = g_CurrentEvent.object;
    // The script sees this camera's id as the current event's object; the old value is put back
    // afterwards, so nested events keep theirs.
    g_CurrentEvent.object = id;
    RValue result = RValue_Undefined();
    Script_Perform(script, self, self, 0, &result, nullptr);
    RValue_Clear(&result);
    g_CurrentEvent.object = saved;
}

// Takes over the matrices, the view rectangle and the angle; the id, follow settings, scripts and
// all else keep their values here.
void CCamera::CopyFrom(const CCamera& s) {
    std::memcpy(projection, s.projection, sizeof projection);
    std::memcpy(view, s.view, sizeof view);
    std::memcpy(viewProjection, s.viewProjection, sizeof viewProjection);
    std::memcpy(invProjection, s.invProjection, sizeof invProjection);
    std::memcpy(invView, s.invView, sizeof invView);
    std::memcpy(invViewProjection, s.invViewProjection, sizeof invViewProjection);
    viewX = s.viewX;
    viewY = s.viewY;
    viewW = s.viewW;
    viewH = s.viewH;
    angle = s.angle;
}

// The order of the items is the saved format, and Deserialise must read them in the same order.
// The derived matrices are saved too, so loading needs no recalculation.
void CCamera::Serialise(IBuffer* b) const {
    Buffer_WriteInt32Item(b, id);
    for (const float* m : {projection, view, viewProjection, invProjection, invView, invViewProjection})
        for (int i = 0; i < 16; ++i) Buffer_WriteFloatItem(b, m[i]);
    for (float f : {viewX, viewY, viewW, viewH, speedX, speedY, borderX, borderY, angle}) Buffer_WriteFloatItem(b, f);
    for (int32_t v : {target, beginScript, endScript, updateScript}) Buffer_WriteInt32Item(b, v);
    Buffer_WriteInt32Item(b, is2d);
    Buffer_WriteInt32Item(b, dirty);
}

void CCamera::Deserialise(IBuffer* b) {
    id = Buffer_ReadInt32Item(b);
    for (float* m : {projection, view, viewProjection, invProjection, invView, invViewProjection})
        for (int i = 0; i < 16; ++i) m[i] = Buffer_ReadFloatItem(b);
    for (float* f : {&viewX, &viewY, &viewW, &viewH, &speedX, &speedY, &borderX, &borderY, &angle})
        *f = Buffer_ReadFloatItem(b);
    for (int32_t* v : {&target, &beginScript, &endScript, &updateScript}) *v = Buffer_ReadInt32Item(b);
    // Any non-zero value is brought down to 1.
    is2d = Buffer_ReadInt32Item(b) != 0 ? 1 : 0;
    dirty = Buffer_ReadInt32Item(b) != 0 ? 1 : 0;
}

CCamera* CCameraManager::CreateCamera() {
    auto* c = new CCamera;
    // Ids only rise and new cameras go to the end, which keeps the list in the order that Search
    // relies on.
    c->id = g_IdCounters.nextCamera++;
    cameras.push_back(c);
    return c;
}

CCamera* CCameraManager::CreateCameraFromView(float x, float y, float w, float h, float sx, float sy, float bx,
                                              float by, int32_t follow) {
    CCamera* c = CreateCamera();
    c->viewX = x;
    c->viewY = y;
    c->viewW = w;
    c->viewH = h;
    c->speedX = sx;
    c->speedY = sy;
    c->borderX = bx;
    c->borderY = by;
    c->angle = 0;
    c->target = follow;
    // Sets the matrices at once, so the camera can be used before its first Update.
    c->Build2DView(x + w / 2, y + h / 2);
    return c;
}

CCamera* CCameraManager::CloneCamera(int32_t id) {
    CCamera* s = GetCamera(id);
    if (!s) return nullptr;
    // The list holds pointers, so its growth here does not move the source camera.
    CCamera* c = CreateCamera();
    c->viewX = s->viewX;
    c->viewY = s->viewY;
    c->viewW = s->viewW;
    c->viewH = s->viewH;
    c->speedX = s->speedX;
    c->speedY = s->speedY;
    c->borderX = s->borderX;
    c->borderY = s->borderY;
    c->angle = s->angle;
    c->target = s->target;
    c->beginScript = s->beginScript;
    c->endScript = s->endScript;
    c->updateScript = s->updateScript;
    // Going through the setters works out the inverses, the combined matrices and is2d for the
    // clone, and carries over matrices that were set by hand.
    c->SetViewMat(s->view);
    c->SetProjMat(s->projection);
    return c;
}

void CCameraManager::DestroyCamera(int32_t id) {
    for (size_t i = 0; i < cameras.size(); ++i)
        if (cameras[i] && cameras[i]->id == id) {
            // The active pointer must be dropped before the camera is deleted.
            if (active == cameras[i]) active = nullptr;
            delete cameras[i];
            cameras.erase(cameras.begin() + ptrdiff_t(i));
            // Erasing shifts the later cameras down, so the remembered position starts over.
            lastIndex = 0;
            break;
        }
    // The view slots may still point at the deleted camera, so they are looked up again.
    UpdateViewCameras();
}

CCamera* CCameraManager::Search(int32_t id) {
    if (id == -1) return nullptr;
    // Repeated lookups of one id skip the loop. The position is only a hint: its range and the id
    // are checked before it is used.
    if (lastIndex >= 0 && size_t(lastIndex) < cameras.size() && cameras[size_t(lastIndex)] &&
        cameras[size_t(lastIndex)]->id == id)
        return cameras[size_t(lastIndex)];
    for (size_t i = 0; i < cameras.size(); ++i) {
        CCamera* c = cameras[i];
        if (!c) continue;
        if (c->id == id) {
            lastIndex = int32_t(i);
            return c;
        }
        // Ids rise through the list, so once a larger one is met the wanted id cannot follow.
        if (c->id > id) break;
    }
    return nullptr;
}

CCamera* CCameraManager::GetCamera(int32_t id) {
    // Cameras in use by views are tried first; the slots must hold no deleted camera, because
    // their ids are read here.
    for (CCamera* c : viewCameras)
        if (c && c->id == id) return c;
    return Search(id);
}

CCamera* CCameraManager::SetActiveCamera(int32_t id) {
    // An unknown id leaves no camera active.
    active = GetCamera(id);
    return active;
}

void CCameraManager::UpdateViewCameras() {
    // Clears the slots without reading through the old pointers, and then refills them with
    // Search, because GetCamera would consult the slots themselves.
    for (CCamera*& c : viewCameras) c = nullptr;
    // Slot 0 is the default camera and is filled even without a room; room views 0 to 7 take slots
    // 1 to 8.
    viewCameras[0] = Search(g_DefaultCameraId);
    CRoom* room = g_GR_CurrentRoom();
    if (!room) return;
    for (int v = 0; v < 8; ++v)
        if (room->views[v]) viewCameras[v + 1] = Search(room->views[v]->cameraId);
}

void CCameraManager::RoomStart() {
    if (!placeholder) placeholder = new CInstance(0, 0, 0, -1, false);
    UpdateViewCameras();
}

void CCameraManager::RoomEnd() {
    delete placeholder;
    placeholder = nullptr;
}

void CCameraManager::Clear() {
    for (CCamera* c : cameras) delete c;
    cameras.clear();
    // Numbering starts again at 0, which is possible only because the list has just been emptied.
    g_IdCounters.nextCamera = 0;
    active = nullptr;
    placeholder = nullptr;
    lastIndex = 0;
    for (CCamera*& c : viewCameras) c = nullptr;
}

void CCameraManager::Free() { Clear(); }

void CCameraManager::Serialise(IBuffer* b) const {
    Buffer_WriteInt32Item(b, int32_t(cameras.size()));
    for (const CCamera* c : cameras) {
        // An empty place in the list is written as a lone 0, so the reader knows that no camera
        // data follows.
        Buffer_WriteInt32Item(b, c ? 1 : 0);
        if (c) c->Serialise(b);
    }
}

void CCameraManager::Deserialise(IBuffer* b) {
    while (!cameras.empty()) {
        CCamera* first = cameras.front();
        // Going through DestroyCamera also clears the active pointer and the view slots.
        if (first) DestroyCamera(first->id);
        else cameras.erase(cameras.begin());
    }
    int32_t n = Buffer_ReadInt32Item(b);
    // Each camera takes 114 items of at least 4 bytes: never read more than the buffer holds.
    for (int32_t i = 0; i < n && b->BytesLeft() >= 4; ++i) {
        // Empty places are dropped and not recreated, so the list can come back shorter than the
        // saved count.
        if (Buffer_ReadInt32Item(b) == 0) continue;
        auto* c = new CCamera;
        c->Deserialise(b);
        // Search treats -1 as no camera, so a camera saved with that id could not be found without
        // a new one.
        if (c->id == -1) c->id = g_IdCounters.nextCamera++;
        cameras.push_back(c);
    }
}

CCamera* Camera_CreateDefault() {
    CCamera* c = g_CameraManager.CreateCamera();
    // View slot 0 takes up the new default at the next UpdateViewCameras.
    g_DefaultCameraId = c->id;
    return c;
}

int32_t Camera_FromRoomView(const RoomView& v) {
    CCamera* c = g_CameraManager.CreateCameraFromView(v.viewX, v.viewY, v.viewW, v.viewH, float(v.hspeed),
                                                      float(v.vspeed), float(v.hborder), float(v.vborder),
                                                      v.followObject);
    return c->GetID();
}

int32_t Camera_CloneId(int32_t id) {
    CCamera* c = g_CameraManager.CloneCamera(id);
    // An unknown id yields -1, which the lookups treat as no camera.
    return c ? c->GetID() : -1;
}

namespace {
// The clip-space point (nx, ny) unprojected at the near and far planes through the inverse view-projection
// `m`; where that line meets the room's plane z = 0 is the room point under it.
void ClipToRoomPlane(const float m[16], float nx, float ny, float* x, float* y) {
    // Formed in double; the matrix's own rounding stays.
    double p[2][3];
    // z = 0 is the near plane and z = 1 the far plane in clip space.
    for (int z = 0; z < 2; ++z) {
        double o[4];
        for (int j = 0; j < 4; ++j)
            o[j] = double(nx) * m[j] + double(ny) * m[4 + j] + double(z) * m[8 + j] + double(m[12 + j]);
        // A zero w would divide by zero, so the point is then taken undivided.
        double w = o[3] != 0 ? o[3] : 1.0;
        for (int j = 0; j < 3; ++j) p[z][j] = o[j] / w;
    }
    double dz = p[1][2] - p[0][2];
    // Solves near z + t * dz = 0: with z running from -15999 to 16000, t is about 0.5. A line
    // parallel to the plane keeps its near point.
    double t = dz != 0 ? -p[0][2] / dz : 0.0;
    *x = float(p[0][0] + t * (p[1][0] - p[0][0]));
    *y = float(p[0][1] + t * (p[1][1] - p[0][1]));
}
}  // namespace

bool Camera_Corners(int32_t id, float xy[8]) {
    CCamera* c = g_CameraManager.GetCamera(id);
    if (!c) return false;
    // This is the full Update, so a dirty camera may run its script or move towards its target
    // before it is measured.
    if (c->IsDirty()) c->Update();
    float m[16];
    c->GetInvViewProjMat(m);
    // The corners go round the view in order and are written as x, y pairs. The matrices are
    // unflipped, so in an unrotated view clip y = 1 is the larger room y: a 640 by 360 view at (0,
    // 0) starts with y = 360.
    const float cx[4] = {-1, 1, 1, -1}, cy[4] = {1, 1, -1, -1};
    for (int k = 0; k < 4; ++k) ClipToRoomPlane(m, cx[k], cy[k], &xy[2 * k], &xy[2 * k + 1]);
    return true;
}

bool Camera_Unproject(int32_t id, float nx, float ny, float& x, float& y) {
    CCamera* c = g_CameraManager.GetCamera(id);
    // x and y are left untouched for an unknown camera. Unlike Camera_Corners, a dirty camera is
    // used with its present matrices.
    if (!c) return false;
    // The room point (X, Y, 0) that the camera's view and projection take to (nx, ny): two linear equations,
    // solved in double from the matrices the frame draws with (their float inverse is off by a good part of a
    // pixel through a perspective projection).
    double m[16];
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) {
            m[r * 4 + k] = 0;
            for (int j = 0; j < 4; ++j) m[r * 4 + k] += double(c->view[r * 4 + j]) * double(c->projection[j * 4 + k]);
        }
    // Setting clip x = nx * w and clip y = ny * w at Z = 0 gives a * X + b * Y = e and d * X + f *
    // Y = g. For a 640 wide unrotated view centred on 320, m[0] is 1/320 and m[12] is -1, so nx =
    // 0 gives X / 320 = 1 and X = 320.
    double a = m[0] - nx * m[3], b = m[4] - nx * m[7], e = nx * m[15] - m[12];
    double d = m[1] - ny * m[3], f = m[5] - ny * m[7], g = ny * m[15] - m[13];
    double det = a * f - b * d;
    if (det == 0 || !std::isfinite(det)) {  // the room's plane seen edge-on: the line through both planes
        float inverse[16];
        c->GetInvViewProjMat(inverse);
        ClipToRoomPlane(inverse, nx, ny, &x, &y);
        return true;
    }
    // Cramer's rule on the two equations; det is finite and not zero here.
    x = float((e * f - b * g) / det);
    y = float((a * g - e * d) / det);
    return true;
}

bool Camera_ActiveNot2D() {
    // Without version2 cameras play no part, so sprites are culled as usual; the same holds when
    // no camera is active.
    if (!g_Header.version2) return false;
    const CCamera* c = g_CameraManager.GetActiveCamera();
    return c && !c->Is2D();
}
