// Skull rafts: blocks floating on lava, falling without it, which link into rows at room start; a
// row stood on drifts right until its front raft meets a wall, then closes up and stays.
#include "game/common/Actions.h"
#include "game/common/CellKey.h"
#include "game/common/Data.h"
#include "game/common/Script.h"
#include "game/world/platforms/Riding.h"

using game::Code;
using game::NumberIs;
using game::Value;
using game::kCell;

namespace {

constexpr double kSink = 4;  // pixels under its cell's top, and rows held in lava
constexpr double kRaftFallGravity = 0.25;
constexpr double kRaftFallLimit = 4;
constexpr double kDrift = 1;

// The raft whose box holds the point, other than this one.
Value RaftAt(Code& c, double x, double y) {
  return game::PointFind(c, x, y, obj_skullraft, false, true);
}

bool IsFront(Code& c) { return NumberIs(c.get(V_myright), game::kNoone); }

// Lava meets the raft's box down to `rows` above its bottom edge.
bool InLava(Code& c, double rows) {
  game::Box b = game::BoxOf(c);
  return game::InRect(c, b.left, b.top, b.right, b.bottom - rows, obj_lava, true);
}

// Lifted until only its lowest rows are in lava, and held there; else it falls.
void Float(Code& c) {
  if (!InLava(c, kSink - 1)) {
    c.set(V_gravity, kRaftFallGravity);
    return;
  }
  while (InLava(c, kSink)) c.add(V_y, -1);
  c.set(V_vspeed, 0);
  c.set(V_gravity, 0);
}

// The front raft starts its row when the player stands on it, and stops it at a wall.
void Lead(Code& c) {
  game::Box b = game::BoxOf(c);
  if (NumberIs(c.get(V_ready), 0) &&
      game::PlayerIn(c, b.left - c.get(V_length).real(), b.top - 2, b.right, b.top + 4)) {
    c.userEvent(0);
    return;
  }
  if (!NumberIs(c.get(V_hspeed), kDrift)) return;
  Value wall = game::RectFind(c, b.right, b.top, b.right, b.bottom, obj_solid, false, true);
  if (!game::Found(wall)) return;
  c.set(V_x, c.of(wall, V_x).real() - kCell);
  c.userEvent(1);
}

// The player across two rafts is carried by the higher one, at equal height by the smaller id.
bool CarriesHere(Code& c) {
  double top = c.get(V_bbox_top).real();
  Value raft = game::RectFind(c, c.of(obj_zazev, V_bbox_left), top - 5, c.of(obj_zazev, V_bbox_right), top + 1, obj_skullraft, false, true);
  if (!game::Found(raft)) return true;
  Value y = c.get(V_y), theirs = c.of(raft, V_y);
  return theirs > y || (theirs == y && c.of(raft, V_id) > c.get(V_id));
}

}  // namespace

void zbl_Object_obj_skullraft_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_skullraft_Create_0", self, other);
  c.add(V_y, kSink);
  c.set(V_image_speed, 0.15);
  c.set(V_length, 0);
  c.set(V_ready, 0);
}

// Links to the rafts beside it; the front raft measures the row behind it.
void zbl_Object_obj_skullraft_Other_4(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_skullraft_Other_4", self, other);
  double x = c.get(V_x).real(), y = c.get(V_y).real() + 8;
  c.set(V_myleft, RaftAt(c, x - 8, y));
  c.set(V_myright, RaftAt(c, x + 24, y));
  if (!IsFront(c)) return;
  while (game::PositionMeets(c, x - 8 - c.get(V_length).real(), y, obj_skullraft)) c.add(V_length, kCell);
}

void zbl_Object_obj_skullraft_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_skullraft_Step_0", self, other);
  if (IsFront(c)) Lead(c);
  Float(c);
  if (c.get(V_vspeed) > Value(kRaftFallLimit)) c.set(V_vspeed, kRaftFallLimit);
}

void zbl_Object_obj_skullraft_Step_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_skullraft_Step_2", self, other);
  if (!riding::Carries(c) || !CarriesHere(c)) return;
  riding::Lift(c);
  riding::CarrySideways(c);
}

// Start: the row drifts, passed on leftwards.
void zbl_Object_obj_skullraft_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_skullraft_Other_10", self, other);
  c.set(V_hspeed, kDrift);
  c.set(V_ready, 1);
  Value left = c.get(V_myleft);
  if (game::Found(left)) c.userEventOf(left, 0);
}

// Stop: each raft closes up against the one on its right. A neighbour that has left the room since
// the row was linked is skipped.
void zbl_Object_obj_skullraft_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_skullraft_Other_11", self, other);
  c.set(V_hspeed, 0);
  Value left = c.get(V_myleft);
  if (!game::Found(left) || !game::Exists(c, left)) return;
  c.setOf(left, V_x, c.get(V_x).real() - kCell);
  c.userEventOf(left, 1);
}

void zbl_Object_obj_skullraft_Other_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_skullraft_Other_0", self, other);
  game::Destroy(c);
}
