// Security: a node watches a cone from its wall, floor or ceiling, sweeps it and drifts along the
// arrow markers; seeing the player it turns red, stops, sounds the alarm and wakes the spawners,
// each of which sends a patrolling war bro out of its doorway.
#include "game/common/Actions.h"
#include "game/common/Data.h"
#include "game/common/Drawing.h"
#include "game/common/Script.h"
#include "game/common/Sound.h"

using game::Code;
using game::NumberIs;
using game::Value;
using game::kGreen;
using game::kRed;
using game::kWhite;

namespace {

constexpr double kAlarmed = 240, kWakeSpawners = 60, kRest = 60;
constexpr double kHomingLauncher = spr_rocketlauncher_homing;

// One neighbour test of the mounting: the point, what must be there, and what it sets.
struct Mount {
  double dx, dy;
  int32_t what;
  double weird, angle;
};
// In order; a later match overrides an earlier one.
constexpr Mount kMounts[] = {
    {8, 24, obj_solidtop, 1, 180},  // floor below: looks up
    {-8, 8, obj_solid, 2, 90},      // wall on the left: looks right
    {24, 8, obj_solid, 3, 270},     // wall on the right: looks left
};

void MountOnNeighbour(Code& c) {
  double x = c.get(V_x).real(), y = c.get(V_y).real();
  for (const Mount& m : kMounts) {
    if (!game::PositionMeets(c, x + m.dx, y + m.dy, m.what)) continue;
    c.set(V_weird, m.weird);
    c.set(V_image_angle, m.angle);
  }
}

void DriftOnArrows(Code& c) {
  double x = c.get(V_x).real(), y = c.get(V_y).real();
  for (const game::ArrowPush& a : game::kArrowPushes)
    if (game::InRect(c, x - 8, y - 8, x + 7, y + 7, a.marker)) c.add(a.speed(), a.by);
}

// One degree toward the end the sweep runs to; at it, a rest.
void Sweep(Code& c) {
  bool up = NumberIs(c.get(V_ang), 1);
  if (!up && !NumberIs(c.get(V_ang), -1)) return;
  c.add(V_image_angle, up ? 1 : -1);
  Value end = c.get(up ? V_maxang : V_minang), angle = c.get(V_image_angle);
  if (!(up ? angle > end : angle < end)) return;
  c.set(V_image_angle, end);
  c.set(V_turn, 0);
  c.setAlarm(2, kRest);
}

bool Watching(Code& c) { return NumberIs(c.get(V_image_blend), kGreen); }

}  // namespace

void zbl_Object_obj_security_node_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_security_node_Create_0", self, other);
  c.set(V_turn, 0);
  c.set(V_minang, 0);
  c.set(V_maxang, 0);
  c.set(V_image_blend, kGreen);
  c.set(V_weird, 0);
  c.set(V_ang, 1);
  c.set(V_xspeed, 0);
  c.set(V_yspeed, 0);
  MountOnNeighbour(c);
  c.add(V_x, 8);
  c.add(V_y, 8);
}

void zbl_Object_obj_security_node_Other_4(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_security_node_Other_4", self, other);
  if (!NumberIs(c.get(V_turn), 0)) c.set(V_image_angle, c.get(V_minang));
}

void zbl_Object_obj_security_node_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_security_node_Step_0", self, other);
  if (!Watching(c)) return;
  DriftOnArrows(c);
  if (game::MeetsHere(c, obj_zazev)) c.userEvent(0);
  if (NumberIs(c.get(V_turn), 1)) Sweep(c);
}

// Watching again, moving on as before.
void zbl_Object_obj_security_node_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_security_node_Alarm_0", self, other);
  c.set(V_image_blend, kGreen);
  c.set(V_hspeed, c.get(V_xspeed));
  c.set(V_vspeed, c.get(V_yspeed));
}

void zbl_Object_obj_security_node_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_security_node_Alarm_1", self, other);
  c.with(obj_security_spawner, [&] { c.setAlarm(0, c.call(F_irandom, {15}).real() + 1); });
}

void zbl_Object_obj_security_node_Alarm_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_security_node_Alarm_2", self, other);
  c.set(V_ang, -c.get(V_ang).real());
  c.set(V_turn, 1);
}

// The player is seen: red, still, the alarm sounds; the spawners wake in 60 steps.
void zbl_Object_obj_security_node_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_security_node_Other_10", self, other);
  c.set(V_image_blend, kRed);
  c.set(V_xspeed, c.get(V_hspeed));
  c.set(V_yspeed, c.get(V_vspeed));
  c.set(V_speed, 0);
  c.setAlarm(0, kAlarmed);
  c.setAlarm(1, kWakeSpawners);
  game::Play(c, snd_alert);
}

// Its cone of light in the light manager's darkness.
void zbl_Object_obj_security_node_Other_24(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_security_node_Other_24", self, other);
  double x = c.get(V_x).real() - c.getAt(V_view_xview, 0).real();
  double y = c.get(V_y).real() - c.getAt(V_view_yview, 0).real();
  c.call(F_draw_sprite_ext, {spr_triangledark, 0, x, y, 1, 1, c.get(V_image_angle), c.get(V_image_blend), 1});
}

void zbl_Object_obj_security_node_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_security_node_Draw_0", self, other);
  Value x = c.get(V_x), y = c.get(V_y);
  double frame = NumberIs(c.get(V_image_blend), kRed) ? 1 : 0;
  c.call(F_draw_sprite_ext, {spr_security_light, frame, x, y, 1, 1, c.get(V_image_angle), kWhite, 1});
  c.call(F_draw_sprite, {spr_security_node, 0, x.real() - 8, y.real() - 8});
}

void zbl_Object_obj_security_spawner_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_security_spawner_Create_0", self, other);
  c.set(V_gun, kHomingLauncher);
}

// A patrol out of the doorway with the spawner's gun, unless one still stands in it.
void zbl_Object_obj_security_spawner_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_security_spawner_Alarm_0", self, other);
  Value x = c.get(V_x), y = c.get(V_y);
  if (game::MeetsAt(c, x, y, obj_warbro_patrol)) return;
  game::Play(c, snd_door);
  Value gun = c.get(V_gun);
  c.with(c.call(F_instance_create, {x.real() + 8, y.real() - 16, obj_warbro_patrol}), [&] {
    c.set(V_gun, gun);
    c.set(V_sprite_index, c.call(F_choose, {spr_warbro_m, spr_warbro_l}));
  });
}
