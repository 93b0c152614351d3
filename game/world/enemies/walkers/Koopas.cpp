// The koopas: the plain, red and hyper walkers that leave their shells, the parakoopas that fly
// until a hit tears their wings off, and the jumping koopa.

#include "game/common/Chase.h"
#include "game/common/Circling.h"
#include "game/common/Enemy.h"
#include "game/common/Script.h"

using game::Code;
using game::NumberIs;
using game::Value;

namespace {

constexpr double kFullSpeed = 1.5;
constexpr double kCharge = 0.05;
constexpr game::Chaser kCharger{kCharge, kFullSpeed, false};

// The contract of a hyper koopa: standing, it charges two steps later.
void ChargerContract(Code& c, double hp) {
  game::WalkerContract(c, 0, hp);
  c.setAlarm(10, 2);
  c.set(V_chargenow, 0);
}

// After the enemy's hit: a killed koopa leaves its shell where it stood (-1: the shell's own sprite).
void HitLeavesShell(Code& c, int32_t shellSprite) {
  c.call(F_event_inherited);
  if (c.get(V_hp) > Value(0)) return;
  Value shell = c.call(F_instance_create, {c.get(V_x).real() - 8, c.get(V_y), obj_shell});
  if (shellSprite >= 0) c.setOf(shell, V_sprite_index, shellSprite);
}

// Once charging, accelerates towards the player's x (left when level with it) and faces it; false
// before then or without a player.
bool Charge(Code& c) { return NumberIs(c.get(V_chargenow), 1) && game::ChaseAcross(c, kCharger); }

// A hit leaving 1 to 30 hit points: the walker of the table takes its place with its hit points
// (and its speed when asked), and the wings fly off.
void WingDrop(Code& c, int32_t walker, bool keepSpeed) {
  Value hp = c.get(V_hp);
  if (!(hp > Value(0) && hp <= Value(30))) return;
  Value koopa = c.call(F_instance_create, {c.get(V_x), c.get(V_y), walker});
  Value maxhp = c.get(V_maxhp), hspeed = c.get(V_hspeed);
  c.with(koopa, [&] {
    if (keepSpeed) c.set(V_hspeed, hspeed);
    c.set(V_hp, hp);
    c.set(V_maxhp, maxhp);
  });
  game::BodyParts(c, spr_koopa_parts, {5, 5});
  c.call(F_instance_destroy);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// obj_koopa, obj_koopa_red, obj_koopa_hyper

void zbl_Object_obj_koopa_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_koopa_Create_0", self, other);
  game::StrollerContract(c, 0, 40);
}

void zbl_Object_obj_koopa_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_koopa_Other_10", self, other);
  HitLeavesShell(c, -1);
}

void zbl_Object_obj_koopa_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_koopa_Other_11", self, other);
  game::BodyParts(c, spr_koopa_parts, {0, 1, 1});
}

void zbl_Object_obj_koopa_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_koopa_Draw_0", self, other);
  game::FacingDraw(c);
}

void zbl_Object_obj_koopa_red_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_koopa_red_Create_0", self, other);
  game::StrollerContract(c, 0, 40);
}

// Walks like the koopa and turns back at ledges.
void zbl_Object_obj_koopa_red_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_koopa_red_Step_0", self, other);
  c.call(F_event_inherited);
  c.userEvent(6);
}

void zbl_Object_obj_koopa_red_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_koopa_red_Other_10", self, other);
  HitLeavesShell(c, spr_shell_red);
}

void zbl_Object_obj_koopa_red_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_koopa_red_Other_11", self, other);
  game::BodyParts(c, spr_koopa_parts, {2, 4, 4});
}

void zbl_Object_obj_koopa_red_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_koopa_red_Draw_0", self, other);
  game::FacingDraw(c);
}

void zbl_Object_obj_koopa_hyper_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_koopa_hyper_Create_0", self, other);
  ChargerContract(c, 40);
}

// Replaces the start of walking: the chase begins.
void zbl_Object_obj_koopa_hyper_Alarm_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_koopa_hyper_Alarm_10", self, other);
  c.set(V_chargenow, 1);
}

void zbl_Object_obj_koopa_hyper_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_koopa_hyper_Step_0", self, other);
  game::StepAndRebound(c, kFullSpeed);
  Charge(c);
  c.set(V_image_speed, c.get(V_speed).real() / 3);
}

void zbl_Object_obj_koopa_hyper_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_koopa_hyper_Other_10", self, other);
  HitLeavesShell(c, spr_shell_hyper);
}

void zbl_Object_obj_koopa_hyper_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_koopa_hyper_Other_11", self, other);
  game::BodyParts(c, spr_koopa_parts, {3, 4, 4});
}

void zbl_Object_obj_koopa_hyper_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_koopa_hyper_Draw_0", self, other);
  game::FacingDraw(c);
}

// ---------------------------------------------------------------------------------------------
// obj_parakoopa (and obj_parakoopa_red through it), obj_parakoopa_hyper

namespace {


// Faces its motion; moving only up or down, it faces the player.
void FaceFlight(Code& c) {
  double hspeed = c.get(V_hspeed).real();
  if (!NumberIs(Value(hspeed), 0)) {
    c.set(V_direct, hspeed > 0 ? 1 : -1);
  } else if (!NumberIs(c.get(V_vspeed), 0) && game::Exists(c, obj_zazev)) {
    c.set(V_direct, game::PlayerLeftOrLevel(c) ? -1 : 1);
  }
}

// A path marker pushes a drifting parakoopa its way, every step of overlap.
void DriftOnPath(Code& c, int32_t var, double by) {
  if (NumberIs(c.get(V_type), 0)) c.set(var, c.get(var).real() + by);
}

// Hovers off the ground: bounces up from a floor, and never keeps the gravity it was given.
void Hover(Code& c) {
  if (NumberIs(c.get(V_gravity), 0))
    c.set(V_vspeed, -1);
  else
    c.set(V_gravity, 0);
}

void ChaseUpDown(Code& c) {
  bool up = c.of(obj_zazev, V_y) <= c.get(V_y);
  c.set(V_vspeed, game::HeldWithin(c.get(V_vspeed).real() + (up ? -kCharge : kCharge), kFullSpeed));
}

}  // namespace

void zbl_Object_obj_parakoopa_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_parakoopa_Create_0", self, other);
  game::WalkerContract(c, 0, 50);
}

// The flight mode: a circle when it starts on a circle marker, else the drift along path markers.
void zbl_Object_obj_parakoopa_Other_4(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_parakoopa_Other_4", self, other);
  game::CircleFromMarker(c);
}

void zbl_Object_obj_parakoopa_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_parakoopa_Step_0", self, other);
  FaceFlight(c);
  c.set(V_image_speed, c.get(V_speed).real() / 6);
  Value type = c.get(V_type);
  if (NumberIs(type, 1)) c.add(V_direction, -game::kCircleTurn);
  if (NumberIs(type, 2)) c.add(V_direction, game::kCircleTurn);
}

void zbl_Object_obj_parakoopa_Collision_427(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_parakoopa_Collision_427", self, other);
  DriftOnPath(c, V_hspeed, game::kArrowPush);
}

void zbl_Object_obj_parakoopa_Collision_426(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_parakoopa_Collision_426", self, other);
  DriftOnPath(c, V_hspeed, -game::kArrowPush);
}

void zbl_Object_obj_parakoopa_Collision_425(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_parakoopa_Collision_425", self, other);
  DriftOnPath(c, V_vspeed, game::kArrowPush);
}

void zbl_Object_obj_parakoopa_Collision_424(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_parakoopa_Collision_424", self, other);
  DriftOnPath(c, V_vspeed, -game::kArrowPush);
}

void zbl_Object_obj_parakoopa_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_parakoopa_Other_10", self, other);
  c.call(F_event_inherited);
  c.userEvent(12);
}

void zbl_Object_obj_parakoopa_Other_22(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_parakoopa_Other_22", self, other);
  WingDrop(c, obj_koopa, false);
}

void zbl_Object_obj_parakoopa_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_parakoopa_Other_11", self, other);
  game::BodyParts(c, spr_koopa_parts, {0, 1, 1, 5, 5});
}

void zbl_Object_obj_parakoopa_Other_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_parakoopa_Other_0", self, other);
  game::Destroy(c);
}

void zbl_Object_obj_parakoopa_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_parakoopa_Draw_0", self, other);
  game::FacingDraw(c);
}

void zbl_Object_obj_parakoopa_red_Other_22(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_parakoopa_red_Other_22", self, other);
  WingDrop(c, obj_koopa_red, false);
}

void zbl_Object_obj_parakoopa_red_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_parakoopa_red_Other_11", self, other);
  game::BodyParts(c, spr_koopa_parts, {2, 4, 4, 5, 5});
}

void zbl_Object_obj_parakoopa_hyper_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_parakoopa_hyper_Create_0", self, other);
  ChargerContract(c, 50);
}

void zbl_Object_obj_parakoopa_hyper_Alarm_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_parakoopa_hyper_Alarm_10", self, other);
  c.set(V_chargenow, 1);
}

void zbl_Object_obj_parakoopa_hyper_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_parakoopa_hyper_Step_0", self, other);
  game::StepAndRebound(c, kFullSpeed);
  Hover(c);
  if (Charge(c)) ChaseUpDown(c);
  c.set(V_image_speed, c.get(V_speed).real() / 4);
}

void zbl_Object_obj_parakoopa_hyper_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_parakoopa_hyper_Other_10", self, other);
  c.call(F_event_inherited);
  c.userEvent(12);
}

void zbl_Object_obj_parakoopa_hyper_Other_22(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_parakoopa_hyper_Other_22", self, other);
  WingDrop(c, obj_koopa_hyper, false);
}

void zbl_Object_obj_parakoopa_hyper_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_parakoopa_hyper_Other_11", self, other);
  game::BodyParts(c, spr_koopa_parts, {3, 4, 4, 5, 5});
}

void zbl_Object_obj_parakoopa_hyper_Other_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_parakoopa_hyper_Other_0", self, other);
  game::Destroy(c);
}

void zbl_Object_obj_parakoopa_hyper_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_parakoopa_hyper_Draw_0", self, other);
  game::FacingDraw(c);
}

// ---------------------------------------------------------------------------------------------
// obj_jumpingkoopa

void zbl_Object_obj_jumpingkoopa_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_jumpingkoopa_Create_0", self, other);
  game::StrollerContract(c, 0, 50);
}

// Jumps again each time the vertical motion finds it standing.
void zbl_Object_obj_jumpingkoopa_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_jumpingkoopa_Step_0", self, other);
  c.call(F_event_inherited);
  if (NumberIs(c.get(V_gravity), 0)) c.set(V_vspeed, -6);
}

void zbl_Object_obj_jumpingkoopa_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_jumpingkoopa_Other_10", self, other);
  c.call(F_event_inherited);
  WingDrop(c, obj_koopa, true);
}

void zbl_Object_obj_jumpingkoopa_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_jumpingkoopa_Other_11", self, other);
  game::BodyParts(c, spr_koopa_parts, {0, 1, 1, 5, 5});
}

void zbl_Object_obj_jumpingkoopa_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_jumpingkoopa_Draw_0", self, other);
  game::FacingDraw(c);
}
