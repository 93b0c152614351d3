// The flying bro: a solid platform that swings along a downward arc carrying and pushing the player,
// and the rider on it that throws bombs either way while on screen and is hurt by bumps from below.
#include <cmath>

#include "game/common/Actions.h"
#include "game/common/Carry.h"
#include "game/common/Data.h"
#include "game/common/Enemy.h"
#include "game/common/Script.h"
#include "game/common/Sound.h"

using game::Code;
using game::NumberIs;
using game::Value;

namespace {

constexpr double kRun = 128;         // pixels of one pass, and steps between turns
constexpr double kDip = 64;          // depth of the arc below the start
constexpr double kPi = 3.14159265358979;
constexpr double kBump[] = {2, 4, 6, 8, 6, 4, 2};
constexpr int kBumpSteps = sizeof kBump / sizeof kBump[0];

}  // namespace

// obj_flyingbro: the platform.

void zbl_Object_obj_flyingbro_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_flyingbro_Create_0", self, other);
  Value rider = c.call(F_instance_create, {c.get(V_x).real() + 16, c.get(V_y).real() - 32, obj_flyingbro_rider});
  c.setOf(rider, V_myride, c.get(V_id));
  c.set(V_image_speed, 0.15);
  c.set(V_hspeed, 1);
  c.setAlarm(0, kRun);
  c.set(V_offsetnext, 0);
  c.set(V_offset, 0);
}

void zbl_Object_obj_flyingbro_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_flyingbro_Alarm_0", self, other);
  c.set(V_hspeed, -c.get(V_hspeed).real());
  c.setAlarm(0, kRun);
}

// A jumping player's head against the underside starts the bump; the height follows the arc.
void zbl_Object_obj_flyingbro_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_flyingbro_Step_0", self, other);
  if (NumberIs(c.get(V_offset), 0)) {
    game::Box b = game::BoxOf(c);
    Value under = game::RectFind(c, b.left, b.bottom, b.right, b.bottom + 1, obj_zazev);
    if (game::Found(under) && NumberIs(c.of(under, V_state), 2)) c.setAlarm(1, 1);
  }
  double along = c.get(V_x).real() - c.get(V_xstart).real();
  c.set(V_y, c.get(V_ystart).real() + kDip * std::sin(along / kRun * kPi));
}

// One offset of the bump a step; the step after the last one puts the picture back.
void zbl_Object_obj_flyingbro_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_flyingbro_Alarm_1", self, other);
  int next = c.get(V_offsetnext).integer();
  if (next >= kBumpSteps || next < 0) {
    c.set(V_offset, 0);
    c.set(V_offsetnext, 0);
    return;
  }
  c.set(V_offset, kBump[next]);
  c.set(V_offsetnext, next + 1);
  c.setAlarm(1, 1);
}

void zbl_Object_obj_flyingbro_Step_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_flyingbro_Step_2", self, other);
  game::CarryPlayer(c, true);
  game::PushSideways(c);
}

// Only the picture jumps with the bump.
void zbl_Object_obj_flyingbro_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_flyingbro_Draw_0", self, other);
  c.call(F_draw_sprite, {spr_flyingbro_platform, c.get(V_image_index), c.get(V_x),
                         c.get(V_y).real() - c.get(V_offset).real()});
}

// obj_flyingbro_rider

void zbl_Object_obj_flyingbro_rider_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_flyingbro_rider_Create_0", self, other);
  game::WalkerContract(c, 2, 80);
  c.set(V_hardness, 1);  // armoured
  c.set(V_direct, 1);
  c.setAlarm(0, 28);
}

// On screen: a bomb thrown the way it faces, then it faces the other way. The clock runs regardless.
void zbl_Object_obj_flyingbro_rider_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_flyingbro_rider_Alarm_0", self, other);
  if (!game::OutsideView(c)) {
    game::Play(c, snd_bombthrow);
    double direct = c.get(V_direct).real();
    game::Throw(c, obj_brobomb, -8, 0, 2 * direct);
    c.set(V_direct, -direct);
  }
  c.setAlarm(0, 28);
}

// Rides on the platform; a bump under way hits it.
void zbl_Object_obj_flyingbro_rider_Step_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_flyingbro_rider_Step_2", self, other);
  Value ride = c.get(V_myride);
  c.set(V_x, c.of(ride, V_x).real() + 16);
  c.set(V_y, c.of(ride, V_y).real() - 32);
  if (!NumberIs(c.of(ride, V_offset), 0)) c.userEvent(0);
}

void zbl_Object_obj_flyingbro_rider_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_flyingbro_rider_Other_11", self, other);
  game::BodyParts(c, spr_flyingbro_parts, {0, 1, 2, 3, 3});
}

void zbl_Object_obj_flyingbro_rider_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_flyingbro_rider_Draw_0", self, other);
  game::FacingDraw(c);
}
