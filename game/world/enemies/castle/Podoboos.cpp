// The podoboos: the fireball that leaps out of lava and falls back, and the one that bounces
// diagonally off every wall, floor and slope.
#include "game/common/Actions.h"
#include "game/common/Enemy.h"
#include "game/common/Sound.h"
#include "game/world/enemies/castle/Castle.h"

using game::Code;
using game::NumberIs;
using game::Value;

namespace {

constexpr double kLeapGravity = 0.4;
constexpr double kFallCap = 3;

// A lava splash at the origin moved down by dy.
void Splash(Code& c, double dy) {
  Value splash = game::Smoke(c, 0, dy);
  c.setOf(splash, V_sprite_index, spr_lavasplash);
}

// Whether an obj_solid (or `object`) meets the vertical line x from the box's top to its bottom.
bool WallAt(Code& c, double x, int32_t object) {
  return game::InRect(c, x, c.get(V_bbox_top).real(), x, c.get(V_bbox_bottom).real(), object);
}

bool FloorAt(Code& c, double y, int32_t object) {
  return game::InRect(c, c.get(V_bbox_left).real(), y, c.get(V_bbox_right).real(), y, object);
}

void Reverse(Code& c, int32_t speed) { c.set(speed, -c.get(speed).real()); }

// Reverses hspeed at a side wall one step ahead.
void BounceOffWalls(Code& c) {
  double h = c.get(V_hspeed).real();
  if ((h > 0 && WallAt(c, c.get(V_bbox_right).real() + h, obj_solid)) ||
      (h < 0 && WallAt(c, c.get(V_bbox_left).real() + h, obj_solid)))
    Reverse(c, V_hspeed);
}

// Reverses vspeed at a floor (one-way tops too) or a ceiling one step ahead.
void BounceOffFloors(Code& c) {
  double v = c.get(V_vspeed).real();
  if ((v > 0 && FloorAt(c, c.get(V_bbox_bottom).real() + v, obj_solidtop)) ||
      (v < 0 && FloorAt(c, c.get(V_bbox_top).real() + v, obj_solid)))
    Reverse(c, V_vspeed);
}

// Falling onto a slope, it flies back the way it came.
void BounceOffSlopes(Code& c) {
  if (!(c.get(V_vspeed) > Value(0))) return;
  if (!castle::Meeting(c, c.get(V_hspeed).real(), c.get(V_vspeed).real(), obj_slopeparent)) return;
  Reverse(c, V_hspeed);
  Reverse(c, V_vspeed);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// obj_podoboo

void zbl_Object_obj_podoboo_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_podoboo_Create_0", self, other);
  game::Contract(c, 2, 2, 50);
  c.set(V_image_speed, 0.3);
  c.set(V_gravity, kLeapGravity);
  c.set(V_ready, 0);
}

// The fall is capped; rising near the height it was placed at, gravity turns it.
void zbl_Object_obj_podoboo_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_podoboo_Step_0", self, other);
  if (c.get(V_vspeed) > Value(kFallCap)) c.set(V_vspeed, kFallCap);
  if (c.get(V_y) < Value(c.get(V_ystart).real() + 16) && NumberIs(c.get(V_ready), 1)) {
    c.set(V_ready, 0);
    c.set(V_gravity, kLeapGravity);
  }
}

// Falling into lava starts one cycle: a splash, then it sinks.
void zbl_Object_obj_podoboo_Collision_189(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_podoboo_Collision_189", self, other);
  if (!NumberIs(c.get(V_ready), 0)) return;
  c.set(V_ready, 1);
  c.setAlarm(0, 10);
  Splash(c, 4);
}

// Hidden and still in the lava.
void zbl_Object_obj_podoboo_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_podoboo_Alarm_0", self, other);
  c.set(V_visible, 0);
  c.set(V_gravity, 0);
  c.set(V_vspeed, 0);
  c.setAlarm(1, 40);
}

void zbl_Object_obj_podoboo_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_podoboo_Alarm_1", self, other);
  c.set(V_visible, 1);
  c.set(V_vspeed, -2.5);
  c.setAlarm(2, 10);
}

// Breaking the surface: a splash and its sound, only where the view shows it.
void zbl_Object_obj_podoboo_Alarm_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_podoboo_Alarm_2", self, other);
  if (game::OutsideView(c)) return;
  game::Play(c, snd_podoboo);
  Splash(c, -4);
}

void zbl_Object_obj_podoboo_Other_24(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_podoboo_Other_24", self, other);
  game::EmitLight(c, spr_smalldark, game::kFireLight);
}

void zbl_Object_obj_podoboo_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_podoboo_Other_11", self, other);
  game::Smoke(c);
}

// Upside down while falling, over the same 16 rows.
void zbl_Object_obj_podoboo_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_podoboo_Draw_0", self, other);
  bool falling = c.get(V_vspeed) > Value(0);
  Value y = falling ? Value(c.call(F_round, {c.get(V_y)}).real() + 16) : c.get(V_y);
  c.call(F_draw_sprite_ext,
         {c.get(V_sprite_index), c.get(V_image_index), c.get(V_x), y, 1, falling ? -1 : 1, 0, 16777215, 1});
}

// ---------------------------------------------------------------------------------------------
// obj_podoboo_bounce

// Its cell chooses the first diagonal: down on rows at multiples of 32, right on such columns.
void zbl_Object_obj_podoboo_bounce_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_podoboo_bounce_Create_0", self, other);
  game::Contract(c, 1, 2, 50);
  c.set(V_direct, -1);
  c.set(V_vdirect, -1);
  c.set(V_image_speed, 0.3);
  c.set(V_vspeed, castle::Snapped(c, 1, 32) ? 1 : -1);
  c.set(V_hspeed, castle::Snapped(c, 32, 1) ? 1 : -1);
}

// Looks one step ahead and turns before it touches anything.
void zbl_Object_obj_podoboo_bounce_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_podoboo_bounce_Step_0", self, other);
  BounceOffWalls(c);
  BounceOffFloors(c);
  BounceOffSlopes(c);
  c.set(V_direct, c.get(V_hspeed) > Value(0) ? 1 : -1);
  c.set(V_vdirect, c.get(V_vspeed) < Value(0) ? 1 : -1);
}

// Mirrored on both axes by its facing, over its own box.
void zbl_Object_obj_podoboo_bounce_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_podoboo_bounce_Draw_0", self, other);
  double vdirect = c.get(V_vdirect).real();
  double y = c.call(F_round, {c.get(V_y)}).real() + 8 - 8 * vdirect;
  c.call(F_draw_sprite_ext, {c.get(V_sprite_index), c.get(V_image_index), c.call(F_round, {c.get(V_x)}), y,
                             c.get(V_direct), vdirect, 0, 16777215, 1});
}

void zbl_Object_obj_podoboo_bounce_Other_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_podoboo_bounce_Other_0", self, other);
  game::Destroy(c);
}

void zbl_Object_obj_podoboo_bounce_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_podoboo_bounce_Other_11", self, other);
  game::Smoke(c, -8, 0);
}

void zbl_Object_obj_podoboo_bounce_Other_24(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_podoboo_bounce_Other_24", self, other);
  game::EmitLight(c, spr_smalldark, game::kFireLight);
}
