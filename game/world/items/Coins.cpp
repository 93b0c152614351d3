// Coins, P-coins, and the coin and item bubbles that drift to the player and pop.
#include "game/common/Actions.h"
#include "game/common/Sound.h"
#include "game/common/Data.h"
#include "game/common/Script.h"

using game::Code;
using game::NumberIs;
using game::Value;

namespace {

constexpr double kAnimation = 0.15;
constexpr double kDriftSpeed = 0.5;

using game::Play;

// A block being bumped upwards turns the coin into a flying coin; returns the flying coin or noone.
Value PopFromBlock(Code& c) {
  if (!(c.of(game::kOther, V_vspeed) < Value(0))) return game::kNoone;
  Value flying = c.call(F_instance_create, {c.get(V_x), c.get(V_y), obj_veggiecoin});
  c.call(F_instance_destroy);
  return flying;
}

// The player's touch: sound, one coin, 100 points, a sparkle trail, and the coin is gone.
void Collect(Code& c) {
  Play(c, snd_coin);
  Code::setGlobal(V_coins, Code::global(V_coins).real() + 1);
  Value score = c.call(F_instance_create, {c.get(V_x), c.get(V_y), obj_score});
  c.userEventOf(score, 0);
  c.call(F_instance_create, {c.get(V_x).real() + 8, c.get(V_y).real() - 8, obj_sparkletrail});
  c.call(F_instance_destroy);
}

bool Shown(Code& c) { return NumberIs(c.get(V_visible), 1); }

void BubbleCreate(Code& c) {
  c.set(V_image_speed, kAnimation);
  c.setAlarm(10, 2);
}

}  // namespace

void zbl_Object_obj_coin_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_coin_Create_0", self, other);
  c.set(V_image_speed, kAnimation);
}

void zbl_Object_obj_coin_Collision_292(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_coin_Collision_292", self, other);
  PopFromBlock(c);
}

void zbl_Object_obj_coin_Collision_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_coin_Collision_0", self, other);
  Collect(c);
}

// A P-coin does nothing at all while the switch effect keeps it hidden.
void zbl_Object_obj_pcoin_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_pcoin_Create_0", self, other);
  if (Shown(c)) c.set(V_image_speed, kAnimation);
}

void zbl_Object_obj_pcoin_Collision_292(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_pcoin_Collision_292", self, other);
  if (!Shown(c)) return;
  Value flying = PopFromBlock(c);
  if (Exists(c, flying)) c.setOf(flying, V_sprite_index, spr_pcoin);
}

void zbl_Object_obj_pcoin_Collision_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_pcoin_Collision_0", self, other);
  if (Shown(c)) Collect(c);
}

void zbl_Object_obj_bubble_coin_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bubble_coin_Create_0", self, other);
  BubbleCreate(c);
}

void zbl_Object_obj_bubble_coin_Alarm_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bubble_coin_Alarm_10", self, other);
  c.set(V_speed, 0);
}

// Off screen a bubble stands still; a still bubble aims at the player, else at the level manager.
void zbl_Object_obj_bubble_coin_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bubble_coin_Step_0", self, other);
  if (game::OutsideView(c)) {
    c.set(V_speed, 0);
    return;
  }
  if (!NumberIs(c.get(V_speed), 0)) return;
  for (int32_t target : {obj_zazev, obj_levelmanager}) {
    if (!Exists(c, target)) continue;
    c.call(F_move_towards_point, {c.of(target, V_x), c.of(target, V_y), kDriftSpeed});
    return;
  }
}

void zbl_Object_obj_bubble_coin_Collision_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bubble_coin_Collision_0", self, other);
  c.userEvent(0);
}

void zbl_Object_obj_bubble_coin_Collision_13(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bubble_coin_Collision_13", self, other);
  c.userEvent(0);
}

// Only a bubble sinking onto the platform from above pops on it.
void zbl_Object_obj_bubble_coin_Collision_14(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bubble_coin_Collision_14", self, other);
  bool above = c.get(V_y) < Value(c.of(game::kOther, V_y).real() - 27);
  if (above && c.get(V_vspeed) > Value(0)) c.userEvent(0);
}

void zbl_Object_obj_bubble_coin_Collision_295(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bubble_coin_Collision_295", self, other);
  if (c.get(V_vspeed) > Value(-0.8)) c.userEvent(0);
}

// Pop: a coin in the bubble's middle, in step with the other coins' animation.
void zbl_Object_obj_bubble_coin_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bubble_coin_Other_10", self, other);
  Play(c, snd_pop);
  Value coin = c.call(F_instance_create, {c.get(V_x).real() + 8, c.get(V_y).real() + 8, obj_coin});
  c.with(coin, [&] { c.set(V_image_index, c.of(obj_coin, V_image_index)); });
  c.call(F_instance_destroy);
}

void zbl_Object_obj_bubble_item_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bubble_item_Create_0", self, other);
  c.set(V_item, -1);
  BubbleCreate(c);
}

void zbl_Object_obj_bubble_item_Other_4(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bubble_item_Other_4", self, other);
  Value item = c.get(V_item);
  if (!NumberIs(item, -1)) c.set(V_sprite, c.script(zbl_Script_scr_constant_get_sprite, {item}));
}

// The content behind the bubble: still for the items that show one frame, else in step with it.
void zbl_Object_obj_bubble_item_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bubble_item_Draw_0", self, other);
  double x = c.get(V_x).real(), y = c.get(V_y).real();
  if (!NumberIs(c.get(V_item), -1)) {
    Value sprite = c.get(V_sprite);
    bool still = false;
    for (int32_t one : {spr_key, spr_spring, spr_spring_super, spr_eswitch}) still = still || NumberIs(sprite, one);
    c.call(F_draw_sprite, {sprite, still ? Value(0) : c.get(V_image_index), x + 8, y + 8});
  }
  c.call(F_draw_sprite, {c.get(V_sprite_index), c.get(V_image_index), x, y});
}

void zbl_Object_obj_bubble_item_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bubble_item_Other_10", self, other);
  Play(c, snd_pop);
  if (!NumberIs(c.get(V_item), -1))
    c.script(zbl_Script_scr_sprite_make_object, {c.get(V_x).real() + 8, c.get(V_y).real() + 8, c.get(V_sprite)});
  c.call(F_instance_destroy);
}
