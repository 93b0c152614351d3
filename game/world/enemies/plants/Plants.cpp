// The piranha plants: the plain, red and short plants that come out of their pipes in four
// directions, the jumping piranha, and the fire piranhas that spit two fireballs while out.
#include "game/common/Data.h"
#include "game/common/Drawing.h"
#include "game/common/Enemy.h"
#include "game/common/Script.h"

using game::Code;
using game::NumberIs;
using game::Value;
using game::kWhite;

namespace {

// Forty-three steps at 0.75 make 32.25 pixels, the whole travel of a plant. Emerge and GoBack
// share both constants, so the way back is as long as the way out; changing one of them changes
// how far every creeping plant comes out.
constexpr double kCreep = 0.75;  // pixels a step coming out and going back
constexpr double kCreepSteps = 43;

// One of the four directions a plant comes out in.
struct Way {
  // Picks the variables that Axis, Coordinate and Start return, so the shared helpers can move a
  // plant without knowing its direction.
  bool vertical;          // moves along y (vspeed) or x (hspeed)
  // The sign matters: y grows downwards, so a negative speed means up or left. GoBack negates this
  // value for the return.
  double out;             // its speed coming out
  // Offsets, not room coordinates: Clear adds the plant's x and y. The corners go from top left to
  // bottom right.
  double x1, y1, x2, y2;  // the player-clear rectangle, from the plant's position
  double shotX, shotY;    // where a fire piranha's fireball starts
  // Same order as kAngles, since AimAtPlayersQuarter uses one index for both. The entries are even
  // because the frame after each one is shown while the last fireball overlaps the plant.
  int frames[4];          // a fire piranha's frame for the angles 45, 135, 225 and 315
};
// Each rectangle is 96 pixels along the axis and 64 across it. The up one runs from y - 64 to y +
// 32; the down one is its mirror image within a 32 pixel cell, from y to y + 96.
constexpr Way kUpWay = {true, -kCreep, -32, -64, 32, 32, 0, -1, {0, 2, 4, 6}};
// The frames allow for DrawMirrored turning the picture upside down. Angle 45 takes frame 6, which
// is the up plant's frame for 315, and the flip makes it point up and right again.
constexpr Way kDownWay = {true, kCreep, -32, 0, 32, 96, 0, 17, {6, 4, 2, 0}};
constexpr Way kRightWay = {false, kCreep, 0, -32, 96, 32, 25, -8, {2, 4, 6, 0}};
// The right plant's values mirrored: 32 - 25 gives the shot's x of 7, and the frames for 45 and
// 135 swap, as do those for 225 and 315, because DrawMirrored flips the picture sideways.
constexpr Way kLeftWay = {false, -kCreep, -64, -32, 32, 32, 7, -8, {4, 2, 0, 6}};

// The axis speed, the coordinate along the axis and its start value.
int32_t Axis(const Way& w) { return w.vertical ? V_vspeed : V_hspeed; }
int32_t Coordinate(const Way& w) { return w.vertical ? V_y : V_x; }
// xstart and ystart are GameMaker's record of where the instance was created, so home needs no
// variable of its own.
int32_t Start(const Way& w) { return w.vertical ? V_ystart : V_xstart; }
// Degrees run counter-clockwise from the right, so 45 is up and right and 225 is down and left.
// AimAtPlayersQuarter sets direct to one of these four values; any other value would match no
// frame.
constexpr double kAngles[] = {45, 135, 225, 315};

// Sheltered: unhurt by what tests hardness, and contact does nothing.
void Shelter(Code& c) {
  // The same pair that PlantContract passes at creation. The two must stay alike, or a plant's
  // first rest would differ from its later ones.
  c.set(V_hardness, 100);
  c.set(V_stomp, -1);
}

// Exposed: hurt like any enemy, but only a spin stomps it.
void Expose(Code& c) {
  // Called when a plant sets off. Nothing takes it back until the plant is home again, so it can
  // be hurt on the way out, while it waits and on the way back.
  c.set(V_hardness, 0);
  c.set(V_stomp, 1);
}

// The contract of a plant with its hit points, resting: sheltered, as Shelter leaves it.
void PlantContract(Code& c, double hp) { game::Contract(c, 100, -1, hp); }

// A player exists and, for a plain plant, stays out of the rectangle in front of it.
bool Clear(Code& c, const Way& w, bool red) {
  // Comes before the red test, so with no player in the room even a red plant stays at home. It
  // also keeps the overlap test from running without a player.
  if (!game::Exists(c, obj_zazev)) return false;
  if (red) return true;
  double x = c.get(V_x).real(), y = c.get(V_y).real();
  // For an up plant at (100, 200) the player must not touch the area from (68, 136) to (132, 232).
  return !game::InRect(c, x + w.x1, y + w.y1, x + w.x2, y + w.y2, obj_zazev);
}

// The emerge check: out when clear (fully out 43 steps later), else checked again next step.
void Emerge(Code& c, const Way& w, bool red) {
  // Alarm 1 leads back here through the object's own Alarm_1 event, so a blocked plant checks
  // every step and comes out as soon as the way is clear. It stays sheltered meanwhile.
  if (!Clear(c, w, red)) {
    c.setAlarm(1, 1);
    return;
  }
  // GameMaker adds this speed to the position each step, so nothing else has to move the plant. It
  // keeps moving until alarm 2 zeroes the speed, which for an up plant is 43 × -0.75 = -32.25
  // pixels later.
  c.set(Axis(w), w.out);
  c.setAlarm(2, kCreepSteps);
  Expose(c);
}

// Retraces the way out at the opposite speed for the same number of steps, after which alarm 0
// calls Home. The plant stays exposed during the whole retreat.
void GoBack(Code& c, const Way& w) {
  c.set(Axis(w), -w.out);
  c.setAlarm(0, kCreepSteps);
}

// Home: still, exactly at its start along the axis, resting until the next check.
void Home(Code& c, const Way& w, double restSteps) {
  // Without this the plant would go on sliding past its start, since GameMaker keeps applying the
  // speed.
  c.set(Axis(w), 0);
  // Setting the coordinate outright keeps any offset from building up over many cycles. The
  // coordinate across the axis is left alone, as no helper here moves it.
  c.set(Coordinate(w), c.get(Start(w)));
  // Closes the cycle by arming the emerge check again. Callers pass the same rest that the Create
  // event used: 100 for piranha plants and 140 for fire piranhas.
  c.setAlarm(1, restSteps);
  Shelter(c);
}

// The down plants are drawn upside down, the left ones mirrored, over the boxes of their masks.
void DrawMirrored(Code& c, const Way& w) {
  Value sprite = c.get(V_sprite_index), frame = c.get(V_image_index);
  // Compares addresses, not contents, so the caller must pass the constant itself; a copy of
  // kDownWay would be taken for a left plant. Every other Way also gets the sideways flip.
  if (&w == &kDownWay) {
    // A scale of -1 flips the sprite about its origin, so the origin moves 32 pixels along to put
    // the picture back over the same place. Rounding comes first because creeping leaves
    // fractions: a y of 100.25 draws at 132.
    double y = c.call(F_round, {c.get(V_y)}).real() + 32;
    c.call(F_draw_sprite_ext, {sprite, frame, c.get(V_x), y, 1, -1, 0, kWhite, 1});
  } else {
    double x = c.call(F_round, {c.get(V_x)}).real() + 32;
    c.call(F_draw_sprite_ext, {sprite, frame, x, c.get(V_y), -1, 1, 0, kWhite, 1});
  }
}

// Piranha plants.

void PlantCreate(Code& c) {
  // Starts the cycle in its resting phase: sheltered, not moving, with the first emerge check 100
  // steps away. The depth of 10 draws the plant behind instances of lower depth.
  PlantContract(c, 50);
  c.set(V_image_speed, 0.15);
  c.setAlarm(1, 100);
  c.set(V_depth, 10);
}

// Stops the plant fully out and holds it there for 100 steps before alarm 3 sends it back. An
// unblocked cycle is thus about 43 + 100 + 43 + 100 = 286 steps.
void PlantOut(Code& c, const Way& w) {
  c.set(Axis(w), 0);
  c.setAlarm(3, 100);
}

// Fire piranhas.

void FireCreate(Code& c) {
  // The animation is stopped because AimAtPlayersQuarter picks the frame by hand every step. The
  // starting angle of 135 is one of kAngles, so a frame can be found even before a player exists.
  PlantContract(c, 70);
  c.set(V_direct, 135);
  c.set(V_image_speed, 0);
  // Gives the overlap test in AimAtPlayersQuarter a defined value to work with before the first
  // fireball is made.
  c.set(V_fire, game::kNoone);
  c.setAlarm(1, 140);
  c.set(V_depth, 10);
}

// Arms the retreat and the first shot together. Alarm 4 fires at 60 and arms alarm 5 for 60 more,
// so the second shot comes at 120, ten steps before the retreat at 130. Longer shot delays need a
// longer stay.
void FireOut(Code& c, const Way& w) {
  c.set(Axis(w), 0);
  c.setAlarm(3, 130);
  c.setAlarm(4, 60);
}

// A right plant at (100, 200) makes its ball at (125, 192). GameMaker runs the ball's Create event
// inside instance_create, so that event cannot yet see the direction set afterwards.
void SpitFireball(Code& c, const Way& w) {
  double x = c.get(V_x).real() + w.shotX, y = c.get(V_y).real() + w.shotY;
  Value ball = c.call(F_instance_create, {x, y, obj_plantfire});
  // Remembers the latest ball alone; the second shot replaces the first, and the overlap frame
  // follows the newer one from then on.
  c.set(V_fire, ball);
  c.setOf(ball, V_direction, c.get(V_direct));
}

// Aims at the player's quarter (up and left when level with it) and shows that angle's frame, the
// odd one while it overlaps its last fireball.
void AimAtPlayersQuarter(Code& c, const Way& w) {
  // With no player the last angle is kept, so the plant still shows a valid frame and would still
  // spit that way.
  if (game::Exists(c, obj_zazev)) {
    bool up = c.of(obj_zazev, V_y) <= c.get(V_y);
    if (game::PlayerLeftOrLevel(c))
      c.set(V_direct, up ? 135 : 225);
    else
      c.set(V_direct, up ? 45 : 315);
  }
  // Setting the frame afresh each step is what keeps the later + 1 from adding up. An up plant
  // aiming at 315 shows frame 6, and frame 7 while the ball overlaps it.
  Value direct = c.get(V_direct);
  for (int i = 0; i < 4; ++i)
    if (NumberIs(direct, kAngles[i])) c.set(V_image_index, w.frames[i]);
  // Must come after the loop, which would otherwise overwrite the extra frame.
  if (game::MeetsHere(c, c.get(V_fire)))
    c.add(V_image_index, 1);
}

// The jumping piranha.

void Leap(Code& c, bool red) {
  // Unlike in Emerge, alarm 1 here leads to the jumping piranha's landing event, which rests it
  // for another 80 steps. A blocked leap is therefore tried again about 81 steps later, not on the
  // next step.
  if (!Clear(c, kUpWay, red)) {
    c.setAlarm(1, 1);
    return;
  }
  // Constant speed with no gravity: 40 steps at 3 pixels give the 120 pixel rise. Alarm 0 then
  // turns it round.
  c.set(V_vspeed, -3);
  c.setAlarm(0, 40);
  Expose(c);
}

}  // namespace

// Piranha plants: alarm 1 checks whether to come out, alarm 2 stops it fully out, alarm 3 takes it
// back and alarm 0 stops it at home.

void zbl_Object_obj_piranhaplant_Create_0(CInstance* self, CInstance* other) {
  // The event functions from here on bind the shared helpers to one object and one Way. Behaviour
  // common to all directions belongs in the helpers, while a change made here reaches this object
  // and those that inherit the event from it.
  Code c("zbl_Object_obj_piranhaplant_Create_0", self, other);
  PlantCreate(c);
}

// Empty, so that the enemy parent's step does not run.
void zbl_Object_obj_piranhaplant_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_piranhaplant_Step_0", self, other);
}

// Fires first 100 steps after creation, then each step while the player blocks the way, and again
// after every rest.
void zbl_Object_obj_piranhaplant_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_piranhaplant_Alarm_1", self, other);
  Emerge(c, kUpWay, false);
}

void zbl_Object_obj_piranhaplant_Alarm_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_piranhaplant_Alarm_2", self, other);
  PlantOut(c, kUpWay);
}

void zbl_Object_obj_piranhaplant_Alarm_3(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_piranhaplant_Alarm_3", self, other);
  GoBack(c, kUpWay);
}

void zbl_Object_obj_piranhaplant_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_piranhaplant_Alarm_0", self, other);
  Home(c, kUpWay, 100);
}

void zbl_Object_obj_piranhaplant_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_piranhaplant_Other_11", self, other);
  game::BodyParts(c, spr_piranha_parts, {0, 3, 3});
}

void zbl_Object_obj_piranhaplant_down_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_piranhaplant_down_Create_0", self, other);
  PlantCreate(c);
}

// Empty for the same reason as the up plant's step. The plant still moves, because GameMaker
// applies its speed outside the step event.
void zbl_Object_obj_piranhaplant_down_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_piranhaplant_down_Step_0", self, other);
}

void zbl_Object_obj_piranhaplant_down_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_piranhaplant_down_Alarm_1", self, other);
  Emerge(c, kDownWay, false);
}

void zbl_Object_obj_piranhaplant_down_Alarm_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_piranhaplant_down_Alarm_2", self, other);
  PlantOut(c, kDownWay);
}

void zbl_Object_obj_piranhaplant_down_Alarm_3(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_piranhaplant_down_Alarm_3", self, other);
  GoBack(c, kDownWay);
}

void zbl_Object_obj_piranhaplant_down_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_piranhaplant_down_Alarm_0", self, other);
  Home(c, kDownWay, 100);
}

void zbl_Object_obj_piranhaplant_down_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_piranhaplant_down_Other_11", self, other);
  game::BodyParts(c, spr_piranha_parts, {0, 3, 3});
}

// Hands over kDownWay itself, which DrawMirrored recognises by its address.
void zbl_Object_obj_piranhaplant_down_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_piranhaplant_down_Draw_0", self, other);
  DrawMirrored(c, kDownWay);
}

void zbl_Object_obj_piranhaplant_right_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_piranhaplant_right_Create_0", self, other);
  PlantCreate(c);
}

void zbl_Object_obj_piranhaplant_right_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_piranhaplant_right_Step_0", self, other);
}

void zbl_Object_obj_piranhaplant_right_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_piranhaplant_right_Alarm_1", self, other);
  Emerge(c, kRightWay, false);
}

void zbl_Object_obj_piranhaplant_right_Alarm_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_piranhaplant_right_Alarm_2", self, other);
  PlantOut(c, kRightWay);
}

void zbl_Object_obj_piranhaplant_right_Alarm_3(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_piranhaplant_right_Alarm_3", self, other);
  GoBack(c, kRightWay);
}

void zbl_Object_obj_piranhaplant_right_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_piranhaplant_right_Alarm_0", self, other);
  Home(c, kRightWay, 100);
}

void zbl_Object_obj_piranhaplant_right_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_piranhaplant_right_Other_11", self, other);
  game::BodyParts(c, spr_piranha_parts, {0, 3, 3});
}

void zbl_Object_obj_piranhaplant_left_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_piranhaplant_left_Create_0", self, other);
  PlantCreate(c);
}

void zbl_Object_obj_piranhaplant_left_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_piranhaplant_left_Step_0", self, other);
}

void zbl_Object_obj_piranhaplant_left_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_piranhaplant_left_Alarm_1", self, other);
  Emerge(c, kLeftWay, false);
}

void zbl_Object_obj_piranhaplant_left_Alarm_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_piranhaplant_left_Alarm_2", self, other);
  PlantOut(c, kLeftWay);
}

void zbl_Object_obj_piranhaplant_left_Alarm_3(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_piranhaplant_left_Alarm_3", self, other);
  GoBack(c, kLeftWay);
}

void zbl_Object_obj_piranhaplant_left_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_piranhaplant_left_Alarm_0", self, other);
  Home(c, kLeftWay, 100);
}

void zbl_Object_obj_piranhaplant_left_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_piranhaplant_left_Other_11", self, other);
  game::BodyParts(c, spr_piranha_parts, {0, 3, 3});
}

void zbl_Object_obj_piranhaplant_left_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_piranhaplant_left_Draw_0", self, other);
  DrawMirrored(c, kLeftWay);
}

// Red plants come out with the player in front of them too; the rest is their parents'.

void zbl_Object_obj_piranhaplant_red_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_piranhaplant_red_Alarm_1", self, other);
  Emerge(c, kUpWay, true);
}

// Passes 4 where the plain plant passes 3; the other red creeping plants do the same.
void zbl_Object_obj_piranhaplant_red_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_piranhaplant_red_Other_11", self, other);
  game::BodyParts(c, spr_piranha_parts, {0, 4, 4});
}

void zbl_Object_obj_piranhaplant_down_red_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_piranhaplant_down_red_Alarm_1", self, other);
  Emerge(c, kDownWay, true);
}

void zbl_Object_obj_piranhaplant_down_red_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_piranhaplant_down_red_Other_11", self, other);
  game::BodyParts(c, spr_piranha_parts, {0, 4, 4});
}

void zbl_Object_obj_piranhaplant_right_red_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_piranhaplant_right_red_Alarm_1", self, other);
  Emerge(c, kRightWay, true);
}

void zbl_Object_obj_piranhaplant_right_red_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_piranhaplant_right_red_Other_11", self, other);
  game::BodyParts(c, spr_piranha_parts, {0, 4, 4});
}

void zbl_Object_obj_piranhaplant_left_red_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_piranhaplant_left_red_Alarm_1", self, other);
  Emerge(c, kLeftWay, true);
}

void zbl_Object_obj_piranhaplant_left_red_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_piranhaplant_left_red_Other_11", self, other);
  game::BodyParts(c, spr_piranha_parts, {0, 4, 4});
}

// Short plants differ from their parents only in their pieces.

void zbl_Object_obj_piranhaplant_short_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_piranhaplant_short_Other_11", self, other);
  game::BodyParts(c, spr_piranha_parts, {1, 3});
}

void zbl_Object_obj_piranhaplant_down_short_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_piranhaplant_down_short_Other_11", self, other);
  game::BodyParts(c, spr_piranha_parts, {1, 3});
}

// The jumping piranha: leaps 120 pixels, sinks back over 120 steps animating, rests 80.

void zbl_Object_obj_jumppiranha_Create_0(CInstance* self, CInstance* other) {
  // Starts sheltered like the other plants, but waits on alarm 2, since alarm 1 is its landing.
  // The animation stays off until it starts to sink.
  Code c("zbl_Object_obj_jumppiranha_Create_0", self, other);
  PlantContract(c, 50);
  c.set(V_image_speed, 0);
  c.setAlarm(2, 80);
  c.set(V_depth, 10);
}

// Empty, so that the enemy parent's step does not run.
void zbl_Object_obj_jumppiranha_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_jumppiranha_Step_0", self, other);
}

void zbl_Object_obj_jumppiranha_Alarm_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_jumppiranha_Alarm_2", self, other);
  Leap(c, false);
}

// The top of the leap. Sinking at 1 pixel for 120 steps undoes the 40 steps at 3 pixels, so the
// two speeds and delays must be changed together.
void zbl_Object_obj_jumppiranha_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_jumppiranha_Alarm_0", self, other);
  c.set(V_vspeed, 1);
  c.set(V_image_speed, 0.15);
  c.setAlarm(1, 120);
}

// Landing, and also where a blocked leap ends up. It does for this plant what Home does for the
// others, and puts the picture back to its first frame because the sinking animation may have
// stopped on any.
void zbl_Object_obj_jumppiranha_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_jumppiranha_Alarm_1", self, other);
  c.set(V_y, c.get(V_ystart));
  c.set(V_vspeed, 0);
  c.setAlarm(2, 80);
  Shelter(c);
  c.set(V_image_speed, 0);
  c.set(V_image_index, 0);
}

void zbl_Object_obj_jumppiranha_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_jumppiranha_Other_11", self, other);
  game::BodyParts(c, spr_piranha_parts, {0, 5});
}

// The red one skips the rectangle test but still needs a player to exist before it leaps.
void zbl_Object_obj_jumppiranha_red_Alarm_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_jumppiranha_red_Alarm_2", self, other);
  Leap(c, true);
}

void zbl_Object_obj_jumppiranha_red_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_jumppiranha_red_Other_11", self, other);
  game::BodyParts(c, spr_piranha_parts, {0, 6});
}

// Fire piranhas: the plants' cycle, aiming while they wait and two fireballs (alarms 4 and 5) while out.

void zbl_Object_obj_firepiranha_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firepiranha_Create_0", self, other);
  FireCreate(c);
}

// Runs in every phase, at home and while moving too, so the aim is already current when a shot is
// due. It does not call the inherited event, so no parent step runs.
void zbl_Object_obj_firepiranha_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firepiranha_Step_0", self, other);
  AimAtPlayersQuarter(c, kUpWay);
}

void zbl_Object_obj_firepiranha_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firepiranha_Alarm_1", self, other);
  Emerge(c, kUpWay, false);
}

void zbl_Object_obj_firepiranha_Alarm_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firepiranha_Alarm_2", self, other);
  FireOut(c, kUpWay);
}

// Alarm 5 is armed here rather than in FireOut, so the second shot is timed from the first.
void zbl_Object_obj_firepiranha_Alarm_4(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firepiranha_Alarm_4", self, other);
  SpitFireball(c, kUpWay);
  c.setAlarm(5, 60);
}

// Arms nothing further: the retreat was already set by FireOut on alarm 3.
void zbl_Object_obj_firepiranha_Alarm_5(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firepiranha_Alarm_5", self, other);
  SpitFireball(c, kUpWay);
}

void zbl_Object_obj_firepiranha_Alarm_3(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firepiranha_Alarm_3", self, other);
  GoBack(c, kUpWay);
}

// Rests 140 steps, the same as the first wait in FireCreate, so an unblocked cycle takes about 43
// + 130 + 43 + 140 = 356 steps.
void zbl_Object_obj_firepiranha_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firepiranha_Alarm_0", self, other);
  Home(c, kUpWay, 140);
}

void zbl_Object_obj_firepiranha_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firepiranha_Other_11", self, other);
  game::BodyParts(c, spr_piranha_parts, {2, 3, 3});
}

void zbl_Object_obj_firepiranha_down_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firepiranha_down_Create_0", self, other);
  FireCreate(c);
}

void zbl_Object_obj_firepiranha_down_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firepiranha_down_Step_0", self, other);
  AimAtPlayersQuarter(c, kDownWay);
}

void zbl_Object_obj_firepiranha_down_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firepiranha_down_Alarm_1", self, other);
  Emerge(c, kDownWay, false);
}

void zbl_Object_obj_firepiranha_down_Alarm_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firepiranha_down_Alarm_2", self, other);
  FireOut(c, kDownWay);
}

// The ball starts 17 pixels below the plant's position, towards the open end, where the up plant's
// starts 1 pixel above.
void zbl_Object_obj_firepiranha_down_Alarm_4(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firepiranha_down_Alarm_4", self, other);
  SpitFireball(c, kDownWay);
  c.setAlarm(5, 60);
}

void zbl_Object_obj_firepiranha_down_Alarm_5(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firepiranha_down_Alarm_5", self, other);
  SpitFireball(c, kDownWay);
}

void zbl_Object_obj_firepiranha_down_Alarm_3(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firepiranha_down_Alarm_3", self, other);
  GoBack(c, kDownWay);
}

void zbl_Object_obj_firepiranha_down_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firepiranha_down_Alarm_0", self, other);
  Home(c, kDownWay, 140);
}

void zbl_Object_obj_firepiranha_down_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firepiranha_down_Other_11", self, other);
  game::BodyParts(c, spr_piranha_parts, {2, 3, 3});
}

// The flip here and the reversed frame list in kDownWay belong together; changing one alone would
// make the head point away from its aim.
void zbl_Object_obj_firepiranha_down_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firepiranha_down_Draw_0", self, other);
  DrawMirrored(c, kDownWay);
}

void zbl_Object_obj_firepiranha_right_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firepiranha_right_Create_0", self, other);
  FireCreate(c);
}

void zbl_Object_obj_firepiranha_right_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firepiranha_right_Step_0", self, other);
  AimAtPlayersQuarter(c, kRightWay);
}

void zbl_Object_obj_firepiranha_right_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firepiranha_right_Alarm_1", self, other);
  Emerge(c, kRightWay, false);
}

void zbl_Object_obj_firepiranha_right_Alarm_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firepiranha_right_Alarm_2", self, other);
  FireOut(c, kRightWay);
}

void zbl_Object_obj_firepiranha_right_Alarm_4(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firepiranha_right_Alarm_4", self, other);
  SpitFireball(c, kRightWay);
  c.setAlarm(5, 60);
}

void zbl_Object_obj_firepiranha_right_Alarm_5(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firepiranha_right_Alarm_5", self, other);
  SpitFireball(c, kRightWay);
}

void zbl_Object_obj_firepiranha_right_Alarm_3(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firepiranha_right_Alarm_3", self, other);
  GoBack(c, kRightWay);
}

void zbl_Object_obj_firepiranha_right_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firepiranha_right_Alarm_0", self, other);
  Home(c, kRightWay, 140);
}

void zbl_Object_obj_firepiranha_right_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firepiranha_right_Other_11", self, other);
  game::BodyParts(c, spr_piranha_parts, {2, 3, 3});
}

void zbl_Object_obj_firepiranha_left_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firepiranha_left_Create_0", self, other);
  FireCreate(c);
}

void zbl_Object_obj_firepiranha_left_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firepiranha_left_Step_0", self, other);
  AimAtPlayersQuarter(c, kLeftWay);
}

void zbl_Object_obj_firepiranha_left_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firepiranha_left_Alarm_1", self, other);
  Emerge(c, kLeftWay, false);
}

void zbl_Object_obj_firepiranha_left_Alarm_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firepiranha_left_Alarm_2", self, other);
  FireOut(c, kLeftWay);
}

// Starts the ball 7 pixels right of the plant's x, the mirror image of the right plant's 25 within
// 32 pixels.
void zbl_Object_obj_firepiranha_left_Alarm_4(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firepiranha_left_Alarm_4", self, other);
  SpitFireball(c, kLeftWay);
  c.setAlarm(5, 60);
}

void zbl_Object_obj_firepiranha_left_Alarm_5(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firepiranha_left_Alarm_5", self, other);
  SpitFireball(c, kLeftWay);
}

void zbl_Object_obj_firepiranha_left_Alarm_3(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firepiranha_left_Alarm_3", self, other);
  GoBack(c, kLeftWay);
}

void zbl_Object_obj_firepiranha_left_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firepiranha_left_Alarm_0", self, other);
  Home(c, kLeftWay, 140);
}

void zbl_Object_obj_firepiranha_left_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firepiranha_left_Other_11", self, other);
  game::BodyParts(c, spr_piranha_parts, {2, 3, 3});
}

void zbl_Object_obj_firepiranha_left_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firepiranha_left_Draw_0", self, other);
  DrawMirrored(c, kLeftWay);
}

// Red fire piranhas come out with the player in front of them too.

void zbl_Object_obj_firepiranha_red_Alarm_1(CInstance* self, CInstance* other) {
  // Just the emerge check changes. Passing true skips the rectangle and nothing else, so the aim,
  // the shots and their timing are the same as for the plain fire piranha.
  Code c("zbl_Object_obj_firepiranha_red_Alarm_1", self, other);
  Emerge(c, kUpWay, true);
}

void zbl_Object_obj_firepiranha_red_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firepiranha_red_Other_11", self, other);
  game::BodyParts(c, spr_piranha_parts, {2, 4, 4});
}

void zbl_Object_obj_firepiranha_down_red_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firepiranha_down_red_Alarm_1", self, other);
  Emerge(c, kDownWay, true);
}

void zbl_Object_obj_firepiranha_down_red_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firepiranha_down_red_Other_11", self, other);
  game::BodyParts(c, spr_piranha_parts, {2, 4, 4});
}

void zbl_Object_obj_firepiranha_right_red_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firepiranha_right_red_Alarm_1", self, other);
  Emerge(c, kRightWay, true);
}

void zbl_Object_obj_firepiranha_right_red_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firepiranha_right_red_Other_11", self, other);
  game::BodyParts(c, spr_piranha_parts, {2, 4, 4});
}

// Still passes kLeftWay although its rectangle goes unused for a red plant, because Emerge takes
// the axis and speed from it.
void zbl_Object_obj_firepiranha_left_red_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firepiranha_left_red_Alarm_1", self, other);
  Emerge(c, kLeftWay, true);
}

void zbl_Object_obj_firepiranha_left_red_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firepiranha_left_red_Other_11", self, other);
  game::BodyParts(c, spr_piranha_parts, {2, 4, 4});
}
