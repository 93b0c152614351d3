// Lists: growth, positional edits, search, sorting, marks and shuffling.
#include <cmath>

#include "runner/core/Code/Random.h"
#include "tests/runner/function/DsFixture.h"

using namespace dstest;

namespace {

// Each test starts with one empty list at index 0, which is why Num(0) comes first in nearly every
// call and List() reads slot 0.
class ListTest : public DsTest {
 protected:
  void SetUp() override {
    DsTest::SetUp();
    Call("ds_list_create", {});
  }
  CDS_List* List() { return g_DsLists.slots[0]; }
  RValue At(int position) { return Call("ds_list_find_value", {Num(0), Num(position)}); }
  // The list as text: reals as numbers, strings quoted, undefined as "u".
  std::string Dump() {
    std::string out;
    // Values are read through the built-in, so a marked value shows as its plain number. Reals are
    // cut to int, which hides tiny differences; the sort tests read storage directly for that
    // reason.
    for (int i = 0; i < List()->count; ++i) {
      RValue v = At(i);
      if (!out.empty()) out += ",";
      if (v.Kind() == VALUE_STRING)
        out += Text(v);
      else if (v.Kind() == VALUE_UNDEFINED)
        out += "u";
      else
        out += std::to_string(int(v.real));
    }
    return out;
  }
};

// The first value brings 16 slots. The 17th finds them full and gets 16 more. The 129th value
// takes the capacity to 144, which is 128 plus an eighth of it.
TEST_F(ListTest, AddGrowsBySixteenThenAnEighth) {
  Call("ds_list_add", {Num(0), Num(0)});
  EXPECT_EQ(List()->capacity, 16);
  for (int i = 1; i < 17; ++i) Call("ds_list_add", {Num(0), Num(i)});
  EXPECT_EQ(List()->capacity, 32);
  for (int i = 17; i < 129; ++i) Call("ds_list_add", {Num(0), Num(i)});
  EXPECT_EQ(List()->capacity, 144);
  EXPECT_EQ(Real("ds_list_size", {Num(0)}), 129);
  // The last value sits at 128, one below the size, and has to come through the growth intact.
  EXPECT_EQ(At(128).real, 128);
}

TEST_F(ListTest, AddTakesEveryValueInOrder) {
  Call("ds_list_add", {Num(0), Num(1), Str("two"), Num(3)});
  EXPECT_EQ(Dump(), "1,two,3");
  // Without a value after the list index the call reports an error.
  Call("ds_list_add", {Num(0)});
  EXPECT_EQ(Errors(), kMissing);
}

// Insert accepts positions from 0 up to and including the count, while replace and delete accept
// only positions in use. Anything else is ignored without an error, as the empty error text at the
// end shows.
TEST_F(ListTest, PositionalEdits) {
  Call("ds_list_add", {Num(0), Num(1), Num(2)});
  Call("ds_list_insert", {Num(0), Num(2), Num(9)});  // at count: appends
  Call("ds_list_insert", {Num(0), Num(4), Num(8)});  // past count: nothing
  Call("ds_list_insert", {Num(0), Num(0), Num(7)});
  EXPECT_EQ(Dump(), "7,1,2,9");
  // From 7,1,2,9 the replace gives 7,5,2,9. Position 4 equals the count, so the second replace
  // does nothing. Deleting position 0 leaves 5,2,9, and position -1 is ignored.
  Call("ds_list_replace", {Num(0), Num(1), Num(5)});
  Call("ds_list_replace", {Num(0), Num(4), Num(5)});
  Call("ds_list_delete", {Num(0), Num(0)});
  Call("ds_list_delete", {Num(0), Num(-1)});
  EXPECT_EQ(Dump(), "5,2,9");
  EXPECT_EQ(At(3).Kind(), VALUE_UNDEFINED);
  EXPECT_EQ(Errors(), "");
}

// Setting past the end raises the count without writing the slots in between, so what they show
// depends on their past: never used or vacated by a delete reads real 0, cleared reads undefined.
// A negative position is ignored.
TEST_F(ListTest, SetPastTheEndFillsWithWhatTheSlotsHeld) {
  Call("ds_list_set", {Num(0), Num(5), Num(1)});
  EXPECT_EQ(Dump(), "0,0,0,0,0,1");
  Call("ds_list_set", {Num(0), Num(-1), Num(1)});
  EXPECT_EQ(Real("ds_list_size", {Num(0)}), 6);

  Call("ds_list_clear", {Num(0)});
  Call("ds_list_add", {Num(0), Num(1), Num(2), Num(3), Num(4)});
  // The list holds four values at positions 0 to 3, so this delete does nothing; the next one
  // takes out the 4 and leaves three.
  Call("ds_list_delete", {Num(0), Num(4)});
  Call("ds_list_delete", {Num(0), Num(3)});
  Call("ds_list_set", {Num(0), Num(4), Num(6)});
  EXPECT_EQ(Dump(), "1,2,3,0,6");  // slot 3 was vacated by a delete: real 0

  Call("ds_list_clear", {Num(0)});
  Call("ds_list_set", {Num(0), Num(2), Num(6)});
  EXPECT_EQ(Dump(), "u,u,6");  // slots 0 and 1 were cleared: undefined
}

// The post form returns the value that was there before (7), the pre form the value just stored
// (4). Both store it.
TEST_F(ListTest, SetPostAndPre) {
  Call("ds_list_add", {Num(0), Num(7)});
  EXPECT_EQ(Real("ds_list_set_post", {Num(0), Num(0), Num(9)}), 7);
  EXPECT_EQ(Real("ds_list_set_pre", {Num(0), Num(0), Num(4)}), 4);
  EXPECT_EQ(Dump(), "4");
}

struct SortCase {
  const char* name;
  bool ascending;
  std::vector<const char*> input;  // numbers or strings starting with a letter
  const char* expected;
};

// Ascending order puts every real before every string, and descending is the exact reverse.
// Strings compare by byte, so "B" (66) comes before "a" (97).
TEST_F(ListTest, SortOrdersByKindThenValue) {
  const SortCase cases[] = {
      {"mixed ascending", true, {"3", "b", "1", "a"}, "1,3,a,b"},
      {"mixed descending", false, {"3", "b", "1", "a"}, "b,a,3,1"},
      {"reals descending", false, {"1", "5", "2", "4"}, "5,4,2,1"},
      {"strings by bytes", true, {"b", "B", "a"}, "B,a,b"},
  };
  for (const SortCase& c : cases) {
    SCOPED_TRACE(c.name);
    Call("ds_list_clear", {Num(0)});
    for (const char* v : c.input)
      Call("ds_list_add", {Num(0), isdigit(v[0]) ? Num(atof(v)) : Str(v)});
    Call("ds_list_sort", {Num(0), Num(c.ascending ? 1 : 0)});
    EXPECT_EQ(Dump(), c.expected);
  }
}

// Values closer than the precision count as equal. An ascending sort keeps them in the order they
// were added, and a descending one turns that order round. A list of reals alone and a mixed list
// are sorted by different code, so both have to agree on this.
TEST_F(ListTest, SortKeepsOrReversesEqualValues) {
  // Equal reals told apart by a tiny difference inside the precision.
  Call("ds_list_add", {Num(0), Num(1.0), Num(2.0), Num(1.0 + 1e-10)});
  Call("ds_list_sort", {Num(0), Num(1)});
  EXPECT_EQ(List()->storage[0].real, 1.0);
  EXPECT_EQ(List()->storage[1].real, 1.0 + 1e-10);
  Call("ds_list_clear", {Num(0)});
  Call("ds_list_add", {Num(0), Num(1.0), Num(2.0), Num(1.0 + 1e-10)});
  Call("ds_list_sort", {Num(0), Num(0)});
  EXPECT_EQ(List()->storage[0].real, 2.0);
  EXPECT_EQ(List()->storage[1].real, 1.0 + 1e-10);
  EXPECT_EQ(List()->storage[2].real, 1.0);
  // The same through the general path (a string forces it).
  Call("ds_list_clear", {Num(0)});
  Call("ds_list_add", {Num(0), Num(1.0), Str("s"), Num(1.0 + 1e-10)});
  Call("ds_list_sort", {Num(0), Num(0)});
  EXPECT_EQ(Text(At(0)), "s");
  EXPECT_EQ(List()->storage[1].real, 1.0 + 1e-10);
  EXPECT_EQ(List()->storage[2].real, 1.0);
}

TEST_F(ListTest, SortMatchesAnInsertionSortOnManyValues) {
  std::vector<double> values;
  Random_SetSeed(7);
  // Only 50 whole numbers for 300 values makes many ties. The added 0, 1e-9 or 2e-9 stays inside
  // the precision of 1e-8, so tied values compare equal and yet can be told apart afterwards.
  for (int i = 0; i < 300; ++i) values.push_back(double(Random_UInt(50)) + (i % 3) * 1e-9);
  for (bool ascending : {true, false}) {
    Call("ds_list_clear", {Num(0)});
    for (double v : values) Call("ds_list_add", {Num(0), Num(v)});
    Call("ds_list_sort", {Num(0), Num(ascending)});
    std::vector<double> expected = values;
    for (size_t i = 1; i < expected.size(); ++i)
      for (size_t j = i; j >= 1; --j) {
        double d = expected[j - 1] - expected[j];
        // Ascending swaps only while the left value is greater, so ties stay put. Descending swaps
        // until the left value is greater, so ties change places and end up reversed.
        bool greater = !(std::fabs(d) <= 1e-8) && d > 0;
        if (greater != ascending) break;
        std::swap(expected[j - 1], expected[j]);
      }
    for (size_t i = 0; i < expected.size(); ++i) ASSERT_EQ(List()->storage[i].real, expected[i]) << i;
  }
}

// A number 1e-9 away still matches, one 1e-5 away doesn't and gives -1. Position 0 holds a string,
// which a search for a number passes over.
TEST_F(ListTest, FindIndexUsesThePrecision) {
  Call("ds_list_add", {Num(0), Str("x"), Num(0.3)});
  EXPECT_EQ(Real("ds_list_find_index", {Num(0), Num(0.300000001)}), 1);
  EXPECT_EQ(Real("ds_list_find_index", {Num(0), Num(0.30001)}), -1);
  EXPECT_EQ(Real("ds_list_find_index", {Num(0), Str("x")}), 0);
}

TEST_F(ListTest, MarkedValuesReadPlainAndGoWithTheirHolder) {
  // Lists 1 to 4 are made so that the values 4 and 3 stored below name lists that exist.
  for (int i = 0; i < 4; ++i) Call("ds_list_create", {});
  Call("ds_list_add", {Num(0), Num(4), Num(3)});
  RValue r = Call("ds_list_mark_as_list", {Num(0), Num(0)});
  EXPECT_EQ(r.kind, VALUE_REAL);
  EXPECT_EQ(r.real, 4);
  // The mark lives in the kind field of the stored value. The built-ins turn it back into a plain
  // real on the way out, so only a look at storage shows it.
  EXPECT_EQ(List()->storage[0].kind, DS_MARK_LIST);
  EXPECT_EQ(At(0).kind, VALUE_REAL);
  EXPECT_EQ(Call("ds_list_mark_as_list", {Num(0), Num(5)}).Kind(), VALUE_UNDEFINED);
  Call("ds_list_mark_as_list", {Num(0), Num(1)});
  Call("ds_list_delete", {Num(0), Num(0)});  // a delete leaves list 4 alive
  EXPECT_EQ(Real("ds_exists", {Num(4), Num(DS_KIND_LIST)}), 1);
  // Only list 3 is still held at this point. List 4 lost its holder with the delete, so nothing
  // destroys it here.
  Call("ds_list_destroy", {Num(0)});  // the destroy takes list 3 with it
  EXPECT_EQ(Real("ds_exists", {Num(3), Num(DS_KIND_LIST)}), 0);
  EXPECT_EQ(Real("ds_exists", {Num(4), Num(DS_KIND_LIST)}), 1);
}

TEST_F(ListTest, CopyCarriesMarks) {
  Call("ds_list_create", {});
  Call("ds_map_create", {});
  Call("ds_list_add", {Num(0), Num(0), Str("s")});
  Call("ds_list_mark_as_map", {Num(0), Num(0)});
  Call("ds_list_copy", {Num(1), Num(0)});
  // Copying a list onto itself must leave it whole; clearing the target first would lose the
  // values.
  Call("ds_list_copy", {Num(1), Num(1)});
  EXPECT_EQ(g_DsLists.slots[1]->storage[0].kind, DS_MARK_MAP);
  EXPECT_EQ(Text(Call("ds_list_find_value", {Num(1), Num(1)})), "s");
  // The copy took the mark along but not the map, so both lists name the same map 0, and clearing
  // either one destroys it.
  Call("ds_list_clear", {Num(1)});
  EXPECT_EQ(Real("ds_exists", {Num(0), Num(DS_KIND_MAP)}), 0);
  Call("ds_list_clear", {Num(0)});  // names a dead map now: nothing more happens
  EXPECT_EQ(Errors(), "");
}

// One value means 8 swaps of two draws each, so 16 numbers are taken from the generator. Comparing
// the next number with that of a generator stepped 16 times by hand proves the count. A change
// here would shift later random results in a game with the same seed.
TEST_F(ListTest, ShuffleDrawsEightSwapsPerValue) {
  Call("ds_list_add", {Num(0), Num(1)});
  Random_SetSeed(11);
  Call("ds_list_shuffle", {Num(0)});
  uint32_t after = Random_Next();
  Random_SetSeed(11);
  for (int i = 0; i < 16; ++i) Random_Next();
  EXPECT_EQ(after, Random_Next());
  EXPECT_EQ(Dump(), "1");

  Call("ds_list_clear", {Num(0)});
  for (int i = 0; i < 20; ++i) Call("ds_list_add", {Num(0), Num(i)});
  Call("ds_list_shuffle", {Num(0)});
  // Sorting back to 0 to 19 shows that the shuffle neither lost nor doubled a value.
  Call("ds_list_sort", {Num(0), Num(1)});
  for (int i = 0; i < 20; ++i) EXPECT_EQ(List()->storage[i].real, i);
}

}  // namespace
