// The spike top: crawls round blocks clinging to their surface, pausing at each outer corner and
// turning back at walls and at other enemies.
#include "game/common/Data.h"
#include "game/common/Enemy.h"
#include "game/common/Script.h"

using game::Box;
using game::BoxOf;
using game::Code;
using game::Found;
using game::InRect;
using game::NumberIs;
using game::Value;

namespace {

constexpr double kCrawl = 0.5;

double Rounded(Code& c, int32_t var) { return c.call(F_round, {c.get(var)}).real(); }

// Speed and facing change sign together, so the speed remains kCrawl * sense * V_direct for the
// surface it is on and V_dir needs no change.
void Flip(Code& c, int32_t speed) {
  c.set(speed, -c.get(speed).real());
  c.set(V_direct, -c.get(V_direct).real());
}

// `dir` names the surface: 0 floor, 1 wall on its right, 2 ceiling, 3 wall on its left; Draw picks
// the pose by it. `sense` is the sign of the speed there when V_direct is 1, which goes clockwise
// round a block: right along the top, down its right side, left underneath, up its left side.
void SetCrawl(Code& c, int32_t speed, double sense, double dir) {
  c.set(speed, kCrawl * sense * c.get(V_direct).real());
  c.set(V_dir, dir);
}

// Another enemy within two steps ahead, sideways or up and down.
bool EnemyAhead(Code& c, int32_t speed) {
  double s = c.get(speed).real();
  // Step asks about both axes, so the axis not in use, and both during the pause at a corner, must
  // answer no.
  if (s == 0) return false;
  Box b = BoxOf(c);
  if (speed == V_hspeed)
    return s > 0 ? InRect(c, b.right, b.top, b.right + 2 * s, b.bottom, obj_enemyparent, false, true)
                 : InRect(c, b.left + 2 * s, b.top, b.left, b.bottom, obj_enemyparent, false, true);
  return s > 0 ? InRect(c, b.left, b.bottom, b.right, b.bottom + 2 * s, obj_enemyparent, false, true)
               : InRect(c, b.left, b.top + 2 * s, b.right, b.top, obj_enemyparent, false, true);
}

// A wall, floor or ceiling straight ahead: an inner corner.
bool SurfaceAhead(Code& c, int32_t speed) {
  double s = c.get(speed).real();
  if (s == 0) return false;
  Box b = BoxOf(c);
  if (speed == V_hspeed) {
    // A line one step beyond the leading edge: with b.right at 100 and s at 0.5, x is 100.5.
    double x = (s > 0 ? b.right : b.left) + s;
    return InRect(c, x, b.top, x, b.bottom, obj_solid);
  }
  double y = (s > 0 ? b.bottom : b.top) + s;
  // Only a downward move is stopped by obj_solidtop; upwards it takes obj_solid.
  return InRect(c, b.left, y, b.right, y, s > 0 ? obj_solidtop : obj_solid);
}

// One box is a pixel taller, the other a pixel wider, and neither covers the diagonals. A block
// that touches only at a corner therefore counts as lost, which is the moment to turn round it.
bool LostContact(Code& c) {
  Box b = BoxOf(c);
  return !InRect(c, b.left, b.top - 1, b.right, b.bottom + 1, obj_solidtop) &&
         !InRect(c, b.left - 1, b.top, b.right + 1, b.bottom, obj_solid);
}

}  // namespace

void zbl_Object_obj_spiketop_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_spiketop_Create_0", self, other);
  game::Contract(c, 1, 1, 40);
  c.set(V_direct, -1);
  c.setAlarm(10, 2);
  c.set(V_image_speed, 0.15);
  c.set(V_ready, 0);
  c.set(V_dir, 0);
}

// Faces the player and sets off along the first surface found.
void zbl_Object_obj_spiketop_Alarm_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_spiketop_Alarm_10", self, other);
  // A player at the same x counts as right; with no player it faces left.
  bool right = game::Exists(c, obj_zazev) && !(c.of(obj_zazev, V_x) < c.get(V_x));
  c.set(V_direct, right ? 1 : -1);
  // The first hit wins, in the order floor, ceiling, left wall, right wall. With no hit no speed
  // is set here.
  double x = c.get(V_x).real(), y = c.get(V_y).real();
  if (game::AtPoint(c, x, y + 20, obj_solidtop))
    SetCrawl(c, V_hspeed, 1, 0);
  else if (game::AtPoint(c, x, y - 1, obj_solid))
    SetCrawl(c, V_hspeed, -1, 2);
  else if (game::AtPoint(c, x - 9, y + 8, obj_solid))
    SetCrawl(c, V_vspeed, 1, 3);
  else if (game::AtPoint(c, x + 8, y + 8, obj_solid))
    SetCrawl(c, V_vspeed, -1, 1);
}

void zbl_Object_obj_spiketop_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_spiketop_Step_0", self, other);
  for (int32_t speed : {V_hspeed, V_vspeed})
    if (EnemyAhead(c, speed)) Flip(c, speed);
  // This reads the speed as the enemy test left it, so after a flip it looks the new way.
  for (int32_t speed : {V_hspeed, V_vspeed})
    if (SurfaceAhead(c, speed)) Flip(c, speed);
  // V_ready is 1 from the corner until Alarm 1, so a corner under way is not detected again and
  // the pause is not restarted.
  if (!NumberIs(c.get(V_ready), 0) || !LostContact(c)) return;
  c.set(V_ready, 1);
  c.set(V_speed, 0);
  c.set(V_sprite_index, spr_spiketop_turn);
  c.setAlarm(0, 7);
}

// Sets off round the corner, by the direction it last moved in.
void zbl_Object_obj_spiketop_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_spiketop_Alarm_0", self, other);
  c.set(V_sprite_index, spr_spiketop);
  // Stopping set only the speed to 0; the choice below relies on V_direction still holding the
  // last heading. It moves along one axis at a time, so that is a multiple of 90.
  Value direction = c.get(V_direction);
  if (NumberIs(direction, 90))
    SetCrawl(c, V_hspeed, 1, 0);
  else if (NumberIs(direction, 0))
    SetCrawl(c, V_vspeed, 1, 3);
  else if (NumberIs(direction, 270))
    SetCrawl(c, V_hspeed, -1, 2);
  else if (NumberIs(direction, 180))
    SetCrawl(c, V_vspeed, -1, 1);
  // Seven more steps, 3.5 pixels at kCrawl, bring it alongside the new surface before lost contact
  // counts again.
  c.setAlarm(1, 7);
}

void zbl_Object_obj_spiketop_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_spiketop_Alarm_1", self, other);
  c.set(V_ready, 0);
}

void zbl_Object_obj_spiketop_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_spiketop_Other_11", self, other);
  game::BodyParts(c, spr_spiketop_parts, {0, 1, 2, 2});
}

// GameMaker's Outside Room event.
void zbl_Object_obj_spiketop_Other_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_spiketop_Other_0", self, other);
  game::Destroy(c);
}

// Drawn with its feet on the surface it clings to.
void zbl_Object_obj_spiketop_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_spiketop_Draw_0", self, other);
  struct Pose {
    double dx, dy, angle;
    bool roundY;
  };
  // Indexed by V_dir. The offsets make up for the sprite turning about its origin: on a ceiling
  // (2) at y 100.2 it is drawn at 100 + 15 = 115, upside down.
  static const Pose poses[] = {{0, 0, 0, false}, {-8, 8, 90, true}, {0, 15, 180, true}, {7, 8, 270, true}};
  Value dir = c.get(V_dir);
  for (int d = 0; d < 4; ++d) {
    if (!NumberIs(dir, d)) continue;
    const Pose& p = poses[d];
    double y = p.roundY ? Rounded(c, V_y) + p.dy : c.get(V_y).real();
    c.call(F_draw_sprite_ext, {c.get(V_sprite_index), c.get(V_image_index), Rounded(c, V_x) + p.dx, y,
                               c.get(V_direct), 1, p.angle, 16777215, 1});
  }
}
