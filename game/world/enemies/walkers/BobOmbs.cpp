// The bob-omb under a parachute, and the walking cannon bomb it turns into (also the bomb
// cannon's shot): it walks 150 steps, stops on a lit fuse and blows up 50 steps later.
#include "game/common/Actions.h"
#include "game/common/Armoured.h"
#include "game/common/Enemy.h"
#include "game/common/Parachute.h"
#include "game/common/Script.h"

using game::Code;

// obj_bobomb_parachute

void zbl_Object_obj_bobomb_parachute_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bobomb_parachute_Create_0", self, other);
  game::ArmouredContract(c, 60);
  // Half a pixel a step downward, so a drop of 100 pixels takes 200 steps.
  c.set(V_vspeed, 0.5);
  c.set(V_image_speed, 0.1);
  c.set(V_direct, -1);
  c.set(V_ready, 0);
}

// Event_inherited is not called here, so the parent's Step does not run while it hangs from the
// parachute.
void zbl_Object_obj_bobomb_parachute_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bobomb_parachute_Step_0", self, other);
  game::SinkOut(c);
}

void zbl_Object_obj_bobomb_parachute_Collision_295(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bobomb_parachute_Collision_295", self, other);
  // User events are numbered from Other_10, so 15 runs Other_25 below: the landing, at the height
  // where it touched.
  c.userEvent(15);
}

void zbl_Object_obj_bobomb_parachute_Collision_14(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bobomb_parachute_Collision_14", self, other);
  game::LandOnTop(c);
}

// Only the sprite becomes the cannon bomb's here; the object is still the parachute one until
// Alarm_0 swaps it.
void zbl_Object_obj_bobomb_parachute_Other_25(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bobomb_parachute_Other_25", self, other);
  game::Land(c, spr_cannonbomb);
}

void zbl_Object_obj_bobomb_parachute_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bobomb_parachute_Alarm_0", self, other);
  // The walking bomb is a separate object, so its 150 steps start in its own Create and the time
  // spent sinking does not shorten them.
  game::Unfold(c, obj_cannonbomb, 1);
}

void zbl_Object_obj_bobomb_parachute_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bobomb_parachute_Other_11", self, other);
  // A frame listed twice gives two pieces of it; frame 3 is thrown only in this form, not by the
  // cannon bomb.
  game::BodyParts(c, spr_bobomb_parts, {0, 2, 2, 3});
}

// obj_cannonbomb

void zbl_Object_obj_cannonbomb_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_cannonbomb_Create_0", self, other);
  game::ArmouredContract(c, 60);
  c.set(V_direct, -1);
  c.set(V_image_speed, 0.15);
  c.setAlarm(0, 150);
}

// The fuse is lit: stopped, blinking.
void zbl_Object_obj_cannonbomb_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_cannonbomb_Alarm_0", self, other);
  c.set(V_hspeed, 0);
  c.set(V_sprite_index, spr_cannonbomb2);
  c.set(V_image_speed, 0.5);
  // With the 150 steps set in Create, the blast comes 200 steps after the bomb was made.
  c.setAlarm(1, 50);
}

// The blast throws the debris itself, with the same frames as Other_11, so a change to one list
// belongs in both. Destroy stays last because the calls before it work from this instance.
void zbl_Object_obj_cannonbomb_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_cannonbomb_Alarm_1", self, other);
  game::Explosion(c, -8);
  game::BodyParts(c, spr_bobomb_parts, {0, 2, 2});
  game::Destroy(c);
}

// Killed before it blows up: its debris and no explosion.
void zbl_Object_obj_cannonbomb_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_cannonbomb_Other_11", self, other);
  game::BodyParts(c, spr_bobomb_parts, {0, 2, 2});
}

void zbl_Object_obj_cannonbomb_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_cannonbomb_Draw_0", self, other);
  game::FacingDraw(c);
}
