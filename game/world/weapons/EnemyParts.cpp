// What walkers, swimmers, burrowers and castle enemies put into the world: the spike enemy's bomb,
// the buster beetle's brick, the blargg's leap, the torpedo glove and its torpedo, the monty mole's
// jump and run, the lakitu's egg and its return, and the dry bones' heap.
#include <initializer_list>
#include <vector>

#include "game/common/Actions.h"
#include "game/common/Chase.h"
#include "game/common/Sound.h"
#include "game/common/Data.h"
#include "game/common/Enemy.h"
#include "game/common/Script.h"

using game::Code;
using game::NumberIs;
using game::Value;

namespace {

using game::Play;

}  // namespace

// obj_spikeball: lifted for 32 steps, held 4, then thrown in an arc towards `dir`.

void zbl_Object_obj_spikeball_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_spikeball_Create_0", self, other);
  c.set(V_image_speed, 0.3);
  c.set(V_vspeed, -0.5);
  c.set(V_ready, 0);
  c.setAlarm(0, 32);
}

void zbl_Object_obj_spikeball_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_spikeball_Alarm_0", self, other);
  c.set(V_vspeed, 0);
  c.setAlarm(1, 4);
}

void zbl_Object_obj_spikeball_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_spikeball_Alarm_1", self, other);
  c.set(V_hspeed, 3 * c.get(V_dir).real());
  Play(c, snd_bombthrow);
  c.set(V_gravity, 0.2);
  c.set(V_vspeed, -2);
  c.set(V_ready, 1);
}

void zbl_Object_obj_spikeball_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_spikeball_Step_0", self, other);
  if (game::OutsideView(c)) {
    game::Destroy(c);
    return;
  }
  if (NumberIs(c.get(V_ready), 1)) game::BombFlight(c);
}

void zbl_Object_obj_spikeball_Collision_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_spikeball_Collision_0", self, other);
  game::Explode(c);
}

// obj_busterpickup: the brick a buster beetle (`parent`) lifts, holds until the player is below or
// less than 48 pixels above it, and throws at it.

void zbl_Object_obj_busterpickup_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_busterpickup_Create_0", self, other);
  c.set(V_image_speed, 0.5);
  c.set(V_vspeed, -1);
  Value brick = c.call(F_instance_place, {c.get(V_x), c.get(V_y), obj_bluebrick});
  if (Found(brick)) {
    c.set(V_sprite_index, c.of(brick, V_throwsprite));
    c.with(brick, [&] { game::Destroy(c); });
  }
  c.setAlarm(0, 16);
}

void zbl_Object_obj_busterpickup_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_busterpickup_Alarm_0", self, other);
  c.set(V_speed, 0);
  c.setAlarm(1, 5);
}

namespace {

// The throw: a thrown brick of the pickup's look, towards the player; the beetle faces it and walks on.
void ThrowBrick(Code& c, const Value& beetle) {
  Value sprite = c.get(V_sprite_index);
  Value brick = c.call(F_instance_create, {c.get(V_x), c.get(V_y), obj_thrownbrick});
  c.set(V_myblock, brick);
  c.setOf(brick, V_sprite_index, sprite);
  c.setOf(brick, V_vspeed, -3);
  double side = c.of(obj_zazev, V_x) > c.get(V_x) ? 1 : -1;
  c.setOf(brick, V_hspeed, 3 * side);
  c.setOf(beetle, V_direct, side);
  if (!NumberIs(sprite, spr_mblock)) {
    c.with(brick, [&] {
      c.setAlarm(0, 500);
      c.setAlarm(1, 400);
    });
  }
  if (NumberIs(sprite, spr_bomb)) Play(c, snd_bombthrow);
  c.userEventOf(beetle, 15);
  game::Destroy(c);
}

}  // namespace

void zbl_Object_obj_busterpickup_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_busterpickup_Alarm_1", self, other);
  Value beetle = c.get(V_parent);
  c.call(F_instance_activate_object, {beetle});
  if (!Exists(c, beetle)) {
    c.call(F_instance_create, {c.get(V_x), c.get(V_y), obj_smoke});
    game::Destroy(c);
  } else if (Exists(c, obj_zazev) && c.of(obj_zazev, V_y) > Value(c.get(V_y).real() - 48)) {
    ThrowBrick(c, beetle);
  } else {
    c.setAlarm(1, 1);
  }
}

// obj_blargg_jump: the blargg's leap out of the lava towards the player; lava does not hurt it.

void zbl_Object_obj_blargg_jump_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blargg_jump_Create_0", self, other);
  game::Contract(c, 2, 2, 30);
  bool right = Exists(c, obj_zazev) && c.of(obj_zazev, V_x) >= c.get(V_x);
  double direct = right ? 1 : -1;
  c.set(V_direct, direct);
  c.set(V_image_speed, 0.15);
  c.set(V_vspeed, -3.2);
  c.set(V_hspeed, 1.5 * direct);
  c.set(V_gravity, 0.15);
}

// Gone once out of the view or out of the lava 4 pixels below; falls no faster than 4.
void zbl_Object_obj_blargg_jump_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blargg_jump_Step_0", self, other);
  bool inLava = game::MeetsAt(c, c.get(V_x), c.get(V_y).real() + 4, obj_lava);
  if (game::OutsideView(c) || !inLava) {
    game::Destroy(c);
    return;
  }
  if (c.get(V_vspeed) > Value(4)) c.set(V_vspeed, 4);
}

void zbl_Object_obj_blargg_jump_Collision_189(CInstance*, CInstance*) {}

void zbl_Object_obj_blargg_jump_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blargg_jump_Other_11", self, other);
  c.call(F_instance_create, {c.get(V_x).real() - 8, c.get(V_y).real() + 8, obj_smoke});
}

void zbl_Object_obj_blargg_jump_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blargg_jump_Draw_0", self, other);
  game::FacingDraw(c, 8 - 8 * c.get(V_direct).real());
}

// obj_torpedoglove: lowers a torpedo 32 pixels, holds it 10 steps, lets it go towards the player,
// rises back; again 150 steps later.

void zbl_Object_obj_torpedoglove_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_torpedoglove_Create_0", self, other);
  c.set(V_image_speed, 0);
  c.setAlarm(0, 20);
}

void zbl_Object_obj_torpedoglove_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_torpedoglove_Alarm_0", self, other);
  Value torpedo = c.call(F_instance_create, {c.get(V_x).real() + 16, c.get(V_y).real() + 16, obj_torpedoted});
  c.set(V_mytorpedo, torpedo);
  bool left = !Exists(c, obj_zazev) || c.of(obj_zazev, V_x) < c.get(V_x);
  c.setOf(torpedo, V_direct, left ? -1 : 1);
  c.setOf(torpedo, V_vspeed, 1);
  c.set(V_vspeed, 1);
  c.setAlarm(1, 32);
}

void zbl_Object_obj_torpedoglove_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_torpedoglove_Alarm_1", self, other);
  c.set(V_vspeed, 0);
  c.set(V_y, c.get(V_ystart).real() + 32);
  Value torpedo = c.get(V_mytorpedo);
  if (Exists(c, torpedo)) {
    c.setOf(torpedo, V_vspeed, 0);
    c.setOf(torpedo, V_y, c.of(torpedo, V_ystart).real() + 32);
  }
  c.setAlarm(2, 10);
}

void zbl_Object_obj_torpedoglove_Alarm_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_torpedoglove_Alarm_2", self, other);
  c.set(V_image_index, 1);
  Value torpedo = c.get(V_mytorpedo);
  if (Exists(c, torpedo)) {
    c.with(torpedo, [&] {
      c.set(V_hspeed, c.get(V_direct));
      c.set(V_image_speed, 0.15);
      c.setAlarm(0, 4);
    });
  }
  c.setAlarm(3, 10);
}

void zbl_Object_obj_torpedoglove_Alarm_3(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_torpedoglove_Alarm_3", self, other);
  c.set(V_vspeed, -1);
  c.setAlarm(4, 32);
}

void zbl_Object_obj_torpedoglove_Alarm_4(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_torpedoglove_Alarm_4", self, other);
  c.set(V_vspeed, 0);
  c.set(V_y, c.get(V_ystart));
  c.set(V_image_index, 0);
  c.setAlarm(0, 150);
}

// obj_torpedoted: once let go it runs straight at 1 through everything, trailing bubbles.

void zbl_Object_obj_torpedoted_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_torpedoted_Create_0", self, other);
  game::Contract(c, 1, 0, 60);
  c.set(V_direct, -1);
  c.set(V_image_speed, 0);
}

// A bubble over the torpedo's back end, at a random height in its upper half.
void zbl_Object_obj_torpedoted_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_torpedoted_Alarm_0", self, other);
  double x = c.get(V_x).real() - 4 - 12 * c.get(V_direct).real();
  double y = c.get(V_y).real() + c.call(F_random, {8}).real();
  Value bubble = c.call(F_instance_create, {x, y, obj_smoke});
  c.setOf(bubble, V_sprite_index, spr_bubble2);
  c.setAlarm(0, 4);
}

void zbl_Object_obj_torpedoted_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_torpedoted_Step_0", self, other);
  game::GoneOutsideView(c);
}

void zbl_Object_obj_torpedoted_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_torpedoted_Other_11", self, other);
  game::BodyParts(c, spr_torpedoted_parts, {0, 1, 2});
}

void zbl_Object_obj_torpedoted_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_torpedoted_Draw_0", self, other);
  game::FacingDraw(c, 0);
}

// obj_montyjump: the mole's leap out of the ground under half gravity; on a floor, not rising, it
// becomes a running obj_monty with its hit points.

void zbl_Object_obj_montyjump_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_montyjump_Create_0", self, other);
  game::Contract(c, 0, 0, 40);
  c.set(V_image_speed, 0);
  c.set(V_vspeed, -4);
}

void zbl_Object_obj_montyjump_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_montyjump_Step_0", self, other);
  c.call(F_event_inherited);
  if (!NumberIs(c.get(V_gravity), 0)) {
    c.set(V_gravity, 0.125);
    return;
  }
  if (c.get(V_vspeed) < Value(0)) return;
  Value monty = c.call(F_instance_create, {c.get(V_x).real() + 8, c.get(V_y), obj_monty});
  c.setOf(monty, V_hp, c.get(V_hp));
  game::Destroy(c);
}

void zbl_Object_obj_montyjump_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_montyjump_Other_11", self, other);
  game::BodyParts(c, spr_montymole_parts, {0, 1, 2, 2});
}

// obj_monty: runs towards the player's side, 0.05 faster a step up to 1.5; a turn sends it back at
// full speed.

void zbl_Object_obj_monty_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_monty_Create_0", self, other);
  game::Contract(c, 0, 0, 40);
  c.set(V_direct, -1);
}

namespace {

constexpr double kMontyTop = 1.5, kMontyPush = 0.05;
constexpr game::Chaser kMontyChase{kMontyPush, kMontyTop, false};

}  // namespace

void zbl_Object_obj_monty_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_monty_Step_0", self, other);
  game::StepAndRebound(c, kMontyTop);
  game::ChaseAcross(c, kMontyChase);
  c.set(V_image_speed, c.get(V_speed).real() / 3);
}

void zbl_Object_obj_monty_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_monty_Other_11", self, other);
  game::BodyParts(c, spr_montymole_parts, {0, 1, 2, 2});
}

void zbl_Object_obj_monty_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_monty_Draw_0", self, other);
  game::FacingDraw(c, 0);
}

// obj_lakitu_egg: tossed up from the lakitu; blows up at a wall, on landing or on the player.

void zbl_Object_obj_lakitu_egg_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_lakitu_egg_Create_0", self, other);
  c.set(V_hardness, 0);
  c.set(V_stomp, 1);
  c.set(V_image_speed, 0.3);
  c.set(V_vspeed, -4);
}

void zbl_Object_obj_lakitu_egg_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_lakitu_egg_Step_0", self, other);
  game::BombFlight(c);
}

void zbl_Object_obj_lakitu_egg_Collision_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_lakitu_egg_Collision_0", self, other);
  game::Explode(c);
}

// obj_lakituticker: brings the killed lakitu back, with its range, 1000 steps later, unless the
// level's music has been stopped by then.

void zbl_Object_obj_lakituticker_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_lakituticker_Create_0", self, other);
  c.setAlarm(0, 1000);
}

void zbl_Object_obj_lakituticker_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_lakituticker_Alarm_0", self, other);
  if (!NumberIs(c.of(obj_levelmanager, V_musicdisabled), 0)) return;
  Value lakitu = c.call(F_instance_create, {c.get(V_x), c.get(V_y), c.get(V_mylakitu)});
  c.setOf(lakitu, V_xmin, c.get(V_xmin));
  c.setOf(lakitu, V_xmax, c.get(V_xmax));
  game::Destroy(c);
}

// obj_crumblebones: a dry bones or bony beetle (told by the sprite) fallen apart. It lies 200
// steps, shakes 16 times and gets up as the enemy again with its hit points.

namespace {

bool BonyBeetle(Code& c) { return NumberIs(c.get(V_sprite_index), spr_bonybeetle_crumble); }

}  // namespace

void zbl_Object_obj_crumblebones_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_crumblebones_Create_0", self, other);
  game::Contract(c, 1, -1, 80);
  c.set(V_image_speed, 0);
  Play(c, snd_crumble);
  c.set(V_shake, 0);
  c.setAlarm(0, 8);
}

void zbl_Object_obj_crumblebones_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_crumblebones_Alarm_0", self, other);
  c.set(V_image_index, 1);
  c.setAlarm(1, 200);
}

void zbl_Object_obj_crumblebones_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_crumblebones_Alarm_1", self, other);
  if (c.get(V_shake) < Value(16)) {
    c.add(V_x, 1);
    c.add(V_shake, 1);
    c.setAlarm(2, 2);
  } else {
    c.setAlarm(3, 8);
    c.set(V_image_index, 0);
  }
}

void zbl_Object_obj_crumblebones_Alarm_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_crumblebones_Alarm_2", self, other);
  c.add(V_x, -1);
  c.setAlarm(1, 2);
}

void zbl_Object_obj_crumblebones_Alarm_3(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_crumblebones_Alarm_3", self, other);
  int32_t enemy = BonyBeetle(c) ? obj_bonybeetle : obj_drybones;
  Value rebuilt = c.call(F_instance_create, {c.get(V_x), c.get(V_y), enemy});
  c.setOf(rebuilt, V_hp, c.get(V_hp));
  game::Destroy(c);
}

void zbl_Object_obj_crumblebones_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_crumblebones_Other_11", self, other);
  if (BonyBeetle(c))
    game::BodyParts(c, spr_bonybeetle_parts, {0, 1, 2, 2});
  else
    game::BodyParts(c, spr_drybones_parts, {0, 1, 2, 3, 3});
}

// obj_firesnake_part: a tail flame that hops when its head arms it; inert to stomps and hits.

void zbl_Object_obj_firesnake_part_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firesnake_part_Create_0", self, other);
  game::Contract(c, 100, -1, 1000);
  c.set(V_direct, -1);
  c.set(V_inv, 1);
  c.set(V_image_speed, 0.15);
}

void zbl_Object_obj_firesnake_part_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firesnake_part_Alarm_0", self, other);
  c.set(V_vspeed, -3.85);
  c.add(V_y, -1);
  c.set(V_hspeed, c.get(V_direct));
}

// Stops on landing; aloft it falls under 0.15.
void zbl_Object_obj_firesnake_part_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firesnake_part_Step_0", self, other);
  c.userEvent(3);
  c.userEvent(4);
  if (NumberIs(c.get(V_gravity), 0))
    c.set(V_hspeed, 0);
  else
    c.set(V_gravity, 0.15);
}

void zbl_Object_obj_firesnake_part_Other_24(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firesnake_part_Other_24", self, other);
  game::EmitLight(c, spr_smallerdark, game::kFireLight);
}
