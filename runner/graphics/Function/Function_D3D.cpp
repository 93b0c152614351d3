// The legacy 3D built-ins (mode, projections, primitives, shapes), the light built-ins, and the
// registration of the 3D, light, vertex-format and vertex-buffer families.
#include <cmath>

#include "runner/graphics/Function/Graphics_Builtins.h"
#include "runner/graphics/Graphics_D3D.h"
#include "runner/graphics/Graphics_Draw.h"
#include "runner/graphics_api/Lights.h"
#include "runner/graphics_api/Transforms.h"

using namespace grb;

namespace {

// Kept in the unnamed namespace, so the records of the same name in the other built-in sources do
// not clash with it.
struct Entry {
    const char* name;
    TRoutine fn;
    int32_t argc;
};

// Takes a pointer and a length because the tables differ in size; the callers get the length from
// std::size, so adding a row needs no count changed by hand.
void Add(const Entry* table, size_t n) {
    for (size_t i = 0; i < n; ++i) Function_Add(table[i].name, table[i].fn, table[i].argc, 1);
}

// Textures are read at pointer width, not through I, so the value is not narrowed to 32 bits on
// the way to the drawing calls.
intptr_t Tex(RValue* args, int32_t argc, int k) { return Arg_GetPtr(args, argc, k); }

// ---- mode and render states

GR_BUILTIN(F_D3DStart) {
    // Start and end differ only in the flag they pass, and both report 1 whatever the mode was
    // before.
    GR_UNUSED;
    GR_D3D_Set3DMode(true);
    SetReal(result, 1);
}
GR_BUILTIN(F_D3DEnd) {
    GR_UNUSED;
    GR_D3D_Set3DMode(false);
    SetReal(result, 1);
}
// This and the switches that follow hand their one argument straight on and leave the result as it
// was.
GR_BUILTIN(F_SetPerspective) { GR_UNUSED; GR_SetPerspective(B(args, argc, 0)); }
GR_BUILTIN(F_SetHidden) { GR_UNUSED; GR_SetZTest(B(args, argc, 0)); }
GR_BUILTIN(F_SetDepth) { GR_UNUSED; F_D3DSetDepth(F(args, argc, 0)); }
GR_BUILTIN(F_SetLighting) { GR_UNUSED; GR_Light_SetLighting(B(args, argc, 0)); }
GR_BUILTIN(F_SetShading) { GR_UNUSED; GR_SetShading(B(args, argc, 0)); }
GR_BUILTIN(F_SetCulling) { GR_UNUSED; GR_SetCulling(B(args, argc, 0)); }
GR_BUILTIN(F_SetZWrite) { GR_UNUSED; GR_SetZWrite(B(args, argc, 0)); }
GR_BUILTIN(F_SetFog) {
    GR_UNUSED;
    // The colour is rounded to 64 bits first and then cut to 32, so values beyond the signed
    // 32-bit range keep their bits: 4294967295 gives 0xFFFFFFFF, and so does -1.
    GR_SetFog(B(args, argc, 0), uint32_t(int64_t(std::llround(Arg_GetReal(args, argc, 1)))), I(args, argc, 2),
              I(args, argc, 3));
}

// ---- projections

GR_BUILTIN(F_SetProjection) {
    GR_UNUSED;
    float v[9];
    // The nine arguments are collected in script order and passed on in that same order, so an
    // index in v is also the argument number.
    for (int i = 0; i < 9; ++i) v[i] = F(args, argc, i);
    GR_D3D_SetProjection(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
}
GR_BUILTIN(F_SetProjectionExt) {
    GR_UNUSED;
    float v[13];
    // Same scheme as the shorter form, with four more values at the end.
    for (int i = 0; i < 13; ++i) v[i] = F(args, argc, i);
    GR_D3D_SetProjectionExt(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12]);
}
GR_BUILTIN(F_SetProjectionOrtho) {
    GR_UNUSED;
    GR_D3D_SetProjectionOrtho(F(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3), F(args, argc, 4));
}
GR_BUILTIN(F_SetProjectionPerspective) {
    GR_UNUSED;
    GR_D3D_SetProjectionPerspective(F(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3),
                                    F(args, argc, 4));
}

// ---- primitives

GR_BUILTIN(F_PrimBegin) { GR_UNUSED; GR_3D_PrimBegin(I(args, argc, 0), -1); }
// The plain form passes -1 where this one passes the texture from argument 1, so -1 stands for
// drawing without a texture.
GR_BUILTIN(F_PrimBeginTexture) { GR_UNUSED; GR_3D_PrimBegin(I(args, argc, 0), Tex(args, argc, 1)); }
// Closes what either begin form opened; the vertex calls belong between the two.
GR_BUILTIN(F_PrimEnd) { GR_UNUSED; GR_3D_PrimEnd(); }

// A vertex form: position, then the normal (Normal), texture coordinates (Texture) and colour (Colour)
// in that order among the arguments.
template <bool Normal, bool Texture, bool Colour>
GR_BUILTIN(F_Vertex) {
    GR_UNUSED;
    // k is the next unread argument after the position. With all three parts the normal takes 3 to
    // 5, the texture coordinates 6 and 7, and the colour pair 8 and 9; with only a colour the pair
    // is at 3 and 4.
    int k = 3;
    float n[3] = {0, 0, 0}, uv[2] = {0, 0};
    // The normal must be read before the texture coordinates, since both advance k. A part that is
    // left out stays at zero and moves nothing.
    if (Normal)
        for (float& c : n) c = F(args, argc, k++);
    if (Texture)
        for (float& c : uv) c = F(args, argc, k++);
    float x = F(args, argc, 0), y = F(args, argc, 1), z = F(args, argc, 2);
    // By now k stands just past the optional parts, at the colour, and the float that goes with it
    // is the argument after that.
    if (Colour) GR_3D_VertexColour(x, y, z, n[0], n[1], n[2], uv[0], uv[1], I(args, argc, k), F(args, argc, k + 1));
    else GR_3D_Vertex(x, y, z, n[0], n[1], n[2], uv[0], uv[1]);
}

// ---- shapes

struct Box {
    // Two opposite corners as the script gave them; nothing here sorts them, so x1 may be greater
    // than x2.
    float x1, y1, z1, x2, y2, z2;
};
// Uses up arguments 0 to 5, which is why the shape built-ins all continue with the texture at 6.
Box ReadBox(RValue* args, int32_t argc) {
    return {F(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3), F(args, argc, 4), F(args, argc, 5)};
}

GR_BUILTIN(F_DrawBlock) {
    GR_UNUSED;
    Box b = ReadBox(args, argc);
    GR_3D_DrawBlock(b.x1, b.y1, b.z1, b.x2, b.y2, b.z2, Tex(args, argc, 6), F(args, argc, 7), F(args, argc, 8));
}
GR_BUILTIN(F_DrawCylinder) {
    GR_UNUSED;
    Box b = ReadBox(args, argc);
    // After the texture and two floats come a flag at 9 and an integer at 10; the cone uses the
    // same layout.
    GR_3D_DrawCylinder(b.x1, b.y1, b.z1, b.x2, b.y2, b.z2, Tex(args, argc, 6), F(args, argc, 7), F(args, argc, 8),
                       B(args, argc, 9), I(args, argc, 10));
}
GR_BUILTIN(F_DrawCone) {
    GR_UNUSED;
    Box b = ReadBox(args, argc);
    GR_3D_DrawCone(b.x1, b.y1, b.z1, b.x2, b.y2, b.z2, Tex(args, argc, 6), F(args, argc, 7), F(args, argc, 8),
                   B(args, argc, 9), I(args, argc, 10));
}
GR_BUILTIN(F_DrawEllipsoid) {
    GR_UNUSED;
    Box b = ReadBox(args, argc);
    // There is no flag in this form, so the integer moves down to argument 9 and the table lists
    // ten arguments instead of eleven.
    GR_3D_DrawEllipsoid(b.x1, b.y1, b.z1, b.x2, b.y2, b.z2, Tex(args, argc, 6), F(args, argc, 7), F(args, argc, 8),
                        I(args, argc, 9));
}
GR_BUILTIN(F_DrawWall) {
    GR_UNUSED;
    Box b = ReadBox(args, argc);
    GR_3D_DrawWall(b.x1, b.y1, b.z1, b.x2, b.y2, b.z2, Tex(args, argc, 6), F(args, argc, 7), F(args, argc, 8));
}
GR_BUILTIN(F_DrawFloor) {
    GR_UNUSED;
    Box b = ReadBox(args, argc);
    GR_3D_DrawFloor(b.x1, b.y1, b.z1, b.x2, b.y2, b.z2, Tex(args, argc, 6), F(args, argc, 7), F(args, argc, 8));
}

// ---- lights

void ReportTrace(const char* text) {
    // The hook is optional; without it the message is dropped and the caller still refuses the bad
    // index.
    if (g_CoreServices.showErrorTrace) g_CoreServices.showErrorTrace(text, 0);
}

// The light index of argument 0, or -1 after reporting one outside 0 to 7.
int LightIndex(RValue* args, int32_t argc) {
    // The cast to unsigned lets one comparison catch both ends: -1 turns into 4294967295, which is
    // above 7.
    uint32_t index = uint32_t(I(args, argc, 0));
    if (index > 7) {
        ReportTrace("Light index out of range - must be between 0 and 7 (inclusive)");
        return -1;
    }
    return int(index);
}

GR_BUILTIN(F_LightAmbient) { GR_UNUSED; GR_Light_DefineAmbient(I(args, argc, 0)); }
GR_BUILTIN(F_LightDirection) {
    GR_UNUSED;
    int i = LightIndex(args, argc);
    // LightIndex has already reported a bad index, so the light is just skipped here. The colour
    // follows the three direction values, at argument 4.
    if (i >= 0) GR_Light_DefineDirection(i, F(args, argc, 1), F(args, argc, 2), F(args, argc, 3), I(args, argc, 4));
}
GR_BUILTIN(F_LightPoint) {
    GR_UNUSED;
    int i = LightIndex(args, argc);
    if (i >= 0)
        GR_Light_DefinePoint(i, F(args, argc, 1), F(args, argc, 2), F(args, argc, 3), F(args, argc, 4), I(args, argc, 5));
}
GR_BUILTIN(F_LightEnable) {
    GR_UNUSED;
    int i = LightIndex(args, argc);
    if (i >= 0) GR_Light_Enable(i, B(args, argc, 1));
}
GR_BUILTIN(F_LightGetAmbient) { GR_UNUSED; SetReal(result, double(g_Lights.ambient)); }
// Does its own checks instead of using LightIndex, so that the messages carry the built-in's name.
// After a failed check the result is left untouched.
GR_BUILTIN(F_LightGet) {
    GR_UNUSED;
    if (argc != 1) return ReportTrace("draw_light_get() - wrong number of arguments - should take light index");
    uint32_t index = uint32_t(I(args, argc, 0));
    if (index > 7) return ReportTrace("draw_light_get() - light index out of range");
    // The buffer size and the count given to CreateArrayOfReals below must stay equal, and both
    // must match what GR_Light_Get fills in.
    double values[7];
    GR_Light_Get(int(index), values);
    CreateArrayOfReals(result, 7, values);
}
GR_BUILTIN(F_GetLighting) { GR_UNUSED; SetReal(result, g_Lights.lighting ? 1 : 0); }

// The counts of the vertex rows follow from the template flags: 3 for the position, plus 3 for a
// normal, 2 for texture coordinates and 2 for a colour. All three give 10. Both spellings of
// colour share one instantiation.
const Entry kLegacy3D[] = {
    {"d3d_start", F_D3DStart, 0},
    {"d3d_end", F_D3DEnd, 0},
    {"d3d_set_perspective", F_SetPerspective, 1},
    {"d3d_set_hidden", F_SetHidden, 1},
    {"d3d_set_depth", F_SetDepth, 1},
    {"d3d_set_lighting", F_SetLighting, 1},
    {"d3d_set_shading", F_SetShading, 1},
    {"d3d_set_fog", F_SetFog, 4},
    {"d3d_set_culling", F_SetCulling, 1},
    {"d3d_set_zwriteenable", F_SetZWrite, 1},
    {"d3d_set_projection", F_SetProjection, 9},
    {"d3d_set_projection_ext", F_SetProjectionExt, 13},
    {"d3d_set_projection_ortho", F_SetProjectionOrtho, 5},
    {"d3d_set_projection_perspective", F_SetProjectionPerspective, 5},
    {"d3d_primitive_begin", F_PrimBegin, 1},
    {"d3d_primitive_begin_texture", F_PrimBeginTexture, 2},
    {"d3d_primitive_end", F_PrimEnd, 0},
    {"d3d_vertex", F_Vertex<false, false, false>, 3},
    {"d3d_vertex_color", F_Vertex<false, false, true>, 5},
    {"d3d_vertex_colour", F_Vertex<false, false, true>, 5},
    {"d3d_vertex_texture", F_Vertex<false, true, false>, 5},
    {"d3d_vertex_texture_color", F_Vertex<false, true, true>, 7},
    {"d3d_vertex_texture_colour", F_Vertex<false, true, true>, 7},
    {"d3d_vertex_normal", F_Vertex<true, false, false>, 6},
    {"d3d_vertex_normal_color", F_Vertex<true, false, true>, 8},
    {"d3d_vertex_normal_colour", F_Vertex<true, false, true>, 8},
    {"d3d_vertex_normal_texture", F_Vertex<true, true, false>, 8},
    {"d3d_vertex_normal_texture_color", F_Vertex<true, true, true>, 10},
    {"d3d_vertex_normal_texture_colour", F_Vertex<true, true, true>, 10},
    {"d3d_draw_block", F_DrawBlock, 9},
    {"d3d_draw_cylinder", F_DrawCylinder, 11},
    {"d3d_draw_cone", F_DrawCone, 11},
    {"d3d_draw_ellipsoid", F_DrawEllipsoid, 10},
    {"d3d_draw_wall", F_DrawWall, 9},
    {"d3d_draw_floor", F_DrawFloor, 9},
};

// The same routines as in kLights under the older names; a change to one of them affects both
// sets.
const Entry kLegacyLights[] = {
    {"d3d_light_define_ambient", F_LightAmbient, 1},
    {"d3d_light_define_direction", F_LightDirection, 5},
    {"d3d_light_define_point", F_LightPoint, 6},
    {"d3d_light_enable", F_LightEnable, 2},
};

// Includes draw_set_lighting because this set is used without the legacy 3D table, which has its
// own name for the same routine.
const Entry kLights[] = {
    {"draw_set_lighting", F_SetLighting, 1},
    {"draw_light_define_ambient", F_LightAmbient, 1},
    {"draw_light_define_direction", F_LightDirection, 5},
    {"draw_light_define_point", F_LightPoint, 6},
    {"draw_light_enable", F_LightEnable, 2},
    {"draw_light_get_ambient", F_LightGetAmbient, 0},
    {"draw_light_get", F_LightGet, 1},
    {"draw_get_lighting", F_GetLighting, 0},
};

} // namespace

// Registers one light table or the other, never both, so a given runtime knows only one set of
// light names.
void Function_Light_Init(bool version2) {
    if (version2) Add(kLights, std::size(kLights));
    else Add(kLegacyLights, std::size(kLegacyLights));
}

void Function_D3D_Init(bool version2) {
    // The version-2 runtime starts drawing in white.
    if (version2) GR_Draw_SetColour(int32_t(0xFFFFFFFFu));
    // The old 3D names and the model built-ins belong to the earlier runtime alone; lights, vertex
    // formats and vertex buffers are registered for both.
    if (!version2) {
        Add(kLegacy3D, std::size(kLegacy3D));
        Function_Model_Init();
    }
    Function_Light_Init(version2);
    Function_VertexFormat_Init();
    Function_VertexBuffer_Init();
}
