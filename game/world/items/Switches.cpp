// P-switch, E-switches and P-platforms: the switches start the level manager's switch effect.
#include "game/common/Script.h"
#include "game/common/Sound.h"

using game::Code;
using game::NumberIs;
using game::Value;

namespace {

constexpr double kEffectSteps = 605;

void Thwomp(Code& c) { game::Play(c, snd_thwomp); }

// Starts the effect (nothing when it is on) and makes it end 605 steps from now.
void PressLevelSwitch(Code& c, bool timed = true) {
  c.with(obj_levelmanager, [&] {
    c.userEvent(1);
    if (timed) c.setAlarm(10, kEffectSteps);
  });
}

// A fixed switch is pressed by a player coming down onto it from well above.
bool StompedFromAbove(Code& c) {
  if (!NumberIs(c.get(V_image_index), 0)) return false;
  bool above = c.of(game::kOther, V_y) < Value(c.get(V_y).real() - 27);
  return above && c.of(game::kOther, V_vspeed) > Value(0);
}

// An E-switch goes down, starts the effect and comes back up 605 steps later.
void PressESwitch(Code& c) {
  c.set(V_image_index, 1);
  Thwomp(c);
  PressLevelSwitch(c);
  c.setAlarm(0, kEffectSteps);
}

}  // namespace

void zbl_Object_obj_pswitch_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_pswitch_Create_0", self, other);
  c.call(F_event_inherited);
  c.set(V_image_speed, 0.15);
}

void zbl_Object_obj_pswitch_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_pswitch_Other_11", self, other);
  if (!NumberIs(c.get(V_sprite_index), spr_pswitch)) return;
  c.set(V_sprite_index, spr_pswitch_press);
  c.set(V_image_speed, 0.5);
  c.set(V_image_index, 0);
  Thwomp(c);
}

// The press animation has run: the effect starts and the switch goes up in smoke.
void zbl_Object_obj_pswitch_Other_7(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_pswitch_Other_7", self, other);
  if (!NumberIs(c.get(V_sprite_index), spr_pswitch_press)) return;
  PressLevelSwitch(c);
  c.call(F_instance_create, {c.get(V_x), c.get(V_y), obj_smoke});
  c.call(F_instance_destroy);
}

void zbl_Object_obj_eswitch_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_eswitch_Other_11", self, other);
  if (NumberIs(c.get(V_image_index), 0)) PressESwitch(c);
}

void zbl_Object_obj_eswitch_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_eswitch_Alarm_0", self, other);
  c.set(V_image_index, 0);
}

void zbl_Object_obj_eswitch_red_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_eswitch_red_Create_0", self, other);
  c.set(V_image_speed, 0);
}

void zbl_Object_obj_eswitch_red_Collision_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_eswitch_red_Collision_0", self, other);
  if (StompedFromAbove(c)) PressESwitch(c);
}

void zbl_Object_obj_eswitch_red_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_eswitch_red_Alarm_0", self, other);
  c.set(V_image_index, 0);
}

void zbl_Object_obj_eswitch_green_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_eswitch_green_Create_0", self, other);
  c.set(V_image_speed, 0);
}

// The green switch starts an effect with no end of its own.
void zbl_Object_obj_eswitch_green_Collision_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_eswitch_green_Collision_0", self, other);
  if (!StompedFromAbove(c)) return;
  c.set(V_image_index, 1);
  Thwomp(c);
  PressLevelSwitch(c, false);
}

void zbl_Object_obj_pplatform_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_pplatform_Create_0", self, other);
  c.set(V_image_speed, 0.15);
  c.set(V_sprite_index, spr_poutline);
  c.set(V_mysolid, game::kNoone);  // no solid yet: an early "effect off" finds nothing to remove
}

// Effect on: the outline becomes a solid block.
void zbl_Object_obj_pplatform_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_pplatform_Other_10", self, other);
  if (!NumberIs(c.get(V_sprite_index), spr_poutline)) return;
  c.set(V_sprite_index, spr_pplatform);
  c.set(V_mysolid, c.call(F_instance_create, {c.get(V_x), c.get(V_y), obj_solid}));
}

// Effect off: back to a passable outline.
void zbl_Object_obj_pplatform_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_pplatform_Other_11", self, other);
  c.set(V_sprite_index, spr_poutline);
  c.with(c.get(V_mysolid), [&] { c.call(F_instance_destroy); });
}
