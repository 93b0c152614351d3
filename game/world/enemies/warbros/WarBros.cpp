// The war bros: the armed clone that fires timed bursts of the weapon it carries, its patrolling
// guard, the flying monster and its fading after-image; and the weapons table they share with the
// boss.
#include "game/world/enemies/warbros/WarBros.h"

#include <cmath>

#include "game/common/Actions.h"
#include "game/common/Data.h"
#include "game/common/Enemy.h"
#include "game/common/Guard.h"
#include "game/common/Sound.h"

using game::Code;
using game::NumberIs;
using game::Value;

namespace warbros {

namespace {

// What a shot gets besides its speed and damage.
enum class Extra { kNone, kPierce, kMirror, kLockOn, kOwnSpeed };

// A weapon by the sprite index `gun`: its drop, sound (-1 none), shot, the shot's place from the
// muzzle (dx + dxFacing * direct, dy), speed per facing, damage (0: left as made) and next shot.
struct Weapon {
  int gun;
  int32_t drop, sound, shot;
  double dx, dxFacing, dy, speed, damage;
  Extra extra;
  double interval;
};

constexpr int32_t kNoSound = -1;
constexpr int kRapidLaser = 423;

constexpr Weapon kWeapons[] = {
    {410, obj_pistol, snd_pistol, obj_gunshot, 0, 0, 3, 12, 10, Extra::kNone, 30},
    {411, obj_pistol_rapid, snd_rapidfire, obj_gunshot, 0, 0, 4, 12, 5, Extra::kNone, 6},
    {412, obj_pistol_pierce, snd_powershot, obj_gunshot, 0, 0, 3, 12, 15, Extra::kPierce, 60},
    {413, obj_pistol_plus, snd_pistolplus, obj_gunshot, 0, 0, 3, 12, 20, Extra::kNone, 60},
    {414, obj_pistol_rapidplus, snd_rapidfire, obj_gunshot, 0, 0, 11, 12, 5, Extra::kNone, 3},
    {415, obj_pistol_xtreme, snd_powershot, obj_gunshot, 0, 0, 4, 12, 200, Extra::kPierce, 120},
    {416, obj_rocketlauncher, kNoSound, obj_rocket, 0, 0, 4, 4, 0, Extra::kMirror, 90},
    {417, obj_rocketlauncher_arc, kNoSound, obj_rocket_angle, 0, 0, 4, 2.5, 0, Extra::kNone, 90},
    {418, obj_rocketlauncher_homing, kNoSound, obj_rocket_homing, 0, 0, 4, 2.5, 0, Extra::kLockOn, 90},
    {420, obj_grenadelauncher, snd_click, obj_grenade, 0, 0, 1, 1, 0, Extra::kOwnSpeed, 90},
    {422, obj_laser, snd_laserblast, obj_lasershot, 0, 0, 5, 6, 10, Extra::kNone, 20},
    {kRapidLaser, obj_laser_rapid, kNoSound, obj_lasershot, 0, 0, 2, 6, 3, Extra::kNone, 1},
    {424, obj_flamethrower, kNoSound, obj_flamethrower_fire, -8, 16, -6, 6, 0, Extra::kNone, 3},
};

// The weapon row of a gun value, compared as a whole number; null without one.
const Weapon* WeaponOf(double gun) {
  double whole = WholeGun(gun);
  for (const Weapon& w : kWeapons)
    if (w.gun == whole) return &w;
  return nullptr;
}

// The rapid laser's sounds: the blast on a burst's first shot, the laser on every third.
void RapidLaserSounds(Code& c, double& count) {
  if (count == 0) game::Play(c, snd_laserblast);
  count += 1;
  if (std::fmod(count, 3) == 0) game::Play(c, snd_laser);
}

// The new shot's values, set in its own context; `own` is the shooter's horizontal speed.
void SetUp(Code& c, const Weapon& w, double direct, double own) {
  if (w.extra == Extra::kOwnSpeed)
    c.set(V_hspeed, direct + own);
  else
    c.set(V_hspeed, w.speed * direct);
  if (w.damage != 0) c.set(V_damage, w.damage);
  if (w.extra == Extra::kPierce) {
    c.set(V_pierce, 1);
    c.set(V_image_yscale, 2);
  }
  if (w.extra == Extra::kMirror && c.get(V_hspeed) < Value(0)) c.set(V_image_xscale, -1);
  if (w.extra == Extra::kLockOn) c.set(V_lockon, 0);
}

}  // namespace

double FireGun(Code& c, double gun, double i, double j, double direct, double& count) {
  const Weapon* w = WeaponOf(gun);
  if (!w) return -1;
  if (w->gun == kRapidLaser) RapidLaserSounds(c, count);
  if (w->sound != kNoSound) game::Play(c, w->sound);
  double own = c.get(V_hspeed).real();
  Value shot = c.call(F_instance_create, {i + w->dx + w->dxFacing * direct, j + w->dy, w->shot});
  c.with(shot, [&] { SetUp(c, *w, direct, own); });
  return w->interval;
}

void Drop(Code& c, double gun, double x, double y, double direct) {
  const Weapon* w = WeaponOf(gun);
  if (!w) return;
  c.setOf(c.call(F_instance_create, {x, y, w->drop}), V_direct, direct);
}

void LockOnMark(Code& c) {
  if (!game::Exists(c, obj_zazev)) return;
  c.with(obj_levelmanager, [&] {
    c.call(F_draw_sprite, {spr_target, c.get(V_anim), c.of(obj_zazev, V_x), c.of(obj_zazev, V_y).real() + 16});
    if (NumberIs(c.get(V_lockon), 0) && NumberIs(c.get(V_barrier), 0)) {
      c.set(V_lockon, 1);
      game::Play(c, snd_move);
    }
    c.setAlarm(3, 2);
  });
}

void DrawGun(Code& c, const Value& gun, double x, double y, double direct) {
  c.call(F_draw_sprite_ext, {gun, 0, c.call(F_round, {x}), y, direct, 1, 0, 16777215, 1});
}

Value AfterImage(Code& c, double direct) {
  Value image = c.call(F_instance_create, {c.call(F_round, {c.get(V_x)}), c.get(V_y), obj_warbro_effect});
  c.setOf(image, V_image_xscale, direct);
  return image;
}

}  // namespace warbros

using game::Pace;
using game::SeesPlayer;
using warbros::IsGun;
using warbros::kHoming;

namespace {

constexpr int kArc = 417, kGrenades = 420;

// The muzzle of a war bro: beside its hands on the side it faces.
double MuzzleX(Code& c) { return c.get(V_x).real() + 2 * c.get(V_direct).real(); }
double MuzzleY(Code& c) { return c.get(V_y).real() + 15; }


}  // namespace

// ---------------------------------------------------------------------------------------------
// obj_warbro

void zbl_Object_obj_warbro_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_warbro_Create_0", self, other);
  c.set(V_gun, 410);
  game::WalkerContract(c, 0, 80);
  c.set(V_image_speed, 0);
  c.setAlarm(0, 2);
  c.set(V_on, 0);
  c.set(V_state, 0);
  c.set(V_statedelay, 0);
}

// Faces a direction marker under it; else right with ground beside its feet on the left.
void zbl_Object_obj_warbro_Other_4(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_warbro_Other_4", self, other);
  if (MeetsHere(c, obj_right)) {
    c.set(V_direct, 1);
  } else if (MeetsHere(c, obj_left)) {
    c.set(V_direct, -1);
  } else if (game::PositionMeets(c, c.get(V_x).real() - 16, c.get(V_y).real() + 24, obj_solid)) {
    c.set(V_direct, 1);
  }
}

// A burst every 450 steps: from 100 steps on until 300.
void zbl_Object_obj_warbro_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_warbro_Alarm_0", self, other);
  c.setAlarm(0, 450);
  c.setAlarm(1, 100);
  c.setAlarm(2, 300);
}

// One shot, and the next when the gun fires at all.
void zbl_Object_obj_warbro_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_warbro_Alarm_1", self, other);
  c.set(V_i, MuzzleX(c));
  c.set(V_j, MuzzleY(c));
  double count = c.get(V_on).real();
  double next = warbros::FireGun(c, c.get(V_gun).real(), c.get(V_i).real(), c.get(V_j).real(),
                              c.get(V_direct).real(), count);
  c.set(V_on, count);
  if (next >= 0) c.setAlarm(1, next);
}

void zbl_Object_obj_warbro_Alarm_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_warbro_Alarm_2", self, other);
  c.set(V_on, 0);
  c.setAlarm(1, 0);
}

// The hit; a killed war bro leaves its weapon in its hands' place, on screen or not.
void zbl_Object_obj_warbro_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_warbro_Other_10", self, other);
  c.call(F_event_inherited);
  if (c.get(V_hp) <= Value(0)) warbros::Drop(c, c.get(V_gun).real(), MuzzleX(c), MuzzleY(c), c.get(V_direct).real());
}

void zbl_Object_obj_warbro_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_warbro_Other_11", self, other);
  if (NumberIs(c.get(V_sprite_index), spr_warbro_l))
    game::BodyParts(c, spr_warbro_parts, {1, 3, 4, 5});
  else
    game::BodyParts(c, spr_warbro_parts, {0, 2, 4, 5});
}

void zbl_Object_obj_warbro_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_warbro_Draw_0", self, other);
  game::FacingDraw(c);
  warbros::DrawGun(c, c.get(V_gun), MuzzleX(c), MuzzleY(c), c.get(V_direct).real());
}

void zbl_Object_obj_warbro_Draw_73(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_warbro_Draw_73", self, other);
  c.call(F_event_inherited);
  if (IsGun(c.get(V_gun), kHoming)) warbros::LockOnMark(c);
}

// ---------------------------------------------------------------------------------------------
// obj_warbro_patrol: state 0 created, 1 patrolling, 2 looking around, 3 engaged.

namespace {

// Whether a shot of its gun can reach the player from here.
bool ShotConnects(Code& c) {
  Value gun = c.get(V_gun);
  if (IsGun(gun, kHoming)) return true;
  double x = c.get(V_x).real(), y = c.get(V_y).real();
  if (IsGun(gun, kArc) || IsGun(gun, kGrenades))
    return game::InRect(c, x, y - 48, x + 128 * c.get(V_direct).real(), y + 80, obj_zazev);
  return game::Found(c.call(F_collision_line, {x, y + 20, c.of(obj_zazev, V_x), y + 20, obj_zazev, false, false}));
}

// Engaged on the ground: jumps toward a higher player and faces it.
void Engaged(Code& c) {
  if (!NumberIs(c.get(V_state), 3) || !NumberIs(c.get(V_gravity), 0) || !game::Exists(c, obj_zazev)) return;
  game::JumpAtHigherPlayer(c);
  c.set(V_direct, c.of(obj_zazev, V_x) > c.get(V_x) ? 1 : -1);
}

}  // namespace

void zbl_Object_obj_warbro_patrol_Alarm_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_warbro_patrol_Alarm_10", self, other);
  c.set(V_state, 1);
  c.call(F_event_inherited);
}

void zbl_Object_obj_warbro_patrol_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_warbro_patrol_Alarm_0", self, other);
  game::Wander(c, true);
}

void zbl_Object_obj_warbro_patrol_Alarm_3(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_warbro_patrol_Alarm_3", self, other);
  game::LookRound(c, 45);
}

// Fires only when the shot can connect; a player out of sight sends it looking around.
void zbl_Object_obj_warbro_patrol_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_warbro_patrol_Alarm_1", self, other);
  if (!SeesPlayer(c)) {
    c.set(V_state, 2);
    c.setAlarm(0, Pace(c));
    c.setAlarm(3, 60);
    return;
  }
  if (ShotConnects(c))
    c.call(F_event_inherited);
  else
    c.setAlarm(1, 2);
}

void zbl_Object_obj_warbro_patrol_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_warbro_patrol_Step_0", self, other);
  c.call(F_event_inherited);
  if (NumberIs(c.get(V_state), 1)) c.userEvent(6);
  if (!NumberIs(c.get(V_gravity), 0))
    c.set(V_image_index, 2);
  else if (NumberIs(c.get(V_hspeed), 0))
    c.set(V_image_index, 0);
  game::Sighting(c, 60, true);
  Engaged(c);
}

void zbl_Object_obj_warbro_patrol_Draw_73(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_warbro_patrol_Draw_73", self, other);
  c.call(F_event_inherited);
  game::StateMark(c);
}

// ---------------------------------------------------------------------------------------------
// obj_warbro_monster, obj_warbro_effect


void zbl_Object_obj_warbro_monster_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_warbro_monster_Create_0", self, other);
  c.call(F_event_inherited);
  c.set(V_stomp, 1);
  c.set(V_hardness, 99);
  c.set(V_hp, 9000);
  c.set(V_maxhp, 9000);
}

// Flies as a winged koopa; moving on screen, it leaves an after-image a step.
void zbl_Object_obj_warbro_monster_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_warbro_monster_Step_0", self, other);
  c.call(F_event_inherited);
  if (NumberIs(c.get(V_speed), 0)) {
    c.set(V_image_index, 0);
    return;
  }
  c.set(V_image_index, 1);
  if (!game::OutsideView(c)) c.setOf(warbros::AfterImage(c, c.get(V_direct).real()), V_depth, c.get(V_depth));
}

// Eats the mushroom, now and then with a roar.
void zbl_Object_obj_warbro_monster_Collision_304(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_warbro_monster_Collision_304", self, other);
  c.with(game::kOther, [&] {
    if (!game::OutsideView(c)) {
      game::Play(c, snd_powerup);
      c.call(F_instance_create, {c.get(V_x), c.get(V_y), obj_smoke});
    }
    game::Destroy(c);
  });
  if (NumberIs(c.call(F_irandom, {8}), 5) && !game::OutsideView(c) && !c.call(F_audio_is_playing, {snd_roar}).truth())
    game::Play(c, snd_roar);
}

// Every step of contact: the whole health bar off the player, and a roar.
void zbl_Object_obj_warbro_monster_Collision_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_warbro_monster_Collision_0", self, other);
  c.with(game::kOther, [&] { game::FullHit(c); });
  game::Play(c, snd_roar);
}

void zbl_Object_obj_warbro_monster_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_warbro_monster_Other_11", self, other);
  game::Play(c, snd_roar);
  game::BodyParts(c, spr_warbro_parts, {6, 2, 4, 5});
}

// A hit keeps its wings.
void zbl_Object_obj_warbro_monster_Other_22(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_warbro_monster_Other_22", self, other);
}

void zbl_Object_obj_warbro_effect_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_warbro_effect_Create_0", self, other);
  c.set(V_image_speed, 0);
  c.set(V_image_index, 1);
}

void zbl_Object_obj_warbro_effect_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_warbro_effect_Step_0", self, other);
  if (c.get(V_image_alpha) > Value(0.1))
    c.add(V_image_alpha, -0.1);
  else
    game::Destroy(c);
}
