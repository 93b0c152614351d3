// The galoombas: the round goomba that leaves its body to carry, and the parachute galoomba that
// sinks, lands, faces the player and unfolds into a walking one.
#include "game/common/Enemy.h"
#include "game/common/Held.h"
#include "game/common/Parachute.h"
#include "game/common/Script.h"

using game::Code;

void zbl_Object_obj_roundgoomba_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_roundgoomba_Create_0", self, other);
  game::StrollerContract(c, 0, 30);
}

// A killed galoomba leaves its body where it stood, facing its way, on screen or off.
void zbl_Object_obj_roundgoomba_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_roundgoomba_Other_10", self, other);
  c.call(F_event_inherited);
  game::LeaveHeldForm(c, obj_roundgoomba_hold);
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
  game::SinkOut(c);
}

// On a slope it lands where it is.
void zbl_Object_obj_roundgoomba_parachute_Collision_295(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_roundgoomba_parachute_Collision_295", self, other);
  c.userEvent(15);
}

// On a platform it stands on the platform's top.
void zbl_Object_obj_roundgoomba_parachute_Collision_14(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_roundgoomba_parachute_Collision_14", self, other);
  game::LandOnTop(c);
}

// The landing, once: a still galoomba facing the player's side, unfolding 8 steps later.
void zbl_Object_obj_roundgoomba_parachute_Other_25(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_roundgoomba_parachute_Other_25", self, other);
  game::Land(c, spr_roundgoomba);
}

void zbl_Object_obj_roundgoomba_parachute_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_roundgoomba_parachute_Alarm_0", self, other);
  game::Unfold(c, obj_roundgoomba, 0.5);
}

void zbl_Object_obj_roundgoomba_parachute_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_roundgoomba_parachute_Other_11", self, other);
  game::BodyParts(c, spr_galoomba_parts, {0, 1, 1, 2});
}
