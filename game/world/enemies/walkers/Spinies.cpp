// The spinies: the walker a plain stomp cannot hurt, and the ceiling spiny that walks upside down
// under solids, lets go and lands as a sliding shell.
#include "game/common/Data.h"
#include "game/common/Enemy.h"
#include "game/common/Script.h"

using game::Code;
using game::NumberIs;
using game::Value;

namespace {

constexpr double kFallCap = 4;
constexpr double kReach = 48;  // the player below within this much to either side makes it drop

// The ceiling ends ahead, or a player is below within reach.
bool LetsGo(Code& c) {
  double hspeed = c.get(V_hspeed).real(), x = c.get(V_x).real(), y = c.get(V_y).real();
  if (game::Above(Value(hspeed), 0) && !game::AtPoint(c, x + 2, y - 4, obj_solid)) return true;
  if (game::Below(Value(hspeed), 0) && !game::AtPoint(c, x - 3, y - 4, obj_solid)) return true;
  if (!game::Exists(c, obj_zazev)) return false;
  Value px = c.of(obj_zazev, V_x);
  return px > Value(x - kReach) && px < Value(x + kReach) && c.of(obj_zazev, V_y) > Value(y);
}

// Something to land on in the row under its feet.
bool GroundUnderFeet(Code& c) {
  game::Box b = game::BoxOf(c);
  return game::InRect(c, b.left, b.bottom + 1, b.right, b.bottom + 1, obj_solidtop) ||
         game::InRect(c, b.left, b.bottom + 1, b.right, b.bottom + 1, obj_slopeparent);
}

// A spiny shell lying at (x, y), its sprite set.
Value SpinyShell(Code& c, double x, double y) {
  Value shell = c.call(F_instance_create, {x, y, obj_shell});
  c.setOf(shell, V_sprite_index, spr_spiney_dead);
  return shell;
}

// The landing: a shell sliding the way the spiny last walked.
void BecomeShell(Code& c) {
  Value shell = SpinyShell(c, c.get(V_x).real() - 8, c.get(V_y).real());
  c.setOf(shell, V_hspeed, 3 * c.get(V_direct).real());
  c.userEventOf(shell, 15);
  c.call(F_instance_destroy);
}

}  // namespace

void zbl_Object_obj_spiney_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_spiney_Create_0", self, other);
  game::StrollerContract(c, 1, 40);
}

// Killed by a block bumped from below, it leaves its shell lying where it was.
void zbl_Object_obj_spiney_Other_15(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_spiney_Other_15", self, other);
  c.call(F_event_inherited);
  if (c.get(V_hp) <= Value(0)) SpinyShell(c, c.get(V_x).real() - 8, c.get(V_y).real() - 2);
}

void zbl_Object_obj_spiney_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_spiney_Other_11", self, other);
  game::BodyParts(c, spr_spiney_parts, {0, 1, 1, 1});
}

void zbl_Object_obj_spiney_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_spiney_Draw_0", self, other);
  game::FacingDraw(c);
}

void zbl_Object_obj_spiney_ceiling_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_spiney_ceiling_Create_0", self, other);
  game::StrollerContract(c, 1, 40);
  c.set(V_ready, 0);
}

// In place of the vertical motion: clings and walks the ceiling, or falls and lands as a shell.
void zbl_Object_obj_spiney_ceiling_Other_14(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_spiney_ceiling_Other_14", self, other);
  if (NumberIs(c.get(V_ready), 1)) {
    if (GroundUnderFeet(c)) BecomeShell(c);
    if (game::Above(c.get(V_vspeed), kFallCap)) c.set(V_vspeed, kFallCap);
    return;
  }
  if (!LetsGo(c)) return;
  c.set(V_gravity, 0.25);
  c.set(V_hspeed, 0);
  c.set(V_sprite_index, spr_spiney_dead);
  c.set(V_ready, 1);
}

void zbl_Object_obj_spiney_ceiling_Other_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_spiney_ceiling_Other_0", self, other);
  c.call(F_instance_destroy);
}

// Upside down over its own cell while it clings; upright from its top-left corner while it falls.
void zbl_Object_obj_spiney_ceiling_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_spiney_ceiling_Draw_0", self, other);
  Value sprite = c.get(V_sprite_index), frame = c.get(V_image_index);
  if (NumberIs(c.get(V_ready), 0)) {
    Value x = c.call(F_round, {c.get(V_x)});
    double y = c.call(F_round, {c.get(V_y)}).real() + 16;
    c.call(F_draw_sprite_ext, {sprite, frame, x, y, c.get(V_direct), -1, 0, 16777215, 1});
    return;
  }
  c.call(F_draw_sprite, {sprite, frame, c.get(V_x).real() - 8, c.get(V_y)});
}
