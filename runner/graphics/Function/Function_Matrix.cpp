// Matrix, frustum and world-transform built-ins, and the alpha-blend and flush switches.
#include <algorithm>
#include <cmath>

#include "runner/core/Code/Code_Error.h"
#include "runner/graphics/Function/Graphics_Builtins.h"
#include "runner/graphics/Graphics_Services.h"
#include "runner/graphics/Graphics_Texture.h"
#include "runner/graphics_api/Batch.h"
#include "runner/graphics_api/Matrix.h"
#include "runner/graphics_api/RenderStateManager.h"
#include "runner/graphics_api/Transforms.h"

using namespace grb;

namespace {

// Slightly below pi/180: the two part at the tenth decimal. Being a double, it makes the degree
// products run in double precision before they are cut to float, so 90 degrees becomes about
// 1.5707963.
const double kDegToRad = 0.01745329238474369;
constexpr int kAlphaBlendState = 12;

// One plane per row as a, b, c, d, with the inside where a*x + b*y + c*z + d is positive.
// F_FrustumBuild fills it and F_FrustumTestSphere reads it. Until the first build all rows are
// zero, so a sphere with a radius of zero or more passes.
float g_Frustum[6][4];

// Without the showErrorTrace hook the message is dropped. Nothing here stops the built-in, so
// callers must return themselves; the void result lets them write "return Report(...)".
void Report(const char* text, bool fatal) {
    if (g_CoreServices.showErrorTrace) g_CoreServices.showErrorTrace(text, fatal ? 1 : 0);
}

// The one row of an array value, or null when the value is not an array.
const RefArrayRow* MatrixRow(const RValue& v) {
    // The kind is tested before arr is touched. Only row 0 is used, and the returned pointer
    // refers into the array itself, so it must not outlive the value.
    if (v.Kind() != VALUE_ARRAY || !v.arr || v.arr->rowCount < 1) return nullptr;
    return &v.arr->rows[0];
}

// Reads a 16-value row as floats; false when the value is not such an array.
bool ReadMatrix(const RValue& v, float out[16]) {
    const RefArrayRow* row = MatrixRow(v);
    // The length must be exactly 16; 15 or 17 values are refused. The test comes before the first
    // write, so out is unchanged on false, which F_MatrixStackSet relies on.
    if (!row || row->length != 16) return false;
    for (int i = 0; i < 16; ++i) out[i] = float(Arg_GetReal(&row->items[i], 1, 0));
    return true;
}

// Widens to double because CreateArrayOfReals takes doubles. The element order is kept, so a
// returned array can be passed straight back to a built-in that uses ReadMatrix.
void ReturnMatrix(RValue& result, const float m[16]) {
    double d[16];
    for (int i = 0; i < 16; ++i) d[i] = m[i];
    CreateArrayOfReals(result, 16, d);
}

// Treats the point as a row vector with w = 1, so the translation sits in elements 12 to 14.
// Elements 3, 7, 11 and 15 are not used and there is no divide by w. An identity matrix with m[12]
// = 5 turns (1, 2, 3) into (6, 2, 3).
void ReturnVertex(RValue& result, const float m[16], float x, float y, float z) {
    double d[3] = {float(m[0] * x + m[4] * y + m[8] * z + m[12]), float(m[1] * x + m[5] * y + m[9] * z + m[13]),
                   float(m[2] * x + m[6] * y + m[10] * z + m[14])};
    CreateArrayOfReals(result, 3, d);
}

// Slot of a script matrix type; reports and returns -1 when outside view, projection and world.
int MatrixType(RValue* args, int32_t argc) {
    // The unsigned cast lets one comparison refuse both ends: -1 becomes 4294967295, which is
    // above 2 just as 3 is.
    uint32_t t = uint32_t(I(args, argc, 0));
    if (t > 2) {
        Report("Illegal matrix type", true);
        return -1;
    }
    return int(t);
}

// The number goes to the render state as it is, not reduced to 0 or 1.
GR_BUILTIN(F_DrawEnableAlphaBlend) {
    GR_UNUSED;
    g_States.SetRenderState(kAlphaBlendState, uint32_t(I(args, argc, 0)));
}

GR_BUILTIN(F_DrawFlush) {
    GR_UNUSED;
    BatchFlush();
    SetReal(result, 0);
}

// The batch is flushed first, so the drawing collected so far is handed on before the textures it
// may use are flushed. The debug message is optional and has no effect on the result.
GR_BUILTIN(F_DrawTextureFlush) {
    GR_UNUSED;
    BatchFlush();
    GR_Texture_Flush(false);
    if (g_GRServices.debugTag) g_GRServices.debugTag(kDebugTagGraphics, "Flushed all textures");
    SetReal(result, 0);
}

GR_BUILTIN(F_MatrixGet) {
    GR_UNUSED;
    int slot = MatrixType(args, argc);
    // MatrixType has already reported the error, so returning is enough; no array is built.
    if (slot < 0) return;
    float m[16];
    GR_D3D_GetTransform(slot, m);
    ReturnMatrix(result, m);
}

GR_BUILTIN(F_MatrixSet) {
    GR_UNUSED;
    int slot = MatrixType(args, argc);
    if (slot < 0) return;
    float m[16];
    // The count is tested first, so args[1] is not read when it was not passed. A refused matrix
    // leaves the transform as it was.
    if (argc != 2 || !ReadMatrix(args[1], m)) return Report("Illegal matrix", true);
    // Only a change of the world slot invalidates the cull area, and it does so before the new
    // matrix is stored.
    if (slot == kSlotWorld) GR_InvalidateCullArea();
    GR_D3D_SetTransform(slot, m);
}

GR_BUILTIN(F_MatrixBuildIdentity) {
    GR_UNUSED;
    float m[16];
    Matrix_Identity(m);
    ReturnMatrix(result, m);
}

GR_BUILTIN(F_MatrixBuild) {
    GR_UNUSED;
    if (argc != 9) return Report("Illegal argument count or type", true);
    float v[9];
    // Arguments 0 to 2 and 6 to 8 pass through unchanged. The three in the middle are angles in
    // degrees, which are negated and turned into radians: 90 in argument 3 reaches the builder as
    // about -1.5707963.
    for (int i = 0; i < 9; ++i) v[i] = F(args, argc, i);
    float m[16];
    Matrix_BuildFromTransform(m, v[0], v[1], v[2], float(-v[3] * kDegToRad), float(-v[4] * kDegToRad),
                              float(-v[5] * kDegToRad), v[6], v[7], v[8]);
    ReturnMatrix(result, m);
}

// The nine arguments are three vectors in a row: from, to and up.
GR_BUILTIN(F_MatrixBuildLookAt) {
    GR_UNUSED;
    float from[3] = {F(args, argc, 0), F(args, argc, 1), F(args, argc, 2)};
    float to[3] = {F(args, argc, 3), F(args, argc, 4), F(args, argc, 5)};
    float up[3] = {F(args, argc, 6), F(args, argc, 7), F(args, argc, 8)};
    float m[16];
    Matrix_BuildLookAt(m, from, to, up);
    ReturnMatrix(result, m);
}

GR_BUILTIN(F_MatrixBuildOrtho) {
    GR_UNUSED;
    float m[16];
    Matrix_BuildOrtho(m, F(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3));
    ReturnMatrix(result, m);
}

GR_BUILTIN(F_MatrixBuildPerspective) {
    GR_UNUSED;
    float w = F(args, argc, 0), h = F(args, argc, 1);
    // A perspective matrix is scaled by the inverse of width and height, so a zero is refused
    // before the builder runs. Negative values pass this test.
    if (w == 0 || h == 0)
        return Report("matrix_build_projection_perspective() - can't have width or height of zero", true);
    float m[16];
    Matrix_BuildPerspective(m, w, h, F(args, argc, 2), F(args, argc, 3));
    ReturnMatrix(result, m);
}

GR_BUILTIN(F_MatrixBuildPerspectiveFov) {
    GR_UNUSED;
    float fov = F(args, argc, 0), aspect = F(args, argc, 1);
    // Zero is refused because the usual field-of-view scale divides by the tangent of half the
    // angle and by the aspect.
    if (fov == 0 || aspect == 0)
        return Report("matrix_build_projection_perspective_fov() - can't have fov or aspect of zero", true);
    float m[16];
    // The angle is converted to radians but, unlike those in F_MatrixBuild, not negated: 60
    // becomes about 1.0471975.
    Matrix_BuildPerspectiveFov(m, float(fov * kDegToRad), aspect, F(args, argc, 2), F(args, argc, 3));
    ReturnMatrix(result, m);
}

GR_BUILTIN(F_MatrixMultiply) {
    GR_UNUSED;
    if (argc != 2) return ShowRuntimeError("Illegal argument count expected 2 got %d", argc);
    // Splits the failures in two: a value that is no array gets this message, and an array of the
    // wrong length gets the next one. Errors here go through ShowRuntimeError, not Report.
    if (!MatrixRow(args[0]) || !MatrixRow(args[1])) return ShowRuntimeError("%s", "Illegal argument type expected array");
    float a[16], b[16];
    if (!ReadMatrix(args[0], a) || !ReadMatrix(args[1], b))
        return ShowRuntimeError("%s", "Illegal matrix expected array with 16 elements");
    float m[16];
    // The order matters. With the row vectors used by ReturnVertex, the result applies a first and
    // then b; F_FrustumBuild uses the same order for view and projection.
    Matrix_Multiply(m, a, b);
    ReturnMatrix(result, m);
}

GR_BUILTIN(F_MatrixTransformVertex) {
    GR_UNUSED;
    // The count is checked before args[0] is read. This message covers a wrong count or a value
    // that is no array; a wrong length is reported below as an illegal matrix.
    if (argc != 4 || !MatrixRow(args[0])) return Report("Illegal argument type", true);
    float m[16];
    if (!ReadMatrix(args[0], m)) return Report("Illegal matrix", true);
    ReturnVertex(result, m, F(args, argc, 1), F(args, argc, 2), F(args, argc, 3));
}

// Divides d along with the normal, so that the plane formula then gives a true distance: (0, 0, 2,
// 10) becomes (0, 0, 1, 5). A zero normal is left alone, since dividing by its length would give
// infinities or NaNs.
void NormalisePlane(float p[4]) {
    float len = float(std::sqrt(float(p[0] * p[0] + p[1] * p[1] + p[2] * p[2])));
    if (len == 0) return;
    for (int i = 0; i < 4; ++i) p[i] /= len;
}

// Takes a snapshot of the current view and projection slots. After either changes, the frustum
// stays as it was until this is called again.
GR_BUILTIN(F_FrustumBuild) {
    GR_UNUSED;
    float m[16];
    Matrix_Multiply(m, g_Transform.slots[kSlotView], g_Transform.slots[kSlotProjection]);
    // With row vectors, clip x is the column m[0], m[4], m[8], m[12] and clip w the column m[3],
    // m[7], m[11], m[15]. A point is inside when -w <= x <= w, which gives the planes w + x and w
    // - x; y works the same way. Depth runs from 0 to w, so the near plane is the z column alone.
    const float planes[6][4] = {
        {m[0] + m[3], m[4] + m[7], m[8] + m[11], m[12] + m[15]},   // left
        {m[3] - m[0], m[7] - m[4], m[11] - m[8], m[15] - m[12]},   // right
        {m[3] - m[1], m[7] - m[5], m[11] - m[9], m[15] - m[13]},   // top
        {m[1] + m[3], m[5] + m[7], m[9] + m[11], m[13] + m[15]},   // bottom
        {m[2], m[6], m[10], m[14]},                                // near
        {m[3] - m[2], m[7] - m[6], m[11] - m[10], m[15] - m[14]},  // far
    };
    for (int i = 0; i < 6; ++i) {
        for (int k = 0; k < 4; ++k) g_Frustum[i][k] = planes[i][k];
        NormalisePlane(g_Frustum[i]);
    }
    SetReal(result, 0);
}

GR_BUILTIN(F_FrustumTestSphere) {
    GR_UNUSED;
    float x = F(args, argc, 0), y = F(args, argc, 1), z = F(args, argc, 2), r = F(args, argc, 3);
    for (const float* p : g_Frustum) {
        // The sphere is rejected once it lies wholly behind one plane. For plane (0, 0, 1, 5) and
        // z = -7 the distance is -2, so radius 1 fails and radius 3 passes. Touching counts as
        // inside, and a sphere near a corner can pass all six planes while still being outside.
        if (p[0] * x + p[1] * y + p[2] * z + p[3] + r < 0) return SetReal(result, 0);
    }
    SetReal(result, 1);
}

// Script matrix stack (version-2 runtime): 51 matrices and the index of the top one.
constexpr int kStackTop = 50;
// Slots 0 to g_MatrixStackDepth are in use and the last of them is the top. The storage starts as
// zeros, so MatrixStackClear must run before the stack is used.
float g_MatrixStack[kStackTop + 1][16];
// Stays between 0 and kStackTop whenever a built-in returns; 0 means only the bottom matrix is
// left.
int g_MatrixStackDepth = 0;

// Only slot 0 is reset. Higher slots keep old values, which do no harm because a push writes its
// slot before raising the depth.
void MatrixStackClear() {
    g_MatrixStackDepth = 0;
    Matrix_Identity(g_MatrixStack[0]);
}

// Pushes argument · top; notMatrix is the message for a value that is not a matrix.
void MatrixStackPushProduct(const RValue& argument, const char* notMatrix) {
    // A value that is no array is reported as non-fatal, an array of the wrong length as fatal.
    // Either way the stack is unchanged.
    if (!MatrixRow(argument)) return Report(notMatrix, false);
    float m[16];
    if (!ReadMatrix(argument, m)) return Report("matrix_stack_multiply() - matrix not valid", true);
    // Writes one slot above the top, so callers must check MatrixStackFull first; at depth 50 this
    // would be index 51, past the end of the array.
    Matrix_Multiply(g_MatrixStack[g_MatrixStackDepth + 1], m, g_MatrixStack[g_MatrixStackDepth]);
    ++g_MatrixStackDepth;
}

// Reports the error itself, so callers only need to return. The bottom matrix takes one slot,
// which leaves room for 50 pushes.
bool MatrixStackFull() {
    if (g_MatrixStackDepth < kStackTop) return false;
    Report("matrix_stack_push() - stack is full", true);
    return true;
}

GR_BUILTIN(F_MatrixStackPush) {
    GR_UNUSED;
    if (MatrixStackFull()) return;
    // With an argument the new top is the product with the old top; without one the old top is
    // duplicated. Both raise the depth by one.
    if (argc > 0) return MatrixStackPushProduct(args[0], "matrix_stack_push() - argument must be matrix");
    std::copy(g_MatrixStack[g_MatrixStackDepth], g_MatrixStack[g_MatrixStackDepth] + 16,
              g_MatrixStack[g_MatrixStackDepth + 1]);
    ++g_MatrixStackDepth;
}
// Adds a new top and keeps the old one below it, so one pop undoes it.
GR_BUILTIN(F_MatrixStackMultiply) {
    GR_UNUSED;
    if (MatrixStackFull()) return;
    MatrixStackPushProduct(args[0], "matrix_stack_multiply() - argument must be matrix");
}
GR_BUILTIN(F_MatrixStackPop) {
    GR_UNUSED;
    // Popping at depth 0 takes the index to -1, and the clear brings it back to 0. This also turns
    // the bottom matrix back into identity, even if matrix_stack_set had replaced it.
    if (--g_MatrixStackDepth < 0) MatrixStackClear();
}
GR_BUILTIN(F_MatrixStackSet) {
    GR_UNUSED;
    if (argc != 1 || !MatrixRow(args[0])) return Report("matrix_stack_set() - expects matrix", false);
    // Reads straight into the top slot, replacing it without changing the depth.
    if (!ReadMatrix(args[0], g_MatrixStack[g_MatrixStackDepth])) Report("matrix_stack_set() - Illegal matrix", true);
}
GR_BUILTIN(F_MatrixStackClear) { GR_UNUSED; MatrixStackClear(); }
// Returns a copy of the top matrix and leaves the stack as it is.
GR_BUILTIN(F_MatrixStackTop) { GR_UNUSED; ReturnMatrix(result, g_MatrixStack[g_MatrixStackDepth]); }
// Looks at the depth alone, so a bottom matrix replaced by matrix_stack_set still counts as empty.
GR_BUILTIN(F_MatrixStackIsEmpty) { GR_UNUSED; SetReal(result, g_MatrixStackDepth == 0 ? 1 : 0); }

// World transform: set and add forms.
GR_BUILTIN(F_TransformSetIdentity) { GR_UNUSED; GR_World_SetIdentity(); }
GR_BUILTIN(F_TransformSetTranslation) {
    GR_UNUSED;
    GR_World_SetTranslation(F(args, argc, 0), F(args, argc, 1), F(args, argc, 2));
}
GR_BUILTIN(F_TransformSetScaling) {
    GR_UNUSED;
    GR_World_SetScaling(F(args, argc, 0), F(args, argc, 1), F(args, argc, 2));
}
// The angle is passed on as given, without the degree factor or the sign change that F_MatrixBuild
// applies.
GR_BUILTIN(F_TransformSetRotationX) { GR_UNUSED; GR_World_SetRotationX(F(args, argc, 0)); }
GR_BUILTIN(F_TransformSetRotationY) { GR_UNUSED; GR_World_SetRotationY(F(args, argc, 0)); }
GR_BUILTIN(F_TransformSetRotationZ) { GR_UNUSED; GR_World_SetRotationZ(F(args, argc, 0)); }
GR_BUILTIN(F_TransformSetRotationAxis) {
    GR_UNUSED;
    GR_World_SetRotationAxis(F(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3));
}
GR_BUILTIN(F_TransformAddTranslation) {
    GR_UNUSED;
    GR_World_AddTranslation(F(args, argc, 0), F(args, argc, 1), F(args, argc, 2));
}
GR_BUILTIN(F_TransformAddScaling) {
    GR_UNUSED;
    GR_World_AddScaling(F(args, argc, 0), F(args, argc, 1), F(args, argc, 2));
}
GR_BUILTIN(F_TransformAddRotationX) { GR_UNUSED; GR_World_AddRotationX(F(args, argc, 0)); }
GR_BUILTIN(F_TransformAddRotationY) { GR_UNUSED; GR_World_AddRotationY(F(args, argc, 0)); }
GR_BUILTIN(F_TransformAddRotationZ) { GR_UNUSED; GR_World_AddRotationZ(F(args, argc, 0)); }
GR_BUILTIN(F_TransformAddRotationAxis) {
    GR_UNUSED;
    GR_World_AddRotationAxis(F(args, argc, 0), F(args, argc, 1), F(args, argc, 2), F(args, argc, 3));
}
// The matrix comes from the graphics state and not from an argument, as it does in
// F_MatrixTransformVertex. The coordinates are passed by address and read back after the call.
GR_BUILTIN(F_TransformVertex) {
    GR_UNUSED;
    float x = F(args, argc, 0), y = F(args, argc, 1), z = F(args, argc, 2);
    GR_D3D_TransformVertex(&x, &y, &z);
    double d[3] = {x, y, z};
    CreateArrayOfReals(result, 3, d);
}

// World transform stack.
GR_BUILTIN(F_TransformStackClear) { GR_UNUSED; GR_World_StackClear(); }
// This stack is reached only through the GR_World_ calls and shares nothing with g_MatrixStack
// here. The boolean answers become 1 or 0 for the script.
GR_BUILTIN(F_TransformStackEmpty) { GR_UNUSED; SetReal(result, GR_World_StackEmpty() ? 1 : 0); }
GR_BUILTIN(F_TransformStackPush) { GR_UNUSED; SetReal(result, GR_World_StackPush() ? 1 : 0); }
GR_BUILTIN(F_TransformStackPop) { GR_UNUSED; SetReal(result, GR_World_StackPop() ? 1 : 0); }
GR_BUILTIN(F_TransformStackTop) { GR_UNUSED; SetReal(result, GR_World_StackTop() ? 1 : 0); }
GR_BUILTIN(F_TransformStackDiscard) { GR_UNUSED; SetReal(result, GR_World_StackDiscard() ? 1 : 0); }

// One registration row: the script name, its function and the argument count given to
// Function_Add. Several names may share one function.
struct Entry {
    const char* name;
    TRoutine fn;
    int32_t argc;
};

// Registered with the flag byte 0.
const Entry kLegacyBlend[] = {
    {"Tamsil_EnableAlphaBlend", F_DrawEnableAlphaBlend, 1},
    {"draw_enable_alphablend", F_DrawEnableAlphaBlend, 1},
};
// Registered for both runtimes, also with the flag byte 0.
const Entry kFlush[] = {
    {"draw_texture_flush", F_DrawTextureFlush, 0},
    {"draw_flush", F_DrawFlush, 0},
};

// Registered for both runtimes with the flag byte 1.
const Entry kMatrix[] = {
    {"matrix_get", F_MatrixGet, 1},
    {"matrix_set", F_MatrixSet, 2},
    {"matrix_build_identity", F_MatrixBuildIdentity, 0},
    {"matrix_build", F_MatrixBuild, 9},
    {"matrix_build_lookat", F_MatrixBuildLookAt, 9},
    {"matrix_build_projection_ortho", F_MatrixBuildOrtho, 4},
    {"matrix_build_projection_perspective", F_MatrixBuildPerspective, 4},
    {"matrix_build_projection_perspective_fov", F_MatrixBuildPerspectiveFov, 4},
    {"matrix_multiply", F_MatrixMultiply, 2},
    {"matrix_transform_vertex", F_MatrixTransformVertex, 4},
    {"frustum_build", F_FrustumBuild, 0},
    {"frustum_test_sphere", F_FrustumTestSphere, 4},
};

// Only with the version-2 runtime.
const Entry kMatrixStack[] = {
    {"matrix_stack_push", F_MatrixStackPush, 0},
    {"matrix_stack_pop", F_MatrixStackPop, 0},
    {"matrix_stack_set", F_MatrixStackSet, 1},
    {"matrix_stack_multiply", F_MatrixStackMultiply, 1},
    {"matrix_stack_top", F_MatrixStackTop, 0},
    {"matrix_stack_clear", F_MatrixStackClear, 0},
    {"matrix_stack_is_empty", F_MatrixStackIsEmpty, 0},
};

// Only without the version-2 runtime.
const Entry kLegacyTransform[] = {
    {"d3d_transform_set_identity", F_TransformSetIdentity, 0},
    {"d3d_transform_set_translation", F_TransformSetTranslation, 3},
    {"d3d_transform_set_scaling", F_TransformSetScaling, 3},
    {"d3d_transform_set_rotation_x", F_TransformSetRotationX, 1},
    {"d3d_transform_set_rotation_y", F_TransformSetRotationY, 1},
    {"d3d_transform_set_rotation_z", F_TransformSetRotationZ, 1},
    {"d3d_transform_set_rotation_axis", F_TransformSetRotationAxis, 4},
    {"d3d_transform_add_translation", F_TransformAddTranslation, 3},
    {"d3d_transform_add_scaling", F_TransformAddScaling, 3},
    {"d3d_transform_add_rotation_x", F_TransformAddRotationX, 1},
    {"d3d_transform_add_rotation_y", F_TransformAddRotationY, 1},
    {"d3d_transform_add_rotation_z", F_TransformAddRotationZ, 1},
    {"d3d_transform_add_rotation_axis", F_TransformAddRotationAxis, 4},
    {"d3d_transform_vertex", F_TransformVertex, 3},
    {"d3d_transform_stack_clear", F_TransformStackClear, 0},
    {"d3d_transform_stack_empty", F_TransformStackEmpty, 0},
    {"d3d_transform_stack_push", F_TransformStackPush, 0},
    {"d3d_transform_stack_pop", F_TransformStackPop, 0},
    {"d3d_transform_stack_top", F_TransformStackTop, 0},
    {"d3d_transform_stack_discard", F_TransformStackDiscard, 0},
};

} // namespace

// The runtime version decides the set: the d3d_transform_ and alpha-blend names exist only without
// version 2, the matrix stack only with it. The matrix and flush tables are added either way.
void Function_Matrix_Init(bool version2) {
    if (!version2) {
        for (const Entry& e : kLegacyTransform) Function_Add(e.name, e.fn, e.argc, 1);
        for (const Entry& e : kLegacyBlend) Function_Add(e.name, e.fn, e.argc, 0);
    }
    for (const Entry& e : kMatrix) Function_Add(e.name, e.fn, e.argc, 1);
    for (const Entry& e : kFlush) Function_Add(e.name, e.fn, e.argc, 0);
    if (version2) Function_MatrixStack_Init();
}

void Function_MatrixStack_Init() {
    for (const Entry& e : kMatrixStack) Function_Add(e.name, e.fn, e.argc, 1);
    // Puts identity in the bottom slot, so the first push or top works on a valid matrix. Calling
    // this again empties the stack.
    MatrixStackClear();
}
