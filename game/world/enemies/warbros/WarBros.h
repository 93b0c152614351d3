// What the armed war bros share: the weapon a `gun` value names, its shot and its drop, and the
// lock-on mark a homing launcher puts on the player.
#pragma once

#include <cmath>

#include "game/common/Actions.h"
#include "game/common/Script.h"

namespace warbros {

// The weapon a `gun` value names: its whole number, truncated toward zero.
inline double WholeGun(double gun) { return std::trunc(gun); }

// The homing gun's weapon number.
inline constexpr int kHoming = 418;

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

}  // namespace warbros
