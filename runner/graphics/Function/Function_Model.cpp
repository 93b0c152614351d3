// The 3D model built-ins: create, clear, append commands, load and save (files and buffers), draw.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/sys/LoadSave.h"
#include "runner/assets/Support_Stream.h"
#include "runner/graphics/Function/Graphics_Builtins.h"
#include "runner/graphics/Graphics_Model.h"
#include "runner/graphics_api/GraphicsLog.h"

using namespace grb;

namespace {

// Argument 0 is the model index in the built-ins that take a model. Callers test for null and then
// do nothing.
Model* ModelArg(RValue* args, int32_t argc) { return Model_Get(I(args, argc, 0)); }

// Appends a command of `kind` whose fields are the arguments after the index; whole fields read as
// whole numbers, flags as flags.
template <int32_t Kind, int Fields>
GR_BUILTIN(F_Append) {
    GR_UNUSED;
    Model* m = ModelArg(args, argc);
    if (!m) return;
    ModelCommand c;
    c.kind = Kind;
    // Field i comes from argument i + 1, because argument 0 is the model. For kinds 11 and 12,
    // field 8 is a flag, so argument 9 is stored as exactly 1 or 0.
    for (int i = 0; i < Fields; ++i) {
        if (!Model_IsWholeField(Kind, i)) c.f[i] = F(args, argc, 1 + i);
        else if ((Kind == 11 || Kind == 12) && i == 8) c.whole[i] = B(args, argc, 1 + i) ? 1 : 0;
        else c.whole[i] = I(args, argc, 1 + i);
    }
    // For kind 0 this replaces whatever the loop put in f[0], so the single field is stored as a
    // float made from the integer reading of argument 1.
    if (Kind == 0) c.f[0] = float(I(args, argc, 1));
    Model_Append(m, c);
}

// Returns the index that the other model built-ins expect as argument 0.
GR_BUILTIN(F_Create) { GR_UNUSED; SetReal(result, Model_Create()); }
GR_BUILTIN(F_Destroy) { GR_UNUSED; Model_Destroy(I(args, argc, 0)); }
GR_BUILTIN(F_Clear) {
    GR_UNUSED;
    if (Model* m = ModelArg(args, argc)) Model_Clear(m);
}

GR_BUILTIN(F_Load) {
    GR_UNUSED;
    // Set first, so that each early return below answers 0.
    SetReal(result, 0);
    Model* m = ModelArg(args, argc);
    const char* name = Arg_GetString(args, argc, 1);
    std::string file = name ? name : "";
    if (!m) return;
    // Either place is enough. If the file is in neither, the name is logged and the model stays as
    // it was.
    if (!LoadSave_SaveFileExists(file) && !LoadSave_BundleFileExists(file))
        return GR_LogDebug("d3d_model_load - unable to find file %s\n", file.c_str());
    CStream stream(0);  // stays empty when the file cannot be read
    stream.LoadFromFile(file.c_str(), 0);
    // Found but not loaded (no data, another version) answers 0 like a missing file.
    SetReal(result, Model_FromText(m, stream.GetMemory(), size_t(stream.GetSize())) ? 1 : 0);
}

GR_BUILTIN(F_Save) {
    GR_UNUSED;
    Model* m = ModelArg(args, argc);
    const char* name = Arg_GetString(args, argc, 1);
    if (!m || !name) return;
    // The file form uses CR LF line ends, while F_SaveBuffer writes the lines as separate strings.
    std::string text = Model_ToText(*m, "\r\n");
    LoadSave_WriteSaveFile(name, text.data(), text.size());
}

GR_BUILTIN(F_LoadBuffer) {
    GR_UNUSED;
    GR_LogDebug("Calling d3d_model_load_buffer");
    Model* m = ModelArg(args, argc);
    const GRByteBuffers& bb = g_GRServices.byteBuffers;
    uint8_t* data = nullptr;
    uint32_t size = 0, used = 0;
    bool wraps = false;
    // The block hook is optional. It must succeed before data, size and used are read.
    if (!m || !bb.block || !bb.block(I(args, argc, 1), &data, &size, &used, &wraps)) return;
    // A stream over the buffer's written bytes; the buffer keeps them.
    CStream stream(0);
    stream.external = true;
    // Limits the stream to the allocated size: with used at 300 and size at 256, it covers 256
    // bytes.
    stream.SetMemory(data, std::min(used, size));
    // The outcome is not passed to the script, unlike in F_Load.
    Model_FromText(m, stream.GetMemory(), size_t(stream.GetSize()));
}

GR_BUILTIN(F_SaveBuffer) {
    GR_UNUSED;
    Model* m = ModelArg(args, argc);
    const GRByteBuffers& bb = g_GRServices.byteBuffers;
    int32_t id = I(args, argc, 1);
    uint8_t* data = nullptr;
    uint32_t size = 0, used = 0;
    bool wraps = false;
    // The call only confirms that the buffer id is good; the values it fills in are not used
    // afterwards.
    if (!m || !bb.block || !bb.writeString || !bb.block(id, &data, &size, &used, &wraps)) return;
    for (const std::string& line : Model_ToBufferLines(*m)) bb.writeString(id, line.c_str());
    // Done after all lines are written, so the buffer is left at its start and not behind the
    // model text.
    if (bb.seekStart) bb.seekStart(id);
}

GR_BUILTIN(F_Draw) {
    GR_UNUSED;
    Model* m = ModelArg(args, argc);
    // Argument 4 is handed on as a pointer, not as a number.
    if (m) Model_Draw(m, F(args, argc, 1), F(args, argc, 2), F(args, argc, 3), Arg_GetPtr(args, argc, 4));
}

// One registration row: the script name, its function and the argument count given to
// Function_Add.
struct Entry {
    const char* name;
    TRoutine fn;
    int32_t argc;
};

// For the F_Append rows the count must be Fields + 1, the extra one being the model index:
// F_Append<9, 10> takes 11. The color and colour spellings share one function.
const Entry kTable[] = {
    {"d3d_model_create", F_Create, 0},
    {"d3d_model_destroy", F_Destroy, 1},
    {"d3d_model_clear", F_Clear, 1},
    {"d3d_model_load", F_Load, 2},
    {"d3d_model_save", F_Save, 2},
    {"d3d_model_load_buffer", F_LoadBuffer, 2},
    {"d3d_model_save_buffer", F_SaveBuffer, 2},
    {"d3d_model_draw", F_Draw, 5},
    {"d3d_model_primitive_begin", F_Append<0, 1>, 2},
    {"d3d_model_primitive_end", F_Append<1, 0>, 1},
    {"d3d_model_vertex", F_Append<2, 3>, 4},
    {"d3d_model_vertex_color", F_Append<3, 5>, 6},
    {"d3d_model_vertex_colour", F_Append<3, 5>, 6},
    {"d3d_model_vertex_texture", F_Append<4, 5>, 6},
    {"d3d_model_vertex_texture_color", F_Append<5, 7>, 8},
    {"d3d_model_vertex_texture_colour", F_Append<5, 7>, 8},
    {"d3d_model_vertex_normal", F_Append<6, 6>, 7},
    {"d3d_model_vertex_normal_color", F_Append<7, 8>, 9},
    {"d3d_model_vertex_normal_colour", F_Append<7, 8>, 9},
    {"d3d_model_vertex_normal_texture", F_Append<8, 8>, 9},
    {"d3d_model_vertex_normal_texture_color", F_Append<9, 10>, 11},
    {"d3d_model_vertex_normal_texture_colour", F_Append<9, 10>, 11},
    {"d3d_model_block", F_Append<10, 8>, 9},
    {"d3d_model_cylinder", F_Append<11, 10>, 11},
    {"d3d_model_cone", F_Append<12, 10>, 11},
    {"d3d_model_ellipsoid", F_Append<13, 9>, 10},
    {"d3d_model_wall", F_Append<14, 8>, 9},
    {"d3d_model_floor", F_Append<15, 8>, 9},
};

} // namespace

// Adds the whole table with the flag byte 1, whatever the runtime version.
void Function_Model_Init() {
    for (const Entry& e : kTable) Function_Add(e.name, e.fn, e.argc, 1);
}
