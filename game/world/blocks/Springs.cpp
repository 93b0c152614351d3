// Springs that bounce a player landing on them (plain, super, timed, and the switch period's blue
// one), and the propeller block that halves the fall of the player holding it.
#include "game/common/Actions.h"
#include "game/common/Data.h"
#include "game/common/Script.h"
#include "game/common/Sound.h"

using game::Code;
using game::NumberIs;
using game::Value;

namespace {

constexpr double kBounce = -5.2, kSuperBounce = -6.7;
constexpr double kSpringAnimation = 0.5;
constexpr int kLifetime = 500, kBlinkFrom = 400, kBlink = 4;
constexpr double kBlinkAlpha = 0.4;

// The bounce animation ends at rest.
void StopBounce(Code& c) {
  c.set(V_image_speed, 0);
  c.set(V_image_index, 0);
}

}  // namespace

void zbl_Object_obj_spring_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_spring_Other_11", self, other);
  c.set(V_image_speed, kSpringAnimation);
  game::Play(c, snd_spring);
  c.with(obj_zazev, [&] { game::PlayerBounce(c, kBounce); });
}

void zbl_Object_obj_spring_Other_7(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_spring_Other_7", self, other);
  StopBounce(c);
}

// Higher with the jump key held at the landing (the player's own bounce sets `jumpnow` 1 then).
void zbl_Object_obj_spring_super_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_spring_super_Other_11", self, other);
  c.set(V_image_speed, kSpringAnimation);
  c.with(game::kOther, [&] {
    c.userEvent(1);
    bool super = NumberIs(c.get(V_jumpnow), 1);
    game::Play(c, super ? snd_superspring : snd_spring);
    c.set(V_vspeed, super ? kSuperBounce : kBounce);
  });
}

void zbl_Object_obj_spring_super_Other_7(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_spring_super_Other_7", self, other);
  StopBounce(c);
}

// ---------------------------------------------------------------- the timed spring

void zbl_Object_obj_spring_timed_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_spring_timed_Create_0", self, other);
  c.call(F_event_inherited);
  c.set(V_timed, 0);
}

// The first step that finds it held starts the countdown.
void zbl_Object_obj_spring_timed_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_spring_timed_Step_0", self, other);
  c.call(F_event_inherited);
  if (!NumberIs(c.get(V_timed), 0) || !NumberIs(c.get(V_held), 1)) return;
  c.set(V_timed, 1);
  c.setAlarm(0, kLifetime);
  c.setAlarm(1, kBlinkFrom);
}

void zbl_Object_obj_spring_timed_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_spring_timed_Alarm_0", self, other);
  if (!game::OutsideView(c)) game::Play(c, snd_bump);
  game::Destroy(c);
}

void zbl_Object_obj_spring_timed_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_spring_timed_Alarm_1", self, other);
  c.set(V_image_alpha, kBlinkAlpha);
  c.setAlarm(2, kBlink);
}

void zbl_Object_obj_spring_timed_Alarm_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_spring_timed_Alarm_2", self, other);
  c.set(V_image_alpha, 1);
  c.setAlarm(1, kBlink);
}

// A fresh spring and a puff at the start; the carrier's hands are freed.
void zbl_Object_obj_spring_timed_Destroy_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_spring_timed_Destroy_0", self, other);
  Value x = c.get(V_xstart), y = c.get(V_ystart);
  c.call(F_instance_create, {x, y, obj_spring_timed});
  c.call(F_instance_create, {x, y, obj_smoke});
  c.call(F_event_inherited);
}

// Not carried into the next section.
void zbl_Object_obj_spring_timed_Other_5(CInstance*, CInstance*) {}

// Not carried into the next section.
void zbl_Object_obj_spring_blue_Other_5(CInstance*, CInstance*) {}

// ---------------------------------------------------------------- the propeller block

// Held by a player in the air: it turns and takes half the gravity back.
void zbl_Object_obj_propellerblock_Step_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_propellerblock_Step_2", self, other);
  c.call(F_event_inherited);
  bool flying = NumberIs(c.get(V_held), 1) && game::Exists(c, obj_zazev) && NumberIs(c.of(obj_zazev, V_state), 2);
  if (!flying) {
    c.set(V_image_index, 0);
    return;
  }
  c.set(V_image_speed, 0.15);
  c.with(obj_zazev, [&] { c.set(V_vspeed, c.get(V_vspeed).real() - c.get(V_gravity).real() / 2); });
}
