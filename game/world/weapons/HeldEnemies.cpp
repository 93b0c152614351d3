// The beaten enemies the player can carry and throw: the round goomba's body, the switched-off
// mecha koopa that wakes again, and the lit bob-omb that blows up. Each breaks on the first enemy
// it touches while carried or moving.
#include "game/common/Actions.h"
#include "game/common/Armoured.h"
#include "game/common/Data.h"
#include "game/common/Enemy.h"
#include "game/common/Script.h"

using game::Code;
using game::NumberIs;
using game::Value;

namespace {

// Five drops of gore at the middle of the box, the debris, and gone.
template <class Debris>
void BreakIntoGore(Code& c, Debris debris) {
  game::Box b = game::BoxOf(c);
  double x = b.left + (b.right - b.left) / 2, y = b.top + (b.bottom - b.top) / 2;
  for (int i = 0; i < 5; ++i) c.call(F_instance_create, {x, y, obj_gore});
  debris();
  game::Destroy(c);
}

// A nokobon's bomb throws shell debris, a bob-omb its own.
void BombDebris(Code& c) {
  if (NumberIs(c.get(V_sprite_index), spr_nokobon_bomb))
    game::BodyParts(c, spr_shell_parts, {6, 7});
  else
    game::BodyParts(c, spr_bobomb_parts, {0, 1, 2, 2});
}

}  // namespace

// obj_roundgoomba_hold, the base of the three

void zbl_Object_obj_roundgoomba_hold_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_roundgoomba_hold_Create_0", self, other);
  c.call(F_event_inherited);
  c.set(V_image_speed, 0.15);
}

// Carried, or moving: the enemy takes a hit of 30 and this breaks. The hardest enemies are ignored.
void zbl_Object_obj_roundgoomba_hold_Collision_290(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_roundgoomba_hold_Collision_290", self, other);
  bool active = !NumberIs(c.get(V_hspeed), 0) || NumberIs(c.get(V_held), 1);
  if (!active || !game::Below(c.of(game::kOther, V_hardness), game::kImmuneHardness)) return;
  c.setOf(game::kOther, V_damage, 30);
  c.userEventOf(game::kOther, 0);
  c.userEvent(0);
}

void zbl_Object_obj_roundgoomba_hold_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_roundgoomba_hold_Other_10", self, other);
  BreakIntoGore(c, [&] { game::BodyParts(c, spr_galoomba_parts, {0, 1, 1}); });
}

void zbl_Object_obj_roundgoomba_hold_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_roundgoomba_hold_Draw_0", self, other);
  game::CellFacingDraw(c);
}

// obj_mechakoopa_hold: shakes from step 240 and walks again at step 300.

void zbl_Object_obj_mechakoopa_hold_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_mechakoopa_hold_Create_0", self, other);
  c.call(F_event_inherited);
  c.set(V_image_speed, 0);
  c.set(V_offset, 0);
  c.setAlarm(0, 300);
  c.setAlarm(1, 240);
}

void zbl_Object_obj_mechakoopa_hold_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_mechakoopa_hold_Alarm_0", self, other);
  c.call(F_instance_create, {c.get(V_x).real() + 8, c.get(V_y), obj_mechakoopa});
  game::Destroy(c);
}

void zbl_Object_obj_mechakoopa_hold_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_mechakoopa_hold_Alarm_1", self, other);
  c.set(V_offset, NumberIs(c.get(V_offset), 1) ? -1 : 1);
  c.setAlarm(1, 2);
}

void zbl_Object_obj_mechakoopa_hold_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_mechakoopa_hold_Other_10", self, other);
  BreakIntoGore(c, [&] { game::BodyParts(c, spr_mechakoopa_parts, {0, 1, 2, 2}); });
}

// The shaking is drawn only.
void zbl_Object_obj_mechakoopa_hold_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_mechakoopa_hold_Draw_0", self, other);
  game::CellFacingDraw(c, c.get(V_offset).real());
}

// obj_bobomb_hold: the fuse burns from step 100, the bomb blows up at step 200, carried or not.

void zbl_Object_obj_bobomb_hold_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bobomb_hold_Create_0", self, other);
  c.call(F_event_inherited);
  c.set(V_image_speed, 0);
  c.setAlarm(0, 200);
  c.setAlarm(1, 100);
}

void zbl_Object_obj_bobomb_hold_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bobomb_hold_Alarm_0", self, other);
  game::Explosion(c);
  BombDebris(c);
  game::Destroy(c);
}

void zbl_Object_obj_bobomb_hold_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bobomb_hold_Alarm_1", self, other);
  c.set(V_image_speed, 0.3);
}

void zbl_Object_obj_bobomb_hold_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bobomb_hold_Other_10", self, other);
  BreakIntoGore(c, [&] { BombDebris(c); });
}
