// Layers of stored rooms built from record-version-2 room data: the order, the element fields, copies and bad records.
#include <gtest/gtest.h>

#include "runner/assets/Id_Counters.h"
#include "runner/assets/Room_Table.h"
#include "runner/core/Code/Code_Main.h"
#include "tests/runner/assets/GameDataFixture.h"

namespace {

// Layers of every type: 0 and 5 carry no elements.
std::vector<zbb::RoomLayer> EveryType() {
  // The index serves as the type, ids run 3, 5, 7, 9, 11, 13 and the depths are shuffled, so
  // record order and depth order differ: sorted by depth the ids must read 13, 7, 9, 11, 3, 5.
  std::vector<zbb::RoomLayer> layers(6);
  int32_t depths[6] = {50, 100, 0, 10, 20, -10};
  for (int i = 0; i < 6; ++i) {
    layers[size_t(i)].type = i;
    layers[size_t(i)].id = 3 + i * 2;
    layers[size_t(i)].depth = depths[i];
    layers[size_t(i)].name = "layer" + std::to_string(i);
  }
  layers[1].bgColour = 0x80FF8040u;
  layers[1].bgSprite = 0;
  layers[1].bgSpeedType = 1;
  layers[1].hspeed = 2;
  layers[2].instanceIds = {100001, 100002};
  zbb::RoomTile t;
  // The top byte is the alpha: 0x40 has to come back as 64/255 and the rest as the blend 0x102030,
  // in the same byte order, while the background colour above has its outer bytes swapped.
  t.bg = 0, t.x = 4, t.w = 8, t.h = 8, t.colour = 0x40102030u;
  layers[3].tiles = {t, t};
  layers[3].tiles[1].x = 12;
  zbb::RoomLayerSprite s;
  s.name = "first", s.sprite = 0, s.x = 3, s.colour = 0xFF0000FFu;
  layers[3].sprites = {s, s};
  layers[3].sprites[1].name = "second";
  layers[4].tileset = 0, layers[4].mapW = 3, layers[4].mapH = 2;
  // Cells run row by row, three to a row. The last one, column 2 of row 1 at index 1 * 3 + 2, has
  // its top bit set to show that the full 32-bit word survives.
  layers[4].cells = {1, 2, 3, 4, 5, 0x80000006u};
  return layers;
}

class RoomLayersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_CodeEnabled = true;
    game = fixture::MiniGame();
    game.rooms[1].recordVersion = 2;
    game.rooms[1].layers = EveryType();
    game.rooms[0].recordVersion = 1;  // word 22 holds the background list's count, never read as layers
    game.rooms[0].layers = EveryType();
    // The counter is global, so it is cleared for the test to see the 13 that this load alone
    // produces.
    g_IdCounters.highestDataLayer = 0;
  }
  void TearDown() override { UnloadGameData(); }
  bool LoadGame() {
    // The buffer is a member because the loaded game keeps using it in place: stored map cells
    // point into the file data, so the bytes must outlive the load.
    bytes = fixture::Build(game);
    return fixture::Load(bytes);
  }
  static std::vector<int32_t> Ids(const CLayer* l) {
    std::vector<int32_t> ids;
    // A null layer gives an empty list, so a layer that was not found shows up as a mismatch
    // instead of a crash.
    for (CLayerElement* e = l ? l->first : nullptr; e; e = e->next) ids.push_back(e->id);
    return ids;
  }
  zbb::Game game;
  std::vector<uint8_t> bytes;
};

TEST_F(RoomLayersTest, RecordsBelowVersionTwoHaveNoLayers) {
  ASSERT_TRUE(LoadGame()) << GameData_LastError();
  EXPECT_EQ(Room_Data(0)->layerSet.list.count, 0);
  EXPECT_EQ(Room_Data(0)->layersList, 0u);
}

TEST_F(RoomLayersTest, LayersComeInDepthOrderAndEmptyTypesKeepTheirPlace) {
  ASSERT_TRUE(LoadGame()) << GameData_LastError();
  CRoom* r = Room_Data(1);
  std::vector<int32_t> ids, depths;
  for (CLayer* l = r->layerSet.list.first; l; l = l->next) ids.push_back(l->id), depths.push_back(l->depth);
  EXPECT_EQ(depths, (std::vector<int32_t>{-10, 0, 10, 20, 50, 100}));
  EXPECT_EQ(ids, (std::vector<int32_t>{13, 7, 9, 11, 3, 5}));
  for (int32_t empty : {3, 13}) EXPECT_EQ(CLayerManager::GetLayerById(r, empty)->first, nullptr);
  EXPECT_EQ(g_IdCounters.highestDataLayer, 13);
  // The stored name is "layer4", so this lookup succeeds only if case is ignored.
  EXPECT_EQ(CLayerManager::GetLayerByName(r, "LAYER4")->id, 11);
}

TEST_F(RoomLayersTest, ElementFieldsFromTheRecords) {
  ASSERT_TRUE(LoadGame()) << GameData_LastError();
  CRoom* r = Room_Data(1);
  auto* bg = static_cast<CLayerBackgroundElement*>(CLayerManager::GetLayerById(r, 5)->first);
  ASSERT_EQ(bg->kind, kLayerBackground);
  uint32_t c = 0x80FF8040u;
  EXPECT_EQ(bg->data->blend, ((c >> 16) & 0xFF) | ((c & 0xFF) << 16) | (c & 0xFF00));
  // Worked out for 0x80FF8040: FF moves to the low byte, 40 to the third and 80 stays in the
  // middle, while the top byte goes to the alpha.
  EXPECT_EQ(bg->data->blend, 0x4080FFu);
  EXPECT_FLOAT_EQ(bg->data->alpha, 128.0f / 255.0f);
  EXPECT_EQ(bg->data->speedType, 1);
  EXPECT_EQ(bg->name, "layer1");
  EXPECT_FLOAT_EQ(CLayerManager::GetLayerById(r, 5)->hspeed, 2);
  // Instance elements wait for their instances, last id first.
  auto* first = static_cast<CLayerInstanceElement*>(CLayerManager::GetLayerById(r, 7)->first);
  EXPECT_EQ(first->instanceId, 100002);
  EXPECT_EQ(first->instance, nullptr);
  // Sprites (last record first) stand before tiles (last record first).
  std::vector<int32_t> kinds;
  std::vector<std::string> names;
  for (CLayerElement* e = CLayerManager::GetLayerById(r, 9)->first; e; e = e->next)
    kinds.push_back(e->kind), names.push_back(e->name);
  EXPECT_EQ(kinds, (std::vector<int32_t>{4, 4, 7, 7}));
  EXPECT_EQ(names[0], "second");
  // With the last record first, the end of the list is the first tile record, the one at x = 4 and
  // not at 12.
  auto* tile = static_cast<CLayerTileElement*>(CLayerManager::GetLayerById(r, 9)->last);
  EXPECT_FLOAT_EQ(tile->x, 4);
  EXPECT_EQ(tile->blend, 0x102030u);
  EXPECT_FLOAT_EQ(tile->alpha, 64.0f / 255.0f);
  auto* map = static_cast<CTilemap*>(CLayerManager::GetLayerById(r, 11)->first);
  ASSERT_EQ(map->kind, kLayerTilemap);
  EXPECT_TRUE(Wad_ContainsPointer(map->cells));
  EXPECT_FALSE(map->ownCells);
  EXPECT_EQ(map->cells[1 * 3 + 2], 0x80000006u);
  EXPECT_EQ(map->name, "layer4");
}

TEST_F(RoomLayersTest, AnEnteredRoomHoldsRecordOrderAndTheStoredIds) {
  ASSERT_TRUE(LoadGame()) << GameData_LastError();
  CRoom* stored = Room_Data(1);
  // The copy is destroyed at the end of each visit; the second pass shows that neither copying nor
  // destroying it changed the stored room.
  for (int visit = 0; visit < 2; ++visit) {
    CRoom running;
    CLayerManager::CopyRoomLayers(&running, stored);
    std::vector<std::string> names;
    for (CLayerElement* e = CLayerManager::GetLayerById(&running, 9)->first; e; e = e->next) names.push_back(e->name);
    // Copying turns each stored list round: second, first, tile, tile becomes tile, tile, first,
    // second. The tiles have no name, hence the two empty strings.
    EXPECT_EQ(names, (std::vector<std::string>{"", "", "first", "second"}));
    for (CLayer* l = stored->layerSet.list.first; l; l = l->next) {
      std::vector<int32_t> ids = Ids(l);
      EXPECT_EQ(Ids(CLayerManager::GetLayerById(&running, l->id)), std::vector<int32_t>(ids.rbegin(), ids.rend()));
    }
    auto* map = static_cast<CTilemap*>(CLayerManager::GetLayerById(&running, 11)->first);
    EXPECT_TRUE(map->ownCells);
    EXPECT_FALSE(Wad_ContainsPointer(map->cells));
  }
}

TEST_F(RoomLayersTest, BadLayerRecordsFailTheLoad) {
  game.rooms[1].layers[4].mapW = -1;
  game.rooms[1].layers[4].mapH = 1;
  EXPECT_FALSE(LoadGame());
  EXPECT_NE(GameData_LastError().find("negative size"), std::string::npos) << GameData_LastError();
  UnloadGameData();
  // An instance count that runs past the end of the file.
  game = fixture::MiniGame();
  game.rooms[1].recordVersion = 2;
  game.rooms[1].layers = EveryType();
  ASSERT_TRUE(LoadGame()) << GameData_LastError();
  // A good load supplies the list's offset. The same game builds to the same layout, so the offset
  // found here still holds in the rebuilt bytes.
  uint32_t list = Room_Data(1)->layersList;
  uint32_t instanceLayer = 0;
  for (uint32_t i = 0; i < fixture::Word(bytes, list); ++i) {
    uint32_t ref = fixture::Word(bytes, list + 4 + i * 4);
    // The list is a count followed by one offset per layer, and the word 8 bytes into a layer
    // record is its type; 2 is the layer with instances.
    if (fixture::Word(bytes, ref + 8) == 2) instanceLayer = ref;
  }
  ASSERT_NE(instanceLayer, 0u);
  UnloadGameData();
  bytes = fixture::Build(game);  // the load rewrote code words in place: start from fresh bytes
  // At four bytes an id this count needs 2^32 bytes, which wraps to 0 in 32-bit arithmetic, so a
  // size check done in 32 bits would let it through.
  fixture::PutWord(bytes, instanceLayer + 36, 0x40000000u);
  EXPECT_FALSE(fixture::Load(bytes));
  EXPECT_NE(GameData_LastError().find("instance ids of a layer"), std::string::npos) << GameData_LastError();
}

}  // namespace
