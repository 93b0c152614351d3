// The fire snake: a flame that hops towards the player 100 steps after each landing, its four tail
// pieces replaying the jump 5, 10, 15 and 20 steps later from the same take-off point.
#include "game/common/Actions.h"
#include "game/common/Enemy.h"
#include "game/common/Script.h"

using game::Code;
using game::Value;

namespace {

constexpr int kPieces = 4;
constexpr double kSnakeRestSteps = 100;
constexpr double kPieceDelay = 5;  // steps between the pieces' jumps
constexpr double kLeap = -3.85, kAirGravity = 0.15;

// Each tail piece in order.
template <class Each>
void ForPieces(Code& c, Each each) {
  for (int i = 0; i < kPieces; ++i) each(i, c.getAt(V_mypart, i));
}

// The tail gathers at the take-off point and follows one piece after the other.
void SendPieces(Code& c) {
  ForPieces(c, [&](int i, const Value& piece) {
    if (!game::Exists(c, piece)) return;
    c.setOf(piece, V_x, c.get(V_x));
    c.setOf(piece, V_y, c.get(V_y));
    c.setOf(piece, V_direct, c.get(V_direct));
    c.with(piece, [&] { c.setAlarm(0, kPieceDelay * (i + 1)); });
  });
}

// Resting: it faces the player, whose x at its middle column counts as on the right.
void Face(Code& c) {
  if (!game::Exists(c, obj_zazev)) return;
  bool left = Value(c.get(V_x).real() + 8) > c.of(obj_zazev, V_x);
  c.set(V_direct, left ? -1 : 1);
}

}  // namespace

void zbl_Object_obj_firesnake_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firesnake_Create_0", self, other);
  game::Contract(c, 1, 2, 50);
  c.set(V_direct, -1);
  c.set(V_image_speed, 0.15);
  c.setAlarm(0, kSnakeRestSteps);
  for (int i = 0; i < kPieces; ++i)
    c.setAt(V_mypart, i, c.call(F_instance_create, {c.get(V_x), c.get(V_y), obj_firesnake_part}));
}

void zbl_Object_obj_firesnake_Destroy_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firesnake_Destroy_0", self, other);
  ForPieces(c, [&](int, const Value& piece) {
    if (game::Exists(c, piece)) c.with(piece, [&] { game::Destroy(c); });
  });
}

void zbl_Object_obj_firesnake_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firesnake_Alarm_0", self, other);
  c.set(V_vspeed, kLeap);
  c.add(V_y, -1);
  c.set(V_hspeed, c.get(V_direct));
  SendPieces(c);
}

// Pieces left behind out of view come back with the head.
void zbl_Object_obj_firesnake_Step_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firesnake_Step_1", self, other);
  ForPieces(c, [&](int, const Value& piece) {
    if (!game::Exists(c, piece)) c.call(F_instance_activate_object, {piece});
  });
}

void zbl_Object_obj_firesnake_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firesnake_Step_0", self, other);
  c.userEvent(3);
  c.userEvent(4);
  if (!game::NumberIs(c.get(V_gravity), 0)) return c.set(V_gravity, kAirGravity);
  if (game::NumberIs(c.get(V_hspeed), 0)) return Face(c);
  c.set(V_hspeed, 0);
  c.setAlarm(0, kSnakeRestSteps);
}

void zbl_Object_obj_firesnake_Other_24(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firesnake_Other_24", self, other);
  game::EmitLight(c, spr_smallerdark, game::kFireLight);
}

void zbl_Object_obj_firesnake_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firesnake_Other_11", self, other);
  c.call(F_instance_create, {c.get(V_x), c.get(V_y), obj_smoke});
}

// Mirrored about the middle of its box, so that it covers the same cells facing either way.
void zbl_Object_obj_firesnake_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_firesnake_Draw_0", self, other);
  game::FacingDraw(c, 8 - 8 * c.get(V_direct).real());
}
