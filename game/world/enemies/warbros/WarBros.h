// What the armed war bros share: the weapon a `gun` value names, its shot and its drop, and the
// lock-on mark a homing launcher puts on the player.
#pragma once

#include <cmath>

#include "game/common/Actions.h"
#include "game/common/Script.h"

namespace warbros {

// The weapon a `gun` value names: its whole number, truncated toward zero.
inline double WholeGun(double gun) { return std::trunc(gun); }

// The gun value is a number that names weapon `n`.
inline bool IsGun(const game::Value& gun, int n) { return gun.isNumber() && WholeGun(gun.real()) == n; }

// One shot of `gun` from the muzzle (i, j) of self, facing `direct`: its sound, the shot and its
// values. `count` is the rapid laser's shot count of the burst. Gives the steps to the next shot,
// or -1 for a gun that fires nothing (nothing is played or made then).
double FireGun(game::Code& c, double gun, double i, double j, double direct, double& count);

// The weapon object of `gun` at (x, y), facing `direct`; nothing for a gun that drops nothing.
void Drop(game::Code& c, double gun, double x, double y, double direct);

// The target mark on the player through the level manager; the lock and its sound once while the
// lock is free and no barrier is up; the lock held two more steps.
void LockOnMark(game::Code& c);

// The carried weapon's sprite at (x rounded, y), mirrored by `direct`.
void DrawGun(game::Code& c, const game::Value& gun, double x, double y, double direct);

// An after-image of self at (x rounded, y) facing `direct`.
game::Value AfterImage(game::Code& c, double direct);

// The guards (war bro patrol, ghost): state 0 created, 1 walking, 2 looking around, 3 engaged or
// chasing, -1 done.

// 150 to 250 steps.
game::Value Pace(game::Code& c);

// The pacing alarm: re-armed unless engaged; created, it starts walking two steps later (animated
// when `animate`); walking, it stops to look around now and then; looking around, it walks on.
void Wander(game::Code& c, bool animate);

// Looking around, it turns every 30 steps with its sight count set to `count`.
void LookRound(game::Code& c, double count);

// Walking or looking around, it counts the steps in a row it sees the player (only inside the view
// when `inViewOnly`) and engages past `threshold`; any other step sets the count back to 0.
void Sighting(game::Code& c, double threshold, bool inViewOnly);

// On the ground with the player more than 15 pixels higher: a jump of -5.
void JumpAtHigherPlayer(game::Code& c);

// The question mark over its head while it looks around, the exclamation mark while engaged.
void StateMark(game::Code& c);

// In the player's context: a hit of the whole health bar, invincible or not.
void FullHit(game::Code& c);

// Chasing: 0.1 a step more toward the player, facing it, at most 3 either way.
void ChaseStep(game::Code& c);

// Touching the player (other): every message box gone and the whole health bar off it.
void CaughtPlayer(game::Code& c);

// It has the player: it stands for good.
void StandForGood(game::Code& c);

bool SeesPlayer(game::Code& c);

}  // namespace warbros
