// The room table's rooms as live rooms: copies into the table, and rooms that go with their instances.
#include <gtest/gtest.h>

#include "runner/assets/Room_Table.h"
#include "runner/core/Code/Code_Main.h"
#include "runner/core/Code/Instance.h"
#include "runner/assets/Event_Dispatch.h"
#include "runner/room/Room_Main.h"
#include "tests/runner/assets/GameDataFixture.h"

namespace {

class RoomTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_CodeEnabled = true;
    g_CoreServices.room = Room_Services();
    g_CoreServices.roomDelete = CRoom_Destroy;
    g_AssetServices.dispatch.currentRoomPersistent = Room_CurrentPersistent;
    game = fixture::MiniGame();
    bytes = fixture::Build(game);
    ASSERT_TRUE(fixture::Load(bytes)) << GameData_LastError();
  }
  void TearDown() override { UnloadGameData(); }
  zbb::Game game;
  std::vector<uint8_t> bytes;
};

// Rooms freed or replaced in the table take their instances with them (out of the id map too).
TEST_F(RoomTableTest, FreedAndReplacedRoomsDeleteTheirInstances) {
  CInstance* a = CRoom_AddInstance(Room_Data(0), 1, 2, 0);
  ASSERT_NE(a, nullptr);
  int32_t idA = a->id;
  ASSERT_EQ(CInstance_FindByIdFast(idA), a);
  ASSERT_TRUE(Room_Assign(0, 1));  // the old room 0 is deleted
  EXPECT_EQ(CInstance_FindByIdFast(idA), nullptr);
  EXPECT_STREQ(Room_Name(0), "rm_logo");  // the slot keeps its name
  EXPECT_EQ(Room_Data(0)->width, Room_Data(1)->width);

  CInstance* b = CRoom_AddInstance(Room_Data(1), 3, 4, 0);
  ASSERT_NE(b, nullptr);
  int32_t idB = b->id;
  Room_Free();
  EXPECT_EQ(CInstance_FindByIdFast(idB), nullptr);
}

TEST_F(RoomTableTest, AssignNeedsTwoRooms) {
  EXPECT_FALSE(Room_Assign(0, 9));
  EXPECT_FALSE(Room_Assign(9, 0));
  EXPECT_EQ(Room_Number(), 2);
  EXPECT_EQ(Room_Duplicate(9), -1);
  EXPECT_EQ(Room_Number(), 2);
}

TEST_F(RoomTableTest, AssignMakesTheRecordInstances) {
  // Room 0 of the fixture places two instances; the assigned copy holds them, with their ids.
  ASSERT_TRUE(Room_Assign(1, 0));
  CRoom* copy = Room_Data(1);
  EXPECT_EQ(copy->activeCount, 2);
  EXPECT_EQ(copy->createdIds, (std::vector<int32_t>{100001, 100002}));
  CInstance* placed = CInstance_FindByIdFast(100001);
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->objectIndex, 1);
  EXPECT_FLOAT_EQ(placed->x, 8);
}

TEST_F(RoomTableTest, DuplicateIsNamedByItsIndexAndKeepsTheSourceRecordsApart) {
  int32_t copy = Room_Duplicate(0);
  ASSERT_EQ(copy, 2);
  EXPECT_STREQ(Room_Name(copy), "__newroom2");
  EXPECT_EQ(Room_Find("__newroom2"), 2);
  CRoom* dup = Room_Data(copy);
  EXPECT_TRUE(dup->ownRecords);
  EXPECT_EQ(dup->activeHead, nullptr);  // copied records, no instances made
  ASSERT_EQ(dup->instanceRecords.size(), 2u);
  EXPECT_NE(dup->instanceRecords[0], Room_Data(0)->instanceRecords[0]);
  CRoom_AddInstanceRecord(dup, 5, 6, 0);
  EXPECT_EQ(Room_Data(0)->instanceRecords.size(), 2u);
  EXPECT_EQ(Room_OrderCount(), 2);  // the order is not changed
}

TEST_F(RoomTableTest, ClearDeletesInstancesButInitNewKeepsThem) {
  CRoom* r = Room_Data(Room_Add());
  CInstance* a = CRoom_AddInstance(r, 1, 2, 0);
  ASSERT_NE(a, nullptr);
  int32_t id = a->id;
  r->InitNew();
  EXPECT_EQ(r->activeHead, a);
  CRoom_Clear(r);
  EXPECT_EQ(r->activeHead, nullptr);
  EXPECT_EQ(r->activeCount, 0);
  EXPECT_EQ(CInstance_FindByIdFast(id), nullptr);
}

}  // namespace
