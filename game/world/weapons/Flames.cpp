// Fire that enemies and weapons put into the world: the flame puffs of flamethrowers, nozzles and
// engines, and the plants' slow fireball. None is used up by what it burns.
#include "game/common/Actions.h"
#include "game/common/Enemy.h"
#include "game/common/Data.h"
#include "game/common/Script.h"
#include "game/common/Sound.h"

using game::Code;
using game::NumberIs;
using game::GoneOutsideView;
using game::Value;

namespace {

constexpr double kEngineDepth = 10, kActiveDepth = 0;
constexpr double kEnemyBurn = 5, kPlayerBurn = 4;

bool Active(Code& c) { return NumberIs(c.get(V_depth), kActiveDepth); }

// A whole number from -2 to 2.
double Jitter(Code& c) { return c.call(F_irandom, {4}).real() - 2; }

// Sets the touched instance's damage and runs its hit.
void Burn(Code& c, double damage) {
  c.with(game::kOther, [&] {
    c.set(V_damage, damage);
    c.userEvent(0);
  });
}

// Whether the puff dies out where it is, at (x, y): a solid (`inSolid`), a facing slope, a floor it
// falls onto (`onFloor`: whether it meets an obj_solidtop).
bool Quenched(Code& c, const Value& x, const Value& y, bool inSolid, bool onFloor) {
  if (inSolid) return true;
  Value hspeed = c.get(V_hspeed), vspeed = c.get(V_vspeed);
  bool fast = vspeed > Value(3);  // falling fast, either side
  return (vspeed > Value(0) && onFloor) ||
         game::FacingSlopeAt(c, x, y, hspeed > Value(0) || fast, hspeed < Value(0) || fast);
}

}  // namespace

// obj_flamethrower_fire: one puff of a jet. Harmless for 3 steps, then it burns every enemy and
// player it touches; it dies out against solids, facing slopes, one-way floors it falls onto, or
// when it has slowed down.

void zbl_Object_obj_flamethrower_fire_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_flamethrower_fire_Create_0", self, other);
  c.set(V_image_speed, 0.3);
  c.setAlarm(0, 3);
  game::Play(c, snd_podoboo);
  c.set(V_friction, 0.2);
  c.add(V_x, Jitter(c));
  c.add(V_y, Jitter(c));
}

// Active from now on; the jet fans out by a turn in [-20, 20) degrees.
void zbl_Object_obj_flamethrower_fire_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_flamethrower_fire_Alarm_0", self, other);
  c.set(V_depth, kActiveDepth);
  double from = c.get(V_direction).real() - 20;
  c.set(V_direction, from + c.call(F_random, {40}).real());
}

// An engine's puff (depth 10) passes everything until it is active. The ice it touches breaks even
// when the puff has just died out. Ice is a solid: out of solids the puff touches none. Every solid
// is an obj_solidtop: out of those, it touches no solid either.
void zbl_Object_obj_flamethrower_fire_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_flamethrower_fire_Step_0", self, other);
  if (NumberIs(c.get(V_depth), kEngineDepth)) return;
  bool out = c.get(V_speed) < Value(0.1);
  Value x = c.get(V_x), y = c.get(V_y);
  bool onFloor = MeetsAt(c, x, y, obj_solidtop);
  bool inSolid = onFloor && MeetsAt(c, x, y, obj_solid);
  if (inSolid) {
    Value ice = c.call(F_instance_place, {x, y, obj_icecoin});
    if (Found(ice)) {
      c.userEventOf(ice, 0);
      x = c.get(V_x);
      y = c.get(V_y);
      inSolid = MeetsAt(c, x, y, obj_solid);  // the ice may be gone
      onFloor = inSolid || MeetsAt(c, x, y, obj_solidtop);
    }
  }
  if (out || Quenched(c, x, y, inSolid, onFloor)) c.call(F_instance_destroy);
}

void zbl_Object_obj_flamethrower_fire_Collision_290(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_flamethrower_fire_Collision_290", self, other);
  if (Active(c) && Code::compareOf(c.other, V_hardness, game::kImmuneHardness) < 0) Burn(c, kEnemyBurn);
}

void zbl_Object_obj_flamethrower_fire_Collision_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_flamethrower_fire_Collision_0", self, other);
  if (Active(c)) Burn(c, kPlayerBurn);
}

void zbl_Object_obj_flamethrower_fire_Other_24(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_flamethrower_fire_Other_24", self, other);
  game::EmitLight(c, spr_smalldark, game::kFireLight);
}

// obj_plantfire: a fireball flying at 1 along the direction its plant gave it, drawn behind the
// plant for its first 8 steps.

void zbl_Object_obj_plantfire_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_plantfire_Create_0", self, other);
  c.set(V_image_speed, 0.15);
  c.set(V_speed, 1);
  c.setAlarm(0, 8);
}

void zbl_Object_obj_plantfire_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_plantfire_Alarm_0", self, other);
  c.set(V_depth, 0);
}

void zbl_Object_obj_plantfire_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_plantfire_Step_0", self, other);
  GoneOutsideView(c);
}

void zbl_Object_obj_plantfire_Collision_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_plantfire_Collision_0", self, other);
  Burn(c, kPlayerBurn);
}

void zbl_Object_obj_plantfire_Other_24(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_plantfire_Other_24", self, other);
  game::EmitLight(c, spr_smallerdark, game::kFireLight);
}

// The fire of fire, desert and castle enemies: the volcano lotus's balls, the panser's fire ball,
// the firebar's balls, the roto-disc's faint copy and the dino torch's nozzle.

namespace {

constexpr double kBallBurn = 3;
constexpr double kOrbitTurn = 1.7925;

// Circles its centre: clockwise for `ready` 1, else counter-clockwise.
void Orbit(Code& c) {
  double turn = NumberIs(c.get(V_ready), 1) ? -kOrbitTurn : kOrbitTurn;
  c.add(V_direction, turn);
}

}  // namespace

void zbl_Object_obj_lotusball_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_lotusball_Create_0", self, other);
  c.set(V_image_speed, 0.3);
  c.set(V_speed, 3);
  c.set(V_gravity, 0.0675);
}

// Sideways drift slows by 0.05 a step and snaps to 0 once (nearly) there.
void zbl_Object_obj_lotusball_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_lotusball_Step_0", self, other);
  Value hspeed = c.get(V_hspeed);
  if (hspeed < Value(0.00025) && hspeed > Value(-0.00025))
    c.set(V_hspeed, 0);
  else if (hspeed > Value(0))
    c.set(V_hspeed, hspeed.real() - 0.05);
  else if (hspeed < Value(0))
    c.set(V_hspeed, hspeed.real() + 0.05);
  GoneOutsideView(c);
}

void zbl_Object_obj_lotusball_Collision_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_lotusball_Collision_0", self, other);
  Burn(c, kPlayerBurn);
}

void zbl_Object_obj_lotusball_Other_24(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_lotusball_Other_24", self, other);
  game::EmitLight(c, spr_smallerdark, game::kFireLight);
}

// obj_panserfire: spat straight up, drawn behind the panser for 8 steps; gone only below the view.

void zbl_Object_obj_panserfire_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_panserfire_Create_0", self, other);
  game::Play(c, snd_podoboo);
  c.set(V_image_speed, 0.3);
  c.set(V_vspeed, -4);
  c.setAlarm(0, 8);
  c.set(V_gravity, 0.1);
  c.set(V_friction, 0.005);
}

void zbl_Object_obj_panserfire_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_panserfire_Alarm_0", self, other);
  c.set(V_depth, 0);
}

void zbl_Object_obj_panserfire_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_panserfire_Step_0", self, other);
  double bottom = c.getAt(V_view_yview, 0).real() + c.getAt(V_view_hview, 0).real();
  if (c.get(V_y) > Value(bottom)) c.call(F_instance_destroy);
}

void zbl_Object_obj_panserfire_Collision_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_panserfire_Collision_0", self, other);
  Burn(c, kPlayerBurn);
}

void zbl_Object_obj_panserfire_Other_24(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_panserfire_Other_24", self, other);
  game::EmitLight(c, spr_smalldark, game::kFireLight);
}

// obj_firebarball and obj_rotodisc_path: circle their bar's or disc's centre.

void zbl_Object_obj_firebarball_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firebarball_Create_0", self, other);
  c.set(V_image_speed, 0.3);
}

void zbl_Object_obj_firebarball_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firebarball_Step_0", self, other);
  Orbit(c);
}

void zbl_Object_obj_firebarball_Collision_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firebarball_Collision_0", self, other);
  Burn(c, kBallBurn);
}

void zbl_Object_obj_firebarball_Other_24(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firebarball_Other_24", self, other);
  game::EmitLight(c, spr_smallerdark, game::kFireLight);
}

void zbl_Object_obj_rotodisc_path_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_rotodisc_path_Create_0", self, other);
  c.set(V_image_speed, 0.3);
  c.set(V_image_alpha, 0.25);
}

void zbl_Object_obj_rotodisc_path_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_rotodisc_path_Step_0", self, other);
  Orbit(c);
}

// obj_dinoflames: the dino torch's nozzle; a flame puff every 3 steps while in view, up for
// `direct` 0, else sideways.

void zbl_Object_obj_dinoflames_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_dinoflames_Create_0", self, other);
  c.set(V_direct, 0);
  c.setAlarm(0, 1);
}

void zbl_Object_obj_dinoflames_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_dinoflames_Alarm_0", self, other);
  if (!game::OutsideView(c)) {
    double direct = c.get(V_direct).real();
    Value puff = c.call(F_instance_create, {c.get(V_x), c.get(V_y), obj_flamethrower_fire});
    if (NumberIs(Value(direct), 0))
      c.setOf(puff, V_vspeed, -6);
    else
      c.setOf(puff, V_hspeed, 6 * direct);
  }
  c.setAlarm(0, 3);
}
