// The war bro boss: a war bro in a turning pentagram with three guns on a ring around it, each
// firing on its own clock while it is in front of the boss and near the view.
#include <cmath>

#include "game/common/Actions.h"
#include "game/common/Circling.h"
#include "game/common/Data.h"
#include "game/common/Enemy.h"
#include "game/common/Sound.h"
#include "game/world/enemies/warbros/WarBros.h"

using game::Code;
using game::NumberIs;
using game::Value;
using warbros::kHoming;

namespace {

constexpr int kSlots = 3;
constexpr double kRing = 48;          // the ring's radius
constexpr double kRingTurn = 0.02;    // radians a step
constexpr double kPi = 3.14159265358979323846;

struct Point {
  double x, y;
};

// Where slot k's gun sits on the ring (x unrounded).
Point RingPoint(Code& c, int k) {
  double a = c.get(V_trig).real() + k * 2 * kPi / 3;
  return {c.get(V_x).real() + std::cos(a) * kRing + 2 * c.get(V_direct).real(),
          c.get(V_y).real() + std::sin(a) * kRing + 15};
}

// The ring's square grown by 16 pixels lies wholly outside the view.
bool RingOutOfView(Code& c) {
  game::View v = game::ViewOf(c);
  Value x = c.get(V_x), y = c.get(V_y);
  return Value(x.real() + kRing) < Value(v.x - 16) || Value(x.real() - kRing) > Value(v.x + v.w + 16) ||
         Value(y.real() + kRing) < Value(v.y - 16) || Value(y.real() - kRing) > Value(v.y + v.h + 16);
}

// Strictly inside: a ring square only touching the grown view counts as outside.
bool RingInView(Code& c) {
  game::View v = game::ViewOf(c);
  Value x = c.get(V_x), y = c.get(V_y);
  return Value(x.real() + kRing) > Value(v.x - 16) && Value(x.real() - kRing) < Value(v.x + v.w + 16) &&
         Value(y.real() + kRing) > Value(v.y - 16) && Value(y.real() - kRing) < Value(v.y + v.h + 16);
}

// The gun sits behind the boss: it cannot fire this way.
bool Behind(Code& c, double i) {
  Value direct = c.get(V_direct), x = c.get(V_x);
  return (NumberIs(direct, 1) && Value(i) < x) || (NumberIs(direct, -1) && Value(i) > x);
}

bool AnyHoming(Code& c) {
  for (int k = 0; k < kSlots; ++k) {
    Value gun = c.getAt(V_gun, k);
    if (warbros::IsGun(gun, kHoming)) return true;
  }
  return false;
}

// Free mode: an arrow marker under the lower cell pushes it that way, every step of contact.
void PushByArrows(Code& c) {
  double x = c.get(V_x).real(), y = c.get(V_y).real();
  for (const game::ArrowPush& a : game::kArrowPushes)
    if (game::InRect(c, x - 8, y + 16, x + 7, y + 31, a.marker)) c.add(a.speed(), a.by);
}

void Steer(Code& c) {
  Value type = c.get(V_type);
  if (NumberIs(type, 0)) PushByArrows(c);
  if (NumberIs(type, 1)) c.add(V_direction, -game::kCircleTurn);
  if (NumberIs(type, 2)) c.add(V_direction, game::kCircleTurn);
}

double Angle(Code& c) { return c.get(V_trig).real() * -180 / kPi; }

// The middle of the bounding box.
Point Centre(Code& c) {
  game::Box b = game::BoxOf(c);
  return {(b.left + b.right) / 2, (b.top + b.bottom) / 2};
}

void Attack(Code& c, int slot) {
  c.set(V_next, slot);
  c.userEvent(15);
}

}  // namespace

void zbl_Object_obj_warbro_pentagram_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_warbro_pentagram_Create_0", self, other);
  for (int k = 0; k < kSlots; ++k) c.setAt(V_gun, k, 410);
  game::WalkerContract(c, 0, 80);
  c.set(V_trig, 0);
  c.set(V_next, 0);
  c.set(V_image_speed, 0);
  c.set(V_image_index, 1);
  c.set(V_type, 0);  // free until its room start finds a rotation marker under it
  for (int k = 0; k < kSlots; ++k) {
    c.setAlarm(k, 2);
    c.setAt(V_on, k, 0);
  }
}

// The motion mode, once the section's markers exist: the circle of the rotation marker under it, else
// free. Nothing changes it afterwards.
void zbl_Object_obj_warbro_pentagram_Other_4(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_warbro_pentagram_Other_4", self, other);
  game::CircleFromMarker(c);
}

void zbl_Object_obj_warbro_pentagram_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_warbro_pentagram_Alarm_0", self, other);
  Attack(c, 0);
}

void zbl_Object_obj_warbro_pentagram_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_warbro_pentagram_Alarm_1", self, other);
  Attack(c, 1);
}

void zbl_Object_obj_warbro_pentagram_Alarm_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_warbro_pentagram_Alarm_2", self, other);
  Attack(c, 2);
}

// Moves by its mode, faces the level manager's side, leaves its trail and turns the ring.
void zbl_Object_obj_warbro_pentagram_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_warbro_pentagram_Step_0", self, other);
  Steer(c);
  if (game::Exists(c, obj_levelmanager)) c.set(V_direct, c.of(obj_levelmanager, V_x) > c.get(V_x) ? 1 : -1);
  double direct = c.get(V_direct).real();
  if (!NumberIs(c.get(V_speed), 0) && !game::OutsideView(c)) warbros::AfterImage(c, direct);
  c.add(V_trig, kRingTurn * direct);
}

// The attack step of slot `next`: a gun in front and near the view fires; else it tries in 2 steps.
void zbl_Object_obj_warbro_pentagram_Other_25(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_warbro_pentagram_Other_25", self, other);
  int slot = c.get(V_next).integer();
  Point p = RingPoint(c, slot);
  c.set(V_i, p.x);
  c.set(V_j, p.y);
  if (Behind(c, p.x) || RingOutOfView(c)) {
    c.setAt(V_on, slot, 0);
    c.setAlarm(slot, 2);
    return;
  }
  double count = c.getAt(V_on, slot).real();
  double next = warbros::FireGun(c, c.getAt(V_gun, slot).real(), p.x, p.y, c.get(V_direct).real(), count);
  c.setAt(V_on, slot, count);
  if (next >= 0) c.setAlarm(slot, next);
}

// The hit; a killed boss leaves its three weapons on the ring, on screen or not.
void zbl_Object_obj_warbro_pentagram_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_warbro_pentagram_Other_10", self, other);
  c.call(F_event_inherited);
  if (!(c.get(V_hp) <= Value(0))) return;
  for (int k = 0; k < kSlots; ++k) {
    Point p = RingPoint(c, k);
    warbros::Drop(c, c.getAt(V_gun, k).real(), p.x, p.y, c.get(V_direct).real());
  }
}

void zbl_Object_obj_warbro_pentagram_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_warbro_pentagram_Other_11", self, other);
  game::BodyParts(c, spr_warbro_parts, {6, 2, 4, 5});
}

// Its red light, turning with the ring, on the light manager's surface (view-relative).
void zbl_Object_obj_warbro_pentagram_Other_24(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_warbro_pentagram_Other_24", self, other);
  Point m = Centre(c);
  game::View v = game::ViewOf(c);
  c.call(F_draw_sprite_ext, {spr_pentagram, 0, m.x - v.x, m.y - v.y, 1, 1, Angle(c), 255, 1});
}

// The circle, the boss over it, and its guns over the boss.
void zbl_Object_obj_warbro_pentagram_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_warbro_pentagram_Draw_0", self, other);
  Point m = Centre(c);
  c.call(F_draw_sprite_ext,
         {spr_pentagram_circle, 0, c.call(F_round, {m.x}), m.y, 1, 1, Angle(c), 16777215, 0.4});
  game::FacingDraw(c);
  double direct = c.get(V_direct).real();
  for (int k = 0; k < kSlots; ++k) {
    Point p = RingPoint(c, k);
    warbros::DrawGun(c, c.getAt(V_gun, k), p.x, p.y, direct);
  }
}

void zbl_Object_obj_warbro_pentagram_Draw_73(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_warbro_pentagram_Draw_73", self, other);
  c.call(F_event_inherited);
  if (AnyHoming(c) && RingInView(c)) warbros::LockOnMark(c);
}
