// Value release, copy and string making; kind names.
#include "runner/core/Code/RValue.h"

#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Core_Services.h"
#include "runner/core/Code/QbObject.h"
#include "runner/core/Platform/MemoryManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Drops the reference that `holder` has on `array`; true when it was the last one. The
// holder stops being the owner.
bool DropArrayReference(RefArray* array, const RValue* holder) {
  // Lowers the count and gives up ownership in one step; `holder` is compared by address only.
  // With the owner null, a later holder can claim the array.
  RefCountGuard_Begin();
  int32_t before = array->refCount--;
  if (array->owner == holder) array->owner = nullptr;
  RefCountGuard_End();
  // `before` is the count ahead of the decrement, so 1 means this was the last reference, while 2
  // leaves one holder and gives false.
  return before <= 1;
}

// Releases the elements of an array whose last reference went and frees its blocks. Nested
// arrays that lose their last reference are queued in `dead` instead of being entered, so the
// nesting depth never reaches the machine stack.
void FreeArrayRecord(RefArray* array, std::vector<RefArray*>& dead) {
  for (int32_t r = 0; r < array->rowCount; ++r) {
    RefArrayRow& row = array->rows[r];
    for (int32_t c = 0; c < row.length; ++c) {
      RValue* item = &row.items[c];
      if (item->Kind() == VALUE_ARRAY) {
        // Calling RValue::Free here would start a nested FreeDeadArrays for each level. Dropping
        // the reference by hand and queuing the array keeps the work in one loop.
        if (item->arr && DropArrayReference(item->arr, item)) dead.push_back(item->arr);
      } else if (RValue_KindOwns(item->kind)) {
        RValue::Free(item);
      }
      item->flags = 0;
      item->kind = VALUE_UNDEFINED;
      item->int64Value = 0;
    }
    // The block goes only after its elements are released, because `item` points into it. For the
    // same reason the row table outlives the rows and the record goes last.
    MemoryManager::Free(row.items);
    row.items = nullptr;
  }
  MemoryManager::Free(array->rows);
  array->rows = nullptr;
  MemoryManager::Free(array);
}

// Works through a list instead of recursing. For a holding b holding c, each with one reference,
// freeing a queues b, the loop pops b and queues c, then pops c and ends with an empty list.
void FreeDeadArrays(RefArray* first) {
  std::vector<RefArray*> dead;
  FreeArrayRecord(first, dead);
  while (!dead.empty()) {
    RefArray* next = dead.back();
    dead.pop_back();
    FreeArrayRecord(next, dead);
  }
}

}  // namespace

// Releases by kind, and kinds without a case need nothing. The tag stays as it was, so the caller
// must overwrite the value before it can be released again.
void RValue::Free(RValue* v) {
  switch (v->Kind()) {
    case VALUE_STRING:
      v->str = RefString_ReleasePtr(v->str);
      break;
    case VALUE_ARRAY: {
      RefArray* array = v->arr;
      if (!array) return;
      // When other holders remain, only the count and perhaps the owner change, and `arr` keeps
      // its pointer.
      if (DropArrayReference(array, v)) {
        FreeDeadArrays(array);
        v->arr = nullptr;
      }
      break;
    }
    case VALUE_PTR:
      // Without VALUE_FLAG_OWNED the pointer is borrowed and is left alone.
      if ((v->flags & VALUE_FLAG_OWNED) && v->ptr) delete static_cast<COwnedObject*>(v->ptr);
      break;
    default:
      break;
  }
}

// Never reads the old content of `dst`, so it suits raw storage; on a live owning value it would
// lose a reference. Strings and arrays are shared by raising their count, not duplicated.
void RValue::CopyConstruct(RValue* dst, const RValue& src) {
  uint32_t kind = src.kind;
  uint32_t flags = src.flags;
  dst->kind = kind;
  dst->flags = flags;
  switch (kind & VALUE_KIND_MASK) {
    case VALUE_REAL:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_PTR:
    case VALUE_ITERATOR:
      dst->int64Value = src.int64Value;  // pointers are the whole 8 bytes here
      break;
    case VALUE_INT32:
      dst->int32Value = src.int32Value;
      break;
    case VALUE_STRING:
      dst->str = src.str;
      if (dst->str) ++dst->str->refCount;
      break;
    case VALUE_ARRAY:
      dst->arr = src.arr;
      if (dst->arr) {
        ++dst->arr->refCount;
        // An array without an owner takes the new copy as its owner. Callers that copy into a
        // temporary must therefore repair the owner after moving the bytes.
        if (!dst->arr->owner) dst->arr->owner = dst;
      }
      break;
    case VALUE_OBJECT:
      dst->obj = src.obj;
      if (dst->obj) GC_NoteReference(ContextStack_Top(), dst->obj);
      break;
    default:
      break;
  }
}

RValue& RValue::CopyFrom(const RValue& src) {
  if (this == &src) return *this;
  // The source may live inside what the target releases (an element of the target's own
  // array), so the new references are taken before the old content goes.
  RValue taken;
  // Say the target holds array A with one reference and the source is A's element 0, a string with
  // count 1. The copy raises it to 2, freeing A lowers it to 1, and `taken` still holds a live
  // string.
  CopyConstruct(&taken, src);
  if (RValue_KindOwns(kind)) Free(this);
  // The bytes carry the reference over. RValue has no destructor, so `taken` does not release it
  // again at the end of the scope.
  std::memcpy(static_cast<void*>(this), &taken, sizeof taken);
  // The owner may be the address of `taken`, which dies with this call, or null because Free just
  // dropped the target's own claim on the same array. Either way the target takes over.
  if (taken.Kind() == VALUE_ARRAY && taken.arr &&
      (taken.arr->owner == &taken || taken.arr->owner == nullptr))
    taken.arr->owner = this;
  return *this;
}

// For raw storage: nothing is released first, so a value that already owns something needs
// SetString.
RValue* RValue::InitString(RValue* v, const char* text) {
  v->flags = 0;
  v->kind = VALUE_STRING;
  v->int64Value = 0;
  v->str = RefString::New(text);
  return v;
}

bool RValue::SetString(RValue* v, const char* text) {
  // The copy is made before the release: the text may belong to what v holds.
  RefString* made = RefString::New(text);
  if (RValue_KindOwns(v->kind)) Free(v);
  v->flags = 0;
  v->kind = VALUE_STRING;
  v->int64Value = 0;
  v->str = made;
  // False means that no record could be made. A text past the bound still gives true, with the
  // empty text stored.
  return made != nullptr;
}

const char* RValue_KindName(const RValue* v) {
  switch (v->Kind()) {
    case VALUE_REAL: return "number";
    case VALUE_STRING: return "string";
    case VALUE_ARRAY: return "array";
    case VALUE_PTR: return "ptr";
    case VALUE_VEC3: return "vec3";
    case VALUE_UNDEFINED: return "undefined";
    // Object kind 3 is a function object; a null object pointer reads as "object".
    case VALUE_OBJECT: return (v->obj && QbObject_Kind(v->obj) == 3) ? "method" : "object";
    case VALUE_INT32: return "int32";
    case VALUE_VEC4: return "vec4";
    case VALUE_VEC44: return "vec44";
    case VALUE_INT64: return "int64";
    case VALUE_ACCESSOR: return "accessor";
    case VALUE_NULL: return "null";
    case VALUE_BOOL: return "bool";
    case VALUE_ITERATOR: return "iterator";
    default: return "unknown";
  }
}

// The pointer is borrowed from the record and lasts only as long as that record does. A string
// value whose record has a null text also gives null.
const char* RValue_GetText(const RValue* v) {
  if (v->Kind() != VALUE_STRING || !v->str) return nullptr;
  return v->str->text;
}

int64_t g_RefStringMaxLength = REFSTRING_MAX_LENGTH;

uint64_t RefString_MaxLength() {
  // A setting of -5 acts as 0, and one above REFSTRING_MAX_LENGTH acts as that maximum, so the
  // 32-bit casts in the makers hold.
  return uint64_t(std::clamp<int64_t>(g_RefStringMaxLength, 0, REFSTRING_MAX_LENGTH));
}

const char* RefString_MakerName() { return g_CurrentBuiltin ? g_CurrentBuiltin->name : "text"; }

bool RefString_Fits(uint64_t length, const char* who) {
  const uint64_t bound = RefString_MaxLength();
  if (length <= bound) return true;
  if (!who) who = RefString_MakerName();
  char text[256];
  std::snprintf(text, sizeof text, "%s: the result would be %llu bytes, longer than the longest text (%llu bytes)",
                who, static_cast<unsigned long long>(length), static_cast<unsigned long long>(bound));
  // The handler is optional; without one the refusal is silent, but the result is still false.
  if (g_CoreServices.showErrorTrace) g_CoreServices.showErrorTrace(text, 0);
  return false;
}

RefString* RefString::New(const char* text) {
  auto* s = static_cast<RefString*>(MemoryManager::Alloc(sizeof(RefString), "Code_Main", 200, false));
  if (!s) return nullptr;
  s->refCount = 1;
  if (text) {
    size_t n = std::strlen(text);
    // Falls back to the empty text, so the copy below moves just the terminator.
    if (!RefString_Fits(n, nullptr)) text = "", n = 0;
    MemoryTag_Begin("string copy");
    s->text = static_cast<char*>(MemoryManager::Alloc(uint32_t(n + 1), "Code_Main", 210, false));
    MemoryTag_End();
    std::memcpy(s->text, text, n + 1);
    s->length = int32_t(n);
  } else {
    s->text = nullptr;
    s->length = 0;
  }
  return s;
}

// The bound is checked before anything is allocated, so a refused length leaves nothing to
// release.
RefString* RefString::NewSized(uint64_t length) {
  if (!RefString_Fits(length, nullptr)) return nullptr;
  auto* s = static_cast<RefString*>(MemoryManager::Alloc(sizeof(RefString), "Code_Main", 200, false));
  if (!s) return nullptr;
  s->refCount = 1;
  s->length = int32_t(length);
  s->text = static_cast<char*>(MemoryManager::Alloc(uint32_t(length + 1), "Code_Main", 1293, false));
  s->text[length] = 0;
  return s;
}

void RefString::Release() {
  RefCountGuard_Begin();
  if (--refCount <= 0) {
    // The text goes before the record that points at it. After the record is freed, no member may
    // be touched.
    MemoryManager::Free(text);
    text = nullptr;
    length = 0;
    MemoryManager::Free(this);
  }
  RefCountGuard_End();
}

// Gives null so that a caller can release and clear a pointer in one assignment; a null record is
// accepted.
RefString* RefString_ReleasePtr(RefString* s) {
  if (s) s->Release();
  return nullptr;
}
