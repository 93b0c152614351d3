// One-way flippers: a gate four cells long that swings open for the player coming from its entry
// side and keeps an invisible solid block on that side while shut.
#include <algorithm>

#include "game/common/Data.h"
#include "game/common/Sound.h"

using game::Code;
using game::NumberIs;
using game::Value;

namespace {

// `ready`: the gate's state.
constexpr double kClosed = 0, kPressed = 1, kOpen = 2, kShutting = 3;
constexpr double kPressedFrame = 3;

// A rectangle relative to the flipper's (x, y).
struct Rect {
  double x1, y1, x2, y2;
};

struct Gate {
  Rect press;    // along the block's closed side
  Rect trigger;  // along its entry side
  Rect area;     // the block widened by 4 on the entry side and 1 on the closed side
  Rect block;    // what the solid block covers
  bool wide;       // the block lies across (scaled in x), else upright (scaled in y)
  bool bumps;      // snd_bump on the first step of a press
};

constexpr Gate kTopGate{{0, 15, 63, 17}, {0, -6, 63, 3}, {0, 16, 63, -4}, {0, 0, 63, 15}, true, false};
constexpr Gate kBottomGate{{0, 0, 63, -4}, {0, 12, 63, 21}, {0, -1, 63, 19}, {0, 0, 63, 15}, true, true};
constexpr Gate kLeftGate{{15, 0, 19, 63}, {-6, 0, 3, 63}, {-4, 0, 16, 63}, {0, 0, 15, 63}, false, true};
constexpr Gate kRightGate{{0, 0, -4, 63}, {12, 0, 21, 63}, {-1, 0, 19, 63}, {0, 0, 15, 63}, false, true};

// The player meets the rectangle, placed at the gate's origin.
bool PlayerInZone(Code& c, const Rect& r) {
  double x = c.get(V_x).real(), y = c.get(V_y).real();
  return game::PlayerIn(c, x + r.x1, y + r.y1, x + r.x2, y + r.y2);
}

// The smallest rectangle holding both (their corners in any order).
Rect Around(const Rect& a, const Rect& b) {
  return {std::min({a.x1, a.x2, b.x1, b.x2}), std::min({a.y1, a.y2, b.y1, b.y2}), std::max({a.x1, a.x2, b.x1, b.x2}),
          std::max({a.y1, a.y2, b.y1, b.y2})};
}

void MakeBlock(Code& c, const Gate& g) {
  Value block = c.call(F_instance_create, {c.get(V_x), c.get(V_y), obj_solid});
  c.set(V_mysolid, block);
  c.setOf(block, g.wide ? V_image_xscale : V_image_yscale, 4);
}

void StartGate(Code& c, const Gate& g) {
  c.set(V_image_speed, 0);
  c.set(V_ready, kClosed);
  c.set(V_issolid, 1);
  MakeBlock(c, g);
}

// Opening or shutting: the half-open frame in 2 steps, and `last` (1 open, 2 shut) in 4.
void Swing(Code& c, int32_t last) {
  c.setAlarm(0, 2);
  c.setAlarm(last, 4);
}

// The state change of a step: pressed from the closed side, entered, left, or released.
void Operate(Code& c, const Gate& g) {
  Value ready = c.get(V_ready);
  // One test first: a player away from the gate is in none of its three rectangles.
  bool near = PlayerInZone(c, Around(Around(g.press, g.trigger), g.area));
  if (near && PlayerInZone(c, g.press) && ready < Value(kOpen)) {
    c.set(V_image_index, kPressedFrame);
    if (!NumberIs(ready, kClosed)) return;
    c.set(V_ready, kPressed);
    c.set(V_issolid, 1);
    if (g.bumps) game::Play(c, snd_bump);
  } else if (near && PlayerInZone(c, g.trigger)) {
    if (NumberIs(ready, kOpen)) return;
    c.set(V_issolid, 0);
    c.set(V_ready, kOpen);
    Swing(c, 1);
    game::Play(c, snd_kick);
  } else if (!(near && PlayerInZone(c, g.area)) && NumberIs(ready, kOpen)) {
    c.set(V_ready, kShutting);
    Swing(c, 2);
  } else if (NumberIs(c.get(V_image_index), kPressedFrame)) {
    c.set(V_image_index, 0);
    c.set(V_ready, kClosed);
  }
}

// The block follows `issolid`; it is made again only where the player is clear of it, so that
// shutting never traps the player inside a solid.
void KeepBlock(Code& c, const Gate& g) {
  Value issolid = c.get(V_issolid), block = c.get(V_mysolid);
  bool there = game::Exists(c, block);
  if (NumberIs(issolid, 1) && !there) {
    if (!PlayerInZone(c, g.block)) MakeBlock(c, g);
  } else if (NumberIs(issolid, 0) && there) {
    c.with(block, [&] { c.call(F_instance_destroy); });
  }
}

void Step(Code& c, const Gate& g) {
  Operate(c, g);
  KeepBlock(c, g);
}

void HalfOpen(Code& c) { c.set(V_image_index, 1); }
void Open(Code& c) { c.set(V_image_index, 2); }
void Shut(Code& c) {
  c.set(V_image_index, 0);
  c.set(V_ready, kClosed);
  c.set(V_issolid, 1);
}

}  // namespace

void zbl_Object_obj_flippers_top_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_flippers_top_Create_0", self, other);
  StartGate(c, kTopGate);
}

void zbl_Object_obj_flippers_top_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_flippers_top_Step_0", self, other);
  Step(c, kTopGate);
}

void zbl_Object_obj_flippers_top_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_flippers_top_Alarm_0", self, other);
  HalfOpen(c);
}

void zbl_Object_obj_flippers_top_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_flippers_top_Alarm_1", self, other);
  Open(c);
}

void zbl_Object_obj_flippers_top_Alarm_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_flippers_top_Alarm_2", self, other);
  Shut(c);
}

void zbl_Object_obj_flippers_bottom_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_flippers_bottom_Create_0", self, other);
  StartGate(c, kBottomGate);
}

void zbl_Object_obj_flippers_bottom_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_flippers_bottom_Step_0", self, other);
  Step(c, kBottomGate);
}

void zbl_Object_obj_flippers_bottom_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_flippers_bottom_Alarm_0", self, other);
  HalfOpen(c);
}

void zbl_Object_obj_flippers_bottom_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_flippers_bottom_Alarm_1", self, other);
  Open(c);
}

void zbl_Object_obj_flippers_bottom_Alarm_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_flippers_bottom_Alarm_2", self, other);
  Shut(c);
}

void zbl_Object_obj_flippers_left_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_flippers_left_Create_0", self, other);
  StartGate(c, kLeftGate);
}

void zbl_Object_obj_flippers_left_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_flippers_left_Step_0", self, other);
  Step(c, kLeftGate);
}

void zbl_Object_obj_flippers_left_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_flippers_left_Alarm_0", self, other);
  HalfOpen(c);
}

void zbl_Object_obj_flippers_left_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_flippers_left_Alarm_1", self, other);
  Open(c);
}

void zbl_Object_obj_flippers_left_Alarm_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_flippers_left_Alarm_2", self, other);
  Shut(c);
}

void zbl_Object_obj_flippers_right_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_flippers_right_Create_0", self, other);
  StartGate(c, kRightGate);
}

void zbl_Object_obj_flippers_right_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_flippers_right_Step_0", self, other);
  Step(c, kRightGate);
}

void zbl_Object_obj_flippers_right_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_flippers_right_Alarm_0", self, other);
  HalfOpen(c);
}

void zbl_Object_obj_flippers_right_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_flippers_right_Alarm_1", self, other);
  Open(c);
}

void zbl_Object_obj_flippers_right_Alarm_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_flippers_right_Alarm_2", self, other);
  Shut(c);
}
