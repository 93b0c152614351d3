// The player's control events: ground and air, the bounce, swimming, climbing and the wall slide.
#include <cmath>

#include "game/world/player/Player.h"

using game::Code;
using game::NumberIs;
using game::Value;
using namespace player;

namespace {

// Drives the player's movement through one number, `state`: 0 standing, 1 moving, 2 in the air, 3
// climbing, 4 sliding on a wall. Ground and air control hands over by writing 3 in ClimbGrab or 4
// in WallGrab; the climbing and wall events hand back with 0 or 2. `jumpnow` carries a jump from
// step to step: 0 none, 1 rising with the key held, 2 cut short or past its rise. GroundState has
// to run first in the ground and swimming events, because the helpers after it act on the `state`
// it leaves.
double Speed(const Code& c) { return c.real(V_hspeed); }

// Brakes the horizontal speed towards 0 by `amount`, stopping below it.
void Brake(Code& c, double amount) {
  if (Above(c.get(V_hspeed), 0)) c.set(V_hspeed, Speed(c) - amount);
  if (Below(c.get(V_hspeed), 0)) c.set(V_hspeed, Speed(c) + amount);
  // Also catches an overshoot: with 0.03 and an amount of 0.05 the lines above give -0.02, then
  // 0.03, and this makes it 0.
  if (Below(Value(std::abs(Speed(c))), amount)) c.set(V_hspeed, 0);
}

bool Controls(const Code& c) { return NumberIs(c.get(V_disablecontrols), 0); }

// Exactly one of the two keys is held.
bool Only(Code& c, int32_t key, int32_t against) { return Held(c, key) && !Held(c, against); }

// On the ground with no gravity: standing or moving; else counts the steps off the ground and is in
// the air on the sixth. Returns whether the player is off the ground.
bool GroundState(Code& c) {
  // Gravity must be 0 as well, so a player passing a one-way top in mid-jump doesn't count as
  // standing.
  if (OnGround(c) && NumberIs(c.get(V_gravity), 0)) {
    c.set(V_state, NumberIs(c.get(V_hspeed), 0) ? 0 : 1);
    c.set(V_statedelay, 0);
    return false;
  }
  // For the first five steps off an edge `state` keeps its ground value, so GroundJump still
  // accepts a late jump; Gravity already pulls, since it also looks at `statedelay`.
  if (Above(c.get(V_statedelay), 4)) {
    c.set(V_state, 2);
  } else {
    c.set(V_statedelay, c.real(V_statedelay) + 1);
  }
  return true;
}

void GroundJump(Code& c) {
  if (!Pressed(c, kShift) || !Controls(c) || !NumberIs(c.get(V_jumpnow), 0) || !Below(c.get(V_state), 2)) return;
  double h = Speed(c);
  // Faster running jumps higher. In the middle test a half rounds to even, so a speed of 1 gives 0
  // and -3.85, while 1.2 gives 1 and -4.05.
  if (Above(Value(std::abs(h)), 2.8)) {
    c.set(V_vspeed, -4.5);
  } else if (std::nearbyint(h / 2) == 0) {
    c.set(V_vspeed, -3.85);
  } else {
    c.set(V_vspeed, -4.05);
  }
  Play(c, snd_jump);
  c.set(V_jumpnow, 1);
  // Set at once rather than left to the step count, so that Gravity starts in this same step.
  c.set(V_state, 2);
}

// Walking: `way` 1 right, -1 left.
void Walk(Code& c, double way) {
  if (Below(Value(Speed(c) * way), 3)) {
    if (NumberIs(c.get(V_isslip), 1)) {
      c.set(V_hspeed, Speed(c) + 0.04 * way);
    } else {
      // Turning round is quicker: from -1 with right held, the speed goes to -0.925 here and to
      // -0.865 on the next line.
      if (Below(Value(Speed(c) * way), 0)) c.set(V_hspeed, Speed(c) + 0.075 * way);
      c.set(V_hspeed, Speed(c) + 0.06 * way);
    }
  }
  // After a wall grab `walljump` stays 1, and the facing no longer follows the keys until a climb
  // or leaving the water clears it.
  if (NumberIs(c.get(V_walljump), 0)) c.set(V_direct, way);
}

void Horizontal(Code& c) {
  Value state = c.get(V_state);
  if (NumberIs(c.get(V_isduck), 1) && !NumberIs(state, 2)) return Brake(c, 0.05);
  if (Controls(c) && Only(c, kRight, kLeft)) {
    Walk(c, 1);
  } else if (Controls(c) && Only(c, kLeft, kRight)) {
    Walk(c, -1);
  } else {
    bool disabled = NumberIs(c.get(V_disablecontrols), 1);
    // In the air with the controls on, releasing the keys keeps the speed; braking there is for
    // disabled controls.
    if (NumberIs(state, 2) && !disabled) return;
    Brake(c, disabled ? 0.135 : NumberIs(c.get(V_isslip), 0) ? 0.05 : 0.025);
  }
  // Walk stops adding at 3 but can pass it by a little, and other speeds may be higher; on the
  // ground the excess drains by 0.025 a step instead of being cut off.
  if (!NumberIs(c.get(V_state), 2) && Above(Value(std::abs(Speed(c))), 3)) {
    if (Above(c.get(V_hspeed), 0)) c.set(V_hspeed, Speed(c) - 0.025);
    if (Below(c.get(V_hspeed), 0)) c.set(V_hspeed, Speed(c) + 0.025);
  }
}

void Gravity(Code& c) {
  if (!NumberIs(c.get(V_state), 2) && !Above(c.get(V_statedelay), 0)) return;
  bool held = NumberIs(c.get(V_jumpnow), 1);
  // The low gravity lasts while the jump rises at 1 or faster with the key held. Past that
  // `jumpnow` becomes 2, so pressing the key again can't bring it back.
  if (Le(c.get(V_vspeed), -1) && held) return c.set(V_gravity, 0.1);
  c.set(V_gravity, 0.3);
  if (held) c.set(V_jumpnow, 2);
}

void ClimbGrab(Code& c) {
  if (!MeetsAt(c, c.real(V_x), c.real(V_y), obj_climb)) return;
  if (!(Held(c, kUp) || (Held(c, kDown) && NumberIs(c.get(V_state), 2)))) return;
  if (!NumberIs(c.get(V_holding), 0) || !Controls(c)) return;
  c.set(V_state, 3);
  c.set(V_gravity, 0);
  // Setting `speed` to 0 clears both the horizontal and the vertical speed.
  c.set(V_speed, 0);
  c.set(V_walljump, 0);
  c.set(V_doublejump, 0);
}

void Slide(Code& c) {
  if (!Pressed(c, kDown) || !Controls(c) || !NumberIs(c.get(V_holding), 0)) return;
  Box b = BoxOf(c);
  bool right = AtPoint(c, b.right, b.bottom + 1, obj_slopeparent, true);
  bool left = AtPoint(c, b.left, b.bottom + 1, obj_slopeparent, true);
  // Just one bottom corner over a slope means the player stands on an incline; both or neither
  // starts no slide.
  if (right != left) c.call(F_instance_create, {c.get(V_x), c.get(V_y), obj_slider});
}

void StompStyle(Code& c) {
  if (NumberIs(Code::global(V_vuruz), 2)) {
    c.set(V_stompstyle, 1);
  } else if (NumberIs(c.get(V_stompstyle), 1)) {
    c.set(V_stompstyle, 0);
  }
}

bool Character(double a, double b) {
  Value power = Code::global(V_powerup);
  return NumberIs(power, a) || NumberIs(power, b);
}

// A jump off the air, a wall or a climb: the stomp flash under the feet.
void Flash(Code& c) {
  Play(c, snd_stomp);
  c.call(F_instance_create, {c.get(V_x), c.real(V_y) + 32, obj_spinthump});
}

void DoubleJump(Code& c) {
  // `jumpnow` 1 bars a second jump while the first still rises with the key held, which also keeps
  // the press that made a ground jump from counting twice.
  if (!NumberIs(c.get(V_state), 2) || NumberIs(c.get(V_jumpnow), 1) || !NumberIs(c.get(V_doublejump), 0) || !Controls(c)) return;
  if (!Pressed(c, kShift) || !Character(5, 6)) return;
  c.set(V_doublejump, 1);
  c.set(V_vspeed, -3.85);
  Play(c, snd_jump);
  c.set(V_jumpnow, 1);
  Flash(c);
}

// A solid beside the box, right (1) or left (-1), leaving out its top four rows and bottom row.
bool WallBeside(Code& c, double side) {
  Box b = BoxOf(c);
  if (side > 0) return InRect(c, b.right, b.top + 4, b.right + 1, b.bottom - 1, obj_solid, true);
  return InRect(c, b.left - 1, b.top + 4, b.left, b.bottom - 1, obj_solid, true);
}

void WallGrab(Code& c) {
  if (!NumberIs(c.get(V_state), 2) || !NumberIs(c.get(V_isduck), 0) || !NumberIs(c.get(V_stompstyle), 0) || !Controls(c)) return;
  if (!NumberIs(Code::global(V_vuruz), 0) || !Character(1, 2)) return;
  if (!Above(c.get(V_vspeed), 0) || !NumberIs(c.get(V_holding), 0)) return;
  Value direct = c.get(V_direct);
  bool right = Held(c, kRight) && WallBeside(c, 1) && NumberIs(direct, 1);
  bool left = !right && Held(c, kLeft) && WallBeside(c, -1) && NumberIs(direct, -1);
  if (!right && !left) return;
  c.set(V_state, 4);
  c.set(V_vspeed, 0);
  c.set(V_gravity, 0);
  // The player now faces away from the wall: grabbing one on the right turns 1 into -1.
  // LetGoOfWall and the wall jump read the wall's side from this.
  c.set(V_direct, -direct.real());
  c.set(V_walljump, 1);
}

// Off the ground: `gravity` 0.125 in water.
void SwimState(Code& c) {
  // On the bottom gravity stays 0, which GroundState needs to see the player as standing on the
  // next step.
  if (GroundState(c)) c.set(V_gravity, 0.125);
}

void Stroke(Code& c) {
  // `jumpnow` isn't asked, so every press is a new stroke, even in the middle of the last one.
  if (!Pressed(c, kShift) || !Controls(c)) return;
  if (Held(c, kUp)) {
    c.set(V_vspeed, -3.5);
  } else if (Held(c, kDown) && NumberIs(c.get(V_isduck), 0)) {
    c.set(V_vspeed, -1);
  } else {
    c.set(V_vspeed, -2.5);
  }
  Play(c, snd_swim);
  c.set(V_state, 2);
}

void SwimSideways(Code& c) {
  bool free = Controls(c) && (NumberIs(c.get(V_isduck), 0) || NumberIs(c.get(V_state), 2));
  for (double way : {1.0, -1.0}) {
    if (!free || !Only(c, way > 0 ? kRight : kLeft, way > 0 ? kLeft : kRight)) continue;
    if (Below(Value(Speed(c) * way), 0)) c.set(V_hspeed, Speed(c) + 0.075 * way);
    c.set(V_hspeed, Speed(c) + 0.06 * way);
    c.set(V_direct, way);
    return;
  }
  Brake(c, 0.05);
}

void SwimLimit(Code& c) {
  // Afloat the limit is 1.5, on the bottom 0.5. It cuts at once: a player who enters at 3 is down
  // to 1.5 in the same step.
  double limit = NumberIs(c.get(V_state), 2) ? 1.5 : 0.5;
  if (Above(c.get(V_hspeed), limit)) c.set(V_hspeed, limit);
  if (Below(c.get(V_hspeed), -limit)) c.set(V_hspeed, -limit);
}

void LeaveWater(Code& c) {
  double x = c.real(V_x), y = c.real(V_y);
  if (MeetsAt(c, x, y, obj_swim)) return;
  for (int32_t var : {V_isswim, V_jumpnow, V_walljump, V_doublejump}) c.set(var, 0);
  // Water two pixels lower means the player came out through the surface; leaving by a side or the
  // bottom ends here, without splash or leap.
  if (!MeetsAt(c, x, y + 2, obj_swim)) return;
  Puff(c, x - 8, y + 17, spr_splash);
  if (!Held(c, kShift)) return;
  c.set(V_vspeed, -3.85);
  // Has to follow the loop above, which cleared `jumpnow`; 1 gives the leap the low gravity of a
  // held jump.
  c.set(V_jumpnow, 1);
}

void ClimbMove(Code& c) {
  if (!Controls(c)) return c.set(V_speed, 0);
  if (Only(c, kLeft, kRight)) {
    c.set(V_hspeed, -1);
    c.set(V_direct, -1);
  } else if (Only(c, kRight, kLeft)) {
    c.set(V_hspeed, 1);
    c.set(V_direct, 1);
  } else {
    c.set(V_hspeed, 0);
  }
  c.set(V_vspeed, Only(c, kUp, kDown) ? -1 : Only(c, kDown, kUp) ? 1 : 0);
  if (!Pressed(c, kShift)) return;
  // Replaces the climbing speed set just above, while the sideways speed of -1, 0 or 1 carries
  // into the jump.
  c.set(V_vspeed, -3.75);
  Play(c, snd_jump);
  c.set(V_jumpnow, 1);
  c.set(V_state, 2);
}

// Whether the wall slide ends: the key away from the wall, the wall's end, or the ground.
bool LetGoOfWall(Code& c) {
  Value direct = c.get(V_direct);
  // Facing -1 means the wall is on the right, so the left key is the one that lets go.
  if (NumberIs(direct, -1) && (Held(c, kLeft) || !WallBeside(c, 1))) return true;
  if (NumberIs(direct, 1) && (Held(c, kRight) || !WallBeside(c, -1))) return true;
  return OnGround(c);
}

}  // namespace

// Bounce off something stomped or sprung from.
void zbl_Object_obj_zazev_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_zazev_Other_11", self, other);
  // With the key held the bounce counts as a held jump and rises higher under low gravity;
  // otherwise it starts as already cut short.
  c.set(V_jumpnow, Held(c, kShift) ? 1 : 2);
  c.set(V_state, 2);
  c.set(V_vspeed, -4);
  Box b = BoxOf(c);
  if (!InRect(c, b.left, b.top, b.right, b.top, obj_solid, true)) c.set(V_y, c.real(V_y) - 1);
}

// Ground and air control.
void zbl_Object_obj_zazev_Other_12(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_zazev_Other_12", self, other);
  GroundState(c);
  Box b = BoxOf(c);
  // Tested before Horizontal, which picks its acceleration and braking by `isslip`.
  c.set(V_isslip, InRect(c, b.left, b.bottom, b.right, b.bottom + 1, obj_slippery, false) ? 1 : 0);
  if (Above(c.get(V_vspeed), 4)) c.set(V_vspeed, 4);
  GroundJump(c);
  // Comes before Gravity, so letting go early brings the full 0.3 in the same step and makes a
  // short hop.
  if (Released(c, kShift) && NumberIs(c.get(V_jumpnow), 1)) c.set(V_jumpnow, 2);
  Horizontal(c);
  Gravity(c);
  ClimbGrab(c);
  Slide(c);
  StompStyle(c);
  DoubleJump(c);
  WallGrab(c);
}

// Swimming control.
void zbl_Object_obj_zazev_Other_13(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_zazev_Other_13", self, other);
  SwimState(c);
  if (Above(c.get(V_vspeed), 1.5)) c.set(V_vspeed, 1.5);
  Stroke(c);
  SwimSideways(c);
  SwimLimit(c);
  LeaveWater(c);
  if (!NumberIs(Code::global(V_vuruz), 2)) c.set(V_stompstyle, 0);
}

// Climbing.
void zbl_Object_obj_zazev_Other_14(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_zazev_Other_14", self, other);
  ClimbMove(c);
  if (!MeetsAt(c, c.real(V_x), c.real(V_y), obj_climb) || OnGround(c)) {
    // 0 rather than 2: GroundState then decides between standing and falling.
    c.set(V_state, 0);
    c.set(V_jumpnow, 0);
  }
  if (Pressed(c, kControl) && MeetsAt(c, c.real(V_x), c.real(V_y), obj_climb_net)) {
    c.set(V_netsmack, 1);
    c.setAlarm(4, 2);
    Play(c, snd_bump);
  }
}

// Wall slide and wall jump.
void zbl_Object_obj_zazev_Other_15(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_zazev_Other_15", self, other);
  if (LetGoOfWall(c)) {
    c.set(V_state, 2);
    c.set(V_jumpnow, 0);
    return;
  }
  // Written anew on each step of the slide, so the descent keeps an even speed.
  c.set(V_vspeed, 1);
  if (!Pressed(c, kShift) || !Controls(c)) return;
  c.set(V_vspeed, -3.75);
  Play(c, snd_jump);
  c.set(V_jumpnow, 1);
  c.set(V_state, 2);
  Flash(c);
  // `direct` points away from the wall since WallGrab, so this pushes the player off it.
  c.set(V_hspeed, 3 * c.real(V_direct));
}
