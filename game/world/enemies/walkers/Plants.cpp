// The piranha plants: the plain, red and short plants that come out of their pipes in four
// directions, the jumping piranha, and the fire piranhas that spit two fireballs while out.
#include "game/common/Data.h"
#include "game/common/Enemy.h"
#include "game/common/Script.h"

using game::Code;
using game::NumberIs;
using game::Value;

namespace {

constexpr double kWhite = 16777215;
constexpr double kCreep = 0.75;  // pixels a step coming out and going back
constexpr double kCreepSteps = 43;

// One of the four directions a plant comes out in.
struct Way {
  bool vertical;          // moves along y (vspeed) or x (hspeed)
  double out;             // its speed coming out
  double x1, y1, x2, y2;  // the player-clear rectangle, from the plant's position
  double shotX, shotY;    // where a fire piranha's fireball starts
  int frames[4];          // a fire piranha's frame for the angles 45, 135, 225 and 315
};
constexpr Way kUp = {true, -kCreep, -32, -64, 32, 32, 0, -1, {0, 2, 4, 6}};
constexpr Way kDown = {true, kCreep, -32, 0, 32, 96, 0, 17, {6, 4, 2, 0}};
constexpr Way kRight = {false, kCreep, 0, -32, 96, 32, 25, -8, {2, 4, 6, 0}};
constexpr Way kLeft = {false, -kCreep, -64, -32, 32, 32, 7, -8, {4, 2, 0, 6}};

// The axis speed, the coordinate along the axis and its start value.
int32_t Axis(const Way& w) { return w.vertical ? V_vspeed : V_hspeed; }
int32_t Coordinate(const Way& w) { return w.vertical ? V_y : V_x; }
int32_t Start(const Way& w) { return w.vertical ? V_ystart : V_xstart; }
constexpr double kAngles[] = {45, 135, 225, 315};

// Sheltered: unhurt by what tests hardness, and contact does nothing.
void Shelter(Code& c) {
  c.set(V_hardness, 100);
  c.set(V_stomp, -1);
}

// Exposed: hurt like any enemy, but only a spin stomps it.
void Expose(Code& c) {
  c.set(V_hardness, 0);
  c.set(V_stomp, 1);
}

// The contract of a plant with its hit points, resting.
void PlantContract(Code& c, double hp) {
  Shelter(c);
  c.set(V_hp, hp);
  c.set(V_maxhp, hp);
  c.set(V_damage, 10);
  c.set(V_inv, 0);
}

// A player exists and, for a plain plant, stays out of the rectangle in front of it.
bool Clear(Code& c, const Way& w, bool red) {
  if (!game::Exists(c, obj_zazev)) return false;
  if (red) return true;
  double x = c.get(V_x).real(), y = c.get(V_y).real();
  return !game::InRect(c, x + w.x1, y + w.y1, x + w.x2, y + w.y2, obj_zazev);
}

// The emerge check: out when clear (fully out 43 steps later), else checked again next step.
void Emerge(Code& c, const Way& w, bool red) {
  if (!Clear(c, w, red)) {
    c.setAlarm(1, 1);
    return;
  }
  c.set(Axis(w), w.out);
  c.setAlarm(2, kCreepSteps);
  Expose(c);
}

void GoBack(Code& c, const Way& w) {
  c.set(Axis(w), -w.out);
  c.setAlarm(0, kCreepSteps);
}

// Home: still, exactly at its start along the axis, resting until the next check.
void Home(Code& c, const Way& w, double restSteps) {
  c.set(Axis(w), 0);
  c.set(Coordinate(w), c.get(Start(w)));
  c.setAlarm(1, restSteps);
  Shelter(c);
}

// The down plants are drawn upside down, the left ones mirrored, over the boxes of their masks.
void DrawMirrored(Code& c, const Way& w) {
  Value sprite = c.get(V_sprite_index), frame = c.get(V_image_index);
  if (&w == &kDown) {
    double y = c.call(F_round, {c.get(V_y)}).real() + 32;
    c.call(F_draw_sprite_ext, {sprite, frame, c.get(V_x), y, 1, -1, 0, kWhite, 1});
  } else {
    double x = c.call(F_round, {c.get(V_x)}).real() + 32;
    c.call(F_draw_sprite_ext, {sprite, frame, x, c.get(V_y), -1, 1, 0, kWhite, 1});
  }
}

// Piranha plants.

void PlantCreate(Code& c) {
  PlantContract(c, 50);
  c.set(V_image_speed, 0.15);
  c.setAlarm(1, 100);
  c.set(V_depth, 10);
}

void PlantOut(Code& c, const Way& w) {
  c.set(Axis(w), 0);
  c.setAlarm(3, 100);
}

// Fire piranhas.

void FireCreate(Code& c) {
  PlantContract(c, 70);
  c.set(V_direct, 135);
  c.set(V_image_speed, 0);
  c.set(V_fire, game::kNoone);
  c.setAlarm(1, 140);
  c.set(V_depth, 10);
}

void FireOut(Code& c, const Way& w) {
  c.set(Axis(w), 0);
  c.setAlarm(3, 130);
  c.setAlarm(4, 60);
}

void Shoot(Code& c, const Way& w) {
  double x = c.get(V_x).real() + w.shotX, y = c.get(V_y).real() + w.shotY;
  Value ball = c.call(F_instance_create, {x, y, obj_plantfire});
  c.set(V_fire, ball);
  c.setOf(ball, V_direction, c.get(V_direct));
}

// Aims at the player's quarter (up and left when level with it) and shows that angle's frame, the
// odd one while it overlaps its last fireball.
void AimAtPlayersQuarter(Code& c, const Way& w) {
  if (game::Exists(c, obj_zazev)) {
    bool up = c.of(obj_zazev, V_y) <= c.get(V_y);
    if (game::PlayerLeftOrLevel(c))
      c.set(V_direct, up ? 135 : 225);
    else
      c.set(V_direct, up ? 45 : 315);
  }
  Value direct = c.get(V_direct);
  for (int i = 0; i < 4; ++i)
    if (NumberIs(direct, kAngles[i])) c.set(V_image_index, w.frames[i]);
  if (game::MeetsHere(c, c.get(V_fire)))
    c.add(V_image_index, 1);
}

// The jumping piranha.

void Leap(Code& c, bool red) {
  if (!Clear(c, kUp, red)) {
    c.setAlarm(1, 1);
    return;
  }
  c.set(V_vspeed, -3);
  c.setAlarm(0, 40);
  Expose(c);
}

}  // namespace

// One event of a plant object, and the events each kind of plant defines for its direction.
#define ZB_EVENT(object, event, body)                          \
  void zbl_Object_##object##_##event(CInstance* self, CInstance* other) { \
    Code c("zbl_Object_" #object "_" #event, self, other);    \
    body;                                                      \
  }

#define ZB_PLANT(object, way)                                     \
  ZB_EVENT(object, Create_0, PlantCreate(c))                      \
  ZB_EVENT(object, Step_0, (void)c)                               \
  ZB_EVENT(object, Alarm_1, Emerge(c, way, false))                \
  ZB_EVENT(object, Alarm_2, PlantOut(c, way))                     \
  ZB_EVENT(object, Alarm_3, GoBack(c, way))                       \
  ZB_EVENT(object, Alarm_0, Home(c, way, 100))                    \
  ZB_EVENT(object, Other_11, game::BodyParts(c, spr_piranha_parts, {0, 3, 3}))

#define ZB_RED_PLANT(object, way, frames)        \
  ZB_EVENT(object, Alarm_1, Emerge(c, way, true)) \
  ZB_EVENT(object, Other_11, game::BodyParts(c, spr_piranha_parts, frames))

#define ZB_FIRE_PLANT(object, way)                                \
  ZB_EVENT(object, Create_0, FireCreate(c))                       \
  ZB_EVENT(object, Step_0, AimAtPlayersQuarter(c, way))           \
  ZB_EVENT(object, Alarm_1, Emerge(c, way, false))                \
  ZB_EVENT(object, Alarm_2, FireOut(c, way))                      \
  ZB_EVENT(object, Alarm_4, Shoot(c, way); c.setAlarm(5, 60))    \
  ZB_EVENT(object, Alarm_5, Shoot(c, way))                        \
  ZB_EVENT(object, Alarm_3, GoBack(c, way))                       \
  ZB_EVENT(object, Alarm_0, Home(c, way, 140))                    \
  ZB_EVENT(object, Other_11, game::BodyParts(c, spr_piranha_parts, {2, 3, 3}))

#define ZB_PIECES(...) \
  { __VA_ARGS__ }

// Piranha plants
ZB_PLANT(obj_piranhaplant, kUp)
ZB_PLANT(obj_piranhaplant_down, kDown)
ZB_PLANT(obj_piranhaplant_right, kRight)
ZB_PLANT(obj_piranhaplant_left, kLeft)
ZB_EVENT(obj_piranhaplant_down, Draw_0, DrawMirrored(c, kDown))
ZB_EVENT(obj_piranhaplant_left, Draw_0, DrawMirrored(c, kLeft))
ZB_RED_PLANT(obj_piranhaplant_red, kUp, ZB_PIECES(0, 4, 4))
ZB_RED_PLANT(obj_piranhaplant_down_red, kDown, ZB_PIECES(0, 4, 4))
ZB_RED_PLANT(obj_piranhaplant_right_red, kRight, ZB_PIECES(0, 4, 4))
ZB_RED_PLANT(obj_piranhaplant_left_red, kLeft, ZB_PIECES(0, 4, 4))
ZB_EVENT(obj_piranhaplant_short, Other_11, game::BodyParts(c, spr_piranha_parts, {1, 3}))
ZB_EVENT(obj_piranhaplant_down_short, Other_11, game::BodyParts(c, spr_piranha_parts, {1, 3}))

// The jumping piranha: leaps 120 pixels, sinks back over 120 steps animating, rests 80.
ZB_EVENT(obj_jumppiranha, Create_0, PlantContract(c, 50); c.set(V_image_speed, 0); c.setAlarm(2, 80);
         c.set(V_depth, 10))
ZB_EVENT(obj_jumppiranha, Step_0, (void)c)
ZB_EVENT(obj_jumppiranha, Alarm_2, Leap(c, false))
ZB_EVENT(obj_jumppiranha, Alarm_0, c.set(V_vspeed, 1); c.set(V_image_speed, 0.15); c.setAlarm(1, 120))
ZB_EVENT(obj_jumppiranha, Alarm_1, c.set(V_y, c.get(V_ystart)); c.set(V_vspeed, 0); c.setAlarm(2, 80); Shelter(c);
         c.set(V_image_speed, 0); c.set(V_image_index, 0))
ZB_EVENT(obj_jumppiranha, Other_11, game::BodyParts(c, spr_piranha_parts, {0, 5}))
ZB_EVENT(obj_jumppiranha_red, Alarm_2, Leap(c, true))
ZB_EVENT(obj_jumppiranha_red, Other_11, game::BodyParts(c, spr_piranha_parts, {0, 6}))

// Fire piranhas
ZB_FIRE_PLANT(obj_firepiranha, kUp)
ZB_FIRE_PLANT(obj_firepiranha_down, kDown)
ZB_FIRE_PLANT(obj_firepiranha_right, kRight)
ZB_FIRE_PLANT(obj_firepiranha_left, kLeft)
ZB_EVENT(obj_firepiranha_down, Draw_0, DrawMirrored(c, kDown))
ZB_EVENT(obj_firepiranha_left, Draw_0, DrawMirrored(c, kLeft))
ZB_RED_PLANT(obj_firepiranha_red, kUp, ZB_PIECES(2, 4, 4))
ZB_RED_PLANT(obj_firepiranha_down_red, kDown, ZB_PIECES(2, 4, 4))
ZB_RED_PLANT(obj_firepiranha_right_red, kRight, ZB_PIECES(2, 4, 4))
ZB_RED_PLANT(obj_firepiranha_left_red, kLeft, ZB_PIECES(2, 4, 4))
