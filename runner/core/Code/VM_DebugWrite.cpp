// The debugger's payload writers of the execution core and the table of handles they hand out.
#include "runner/core/Code/VM_DebugWrite.h"

#include <cstring>
#include <unordered_map>
#include <vector>

#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/Console.h"
#include "runner/core/Code/Core_Services.h"
#include "runner/core/Code/IBuffer.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/QbObject.h"
#include "runner/core/Code/VM.h"
#include "runner/core/Code/VM_Debug.h"

// ---------------------------------------------------------------- typed writes

namespace {

// Writes the state of the running program into a buffer for the debugger: values, variable maps,
// globals, instances and the call stack. Variable maps, lists and the stack open with a count that
// DebugCountPatch writes as zero and fills in once the entries are known; with send false the
// count stays zero and the layout holds. Arrays, objects and pointers are not expanded:
// DebugWrite_Value sends a handle from one shared table, and the lookup functions turn array and
// object handles back into pointers. Numbers pass through the buffer's own scratch value.
void PutReal(IBuffer* b, int32_t type, double d) {
  RValue_Clear(&b->scratch);
  b->scratch = RValue_Real(d);
  b->Write(type, &b->scratch);
}

}  // namespace

void DebugPut_U8(IBuffer* b, uint32_t n) { PutReal(b, eBuffer_U8, double(n & 0xFF)); }
void DebugPut_U16(IBuffer* b, uint32_t n) { PutReal(b, eBuffer_U16, double(n & 0xFFFF)); }
// A double holds every 32-bit integer exactly, so nothing is lost on the way.
void DebugPut_U32(IBuffer* b, uint32_t n) { PutReal(b, eBuffer_U32, double(n)); }
void DebugPut_S32(IBuffer* b, int32_t n) { PutReal(b, eBuffer_S32, double(n)); }
void DebugPut_F32(IBuffer* b, double d) { PutReal(b, eBuffer_F32, d); }
void DebugPut_F64(IBuffer* b, double d) { PutReal(b, eBuffer_F64, d); }

void DebugPut_U64(IBuffer* b, uint64_t n) {
  RValue_Clear(&b->scratch);
  // Goes as an int64 because a double is exact only up to 2^53; the cast keeps the bit pattern.
  b->scratch = RValue_Int64(int64_t(n));
  b->Write(eBuffer_U64, &b->scratch);
}

void Debug_WriteString(IBuffer* b, const char* text) {
  if (!text) text = "<null>";
  uint32_t n = uint32_t(std::strlen(text));
  // The length includes the closing zero, which the loop also sends: "ab" gives 3, then 'a', 'b',
  // 0.
  DebugPut_U32(b, n + 1);
  for (uint32_t i = 0; i <= n; ++i) DebugPut_U8(b, uint8_t(text[i]));
}

// The position is taken before the placeholder is written, so it marks the four bytes that Finish
// overwrites.
DebugCountPatch::DebugCountPatch(IBuffer* b) : buffer(b), position(b->Position()) { DebugPut_U32(b, 0); }

void DebugCountPatch::Finish(uint32_t count) {
  // The end must be remembered and restored; otherwise the next write would land on the first
  // entry behind the count.
  int32_t end = buffer->Position();
  buffer->Seek(0, position);
  DebugPut_U32(buffer, count);
  buffer->Seek(0, end);
}

// ---------------------------------------------------------------- handles

namespace {

enum class HandleKind { Array, Object, Pointer };
struct HandleEntry {
  HandleKind kind;
  void* pointer;
};

// A handle is the index in entries plus one, which leaves 0 for "no handle". byPointer gives the
// latest handle of a pointer, so a value sent twice keeps its number.
struct HandleTable {
  std::vector<HandleEntry> entries;
  std::unordered_map<void*, uint64_t> byPointer;
};

HandleTable& Handles() {
  static HandleTable table;
  return table;
}

// The table never grows without bound: past this many entries it starts again.
constexpr size_t kMaxHandles = 65536;

uint64_t HandOut(HandleKind kind, void* pointer) {
  if (!pointer) return 0;
  HandleTable& t = Handles();
  auto found = t.byPointer.find(pointer);
  // The kind must match as well: an address that now holds something of another kind gets a new
  // entry.
  if (found != t.byPointer.end() && t.entries[found->second - 1].kind == kind) return found->second;
  // Numbering starts again at 1 after this, so handles given out earlier must no longer be used.
  if (t.entries.size() >= kMaxHandles) DebugHandles_Clear();
  // Keeps the array alive while its handle exists; DebugHandles_Clear gives the reference back.
  // Objects and pointers are not held.
  if (kind == HandleKind::Array) ++static_cast<RefArray*>(pointer)->refCount;
  t.entries.push_back({kind, pointer});
  uint64_t handle = t.entries.size();
  t.byPointer[pointer] = handle;
  return handle;
}

const HandleEntry* Lookup(uint64_t handle, HandleKind kind) {
  HandleTable& t = Handles();
  // Handles come back from outside, so the range is tested before indexing; a handle of the wrong
  // kind gives null too.
  if (handle == 0 || handle > t.entries.size()) return nullptr;
  const HandleEntry& e = t.entries[handle - 1];
  return e.kind == kind ? &e : nullptr;
}

}  // namespace

uint64_t DebugHandle_ForArray(RefArray* array) { return HandOut(HandleKind::Array, array); }
uint64_t DebugHandle_ForObject(QbObjectBase* object) { return HandOut(HandleKind::Object, object); }
uint64_t DebugHandle_ForPointer(void* pointer) { return HandOut(HandleKind::Pointer, pointer); }

// The result is borrowed: the table keeps its reference, so the pointer is good only until the
// table is cleared, unless the caller takes one of its own.
RefArray* DebugHandle_Array(uint64_t handle) {
  const HandleEntry* e = Lookup(handle, HandleKind::Array);
  return e ? static_cast<RefArray*>(e->pointer) : nullptr;
}

QbObjectBase* DebugHandle_Object(uint64_t handle) {
  const HandleEntry* e = Lookup(handle, HandleKind::Object);
  if (!e) return nullptr;
  // Only an object the object table still holds is looked into.
  auto* object = static_cast<QbObjectBase*>(e->pointer);
  const ObjectTable& t = g_ObjectTable;
  // The table holds no reference to objects, so one may be gone by now. The stored pointer is only
  // compared here, never followed.
  for (int32_t i = 0; i < t.capacity && t.storage; ++i)
    if (t.storage[i] == object) return object;
  return nullptr;
}

void DebugHandles_Clear() {
  HandleTable& t = Handles();
  for (HandleEntry& e : t.entries) {
    if (e.kind != HandleKind::Array) continue;
    // Wraps the pointer in a temporary array value so that RValue_Clear drops the reference taken
    // in HandOut by the normal route.
    RValue v = RValue_Undefined();
    v.arr = static_cast<RefArray*>(e.pointer);
    v.kind = VALUE_ARRAY;
    RValue_Clear(&v);
  }
  t.entries.clear();
  t.byPointer.clear();
}


// ---------------------------------------------------------------- values and ranges

void DebugWrite_Value(const RValue* value, IBuffer* b) {
  // The top four bits are masked off. The kind goes first because it tells the reader which
  // payload follows.
  uint32_t kind = value->kind & 0x0FFFFFFFu;
  DebugPut_U32(b, kind);
  switch (value->Kind()) {
    case VALUE_REAL:
    case VALUE_BOOL:
      DebugPut_F64(b, value->real);
      break;
    case VALUE_STRING:
      Debug_WriteString(b, value->str ? value->str->text : nullptr);
      break;
    case VALUE_ARRAY:
      DebugPut_U64(b, DebugHandle_ForArray(value->arr));
      break;
    case VALUE_PTR:
      DebugPut_U64(b, DebugHandle_ForPointer(value->ptr));
      break;
    case VALUE_OBJECT:
      DebugPut_U64(b, DebugHandle_ForObject(value->obj));
      break;
    case VALUE_INT32:
      DebugPut_S32(b, value->int32Value);
      break;
    case VALUE_INT64:
      DebugPut_U64(b, uint64_t(value->int64Value));
      break;
    // Other kinds send no payload; the kind alone describes them.
    default:
      break;
  }
}

// Decides which part of a list is sent, at most 50 elements at a time, and writes the total size
// and the count. A negative start asks for the whole list: size 30 gives 30, but size 120 gives 0,
// leaving the reader to ask for parts. With size 120, start 0 gives 50 and start 100 gives 20.
int32_t DebugWrite_Range(IBuffer* b, int32_t size, int32_t* start) {
  DebugPut_U32(b, uint32_t(size));
  int32_t count;
  if (*start < 0) {
    *start = 0;
    count = size > 50 ? 0 : size;
  } else {
    count = size - *start;
    if (count > 50) count = 50;
  }
  // A start past the end makes the difference negative: 120 - 130 is -10.
  if (count < 0) count = 0;
  DebugPut_U32(b, uint32_t(count));
  return count;
}

// ---------------------------------------------------------------- variable maps

namespace {

// Calls fn(id, value) for every entry of the object's variable map: the slot array, then the map.
template <class Fn>
void ForEachVariable(QbObjectBase* object, Fn fn) {
  if (!object) return;
  if (object->slots)
    for (int32_t i = 0; i < object->slotCapacity; ++i) fn(i, &object->slots[i]);
  if (object->propertyMap) {
    int32_t cursor = 0, key = 0;
    // FindNext moves the cursor and fills in the key, so each id passed on is the map's own key.
    while (RValue** cell = object->propertyMap->FindNext(&cursor, &key))
      if (*cell) fn(key, *cell);
  }
}

// Only the unset kind is left out; a variable that holds undefined still counts as set.
bool IsSet(const RValue* v) { return v->Kind() != VALUE_UNSET; }

}  // namespace

// Sends unset slots too, unlike DebugWrite_ObjectVariables, so the reader sees every slot of the
// array.
void DebugWrite_SlotMap(IBuffer* b, QbObjectBase* object, bool send, int32_t idOffset) {
  DebugCountPatch count(b);
  uint32_t n = 0;
  if (send) ForEachVariable(object, [&](int32_t id, const RValue* v) {
      DebugPut_S32(b, id + idOffset);
      DebugWrite_Value(v, b);
      ++n;
    });
  count.Finish(n);
}

void DebugWrite_ObjectVariables(IBuffer* b, QbObjectBase* object, bool send, int32_t idOffset) {
  DebugCountPatch count(b);
  uint32_t n = 0;
  if (send) ForEachVariable(object, [&](int32_t id, const RValue* v) {
      // A skipped entry must not be counted, which is why n is raised only after the writes.
      if (!IsSet(v)) return;
      DebugPut_S32(b, id + idOffset);
      DebugWrite_Value(v, b);
      ++n;
    });
  count.Finish(n);
}

void DebugWrite_ObjectProperties(IBuffer* b, QbObjectBase* object, bool send) {
  DebugCountPatch count(b);
  uint32_t n = 0;
  if (send) ForEachVariable(object, [&](int32_t id, const RValue* v) {
      // Slots 0 and 1 of a script object are its own bookkeeping, never a property.
      if (!IsSet(v) || id < 2) return;
      // Names are looked up by variable id, which is the slot id plus VARIABLE_SLOT_BASE.
      Debug_WriteString(b, Variable_GetName(nullptr, TARGET_SELF, id + VARIABLE_SLOT_BASE));
      DebugWrite_Value(v, b);
      ++n;
    });
  count.Finish(n);
}

void DebugWrite_Globals(IBuffer* b, bool send) {
  DebugCountPatch count(b);
  uint32_t n = 0;
  // Each service callback is optional; without this one the names are left out of the layout
  // altogether.
  bool version2 = g_CoreServices.debugVersion2 && g_CoreServices.debugVersion2();
  if (send) ForEachVariable(g_GlobalObject, [&](int32_t id, const RValue* v) {
      if (!IsSet(v)) return;
      DebugPut_S32(b, id);
      if (version2) {
        if (g_CoreServices.debugWantGlobalName && g_CoreServices.debugWantGlobalName(id)) {
          const char* name = Variable_GetName(nullptr, TARGET_GLOBAL, id + VARIABLE_SLOT_BASE);
          DebugConsole("Sending global name: varind:%d name:%s\n", id, name);
          Debug_WriteString(b, name);
        } else {
          // Stands where the name's length would be. A sent name has length 1 or more because of
          // its closing zero, so 0 clearly means "no name".
          DebugPut_U32(b, 0);
        }
      }
      DebugWrite_Value(v, b);
      ++n;
    });
  count.Finish(n);
}

void DebugWrite_InstanceList(IBuffer* b, bool send) {
  DebugCountPatch count(b);
  uint32_t n = 0;
  // Without the callback the list is still written, with a count of zero.
  if (send && g_CoreServices.room.firstActive)
    for (CInstance* i = g_CoreServices.room.firstActive(); i; i = i->nextActive) {
      DebugPut_U32(b, uint32_t(i->id));
      DebugPut_U32(b, uint32_t(i->objectIndex));
      ++n;
    }
  count.Finish(n);
}

// ---------------------------------------------------------------- the call stack

namespace {

// Ends the walk even if the records point back at each other.
constexpr int32_t kMaxCallLevels = 100;

uint32_t InstanceId(const CInstance* i) { return i ? uint32_t(i->id) : 0; }

void WriteArguments(IBuffer* b, int32_t argc, const uint8_t* args) {
  // A missing block or a negative count is sent as no arguments, so the count always matches the
  // values that follow.
  if (!args || argc < 0) argc = 0;
  DebugPut_U32(b, uint32_t(argc));
  for (int32_t i = 0; i < argc; ++i) {
    // Arguments are 16-byte slots, so argument 2 lies at args + 32. The value is only looked at
    // and not cleared, as the slot keeps it.
    RValue v = VM_LoadValue(args + 16 * i);
    DebugWrite_Value(&v, b);
  }
}

// The callers that the frame's call records saved, from the innermost outwards; gives the entries written.
uint32_t WriteCallLevels(IBuffer* b, const VMExec* f) {
  uint32_t n = 0;
  // Record and argument positions are distances back from this end: position 64 means end - 64.
  const uint8_t* end = f->stack + f->stackSize;
  const uint8_t* at = f->callRecord;
  for (int32_t level = 0; at && level < kMaxCallLevels; ++level) {
    // The whole record must lie inside the stack before it is copied out.
    if (at < f->stack || at + sizeof(VMCallRecord) > end) break;
    VMCallRecord r;
    // Copied rather than cast, so the record needs no alignment on the byte stack.
    std::memcpy(&r, at, sizeof r);
    if (!r.buffer) break;
    DebugPut_U64(b, VMDebug_CodeHandle(r.entry, 0));
    DebugPut_U32(b, uint32_t(r.returnPc));
    DebugPut_U32(b, InstanceId(r.self));
    DebugPut_U32(b, InstanceId(r.other));
    // A position of 0 or beyond the stack size gives null, and the level is then sent with no
    // arguments.
    const uint8_t* args = r.argumentsPos > 0 && r.argumentsPos <= f->stackSize ? end - r.argumentsPos : nullptr;
    WriteArguments(b, args ? r.argCount : 0, args);
    DebugWrite_SlotMap(b, r.locals, true);
    ++n;
    // Tested after the level is written and counted, so a bad link ends the chain without losing
    // the current caller.
    if (r.callerRecordPos < 0 || r.callerRecordPos > f->stackSize) break;
    at = end - r.callerRecordPos;
  }
  return n;
}

}  // namespace

void DebugWrite_VMFrames(IBuffer* b, VMExec* current, bool withHeader) {
  if (!withHeader) DebugPut_U32(b, 0xFFFFFFFFu);
  // The running code's arguments come from the globals, not from its frame.
  WriteArguments(b, g_CurrentArgumentCount, reinterpret_cast<const uint8_t*>(g_CurrentArguments));
  DebugCountPatch count(b);
  uint32_t n = 0;
  for (VMExec* f = current; f; f = f->previous) {
    // The innermost frame gets no entry of its own here; only the callers saved in its call
    // records are listed.
    if (f != current) {
      DebugPut_U64(b, VMDebug_CodeHandle(f->entry, 0));
      DebugPut_U32(b, uint32_t(f->pc));
      DebugPut_U32(b, InstanceId(f->self));
      DebugPut_U32(b, InstanceId(f->other));
      WriteArguments(b, f->argCount, reinterpret_cast<const uint8_t*>(f->arguments));
      DebugWrite_SlotMap(b, f->locals, true);
      ++n;
    }
    // Calls made inside a frame are nested deeper than the frame before it, so each frame's
    // records are written before moving outwards.
    n += WriteCallLevels(b, f);
  }
  count.Finish(n);
}
