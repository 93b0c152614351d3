// The cannons and their ball: the diagonal cannon, the bomb cannon, the side cannon and the quad
// cannon. Each shot plays the firing sound and leaves a puff of smoke at its ball or bomb.
#include "game/common/Actions.h"
#include "game/common/Armoured.h"
#include "game/common/Data.h"
#include "game/common/Enemy.h"
#include "game/common/Script.h"
#include "game/common/Sound.h"

using game::Code;
using game::Value;

namespace {

void FiringSound(Code& c) { game::Play(c, snd_thwomp); }

// A ball at (x, y) flying along the direction, then its puff there.
void Ball(Code& c, double x, double y, double direction) {
  Value ball = c.call(F_instance_create, {x, y, obj_cannonball});
  c.setOf(ball, V_direction, direction);
  c.call(F_instance_create, {x, y, obj_smoke});
}

// 0 on an even column, 1 on an odd one.
double SideOfColumn(Code& c) { return c.call(F_place_snapped, {32, 16}).truth() ? 0 : 1; }

// The side a marker over the cannon chooses (right, left), else the side it has.
double MarkedSide(Code& c, double right, double left, double otherwise) {
  if (game::MeetsHere(c, obj_right)) return right;
  if (game::MeetsHere(c, obj_left)) return left;
  return otherwise;
}

// The diagonal cannon fires downwards under a solid.
double UnderSolid(Code& c) {
  bool solid = game::PositionMeets(c, c.get(V_x).real() + 8, c.get(V_y).real() - 8, obj_solid);
  return solid ? 2 : 0;
}

// Still, on the frame given, firing 80 steps later.
void Loaded(Code& c, double frame) {
  c.set(V_image_index, frame);
  c.set(V_image_speed, 0);
  c.setAlarm(0, 80);
}

// Out of view: nothing but another look 10 steps later.
bool WaitForView(Code& c) {
  if (!game::OutsideView(c)) return false;
  c.setAlarm(0, 10);
  return true;
}

}  // namespace

// obj_diacannon: frames 0-3 fire at 135, 45, 225 and 315 degrees.

void zbl_Object_obj_diacannon_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_diacannon_Create_0", self, other);
  Loaded(c, SideOfColumn(c) + UnderSolid(c));
}

void zbl_Object_obj_diacannon_Other_4(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_diacannon_Other_4", self, other);
  double side = MarkedSide(c, 1, 0, SideOfColumn(c));
  c.set(V_image_index, side + UnderSolid(c));
}

void zbl_Object_obj_diacannon_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_diacannon_Alarm_0", self, other);
  if (WaitForView(c)) return;
  static const double kDirections[] = {135, 45, 225, 315};
  int frame = c.get(V_image_index).integer() & 3;
  double x = c.get(V_x).real(), y = c.get(V_y).real();
  FiringSound(c);
  c.call(F_instance_create, {x, y, obj_smoke});  // its puff before its ball
  Value ball = c.call(F_instance_create, {x, y, obj_cannonball});
  c.setOf(ball, V_direction, kDirections[frame]);
  c.setAlarm(0, 180);
}

// obj_bombcannon: frame 0 throws its bomb to the left, 1 to the right.

void zbl_Object_obj_bombcannon_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bombcannon_Create_0", self, other);
  Loaded(c, SideOfColumn(c));
}

void zbl_Object_obj_bombcannon_Other_4(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bombcannon_Other_4", self, other);
  c.set(V_image_index, MarkedSide(c, 1, 0, c.get(V_image_index).real()));
}

void zbl_Object_obj_bombcannon_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bombcannon_Alarm_0", self, other);
  if (WaitForView(c)) return;
  double x = c.get(V_x).real(), y = c.get(V_y).real();
  FiringSound(c);
  c.call(F_instance_create, {x, y, obj_smoke});
  Value bomb = c.call(F_instance_create, {x + 8, y - 17, obj_cannonbomb});
  c.setOf(bomb, V_vspeed, -4);
  c.setOf(bomb, V_hspeed, game::NumberIs(c.get(V_image_index), 0) ? -1 : 1);
  c.setAlarm(0, 180);
}

// obj_sidecannon: frame 0 fires along 45-225 degrees, 1 along 315-135, up or down towards the
// player's side; the markers choose the reverse of the other cannons' frames.

void zbl_Object_obj_sidecannon_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_sidecannon_Create_0", self, other);
  Loaded(c, SideOfColumn(c));
}

void zbl_Object_obj_sidecannon_Other_4(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_sidecannon_Other_4", self, other);
  c.set(V_image_index, MarkedSide(c, 0, 1, c.get(V_image_index).real()));
}

void zbl_Object_obj_sidecannon_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_sidecannon_Alarm_0", self, other);
  double x = c.get(V_x).real(), y = c.get(V_y).real();
  bool right = game::Exists(c, obj_zazev) && Value(x) <= c.of(obj_zazev, V_x);
  bool first = game::NumberIs(c.get(V_image_index), 0);
  struct Shot {
    double dx, dy, direction;
  };
  static const Shot kShots[2][2] = {{{0, 16, 225}, {16, 0, 45}}, {{0, 0, 135}, {16, 16, 315}}};
  const Shot& shot = kShots[first ? 0 : 1][right ? 1 : 0];
  FiringSound(c);
  Ball(c, x + shot.dx, y + shot.dy, shot.direction);
  c.setAlarm(0, 200);
}

// obj_quadcannon: a 2 x 2 block of its own; volleys of four every 100 steps, diagonal and
// orthogonal in turn.

void zbl_Object_obj_quadcannon_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_quadcannon_Create_0", self, other);
  c.set(V_image_speed, 0);
  c.setAlarm(0, 100);
  Value block = c.call(F_instance_create, {c.get(V_x), c.get(V_y), obj_solid});
  c.setOf(block, V_image_xscale, 2);
  c.setOf(block, V_image_yscale, 2);
}

void zbl_Object_obj_quadcannon_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_quadcannon_Alarm_0", self, other);
  struct Shot {
    double dx, dy, direction;
  };
  static const Shot kDiagonal[] = {{16, 0, 45}, {0, 0, 135}, {0, 16, 225}, {16, 16, 315}};
  static const Shot kOrthogonal[] = {{16, 8, 0}, {8, 0, 90}, {0, 8, 180}, {8, 16, 270}};
  const Shot* volley = game::NumberIs(c.get(V_image_index), 0) ? kDiagonal : kOrthogonal;
  double x = c.get(V_x).real(), y = c.get(V_y).real();
  FiringSound(c);
  for (int i = 0; i < 4; ++i) Ball(c, x + volley[i].dx, y + volley[i].dy, volley[i].direction);
  c.setAlarm(0, 100);
  c.setAlarm(1, 50);
}

// The next frame; the animation wraps it back to 0 after the last.
void zbl_Object_obj_quadcannon_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_quadcannon_Alarm_1", self, other);
  c.add(V_image_index, 1);
}

// obj_cannonball: flies on through everything until it leaves the view.

void zbl_Object_obj_cannonball_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_cannonball_Create_0", self, other);
  game::ArmouredContract(c, 20);
  c.set(V_image_speed, 0);
  c.set(V_speed, 1.5);
}

void zbl_Object_obj_cannonball_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_cannonball_Step_0", self, other);
  game::GoneOutsideView(c);
}

void zbl_Object_obj_cannonball_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_cannonball_Other_11", self, other);
  game::BodyParts(c, spr_cannonball_parts, {0, 1});
}
