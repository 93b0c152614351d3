// A changed sprite marks for renewal the boxes of the current room's instances drawn with it, active or not.
#include "runner/function/Resource/Function_Resource.h"
#include "tests/runner/room/RoomTestSupport.h"

namespace {

using SpriteRefresh = roomtest::RoomFixture;

TEST_F(SpriteRefresh, OnlyInstancesDrawnWithTheSprite) {
  ObjectRecord* o = AddObject(0);
  CInstance* drawn = CRoom_AddInstance(room, 0, 0, o->index);
  CInstance* masked = CRoom_AddInstance(room, 0, 0, o->index);
  masked->spriteIndex = 1;
  masked->maskIndex = 0;  // uses the sprite only as its mask
  CInstance* asleep = CRoom_AddInstance(room, 0, 0, o->index);
  CRoom_UnlinkInstance(room, asleep);
  asleep->deactivated = 1;
  CRoom_AppendDeactivated(room, asleep);
  for (CInstance* i : {drawn, masked, asleep}) i->bboxDirty = 0;
  Sprite_RefreshInstanceBBoxes(0);
  EXPECT_EQ(drawn->bboxDirty, 1);
  EXPECT_EQ(asleep->bboxDirty, 1);
  EXPECT_EQ(masked->bboxDirty, 0);
  for (CInstance* i : {drawn, masked, asleep}) i->bboxDirty = 0;
  Sprite_RefreshInstanceBBoxes(5);
  for (CInstance* i : {drawn, masked, asleep}) EXPECT_EQ(i->bboxDirty, 0);
}

}  // namespace
