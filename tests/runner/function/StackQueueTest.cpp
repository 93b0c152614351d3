// Stacks and queues: order, growth, queue compaction, copies and the argument rules.
#include "tests/runner/function/DsFixture.h"

using namespace dstest;

namespace {

TEST_F(DsTest, StackPopsInReverseThenUndefined) {
  // The first structure created in a test gets index 0, which the calls below rely on.
  Call("ds_stack_create", {});
  // One call pushes its values from left to right, so 3 ends on top.
  Call("ds_stack_push", {Num(0), Num(1), Num(2), Num(3)});
  EXPECT_EQ(Real("ds_stack_top", {Num(0)}), 3);
  for (double expected : {3.0, 2.0, 1.0}) EXPECT_EQ(Real("ds_stack_pop", {Num(0)}), expected);
  EXPECT_EQ(Call("ds_stack_pop", {Num(0)}).Kind(), VALUE_UNDEFINED);
  EXPECT_EQ(Call("ds_stack_top", {Num(0)}).Kind(), VALUE_UNDEFINED);
  EXPECT_EQ(Real("ds_stack_empty", {Num(0)}), 1);
}

TEST_F(DsTest, StackGrowsBySixteen) {
  Call("ds_stack_create", {});
  // Sixteen values fill the first block exactly; only the seventeenth push raises the capacity,
  // from 16 to 32.
  for (int i = 0; i < 16; ++i) Call("ds_stack_push", {Num(0), Num(i)});
  EXPECT_EQ(g_DsStacks.slots[0]->capacity, 16);
  Call("ds_stack_push", {Num(0), Num(16)});
  EXPECT_EQ(g_DsStacks.slots[0]->capacity, 32);
  EXPECT_EQ(Real("ds_stack_size", {Num(0)}), 17);
}

TEST_F(DsTest, PushWithoutValueReportsButEnqueueDoesNot) {
  Call("ds_stack_create", {});
  Call("ds_queue_create", {});
  Call("ds_stack_push", {Num(0)});
  EXPECT_EQ(Errors(), kMissing);
  // The text builds up over calls, so it is cleared to show that the enqueue adds nothing of its
  // own.
  Errors().clear();
  Call("ds_queue_enqueue", {Num(0)});
  EXPECT_EQ(Errors(), "");
  EXPECT_EQ(Real("ds_queue_size", {Num(0)}), 0);
}

TEST_F(DsTest, StackAndQueueCopiesAreIndependent) {
  Call("ds_stack_create", {});
  Call("ds_stack_create", {});
  Call("ds_stack_push", {Num(0), Str("a"), Str("b")});
  Call("ds_stack_copy", {Num(1), Num(0)});
  Call("ds_stack_copy", {Num(1), Num(1)});  // onto itself: unchanged
  // Emptying the source after the copy shows that the copy keeps its own values and their order.
  Call("ds_stack_clear", {Num(0)});
  EXPECT_EQ(Real("ds_stack_size", {Num(0)}), 0);
  EXPECT_EQ(Text(Call("ds_stack_pop", {Num(1)})), "b");
  EXPECT_EQ(Text(Call("ds_stack_pop", {Num(1)})), "a");

  Call("ds_queue_create", {});
  Call("ds_queue_create", {});
  Call("ds_queue_enqueue", {Num(0), Str("x"), Num(2)});
  // Removes "x" before the copy, so the queue's first value is no longer the first one stored. The
  // copy must hold just the 2.
  Call("ds_queue_dequeue", {Num(0)});
  Call("ds_queue_copy", {Num(1), Num(0)});
  Call("ds_queue_copy", {Num(1), Num(1)});
  Call("ds_queue_clear", {Num(0)});
  EXPECT_EQ(Real("ds_queue_size", {Num(1)}), 1);
  EXPECT_EQ(Real("ds_queue_head", {Num(1)}), 2);
  // No stack 9 exists, and this reports the same message as a missing argument.
  Call("ds_stack_copy", {Num(0), Num(9)});
  EXPECT_EQ(Errors(), kMissing);
}

TEST_F(DsTest, QueueCompactsOnlyPastHalf) {
  Call("ds_queue_create", {});
  for (int i = 1; i <= 40; ++i) Call("ds_queue_enqueue", {Num(0), Num(i)});
  // The pointer stays valid through the loop below: compaction moves values inside the queue and
  // does not replace the queue object.
  CDS_Queue* q = g_DsQueues.slots[0];
  for (int i = 1; i <= 17; ++i) EXPECT_EQ(Real("ds_queue_dequeue", {Num(0)}), i);
  // 17 removed of 40 is not past half (20), so the values stay where they are and only the head
  // has moved.
  EXPECT_EQ(q->head, 17);
  EXPECT_EQ(q->tail, 40);
  for (int i = 18; i <= 21; ++i) EXPECT_EQ(Real("ds_queue_dequeue", {Num(0)}), i);
  // The 21st removal takes the head to 21, past half of 40. The 19 values left move to the front,
  // so head becomes 0 and tail 40 - 21 = 19.
  EXPECT_EQ(q->head, 0);
  EXPECT_EQ(q->tail, 19);
  EXPECT_EQ(Real("ds_queue_head", {Num(0)}), 22);
  EXPECT_EQ(Real("ds_queue_tail", {Num(0)}), 40);
  EXPECT_EQ(Real("ds_queue_size", {Num(0)}), 19);
}

TEST_F(DsTest, QueueCompactsFromTheSeventeenthDequeue) {
  Call("ds_queue_create", {});
  for (int i = 1; i <= 30; ++i) Call("ds_queue_enqueue", {Num(0), Num(i)});
  for (int i = 1; i <= 16; ++i) Call("ds_queue_dequeue", {Num(0)});
  EXPECT_EQ(g_DsQueues.slots[0]->head, 16);  // 16 > 15, but below 17
  Call("ds_queue_dequeue", {Num(0)});
  // At 17 both conditions hold: the head has reached 17 and is past half of 30. The 13 values left
  // move to the front.
  EXPECT_EQ(g_DsQueues.slots[0]->head, 0);
  EXPECT_EQ(g_DsQueues.slots[0]->tail, 13);
  EXPECT_EQ(Real("ds_queue_head", {Num(0)}), 18);
}

TEST_F(DsTest, EmptyQueueGivesUndefined) {
  Call("ds_queue_create", {});
  for (const char* name : {"ds_queue_dequeue", "ds_queue_head", "ds_queue_tail"})
    EXPECT_EQ(Call(name, {Num(0)}).Kind(), VALUE_UNDEFINED) << name;
  EXPECT_EQ(Real("ds_queue_empty", {Num(0)}), 1);
  Call("ds_queue_enqueue", {Num(0), Num(5)});
  // The value 5 must be gone after this, while the queue stays usable with a capacity of 16.
  Call("ds_queue_clear", {Num(0)});
  Call("ds_queue_enqueue", {Num(0), Num(6)});
  EXPECT_EQ(g_DsQueues.slots[0]->capacity, 16);
  EXPECT_EQ(Real("ds_queue_head", {Num(0)}), 6);
}

}  // namespace
