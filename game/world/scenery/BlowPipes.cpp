// Blow pipes: invisible pipe mouths that blow two swaying streams of bubbles and push the player
// in the 80-pixel zone in front of them, except while a P-switch runs.
#include "game/common/Actions.h"
#include "game/common/Data.h"

using game::Code;
using game::NumberIs;
using game::Value;

namespace {

constexpr double kBubbleSpeed = 6;
constexpr double kPush = 0.25, kLimit = 4;
constexpr double kSwayEnd = 10;
constexpr double kWallProbe = 9;

// One pipe's direction; positions relative to the pipe's (x, y).
struct Pipe {
  double way;     // -1 up or left, 1 down or right
  bool across;    // blowing up or down: the streams spread across x; else across y
  double mouth;   // the bubbles' start along the wind
  double zone[4];
  // The speed along the wind.
  int32_t Speed() const { return across ? V_vspeed : V_hspeed; }
};

constexpr Pipe kTop{-1, true, 0, {0, -80, 32, 0}};
constexpr Pipe kBottom{1, true, 16, {0, 16, 32, 96}};
constexpr Pipe kLeftPipe{-1, false, 0, {-80, 0, 0, 32}};
constexpr Pipe kRightPipe{1, false, 16, {16, 0, 96, 32}};

// The level manager's `switchon` is a number equal to 0 (no P-switch running).
bool Blowing(Code& c) {
  return NumberIs(c.of(obj_levelmanager, V_switchon), 0);
}

// A bubble `across` pixels across the mouth, leaving along the wind.
void Bubble(Code& c, const Pipe& p, double across) {
  double x = c.get(V_x).real(), y = c.get(V_y).real();
  Value bubble = p.across ? c.call(F_instance_create, {x + across, y + p.mouth, obj_blownbubble})
                          : c.call(F_instance_create, {x + p.mouth, y + across, obj_blownbubble});
  c.setOf(bubble, p.Speed(), p.way * kBubbleSpeed);
}

// One stream's alarm: a bubble at its place, then the sway moves on and the next bubble is 5 to
// 10 steps away. `first` is the stream at 2 + offset; the second one is at 28 - offset2.
void Stream(Code& c, const Pipe& p, int32_t alarm, int32_t offset, int32_t delta, bool first) {
  double at = c.get(offset).real();
  if (Blowing(c)) Bubble(c, p, first ? 2 + at : 28 - at);
  c.add(offset, c.get(delta).real());
  Value moved = c.get(offset);
  if (moved > Value(kSwayEnd))
    c.set(delta, -1);
  else if (moved < Value(0))
    c.set(delta, 1);
  c.setAlarm(alarm, c.call(F_irandom, {5}).real() + 5);
}

// A wall on the line just ahead of the player stops the side pipes' push.
bool WallAheadOfPipe(Code& c, const Pipe& p) {
  Value player = obj_zazev;
  double x = c.of(player, V_x).real() + p.way * kWallProbe;
  return game::InRect(c, x, c.of(player, V_bbox_top).real(), x, c.of(player, V_y).real() + 31, obj_solid);
}

// The player in the pipe's zone is pushed along the wind, up to the limit.
void PushPlayer(Code& c, const Pipe& p) {
  double x = c.get(V_x).real(), y = c.get(V_y).real();
  if (!game::PlayerIn(c, x + p.zone[0], y + p.zone[1], x + p.zone[2], y + p.zone[3])) return;
  if (!p.across && WallAheadOfPipe(c, p)) return;
  Value speed = c.of(obj_zazev, p.Speed());
  bool short_of_limit = p.way < 0 ? speed > Value(-kLimit) : speed < Value(kLimit);
  if (!short_of_limit || !Blowing(c)) return;
  c.setOf(obj_zazev, p.Speed(), speed.real() + p.way * kPush);
}

void StartPipe(Code& c) {
  c.setAlarm(0, 5);
  c.setAlarm(1, 5);
  c.set(V_offset, 0);
  c.set(V_offset2, 5);
  c.set(V_delta, 1);
  c.set(V_delta2, 1);
}

}  // namespace

void zbl_Object_obj_blowpipe_top_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blowpipe_top_Create_0", self, other);
  StartPipe(c);
}

void zbl_Object_obj_blowpipe_top_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blowpipe_top_Alarm_0", self, other);
  Stream(c, kTop, 0, V_offset, V_delta, true);
}

void zbl_Object_obj_blowpipe_top_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blowpipe_top_Alarm_1", self, other);
  Stream(c, kTop, 1, V_offset2, V_delta2, false);
}

void zbl_Object_obj_blowpipe_top_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blowpipe_top_Step_0", self, other);
  PushPlayer(c, kTop);
}

void zbl_Object_obj_blowpipe_bottom_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blowpipe_bottom_Create_0", self, other);
  StartPipe(c);
}

void zbl_Object_obj_blowpipe_bottom_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blowpipe_bottom_Alarm_0", self, other);
  Stream(c, kBottom, 0, V_offset, V_delta, true);
}

void zbl_Object_obj_blowpipe_bottom_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blowpipe_bottom_Alarm_1", self, other);
  Stream(c, kBottom, 1, V_offset2, V_delta2, false);
}

void zbl_Object_obj_blowpipe_bottom_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blowpipe_bottom_Step_0", self, other);
  PushPlayer(c, kBottom);
}

void zbl_Object_obj_blowpipe_left_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blowpipe_left_Create_0", self, other);
  StartPipe(c);
}

void zbl_Object_obj_blowpipe_left_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blowpipe_left_Alarm_0", self, other);
  Stream(c, kLeftPipe, 0, V_offset, V_delta, true);
}

void zbl_Object_obj_blowpipe_left_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blowpipe_left_Alarm_1", self, other);
  Stream(c, kLeftPipe, 1, V_offset2, V_delta2, false);
}

void zbl_Object_obj_blowpipe_left_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blowpipe_left_Step_0", self, other);
  PushPlayer(c, kLeftPipe);
}

void zbl_Object_obj_blowpipe_right_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blowpipe_right_Create_0", self, other);
  StartPipe(c);
}

void zbl_Object_obj_blowpipe_right_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blowpipe_right_Alarm_0", self, other);
  Stream(c, kRightPipe, 0, V_offset, V_delta, true);
}

void zbl_Object_obj_blowpipe_right_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blowpipe_right_Alarm_1", self, other);
  Stream(c, kRightPipe, 1, V_offset2, V_delta2, false);
}

void zbl_Object_obj_blowpipe_right_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blowpipe_right_Step_0", self, other);
  PushPlayer(c, kRightPipe);
}

void zbl_Object_obj_blownbubble_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blownbubble_Create_0", self, other);
  c.set(V_image_alpha, 0.8);
  c.set(V_friction, 0.2);
}

void zbl_Object_obj_blownbubble_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blownbubble_Step_0", self, other);
  if (c.get(V_speed) < Value(0.1)) game::Destroy(c);
}
