// The galoombas: the round goomba that leaves its body to carry, and the parachute galoomba that
// sinks, lands, faces the player and unfolds into a walking one.
#include "game/common/Enemy.h"
#include "game/common/Script.h"

using game::Code;
using game::NumberIs;
using game::Value;

void zbl_Object_obj_roundgoomba_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_roundgoomba_Create_0", self, other);
  game::StrollerContract(c, 0, 30);
}

// A killed galoomba leaves its body where it stood, facing its way, on screen or off.
void zbl_Object_obj_roundgoomba_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_roundgoomba_Other_10", self, other);
  c.call(F_event_inherited);
  if (c.get(V_hp) > Value(0)) return;
  Value body = c.call(F_instance_create, {c.get(V_x).real() - 8, c.get(V_y), obj_roundgoomba_hold});
  c.setOf(body, V_direct, c.get(V_direct));
}

void zbl_Object_obj_roundgoomba_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_roundgoomba_Draw_0", self, other);
  game::FacingDraw(c);
}

void zbl_Object_obj_roundgoomba_parachute_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_roundgoomba_parachute_Create_0", self, other);
  game::WalkerContract(c, 0, 30);
  c.set(V_vspeed, 0.5);
  c.set(V_image_speed, 0.1);
  c.set(V_ready, 0);
}

// Sinks by its own speed; gone once below the room.
void zbl_Object_obj_roundgoomba_parachute_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_roundgoomba_parachute_Step_0", self, other);
  if (c.get(V_bbox_top) > c.get(V_room_height)) c.call(F_instance_destroy);
}

// On a slope it lands where it is.
void zbl_Object_obj_roundgoomba_parachute_Collision_295(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_roundgoomba_parachute_Collision_295", self, other);
  c.userEvent(15);
}

// On a platform it stands on the platform's top.
void zbl_Object_obj_roundgoomba_parachute_Collision_14(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_roundgoomba_parachute_Collision_14", self, other);
  c.set(V_y, c.of(game::kOther, V_y).real() - 16);
  c.userEvent(15);
}

// The landing, once: a still galoomba facing the player's side, unfolding 8 steps later.
void zbl_Object_obj_roundgoomba_parachute_Other_25(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_roundgoomba_parachute_Other_25", self, other);
  if (!NumberIs(c.get(V_ready), 0)) return;
  c.set(V_ready, 1);
  c.set(V_vspeed, 0);
  c.setAlarm(0, 8);
  c.set(V_sprite_index, spr_roundgoomba);
  c.set(V_image_speed, 0);
  bool right = game::Exists(c, obj_zazev) && c.of(obj_zazev, V_x) >= c.get(V_x);
  c.set(V_image_xscale, right ? 1 : -1);
}

void zbl_Object_obj_roundgoomba_parachute_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_roundgoomba_parachute_Alarm_0", self, other);
  Value walker = c.call(F_instance_create, {c.get(V_x), c.get(V_y), obj_roundgoomba});
  c.setOf(walker, V_hspeed, c.get(V_image_xscale).real() / 2);
  c.setOf(walker, V_hp, c.get(V_hp));
  c.call(F_instance_destroy);
}

void zbl_Object_obj_roundgoomba_parachute_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_roundgoomba_parachute_Other_11", self, other);
  game::BodyParts(c, spr_galoomba_parts, {0, 1, 1, 2});
}
