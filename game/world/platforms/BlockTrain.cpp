// The block train: a still bar of eight blocks that, touched from above, becomes a front and a tail
// running along the markers, the front laying a block each cell and the tail taking one away.
#include "game/common/Actions.h"
#include "game/common/CellKey.h"
#include "game/common/Data.h"
#include "game/common/Script.h"
#include "game/common/Sound.h"
#include "game/world/platforms/Riding.h"

using game::Code;
using game::NumberIs;
using game::Value;
using game::kCell;

namespace {

constexpr double kCellSteps = 15;  // steps per cell at speed 1
constexpr double kKillerLife = 2;

void Snap(Code& c) { c.call(F_move_snap, {kCell, kCell}); }


// The block timer for the front's speed (15 / 0 never fires, nor does a count that rounds to 0).
void SetTimer(Code& c) { c.setAlarm(0, kCellSteps / c.get(V_speed).real()); }

// An arrow turns a part of the train and puts it on the grid.
void TurnPart(Code& c, double direction) {
  c.set(V_direction, direction);
  Snap(c);
}

void StartBlock(Code& c) { c.set(V_image_speed, 0); }

// The tail's speed, unless the tail no longer exists.
void SetBackSpeed(Code& c, const Value& speed) {
  Value back = c.get(V_myback);
  if (game::Found(back) && game::Exists(c, back)) c.setOf(back, V_speed, speed);
}

}  // namespace

// A player on the bar, or less than 3 pixels above it, starts the train.
void zbl_Object_obj_blocktrain_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blocktrain_Step_0", self, other);
  game::Box b = game::BoxOf(c);
  if (!game::PlayerIn(c, b.left, b.top - 2, b.right, b.top + 4)) return;
  double x = c.get(V_x).real(), y = c.get(V_y).real();
  c.set(V_myfront, game::Make(c, x + 7 * kCell, y, obj_blocktrain_front));
  for (int i = 1; i <= 6; ++i) game::Make(c, x + i * kCell, y, obj_blocktrain_middle);
  c.setOf(c.get(V_myfront), V_myback, game::Make(c, x, y, obj_blocktrain_back));
  game::Destroy(c);
}

void zbl_Object_obj_blocktrain_front_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blocktrain_front_Create_0", self, other);
  StartBlock(c);
  c.set(V_speed, 1);
  game::Make(c, c.get(V_x).real(), c.get(V_y).real(), obj_blocktrain_middle);
  c.setAlarm(0, kCellSteps);
}

void zbl_Object_obj_blocktrain_middle_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blocktrain_middle_Create_0", self, other);
  StartBlock(c);
}

void zbl_Object_obj_blocktrain_back_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blocktrain_back_Create_0", self, other);
  StartBlock(c);
  c.set(V_speed, 1);
}

// One cell of travel: a block laid at the front, the one at the tail taken away, the engine heard.
void zbl_Object_obj_blocktrain_front_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blocktrain_front_Alarm_0", self, other);
  Snap(c);
  game::Make(c, c.get(V_x).real(), c.get(V_y).real(), obj_blocktrain_middle);
  c.with(c.get(V_myback), [&] {
    Snap(c);
    game::Make(c, c.get(V_x).real(), c.get(V_y).real(), obj_blocktrain_killer);
  });
  if (!game::OutsideView(c)) game::Play(c, snd_engine);
  if (!NumberIs(c.get(V_speed), 0)) SetTimer(c);
}

void zbl_Object_obj_blocktrain_front_Collision_424(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blocktrain_front_Collision_424", self, other);
  TurnPart(c, 90);
}

void zbl_Object_obj_blocktrain_front_Collision_425(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blocktrain_front_Collision_425", self, other);
  TurnPart(c, 270);
}

void zbl_Object_obj_blocktrain_front_Collision_426(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blocktrain_front_Collision_426", self, other);
  TurnPart(c, 180);
}

void zbl_Object_obj_blocktrain_front_Collision_427(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blocktrain_front_Collision_427", self, other);
  TurnPart(c, 0);
}

// The front stops itself and the tail, on the grid; the block timer fires once more.
void zbl_Object_obj_blocktrain_front_Collision_428(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blocktrain_front_Collision_428", self, other);
  c.set(V_speed, 0);
  Snap(c);
  SetBackSpeed(c, 0);
}

// A new speed for front and tail at once, and the block timer for it.
void zbl_Object_obj_blocktrain_front_Collision_429(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blocktrain_front_Collision_429", self, other);
  Value speed = c.of(game::kOther, V_setspeed);
  if (c.get(V_speed) == speed) return;
  c.set(V_speed, speed);
  SetBackSpeed(c, speed);
  Snap(c);
  SetTimer(c);
}

// Holds a player standing on it, and pushes one in its way.
void zbl_Object_obj_blocktrain_front_Step_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blocktrain_front_Step_2", self, other);
  riding::CarryAndPush(c, false);
}

void zbl_Object_obj_blocktrain_back_Step_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blocktrain_back_Step_2", self, other);
  riding::CarryPlayer(c, false);
}

void zbl_Object_obj_blocktrain_back_Collision_424(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blocktrain_back_Collision_424", self, other);
  TurnPart(c, 90);
}

void zbl_Object_obj_blocktrain_back_Collision_425(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blocktrain_back_Collision_425", self, other);
  TurnPart(c, 270);
}

void zbl_Object_obj_blocktrain_back_Collision_426(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blocktrain_back_Collision_426", self, other);
  TurnPart(c, 180);
}

void zbl_Object_obj_blocktrain_back_Collision_427(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blocktrain_back_Collision_427", self, other);
  TurnPart(c, 0);
}

void zbl_Object_obj_blocktrain_killer_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blocktrain_killer_Create_0", self, other);
  c.setAlarm(0, kKillerLife);
}

void zbl_Object_obj_blocktrain_killer_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blocktrain_killer_Alarm_0", self, other);
  game::Destroy(c);
}

// Takes away the body block of its own cell.
void zbl_Object_obj_blocktrain_killer_Collision_354(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_blocktrain_killer_Collision_354", self, other);
  c.with(game::kOther, [&] { game::Destroy(c); });
}
