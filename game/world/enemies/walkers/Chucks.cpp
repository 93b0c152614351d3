// The chargin' chuck: pauses, charges at the player's side for 200 steps thumping as it runs, jumps
// at walls, and is stunned for 60 steps by the first hit that finds it free. Its sprite is its state.
#include "game/common/Sound.h"
#include "game/common/Data.h"
#include "game/common/Enemy.h"
#include "game/common/Script.h"

using game::Code;
using game::NumberIs;
using game::Value;

namespace {

using game::Play;

bool Showing(Code& c, int32_t sprite) { return NumberIs(c.get(V_sprite_index), sprite); }

bool Free(Code& c) { return NumberIs(c.get(V_ready), 0); }

// An obj_solid on the column `ahead` pixels beyond the front edge, over the box but its lowest 4 rows.
bool SolidAhead(Code& c, double ahead) {
  game::Box b = game::BoxOf(c);
  Value hspeed = c.get(V_hspeed);
  auto column = [&](double x) { return game::InRect(c, x, b.top, x, b.bottom - 4, obj_solid); };
  if (game::Above(hspeed, 0) && column(b.right + ahead * hspeed.real())) return true;
  return game::Below(hspeed, 0) && column(b.left + ahead * hspeed.real());
}

void JumpAtWall(Code& c) {
  if (!Free(c) || !Showing(c, spr_chargingchuck) || !SolidAhead(c, 2)) return;
  c.set(V_sprite_index, spr_chargingchuck_jump);
  c.set(V_vspeed, -5);
  c.add(V_y, -1);
}

// Against a wall it steps back as far as its speed carries it on: it stays and keeps pushing.
void PressAgainstWall(Code& c) {
  if (SolidAhead(c, 1)) c.add(V_x, game::Above(c.get(V_hspeed), 0) ? -1 : 1);
}

}  // namespace

void zbl_Object_obj_chargingchuck_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_chargingchuck_Create_0", self, other);
  game::WalkerContract(c, 5, 120);
  c.setAlarm(10, 60);
  c.set(V_image_speed, 0.1);
  c.set(V_ready, 0);
  c.setAlarm(1, 7);
}

// Charges towards the player's side as seen now; without a player, or stunned, tries again later.
void zbl_Object_obj_chargingchuck_Alarm_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_chargingchuck_Alarm_10", self, other);
  if (!Free(c) || !game::Exists(c, obj_zazev)) {
    c.setAlarm(10, 60);
    return;
  }
  double direct = c.of(obj_zazev, V_x) < c.get(V_x) ? -1 : 1;
  c.set(V_direct, direct);
  c.set(V_hspeed, direct);
  c.set(V_sprite_index, spr_chargingchuck);
  c.set(V_image_speed, 0.15);
  c.setAlarm(0, 200);
}

void zbl_Object_obj_chargingchuck_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_chargingchuck_Alarm_1", self, other);
  if (Showing(c, spr_chargingchuck)) Play(c, snd_bump);
  c.setAlarm(1, 7);
}

// Ends a charge or a stun with a pause; a jump in progress puts it off until it lands.
void zbl_Object_obj_chargingchuck_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_chargingchuck_Alarm_0", self, other);
  if (Showing(c, spr_chargingchuck_jump)) {
    c.setAlarm(0, 1);
    return;
  }
  c.set(V_ready, 0);
  c.setAlarm(10, 60);
  c.set(V_image_speed, 0.1);
  c.set(V_hspeed, 0);
  c.set(V_sprite_index, spr_chargingchuck_paused);
}

void zbl_Object_obj_chargingchuck_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_chargingchuck_Step_0", self, other);
  JumpAtWall(c);
  PressAgainstWall(c);
  c.userEvent(4);
  if (NumberIs(c.get(V_gravity), 0) && Showing(c, spr_chargingchuck_jump)) c.set(V_sprite_index, spr_chargingchuck);
}

// The enemy's hit; the first one that finds it free also stuns it (the killing one too).
void zbl_Object_obj_chargingchuck_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_chargingchuck_Other_10", self, other);
  c.call(F_event_inherited);
  if (!Free(c)) return;
  Play(c, snd_hurt);
  c.set(V_sprite_index, spr_chargingchuck_hurt);
  c.set(V_ready, 1);
  c.setAlarm(0, 60);
  c.set(V_hspeed, 0);
  c.set(V_image_speed, 0.15);
}

// The hurt animation holds its last frame until the stun ends.
void zbl_Object_obj_chargingchuck_Other_7(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_chargingchuck_Other_7", self, other);
  if (!Showing(c, spr_chargingchuck_hurt)) return;
  c.set(V_image_speed, 0);
  c.set(V_image_index, 5);
}

void zbl_Object_obj_chargingchuck_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_chargingchuck_Other_11", self, other);
  game::BodyParts(c, spr_chargingchuck_parts, {0, 1, 2, 2, 3, 3});
}

void zbl_Object_obj_chargingchuck_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_chargingchuck_Draw_0", self, other);
  game::FacingDraw(c);
}
