// Priority queues: slot order decides ties, removal moves the last entry, growth and copies.
#include "tests/runner/function/DsFixture.h"

using namespace dstest;

namespace {

// Each test runs on one queue made after the base set-up, and both helpers address it as index 0,
// so a test that needs a second queue has to create it and pass index 1 itself. Values go in as
// strings and come back as text.
class PriorityTest : public DsTest {
 protected:
  void SetUp() override {
    DsTest::SetUp();
    Call("ds_priority_create", {});
  }
  void Add(const char* value, double priority) { Call("ds_priority_add", {Num(0), Str(value), Num(priority)}); }
  std::string Take(const char* name) { return Text(Call(name, {Num(0)})); }
};

// The slots start as a2, b1, c1. Slot 1 beats slot 2 for the minimum, so b goes first, c drops
// into slot 1 and is next, and a is left for last.
TEST_F(PriorityTest, LowestSlotWinsTies) {
  Add("a", 2);
  Add("b", 1);
  Add("c", 1);
  EXPECT_EQ(Take("ds_priority_find_min"), "b");
  EXPECT_EQ(Take("ds_priority_delete_min"), "b");
  EXPECT_EQ(Text(g_DsPriorities.slots[0]->values[1]), "c");  // the last entry moved into the hole
  EXPECT_EQ(Take("ds_priority_delete_min"), "c");
  EXPECT_EQ(Take("ds_priority_delete_min"), "a");
  // On an empty queue the delete answers the real 0, while both finds answer undefined.
  RValue none = Call("ds_priority_delete_min", {Num(0)});
  EXPECT_EQ(none.kind, VALUE_REAL);
  EXPECT_EQ(none.real, 0);
  EXPECT_EQ(Call("ds_priority_find_min", {Num(0)}).Kind(), VALUE_UNDEFINED);
  EXPECT_EQ(Call("ds_priority_find_max", {Num(0)}).Kind(), VALUE_UNDEFINED);
}

// Deleting a leaves c3, b2. Adding d3 at the end ties with c, but c sits in slot 0 and still wins.
// Taking c leaves two entries, and a value that is not queued removes nothing.
TEST_F(PriorityTest, DeleteValueMovesTheLastEntry) {
  Add("a", 1);
  Add("b", 2);
  Add("c", 3);
  Call("ds_priority_delete_value", {Num(0), Str("a")});
  EXPECT_EQ(Text(g_DsPriorities.slots[0]->values[0]), "c");
  EXPECT_EQ(Take("ds_priority_find_max"), "c");
  Add("d", 3);
  EXPECT_EQ(Take("ds_priority_find_max"), "c");
  EXPECT_EQ(Take("ds_priority_delete_max"), "c");
  EXPECT_EQ(Real("ds_priority_size", {Num(0)}), 2);
  Call("ds_priority_delete_value", {Num(0), Str("zz")});
  EXPECT_EQ(Real("ds_priority_size", {Num(0)}), 2);
}

TEST_F(PriorityTest, PrioritiesCompareWithinThePrecisionAndByKind) {
  Add("first", 1);
  // The gap of 1e-9 counts as a tie, so the earlier slot is the maximum although its number is
  // smaller.
  Add("second", 1 + 1e-9);
  EXPECT_EQ(Take("ds_priority_find_max"), "first");
  Call("ds_priority_add", {Num(0), Str("text"), Str("0")});
  EXPECT_EQ(Take("ds_priority_find_max"), "text");  // any string is above any real
  EXPECT_EQ(Take("ds_priority_find_min"), "first");
}

TEST_F(PriorityTest, ChangeAndFindPriority) {
  Add("a", 5);
  Add("b", 6);
  Call("ds_priority_change_priority", {Num(0), Str("b"), Num(1)});
  // Changing a value that is not queued must not add it: an entry with priority 0 would beat b in
  // the last check.
  Call("ds_priority_change_priority", {Num(0), Str("zz"), Num(0)});
  EXPECT_EQ(Real("ds_priority_find_priority", {Num(0), Str("b")}), 1);
  EXPECT_EQ(Call("ds_priority_find_priority", {Num(0), Str("zz")}).Kind(), VALUE_UNDEFINED);
  EXPECT_EQ(Take("ds_priority_find_min"), "b");
}

TEST_F(PriorityTest, GrowsBothArraysAndCopies) {
  // Sixteen entries fill the arrays exactly. The seventeenth doubles both, which must grow
  // together because a slot is a value plus its priority.
  for (int i = 0; i < 16; ++i) Call("ds_priority_add", {Num(0), Num(i), Num(i)});
  EXPECT_EQ(g_DsPriorities.slots[0]->valueCapacity, 16);
  Call("ds_priority_add", {Num(0), Num(16), Num(16)});
  EXPECT_EQ(g_DsPriorities.slots[0]->valueCapacity, 32);
  EXPECT_EQ(g_DsPriorities.slots[0]->priorityCapacity, 32);
  Call("ds_priority_create", {});
  Call("ds_priority_copy", {Num(1), Num(0)});
  // Copying a queue onto itself must keep its contents. Clearing the source afterwards shows that
  // the copy has its own 17 entries.
  Call("ds_priority_copy", {Num(1), Num(1)});
  Call("ds_priority_clear", {Num(0)});
  EXPECT_EQ(Real("ds_priority_empty", {Num(0)}), 1);
  EXPECT_EQ(Real("ds_priority_size", {Num(1)}), 17);
  EXPECT_EQ(Real("ds_priority_delete_max", {Num(1)}), 16);
}

}  // namespace
