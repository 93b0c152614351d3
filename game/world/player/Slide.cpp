// The player's two driven runs: the slide down slopes and the run along walls and ceilings.
#include "game/common/Actions.h"
#include "game/common/Drawing.h"
#include "game/common/Enemy.h"
#include "game/common/Data.h"
#include "game/common/Keys.h"
#include "game/common/Script.h"
#include "game/common/Sound.h"

using game::Code;
using game::NumberIs;
using game::Value;
using game::kDown;
using game::kLeft;
using game::kRight;
using game::kShift;
using game::kWhite;

namespace {

constexpr double kSlopePush = 0.1;
constexpr double kTopSpeed = 3;
constexpr double kBrake = 0.1;
constexpr double kStopped = 0.05;
constexpr double kWallRunSpeed = 3;
constexpr double kRunMinimum = 1.6;


bool SlopeIn(Code& c, double x1, double y1, double x2, double y2) {
  return game::InRect(c, x1, y1, x2, y2, obj_slopeparent, true);
}
bool SolidIn(Code& c, double x1, double y1, double x2, double y2) {
  return game::InRect(c, x1, y1, x2, y2, obj_solid);
}

// The slider's speed goes to the player, which then decides the height of both.
void DrivePlayer(Code& c) {
  Value hspeed = c.get(V_hspeed), direct = c.get(V_direct), x = c.get(V_x);
  c.with(obj_zazev, [&] {
    c.set(V_hspeed, hspeed);
    c.set(V_direct, direct);
    c.set(V_x, x);
  });
  c.set(V_y, c.of(obj_zazev, V_y));
  c.setOf(obj_zazev, V_invincible, 1);
}

// Ahead within the next step's travel, between 4 pixels below the box top and 1 above its bottom.
bool WallAheadOfRun(Code& c) {
  double hspeed = c.real(V_hspeed), top = c.real(V_bbox_top) + 4, bottom = c.real(V_bbox_bottom) - 1;
  double left = c.real(V_bbox_left), right = c.real(V_bbox_right);
  // With the right edge at 120 and a speed of 2, this looks from 120 to 123. At speed 0 nothing
  // counts as ahead, so a slider at rest does not end here.
  if (c.get(V_hspeed) > Value(0)) return SolidIn(c, right, top, right + 1 + hspeed, bottom);
  if (c.get(V_hspeed) < Value(0)) return SolidIn(c, left - 1 + hspeed, top, left, bottom);
  return false;
}

}  // namespace

void zbl_Object_obj_slider_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_slider_Create_0", self, other);
  c.with(obj_zazev, [&] {
    c.set(V_invincible, 1);
    c.set(V_disablecontrols, 1);
    c.set(V_skidnow, 2);
  });
  if (Exists(c, obj_zazev)) {
    c.set(V_hspeed, c.of(obj_zazev, V_hspeed));
    c.set(V_direct, c.of(obj_zazev, V_direct));
  }
  game::StopSound(c, snd_skid);
  c.set(V_sprite_index, c.script(zbl_Script_scr_zazevslide));
  c.setAlarm(0, 8);
}

void zbl_Object_obj_slider_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_slider_Step_0", self, other);
  if (!Exists(c, obj_zazev) || !c.call(F_keyboard_check, {kDown}).truth()) {
    c.call(F_instance_destroy);
    return;
  }
  // Runs before the pushes and the cap, so a push worked out below reaches the player one step
  // later.
  DrivePlayer(c);
  c.set(V_sprite_index, c.script(zbl_Script_scr_zazevslide));
  double bottom = c.real(V_bbox_bottom);
  // A slope under the right corner pushes left and one under the left corner pushes right; with
  // both, the pushes cancel.
  bool slopeRight = SlopeIn(c, c.real(V_bbox_right), bottom, c.real(V_bbox_right), bottom + 2);
  if (slopeRight) c.set(V_hspeed, c.real(V_hspeed) - kSlopePush);
  bool slopeLeft = SlopeIn(c, c.real(V_bbox_left), bottom, c.real(V_bbox_left), bottom + 2);
  if (slopeLeft) c.set(V_hspeed, c.real(V_hspeed) + kSlopePush);
  // The cap follows both pushes: 2.95 plus 0.1 becomes 3.05 and is cut to 3.
  if (c.get(V_hspeed) > Value(kTopSpeed)) c.set(V_hspeed, kTopSpeed);
  if (c.get(V_hspeed) < Value(-kTopSpeed)) c.set(V_hspeed, -kTopSpeed);
  // The runtime's friction takes 0.1 off the speed per step, so a slide at 3 on the flat lasts
  // about 30 steps before the test below ends it. On a slope, or with state 2 or above, there is
  // no braking.
  if (c.of(obj_zazev, V_state) < Value(2) && !slopeRight && !slopeLeft) {
    c.set(V_friction, kBrake);
    Value speed = c.call(F_abs, {c.get(V_hspeed)});
    if (speed < Value(kStopped)) {
      c.call(F_instance_destroy);
      return;
    }
  } else {
    c.set(V_friction, 0);
  }
  if (WallAheadOfRun(c)) c.call(F_instance_destroy);
}

// Dust where a slope lies under either corner.
void zbl_Object_obj_slider_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_slider_Alarm_0", self, other);
  double left = c.real(V_bbox_left), right = c.real(V_bbox_right), bottom = c.real(V_bbox_bottom);
  double x = c.real(V_x), y = c.real(V_y);
  if (SlopeIn(c, left - 3, bottom, left, bottom + 2)) game::Puff(c, x - 8, y + 24, spr_skidsmoke);
  if (SlopeIn(c, right, bottom, right + 3, bottom + 2)) game::Puff(c, x + 1, y + 24, spr_skidsmoke);
  c.setAlarm(0, 8);
}

// An enemy in the way takes a hit with its own damage value, unless it is too hard.
void zbl_Object_obj_slider_Collision_290(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_slider_Collision_290", self, other);
  c.with(game::kOther, [&] {
    if (c.get(V_hardness) < Value(game::kImmuneHardness)) c.userEvent(0);
  });
}

// The player shows the slide pose; the slider draws nothing itself.
void zbl_Object_obj_slider_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_slider_Draw_0", self, other);
  Value sprite = c.get(V_sprite_index), frame = c.get(V_image_index);
  c.with(obj_zazev, [&] {
    c.set(V_sprite_index, sprite);
    c.set(V_image_index, frame);
  });
}

// Runs however the slide ends, by key, by standstill or by a wall, so the player isn't left
// without controls.
void zbl_Object_obj_slider_Destroy_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_slider_Destroy_0", self, other);
  c.with(obj_zazev, [&] {
    c.set(V_invincible, 0);
    c.set(V_disablecontrols, 0);
    c.set(V_skidnow, 0);
  });
}

namespace {

// The wall run. `WallRun` keeps the destroy to one call while the step goes on after it.
struct WallRun {
  Code& c;
  bool ended = false;

  // JumpOff or GoRound may end the run, and CheckPace, which follows in the same step, may ask for
  // it again.
  void End() {
    if (ended) return;
    ended = true;
    c.call(F_instance_destroy);
  }
  Value TriangleAt(double x, double y, int32_t triangle) {
    return c.call(F_instance_position, {x, y, triangle});
  }
  void SetPlayer(int32_t var, const Value& v) { c.setOf(obj_zazev, var, v); }
  // Moves to the corner that `triangle` marks, when one lies at the point.
  void TurnAt(double px, double py, int32_t triangle, double dx, double dy, double direction) {
    Value found = TriangleAt(px, py, triangle);
    if (!found.truth()) return;
    // Placed from the triangle, not from the runner, so pixels overshot at up to 3 a step don't
    // add up over several corners.
    c.set(V_x, c.of(found, V_x).real() + dx);
    c.set(V_y, c.of(found, V_y).real() + dy);
    c.set(V_direction, direction);
  }

  void JumpOff() {
    game::Play(c, snd_jump);
    Value direction = c.get(V_direction), direct = c.get(V_direct);
    // On a wall the player keeps its climb or drop and is pushed off sideways: with V_direct 1 the
    // wall is on the right going up, so -3, and on the left going down, so 3. From a ceiling it
    // drops at 3 with the sideways speed kept.
    if (NumberIs(direction, 90) || NumberIs(direction, 270)) {
      SetPlayer(V_vspeed, c.get(V_vspeed));
      SetPlayer(V_hspeed, (NumberIs(direction, 90) ? -3 : 3) * direct.real());
    } else {
      SetPlayer(V_hspeed, c.get(V_hspeed));
      SetPlayer(V_vspeed, 3);
    }
    End();
  }

  // Going round with the wall on the runner's right (direct 1) or left (direct -1).
  void GoRound(double side) {
    // The same key serves the whole way round, even on the ceiling, where the run heads the other
    // way. Held, it adds 0.1 up to the cap in CheckPace; released, a run at 3 falls below 1.6
    // after some 28 steps.
    int32_t key = side > 0 ? kRight : kLeft;
    double speed = c.get(V_speed).real();
    c.set(V_speed, c.call(F_keyboard_check, {key}).truth() ? speed + 0.1 : speed - 0.05);
    double x = c.get(V_x).real(), y = c.get(V_y).real();
    Value direction = c.get(V_direction);
    if (NumberIs(direction, 90)) {
      if (!game::MeetsAt(c, x + 8 * side, y, obj_solid)) {
        // Past the top of the wall the climb becomes speed over the edge: V_vspeed is -3 going up,
        // so side 1 gives 3 to the right and side -1 gives 3 to the left.
        SetPlayer(V_hspeed, -side * c.get(V_vspeed).real());
        End();
      }
    } else if (NumberIs(direction, side > 0 ? 180 : 0)) {
      // The ceiling is tested 8 pixels above; where it ends, the player leaves with the sideways
      // speed. A triangle at that point leads back onto a rising wall.
      if (!game::MeetsAt(c, x, y - 8, obj_solid)) {
        SetPlayer(V_hspeed, c.get(V_hspeed));
        End();
      }
      if (side > 0)
        TurnAt(x, y - 8, obj_walltriangle_ir, -16, 0, 90);
      else
        TurnAt(x, y - 8, obj_walltriangle_il, 32, 0, 90);
    } else if (NumberIs(direction, 270)) {
      // Going down, the wall is on the other side, hence the minus. Where it ends, the player
      // falls on at the same speed.
      if (!game::MeetsAt(c, x - 8 * side, y, obj_solid)) {
        SetPlayer(V_vspeed, c.get(V_vspeed));
        End();
      }
      if (side > 0)
        TurnAt(x - 24, y + 16, obj_walltriangle_il, 0, 16, 180);
      else
        TurnAt(x + 24, y + 16, obj_walltriangle_ir, 16, 16, 0);
    }
  }

  // Too slow or inside the ground: the player takes over the motion.
  void CheckPace() {
    bool free = !game::MeetsAt(c, c.get(V_x), c.get(V_y), obj_solid);
    if (c.get(V_speed) >= Value(kRunMinimum) && free) {
      if (c.get(V_speed) > Value(kWallRunSpeed)) c.set(V_speed, kWallRunSpeed);
      return;
    }
    // Speed and direction together hand over the whole motion, so it goes on unbroken: 1.5 at 90
    // becomes a rise of 1.5 a step.
    SetPlayer(V_speed, c.get(V_speed));
    SetPlayer(V_direction, c.get(V_direction));
    End();
  }
};

// Where and how the rotated runner is drawn, by its way round and its surface.
struct RunPose {
  double dx, dy, xscale, angle;
};
// With V_direct -1 the sprite is mirrored to face left, so going up takes an angle of 270, a
// quarter turn clockwise, where the unmirrored one takes 90. The last line of each half also
// catches directions not named above it, such as 270.
RunPose PoseOf(double direct, const Value& direction) {
  if (direct > 0) {
    if (NumberIs(direction, 90)) return {-16, 16, 1, 90};
    if (NumberIs(direction, 180)) return {0, 32, 1, 180};
    return {16, 16, 1, 270};
  }
  if (NumberIs(direction, 90)) return {16, 16, -1, 270};
  if (NumberIs(direction, 0)) return {0, 32, -1, 180};
  return {-16, 16, -1, 90};
}

// The runner's position and surface when it touches a corner triangle.
void TurnOnTriangle(Code& c, double direct, double direction, double dx, double dy, double turnTo) {
  // Way round and surface both have to match, so of the two calls in a collision event at most one
  // acts.
  if (!NumberIs(c.get(V_direct), direct) || !NumberIs(c.get(V_direction), direction)) return;
  Value x, y;
  c.with(game::kOther, [&] {
    x = c.get(V_x);
    y = c.get(V_y);
  });
  // A runner going up with V_direct 1 that touches a triangle at (320, 64) lands at (304, 64) with
  // direction 180.
  c.set(V_x, x.real() + dx);
  c.set(V_y, y.real() + dy);
  c.set(V_direction, turnTo);
}

// At the foot of a wall the run goes on along the floor as the player's own speed.
void RunOffWall(Code& c, double direct) {
  if (!NumberIs(c.get(V_direct), direct) || !NumberIs(c.get(V_direction), 270)) return;
  c.setOf(obj_zazev, V_hspeed, direct * c.get(V_speed).real());
  c.call(F_instance_destroy);
}

}  // namespace

void zbl_Object_obj_wallrunner_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_wallrunner_Create_0", self, other);
  c.with(obj_zazev, [&] {
    c.set(V_visible, 0);
    c.set(V_disablecontrols, 1);
  });
  c.set(V_image_speed, 0.3);
  c.set(V_direction, 90);
  // Has to be at least kRunMinimum, or CheckPace would end the run in its first step.
  c.set(V_speed, kWallRunSpeed);
  c.set(V_direct, 1);
}

void zbl_Object_obj_wallrunner_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_wallrunner_Step_0", self, other);
  if (!Exists(c, obj_zazev)) {
    c.call(F_instance_destroy);
    return;
  }
  WallRun run{c};
  c.set(V_sprite_index, c.script(zbl_Script_scr_zazevrun));
  run.SetPlayer(V_x, c.get(V_x));
  run.SetPlayer(V_y, c.get(V_y).real() - 2);
  // Comes before the branches below, as these write the player's exit speed, which this would
  // wipe.
  run.SetPlayer(V_speed, 0);
  if (c.call(F_keyboard_check_pressed, {kShift}).truth())
    run.JumpOff();
  else
    run.GoRound(NumberIs(c.get(V_direct), 1) ? 1 : -1);
  run.CheckPace();
}

void zbl_Object_obj_wallrunner_Collision_240(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_wallrunner_Collision_240", self, other);
  RunOffWall(c, -1);
}

void zbl_Object_obj_wallrunner_Collision_242(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_wallrunner_Collision_242", self, other);
  RunOffWall(c, 1);
}

void zbl_Object_obj_wallrunner_Collision_241(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_wallrunner_Collision_241", self, other);
  TurnOnTriangle(c, 1, 90, -16, 0, 180);
  TurnOnTriangle(c, -1, 0, 0, 16, 270);
}

void zbl_Object_obj_wallrunner_Collision_243(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_wallrunner_Collision_243", self, other);
  TurnOnTriangle(c, 1, 180, 16, 16, 270);
  TurnOnTriangle(c, -1, 90, 32, 0, 0);
}

// The player back in control, facing the way the run went up, else the other way.
void zbl_Object_obj_wallrunner_Destroy_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_wallrunner_Destroy_0", self, other);
  if (!Exists(c, obj_zazev)) return;
  double direct = c.get(V_direct).real();
  double facing = NumberIs(c.get(V_direction), 90) ? direct : -direct;
  c.with(obj_zazev, [&] {
    c.set(V_visible, 1);
    c.set(V_disablecontrols, 0);
    c.set(V_direct, facing);
  });
}

// Stands in for the hidden player, so it takes over the player's flash and alpha. The pose offsets
// are whole numbers added to a rounded position, which keeps the sprite on whole pixels.
void zbl_Object_obj_wallrunner_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_wallrunner_Draw_0", self, other);
  if (!Exists(c, obj_zazev)) return;
  bool flashing = NumberIs(c.of(obj_zazev, V_isflashing), 1);
  double rx = c.call(F_round, {c.get(V_x)}).real(), ry = c.call(F_round, {c.get(V_y)}).real();
  RunPose pose = PoseOf(c.get(V_direct).real(), c.get(V_direction));
  if (flashing) c.call(F_shader_set, {sha_invert});
  c.call(F_draw_sprite_ext, {c.get(V_sprite_index), c.get(V_image_index), rx + pose.dx, ry + pose.dy, pose.xscale, 1,
                             pose.angle, kWhite, c.of(obj_zazev, V_image_alpha)});
  if (flashing) c.call(F_shader_reset);
}
