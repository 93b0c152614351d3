// Power-ups: the mushroom, the poison mushroom and the star, the sprout that brings them out of a
// block, and star power.
#include "game/common/Actions.h"
#include "game/common/Enemy.h"
#include "game/common/Health.h"
#include "game/common/Sound.h"
#include "game/common/Data.h"
#include "game/common/Script.h"

using game::Code;
using game::NumberIs;
using game::Value;
using game::kFullHealth;

namespace {

constexpr double kMushroomHeal = 15;
constexpr double kPoisonDamage = 15;
constexpr int32_t kStarTime = 1000;
constexpr int32_t kSproutTime = 32;
constexpr double kSproutSpeed = 0.5;

using game::Play;

// Every item sets off toward the player's side, and to the left when there is no player.
void SetOff(Code& c) {
  bool right = Exists(c, obj_zazev) && c.of(obj_zazev, V_x) >= Value(c.get(V_x).real() + 8);
  c.set(V_hspeed, right ? 1 : -1);
}

// The item's side of a touch: the star's time starts again, or star power begins.
void StartStarPower(Code& c) {
  if (Exists(c, obj_invincibility)) {
    c.with(obj_invincibility, [&] { c.setAlarm(0, kStarTime); });
    return;
  }
  c.call(F_instance_create, {c.get(V_x), c.get(V_y), obj_invincibility});
  game::PlayLooping(c, snd_starman, 99);
  c.with(obj_levelmanager, [&] { c.setAlarm(1, 1); });
}

void ToggleFlashing(Code& c, int32_t object) {
  c.with(object, [&] { c.set(V_isflashing, NumberIs(c.get(V_isflashing), 0) ? 1 : 0); });
}

// Follows the player, else the pipe proxy; false when there is neither.
bool FollowPlayerOrProxy(Code& c) {
  if (Exists(c, obj_zazev)) {
    c.set(V_x, c.of(obj_zazev, V_x));
    c.set(V_y, c.of(obj_zazev, V_y));
    c.set(V_depth, -6);
    c.setOf(obj_zazev, V_invincible, -1);
    return true;
  }
  if (Exists(c, obj_warpzazev)) {
    c.set(V_x, c.of(obj_warpzazev, V_x));
    c.set(V_y, c.of(obj_warpzazev, V_y));
    c.set(V_depth, 10);
    return true;
  }
  return false;
}

}  // namespace

void zbl_Object_obj_mushroom_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_mushroom_Create_0", self, other);
  SetOff(c);
  c.set(V_image_speed, 0);
}

void zbl_Object_obj_mushroom_Collision_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_mushroom_Collision_0", self, other);
  Value points = c.call(F_instance_create, {c.get(V_x), c.get(V_y), obj_score});
  c.userEventOf(points, 0);
  double health = c.get(V_health).real() + kMushroomHeal;
  c.set(V_health, health < kFullHealth ? health : kFullHealth);
  Play(c, snd_powerup);
  c.userEventOf(game::kOther, 6);
  c.call(F_instance_destroy);
}

void zbl_Object_obj_poison_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_poison_Create_0", self, other);
  SetOff(c);
}

// A hit of 15; used up whether the hit was taken or not.
void zbl_Object_obj_poison_Collision_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_poison_Collision_0", self, other);
  game::Hit(c, game::kOther, kPoisonDamage);
  c.call(F_instance_destroy);
}

void zbl_Object_obj_star_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_star_Create_0", self, other);
  SetOff(c);
  c.set(V_image_speed, 0.3);
}

// The parent's walking and falling, then a bounce on landing with half the usual gravity.
void zbl_Object_obj_star_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_star_Step_0", self, other);
  c.call(F_event_inherited);
  if (NumberIs(c.get(V_gravity), 0)) {
    c.set(V_vspeed, -4);
    c.add(V_y, -1);
  } else {
    c.set(V_gravity, 0.125);
  }
}

void zbl_Object_obj_star_Collision_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_star_Collision_0", self, other);
  StartStarPower(c);
  Play(c, snd_powerup);
  c.call(F_instance_destroy);
}

// The sprout leaves the block through the open side: up, else down, else sideways.
void zbl_Object_obj_powerupsprout_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_powerupsprout_Create_0", self, other);
  c.set(V_image_speed, 0);
  double x = c.get(V_x).real(), y = c.get(V_y).real();
  bool left = game::PositionMeets(c, x - 8, y + 8, obj_solid), right = game::PositionMeets(c, x + 24, y + 8, obj_solid);
  if (!game::PositionMeets(c, x + 8, y - 8, obj_solid)) {
    c.set(V_vspeed, -kSproutSpeed);
  } else if (left && right) {
    c.set(V_vspeed, kSproutSpeed);
  } else if (left) {
    c.set(V_hspeed, kSproutSpeed);
  } else if (right) {
    c.set(V_hspeed, -kSproutSpeed);
  } else {
    bool towardLeft = !Exists(c, obj_zazev) || c.get(V_x) > c.of(obj_zazev, V_x);
    c.set(V_hspeed, towardLeft ? -kSproutSpeed : kSproutSpeed);
  }
  Play(c, snd_sprout);
  c.setAlarm(0, kSproutTime);
  c.setAlarm(1, 1);
}

// One step in: a beanstalk grows at once; a mushroom picks its look.
void zbl_Object_obj_powerupsprout_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_powerupsprout_Alarm_1", self, other);
  Value sprite = c.get(V_sprite_index);
  if (NumberIs(sprite, spr_beanstalk)) {
    c.call(F_instance_create, {c.get(V_x), c.get(V_ystart), obj_beanstalk});
    c.call(F_instance_destroy);
  } else if (NumberIs(sprite, spr_mushroom)) {
    c.set(V_image_index, c.call(F_choose, {0, 1, 2, 3}));
  }
}

// Out of the block: the item itself.
void zbl_Object_obj_powerupsprout_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_powerupsprout_Alarm_0", self, other);
  Value sprite = c.get(V_sprite_index);
  Value made = c.script(zbl_Script_scr_sprite_make_object, {c.get(V_x), c.get(V_y), sprite});
  if (NumberIs(sprite, spr_mushroom)) c.setOf(made, V_image_index, c.get(V_image_index));
  c.call(F_instance_destroy);
}

void zbl_Object_obj_invincibility_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_invincibility_Create_0", self, other);
  c.setAlarm(0, kStarTime);
  c.setAlarm(1, 1);
  c.setAlarm(2, 4);
}

void zbl_Object_obj_invincibility_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_invincibility_Step_0", self, other);
  c.set(V_visible, FollowPlayerOrProxy(c) ? 1 : 0);
}

// Star power ends: the short protection, and the level music back.
void zbl_Object_obj_invincibility_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_invincibility_Alarm_0", self, other);
  game::StopSound(c, snd_starman);
  c.with(obj_levelmanager, [&] { c.setAlarm(0, 1); });
  c.with(obj_zazev, [&] {
    c.set(V_isflashing, 0);
    c.set(V_invincible, 1);
    c.userEvent(6);
  });
  c.with(obj_warpzazev, [&] { c.set(V_isflashing, 0); });
  c.call(F_instance_destroy);
}

// The sparkle trail, every 8 steps; nothing while there is no one to follow.
void zbl_Object_obj_invincibility_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_invincibility_Alarm_1", self, other);
  if (NumberIs(c.get(V_visible), 1)) {
    double x = c.get(V_x).real() - 8 + c.call(F_random, {16}).real();
    double y = c.get(V_y).real() - 8 + c.call(F_random, {16}).real();
    Value sparkle = c.call(F_instance_create, {x, y, obj_sparkletrail});
    c.setOf(sparkle, V_depth, c.get(V_depth));
  }
  c.setAlarm(1, 8);
}

void zbl_Object_obj_invincibility_Alarm_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_invincibility_Alarm_2", self, other);
  ToggleFlashing(c, obj_zazev);
  ToggleFlashing(c, obj_warpzazev);
  c.setAlarm(2, 4);
}

void zbl_Object_obj_invincibility_Collision_290(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_invincibility_Collision_290", self, other);
  if (!NumberIs(c.get(V_visible), 1)) return;
  c.with(game::kOther, [&] {
    if (c.get(V_hardness) < Value(game::kImmuneHardness)) c.userEvent(0);
  });
}

// The remaining time goes on into the next section, unless the room ends after a death.
void zbl_Object_obj_invincibility_Other_5(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_invincibility_Other_5", self, other);
  Value left = c.alarm(0);
  if (left > Value(5) && NumberIs(Code::global(V_died), 0))
    Code::setGlobal(V_star, left);
  else
    game::StopSound(c, snd_starman);
}
