// Score pop-ups, the one-shot smoke and flash effects, gore with its blood stains, and body parts.
#include "game/common/Actions.h"
#include "game/common/Script.h"
#include "game/common/Sound.h"

using game::Code;
using game::Value;

namespace {

// Adds the amount to the game's score and, for every amount but the first, shows its sprite.
void AddScore(Code& c, double amount, int32_t sprite) {
  Value score = c.get(V_score);
  // A score that holds text can't be added to: the error is reported and both the score and the
  // pop-up's sprite stay as they were.
  if (score.isText()) {
    Game_Error("unable to add a number to string");
    return;
  }
  c.set(V_score, score.real() + amount);
  // A negative sprite means "leave it alone": the 100-point event passes -1, so its pop-up keeps
  // the sprite it already has.
  if (sprite >= 0) c.set(V_sprite_index, sprite);
}

}  // namespace

// obj_score: the floating points, given their amount by one of its user events.

void zbl_Object_obj_score_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_score_Create_0", self, other);
  c.set(V_vspeed, -3);
  // Friction takes 0.05 off the speed of 3 each step, so the pop-up rises ever more slowly for
  // about 60 steps.
  c.set(V_friction, 0.05);
}

void zbl_Object_obj_score_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_score_Step_0", self, other);
  // Friction stops at zero and doesn't reverse the motion, so zero speed marks the end of the
  // rise.
  if (game::NumberIs(c.get(V_vspeed), 0)) game::Destroy(c);
}

void zbl_Object_obj_score_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_score_Other_10", self, other);
  // The score grows when one of these events runs, not at creation, so a pop-up given no event
  // adds nothing.
  AddScore(c, 100, -1);
}

void zbl_Object_obj_score_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_score_Other_11", self, other);
  AddScore(c, 200, spr_200pts);
}

void zbl_Object_obj_score_Other_12(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_score_Other_12", self, other);
  AddScore(c, 400, spr_400pts);
}

void zbl_Object_obj_score_Other_13(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_score_Other_13", self, other);
  AddScore(c, 800, spr_800pts);
}

void zbl_Object_obj_score_Other_14(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_score_Other_14", self, other);
  AddScore(c, 1000, spr_1000pts);
}

void zbl_Object_obj_score_Other_15(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_score_Other_15", self, other);
  AddScore(c, 2000, spr_2000pts);
}

void zbl_Object_obj_score_Other_16(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_score_Other_16", self, other);
  // Other_10 is user event 0, so this is user event 6, the one a found side quest item calls.
  AddScore(c, 4000, spr_4000pts);
}

// The one-shot family: each plays its animation once and then removes itself.

void zbl_Object_obj_smoke_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_smoke_Create_0", self, other);
  c.set(V_image_speed, 0.3);
}

void zbl_Object_obj_smoke_Other_7(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_smoke_Other_7", self, other);
  // Other_7 is the animation end event; without this the animation would start over. It relies on
  // the nonzero image speed set at creation.
  game::Destroy(c);
}

void zbl_Object_obj_statuesmoke_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_statuesmoke_Create_0", self, other);
  c.set(V_image_speed, 0.2);
}

void zbl_Object_obj_statuesmoke_Other_7(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_statuesmoke_Other_7", self, other);
  game::Destroy(c);
}

void zbl_Object_obj_spinthump_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_spinthump_Create_0", self, other);
  c.set(V_image_speed, 0.3);
}

void zbl_Object_obj_spinthump_Other_7(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_spinthump_Other_7", self, other);
  game::Destroy(c);
}

void zbl_Object_obj_sparkletrail_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_sparkletrail_Create_0", self, other);
  c.set(V_image_speed, 0.2);
}

void zbl_Object_obj_sparkletrail_Other_7(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_sparkletrail_Other_7", self, other);
  game::Destroy(c);
}

// obj_spinsmoke: the spin-stomp puff with four stars flying apart for 16 steps.

void zbl_Object_obj_spinsmoke_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_spinsmoke_Create_0", self, other);
  game::Play(c, snd_spinstomp);
  c.set(V_image_speed, 0.3);
  c.set(V_starx, 0);
  c.set(V_stary, 0);
  c.set(V_starstop, 0);
  c.setAlarm(0, 16);
}

void zbl_Object_obj_spinsmoke_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_spinsmoke_Alarm_0", self, other);
  // Ends only the stars; the puff stays until its own animation is over.
  c.set(V_starstop, 1);
}

void zbl_Object_obj_spinsmoke_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_spinsmoke_Step_0", self, other);
  c.add(V_starx, 2);
  c.add(V_stary, 1);
}

void zbl_Object_obj_spinsmoke_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_spinsmoke_Draw_0", self, other);
  double x = c.get(V_x).real(), y = c.get(V_y).real();
  if (game::NumberIs(c.get(V_starstop), 0)) {
    double sx = c.get(V_starx).real(), sy = c.get(V_stary).real();
    // One offset mirrored into four corners: after five steps sx is 10 and sy is 5, giving (10,
    // 5), (-10, 5), (10, -5) and (-10, -5), each then shifted by 8 both ways.
    const double corners[4][2] = {{sx, sy}, {-sx, sy}, {sx, -sy}, {-sx, -sy}};
    for (const auto& d : corners) c.call(F_draw_sprite, {spr_spinstar, 0, x + d[0] + 8, y + 8 + d[1]});
  }
  // A draw event replaces the default drawing, so the puff has to be drawn here too; coming last,
  // it covers the stars while they are still close.
  c.call(F_draw_sprite, {spr_smoke, c.get(V_image_index), x, y});
}

void zbl_Object_obj_spinsmoke_Other_7(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_spinsmoke_Other_7", self, other);
  game::Destroy(c);
}

// obj_gore: a blood splash that leaves one stain after 6 steps; obj_bloodstain: the stain.

void zbl_Object_obj_gore_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_gore_Create_0", self, other);
  c.set(V_gravity, 0.4);
  c.set(V_speed, c.call(F_random, {2}).real() + 2);
  c.set(V_friction, 0.05);
  // Angles of 0 to 180 point right, up or left, so the splash starts out upward or level before
  // gravity pulls it down.
  c.set(V_direction, c.call(F_random, {180}));
  c.set(V_image_angle, c.call(F_random, {360}));
  c.setAlarm(0, 6);
}

void zbl_Object_obj_gore_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_gore_Alarm_0", self, other);
  // The alarm isn't set again, hence the single stain; the splash itself flies on until it leaves
  // the view.
  c.call(F_instance_create, {c.get(V_x), c.get(V_y), obj_bloodstain});
}

void zbl_Object_obj_gore_Other_40(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_gore_Other_40", self, other);
  game::Destroy(c);
}

void zbl_Object_obj_bloodstain_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bloodstain_Create_0", self, other);
  c.set(V_image_speed, 0);
  // irandom includes its upper bound, so this picks one of frames 0 to 7, and the zero image speed
  // holds it there.
  c.set(V_image_index, c.call(F_irandom, {7}));
  c.set(V_image_alpha, 0.2);
  // The stain slowly slides down, gathering speed, until the outside-view event removes it.
  c.set(V_gravity, 0.05);
}

void zbl_Object_obj_bloodstain_Other_40(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bloodstain_Other_40", self, other);
  game::Destroy(c);
}

// obj_bodypart: a loose piece that falls, bounces with half its falling speed and fades once the
// game can no longer keep its frame rate.

void zbl_Object_obj_bodypart_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bodypart_Create_0", self, other);
  c.set(V_image_speed, 0);
  c.add(V_y, -1);
  c.add(V_vspeed, c.call(F_random, {2}).real() - 2.5);
  Value forward = c.call(F_random, {0.5}).real() + 0.5;
  // Forward lies in 0.5 to 1 and back in -1 to -0.5, so the sideways push is never close to zero
  // whichever is chosen.
  Value back = c.call(F_random, {0.5}).real() - 1;
  c.add(V_hspeed, c.call(F_choose, {forward, back}).real());
  // The first frame rate check comes after 256 to 276 steps, which spreads out the checks of
  // pieces made together.
  c.setAlarm(0, c.call(F_irandom, {20}).real() + 256);
  c.set(V_prevvspeed, c.get(V_vspeed));
  c.set(V_friction, 0.01);
}

void zbl_Object_obj_bodypart_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bodypart_Step_0", self, other);
  Value vspeed = c.get(V_vspeed);
  // Stored before the inherited step, while the falling speed is still known. Falling at 4 stores
  // -2; at 1 or less it stores 0, so the piece comes to rest instead of bouncing forever. A rising
  // piece keeps the stored value.
  if (vspeed > Value(0)) c.set(V_prevvspeed, vspeed <= Value(1) ? Value(0) : Value(vspeed.real() * -0.5));
  c.call(F_event_inherited);
  // Zero gravity after the inherited step is taken as having landed; otherwise the piece's own
  // lighter gravity is put back.
  if (game::NumberIs(c.get(V_gravity), 0)) {
    Value bounce = c.get(V_prevvspeed);
    c.set(V_vspeed, bounce);
    // A bounce of -1 or stronger also lifts the piece one pixel; a weaker one, such as -0.75, sets
    // only the speed.
    if (bounce <= Value(-1)) c.add(V_y, -1);
  } else {
    c.set(V_gravity, 0.125);
  }
  // One degree per pixel moved sideways; the minus sign makes a piece moving right turn clockwise,
  // as if rolling.
  c.add(V_image_angle, -(c.get(V_hspeed).real()));
}

void zbl_Object_obj_bodypart_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bodypart_Alarm_0", self, other);
  // Above 60 the piece stays and checks again 20 steps later. Once the fade starts, this alarm
  // isn't set again, so a recovering frame rate doesn't stop it.
  if (c.get(V_fps_real) <= Value(60))
    c.setAlarm(1, 1);
  else
    c.setAlarm(0, 20);
}

void zbl_Object_obj_bodypart_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bodypart_Alarm_1", self, other);
  Value alpha = c.get(V_image_alpha);
  // From full alpha, steps of 0.05 take about 20 steps to reach zero, and the piece goes on a
  // later alarm.
  if (alpha <= Value(0)) {
    game::Destroy(c);
    return;
  }
  c.set(V_image_alpha, alpha.real() - 0.05);
  c.setAlarm(1, 1);
}
