// Stored rooms read from the ROOM chunk, their record edits, the room table and the room order.
#include <gtest/gtest.h>

#include <cstring>

#include "runner/assets/Id_Counters.h"
#include "runner/assets/Room_Table.h"
#include "runner/core/Code/Code_Main.h"
#include "runner/core/Code/Instance.h"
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
  ASSERT_NE(RoomCode_Get(r->creationCode), nullptr);
  EXPECT_EQ(RoomCode_Get(r->creationCode)->index, game.CodeIndex("zbl_RoomCC_rm_logo_7_Create"));
  EXPECT_EQ(RoomCode_Get(r->preCreateCode), nullptr);
  EXPECT_EQ(RoomCode_Get(logo->instanceRecords[1]->creationCode), nullptr);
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
  CCode* code = RoomCode_Get(Room_Data(0)->instanceRecords[0]->creationCode);
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(code->index, game.CodeIndex("zbl_RoomCC_rm_logo_7_Create"));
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
  // Five rooms, as the orders name.
  for (const char* name : {"rm_a", "rm_b", "rm_c"}) {
    zbb::Room extra = g.rooms[1];
    extra.name = name;
    g.rooms.push_back(extra);
  }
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

// An order the game cannot start from is a load error, reported on the error console (which the
// shell writes to the error stream even when headless).
struct BadOrderCase {
  const char* what;
  void (*change)(zbb::Game& g);
  int32_t extraCount;  // added to the order's count word in the file
  const char* message;
};

class RoomOrderErrorTest : public ::testing::TestWithParam<BadOrderCase> {};

std::vector<std::pair<int, std::string>>& LogLines() {
  static std::vector<std::pair<int, std::string>> lines;
  return lines;
}

TEST_P(RoomOrderErrorTest, RefusesTheLoad) {
  zbb::Game g = fixture::MiniGame();
  GetParam().change(g);
  auto b = fixture::Build(g);
  ASSERT_FALSE(b.empty());
  if (GetParam().extraCount) {
    uint64_t gen8 = fixture::FindChunk(b, "GEN8");
    ASSERT_NE(gen8, 0u);
    uint64_t at = gen8 + 8 + 4 * 32;  // the count word of version 16
    int32_t count;
    std::memcpy(&count, &b[at], 4);
    count += GetParam().extraCount;
    std::memcpy(&b[at], &count, 4);
  }
  LoaderLogFn saved = g_AssetServices.loaderLog;
  LogLines().clear();
  g_AssetServices.loaderLog = [](int console, const char* text) { LogLines().push_back({console, text}); };
  bool loaded = fixture::Load(b);
  g_AssetServices.loaderLog = saved;
  EXPECT_FALSE(loaded) << GetParam().what;
  EXPECT_NE(GameData_LastError().find(GetParam().message), std::string::npos) << GameData_LastError();
  int errors = 0;
  for (const auto& [console, text] : LogLines())
    if (console == 1 && text.find(GetParam().message) != std::string::npos) ++errors;
  EXPECT_EQ(errors, 1) << GetParam().what;
  EXPECT_EQ(Room_Number(), 0);  // nothing of the refused file stays
  EXPECT_EQ(Room_OrderCount(), 0);
  UnloadGameData();
}

INSTANTIATE_TEST_SUITE_P(
    Orders, RoomOrderErrorTest,
    ::testing::Values(
        BadOrderCase{"no room at all", [](zbb::Game& g) { g.rooms.clear(); }, 0, "the room order is empty"},
        BadOrderCase{"rooms but an empty order", [](zbb::Game&) {}, -2, "the room order is empty"},
        BadOrderCase{"a room past the table", [](zbb::Game& g) { g.header.roomOrder = {0, 7}; }, 0,
                     "names room 7, which the game data does not hold"},
        BadOrderCase{"a negative room", [](zbb::Game& g) { g.header.roomOrder = {-1, 0}; }, 0,
                     "names room -1, which"},
        BadOrderCase{"an order past its chunk", [](zbb::Game&) {}, 1,
                     "the room order counts more rooms than the header chunk holds"}));

}  // namespace

namespace {

TEST_F(RoomDataTest, StoredRoomDeletesInstancesLeftInItsLists) {
  // Without the room module a room can still be deleted holding instances: they go, and their ids.
  auto* room = new CRoom();
  auto* a = new CInstance(1, 2, 100500, 0, false);
  auto* d = new CInstance(3, 4, 100501, 0, false);
  room->activeHead = room->activeTail = a;
  room->activeCount = 1;
  room->deactivatedHead = room->deactivatedTail = d;
  room->deactivatedCount = 1;
  InstanceIdMap_Add(a);
  InstanceIdMap_Add(d);
  delete room;
  EXPECT_EQ(CInstance_FindByIdFast(100500), nullptr);
  EXPECT_EQ(CInstance_FindByIdFast(100501), nullptr);
}

TEST_F(RoomDataTest, EditedRecordsAreKeptByTheRoom) {
  CRoom* logo = Room_Data(0);
  RoomInstanceRecord* inPlace = logo->instanceRecords[0];
  // The counters start from the header's last ids, as at the start of a game.
  g_IdCounters = IdCounters{.lastInstance = g_Header.lastInstanceId, .lastTile = g_Header.lastTileId};
  int32_t id = CRoom_AddInstanceRecord(logo, 40.0f, 50.0f, 2);
  EXPECT_EQ(id, game.header.lastInstanceId + 1);
  ASSERT_EQ(logo->instanceRecords.size(), 3u);
  EXPECT_NE(logo->instanceRecords[0], inPlace);  // a copy the room keeps; the file is left alone
  EXPECT_EQ(logo->instanceRecords[0]->id, inPlace->id);
  EXPECT_EQ(logo->instanceRecords[2]->x, 40);
  EXPECT_EQ(RoomCode_Get(logo->instanceRecords[2]->creationCode), nullptr);
  int32_t tile = CRoom_AddTile(logo, 0, 0, 0, 16, 16, 8, 8, 100, 1, 1, 0xFFFFFFFF);
  EXPECT_EQ(tile, game.header.lastTileId + 1);
  ASSERT_EQ(logo->tileRecords.size(), 3u);
  EXPECT_EQ(logo->tileRecords[2]->depth, 100);
  CRoom_ClearTileRecords(logo);
  EXPECT_TRUE(logo->tileRecords.empty());
  EXPECT_EQ(logo->instanceRecords.size(), 3u);
  logo->FreeOwnedRecords();  // back to no tables; the room still goes cleanly with the table
  EXPECT_TRUE(logo->instanceRecords.empty());
  EXPECT_FALSE(logo->hasInstanceTable);
}

TEST_F(RoomDataTest, AppendAndReplaceWithoutTheRoomModule) {
  CRoom* extra = new CRoom();
  EXPECT_EQ(Room_Append(extra), 2);
  EXPECT_EQ(Room_Data(2), extra);
  EXPECT_STREQ(Room_Name(2), "__newroom2");
  EXPECT_EQ(extra->name, "__newroom2");
  CRoom* other = new CRoom();
  other->width = 123;
  ASSERT_TRUE(Room_Replace(0, other));
  EXPECT_EQ(Room_Data(0), other);
  EXPECT_STREQ(Room_Name(0), "rm_logo");  // the slot keeps its name
  EXPECT_FALSE(Room_Replace(9, new CRoom()));  // refused and freed (the leak check would see it)
  EXPECT_EQ(Room_Number(), 3);
}

TEST_F(RoomDataTest, HeaderKeepsTheDisplayName) { EXPECT_EQ(g_Header.displayName, game.header.displayName); }

}  // namespace
