// Camera and view built-ins: creating, changing and applying cameras, and the view port variables.
#include <cmath>
#include <string>

#include "runner/core/Code/Code_Error.h"
#include "runner/graphics/Function/Graphics_Builtins.h"
#include "runner/graphics/Graphics_Support.h"
#include "runner/graphics/Graphics_Surface.h"
#include "runner/graphics_api/Transforms.h"
#include "runner/assets/Room_Data.h"

using namespace grb;

namespace {

// The argument count check of a camera built-in; the result starts as -1.
bool Count(RValue& result, int32_t argc, int32_t want, const char* name) {
    // Writing -1 before the check means that a caller which returns early, for a bad count or an
    // unknown camera, leaves -1 as the result. The setters never write the result again, so they
    // yield -1 on success too.
    SetReal(result, -1);
    if (argc == want) return true;
    GR_ReportError((std::string(name) + "() - wrong number of arguments").c_str());
    return false;
}

// Argument 0 is the camera id. The callers test the pointer for null, which turns a call with an
// unknown id into a call without effect instead of an error.
CCamera* Cam(RValue* args, int32_t argc) { return g_CameraManager.GetCamera(I(args, argc, 0)); }

// The result is -1 until the count check has passed, and only then is a camera made, so a refused
// call leaves no stray camera behind.
GR_BUILTIN(F_CameraCreate) {
    GR_UNUSED;
    SetReal(result, -1);
    if (argc != 0) return GR_ReportError("camera_create() - doesn't take any arguments");
    SetReal(result, g_CameraManager.CreateCamera()->GetID());
}

// Takes four required arguments and up to six optional ones, so it tests for a minimum itself
// instead of calling Count, which wants an exact number.
GR_BUILTIN(F_CameraCreateView) {
    GR_UNUSED;
    SetReal(result, -1);
    if (argc < 4) return GR_ReportError("camera_create_view() - must have at least 4 arguments");
    CCamera* c = g_CameraManager.CreateCamera();
    c->viewX = F(args, argc, 0);
    c->viewY = F(args, argc, 1);
    c->viewW = F(args, argc, 2);
    c->viewH = F(args, argc, 3);
    // Each optional argument is tested by its own position, so a script can stop after any of
    // them. With six arguments the angle and the target are read, the speeds stay at -1 and the
    // borders at 0.
    c->angle = argc > 4 ? F(args, argc, 4) : 0.0f;
    c->target = argc > 5 ? I(args, argc, 5) : -1;
    c->speedX = argc > 6 ? F(args, argc, 6) : -1.0f;
    c->speedY = argc > 7 ? F(args, argc, 7) : -1.0f;
    c->borderX = argc > 8 ? F(args, argc, 8) : 0.0f;
    c->borderY = argc > 9 ? F(args, argc, 9) : 0.0f;
    // Build2DView is given the centre of the view, not its corner: a view at x 100 with width 640
    // passes 420. It must come after the fields above are filled, since the centre is worked out
    // from them.
    c->Build2DView(c->viewX + c->viewW / 2, c->viewY + c->viewH / 2);
    SetReal(result, c->GetID());
}

// The default camera id is not touched here. F_CameraGetDefault copes with that by looking the id
// up again on each call.
GR_BUILTIN(F_CameraDestroy) {
    GR_UNUSED;
    if (Count(result, argc, 1, "camera_destroy")) g_CameraManager.DestroyCamera(I(args, argc, 0));
}

GR_BUILTIN(F_CameraApply) {
    GR_UNUSED;
    if (!Count(result, argc, 1, "camera_apply")) return;
    // An unknown id applies nothing, and the camera in use before the call is left alone.
    if (CCamera* c = Cam(args, argc)) c->Apply();
}

GR_BUILTIN(F_CameraGetActive) {
    GR_UNUSED;
    // With no active camera the result is -1, the same value the other built-ins give for a
    // missing camera.
    CCamera* c = g_CameraManager.GetActiveCamera();
    SetReal(result, c ? c->GetID() : -1);
}

GR_BUILTIN(F_CameraGetDefault) {
    GR_UNUSED;
    // The default is kept as an id, not as a pointer, so it is looked up again here and gives -1
    // when the manager no longer knows it.
    CCamera* c = g_CameraManager.GetCamera(g_DefaultCameraId);
    SetReal(result, c ? c->GetID() : -1);
}

GR_BUILTIN(F_CameraSetDefault) {
    GR_UNUSED;
    int32_t id = I(args, argc, 0);
    // The id is stored only if a camera with it exists, so a bad id keeps the previous default in
    // force.
    if (g_CameraManager.GetCamera(id)) g_DefaultCameraId = id;
}

// Shared body of the two matrix setters; viewMat picks both the name used in messages and the
// matrix that is replaced. All checks and conversions come before the camera is changed, so a
// refused array leaves its matrices as they were.
void SetMatrix(RValue& result, RValue* args, int32_t argc, bool viewMat) {
    const char* name = viewMat ? "camera_set_view_mat" : "camera_set_proj_mat";
    if (!Count(result, argc, 2, name)) return;
    CCamera* c = Cam(args, argc);
    if (!c) return;
    // The order of these tests matters: arr is looked at only once the kind says array, and
    // rowCount only once arr is known not to be null. Row 0 can be read below because at least one
    // row is required here.
    if (args[1].Kind() != VALUE_ARRAY || !args[1].arr || args[1].arr->rowCount < 1)
        return ShowRuntimeError("%s() - array invalid (has it been created properly?)", name);
    // The sixteen values must lie in the first row; further rows are ignored.
    const RefArrayRow& row = args[1].arr->rows[0];
    // The length must be exactly 16, because the loop below reads items 0 to 15 without another
    // check.
    if (row.length != 16) return ShowRuntimeError("%s() - must be 16 entries in array", name);
    float m[16];
    // Each item is passed as if it were an argument list of length one, so the elements go through
    // the same conversion to a number as ordinary arguments.
    for (int i = 0; i < 16; ++i) m[i] = float(Arg_GetReal(&row.items[i], 1, 0));
    if (viewMat) c->SetViewMat(m);
    else c->SetProjMat(m);
}

GR_BUILTIN(F_CameraSetViewMat) { GR_UNUSED; SetMatrix(result, args, argc, true); }
GR_BUILTIN(F_CameraSetProjMat) { GR_UNUSED; SetMatrix(result, args, argc, false); }

// Counterpart of SetMatrix. When the count is wrong or the camera is unknown the result stays at
// the -1 from Count, so a script has to expect either a number or an array.
void GetMatrix(RValue& result, RValue* args, int32_t argc, bool viewMat) {
    if (!Count(result, argc, 1, viewMat ? "camera_get_view_mat" : "camera_get_proj_mat")) return;
    CCamera* c = Cam(args, argc);
    if (!c) return;
    double v[16];
    // The values are gathered as doubles because CreateArrayOfReals is handed a block of doubles;
    // element i of the matrix becomes element i of the array.
    for (int i = 0; i < 16; ++i) v[i] = viewMat ? c->view[i] : c->projection[i];
    CreateArrayOfReals(result, 16, v);
}

GR_BUILTIN(F_CameraGetViewMat) { GR_UNUSED; GetMatrix(result, args, argc, true); }
GR_BUILTIN(F_CameraGetProjMat) { GR_UNUSED; GetMatrix(result, args, argc, false); }

// Defines a setter for a pair of fields. The parameters a and b are field names pasted after c->,
// and markDirty is a literal that decides whether the camera is also flagged dirty. Both values
// are stored before the flag is raised.
#define CAMERA_SET2(fname, name, a, b, markDirty)                 \
    GR_BUILTIN(fname) {                                           \
        GR_UNUSED;                                                \
        if (!Count(result, argc, 3, name)) return;                \
        if (CCamera* c = Cam(args, argc)) {                       \
            c->a = F(args, argc, 1);                              \
            c->b = F(args, argc, 2);                              \
            if (markDirty) c->dirty = 1;                          \
        }                                                         \
    }

// Position and size raise the dirty flag, while speed and border pass false and leave it as it
// was. A new pair of fields needs the same choice made here.
CAMERA_SET2(F_CameraSetViewPos, "camera_set_view_pos", viewX, viewY, true)
CAMERA_SET2(F_CameraSetViewSize, "camera_set_view_size", viewW, viewH, true)
CAMERA_SET2(F_CameraSetViewSpeed, "camera_set_view_speed", speedX, speedY, false)
CAMERA_SET2(F_CameraSetViewBorder, "camera_set_view_border", borderX, borderY, false)

GR_BUILTIN(F_CameraSetViewAngle) {
    // Written out by hand because it stores one float and also raises the dirty flag, which
    // neither setter macro does.
    GR_UNUSED;
    if (!Count(result, argc, 2, "camera_set_view_angle")) return;
    if (CCamera* c = Cam(args, argc)) {
        c->angle = F(args, argc, 1);
        // The angle belongs with position and size: a change has to be marked on the camera, not
        // just stored.
        c->dirty = 1;
    }
}

// Defines a setter for one integer field. Unlike the position, size and angle setters it never
// raises the dirty flag.
#define CAMERA_SET_INT(fname, name, field)                        \
    GR_BUILTIN(fname) {                                           \
        GR_UNUSED;                                                \
        if (!Count(result, argc, 2, name)) return;                \
        if (CCamera* c = Cam(args, argc)) c->field = I(args, argc, 1); \
    }

// The number is stored as it comes, with no check that it refers to anything; the matching getters
// hand the same field back as a real.
CAMERA_SET_INT(F_CameraSetViewTarget, "camera_set_view_target", target)
CAMERA_SET_INT(F_CameraSetUpdateScript, "camera_set_update_script", updateScript)
CAMERA_SET_INT(F_CameraSetBeginScript, "camera_set_begin_script", beginScript)
CAMERA_SET_INT(F_CameraSetEndScript, "camera_set_end_script", endScript)

#define CAMERA_GET(fname, name, field)                            \
    GR_BUILTIN(fname) {                                           \
        GR_UNUSED;                                                \
        if (!Count(result, argc, 1, name)) return;                \
        if (CCamera* c = Cam(args, argc)) SetReal(result, double(c->field)); \
    }

CAMERA_GET(F_CameraGetViewX, "camera_get_view_x", viewX)
CAMERA_GET(F_CameraGetViewY, "camera_get_view_y", viewY)
CAMERA_GET(F_CameraGetViewWidth, "camera_get_view_width", viewW)
CAMERA_GET(F_CameraGetViewHeight, "camera_get_view_height", viewH)
CAMERA_GET(F_CameraGetViewSpeedX, "camera_get_view_speed_x", speedX)
CAMERA_GET(F_CameraGetViewSpeedY, "camera_get_view_speed_y", speedY)
CAMERA_GET(F_CameraGetViewBorderX, "camera_get_view_border_x", borderX)
CAMERA_GET(F_CameraGetViewBorderY, "camera_get_view_border_y", borderY)
CAMERA_GET(F_CameraGetViewAngle, "camera_get_view_angle", angle)
CAMERA_GET(F_CameraGetViewTarget, "camera_get_view_target", target)
CAMERA_GET(F_CameraGetUpdateScript, "camera_get_update_script", updateScript)
CAMERA_GET(F_CameraGetBeginScript, "camera_get_begin_script", beginScript)
CAMERA_GET(F_CameraGetEndScript, "camera_get_end_script", endScript)

// The view record of a view number (out of range reads view 0); null without a room.
RoomView* View(RValue* args, int32_t argc) {
    // The room is fetched anew on each call, so no view record is held across a room change. Null
    // is a normal answer here, and the view built-ins below test for it.
    CRoom* room = g_GR_CurrentRoom();
    if (!room) return nullptr;
    int32_t v = I(args, argc, 0);
    // A bad number falls back to view 0 instead of the nearest valid one: both -1 and 9 become 0.
    // The setters share this lookup, so setting a port of view 9 changes view 0.
    if (v < 0 || v > 7) v = 0;
    return room->views[v];
}

// The expr parameter refers to the local v that the macro declares, so it has to be written in
// terms of that name. It is evaluated only when v is not null; without a room the result is 0, not
// the -1 of the camera getters.
#define VIEW_GET(fname, expr)                                     \
    GR_BUILTIN(fname) {                                           \
        GR_UNUSED;                                                \
        RoomView* v = View(args, argc);                           \
        SetReal(result, v ? double(expr) : 0.0);                  \
    }

VIEW_GET(F_ViewGetVisible, v->visible ? 1 : 0)
VIEW_GET(F_ViewGetXPort, v->portX)
VIEW_GET(F_ViewGetYPort, v->portY)
VIEW_GET(F_ViewGetWPort, v->portW)
VIEW_GET(F_ViewGetHPort, v->portH)
VIEW_GET(F_ViewGetSurfaceId, v->surfaceId)
VIEW_GET(F_ViewGetCamera, v->cameraId)

int32_t Rounded(RValue* args, int32_t argc) { return int32_t(std::nearbyint(Arg_GetReal(args, argc, 1))); }

GR_BUILTIN(F_ViewSetVisible) {
    GR_UNUSED;
    // The value is rounded before the comparison, so 0.6 becomes 1 and shows the view, while 0.4
    // and negative numbers hide it. In the default rounding mode 0.5 goes to the even neighbour 0
    // and hides it as well.
    if (RoomView* v = View(args, argc)) v->visible = std::nearbyint(Arg_GetReal(args, argc, 1)) > 0.5;
}

// Port values go through Rounded, which in the default rounding mode takes 2.5 to 2 and 3.5 to 4.
// The cull area is invalidated after the new value is stored, and not at all when there is no
// room.
#define VIEW_SET_PORT(fname, field)                               \
    GR_BUILTIN(fname) {                                           \
        GR_UNUSED;                                                \
        if (RoomView* v = View(args, argc)) {                     \
            v->field = Rounded(args, argc);                       \
            GR_InvalidateCullArea();                              \
        }                                                         \
    }

VIEW_SET_PORT(F_ViewSetXPort, portX)
VIEW_SET_PORT(F_ViewSetYPort, portY)
VIEW_SET_PORT(F_ViewSetWPort, portW)
VIEW_SET_PORT(F_ViewSetHPort, portH)

GR_BUILTIN(F_ViewSetSurfaceId) {
    GR_UNUSED;
    // Unlike the port setters this leaves the cull area alone.
    if (RoomView* v = View(args, argc)) v->surfaceId = Rounded(args, argc);
}
GR_BUILTIN(F_ViewSetCamera) {
    GR_UNUSED;
    // The id is not checked against the camera manager, so a view can carry the id of a camera
    // that does not exist.
    if (RoomView* v = View(args, argc)) v->cameraId = Rounded(args, argc);
}

// One registration record: the script name, the routine behind it and the argument count handed to
// Function_Add.
struct Entry {
    const char* name;
    TRoutine fn;
    int32_t argc;
};

// A built-in defined above becomes known to scripts only through a row here. Where a routine
// checks its count with Count, the number in the row has to agree with it; camera_create_view
// lists 4, its minimum.
const Entry kTable[] = {
    {"camera_create", F_CameraCreate, 0}, {"camera_create_view", F_CameraCreateView, 4},
    {"camera_destroy", F_CameraDestroy, 1}, {"camera_apply", F_CameraApply, 1},
    {"camera_get_active", F_CameraGetActive, 0}, {"camera_get_default", F_CameraGetDefault, 0},
    {"camera_set_default", F_CameraSetDefault, 1}, {"camera_set_view_mat", F_CameraSetViewMat, 2},
    {"camera_set_proj_mat", F_CameraSetProjMat, 2}, {"camera_get_view_mat", F_CameraGetViewMat, 1},
    {"camera_get_proj_mat", F_CameraGetProjMat, 1}, {"camera_set_view_pos", F_CameraSetViewPos, 3},
    {"camera_set_view_size", F_CameraSetViewSize, 3}, {"camera_set_view_speed", F_CameraSetViewSpeed, 3},
    {"camera_set_view_border", F_CameraSetViewBorder, 3}, {"camera_set_view_angle", F_CameraSetViewAngle, 2},
    {"camera_set_view_target", F_CameraSetViewTarget, 2}, {"camera_set_update_script", F_CameraSetUpdateScript, 2},
    {"camera_set_begin_script", F_CameraSetBeginScript, 2}, {"camera_set_end_script", F_CameraSetEndScript, 2},
    {"camera_get_view_x", F_CameraGetViewX, 1}, {"camera_get_view_y", F_CameraGetViewY, 1},
    {"camera_get_view_width", F_CameraGetViewWidth, 1}, {"camera_get_view_height", F_CameraGetViewHeight, 1},
    {"camera_get_view_speed_x", F_CameraGetViewSpeedX, 1}, {"camera_get_view_speed_y", F_CameraGetViewSpeedY, 1},
    {"camera_get_view_border_x", F_CameraGetViewBorderX, 1}, {"camera_get_view_border_y", F_CameraGetViewBorderY, 1},
    {"camera_get_view_angle", F_CameraGetViewAngle, 1}, {"camera_get_view_target", F_CameraGetViewTarget, 1},
    {"camera_get_update_script", F_CameraGetUpdateScript, 1}, {"camera_get_begin_script", F_CameraGetBeginScript, 1},
    {"camera_get_end_script", F_CameraGetEndScript, 1}, {"view_get_visible", F_ViewGetVisible, 1},
    {"view_get_xport", F_ViewGetXPort, 1}, {"view_get_yport", F_ViewGetYPort, 1},
    {"view_get_wport", F_ViewGetWPort, 1}, {"view_get_hport", F_ViewGetHPort, 1},
    {"view_get_surface_id", F_ViewGetSurfaceId, 1}, {"view_get_camera", F_ViewGetCamera, 1},
    {"view_set_visible", F_ViewSetVisible, 2}, {"view_set_xport", F_ViewSetXPort, 2},
    {"view_set_yport", F_ViewSetYPort, 2}, {"view_set_wport", F_ViewSetWPort, 2},
    {"view_set_hport", F_ViewSetHPort, 2}, {"view_set_surface_id", F_ViewSetSurfaceId, 2},
    {"view_set_camera", F_ViewSetCamera, 2},
};

} // namespace

// Registers the whole table in order; the final 1 is the same for each entry.
void Function_Camera_Init() {
    for (const Entry& e : kTable) Function_Add(e.name, e.fn, e.argc, 1);
}
