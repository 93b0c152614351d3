// The shader table and shader state; the current shader's effect is the device's pixel program.
#include "runner/graphics/Graphics_Shader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runner/assets/Asset_Chunks.h"
#include "runner/core/Code/Code_Error.h"
#include "runner/graphics/Graphics_Surface.h"
#include "runner/graphics_api/Batch.h"
#include "runner/graphics_api/GraphicsLog.h"
#include "runner/graphics_api/Graphics_DisplayM.h"

namespace {

// Keeps the table of shaders and switches the device between their pixel programs and the fixed
// pipeline. A change is made in two steps: a shader is first noted as pending, then committed,
// which flushes the batch and makes it current. Uniform values are stored in the current shader's
// own record, so a shader must be committed before its uniforms can be set. The table owns its
// records, and a shader's index is its position in it, valid until the table is cleared.
std::vector<ShaderRecord*> s_Shaders;
ShaderRecord* s_Current = nullptr;
ShaderRecord* s_Pending = nullptr;
// True while the pending shader differs from the current one, so that a commit is needed.
bool s_Changed = false;
// Set just while a shader's error is being shown, so that the error report can name the shader.
const ShaderRecord* s_FailureReported = nullptr;

void AddUniform(ShaderRecord* s, const char* name, int reg, int columns) {
    ShaderUniform u;
    u.name = name;
    u.stage = 0;
    u.registerIndex = reg;
    u.columns = columns;
    // The setters for single values write elements 0 to 3 directly, so the storage has to exist
    // from the start.
    u.values.assign(4, 0.0f);
    s->uniforms.push_back(u);
}

// The device runs the shader's effect for every pixel of the draws that follow (none: the fixed pipeline).
void SetDeviceProgram(const ShaderRecord* s) {
    if (g_GfxDevice) g_GfxDevice->SetPixelProgram(ShaderEffect_Program(s));
}

} // namespace

int32_t Shader_Add(const char* name, uint32_t type, const char* const sources[8]) {
    auto* s = new ShaderRecord;
    s->index = int32_t(s_Shaders.size());
    s->name = name ? name : "";
    s->type = type;
    // The source pointers are kept without copying the text, which must therefore outlive the
    // record.
    for (int i = 0; i < 8; ++i) s->sources[i] = sources ? sources[i] : nullptr;
    s_Shaders.push_back(s);
    return s->index;
}

void Shader_Clear() {
    // Waiting vertices are drawn with the old program, and the device lets go of it, before the
    // records are deleted.
    if (s_Current) {
        BatchFlush();
        SetDeviceProgram(nullptr);
    }
    s_Current = s_Pending = nullptr;
    s_Changed = false;
    for (ShaderRecord* s : s_Shaders) delete s;
    s_Shaders.clear();
}

// A shader that fails to compile keeps its place in the table with its error flag set, so that the
// indices of those after it do not shift. The result is true even then.
bool Shader_Load() {
    Shader_Clear();
    for (const ShaderChunkRecord& r : ShaderChunk_Records()) {
        int32_t i = Shader_Add(r.name, r.type, r.sources);
        ShaderRecord* s = s_Shaders[size_t(i)];
        for (const char* a : r.attributes) s->attributes.push_back(a ? a : "");
        // Shader_Compile also fails without setting an error when a source is missing, and such a
        // shader gets this general message.
        if (!Shader_Compile(s) && !s->hasError) {
            GR_LogDebug("Invalid shader (is it marked as incompatible type for this target?) \"%s\":\n", s->name.c_str());
            s->hasError = true;
            s->errorText = "Invalid shader";
        }
    }
    return true;
}

int32_t Shader_Count() { return int32_t(s_Shaders.size()); }
ShaderRecord* Shader_Data(int32_t index) {
    return index >= 0 && index < int32_t(s_Shaders.size()) ? s_Shaders[size_t(index)] : nullptr;
}
bool Shader_Exists(int32_t index) { return Shader_Data(index) != nullptr; }

int32_t Shader_Find(const char* name) {
    for (ShaderRecord* s : s_Shaders)
        if (name && s->name == name) return s->index;
    return -1;
}

bool Shader_Compile(ShaderRecord* s) {
    // Entries 6 and 7 are the vertex and fragment sources used here. Both must be present and not
    // empty, though the effect itself is chosen by the shader's name.
    const char* vs = s->sources[6];
    const char* fs = s->sources[7];
    if (!vs || !*vs || !fs || !*fs) return false;
    s->effect = ShaderEffect_ForName(s->name.c_str());
    if (s->effect == NativeEffect::None) {
        // HLSL is not compiled here: only the game's own shaders have native implementations.
        GR_LogDebug("D3DXCompile failed - result\n");
        s->hasError = true;
        s->errorText = "shader compiler not available";
        s->failingStage = 0;
        GR_LogDebug("Error in vertex shader \"%s\":\n\n %s\n", s->name.c_str(), s->errorText.c_str());
        return false;
    }
    // Cleared first, so that compiling the same record again does not list its uniforms twice.
    s->uniforms.clear();
    if (s->effect == NativeEffect::Water) AddUniform(s, "time", 0, 1);
    s->compiled = true;
    s->hasError = false;
    s->errorText.clear();
    s->baseTextureSampler = 0;
    return true;
}

// A name with a leading underscore wins: "time" is looked up as "_time" first and then as "time".
// The result is a position in this shader's uniform list, so it has no meaning for another shader.
int32_t Shader_FindConstant(ShaderRecord* s, const char* name) {
    if (!s || !s->compiled || !name) return -1;
    std::string prefixed = std::string("_") + name;
    for (size_t i = 0; i < s->uniforms.size(); ++i)
        if (s->uniforms[i].name == prefixed) return int32_t(i);
    for (size_t i = 0; i < s->uniforms.size(); ++i)
        if (s->uniforms[i].name == name) return int32_t(i);
    return -1;
}

int32_t Shader_FindSamplerIndex(ShaderRecord* s, const char* name) {
    int32_t h = Shader_FindConstant(s, name);
    return h < 0 ? -1 : s->uniforms[size_t(h)].registerIndex;
}

// The comparison is with the current shader, so going from A to B and back to A before a commit
// leaves nothing to do.
void Shader_SetPending(ShaderRecord* s) {
    s_Pending = s;
    s_Changed = s_Current != s;
}

void Shader_Commit() {
    // Batched vertices were meant for the old program, so they must be drawn before it is
    // replaced.
    BatchFlush();
    s_Changed = false;
    s_Current = s_Pending;
    if (!s_Current) {
        SetDeviceProgram(nullptr);
        Batch_SetBaseTextureStage(0);
        return;
    }
    // A broken shader still becomes current, with the fixed pipeline doing the drawing. Setting it
    // again therefore causes no new commit and no second report until another shader or none has
    // been set.
    if (s_Current->hasError) {
        SetDeviceProgram(nullptr);
        // The report is headed with the shader's name and failing stage.
        struct Reporting {
            explicit Reporting(const ShaderRecord* s) { s_FailureReported = s; }
            // Clearing in the destructor also covers the case where the error call leaves by an
            // exception.
            ~Reporting() { s_FailureReported = nullptr; }
        } reporting(s_Current);
        ShowRuntimeError("%s", s_Current->errorText.c_str());
        return;
    }
    SetDeviceProgram(s_Current);
    Batch_SetBaseTextureStage(s_Current->baseTextureSampler);
}

ShaderRecord* Shader_Current() { return s_Current; }
const ShaderRecord* Shader_FailureReported() { return s_FailureReported; }
ShaderRecord* Shader_Pending() { return s_Pending; }
bool Shader_Changed() { return s_Changed; }

namespace {
// Handles are resolved against the current shader, not the one they were looked up in, and
// anything out of range gives null.
ShaderUniform* UniformFor(int32_t handle) {
    if (!s_Current || !s_Current->compiled) return nullptr;
    if (handle < 0 || handle >= int32_t(s_Current->uniforms.size())) return nullptr;
    return &s_Current->uniforms[size_t(handle)];
}
} // namespace

bool Shader_SetUniformI(int32_t handle, int count, const float values[4]) {
    ShaderUniform* u = UniformFor(handle);
    if (!u) return false;
    // Fractions are cut towards zero, so 2.9 becomes 2 and -2.9 becomes -2. Components from count
    // onwards are set to 0.
    for (int i = 0; i < 4; ++i) u->values[size_t(i)] = i < count ? std::trunc(values[i]) : 0.0f;
    return true;
}

bool Shader_SetUniformF(int32_t handle, int count, const float values[4]) {
    ShaderUniform* u = UniformFor(handle);
    if (!u) return false;
    for (int i = 0; i < 4; ++i) u->values[size_t(i)] = i < count ? values[i] : 0.0f;
    return true;
}

bool Shader_SetUniformFArray(int32_t handle, int count, const float* values) {
    ShaderUniform* u = UniformFor(handle);
    if (!u || count < 1) return false;
    int cols = std::max(u->columns, 1);
    // Rounds up to whole groups, each stored in four floats: 5 values with 2 columns give 3 groups
    // and 12 floats, the last value going to element 8 with zeros after it. Groups beyond the
    // uniform's register count are dropped.
    int groups = (count + cols - 1) / cols;
    groups = std::min(groups, u->registerCount);
    u->values.assign(size_t(groups) * 4, 0.0f);
    for (int g = 0; g < groups; ++g)
        for (int c = 0; c < cols && g * cols + c < count; ++c) u->values[size_t(g * 4 + c)] = values[g * cols + c];
    return true;
}

bool Shader_SetUniformMatrix(int32_t handle, int count, const float* matrices) {
    ShaderUniform* u = UniformFor(handle);
    if (!u || count < 1) return false;
    // Each matrix takes 16 floats, so a count of 2 reads 32 from the caller's array.
    u->values.assign(matrices, matrices + size_t(count) * 16);
    return true;
}

void F_ShaderSet(int32_t index) {
    if (index == -1) {
        Shader_SetPending(nullptr);
    } else {
        ShaderRecord* s = Shader_Data(index);
        if (!s) {
            // An unknown index is reported and leaves the current and pending shaders as they
            // were.
            GR_ReportError("Illegal shader handle");
            return;
        }
        Shader_SetPending(s);
    }
    // Setting the shader that is already current does not flush the batch.
    if (s_Changed) Shader_Commit();
}

void F_ShaderReset() {
    // This flush happens even if no shader was set, unlike in F_ShaderSet.
    BatchFlush();
    Shader_SetPending(nullptr);
    if (s_Changed) Shader_Commit();
}
