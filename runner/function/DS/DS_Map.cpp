// Maps: the chained hash with its iteration order, the side index for lookups, and nested clearing.
#include <cstring>

#include "runner/core/Code/Compare.h"
#include "runner/core/Code/QbObject.h"
#include "runner/core/Platform/MemoryManager.h"
#include "runner/function/DS/Support_Data_Structures.h"

namespace {

// The top bits of a mixed hash pick the index slot.
uint32_t IndexHome(uint32_t h, uint32_t shift) {
  // The mixing lets every input bit affect the top bits, which are the ones the final shift keeps;
  // a 16-slot index uses shift 28 and so keeps four bits.
  h ^= h >> 16;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  h *= 0xC2B2AE35u;
  h ^= h >> 16;
  return h >> shift;
}

bool IsNumberKind(const RValue& v) {
  uint32_t k = v.Kind();
  return k == VALUE_REAL || k == VALUE_INT32 || k == VALUE_INT64 || k == VALUE_BOOL;
}

}  // namespace

// The count should be a power of two, because `hash & mask` picks the bucket: 256 gives mask 255,
// which reaches every bucket. The zeroed block makes each chain start out empty.
CDS_Map::CDS_Map(int32_t bucketCount) {
  if (bucketCount < 1) bucketCount = 1;
  buckets = static_cast<Bucket*>(Ds_Alloc(size_t(bucketCount) * sizeof(Bucket)));
  mask = uint32_t(bucketCount - 1);
}

CDS_Map::~CDS_Map() {
  Clear();
  Ds_Free(buckets);
  Ds_Free(index);
}

// Linear probing ends at the entry of this hash or at the first free slot, so callers tell the two
// apart by a null node. It needs an allocated index, and it terminates only because IndexInsert
// keeps free slots.
CDS_Map::IndexEntry* CDS_Map::IndexSlot(uint32_t hash) const {
  uint32_t i = IndexHome(hash, indexShift);
  while (index[i].node && index[i].hash != hash) i = (i + 1) & indexMask;
  return &index[i];
}

void CDS_Map::IndexGrow() {
  IndexEntry* old = index;
  uint32_t oldSize = index ? indexMask + 1 : 0;
  uint32_t size = oldSize ? oldSize * 4 : 16;
  // The new table, mask and shift must all be in place before the old entries are put back, since
  // IndexSlot reads all three.
  index = static_cast<IndexEntry*>(Ds_Alloc(size * sizeof(IndexEntry)));
  indexMask = size - 1;
  indexShift = 32;
  // The shift leaves log2(size) bits: 16 slots take four steps from 32 to 28, and 64 slots give
  // 26.
  for (uint32_t s = size; s > 1; s >>= 1) --indexShift;
  for (uint32_t i = 0; i < oldSize; ++i)
    if (old[i].node) *IndexSlot(old[i].hash) = old[i];
  Ds_Free(old);
}

void CDS_Map::IndexInsert(Node* n) {
  // The table stays at most half full: with 16 slots, the ninth distinct hash makes 18 > 16 and
  // grows it to 64. Growing comes before the slot lookup because it replaces the table that the
  // slot points into.
  if (!index || uint32_t(indexUsed + 1) * 2 > indexMask + 1) IndexGrow();
  IndexEntry* slot = IndexSlot(n->hash);
  if (slot->node) return;  // an earlier node of this hash stays the entry point
  *slot = {n, n->hash};
  ++indexUsed;
}

// Nodes of one hash share a bucket and are appended at its tail, so the next one to become the
// entry point can only lie further along this chain.
void CDS_Map::IndexRemove(Node* n) {
  IndexEntry* slot = IndexSlot(n->hash);
  if (slot->node != n) return;
  for (Node* later = n->next; later; later = later->next)
    if (later->hash == n->hash) {
      slot->node = later;
      return;
    }
  // Backward-shift deletion keeps every probe chain unbroken.
  uint32_t hole = uint32_t(slot - index);
  uint32_t i = hole;
  for (;;) {
    i = (i + 1) & indexMask;
    if (!index[i].node) break;
    uint32_t home = IndexHome(index[i].hash, indexShift);
    // An entry may move back only if its home does not lie after the hole and up to i, counted
    // around the table. With the hole at 3 and i at 5, home 4 stays while home 3 moves; the second
    // case handles a probe run that has wrapped past the end.
    bool movable = hole <= i ? (home <= hole || home > i) : (home <= hole && home > i);
    if (movable) {
      index[hole] = index[i];
      hole = i;
    }
  }
  index[hole] = {nullptr, 0};
  --indexUsed;
}

// Nodes are small blocks of the memory manager's pools, filled in by Append.
CDS_Map::Node* CDS_Map::NewNode() {
  return static_cast<Node*>(MemoryManager::Alloc(sizeof(Node), "Support_Data_Structures", 1, false));
}

void CDS_Map::FreeNode(Node* n) { MemoryManager::Free(n); }

// Does not check for an equal key, so duplicates are possible; Add, Set and Replace look first.
CDS_Map::Node* CDS_Map::Append(const RValue& key, const RValue& value, uint32_t hash) {
  Node* n = NewNode();
  RValue::CopyConstruct(&n->key, key);
  RValue::CopyConstruct(&n->value, value);
  n->hash = hash;
  Bucket& b = buckets[hash & mask];
  n->next = nullptr;
  n->previous = b.last;
  if (b.last)
    b.last->next = n;
  else
    b.first = n;
  b.last = n;
  ++count;
  IndexInsert(n);
  return n;
}

CDS_Map::Node* CDS_Map::Find(const RValue& key) const { return FindHashed(key, RValue_HashKey(&key)); }

// The search starts at the first node of this hash and skips the chain before it. A numeric key
// within the precision but with another hash is not found here.
CDS_Map::Node* CDS_Map::FindHashed(const RValue& key, uint32_t hash) const {
  if (!index) return nullptr;
  for (Node* n = IndexSlot(hash)->node; n; n = n->next)
    if (n->hash == hash && RValue_Compare(&n->key, &key, g_DsPrecision) == 0) return n;
  return nullptr;
}

bool CDS_Map::Add(const RValue& key, const RValue& value) {
  uint32_t hash = RValue_HashKey(&key);
  if (FindHashed(key, hash)) return false;
  Append(key, value, hash);
  return true;
}

// `out` receives the replaced value, or the new value itself when the key was absent.
void CDS_Map::Set(const RValue& key, const RValue& value, RValue* out) {
  uint32_t hash = RValue_HashKey(&key);
  Node* n = FindHashed(key, hash);
  if (!n) {
    if (out) out->CopyFrom(value);
    Append(key, value, hash);
    return;
  }
  if (out) out->CopyFrom(n->value);
  // The node can take the new key in place because FindHashed matched the full hash, so its bucket
  // and index entry still fit. Replace leaves the stored key as it was.
  n->key.CopyFrom(key);
  n->value.CopyFrom(value);
}

bool CDS_Map::Replace(const RValue& key, const RValue& value) {
  uint32_t hash = RValue_HashKey(&key);
  Node* n = FindHashed(key, hash);
  if (!n) {
    Append(key, value, hash);
    return false;
  }
  n->value.CopyFrom(value);
  return true;
}

// Detaches the node from index and chain but leaves its key, value and memory to the caller.
void CDS_Map::Unlink(Node* n) {
  IndexRemove(n);
  Bucket& b = buckets[n->hash & mask];
  if (n->previous)
    n->previous->next = n->next;
  else
    b.first = n->next;
  if (n->next)
    n->next->previous = n->previous;
  else
    b.last = n->previous;
  --count;
}

void CDS_Map::Delete(const RValue& key) {
  Node* n = Find(key);
  if (!n) return;
  Unlink(n);
  RValue_Clear(&n->key);
  RValue_Clear(&n->value);
  FreeNode(n);
}

CDS_Map::Node* CDS_Map::FindFirst() const {
  for (uint32_t b = 0; b <= mask; ++b)
    if (buckets[b].first) return buckets[b].first;
  return nullptr;
}

CDS_Map::Node* CDS_Map::FindLast() const {
  for (uint32_t b = mask + 1; b-- > 0;)
    if (buckets[b].last) return buckets[b].last;
  return nullptr;
}

// Reads the node's link and hash, so it must be called before the node is freed, as Clear does.
CDS_Map::Node* CDS_Map::After(const Node* n) const {
  if (n->next) return n->next;
  for (uint32_t b = (n->hash & mask) + 1; b <= mask; ++b)
    if (buckets[b].first) return buckets[b].first;
  return nullptr;
}

CDS_Map::Node* CDS_Map::Before(const Node* n) const {
  if (n->previous) return n->previous;
  for (uint32_t b = n->hash & mask; b-- > 0;)
    if (buckets[b].last) return buckets[b].last;
  return nullptr;
}

// The first entry in iteration order whose key the given key equals. Only numbers can equal
// a key of another hash (within the precision), so other kinds go through the index.
CDS_Map::Node* CDS_Map::FirstEqualInWalk(const RValue& key) const {
  if (!IsNumberKind(key)) {
    if (!index) return nullptr;
    uint32_t hash = RValue_HashKey(&key);
    for (Node* n = IndexSlot(hash)->node; n; n = n->next)
      if (n->hash == hash && RValue_Compare(&key, &n->key, g_DsPrecision) == 0) return n;
    return nullptr;
  }
  // A number is compared against the entries one by one, so the cost grows with the map and its
  // bucket count.
  for (Node* n = FindFirst(); n; n = After(n))
    if (RValue_Compare(&key, &n->key, g_DsPrecision) == 0) return n;
  return nullptr;
}

CDS_Map::Node* CDS_Map::FindNext(const RValue& key) const {
  Node* n = FirstEqualInWalk(key);
  return n ? After(n) : nullptr;
}

CDS_Map::Node* CDS_Map::FindPrevious(const RValue& key) const {
  Node* n = FirstEqualInWalk(key);
  return n ? Before(n) : nullptr;
}

// With no entries left, the index and the node chunks go back to the system.
void CDS_Map::DropStorage() {
  Ds_Free(index);
  // A null index makes lookups return at once and makes the next IndexInsert start again with 16
  // slots.
  index = nullptr;
  indexMask = 0;
  indexShift = 32;
  indexUsed = 0;
}

// Unlike Clear, this releases the entries without destroying the lists or maps that marked values
// name.
void CDS_Map::FreeAll() {
  for (uint32_t b = mask + 1; b-- > 0;) {
    Node* n = buckets[b].last;
    while (n) {
      Node* previous = n->previous;
      RValue_Clear(&n->key);
      RValue_Clear(&n->value);
      FreeNode(n);
      n = previous;
    }
    buckets[b].first = buckets[b].last = nullptr;
  }
  count = 0;
  DropStorage();
}

void CDS_Map::Clear() {
  // The lock is re-entrant, so destroying a nested structure can come back into Clear on the same
  // thread.
  DsMutexLock lock;
  if (clearing) return;
  clearing = true;
  // One walk in iteration order: nested structures go first, then the entry itself.
  for (Node* n = FindFirst(); n;) {
    Node* next = After(n);
    // The list mark is the lower of the two marks, so one comparison catches both lists and maps.
    if (n->value.kind >= DS_MARK_LIST) Ds_DestroyNested(&n->value);
    RValue_Clear(&n->key);
    RValue_Clear(&n->value);
    FreeNode(n);
    n = next;
  }
  for (uint32_t b = 0; b <= mask; ++b) buckets[b].first = buckets[b].last = nullptr;
  count = 0;
  DropStorage();
  clearing = false;
}

void CDS_Map::Assign(const CDS_Map& src) {
  if (&src == this) return;
  FreeAll();
  // Stored hashes are reused, but the buckets follow this map's own mask, so the iteration order
  // can differ from the source when the bucket counts differ.
  for (Node* n = src.FindFirst(); n; n = src.After(n)) Append(n->key, n->value, n->hash);
}

void CDS_Map::MarkObjects(uint32_t* bitmap, int32_t entries) const {
  for (uint32_t b = 0; b <= mask; ++b)
    for (Node* n = buckets[b].first; n; n = n->next) {
      GC_MarkValue(&n->key, bitmap, entries);
      GC_MarkValue(&n->value, bitmap, entries);
    }
}
