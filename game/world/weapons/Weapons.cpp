// The weapons: the gun parent (pick-up, carrying, firing rate, throwing, drawing), the thirteen
// weapons with what one shot of each makes, and the gun shot and laser shot.
#include <cmath>
#include <functional>

#include "game/common/Actions.h"
#include "game/common/Drawing.h"
#include "game/common/Enemy.h"
#include "game/common/Data.h"
#include "game/common/Keys.h"
#include "game/common/Script.h"
#include "game/common/Sound.h"

using game::Code;
using game::NumberIs;
using game::Value;
using game::kControl;
using game::kGrey;
using game::kNoone;
using game::kRed;
using game::kSpace;
using game::kWhite;
using game::kYellow;

namespace {

// Ready to fire again: the weapon shows grey from 10 steps after a shot until then.
bool Reloading(Code& c) {
  Value cooldown = c.get(V_cooldown);
  // Both bounds are strict: with an interval of 30 this holds for cooldowns 11 to 29, and with an
  // interval of 10 or less it never holds, so the rapid guns are never greyed for reloading and
  // never get a bar.
  return cooldown > Value(10) && cooldown < c.get(V_maxcooldown);
}

// The first of the player and the objects that stand for it; -1 when none exists.
int32_t Holder(Code& c) {
  for (int32_t holder : {obj_zazev, obj_warpzazev, obj_doorzazev, obj_warpnoteblock, obj_jumpspawn})
    if (Exists(c, holder)) return holder;
  return -1;
}

// Needs an existing player, which holds because only CarriedByPlayer calls it. Only the global
// count is zeroed: the weapon's own ammo stays, so one thrown with shots left can be picked up
// again, while an empty one is refused by the pick-up and removed by Step_2 once outside the view.
void Throw(Code& c) {
  game::Play(c, snd_kick);
  c.userEventOf(obj_zazev, 7);
  c.setOf(obj_zazev, V_holding, 0);
  c.set(V_held, 0);
  Code::setGlobal(V_ammo, 0);
  c.set(V_cooldown, 0);
  c.set(V_depth, 0);
  c.userEvent(2);
}

// The weapon's own ammo and the global copy made at the pick-up must fall together. User event 5
// is the weapon's own Other_15, which makes the shot.
void SpendShot(Code& c) {
  c.add(V_ammo, -1);
  Code::setGlobal(V_ammo, Code::global(V_ammo).real() - 1);
  // Step_2 adds 1 before it tests for firing, so a pistol with interval 30 that fires now fires
  // again exactly 30 steps later if Control stays down.
  c.set(V_cooldown, 0);
  c.userEvent(5);
}

// In the player's hand: thrown by Space, or by releasing Control once empty; else fires while
// Control is held and the weapon is ready.
void CarriedByPlayer(Code& c) {
  Value player = obj_zazev;
  // The position is set before any firing, because Shoot places the shot relative to the weapon;
  // the weapon sits 2 pixels ahead in the player's facing.
  c.set(V_x, c.of(player, V_x).real() + 2 * c.of(player, V_direct).real());
  c.set(V_y, c.of(player, V_y).real() + 15);
  bool controls = NumberIs(c.of(player, V_disablecontrols), 0);
  // Read before this step's shot is spent, so the shot that empties the weapon cannot also throw
  // it; that waits for a release of Control in a later step.
  bool empty = NumberIs(c.get(V_ammo), 0);
  bool letGo = c.call(F_keyboard_check_pressed, {kSpace}).truth() ||
               (empty && c.call(F_keyboard_check_released, {kControl}).truth());
  // Letting go wins over firing when both are asked for in one step, and disabled controls block
  // both.
  if (controls && letGo) {
    Throw(c);
  } else {
    c.setOf(player, V_holding, 2);
    c.set(V_direct, c.of(player, V_direct));
    // The delay test keeps the weapon quiet right after the pick-up, until alarm 0 clears it.
    bool ready = c.get(V_ammo) > Value(0) && NumberIs(c.get(V_delay), 0) && c.get(V_cooldown) >= c.get(V_maxcooldown);
    if (ready && controls && c.call(F_keyboard_check, {kControl}).truth()) SpendShot(c);
  }
  c.set(V_visible, 1);
}

// Carried by an object that stands for the player; `below` is the drop under its origin.
void CarriedByStandIn(Code& c, int32_t holder, double below, bool visible) {
  // Neither keys nor ammo are read here, so the weapon can't be fired or thrown until the player
  // is back; its cooldown still advances, since Step_2 counts before choosing the carrier.
  Value h = holder;
  // With these two the weapon itself is hidden, so the holder is given its sprite instead.
  if (holder == obj_warpzazev || holder == obj_doorzazev) c.setOf(h, V_myitem, c.get(V_sprite_index));
  c.set(V_x, c.of(h, V_x));
  c.set(V_y, c.of(h, V_y).real() + below);
  if (holder != obj_jumpspawn) c.setOf(h, V_holding, 2);
  c.set(V_visible, visible ? 1 : 0);
}

// A shot of a weapon: created under the weapon's position, then set up in a with over it.
Value Shoot(Code& c, int32_t object, double dx, double dy, const std::function<void()>& setUp) {
  // The shot's Create event has already run when setUp starts, so setUp overrides defaults such as
  // the damage of 1. Inside setUp, `c` addresses the shot, so whatever is needed from the weapon
  // must be read into a local beforehand.
  Value shot = c.call(F_instance_create, {c.get(V_x).real() + dx, c.get(V_y).real() + dy, object});
  c.with(shot, setUp);
  return shot;
}

// The strength of the player's bullet: four times for characters 3 and 4.
double Strength(double damage) {
  // The power-up is a global, so this gives the same answer inside the with over a shot. A
  // pistol's 10 becomes 40 for those characters.
  Value who = Code::global(V_powerup);
  return (NumberIs(who, 3) || NumberIs(who, 4)) ? damage * 4 : damage;
}

// A gun's bullet: 12 a step in the facing, with its damage, and the pierce guns' doubled height.
void Bullet(Code& c, int32_t sound, double dy, double damage, bool pierce) {
  game::Play(c, sound);
  double direct = c.get(V_direct).real();
  Shoot(c, obj_gunshot, 0, dy, [&] {
    c.set(V_hspeed, 12 * direct);
    c.set(V_damage, Strength(damage));
    if (pierce) {
      // Written only for pierce guns; for the others the 0 from ShotStart stands.
      c.set(V_pierce, 1);
      c.set(V_image_yscale, 2);
    }
  });
}

// Plays no sound itself, because the rapid laser chooses its sounds by counting shots. The shot
// flies at half a bullet's speed and takes the same strength factor.
void Laser(Code& c, double dy, double damage) {
  double direct = c.get(V_direct).real();
  Shoot(c, obj_lasershot, 0, dy, [&] {
    c.set(V_hspeed, 6 * direct);
    c.set(V_damage, Strength(damage));
  });
}

// A weapon's Create: the parent's, then its load and firing interval.
void Load(Code& c, double ammo, double maxcooldown) {
  // The parent's Create must run first: it writes a load of 10 and an interval of 60, which would
  // otherwise replace the weapon's own values.
  c.call(F_event_inherited);
  c.set(V_ammo, ammo);
  c.set(V_maxammo, ammo);
  c.set(V_maxcooldown, maxcooldown);
}

// A slope that faces the shot's flight.
bool SlopeFacesFlight(Code& c) {
  Value hspeed = c.get(V_hspeed);
  // A shot without horizontal speed passes false for both directions.
  return game::FacingSlope(c, hspeed > Value(0), hspeed < Value(0));
}

// User event 0 destroys the shot, but the handler that raised it keeps running; this tells that
// handler to stop.
bool StillHere(Code& c) { return Exists(c, c.get(V_id)); }

// The shot's Create values common to both shots.
void ShotStart(Code& c, double arming) {
  c.set(V_image_speed, 0);
  c.set(V_damage, 1);
  c.set(V_pierce, 0);
  // A delay of 0 means not yet armed: the gun shot's collision handlers do nothing until alarm 0
  // sets it to 1, `arming` steps later.
  c.set(V_delay, 0);
  c.setAlarm(0, arming);
}

}  // namespace

// ---------------------------------------------------------------- obj_gunparent

void zbl_Object_obj_gunparent_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_gunparent_Create_0", self, other);
  c.set(V_image_speed, 0);
  c.set(V_held, 0);
  // The facing doubles as the horizontal scale in Draw, so a weapon nobody has carried yet is
  // drawn unmirrored.
  c.set(V_direct, 1);
  c.set(V_ammo, 10);
  c.set(V_maxammo, 10);
  c.set(V_cooldown, 0);
  c.set(V_maxcooldown, 60);
  c.set(V_delay, 0);
}

void zbl_Object_obj_gunparent_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_gunparent_Alarm_0", self, other);
  c.set(V_delay, 0);
}

// The pick-up: a fresh press of Control while the player may hold something; a loaded weapon only.
void zbl_Object_obj_gunparent_Collision_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_gunparent_Collision_0", self, other);
  // A weapon already in hand or empty ignores the player altogether, for landing on it as well as
  // for the pick-up.
  if (!NumberIs(c.get(V_held), 0) || !(c.get(V_ammo) > Value(0))) return;
  // The weapon's top edge with this step's vertical motion taken back, plus 5 pixels of tolerance.
  // With the top at 100 and a vspeed of 2 the limit is 103, so a falling player whose feet are at
  // 102 counts as coming from above and triggers user event 1 instead of a pick-up.
  Value top = c.get(V_bbox_top).real() - c.get(V_vspeed).real() + 5;
  if (c.of(game::kOther, V_bbox_bottom) < top && c.of(game::kOther, V_vspeed) > Value(0)) {
    c.userEvent(1);
    return;
  }
  if (!c.call(F_keyboard_check_pressed, {kControl}).truth() || !c.script(zbl_Script_scr_canhold).truth()) return;
  c.setOf(game::kOther, V_holding, 2);
  c.set(V_held, 1);
  // A lower depth draws nearer the viewer, so the carried weapon shows in front; Throw sets it
  // back to 0. Its own motion is stopped because the carrier now sets its position in each step.
  c.set(V_depth, -6);
  c.set(V_gravity, 0);
  c.set(V_speed, 0);
  // The global count mirrors the carried weapon's ammo from here on; SpendShot lowers both and
  // Throw clears the global one.
  Code::setGlobal(V_ammo, c.get(V_ammo));
  if (Exists(c, obj_levelmanager)) c.setOf(obj_levelmanager, V_maxammo, c.get(V_maxammo));
  game::Play(c, snd_reload);
  // Uses up the key press, so that the same press isn't also taken as the order to fire.
  c.call(F_keyboard_clear, {kControl});
  // A weapon just picked up must first wait out a whole interval: 30 steps for the pistol, 120 for
  // the xtreme one.
  c.set(V_cooldown, 0);
  c.set(V_delay, 1);
  c.setAlarm(0, 1);
}

void zbl_Object_obj_gunparent_Step_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_gunparent_Step_2", self, other);
  if (!NumberIs(c.get(V_held), 1)) {
    // Only empty weapons are cleared away; a loaded one that lies outside the view stays for a
    // later pick-up.
    if (NumberIs(c.get(V_ammo), 0) && game::OutsideView(c)) c.call(F_instance_destroy);
    return;
  }
  // Stops counting at the interval, which is the value the firing test waits for.
  if (c.get(V_cooldown) < c.get(V_maxcooldown)) c.add(V_cooldown, 1);
  switch (Holder(c)) {
    case obj_zazev: CarriedByPlayer(c); break;
    case obj_warpzazev: CarriedByStandIn(c, obj_warpzazev, 16, false); break;
    case obj_doorzazev: CarriedByStandIn(c, obj_doorzazev, 16, false); break;
    case obj_warpnoteblock: CarriedByStandIn(c, obj_warpnoteblock, 15, true); break;
    case obj_jumpspawn: CarriedByStandIn(c, obj_jumpspawn, 15, true); break;
    // With no carrier at all the weapon counts as lying free again, so the pick-up can accept it.
    default: c.set(V_held, 0); break;
  }
}

void zbl_Object_obj_gunparent_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_gunparent_Draw_0", self, other);
  // Grey marks a weapon that can't fire for lack of ammo as well as one that is reloading.
  double blend = NumberIs(c.get(V_ammo), 0) || Reloading(c) ? kGrey : kWhite;
  c.call(F_draw_sprite_ext, {c.get(V_sprite_index), c.get(V_image_index), c.call(F_round, {c.get(V_x)}), c.get(V_y),
                             c.get(V_direct), 1, 0, blend, 1});
}

// The reload bar over the player's head.
void zbl_Object_obj_gunparent_Draw_73(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_gunparent_Draw_73", self, other);
  if (!NumberIs(c.get(V_held), 1) || !(c.get(V_ammo) > Value(0)) || !Reloading(c) || !Exists(c, obj_zazev)) return;
  // The yellow part grows to 16 pixels: a pistol at cooldown 15 of 30 gives 8.
  double filled = c.get(V_cooldown).real() / c.get(V_maxcooldown).real() * 16;
  // Inside the with the bounding box is the player's, which is why `filled` is worked out from the
  // weapon beforehand.
  c.with(obj_zazev, [&] {
    double left = c.get(V_bbox_left).real() - 4, top = c.get(V_bbox_top).real() - 2;
    c.call(F_draw_set_colour, {kRed});
    c.call(F_draw_line, {left, top, c.get(V_bbox_right).real() + 3, top});
    c.call(F_draw_set_colour, {kYellow});
    c.call(F_draw_line, {left, top, left + filled, top});
    // The drawing colour is shared by whatever is drawn next, so it is put back to white.
    c.call(F_draw_set_colour, {kWhite});
  });
}

// ---------------------------------------------------------------- the weapons

void zbl_Object_obj_pistol_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_pistol_Create_0", self, other);
  // Forty shots, at most one every 30 steps.
  Load(c, 40, 30);
}

void zbl_Object_obj_pistol_Other_15(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_pistol_Other_15", self, other);
  Bullet(c, snd_pistol, 3, 10, false);
}

void zbl_Object_obj_pistol_rapid_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_pistol_rapid_Create_0", self, other);
  Load(c, 200, 6);
}

void zbl_Object_obj_pistol_rapid_Other_15(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_pistol_rapid_Other_15", self, other);
  // Half the pistol's damage but five times its rate: 25 in 30 steps against the pistol's 10.
  Bullet(c, snd_rapidfire, 4, 5, false);
}

void zbl_Object_obj_pistol_pierce_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_pistol_pierce_Create_0", self, other);
  Load(c, 25, 60);
}

void zbl_Object_obj_pistol_pierce_Other_15(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_pistol_pierce_Other_15", self, other);
  Bullet(c, snd_powershot, 3, 15, true);
}

void zbl_Object_obj_pistol_plus_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_pistol_plus_Create_0", self, other);
  Load(c, 30, 60);
}

void zbl_Object_obj_pistol_plus_Other_15(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_pistol_plus_Other_15", self, other);
  Bullet(c, snd_pistolplus, 3, 20, false);
}

void zbl_Object_obj_pistol_rapidplus_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_pistol_rapidplus_Create_0", self, other);
  Load(c, 300, 3);
}

void zbl_Object_obj_pistol_rapidplus_Other_15(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_pistol_rapidplus_Other_15", self, other);
  Bullet(c, snd_rapidfire, 11, 5, false);
}

void zbl_Object_obj_pistol_xtreme_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_pistol_xtreme_Create_0", self, other);
  Load(c, 25, 120);
}

void zbl_Object_obj_pistol_xtreme_Other_15(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_pistol_xtreme_Other_15", self, other);
  // The strongest bullet: 200, or 800 with the strength factor. A player hit by the plain one
  // loses 66.
  Bullet(c, snd_powershot, 4, 200, true);
}

void zbl_Object_obj_rocketlauncher_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_rocketlauncher_Create_0", self, other);
  Load(c, 10, 90);
}

void zbl_Object_obj_rocketlauncher_Other_15(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_rocketlauncher_Other_15", self, other);
  double direct = c.get(V_direct).real();
  // The launcher hands over only speed and facing; it sets no damage, so the strength factor is
  // not applied here.
  Shoot(c, obj_rocket, 0, 4, [&] {
    c.set(V_hspeed, 4 * direct);
    if (c.get(V_hspeed) < Value(0)) c.set(V_image_xscale, -1);
  });
}

void zbl_Object_obj_rocketlauncher_arc_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_rocketlauncher_arc_Create_0", self, other);
  Load(c, 10, 90);
}

void zbl_Object_obj_rocketlauncher_arc_Other_15(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_rocketlauncher_arc_Other_15", self, other);
  double direct = c.get(V_direct).real();
  Shoot(c, obj_rocket_angle, 0, 4, [&] { c.set(V_hspeed, 2.5 * direct); });
}

void zbl_Object_obj_rocketlauncher_homing_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_rocketlauncher_homing_Create_0", self, other);
  Load(c, 10, 90);
  // No target yet: Draw_73 then shows no marker, and a rocket fired before the first lock is given
  // kNoone.
  c.set(V_lockon, kNoone);
  c.set(V_lockonprev, kNoone);
}

void zbl_Object_obj_rocketlauncher_homing_Other_15(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_rocketlauncher_homing_Other_15", self, other);
  double direct = c.get(V_direct).real();
  // Taken from the launcher before the with, where the same name means the rocket's own variable.
  Value lockon = c.get(V_lockon);
  Shoot(c, obj_rocket_homing, 0, 4, [&] {
    c.set(V_hspeed, 2.5 * direct);
    c.set(V_lockon, lockon);
  });
}

// While carried, locks on to the enemy nearest the weapon whenever one is inside the view.
void zbl_Object_obj_rocketlauncher_homing_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_rocketlauncher_homing_Step_0", self, other);
  c.call(F_event_inherited);
  if (!NumberIs(c.get(V_held), 1)) return;
  double left = c.getAt(V_view_xview, 0).real(), top = c.getAt(V_view_yview, 0).real();
  double right = left + c.getAt(V_view_wview, 0).real(), bottom = top + c.getAt(V_view_hview, 0).real();
  // The view is narrowed by 8 pixels on each side, so an enemy just touching its edge doesn't
  // count. The result only decides whether to lock on; the target itself is the one nearest the
  // weapon. With nobody in view the earlier lock stays.
  Value seen = game::RectFind(c, left + 8, top + 8, right - 8, bottom - 8, obj_enemyparent);
  if (!Found(seen)) return;
  Value target = c.call(F_instance_nearest, {c.get(V_x), c.get(V_y), obj_enemyparent});
  c.set(V_lockon, target);
  // The sound marks a change of target only; without the remembered one it would play in every
  // step.
  if (!(c.get(V_lockonprev) == target)) {
    game::Play(c, snd_move);
    c.set(V_lockonprev, target);
  }
}

// The target marker at the middle of the locked-on enemy.
void zbl_Object_obj_rocketlauncher_homing_Draw_73(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_rocketlauncher_homing_Draw_73", self, other);
  // The parent's event draws the reload bar, so it must run before the early return below.
  c.call(F_event_inherited);
  Value target = c.get(V_lockon);
  if (!NumberIs(c.get(V_held), 1) || !Exists(c, target)) return;
  Value frame = Exists(c, obj_levelmanager) ? c.of(obj_levelmanager, V_anim) : Value(0);
  // The level manager's counter may hold something other than a number; the marker then uses its
  // first frame.
  if (!frame.isNumber()) frame = 0;
  double cx = (c.of(target, V_bbox_left).real() + c.of(target, V_bbox_right).real()) / 2;
  double cy = (c.of(target, V_bbox_top).real() + c.of(target, V_bbox_bottom).real()) / 2;
  c.call(F_draw_sprite, {spr_target, frame, cx, cy});
}

void zbl_Object_obj_grenadelauncher_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_grenadelauncher_Create_0", self, other);
  Load(c, 20, 90);
}

// A grenade flies at the facing plus the weapon's own motion in this step.
void zbl_Object_obj_grenadelauncher_Other_15(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_grenadelauncher_Other_15", self, other);
  game::Play(c, snd_click);
  // With facing 1 and the weapon moved from x 100 to 102 in this step, the grenade starts at 3;
  // from a standing weapon it starts at 1.
  double speed = c.get(V_direct).real() + (c.get(V_x).real() - c.get(V_xprevious).real());
  Shoot(c, obj_grenade, 0, 1, [&] { c.set(V_hspeed, speed); });
}

void zbl_Object_obj_laser_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_laser_Create_0", self, other);
  Load(c, 40, 20);
}

void zbl_Object_obj_laser_Other_15(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_laser_Other_15", self, other);
  game::Play(c, snd_laserblast);
  Laser(c, 5, 10);
}

void zbl_Object_obj_laser_rapid_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_laser_rapid_Create_0", self, other);
  // An interval of 1 lets it fire in every step, so a full load lasts 500 steps of holding
  // Control.
  Load(c, 500, 1);
  c.set(V_on, 0);
}

// `on` counts the shots of a burst: the first sounds the blast, every third the laser.
void zbl_Object_obj_laser_rapid_Other_15(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_laser_rapid_Other_15", self, other);
  if (NumberIs(c.get(V_on), 0)) game::Play(c, snd_laserblast);
  // Shot 1 finds `on` at 0 and plays the blast; shots 3, 6, 9 and so on bring it to a multiple of
  // 3 and play the laser.
  double on = c.get(V_on).real() + 1;
  c.set(V_on, on);
  if (NumberIs(Value(std::fmod(on, 3)), 0)) game::Play(c, snd_laser);
  Laser(c, 2, 3);
}

void zbl_Object_obj_laser_rapid_Step_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_laser_rapid_Step_2", self, other);
  c.call(F_event_inherited);
  // Letting go of Control ends the burst, so the next one opens with the blast again. This runs
  // after the parent's step, which may just have fired.
  if (!NumberIs(c.get(V_on), 0) && !c.call(F_keyboard_check, {kControl}).truth()) c.set(V_on, 0);
}

void zbl_Object_obj_flamethrower_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_flamethrower_Create_0", self, other);
  Load(c, 150, 3);
}

void zbl_Object_obj_flamethrower_Other_15(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_flamethrower_Other_15", self, other);
  double direct = c.get(V_direct).real();
  // The offset is 8 facing right and -24 facing left, that is 16 to either side of a point 8
  // pixels left of the weapon's origin.
  Shoot(c, obj_flamethrower_fire, -8 + 16 * direct, -6, [&] { c.set(V_hspeed, 6 * direct); });
}

// ---------------------------------------------------------------- the shots

void zbl_Object_obj_gunshot_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_gunshot_Create_0", self, other);
  ShotStart(c, 1);
}

// Armed; the casing flies back out where the shot was fired.
void zbl_Object_obj_gunshot_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_gunshot_Alarm_0", self, other);
  c.set(V_delay, 1);
  // Done here and not in Create because Bullet sets the speed only after Create has run. A shot
  // flying right at 12 gives a casing speed of -2, one flying left gives 2.
  double back = c.get(V_hspeed).real() / -6;
  Value casing = c.call(F_instance_create, {c.get(V_xstart), c.get(V_y), obj_bodypart});
  c.with(casing, [&] {
    c.set(V_sprite_index, spr_bullet);
    c.set(V_image_index, 2);
    c.set(V_hspeed, back);
    c.setAlarm(1, 120);
    c.set(V_depth, 3);
  });
}

// Walls stop it (a piercing shot flies on through bricks and bomb blocks) and bump what it hits;
// so do slopes that face it; off screen it is gone.
void zbl_Object_obj_gunshot_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_gunshot_Step_0", self, other);
  if (MeetsHere(c, obj_solid)) {
    if (NumberIs(c.get(V_pierce), 1)) {
      // Only the one solid returned here is judged, by its sprite, to decide whether the piercing
      // shot flies on.
      Value solid = c.call(F_instance_place, {c.get(V_x), c.get(V_y), obj_solid});
      Value sprite = c.of(solid, V_sprite_index);
      if (!NumberIs(sprite, spr_brick) && !NumberIs(sprite, spr_bomb)) c.userEvent(0);
    } else {
      c.userEvent(0);
    }
    // Made whether the shot popped or flies on, so a piercing shot bumps the bricks it passes
    // through. The bullet's mask gives the bumper the bullet's shape.
    Value bumper = c.call(F_instance_create, {c.get(V_x), c.get(V_y), obj_blockbumper});
    c.setOf(bumper, V_mask_index, spr_bullet);
  }
  // Without this a shot already popped at a wall could pop again on a slope and leave a second
  // puff.
  if (!StillHere(c)) return;
  if (SlopeFacesFlight(c)) {
    c.userEvent(0);
    return;
  }
  game::GoneOutsideView(c);
}

void zbl_Object_obj_gunshot_Collision_290(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_gunshot_Collision_290", self, other);
  if (!NumberIs(c.get(V_delay), 1) || !(c.of(game::kOther, V_hardness) < Value(game::kImmuneHardness))) return;
  // Read from the shot first; inside the with, V_damage is the enemy's own variable, which must be
  // filled before its user event 0 runs.
  Value damage = c.get(V_damage);
  c.with(game::kOther, [&] {
    c.set(V_damage, damage);
    c.userEvent(0);
  });
  // A piercing shot outlives the hit and can go on to strike others.
  if (NumberIs(c.get(V_pierce), 0)) c.userEvent(0);
}

// The player loses a third of the shot's strength.
void zbl_Object_obj_gunshot_Collision_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_gunshot_Collision_0", self, other);
  if (!NumberIs(c.get(V_delay), 1)) return;
  // Rounded down: 10 costs the player 3, 5 costs 1, and anything below 3 costs nothing.
  double damage = std::floor(c.get(V_damage).real() / 3);
  c.with(game::kOther, [&] {
    c.set(V_damage, damage);
    c.userEvent(0);
  });
  if (NumberIs(c.get(V_pierce), 0)) c.userEvent(0);
}

// The pop: a puff of smoke centred on the shot.
void zbl_Object_obj_gunshot_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_gunshot_Other_10", self, other);
  Value smoke = c.call(F_instance_create, {c.get(V_x).real() - 4, c.get(V_y).real() - 4, obj_smoke});
  c.setOf(smoke, V_sprite_index, spr_skidsmoke);
  c.call(F_instance_destroy);
}

void zbl_Object_obj_lasershot_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_lasershot_Create_0", self, other);
  // Armed one step later than a gun shot.
  ShotStart(c, 2);
  c.set(V_image_index, 1);
}

void zbl_Object_obj_lasershot_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_lasershot_Alarm_0", self, other);
  c.set(V_delay, 1);
}

// Breaks the ice block it touches; stops at any solid or facing slope, never bumping blocks.
void zbl_Object_obj_lasershot_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_lasershot_Step_0", self, other);
  Value ice = c.call(F_instance_place, {c.get(V_x), c.get(V_y), obj_icecoin});
  // The ice comes before the test for solids, since that test may end the shot and return.
  if (Found(ice)) c.userEventOf(ice, 0);
  if (MeetsHere(c, obj_solid) || SlopeFacesFlight(c)) {
    c.userEvent(0);
    return;
  }
  game::GoneOutsideView(c);
}

void zbl_Object_obj_lasershot_Other_24(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_lasershot_Other_24", self, other);
  game::EmitLight(c, spr_smalldark, 255);
}
