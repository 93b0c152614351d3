// The data-structure text form: exact layouts, round trips of every kind, versions, legacy map text and bad texts.
#include "runner/assets/Support_Stream.h"
#include "runner/core/Platform/MemoryManager.h"
#include "runner/core/Code/Value_Text.h"
#include "tests/runner/function/DsFixture.h"

using namespace dstest;

namespace {

// Writes data structures to their hexadecimal text and reads such texts back, calling the
// built-ins by name as a game would. Contents are then checked through the built-ins or by looking
// straight into the global slot tables. The tests count on a fresh start: the first structure of a
// kind gets index 0 and the second index 1, each kind having its own numbering. A read fills a
// structure that already exists, so one is created before each read. Several cases feed damaged,
// foreign or oversized texts and check what the structure holds afterwards.
class TextTest : public DsTest {
 protected:
  std::string Write(const char* name, int index) { return Text(Call(name, {Num(index)})); }
};

TEST_F(TextTest, ListLayouts) {
  Call("ds_list_create", {});
  // An empty list still has a header: eight digits of id and eight of count. Both numbers are
  // written low byte first.
  EXPECT_EQ(Write("ds_list_write", 0), "2E01000000000000");
  Call("ds_list_add", {Num(0), Num(1)});
  // One real adds 24 digits: eight for the kind word, then sixteen for the double.
  EXPECT_EQ(Write("ds_list_write", 0), "2E0100000100000000000000000000000000F03F");
}

TEST_F(TextTest, MarkedValueWritesItsKindWordAlone) {
  Call("ds_list_create", {});
  Call("ds_list_add", {Num(0), Num(3)});
  Call("ds_list_mark_as_map", {Num(0), Num(0)});
  std::string text = Write("ds_list_write", 0);
  // The count still says one value, but after its kind word no payload follows, so the real 3 is
  // lost. The mark is the top bit of the word, which is why the message shows it as -2147483648.
  EXPECT_EQ(text, "2E0100000100000000000080");
  EXPECT_EQ(console.text, "Attempting to WriteValue for unsupported type -2147483648\n");
  // Emptied so that the reader's own message can be compared alone further down.
  console.text.clear();
  Call("ds_list_create", {});
  Call("ds_list_read", {Num(1), Str(text.c_str())});
  EXPECT_EQ(Real("ds_list_size", {Num(1)}), 1);
  EXPECT_EQ(Call("ds_list_find_value", {Num(1), Num(0)}).Kind(), VALUE_UNDEFINED);
  // Looks at the raw kind field, where a mark that had survived the read would make the comparison
  // fail.
  EXPECT_EQ(g_DsLists.slots[1]->storage[0].kind, VALUE_UNDEFINED);
  EXPECT_EQ(console.text, "Attempting to ReadValue for unsupported type -2147483648\n");
}

// Values of every written kind come back as they were, in every kind of structure.
TEST_F(TextTest, EveryKindRoundTrips) {
  RValue array = RValue_Undefined();
  array.kind = VALUE_ARRAY;
  array.arr = RefArray_New(&array);
  RValue element = Str("in array");
  // Only element 1 is set, so element 0 is a gap. The check below expects it to come back as a
  // real in an array of length 2.
  RValue_ArraySet(&array, &element, 1);
  held.push_back(array);
  // Chosen so that a wrong width or sign shows: 1 << 40 does not fit in 32 bits, -7 needs its sign
  // and 2.5 its fraction.
  const RValue values[] = {Num(2.5), Str("text"), RValue_Int32(-7), RValue_Int64(int64_t(1) << 40),
                           RValue_Bool(true), RValue_Undefined(), array};
  // A failed ASSERT inside the lambda leaves only the lambda, so the loop goes on with the next
  // structure. Undefined has no payload, and for it the kind comparison is the whole check.
  auto check = [&](const RValue& got, const RValue& want) {
    ASSERT_EQ(got.Kind(), want.Kind());
    // One check per kind.
    if (want.Kind() == VALUE_STRING) {
      EXPECT_EQ(Text(got), Text(want));
    }
    if (want.Kind() == VALUE_REAL || want.Kind() == VALUE_BOOL) {
      EXPECT_EQ(got.real, want.real);
    }
    if (want.Kind() == VALUE_INT32) {
      EXPECT_EQ(got.int32Value, want.int32Value);
    }
    if (want.Kind() == VALUE_INT64) {
      EXPECT_EQ(got.int64Value, want.int64Value);
    }
    if (want.Kind() == VALUE_ARRAY) {
      ASSERT_EQ(got.arr->rowCount, 1);
      ASSERT_EQ(got.arr->rows[0].length, 2);
      EXPECT_EQ(got.arr->rows[0].items[0].kind, VALUE_REAL);
      EXPECT_EQ(Text(got.arr->rows[0].items[1]), "in array");
    }
  };
  const size_t n = sizeof values / sizeof values[0];

  Call("ds_list_create", {});
  Call("ds_list_create", {});
  Call("ds_stack_create", {});
  Call("ds_stack_create", {});
  Call("ds_queue_create", {});
  Call("ds_queue_create", {});
  Call("ds_priority_create", {});
  Call("ds_priority_create", {});
  Call("ds_grid_create", {Num(2), Num(n)});
  // The target grid is deliberately smaller than the source, so the read has to resize it; the
  // width is checked at the end.
  Call("ds_grid_create", {Num(1), Num(1)});
  Call("ds_map_create", {});
  Call("ds_map_create", {});
  for (size_t i = 0; i < n; ++i) {
    Call("ds_list_add", {Num(0), values[i]});
    Call("ds_stack_push", {Num(0), values[i]});
    Call("ds_queue_enqueue", {Num(0), values[i]});
    Call("ds_priority_add", {Num(0), values[i], Num(double(i))});
    Call("ds_grid_set", {Num(0), Num(1), Num(double(i)), values[i]});
    Call("ds_map_add", {Num(0), Num(double(i)), values[i]});
  }
  const char* kinds[][2] = {{"ds_list_write", "ds_list_read"},   {"ds_stack_write", "ds_stack_read"},
                            {"ds_queue_write", "ds_queue_read"}, {"ds_priority_write", "ds_priority_read"},
                            {"ds_grid_write", "ds_grid_read"},   {"ds_map_write", "ds_map_read"}};
  for (auto& k : kinds) Call(k[1], {Num(1), Call(k[0], {Num(0)})});
  // An empty console shows that no value took the unsupported-type path in either direction.
  EXPECT_EQ(console.text, "");
  for (size_t i = 0; i < n; ++i) {
    SCOPED_TRACE(i);
    check(g_DsLists.slots[1]->storage[i], values[i]);
    check(g_DsStacks.slots[1]->storage[i], values[i]);
    check(g_DsQueues.slots[1]->storage[i], values[i]);
    check(g_DsPriorities.slots[1]->values[i], values[i]);
    EXPECT_EQ(g_DsPriorities.slots[1]->priorities[i].real, double(i));
    check(*g_DsGrids.slots[1]->Cell(1, int32_t(i)), values[i]);
    check(g_DsMaps.slots[1]->Find(Num(double(i)))->value, values[i]);
  }
  EXPECT_EQ(g_DsGrids.slots[1]->width, 2);
  // Equal texts mean the copy also has the same entries in the same order, not just the same
  // values under each key.
  EXPECT_EQ(Write("ds_map_write", 1), Write("ds_map_write", 0));
}

TEST_F(TextTest, QueueTextKeepsPositionsAndDequeuedSlots) {
  Call("ds_queue_create", {});
  for (int i = 1; i <= 5; ++i) Call("ds_queue_enqueue", {Num(0), Num(i)});
  Call("ds_queue_dequeue", {Num(0)});
  Call("ds_queue_dequeue", {Num(0)});
  std::string text = Write("ds_queue_write", 0);
  EXPECT_EQ(text.substr(0, 32), "CA000000050000000200000010000000");  // id, tail 5, head 2, 16 slots
  Call("ds_queue_create", {});
  Call("ds_queue_read", {Num(1), Str(text.c_str())});
  // Tail 5 minus head 2 leaves three values, and the next one out is 3 because 1 and 2 were
  // already taken.
  EXPECT_EQ(Real("ds_queue_size", {Num(1)}), 3);
  EXPECT_EQ(Real("ds_queue_dequeue", {Num(1)}), 3);
}

TEST_F(TextTest, ForeignIdsLeaveStructuresAloneButEmptyAMap) {
  Call("ds_list_create", {});
  Call("ds_list_add", {Num(0), Num(1)});
  std::string listText = Write("ds_list_write", 0);
  Call("ds_stack_create", {});
  Call("ds_stack_push", {Num(0), Num(9)});
  Call("ds_stack_read", {Num(0), Str(listText.c_str())});
  // The list's id is not one a stack reads, so the value pushed before is still on top.
  EXPECT_EQ(Real("ds_stack_top", {Num(0)}), 9);
  Call("ds_grid_create", {Num(2), Num(2)});
  Call("ds_grid_read", {Num(0), Str(listText.c_str())});
  EXPECT_EQ(Real("ds_grid_width", {Num(0)}), 2);
  Call("ds_map_create", {});
  Call("ds_map_add", {Num(0), Str("k"), Num(1)});
  Call("ds_map_read", {Num(0), Str(listText.c_str())});
  EXPECT_EQ(Real("ds_map_size", {Num(0)}), 0);
  // Filled again so that the zero below is the work of the second read and not left over from the
  // first.
  Call("ds_map_add", {Num(0), Str("k"), Num(1)});
  Call("ds_map_read", {Num(0), Str("A")});
  EXPECT_EQ(Real("ds_map_size", {Num(0)}), 0);
}

TEST_F(TextTest, OlderIdsReadWithoutPayloadsForOtherKinds) {
  // id 301, two values: a pointer kind word (no payload in older texts), then the real 2.
  Call("ds_list_create", {});
  Call("ds_list_read", {Num(0), Str("2D01000002000000030000000000000000000000000000400")});
  ASSERT_EQ(Real("ds_list_size", {Num(0)}), 2);
  RValue first = g_DsLists.slots[0]->storage[0];
  EXPECT_EQ(first.kind, VALUE_PTR);
  EXPECT_EQ(first.ptr, nullptr);
  // Proves that the reader took no bytes for the pointer: had it skipped a payload, this value
  // would be read from the wrong place.
  EXPECT_EQ(g_DsLists.slots[0]->storage[1].real, 2.0);
  // A marked kind word is not taken on: it could name a structure to destroy.
  Call("ds_list_read", {Num(0), Str("2D010000010000000000008000")});
  EXPECT_EQ(g_DsLists.slots[0]->storage[0].kind, VALUE_UNDEFINED);
}

TEST_F(TextTest, LegacyFlagReadsTextValues) {
  CStream s(0);
  s.WriteInteger(302);
  s.WriteInteger(1);
  // The flag decides what this word leads to. With it off, 0 is the kind of a real and the next
  // eight bytes are the value 4; with it on, the real is passed over and the string after it is
  // the value.
  s.WriteInteger(0);
  s.WriteReal(4.0);
  s.WriteString("old");
  char* text = nullptr;
  s.ToHexString(&text);
  Call("ds_list_create", {});
  Call("ds_list_read", {Num(0), Str(text), Num(1)});
  EXPECT_EQ(Text(Call("ds_list_find_value", {Num(0), Num(0)})), "old");
  Call("ds_list_read", {Num(0), Str(text), Num(0)});  // flag off: a real 4 then stray bytes
  EXPECT_EQ(Real("ds_list_find_value", {Num(0), Num(0)}), 4);
  // ToHexString allocated the text, and both reads above use it, so it is freed last.
  MemoryManager::Free(text);
}

TEST_F(TextTest, LegacyMapText) {
  Call("ds_map_create", {});
  // Each entry is a type digit, a key and a value. Here 1 means a string key with a real value;
  // below, 2 is a real key with a string value and 0 has two reals. Reals are written high byte
  // first, unlike in the other layouts.
  Call("ds_map_read", {Num(0), Str("1:41:3FF0000000000000")});
  EXPECT_EQ(Real("ds_map_size", {Num(0)}), 1);
  EXPECT_EQ(Real("ds_map_find_value", {Num(0), Str("A")}), 1);
  Call("ds_map_read", {Num(0), Str("2:4000:6263,0:4008:40")});
  EXPECT_EQ(Text(Call("ds_map_find_value", {Num(0), Num(2)})), "bc");
  EXPECT_EQ(Real("ds_map_find_value", {Num(0), Num(3)}), 2);  // missing low-order bytes are 0
}

// The hexadecimal text of the real 1 inside `depth` arrays of one element each.
std::string NestedValue(int depth) {
  std::string text;
  // Each level adds an array kind word, one row and a row length of one. Depth 0 is the plain
  // real.
  for (int i = 0; i < depth; ++i) text += "020000000100000001000000";
  return text + "00000000000000000000F03F";
}

TEST_F(TextTest, ArraysNestedTooDeepRefuseTheText) {
  struct Case {
    const char* create;
    // Null marks the grid, which is created with a size and has cells without being filled.
    const char* fill;
    const char* read;
    const char* size;
    std::string header;  // id and fields before the values (with a first value for pairs)
    // The map ends at 0 because its read empties it before the values are parsed; the others keep
    // what they held.
    double keptSize;     // the size after a refused text
  };
  const std::string realOne = "00000000000000000000F03F";
  const Case cases[] = {
      {"ds_list_create", "ds_list_add", "ds_list_read", "ds_list_size", "2E01000001000000", 1},
      {"ds_stack_create", "ds_stack_push", "ds_stack_read", "ds_stack_size", "6600000001000000", 1},
      {"ds_queue_create", "ds_queue_enqueue", "ds_queue_read", "ds_queue_size", "CA000000010000000000000001000000", 1},
      {"ds_priority_create", "ds_priority_add", "ds_priority_read", "ds_priority_size", "F601000001000000" + realOne, 1},
      {"ds_grid_create", nullptr, "ds_grid_read", "ds_grid_width", "5A0200000100000001000000", 2},
      {"ds_map_create", "ds_map_add", "ds_map_read", "ds_map_size", "9201000001000000" + realOne, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.read);
    int index = c.fill ? int(Real(c.create, {})) : int(Real(c.create, {Num(2), Num(2)}));
    // Priority queues and maps take two values, the others one.
    bool pair = c.header.size() == 40;
    if (c.fill && pair) Call(c.fill, {Num(index), Num(9), Num(1)});
    else if (c.fill) Call(c.fill, {Num(index), Num(9)});
    // One level past the limit is refused, and the limit itself is accepted just below, which pins
    // the boundary from both sides.
    Call(c.read, {Num(index), Str((c.header + NestedValue(VALUE_TEXT_MAX_DEPTH + 1)).c_str())});
    EXPECT_EQ(Real(c.size, {Num(index)}), c.keptSize);
    Call(c.read, {Num(index), Str((c.header + NestedValue(VALUE_TEXT_MAX_DEPTH)).c_str())});
    EXPECT_EQ(Real(c.size, {Num(index)}), 1);
  }
  // Every kind reads its values through one reader: a text far too deep for the stack is refused too.
  Call("ds_list_read", {Num(0), Str(("2E01000001000000" + NestedValue(100000)).c_str())});
  // The list still holds the value accepted in the loop above, so the refused text changed
  // nothing.
  EXPECT_EQ(Real("ds_list_size", {Num(0)}), 1);
  EXPECT_EQ(Call("ds_list_find_value", {Num(0), Num(0)}).Kind(), VALUE_ARRAY);
  EXPECT_NE(console.text.find("Data structure text refused: arrays nest more than 128 deep"), std::string::npos);
  console.text.clear();
  // The deepest accepted value is all there.
  RValue value = Call("ds_list_find_value", {Num(0), Num(0)});
  for (int i = 0; i < VALUE_TEXT_MAX_DEPTH; ++i) {
    ASSERT_EQ(value.Kind(), VALUE_ARRAY) << i;
    value = value.arr->rows[0].items[0];
  }
  EXPECT_EQ(value.real, 1.0);
}

TEST_F(TextTest, HugeCountsInATextAreBoundedByItsLength) {
  struct Case {
    const char* create;
    const char* read;
    const char* text;
  };
  // The counts claim billions of values while the texts end almost at once. A reader that trusted
  // them would allocate or loop far beyond the data.
  const Case cases[] = {
      {"ds_list_create", "ds_list_read", "2E010000FFFFFFFF00000000"},
      {"ds_stack_create", "ds_stack_read", "66000000FFFFFF7F"},
      {"ds_queue_create", "ds_queue_read", "CA000000FFFFFFFF00000000FFFFFFFF"},
      {"ds_priority_create", "ds_priority_read", "F6010000FFFFFFFF"},
      {"ds_map_create", "ds_map_read", "92010000FFFFFFFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.read);
    int index = int(Real(c.create, {}));
    Call(c.read, {Num(index), Str(c.text)});
  }
  // After the count only four bytes remain, room for one kind word at most.
  EXPECT_LE(g_DsLists.slots[0]->count, 1);
  EXPECT_EQ(g_DsQueues.slots[0]->Size(), 0);
  Call("ds_grid_create", {Num(3), Num(3)});
  Call("ds_grid_read", {Num(0), Str("5A020000FFFFFF7FFFFFFF7F")});
  EXPECT_EQ(Real("ds_grid_width", {Num(0)}), 3);  // refused: the text cannot hold that many cells
}

}  // namespace
