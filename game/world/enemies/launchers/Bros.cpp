// The rocky wrench that pops out of its hole to throw a wrench, and the hammer and bomb bros that
// pace, hop and throw on their timers.
#include <vector>

#include "game/common/Sound.h"
#include "game/common/Actions.h"
#include "game/common/Data.h"
#include "game/common/Enemy.h"
#include "game/common/Script.h"

using game::Code;
using game::NumberIs;
using game::Play;
using game::Standing;
using game::Throw;
using game::Value;

// obj_rockywrench: sinks 43 steps, hides, rises 43 steps facing the player once it is not close,
// throws at the end of its animation and sinks again 60 steps after reaching the top.

void zbl_Object_obj_rockywrench_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_rockywrench_Create_0", self, other);
  game::WalkerContract(c, 0, 50);
  c.set(V_image_speed, 0);
  c.setAlarm(3, 2);
}

void zbl_Object_obj_rockywrench_Alarm_3(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_rockywrench_Alarm_3", self, other);
  c.set(V_vspeed, 0.75);
  c.setAlarm(0, 43);
}

void zbl_Object_obj_rockywrench_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_rockywrench_Alarm_0", self, other);
  c.set(V_vspeed, 0);
  c.setAlarm(1, 100);
}

// Rises once a player exists and stands outside [x - 32, x + 48]; looks again every step otherwise.
void zbl_Object_obj_rockywrench_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_rockywrench_Alarm_1", self, other);
  if (!game::Exists(c, obj_zazev)) {
    c.setAlarm(1, 1);
    return;
  }
  Value px = c.of(obj_zazev, V_x);
  double x = c.get(V_x).real();
  if (px >= Value(x - 32) && px <= Value(x + 48)) {
    c.setAlarm(1, 1);
    return;
  }
  c.set(V_direct, game::PlayerLeftOrLevel(c) ? -1 : 1);
  c.set(V_vspeed, -0.75);
  c.setAlarm(2, 43);
}

void zbl_Object_obj_rockywrench_Alarm_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_rockywrench_Alarm_2", self, other);
  c.set(V_y, c.get(V_ystart));
  c.set(V_image_speed, 0.15);
  c.set(V_vspeed, 0);
  c.setAlarm(3, 60);
}

// Replaces the enemy's step: no gravity, walls or turning.
void zbl_Object_obj_rockywrench_Step_0(CInstance*, CInstance*) {}

// The throw, once the three frames have played.
void zbl_Object_obj_rockywrench_Other_7(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_rockywrench_Other_7", self, other);
  c.set(V_image_speed, 0);
  c.set(V_image_index, 0);
  Throw(c, obj_wrench, 0, 0, c.get(V_direct).real());
}

void zbl_Object_obj_rockywrench_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_rockywrench_Other_11", self, other);
  game::BodyParts(c, spr_rockywrench_parts, {0, 1, 2});
}

// Mirrored about the middle of its 16 pixels.
void zbl_Object_obj_rockywrench_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_rockywrench_Draw_0", self, other);
  game::FacingDraw(c, 8 - 8 * c.get(V_direct).real());
}

// obj_hammerbro and obj_bombbro: one logic, two kinds.

namespace {

struct Bro {
  int32_t walk, pose;
  int32_t projectile;
  double dx, dy, speed;  // where the projectile starts and its speed times the facing
  int32_t sound;
  bool groundOnly;  // releases only while standing
  std::vector<int> frames;
};
const Bro kHammerBro = {spr_hammerbro, spr_hammerbro_throw, obj_brohammer, 8, 0, 1.5, snd_hammer, false, {0, 1, 2, 2}};
const Bro kBombBro = {spr_bombbro, spr_bombbro_throw, obj_brobomb, 0, -1, 2, snd_bombthrow, true, {3, 4, 5, 5}};

// An obj_blockparent on the row `dy` pixels from the box's edge (negative: above its top, else
// below its bottom).
bool BlocksAt(Code& c, double dy) {
  game::Box b = game::BoxOf(c);
  double y = dy < 0 ? b.top + dy : b.bottom + dy;
  return game::InRect(c, b.left, y, b.right, y, obj_blockparent);
}

void BroCreate(Code& c) {
  game::WalkerContract(c, 0, 80);
  c.set(V_image_speed, 0.15);
  c.set(V_hspeed, -0.5);
  c.setAlarm(0, 70);
  c.setAlarm(1, 150);
  c.setAlarm(2, 25);
  c.set(V_throughsolid, 0);
}

// Falls and lands unless passing through solids, where only the fall is capped; faces the player.
void BroStep(Code& c) {
  if (NumberIs(c.get(V_throughsolid), 0))
    c.userEvent(4);
  else if (game::Above(c.get(V_vspeed), 4))
    c.set(V_vspeed, 4);
  if (!game::Exists(c, obj_zazev)) return;
  c.set(V_direct, c.get(V_x) > c.of(obj_zazev, V_x) ? -1 : 1);
}

void BroTurn(Code& c) {
  c.set(V_hspeed, -c.get(V_hspeed).real());
  c.setAlarm(0, 70);
}

// A high jump under a floor of blocks, a hop otherwise; passing through the blocks above on the
// way up, or through those below on the way down.
void BroJump(Code& c) {
  if (BlocksAt(c, -40)) {
    c.set(V_vspeed, -7);
    c.setAlarm(4, 2);
    c.setAlarm(5, 16);
  } else {
    c.set(V_vspeed, -4);
  }
  c.add(V_y, -1);
  c.set(V_gravity, 0.25);
  if (BlocksAt(c, 8)) {
    c.setAlarm(4, 28);
    c.setAlarm(5, 45);
  }
  c.setAlarm(1, 150);
}

void BroPose(Code& c, const Bro& bro) {
  if (!Standing(c)) {
    c.setAlarm(2, 1);
    return;
  }
  c.set(V_sprite_index, bro.pose);
  c.setAlarm(3, 25);
}

void BroRelease(Code& c, const Bro& bro) {
  if (bro.groundOnly && !Standing(c)) {
    c.setAlarm(3, 1);
    return;
  }
  Throw(c, bro.projectile, bro.dx, bro.dy, bro.speed * c.get(V_direct).real());
  Play(c, bro.sound);
  c.set(V_sprite_index, bro.walk);
  c.setAlarm(2, 75);
}

void ThroughSolids(Code& c, double on) { c.set(V_throughsolid, on); }

}  // namespace

void zbl_Object_obj_hammerbro_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_hammerbro_Create_0", self, other);
  BroCreate(c);
}

void zbl_Object_obj_hammerbro_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_hammerbro_Step_0", self, other);
  BroStep(c);
}

void zbl_Object_obj_hammerbro_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_hammerbro_Alarm_0", self, other);
  BroTurn(c);
}

void zbl_Object_obj_hammerbro_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_hammerbro_Alarm_1", self, other);
  BroJump(c);
}

void zbl_Object_obj_hammerbro_Alarm_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_hammerbro_Alarm_2", self, other);
  BroPose(c, kHammerBro);
}

void zbl_Object_obj_hammerbro_Alarm_3(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_hammerbro_Alarm_3", self, other);
  BroRelease(c, kHammerBro);
}

void zbl_Object_obj_hammerbro_Alarm_4(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_hammerbro_Alarm_4", self, other);
  ThroughSolids(c, 1);
}

void zbl_Object_obj_hammerbro_Alarm_5(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_hammerbro_Alarm_5", self, other);
  ThroughSolids(c, 0);
}

void zbl_Object_obj_hammerbro_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_hammerbro_Other_11", self, other);
  game::BodyParts(c, spr_bros_parts, kHammerBro.frames);
}

void zbl_Object_obj_hammerbro_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_hammerbro_Draw_0", self, other);
  game::FacingDraw(c, 8 - 8 * c.get(V_direct).real());
}

void zbl_Object_obj_bombbro_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bombbro_Create_0", self, other);
  BroCreate(c);
}

void zbl_Object_obj_bombbro_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bombbro_Step_0", self, other);
  BroStep(c);
}

void zbl_Object_obj_bombbro_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bombbro_Alarm_0", self, other);
  BroTurn(c);
}

void zbl_Object_obj_bombbro_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bombbro_Alarm_1", self, other);
  BroJump(c);
}

void zbl_Object_obj_bombbro_Alarm_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bombbro_Alarm_2", self, other);
  BroPose(c, kBombBro);
}

void zbl_Object_obj_bombbro_Alarm_3(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bombbro_Alarm_3", self, other);
  BroRelease(c, kBombBro);
}

void zbl_Object_obj_bombbro_Alarm_4(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bombbro_Alarm_4", self, other);
  ThroughSolids(c, 1);
}

void zbl_Object_obj_bombbro_Alarm_5(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bombbro_Alarm_5", self, other);
  ThroughSolids(c, 0);
}

void zbl_Object_obj_bombbro_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bombbro_Other_11", self, other);
  game::BodyParts(c, spr_bros_parts, kBombBro.frames);
}

void zbl_Object_obj_bombbro_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bombbro_Draw_0", self, other);
  game::FacingDraw(c, 8 - 8 * c.get(V_direct).real());
}
