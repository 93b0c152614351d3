// The debugger's inspection commands: instances, objects and arrays by handle, data structures, buffers,
// pixels, one structure element, and watch code checked and run in the script engine.
#include <cstring>

#include "runner/assets/Extension_Main.h"
#include "runner/assets/Script_Main.h"
#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Code_Main.h"
#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/Console.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/QbObject.h"
#include "runner/core/Code/VM.h"
#include "runner/core/Code/VM_Debug.h"
#include "runner/core/Code/VM_DebugWrite.h"
#include "runner/function/Buffer/Buffer.h"
#include "runner/function/Buffer/Buffer_Manager.h"
#include "runner/graphics/Graphics_Surface.h"
#include "runner/graphics/Graphics_Texture.h"
#include "runner/graphics_api/Batch.h"
#include "runner/graphics_api/ColourConvert.h"
#include "runner/graphics_api/TexturesM.h"
#include "runner/networking/Debug_Data.h"
#include "runner/networking/Debug_Link.h"

namespace {

// A count read from a request, bounded by the items of `itemBytes` that the bytes left can hold.
int32_t ReadCount(IBuffer* request, int32_t itemBytes) {
  int32_t n = Buffer_ReadInt32Item(request);
  // The bytes left are taken after the count itself was read: with 10 left and items of 4, a count
  // of 50 becomes 2, so a false count cannot drive a loop past the data.
  int32_t most = request->BytesLeft() / itemBytes;
  if (n < 0) return 0;
  return n > most ? most : n;
}

// The low word comes first: words 1 and 2 give 0x0000000200000001. The two reads are separate
// statements because their order must be fixed.
uint64_t ReadU64(IBuffer* request) {
  uint64_t low = Buffer_ReadUInt32Item(request);
  uint64_t high = Buffer_ReadUInt32Item(request);
  return low | (high << 32);
}

// ---------------------------------------------------------------- watch code

struct WatchPackage {
  // Patched in place by ReadWatchPackage before it is checked or run.
  std::vector<uint8_t> code;
  std::vector<std::string> strings;
  bool fixed = true;  // every fix-up landed inside the code
};

// Does no range check, so the caller must have proved that four bytes exist at `at`; memcpy allows
// an unaligned offset.
uint32_t CodeWord(const WatchPackage& p, int64_t at) {
  uint32_t w = 0;
  std::memcpy(&w, p.code.data() + at, 4);
  return w;
}

// Refuses a word that is not wholly inside the code: in 12 bytes, offset 8 is accepted and 9 is
// not. The 64-bit offset keeps the callers' +4 and -4 from wrapping.
bool PutCodeWord(WatchPackage& p, int64_t at, uint32_t w) {
  if (at < 0 || at + 4 > int64_t(p.code.size())) return false;
  std::memcpy(p.code.data() + at, &w, 4);
  return true;
}

// The parts are read in the packet's order: name, code, variable fix-ups, function fix-ups,
// strings, then the last offsets. A bad fix-up only clears `fixed` and reading goes on, so the
// request still ends up at the next watch.
WatchPackage ReadWatchPackage(IBuffer* request) {
  WatchPackage p;
  Debug_ReadString(request);  // the watch's name
  p.code = Debug_ReadBytes(request);
  // Eight bytes is the least a group can take, a name length and a use count; each use below is a
  // kind and an offset, again eight.
  for (int32_t groups = ReadCount(request, 8); groups > 0; --groups) {
    std::string name = Debug_ReadString(request);
    for (int32_t k = ReadCount(request, 8); k > 0; --k) {
      int32_t kind = int32_t(Buffer_ReadUInt32Item(request));
      // The patched word is the one after the given offset, so offset 0 changes bytes 4 to 7.
      int64_t at = int64_t(Buffer_ReadUInt32Item(request)) + 4;
      int32_t id = Variable_FindIdByName(name.c_str(), kind);
      bool inside = at >= 0 && at + 4 <= int64_t(p.code.size());
      // The top four bits of the word stay and the id fills the low 28: 0xA0000000 with id 5
      // becomes 0xA0000005. The test of `inside` comes first because CodeWord reads without a
      // check.
      p.fixed &= inside && PutCodeWord(p, at, (CodeWord(p, at) & 0xF0000000u) | (uint32_t(id) & 0x0FFFFFFFu));
    }
  }
  for (int32_t groups = ReadCount(request, 8); groups > 0; --groups) {
    std::string name = Debug_ReadString(request);
    // Stays -1 unless Function_Find stores an index, and the patched word is then 0xFFFFFFFF.
    int32_t index = -1;
    Function_Find(name.c_str(), &index);
    for (int32_t k = ReadCount(request, 4); k > 0; --k)
      p.fixed &= PutCodeWord(p, int64_t(Buffer_ReadUInt32Item(request)) + 4, uint32_t(index));
  }
  for (int32_t s = ReadCount(request, 4); s > 0; --s) p.strings.push_back(Debug_ReadString(request));
  // Here the word before the offset is overwritten; offset 0 gives -4, which PutCodeWord refuses,
  // and the package is then not run.
  for (int32_t e = ReadCount(request, 4); e > 0; --e)
    p.fixed &= PutCodeWord(p, int64_t(Buffer_ReadUInt32Item(request)) - 4, 0xC0070000u);
  return p;
}

// The counts are taken anew for each check, so they match the tables as they are when the watch
// runs.
VMCheckLimits WatchLimits() {
  VMCheckLimits lim;
  lim.builtinVariables = Variable_BuiltIn_Count();
  lim.functions = Function_Count();
  lim.scripts = Script_Count();
  lim.extensions = Extension_TableSize();
  return lim;
}

// Stands in for self and other when no script frame is current. It is made on first use, shared by
// later watches and deleted in Debug_Close.
CInstance* WatchInstance() {
  if (!g_DebugLink.watchInstance) g_DebugLink.watchInstance = new CInstance(0, 0, 0, 0, false);
  return g_DebugLink.watchInstance;
}

// Runs checked watch code; "Unable to evaluate" when it cannot be run or raised an error.
RValue RunWatchCode(WatchPackage& p) {
  RValue result = RValue_Unset();
  std::string problem;
  // The cheap tests come first, so VMCode_Check sees only fully patched code of whole words. No
  // global state has been changed yet, so this early return has nothing to restore.
  if (!p.fixed || p.code.size() % 4 != 0 ||
      !VMCode_Check(p.code.data(), int32_t(p.code.size()), WatchLimits(), &problem)) {
    RValue::SetString(&result, "Unable to evaluate");
    return result;
  }
  bool savedIgnored = g_ErrorsIgnored;
  g_ErrorsIgnored = true;
  // Cleared before the run so that an earlier error is not taken for one of the watch's own.
  g_ErrorFlag = false;
  // Debug_WatchString serves the running watch from this list. The previous list is put back
  // afterwards, so an evaluation inside another one does not lose the outer strings.
  std::vector<std::string> savedStrings = std::move(g_DebugLink.watchStrings);
  g_DebugLink.watchStrings = std::move(p.strings);
  // The step mode is held at -1 during the run and then restored, so a step the debugger has asked
  // for survives the evaluation.
  int32_t savedMode = g_DebugStep.mode;
  g_DebugStep.mode = -1;
  CCode code(-1, 0);
  code.name = "watch";
  code.bytecode = new VMBuffer(p.code.data(), int32_t(p.code.size()), 0, 0);
  VMExec* current = g_CurrentVMFrame;
  CInstance* self = current ? current->self : WatchInstance();
  CInstance* other = current ? current->other : WatchInstance();
  VM_ExecuteWatch(&code, self, other, &result, current ? current->locals : nullptr);
  g_DebugStep.mode = savedMode;
  g_DebugLink.watchStrings = std::move(savedStrings);
  if (g_ErrorFlag) {
    // Whatever the code stored before its error is released before the text replaces it.
    RValue_Clear(&result);
    RValue::SetString(&result, "Unable to evaluate");
  }
  g_ErrorFlag = false;
  g_ErrorsIgnored = savedIgnored;
  return result;
}

}  // namespace

// The pointer is good only while this list is in place, which RunWatchCode ends by swapping the
// old one back. An index outside the list gives null.
const char* Debug_WatchString(int32_t index) {
  const std::vector<std::string>& s = g_DebugLink.watchStrings;
  return index >= 0 && size_t(index) < s.size() ? s[size_t(index)].c_str() : nullptr;
}

RValue Debug_EvaluateWatchPackage(IBuffer* request) {
  WatchPackage p = ReadWatchPackage(request);
  return RunWatchCode(p);
}

// The bytes have the same package layout as a watch. `out` must already hold a valid value,
// because it is cleared before it takes over the result.
void Debug_EvaluateCondition(const uint8_t* bytes, uint32_t size, RValue* out) {
  MemoryBuffer request;
  request.data.assign(bytes, bytes + size);
  RValue v = Debug_EvaluateWatchPackage(&request);
  // Any string result counts as a failure. The flag has to be set here because RunWatchCode leaves
  // it false on every path that runs the code.
  if (v.Kind() == VALUE_STRING) g_ErrorFlag = true;  // "Unable to evaluate"
  RValue_Clear(out);
  *out = v;
}

// ---------------------------------------------------------------- commands

// Items that do not fit in the reply's limit are left out; a reply with a count says how many it holds.

void Debug_CmdReadInstances(IBuffer* reply, IBuffer* request) {
  int32_t n = ReadCount(request, 4);
  // The count goes in front of the items but is known only after them, when Debug_WriteItems has
  // told how many were kept.
  DebugCountPatch count(reply);
  count.Finish(uint32_t(Debug_WriteItems(reply, n, [&] {
    int32_t id = Buffer_ReadInt32Item(request);
    DebugPut_U32(reply, uint32_t(id));
    // An id that is negative or not found is answered with the id and 0, so the debugger can still
    // match the reply to its request.
    CInstance* i = id >= 0 ? CInstance_FindByIdFast(id) : nullptr;
    if (!i) return DebugPut_U32(reply, 0);
    DebugPut_U32(reply, 1);
    DebugWrite_InstanceDetails(reply, i, Debug_Version2());
  })));
}

void Debug_CmdReadObjects(IBuffer* reply, IBuffer* request) {
  int32_t n = ReadCount(request, 8);
  DebugCountPatch count(reply);
  count.Finish(uint32_t(Debug_WriteItems(reply, n, [&] {
    uint64_t handle = ReadU64(request);
    DebugPut_U64(reply, handle);
    QbObjectBase* object = DebugHandle_Object(handle);
    // A handle that is unknown, or whose object kind lies above OBJECT_KIND_FUNCTION, is answered
    // with 0 and no properties.
    if (!object || object->objectKind > OBJECT_KIND_FUNCTION) return DebugPut_U32(reply, 0);
    DebugPut_U32(reply, 1);
    DebugWrite_ObjectProperties(reply, object, true);
  })));
}

void Debug_CmdEvaluateWatches(IBuffer* reply, IBuffer* request) {
  int32_t n = ReadCount(request, 8);
  DebugCountPatch count(reply);
  count.Finish(uint32_t(Debug_WriteItems(reply, n, [&] {
    uint32_t id = Buffer_ReadUInt32Item(request);
    // The whole package is consumed here, even for a watch that fails, which leaves the request at
    // the next id.
    RValue v = Debug_EvaluateWatchPackage(request);
    DebugPut_U32(reply, id);
    DebugWrite_Value(&v, reply);
    RValue_Clear(&v);
  })));
}

void Debug_CmdReadArrays(IBuffer* reply, IBuffer* request) {
  int32_t n = ReadCount(request, 12);
  Debug_WriteItems(reply, n, [&] {
    uint64_t handle = ReadU64(request);
    int32_t first = Buffer_ReadInt32Item(request);
    RefArray* array = DebugHandle_Array(handle);
    int32_t rows = array && array->rows ? array->rowCount : 0;
    int32_t count;
    // A negative first row asks for the whole array, which is sent only up to 10 rows. A larger
    // one sends its row total and no rows, so that the debugger can ask for a window.
    if (first < 0) {
      first = 0;
      count = rows <= 10 ? rows : 0;
    } else {
      // With 30 rows, first 25 gives 5 rows, first 3 gives 10, and first 40 gives -10, which
      // becomes 0.
      count = rows - first;
      if (count > 10) count = 10;
      if (count < 0) count = 0;
    }
    DebugPut_U64(reply, handle);
    DebugPut_U32(reply, uint32_t(rows));
    DebugPut_U32(reply, uint32_t(first));
    DebugPut_U32(reply, uint32_t(count));
    // Stops as soon as the reply has run out of room, rather than walking the remaining rows for
    // nothing.
    for (int32_t r = first; r < first + count && !Debug_ReplyCut(reply); ++r) {
      const RefArrayRow& row = array->rows[r];
      int32_t length = row.items ? row.length : 0;
      DebugPut_U32(reply, uint32_t(length));
      for (int32_t c = 0; c < length && !Debug_ReplyCut(reply); ++c) DebugWrite_Value(&row.items[c], reply);
    }
  });
}

void Debug_CmdReadDataStructures(IBuffer* reply, IBuffer* request) {
  int32_t n = ReadCount(request, 12);
  Debug_WriteItems(reply, n, [&] {
    uint32_t kind = Buffer_ReadUInt32Item(request);
    int32_t index = int32_t(Buffer_ReadUInt32Item(request));
    int32_t start = int32_t(Buffer_ReadUInt32Item(request));
    DebugPut_U32(reply, kind);
    DebugPut_U32(reply, uint32_t(index));
    // The start is echoed as clamped to 0, while DebugWrite_DsBlock gets it as received. For an
    // unknown kind these three words are the whole item.
    DebugPut_U32(reply, uint32_t(start < 0 ? 0 : start));
    DebugWrite_DsBlock(reply, kind, index, start);
  });
}

void Debug_CmdReadBuffers(IBuffer* reply, IBuffer* request) {
  int32_t n = ReadCount(request, 8);
  Debug_WriteItems(reply, n, [&] {
    int32_t index = Buffer_ReadInt32Item(request);
    uint32_t page = Buffer_ReadUInt32Item(request);
    DebugPut_U32(reply, uint32_t(index));
    Buffer_Standard* b = Buffer_Get(index);
    // The request's own buffer is answered like a missing one.
    if (!b || b == request) return DebugPut_U32(reply, 0xFFFFFFFFu);
    int64_t size = b->m_Size < 0 ? 0 : b->m_Size;
    int64_t offset = int64_t(page) * 1024;
    // A page past the end becomes the last page: size 2500 and page 9 give offset 2048 and 452
    // bytes. An empty buffer gives offset 0 and no bytes.
    if (offset >= size) offset = size > 0 ? ((size - 1) / 1024) * 1024 : 0;
    int64_t count = size - offset;
    if (count > 1024) count = 1024;
    if (count < 0) count = 0;
    DebugPut_U32(reply, uint32_t(size));
    DebugPut_U32(reply, uint32_t(b->m_Kind));
    DebugPut_U32(reply, uint32_t(b->m_Alignment));
    DebugPut_U32(reply, uint32_t(b->m_Position));
    DebugPut_U32(reply, uint32_t(offset));
    DebugPut_U32(reply, uint32_t(count));
    for (int64_t i = 0; i < count; ++i) DebugPut_U8(reply, b->m_Data[offset + i]);
  });
}

void Debug_CmdSetDsValue(IBuffer* reply, IBuffer* request) {
  uint32_t kind = Buffer_ReadUInt32Item(request);
  int32_t index = int32_t(Buffer_ReadUInt32Item(request));
  int32_t a = int32_t(Buffer_ReadUInt32Item(request));
  int32_t b = int32_t(Buffer_ReadUInt32Item(request));
  uint32_t valueKind = Buffer_ReadUInt32Item(request);
  RValue value = RValue_Real(0);
  if (valueKind == 1) {
    std::string text = Debug_ReadString(request);
    RValue::SetString(&value, text.c_str());
  } else {
    RValue read = RValue_Real(0);
    request->Read(eBuffer_F64, &read);
    // Only the number is taken over from the read, so the value is a plain real whatever else the
    // read left in it.
    value = RValue_Real(read.real);
  }
  DebugPut_U32(reply, DebugSet_DsValue(kind, index, a, b, value) ? 1 : 0);
  // The setter stores a copy, so the local value is released whether or not the element existed.
  RValue_Clear(&value);
}

void Debug_CmdReadTextures(IBuffer* reply, IBuffer* request) {
  int32_t n = ReadCount(request, 8);
  Debug_WriteItems(reply, n, [&] {
    int32_t id = int32_t(Buffer_ReadUInt32Item(request));
    uint32_t kind = Buffer_ReadUInt32Item(request);
    int32_t texture = id, surface = -1;
    // Kind 0 names a surface, whose texture is looked up; with other kinds the id is itself the
    // texture and the surface is sent as -1.
    if (kind == 0) {
      SurfaceRecord* s = GR_Surface_Get(id);
      texture = s ? s->textureId : -1;
      surface = id;
    }
    DeviceTexture* device = texture >= 0 ? GR_Texture_GetDeviceTexture(texture) : nullptr;
    int32_t w = device ? device->width : 0, h = device ? device->height : 0;
    // Four bytes a pixel: 256 by 256 gives 262144. The 20 added in the room test are the five
    // words written ahead of the pixels.
    size_t bytes = size_t(w) * size_t(h) * 4;
    // Pixels that cannot fit are not read at all.
    if (!device || w <= 0 || h <= 0 || !Debug_ReplyHasRoom(reply, 20 + int64_t(bytes))) return DebugPut_S32(reply, -1);
    // Draws still held in the batch must be submitted first, or the pixels read would lack them.
    BatchFlush();
    uint32_t* pixels = kind == 0 ? GR_Texture_ReadPixels(device, 0, 0, w, h) : GR_Texture_ReadPixels2(device, 0, 0, w, h);
    if (!pixels) return DebugPut_S32(reply, -1);
    DebugPut_S32(reply, texture);
    DebugPut_S32(reply, surface);
    DebugPut_U32(reply, uint32_t(w));
    DebugPut_U32(reply, uint32_t(h));
    DebugPut_U32(reply, uint32_t(bytes));
    const auto* p = reinterpret_cast<const uint8_t*>(pixels);
    for (size_t i = 0; i < bytes; ++i) DebugPut_U8(reply, p[i]);
    // The block belongs to this function once read and is freed after its bytes are copied to the
    // reply.
    GR_FreePixelBlock(pixels);
  });
}
