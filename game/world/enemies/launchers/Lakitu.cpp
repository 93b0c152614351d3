// The lakitu: hovers at the top of the view, keeps pace with the camera's focus inside its range,
// throws a bomb every 150 steps while the player is in the range, and leaves a respawner when killed.
#include "game/common/Actions.h"
#include "game/common/Bobbing.h"
#include "game/common/Data.h"
#include "game/common/Enemy.h"
#include "game/common/Script.h"
#include "game/common/Sound.h"

using game::Code;
using game::Value;

namespace {

constexpr double kThrowSteps = 150;
constexpr double kPull = 0.05, kTopSpeed = 1.5;
constexpr double kEntryMargin = 64;
constexpr int kMaxSpinies = 6;  // with this many the lakitu holds its throw

double Middle(Code& c) {
  double xmin = c.get(V_xmin).real();
  return xmin + (c.get(V_xmax).real() - xmin) / 2;
}

bool InRange(Code& c, const Value& fx) { return fx > c.get(V_xmin) && fx < c.get(V_xmax); }

// The level manager while the camera is free, else the player, else nothing.
Value Target(Code& c) {
  if (game::Exists(c, obj_levelmanager) && !game::Exists(c, obj_autoscroll)) return obj_levelmanager;
  if (game::Exists(c, obj_zazev)) return obj_zazev;
  return game::kNoone;
}

void Accelerate(Code& c, bool forward) {
  c.add(V_hspeed, forward ? kPull : -kPull);
}

// Inside its range: towards the target, never wholly out of the view.
void ChaseInView(Code& c, double fx, const game::View& v) {
  double x = c.get(V_x).real();
  if (fx != x) Accelerate(c, fx > x);
  if (x < v.x - 15) c.set(V_x, v.x - 15);
  if (c.get(V_x).real() > v.x + v.w - 1) c.set(V_x, v.x + v.w - 1);
}

// Outside its range: back towards the middle, away from the target.
void Return(Code& c, double fx) {
  double mid = Middle(c);
  if (fx != mid) Accelerate(c, fx < mid);
}

void Steer(Code& c, const Value& follow, const game::View& v) {
  Value fx = c.of(follow, V_x);
  if (InRange(c, fx))
    ChaseInView(c, fx.real(), v);
  else
    Return(c, fx.real());
  double hspeed = c.get(V_hspeed).real();
  if (hspeed > kTopSpeed) c.set(V_hspeed, kTopSpeed);
  if (hspeed < -kTopSpeed) c.set(V_hspeed, -kTopSpeed);
}

// Out of the view it waits just outside the room.
void Park(Code& c, const game::View& v) {
  if (c.get(V_x).real() < v.x - 32) c.set(V_x, -32);
  if (c.get(V_x).real() > v.x + v.w + 16) c.set(V_x, c.get(V_room_width).real() + 16);
}

}  // namespace

void zbl_Object_obj_lakitu_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_lakitu_Create_0", self, other);
  c.set(V_xmin, 0);
  c.set(V_xmax, c.get(V_room_width));
  game::Contract(c, 0, 0, 80);
  c.setAlarm(10, 2);
  c.set(V_image_speed, 0.15);
  c.setAlarm(0, kThrowSteps);
  game::BobStart(c, 1);
  c.setAlarm(2, 1);
  c.set(V_ready, 0);
}

// A respawner that brings a lakitu with the same range back later.
void zbl_Object_obj_lakitu_Destroy_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_lakitu_Destroy_0", self, other);
  Value ticker = c.call(F_instance_create, {c.get(V_x), c.get(V_y), obj_lakituticker});
  c.setOf(ticker, V_mylakitu, c.get(V_object_index));
  c.setOf(ticker, V_xmin, c.get(V_xmin));
  c.setOf(ticker, V_xmax, c.get(V_xmax));
}

// The throw: only with the player inside the range and fewer than six spinies about.
void zbl_Object_obj_lakitu_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_lakitu_Alarm_0", self, other);
  bool throws = game::Exists(c, obj_zazev) && InRange(c, c.of(obj_zazev, V_x)) &&
                c.call(F_instance_number, {obj_spiney}).real() < kMaxSpinies;
  if (throws) c.set(V_sprite_index, spr_lakitu_throw);
  c.setAlarm(0, kThrowSteps);
}

void zbl_Object_obj_lakitu_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_lakitu_Alarm_1", self, other);
  game::BobOn(c, 1);
}

// Ready once no text modifier lies on it any more.
void zbl_Object_obj_lakitu_Alarm_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_lakitu_Alarm_2", self, other);
  if (game::MeetsHere(c, obj_cc_text))
    c.setAlarm(2, 1);
  else
    c.set(V_ready, 1);
}

// The entry: just outside the view, on the side away from the range's middle. Without a level
// manager it comes from the right.
void zbl_Object_obj_lakitu_Alarm_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_lakitu_Alarm_10", self, other);
  if (game::NumberIs(c.get(V_ready), 0)) return c.setAlarm(10, 1);
  game::View v = game::ViewOf(c);
  bool fromLeft = game::Exists(c, obj_levelmanager) && c.of(obj_levelmanager, V_x) > Value(Middle(c));
  c.set(V_x, fromLeft ? v.x - kEntryMargin : v.x + v.w + kEntryMargin);
  c.set(V_visible, 1);
}

void zbl_Object_obj_lakitu_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_lakitu_Step_0", self, other);
  if (game::NumberIs(c.get(V_ready), 0)) return;
  game::View v = game::ViewOf(c);
  Value follow = Target(c);
  c.set(V_follow, follow);
  if (game::NumberIs(follow, game::kNoone))
    c.set(V_hspeed, 0);
  else
    Steer(c, follow, v);
  Park(c, v);
  c.set(V_y, v.y + 16 + c.get(V_offset).real());
}

void zbl_Object_obj_lakitu_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_lakitu_Other_11", self, other);
  game::BodyParts(c, spr_lakitu_parts, {0, 1, 2, 3, 3});
}

// The end of the throw releases the bomb with the lakitu's speed.
void zbl_Object_obj_lakitu_Other_7(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_lakitu_Other_7", self, other);
  if (!game::NumberIs(c.get(V_sprite_index), spr_lakitu_throw)) return;
  c.set(V_sprite_index, spr_lakitu);
  Value egg = c.call(F_instance_create, {c.get(V_x), c.get(V_y), obj_lakitu_egg});
  c.setOf(egg, V_hspeed, c.get(V_hspeed));
  game::Play(c, snd_bombthrow);
}
