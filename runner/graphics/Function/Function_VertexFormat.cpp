// The vertex format built-ins: open a format, add elements, end it under a new id, delete it.
#include <string>

#include "runner/graphics/Function/Graphics_Builtins.h"
#include "runner/graphics_api/Batch.h"
#include "runner/graphics_api/VertexFormat.h"

using namespace grb;

namespace {

// The one format under construction, null when none is open. All the add built-ins work on it, so
// only one can be open at a time.
VertexFormat* s_Building = nullptr;
// The mask bit for the next element, which the checked vertex writers use to track what is
// written. It is 0 when no format is open or when all 32 bits are used.
uint32_t s_NextBit = 0;

void Report(const std::string& text) {
    if (g_CoreServices.showErrorTrace) g_CoreServices.showErrorTrace(text.c_str(), 0);
}

// Adds one element for a fixed add built-in, or reports with the built-in's name.
void AddFixed(const char* name, int32_t type, int32_t usage) {
    // Tested before the bit, because the bit is also 0 when no format is open and the wrong
    // message would appear.
    if (!s_Building) return Report(std::string(name) + "(): haven't started a new format.");
    if (s_NextBit == 0) return Report(std::string(name) + "(): Too many elements");
    VertexFormat_AddElement(s_Building, type, usage, s_NextBit);
    // Elements get the bits 1, 2, 4 and so on. After the 32nd element the shift drops the top bit
    // and leaves 0, so a 33rd is refused above.
    s_NextBit <<= 1;
}

GR_BUILTIN(F_VertexFormatBegin) {
    GR_UNUSED;
    SetReal(result, -1);
    if (argc != 0) return Report("vertex_format_begin(): Illegal argument count");
    // Starting again would lose the open format, so it must be ended first.
    if (s_Building) return Report("vertex_format_begin(): Can't start a new format, still creating another one.");
    s_Building = new VertexFormat;
    s_NextBit = 1;
}

GR_BUILTIN(F_AddPosition) { GR_UNUSED; AddFixed("vertex_format_add_position", 2, 1); }
GR_BUILTIN(F_AddPosition3d) { GR_UNUSED; AddFixed("vertex_format_add_position_3d", 3, 1); }
GR_BUILTIN(F_AddColour) { GR_UNUSED; AddFixed("vertex_format_add_colour", 5, 2); }
GR_BUILTIN(F_AddNormal) { GR_UNUSED; AddFixed("vertex_format_add_normal", 3, 3); }
GR_BUILTIN(F_AddTexcoord) { GR_UNUSED; AddFixed("vertex_format_add_textcoord", 2, 4); }

GR_BUILTIN(F_AddCustom) {
    GR_UNUSED;
    int32_t type = I(args, argc, 0), usage = I(args, argc, 1);
    // Both numbers are checked before AddFixed, so a bad type is reported even when no format is
    // open.
    if (type < 1 || type > 6) return Report("vertex_format_add_custom(): illegal types");
    if (usage < 1 || usage > 14) return Report("vertex_format_add_custom(): illegal usage");
    AddFixed("vertex_format_add_custom", type, usage);
}

GR_BUILTIN(F_VertexFormatEnd) {
    GR_UNUSED;
    if (!s_Building) return Report("vertex_format_end(): Can't end format, you haven't started one yet.");
    int32_t id = VertexFormat_Publish(s_Building);
    // The published format is let go here, so later add calls cannot alter it and the next
    // vertex_format_begin makes a new one.
    s_Building = nullptr;
    s_NextBit = 0;
    SetReal(result, id);
}

GR_BUILTIN(F_VertexFormatDelete) {
    GR_UNUSED;
    uint32_t id = Arg_GetUInt32(args, argc, 0);
    // Vertices still waiting in the batch are drawn first, before the format is removed.
    BatchFlush();
    VertexFormat_Delete(id);
}

} // namespace

void Function_VertexFormat_Init() {
    struct Entry {
        const char* name;
        TRoutine fn;
        int32_t argc;
    };
    // The colour and texcoord adders are registered under two spellings each, with one routine
    // behind both.
    const Entry table[] = {
        {"vertex_format_begin", F_VertexFormatBegin, 0},
        {"vertex_format_add_position", F_AddPosition, 0},
        {"vertex_format_add_position_3d", F_AddPosition3d, 0},
        {"vertex_format_add_colour", F_AddColour, 0},
        {"vertex_format_add_color", F_AddColour, 0},
        {"vertex_format_add_normal", F_AddNormal, 0},
        {"vertex_format_add_textcoord", F_AddTexcoord, 0},
        {"vertex_format_add_texcoord", F_AddTexcoord, 0},
        {"vertex_format_add_custom", F_AddCustom, 2},
        {"vertex_format_end", F_VertexFormatEnd, 0},
        {"vertex_format_delete", F_VertexFormatDelete, 1},
    };
    for (const Entry& e : table) Function_Add(e.name, e.fn, e.argc, 1);
}
