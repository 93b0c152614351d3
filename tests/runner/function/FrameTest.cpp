// Data-structure tables, ds_exists, the precision, registration, errors for unknown indexes, and the C-side entry points.
#include <set>

#include "runner/assets/Async_Events.h"
#include "runner/function/Function_DS_Internal.h"
#include "tests/runner/function/DsFixture.h"

using namespace dstest;

namespace {

// Tests the tables behind the data-structure built-ins: how slots are handed out, grown, reused
// and freed, singly, through marks or all at once. Some tests call built-ins by name, others use
// the C-side functions such as DsMap_Create; both work on the same tables, so an index from one is
// valid in the other. Fixed indexes such as 0 or 3 rely on a test starting with empty tables. The
// pairs of name and argument count expanded below drive the registration test and the
// unknown-index test.
struct Named {
  const char* name;
  int32_t count;
};
// DS_BUILTINS applies this macro to its entries, and "#name" turns an entry's name into text. An
// entry added to that list is therefore covered by both table-driven tests without a change here.
#define DS_NAMED(name, count) {#name, count},
const Named kRegistered[] = {DS_BUILTINS(DS_NAMED)};
#undef DS_NAMED

TEST_F(DsTest, EveryBuiltinIsRegisteredOnceWithItsCountAndFlag) {
  std::set<std::string> seen;
  // Starting at -1 lets a first index of 0 pass the order check.
  int32_t previous = -1;
  for (const Named& n : kRegistered) {
    SCOPED_TRACE(n.name);
    // insert gives false in "second" when the name is already in the set, which catches a name
    // listed twice.
    EXPECT_TRUE(seen.insert(n.name).second);
    int32_t index = -1;
    // The test stops here if the name is unknown, because the record lookup below needs a valid
    // index.
    ASSERT_TRUE(Function_Find(n.name, &index));
    const FunctionRecord* record = Function_Record(index);
    EXPECT_EQ(record->argumentCount, n.count);
    EXPECT_EQ(record->flag, 1);
    EXPECT_GT(index, previous);  // registration order
    previous = index;
  }
  // This total has to be changed along with the list when a built-in is added or removed.
  EXPECT_EQ(seen.size(), 130u);
}

TEST_F(DsTest, DestroyedSlotIsReusedLowestFirst) {
  // The lists take 0, 1 and 2. Once 1 is freed, the next list gets 1 again rather than 3.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Real("ds_list_create", {}), i);
  Call("ds_list_destroy", {Num(1)});
  EXPECT_EQ(Real("ds_list_create", {}), 1);
  EXPECT_EQ(Real("ds_exists", {Num(1), Num(DS_KIND_LIST)}), 1);
  // Each kind has a table of its own, so list 1 does not make map 1 exist.
  EXPECT_EQ(Real("ds_exists", {Num(1), Num(DS_KIND_MAP)}), 0);
  EXPECT_EQ(Errors(), "");
}

TEST_F(DsTest, SeventeenthStructureGrowsTheTable) {
  for (int i = 0; i < 16; ++i) Call("ds_stack_create", {});
  // Sixteen stacks fill indexes 0 to 15. The next one gets 16 and doubles the capacity to 32, and
  // the loop at the end checks that the earlier stacks survived the growth.
  EXPECT_EQ(g_DsStacks.capacity, 16);
  EXPECT_EQ(Real("ds_stack_create", {}), 16);
  EXPECT_EQ(g_DsStacks.capacity, 32);
  for (int i = 0; i < 17; ++i) EXPECT_EQ(Real("ds_exists", {Num(i), Num(DS_KIND_STACK)}), 1) << i;
}

TEST_F(DsTest, ExistsByKind) {
  Call("ds_map_create", {});
  Call("ds_list_create", {});
  Call("ds_stack_create", {});
  Call("ds_queue_create", {});
  Call("ds_grid_create", {Num(1), Num(1)});
  Call("ds_priority_create", {});
  // Each create above was the first of its kind and got index 0, so the same index can be asked
  // for under kinds 1 to 6.
  for (int type = 1; type <= 6; ++type) EXPECT_EQ(Real("ds_exists", {Num(0), Num(type)}), 1) << type;
  // An unknown kind, a negative index and an index not yet handed out all give 0, and asking
  // raises no error.
  EXPECT_EQ(Real("ds_exists", {Num(0), Num(7)}), 0);
  EXPECT_EQ(Real("ds_exists", {Num(-1), Num(1)}), 0);
  EXPECT_EQ(Real("ds_exists", {Num(1), Num(1)}), 0);
  EXPECT_EQ(Errors(), "");
}

TEST_F(DsTest, PrecisionIsAbsoluteAndGovernsListSearch) {
  // The sign is dropped, so 0.5 is stored. A search for 1.4 is 0.4 away from the stored 1.0 and
  // finds it at index 0; 1.6 is 0.6 away and gives -1.
  Call("ds_set_precision", {Num(-0.5)});
  EXPECT_EQ(g_DsPrecision, 0.5);
  Call("ds_list_create", {});
  Call("ds_list_add", {Num(0), Num(1.0)});
  EXPECT_EQ(Real("ds_list_find_index", {Num(0), Num(1.4)}), 0);
  EXPECT_EQ(Real("ds_list_find_index", {Num(0), Num(1.6)}), -1);
}

// Every built-in that takes a structure index reports an unknown one and leaves the result alone,
// except those whose result is set before the check.
TEST_F(DsTest, UnknownIndexReportsOnceAndChangesNothing) {
  // A built-in belongs in this set if it takes no structure index or does not report a missing
  // structure. One with an argument count of 0 must be listed, because the loop writes to args[0].
  const std::set<std::string> noIndex = {"ds_set_precision", "ds_exists", "ds_stack_create", "ds_queue_create",
                                         "ds_list_create", "ds_map_create", "ds_priority_create", "ds_grid_create",
                                         // The secure forms save a missing map as "{ }" and load from names.
                                         "ds_map_secure_save", "ds_map_secure_load", "ds_map_secure_save_buffer",
                                         "ds_map_secure_load_buffer"};
  // These set their result to 0 before they look up the structure, so 0 remains after the error.
  const std::set<std::string> zeroResult = {"ds_map_add", "ds_map_add_list", "ds_map_add_map", "ds_map_replace",
                                            "ds_map_replace_list", "ds_map_replace_map", "ds_grid_width",
                                            "ds_grid_height"};
  for (const Named& n : kRegistered) {
    if (noIndex.count(n.name)) continue;
    SCOPED_TRACE(n.name);
    Errors().clear();
    // A negative count stands for a variable number of arguments, and three are passed then.
    int32_t count = n.count < 0 ? 3 : n.count;
    std::vector<RValue> args(size_t(count), Num(0));
    // This test creates no structures, so index 3 is missing for every kind.
    args[0] = Num(3);
    RValue r = Call(n.name, args);
    // Comparing the whole text also catches a second report, since reports are appended.
    EXPECT_EQ(Errors(), kMissing);
    if (zeroResult.count(n.name)) {
      EXPECT_EQ(r.Kind(), VALUE_REAL);
      EXPECT_EQ(r.real, 0);
    } else if (std::string(n.name) == "ds_map_set_pre") {
      EXPECT_EQ(r.Kind(), VALUE_REAL);  // the value, copied before the check
    } else {
      EXPECT_EQ(r.Kind(), VALUE_UNDEFINED);
    }
  }
}

TEST_F(DsTest, DestroyOfDestroyedStructure) {
  // Destroying a freed slot a second time is an error for stacks, queues and priorities but passes
  // silently for lists and maps. An index outside the table is reported for all five.
  struct Case {
    const char* create;
    const char* destroy;
    bool reports;
  };
  const Case cases[] = {{"ds_stack_create", "ds_stack_destroy", true},
                        {"ds_queue_create", "ds_queue_destroy", true},
                        {"ds_priority_create", "ds_priority_destroy", true},
                        {"ds_list_create", "ds_list_destroy", false},
                        {"ds_map_create", "ds_map_destroy", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destroy);
    Errors().clear();
    Call(c.create, {});
    Call(c.create, {});
    Call(c.destroy, {Num(0)});
    EXPECT_EQ(Errors(), "");
    Call(c.destroy, {Num(0)});
    EXPECT_EQ(Errors(), c.reports ? kMissing : "");
    Errors().clear();
    Call(c.destroy, {Num(5)});  // outside the table
    EXPECT_EQ(Errors(), kMissing);
  }
}

TEST_F(DsTest, ClearingAListDestroysTheMapItMarks) {
  // Four maps are needed so that index 3, the list's first value, names a real one.
  for (int i = 0; i < 4; ++i) Call("ds_map_create", {});
  Call("ds_list_create", {});
  Call("ds_list_add", {Num(0), Num(3), Num(-1), Num(9)});
  Call("ds_list_mark_as_map", {Num(0), Num(0)});
  Call("ds_list_mark_as_map", {Num(0), Num(1)});  // negative: names nothing
  Call("ds_list_mark_as_list", {Num(0), Num(2)});  // no list 9
  // Clearing follows the marks: map 3 goes with the list's items, and the two marks that name
  // nothing are passed over without an error. Map 2 was not marked and stays.
  Call("ds_list_clear", {Num(0)});
  EXPECT_EQ(Errors(), "");
  EXPECT_EQ(Real("ds_exists", {Num(3), Num(DS_KIND_MAP)}), 0);
  EXPECT_EQ(Real("ds_exists", {Num(2), Num(DS_KIND_MAP)}), 1);
  Call("ds_map_size", {Num(3)});
  EXPECT_EQ(Errors(), kMissing);
}

TEST_F(DsTest, FreeAllEmptiesEveryTableAndForgetsAsyncLoad) {
  Call("ds_map_create", {});
  Call("ds_list_create", {});
  Call("ds_stack_create", {});
  Call("ds_queue_create", {});
  Call("ds_grid_create", {Num(2), Num(2)});
  Call("ds_priority_create", {});
  int32_t network = 4;
  // The global points at a local variable. DataStructures_FreeAll writes -1 through it, and the
  // pointer has to be reset before the variable goes out of scope.
  g_DsNetworkEventMap = &network;
  g_AsyncLoadMap = 0;
  DataStructures_FreeAll();
  g_DsNetworkEventMap = nullptr;
  for (int type = 1; type <= 6; ++type) EXPECT_EQ(Real("ds_exists", {Num(0), Num(type)}), 0) << type;
  EXPECT_EQ(g_AsyncLoadMap, -1);
  EXPECT_EQ(network, -1);
}

TEST_F(DsTest, CyclesOfNestedStructuresAreDestroyedOnce) {
  Call("ds_map_create", {});
  Call("ds_map_create", {});
  // Map 0 holds itself and map 1, and map 1 holds map 0, so a destroy that simply followed the
  // marks would never end.
  EXPECT_EQ(Real("ds_map_add_map", {Num(0), Str("self"), Num(0)}), 1);
  EXPECT_EQ(Real("ds_map_add_map", {Num(0), Str("other"), Num(1)}), 1);
  EXPECT_EQ(Real("ds_map_add_map", {Num(1), Str("back"), Num(0)}), 1);
  Call("ds_list_create", {});
  Call("ds_list_add", {Num(0), Num(0)});
  Call("ds_list_mark_as_list", {Num(0), Num(0)});
  // The list is marked as its own item. Clearing it must leave the list itself in place, still
  // usable.
  Call("ds_list_clear", {Num(0)});
  EXPECT_EQ(Real("ds_exists", {Num(0), Num(DS_KIND_LIST)}), 1);
  // Destroying map 0 takes map 1 with it through the mark, and the way back to map 0 is neither
  // followed again nor reported.
  Call("ds_map_destroy", {Num(0)});
  EXPECT_EQ(Real("ds_exists", {Num(0), Num(DS_KIND_MAP)}), 0);
  EXPECT_EQ(Real("ds_exists", {Num(1), Num(DS_KIND_MAP)}), 0);
  EXPECT_EQ(Errors(), "");
}

TEST_F(DsTest, MapFromPairsKeepsTheFirstOfARepeatedKey) {
  // Each of the three entries is a key, a number and a text; a null text means that the number is
  // the value. Variable arguments are not converted to the type the callee expects, so the numbers
  // need a decimal point and the null needs its cast.
  int32_t m = DsMap_CreateFromPairs(3, "a", 1.0, (const char*)nullptr, "b", 0.0, "text", "a", 2.0,
                                    (const char*)nullptr);
  EXPECT_EQ(Real("ds_map_size", {Num(m)}), 2);
  // The third entry repeats "a" with 2.0 and is dropped, which leaves two entries and the value 1.
  EXPECT_EQ(Real("ds_map_find_value", {Num(m), Str("a")}), 1);
  EXPECT_EQ(Text(Call("ds_map_find_value", {Num(m), Str("b")})), "text");
}

TEST_F(DsTest, MapEntryPointsReportTheirOwnWays) {
  int32_t m = DsMap_Create();
  EXPECT_TRUE(DsMap_PutString(m, "s", "v"));
  // The put functions add and do not replace, so a key already present gives false. A missing map
  // gives false as well, in both cases without an error.
  EXPECT_FALSE(DsMap_PutReal(m, "s", 3));
  EXPECT_FALSE(DsMap_PutReal(40, "s", 3));
  EXPECT_EQ(Errors(), "");
  RValue key = Str("k"), value = Num(5);
  // This entry point does report a missing map, with the index written into the message.
  EXPECT_FALSE(DsMap_AddValue(7, &key, &value));
  EXPECT_EQ(Errors(), "Data structure with index 7, does not exist");
  EXPECT_TRUE(DsMap_AddValue(m, &key, &value));
  // The value 2 to the power of 40 does not fit in 32 bits, and it has to come back as a 64-bit
  // integer rather than a real.
  DsMap_AddInt64(m, "big", int64_t(1) << 40);
  EXPECT_EQ(Call("ds_map_find_value", {Num(m), Str("big")}).Kind(), VALUE_INT64);
}

TEST_F(DsTest, ListEntryPointsAddAndMark) {
  int32_t l = DsList_Create();
  int32_t m = DsMap_Create();
  DsList_AddInt64(l, 12);
  DsList_AddMap(l, m);
  // Item 0 is the integer 12, so the map sits at item 1. Its stored kind carries the mark, but the
  // find below returns a plain real.
  EXPECT_EQ(g_DsLists.slots[l]->storage[1].kind, DS_MARK_MAP);
  EXPECT_EQ(Call("ds_list_find_value", {Num(l), Num(1)}).kind, VALUE_REAL);
  // Clearing the list destroys the marked map, which frees its slot for the next create.
  DsList_Clear(l);
  EXPECT_EQ(Real("ds_exists", {Num(m), Num(DS_KIND_MAP)}), 0);
  int32_t list2 = DsList_Create();
  int32_t holder = DsMap_Create();
  EXPECT_EQ(holder, m);  // the freed slot again
  DsMap_AddList(holder, "l", list2);
  EXPECT_EQ(g_DsMaps.slots[holder]->FindFirst()->value.kind, DS_MARK_LIST);
}

// The C-side queue entry points leave a missing queue alone; the ds_queue built-ins cover the rest.
TEST_F(DsTest, QueueEntryPointsIgnoreAMissingQueue) {
  int32_t q = DsQueue_Create();
  for (int32_t index : {-1, q + 1}) {
    EXPECT_EQ(DsQueue_Size(index), 0) << index;
    // The 7 is a marker: it must still be there after a dequeue from a missing queue.
    RValue out = RValue_Real(7);
    DsQueue_Dequeue(index, &out);
    EXPECT_EQ(out.kind, VALUE_REAL) << index;
    EXPECT_EQ(out.real, 7) << index;
  }
}

}  // namespace

namespace {

TEST_F(DsTest, TableAccessForOtherSubsystems) {
  // The two lookups differ on a missing index: the list form reports an error, the map form
  // returns null silently.
  EXPECT_EQ(DsList_FromIndex(0), nullptr);
  EXPECT_EQ(Errors(), kMissing);
  Errors().clear();
  EXPECT_EQ(DsMap_FromIndex(0), nullptr);
  EXPECT_EQ(Errors(), "");
  int32_t list = DsList_Create();
  EXPECT_EQ(DsList_FromIndex(list), g_DsLists.slots[list]);
  // The grid is 2 wide and 3 high, so cell (1, 2) is its last one and column 2 already lies
  // outside.
  int32_t grid = DsGrid_New(2, 3);
  RValue v = Str("cell");
  DsGrid_SetCell(grid, 1, 2, &v);
  DsGrid_SetCell(grid, 2, 2, &v);  // outside: nothing
  int32_t w = 0, h = 0;
  EXPECT_TRUE(DsGrid_GetSize(grid, &w, &h));
  // Width and height are checked in one number: 2 * 10 + 3 is 23.
  EXPECT_EQ(w * 10 + h, 23);
  EXPECT_EQ(Text(Call("ds_grid_get", {Num(grid), Num(1), Num(2)})), "cell");
  int32_t count = 0;
  EXPECT_EQ(DsGrid_GetTable(&count)[grid], g_DsGrids.slots[grid]);
  EXPECT_EQ(count, 1);
  DsGrid_Destroy(grid);
  EXPECT_FALSE(DsGrid_GetSize(grid, &w, &h));
  EXPECT_EQ(console.text, "");
}

}  // namespace
