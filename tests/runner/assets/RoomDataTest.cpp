// Stored rooms read from the ROOM chunk, the room table and the room order.
#include <gtest/gtest.h>

#include "runner/core/Code/Code_Main.h"
#include "runner/core/Code/Instance.h"
#include "runner/room/Room_Main.h"
#include "runner/assets/Room_Table.h"
#include "tests/runner/assets/GameDataFixture.h"

namespace {

class RoomDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_CodeEnabled = true;
    game = fixture::MiniGame();
    bytes = fixture::Build(game);
    ASSERT_TRUE(fixture::Load(bytes)) << GameData_LastError();
  }
  void TearDown() override { UnloadGameData(); }
  zbb::Game game;
  std::vector<uint8_t> bytes;
};

TEST_F(RoomDataTest, RoomFieldsAndFlags) {
  ASSERT_EQ(Room_Number(), 2);
  CRoom* logo = Room_Data(0);
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(logo->name, "rm_logo");
  EXPECT_EQ(logo->width, 768);
  EXPECT_EQ(logo->height, 216);
  EXPECT_EQ(logo->GetSpeed(), 60);
  EXPECT_TRUE(logo->viewsEnabled);    // flags 5
  EXPECT_FALSE(logo->clearDisplay);
  EXPECT_TRUE(Room_Data(1)->viewsEnabled);  // flags 1
  EXPECT_TRUE(Room_Data(1)->clearDisplay);
  EXPECT_EQ(logo->recordVersion, 0);
  EXPECT_FALSE(logo->physics);
  EXPECT_EQ(logo->creationCode, -1);
  EXPECT_EQ(Room_Data(1)->creationCode, game.CodeIndex("zbl_RoomCC_rm_title_9_Create"));
  ASSERT_NE(Room_Data(1)->creationCodeEntry, nullptr);
  EXPECT_EQ(Room_Data(1)->creationCodeEntry->index, Room_Data(1)->creationCode);
  EXPECT_TRUE(logo->views[0]->visible);
  EXPECT_FLOAT_EQ(logo->views[0]->viewW, 384);
  EXPECT_EQ(logo->views[1]->hborder, 32);
  // Stretched background: room size over the background's size.
  EXPECT_FLOAT_EQ(logo->backgrounds[0]->xscale, 768.0f / 64.0f);
  EXPECT_FLOAT_EQ(logo->backgrounds[0]->yscale, 216.0f / 16.0f);
  EXPECT_EQ(logo->backgrounds[0]->blend, 0xFFFFFFu);
}

TEST_F(RoomDataTest, InstanceRecordsAreUsedInPlaceWithCodeHandles) {
  CRoom* logo = Room_Data(0);
  ASSERT_EQ(logo->instanceRecords.size(), 2u);
  RoomInstanceRecord* r = logo->instanceRecords[0];
  EXPECT_TRUE(Wad_ContainsPointer(r));
  EXPECT_EQ(r->objectIndex, 1);
  EXPECT_EQ(r->id, 100001);
  EXPECT_EQ(RoomCode_Index(r->creationCode), game.CodeIndex("zbl_RoomCC_rm_logo_7_Create"));
  EXPECT_EQ(RoomCode_Index(r->preCreateCode), -1);
  EXPECT_EQ(RoomCode_Index(logo->instanceRecords[1]->creationCode), -1);
  EXPECT_EQ(logo->tileRecords.size(), 2u);
  EXPECT_EQ(logo->tileRecords[0]->id, 10000001);
  // A room without instances: its instance-list word is cleared in place and it has no table.
  CRoom* title = Room_Data(1);
  EXPECT_FALSE(title->hasInstanceTable);
  uint32_t word12;
  std::memcpy(&word12, title->record + 48, 4);
  EXPECT_EQ(word12, 0u);
  // The source bytes keep the code indices: the next load starts from them again.
  ASSERT_TRUE(fixture::Load(bytes));
  EXPECT_EQ(RoomCode_Index(Room_Data(0)->instanceRecords[0]->creationCode),
            game.CodeIndex("zbl_RoomCC_rm_logo_7_Create"));
}

TEST_F(RoomDataTest, TableLookups) {
  EXPECT_EQ(Room_Find("rm_title"), 1);
  EXPECT_EQ(Room_Find("RM_TITLE"), -1);
  EXPECT_STREQ(Room_Name(-1), "<undefined>");
  EXPECT_EQ(Room_Data(2), nullptr);
  EXPECT_EQ(Room_Add(), 2);
  EXPECT_STREQ(Room_Name(2), "__newroom2");
  EXPECT_EQ(Room_Data(2)->GetSpeed(), 30);
  EXPECT_EQ(Room_OrderCount(), 2);  // room_add does not touch the order
}

struct OrderCase {
  std::vector<int32_t> order;
  int32_t room, next, previous;
};
class RoomOrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(RoomOrderTest, Neighbours) {
  zbb::Game g = fixture::MiniGame();
  g.header.roomOrder = GetParam().order;
  auto b = fixture::Build(g);
  ASSERT_TRUE(fixture::Load(b)) << GameData_LastError();
  EXPECT_EQ(Room_Next(GetParam().room), GetParam().next);
  EXPECT_EQ(Room_Previous(GetParam().room), GetParam().previous);
  EXPECT_EQ(Room_First(), GetParam().order.front());
  UnloadGameData();
}

INSTANTIATE_TEST_SUITE_P(Orders, RoomOrderTest,
                         ::testing::Values(OrderCase{{0, 1, 2, 3, 4}, 2, 3, 1}, OrderCase{{0, 1, 2, 3, 4}, 4, -1, 3},
                                           OrderCase{{0, 1, 2, 3, 4}, 0, 1, -1}, OrderCase{{0, 1, 2, 3, 4}, 7, -1, -1},
                                           OrderCase{{1}, 1, -1, -1}, OrderCase{{0, 1, 0, 1}, 0, 1, 1}));

}  // namespace

namespace {

// Rooms freed or replaced in the table take their instances with them (out of the id map too).
TEST_F(RoomDataTest, FreedAndReplacedRoomsDeleteTheirInstances) {
  Room_InstallServices();
  CInstance* a = CRoom_AddInstance(Room_Data(0), 1, 2, 0);
  ASSERT_NE(a, nullptr);
  int32_t idA = a->id;
  ASSERT_EQ(CInstance_FindByIdFast(idA), a);
  ASSERT_TRUE(Room_Assign(0, 1));  // the old room 0 is deleted
  EXPECT_EQ(CInstance_FindByIdFast(idA), nullptr);

  CInstance* b = CRoom_AddInstance(Room_Data(1), 3, 4, 0);
  ASSERT_NE(b, nullptr);
  int32_t idB = b->id;
  Room_FreeTable();
  EXPECT_EQ(CInstance_FindByIdFast(idB), nullptr);
}

TEST_F(RoomDataTest, ClearDeletesInstancesButInitNewKeepsThem) {
  Room_InstallServices();
  CRoom* r = Room_Data(Room_Add());
  CInstance* a = CRoom_AddInstance(r, 1, 2, 0);
  ASSERT_NE(a, nullptr);
  int32_t id = a->id;
  r->InitNew();
  EXPECT_EQ(r->activeHead, a);
  r->Clear();
  EXPECT_EQ(r->activeHead, nullptr);
  EXPECT_EQ(r->activeCount, 0);
  EXPECT_EQ(CInstance_FindByIdFast(id), nullptr);
}

TEST_F(RoomDataTest, HeaderKeepsTheDisplayName) { EXPECT_EQ(g_Header.displayName, game.header.displayName); }

}  // namespace
