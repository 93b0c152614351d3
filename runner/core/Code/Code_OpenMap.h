// Open-addressed Robin Hood map of the execution core (slot-id and name maps).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

// MurmurHash3 (x86, 32-bit, seed 0) of a zero-terminated text.
inline uint32_t Code_HashText(const char* text) {
  const uint8_t* data = reinterpret_cast<const uint8_t*>(text);
  size_t len = std::strlen(text);
  const uint32_t c1 = 0xcc9e2d51u, c2 = 0x1b873593u;
  uint32_t h = 0;
  size_t blocks = len / 4;
  for (size_t i = 0; i < blocks; ++i) {
    uint32_t k;
    // memcpy lets the four bytes be read at an address that need not be aligned.
    std::memcpy(&k, data + i * 4, 4);
    k *= c1; k = (k << 15) | (k >> 17); k *= c2;
    h ^= k; h = (h << 13) | (h >> 19); h = h * 5 + 0xe6546b64u;
  }
  const uint8_t* tail = data + blocks * 4;
  uint32_t k = 0;
  // The last one to three bytes fall through the cases: a length of 7 gives one block, then case 3
  // folds in tail[2], tail[1] and tail[0].
  switch (len & 3) {
    case 3: k ^= uint32_t(tail[2]) << 16; [[fallthrough]];
    case 2: k ^= uint32_t(tail[1]) << 8; [[fallthrough]];
    case 1: k ^= tail[0]; k *= c1; k = (k << 15) | (k >> 17); k *= c2; h ^= k;
  }
  h ^= uint32_t(len);
  h ^= h >> 16; h *= 0x85ebca6bu; h ^= h >> 13; h *= 0xc2b2ae35u; h ^= h >> 16;
  return h;
}

// Integer keys hash to key + 1 and compare by hash alone (exact).
struct IntKeyTraits {
  using Key = int32_t;
  static uint32_t Hash(int32_t k) { return uint32_t(k) + 1u; }
  static bool Equal(int32_t, int32_t) { return true; }
};
// Text keys hash with MurmurHash3 and compare their bytes too.
struct TextKeyTraits {
  using Key = const char*;
  static uint32_t Hash(const char* k) { return Code_HashText(k); }
  static bool Equal(const char* a, const char* b) { return std::strcmp(a, b) == 0; }
};

// Linear probing in which an entry far from its home slot (hash & mask) displaces one nearer to
// its own. Entries are calloc'd and freed without constructors or destructors, so Value must be
// plain data.
template <class Traits, class Value>
struct OpenMap {
  using Key = typename Traits::Key;
  struct Entry {
    Key key;
    Value value;
    uint32_t hash;  // 0: empty
  };

  int32_t capacity = 0;
  int32_t count = 0;
  uint32_t mask = 0;
  int32_t growLimit = 0;
  Entry* entries = nullptr;

  explicit OpenMap(int32_t initialCapacity = 8) { Init(initialCapacity); }
  ~OpenMap() { std::free(entries); }
  OpenMap(const OpenMap&) = delete;
  OpenMap& operator=(const OpenMap&) = delete;

  // Drops whatever the map held. cap must be a power of two, as cap - 1 serves as the mask; 8
  // gives mask 7 and growLimit 4.
  void Init(int32_t cap) {
    std::free(entries);
    capacity = cap;
    mask = uint32_t(cap - 1);
    count = 0;
    growLimit = int32_t(float(cap) * 0.6f);
    entries = static_cast<Entry*>(std::calloc(size_t(cap), sizeof(Entry)));
  }

  static bool Used(const Entry& e) { return e.hash != 0 && (e.hash & 0x80000000u) == 0; }
  // Steps from the home slot to i, wrapping at the end: capacity 8, home 6 and i 1 give (8 - 6 +
  // 1) & 7 = 3.
  int32_t Distance(uint32_t hash, uint32_t i) const {
    return int32_t((uint32_t(capacity) - (hash & mask) + i) & mask);
  }

  int32_t FindIndex(Key key) const {
    uint32_t h = Traits::Hash(key) & 0x7FFFFFFFu;
    if (h == 0) h = 0x7FFFFFFFu;  // 0 marks an empty entry
    uint32_t i = h & mask;
    int32_t d = 0;
    while (entries[i].hash != 0) {
      if (entries[i].hash == h && Traits::Equal(entries[i].key, key)) return int32_t(i);
      // Insert would have displaced an entry this near its home, so the key cannot lie further on.
      if (d > Distance(entries[i].hash, i)) return -1;
      i = (i + 1) & mask;
      ++d;
    }
    return -1;
  }

  // The pointer holds only until the next Insert, which may swap entries or grow the table.
  Value* FindValue(Key key) {
    int32_t i = FindIndex(key);
    return i < 0 ? nullptr : &entries[i].value;
  }

  void Insert(Key key, Value value) {
    // Tested before the key is looked for, so an overwrite can grow the table too. With capacity
    // 8, the sixth distinct key finds count 5 > 4.
    if (count > growLimit) Grow();
    ++count;
    uint32_t h = Traits::Hash(key) & 0x7FFFFFFFu;
    if (h == 0) h = 0x7FFFFFFFu;
    uint32_t i = h & mask;
    int32_t d = 0;
    Entry place{key, value, h};
    while (entries[i].hash != 0) {
      Entry& e = entries[i];
      int32_t ed = Distance(e.hash, i);
      if (ed < d) {
        // The displaced entry travels on with its own distance. With capacity 8 and int keys 0, 1,
        // 8 (homes 1, 2, 1), key 8 takes slot 2 and key 1 moves to slot 3.
        Entry t = e; e = place; place = t;
        d = ed;
      } else if (ed == d && e.hash == place.hash && Traits::Equal(e.key, place.key)) {
        // The key was present: its stored key pointer stays, only the value changes, and the early
        // ++count is undone.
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
    int32_t oldCap = capacity;
    capacity *= 2;
    mask = uint32_t(capacity - 1);
    growLimit = int32_t(float(capacity) * 0.6f);
    entries = static_cast<Entry*>(std::calloc(size_t(capacity), sizeof(Entry)));
    // Insert counts each moved entry again.
    count = 0;
    for (int32_t j = 0; j < oldCap; ++j)
      if (Used(old[j])) Insert(old[j].key, old[j].value);
    std::free(old);
  }

  // First used entry at or after *cursor; the cursor ends one past it.
  Entry* FindNext(int32_t* cursor) {
    for (int32_t i = *cursor; i < capacity; ++i) {
      if (Used(entries[i])) { *cursor = i + 1; return &entries[i]; }
    }
    *cursor = capacity;
    return nullptr;
  }

  // The used entry of a given ordinal in index order.
  Entry* NameAt(int32_t ordinal) {
    if (ordinal < 0 || ordinal >= count) return nullptr;
    int32_t n = 0;
    for (int32_t i = 0; i < capacity; ++i) {
      if (!Used(entries[i])) continue;
      if (n++ == ordinal) return &entries[i];
    }
    return nullptr;
  }
};
