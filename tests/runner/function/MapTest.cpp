// Maps: key identity, bucket iteration order, add/set/replace results, nested marks and copies.
#include <algorithm>
#include <map>

#include "runner/core/Code/Compare.h"
#include "runner/core/Code/Random.h"
#include "tests/runner/function/DsFixture.h"

using namespace dstest;

namespace {

// Each test starts with one empty map at index 0, which Size() reads.
class MapTest : public DsTest {
 protected:
  void SetUp() override {
    DsTest::SetUp();
    Call("ds_map_create", {});
  }
  double Size() { return Real("ds_map_size", {Num(0)}); }
};

// Keys are the same only if they are exactly equal, so 1 and 1.000000001 are two keys although
// list searches would match them. The numeric kind doesn't matter: real 3 and int64 3 are one key.
// Adding a present key returns 0 and keeps the old value, so a lookup by the second key gives 1
// for a same key and 2 otherwise.
TEST_F(MapTest, KeyIdentity) {
  struct Case {
    const char* name;
    RValue first, second;
    bool same;
  };
  const Case cases[] = {
      {"reals within the precision", Num(1), Num(1.000000001), false},
      {"zero and negative zero", Num(0.0), Num(-0.0), false},
      {"real and int64", Num(3), RValue_Int64(3), true},
      {"real and int32", Num(3), RValue_Int32(3), true},
      {"real and string", Num(3), Str("3"), false},
      {"equal strings", Str("ab"), Str("ab"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Call("ds_map_clear", {Num(0)});
    EXPECT_EQ(Real("ds_map_add", {Num(0), c.first, Num(1)}), 1);
    EXPECT_EQ(Real("ds_map_add", {Num(0), c.second, Num(2)}), c.same ? 0 : 1);
    EXPECT_EQ(Size(), c.same ? 1 : 2);
    EXPECT_EQ(Real("ds_map_find_value", {Num(0), c.second}), c.same ? 1 : 2);
  }
}

// An int32 2 finds the entry stored under real 2 and overwrites its key as well as its value, so
// the walk then gives back an int32. Looking it up by the real still works.
TEST_F(MapTest, SetReplacesTheStoredKey) {
  Call("ds_map_set", {Num(0), Num(2), Str("a")});
  Call("ds_map_set", {Num(0), RValue_Int32(2), Str("b")});
  EXPECT_EQ(Size(), 1);
  EXPECT_EQ(Call("ds_map_find_first", {Num(0)}).Kind(), VALUE_INT32);
  EXPECT_EQ(Text(Call("ds_map_find_value", {Num(0), Num(2)})), "b");
}

TEST_F(MapTest, AddSetAndReplaceResults) {
  EXPECT_EQ(Real("ds_map_add", {Num(0), Str("k"), Num(1)}), 1);
  EXPECT_EQ(Real("ds_map_add", {Num(0), Str("k"), Num(2)}), 0);
  EXPECT_EQ(Real("ds_map_find_value", {Num(0), Str("k")}), 1);
  EXPECT_EQ(Real("ds_map_set_post", {Num(0), Str("n"), Num(5)}), 5);  // absent: the new value
  EXPECT_EQ(Real("ds_map_set_post", {Num(0), Str("n"), Num(6)}), 5);  // present: the old value
  EXPECT_EQ(Real("ds_map_set_pre", {Num(0), Str("n"), Num(7)}), 7);
  EXPECT_EQ(Real("ds_map_replace", {Num(0), Str("n"), Num(8)}), 1);
  EXPECT_EQ(Real("ds_map_replace", {Num(0), Str("r"), Num(9)}), 0);  // absent: added
  EXPECT_EQ(Real("ds_map_find_value", {Num(0), Str("r")}), 9);
  EXPECT_EQ(Real("ds_map_exists", {Num(0), Str("r")}), 1);
  Call("ds_map_delete", {Num(0), Str("absent")});
  // The entries are k, n and r; deleting an absent key changes nothing.
  EXPECT_EQ(Size(), 3);
  Call("ds_map_delete", {Num(0), Str("r")});
  EXPECT_EQ(Real("ds_map_exists", {Num(0), Str("r")}), 0);
  EXPECT_EQ(Call("ds_map_find_value", {Num(0), Str("r")}).Kind(), VALUE_UNDEFINED);
  EXPECT_EQ(Real("ds_map_empty", {Num(0)}), 0);
}

// Iteration follows buckets (hash & mask), then insertion order inside a bucket.
std::vector<std::string> ExpectedOrder(const std::vector<std::string>& keys, uint32_t mask) {
  std::vector<std::pair<uint32_t, size_t>> order;
  for (size_t i = 0; i < keys.size(); ++i) {
    RValue v;
    RValue::InitString(&v, keys[i].c_str());
    // The mask is the bucket count less one, so hash & mask is the bucket number.
    order.push_back({RValue_HashKey(&v) & mask, i});
    RValue_Clear(&v);
  }
  // Pairs sort by bucket first and by position in keys second, which keeps insertion order among
  // keys that share a bucket.
  std::sort(order.begin(), order.end());
  std::vector<std::string> out;
  for (auto& o : order) out.push_back(keys[o.second]);
  return out;
}

// The same 40 keys go into a map of default size, walked with mask 255, and into one of 16
// buckets, walked with mask 15. With more keys than buckets the second map must have shared
// buckets, so the order inside a bucket is tested too.
TEST_F(MapTest, FindFirstAndNextWalkInBucketOrder) {
  EXPECT_EQ(Real("ds_map_create", {Num(16)}), 1);
  std::vector<std::string> keys;
  for (int i = 0; i < 40; ++i) keys.push_back("key" + std::to_string(i));
  for (const std::string& k : keys) {
    Call("ds_map_add", {Num(0), Str(k.c_str()), Num(1)});
    Call("ds_map_add", {Num(1), Str(k.c_str()), Num(1)});
  }
  for (int map = 0; map < 2; ++map) {
    SCOPED_TRACE(map);
    std::vector<std::string> walked;
    RValue key = Call("ds_map_find_first", {Num(map)});
    // The walk feeds each key back in to get the next; after the last key comes undefined, which
    // ends the loop.
    while (key.Kind() == VALUE_STRING) {
      walked.push_back(Text(key));
      key = Call("ds_map_find_next", {Num(map), key});
    }
    EXPECT_EQ(key.Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(walked, ExpectedOrder(keys, map == 0 ? 255 : 15));
    EXPECT_EQ(Text(Call("ds_map_find_last", {Num(map)})), walked.back());
    EXPECT_EQ(Call("ds_map_find_previous", {Num(map), Str(walked.front().c_str())}).Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(Text(Call("ds_map_find_previous", {Num(map), Str(walked[5].c_str())})), walked[4]);
  }
  // A key that isn't in the map has no successor, so the result is undefined and the walk doesn't
  // start over.
  EXPECT_EQ(Call("ds_map_find_next", {Num(0), Str("absent")}).Kind(), VALUE_UNDEFINED);
  Call("ds_map_clear", {Num(0)});
  EXPECT_EQ(Call("ds_map_find_first", {Num(0)}).Kind(), VALUE_UNDEFINED);
  EXPECT_EQ(Call("ds_map_find_last", {Num(0)}).Kind(), VALUE_UNDEFINED);
}

TEST_F(MapTest, FindNextOfANumberMatchesWithinThePrecision) {
  Call("ds_map_add", {Num(0), Num(1), Num(0)});
  Call("ds_map_add", {Num(0), Num(2), Num(0)});
  // Which of the two keys comes first depends on their buckets, so the test takes the order as it
  // finds it.
  RValue first = Call("ds_map_find_first", {Num(0)});
  RValue second = Call("ds_map_find_next", {Num(0), first});
  ASSERT_EQ(second.Kind(), VALUE_REAL);
  // A near key hashes elsewhere but still finds its entry in the walk.
  RValue near = Num(first.real + 1e-10);
  EXPECT_EQ(Real("ds_map_find_next", {Num(0), near}), second.real);
}

// Many inserts and deletes against a model: lookups, sizes and the walk stay right.
TEST_F(MapTest, ManyKeysAgreeWithAModel) {
  // Keys come from a range of 700 over 6000 steps, so most are set, overwritten and deleted
  // several times, and some deletes hit absent keys. The fixed seed makes a failure repeatable.
  std::map<int, int> model;
  Random_SetSeed(3);
  for (int step = 0; step < 6000; ++step) {
    int key = int(Random_UInt(700));
    // GCC 12 at -O2 reports an impossible overlap in std::string's inlined copy here: a false -Wrestrict.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
    std::string text = "k" + std::to_string(key);
#pragma GCC diagnostic pop
    if (Random_UInt(3) == 0) {
      Call("ds_map_delete", {Num(0), Str(text.c_str())});
      model.erase(key);
    } else {
      Call("ds_map_set", {Num(0), Str(text.c_str()), Num(step)});
      // The step number serves as the value, so a stale value left by an earlier set would show
      // up.
      model[key] = step;
    }
  }
  ASSERT_EQ(Size(), double(model.size()));
  for (int key = 0; key < 700; ++key) {
    // GCC 12 at -O2 reports an impossible overlap in std::string's inlined copy here: a false -Wrestrict.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
    std::string text = "k" + std::to_string(key);
#pragma GCC diagnostic pop
    RValue v = Call("ds_map_find_value", {Num(0), Str(text.c_str())});
    auto it = model.find(key);
    if (it == model.end())
      ASSERT_EQ(v.Kind(), VALUE_UNDEFINED) << key;
    else
      ASSERT_EQ(v.real, it->second) << key;
  }
  // Lookups alone wouldn't show an entry dropped from the walk or met twice, so the nodes are also
  // counted one by one.
  size_t walked = 0;
  for (CDS_Map::Node* n = g_DsMaps.slots[0]->FindFirst(); n; n = g_DsMaps.slots[0]->After(n)) ++walked;
  EXPECT_EQ(walked, model.size());
}

TEST_F(MapTest, NestedListGoesWithClearNotWithDelete) {
  // Six lists are made so that index 5 exists.
  for (int i = 0; i < 6; ++i) Call("ds_list_create", {});
  EXPECT_EQ(Real("ds_map_add_list", {Num(0), Str("l"), Num(5)}), 1);
  EXPECT_EQ(g_DsMaps.slots[0]->FindFirst()->value.kind, DS_MARK_LIST);
  EXPECT_EQ(Call("ds_map_find_value", {Num(0), Str("l")}).kind, VALUE_REAL);
  // Deleting an entry only forgets the list, which lives on and can be added again. Clearing the
  // map destroys the lists it still holds.
  Call("ds_map_delete", {Num(0), Str("l")});
  EXPECT_EQ(Real("ds_exists", {Num(5), Num(DS_KIND_LIST)}), 1);
  Call("ds_map_add_list", {Num(0), Str("l"), Num(5)});
  Call("ds_map_clear", {Num(0)});
  EXPECT_EQ(Real("ds_exists", {Num(5), Num(DS_KIND_LIST)}), 0);
}

// A refused value returns 0, reports its error and leaves the map empty. List 0 and map 0 are the
// only structures here, so each other index is refused, and so is the text "0" although it spells
// a valid one.
TEST_F(MapTest, NestedValuesAreChecked) {
  Call("ds_list_create", {});
  struct Case {
    const char* name;
    RValue value;
    const char* error;
  };
  // The number names a live list, so this case is refused for its kind alone: a value that already
  // carries a mark isn't accepted as an index.
  RValue marked = Num(0);
  marked.kind = DS_MARK_LIST;
  const Case cases[] = {
      {"ds_map_add_list", Num(3), "Invalid list index for value"},
      {"ds_map_add_list", Str("0"), "Invalid list index for value"},
      {"ds_map_add_list", marked, "Invalid list index for value"},
      {"ds_map_add_map", Num(2), "Invalid map index for value"},
      {"ds_map_replace_list", Num(1), "Invalid list index for value"},
      {"ds_map_replace_map", Num(0), "Unable to use same map for replace"},
      {"ds_map_replace_map", Num(4), "Invalid map index for value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Errors().clear();
    EXPECT_EQ(Real(c.name, {Num(0), Str("k"), c.value}), 0);
    EXPECT_EQ(Errors(), c.error);
    EXPECT_EQ(Size(), 0);
  }
  Errors().clear();
  EXPECT_EQ(Real("ds_map_add_map", {Num(0), Str("self"), Num(0)}), 1);  // a map may hold itself
  // Replace returns 0 when the key was absent and the list was added, the same number as for a
  // refused value above. Only the error text tells the two apart.
  EXPECT_EQ(Real("ds_map_replace_list", {Num(0), Str("l"), Num(0)}), 0);  // added
  EXPECT_EQ(Real("ds_map_replace_list", {Num(0), Str("l"), Num(0)}), 1);
  EXPECT_EQ(g_DsMaps.slots[0]->Find(Str("l"))->value.kind, DS_MARK_LIST);
  EXPECT_EQ(Errors(), "");
}

// A copy takes over the marks and not the structures, so list 0 is held by both maps. Destroying
// map 1 destroys the list too, while map 0 keeps its two entries, one of them now naming a dead
// list.
TEST_F(MapTest, CopySharesNestedStructures) {
  Call("ds_map_create", {});
  Call("ds_list_create", {});
  Call("ds_map_add_list", {Num(0), Str("l"), Num(0)});
  Call("ds_map_add", {Num(0), Str("s"), Str("text")});
  Call("ds_map_copy", {Num(1), Num(0)});
  // Copying a map onto itself must keep its entries, as the size of 2 below confirms.
  Call("ds_map_copy", {Num(1), Num(1)});
  EXPECT_EQ(Real("ds_map_size", {Num(1)}), 2);
  EXPECT_EQ(Text(Call("ds_map_find_value", {Num(1), Str("s")})), "text");
  Call("ds_map_destroy", {Num(1)});
  EXPECT_EQ(Real("ds_exists", {Num(0), Num(DS_KIND_LIST)}), 0);
  EXPECT_EQ(Real("ds_map_size", {Num(0)}), 2);
  Call("ds_map_copy", {Num(0), Num(3)});
  EXPECT_EQ(Errors(), kMissing);
}

// A power of two is taken as asked. Other requests, zero and negative ones included, must still
// give a power of two, because hash & (count - 1) reaches every bucket only then.
TEST_F(MapTest, BucketCountArgument) {
  EXPECT_EQ(Real("ds_map_create", {Num(16)}), 1);
  EXPECT_EQ(g_DsMaps.slots[1]->BucketCount(), 16);
  for (double asked : {0.0, -5.0, 100.0}) {
    int index = int(Real("ds_map_create", {Num(asked)}));
    int buckets = g_DsMaps.slots[index]->BucketCount();
    EXPECT_EQ(buckets & (buckets - 1), 0) << asked;  // a power of two
    // The bit test above would also pass for zero buckets, so adding and finding a key shows that
    // the map really works.
    Call("ds_map_add", {Num(index), Str("k"), Num(1)});
    EXPECT_EQ(Real("ds_map_find_value", {Num(index), Str("k")}), 1);
  }
}

}  // namespace
