// The enemies that climb nets: the net koopa and net spark that change sides at the net's edge, the
// red net koopa that turns back before it, and the hyper net koopa that homes in on the player.
#include <utility>

#include "game/common/Data.h"
#include "game/common/Actions.h"
#include "game/common/Enemy.h"
#include "game/world/enemies/castle/Castle.h"

using game::Code;
using game::NumberIs;
using game::Value;

namespace {

enum Heading { kDown = 0, kRight = 1, kUp = 2, kLeft = 3 };

constexpr double kClimb = 0.75;
constexpr double kHyperTop = 1.5;
constexpr double kFarDepth = 10;

// The heading's start: one speed set to the climbing speed its way.
void Go(Code& c, double heading) {
  if (NumberIs(heading, kDown)) {
    c.set(V_vspeed, kClimb);
  } else if (NumberIs(heading, kRight)) {
    c.set(V_hspeed, kClimb);
  } else if (NumberIs(heading, kUp)) {
    c.set(V_vspeed, -kClimb);
  } else {
    c.set(V_hspeed, -kClimb);
  }
}

// The heading its cell gives: down on even columns and rows, right on even columns, up on even
// rows, left otherwise (of 16-pixel cells).
void HeadingFromPlace(Code& c) {
  Heading h = castle::Snapped(c, 32, 32) ? kDown
              : castle::Snapped(c, 32, 16) ? kRight
              : castle::Snapped(c, 16, 32) ? kUp
                                            : kLeft;
  c.set(V_ready, h);
}

// The contract of a climber, animated.
void ClimberCreate(Code& c, double hardness, double stomp, double hp) {
  HeadingFromPlace(c);
  game::Contract(c, hardness, stomp, hp);
  c.set(V_image_speed, 0.15);
}

// An arrow on its cell wins over the place (up, then down, right, left); then it sets off.
void ClimberRoomStart(Code& c) {
  const std::pair<int32_t, Heading> arrows[] = {{obj_up, kUp}, {obj_down, kDown}, {obj_right, kRight}, {obj_left, kLeft}};
  for (const auto& [arrow, heading] : arrows) {
    if (!castle::Meeting(c, 0, 0, arrow)) continue;
    c.set(V_ready, heading);
    break;
  }
  Go(c, c.get(V_ready).real());
}

// Once its whole box has left the net it stops and changes sides 10 steps later; true when it stopped.
bool StopOffTheNet(Code& c) {
  if (!NumberIs(c.get(V_turnaround), 0) || castle::Meeting(c, 0, 0, obj_climb)) return false;
  c.set(V_turnaround, 1);
  c.set(V_speed, 0);
  c.setAlarm(0, 10);
  return true;
}

// The other side of the net and back the way it came; the edge is watched again 10 steps later.
// Returns whether it is now on the far side.
bool ChangeSides(Code& c, double nearHardness, double nearStomp) {
  bool far = NumberIs(c.get(V_depth), 0);
  c.set(V_depth, far ? kFarDepth : 0);
  c.set(V_hardness, far ? 100 : nearHardness);
  c.set(V_stomp, far ? -1 : nearStomp);
  Value ready = c.get(V_ready);
  const double opposite[] = {kUp, kLeft, kDown, kRight};
  for (int h = kDown; h <= kLeft; ++h) {
    if (!NumberIs(ready, h)) continue;
    c.set(V_ready, opposite[h]);
    Go(c, opposite[h]);
    break;
  }
  c.setAlarm(1, 10);
  return far;
}

bool NetAt(Code& c, double x, double y) { return game::AtPoint(c, x, y, obj_climb); }

// Reverses the first speed that points at a probe one pixel beyond the box with no net under it. A
// speed within the game's tolerance of 0 points nowhere.
void TurnAtTheEdge(Code& c, double speed) {
  Value h = c.get(V_hspeed), v = c.get(V_vspeed);
  double x = c.get(V_x).real(), y = c.get(V_y).real();
  if (game::Below(h, 0) && !NetAt(c, c.get(V_bbox_left).real() - 1, y + 8)) {
    c.set(V_hspeed, speed);
  } else if (game::Above(h, 0) && !NetAt(c, c.get(V_bbox_right).real() + 1, y + 8)) {
    c.set(V_hspeed, -speed);
  } else if (game::Below(v, 0) && !NetAt(c, x + 8, c.get(V_bbox_top).real() - 1)) {
    c.set(V_vspeed, speed);
  } else if (game::Above(v, 0) && !NetAt(c, x + 8, c.get(V_bbox_bottom).real() + 1)) {
    c.set(V_vspeed, -speed);
  }
}

// One axis of the chase: 0.05 towards the player (away when level), within the top speed.
void ChaseOnAxis(Code& c, int32_t speed, int32_t axis) {
  bool towards = c.of(obj_zazev, axis) > c.get(axis);
  Value v(c.get(speed).real() + (towards ? 0.05 : -0.05));
  if (v > Value(kHyperTop)) v = kHyperTop;
  if (v < Value(-kHyperTop)) v = -kHyperTop;
  c.set(speed, v);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// obj_netkoopa

void zbl_Object_obj_netkoopa_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_netkoopa_Create_0", self, other);
  ClimberCreate(c, 0, 0, 40);
  c.set(V_turnaround, 0);
}

void zbl_Object_obj_netkoopa_Other_4(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_netkoopa_Other_4", self, other);
  ClimberRoomStart(c);
}

// Stopped at the edge it shows its turning frame; on the far side a net punch hits it.
void zbl_Object_obj_netkoopa_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_netkoopa_Step_0", self, other);
  Value ready = c.get(V_ready);
  if (StopOffTheNet(c)) {
    c.set(V_image_speed, 0);
    c.set(V_sprite_index, spr_netkoopaturn);
    c.set(V_image_index, NumberIs(ready, kDown) || NumberIs(ready, kLeft) ? 0 : 1);
  }
  if (!NumberIs(c.get(V_stomp), -1) || !castle::Meeting(c, 0, 0, obj_zazev)) return;
  if (NumberIs(c.of(obj_zazev, V_netsmack), 1)) c.userEvent(0);
}

void zbl_Object_obj_netkoopa_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_netkoopa_Alarm_0", self, other);
  bool far = ChangeSides(c, 0, 0);
  c.set(V_sprite_index, far ? spr_netkoopa2 : spr_netkoopa);
  c.set(V_image_speed, 0.15);
}

void zbl_Object_obj_netkoopa_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_netkoopa_Alarm_1", self, other);
  c.set(V_turnaround, 0);
}

void zbl_Object_obj_netkoopa_Other_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_netkoopa_Other_0", self, other);
  game::Destroy(c);
}

void zbl_Object_obj_netkoopa_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_netkoopa_Other_11", self, other);
  game::BodyParts(c, spr_koopa_parts, {0, 1, 1});
}

// ---------------------------------------------------------------------------------------------
// obj_netkoopa_red

void zbl_Object_obj_netkoopa_red_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_netkoopa_red_Create_0", self, other);
  ClimberCreate(c, 0, 0, 40);
}

void zbl_Object_obj_netkoopa_red_Other_4(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_netkoopa_red_Other_4", self, other);
  ClimberRoomStart(c);
}

void zbl_Object_obj_netkoopa_red_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_netkoopa_red_Step_0", self, other);
  TurnAtTheEdge(c, kClimb);
}

void zbl_Object_obj_netkoopa_red_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_netkoopa_red_Other_11", self, other);
  game::BodyParts(c, spr_koopa_parts, {2, 4, 4});
}

// ---------------------------------------------------------------------------------------------
// obj_netkoopa_hyper

void zbl_Object_obj_netkoopa_hyper_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_netkoopa_hyper_Create_0", self, other);
  game::Contract(c, 0, 0, 40);
}

// Turns at the edge, chases the player, and animates as fast as it moves.
void zbl_Object_obj_netkoopa_hyper_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_netkoopa_hyper_Step_0", self, other);
  TurnAtTheEdge(c, kHyperTop);
  if (game::Exists(c, obj_zazev)) {
    ChaseOnAxis(c, V_hspeed, V_x);
    ChaseOnAxis(c, V_vspeed, V_y);
  }
  c.set(V_image_speed, c.get(V_speed).real() / 4);
}

void zbl_Object_obj_netkoopa_hyper_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_netkoopa_hyper_Other_11", self, other);
  game::BodyParts(c, spr_koopa_parts, {3, 4, 4});
}

// ---------------------------------------------------------------------------------------------
// obj_netspark

void zbl_Object_obj_netspark_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_netspark_Create_0", self, other);
  ClimberCreate(c, 1, 2, 50);
  c.set(V_turnaround, 0);
}

void zbl_Object_obj_netspark_Other_4(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_netspark_Other_4", self, other);
  ClimberRoomStart(c);
}

void zbl_Object_obj_netspark_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_netspark_Step_0", self, other);
  StopOffTheNet(c);
}

void zbl_Object_obj_netspark_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_netspark_Alarm_0", self, other);
  ChangeSides(c, 1, 1);
}

void zbl_Object_obj_netspark_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_netspark_Alarm_1", self, other);
  c.set(V_turnaround, 0);
}

void zbl_Object_obj_netspark_Other_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_netspark_Other_0", self, other);
  game::Destroy(c);
}

void zbl_Object_obj_netspark_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_netspark_Other_11", self, other);
  game::Smoke(c);
}

void zbl_Object_obj_netspark_Other_24(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_netspark_Other_24", self, other);
  game::EmitLight(c, spr_smalldark, game::kSparkLight);
}
