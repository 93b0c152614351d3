// The cheep-cheeps: swim along a line in water, bobbing in the drawing, leap at a player above
// when the surface is near, and flop about on land until they are back in water.
#include "game/common/Bobbing.h"
#include "game/common/Data.h"
#include "game/common/Enemy.h"
#include "game/common/Script.h"
#include "game/world/enemies/swimmers/Swimmers.h"

using game::Code;
using game::NumberIs;
using game::Value;

namespace {

// hopnow: swimming on its line, leaping up, or falling (or out of water).
constexpr double kSwimming = 0, kLeaping = 1, kFalling = 2;

bool HopIs(Code& c, double state) { return NumberIs(c.get(V_hopnow), state); }

// Open air in the rows 25 to 40 pixels above, and the player within 56 to either side and more
// than 32 pixels higher.
bool LeapWanted(Code& c) {
  double above = c.get(V_y).real() - 40;
  if (game::MeetsAt(c, c.get(V_x), above, obj_swim) || game::MeetsAt(c, c.get(V_x), above, obj_solid)) return false;
  if (!game::Exists(c, obj_zazev) || !game::PlayerHigherWithin(c, 56)) return false;
  return c.of(obj_zazev, V_y) < Value(c.get(V_y).real() - 32);
}

// Keeps to the swim line (sinking back to it at 1 a step), turns at slopes ahead and leaps.
void Swim(Code& c) {
  Value y = c.get(V_y), line = c.get(V_swimspot);
  if (y > line)
    c.set(V_y, line);
  else if (y < line)
    c.set(V_vspeed, 1);
  swimmers::TurnAtSlope(c, 2);
  if (!LeapWanted(c)) return;
  c.set(V_vspeed, -5);
  c.set(V_hspeed, c.of(obj_zazev, V_x) < c.get(V_x) ? -0.5 : 0.5);
  c.set(V_hopnow, kLeaping);
}

// Back in water after a leap or a fall: the new line is 16 below that water's top.
void Splash(Code& c) {
  c.set(V_hopnow, kSwimming);
  Value water = c.call(F_instance_place, {c.get(V_x), c.get(V_y), obj_swim});
  c.set(V_swimspot, c.of(water, V_y).real() + 16);
}

}  // namespace

void zbl_Object_obj_cheepcheep_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_cheepcheep_Create_0", self, other);
  game::StrollerContract(c, 0, 40);
  game::BobStart(c, 0);
  c.set(V_swimspot, c.get(V_y));
  c.set(V_hopnow, kSwimming);
}

void zbl_Object_obj_spikedcheep_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_spikedcheep_Create_0", self, other);
  c.call(F_event_inherited);
  c.set(V_stomp, 1);
}

// The bob shows only while swimming on the line.
void zbl_Object_obj_cheepcheep_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_cheepcheep_Alarm_0", self, other);
  bool onLine = HopIs(c, kSwimming) && c.call(F_round, {c.get(V_y)}) == c.get(V_swimspot);
  game::BobOn(c, 0, onLine);
}

void zbl_Object_obj_cheepcheep_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_cheepcheep_Step_0", self, other);
  c.call(F_event_inherited);
  if (NumberIs(c.get(V_gravity), 0) && game::Above(c.get(V_hopnow), 0)) c.set(V_vspeed, -3);  // a flop
  c.set(V_gravity, HopIs(c, kSwimming) ? 0 : 0.125);
  if (HopIs(c, kLeaping) && game::Above(c.get(V_vspeed), 0)) c.set(V_hopnow, kFalling);
  if (game::MeetsAt(c, c.get(V_x), c.get(V_y).real(), obj_swim)) {
    if (HopIs(c, kSwimming))
      Swim(c);
    else if (HopIs(c, kFalling))
      Splash(c);
    return;
  }
  if (HopIs(c, kSwimming)) c.set(V_vspeed, -4);
  c.set(V_hopnow, kFalling);
}

void zbl_Object_obj_cheepcheep_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_cheepcheep_Other_11", self, other);
  Value sprite = c.get(V_sprite_index);
  int own = NumberIs(sprite, spr_greencheep) ? 1 : NumberIs(sprite, spr_spikedcheep) ? 2 : 0;
  game::BodyParts(c, spr_cheep_parts, {own, 3});
}

void zbl_Object_obj_cheepcheep_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_cheepcheep_Draw_0", self, other);
  game::FacingDraw(c, 0, c.get(V_offset).real());
}
