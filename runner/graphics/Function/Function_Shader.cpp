// Shader built-ins: setting and resetting shaders, uniforms, and texture stages.
#include <vector>

#include "runner/core/Code/Code_Error.h"
#include "runner/graphics/Function/Graphics_Builtins.h"
#include "runner/graphics/Graphics_Shader.h"
#include "runner/graphics/Graphics_Surface.h"
#include "runner/graphics/Graphics_Texture.h"
#include "runner/graphics_api/Batch.h"
#include "runner/graphics_api/Graphics_DisplayM.h"
#include "runner/graphics_api/TexturesM.h"
#include "runner/graphics_api/Transforms.h"

using namespace grb;

namespace {

// Script functions for shaders and texture stages, each turning loosely typed arguments into a
// call on the shader, transform or texture layer. A chosen shader may still be pending when a
// uniform is set, so the uniform setters go through CommitIfChanged first: queued geometry is
// flushed under the old shader and values, then the pending shader is committed so the new values
// land on it. Scalar setters share SetUniform, array setters share ArrayRow and RowValues, and
// texture calls share HandleTexture. Function_Shader_Init registers the functions by name from
// kTable.
void CommitIfChanged() {
    BatchFlush();
    if (Shader_Changed()) Shader_Commit();
}

// Returns null after reporting the error, so a caller only has to pick its own fallback result.
ShaderRecord* Checked(RValue* args, int32_t argc) {
    ShaderRecord* s = Shader_Data(I(args, argc, 0));
    if (!s) GR_ReportError("Illegal shader handle");
    return s;
}

GR_BUILTIN(F_ShaderSetB) { GR_UNUSED; F_ShaderSet(I(args, argc, 0)); }
GR_BUILTIN(F_ShaderResetB) { GR_UNUSED; F_ShaderReset(); }
GR_BUILTIN(F_ShaderCurrent) {
    GR_UNUSED;
    // The pending shader counts as the current one even before it is committed; with none pending
    // the result is -1.
    SetReal(result, Shader_Pending() ? Shader_Pending()->index : -1);
}
GR_BUILTIN(F_ShaderGetName) {
    GR_UNUSED;
    int32_t i = I(args, argc, 0);
    ShaderRecord* s = Shader_Data(i);
    if (!s) return ShowRuntimeError("Illegal shader index %d", i);
    RValue_Clear(&result);
    RValue::SetString(&result, s->name.c_str());
}
GR_BUILTIN(F_ShaderIsCompiled) {
    GR_UNUSED;
    ShaderRecord* s = Checked(args, argc);
    // A bad handle gives 0 after the report, the same answer as a shader marked with an error.
    SetReal(result, s && !s->hasError ? 1 : 0);
}
GR_BUILTIN(F_ShaderGetUniform) {
    GR_UNUSED;
    // Preset so that a bad handle still leaves a defined -1 in the result.
    SetReal(result, -1);
    if (ShaderRecord* s = Checked(args, argc)) SetReal(result, Shader_FindConstant(s, Arg_GetString(args, argc, 1)));
}
GR_BUILTIN(F_ShaderGetSamplerIndex) {
    GR_UNUSED;
    SetReal(result, -1);
    if (ShaderRecord* s = Checked(args, argc))
        SetReal(result, Shader_FindSamplerIndex(s, Arg_GetString(args, argc, 1)));
}

void SetUniform(RValue* args, int32_t argc, bool integer) {
    CommitIfChanged();
    int32_t handle = I(args, argc, 0);
    // The number of components comes from the call itself, limited to four: a handle and two
    // values give argc 3, so count 2 and v = {a, b, 0, 0}. Further values are ignored.
    int count = std::min(std::max(argc - 1, 0), 4);
    float v[4] = {0, 0, 0, 0};
    for (int i = 0; i < count; ++i) v[i] = F(args, argc, 1 + i);
    if (integer) Shader_SetUniformI(handle, count, v);
    else Shader_SetUniformF(handle, count, v);
}

GR_BUILTIN(F_ShaderSetUniformI) { GR_UNUSED; SetUniform(args, argc, true); }
GR_BUILTIN(F_ShaderSetUniformFB) { GR_UNUSED; SetUniform(args, argc, false); }

// The first row of an array argument; null (with the error) when it is not an array.
const RefArrayRow* ArrayRow(RValue* args, int32_t argc) {
    // argc is tested first because args[1] may not exist in a short call.
    if (argc < 2 || args[1].Kind() != VALUE_ARRAY || !args[1].arr) {
        ShowRuntimeError("%s", "Illegal argument type");
        return nullptr;
    }
    RefArray* a = args[1].arr;
    // Static, so the returned pointer stays valid. It lets callers treat an array with no rows as
    // a row of length 0.
    static const RefArrayRow kEmpty{0, nullptr};
    return a->rowCount > 0 ? &a->rows[0] : &kEmpty;
}

// The caller must keep n within row->length, since items is indexed without a bounds check.
std::vector<float> RowValues(const RefArrayRow* row, int n, bool integer) {
    std::vector<float> v(static_cast<size_t>(n), 0.0f);
    for (int i = 0; i < n; ++i) {
        RValue* e = &row->items[i];
        double d = Arg_GetReal(e, 1, 0);
        // The integer form drops the fraction toward zero (2.9 becomes 2, -2.9 becomes -2) but
        // still stores floats, so both forms share one upload call.
        v[size_t(i)] = integer ? float(int32_t(d)) : float(d);
    }
    return v;
}

void SetArray(RValue* args, int32_t argc, bool integer) {
    const RefArrayRow* row = ArrayRow(args, argc);
    // Leaving before the commit means a non-array argument does not touch the batch or the pending
    // shader.
    if (!row) return;
    CommitIfChanged();
    if (row->length == 0) return ShowRuntimeError("%s", "Illegal array count");
    std::vector<float> v = RowValues(row, row->length, integer);
    Shader_SetUniformFArray(I(args, argc, 0), row->length, v.data());
}

GR_BUILTIN(F_ShaderSetUniformIArray) { GR_UNUSED; SetArray(args, argc, true); }
GR_BUILTIN(F_ShaderSetUniformFArray) { GR_UNUSED; SetArray(args, argc, false); }

GR_BUILTIN(F_ShaderSetUniformMatrix) {
    GR_UNUSED;
    CommitIfChanged();
    // The script supplies just the uniform handle; the matrix sent is the current world transform.
    Shader_SetUniformMatrix(I(args, argc, 0), 1, g_Transform.slots[kSlotWorld]);
}

GR_BUILTIN(F_ShaderSetUniformMatrixArray) {
    GR_UNUSED;
    const RefArrayRow* row = ArrayRow(args, argc);
    if (!row) return;
    CommitIfChanged();
    // Rounds down to whole 4x4 matrices: 35 values give n = 32 and two matrices, the last three
    // being ignored, while 15 values give 0 and the error below.
    int n = row->length - row->length % 16;
    if (n == 0) return ShowRuntimeError("%s", "Illegal array count");
    std::vector<float> v = RowValues(row, n, false);
    Shader_SetUniformMatrix(I(args, argc, 0), n / 16, v.data());
}

GR_BUILTIN(F_ShadersAreSupported) { GR_UNUSED; SetReal(result, GR_D3D_ShadersSupported() ? 1 : 0); }

// A live texture id, or a known texture-page item whose page is live; null otherwise.
DeviceTexture* HandleTexture(intptr_t h) {
    // Texture ids must be tested first, as the remaining handles are looked up as texture-page
    // entries.
    if (GR_Handle_IsTextureId(h)) return GR_Texture_GetDeviceTexture(int32_t(h));
    TPageEntry* e = GR_Handle_ToEntry(h);
    return e ? GR_Texture_GetDeviceTexture(e->tp) : nullptr;
}

GR_BUILTIN(F_TextureSetStage) {
    GR_UNUSED;
    int32_t stage = I(args, argc, 0);
    DeviceTexture* t = HandleTexture(Arg_GetPtr(args, argc, 1));
    // Geometry already queued must be drawn before the binding changes, or it would pick up the
    // new texture.
    BatchFlush();
    DeviceTexture_Bind(stage, t);
}

GR_BUILTIN(F_TextureGetTexelWidth) {
    GR_UNUSED;
    DeviceTexture* t = HandleTexture(Arg_GetPtr(args, argc, 0));
    // A width of 256 gives 0.00390625. A missing texture or a zero width gives 1.0, which also
    // avoids dividing by zero.
    SetReal(result, t && t->width > 0 ? 1.0 / double(t->width) : 1.0);
}
GR_BUILTIN(F_TextureGetTexelHeight) {
    GR_UNUSED;
    DeviceTexture* t = HandleTexture(Arg_GetPtr(args, argc, 0));
    SetReal(result, t && t->height > 0 ? 1.0 / double(t->height) : 1.0);
}

struct Entry {
    const char* name;
    TRoutine fn;
    // The entries with -1 are the scalar uniform setters, which work out their value count from
    // argc.
    int32_t argc;
};

const Entry kTable[] = {
    {"shader_set", F_ShaderSetB, 1}, {"shader_reset", F_ShaderResetB, 1},
    {"shader_current", F_ShaderCurrent, 0}, {"shader_get_name", F_ShaderGetName, 1},
    {"shader_is_compiled", F_ShaderIsCompiled, 1}, {"shader_get_uniform", F_ShaderGetUniform, 2},
    {"shader_get_sampler_index", F_ShaderGetSamplerIndex, 2}, {"shader_set_uniform_i", F_ShaderSetUniformI, -1},
    {"shader_set_uniform_f", F_ShaderSetUniformFB, -1}, {"shader_set_uniform_i_array", F_ShaderSetUniformIArray, 2},
    {"shader_set_uniform_f_array", F_ShaderSetUniformFArray, 2},
    {"shader_set_uniform_matrix", F_ShaderSetUniformMatrix, 1},
    {"shader_set_uniform_matrix_array", F_ShaderSetUniformMatrixArray, 2},
    {"shaders_are_supported", F_ShadersAreSupported, 0}, {"texture_set_stage", F_TextureSetStage, 2},
    {"texture_get_texel_width", F_TextureGetTexelWidth, 1}, {"texture_get_texel_height", F_TextureGetTexelHeight, 1},
};

} // namespace

// Entry for C++ callers. The count is passed on without the limit applied in SetUniform, so the
// caller must keep it within the four values.
void F_ShaderSetUniformF(int32_t handle, int count, const float values[4]) {
    CommitIfChanged();
    Shader_SetUniformF(handle, count, values);
}

void Function_Shader_Init() {
    for (const Entry& e : kTable) Function_Add(e.name, e.fn, e.argc, 1);
}
