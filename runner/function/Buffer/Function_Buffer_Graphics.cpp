// The buffer built-ins that reach the drawing side: pixels of surfaces and vertices of vertex buffers.
#include <algorithm>
#include <cstring>

#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Support/Text.h"
#include "runner/function/Buffer/Buffer_Manager.h"
#include "runner/graphics/Graphics_Surface.h"
#include "runner/graphics_api/VertexBuffer.h"
#include "runner/graphics_api/VertexFormat.h"

namespace {

void SetReal(RValue& r, double v) {
  RValue_Clear(&r);
  r = RValue_Real(v);
}

// The buffer and the surface of the first two arguments, after the messages naming what is missing.
Buffer_Standard* BufferWithSurface(RValue* args) {
  int32_t id = Arg_GetInt32(args, 0);
  Buffer_Standard* b = Buffer_Get(id);
  if (!b) {
    ShowRuntimeError("Illegal Buffer Index %d", id);
    return nullptr;
  }
  int32_t surface = Arg_GetInt32(args, 1);
  if (GR_Surface_Exists(surface)) return b;
  ShowRuntimeError("surface does not exist %d", surface);
  return nullptr;
}

void F_GetSurface(RValue&, CInstance*, CInstance*, int32_t, RValue* args) {
  if (Buffer_Standard* b = BufferWithSurface(args))
    b->GetSurface(Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), Arg_GetInt32(args, 3), Arg_GetInt32(args, 4));
}

void F_SetSurface(RValue&, CInstance*, CInstance*, int32_t, RValue* args) {
  if (Buffer_Standard* b = BufferWithSurface(args)) b->SetSurface(Arg_GetInt32(args, 1), Arg_GetInt32(args, 3));
}

// A run of whole vertices of a vertex buffer.
struct Vertices {
  const uint8_t* data = nullptr;
  int32_t total = 0;  // vertices in the buffer
  int32_t first = 0;
  int32_t count = 0;
  uint32_t stride = 0;
};

// What the messages of one built-in say: its name, and the words for a missing vertex buffer
// and for what it does ("create buffer from" or "copy from").
struct Wording {
  const char* name;
  const char* missing;
  const char* action;
};

// All vertices of the vertex buffer of an index, or false after the built-in's message.
bool FindVertices(const Wording& w, int32_t index, Vertices* out) {
  VertexBuffer* vb = VertexBuffer_Get(index);
  if (!vb) {
    ShowRuntimeError("%s: %s", w.name, w.missing);
    return false;
  }
  if (vb->frozen || !vb->data) {
    ShowRuntimeError("%s: Can't %s frozen vertex buffer.", w.name, w.action);
    return false;
  }
  int32_t formatId = vb->submitFormatId >= 0 ? vb->submitFormatId : vb->buildingFormatId;
  VertexFormat* format = formatId >= 0 ? VertexFormat_Get(uint32_t(formatId)) : nullptr;
  // Only whole vertices that lie inside the data are handed out.
  int64_t held = format && format->stride ? int64_t(vb->capacity) / format->stride : 0;
  int32_t total = int32_t(std::min<int64_t>(vb->vertexCount, held));
  if (total <= 0) {
    ShowRuntimeError("%s: Can't %s empty vertex buffer.", w.name, w.action);
    return false;
  }
  // The bytes are copied as they are; a platform that kept vertices in another form would have to convert them.
  if (Platform_NeedsConversion()) {
    ShowRuntimeError("%s: vertex data of this platform cannot be copied to a buffer", w.name);
    return false;
  }
  *out = Vertices{vb->data, total, 0, total, format->stride};
  return true;
}

// Narrows the vertices to count from first (cut to those that remain), or false after the message.
bool ChooseVertices(const char* name, int32_t first, int32_t count, Vertices* v) {
  if (count <= 0) {
    ShowRuntimeError("%s: Specified number of verts invalid.", name);
    return false;
  }
  if (first < 0 || first >= v->total) {
    ShowRuntimeError("%s: Specified start vertex out of range.", name);
    return false;
  }
  v->first = first;
  v->count = std::min(count, v->total - first);
  return true;
}

// A new buffer holding the chosen vertices: its index, or -1 after the message.
int32_t NewBufferOf(const Vertices& v, int32_t kind, int32_t alignment) {
  int64_t size = int64_t(v.stride) * v.count;
  int32_t index = size <= INT32_MAX - 1024 ? Buffer_Create(int32_t(size), kind, alignment) : -1;
  Buffer_Standard* b = Buffer_Get(index);
  if (!b) {
    ShowRuntimeError("buffer_create_from_vertex_buffer: Error occurred created buffer");
    return -1;
  }
  std::memcpy(b->m_Data, v.data + int64_t(v.stride) * v.first, size_t(size));
  return index;
}

bool AlignmentFits(const char* name, int32_t alignment) {
  if (alignment >= 1 && alignment <= 1024) return true;
  ShowRuntimeError("%s: Illegal alignment size", name);
  return false;
}

const Wording kCreate = {"buffer_create_from_vertex_buffer", "Specified vertex buffer doesn't exist.",
                         "create buffer from"};
const Wording kCreateExt = {"buffer_create_from_vertex_buffer_ext", "Specified vertex buffer doesn't exist.",
                            "create buffer from"};
const Wording kCopy = {"buffer_copy_from_vertex_buffer", "Illegal Vertex Buffer Index", "copy from"};

void F_CreateFromVertexBuffer(RValue& r, CInstance*, CInstance*, int32_t, RValue* args) {
  SetReal(r, -1);
  Vertices v;
  if (!FindVertices(kCreate, Arg_GetInt32(args, 0), &v) || !AlignmentFits(kCreate.name, Arg_GetInt32(args, 2))) return;
  SetReal(r, NewBufferOf(v, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2)));
}

void F_CreateFromVertexBufferExt(RValue& r, CInstance*, CInstance*, int32_t, RValue* args) {
  SetReal(r, -1);
  Vertices v;
  if (!FindVertices(kCreateExt, Arg_GetInt32(args, 0), &v) || !AlignmentFits(kCreateExt.name, Arg_GetInt32(args, 2)) ||
      !ChooseVertices(kCreateExt.name, Arg_GetInt32(args, 3), Arg_GetInt32(args, 4), &v))
    return;
  SetReal(r, NewBufferOf(v, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2)));
}

void F_CopyFromVertexBuffer(RValue&, CInstance*, CInstance*, int32_t, RValue* args) {
  Vertices v;
  if (!FindVertices(kCopy, Arg_GetInt32(args, 0), &v) ||
      !ChooseVertices(kCopy.name, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), &v))
    return;
  Buffer_Standard* d = Buffer_Get(Arg_GetInt32(args, 3));
  if (!d) {
    ShowRuntimeError("%s: Illegal Destination Buffer Index", kCopy.name);
    return;
  }
  int64_t all = int64_t(v.stride) * v.total;
  if (all > INT32_MAX - 1024) return;
  bool grow = d->m_Kind == eBufferKind_Grow || d->m_Size == 0;
  Buffer_CopyMemory(d, v.data, int32_t(all), int32_t(v.stride * v.first), int32_t(v.stride * v.count),
                    Arg_GetInt32(args, 4), grow, d->m_Kind == eBufferKind_Wrap, false);
}

}  // namespace

void Function_BufferGraphics_Init() {
  Function_Add("buffer_get_surface", F_GetSurface, 5, 0);
  Function_Add("buffer_set_surface", F_SetSurface, 5, 0);
  Function_Add("buffer_create_from_vertex_buffer", F_CreateFromVertexBuffer, 3, 0);
  Function_Add("buffer_create_from_vertex_buffer_ext", F_CreateFromVertexBufferExt, 5, 0);
  Function_Add("buffer_copy_from_vertex_buffer", F_CopyFromVertexBuffer, 5, 0);
}
