// The fire chomp, a flying head that homes in on the player and spits its tail of four fireballs one
// by one before it blows up, and the tail pieces that follow it as a chain.
#include "game/common/Actions.h"
#include "game/common/Data.h"
#include "game/common/Enemy.h"
#include "game/common/Script.h"

using game::Code;
using game::NumberIs;
using game::Value;

namespace {

constexpr int kTails = 4;
constexpr double kTurn = 8;

// point_direction from the origin to (x, y).
Value DirectionTo(Code& c, const Value& x, const Value& y) {
  return c.call(F_point_direction, {c.get(V_x), c.get(V_y), x, y});
}

Value DirectionToPlayer(Code& c) { return DirectionTo(c, c.of(obj_zazev, V_x), c.of(obj_zazev, V_y)); }

void TurnTowards(Code& c, const Value& direction) {
  c.script(zbl_Script_turn_towards_direction, {direction, kTurn});
}

// Destroys the instance if it is still there.
void DestroyIfAny(Code& c, const Value& id) {
  if (game::Exists(c, id)) c.with(id, [&] { game::Destroy(c); });
}

}  // namespace

// obj_firechomp: flies 200 steps, stops 10, spits the last tail piece, waits 30; with no tail left
// it flashes for 60 steps and explodes.

void zbl_Object_obj_firechomp_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firechomp_Create_0", self, other);
  game::WalkerContract(c, 0, 50);
  c.set(V_hardness, 1);  // armoured
  c.set(V_image_speed, 0);
  c.set(V_mytails, kTails);
  double x = c.get(V_x).real() + 8;
  Value y = c.get(V_y);
  for (int i = 0; i < kTails; ++i) c.setAt(V_mytail, i, c.call(F_instance_create, {x, y, obj_firechomp_tail}));
  c.setOf(c.getAt(V_mytail, 0), V_parent, c.get(V_id));
  for (int i = 1; i < kTails; ++i) c.setOf(c.getAt(V_mytail, i), V_parent, c.getAt(V_mytail, i - 1));
  c.setAlarm(0, 2);
}

// Keeps its tail awake while it is.
void zbl_Object_obj_firechomp_Step_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firechomp_Step_1", self, other);
  for (int i = 0; i < kTails; ++i) {
    Value piece = c.getAt(V_mytail, i);
    if (!game::Exists(c, piece)) c.call(F_instance_activate_object, {piece});
  }
}

// Steers towards the player and faces it; without one it does nothing.
void zbl_Object_obj_firechomp_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firechomp_Step_0", self, other);
  if (!game::Exists(c, obj_zazev)) return;
  TurnTowards(c, DirectionToPlayer(c));
  Value centre = c.get(V_x).real() + 8, px = c.of(obj_zazev, V_x);
  if (centre > px) c.set(V_direct, -1);
  if (centre < px) c.set(V_direct, 1);
}

void zbl_Object_obj_firechomp_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firechomp_Alarm_0", self, other);
  if (game::Exists(c, obj_zazev)) c.set(V_direction, DirectionToPlayer(c));
  c.set(V_speed, 1);
  c.setAlarm(1, 200);
  if (NumberIs(c.get(V_mytails), 0)) c.set(V_image_index, 0);
}

void zbl_Object_obj_firechomp_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firechomp_Alarm_1", self, other);
  c.set(V_speed, 0);
  if (game::Above(c.get(V_mytails), 0)) c.set(V_image_index, 1);
  c.setAlarm(2, 10);
}

// Spits the last tail piece as a fire, or flashes when none is left.
void zbl_Object_obj_firechomp_Alarm_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firechomp_Alarm_2", self, other);
  if (!game::Above(c.get(V_mytails), 0)) {
    c.set(V_sprite_index, spr_firechomp_flash);
    c.set(V_image_speed, 0.3);
    c.setAlarm(3, 60);
    return;
  }
  c.set(V_image_index, 2);
  Value fire = c.call(F_instance_create, {c.get(V_x).real() + 8, c.get(V_y), obj_reznor_fire});
  c.setOf(fire, V_sprite_index, spr_firechomp_fire);
  c.setOf(fire, V_speed, 1);
  c.add(V_mytails, -1);
  DestroyIfAny(c, c.getAt(V_mytail, c.get(V_mytails).integer()));
  c.setAlarm(0, 30);
}

void zbl_Object_obj_firechomp_Alarm_3(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firechomp_Alarm_3", self, other);
  game::Explode(c);
}

// Killed or exploded, it takes its remaining tail with it.
void zbl_Object_obj_firechomp_Destroy_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firechomp_Destroy_0", self, other);
  for (int i = 0; i < kTails; ++i) DestroyIfAny(c, c.getAt(V_mytail, i));
}

// The head's two pieces and one more for each tail piece still attached.
void zbl_Object_obj_firechomp_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firechomp_Other_11", self, other);
  game::BodyParts(c, spr_firechomp_parts, {0, 1});
  for (int i = 0; i < c.get(V_mytails).integer(); ++i) game::BodyParts(c, spr_firechomp_parts, {2});
}

void zbl_Object_obj_firechomp_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firechomp_Draw_0", self, other);
  game::FacingDraw(c, 8 - 8 * c.get(V_direct).real());
}

// obj_firechomp_tail: chases the point 8 pixels right of its leader's origin at 1, turning at most
// 8 a step, and halts while touching it or while the leader is away.

void zbl_Object_obj_firechomp_tail_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firechomp_tail_Create_0", self, other);
  c.set(V_direct, -1);
  c.set(V_image_speed, 0.3);
}

void zbl_Object_obj_firechomp_tail_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firechomp_tail_Step_0", self, other);
  Value leader = c.get(V_parent);
  if (!game::Exists(c, leader) || game::MeetsHere(c, leader)) {
    c.set(V_speed, 0);
    return;
  }
  Value towards = DirectionTo(c, c.of(leader, V_x).real() + 8, c.of(leader, V_y));
  if (NumberIs(c.get(V_speed), 0)) {
    c.set(V_speed, 1);
    c.set(V_direction, towards);
  }
  c.set(V_direct, c.of(leader, V_direct));
  TurnTowards(c, towards);
}

// The player loses whatever its `damage` holds.
void zbl_Object_obj_firechomp_tail_Collision_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firechomp_tail_Collision_0", self, other);
  c.userEventOf(game::kOther, 0);
}

void zbl_Object_obj_firechomp_tail_Other_24(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firechomp_tail_Other_24", self, other);
  game::EmitLight(c, spr_smallerdark, game::kFireLight);
}

void zbl_Object_obj_firechomp_tail_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firechomp_tail_Draw_0", self, other);
  game::FacingDraw(c);
}
