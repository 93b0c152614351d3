// The ghosts: the haunting walker that chases the player once it has kept it in sight, its doors
// that let one out at a time and take it back, and the trigger that lets one out after a roar.
#include "game/common/Actions.h"
#include "game/common/Data.h"
#include "game/common/Enemy.h"
#include "game/common/Guard.h"
#include "game/common/Sound.h"

using game::Code;
using game::NumberIs;
using game::Value;

namespace {

// 300 to 600 steps.
Value DoorWait(Code& c) { return 300 + c.call(F_irandom, {300}).real(); }

// Standing, its walk animates with its speed (backwards walking left); in the air, the jump frame.
void GhostLook(Code& c) {
  if (!NumberIs(c.get(V_gravity), 0)) {
    c.set(V_sprite_index, spr_ghost_jump);
    return;
  }
  c.set(V_sprite_index, spr_ghost);
  Value hspeed = c.get(V_hspeed);
  if (NumberIs(hspeed, 0))
    c.set(V_image_index, 0);
  else
    c.set(V_image_speed, hspeed.real() / 3);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// obj_ghost

void zbl_Object_obj_ghost_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ghost_Create_0", self, other);
  game::Contract(c, 99, 1, 9000);
  bool right = game::Exists(c, obj_levelmanager) && c.of(obj_levelmanager, V_x) > c.get(V_x);
  c.set(V_direct, right ? 1 : -1);
  c.set(V_image_speed, 0);
  c.setAlarm(0, 60);
  c.set(V_state, 0);
  c.set(V_statedelay, 0);
  if (!game::OutsideView(c)) game::Play(c, snd_door);
}

void zbl_Object_obj_ghost_Alarm_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ghost_Alarm_10", self, other);
  c.set(V_state, 1);
  c.call(F_event_inherited);
}

void zbl_Object_obj_ghost_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ghost_Alarm_0", self, other);
  game::Wander(c, false);
}

void zbl_Object_obj_ghost_Alarm_3(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ghost_Alarm_3", self, other);
  game::LookRound(c, 15);
}

// The chase goes on while it sees the player; lost, it stands and looks around.
void zbl_Object_obj_ghost_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ghost_Alarm_1", self, other);
  if (game::SeesPlayer(c)) {
    c.setAlarm(1, 2);
    return;
  }
  if (NumberIs(c.get(V_state), -1)) return;
  c.set(V_state, 2);
  c.set(V_hspeed, 0);
  c.setAlarm(0, game::Pace(c));
  c.setAlarm(3, 60);
}

void zbl_Object_obj_ghost_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ghost_Step_0", self, other);
  c.call(F_event_inherited);
  if (NumberIs(c.get(V_state), 1)) c.userEvent(6);
  GhostLook(c);
  game::Sighting(c, 30, false);
  if (!NumberIs(c.get(V_state), 3) || !game::Exists(c, obj_zazev)) return;
  game::JumpAtHigherPlayer(c);
  game::ChaseStep(c);
}

// The catch: the whole health bar, a laugh twice over, and it stands for good.
void zbl_Object_obj_ghost_Collision_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ghost_Collision_0", self, other);
  game::CaughtPlayer(c);
  game::Play(c, snd_laugh);
  game::Play(c, snd_laugh);
  game::StandForGood(c);
}

void zbl_Object_obj_ghost_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ghost_Draw_0", self, other);
  game::FacingDraw(c);
}

void zbl_Object_obj_ghost_Draw_73(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ghost_Draw_73", self, other);
  c.call(F_event_inherited);
  game::StateMark(c);
}

// ---------------------------------------------------------------------------------------------
// obj_ghostspawn: `active` 0 shut, 1 a ghost let out, 2 clear and waiting for one to come back.

namespace {

// Every walking, grounded ghost goes back in; each return shuts every door with a fresh wait.
void TakeBackGhosts(Code& c) {
  c.with(obj_ghost, [&] {
    if (!NumberIs(c.get(V_state), 1) || !NumberIs(c.get(V_gravity), 0)) return;
    if (!game::OutsideView(c)) game::Play(c, snd_door);
    c.with(obj_ghostspawn, [&] {
      c.set(V_active, 0);
      c.setAlarm(0, DoorWait(c));
    });
    game::Destroy(c);
  });
}

bool GhostAt(Code& c, double x, double y) {
  return game::AtPoint(c, x, y, obj_ghost);
}

}  // namespace

void zbl_Object_obj_ghostspawn_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ghostspawn_Create_0", self, other);
  c.set(V_active, 0);
  c.setAlarm(0, DoorWait(c));
}

// Shut: now and then, with the player away, one ghost comes out and every door stays shut.
void zbl_Object_obj_ghostspawn_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ghostspawn_Alarm_0", self, other);
  if (!NumberIs(c.get(V_active), 0)) return;
  double x = c.get(V_x).real(), y = c.get(V_y).real();
  if (NumberIs(c.call(F_irandom, {8}), 5) && !game::InRect(c, x - 80, y - 96, x + 96, y + 80, obj_zazev)) {
    c.call(F_instance_create, {x + 8, y - 16, obj_ghost});
    c.with(obj_ghostspawn, [&] { c.set(V_active, 1); });
  } else {
    c.setAlarm(0, DoorWait(c));
  }
}

void zbl_Object_obj_ghostspawn_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ghostspawn_Step_0", self, other);
  Value active = c.get(V_active);
  if (NumberIs(active, 1)) {
    if (!game::MeetsHere(c, obj_ghost)) c.set(V_active, 2);
    return;
  }
  if (!NumberIs(active, 2)) return;
  game::Box b = game::BoxOf(c);
  double y = c.get(V_y).real();
  if (GhostAt(c, b.left + 1, y) && GhostAt(c, b.right - 1, y)) TakeBackGhosts(c);
}

// obj_ghostspawn_roar: one ghost 120 steps after a roar is first heard.

void zbl_Object_obj_ghostspawn_roar_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ghostspawn_roar_Create_0", self, other);
  c.set(V_ready, 0);
}

void zbl_Object_obj_ghostspawn_roar_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ghostspawn_roar_Step_0", self, other);
  if (!NumberIs(c.get(V_ready), 0) || !c.call(F_audio_is_playing, {snd_roar}).truth()) return;
  c.set(V_ready, 1);
  c.setAlarm(0, 120);
}

void zbl_Object_obj_ghostspawn_roar_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ghostspawn_roar_Alarm_0", self, other);
  c.call(F_instance_create, {c.get(V_x).real() + 8, c.get(V_y), obj_ghost});
  game::Destroy(c);
}
