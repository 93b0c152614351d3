// Maps: the chained hash with its iteration order, the side index for lookups, and nested clearing.
#include <cstring>

#include "runner/core/Code/Compare.h"
#include "runner/core/Code/QbObject.h"
#include "runner/function/DS/Support_Data_Structures.h"

namespace {

uint32_t IndexMix(uint32_t h) { return (h ^ (h >> 15)) * 2654435761u; }

bool IsNumberKind(const RValue& v) {
  uint32_t k = v.Kind();
  return k == VALUE_REAL || k == VALUE_INT32 || k == VALUE_INT64 || k == VALUE_BOOL;
}

}  // namespace

CDS_Map::CDS_Map(int32_t bucketCount) {
  if (bucketCount < 1) bucketCount = 1;
  buckets = static_cast<Bucket*>(std::calloc(size_t(bucketCount), sizeof(Bucket)));
  mask = uint32_t(bucketCount - 1);
}

CDS_Map::~CDS_Map() {
  Clear();
  std::free(buckets);
  std::free(index);
}

CDS_Map::Node** CDS_Map::IndexSlot(uint32_t hash) const {
  uint32_t i = IndexMix(hash) & indexMask;
  while (index[i] && index[i]->hash != hash) i = (i + 1) & indexMask;
  return &index[i];
}

void CDS_Map::IndexGrow() {
  Node** old = index;
  uint32_t oldSize = index ? indexMask + 1 : 0;
  uint32_t size = oldSize ? oldSize * 2 : 16;
  index = static_cast<Node**>(std::calloc(size, sizeof(Node*)));
  indexMask = size - 1;
  for (uint32_t i = 0; i < oldSize; ++i)
    if (old[i]) *IndexSlot(old[i]->hash) = old[i];
  std::free(old);
}

void CDS_Map::IndexInsert(Node* n) {
  if (!index || uint32_t(indexUsed + 1) * 2 > indexMask + 1) IndexGrow();
  Node** slot = IndexSlot(n->hash);
  if (*slot) return;  // an earlier node of this hash stays the entry point
  *slot = n;
  ++indexUsed;
}

void CDS_Map::IndexRemove(Node* n) {
  Node** slot = IndexSlot(n->hash);
  if (*slot != n) return;
  for (Node* later = n->next; later; later = later->next)
    if (later->hash == n->hash) {
      *slot = later;
      return;
    }
  // Backward-shift deletion keeps every probe chain unbroken.
  uint32_t hole = uint32_t(slot - index);
  uint32_t i = hole;
  for (;;) {
    i = (i + 1) & indexMask;
    if (!index[i]) break;
    uint32_t home = IndexMix(index[i]->hash) & indexMask;
    bool movable = hole <= i ? (home <= hole || home > i) : (home <= hole && home > i);
    if (movable) {
      index[hole] = index[i];
      hole = i;
    }
  }
  index[hole] = nullptr;
  --indexUsed;
}

CDS_Map::Node* CDS_Map::Append(const RValue& key, const RValue& value, uint32_t hash) {
  Node* n = static_cast<Node*>(std::calloc(1, sizeof(Node)));
  RValue::CopyConstruct(&n->key, key);
  RValue::CopyConstruct(&n->value, value);
  n->hash = hash;
  Bucket& b = buckets[hash & mask];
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

CDS_Map::Node* CDS_Map::Find(const RValue& key) const {
  if (!index) return nullptr;
  uint32_t hash = RValue_HashKey(&key);
  for (Node* n = *IndexSlot(hash); n; n = n->next)
    if (n->hash == hash && RValue_Compare(&n->key, &key, g_DsPrecision) == 0) return n;
  return nullptr;
}

bool CDS_Map::Add(const RValue& key, const RValue& value) {
  if (Find(key)) return false;
  Append(key, value, RValue_HashKey(&key));
  return true;
}

void CDS_Map::Set(const RValue& key, const RValue& value, RValue* out) {
  Node* n = Find(key);
  if (!n) {
    if (out) out->CopyFrom(value);
    Append(key, value, RValue_HashKey(&key));
    return;
  }
  if (out) out->CopyFrom(n->value);
  n->key.CopyFrom(key);
  n->value.CopyFrom(value);
}

bool CDS_Map::Replace(const RValue& key, const RValue& value) {
  Node* n = Find(key);
  if (!n) {
    Append(key, value, RValue_HashKey(&key));
    return false;
  }
  n->value.CopyFrom(value);
  return true;
}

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
  std::free(n);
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
    for (Node* n = *IndexSlot(hash); n; n = n->next)
      if (n->hash == hash && RValue_Compare(&key, &n->key, g_DsPrecision) == 0) return n;
    return nullptr;
  }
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

void CDS_Map::FreeAll() {
  for (uint32_t b = mask + 1; b-- > 0;) {
    Node* n = buckets[b].last;
    while (n) {
      Node* previous = n->previous;
      RValue_Clear(&n->key);
      RValue_Clear(&n->value);
      std::free(n);
      n = previous;
    }
    buckets[b].first = buckets[b].last = nullptr;
  }
  count = 0;
  if (index) std::memset(static_cast<void*>(index), 0, size_t(indexMask + 1) * sizeof(Node*));
  indexUsed = 0;
}

void CDS_Map::Clear() {
  DsMutexLock lock;
  if (clearing) return;
  clearing = true;
  for (Node* n = FindFirst(); n; n = After(n)) {
    if (n->value.kind >= DS_MARK_LIST) Ds_DestroyNested(&n->value);
    RValue_Clear(&n->key);
    RValue_Clear(&n->value);
  }
  FreeAll();
  clearing = false;
}

void CDS_Map::Assign(const CDS_Map& src) {
  if (&src == this) return;
  FreeAll();
  for (Node* n = src.FindFirst(); n; n = src.After(n)) Append(n->key, n->value, n->hash);
}

void CDS_Map::MarkObjects(uint32_t* bitmap, int32_t entries) const {
  for (uint32_t b = 0; b <= mask; ++b)
    for (Node* n = buckets[b].first; n; n = n->next) {
      GC_MarkValue(&n->key, bitmap, entries);
      GC_MarkValue(&n->value, bitmap, entries);
    }
}
