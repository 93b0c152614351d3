// The castle's ground enemies: the panser that spits fire upwards, and the dry bones and bony
// beetle that fall into a heap of bones at every hit that leaves them standing.
#include <cmath>

#include "game/common/Enemy.h"
#include "game/common/Script.h"

using game::Code;
using game::NumberIs;
using game::Value;

namespace {

constexpr double kBonesHp = 80;
constexpr double kWalkAnimation = 0.15;
constexpr double kBeetleWalk = 200;

// The contract of the dry bones and bony beetle: the stroller's, armoured.
void BonesContract(Code& c) {
  game::StrollerContract(c, 3, kBonesHp);
  c.set(V_hardness, 1);
}

// The enemy Step, then the turn at a ledge.
void PatrolStep(Code& c) {
  c.call(F_event_inherited);
  c.userEvent(6);
}

// After the enemy's hit: still standing, it becomes a heap of bones keeping its hit points
// (-1: the heap's own sprite).
void HitCrumbles(Code& c, int32_t heapSprite) {
  c.call(F_event_inherited);
  if (!(c.get(V_hp) > Value(0))) return;
  Value heap = c.call(F_instance_create, {c.call(F_round, {c.get(V_x)}), c.get(V_y), obj_crumblebones});
  Value direct = c.get(V_direct), hp = c.get(V_hp), maxhp = c.get(V_maxhp);
  c.with(heap, [&] {
    c.set(V_image_xscale, direct);
    c.set(V_hp, hp);
    c.set(V_maxhp, maxhp);
    if (heapSprite >= 0) c.set(V_sprite_index, heapSprite);
  });
  c.call(F_instance_destroy);
}

// Whether the player stands within 32 pixels of this instance's x, either side.
bool PlayerClose(Code& c) {
  if (!game::Exists(c, obj_zazev)) return false;
  double dx = c.of(obj_zazev, V_x).real() - c.get(V_x).real();
  return std::fabs(dx) < 32;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// obj_panser_green

void zbl_Object_obj_panser_green_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_panser_green_Create_0", self, other);
  game::Contract(c, 0, 1, 50);
  c.set(V_image_speed, 0);
  c.set(V_fire, 0);
  c.setAlarm(0, 7);
  c.setAlarm(1, 32 + c.call(F_random, {64}).real());
}

// The idle flicker between frames 0 and 1; an open mouth is left open.
void zbl_Object_obj_panser_green_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_panser_green_Alarm_0", self, other);
  Value frame = c.get(V_image_index);
  if (!NumberIs(frame, 2)) c.set(V_image_index, NumberIs(frame, 0) ? 1 : 0);
  c.setAlarm(0, 7);
}

// A fireball, a second one in about one volley in four, then the mouth closes until the next volley.
void zbl_Object_obj_panser_green_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_panser_green_Alarm_1", self, other);
  Value fire = c.get(V_fire);
  bool spit = NumberIs(fire, 0) || (NumberIs(fire, 1) && c.call(F_random, {100}).real() > 75);
  if (!spit) {
    c.set(V_fire, 0);
    c.set(V_image_index, 0);
    c.setAlarm(1, 16 + c.call(F_random, {48}).real());
    return;
  }
  c.set(V_fire, fire.real() + 1);
  c.set(V_image_index, 2);
  c.call(F_instance_create, {c.get(V_x), c.get(V_y), obj_panserfire});
  c.setAlarm(1, 30);
}

void zbl_Object_obj_panser_green_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_panser_green_Other_11", self, other);
  game::BodyParts(c, spr_panser_parts, {0, 1, 2, 2});
}

// ---------------------------------------------------------------------------------------------
// obj_drybones

void zbl_Object_obj_drybones_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_drybones_Create_0", self, other);
  BonesContract(c);
}

void zbl_Object_obj_drybones_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_drybones_Step_0", self, other);
  PatrolStep(c);
}

void zbl_Object_obj_drybones_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_drybones_Other_10", self, other);
  HitCrumbles(c, -1);
}

void zbl_Object_obj_drybones_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_drybones_Other_11", self, other);
  game::BodyParts(c, spr_drybones_parts, {0, 1, 2, 3, 3});
}

void zbl_Object_obj_drybones_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_drybones_Draw_0", self, other);
  game::FacingDraw(c);
}

// ---------------------------------------------------------------------------------------------
// obj_bonybeetle

void zbl_Object_obj_bonybeetle_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bonybeetle_Create_0", self, other);
  BonesContract(c);
  c.setAlarm(0, kBeetleWalk);
}

void zbl_Object_obj_bonybeetle_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bonybeetle_Step_0", self, other);
  PatrolStep(c);
}

// The end of a walk: it stops once the player is not close, and raises its spikes 10 steps later.
void zbl_Object_obj_bonybeetle_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bonybeetle_Alarm_0", self, other);
  if (PlayerClose(c)) {
    c.setAlarm(0, 1);
    return;
  }
  c.set(V_hspeed, 0);
  c.setAlarm(1, 10);
}

void zbl_Object_obj_bonybeetle_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bonybeetle_Alarm_1", self, other);
  c.set(V_sprite_index, spr_bonybeetle_hide);
  c.set(V_stomp, 2);
  c.set(V_image_speed, 0);
  c.setAlarm(2, 8);
  c.setAlarm(3, 208);
  c.setAlarm(4, 216);
}

void zbl_Object_obj_bonybeetle_Alarm_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bonybeetle_Alarm_2", self, other);
  c.set(V_image_index, 1);
}

void zbl_Object_obj_bonybeetle_Alarm_3(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bonybeetle_Alarm_3", self, other);
  c.set(V_image_index, 0);
}

// The spikes are down: stompable again, walking two steps later.
void zbl_Object_obj_bonybeetle_Alarm_4(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bonybeetle_Alarm_4", self, other);
  c.set(V_stomp, 3);
  c.set(V_sprite_index, spr_bonybeetle);
  c.set(V_image_speed, kWalkAnimation);
  c.setAlarm(10, 2);
  c.setAlarm(0, kBeetleWalk);
}

void zbl_Object_obj_bonybeetle_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bonybeetle_Other_10", self, other);
  HitCrumbles(c, spr_bonybeetle_crumble);
}

void zbl_Object_obj_bonybeetle_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bonybeetle_Other_11", self, other);
  game::BodyParts(c, spr_bonybeetle_parts, {0, 1, 2, 2});
}

void zbl_Object_obj_bonybeetle_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bonybeetle_Draw_0", self, other);
  game::FacingDraw(c);
}
