// The guards (the war bro patrol, the ghost, The Original): they walk, stop to look around, engage
// a player they keep in sight, and chase it. `state` 0 created, 1 walking, 2 looking around, 3
// engaged or chasing, -1 done.
#pragma once

#include "game/common/Actions.h"
#include "game/common/Data.h"
#include "game/common/Script.h"
#include "game/common/Sound.h"

namespace game {

// 150 to 250 steps.
inline Value Pace(Code& c) { return 150 + c.call(F_irandom, {100}).real(); }

inline bool SeesPlayer(Code& c) { return c.script(zbl_Script_scr_enemy_sees_player, {c.get(V_id)}).truth(); }

// The pacing alarm: re-armed unless engaged; created, it starts walking two steps later (animated
// when `animate`); walking, it stops to look around now and then; looking around, it walks on.
inline void Wander(Code& c, bool animate) {
  Value state = c.get(V_state);
  if (!NumberIs(state, 3)) c.setAlarm(0, Pace(c));
  if (NumberIs(state, 0)) {
    if (animate) c.set(V_image_speed, 0.15);
    c.setAlarm(10, 2);
  } else if (NumberIs(state, 1) && c.call(F_random, {10}) > Value(4)) {
    c.set(V_state, 2);
    c.set(V_hspeed, 0);
    c.setAlarm(3, 60);
  } else if (NumberIs(state, 2)) {
    c.set(V_state, 1);
    c.set(V_hspeed, 0.5 * c.get(V_direct).real());
  }
}

// Looking around, it turns every 30 steps with its sight count set to `count`.
inline void LookRound(Code& c, double count) {
  if (!NumberIs(c.get(V_state), 2)) return;
  c.set(V_direct, -c.get(V_direct).real());
  c.set(V_statedelay, count);
  c.setAlarm(3, 30);
}

// Walking or looking around, it counts the steps in a row it sees the player (only inside the view
// when `inViewOnly`) and engages past `threshold`; any other step sets the count back to 0.
inline void Sighting(Code& c, double threshold, bool inViewOnly) {
  Value state = c.get(V_state);
  bool looking = NumberIs(state, 1) || NumberIs(state, 2);
  if (!(looking && SeesPlayer(c) && !(inViewOnly && OutsideView(c)))) {
    c.set(V_statedelay, 0);
    return;
  }
  if (!(c.get(V_statedelay) > Value(threshold))) {
    c.add(V_statedelay, 1);
    return;
  }
  c.set(V_hspeed, 0);
  c.set(V_state, 3);
  if (!OutsideView(c)) Play(c, snd_move);
  c.setAlarm(1, 30);
}

// On the ground with the player more than 15 pixels higher: a jump of -5.
inline void JumpAtHigherPlayer(Code& c) {
  if (!NumberIs(c.get(V_gravity), 0) || !(c.of(obj_zazev, V_y) < Value(c.get(V_y).real() - 15))) return;
  c.add(V_y, -1);
  c.set(V_vspeed, -5);
}

// The question mark over its head while it looks around, the exclamation mark while engaged.
inline void StateMark(Code& c) {
  Value state = c.get(V_state);
  double x = c.get(V_x).real() - 5, y = c.get(V_y).real() - 8;
  if (NumberIs(state, 2)) c.call(F_draw_sprite, {spr_spritefont, 30, x, y});
  if (NumberIs(state, 3)) c.call(F_draw_sprite, {spr_spritefont, 0, x, y});
}

// In the player's context: a hit of the whole health bar, invincible or not.
inline void FullHit(Code& c) {
  c.set(V_damage, 25);
  c.set(V_invincible, 0);
  c.userEvent(0);
}

// Chasing: 0.1 a step more toward the player, facing it, at most 3 either way.
inline void ChaseStep(Code& c) {
  if (c.of(obj_zazev, V_x) > c.get(V_x)) {
    c.add(V_hspeed, 0.1);
    c.set(V_direct, 1);
  } else {
    c.add(V_hspeed, -0.1);
    c.set(V_direct, -1);
  }
  c.set(V_hspeed, HeldWithin(c.get(V_hspeed).real(), 3));
}

// Touching the player (other): every message box gone and the whole health bar off it.
inline void CaughtPlayer(Code& c) {
  c.with(obj_messagebox, [&] { Destroy(c); });
  c.with(kOther, [&] { FullHit(c); });
}

// It has the player: it stands for good.
inline void StandForGood(Code& c) {
  c.set(V_state, -1);
  c.set(V_hspeed, 0);
}

}  // namespace game
