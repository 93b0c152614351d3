// Legacy 3D models: command lists, their text form, and builds compiled per texture value.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runner/graphics/Graphics_D3D.h"

struct DeviceVertexBuffer;
struct DeviceTexture;

// One drawing command: its kind (0 to 15) and ten fields, whole ones held in `whole`.
struct ModelCommand {
    int32_t kind = 0;
    float f[10] = {};
    int32_t whole[10] = {};
};

// Vertices of one list kind of a build, with the device buffer made at its first draw.
struct ModelList {
    std::vector<D3DVertex> vertices;
    DeviceVertexBuffer* device = nullptr;
};

struct ModelBuild {
    uint32_t mark = 1;  // the drawing colour its implicit-colour vertices carry; 1 when none
    intptr_t texture = -1;
    DeviceTexture* deviceTexture = nullptr;
    ModelList triangles, lines, points;
};

struct Model {
    std::vector<ModelCommand> commands;
    std::vector<ModelBuild*> builds;  // one per texture value, oldest first
};

// Whether the field (0-based) of a kind holds a whole number.
bool Model_IsWholeField(int32_t kind, int field);

int32_t Model_Create();
// Null for an index that is negative, too large or freed.
Model* Model_Get(int32_t index);
void Model_Destroy(int32_t index);
void Model_Clear(Model* m);
void Model_Append(Model* m, const ModelCommand& c);
// The text form, lines ended with `eol`.
std::string Model_ToText(const Model& m, const char* eol);
// The buffer form: the header lines and one line per command, in the buffer writer's format.
std::vector<std::string> Model_ToBufferLines(const Model& m);
// Clears the model, then reads the text; false (model left empty) without data or version "100".
bool Model_FromText(Model* m, const uint8_t* data, size_t size);
// Draws at (x, y, z) with a texture value, compiling a build for that value when needed.
void Model_Draw(Model* m, float x, float y, float z, intptr_t texture);
// Builds compiled since start-up (for inspection).
uint64_t Model_CompileCount();
void Model_FreeAll();
