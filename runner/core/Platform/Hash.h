// The runner's hash maps: a chained map keyed by integers and an open-addressed Robin Hood map.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "runner/core/Platform/MemoryManager.h"

// MurmurHash3 (x86, 32-bit) of `len` bytes with a seed, tail bytes little-endian.
uint32_t HashBytes(const void* data, uint64_t len, uint32_t seed);
// HashBytes of a zero-terminated text with seed 0; a null text hashes as the empty one.
uint32_t HashString(const char* text);
// Integer keys of the open-addressed maps hash to key + 1.
inline uint32_t Hash_Int(uint32_t key) { return key + 1u; }

// What Delete and Clear do with a removed node's value.
enum HashValueMode : int32_t {
  HASH_KEEP_VALUE = 0,
  HASH_DELETE_VALUE = 1,   // virtual (deleting) destructor
  HASH_FREE_VALUE = 2,     // memory-manager block
  HASH_DESTROY_FREE = 3,   // destructor without freeing, then the block is freed
};

// Chained map: bucket = key AND mask, nodes appended at the end of their bucket.
template <class Value>
struct CHashMap {
  struct Node {
    Node* previous;
    Node* next;
    int32_t key;
    Value value;
  };
  struct Bucket {
    Node* first;
    Node* last;
  };
  // {bucket (-1 when finished), current node, map}.
  struct Iterator {
    int32_t bucket;
    Node* node;
    CHashMap* map;
  };

  Bucket* buckets = nullptr;
  int32_t mask = 0;
  int32_t count = 0;

  // bucketCount is a power of two.
  explicit CHashMap(int32_t bucketCount = 512) : mask(bucketCount - 1) {
    buckets = static_cast<Bucket*>(
        MemoryManager::Alloc(size_t(bucketCount) * sizeof(Bucket), __FILE__, __LINE__, true));
  }
  ~CHashMap() {
    Clear(HASH_KEEP_VALUE);
    MemoryManager::Free(buckets);
  }
  CHashMap(const CHashMap&) = delete;
  CHashMap& operator=(const CHashMap&) = delete;

  // A second node is added when the key is already present.
  Node* Insert(int32_t key, Value value) {
    Bucket& b = buckets[key & mask];
    Node* n = static_cast<Node*>(MemoryManager::Alloc(sizeof(Node), __FILE__, __LINE__, true));
    n->key = key;
    n->value = value;
    n->next = nullptr;
    n->previous = b.last;
    if (b.last) b.last->next = n; else b.first = n;
    b.last = n;
    ++count;
    return n;
  }

  // The value of the first node with the key, or a null value.
  Value Find(int32_t key) const {
    for (Node* n = buckets[key & mask].first; n; n = n->next)
      if (n->key == key) return n->value;
    return Value();
  }

  // Unlinks a node from its bucket and frees it.
  void FreeNode(Bucket& b, Node* n) {
    if (n->previous) n->previous->next = n->next; else b.first = n->next;
    if (n->next) n->next->previous = n->previous; else b.last = n->previous;
    MemoryManager::Free(n);
    --count;
  }

  // Unlinks and frees the first node with the key; its value is treated by mode.
  bool Delete(int32_t key, int32_t mode) {
    Bucket& b = buckets[key & mask];
    for (Node* n = b.first; n; n = n->next) {
      if (n->key != key) continue;
      Value v = n->value;
      FreeNode(b, n);
      DisposeValue(v, mode);
      return true;
    }
    return false;
  }
  bool Remove(int32_t key) { return Delete(key, HASH_KEEP_VALUE); }

  // Unlinks and frees the node that holds this value under the key (not a same-key neighbour).
  bool RemoveValue(int32_t key, Value value) {
    Bucket& b = buckets[key & mask];
    for (Node* n = b.first; n; n = n->next) {
      if (n->key != key || n->value != value) continue;
      FreeNode(b, n);
      return true;
    }
    return false;
  }

  // Frees every node, buckets from the last to the first, each chain from its first node.
  void Clear(int32_t mode) {
    for (int32_t i = mask; i >= 0; --i) {
      Node* n = buckets[i].first;
      buckets[i].first = buckets[i].last = nullptr;
      while (n) {
        Node* next = n->next;
        Value v = n->value;
        MemoryManager::Free(n);
        --count;
        DisposeValue(v, mode);
        n = next;
      }
    }
  }

  Value IteratorBegin(Iterator* it) {
    it->bucket = 0;
    it->node = nullptr;
    it->map = this;
    return IteratorNext2(it);
  }
  // From the iterator's bucket on, the first node of the next non-empty bucket.
  static Value IteratorNext2(Iterator* it) {
    CHashMap* m = it->map;
    while (it->bucket >= 0 && it->bucket <= m->mask && !m->buckets[it->bucket].first) ++it->bucket;
    if (it->bucket < 0 || it->bucket > m->mask) {
      it->bucket = -1;
      it->node = nullptr;
      return Value();
    }
    it->node = m->buckets[it->bucket].first;
    return it->node->value;
  }
  // The node after the current one, moving on to the next bucket at the end of a chain.
  static Value IteratorNext(Iterator* it) {
    if (!it->node) return Value();
    it->node = it->node->next;
    if (it->node) return it->node->value;
    ++it->bucket;
    return IteratorNext2(it);
  }

 private:
  static void DisposeValue(Value v, int32_t mode) {
    if constexpr (std::is_pointer_v<Value>) {
      using T = std::remove_cv_t<std::remove_pointer_t<Value>>;
      if (v == nullptr) return;
      if constexpr (std::is_void_v<T>) {
        if (mode == HASH_FREE_VALUE || mode == HASH_DESTROY_FREE) MemoryManager::Free(const_cast<T*>(v));
      } else {
        if (mode == HASH_DELETE_VALUE) {
          delete v;
        } else if (mode == HASH_FREE_VALUE) {
          MemoryManager::Free(const_cast<T*>(v));
        } else if (mode == HASH_DESTROY_FREE) {
          v->~T();
          MemoryManager::Free(const_cast<T*>(v));
        }
      }
    } else {
      (void)v;
      (void)mode;
    }
  }
};

// Key rules of the open-addressed map. Hash gives the key's hash; Match decides a lookup
// hit among entries of equal hash; Same decides whether an insertion replaces a value.

// Integer keys (slot ids): hash key + 1; keys compared exactly.
struct HashIntKey {
  using Key = int32_t;
  static uint32_t Hash(Key k) { return Hash_Int(uint32_t(k)); }
  static bool Match(Key a, Key b) { return a == b; }
  static bool Same(Key a, Key b) { return a == b; }
};
// Text keys found by hash alone (the built-in variable names).
struct HashNameKey {
  using Key = const char*;
  static uint32_t Hash(Key k) { return HashString(k); }
  static bool Match(Key, Key) { return true; }
  static bool Same(Key a, Key b) { return a == b; }
};
// Text keys found by hash and text (the variable-name map).
struct HashTextKey {
  using Key = const char*;
  static uint32_t Hash(Key k) { return HashString(k); }
  static bool Match(Key a, Key b) { return std::strcmp(a, b) == 0; }
  static bool Same(Key a, Key b) { return a == b; }
};

// Open-addressed map with Robin Hood probing, growing by doubling past 60 % load.
// Entries are never removed.
template <class Traits, class Value>
struct CHashMapOpen {
  using Key = typename Traits::Key;
  struct Entry {
    Key key;
    Value value;
    uint32_t hash;  // 0: empty; a used entry has its top bit clear
  };

  int32_t capacity = 0;
  int32_t count = 0;
  uint32_t mask = 0;
  int32_t growLimit = 0;
  Entry* entries = nullptr;

  CHashMapOpen() = default;
  explicit CHashMapOpen(int32_t initialCapacity) { Init(initialCapacity); }
  ~CHashMapOpen() { MemoryManager::Free(entries); }
  CHashMapOpen(const CHashMapOpen&) = delete;
  CHashMapOpen& operator=(const CHashMapOpen&) = delete;

  // capacity is a power of two; any old entries are dropped.
  void Init(int32_t cap) {
    MemoryManager::Free(entries);
    capacity = cap;
    mask = uint32_t(cap - 1);
    count = 0;
    growLimit = GrowLimitOf(cap);
    entries = static_cast<Entry*>(
        MemoryManager::Alloc(size_t(cap) * sizeof(Entry), __FILE__, __LINE__, true));
  }

  static int32_t GrowLimitOf(int32_t cap) { return int32_t(float(cap) * 0.6f); }
  static bool Used(const Entry& e) { return e.hash != 0 && (e.hash & 0x80000000u) == 0; }
  // The 31-bit hash of a key; a hash of 0 would read as an empty entry and is moved to 0x7FFFFFFF.
  static uint32_t HashOf(Key key) {
    uint32_t h = Traits::Hash(key) & 0x7FFFFFFFu;
    return h != 0 ? h : 0x7FFFFFFFu;
  }
  int32_t Distance(uint32_t hash, uint32_t i) const {
    return int32_t((uint32_t(capacity) - (hash & mask) + i) & mask);
  }

  int32_t FindIndex(Key key) const {
    if (entries == nullptr) return -1;
    uint32_t h = HashOf(key);
    uint32_t i = h & mask;
    int32_t d = 0;
    while (entries[i].hash != 0) {
      if (entries[i].hash == h && Traits::Match(entries[i].key, key)) return int32_t(i);
      if (d > Distance(entries[i].hash, i)) return -1;
      i = (i + 1) & mask;
      ++d;
    }
    return -1;
  }

  Value* FindValue(Key key) {
    int32_t i = FindIndex(key);
    return i < 0 ? nullptr : &entries[i].value;
  }

  // Inserts, or replaces the value of the same key (the same integer or text pointer).
  void Insert2(Key key, Value value) {
    if (entries == nullptr) Init(capacity > 0 ? capacity : 8);
    if (count > growLimit) Grow();
    ++count;
    Entry place{key, value, HashOf(key)};
    uint32_t i = place.hash & mask;
    int32_t d = 0;
    while (entries[i].hash != 0) {
      Entry& e = entries[i];
      int32_t ed = Distance(e.hash, i);
      if (ed < d) {
        Entry t = e;
        e = place;
        place = t;
        d = ed;
      } else if (ed == d && e.hash == place.hash && Traits::Same(e.key, place.key)) {
        e.value = place.value;
        --count;
        return;
      }
      i = (i + 1) & mask;
      ++d;
    }
    entries[i] = place;
  }

  void Grow() {
    Entry* old = entries;
    int32_t oldCapacity = capacity;
    // The capacity is counted in 32 bits: a table that would pass it is more than memory holds.
    if (capacity > INT32_MAX / 2) MemoryManager_OutOfMemory(size_t(capacity) * 2 * sizeof(Entry));
    capacity *= 2;
    mask = uint32_t(capacity - 1);
    growLimit = GrowLimitOf(capacity);
    entries = static_cast<Entry*>(
        MemoryManager::Alloc(size_t(capacity) * sizeof(Entry), __FILE__, __LINE__, true));
    count = 0;
    for (int32_t j = 0; j < oldCapacity; ++j)
      if (Used(old[j])) Insert2(old[j].key, old[j].value);
    MemoryManager::Free(old);
  }

  // The first used entry at or after *cursor (its key in *outKey); the cursor ends one past it.
  Value* FindNext(int32_t* cursor, Key* outKey) {
    for (int32_t i = *cursor < 0 ? 0 : *cursor; i < capacity; ++i) {
      if (!Used(entries[i])) continue;
      *cursor = i + 1;
      if (outKey) *outKey = entries[i].key;
      return &entries[i].value;
    }
    *cursor = capacity;
    return nullptr;
  }

  // The used entry of an ordinal in index order (0 to count - 1).
  Value* NameAt(int32_t ordinal, Key* outKey) {
    if (ordinal < 0 || ordinal >= count) return nullptr;
    int32_t n = 0;
    for (int32_t i = 0; i < capacity; ++i) {
      if (!Used(entries[i])) continue;
      if (n++ == ordinal) {
        if (outKey) *outKey = entries[i].key;
        return &entries[i].value;
      }
    }
    return nullptr;
  }
};

template <class Traits, class Value>
Value* Variable_NameAt(CHashMapOpen<Traits, Value>* map, int32_t ordinal, typename Traits::Key* outKey) {
  return map->NameAt(ordinal, outKey);
}

// Integer-keyed open-addressed tables set up by static initialisers.
template <class Value>
using IntHashTable = CHashMapOpen<HashIntKey, Value>;

// With capacity already set: the mask, count, grow limit and a new cleared entry block.
template <class Value>
void IntHashTable_Init(IntHashTable<Value>* table) {
  table->Init(table->capacity);
}

// The entry index of *key, or -1.
template <class Value>
int32_t IntHashTable_Find(const IntHashTable<Value>* table, const uint32_t* key) {
  return table->FindIndex(int32_t(*key));
}
