// The level manager of a played section: its timers (music, heartbeat, run meter, switch period), the camera focus and
// view rules of its End Step, its user events and its Room End.
#include <cmath>

#include "game/common/Data.h"
#include "game/common/Script.h"
#include "game/common/Sound.h"

using game::Code;
using game::NumberIs;
using game::Value;

namespace {

constexpr double kMusicPriority = 99;
constexpr double kWarningPriority = 1;
constexpr double kRunSpeed = 2.8;  // faster than this on the ground charges the run meter
constexpr double kFullMeter = 6;
constexpr double kLowHealth = 8;
constexpr double kMargin = 32;   // enemies and gadgets run this far outside the view
constexpr double kViewEdge = 5;  // the player is held this far inside the view

const int32_t kPlayerForms[] = {obj_zazev, obj_warpzazev, obj_jumpspawn, obj_vinespawn};

using game::Above;
using game::Below;
using game::PlayLooping;
using game::StopSound;

// Whether the first obj_zazev moves faster than running speed, and its state; callers check that one exists.
bool Fast(Code& c) { return Above(Value(std::fabs(c.of(obj_zazev, V_hspeed).real())), kRunSpeed); }
Value PlayerState(Code& c) { return c.of(obj_zazev, V_state); }

bool Running(Code& c) { return Exists(c, obj_zazev) && Fast(c) && NumberIs(PlayerState(c), 1); }

// The full meter ends: its sound stops and it charges again from 5.
void ReleaseMeter(Code& c) {
  StopSound(c, snd_pmeter);
  c.set(V_pmeter, 5);
  c.setAlarm(7, 15);
}

// Every instance of `object` (and its children) gets `var` = value.
void SetAll(Code& c, int32_t object, int32_t var, const Value& value) {
  c.with(object, [&] { c.set(var, value); });
}

// Every instance of `from` that exists now becomes an instance of `to` at its place.
void Replace(Code& c, int32_t from, int32_t to) {
  c.with(from, [&] {
    c.call(F_instance_create, {c.get(V_x), c.get(V_y), to});
    c.call(F_instance_destroy);
  });
}

// The camera focus: the autoscroller, else the first player form (16 pixels below its origin).
void FollowFocus(Code& c) {
  if (Exists(c, obj_autoscroll)) {
    c.set(V_x, c.of(obj_autoscroll, V_x));
    c.set(V_y, c.of(obj_autoscroll, V_y));
  } else {
    for (int32_t form : kPlayerForms) {
      if (!Exists(c, form)) continue;
      c.set(V_x, c.of(form, V_x));
      c.set(V_y, c.of(form, V_y).real() + 16);
      break;
    }
  }
  c.set(V_x, c.call(F_round, {c.get(V_x)}));
  c.set(V_y, c.call(F_round, {c.get(V_y)}));
}

// Background 0 moves at half the view's speed across, and from the room's top to its bottom down.
void ScrollBackground(Code& c) {
  Value viewX = c.getAt(V_view_xview, 0), viewY = c.getAt(V_view_yview, 0), viewH = c.getAt(V_view_hview, 0);
  c.setAt(V_background_x, 0, viewX.real() / 2);
  Value backH = c.getAt(V_background_height, 0), roomH = c.get(V_room_height);
  if (!(backH < roomH && backH > viewH)) return;
  double y = viewY.real() * (roomH.real() - backH.real()) / (roomH.real() - viewH.real());
  c.setAt(V_background_y, 0, y);
}

// Enemies and gadgets run only inside the view grown by the margin on every side.
void FreezeFarAway(Code& c) {
  c.call(F_instance_deactivate_object, {obj_deactenemyparent});
  c.call(F_instance_deactivate_object, {obj_deactivation});
  Value x = c.getAt(V_view_xview, 0), y = c.getAt(V_view_yview, 0);
  Value w = c.getAt(V_view_wview, 0), h = c.getAt(V_view_hview, 0);
  c.call(F_instance_activate_region,
         {x.real() - kMargin, y.real() - kMargin, w.real() + 2 * kMargin, h.real() + 2 * kMargin, true});
}

// Puts the player (and its slide) back at `edge`; `stop` tells whether its speed leaves the view.
void HoldAt(Code& c, double edge, bool stop) {
  SetAll(c, obj_zazev, V_x, edge);
  if (stop) SetAll(c, obj_zazev, V_hspeed, 0);
  if (Exists(c, obj_slider)) SetAll(c, obj_slider, V_x, edge);
}

void KeepPlayerInView(Code& c) {
  if (!NumberIs(c.get(V_barrier), 0) || !Exists(c, obj_zazev)) return;
  double left = c.getAt(V_view_xview, 0).real() + kViewEdge;
  double right = c.getAt(V_view_xview, 0).real() + c.getAt(V_view_wview, 0).real() - kViewEdge;
  Value x = c.of(obj_zazev, V_x), hspeed = c.of(obj_zazev, V_hspeed);
  if (x < Value(left))
    HoldAt(c, left, Below(hspeed, 0));
  else if (x > Value(right))
    HoldAt(c, right, Above(hspeed, 0));
}

void HeartbeatWarning(Code& c) {
  Value health = c.get(V_health);
  bool low = health <= Value(kLowHealth);
  if (NumberIs(c.get(V_heart), 0) && low) {
    c.set(V_heart, 1);
    c.set(V_beat, 0);
    c.set(V_beatd, 0.1);
    c.setAlarm(2, 4);
    PlayLooping(c, snd_heartbeat, kWarningPriority);
  } else if (NumberIs(c.get(V_heart), 1) && !low) {
    c.set(V_heart, 0);
    StopSound(c, snd_heartbeat);
  }
}

}  // namespace

void zbl_Object_obj_levelmanager_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_levelmanager_Create_0", self, other);
  c.set(V_levelmusic, 0);
  // Star power carried in plays its own music and starts this one when it ends.
  if (NumberIs(Code::global(V_star), 0)) c.setAlarm(0, 2);
  c.setAt(V_view_object, 0, obj_levelmanager);
  c.set(V_musicdisabled, 0);
  c.set(V_anim, 0);
  c.setAlarm(5, 7);
  c.set(V_barrier, 1);
  c.setAlarm(6, 3);
  c.set(V_switchon, 0);
  c.set(V_pmeter, 0);
  c.set(V_slowdown, 0);
  c.set(V_maxammo, 1);
  c.set(V_lockon, 0);
  c.setAlarm(7, 15);
  c.set(V_heart, 0);
  c.set(V_beat, 0);
  c.set(V_beatd, 0.1);
}

// Music start.
void zbl_Object_obj_levelmanager_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_levelmanager_Alarm_0", self, other);
  Value music = c.get(V_levelmusic);
  if (c.call(F_audio_is_playing, {music}).truth() || !NumberIs(c.get(V_musicdisabled), 0)) return;
  PlayLooping(c, music, kMusicPriority);
}

// Music stop.
void zbl_Object_obj_levelmanager_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_levelmanager_Alarm_1", self, other);
  StopSound(c, c.get(V_levelmusic));
}

// The heartbeat pulse: the overlay's alpha rises to 1 and falls to 0 in steps of 0.1.
void zbl_Object_obj_levelmanager_Alarm_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_levelmanager_Alarm_2", self, other);
  c.add(V_beat, c.get(V_beatd).real());
  if (Above(c.get(V_beat), 1)) {
    c.set(V_beat, 1);
    c.set(V_beatd, -0.1);
  } else if (Below(c.get(V_beat), 0)) {
    c.set(V_beat, 0);
    c.set(V_beatd, 0.1);
  }
  if (NumberIs(c.get(V_heart), 1)) c.setAlarm(2, 4);
}

void zbl_Object_obj_levelmanager_Alarm_3(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_levelmanager_Alarm_3", self, other);
  c.set(V_lockon, 0);
}

// The shared animation counter.
void zbl_Object_obj_levelmanager_Alarm_5(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_levelmanager_Alarm_5", self, other);
  c.add(V_anim, 1);
  c.setAlarm(5, 7);
}

void zbl_Object_obj_levelmanager_Alarm_6(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_levelmanager_Alarm_6", self, other);
  c.set(V_barrier, 0);
}

// The run meter charges while the player runs and falls on every third tick otherwise.
void zbl_Object_obj_levelmanager_Alarm_7(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_levelmanager_Alarm_7", self, other);
  if (Exists(c, obj_zazev)) {
    if (Running(c)) {
      if (Below(c.get(V_pmeter), kFullMeter)) c.add(V_pmeter, 1);
    } else if (Above(c.get(V_pmeter), 0) && NumberIs(c.get(V_slowdown), 2)) {
      c.add(V_pmeter, -1);
    }
    c.add(V_slowdown, 1);
    if (NumberIs(c.get(V_slowdown), 3)) c.set(V_slowdown, 0);
  } else if (Above(c.get(V_pmeter), 0)) {
    c.add(V_pmeter, -1);
  }
  if (NumberIs(c.get(V_pmeter), kFullMeter)) {
    PlayLooping(c, snd_pmeter, kWarningPriority);
    c.setAlarm(8, 300);
    c.setAlarm(9, 7);
  } else {
    c.setAlarm(7, 15);
  }
}

// The hold check of a full meter: it stays full while the player runs on the ground.
void zbl_Object_obj_levelmanager_Alarm_8(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_levelmanager_Alarm_8", self, other);
  if (!Above(c.get(V_pmeter), 5)) return;
  if (Exists(c, obj_zazev) && Fast(c) && Below(PlayerState(c), 2))
    c.setAlarm(8, 100);
  else
    ReleaseMeter(c);
}

// The blink of a full meter; slowing down on the ground releases it.
void zbl_Object_obj_levelmanager_Alarm_9(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_levelmanager_Alarm_9", self, other);
  if (Exists(c, obj_zazev) && !Fast(c) && Below(PlayerState(c), 2)) {
    ReleaseMeter(c);
  } else if (Above(c.get(V_pmeter), 5)) {
    c.set(V_pmeter, NumberIs(c.get(V_pmeter), 6) ? 7 : 6);
    c.setAlarm(9, 7);
  }
}

// The end of a switch period.
void zbl_Object_obj_levelmanager_Alarm_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_levelmanager_Alarm_10", self, other);
  if (!NumberIs(c.get(V_switchon), 1)) return;
  c.set(V_switchon, 0);
  c.userEvent(2);
  SetAll(c, obj_pcoin, V_visible, 0);
  c.with(obj_spring_blue, [&] {
    c.call(F_instance_create, {c.get(V_x), c.get(V_y), obj_smoke});
    c.call(F_instance_destroy);
  });
  SetAll(c, obj_door_hidden, V_visible, 0);
  SetAll(c, obj_door_hidden_locked, V_visible, 0);
  c.with(obj_pplatform, [&] { c.userEvent(1); });
  SetAll(c, obj_conveyor_left, V_image_speed, 1);
  SetAll(c, obj_conveyor_right, V_image_speed, 1);
  StopSound(c, snd_switchsong);
}

void zbl_Object_obj_levelmanager_Step_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_levelmanager_Step_2", self, other);
  FollowFocus(c);
  ScrollBackground(c);
  FreezeFarAway(c);
  KeepPlayerInView(c);
  HeartbeatWarning(c);
}

// Removes every player form.
void zbl_Object_obj_levelmanager_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_levelmanager_Other_10", self, other);
  for (int32_t form : kPlayerForms) c.with(form, [&] { c.call(F_instance_destroy); });
}

// A switch period starts.
void zbl_Object_obj_levelmanager_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_levelmanager_Other_11", self, other);
  if (!NumberIs(c.get(V_switchon), 0)) return;
  c.set(V_switchon, 1);
  c.userEvent(2);
  SetAll(c, obj_pcoin, V_visible, 1);
  c.with(obj_spring_hidden, [&] { c.call(F_instance_create, {c.get(V_x), c.get(V_y), obj_spring_blue}); });
  SetAll(c, obj_door_hidden, V_visible, 1);
  SetAll(c, obj_door_hidden_locked, V_visible, 1);
  c.with(obj_pplatform, [&] { c.userEvent(0); });
  SetAll(c, obj_conveyor_left, V_image_speed, 0);
  SetAll(c, obj_conveyor_right, V_image_speed, 0);
  StopSound(c, snd_switchsong);
  PlayLooping(c, snd_switchsong, kMusicPriority);
}

// Bricks become coins and coins bricks; the placeholder keeps the first pass from being undone.
void zbl_Object_obj_levelmanager_Other_12(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_levelmanager_Other_12", self, other);
  Replace(c, obj_brick, obj_coinchange);
  Replace(c, obj_coin, obj_brick);
  Replace(c, obj_coinchange, obj_coin);
}

// The music is silenced for the rest of the visit.
void zbl_Object_obj_levelmanager_Other_13(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_levelmanager_Other_13", self, other);
  c.set(V_musicdisabled, 1);
  StopSound(c, c.get(V_levelmusic));
  StopSound(c, snd_starman);
  StopSound(c, snd_switchsong);
}

void zbl_Object_obj_levelmanager_Other_5(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_levelmanager_Other_5", self, other);
  for (int32_t sound : {snd_switchsong, snd_pmeter, snd_heartbeat})
    if (c.call(F_audio_is_playing, {sound}).truth()) StopSound(c, sound);
}
