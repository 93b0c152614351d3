// The player's stand-ins during transitions: the pipe traveller, the jump and vine arrivals, the
// note-block launch and the player standing in a door.
#include <cmath>

#include "game/common/Data.h"
#include "game/common/Drawing.h"
#include "game/common/Sound.h"
#include "game/common/Actions.h"
#include "game/common/Script.h"

using game::Code;
using game::NumberIs;
using game::Value;
using game::kNoone;
using game::kWhite;

namespace {

constexpr double kHiddenSpeed = 3;
constexpr double kRiseSpeed = 6;
constexpr double kLaunchTop = -33;

using game::Play;

// The size and origin of a sprite, to place a carried item by its box.
struct SpriteBox {
  double w, h, xo, yo;
};
SpriteBox BoxOf(Code& c, const Value& sprite) {
  return {c.call(F_sprite_get_width, {sprite}).real(), c.call(F_sprite_get_height, {sprite}).real(),
          c.call(F_sprite_get_xoffset, {sprite}).real(), c.call(F_sprite_get_yoffset, {sprite}).real()};
}

// The carried item, centred on the instance and bottom-aligned with its box, moved by dx and dy.
void DrawItem(Code& c, double dx, double dy) {
  Value item = c.get(V_myitem);
  SpriteBox b = BoxOf(c, item);
  double x = c.get(V_x).real() - b.w / 2 + b.xo + dx;
  double y = c.get(V_bbox_bottom).real() - b.h + b.yo + dy;
  c.call(F_draw_sprite, {item, 0, x, y});
}

// Section change: the target section, the arrival marker and how the player arrives there.
void ChangeSection(Code& c, double arrival, const Value& section, const Value& dest) {
  Code::setGlobal(V_postchange, arrival);
  Code::setGlobal(V_section, section);
  Code::setGlobal(V_post_section, dest);
  c.call(F_room_restart);
}

// All four corners of the box inside the ground; stops at the first free one.
bool AllCornersInGround(Code& c) {
  Value left = c.get(V_bbox_left), right = c.get(V_bbox_right);
  Value top = c.get(V_bbox_top), bottom = c.get(V_bbox_bottom);
  const Value* corners[][2] = {{&left, &top}, {&right, &top}, {&left, &bottom}, {&right, &bottom}};
  for (auto& corner : corners) {
    if (!game::AtPoint(c, *corner[0], *corner[1], obj_solid, true, true)) return false;
  }
  return true;
}

}  // namespace

void zbl_Object_obj_warpzazev_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_warpzazev_Create_0", self, other);
  c.set(V_ready, 0);
  c.set(V_cannon, 0);
  c.set(V_holding, 0);
  c.set(V_myitem, kNoone);
  c.set(V_isflashing, 0);
  c.set(V_direct, 1);
  c.set(V_depth, 11);
  c.setAlarm(0, 10);
  c.set(V_speed, 1);
  c.set(V_image_speed, 0.15);
}

namespace {

// Through the pipe: its look by the way it travels, hidden and fast inside the ground, and out as
// the player once it has left the ground.
void TravelThroughPipe(Code& c) {
  if (NumberIs(c.get(V_hspeed), 0)) {
    c.set(V_image_speed, 0);
    c.set(V_image_index, 0);
    c.set(V_sprite_index, c.script(zbl_Script_scr_zazevwarp));
  } else {
    double travel = c.get(V_hspeed) > Value(0) ? 1 : -1;
    c.set(V_direct, travel);
    c.set(V_image_speed, 0.15);
    if (NumberIs(c.get(V_holding), 0)) {
      c.set(V_sprite_index, c.script(zbl_Script_scr_zazevwalk));
    } else {
      c.set(V_sprite_index, c.script(zbl_Script_scr_zazevhold));
      c.set(V_direct, -travel);
    }
  }
  if (AllCornersInGround(c)) {
    c.set(V_speed, kHiddenSpeed);
    c.set(V_visible, 0);
  } else {
    if (NumberIs(c.get(V_speed), kHiddenSpeed)) Play(c, snd_warp);
    c.set(V_speed, 1);
    c.set(V_visible, 1);
  }
  if (NumberIs(c.get(V_ready), 1) && !game::MeetsHere(c, obj_solid)) c.userEvent(0);
}

// A direction marker turns a travelling proxy and snaps it to the grid.
void Turn(Code& c, double direction) {
  c.set(V_direction, direction);
  c.call(F_move_snap, {8, 8});
}

}  // namespace

void zbl_Object_obj_warpzazev_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_warpzazev_Step_0", self, other);
  Value cannon = c.get(V_cannon);
  if (NumberIs(cannon, 0))
    TravelThroughPipe(c);
  else if (NumberIs(cannon, 2) && c.get(V_vspeed) > Value(0))
    c.userEvent(0);
}

void zbl_Object_obj_warpzazev_Collision_424(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_warpzazev_Collision_424", self, other);
  if (NumberIs(c.get(V_cannon), 0)) Turn(c, 90);
}

void zbl_Object_obj_warpzazev_Collision_425(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_warpzazev_Collision_425", self, other);
  Value cannon = c.get(V_cannon);
  if (NumberIs(cannon, 0))
    Turn(c, 270);
  else if (NumberIs(cannon, 1))
    c.userEvent(0);
}

void zbl_Object_obj_warpzazev_Collision_426(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_warpzazev_Collision_426", self, other);
  if (NumberIs(c.get(V_cannon), 0)) Turn(c, 180);
}

void zbl_Object_obj_warpzazev_Collision_427(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_warpzazev_Collision_427", self, other);
  if (NumberIs(c.get(V_cannon), 0)) Turn(c, 0);
}

// A point in the same section: the screen snapshot, then the jump there.
void zbl_Object_obj_warpzazev_Collision_284(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_warpzazev_Collision_284", self, other);
  c.with(obj_persistent, [&] { c.userEvent(0); });
  Value x, y;
  c.with(game::kOther, [&] {
    x = c.get(V_postx);
    y = c.get(V_posty);
  });
  c.set(V_x, x.real() + 16);
  c.set(V_y, y);
}

void zbl_Object_obj_warpzazev_Collision_285(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_warpzazev_Collision_285", self, other);
  c.with(game::kOther, [&] { ChangeSection(c, 1, c.get(V_my_section), c.get(V_my_dest)); });
}

void zbl_Object_obj_warpzazev_Collision_286(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_warpzazev_Collision_286", self, other);
  if (!NumberIs(c.get(V_cannon), 0)) return;
  c.set(V_cannon, 1);
  c.set(V_speed, 0);
  c.setAlarm(1, 16);
}

void zbl_Object_obj_warpzazev_Collision_287(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_warpzazev_Collision_287", self, other);
  if (!NumberIs(c.get(V_cannon), 0)) return;
  c.set(V_cannon, 2);
  c.set(V_speed, 0);
  c.setAlarm(2, 30);
}

void zbl_Object_obj_warpzazev_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_warpzazev_Alarm_0", self, other);
  c.set(V_ready, 1);
}

// Fired straight up by a warp cannon.
void zbl_Object_obj_warpzazev_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_warpzazev_Alarm_1", self, other);
  Play(c, snd_explode);
  c.set(V_vspeed, -4);
  c.set(V_visible, 1);
  c.set(V_sprite_index, c.script(zbl_Script_scr_zazevwarp));
  c.set(V_image_speed, 0);
  c.set(V_image_index, 0);
}

// Launched up and to the right by a giant warp cannon; gravity comes later.
void zbl_Object_obj_warpzazev_Alarm_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_warpzazev_Alarm_2", self, other);
  Play(c, snd_explode);
  c.set(V_hspeed, 4);
  c.set(V_vspeed, -4);
  c.set(V_visible, 1);
  bool empty = NumberIs(c.get(V_holding), 0);
  c.set(V_sprite_index, c.script(empty ? zbl_Script_scr_zazevrunjump : zbl_Script_scr_zazevhold));
  c.set(V_image_speed, 0);
  c.set(V_image_index, 0);
  c.set(V_direct, 1);
  c.setAlarm(3, 30);
}

void zbl_Object_obj_warpzazev_Alarm_3(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_warpzazev_Alarm_3", self, other);
  c.set(V_gravity, 0.25);
}

// Back to the player, with the proxy's motion, facing and carried item.
void zbl_Object_obj_warpzazev_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_warpzazev_Other_10", self, other);
  Value player = c.call(F_instance_create, {c.get(V_x), c.get(V_y), obj_zazev});
  c.setOf(player, V_vspeed, c.get(V_vspeed));
  c.setOf(player, V_hspeed, c.get(V_hspeed));
  c.setOf(player, V_direct, c.get(V_direct));
  c.setOf(player, V_holding, c.get(V_holding));
  c.call(F_instance_destroy);
}

// The carried item behind the proxy when it moves sideways, in front of it when it moves up or down.
void zbl_Object_obj_warpzazev_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_warpzazev_Draw_0", self, other);
  bool carrying = !NumberIs(c.get(V_holding), 0);
  bool sideways = !NumberIs(c.get(V_hspeed), 0);
  bool flashing = NumberIs(c.get(V_isflashing), 1);
  if (carrying && sideways) DrawItem(c, 10 * c.get(V_direct).real(), -1);
  if (flashing) c.call(F_shader_set, {sha_invert});
  game::FacingDraw(c);
  if (flashing) c.call(F_shader_reset);
  if (carrying && !sideways) DrawItem(c, 0, 0);
}

// Arrival by jump: from the bottom edge of the room up to the marker's height.
void zbl_Object_obj_jumpspawn_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_jumpspawn_Create_0", self, other);
  c.set(V_image_speed, 0);
  c.set(V_sprite_index, c.script(zbl_Script_scr_zazevjump));
  c.set(V_y, c.get(V_room_height));
  c.set(V_vspeed, -kRiseSpeed);
}

void zbl_Object_obj_jumpspawn_Other_4(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_jumpspawn_Other_4", self, other);
  if (!NumberIs(Code::global(V_shallihold), 2)) return;
  c.set(V_sprite_index, c.script(zbl_Script_scr_zazevhold));
  c.set(V_image_index, 2);
}

void zbl_Object_obj_jumpspawn_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_jumpspawn_Step_0", self, other);
  if (!(c.get(V_y) < c.get(V_ystart))) return;
  Value player = c.call(F_instance_create, {c.get(V_x), c.get(V_y), obj_zazev});
  c.setOf(player, V_vspeed, -kRiseSpeed);
  c.call(F_instance_destroy);
}

// Arrival by vine: wait at the bottom edge while the vine grows, then climb 80 pixels.
void zbl_Object_obj_vinespawn_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_vinespawn_Create_0", self, other);
  c.set(V_image_speed, 0.15);
  c.set(V_sprite_index, c.script(zbl_Script_scr_zazevclimb));
  c.set(V_y, c.get(V_room_height));
  c.call(F_instance_create, {c.get(V_x).real() - 8, c.get(V_y), obj_beanstalk});
  c.setAlarm(0, 128);
}

void zbl_Object_obj_vinespawn_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_vinespawn_Alarm_0", self, other);
  c.set(V_vspeed, -1);
  c.setAlarm(1, 80);
}

void zbl_Object_obj_vinespawn_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_vinespawn_Alarm_1", self, other);
  Value player = c.call(F_instance_create, {c.get(V_x), c.get(V_y), obj_zazev});
  c.setOf(player, V_gravity, 0);
  c.setOf(player, V_state, 3);
  c.call(F_instance_destroy);
}

// Launched out of the top of the room by a warp note block.
void zbl_Object_obj_warpnoteblock_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_warpnoteblock_Create_0", self, other);
  c.set(V_sprite_index, c.script(zbl_Script_scr_zazevjump));
  c.set(V_image_speed, 0);
  c.set(V_vspeed, -kRiseSpeed);
  c.set(V_holding, 0);
  c.setAlarm(0, 1);
}

// A step later, when the note block and the carried item have written their parts.
void zbl_Object_obj_warpnoteblock_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_warpnoteblock_Alarm_0", self, other);
  if (!NumberIs(c.get(V_holding), 2)) return;
  c.set(V_sprite_index, c.script(zbl_Script_scr_zazevhold));
  c.set(V_image_index, 2);
}

void zbl_Object_obj_warpnoteblock_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_warpnoteblock_Step_0", self, other);
  if (c.get(V_y) < Value(kLaunchTop)) ChangeSection(c, 2, c.get(V_my_section), c.get(V_my_dest));
}

void zbl_Object_obj_warpnoteblock_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_warpnoteblock_Draw_0", self, other);
  game::FacingDraw(c);
}

// The player standing in a door: a still frame, behind the door after 27 steps.
void zbl_Object_obj_doorzazev_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_doorzazev_Create_0", self, other);
  c.set(V_sprite_index, c.script(zbl_Script_scr_zazevwarp));
  c.setAlarm(0, 27);
  c.set(V_holding, 0);
  c.set(V_myitem, kNoone);
}

void zbl_Object_obj_doorzazev_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_doorzazev_Alarm_0", self, other);
  c.set(V_depth, 6);
}

void zbl_Object_obj_doorzazev_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_doorzazev_Draw_0", self, other);
  double x = c.get(V_x).real(), y = c.get(V_y).real();
  if (NumberIs(c.get(V_depth), 6)) c.call(F_draw_sprite, {spr_door_inside, 0, x - 8, y + 16});
  if (!NumberIs(c.get(V_holding), 0)) DrawItem(c, 0, 0);
  c.call(F_draw_sprite, {c.get(V_sprite_index), 2, x, y});
}
