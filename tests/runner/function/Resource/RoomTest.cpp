// Room editing built-ins: stored room settings, background and view records, added instances and tiles, copies.
#include "runner/assets/Room_Table.h"
#include "runner/assets/Runner_Form.h"
#include "tests/runner/function/Resource/ResourceFixture.h"

namespace restest {
namespace {

using RoomBuiltins = ResourceTest;

// Writes through the built-ins but reads the CRoom fields directly, so a setter and a getter that
// share a mistake can't hide it from the test.
TEST_F(RoomBuiltins, SettingsOfAStoredRoom) {
  EXPECT_EQ(Real("room_exists", {R(1)}), 1);
  EXPECT_EQ(Real("room_exists", {R(9)}), 0);
  EXPECT_EQ(Text(Call("room_get_name", {R(1)})), "rm_title");
  EXPECT_EQ(Text(Call("room_name", {R(9)})), "<undefined>");
  Call("room_set_width", {R(1), R(4000)});
  Call("room_set_height", {R(1), R(512)});
  Call("room_set_caption", {R(1), Str("Level")});
  // 0.7 counts as true here and 0.2 as false for the colour flag below. Cutting to a whole number
  // would give 0 for both, so these flags are compared with a threshold instead.
  Call("room_set_persistent", {R(1), R(0.7)});
  Call("room_set_code", {R(1), Str("x = 1")});
  Call("room_set_background_colour", {R(1), R(0x123456), R(0.2)});
  Call("room_set_view_enabled", {R(1), R(1)});
  CRoom* r = Room_Data(1);
  EXPECT_EQ(r->width, 4000);
  EXPECT_EQ(r->height, 512);
  EXPECT_EQ(r->caption, "Level");
  EXPECT_TRUE(r->persistent);
  EXPECT_EQ(r->codeText, "x = 1");
  EXPECT_EQ(r->colour, 0x123456u);
  EXPECT_FALSE(r->showColour);
  EXPECT_TRUE(r->viewsEnabled);
  // A missing room: nothing changes, nothing is reported.
  for (const char* name : {"room_set_width", "room_set_height", "room_set_persistent", "room_set_view_enabled"})
    Call(name, {R(9), R(1)});
  EXPECT_TRUE(Errors().empty());
  // Still the two rooms of the game: setting a value on index 9 did not create a room.
  EXPECT_EQ(Room_Number(), 2);
}

TEST_F(RoomBuiltins, BackgroundAndViewRecords) {
  CRoom* r = Room_Data(1);
  // Values that differ from the defaults are planted first. Otherwise a scale that is reset to 1
  // and a blend that is left alone would look the same as fields nobody touched.
  r->backgrounds[2]->xscale = 3;
  r->backgrounds[2]->blend = 0x00FF00;
  std::vector<RValue> tail = {R(1), R(1), R(0), R(4.5), R(6.5), R(0), R(1), R(2), R(-2), R(0.5)};
  // Puts the room and the background slot in front of the shared tail, whose order is visible,
  // foreground, background index, x, y, the two tiling flags, the two speeds and alpha.
  auto args = [&](double bind) {
    std::vector<RValue> a = {R(1), R(bind)};
    a.insert(a.end(), tail.begin(), tail.end());
    return a;
  };
  Call("room_set_background", args(2));
  RoomBackground& b = *r->backgrounds[2];
  EXPECT_TRUE(b.visible);
  EXPECT_TRUE(b.foreground);
  EXPECT_EQ(b.index, 0);
  EXPECT_EQ(b.x, 4.5f);
  EXPECT_EQ(b.y, 6.5f);
  EXPECT_FALSE(b.tileH);
  EXPECT_TRUE(b.tileV);
  EXPECT_EQ(b.hspeed, 2.0f);
  EXPECT_EQ(b.vspeed, -2.0f);
  EXPECT_EQ(b.alpha, 0.5f);
  EXPECT_EQ(b.xscale, 1.0f);  // always reset
  EXPECT_EQ(b.blend, 0x00FF00u);  // never changed
  RoomBackground before[8];
  for (int i = 0; i < 8; ++i) before[i] = *r->backgrounds[i];
  // The valid slots are 0 to 7, so 8 and -1 are the nearest indices outside on both sides. The
  // records were copied by value beforehand, since copied pointers would compare each record with
  // itself.
  Call("room_set_background", args(8));
  Call("room_set_background", args(-1));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(r->backgrounds[i]->index, before[i].index) << i;

  // After room and view come the visible flag, the view rectangle, the port rectangle, the two
  // borders, the two speeds and the followed object. The numbers checked below differ from their
  // neighbours, so swapped arguments show up.
  Call("room_set_view", {R(1), R(3), R(1), R(10), R(20), R(300), R(200), R(1), R(2), R(600), R(400), R(32), R(16),
                         R(-1), R(5), R(2)});
  RoomView& v = *r->views[3];
  EXPECT_TRUE(v.visible);
  EXPECT_EQ(v.viewX, 10.0f);
  EXPECT_EQ(v.viewH, 200.0f);
  EXPECT_EQ(v.portW, 600);
  EXPECT_EQ(v.hborder, 32);
  EXPECT_EQ(v.vspeed, 5);
  EXPECT_EQ(v.followObject, 2);
}

TEST_F(RoomBuiltins, AddedInstancesAndTiles) {
  double first = Real("room_instance_add", {R(1), R(10.9), R(-3.5), R(2)});
  double second = Real("room_instance_add", {R(1), R(0), R(0), R(3)});
  // Ids are handed out in sequence, so two additions in a row differ by one.
  EXPECT_EQ(second, first + 1);
  CRoom* r = Room_Data(1);
  ASSERT_EQ(r->instanceRecords.size(), 2u);
  // Positions are cut towards zero: 10.9 gives 10 and -3.5 gives -3, where rounding down would
  // give -4.
  EXPECT_EQ(r->instanceRecords[0]->x, 10);
  EXPECT_EQ(r->instanceRecords[0]->y, -3);
  EXPECT_EQ(r->instanceRecords[0]->objectIndex, 2);
  EXPECT_EQ(r->instanceRecords[0]->colour, 0xFFFFFFFFu);
  EXPECT_EQ(Real("room_instance_add", {R(9), R(0), R(0), R(3)}), -1);
  Call("room_instance_clear", {R(1)});
  EXPECT_TRUE(r->instanceRecords.empty());

  struct Case {
    double alpha;
    uint32_t blend;
  };
  // Alpha is clamped to 0..1, multiplied by 255 and cut, then placed in the top byte. 0.999 gives
  // 254.7 and so 0xFE, 0.5 gives 127.5 and so 0x7F; rounding would give 0xFF and 0x80. The values
  // 2 and -3 exercise the two clamps.
  for (const Case& c : {Case{2, 0xFFFFFFFF}, Case{0.999, 0xFEFFFFFF}, Case{0.5, 0x7FFFFFFF}, Case{-3, 0x00FFFFFF}}) {
    // The order is room, background, left, top, width, height, x, y, depth, the two scales and
    // alpha. room_tile_add below stops after depth and gets opaque white.
    double id = Real("room_tile_add_ext",
                     {R(1), R(0), R(1), R(2), R(16), R(8), R(32), R(48), R(100), R(2), R(0.5), R(c.alpha)});
    ASSERT_GT(id, 0);
    const RoomTileRecord* t = r->tileRecords.back();
    EXPECT_EQ(t->colour, c.blend) << c.alpha;
    EXPECT_EQ(t->id, int32_t(id));
    EXPECT_EQ(t->xscale, 2.0f);
  }
  double plain = Real("room_tile_add", {R(1), R(0), R(1), R(2), R(16), R(8), R(32), R(48), R(100)});
  const RoomTileRecord* t = r->tileRecords.back();
  EXPECT_EQ(t->id, int32_t(plain));
  EXPECT_EQ(t->colour, 0xFFFFFFFFu);
  EXPECT_EQ(t->left, 1);
  EXPECT_EQ(t->height, 8);
  EXPECT_EQ(t->x, 32);
  EXPECT_EQ(t->depth, 100);
  // Four tiles from the loop and the plain one.
  EXPECT_EQ(r->tileRecords.size(), 5u);
  EXPECT_TRUE(Errors().empty());
  // The background is tested before the room.
  EXPECT_EQ(Real("room_tile_add", {R(9), R(40), R(0), R(0), R(1), R(1), R(0), R(0), R(0)}), -1);
  EXPECT_EQ(Errors(), (std::vector<std::string>{"Background does not exist."}));
  Errors().clear();
  // With a background that exists, the missing room alone gives -1 and no message.
  EXPECT_EQ(Real("room_tile_add", {R(9), R(0), R(0), R(0), R(1), R(1), R(0), R(0), R(0)}), -1);
  EXPECT_TRUE(Errors().empty());
  Call("room_tile_clear", {R(1)});
  EXPECT_TRUE(r->tileRecords.empty());
}

TEST_F(RoomBuiltins, AddedDuplicatedAndAssignedRooms) {
  double added = Real("room_add", {});
  // The game has rooms 0 and 1, so the new one takes index 2, which also becomes part of its name.
  EXPECT_EQ(added, 2);
  EXPECT_EQ(Text(Call("room_get_name", {R(added)})), "__newroom2");
  // Changed before the copy is made, so 1234 in the duplicate shows that the current state is
  // copied and not the loaded data.
  Call("room_set_width", {R(0), R(1234)});
  double copy = Real("room_duplicate", {R(0)});
  EXPECT_EQ(copy, 3);
  EXPECT_EQ(Room_Data(3)->width, 1234);
  EXPECT_EQ(Room_Data(3)->instanceRecords.size(), 2u);
  EXPECT_EQ(Real("room_duplicate", {R(9)}), -1);
  // The destination comes first: room 2 takes the settings of room 1 and keeps its own index.
  Call("room_assign", {R(added), R(1)});
  EXPECT_EQ(Room_Data(2)->width, 384);
  EXPECT_TRUE(Errors().empty());
  Call("room_assign", {R(added), R(9)});
  EXPECT_EQ(Errors(), (std::vector<std::string>{"Error assigning a room."}));
}

// The version-2 runtime registers four more names than the legacy one, and its room view built-ins work.
TEST_F(RoomBuiltins, NamesOfTheTwoRuntimes) {
  bool saved = g_Header.version2;
  // Empties the function table and registers again under the wanted header flag. The flag must be
  // set before the registration, which chooses its names by it.
  auto count = [](bool version2) {
    Function_Free();
    g_Header.version2 = version2;
    Function_Resource_Register();
    return Function_Count();
  };
  int32_t legacy = count(false);
  // 199 names in all (sprite_add_alpha and sprite_replace_alpha among them); the 30 sound and font names other
  // than font_set_cache_size belong to their own family.
  EXPECT_EQ(legacy, 199 - 30);
  int32_t index = -1;
  EXPECT_TRUE(Function_Find("room_set_view", &index));
  EXPECT_FALSE(Function_Find("room_get_viewport", &index));
  int32_t version2 = count(true);
  // A net difference: room_set_view is in the legacy table but not in this one, so names drop out
  // as well as come in.
  EXPECT_EQ(version2 - legacy, 4);
  for (const char* name : {"object_get_depth", "object_set_depth", "room_set_view"})
    EXPECT_FALSE(Function_Find(name, &index)) << name;

  // Visible flag, x, y, width and height follow the room and view; the getter returns the same
  // five in that order.
  Call("room_set_viewport", {R(1), R(2), R(1), R(5), R(6), R(70), R(80)});
  RValue port = Call("room_get_viewport", {R(1), R(2)});
  ASSERT_EQ(port.Kind(), VALUE_ARRAY);
  ASSERT_EQ(port.arr->rows[0].length, 5);
  const double want[5] = {1, 5, 6, 70, 80};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(port.arr->rows[0].items[i].real, want[i]) << i;
  // View 8 is one past the last. The result is still an array of five numbers, all zero, so a
  // script can index it without a check.
  RValue none = Call("room_get_viewport", {R(1), R(8)});
  ASSERT_EQ(none.Kind(), VALUE_ARRAY);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(none.arr->rows[0].items[i].real, 0) << i;
  Call("room_set_camera", {R(1), R(2), R(7)});
  EXPECT_EQ(Real("room_get_camera", {R(1), R(2)}), 7);
  EXPECT_EQ(Real("room_get_camera", {R(1), R(-1)}), -1);
  Call("sprite_set_speed", {R(0), R(12.5), R(1)});
  EXPECT_EQ(Real("sprite_get_speed", {R(0)}), 12.5);
  EXPECT_EQ(Real("sprite_get_speed_type", {R(0)}), 1);
  EXPECT_EQ(Real("sprite_get_speed", {R(30)}), -1);
  // The whole console text is compared, so the calls before this one must have written nothing.
  EXPECT_EQ(console.text, "Sprite id 30 not found\n");

  // Leaves a filled legacy table behind, because SetUpTestSuite registers nothing while
  // sprite_exists can be found. It has to run before the header is restored, since count
  // overwrites version2.
  count(false);
  g_Header.version2 = saved;
}

}  // namespace
}  // namespace restest
