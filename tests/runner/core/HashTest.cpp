// Tests of the chained and open-addressed hash maps and MurmurHash3.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "runner/core/Platform/Hash.h"

// Checks the string hash against fixed MurmurHash3 results, then drives the chained map, the
// open-addressed map and IntHashTable. The map tests look at fields such as buckets, capacity and
// growLimit as well as at call results, so a change of layout or growth shows up even while
// lookups still work. Keys are chosen so that their bucket or entry can be worked out by hand from
// the mask. Stored values are plain integers, addresses of locals, or heap blocks that a delete
// mode has to release.
TEST(HashString, MurmurKnownValues) {
  EXPECT_EQ(HashString(""), 0u);
  EXPECT_EQ(HashString("a"), 0x3c2569b2u);
  EXPECT_EQ(HashString("abcd"), 0x43ed676au);
  EXPECT_EQ(HashString("Hello, world!"), 0xc0363e43u);
  EXPECT_EQ(HashString("The quick brown fox jumps over the lazy dog"), 0x2e4ff723u);
  EXPECT_EQ(HashString("hello"), 0x248bfa47u);
  EXPECT_EQ(HashString(nullptr), 0u);
  // With a seed.
  EXPECT_EQ(HashBytes("hello", 5, 1), 0xbb4abcadu);
  EXPECT_EQ(HashBytes("hello", 5, 0), HashString("hello"));
}

TEST(ChainedMap, InsertFindDuplicateAndDelete) {
  CHashMap<int*> map(8);
  int a = 1, b = 2, c = 3;
  map.Insert(5, &a);
  map.Insert(13, &c);  // same bucket as 5 (13 & 7)
  map.Insert(5, &b);   // a second node for the same key
  EXPECT_EQ(map.count, 3);
  EXPECT_EQ(map.Find(5), &a);
  EXPECT_EQ(map.Find(13), &c);
  // 21 & 7 is 5 too, so the lookup lands in the occupied bucket and has to reject its nodes by
  // key.
  EXPECT_EQ(map.Find(21), nullptr);
  // New nodes go to the end of the chain, which is why Find gives the oldest value of a repeated
  // key.
  EXPECT_EQ(map.buckets[5].first->value, &a);
  EXPECT_EQ(map.buckets[5].last->value, &b);

  EXPECT_TRUE(map.Remove(5));  // the first node goes
  EXPECT_EQ(map.Find(5), &b);
  EXPECT_EQ(map.count, 2);
  EXPECT_TRUE(map.Remove(5));
  EXPECT_FALSE(map.Remove(5));
  EXPECT_EQ(map.Find(13), &c);
  // The last node removed was the tail, so last has to fall back to the node of key 13.
  EXPECT_EQ(map.buckets[5].first, map.buckets[5].last);
  EXPECT_EQ(map.count, 1);
}

namespace {

int g_Destroyed = 0;
struct Tracked {
  virtual ~Tracked() { ++g_Destroyed; }
};

}  // namespace

TEST(ChainedMap, DeleteAndClearModes) {
  // The counter is global and also counts keep's own destructor at the end of the test, so it has
  // to start from zero here.
  g_Destroyed = 0;
  CHashMap<Tracked*> map(4);
  map.Insert(1, new Tracked);
  // This object lives in a MemoryManager block, so it needs its destructor run and then the block
  // freed; a plain delete would go to the wrong allocator.
  void* block = MemoryManager::Alloc(sizeof(Tracked), __FILE__, __LINE__, true);
  map.Insert(2, new (block) Tracked);
  Tracked keep;
  // keep is on the stack, so its node may only be removed with a mode that leaves the value alone.
  map.Insert(3, &keep);
  map.Insert(4, nullptr);
  EXPECT_TRUE(map.Delete(1, HASH_DELETE_VALUE));
  EXPECT_EQ(g_Destroyed, 1);
  EXPECT_TRUE(map.Delete(2, HASH_DESTROY_FREE));
  EXPECT_EQ(g_Destroyed, 2);
  EXPECT_TRUE(map.Delete(4, HASH_DELETE_VALUE));  // a null value is skipped
  EXPECT_TRUE(map.Delete(3, 7));                  // unknown mode: the value is left alone
  EXPECT_EQ(g_Destroyed, 2);
  EXPECT_EQ(map.count, 0);

  CHashMap<void*> raw(4);
  // Ten keys in four buckets give chains of two or three nodes (0, 4 and 8 share one), so Clear
  // has to free along whole chains.
  for (int k = 0; k < 10; ++k) raw.Insert(k, MemoryManager::Alloc(16, __FILE__, __LINE__, false));
  raw.Clear(HASH_FREE_VALUE);  // leak checking catches a block left behind
  EXPECT_EQ(raw.count, 0);
  for (int i = 0; i <= raw.mask; ++i) EXPECT_EQ(raw.buckets[i].first, nullptr);
}

TEST(ChainedMap, IterationVisitsBucketsThenChains) {
  CHashMap<intptr_t> map(4);
  CHashMap<intptr_t>::Iterator it;
  // On an empty map the iterator returns a zero value and marks its end with bucket -1.
  EXPECT_EQ(map.IteratorBegin(&it), 0);
  EXPECT_EQ(it.bucket, -1);

  for (intptr_t k : {6, 1, 5, 2, 9}) map.Insert(int32_t(k), k * 10);
  std::vector<intptr_t> seen;
  // A zero value ends the loop, so the stored values have to be nonzero; k * 10 is, for these
  // keys.
  for (intptr_t v = map.IteratorBegin(&it); v != 0; v = CHashMap<intptr_t>::IteratorNext(&it)) seen.push_back(v);
  // With mask 3, keys 1, 5 and 9 fall in bucket 1 and keys 6 and 2 in bucket 2, each chain in
  // insertion order.
  EXPECT_EQ(seen, (std::vector<intptr_t>{10, 50, 90, 60, 20}));
  EXPECT_EQ(it.bucket, -1);
  EXPECT_EQ(it.node, nullptr);
  map.Clear(HASH_KEEP_VALUE);
}

TEST(OpenMap, GrowsAtSixtyPercent) {
  CHashMapOpen<HashIntKey, intptr_t> map(8);
  // Sixty percent of 8 is 4.8, cut down to 4; after doubling, 9.6 becomes 9.
  EXPECT_EQ(map.growLimit, 4);
  for (int32_t k = 0; k < 5; ++k) map.Insert2(k, k * 100);
  // The fifth insert saw a count of 4, which is not above the limit, so the table has not grown
  // yet.
  EXPECT_EQ(map.capacity, 8);
  EXPECT_EQ(map.count, 5);
  map.Insert2(5, 500);  // made while count is 5 > 4
  EXPECT_EQ(map.capacity, 16);
  EXPECT_EQ(map.growLimit, 9);
  EXPECT_EQ(map.count, 6);
  for (int32_t k = 0; k < 6; ++k) {
    ASSERT_NE(map.FindValue(k), nullptr) << k;
    EXPECT_EQ(*map.FindValue(k), k * 100);
  }
  EXPECT_EQ(map.FindIndex(6), -1);
}

TEST(OpenMap, ReinsertReplacesAndManyKeysStayFindable) {
  CHashMapOpen<HashIntKey, intptr_t> map(8);
  map.Insert2(3, 1);
  map.Insert2(3, 2);
  EXPECT_EQ(map.count, 1);
  EXPECT_EQ(*map.FindValue(3), 2);

  // Keys that collide on the low bits force displacement.
  for (int32_t k = 0; k < 2000; k += 7) map.Insert2(k * 64, k);
  for (int32_t k = 0; k < 2000; k += 7) {
    intptr_t* v = map.FindValue(k * 64);
    ASSERT_NE(v, nullptr) << k;
    EXPECT_EQ(*v, k);
  }
  EXPECT_EQ(map.FindValue(64 * 3 + 1), nullptr);
  // Robin Hood invariant: along a probe run, the distance never jumps by more than one.
  for (int32_t i = 0; i < map.capacity; ++i) {
    auto& e = map.entries[i];
    // The mask wraps the neighbour of the last entry round to entry 0.
    auto& n = map.entries[(i + 1) & map.mask];
    // A hash of 0 marks an empty entry, which ends a run, so only pairs of filled entries are
    // compared.
    if (e.hash && n.hash) {
      // If entry 5 holds a hash whose home is 3, its distance is 2, so entry 6 may be at most 3
      // from its home. A larger jump would hide the key from a lookup that uses distances to stop
      // early.
      EXPECT_LE(map.Distance(n.hash, uint32_t((i + 1) & map.mask)), map.Distance(e.hash, uint32_t(i)) + 1);
    }
  }
}

TEST(OpenMap, KeysWhoseHashIsZeroAreKept) {
  CHashMapOpen<HashIntKey, intptr_t> map(8);
  map.Insert2(-1, 11);          // key + 1 == 0
  map.Insert2(0x7FFFFFFF, 22);  // (key + 1) & 0x7FFFFFFF == 0
  map.Insert2(0x7FFFFFFE, 33);  // the substitute hash itself
  // All three keys end with the hash 0x7FFFFFFF, so only the comparison of the keys themselves
  // keeps them apart.
  EXPECT_EQ(map.count, 3);
  EXPECT_EQ(*map.FindValue(-1), 11);
  EXPECT_EQ(*map.FindValue(0x7FFFFFFF), 22);
  EXPECT_EQ(*map.FindValue(0x7FFFFFFE), 33);
}

TEST(OpenMap, TextKeysByHashOrByText) {
  CHashMapOpen<HashTextKey, intptr_t> names(128);
  // Two arrays are sure to have different addresses, while equal string literals may share one.
  char a1[] = "speed", a2[] = "speed";
  names.Insert2(a1, 1);
  names.Insert2("direction", 2);
  EXPECT_EQ(*names.FindValue(a2), 1);  // found by text, not by pointer
  EXPECT_EQ(names.FindValue("sped"), nullptr);
  names.Insert2(a1, 5);  // same pointer: replaced
  EXPECT_EQ(names.count, 2);
  EXPECT_EQ(*names.FindValue("speed"), 5);

  CHashMapOpen<HashNameKey, intptr_t> builtins(128);
  builtins.Insert2("x", 7);
  EXPECT_EQ(*builtins.FindValue("x"), 7);
  EXPECT_EQ(builtins.FindValue("y"), nullptr);
}

TEST(OpenMap, WalksByCursorAndOrdinal) {
  CHashMapOpen<HashIntKey, intptr_t> map(16);
  int32_t cursor = 0;
  int32_t key = -99;
  EXPECT_EQ(map.FindNext(&cursor, &key), nullptr);
  // A finished walk leaves the cursor at the capacity.
  EXPECT_EQ(cursor, 16);

  for (int32_t k : {9, 2, 14, 5}) map.Insert2(k, k + 1000);
  std::vector<int32_t> byCursor;
  cursor = 0;
  while (intptr_t* v = map.FindNext(&cursor, &key)) {
    EXPECT_EQ(*v, key + 1000);
    byCursor.push_back(key);
  }
  EXPECT_EQ(byCursor.size(), 4u);
  for (size_t i = 1; i < byCursor.size(); ++i)
    EXPECT_LT(map.FindIndex(byCursor[i - 1]), map.FindIndex(byCursor[i]));  // index order
  for (int32_t n = 0; n < 4; ++n) {
    // The ordinal counts filled entries in index order, so it has to agree with the cursor walk.
    ASSERT_NE(Variable_NameAt(&map, n, &key), nullptr);
    EXPECT_EQ(key, byCursor[size_t(n)]);
  }
  EXPECT_EQ(Variable_NameAt(&map, 4, &key), nullptr);
  EXPECT_EQ(Variable_NameAt(&map, -1, &key), nullptr);
}

TEST(IntHashTable, InitAndFind) {
  IntHashTable<int32_t> table;
  // The capacity has to be set before the init call, which derives the mask and the growth limit
  // from it.
  table.capacity = 16;
  IntHashTable_Init(&table);
  EXPECT_EQ(table.growLimit, 9);
  EXPECT_EQ(table.mask, 15u);
  EXPECT_EQ(table.count, 0);
  EXPECT_EQ(Hash_Int(41), 42u);
  table.Insert2(41, 7);
  uint32_t key = 41, other = 40;
  int32_t i = IntHashTable_Find(&table, &key);
  ASSERT_GE(i, 0);
  // Hash_Int(41) is 42, and 42 & 15 is 10, the home entry in an otherwise empty table.
  EXPECT_EQ(i, 42 & 15);
  EXPECT_EQ(table.entries[i].value, 7);
  EXPECT_EQ(IntHashTable_Find(&table, &other), -1);
}
