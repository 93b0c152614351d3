// Object base of instances, script objects and function objects; object table, value-cell pool and context stack.
#pragma once

#include <cstdint>

#include "runner/core/Code/RValue.h"
#include "runner/core/Platform/Hash.h"
#include "runner/core/Code/Core_Services.h"

struct CInstance;
struct CScript;
struct CCode;

using PropertyMap = CHashMapOpen<HashIntKey, RValue*>;

// Hooks of the script object model; their signatures belong to it.
using ObjectHookFn = void (*)();
using NativeFunction = void (*)(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);

enum QbObjectKind : uint32_t {
  OBJECT_KIND_PLAIN = 0,
  OBJECT_KIND_INSTANCE = 1,
  OBJECT_KIND_ACCESSOR = 2,
  OBJECT_KIND_FUNCTION = 3,
};

constexpr uint32_t PROPERTY_ENUMERABLE = 1;
constexpr uint32_t PROPERTY_CONFIGURABLE = 2;
constexpr uint32_t PROPERTY_WRITABLE = 4;

struct CInstanceBase {
  virtual ~CInstanceBase() {}
  virtual RValue* GetSlot(int32_t slotId) = 0;
};

// What a variable access reads (the slots, the property map) comes last, next to the fields of a derived
// record that its walks read.
struct QbObjectBase : CInstanceBase {
  QbObjectBase* nextFree = nullptr;
  QbObjectBase* outerScope = nullptr;
  char* creationTrace = nullptr;
  const char* creationScript = nullptr;
  QbObjectBase* prototype = nullptr;
  void* regexCompiled = nullptr;
  void* regexStudy = nullptr;
  const char* className = nullptr;
  ObjectHookFn getOwnPropertyHook = nullptr;
  ObjectHookFn deletePropertyHook = nullptr;
  ObjectHookFn defineOwnPropertyHook = nullptr;
  int32_t slotCount = 0;
  uint32_t flags = 1;
  uint32_t gcMarkEpoch = 0;
  int32_t gcGeneration = 0;
  uint32_t gcCreateEpoch = 0;
  int32_t tableIndex = -1;
  uint32_t objectKind = OBJECT_KIND_PLAIN;
  uint32_t unsetKind = VALUE_UNSET;
  int32_t slotCapacity = 0;
  // Its "dispose" has been called (the collector calls it once in an object's life).
  bool gcDisposed = false;
  RValue* slots = nullptr;
  PropertyMap* propertyMap = nullptr;

  QbObjectBase(int32_t slotCount, uint32_t unsetKind);
  ~QbObjectBase() override;
  QbObjectBase(const QbObjectBase&) = delete;
  QbObjectBase& operator=(const QbObjectBase&) = delete;

  RValue* GetSlot(int32_t slotId) final;
  // GetSlot with its usual cases inline: a cell of the slot array, or a property standing at its
  // home entry of the map.
  RValue* Cell(int32_t slotId) {
    if (slots) {
      if (slotId >= 0 && slotId < slotCapacity) return &slots[slotId];
    } else if (propertyMap && propertyMap->entries) {
      uint32_t hash = PropertyMap::HashOf(slotId);
      const PropertyMap::Entry& home = propertyMap->entries[hash & propertyMap->mask];
      if (home.hash == hash && home.key == slotId) return home.value;
    }
    return GetSlot(slotId);
  }

  bool IsExtensible() const { return (flags & 1) != 0; }
  void AddObject(const char* name, QbObjectBase* object, uint32_t attributes);
  void AddBool(const char* name, bool value, uint32_t attributes);
  void AddReal(const char* name, double value, uint32_t attributes);
  void AddPointer(const char* name, void* value, uint32_t attributes);
  void AddValue(const char* name, const RValue* value, uint32_t attributes);
  bool HasOwnProperty(const char* name);
  RValue* FindCell(const char* name);
  RValue* FindOrAddCell(const char* name);
  void CopyProperties(QbObjectBase* source);
  // Releases slots, property map and regular-expression data; the record stays.
  void FreeContents();
  // The collector's release: back to the free list (function objects are deleted).
  static void Free(QbObjectBase* object);

 private:
  RValue* PrepareCell(const char* name);
};

struct CScriptRef : QbObjectBase {
  CScript* script = nullptr;
  NativeFunction native = nullptr;
  // A registered built-in's argument count: a call through this value gets at least that many slots.
  int32_t nativeArguments = 0;
  // A registered built-in's index in the function table (-1: a native of the script model): the call runs as
  // that built-in, whose name and argument count its routine may read.
  int32_t nativeIndex = -1;
  RValue scope;
  RValue boundThis;
  CCode* code = nullptr;
  ObjectHookFn hasInstanceHook = nullptr;
  ObjectHookFn constructHook = nullptr;

  CScriptRef(int32_t slotCount, uint32_t unsetKind);
};

// A copy of one cell into a fresh cell: references taken, an ownerless array owned by the new cell.
void Cell_CopyInto(RValue* dst, const RValue* src);
// Releases what a cell owns and leaves it undefined.
void Cell_Release(RValue* cell);

// Object table.
struct ObjectTable {
  QbObjectBase** storage;
  int32_t capacity;
  int32_t count;
  int32_t lowestFree;
};
extern ObjectTable g_ObjectTable;
int32_t ObjectTable_Add(QbObjectBase* object);
void ObjectTable_Remove(QbObjectBase* object);

// Collector epoch and statistics.
extern uint32_t g_GCEpoch;
extern uint32_t g_GCMarkedCount;
// Set while the shutdown sweep runs (no dispose calls).
extern bool g_GCNoDispose;
// Calls "dispose" of a plain object without a slot array that is being freed (unless g_GCNoDispose);
// true when a dispose method ran.
bool QbObjectBase_Dispose(QbObjectBase* object);
// Script object model switch of the game data (bit 0x8000 of the header flags).
extern bool g_ScriptModelMode;

QbObjectBase* QbObjectBase_Alloc(int32_t slotCount, uint32_t unsetKind, bool withSlotArray);
// A zeroed slot array of n cells (at least one) from the memory manager, which reports when it
// cannot be had; objects free their slot arrays through the manager.
RValue* QbObject_NewSlots(int32_t n);
void QbObjectBase_DeletePooled();
int32_t QbObjectBase_PooledCount();

// Value-cell pool (16-byte cells cut from 1 MB blocks).
RValue* ValueCell_Alloc();
void ValueCell_Free(RValue* cell);
int32_t ValueCell_InUse();

// Collection marks (one bit per object-table entry).
void GC_MarkObject(QbObjectBase* object, uint32_t* bitmap, int32_t entryCount);
void GC_MarkValue(const RValue* value, uint32_t* bitmap, int32_t entryCount);

// Context stack of objects in use during native work (script model only).
void ContextStack_Push(QbObjectBase* object);
void ContextStack_Pop();
QbObjectBase* ContextStack_Top();
int32_t ContextStack_Depth();

