// The debugger's views of the data structures: windows of entries, grids by column, map pages and element edits.
#include <gtest/gtest.h>

#include "runner/core/Code/IBuffer.h"
#include "runner/core/Code/Instance.h"
#include "runner/function/Function_Data_Structures.h"
#include "runner/networking/Debug_Data.h"
#include "tests/runner/function/BuiltinCalls.h"

namespace {

// Structures are built through the game's own built-in functions, and the debugger's writers then
// put their blocks into a MemoryBuffer. A test seeks back and reads the words in the order they
// were written, so a changed block layout fails here before it confuses a debugger.
class DebugData : public ::testing::Test, public BuiltinCalls {
 protected:
  static void SetUpTestSuite() {
    int32_t index = -1;
    // The lookup keeps the built-ins from being registered a second time when another suite in the
    // same process has already done it.
    if (!Function_Find("ds_map_create", &index)) Function_Data_Structures_Init();
  }
  void TearDown() override {
    Release();
    // Some tests expect nothing to exist at index 0, so structures made by one test must not live
    // on into the next.
    DataStructures_FreeAll();
  }

  // The values are 0 to n-1 in the order they were added, so an expected element follows from its
  // position: a stack of 60 has 59 on top, a queue of 60 has 0 at its head.
  int32_t Make(const char* create, const char* add, int32_t n) {
    int32_t ds = int32_t(Real(create, {}));
    for (int32_t i = 0; i < n; ++i) Call(add, {RValue_Real(ds), RValue_Real(i)});
    return ds;
  }
  // Key i holds i * 10, so a key and value pair can be checked without knowing the order in which
  // the map gives its entries.
  int32_t Map(int32_t n) {
    int32_t m = int32_t(Real("ds_map_create", {}));
    for (int32_t i = 0; i < n; ++i) Call("ds_map_add", {RValue_Real(m), RValue_Real(i), RValue_Real(i * 10)});
    return m;
  }

  // The reply read back: u32 words and values.
  struct Reader {
    MemoryBuffer& b;
    uint32_t U32() { return Buffer_ReadUInt32Item(&b); }
    // A number value: its kind word, then the f64.
    double Number() {
      // Reads move the buffer's own position, so a number takes 12 bytes: 4 for the kind and 8 for
      // the value. A wrong kind is reported but the value is still read, which keeps later reads
      // in step.
      EXPECT_EQ(U32(), uint32_t(VALUE_REAL));
      RValue v = RValue_Real(0);
      b.Read(eBuffer_F64, &v);
      return v.real;
    }
  };
};

TEST_F(DebugData, MissingStructuresWriteTheMissingMarker) {
  // The freed list makes the list kind run against a table that has already been used, not just an
  // untouched one.
  int32_t list = Make("ds_list_create", "ds_list_add", 1);
  Call("ds_list_destroy", {RValue_Real(list)});
  // Counts through the kinds, which relies on their numbers being consecutive from list to grid.
  for (uint32_t kind = DEBUG_DS_LIST; kind <= DEBUG_DS_GRID; ++kind) {
    for (int32_t index : {-1, 0, 1000}) {
      MemoryBuffer b;
      // A known kind succeeds even when the structure is missing, because the marker is itself the
      // answer.
      ASSERT_TRUE(DebugWrite_DsBlock(&b, kind, index, 0));
      b.Seek(0, 0);
      EXPECT_EQ(Buffer_ReadUInt32Item(&b), 0xFFFFFFFFu) << "kind " << kind << " index " << index;
      EXPECT_EQ(b.Position(), 4);
    }
  }
  MemoryBuffer b;
  // An unknown kind is refused before a single byte is written, so the caller's buffer stays as it
  // was.
  EXPECT_FALSE(DebugWrite_DsBlock(&b, 6, 0, 0));
  EXPECT_EQ(b.Position(), 0);
}

TEST_F(DebugData, ListsStacksAndQueuesSendAWindowInTheirOwnOrder) {
  int32_t list = Make("ds_list_create", "ds_list_add", 60);
  int32_t stack = Make("ds_stack_create", "ds_stack_push", 60);
  int32_t queue = Make("ds_queue_create", "ds_queue_enqueue", 60);
  struct Case {
    uint32_t kind;
    int32_t index, start;
    uint32_t count;
    double first;
  };
  // A window holds at most 50 elements. From 5 in a list of 60 it sends 50, from 55 just the 5
  // that are left, and a start of -1 sends the size with no elements for a list this long.
  const Case cases[] = {
      {DEBUG_DS_LIST, list, 5, 50, 5},     {DEBUG_DS_LIST, list, -1, 0, 0},    {DEBUG_DS_LIST, list, 55, 5, 55},
      {DEBUG_DS_STACK, stack, 0, 50, 59},  // from the top down
      {DEBUG_DS_QUEUE, queue, 10, 50, 10},  // from the head on
  };
  for (const Case& c : cases) {
    MemoryBuffer b;
    DebugWrite_DsBlock(&b, c.kind, c.index, c.start);
    b.Seek(0, 0);
    Reader r{b};
    EXPECT_EQ(r.U32(), 60u);
    ASSERT_EQ(r.U32(), c.count) << "kind " << c.kind << " from " << c.start;
    if (c.count) { EXPECT_EQ(r.Number(), c.first) << "kind " << c.kind; }
    // Back at the start, the bytes left are the whole block: two words, then 12 bytes for each
    // number, so 50 elements make 608.
    b.Seek(0, 0);
    EXPECT_EQ(b.BytesLeft(), int32_t(8 + c.count * 12)) << "kind " << c.kind;
  }
}

TEST_F(DebugData, PrioritiesSendEachValueWithItsPriority) {
  int32_t p = int32_t(Real("ds_priority_create", {}));
  Call("ds_priority_add", {RValue_Real(p), RValue_Real(7), RValue_Real(2.5)});
  MemoryBuffer b;
  // With a start of -1 this single entry is still sent, unlike the elements of the 60-entry list
  // above.
  DebugWrite_DsPriority(&b, p, -1);
  b.Seek(0, 0);
  Reader r{b};
  EXPECT_EQ(r.U32(), 1u);
  EXPECT_EQ(r.U32(), 1u);
  EXPECT_EQ(r.Number(), 7);
  // The priority is a bare f64 with no kind word before it, so Reader::Number would read it out of
  // step.
  RValue priority = RValue_Real(0);
  b.Read(eBuffer_F64, &priority);
  EXPECT_EQ(priority.real, 2.5);
}

TEST_F(DebugData, GridsSendAllColumnsOnlyUpToFourHundredCells) {
  struct Case {
    int32_t width, height, start;
    uint32_t columns;
  };
  // 20 by 20 is exactly 400 cells and goes out whole; 21 by 20 is 420, so a start of -1 sends the
  // size alone. A start of 3 picks that one column, and 21 lies past the last column, 20.
  for (const Case& c : {Case{20, 20, -1, 20}, Case{21, 20, -1, 0}, Case{21, 20, 3, 1}, Case{21, 20, 21, 0}}) {
    int32_t g = int32_t(Real("ds_grid_create", {RValue_Real(c.width), RValue_Real(c.height)}));
    Call("ds_grid_set", {RValue_Real(g), RValue_Real(3), RValue_Real(1), RValue_Real(9)});
    MemoryBuffer b;
    DebugWrite_DsGrid(&b, g, c.start);
    b.Seek(0, 0);
    Reader r{b};
    EXPECT_EQ(r.U32(), uint32_t(c.width));
    EXPECT_EQ(r.U32(), uint32_t(c.height));
    EXPECT_EQ(r.U32(), c.columns) << c.width << "x" << c.height << " from " << c.start;
    EXPECT_EQ(b.BytesLeft(), int32_t(c.columns * c.height * 12));
    if (c.start == 3) {
      // Cells run down a column, so row 0 has to be read before row 1, where the 9 was set.
      r.Number();
      EXPECT_EQ(r.Number(), 9);  // column 3, row 1
    }
    Call("ds_grid_destroy", {RValue_Real(g)});
  }
}

TEST_F(DebugData, MapPagesFollowTheMapsOrder) {
  struct Case {
    int32_t size, start;
    uint32_t count;
  };
  // 120 entries from 100 leave 20, and from 29 a map of 30 has one left. With -1, the map of 30 is
  // sent whole but the one of 120 sends no entries.
  for (const Case& c : {Case{120, 100, 20}, Case{120, -1, 0}, Case{30, -1, 30}, Case{30, 29, 1}}) {
    int32_t m = Map(c.size);
    MemoryBuffer b;
    DebugWrite_DsMap(&b, m, c.start);
    b.Seek(0, 0);
    Reader r{b};
    EXPECT_EQ(r.U32(), uint32_t(c.size));
    EXPECT_EQ(r.U32(), c.count) << c.size << " from " << c.start;
    for (uint32_t i = 0; i < c.count; ++i) {
      double key = r.Number();
      EXPECT_EQ(r.Number(), key * 10);
    }
    EXPECT_EQ(b.BytesLeft(), 0);
    Call("ds_map_destroy", {RValue_Real(m)});
  }
}

TEST_F(DebugData, SettersOverwriteOneElementOrRefuse) {
  int32_t list = Make("ds_list_create", "ds_list_add", 3);
  int32_t stack = Make("ds_stack_create", "ds_stack_push", 3);
  int32_t queue = Make("ds_queue_create", "ds_queue_enqueue", 3);
  int32_t grid = int32_t(Real("ds_grid_create", {RValue_Real(4), RValue_Real(2)}));
  int32_t map = Map(3);
  // It is destroyed after the last list has been made, so no other list can take over its index
  // before the setter tries it.
  int32_t gone = Make("ds_list_create", "ds_list_add", 3);
  Call("ds_list_destroy", {RValue_Real(gone)});
  struct Case {
    uint32_t kind;
    int32_t index, a, b;
    bool ok;
  };
  // A position equal to the size is already out of range: 3 in a list of three, column 4 or row 2
  // in a 4 by 2 grid. For a grid the two numbers are column and row; kind 7 is unknown.
  const Case cases[] = {
      {DEBUG_DS_LIST, list, 2, 0, true},   {DEBUG_DS_LIST, list, 3, 0, false},  {DEBUG_DS_LIST, list, -1, 0, false},
      {DEBUG_DS_LIST, gone, 0, 0, false},  {DEBUG_DS_STACK, stack, 0, 0, true}, {DEBUG_DS_QUEUE, queue, 3, 0, false},
      {DEBUG_DS_QUEUE, queue, 1, 0, true}, {DEBUG_DS_GRID, grid, 3, 1, true},   {DEBUG_DS_GRID, grid, 4, 1, false},
      {DEBUG_DS_GRID, grid, 0, 2, false},  {DEBUG_DS_MAP, map, 3, 0, false},    {DEBUG_DS_PRIORITY, 0, 0, 0, false},
      {7, list, 0, 0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DebugSet_DsValue(c.kind, c.index, c.a, c.b, RValue_Real(99)), c.ok)
        << "kind " << c.kind << " index " << c.index << " at " << c.a << "," << c.b;
  EXPECT_EQ(Real("ds_list_find_value", {RValue_Real(list), RValue_Real(2)}), 99);
  EXPECT_EQ(Real("ds_stack_top", {RValue_Real(stack)}), 99);  // position 0 is the top
  // The queue was edited at position 1, so its head still holds 0, and a size of 3 shows the edit
  // replaced an element instead of adding one.
  EXPECT_EQ(Real("ds_queue_head", {RValue_Real(queue)}), 0);
  EXPECT_EQ(Real("ds_queue_size", {RValue_Real(queue)}), 3);
  EXPECT_EQ(Real("ds_grid_get", {RValue_Real(grid), RValue_Real(3), RValue_Real(1)}), 99);

  // A map entry keeps its key; a string value is a copy of its own.
  RValue text = Str("new");
  ASSERT_TRUE(DebugSet_DsMapValue(map, 0, text));
  MemoryBuffer b;
  DebugWrite_DsMap(&b, map, 0);
  // Skips the size and count words. The key at position 0 depends on the map's order, so it is
  // read from the page and then used for the lookup.
  b.Seek(0, 8);
  Reader r{b};
  double key = r.Number();
  EXPECT_EQ(Text(Call("ds_map_find_value", {RValue_Real(map), RValue_Real(key)})), "new");
}

TEST_F(DebugData, InstanceDetailsKeepTheirLayout) {
  CInstance inst(3, 4, 123456, 0, false);
  inst.SetAlarm(0, 30);
  // Slot 5 should be reported at the very end of the block as variable 100005.
  RValue* own = inst.GetSlot(5);
  *own = RValue_Real(2);
  // id and object; 11 motion fields; 9 sprite and image fields; 12 alarms; 7 path fields; 7 start, depth
  // and flag fields; the box; the scaled sprite size and origin; 18 physics fields; 5 timeline fields.
  const int32_t fixed = 8 + 44 + 36 + 48 + 28 + 28 + 16 + 16 + 72 + 20;
  struct Case {
    bool version2;
    int32_t size;
  };
  // After the fixed 316 bytes come a count word and 16 bytes for the one variable: its number, its
  // kind and an f64. That makes 336 bytes, or 344 with the 8 extra of version 2.
  for (const Case& c : {Case{false, fixed + 4 + 16}, Case{true, fixed + 8 + 4 + 16}}) {
    MemoryBuffer b;
    DebugWrite_InstanceDetails(&b, &inst, c.version2);
    EXPECT_EQ(b.Position(), c.size) << (c.version2 ? "version 2" : "older");
    b.Seek(0, 0);
    EXPECT_EQ(Buffer_ReadUInt32Item(&b), 123456u);
    b.Seek(0, 8);
    EXPECT_EQ(Buffer_ReadFloatItem(&b), 3.0f);
    EXPECT_EQ(Buffer_ReadFloatItem(&b), 4.0f);
    b.Seek(0, 8 + 44 + 36);
    EXPECT_EQ(Buffer_ReadUInt32Item(&b), 30u);  // alarm 0
    // Counting back from the end finds the variable count in both layouts, wherever the 8 extra
    // bytes are.
    b.Seek(0, c.size - 20);
    EXPECT_EQ(Buffer_ReadUInt32Item(&b), 1u);  // one variable of its own
    EXPECT_EQ(Buffer_ReadInt32Item(&b), 100005);
  }
}

}  // namespace
