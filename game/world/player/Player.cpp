// The player object: its start values, alarms, lifecycle and the step that keeps it out of the
// level's geometry and picks the control event.
#include "game/common/Sound.h"
#include "game/world/player/Player.h"

using game::Code;
using game::NumberIs;
using game::Value;
using namespace player;

namespace {

// Start values, in the order the Create sets them (all 0 but `direct` and `damage`). The ids are
// read at each use: the load fills them after static initialisation.
void SetStartValues(Code& c) {
  const int32_t vars[] = {V_state,      V_direct,     V_holding,         V_jumpnow,    V_skidnow,    V_isswim,
                          V_isduck,     V_invincible, V_netsmack,        V_iamkicking, V_isslip,     V_disablecontrols,
                          V_walljump,   V_doublejump, V_isflashing,      V_statedelay, V_stompstyle, V_damage};
  for (int32_t var : vars) c.set(var, var == V_direct || var == V_damage ? 1 : 0);
}

void BubbleAlarm(Code& c) { c.setAlarm(7, 24 + c.call(F_random, {96}).real()); }

// Landed: on a top, a slope or the like.
void StopFalling(Code& c) {
  c.set(V_vspeed, 0);
  c.set(V_gravity, 0);
  if (NumberIs(c.get(V_jumpnow), 2)) c.set(V_jumpnow, 0);
  c.set(V_walljump, 0);
  c.set(V_doublejump, 0);
}

// A surface below the feet within this step's fall, which the feet were on or above a step ago.
void LandOnTop(Code& c) {
  Value vspeed = c.get(V_vspeed);
  if (!Above(vspeed, 0)) return;
  Box b = BoxOf(c);
  Value top = RectFind(c, b.left, b.bottom, b.right, b.bottom + vspeed.real(), obj_solidtop, false);
  if (!Found(top)) return;
  if (!Below(Value(b.bottom), c.of(top, V_yprevious).real() + 5)) return;
  double topY = c.of(top, V_y).real();
  if (InRect(c, b.left, b.top + 4, b.right, topY - 1, obj_solid, true)) return;
  c.set(V_y, topY - 32);
  StopFalling(c);
}

// On the ground (state 1) it keeps to a slope going down.
void FollowSlopeDownOnGround(Code& c) {
  if (game::OnSlopeGoingDown(c) && NumberIs(c.get(V_state), 1)) c.set(V_y, c.real(V_y) + 4);
}

void RiseOutOfSlope(Code& c) {
  if (!game::SlopeRowMeets(c, -4, 0) || game::SlopeRowMeets(c, -8, -8)) return;
  if (Above(c.get(V_vspeed), 0)) StopFalling(c);
  if (!Above(c.get(V_vspeed), -0.85)) return;
  while (game::SlopeRowMeets(c, -4, 0)) c.set(V_y, c.real(V_y) - 1);
}

void Control(Code& c) {
  if (!NumberIs(c.get(V_isswim), 0)) return c.userEvent(3);
  Value state = c.get(V_state);
  if (NumberIs(state, 3)) return c.userEvent(4);
  if (NumberIs(state, 4)) return c.userEvent(5);
  c.userEvent(2);
}

// Stops at a wall ahead and steps back out of it while the centre line is free.
void Walls(Code& c) {
  Value hspeed = c.get(V_hspeed);
  double back = Above(hspeed, 0) ? -1 : Below(hspeed, 0) ? 1 : 0;
  if (back == 0) return;
  Box b = BoxOf(c);
  double edge = back < 0 ? b.right : b.left, ahead = edge - back;
  if (!InRect(c, edge, b.top + 4, ahead, b.bottom - 1, obj_solid, true)) return;
  c.set(V_hspeed, 0);
  for (;;) {
    b = BoxOf(c);
    edge = back < 0 ? b.right : b.left;
    if (!InRect(c, edge, b.top + 4, edge, b.bottom - 1, obj_solid, true)) break;
    if (AtPoint(c, c.real(V_x), b.top + 4, obj_solid, false)) break;
    c.set(V_x, c.real(V_x) + back);
  }
}

void Ceiling(Code& c) {
  Box b = BoxOf(c);
  if (!Below(c.get(V_vspeed), 0) || !InRect(c, b.left, b.top, b.right, b.top, obj_solid, true)) return;
  Value state = c.get(V_state);
  if (Above(state, 1)) {
    for (b = BoxOf(c); InRect(c, b.left, b.top + 1, b.right, b.top + 1, obj_solid, true); b = BoxOf(c))
      c.set(V_y, c.real(V_y) + 1);
  }
  c.set(V_vspeed, 0);
  if (Below(state, 3)) {
    Play(c, snd_bump);
    c.set(V_jumpnow, 2);
  }
}

void Duck(Code& c) {
  Value state = c.get(V_state);
  if (Ge(state, 3)) return c.set(V_isduck, 0);
  if (NumberIs(state, 2) || !NumberIs(c.get(V_disablecontrols), 0)) return;
  bool down = Held(c, kDown);
  if (down && NumberIs(c.get(V_holding), 0)) return c.set(V_isduck, 1);
  Box b = BoxOf(c);
  if (!down && !InRect(c, b.left, b.top - 16, b.right, b.top, obj_solid, true)) c.set(V_isduck, 0);
}

void EnterWater(Code& c) {
  double x = c.real(V_x), y = c.real(V_y);
  if (!MeetsAt(c, x, y, obj_swim) || !NumberIs(c.get(V_isswim), 0)) return;
  c.set(V_isswim, 1);
  if (AtPoint(c, x, y + 33, obj_swim, false) && !AtPoint(c, x, y, obj_swim, false)) {
    c.set(V_vspeed, 0);
    Puff(c, x - 8, y + 17, spr_splash);
  }
  if (Above(c.get(V_state), 2)) c.set(V_state, 2);
}

void RoomBounds(Code& c) {
  if (Below(c.get(V_y), -96)) return c.set(V_y, -96);
  Value height = c.get(V_room_height);
  if (!Above(c.get(V_bbox_top), height.real())) return;
  c.set(V_y, height.real() - 16);
  c.set(V_vspeed, -4);
  c.set(V_damage, 25);
  c.set(V_invincible, 0);
  c.userEvent(0);
}

}  // namespace

void zbl_Object_obj_zazev_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_zazev_Create_0", self, other);
  SetStartValues(c);
  c.setAlarm(5, 8);
  BubbleAlarm(c);
  Value carried = Code::global(V_shallihold);
  if (Above(carried, 0)) {
    c.set(V_holding, carried);
    Code::setGlobal(V_shallihold, 0);
  }
}

void zbl_Object_obj_zazev_Destroy_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_zazev_Destroy_0", self, other);
  if (NumberIs(c.get(V_skidnow), 1)) game::StopSound(c, snd_skid);
}

void zbl_Object_obj_zazev_Other_5(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_zazev_Other_5", self, other);
  c.call(F_instance_destroy);
}

void zbl_Object_obj_zazev_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_zazev_Alarm_0", self, other);
  c.set(V_holding, 0);
}

// The hit protection's blinking: dim for 4 steps, bright for 4, while it lasts.
void zbl_Object_obj_zazev_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_zazev_Alarm_1", self, other);
  c.set(V_image_alpha, 0.4);
  c.setAlarm(2, 4);
}

void zbl_Object_obj_zazev_Alarm_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_zazev_Alarm_2", self, other);
  c.set(V_image_alpha, 1);
  if (NumberIs(c.get(V_invincible), 1)) c.setAlarm(1, 4);
}

void zbl_Object_obj_zazev_Alarm_3(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_zazev_Alarm_3", self, other);
  c.set(V_invincible, 0);
}

void zbl_Object_obj_zazev_Alarm_4(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_zazev_Alarm_4", self, other);
  c.set(V_netsmack, 0);
}

// Skid dust on the side the player slides towards.
void zbl_Object_obj_zazev_Alarm_5(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_zazev_Alarm_5", self, other);
  if (NumberIs(c.get(V_skidnow), 1)) {
    Value direct = c.get(V_direct), state = c.get(V_state);
    bool right = (NumberIs(direct, 1) && !NumberIs(state, 4)) || (NumberIs(direct, -1) && NumberIs(state, 4));
    Puff(c, c.real(V_x) + (right ? 1 : -8), c.real(V_y) + 24, spr_skidsmoke);
  }
  c.setAlarm(5, 8);
}

void zbl_Object_obj_zazev_Alarm_6(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_zazev_Alarm_6", self, other);
  c.set(V_iamkicking, 0);
}

// An air bubble in front of the face while swimming.
void zbl_Object_obj_zazev_Alarm_7(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_zazev_Alarm_7", self, other);
  if (NumberIs(c.get(V_isswim), 1)) {
    double x = c.real(V_x) - 2 + 6 * c.real(V_direct);
    c.call(F_instance_create, {x, c.real(V_bbox_top) + 7, obj_bubble});
  }
  BubbleAlarm(c);
}

void zbl_Object_obj_zazev_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_zazev_Step_0", self, other);
  LandOnTop(c);
  FollowSlopeDownOnGround(c);
  RiseOutOfSlope(c);
  Control(c);
  Walls(c);
  Ceiling(c);
  Duck(c);
  EnterWater(c);
  RoomBounds(c);
}
