// The settling of depth changes after a step stage: order rules, repeated and deactivated entries.
#include <gtest/gtest.h>

#include <vector>

#include "runner/core/Code/Instance.h"
#include "runner/room/Room_Main.h"
#include "runner/shell/Game/Game_Step.h"
#include "tests/runner/room/RoomTestSupport.h"

namespace {

// Checks where ApplyDepthChanges puts instances whose depth changed during a step stage. A test
// fills the room with Add, writes the new depths straight into the instances, which moves nothing
// yet, and enters them in g_DepthChangeList. After the call, Active gives the room's order, lowest
// depth first, and CRoom_Validate checks the links.
class DepthChangeTest : public roomtest::RoomFixture {
 protected:
  ObjectRecord* object = nullptr;
  void SetUp() override {
    roomtest::RoomFixture::SetUp();
    object = AddObject(-1);
  }
  CInstance* Add(float depth) { return CRoom_AddInstanceAtDepth(room, 0, 0, int32_t(depth), object->index); }
  std::vector<CInstance*> Active() const {
    std::vector<CInstance*> out;
    // The walk stops one entry past activeCount, so a list that loops still ends and comes out too
    // long to match.
    for (CInstance* i = room->activeHead; i && out.size() <= size_t(room->activeCount); i = i->nextActive)
      out.push_back(i);
    return out;
  }
  // A broken list must not take the fixture's clean-up down with it.
  void TearDown() override {
    if (!CRoom_Validate(room)) {
      room->activeHead = room->activeTail = nullptr;
      room->activeCount = 0;
    }
    roomtest::RoomFixture::TearDown();
  }
};

}  // namespace

TEST_F(DepthChangeTest, AnInstanceListedTwiceMovesOnce) {
  CInstance* a = Add(0);
  CInstance* b = Add(10);
  CInstance* c = Add(20);
  b->depth = -5;
  g_DepthChangeList.Add(b);
  g_DepthChangeList.Add(b);
  ApplyDepthChanges();
  EXPECT_TRUE(CRoom_Validate(room));
  EXPECT_EQ(room->activeCount, 3);
  EXPECT_EQ(Active(), (std::vector<CInstance*>{b, a, c}));
  EXPECT_EQ(g_DepthChangeList.count, 0);
}

TEST_F(DepthChangeTest, TiesGoAfterTheStayersInListOrderAndDeactivatedOnesStay) {
  CInstance* s1 = Add(5);
  CInstance* m1 = Add(0);
  CInstance* s2 = Add(5);
  CInstance* m2 = Add(9);
  CInstance* off = Add(1);
  // The instance leaves the active list before it joins the deactivated one, because both belong
  // to the same room.
  CRoom_UnlinkInstance(room, off);
  off->deactivated = 1;
  CRoom_AppendDeactivated(room, off);
  CInstance* fresh = Add(7);  // created during the stage, depth changed in it too
  m2->depth = 5;
  m1->depth = 5;
  fresh->depth = -1;
  off->depth = -100;
  // m2 is listed before m1, so at depth 5 it lands ahead of m1, although m1 came from the lower
  // depth; both follow s1 and s2, which never moved.
  for (CInstance* i : {m2, off, m1, fresh}) g_DepthChangeList.Add(i);
  ApplyDepthChanges();
  EXPECT_TRUE(CRoom_Validate(room));
  EXPECT_EQ(Active(), (std::vector<CInstance*>{fresh, s1, s2, m2, m1}));
  EXPECT_EQ(room->deactivatedHead, off);
}
