// The arrow platform: a block that releases a rising platform when stood on; each landing on the
// platform turns it to the next of up, left, up, right; it blinks out of life after 1500 steps.
#include "game/common/Actions.h"
#include "game/common/Data.h"
#include "game/common/Script.h"
#include "game/common/Sound.h"
#include "game/world/platforms/Riding.h"

using game::Code;
using game::NumberIs;
using game::Value;

namespace {

constexpr double kLock = 15;         // steps before the block releases another platform
constexpr double kRise = -0.5;
constexpr double kBlinkFrom = 1300;  // steps of life before it blinks
constexpr double kLife = 1500;
constexpr double kBlink = 4;
constexpr double kTurnDelay = 4;
constexpr double kLandedFrame = 1;

// The turn cycle by `dir` 1 to 4: direction and frame.
struct ArrowTurn {
  double direction, frame;
};
constexpr ArrowTurn kTurns[] = {{90, 2}, {180, 3}, {90, 2}, {0, 4}};

// Breaks with a bump and a puff of smoke.
void BreakWithBump(Code& c) {
  game::Play(c, snd_bump);
  c.call(F_instance_create, {c.get(V_x).real() + 8, c.get(V_y), obj_smoke});
}

// A new landing: the sound, the landed frame, and the turn to come.
void TouchDown(Code& c) {
  c.set(V_ready, 1);
  game::Play(c, snd_move);
  c.set(V_image_index, kLandedFrame);
  c.setAlarm(3, kTurnDelay);
  if (NumberIs(c.get(V_dir), 0)) c.set(V_dir, NumberIs(c.of(obj_zazev, V_direct), -1) ? 1 : 3);
}

// True when, rising, it pressed the player's head against a solid.
bool Crushes(Code& c) {
  if (!(c.get(V_vspeed) < Value(0))) return false;
  Value p = obj_zazev;
  double top = c.of(p, V_bbox_top).real();
  return game::InRect(c, c.of(p, V_bbox_left).real(), top - 1, c.of(p, V_bbox_right).real(), top, obj_solid);
}

}  // namespace

void zbl_Object_obj_arrowplatform_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_arrowplatform_Create_0", self, other);
  c.set(V_image_speed, 0);
  c.set(V_ready, 0);
  c.set(V_myplat, game::kNoone);
}

// Stood on, it releases a platform in place of the last one.
void zbl_Object_obj_arrowplatform_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_arrowplatform_Step_0", self, other);
  if (!NumberIs(c.get(V_ready), 0) || !riding::StandsOn(c)) return;
  c.set(V_ready, 1);
  c.with(c.get(V_myplat), [&] { game::Destroy(c); });
  c.set(V_myplat, c.call(F_instance_create, {c.get(V_x), c.get(V_y), obj_arrowplatform_move}));
  c.setAlarm(0, kLock);
}

void zbl_Object_obj_arrowplatform_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_arrowplatform_Alarm_0", self, other);
  c.set(V_ready, 0);
}

void zbl_Object_obj_arrowplatform_move_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_arrowplatform_move_Create_0", self, other);
  c.set(V_image_speed, 0);
  c.set(V_image_index, 2);
  c.set(V_dir, 0);
  c.set(V_vspeed, kRise);
  c.set(V_ready, 1);
  c.setAlarm(0, kBlinkFrom);
  c.setAlarm(2, kLife);
}

// A landing, then carrying the player; a player gone from the band makes the next stand a landing.
void zbl_Object_obj_arrowplatform_move_Step_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_arrowplatform_move_Step_2", self, other);
  // Standing, carrying and the band all lie within 5 pixels over its top.
  if (!riding::PlayerNear(c, 0, 5)) {
    c.set(V_ready, 0);
    return;
  }
  if (NumberIs(c.get(V_ready), 0) && riding::StandsOn(c)) TouchDown(c);
  if (riding::Carries(c)) {
    riding::Lift(c);
    riding::CarrySideways(c);
    if (!Crushes(c)) return;
    BreakWithBump(c);
    game::Destroy(c);
    return;
  }
  if (!riding::PlayerInBand(c, 5, 4)) c.set(V_ready, 0);
}

void zbl_Object_obj_arrowplatform_move_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_arrowplatform_move_Alarm_0", self, other);
  c.set(V_image_alpha, 0);
  c.setAlarm(1, kBlink);
}

void zbl_Object_obj_arrowplatform_move_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_arrowplatform_move_Alarm_1", self, other);
  c.set(V_image_alpha, 1);
  c.setAlarm(0, kBlink);
}

// The end of its life, heard and seen only in view.
void zbl_Object_obj_arrowplatform_move_Alarm_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_arrowplatform_move_Alarm_2", self, other);
  if (!game::OutsideView(c)) BreakWithBump(c);
  game::Destroy(c);
}

// The next turn of the cycle.
void zbl_Object_obj_arrowplatform_move_Alarm_3(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_arrowplatform_move_Alarm_3", self, other);
  int dir = c.get(V_dir).integer() % 4 + 1;
  c.set(V_dir, dir);
  c.set(V_direction, kTurns[dir - 1].direction);
  c.set(V_image_index, kTurns[dir - 1].frame);
}
