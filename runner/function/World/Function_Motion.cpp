// Motion built-ins: random placement, grid snaps, heading for a point, contact, outside, bounce, wrap, paths.
#include <cmath>
#include <cstdlib>

#include "runner/assets/Sprite_Main.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/Random.h"
#include "runner/core/Code/Run_Room.h"
#include "runner/function/World/Function_World.h"
#include "runner/function/World/World_Support.h"
#include "runner/assets/Room_Data.h"

using namespace world;

namespace {

// Places, steers, bounces and wraps instances by testing spots and calling the position, speed and
// direction setters. The commands do nothing for a null instance; the built-ins read the script's
// arguments and work on the calling instance. Angles are in degrees and y grows downward, which is
// why each sine is negated. The constant is pi rounded to a 32-bit float, held as a double.
constexpr double kPi32 = 3.1415927410125732;

// Degrees to radians, stored as a 32-bit float.
float Radians(float degrees) { return float(degrees * kPi32 / 180.0); }

bool Free(CInstance* inst, float x, float y, bool all) {
  return all ? Command_PlaceEmpty(inst, x, y) : Command_PlaceFree(inst, x, y);
}

// The distance becomes a count of one-pixel steps. Zero or less means 1000; 0.4 rounds to 0, and
// the callers then take no step.
int32_t Steps(float maxdist) { return maxdist > 0 ? int32_t(std::lrint(maxdist)) : 1000; }

// Rounds to the nearest grid line, halves to the even one under default rounding: with snap 16, 24
// is 1.5 cells and 40 is 2.5, and both go to 32. snap must be above 0.
float SnapValue(float v, float snap) { return float(std::nearbyint(v / snap)) * snap; }

int32_t RoomWidth() { return g_CurrentRoom ? g_CurrentRoom->width : 0; }
int32_t RoomHeight() { return g_CurrentRoom ? g_CurrentRoom->height : 0; }

// A start plus a random whole number below the length (the start when the range is empty), lowered to the snap.
float Draw(int32_t start, int32_t length, int32_t snap) {
  float v = float(start + (length > 0 ? int32_t(Random_UInt(length)) : 0));
  // Lowers rather than rounds: start 5 plus a draw of 30 gives 35, which snap 16 brings to 32.
  if (snap > 0) v = std::floor(v / float(snap)) * float(snap);
  return v;
}

}  // namespace

void Command_MoveRandom(CInstance* inst, int32_t hsnap, int32_t vsnap, int32_t tries, bool absoluteSpan) {
  if (!inst) return;
  int32_t x0 = 0, x1 = RoomWidth(), y0 = 0, y1 = RoomHeight();
  if (Sprite_Geometry(inst->spriteIndex) || Sprite_Geometry(inst->maskIndex)) {
    inst->Compute_BoundingBox(true);
    // Keeps the whole box inside the room by using the origin's distance from its edges. With x
    // 100, a box from 92 to 107 and room width 640, x0 is 8 and x1 is 633, so x is drawn from 8 to
    // 632.
    x0 = int32_t(std::lrint(inst->x - float(inst->bboxLeft)));
    x1 = int32_t(std::lrint(float(RoomWidth()) + inst->x - float(inst->bboxRight)));
    y0 = int32_t(std::lrint(inst->y - float(inst->bboxTop)));
    y1 = int32_t(std::lrint(float(RoomHeight()) + inst->y - float(inst->bboxBottom)));
  }
  // The span is negative when the box is wider than the room. Draw then gives just the start,
  // unless absoluteSpan turns the span positive.
  int32_t w = absoluteSpan ? std::abs(x1 - x0) : x1 - x0, h = absoluteSpan ? std::abs(y1 - y0) : y1 - y0;
  // When no try finds a free place, the instance stays where it was.
  for (int32_t k = 0; k < tries; ++k) {
    float x = Draw(x0, w, hsnap), y = Draw(y0, h, vsnap);
    if (Command_PlaceFree(inst, x, y)) {
      inst->SetPosition(x, y);
      return;
    }
  }
}

void Command_Snap(CInstance* inst, float hsnap, float vsnap) {
  if (!inst) return;
  float x = inst->x, y = inst->y;
  if (hsnap > 0) x = SnapValue(x, hsnap);
  if (vsnap > 0) y = SnapValue(y, vsnap);
  inst->SetPosition(x, y);
}

void Move_Snap_Direct(CInstance* self, float hsnap, float vsnap) { Command_Snap(self, hsnap, vsnap); }

void Command_MoveTowards(CInstance* inst, float x, float y, float speed) {
  if (!inst) return;
  // The offset to the point sets the heading, and SetSpeed comes last to replace its length. An
  // offset of 30 and 40 has length 50; speed 5 makes that 3 and 4.
  inst->SetHSpeed(x - inst->x);
  inst->SetVSpeed(y - inst->y);
  inst->SetSpeed(speed);
}

void Command_MoveContact(CInstance* inst, float dir, float maxdist, bool all) {
  if (!inst) return;
  int32_t steps = Steps(maxdist);
  float r = Radians(dir);
  float dx = float(std::cos(r)), dy = float(-std::sin(r));
  // An instance that already overlaps isn't moved; getting out is the job of Command_MoveOutside.
  if (steps < 1 || !Free(inst, inst->x, inst->y, all)) return;
  for (int32_t k = 0; k < steps; ++k) {
    float nx = inst->x + dx, ny = inst->y + dy;
    if (!Free(inst, nx, ny, all)) return;
    inst->SetPosition(nx, ny);
  }
}

bool Command_MoveOutside(CInstance* inst, float dir, float maxdist, bool all) {
  if (!inst) return false;
  int32_t steps = Steps(maxdist);
  float r = Radians(dir);
  float dx = float(std::cos(r)), dy = float(-std::sin(r));
  bool free = Free(inst, inst->x, inst->y, all);
  if (free || steps < 1) return free;
  for (int32_t k = 0; k < steps && !free; ++k) {
    // Moves first and tests after, since it starts on a blocked spot. When the steps run out it
    // stays at the last spot and the result is false.
    inst->SetPosition(inst->x + dx, inst->y + dy);
    free = Free(inst, inst->x, inst->y, all);
  }
  return free;
}

namespace {

void BounceSimple(CInstance* inst, bool all) {
  bool h = Free(inst, inst->x + inst->hspeed, inst->y, all);
  bool v = Free(inst, inst->x, inst->y + inst->vspeed, all);
  if (!h) {
    inst->SetHSpeed(-inst->hspeed);
    if (!v) inst->SetVSpeed(-inst->vspeed);
  } else if (!v) {
    inst->SetVSpeed(-inst->vspeed);
  } else if (!Free(inst, inst->x + inst->hspeed, inst->y + inst->vspeed, all)) {
    // Each axis is free alone but the diagonal is not, as at an outer corner, so both speeds turn
    // round. With speeds 4 and 3 the spot tested is x + 4, y + 3.
    inst->SetHSpeed(-inst->hspeed);
    inst->SetVSpeed(-inst->vspeed);
  }
}

// Walks from d0 in steps of `step` degrees until a free angle (at most 35 tries); counts the failures.
float FirstFreeAngle(CInstance* inst, float d0, float step, bool all, int32_t* failures) {
  float s = inst->speed, a = d0;
  // Starts one step away from d0, not at d0 itself. With a step of 10 the last angle is 350
  // degrees off, and that one is returned when none is free. The instance isn't moved.
  for (int k = 1; k <= 35; ++k) {
    a = d0 + step * float(k);
    float r = Radians(a);
    if (Free(inst, inst->x + float(std::cos(r)) * s, inst->y - float(std::sin(r)) * s, all)) break;
    ++*failures;
  }
  return a;
}

void BounceAdvanced(CInstance* inst, bool all, bool stuck) {
  float d0 = float(std::nearbyint(inst->direction / 10.0f)) * 10.0f;
  int32_t failures = 0;
  float a1 = FirstFreeAngle(inst, d0, -10, all, &failures);
  float a2 = FirstFreeAngle(inst, d0, 10, all, &failures);
  // If the first angle on each side was free and the instance wasn't stuck, the direction stays as
  // it is.
  if (!stuck && failures == 0) return;
  // Mirrors the heading between the two free angles. Heading 30 against a wall on the right, with
  // -90 and 90 free, gives -90 + 90 + 180 - 30 = 150.
  inst->SetDirection(a1 + a2 + 180 - d0);
}

}  // namespace

void Command_Bounce(CInstance* inst, bool advanced, bool all) {
  if (!inst) return;
  bool stuck = false;
  // Goes back to the previous position when blocked, and the bounce tests start from there. stuck
  // then makes the advanced bounce turn the instance even if no angle fails.
  if (!Free(inst, inst->x, inst->y, all)) {
    inst->SetPosition(inst->xPrevious, inst->yPrevious);
    stuck = true;
  }
  if (advanced) BounceAdvanced(inst, all, stuck);
  else BounceSimple(inst, all);
}

void Command_Wrap(CInstance* inst, bool hor, bool vert) {
  if (!inst) return;
  CSprite* sprite = Sprite_Data(inst->spriteIndex);
  float mw = sprite ? float(sprite->width) * inst->imageXScale : 0;
  float mh = sprite ? float(sprite->height) * inst->imageYScale : 0;
  float x = inst->x, y = inst->y, w = float(RoomWidth()), h = float(RoomHeight());
  if (hor) {
    // Wraps only while moving out, so an instance just put past the far edge isn't sent back. With
    // width 640 and sprite width 32, x = -1 becomes 671 going left and x = 640 becomes -32 going
    // right.
    if (inst->hspeed < 0 && x < 0) x += w + mw;
    else if (inst->hspeed > 0 && x >= w) x -= w + mw;
  }
  if (vert) {
    if (inst->vspeed < 0 && y < 0) y += h + mh;
    else if (inst->vspeed > 0 && y >= h) y -= h + mh;
  }
  inst->SetPosition(x, y);
}

namespace {

float F(RValue* a, int32_t argc, int32_t i) { return Arg_GetFloat(a, argc, i); }

void F_MoveRandom(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* a) {
  Command_MoveRandom(self, Arg_GetInt32(a, argc, 0), Arg_GetInt32(a, argc, 1));
  SetReal(r, 0);
}
void F_MoveSnap(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* a) {
  Command_Snap(self, F(a, argc, 0), F(a, argc, 1));
  SetReal(r, 0);
}
// Less than 0.001 away counts as on the grid: 31.9995 with snap 16 is 0.0005 from 32 and passes. A
// snap of 0 or less is never off the grid.
bool OffGrid(double v, double snap) { return snap > 0 && std::fabs(v - std::nearbyint(v / snap) * snap) >= 0.001; }
void F_PlaceSnapped(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* a) {
  double h = Arg_GetReal(a, argc, 0), v = Arg_GetReal(a, argc, 1);
  SetReal(r, self && (OffGrid(self->x, h) || OffGrid(self->y, v)) ? 0 : 1);
}
void F_MoveTowardsPoint(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* a) {
  Command_MoveTowards(self, F(a, argc, 0), F(a, argc, 1), F(a, argc, 2));
  SetReal(r, 0);
}
void F_MoveContact(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* a) {
  float dir = F(a, argc, 0);
  SetReal(r, 0);
  if (!self) return;
  // Chooses by the starting place: free means move up to contact, blocked means back out. The -1
  // selects the 1000 steps in Steps.
  if (Command_PlaceFree(self, self->x, self->y)) Command_MoveContact(self, dir, -1, false);
  else Command_MoveOutside(self, dir, -1, false);
}
void F_MoveContactSolid(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* a) {
  Command_MoveContact(self, F(a, argc, 0), F(a, argc, 1), false);
  SetReal(r, 0);
}
void F_MoveContactAll(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* a) {
  Command_MoveContact(self, F(a, argc, 0), F(a, argc, 1), true);
  SetReal(r, 0);
}
void F_MoveOutsideSolid(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* a) {
  Command_MoveOutside(self, F(a, argc, 0), F(a, argc, 1), false);
  SetReal(r, 0);
}
void F_MoveOutsideAll(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* a) {
  Command_MoveOutside(self, F(a, argc, 0), F(a, argc, 1), true);
  SetReal(r, 0);
}
void F_MoveBounce(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* a) {
  Command_Bounce(self, Arg_GetBool(a, argc, 0), false);
  SetReal(r, 0);
}
void F_MoveBounceAll(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* a) {
  Command_Bounce(self, Arg_GetBool(a, argc, 0), true);
  SetReal(r, 0);
}
// One axis of move_wrap.
float WrapAxis(float v, float size, float margin) {
  // Ignores speed and sprite size, unlike Command_Wrap. Size 640 and margin 10 give a span of 660,
  // so -11 becomes 649 and 651 becomes -9. One call moves by one span at the most.
  if (v < -margin) v += size + 2 * margin;
  if (v > size + margin) v -= size + 2 * margin;
  return v;
}
void F_MoveWrap(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* a) {
  bool hor = Arg_GetBool(a, argc, 0), vert = Arg_GetBool(a, argc, 1);
  float margin = F(a, argc, 2);
  SetReal(r, 0);
  if (!self) return;
  if (hor) self->SetPosition(WrapAxis(self->x, float(RoomWidth()), margin), self->y);
  if (vert) self->SetPosition(self->x, WrapAxis(self->y, float(RoomHeight()), margin));
}
void F_MotionSet(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* a) {
  float dir = F(a, argc, 0), speed = F(a, argc, 1);
  SetReal(r, 0);
  if (!self) return;
  self->SetDirection(dir);
  self->SetSpeed(speed);
}
void F_MotionAdd(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* a) {
  float dir = F(a, argc, 0), speed = F(a, argc, 1);
  SetReal(r, 0);
  if (self) self->AddMotion(dir, speed);
}
void F_PathStart(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* a) {
  int32_t path = Arg_GetInt32(a, argc, 0);
  float speed = F(a, argc, 1);
  int32_t endAction = Arg_GetInt32(a, argc, 2);
  bool absolute = Arg_GetBool(a, argc, 3);
  SetReal(r, 0);
  // StartPath takes the reverse of the script's absolute flag.
  if (self) self->StartPath(path, speed, 1, 0, !absolute, endAction);
}
void F_PathEnd(RValue& r, CInstance* self, CInstance*, int32_t, RValue*) {
  SetReal(r, 0);
  if (self) self->StartPath(-1, 0, 1, 0, false, 0);
}

}  // namespace

void Function_Motion_Init() {
  struct Entry {
    const char* name;
    TRoutine fn;
    int32_t argc;
  };
  static const Entry kTable[] = {
      {"move_random", F_MoveRandom, 2},
      {"move_snap", F_MoveSnap, 2},
      {"place_snapped", F_PlaceSnapped, 2},
      {"move_towards_point", F_MoveTowardsPoint, 3},
      {"move_contact", F_MoveContact, 1},
      {"move_contact_solid", F_MoveContactSolid, 2},
      {"move_contact_all", F_MoveContactAll, 2},
      {"move_outside_solid", F_MoveOutsideSolid, 2},
      {"move_outside_all", F_MoveOutsideAll, 2},
      {"move_bounce", F_MoveBounce, 1},
      {"move_bounce_solid", F_MoveBounce, 1},
      {"move_bounce_all", F_MoveBounceAll, 1},
      {"move_wrap", F_MoveWrap, 3},
      {"motion_set", F_MotionSet, 2},
      {"motion_add", F_MotionAdd, 2},
      {"path_start", F_PathStart, 4},
      {"path_end", F_PathEnd, 0},
  };
  for (const Entry& e : kTable) Function_Add(e.name, e.fn, e.argc, 1);
  // Every name in the table is listed here, as these handlers work on self; a new entry of that
  // kind needs adding in both places.
  Function_RequireInstance({"move_random", "move_snap", "place_snapped", "move_towards_point",
                            "move_contact", "move_contact_solid", "move_contact_all", "move_outside_solid",
                            "move_outside_all", "move_bounce", "move_bounce_solid", "move_bounce_all",
                            "move_wrap", "motion_set", "motion_add", "path_start", "path_end"});
}
