// Shaders: the shader table, pending and current shader, uniforms; the effects run as the device's pixel programs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runner/graphics/Graphics_ShaderEffects.h"

struct ShaderUniform {
    std::string name;
    int stage = 0;        // 1 vertex, 0 pixel
    int registerIndex = 0;
    int registerCount = 1;
    int columns = 1, rows = 1;
    std::vector<float> values;  // 4 floats per register
};

struct ShaderRecord {
    int32_t index = 0;
    std::string name;
    uint32_t type = 0;
    const char* sources[8] = {};
    std::string errorText;  // empty when compiled
    bool hasError = false;
    int failingStage = 0;
    std::vector<std::string> attributes;
    bool compiled = false;
    NativeEffect effect = NativeEffect::None;
    int baseTextureSampler = 0;
    std::vector<ShaderUniform> uniforms;
};

// Fills the table from the loader's "SHDR" records; always true.
bool Shader_Load();
// Adds one record (tests and the loader).
int32_t Shader_Add(const char* name, uint32_t type, const char* const sources[8]);
void Shader_Clear();
int32_t Shader_Count();
ShaderRecord* Shader_Data(int32_t index);
bool Shader_Exists(int32_t index);
int32_t Shader_Find(const char* name);
bool Shader_Compile(ShaderRecord* s);
int32_t Shader_FindConstant(ShaderRecord* s, const char* name);
int32_t Shader_FindSamplerIndex(ShaderRecord* s, const char* name);
void Shader_SetPending(ShaderRecord* s);
void Shader_Commit();
// The shader whose compile error is being reported (null outside that report), for the report's heading.
const ShaderRecord* Shader_FailureReported();
ShaderRecord* Shader_Current();
ShaderRecord* Shader_Pending();
bool Shader_Changed();
bool Shader_SetUniformI(int32_t handle, int count, const float values[4]);
bool Shader_SetUniformF(int32_t handle, int count, const float values[4]);
bool Shader_SetUniformFArray(int32_t handle, int count, const float* values);
bool Shader_SetUniformMatrix(int32_t handle, int count, const float* matrices);
void F_ShaderSet(int32_t index);
void F_ShaderReset();
