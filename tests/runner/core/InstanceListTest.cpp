// Tests of the depth-ordered intrusive instance list.
#include <gtest/gtest.h>

#include <vector>

#include "runner/core/Platform/InstanceList.h"

namespace {

// Runs the depth-ordered list on a plain struct that has just the fields the list works with, so
// no real instance is needed. The tests file, unlink and remove nodes, then compare the sequence
// of ids with the one expected.
struct FakeInstance {
  int id = 0;
  float depth = 0;
  float filedDepth = 0;
  FakeInstance* nextActive = nullptr;
  FakeInstance* previousActive = nullptr;
};

// Checks each back link, the tail and the count while it walks forward, so an order comparison
// also proves the links whole.
std::vector<int> Order(const CInstanceListOf<FakeInstance>& list) {
  std::vector<int> ids;
  const FakeInstance* prev = nullptr;
  for (FakeInstance* p = list.first; p; p = p->nextActive) {
    EXPECT_EQ(p->previousActive, prev);
    prev = p;
    ids.push_back(p->id);
  }
  EXPECT_EQ(list.last, prev);
  EXPECT_EQ(int(ids.size()), list.count);
  return ids;
}

}  // namespace

TEST(InstanceList, FilesByDepthKeepingOrderOfEqualDepths) {
  FakeInstance in[5];
  const float depths[5] = {0, 10, 10, -5, 10};
  CInstanceListOf<FakeInstance> list;
  for (int i = 0; i < 5; ++i) {
    in[i].id = i;
    in[i].depth = depths[i];
    list.AddByDepth(&in[i]);
  }
  // Depth -5 goes to the front, and the three nodes at 10 stay in filing order: 1, 2, 4.
  EXPECT_EQ(Order(list), (std::vector<int>{3, 0, 1, 2, 4}));
  EXPECT_EQ(in[3].filedDepth, -5.0f);
}

TEST(InstanceList, UsesFiledDepthNotCurrentDepth) {
  FakeInstance a, b, c;
  a.id = 1; a.depth = 0;
  b.id = 2; b.depth = 5;
  c.id = 3; c.depth = 3;
  CInstanceListOf<FakeInstance> list;
  list.AddByDepth(&a);
  list.AddByDepth(&b);
  b.depth = -100;  // changed but not re-filed
  list.AddByDepth(&c);
  // c at 3 goes before b, which still counts as 5; by its current -100, b would not have stopped
  // the search there.
  EXPECT_EQ(Order(list), (std::vector<int>{1, 3, 2}));
  // Re-filing moves it.
  list.Unlink(&b);
  EXPECT_EQ(b.nextActive, nullptr);
  EXPECT_EQ(b.previousActive, nullptr);
  list.AddByDepth(&b);
  EXPECT_EQ(Order(list), (std::vector<int>{2, 1, 3}));
}

TEST(InstanceList, UnlinkEndsAndMiddle) {
  FakeInstance in[4];
  CInstanceListOf<FakeInstance> list;
  for (int i = 0; i < 4; ++i) {
    in[i].id = i;
    in[i].depth = float(i);
    list.AddByDepth(&in[i]);
  }
  list.Unlink(&in[0]);
  EXPECT_EQ(Order(list), (std::vector<int>{1, 2, 3}));
  list.Unlink(&in[3]);
  EXPECT_EQ(Order(list), (std::vector<int>{1, 2}));
  // Mode 0 only unlinks, as it must for a node on the stack.
  list.Remove(&in[1], 0);
  EXPECT_EQ(Order(list), (std::vector<int>{2}));
  list.Unlink(&in[2]);
  EXPECT_EQ(list.first, nullptr);
  EXPECT_EQ(list.last, nullptr);
  EXPECT_EQ(list.count, 0);
}

TEST(InstanceList, RemoveModesReleaseTheInstance) {
  CInstanceListOf<FakeInstance> list;
  auto* heap = new FakeInstance;
  auto* block = static_cast<FakeInstance*>(MemoryManager::Alloc(sizeof(FakeInstance), __FILE__, __LINE__, true));
  list.AddByDepth(heap);
  list.AddByDepth(block);
  list.Remove(heap, 1);   // deleted; the leak checker catches a miss
  list.Remove(block, 2);  // freed as a block
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.first, nullptr);
}
