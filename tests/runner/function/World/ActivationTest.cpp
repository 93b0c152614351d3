// Activation built-ins: flags change at once, the pending list records every change, regions and specials.
#include "WorldFixture.h"
#include "runner/core/Code/Value_Convert.h"

using namespace roomtest;
using namespace worldtest;

namespace {

// Deactivates and activates instances through the built-ins and reads the result from each
// instance's own flag. Every test starts with three active instances in a row: a parent, a child
// of its object and an unrelated one, 100 pixels apart. The flags are compared as a triple in that
// order, 1 meaning deactivated. Within a test the state carries over from call to call, so the
// order of the calls matters.
class ActivationTest : public WorldFixture {
 protected:
  ObjectRecord* parent = nullptr;
  ObjectRecord* child = nullptr;
  ObjectRecord* plain = nullptr;
  CInstance* p = nullptr;  // parent at (0, 0)
  CInstance* c = nullptr;  // child at (100, 0)
  CInstance* q = nullptr;  // plain at (200, 0)
  void SetUp() override {
    WorldFixture::SetUp();
    parent = AddObject();
    child = AddObject();
    // Index and pointer are both set by hand, and before the child is placed, so that calls naming
    // the parent's object reach the child too.
    child->parentIndex = parent->index;
    child->parent = parent;
    plain = AddObject();
    p = Place(parent->index, 0, 0);
    c = Place(child->index, 100, 0);
    q = Place(plain->index, 200, 0);
  }
  std::vector<int> Flags() const { return {p->deactivated, c->deactivated, q->deactivated}; }
  static RValue Array(std::vector<double> values) {
    RValue v = RValue_Undefined();
    // Filled from the last index down, so the first write already gives the array its full length.
    // An empty list leaves the value undefined, not an array.
    for (int i = int(values.size()) - 1; i >= 0; --i) *RValue_ArrayElementForWrite(&v, i) = RValue_Real(values[size_t(i)]);
    return v;
  }
};

TEST_F(ActivationTest, DeactivateAllAndNotme) {
  Call("instance_deactivate_all", {R(1)}, p);
  EXPECT_EQ(Flags(), (std::vector<int>{0, 1, 1}));
  EXPECT_EQ(Num("instance_exists", {R(c->id)}), 0);  // at once
  // -3 stands for all instances, and only the caller is still active.
  EXPECT_EQ(Num("instance_number", {R(-3)}), 1);
  Call("instance_activate_all", {});
  Call("instance_deactivate_all", {R(0)}, p);
  EXPECT_EQ(Flags(), (std::vector<int>{1, 1, 1}));
}

TEST_F(ActivationTest, DeactivateThenActivateInOneStageRecordsBoth) {
  Call("instance_deactivate_object", {R(c->id)});
  Call("instance_activate_object", {R(c->id)});
  EXPECT_EQ(c->deactivated, 0);
  // Both changes stay listed although the instance ends as it began; they do not cancel out.
  EXPECT_EQ(g_PendingActivationList.count, 2);
  Call("instance_activate_object", {R(q->id)});  // active already: nothing
  EXPECT_EQ(g_PendingActivationList.count, 2);
}

TEST_F(ActivationTest, ByObjectIncludesDescendants) {
  Call("instance_deactivate_object", {R(parent->index)});
  EXPECT_EQ(Flags(), (std::vector<int>{1, 1, 0}));
  // Works downwards only: activating the child's object leaves its parent's instance deactivated.
  Call("instance_activate_object", {R(child->index)});
  EXPECT_EQ(Flags(), (std::vector<int>{1, 0, 0}));
  // -4 is noone, so nothing changes.
  Call("instance_activate_object", {R(-4)});
  EXPECT_EQ(Flags(), (std::vector<int>{1, 0, 0}));
  Call("instance_activate_object", {R(-3)});
  EXPECT_EQ(Flags(), (std::vector<int>{0, 0, 0}));
}

TEST_F(ActivationTest, Regions) {
  struct Case {
    std::vector<double> region;  // left, top, width, height, inside
    std::vector<int> want;
  } cases[] = {
      {{90, 0, 20, 20, 1}, {0, 1, 0}},    // touching the region
      {{90, 0, 20, 20, 0}, {1, 0, 1}},    // wholly outside it
      {{115, 0, 50, 50, 1}, {0, 1, 0}},   // the child's box ends at 115: borders count
      {{116, 0, 50, 50, 1}, {0, 0, 0}},
  };
  for (auto& k : cases) {
    std::vector<RValue> args;
    for (double v : k.region) args.push_back(R(v));
    // notme is off, so the caller can be deactivated as well, as the second case expects.
    args.push_back(R(0));
    Call("instance_deactivate_region", args, q);
    EXPECT_EQ(Flags(), k.want) << (&k - cases);
    // Each case has to start with all three active.
    Call("instance_activate_all", {});
  }
  // notme keeps the caller active.
  Call("instance_deactivate_region", {R(0), R(0), R(1000), R(100), R(1), R(1)}, q);
  EXPECT_EQ(Flags(), (std::vector<int>{1, 1, 0}));
  // Spans 95 to 105, which meets only the child's box starting at 100.
  Call("instance_activate_region", {R(95), R(0), R(10), R(10), R(1)});
  EXPECT_EQ(Flags(), (std::vector<int>{1, 0, 0}));
}

TEST_F(ActivationTest, ActivateRegionUsesThePositionWithoutSpriteOrMask) {
  CInstance* bare = Place(plain->index, 500, 500);
  bare->SetSpriteIndex(-1);
  // Recomputed so the box of the dropped sprite is not used.
  bare->Compute_BoundingBox(true);
  Call("instance_deactivate_all", {R(0)});
  Call("instance_activate_region", {R(499), R(499), R(2), R(2), R(1)});
  EXPECT_EQ(bare->deactivated, 0);
  EXPECT_EQ(Flags(), (std::vector<int>{1, 1, 1}));
}

TEST_F(ActivationTest, RegionSpecialKeepsAndRemoves) {
  c->SetDeactivated(true);
  RValue keep = Array({double(parent->index)});
  RValue remove = Array({double(q->id)});
  // The region holds nothing; outside instances would all go, but keep and remove decide first.
  Call("instance_deactivate_region_special",
       {R(1000), R(1000), R(10), R(10), R(1), R(0), keep, remove});
  // The child was deactivated beforehand and comes back because keep names its parent's object.
  EXPECT_EQ(Flags(), (std::vector<int>{0, 0, 1}));
  RValue_Clear(&keep);
  RValue_Clear(&remove);
  Call("instance_activate_all", {});
  // Not arrays: the region rule alone.
  Call("instance_deactivate_region_special", {R(0), R(0), R(50), R(50), R(0), R(0), R(0), R(0)});
  // The region ends at 50, so the instances at 100 and 200 lie wholly outside and go.
  EXPECT_EQ(Flags(), (std::vector<int>{0, 1, 1}));
}

}  // namespace
