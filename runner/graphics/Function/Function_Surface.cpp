// Surface built-ins: creation, targets, the draw_surface family, pixel reads, saving and copying.
#include <algorithm>
#include <cstdio>

#include "runner/core/Code/Code_Error.h"
#include "runner/assets/Runner_Form.h"
#include "runner/graphics/Function/Graphics_Builtins.h"
#include "runner/graphics/Graphics_Colour.h"
#include "runner/graphics/Graphics_Draw.h"
#include "runner/graphics/Graphics_Surface.h"
#include "runner/graphics/Graphics_Texture.h"
#include "runner/graphics_api/ColourConvert.h"
#include "runner/graphics_api/RenderStateManager.h"
#include "runner/assets/Room_Data.h"

using namespace grb;

// Wanted size of the application surface, applied by the frame drawing.
int32_t g_ApplicationSurfaceWantedW = -1;
// Both sizes start at -1, a value F_SurfaceResize can't store because it accepts only 1 to 8192.
int32_t g_ApplicationSurfaceWantedH = -1;
// F_SurfaceResize raises this after storing both sizes, so whoever sees the flag set by it also
// finds a complete width and height.
bool g_ApplicationSurfaceResizePending = false;

namespace {

// All three colour channels at 255. The draw variants without a colour argument pass this as their
// blend colour.
constexpr int32_t kWhite = 0xFFFFFF;

// A debugger tag of a surface event, only under the version-2 runtime.
void Tag(const char* format, int a, int b = 0, int c = 0) {
    // The debugTag hook is optional, so it has to be tested before the call at the end.
    if (!g_GRServices.debugTag || !g_Header.version2) return;
    // snprintf cuts the text to 95 characters plus the terminator. All three numbers are passed
    // whatever the format uses, because surplus arguments are ignored.
    char text[96];
    std::snprintf(text, sizeof text, format, a, b, c);
    g_GRServices.debugTag(kDebugTagGraphics, text);
}

// This only reports. The caller still has to leave its own work undone.
void NoSurface() { GR_ReportError("Trying to use non-existing surface."); }

// Guard for the built-ins that need a live surface: a missing id is reported here once, and the
// caller just skips its work on false.
bool Exists(int32_t id) {
    if (GR_Surface_Exists(id)) return true;
    NoSurface();
    return false;
}

// Width of the area that the tiled draws cover. Without a current room it is 0 instead of a null
// dereference.
float RoomW() {
    CRoom* r = g_GR_CurrentRoom();
    return r ? float(r->width) : 0.0f;
}
float RoomH() {
    CRoom* r = g_GR_CurrentRoom();
    return r ? float(r->height) : 0.0f;
}

// Shared by surface_create and surface_create_special. The kind reaches the graphics layer only
// when special is true, so the plain form's 0 is just a filler.
void Create(RValue& result, int w, int h, int kind, bool special) {
    if (w == 0 || h == 0) ShowRuntimeError("%s", "Can't create a surface with either a width or height of 0");
    // One zero side is enough: 0 by 64 is refused just like 0 by 0.
    int32_t id = special ? GR_Surface_CreateFormat(w, h, -1, kind) : GR_Surface_Create(w, h, -1);
    SetReal(result, id);
    Tag("Create %ix%i surface (id %i)", w, h, id);
}

GR_BUILTIN(F_SurfaceCreate) { GR_UNUSED; Create(result, I(args, argc, 0), I(args, argc, 1), 0, false); }
// Argument 2 is the kind, handed on unchecked to GR_Surface_CreateFormat.
GR_BUILTIN(F_SurfaceCreateSpecial) {
    GR_UNUSED;
    Create(result, I(args, argc, 0), I(args, argc, 1), I(args, argc, 2), true);
}
// Creates nothing: the script gets the message and -1 in place of a surface id.
GR_BUILTIN(F_SurfaceCreateExt) {
    GR_UNUSED;
    GR_ReportError("surface_create_ext() not supported");
    SetReal(result, -1);
}

// Has two paths: an ordinary surface is resized at once, while the application surface only has
// its wanted size recorded. The result is 1 on success and is not set here on the error paths.
GR_BUILTIN(F_SurfaceResize) {
    GR_UNUSED;
    int32_t id = I(args, argc, 0), w = I(args, argc, 1), h = I(args, argc, 2);
    // Both limits are inclusive, so 8192 passes and 8193 is refused. The test comes first and
    // therefore also protects the wanted size of the application surface.
    if (w < 1 || w > 8192 || h < 1 || h > 8192) return GR_ReportError("Invalid surface dimensions");
    // Answers 1 although nothing has been resized yet. A second request made before the first is
    // applied simply overwrites the wanted size.
    if (id == g_ApplicationSurfaceId) {
        g_ApplicationSurfaceWantedW = w;
        g_ApplicationSurfaceWantedH = h;
        g_ApplicationSurfaceResizePending = true;
        return SetReal(result, 1);
    }
    // Tested only after the application surface branch, so a request for that surface is recorded
    // without asking whether it exists at this moment.
    if (!GR_Surface_Exists(id)) return GR_ReportError("Surface does not exist");
    if (!GR_Surface_Resize(id, w, h)) return;
    SetReal(result, 1);
    Tag("Resize surface to %ix%i (id %i)", w, h, id);
}

// There is no existence report here, and the tag is sent whatever the id was.
GR_BUILTIN(F_SurfaceFree) {
    GR_UNUSED;
    int32_t id = I(args, argc, 0);
    GR_Surface_Free(id, false);
    Tag("Free surface (id %i)", id);
}
GR_BUILTIN(F_SurfaceExists) { GR_UNUSED; SetReal(result, GR_Surface_Exists(I(args, argc, 0)) ? 1 : 0); }
GR_BUILTIN(F_SurfaceGetWidth) { GR_UNUSED; SetReal(result, GR_Surface_GetWidth(I(args, argc, 0))); }
GR_BUILTIN(F_SurfaceGetHeight) { GR_UNUSED; SetReal(result, GR_Surface_GetHeight(I(args, argc, 0))); }
// A texture handle is stored as a pointer value, not as a real. The texture built-ins read it back
// with Arg_GetPtr.
GR_BUILTIN(F_SurfaceGetTexture) { GR_UNUSED; SetPtr(result, GR_Surface_GetTexture(I(args, argc, 0))); }
// The short form binds to target slot 0. The extended form takes the slot from the script.
GR_BUILTIN(F_SurfaceSetTarget) { GR_UNUSED; SetReal(result, GR_Surface_SetTarget(0, I(args, argc, 0)) ? 1 : 0); }
// The slot comes first and the surface id second, so the id is not at the same position as in
// surface_set_target.
GR_BUILTIN(F_SurfaceSetTargetExt) {
    GR_UNUSED;
    SetReal(result, GR_Surface_SetTarget(I(args, argc, 0), I(args, argc, 1)) ? 1 : 0);
}
GR_BUILTIN(F_SurfaceResetTarget) { GR_UNUSED; SetReal(result, GR_Surface_ResetTarget() ? 1 : 0); }
// The script speaks of disabling while the global holds whether depth is enabled, hence the
// negation. Passing true stores false, and surface_get_depth_disable then turns that back into 1.
GR_BUILTIN(F_SurfaceDepthDisable) { GR_UNUSED; g_SurfaceDepthBuffer = !B(args, argc, 0); }
GR_BUILTIN(F_SurfaceGetDepthDisable) { GR_UNUSED; SetReal(result, g_SurfaceDepthBuffer ? 0 : 1); }

GR_BUILTIN(F_DrawSurface) {
    GR_UNUSED;
    int32_t id = I(args, argc, 0);
    if (Exists(id)) GR_Surface_Draw(id, F(args, argc, 1), F(args, argc, 2));
}
GR_BUILTIN(F_DrawSurfaceExt) {
    GR_UNUSED;
    int32_t id = I(args, argc, 0);
    if (Exists(id))
        GR_Surface_DrawExt(id, F(args, argc, 1), F(args, argc, 2), F(args, argc, 3), F(args, argc, 4),
                           F(args, argc, 5), I(args, argc, 6), F(args, argc, 7));
}
// Takes no colour or alpha, so white and the current draw alpha fill those places.
GR_BUILTIN(F_DrawSurfaceStretched) {
    GR_UNUSED;
    int32_t id = I(args, argc, 0);
    if (Exists(id))
        GR_Surface_DrawStretched(id, F(args, argc, 1), F(args, argc, 2), F(args, argc, 3), F(args, argc, 4), kWhite,
                                 GR_Draw_GetAlpha());
}
// Colour and alpha come from arguments 5 and 6, so the current draw alpha is not passed on here.
GR_BUILTIN(F_DrawSurfaceStretchedExt) {
    GR_UNUSED;
    int32_t id = I(args, argc, 0);
    if (Exists(id))
        GR_Surface_DrawStretched(id, F(args, argc, 1), F(args, argc, 2), F(args, argc, 3), F(args, argc, 4),
                                 I(args, argc, 5), F(args, argc, 6));
}
// Scale 1 by 1, white and the current draw alpha stand in for arguments 7 to 10 of the extended
// form.
GR_BUILTIN(F_DrawSurfacePart) {
    GR_UNUSED;
    GR_Surface_DrawPart(I(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3), F(args, argc, 4),
                        F(args, argc, 5), F(args, argc, 6), 1, 1, kWhite, GR_Draw_GetAlpha());
}
GR_BUILTIN(F_DrawSurfacePartExt) {
    GR_UNUSED;
    GR_Surface_DrawPart(I(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3), F(args, argc, 4),
                        F(args, argc, 5), F(args, argc, 6), F(args, argc, 7), F(args, argc, 8), I(args, argc, 9),
                        F(args, argc, 10));
}
// Argument types matter here: 1 to 9 are read as floats, 10 to 13 as integers for the four corner
// colours, and 14 as the float alpha.
GR_BUILTIN(F_DrawSurfaceGeneral) {
    GR_UNUSED;
    int32_t id = I(args, argc, 0);
    if (!Exists(id)) return;
    GR_Surface_DrawGeneral(id, F(args, argc, 1), F(args, argc, 2), F(args, argc, 3), F(args, argc, 4),
                           F(args, argc, 5), F(args, argc, 6), F(args, argc, 7), F(args, argc, 8), F(args, argc, 9),
                           I(args, argc, 10), I(args, argc, 11), I(args, argc, 12), I(args, argc, 13),
                           F(args, argc, 14));
}
// Repeats in both directions over an area that starts at 0, 0 and has the size of the current
// room, at scale 1.
GR_BUILTIN(F_DrawSurfaceTiled) {
    GR_UNUSED;
    int32_t id = I(args, argc, 0);
    if (Exists(id))
        GR_Surface_DrawTiled(id, F(args, argc, 1), F(args, argc, 2), 1, 1, true, true, 0, 0, RoomW(), RoomH(), kWhite,
                             GR_Draw_GetAlpha());
}
GR_BUILTIN(F_DrawSurfaceTiledExt) {
    GR_UNUSED;
    int32_t id = I(args, argc, 0);
    if (Exists(id))
        GR_Surface_DrawTiled(id, F(args, argc, 1), F(args, argc, 2), F(args, argc, 3), F(args, argc, 4), true, true,
                             0, 0, RoomW(), RoomH(), I(args, argc, 5), F(args, argc, 6));
}

// Writes a rectangle of a surface to a PNG file. The callers have already checked the surface. A
// missing device texture, an empty rectangle or a failed read ends it quietly with no file
// written.
void Save(int32_t id, const char* name, int x, int y, int w, int h) {
    DeviceTexture* dt = GR_Texture_GetDeviceTexture(GR_Surface_GetTexture(id));
    if (!dt || w < 1 || h < 1) return;
    // The returned block belongs to this function and must go back through GR_FreePixelBlock, so
    // any new exit after the null test has to free it too.
    uint32_t* px = GR_Texture_ReadPixels(dt, x, y, w, h);
    if (!px) return;
    // The swap works in place on the block and must come before the write, otherwise red and blue
    // would be exchanged in the file.
    Pixels_SwapRedBlue(px, w, h);
    write_png_file(name, reinterpret_cast<const uint8_t*>(px), w, h);
    GR_FreePixelBlock(px);
}

GR_BUILTIN(F_SurfaceSave) {
    GR_UNUSED;
    int32_t id = I(args, argc, 0);
    const char* name = Arg_GetString(args, argc, 1);
    if (!Exists(id)) return;
    Save(id, name, 0, 0, GR_Surface_GetWidth(id), GR_Surface_GetHeight(id));
}

// The rectangle is taken from arguments 2 to 5 as given. Save turns away a width or height below
// 1.
GR_BUILTIN(F_SurfaceSavePart) {
    GR_UNUSED;
    int32_t id = I(args, argc, 0);
    const char* name = Arg_GetString(args, argc, 1);
    if (!Exists(id)) return;
    Save(id, name, I(args, argc, 2), I(args, argc, 3), I(args, argc, 4), I(args, argc, 5));
}

// The pixel as 0xAABBGGRR; false when the surface is missing.
bool SurfacePixel(int32_t id, int x, int y, uint32_t* out) {
    // This is the only path that returns false, and the callers then leave their result alone. The
    // other failures below return true with a pixel of 0.
    if (!Exists(id)) return false;
    *out = 0;
    DeviceTexture* dt = GR_Texture_GetDeviceTexture(GR_Surface_GetTexture(id));
    // A negative coordinate counts as a readable pixel of value 0, without any report.
    if (!dt || x < 0 || y < 0) return true;
    uint32_t* px = GR_Texture_ReadPixels(dt, x, y, 1, 1);
    if (!px) return true;
    // The value has to be copied out before the block is freed on the next line.
    uint32_t p = px[0];
    GR_FreePixelBlock(px);
    *out = Colour_SwapRedBlue(p);
    return true;
}

// The mask drops the alpha byte: 0x80112233 becomes 0x112233.
GR_BUILTIN(F_SurfaceGetPixel) {
    GR_UNUSED;
    uint32_t p;
    if (SurfacePixel(I(args, argc, 0), I(args, argc, 1), I(args, argc, 2), &p)) SetReal(result, p & 0xFFFFFFu);
}
// Keeps the alpha byte on top. The value is unsigned, so opaque red, 0xFF0000FF, is 4278190335 and
// not a negative number.
GR_BUILTIN(F_SurfaceGetPixelExt) {
    GR_UNUSED;
    uint32_t p;
    if (SurfacePixel(I(args, argc, 0), I(args, argc, 1), I(args, argc, 2), &p)) SetReal(result, p);
}

// Copies a rectangle between two surfaces with the destination bound as target 0, and puts target
// and render states back afterwards.
void Copy(int32_t dest, int x, int y, int32_t src, int left, int top, int w, int h) {
    // The destination is tested first, so when both are missing only one error is reported.
    if (!Exists(dest) || !Exists(src)) return;
    DeviceTexture* d = GR_Texture_GetDeviceTexture(GR_Surface_GetTexture(dest));
    DeviceTexture* s = GR_Texture_GetDeviceTexture(GR_Surface_GetTexture(src));
    if (!d || !s) return;
    // The outcome is remembered because the reset at the end must match a successful set.
    // Resetting after a failed one would undo a target that some caller had set.
    bool pushed = GR_Surface_SetTarget(0, dest);
    // Saved after the target is set and restored before it is reset, so the two pairs stay nested.
    g_States.PushStates();
    GR_Surface_Copy(d, x, y, s, left, top, w, h);
    g_States.PopStates();
    if (pushed) GR_Surface_ResetTarget();
}

GR_BUILTIN(F_SurfaceCopy) {
    GR_UNUSED;
    // The source id is argument 3, behind the destination and its position. Its full size is the
    // rectangle, and Copy checks that it exists before using those sizes.
    int32_t dest = I(args, argc, 0), src = I(args, argc, 3);
    Copy(dest, I(args, argc, 1), I(args, argc, 2), src, 0, 0, GR_Surface_GetWidth(src), GR_Surface_GetHeight(src));
}
GR_BUILTIN(F_SurfaceCopyPart) {
    GR_UNUSED;
    Copy(I(args, argc, 0), I(args, argc, 1), I(args, argc, 2), I(args, argc, 3), I(args, argc, 4), I(args, argc, 5),
         I(args, argc, 6), I(args, argc, 7));
}

// One row per script name. The count is the number of arguments declared to Function_Add.
struct Entry {
    const char* name;
    TRoutine fn;
    int32_t argc;
};

// Each count must cover the highest argument its handler reads: surface_copy_part reads 0 to 7, so
// it declares 8. A new built-in needs its own row here to be registered.
const Entry kTable[] = {
    {"surface_create", F_SurfaceCreate, 2}, {"surface_create_special", F_SurfaceCreateSpecial, 3},
    {"surface_create_ext", F_SurfaceCreateExt, 3}, {"surface_resize", F_SurfaceResize, 3},
    {"surface_free", F_SurfaceFree, 1}, {"surface_exists", F_SurfaceExists, 1},
    {"surface_get_width", F_SurfaceGetWidth, 1}, {"surface_get_height", F_SurfaceGetHeight, 1},
    {"surface_get_texture", F_SurfaceGetTexture, 1}, {"surface_set_target", F_SurfaceSetTarget, 1},
    {"surface_set_target_ext", F_SurfaceSetTargetExt, 2}, {"surface_reset_target", F_SurfaceResetTarget, 0},
    {"surface_depth_disable", F_SurfaceDepthDisable, 1}, {"surface_get_depth_disable", F_SurfaceGetDepthDisable, 0},
    {"draw_surface", F_DrawSurface, 3}, {"draw_surface_ext", F_DrawSurfaceExt, 8},
    {"draw_surface_stretched", F_DrawSurfaceStretched, 5}, {"draw_surface_stretched_ext", F_DrawSurfaceStretchedExt, 7},
    {"draw_surface_part", F_DrawSurfacePart, 7}, {"draw_surface_part_ext", F_DrawSurfacePartExt, 11},
    {"draw_surface_general", F_DrawSurfaceGeneral, 15}, {"draw_surface_tiled", F_DrawSurfaceTiled, 3},
    {"draw_surface_tiled_ext", F_DrawSurfaceTiledExt, 7}, {"surface_save", F_SurfaceSave, 2},
    {"surface_save_part", F_SurfaceSavePart, 6}, {"surface_getpixel", F_SurfaceGetPixel, 3},
    {"surface_getpixel_ext", F_SurfaceGetPixelExt, 3}, {"surface_copy", F_SurfaceCopy, 4},
    {"surface_copy_part", F_SurfaceCopyPart, 8},
};

} // namespace

// Overload for C++ callers, told apart from the built-in by its parameters. It also uses slot 0
// but returns the outcome directly.
bool F_SurfaceSetTarget(int32_t id) { return GR_Surface_SetTarget(0, id); }

void Function_Surface_Init() {
    for (const Entry& e : kTable) Function_Add(e.name, e.fn, e.argc, 1);
}
