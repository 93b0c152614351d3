// Live rooms: creation from a stored room, instance lists and the id map, activation, tiles and stored-room edits.
#include <cstring>

#include "runner/assets/Id_Counters.h"
#include "runner/core/Code/Code_Main.h"
#include "runner/core/Code/IBuffer.h"
#include "runner/assets/Room_Table.h"
#include "tests/runner/room/RoomTestSupport.h"
#include "runner/core/Code/Instance_Mark.h"
#include "runner/core/Code/Run_Room.h"

namespace {

using roomtest::RoomFixture;

class RoomLiveTest : public RoomFixture {
 protected:
  // A stored room whose record lists instance and tile entries (words 12 and 13 non-zero).
  CRoom* stored = nullptr;
  uint8_t record[96] = {};
  RoomInstanceRecord instances[4] = {};
  RoomTileRecord tiles[2] = {};

  void SetUp() override {
    RoomFixture::SetUp();
    stored = new CRoom();
    uint32_t list = 1;
    std::memcpy(record + 48, &list, 4);
    std::memcpy(record + 52, &list, 4);
    stored->record = record;
    stored->recordBase = record;
    stored->width = 768;
    stored->speed = 60;
    stored->caption = "Logo";
    stored->hasCaption = true;
    stored->views[0]->visible = true;
    stored->views[0]->surfaceId = 7;
    stored->backgrounds[2]->hspeed = 3;
  }
  void TearDown() override {
    CRoom_Destroy(stored);
    RoomFixture::TearDown();
  }

  void AddRecord(int32_t i, int32_t x, int32_t y, int32_t object, int32_t id, uint32_t colour = 0xFFFFFFFF) {
    instances[i] = {x, y, object, id, -1, 1.0f, 1.0f, colour, 0.0f, -1};
    stored->instanceRecords.push_back(&instances[i]);
    stored->hasInstanceTable = true;
  }

  static std::vector<int32_t> ActiveIds(const CRoom* r) {
    std::vector<int32_t> ids;
    for (CInstance* i = r->activeHead; i; i = i->nextActive) ids.push_back(i->id);
    return ids;
  }
};

TEST_F(RoomLiveTest, EnteringCreatesRecordInstancesInOrderWithTheirIds) {
  ObjectRecord* a = AddObject(0, 0);
  ObjectRecord* b = AddObject(0, -5);
  AddRecord(0, 10, 20, a->index, 100000, 0x800000FF);
  AddRecord(1, 30, 40, -1, 100001);  // skipped
  AddRecord(2, 50, 60, b->index, 100002);
  AddRecord(3, 70, 80, a->index, 100003);
  instances[3].xscale = -2.0f;
  instances[3].rotation = 90.0f;

  CRoom_Assign(room, stored, false, true);

  EXPECT_TRUE(CRoom_Validate(room));
  EXPECT_EQ(room->createdIds, (std::vector<int32_t>{100000, 100002, 100003}));
  // Active list by depth (b at -5 first), equal depths in creation order.
  EXPECT_EQ(ActiveIds(room), (std::vector<int32_t>{100002, 100000, 100003}));
  EXPECT_EQ(room->activeCount, 3);
  CInstance* first = CInstance_FindByIdFast(100000);
  ASSERT_NE(first, nullptr);
  EXPECT_FLOAT_EQ(first->x, 10);
  EXPECT_FLOAT_EQ(first->y, 20);
  EXPECT_EQ(first->imageBlend, 0xFF0000u);  // image_blend 0x0000FF with red and blue exchanged
  EXPECT_FLOAT_EQ(first->imageAlpha, 128.0f / 255.0f);
  EXPECT_EQ(CInstance_FindByIdFast(100001), nullptr);
  CInstance* last = CInstance_FindByIdFast(100003);
  EXPECT_FLOAT_EQ(last->imageXScale, -2.0f);
  EXPECT_FLOAT_EQ(last->imageAngle, 90.0f);
  // Settings copied; the surface id of the new room's views stays -1.
  EXPECT_EQ(room->width, 768);
  EXPECT_EQ(room->speed, 60);
  EXPECT_EQ(room->caption, "Logo");
  EXPECT_TRUE(room->views[0]->visible);
  EXPECT_EQ(room->views[0]->surfaceId, -1);
  EXPECT_FLOAT_EQ(room->backgrounds[2]->hspeed, 3);
  // Instances created at run time continue from the header's counter.
  EXPECT_EQ(CRoom_AddInstance(room, 0, 0, a->index)->id, 100040);
}

TEST_F(RoomLiveTest, RecordTilesBecomeLiveTiles) {
  tiles[0] = {32, 48, 3, 0, 16, 16, 16, 1000, 10000001, 1.0f, 1.0f, 0x800000FF};
  tiles[1] = {0, 0, 3, 0, 0, 16, 16, 900, 10000002, 2.0f, 1.0f, 0xFFFFFFFF};
  stored->tileRecords = {&tiles[0], &tiles[1]};
  CRoom_Assign(room, stored, false, true);
  ASSERT_EQ(room->tiles.size(), 2u);
  const RoomTile& t = room->tiles[0];
  EXPECT_FLOAT_EQ(t.x, 32);
  EXPECT_FLOAT_EQ(t.depth, 1000);
  EXPECT_EQ(t.id, 10000001);
  EXPECT_EQ(t.blend, 0x0000FFu);
  EXPECT_FLOAT_EQ(t.alpha, 128.0f / 255.0f);
  EXPECT_EQ(t.visible, 1);
  EXPECT_FLOAT_EQ(room->tiles[1].xscale, 2.0f);
}

TEST_F(RoomLiveTest, EmptyInstanceListCreatesNothing) {
  uint32_t zero = 0;
  std::memcpy(record + 48, &zero, 4);
  CRoom_Assign(room, stored, false, true);
  EXPECT_EQ(room->activeHead, nullptr);
  EXPECT_TRUE(room->createdIds.empty());
}

TEST_F(RoomLiveTest, AddDeleteAndFindById) {
  ObjectRecord* o = AddObject();
  CInstance* a = CRoom_AddInstance(room, 1, 2, o->index);
  CInstance* b = CRoom_AddInstanceAtDepth(room, 3, 4, -10, o->index);
  CInstance* c = CRoom_AddInstance(room, 5, 6, o->index);
  EXPECT_EQ(a->id, 100040);
  EXPECT_EQ(c->id, 100042);
  EXPECT_FLOAT_EQ(b->depth, -10);
  EXPECT_EQ(ActiveIds(room), (std::vector<int32_t>{b->id, a->id, c->id}));
  EXPECT_EQ(CInstance_FindByIdFast(a->id), a);
  // Object instance lists hold room instances.
  EXPECT_NE(o->instances.first, nullptr);

  int32_t aid = a->id;
  CRoom_DeleteInstance(room, a);
  EXPECT_EQ(CInstance_FindByIdFast(aid), nullptr);
  EXPECT_EQ(ActiveIds(room), (std::vector<int32_t>{b->id, c->id}));

  // Marked instances leave at the removal pass, in list order, and off the depth-change list.
  Instance_SetMarked(b);
  g_DepthChangeList.Add(b);
  int32_t bid = b->id;
  CRoom_RemoveMarkedInstances(room);
  EXPECT_EQ(CInstance_FindByIdFast(bid), nullptr);
  EXPECT_EQ(g_DepthChangeList.count, 0);
  EXPECT_EQ(ActiveIds(room), (std::vector<int32_t>{c->id}));
  EXPECT_EQ(room->activeCount, 1);
  EXPECT_TRUE(CRoom_Validate(room));
}

// The removal pass leaves the list unwalked while no mark was made since its last pass; a mark made in any
// way, or one made before another room's pass, still gets its instance removed at this room's next pass.
TEST_F(RoomLiveTest, RemovalPassFindsAMarkMadeInEachWay) {
  ObjectRecord* o = AddObject();
  CInstance* source = new CInstance(0, 0, 100900, o->index, false);
  source->marked = 1;  // set straight, so that only the copy below counts as a mark
  MemoryBuffer saved;
  source->Serialise(&saved);
  struct Case {
    const char* way;
    void (*mark)(CInstance* b, CInstance* source, MemoryBuffer& saved);
  };
  const Case cases[] = {
      {"marked", [](CInstance* b, CInstance*, MemoryBuffer&) { Instance_SetMarked(b); }},
      {"copied from a marked one", [](CInstance* b, CInstance* source, MemoryBuffer&) { b->Assign(source, false); }},
      {"read back marked", [](CInstance* b, CInstance*, MemoryBuffer& saved) {
         saved.Seek(0, 0);
         b->DeSerialise(&saved, false);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.way);
    CInstance* a = CRoom_AddInstance(room, 1, 2, o->index);
    CInstance* b = CRoom_AddInstance(room, 3, 4, o->index);
    CRoom_RemoveMarkedInstances(room);
    const std::vector<int32_t> kept{a->id};
    // A copy or a read gives b the source's id: b is filed again under the id it then has, as the runner
    // files an instance it copied or read, so that its removal takes its entry out of the id map.
    InstanceIdMap_RemoveInstance(b);
    c.mark(b, source, saved);
    InstanceIdMap_Add(b);
    // Another room's pass in between takes nothing from this room's.
    CRoom* elsewhere = new CRoom();
    CRoom_RemoveMarkedInstances(elsewhere);
    CRoom_Destroy(elsewhere);
    CRoom_RemoveMarkedInstances(room);
    EXPECT_EQ(ActiveIds(room), kept);
    EXPECT_TRUE(CRoom_Validate(room));
    CRoom_DeleteInstance(room, a);
  }
  delete source;
}

TEST_F(RoomLiveTest, DeletingAnInstanceTakesItsOwnNodeOutOfTheIdMapWhenTwoShareAnId) {
  ObjectRecord* o = AddObject();
  CInstance* first = CRoom_AddInstance(room, 0, 0, o->index);
  CInstance* second = CRoom_AddInstance(room, 0, 0, o->index);
  // Two instances under one id (as a damaged save once made): the first found by id is the first added.
  InstanceIdMap_RemoveInstance(second);
  second->id = first->id;
  InstanceIdMap_Add(second);
  int32_t id = first->id, before = InstanceIdMap_Count();
  CRoom_DeleteInstance(room, second);
  EXPECT_EQ(InstanceIdMap_Count(), before - 1) << "the deleted instance's node left the map";
  EXPECT_EQ(CInstance_FindByIdFast(id), first);
  CRoom_DeleteInstance(room, first);
  EXPECT_EQ(CInstance_FindByIdFast(id), nullptr);
  EXPECT_EQ(InstanceIdMap_Count(), before - 2);
}

TEST_F(RoomLiveTest, AddingOnALayerTakesItsDepth) {
  ObjectRecord* o = AddObject(0, 50);
  EXPECT_EQ(CRoom_AddInstanceOnLayer(room, 0, 0, 3, o->index), nullptr);  // no layer system
  static int32_t s_placedOn;
  s_placedOn = -1;
  g_RoomModuleServices.layers.layerDepth = [](CRoom*, int32_t id, int32_t* depth) {
    *depth = -200;
    return id == 3;
  };
  g_RoomModuleServices.layers.addToLayer = [](CRoom*, CInstance*, int32_t id) { s_placedOn = id; };
  int32_t before = g_IdCounters.lastInstance;
  EXPECT_EQ(CRoom_AddInstanceOnLayer(room, 0, 0, 4, o->index), nullptr);
  EXPECT_EQ(g_IdCounters.lastInstance, before);  // nothing created
  CInstance* first = CRoom_AddInstance(room, 0, 0, o->index);
  CInstance* on = CRoom_AddInstanceOnLayer(room, 1, 2, 3, o->index);
  g_RoomModuleServices.layers = RoomLayerHooks{};
  ASSERT_NE(on, nullptr);
  EXPECT_FLOAT_EQ(on->depth, -200);
  EXPECT_EQ(s_placedOn, 3);
  EXPECT_EQ(room->activeHead, on);
  EXPECT_EQ(on->nextActive, first);
}

TEST_F(RoomLiveTest, ValidatorCatchesBrokenLists) {
  ObjectRecord* o = AddObject();
  CInstance* a = CRoom_AddInstance(room, 0, 0, o->index);
  CInstance* b = CRoom_AddInstance(room, 0, 0, o->index);
  ASSERT_TRUE(CRoom_Validate(room));
  ++room->activeCount;
  EXPECT_FALSE(CRoom_Validate(room));
  --room->activeCount;
  b->filedDepth = -1;  // out of depth order
  EXPECT_FALSE(CRoom_Validate(room));
  b->filedDepth = a->filedDepth;
  InstanceIdMap_Remove(a->id);
  EXPECT_FALSE(CRoom_Validate(room));
  InstanceIdMap_Add(a);
  EXPECT_TRUE(CRoom_Validate(room));
}

TEST_F(RoomLiveTest, ActivationMovesInstancesBetweenLists) {
  ObjectRecord* o = AddObject();
  CInstance* a = CRoom_AddInstance(room, 0, 0, o->index);
  CInstance* b = CRoom_AddInstance(room, 0, 0, o->index);
  b->deactivated = 1;
  CRoom_SyncActivation(room);
  EXPECT_EQ(ActiveIds(room), (std::vector<int32_t>{a->id}));
  EXPECT_EQ(room->deactivatedHead, b);
  EXPECT_EQ(room->deactivatedCount, 1);
  EXPECT_TRUE(CRoom_Validate(room));
  EXPECT_EQ(o->instances.first->instance, a);
  EXPECT_EQ(o->instances.first->next, nullptr);
  // Still in the id map while deactivated; deleting it takes it from the deactivated list.
  EXPECT_EQ(CInstance_FindByIdFast(b->id), b);
  b->deactivated = 0;
  CRoom_SyncActivation(room);
  EXPECT_EQ(ActiveIds(room), (std::vector<int32_t>{a->id, b->id}));
  EXPECT_EQ(room->deactivatedCount, 0);
  a->deactivated = 1;
  CRoom_SyncActivation(room);
  CRoom_DeleteInstance(room, a);
  EXPECT_EQ(room->deactivatedHead, nullptr);
  EXPECT_EQ(room->deactivatedCount, 0);
  EXPECT_TRUE(CRoom_Validate(room));
}

TEST_F(RoomLiveTest, AssigningALiveRoomCopiesItsInstancesWithTheirIds) {
  ObjectRecord* o = AddObject();
  CRoom* source = new CRoom();
  SetRunRoom(source);
  CInstance* a = CRoom_AddInstance(source, 7, 8, o->index);
  CInstance* d = CRoom_AddInstance(source, 9, 9, o->index);
  d->deactivated = 1;
  CRoom_SyncActivation(source);
  int32_t aid = a->id, did = d->id;
  InstanceIdMap_Remove(aid);
  InstanceIdMap_Remove(did);
  SetRunRoom(room);
  CRoom_Assign(room, source, false, false);
  ASSERT_EQ(room->activeCount, 1);
  EXPECT_EQ(room->activeHead->id, aid);
  EXPECT_NE(room->activeHead, a);
  EXPECT_FLOAT_EQ(room->activeHead->x, 7);
  ASSERT_EQ(room->deactivatedCount, 1);
  EXPECT_EQ(room->deactivatedHead->id, did);
  EXPECT_EQ(CInstance_FindByIdFast(aid), room->activeHead);
  CRoom_Destroy(source);
}

// Destroyed (marked) and deactivated persistent instances get no Clean Up.
TEST_F(RoomLiveTest, PersistentCleanUpRunsOnLivePersistentInstancesOnly) {
  ObjectRecord* o = AddObject();
  AddEvent(o, 12, 0);
  CInstance* a = CRoom_AddInstance(room, 0, 0, o->index);
  CInstance* b = CRoom_AddInstance(room, 0, 0, o->index);
  CInstance* marked = CRoom_AddInstance(room, 0, 0, o->index);
  CInstance* off = CRoom_AddInstance(room, 0, 0, o->index);
  b->persistent = marked->persistent = off->persistent = 1;
  marked->marked = 1;
  off->deactivated = 1;
  CRoom_CleanUpPersistent(room);
  EXPECT_EQ(roomtest::Performed(), (std::vector<std::string>{std::to_string(b->id) + ":12:0:" + std::to_string(b->id)}));
  (void)a;
}

// ---------------------------------------------------------------- tiles

RoomTile MakeTile(float x, float y, int32_t w, int32_t h, float depth, float xs = 1, float ys = 1) {
  RoomTile t{};
  t.x = x;
  t.y = y;
  t.width = w;
  t.height = h;
  t.depth = depth;
  t.xscale = xs;
  t.yscale = ys;
  t.visible = 1;
  return t;
}

TEST_F(RoomLiveTest, NewTilesTakeIdsAndAreFoundById) {
  int32_t i0 = CRoom_NewTile(room, MakeTile(0, 0, 16, 16, 10));
  int32_t i1 = CRoom_NewTile(room, MakeTile(16, 0, 16, 16, 10));
  EXPECT_EQ(i0, 0);
  EXPECT_EQ(i1, 1);
  EXPECT_EQ(room->tiles[0].id, 10000561);
  EXPECT_EQ(room->tiles[1].id, 10000562);
  EXPECT_EQ(CRoom_FindTile(room, 10000561), 0);
  EXPECT_EQ(room->lastTileIndex, 0);
  EXPECT_EQ(CRoom_FindTile(room, 42), -1);
  CRoom_DeleteTile(room, 5);  // ignored
  CRoom_DeleteTile(room, 0);
  EXPECT_EQ(CRoom_FindTile(room, 10000562), 0);
}

TEST_F(RoomLiveTest, TileBoxesWithNegativeScaleAndNearestCentre) {
  CRoom_NewTile(room, MakeTile(32, 0, 16, 16, 5, -1, 1));  // covers 16 <= px < 32
  struct Case {
    float px;
    int32_t want;
  } cases[] = {{15.9f, -1}, {16, 0}, {31.9f, 0}, {32, -1}};
  for (const Case& c : cases) EXPECT_EQ(CRoom_FindTileAt(room, 5, c.px, 8), c.want) << c.px;
  EXPECT_EQ(CRoom_FindTileAt(room, 6, 20, 8), -1);  // other depth
  // Two tiles with equal centre distance: the first in the array wins.
  CRoom_NewTile(room, MakeTile(0, 0, 40, 16, 7));
  CRoom_NewTile(room, MakeTile(0, 0, 40, 16, 7));
  EXPECT_EQ(CRoom_FindTileAt(room, 7, 10, 8), 1);
  // A nearer centre wins over array order.
  CRoom_NewTile(room, MakeTile(8, 0, 8, 16, 7));
  EXPECT_EQ(CRoom_FindTileAt(room, 7, 10, 8), 3);
}

TEST_F(RoomLiveTest, DepthOperationsOnTiles) {
  for (float d : {5.0f, 10.0f, 10.0f, 1.0f}) CRoom_NewTile(room, MakeTile(d, 0, 16, 16, d));
  room->tiles[2].x = 99;  // marks the second ten
  CRoom_SortTiles(room);
  std::vector<float> depths, xs;
  for (const RoomTile& t : room->tiles) {
    depths.push_back(t.depth);
    xs.push_back(t.x);
  }
  EXPECT_EQ(depths, (std::vector<float>{10, 10, 5, 1}));
  EXPECT_EQ(xs[1], 99);  // equal depths keep their order

  CRoom_HideTilesAtDepth(room, 10);
  EXPECT_EQ(room->tiles[0].visible, 0);
  EXPECT_EQ(room->tiles[2].visible, 1);
  CRoom_ShowTilesAtDepth(room, 10);
  EXPECT_EQ(room->tiles[1].visible, 1);
  CRoom_ShiftTilesAtDepth(room, 5, 3, -2);
  EXPECT_FLOAT_EQ(room->tiles[2].x, 8);
  EXPECT_FLOAT_EQ(room->tiles[2].y, -2);
  CRoom_SetTilesDepth(room, 1, 5);
  EXPECT_FLOAT_EQ(room->tiles[3].depth, 5);
  CRoom_DeleteTilesAt(room, 10, 100, 5);  // only the tile at x 99 covers the point
  ASSERT_EQ(room->tiles.size(), 3u);
  EXPECT_FLOAT_EQ(room->tiles[0].x, 10);
  CRoom_DeleteTilesAtDepth(room, 10);
  EXPECT_EQ(room->tiles.size(), 2u);
  CRoom_DeleteTilesAtDepth(room, 5);
  EXPECT_EQ(room->tiles.size(), 0u);
  EXPECT_EQ(room->tiles.capacity(), 0u);
}

// ---------------------------------------------------------------- stored rooms

TEST_F(RoomLiveTest, ScriptEditsOfStoredRooms) {
  ObjectRecord* o = AddObject();
  AddRecord(0, 1, 2, o->index, 100000);
  int32_t id = CRoom_AddInstanceRecord(stored, 10.7f, -3.2f, o->index);
  EXPECT_EQ(id, 100040);
  ASSERT_EQ(stored->instanceRecords.size(), 2u);
  EXPECT_EQ(stored->instanceRecords[0]->id, 100000);
  EXPECT_NE(stored->instanceRecords[0], &instances[0]);  // copied into a new table
  const RoomInstanceRecord& r = *stored->instanceRecords[1];
  EXPECT_EQ(r.x, 10);
  EXPECT_EQ(r.y, -3);
  EXPECT_EQ(r.colour, 0xFFFFFFFFu);
  EXPECT_EQ(RoomCode_Get(r.creationCode), nullptr);

  int32_t tid = CRoom_AddTile(stored, 2, 0, 16, 16, 16, 32, 48, 1000, 1, 1, 0xFFFFFFFF);
  EXPECT_EQ(tid, 10000561);
  ASSERT_EQ(stored->tileRecords.size(), 1u);
  EXPECT_EQ(stored->tileRecords[0]->depth, 1000);

  CRoom_Assign(room, stored, false, true);
  EXPECT_EQ(room->createdIds, (std::vector<int32_t>{100000, 100040}));
  EXPECT_EQ(room->tiles.size(), 1u);

  CRoom_ClearTileRecords(stored);
  EXPECT_TRUE(stored->tileRecords.empty());
}

TEST_F(RoomLiveTest, DuplicateGetsItsOwnCopiesOfTheTables) {
  ObjectRecord* o = AddObject();
  AddRecord(0, 1, 2, o->index, 100000);
  tiles[0] = {32, 48, 3, 0, 16, 16, 16, 1000, 10000001, 1.0f, 1.0f, 0xFFFFFFFF};
  stored->tileRecords = {&tiles[0]};
  CRoom* dup = new CRoom();
  dup->ownRecords = true;
  CRoom_Assign(dup, stored, false, false);
  ASSERT_EQ(dup->instanceRecords.size(), 1u);
  EXPECT_NE(dup->instanceRecords[0], &instances[0]);
  EXPECT_EQ(dup->instanceRecords[0]->id, 100000);
  ASSERT_EQ(dup->tileRecords.size(), 1u);
  EXPECT_NE(dup->tileRecords[0], &tiles[0]);
  EXPECT_NE(dup->record, stored->record);
  EXPECT_EQ(dup->width, 768);
  EXPECT_EQ(dup->activeHead, nullptr);  // no instances made
  CRoom_Destroy(dup);
}

TEST_F(RoomLiveTest, RoomTableDuplicateCopiesThroughTheLiveRoomCode) {
  ObjectRecord* o = AddObject();
  int32_t source = Room_Add();
  CRoom_AddInstanceRecord(Room_Data(source), 4, 5, o->index);
  Room_Data(source)->width = 1000;
  int32_t copy = Room_Duplicate(source);
  ASSERT_EQ(copy, source + 1);
  CRoom* dup = Room_Data(copy);
  EXPECT_TRUE(dup->ownRecords);
  EXPECT_EQ(dup->width, 1000);
  ASSERT_EQ(dup->instanceRecords.size(), 1u);
  EXPECT_EQ(dup->instanceRecords[0]->x, 4);
  EXPECT_NE(dup->instanceRecords[0], Room_Data(source)->instanceRecords[0]);
  Room_Free();  // the rooms go with the record entries they keep
}

// ---------------------------------------------------------------- save state

TEST_F(RoomLiveTest, StateRoundTripsThroughABuffer) {
  ObjectRecord* o = AddObject();
  room->width = 320;
  room->persistent = true;
  room->backgrounds[3]->x = 12.5f;
  room->views[2]->viewX = 10.75f;  // written as whole pixels
  room->views[2]->portW = 99;
  for (int i = 0; i < 10; ++i) CRoom_NewTile(room, MakeTile(float(i), 0, 16, 16, 5));
  CInstance* a = CRoom_AddInstance(room, 3, 4, o->index);
  CInstance* d = CRoom_AddInstance(room, 5, 6, o->index);
  d->deactivated = 1;
  CRoom_SyncActivation(room);
  MemoryBuffer buffer;
  CRoom_Serialise(room, &buffer);
  int32_t size = buffer.Position();

  int32_t lastTile = g_IdCounters.lastTile;
  CRoom* read = new CRoom();
  buffer.Seek(0, 0);
  ASSERT_TRUE(CRoom_DeSerialise(read, &buffer, false));
  EXPECT_EQ(buffer.Position(), size);
  EXPECT_EQ(g_IdCounters.lastTile, lastTile);
  EXPECT_EQ(read->caption, "\x04");  // a room without a caption
  EXPECT_EQ(read->width, 320);
  EXPECT_TRUE(read->persistent);
  EXPECT_FLOAT_EQ(read->backgrounds[3]->x, 12.5f);
  EXPECT_FLOAT_EQ(read->views[2]->viewX, 10);
  EXPECT_EQ(read->views[2]->portW, 99);
  ASSERT_EQ(read->tiles.size(), 10u);
  EXPECT_EQ(read->tiles[9].id, room->tiles[9].id);
  ASSERT_EQ(read->activeCount, 1);
  EXPECT_EQ(read->activeHead->id, a->id);
  EXPECT_FLOAT_EQ(read->activeHead->x, 3);
  ASSERT_EQ(read->deactivatedCount, 1);
  EXPECT_EQ(read->deactivatedHead->id, d->id);
  EXPECT_EQ(CInstance_FindByIdFast(a->id), a);  // not registered
  // Read instances are not in the id map; deleting the room leaves the map alone.
  CRoom_Destroy(read);
  EXPECT_EQ(CInstance_FindByIdFast(a->id), a);

  // A record cut short, or one claiming more tiles than bytes, is refused.
  MemoryBuffer cut;
  cut.data.assign(buffer.data.begin(), buffer.data.begin() + size / 2);
  CRoom* bad = new CRoom();
  EXPECT_FALSE(CRoom_DeSerialise(bad, &cut, false));
  CRoom_Destroy(bad);
}

}  // namespace
