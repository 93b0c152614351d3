// The vertex buffer built-ins: creation, the checked and fast vertex writers, submit, freeze and queries.
#include <algorithm>
#include <cstring>
#include <string>

#include "runner/core/Code/Code_Error.h"
#include "runner/core/Support/Buffer_Copy.h"
#include "runner/graphics/Function/Graphics_Builtins.h"
#include "runner/graphics/Graphics_Texture.h"
#include "runner/graphics_api/VertexBuffer.h"
#include "runner/graphics_api/VertexFormat.h"

using namespace grb;

namespace {

// Returns to its caller, so each use must leave the built-in itself; hence the "return Fatal(...)"
// form. Without the service the text is dropped.
void Fatal(const char* text) {
    if (g_CoreServices.showErrorTrace) g_CoreServices.showErrorTrace(text, 1);
}

// An unfrozen buffer, or null.
VertexBuffer* Writable(int32_t index) {
    // An unknown index and a frozen buffer both give null, so the callers' messages cannot tell
    // the two apart.
    VertexBuffer* b = VertexBuffer_Get(index);
    return (b && !b->frozen) ? b : nullptr;
}

// The device texture a texture argument names: a texture id, -1 for none, else a known page item.
DeviceTexture* TextureOf(intptr_t value) {
    // The range test comes before the narrowing to int32_t; otherwise a large handle could be cut
    // down to the number of some existing texture. An existing texture id wins over a page item
    // handle.
    if (value != -1 && value >= INT32_MIN && value <= INT32_MAX && GR_Texture_Exists(int32_t(value)))
        return GR_Texture_GetDeviceTexture(int32_t(value));
    if (value == -1) return nullptr;
    // A value that is neither a texture nor a known page item ends as null, the same as passing
    // -1.
    TPageEntry* e = GR_Handle_ToEntry(value);
    return e ? GR_Texture_GetDeviceTexture(e->tp) : nullptr;
}

// ---- creation and queries

GR_BUILTIN(F_CreateBuffer) {
    GR_UNUSED;
    if (argc != 0) {
        SetReal(result, -1);
        return Fatal("vertex_create_buffer: Illegal argument count");
    }
    SetReal(result, VertexBuffer_Create(32768));
}

GR_BUILTIN(F_CreateBufferExt) {
    GR_UNUSED;
    // Requests below 256 bytes are raised: 10 becomes 256, while 1000 stays 1000.
    SetReal(result, VertexBuffer_Create(std::max<uint32_t>(Arg_GetUInt32(args, argc, 0), 256)));
}

// A new buffer, ended at once with the format, filled by `fill`; its index.
template <typename Fill>
int32_t CreateEnded(uint32_t capacity, VertexFormat* f, int32_t vertices, uint32_t written, Fill fill) {
    int32_t index = VertexBuffer_Create(capacity);
    VertexBuffer* b = VertexBuffer_Get(index);
    // The callback writes straight into the new storage, so it must stay within the capacity
    // passed above.
    fill(b->data);
    b->vertexCount = vertices;
    b->writeOffset = written;
    // Setting the submit format is what vertex_end does for a built buffer. It lets the new buffer
    // pass the test in F_Submit without a begin and end pair.
    b->submitFormatId = f->id;
    b->elementCount = uint32_t(f->elementCount);
    return index;
}

GR_BUILTIN(F_CreateFromBuffer) {
    GR_UNUSED;
    // Stands as the result on every early return below; only a finished buffer replaces it.
    SetReal(result, -1);
    if (argc != 2) return Fatal("vertex_create_buffer_from_buffer: Illegal argument count");
    uint8_t* data = nullptr;
    uint32_t size = 0, used = 0;
    bool wraps = false;
    const GRByteBuffers& bb = g_GRServices.byteBuffers;
    if (!bb.block || !bb.block(I(args, argc, 0), &data, &size, &used, &wraps))
        return Fatal("vertex_create_buffer_from_buffer: specified buffer doesn't exists");
    VertexFormat* f = VertexFormat_Get(Arg_GetUInt32(args, argc, 1));
    if (!f) return Fatal("vertex_create_buffer_from_buffer: specified vertex format doesn't exist");
    // Keeps the copy inside the source block should the used count exceed its size.
    used = std::min(used, size);
    // Only whole vertices count: 100 used bytes with a stride of 24 give 4 vertices, though all
    // 100 bytes are copied. A format with stride 0 gives 0 vertices instead of a division by zero.
    int32_t vertices = f->stride ? int32_t(used / f->stride) : 0;
    SetReal(result, CreateEnded(std::max<uint32_t>(used, 256), f, vertices, used,
                                [&](uint8_t* dst) { if (used) std::memcpy(dst, data, used); }));
}

GR_BUILTIN(F_CreateFromBufferExt) {
    GR_UNUSED;
    SetReal(result, -1);
    if (argc != 4) return Fatal("vertex_create_buffer_from_buffer_ext: Illegal argument count");
    uint8_t* data = nullptr;
    uint32_t size = 0, used = 0;
    bool wraps = false;
    const GRByteBuffers& bb = g_GRServices.byteBuffers;
    if (!bb.block || !bb.block(I(args, argc, 0), &data, &size, &used, &wraps))
        return Fatal("vertex_create_buffer_from_buffer_ext: specified buffer doesn't exists");
    VertexFormat* f = VertexFormat_Get(Arg_GetUInt32(args, argc, 1));
    if (!f) return Fatal("vertex_create_buffer_from_buffer_ext: specified vertex format doesn't exist");
    int32_t offset = I(args, argc, 2), count = I(args, argc, 3);
    // Computed in 64 bits so that the limit test sees the true size: 300000000 vertices of 24
    // bytes are 7200000000, which is refused, where 32 bits would have wrapped to a small number.
    // A negative count becomes 0 only for this product and is refused just below.
    uint64_t bytes = uint64_t(uint32_t(std::max(count, 0))) * f->stride;
    if (offset < 0 || count < 0 || bytes > 0xFFFFFFFFull)
        return Fatal("vertex_create_buffer_from_buffer_ext: could not create vertex buffer");
    // The source offset clamps into the byte buffer, or wraps round it; bytes not copied stay zero.
    int32_t n = int32_t(std::min<uint64_t>(bytes, INT32_MAX));
    SetReal(result, CreateEnded(uint32_t(bytes), f, count, uint32_t(bytes), [&](uint8_t* dst) {
        // The copy takes signed 32-bit lengths, so the source size is capped at INT32_MAX, as n
        // already is.
        Buffer_CopyBlock(dst, n, data, int32_t(std::min<uint32_t>(size, INT32_MAX)), offset, n, 0, false, wraps);
    }));
}

// The result is -1 on success as well, so it does not tell a script whether the buffer was
// deleted.
GR_BUILTIN(F_DeleteBuffer) {
    GR_UNUSED;
    SetReal(result, -1);
    if (argc != 1) return Fatal("vertex_delete_buffer: Illegal argument count");
    uint32_t index = Arg_GetUInt32(args, argc, 0);
    // The index is read unsigned, so the upper half of its range is refused before the cast could
    // make it negative.
    if (index > uint32_t(INT32_MAX) || !VertexBuffer_Get(int32_t(index)))
        return Fatal("vertex_delete_buffer: Invalid vertex buffer specified");
    VertexBuffer_Delete(int32_t(index));
}

// Counts completed vertices only. While a buffer is being built, a vertex with elements still to
// write is not included.
GR_BUILTIN(F_GetNumber) {
    GR_UNUSED;
    SetReal(result, 0);
    if (argc != 1) return Fatal("vertex_get_number: Illegal argument count");
    VertexBuffer* b = VertexBuffer_Get(I(args, argc, 0));
    if (!b) return Fatal("vertex_get_number: specified vertex buffer doesn't exists");
    SetReal(result, b->vertexCount);
}

// Gives the allocated capacity, the limit FastSlot checks against, and not the number of bytes
// written so far.
GR_BUILTIN(F_GetBufferSize) {
    GR_UNUSED;
    VertexBuffer* b = VertexBuffer_Get(I(args, argc, 0));
    if (!b) {
        SetReal(result, -1);
        return ShowRuntimeError("Vertex Buffer index is out of range");
    }
    SetReal(result, double(b->capacity));
}

// ---- building

GR_BUILTIN(F_Begin) {
    GR_UNUSED;
    VertexBuffer* b = Writable(I(args, argc, 0));
    if (!b) return ShowRuntimeError("Illegal vertex buffer specified");
    VertexFormat* f = VertexFormat_Get(Arg_GetUInt32(args, argc, 1));
    if (!f) return ShowRuntimeError("Illegal vertex format specified");
    // Writing restarts at offset 0, so a buffer can be built again and its old vertices are
    // overwritten. Both progress trackers are cleared: the mask for the checked writers and the
    // element counter for the fast ones.
    b->writtenMask = b->writeOffset = b->elementCounter = 0;
    b->vertexCount = 0;
    // The id and the pointer are both kept because the checked writers look the format up by id,
    // while the fast ones use the pointer without a lookup.
    b->buildingFormatId = f->id;
    b->buildingFormat = f;
    b->elementCount = uint32_t(f->elementCount);
}

GR_BUILTIN(F_End) {
    GR_UNUSED;
    VertexBuffer* b = Writable(I(args, argc, 0));
    if (!b) return ShowRuntimeError("Illegal vertex buffer specified.");
    // A mask other than 0 means the checked writers have started a vertex but not filled all its
    // elements. The fast writers do not use the mask.
    if (b->writtenMask != 0) return ShowRuntimeError("Must finish writing vertex before end.");
    // The format id moves from building to submit. From here the writers refuse the buffer until
    // the next vertex_begin, and F_Submit and F_Freeze accept it.
    b->submitFormatId = b->buildingFormatId;
    b->buildingFormatId = -1;
    b->buildingFormat = nullptr;
}

// The checked writers' common part: the buffer being built, or null after reporting.
VertexBuffer* CheckWrite(RValue& result, int32_t argc, RValue* args, int32_t expected) {
    SetReal(result, 0);
    // Fatal returns nothing, so the comma expression supplies the null; reporting and leaving fit
    // in one statement.
    if (argc != expected) return Fatal("VERTEX BUILDER: Illegal argument count"), nullptr;
    VertexBuffer* b = Writable(I(args, argc, 0));
    if (!b) return Fatal("VERTEX BUILDER: Illegal vertex buffer specified."), nullptr;
    if (b->buildingFormatId == -1) return Fatal("VERTEX BUILDER: Must use vertex_begin() before writing to buffer"), nullptr;
    VertexFormat* f = VertexFormat_Get(uint32_t(b->buildingFormatId));
    // Room for a whole vertex is secured once, at its first element, so the later elements of that
    // vertex need no check. It has to happen before NextElement takes an address from the buffer's
    // data.
    if (f && b->writtenMask == 0) VertexBuffer_EnsureRoom(b, f->stride);
    return b;
}

// Marks the first unwritten element of the usage (0: any) and type; its address, or null after reporting.
uint8_t* NextElement(VertexBuffer* b, int32_t usage, int32_t type) {
    VertexFormat* f = VertexFormat_Get(uint32_t(b->buildingFormatId));
    if (!f) return Fatal("VERTEX BUILDER: vertex format invalid\n\n"), nullptr;
    bool matched = false;
    for (const VertexElement& e : f->elements) {
        // Elements of a vertex may be written in any order. With a format of 2D position then
        // texcoord, both of type 2, vertex_texcoord skips the position because the usage differs,
        // while vertex_float2, with usage 0, takes whichever comes first in the format and is
        // still unwritten.
        if (e.type != type || (usage != 0 && e.usage != usage)) continue;
        matched = true;
        if (b->writtenMask & e.bit) continue;
        b->writtenMask |= e.bit;
        // The address must be taken before the block below, which moves the write offset to the
        // next vertex when this element is the last one.
        uint8_t* at = b->data + b->writeOffset + e.offset;
        // The vertex counts as complete here, just before the caller stores the last element's
        // bytes, so a caller given an address must fill it.
        if (b->writtenMask == f->fullMask) {
            b->writtenMask = 0;
            b->writeOffset += f->stride;
            ++b->vertexCount;
        }
        return at;
    }
    // Tells apart a format that lacks such an element and one whose matching elements are all
    // filled in the current vertex.
    Fatal(matched ? "VERTEX BUILDER: element already written, must write the whole vertex first\n\n"
                  : "VERTEX BUILDER: Vertex format does not contain selected type.\n\n");
    return nullptr;
}

// Argument 0 is the buffer, so float i comes from argument 1 + i and lands at byte 4 * i. Copying
// bytes means the address need not be aligned for a float.
void StoreFloats(uint8_t* at, RValue* args, int32_t argc, int n) {
    for (int i = 0; i < n; ++i) {
        float v = F(args, argc, 1 + i);
        std::memcpy(at + 4 * i, &v, 4);
    }
}
void StoreWord(uint8_t* at, uint32_t w) { std::memcpy(at, &w, 4); }
uint32_t ColourArg(RValue* args, int32_t argc) { return GR_Colour_ToARGB(I(args, argc, 1), F(args, argc, 2)); }
// The first value takes the lowest byte: 1, 2, 3, 4 become 0x04030201. Each is cut to eight bits,
// so 261 is stored as 5.
uint32_t Ubyte4Arg(RValue* args, int32_t argc) {
    uint32_t w = 0;
    for (int i = 0; i < 4; ++i) w |= (Arg_GetUInt32(args, argc, 1 + i) & 0xFF) << (8 * i);
    return w;
}

// One checked writer of `floats` floats into the element of (usage, type).
template <int32_t Usage, int32_t Type, int Floats>
GR_BUILTIN(F_WriteFloats) {
    (void)self, (void)other;
    VertexBuffer* b = CheckWrite(result, argc, args, 1 + Floats);
    if (!b) return;
    if (uint8_t* at = NextElement(b, Usage, Type)) StoreFloats(at, args, argc, Floats);
}

// Usage 2 and type 5 are the pair that vertex_format_add_colour puts in a format. The colour and
// its separate alpha are merged into one word.
GR_BUILTIN(F_WriteColour) {
    (void)self, (void)other;
    VertexBuffer* b = CheckWrite(result, argc, args, 3);
    if (!b) return;
    if (uint8_t* at = NextElement(b, 2, 5)) StoreWord(at, ColourArg(args, argc));
}
// Fills the same element as F_WriteColour, but the script's word is stored unchanged, alpha
// included.
GR_BUILTIN(F_WriteArgb) {
    (void)self, (void)other;
    VertexBuffer* b = CheckWrite(result, argc, args, 2);
    if (!b) return;
    if (uint8_t* at = NextElement(b, 2, 5)) StoreWord(at, Arg_GetUInt32(args, argc, 1));
}
GR_BUILTIN(F_WriteUbyte4) {
    (void)self, (void)other;
    VertexBuffer* b = CheckWrite(result, argc, args, 5);
    if (!b) return;
    // Usage 0 accepts an element of type 6 whatever its usage.
    if (uint8_t* at = NextElement(b, 0, 6)) StoreWord(at, Ubyte4Arg(args, argc));
}

// ---- fast writers: no element checks; a bad, frozen or unbegun buffer is left alone.

// Room for `size` more bytes of the buffer being built, advancing the write offset; null when none.
uint8_t* FastSlot(RValue* args, int32_t argc, uint32_t size) {
    VertexBuffer* b = Writable(I(args, argc, 0));
    if (!b || b->buildingFormatId == -1 || !b->buildingFormat) return nullptr;
    VertexBuffer_EnsureRoom(b, std::max(b->buildingFormat->stride, size));
    // The sum is made in 64 bits so it cannot wrap, and the slot is refused if the buffer still
    // lacks the room asked for above.
    if (uint64_t(b->writeOffset) + size > b->capacity) return nullptr;
    uint8_t* at = b->data + b->writeOffset;
    b->writeOffset += size;
    // Calls are only counted, not matched to elements. With three elements in the format, the
    // third call completes the vertex. Since the offset moves by the size written, scripts must
    // write the elements in format order and with the format's sizes, or the data lands in the
    // wrong element.
    if (++b->elementCounter >= b->elementCount) {
        ++b->vertexCount;
        b->elementCounter = 0;
    }
    return at;
}

// Leaves result alone, where the checked version sets it to 0.
template <int Floats>
GR_BUILTIN(F_FastFloats) {
    (void)result, (void)self, (void)other;
    if (uint8_t* at = FastSlot(args, argc, 4 * Floats)) StoreFloats(at, args, argc, Floats);
}
GR_BUILTIN(F_FastColour) {
    (void)result, (void)self, (void)other;
    if (uint8_t* at = FastSlot(args, argc, 4)) StoreWord(at, ColourArg(args, argc));
}
GR_BUILTIN(F_FastArgb) {
    (void)result, (void)self, (void)other;
    if (uint8_t* at = FastSlot(args, argc, 4)) StoreWord(at, Arg_GetUInt32(args, argc, 1));
}
GR_BUILTIN(F_FastUbyte4) {
    (void)result, (void)self, (void)other;
    if (uint8_t* at = FastSlot(args, argc, 4)) StoreWord(at, Ubyte4Arg(args, argc));
}

// ---- submit and freeze

void Submit(VertexBuffer* b, RValue* args, int32_t argc) {
    if (!VertexBuffer_Submit(b, I(args, argc, 1), TextureOf(Arg_GetPtr(args, argc, 2))))
        Fatal("vertex_submit: vertex format invalid");
}

GR_BUILTIN(F_Submit) {
    GR_UNUSED;
    SetReal(result, -1);
    if (argc != 3) return Fatal("vertex_submit: Illegal argument count");
    VertexBuffer* b = VertexBuffer_Get(I(args, argc, 0));
    if (!b) return Fatal("vertex_submit: Illegal vertex buffer specified.");
    if (b->submitFormatId == -1) return Fatal("vertex_submit: Must finish with vertex_end() before submitting.");
    int32_t type = I(args, argc, 1);
    // An unfrozen buffer accepts primitive types 1 to 6, a frozen one only 1 to 5.
    if (type < 1 || type > (b->frozen ? 5 : 6)) return Fatal("vertex_submit: Primitive type error.");
    Submit(b, args, argc);
}

// Refuses bad input silently and does not look at the argument count; only a failed submit is
// reported.
GR_BUILTIN(F_FastSubmit) {
    GR_UNUSED;
    SetReal(result, -1);
    VertexBuffer* b = VertexBuffer_Get(I(args, argc, 0));
    int32_t type = I(args, argc, 1);
    if (!b || b->submitFormatId == -1 || type < 1 || type > 6) return;
    Submit(b, args, argc);
}

GR_BUILTIN(F_Freeze) {
    GR_UNUSED;
    SetReal(result, -1);
    if (argc != 1) return Fatal("vertex_freeze: Illegal argument count");
    VertexBuffer* b = Writable(I(args, argc, 0));
    if (!b) return Fatal("vertex_freeze: Illegal vertex buffer specified.");
    // Freezing needs a closed build: no format being built and one ready for submit. Writable
    // refuses frozen buffers, so a frozen one cannot be begun again or frozen twice.
    if (b->buildingFormatId != -1) return Fatal("vertex_freeze: must end the vertex builder first");
    if (b->submitFormatId == -1) return Fatal("vertex_freeze: Must finish with vertex_end() before freezing.");
    if (!VertexBuffer_Freeze(b)) Fatal("vertex_freeze: vertex format invalid");
}

GR_BUILTIN(F_FastFreeze) {
    GR_UNUSED;
    SetReal(result, -1);
    if (VertexBuffer* b = Writable(I(args, argc, 0))) VertexBuffer_Freeze(b);
}

struct Entry {
    const char* name;
    TRoutine checked;
    TRoutine fast;  // null: one implementation
    int32_t argc;
};

// The template arguments are usage, type and number of floats, while AddFixed for the formats
// takes type before usage. So vertex_position with <1, 2, 2> fills the element that
// vertex_format_add_position adds as (2, 1). The argument count is the floats plus one for the
// buffer.
const Entry kTable[] = {
    {"vertex_create_buffer", F_CreateBuffer, nullptr, 0},
    {"vertex_create_buffer_ext", F_CreateBufferExt, nullptr, 1},
    {"vertex_create_buffer_from_buffer", F_CreateFromBuffer, nullptr, 2},
    {"vertex_create_buffer_from_buffer_ext", F_CreateFromBufferExt, nullptr, 4},
    {"vertex_delete_buffer", F_DeleteBuffer, nullptr, 1},
    {"vertex_begin", F_Begin, nullptr, 2},
    {"vertex_end", F_End, nullptr, 1},
    {"vertex_position", F_WriteFloats<1, 2, 2>, F_FastFloats<2>, 3},
    {"vertex_position_3d", F_WriteFloats<1, 3, 3>, F_FastFloats<3>, 4},
    {"vertex_colour", F_WriteColour, F_FastColour, 3},
    {"vertex_color", F_WriteColour, F_FastColour, 3},
    {"vertex_argb", F_WriteArgb, F_FastArgb, 2},
    {"vertex_texcoord", F_WriteFloats<4, 2, 2>, F_FastFloats<2>, 3},
    {"vertex_normal", F_WriteFloats<3, 3, 3>, F_FastFloats<3>, 4},
    {"vertex_float1", F_WriteFloats<0, 1, 1>, F_FastFloats<1>, 2},
    {"vertex_float2", F_WriteFloats<0, 2, 2>, F_FastFloats<2>, 3},
    {"vertex_float3", F_WriteFloats<0, 3, 3>, F_FastFloats<3>, 4},
    {"vertex_float4", F_WriteFloats<0, 4, 4>, F_FastFloats<4>, 5},
    {"vertex_ubyte4", F_WriteUbyte4, F_FastUbyte4, 5},
    {"vertex_submit", F_Submit, F_FastSubmit, 3},
    {"vertex_freeze", F_Freeze, F_FastFreeze, 1},
    {"vertex_get_number", F_GetNumber, nullptr, 1},
    {"vertex_get_buffer_size", F_GetBufferSize, nullptr, 1},
};

} // namespace

// Replaces routines by name, so the table must have been registered first. Rows without a fast
// routine are left as they are.
void VertexBuilder_SelectValidating(bool validating) {
    for (const Entry& e : kTable)
        if (e.fast) Function_Replace(e.name, validating ? e.checked : e.fast);
}

// Registers the checked routines; the fast ones take over only through
// VertexBuilder_SelectValidating(false).
void Function_VertexBuffer_Init() {
    for (const Entry& e : kTable) Function_Add(e.name, e.checked, e.argc, 1);
}
