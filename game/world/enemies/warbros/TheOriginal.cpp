// The Original: a ghost in the monster's shape that waits for the player, speaks its two lines,
// then hunts at first sight with a trail, and once jumps ahead to the axe while off screen.
#include "game/common/Actions.h"
#include "game/common/Data.h"
#include "game/common/Enemy.h"
#include "game/common/Guard.h"
#include "game/common/Sound.h"
#include "game/world/enemies/warbros/WarBros.h"

using game::Code;
using game::NumberIs;
using game::Value;

namespace {

constexpr int kLines = 2;
constexpr double kSpeaker = 9;
constexpr double kReach = 128;  // how far to its left the player starts the encounter

// The player within reach on its left, or anywhere to its right, opens the conversation.
void Encounter(Code& c) {
  if (!NumberIs(c.get(V_state), -2) || !game::Exists(c, obj_zazev)) return;
  if (!(c.of(obj_zazev, V_x) > Value(c.get(V_x).real() - kReach))) return;
  Value box = c.call(F_instance_create, {0, 0, obj_messagebox});
  c.set(V_box, box);
  c.setOf(box, V_spk, kSpeaker);
  c.setOf(box, V_listener, c.get(V_id));
  c.set(V_ready, kLines);
  c.userEvent(15);
  c.set(V_state, -3);
}

// Its own shape: standing on the ground the still frame; else the moving frame and, on screen, a trail.
void ShowMotion(Code& c) {
  c.set(V_sprite_index, spr_warbro_monster);
  if (NumberIs(c.get(V_hspeed), 0) && NumberIs(c.get(V_gravity), 0)) {
    c.set(V_image_index, 0);
    return;
  }
  c.set(V_image_index, 1);
  if (!game::OutsideView(c)) c.setOf(warbros::AfterImage(c, c.get(V_direct).real()), V_depth, 0);
}

// Walking or looking around, it chases the moment it sees the player.
void FirstSight(Code& c) {
  Value state = c.get(V_state);
  if (!(NumberIs(state, 1) || NumberIs(state, 2)) || !game::SeesPlayer(c)) return;
  c.set(V_hspeed, 0);
  c.set(V_state, 3);
  if (!game::OutsideView(c)) game::Play(c, snd_move);
  c.setAlarm(1, 30);
}

// Chasing: jumps at a higher player (not once it has jumped ahead to an axe), steers to it.
void Chase(Code& c) {
  if (!NumberIs(c.get(V_state), 3) || !game::Exists(c, obj_zazev)) return;
  if (NumberIs(c.get(V_teleport), 0) || !game::Exists(c, obj_axe)) game::JumpAtHigherPlayer(c);
  game::ChaseStep(c);
}

// Off screen once the view's right edge is past the axe: to its right, facing left and chasing.
void JumpAhead(Code& c) {
  if (!NumberIs(c.get(V_teleport), 0) || !game::OutsideView(c) || !game::Exists(c, obj_axe)) return;
  double right = c.getAt(V_view_xview, 0).real() + c.getAt(V_view_wview, 0).real();
  if (!(Value(right) > c.of(obj_axe, V_x))) return;
  c.set(V_teleport, 1);
  c.set(V_state, 3);
  c.set(V_direct, -1);
  c.set(V_x, c.of(obj_axe, V_x).real() + 80);
  c.set(V_y, c.of(obj_axe, V_y).real() - 16);
}

}  // namespace

void zbl_Object_obj_original_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_original_Create_0", self, other);
  c.call(F_event_inherited);
  c.set(V_teleport, 0);
  c.set(V_state, -2);
  c.setAlarm(0, 0);
  c.setAt(V_msg, 0, "Here he is! The Original! I'm going to kill him! It's payback time!");
  c.setAt(V_msg, 1, "Oh no! Ha ha, just what I needed! Alright then! Let's go!");
  c.setAt(V_sel, 0, -1);
  c.setAt(V_sel, 1, 1);
}

void zbl_Object_obj_original_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_original_Step_0", self, other);
  c.call(F_event_inherited);
  if (NumberIs(c.get(V_state), 1)) c.userEvent(6);
  Encounter(c);
  ShowMotion(c);
  FirstSight(c);
  Chase(c);
  JumpAhead(c);
}

// The next line in its box; after the last, the box goes and it sets out 30 steps later.
void zbl_Object_obj_original_Other_25(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_original_Other_25", self, other);
  Value ready = c.get(V_ready);
  Value box = c.get(V_box);
  if (ready > Value(0)) {
    int line = kLines - ready.integer();
    Value text = c.getAt(V_msg, line), speaker = c.getAt(V_sel, line);
    c.with(box, [&] {
      c.set(V_msg, text);
      c.set(V_sel, speaker);
      c.setAlarm(0, 1);
    });
    c.add(V_ready, -1);
    return;
  }
  c.with(box, [&] { game::Destroy(c); });
  c.set(V_state, 0);
  c.setAlarm(0, 30);
}

void zbl_Object_obj_original_Collision_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_original_Collision_0", self, other);
  game::CaughtPlayer(c);
  game::Play(c, snd_roar);
  game::StandForGood(c);
}

void zbl_Object_obj_original_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_original_Other_11", self, other);
  game::Play(c, snd_roar);
  game::BodyParts(c, spr_warbro_parts, {6, 2, 4, 5});
}
