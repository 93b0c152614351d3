// The sparks that crawl round the edges of solid blocks, the wall always on their right: the
// little spark, the fast spark and the giant spark.
#include "game/common/Actions.h"
#include "game/common/Enemy.h"
#include "game/world/enemies/castle/Castle.h"

using game::Code;
using game::NumberIs;
using game::Value;

namespace {

constexpr double kTurnLock = 4;

// The contract of a spark with its hit points, starting 2 steps later.
void SparkContract(Code& c, double hp) {
  game::Contract(c, 1, 2, hp);
  c.setAlarm(10, 2);
  c.set(V_image_speed, 0.15);
}

// Moves `nudge` pixels towards a block 8 pixels aside, then towards one 8 pixels above or below.
void SnapToBlock(Code& c, double nudge) {
  if (castle::Meeting(c, 8, 0, obj_solid)) {
    c.add(V_x, nudge);
  } else if (castle::Meeting(c, -8, 0, obj_solid)) {
    c.add(V_x, -nudge);
  }
  if (castle::Meeting(c, 0, 8, obj_solid)) {
    c.add(V_y, nudge);
  } else if (castle::Meeting(c, 0, -8, obj_solid)) {
    c.add(V_y, -nudge);
  }
}

void SparkCreate(Code& c, double hp, double scale, double nudge) {
  SparkContract(c, hp);
  c.set(V_image_xscale, scale);
  c.set(V_image_yscale, scale);
  c.set(V_ready, 0);
  SnapToBlock(c, nudge);
}

// Whether anything solid lies in the strips one pixel beyond the box (3 pixels short of its corners).
bool Touching(Code& c) {
  double l = c.get(V_bbox_left).real(), t = c.get(V_bbox_top).real();
  double r = c.get(V_bbox_right).real(), b = c.get(V_bbox_bottom).real();
  return game::InRect(c, l + 3, t - 1, r - 3, b + 1, obj_solidtop) || game::InRect(c, l - 1, t + 3, r + 1, b - 3, obj_solid);
}

// The crawl's turn: away from a wall ahead (an inner corner), round the block when touching
// nothing (an outer corner). Directions are those of a wall on the right-hand side.
struct Turn {
  double from, dx, dy, inner, outer;
};
constexpr Turn kTurns[] = {{90, -3, -1, 180, 0}, {0, 1, -3, 90, 270}, {270, 3, 1, 0, 180}, {180, -1, 3, 270, 90}};

void TurnAtCorners(Code& c) {
  Value direction = c.get(V_direction);
  for (const Turn& t : kTurns)
    if (NumberIs(direction, t.from) && castle::Meeting(c, t.dx, t.dy, obj_solid)) return c.set(V_direction, t.inner);
  if (Touching(c)) return;
  for (const Turn& t : kTurns)
    if (NumberIs(direction, t.from)) return c.set(V_direction, t.outer);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// obj_littlespark (and obj_fastspark)

void zbl_Object_obj_littlespark_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_littlespark_Create_0", self, other);
  SparkCreate(c, 50, 1, 2);
}

// It sets off along the block it was nudged to: up a block on its right, down one on its left,
// right along one below, left under one above.
void zbl_Object_obj_littlespark_Alarm_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_littlespark_Alarm_10", self, other);
  c.set(V_speed, 1);
  Value x = c.get(V_x), xstart = c.get(V_xstart), y = c.get(V_y), ystart = c.get(V_ystart);
  if (x > xstart) {
    c.set(V_direction, 90);
  } else if (x < xstart) {
    c.set(V_direction, 270);
  }
  if (y > ystart) {
    c.set(V_direction, 0);
  } else if (y < ystart) {
    c.set(V_direction, 180);
  }
}

void zbl_Object_obj_littlespark_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_littlespark_Alarm_0", self, other);
  c.set(V_ready, 0);
}

// After a turn no other for 4 steps.
void zbl_Object_obj_littlespark_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_littlespark_Step_0", self, other);
  if (!NumberIs(c.get(V_ready), 0)) return;
  Value before = c.get(V_direction);
  c.set(V_prevdir, before);
  TurnAtCorners(c);
  if (c.get(V_direction) == before) return;
  c.set(V_ready, 1);
  c.setAlarm(0, kTurnLock);
}

void zbl_Object_obj_littlespark_Other_24(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_littlespark_Other_24", self, other);
  game::EmitLight(c, spr_smalldark, game::kSparkLight);
}

void zbl_Object_obj_littlespark_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_littlespark_Other_11", self, other);
  game::Smoke(c);
}

void zbl_Object_obj_littlespark_Other_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_littlespark_Other_0", self, other);
  game::Destroy(c);
}

void zbl_Object_obj_fastspark_Alarm_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_fastspark_Alarm_10", self, other);
  c.call(F_event_inherited);
  c.set(V_speed, 3);
}

// ---------------------------------------------------------------------------------------------
// obj_giantspark: its mask doubled, its sprite drawn as it is

void zbl_Object_obj_giantspark_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_giantspark_Create_0", self, other);
  SparkCreate(c, 80, 2, 4);
}

void zbl_Object_obj_giantspark_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_giantspark_Other_11", self, other);
  game::Smoke(c, 8, 8);
}

void zbl_Object_obj_giantspark_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_giantspark_Draw_0", self, other);
  c.call(F_draw_sprite, {c.get(V_sprite_index), c.get(V_image_index), c.get(V_x), c.get(V_y)});
}
