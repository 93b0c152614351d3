// Object base records, the object table, the pooled records, value cells, marks and the context stack.
#include "runner/core/Code/QbObject.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/Code_Runner.h"
#include "runner/core/Platform/MemoryManager.h"

// Keeps script object records alive, findable and reusable. An object comes from
// QbObjectBase_Alloc, which takes a pooled record or builds a new one and registers it in
// g_ObjectTable; the index it gets there is also its bit in the mark bitmap. Variables are reached
// by id through GetSlot, either in a flat slot array or in a property map whose cells come from
// the value-cell pool. Free takes the object out of the table, runs its dispose hook, empties it
// and puts the record back on the free list. The context stack at the end is separate state and
// holds plain pointers.
ObjectTable g_ObjectTable = {nullptr, 0, 0, 0};
uint32_t g_GCEpoch = 1;
// GC_MarkObject only adds to this, so it runs on across marks until it is reset elsewhere.
uint32_t g_GCMarkedCount = 0;
bool g_GCNoDispose = false;
bool g_ScriptModelMode = false;

// Emptied records linked through nextFree; they are out of the object table and hold no slots or
// properties.
static QbObjectBase* s_FreeList = nullptr;
static int32_t s_FreeListCount = 0;

// ---------------------------------------------------------------- cells

void Cell_Release(RValue* cell) {
  if (RValue_KindOwns(cell->kind)) RValue::Free(cell);
  // Clearing the payload as well as the kind leaves no stale pointer behind in a cell that stays
  // in use.
  cell->int64Value = 0;
  cell->flags = 0;
  cell->kind = VALUE_UNDEFINED;
}

// The target is treated as raw storage: CopyProperties passes a cell straight from the pool, whose
// first bytes still hold a free-list link. A target that owns something has to go through
// Cell_Release first.
void Cell_CopyInto(RValue* dst, const RValue* src) {
  RValue::CopyConstruct(dst, *src);
}

// ---------------------------------------------------------------- value-cell pool

namespace {
// Room for the header, the alignment gap and the cells. With 16-byte cells, 65535 of them take
// 1048560 bytes; an 8-byte header and at most 15 bytes of rounding bring that to 1048583, which
// fits. Changing either constant or the cell size means redoing this sum.
constexpr size_t kBlockBytes = 1048600;
constexpr int32_t kCellsPerBlock = 65535;
struct CellBlock {
  CellBlock* next;
  // cell area follows
};
CellBlock* s_Blocks = nullptr;
RValue* s_FreeCells = nullptr;
int32_t s_CellsInUse = 0;

RValue* BlockCells(CellBlock* b) {
  uintptr_t p = reinterpret_cast<uintptr_t>(b) + sizeof(CellBlock);
  // Rounds up to the next multiple of 16, so the first cell is aligned wherever the block starts:
  // an address ending in 0x18 becomes one ending in 0x20.
  p = (p + 15) & ~uintptr_t(15);
  return reinterpret_cast<RValue*>(p);
}

// Through the memory manager: a block the system cannot give ends the run with its report.
void NewBlock() {
  CellBlock* b = static_cast<CellBlock*>(MemoryManager::Alloc(kBlockBytes, "Files/Code/QbObject", 1, false));
  b->next = s_Blocks;
  s_Blocks = b;
  RValue* cells = BlockCells(b);
  // Threaded from the last cell to the first, so cell 0 ends up at the head and a new block is
  // handed out in rising address order.
  for (int32_t i = kCellsPerBlock - 1; i >= 0; --i) {
    *reinterpret_cast<RValue**>(&cells[i]) = s_FreeCells;
    s_FreeCells = &cells[i];
  }
}
}  // namespace

// The cell comes back uninitialised, with the old link still in its first bytes. The caller must
// set value, flags and kind, as AddPropertyCell does, or copy-construct over it.
RValue* ValueCell_Alloc() {
  if (!s_FreeCells) NewBlock();
  RValue* c = s_FreeCells;
  s_FreeCells = *reinterpret_cast<RValue**>(c);
  ++s_CellsInUse;
  return c;
}

// Gives back the storage only. Call Cell_Release first, because the link written here overwrites
// the payload and whatever it referred to. The walk finds the block that owns the cell; a pointer
// outside the blocks is ignored and the count stays as it was.
void ValueCell_Free(RValue* cell) {
  for (CellBlock* b = s_Blocks; b; b = b->next) {
    RValue* first = BlockCells(b);
    if (cell >= first && cell < first + kCellsPerBlock) {
      *reinterpret_cast<RValue**>(cell) = s_FreeCells;
      s_FreeCells = cell;
      --s_CellsInUse;
      return;
    }
  }
}

int32_t ValueCell_InUse() { return s_CellsInUse; }

// ---------------------------------------------------------------- object table

int32_t ObjectTable_Add(QbObjectBase* object) {
  ObjectTable& t = g_ObjectTable;
  // Grown through the memory manager, whose report ends the run when the system has no more.
  if (!t.storage) {
    t.capacity = 128;
    t.storage = static_cast<QbObjectBase**>(
        MemoryManager::Alloc(128 * sizeof(QbObjectBase*), "Files/Code/QbObject", 2, true));
  }
  if (t.count >= t.capacity) {
    // Grows by half: 128 entries become 192, then 288. The sum is done in 64 bits so that the
    // limit test below sees the true value instead of an overflowed one.
    const int64_t newCap = int64_t(t.capacity) * 3 / 2;
    const size_t bytes = size_t(newCap) * sizeof(QbObjectBase*);
    if (newCap > INT32_MAX) MemoryManager_OutOfMemory(bytes);
    t.storage = static_cast<QbObjectBase**>(MemoryManager::Realloc(t.storage, bytes, "Files/Code/QbObject", 3));
    // Realloc leaves the added entries undefined, and the search below takes null to mean free.
    for (int64_t i = t.capacity; i < newCap; ++i) t.storage[i] = nullptr;
    t.capacity = int32_t(newCap);
  }
  if (t.capacity < 1) {
    ++t.count;
    return -1;
  }
  // No free entry lies below lowestFree, so the search can start there. It may name an entry in
  // use, since an add leaves it on the entry just taken.
  int32_t i = t.lowestFree;
  if (i < 0 || i >= t.capacity) i = 0;
  for (int32_t n = 0; n < t.capacity; ++n) {
    if (!t.storage[i]) {
      t.storage[i] = object;
      ++t.count;
      t.lowestFree = i;
      return i;
    }
    i = (i + 1) % t.capacity;
  }
  return -1;
}

void ObjectTable_Remove(QbObjectBase* object) {
  ObjectTable& t = g_ObjectTable;
  int32_t i = object->tableIndex;
  // The entry must still hold this very object; a stale index then cannot clear an entry that now
  // belongs to another one.
  if (i >= 0 && i < t.capacity && t.storage[i] == object) {
    t.storage[i] = nullptr;
    // Keeps the rule the search relies on: with the hint at 40, removing entry 7 moves it to 7,
    // and the next add reuses that entry.
    if (i < t.lowestFree) t.lowestFree = i;
    --t.count;
  }
  object->tableIndex = -1;
}

// ---------------------------------------------------------------- QbObjectBase

QbObjectBase::QbObjectBase(int32_t count, uint32_t unset)
    : slotCount(count), gcMarkEpoch(g_GCEpoch), gcCreateEpoch(g_GCEpoch), unsetKind(unset), slotCapacity(count) {
  // The record owns the trace and the destructor passes it to std::free, so whichever function
  // captures it must return memory from malloc.
  if (g_VMTraceSwitch) creationTrace = g_CoreServices.captureNativeTrace ? g_CoreServices.captureNativeTrace() : MemoryManager::CaptureBackTrace();
  if (creationTrace) creationScript = "";
}

static void FreePropertyMap(PropertyMap*& map) {
  if (!map) return;
  int32_t cursor = 0;
  while (RValue** cell = map->FindNext(&cursor, nullptr)) {
    // The map holds only pointers to pool cells, so each one is released and returned here before
    // the map itself is deleted.
    Cell_Release(*cell);
    ValueCell_Free(*cell);
  }
  delete map;
  map = nullptr;
}

static void FreeRegex(QbObjectBase* o) {
  if (o->regexCompiled && g_CoreServices.regexFree) g_CoreServices.regexFree(o->regexCompiled);
  if (o->regexStudy && g_CoreServices.regexFree) g_CoreServices.regexFree(o->regexStudy);
  // Cleared so that a second pass does not free them again: a pooled record goes through
  // FreeContents and later through the destructor.
  o->regexCompiled = nullptr;
  o->regexStudy = nullptr;
}

QbObjectBase::~QbObjectBase() {
  if (tableIndex >= 0) ObjectTable_Remove(this);
  FreePropertyMap(propertyMap);
  if (slots) {
    // Runs to slotCapacity, not slotCount, because GetSlot hands out cells up to the capacity.
    for (int32_t i = 0; i < slotCapacity; ++i) Cell_Release(&slots[i]);
    MemoryManager::Free(slots);
    slots = nullptr;
  }
  FreeRegex(this);
  std::free(creationTrace);
  creationTrace = nullptr;
}

namespace {
// The cell of a property the object does not hold yet: a new unset cell in its property map.
[[gnu::noinline]] RValue* AddPropertyCell(QbObjectBase* o, int32_t id) {
  if (!o->propertyMap) o->propertyMap = new PropertyMap(8);
  if (RValue** found = o->propertyMap->FindValue(id)) return *found;
  RValue* cell = ValueCell_Alloc();
  cell->int64Value = 0;
  cell->flags = 0;
  cell->kind = o->unsetKind;
  o->propertyMap->Insert2(id, cell);
  return cell;
}
}  // namespace

// Does not return null: asking for an id the object lacks adds a cell of kind unsetKind, so even a
// read can grow the property map. Map cells are separate pool allocations and keep their address
// when the map grows.
RValue* QbObjectBase::GetSlot(int32_t id) {
  if (slots && id >= 0 && id < slotCapacity) return &slots[id];
  // Ids past a slot array (a property added by name) live in the property map.
  if (propertyMap)
    if (RValue** found = propertyMap->FindValue(id)) return *found;
  return AddPropertyCell(this, id);
}

RValue* QbObjectBase::PrepareCell(const char* name) {
  // Applies to existing properties too: on a non-extensible object the Add methods change nothing.
  if (!IsExtensible()) return nullptr;
  int32_t slot = Variable_FindOrAddSlot(this, name);
  RValue* cell = GetSlot(slot);
  Cell_Release(cell);
  return cell;
}

void QbObjectBase::AddObject(const char* name, QbObjectBase* object, uint32_t attributes) {
  if (RValue* c = PrepareCell(name)) { c->obj = object; c->kind = VALUE_OBJECT; c->flags = attributes; }
}
void QbObjectBase::AddBool(const char* name, bool value, uint32_t attributes) {
  if (RValue* c = PrepareCell(name)) { c->real = value ? 1.0 : 0.0; c->kind = VALUE_BOOL; c->flags = attributes; }
}
void QbObjectBase::AddReal(const char* name, double value, uint32_t attributes) {
  if (RValue* c = PrepareCell(name)) { c->real = value; c->kind = VALUE_REAL; c->flags = attributes; }
}
void QbObjectBase::AddPointer(const char* name, void* value, uint32_t attributes) {
  if (RValue* c = PrepareCell(name)) { c->ptr = value; c->kind = VALUE_PTR; c->flags = attributes; }
}
void QbObjectBase::AddValue(const char* name, const RValue* value, uint32_t attributes) {
  if (RValue* c = PrepareCell(name)) {
    c->CopyFrom(*value);
    // Written after the copy so that the given attributes stand, whatever flags the copy leaves.
    c->flags = attributes;
  }
}

bool QbObjectBase::HasOwnProperty(const char* name) {
  if (!propertyMap) return false;
  int32_t slot = Variable_FindSlot(this, name);
  if (slot < 0) return false;
  // Looks in the map directly, since GetSlot would create the very cell being tested for. A cell
  // that exists but is still unset counts as absent.
  RValue** cell = propertyMap->FindValue(slot);
  return cell && ((*cell)->kind & VALUE_KIND_MASK) != VALUE_UNSET;
}

// Null means only that the name has no slot id. If it has one, GetSlot may add an unset cell, so a
// non-null result does not prove the object had the property.
RValue* QbObjectBase::FindCell(const char* name) {
  int32_t slot = Variable_FindSlot(this, name);
  return slot < 0 ? nullptr : GetSlot(slot);
}

RValue* QbObjectBase::FindOrAddCell(const char* name) {
  return GetSlot(Variable_FindOrAddSlot(this, name));
}

void QbObjectBase::CopyProperties(QbObjectBase* source) {
  // Overwrites the field without freeing it, so the target must not have a map yet. It gets an
  // empty map even when the source has none.
  propertyMap = new PropertyMap(8);
  if (!source->propertyMap) return;
  int32_t cursor = 0;
  int32_t key = 0;
  while (RValue** from = source->propertyMap->FindNext(&cursor, &key)) {
    RValue* cell = ValueCell_Alloc();
    Cell_CopyInto(cell, *from);
    // The copy makes this object refer to the same child object, and the collector is told of that
    // new reference.
    if ((cell->kind & VALUE_KIND_MASK) == VALUE_OBJECT && cell->obj) GC_NoteReference(this, cell->obj);
    propertyMap->Insert2(key, cell);
  }
}

void QbObjectBase::FreeContents() {
  if (slots) {
    for (int32_t i = 0; i < slotCapacity; ++i) Cell_Release(&slots[i]);
    MemoryManager::Free(slots);
    slots = nullptr;
  }
  // With the counts at zero and the array gone, the next QbObjectBase_Alloc sizes the record
  // afresh.
  slotCount = 0;
  slotCapacity = 0;
  FreePropertyMap(propertyMap);
  FreeRegex(this);
  prototype = nullptr;
}

bool QbObjectBase_Dispose(QbObjectBase* object) {
  return object->objectKind == OBJECT_KIND_PLAIN && !object->slots && !g_GCNoDispose && g_CoreServices.disposeHook &&
         g_CoreServices.disposeHook(object);
}

void QbObjectBase::Free(QbObjectBase* object) {
  ObjectTable_Remove(object);
  // Function objects are CScriptRef records with extra fields, while the pool hands out plain
  // QbObjectBase records, so they are deleted instead of reused.
  if (object->objectKind == OBJECT_KIND_FUNCTION) {
    delete object;
    return;
  }
  object->tableIndex = -1;
  object->gcGeneration = 0;
  // Runs before FreeContents so that the dispose method still finds the object's properties.
  QbObjectBase_Dispose(object);
  object->className = nullptr;
  object->prototype = nullptr;
  object->FreeContents();
  object->outerScope = nullptr;
  object->nextFree = s_FreeList;
  s_FreeList = object;
  ++s_FreeListCount;
}

namespace {
// Bytes of a slot array of n cells (at least one); the out-of-memory report past one block's size.
uint32_t SlotBytes(int32_t n) {
  uint64_t bytes = uint64_t(n > 0 ? n : 1) * sizeof(RValue);
  // With 16-byte cells the largest count that passes is 268435454 (0xFFFFFFE0 bytes); one more
  // gives 0xFFFFFFF0 and the report. The 64-bit product keeps the test from wrapping.
  if (bytes > 0xFFFFFFEFu) MemoryManager_OutOfMemory(size_t(bytes));
  return uint32_t(bytes);
}
}  // namespace

RValue* QbObject_NewSlots(int32_t n) {
  return static_cast<RValue*>(MemoryManager::Alloc(SlotBytes(n), "Files/Code/QbObject", 1, true));
}

QbObjectBase* QbObjectBase_Alloc(int32_t n, uint32_t k, bool withSlotArray) {
  QbObjectBase* o;
  if (s_FreeList) {
    o = s_FreeList;
    s_FreeList = o->nextFree;
    --s_FreeListCount;
    o->nextFree = nullptr;
    if (n > o->slotCapacity) {
      if (withSlotArray && o->slots) {
        // The manager's own report when it cannot be had.
        o->slots = static_cast<RValue*>(MemoryManager::Realloc(o->slots, SlotBytes(n), "Files/Code/QbObject", 2));
        // Only the cells past the old capacity are zeroed; the earlier ones were valid before the
        // move.
        std::memset(static_cast<void*>(o->slots + o->slotCapacity), 0, size_t(n - o->slotCapacity) * sizeof(RValue));
      }
      // Set even when there is no array. That is harmless to GetSlot, which tests slots before it
      // looks at the capacity.
      o->slotCapacity = n;
    }
    o->slotCount = n;
    o->unsetKind = k;
    o->objectKind = OBJECT_KIND_PLAIN;
    o->gcDisposed = false;
    if (k != VALUE_UNDEFINED && o->slots)
      for (int32_t i = 0; i < n; ++i) o->slots[i].kind = k;
  } else {
    o = new QbObjectBase(n, k);
  }
  // Reached by new records and by pooled ones, whose array went in FreeContents. A count of 0
  // still gets one cell, so slots is not null afterwards.
  if (withSlotArray && !o->slots) {
    o->slots = QbObject_NewSlots(n);
    o->slotCapacity = n;
    if (k != VALUE_UNDEFINED)
      for (int32_t i = 0; i < n; ++i) o->slots[i].kind = k;
  }
  o->tableIndex = ObjectTable_Add(o);
  o->gcGeneration = 0;
  o->gcCreateEpoch = g_GCEpoch;
  return o;
}

void QbObjectBase_DeletePooled() {
  while (s_FreeList) {
    QbObjectBase* o = s_FreeList;
    // The link is read before the delete, as it lives in the record being destroyed.
    s_FreeList = o->nextFree;
    delete o;
  }
  s_FreeListCount = 0;
}

int32_t QbObjectBase_PooledCount() { return s_FreeListCount; }

// ---------------------------------------------------------------- CScriptRef

CScriptRef::CScriptRef(int32_t count, uint32_t unset) : QbObjectBase(count, unset) {
  scope = RValue_Unset();
  boundThis = RValue_Unset();
  // This kind makes the marker follow scope and boundThis and makes Free delete the record.
  objectKind = OBJECT_KIND_FUNCTION;
  // Function objects are built directly, not through QbObjectBase_Alloc, so they register
  // themselves.
  tableIndex = ObjectTable_Add(this);
}

// Strong definition for the value module's kind-name test.
int QbObject_Kind(const QbObjectBase* object) { return object ? int(object->objectKind) : 0; }

// ---------------------------------------------------------------- marks

static bool HoldsObject(const RValue* v) {
  // Only the kind bits are compared, so extra bits set in the field do not hide a reference.
  uint32_t k = v->kind & VALUE_KIND_MASK;
  return (k == VALUE_OBJECT || k == VALUE_ACCESSOR) && v->obj;
}

void GC_MarkValue(const RValue* value, uint32_t* bitmap, int32_t entryCount) {
  if (HoldsObject(value)) GC_MarkObject(value->obj, bitmap, entryCount);
}

// Objects reached but not yet marked; a work list instead of recursion, so long chains
// of objects (lists built by scripts) cannot overflow the machine stack.
static std::vector<QbObjectBase*> s_MarkPending;
static bool s_Marking = false;

static void QueueMark(const RValue* value) {
  if (HoldsObject(value) && value->obj) s_MarkPending.push_back(value->obj);
}

void GC_MarkObject(QbObjectBase* object, uint32_t* bitmap, int32_t entryCount) {
  if (!object) return;
  s_MarkPending.push_back(object);
  if (s_Marking) return;  // the running mark takes it
  s_Marking = true;
  while (!s_MarkPending.empty()) {
    QbObjectBase* o = s_MarkPending.back();
    s_MarkPending.pop_back();
    // Stops cycles and repeat visits: at epoch 5, an object last marked at 4 is taken once, set to
    // 5, and skipped when reached again. New records start at the current epoch, so they can be
    // marked only once it has advanced.
    if (o->gcMarkEpoch >= g_GCEpoch) continue;
    o->gcMarkEpoch = g_GCEpoch;
    ++g_GCMarkedCount;
    if (o->objectKind == OBJECT_KIND_FUNCTION) {
      CScriptRef* f = static_cast<CScriptRef*>(o);
      QueueMark(&f->scope);
      QueueMark(&f->boundThis);
    }
    // Index 70 sets bit 6 of word 2. An object outside the bitmap gets no bit, but what it refers
    // to is still followed below.
    if (o->tableIndex >= 0 && o->tableIndex < entryCount)
      bitmap[o->tableIndex / 32] |= 1u << (o->tableIndex % 32);
    if (o->prototype) s_MarkPending.push_back(o->prototype);
    if (o->propertyMap) {
      int32_t cursor = 0;
      while (RValue** cell = o->propertyMap->FindNext(&cursor, nullptr)) QueueMark(*cell);
    }
    if (o->slots)
      for (int32_t i = 0; i < o->slotCount; ++i) QueueMark(&o->slots[i]);
  }
  s_Marking = false;
}

// ---------------------------------------------------------------- context stack

static QbObjectBase** s_Context = nullptr;
static int32_t s_ContextCount = 0;
static int32_t s_ContextCapacity = 0;

void ContextStack_Push(QbObjectBase* object) {
  if (!g_ScriptModelMode) return;
  if (s_ContextCount == s_ContextCapacity) {
    // Doubles from one entry: 1, 2, 4, 8. The first call reallocates from a null pointer.
    const int64_t capacity = s_ContextCapacity ? int64_t(s_ContextCapacity) * 2 : 1;
    const size_t bytes = size_t(capacity) * sizeof(QbObjectBase*);
    if (capacity > INT32_MAX) MemoryManager_OutOfMemory(bytes);
    s_Context = static_cast<QbObjectBase**>(MemoryManager::Realloc(s_Context, bytes, "Files/Code/QbObject", 4));
    s_ContextCapacity = int32_t(capacity);
  }
  // The pointer is only borrowed: the stack does not keep the object alive, and the marking above
  // does not visit it.
  s_Context[s_ContextCount++] = object;
}

// Has no test of g_ScriptModelMode; with the mode off nothing was pushed and the count check makes
// this a no-op. The mode must not change between a push and its pop, or the two fall out of step.
void ContextStack_Pop() {
  if (s_ContextCount > 0) --s_ContextCount;
}

QbObjectBase* ContextStack_Top() { return s_ContextCount > 0 ? s_Context[s_ContextCount - 1] : nullptr; }
int32_t ContextStack_Depth() { return s_ContextCount; }

