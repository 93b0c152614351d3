// The data-structure classes, their index tables, the shared lock and the nested-structure rule.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "runner/core/Code/RValue.h"

// Nested-structure marks in a stored value's kind word.
constexpr uint32_t DS_MARK_LIST = 0x40000000u;
constexpr uint32_t DS_MARK_MAP = 0x80000000u;
// Type codes of ds_exists.
enum DsKind : int32_t { DS_KIND_MAP = 1, DS_KIND_LIST = 2, DS_KIND_STACK = 3, DS_KIND_QUEUE = 4, DS_KIND_GRID = 5, DS_KIND_PRIORITY = 6 };

// Tolerance of every data-structure comparison (1e-8 at start).
extern double g_DsPrecision;
// Debug checks (warnings of mixed grid aggregates); cleared by release mode.
extern bool g_DsDebugChecks;

// The re-entrant "DsMutex", made on first use; DsMutexLock holds it for a scope.
void DsMutex_Lock();
void DsMutex_Unlock();
struct DsMutexLock {
  DsMutexLock() { DsMutex_Lock(); }
  ~DsMutexLock() { DsMutex_Unlock(); }
  DsMutexLock(const DsMutexLock&) = delete;
  DsMutexLock& operator=(const DsMutexLock&) = delete;
};

// "Data structure with index does not exist." through the non-fatal error report.
void Ds_ReportMissing();

// Blocks of the memory manager, zeroed; a request past its limits is an out-of-memory stop.
void* Ds_Alloc(size_t bytes);
void Ds_Free(void* block);

// Value storage helpers. Grown storage is zeroed (the real 0); arrays owned by moved slots follow them.
RValue* DsStorage_Resize(RValue* storage, int32_t oldSlots, int32_t newSlots);
void DsStorage_ReleaseAll(RValue* storage, int64_t slots);
// Moves n values bytewise inside one block (memmove), keeping array owners right.
void DsStorage_Move(RValue* dst, RValue* src, int32_t n);
// A value as handed back to scripts: a copy with the top 8 kind bits cleared.
void Ds_ReturnCopy(RValue& result, const RValue& value);
void Ds_SetReal(RValue& result, double d);

// Destroys the list or map that a marked value names, then releases the value.
void Ds_DestroyNested(RValue* value);

// One kind's index table: slots of pointers, null for destroyed structures.
template <class T>
struct DsTable {
  T** slots = nullptr;
  int32_t capacity = 0;
  int32_t count = 0;

  bool Valid(int32_t index) const { return index >= 0 && index < count && slots[index]; }
  T* Get(int32_t index) const { return Valid(index) ? slots[index] : nullptr; }
  // The lowest null slot, or a new one at the end (the array grows by 16). A caller that knows
  // every slot below `from` is taken (a batch of additions with no removal) may start there.
  int32_t Alloc(int32_t from = 0) {
    for (int32_t i = from; i < count; ++i)
      if (!slots[i]) return i;
    if (count >= capacity) {
      int32_t grown = count + 16;
      T** bigger = static_cast<T**>(Ds_Alloc(size_t(grown) * sizeof(T*)));
      for (int32_t i = 0; i < count; ++i) bigger[i] = slots[i];
      Ds_Free(slots);
      slots = bigger;
      capacity = grown;
    }
    return count++;
  }
  int32_t Add(T* item, int32_t from = 0) {
    int32_t index = Alloc(from);
    slots[index] = item;
    return index;
  }
};

class CDS_Stack {
 public:
  virtual ~CDS_Stack() { Clear(); }
  void Push(const RValue& v);
  RValue* Pop();
  RValue* Top();
  int32_t Size() const { return count; }
  bool Empty() const { return count == 0; }
  void Clear();
  void Assign(const CDS_Stack& src);
  // Text form: upper-case hexadecimal of the typed stream (a new memory-manager text, or null).
  char* WriteToString() const;
  bool ReadFromString(const char* text, bool legacy);
  void MarkObjects(uint32_t* bitmap, int32_t entries) const;

  int32_t count = 0;
  int32_t capacity = 0;
  RValue* storage = nullptr;
};

class CDS_Queue {
 public:
  virtual ~CDS_Queue() { Clear(); }
  void Enqueue(const RValue& v);
  RValue* Dequeue();
  RValue* Head();
  RValue* Tail();
  int32_t Size() const { return tail - head; }
  bool Empty() const { return head == tail; }
  void Clear();
  void Assign(const CDS_Queue& src);
  // Text form: upper-case hexadecimal of the typed stream (a new memory-manager text, or null).
  char* WriteToString() const;
  bool ReadFromString(const char* text, bool legacy);
  void MarkObjects(uint32_t* bitmap, int32_t entries) const;

  int32_t tail = 0;
  int32_t head = 0;
  int32_t capacity = 0;
  RValue* storage = nullptr;
};

class CDS_List {
 public:
  virtual ~CDS_List();
  void Add(const RValue& v);
  void Insert(int32_t position, const RValue& v);
  void Set(int32_t position, const RValue& v, RValue* old);
  void Replace(int32_t position, const RValue& v);
  void Delete(int32_t position);
  RValue* GetEntry(int32_t position);
  int32_t FindIndex(const RValue& v) const;
  void Sort(bool ascending);
  void Shuffle();
  int32_t Size() const { return count; }
  bool Empty() const { return count == 0; }
  void Clear();
  void Assign(const CDS_List& src);
  // Text form: upper-case hexadecimal of the typed stream (a new memory-manager text, or null).
  char* WriteToString() const;
  bool ReadFromString(const char* text, bool legacy);
  void MarkObjects(uint32_t* bitmap, int32_t entries) const;

  int32_t count = 0;
  int32_t capacity = 0;
  RValue* storage = nullptr;
  // Set while Clear walks the values, so a cycle back to this list destroys nothing.
  bool clearing = false;

 private:
  void GrowTo(int32_t slots);
};

// Chained hash of key/value entries; buckets in order, then chain order, is the iteration order.
// A side index from full hash to the first node of that hash keeps lookups short in long chains.
class CDS_Map {
 public:
  struct Node {
    Node* previous;
    Node* next;
    uint32_t hash;
    RValue key;
    RValue value;
  };
  struct Bucket {
    Node* first;
    Node* last;
  };

  explicit CDS_Map(int32_t buckets = 256);
  ~CDS_Map();
  Node* Find(const RValue& key) const;
  Node* FindHashed(const RValue& key, uint32_t hash) const;
  bool Exists(const RValue& key) const { return Find(key) != nullptr; }
  bool Add(const RValue& key, const RValue& value);
  void Set(const RValue& key, const RValue& value, RValue* out);
  bool Replace(const RValue& key, const RValue& value);
  void Delete(const RValue& key);
  Node* FindFirst() const;
  Node* FindLast() const;
  Node* FindNext(const RValue& key) const;
  Node* FindPrevious(const RValue& key) const;
  int32_t Size() const { return count; }
  bool Empty() const { return count == 0; }
  void Clear();
  void Assign(const CDS_Map& src);
  // Text form; reading clears the map first and also takes the older colon-separated form.
  char* WriteToString() const;
  bool ReadFromString(const char* text);
  void MarkObjects(uint32_t* bitmap, int32_t entries) const;
  // Appends a node at its bucket's tail without looking for the key (used by Add and readers).
  Node* Append(const RValue& key, const RValue& value, uint32_t hash);
  // The next and previous node in iteration order.
  Node* After(const Node* n) const;
  Node* Before(const Node* n) const;
  int32_t BucketCount() const { return int32_t(mask + 1); }
  // Set while Clear walks the entries, so a cycle back to this map destroys nothing.
  bool clearing = false;

 private:
  Node* FirstEqualInWalk(const RValue& key) const;
  void Unlink(Node* n);
  void FreeAll();
  void IndexInsert(Node* n);
  void IndexRemove(Node* n);
  struct IndexEntry {
    Node* node;
    uint32_t hash;
  };
  IndexEntry* IndexSlot(uint32_t hash) const;
  void IndexGrow();
  Node* NewNode();
  void FreeNode(Node* n);
  void DropStorage();

  Bucket* buckets = nullptr;
  uint32_t mask = 0;
  int32_t count = 0;
  // Open-addressed: the first node (chain order) of each distinct hash.
  IndexEntry* index = nullptr;
  uint32_t indexMask = 0;
  uint32_t indexShift = 32;
  int32_t indexUsed = 0;
};

class CDS_Priority {
 public:
  virtual ~CDS_Priority() { Clear(); }
  void Add(const RValue& value, const RValue& priority);
  void ChangePriority(const RValue& value, const RValue& priority);
  void DeleteValue(const RValue& value);
  void DeleteMin(RValue* out) { DeleteBest(out, -1); }
  void DeleteMax(RValue* out) { DeleteBest(out, 1); }
  RValue* FindMin() { return count ? &values[Best(-1)] : nullptr; }
  RValue* FindMax() { return count ? &values[Best(1)] : nullptr; }
  RValue* FindPriority(const RValue& value);
  int32_t Size() const { return count; }
  bool Empty() const { return count == 0; }
  void Clear();
  void Assign(const CDS_Priority& src);
  // Text form: upper-case hexadecimal of the typed stream (a new memory-manager text, or null).
  char* WriteToString() const;
  bool ReadFromString(const char* text, bool legacy);
  void MarkObjects(uint32_t* bitmap, int32_t entries) const;

  int32_t count = 0;
  int32_t valueCapacity = 0;
  RValue* values = nullptr;
  int32_t priorityCapacity = 0;
  RValue* priorities = nullptr;

 private:
  int32_t Best(int32_t sign) const;
  int32_t FindValue(const RValue& value) const;
  void DeleteBest(RValue* out, int32_t sign);
};

enum GridOp : int32_t { GridOp_Set = 1, GridOp_Add = 2, GridOp_Multiply = 3 };

class CDS_Grid {
 public:
  CDS_Grid(int32_t w, int32_t h) { SetSize(w, h); }
  ~CDS_Grid() { Release(); }
  void SetSize(int32_t w, int32_t h);
  void Release() { SetSize(0, 0); }
  void Assign(const CDS_Grid& src);
  void Resize(int32_t w, int32_t h);
  void Clear(const RValue& v);
  RValue* Cell(int32_t x, int32_t y) const { return &cells[size_t(y) * size_t(width) + size_t(x)]; }
  bool Inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  void SetCell(int32_t x, int32_t y, const RValue& v) { Cell(x, y)->CopyFrom(v); }
  void ApplyCell(int32_t gridIndex, int32_t op, int32_t x, int32_t y, const RValue& v);
  void ApplyRegion(int32_t op, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue& v);
  void ApplyDisk(int32_t op, double xm, double ym, double r, const RValue& v);
  void ApplyGridRegion(int32_t op, CDS_Grid* src, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t xpos, int32_t ypos);
  void GetSum(RValue& result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
  void GetMean(RValue& result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
  void GetMax(RValue& result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
  void GetMin(RValue& result, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
  void GetDiskSum(RValue& result, double xm, double ym, double r) const;
  void GetDiskMean(RValue& result, double xm, double ym, double r) const;
  void GetDiskMax(RValue& result, double xm, double ym, double r) const;
  void GetDiskMin(RValue& result, double xm, double ym, double r) const;
  // what: 0 exists, 1 x, 2 y.
  void ValueSearch(RValue& result, int32_t what, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const RValue& v) const;
  void ValueDiskSearch(RValue& result, int32_t what, double xm, double ym, double r, const RValue& v) const;
  void Sort(int32_t column, int32_t direction);
  void Shuffle();
  // Text form: upper-case hexadecimal of the typed stream (a new memory-manager text, or null).
  char* WriteToString() const;
  bool ReadFromString(const char* text, bool legacy);
  void MarkObjects(uint32_t* bitmap, int32_t entries) const;

  RValue* cells = nullptr;
  int32_t width = 0;
  int32_t height = 0;
};

class CStream;
// One value of the text form: kind word, then its payload; versions 0, 1 (legacy) and 2 (older ids).
void WriteValue(CStream* stream, const RValue& value);
// False when arrays nest deeper than a value text goes: the text is refused.
bool ReadValue(RValue* target, CStream* stream, int32_t version);

// One cell operation (set, add, multiply) on a cell.
void Grid_ApplyOp(int32_t op, RValue* cell, const RValue& v);

extern DsTable<CDS_Map> g_DsMaps;
extern DsTable<CDS_List> g_DsLists;
extern DsTable<CDS_Stack> g_DsStacks;
extern DsTable<CDS_Queue> g_DsQueues;
extern DsTable<CDS_Priority> g_DsPriorities;
extern DsTable<CDS_Grid> g_DsGrids;
