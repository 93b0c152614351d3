// The weapons: loads, pick-up, firing rate, throwing, holders, drawing, what each shot makes, the
// homing lock-on and the rapid laser's sounds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/common/Drawing.h"
#include "tests/game/world/PlayArena.h"

namespace {

using arena::kControl;
using arena::kSpace;
using arena::PlayArena;
using harness::Value;
using game::kGrey;
using game::kWhite;

// The player stands on a floor at y 160 at x 100 (box 84-115 × 128-159); a weapon lying at
// (100, 144) touches it.
class WeaponsTest : public PlayArena {
 protected:
  // Recording is switched on here because Plays counts recorded calls, and nearly every weapon
  // action is checked by its sound.
  void SetUp() override {
    PlayArena::SetUp();
    Floor(0, 380, 160);
    game.Record({"audio_play_sound"});
  }
  // Picks the weapon up with a fresh press of Control; the step of the pick-up is the last one run.
  CInstance* PickUp(int32_t object, CInstance*& player) {
    // The player is created here and handed back through the reference, so a caller's old pointer
    // is overwritten. Control has to be up beforehand, since only a fresh press picks a weapon up,
    // and it is still down on return. Tests that go on to fire or throw release it first.
    player = Player(100, 128);
    CInstance* w = game.Create(object, 100, 144);
    game.KeyDown(kControl);
    game.Step();
    EXPECT_EQ(Num(w, "held"), 1);
    return w;
  }
  // The step lets the game see the key go up. Without it a following KeyDown might not count as a
  // new press.
  void Release(int key) {
    game.KeyUp(key);
    game.Step();
  }
};

TEST_F(WeaponsTest, EachWeaponHasItsLoadAndFiringInterval) {
  // A new weapon is full, so one number serves for both ammo and maxammo. The interval is counted
  // in steps between shots.
  struct Row {
    int32_t object;
    double ammo, maxcooldown;
  };
  const Row rows[] = {{obj_pistol, 40, 30},           {obj_pistol_rapid, 200, 6},     {obj_pistol_pierce, 25, 60},
                      {obj_pistol_plus, 30, 60},      {obj_pistol_rapidplus, 300, 3}, {obj_pistol_xtreme, 25, 120},
                      {obj_rocketlauncher, 10, 90},   {obj_rocketlauncher_arc, 10, 90}, {obj_rocketlauncher_homing, 10, 90},
                      {obj_grenadelauncher, 20, 90},  {obj_laser, 40, 20},            {obj_laser_rapid, 500, 1},
                      {obj_flamethrower, 150, 3}};
  for (const Row& r : rows) {
    CInstance* w = game.Create(r.object, 200, 60);
    const std::pair<const char*, double> want[] = {{"ammo", r.ammo}, {"maxammo", r.ammo}, {"maxcooldown", r.maxcooldown},
                                                   {"held", 0},      {"direct", 1},       {"cooldown", 0},
                                                   {"delay", 0},     {"image_speed", 0}};
    for (const auto& [name, value] : want) EXPECT_EQ(Num(w, name), value) << r.object << " " << name;
  }
  CInstance* homing = game.First(obj_rocketlauncher_homing);
  // The value -4 is GameMaker's noone, so a new launcher has no target and no earlier target
  // either.
  EXPECT_EQ(Num(homing, "lockon"), -4);
  EXPECT_EQ(Num(homing, "lockonprev"), -4);
  EXPECT_EQ(Num(game.First(obj_laser_rapid), "on"), 0);
}

TEST_F(WeaponsTest, AFreshPressOfControlPicksUpALoadedWeapon) {
  CInstance* player = nullptr;
  CInstance* w = PickUp(obj_pistol, player);
  EXPECT_EQ(Num(w, "depth"), -6);
  EXPECT_EQ(Num(w, "delay"), 1);
  EXPECT_EQ(Num(player, "holding"), 2);
  // The pick-up copies the load to the global ammo and to the level manager's maxammo. The weapon
  // keeps its own count, and that is the one a later throw takes along.
  EXPECT_EQ(game.Global("ammo").real(), 40);
  EXPECT_EQ(Num(w, "ammo"), 40);
  EXPECT_EQ(Num(game.First(obj_levelmanager), "maxammo"), 40);
  EXPECT_EQ(Plays(snd_reload), 1);
  EXPECT_EQ(Plays(snd_pistol), 0);  // the press that picks it up never fires it
  // It sits at the player's hand.
  EXPECT_EQ(Num(w, "x"), Num(player, "x") + 2);
  EXPECT_EQ(Num(w, "y"), Num(player, "y") + 15);
}

TEST_F(WeaponsTest, NoPickUpWithoutAFreshPressOrWithoutAmmunition) {
  CInstance* player = Player(100, 128);
  game.KeyDown(kControl);
  game.Step();
  CInstance* walkedOnto = game.Create(obj_pistol, 100, 144);  // Control already down
  game.Step(2);
  EXPECT_EQ(Num(walkedOnto, "held"), 0);
  // Control is let go and the first pistol removed, so the second half has a fresh press. The
  // empty magazine is then the only thing that prevents the pick-up.
  Release(kControl);
  game.Builtin("instance_destroy", {}, walkedOnto);
  CInstance* empty = game.Create(obj_pistol, 100, 144);
  game.SetVar(empty, "ammo", 0);
  game.KeyDown(kControl);
  game.Step();
  EXPECT_EQ(Num(empty, "held"), 0);
  EXPECT_EQ(Num(player, "holding"), 0);
  Release(kControl);
}

TEST_F(WeaponsTest, FallingOntoAWeaponNeverPicksItUp) {
  // The player's box is 32 rows high, so from y 112 a fall of 2 brings its lowest row from 143 to
  // 145, onto the weapon at y 144. The press is fresh and the pistol loaded, which leaves the fall
  // as the only reason for no pick-up.
  CInstance* player = Player(100, 112);
  game.SetVar(player, "vspeed", 2);
  game.SetVar(player, "disablecontrols", 1);  // it keeps falling by the speed given
  CInstance* w = game.Create(obj_pistol, 100, 144);
  game.SetVar(w, "vspeed", 0);
  game.KeyDown(kControl);
  game.Step();
  EXPECT_EQ(Num(w, "held"), 0);
  EXPECT_EQ(Num(player, "holding"), 0);
  Release(kControl);
}

TEST_F(WeaponsTest, APistolFiresTwentyNineStepsAfterThePickUpThenEveryThirty) {
  // The shot's damage depends on the powerup value: 3 and 4 turn the pistol's 10 into 40, while 1
  // and 7 leave it at 10.
  struct Row {
    double facing, character, damage;
  };
  for (const Row& r : {Row{1, 1, 10}, Row{-1, 3, 40}, Row{1, 4, 40}, Row{1, 7, 10}}) {
    game.SetGlobal("powerup", r.character);
    Player(100, 128, r.facing);
    CInstance* w = game.Create(obj_pistol, 100 + 2 * r.facing, 144);
    game.KeyDown(kControl);
    game.Step();  // P: the pick-up; the key's state is cleared, so it has to go down again
    ASSERT_EQ(Num(w, "held"), 1);
    game.KeyUp(kControl);
    game.Step();
    game.KeyDown(kControl);
    game.ClearCalls();
    // The release took step P + 1, so these 27 steps end at P + 28. Control is held throughout, so
    // the silence comes from the reload interval and not from a missing press.
    game.Step(27);  // P + 28
    EXPECT_EQ(Plays(snd_pistol), 0) << r.facing;
    game.Step();  // P + 29
    EXPECT_EQ(Plays(snd_pistol), 1) << r.facing;
    EXPECT_EQ(Num(w, "ammo"), 39);
    EXPECT_EQ(game.Global("ammo").real(), 39);
    ASSERT_EQ(game.Count(obj_gunshot), 1u);
    CInstance* shot = game.First(obj_gunshot);
    EXPECT_EQ(Num(shot, "hspeed"), 12 * r.facing) << r.facing;
    EXPECT_EQ(Num(shot, "damage"), r.damage) << r.character;
    EXPECT_EQ(Num(shot, "x"), Num(w, "x"));
    EXPECT_EQ(Num(shot, "y"), Num(w, "y") + 3);
    // The interval runs anew from the first shot at P + 29: 29 silent steps, then the second shot
    // at P + 59 while the key stays down.
    game.Step(29);
    EXPECT_EQ(Plays(snd_pistol), 1);
    game.Step();
    EXPECT_EQ(Plays(snd_pistol), 2);
    game.KeyUp(kControl);
    game.Step();
    // Everything the row made is removed, since the counts above expect exactly one shot and the
    // next row creates its own player and pistol.
    for (int32_t object : {obj_gunparent, obj_gunshot, obj_zazev}) {
      for (CInstance* i : game.Instances(object)) game.Builtin("instance_destroy", {}, i);
    }
    game.Step();
  }
}

TEST_F(WeaponsTest, SpaceThrowsAWeaponAndReleasingControlOnlyAnEmptyOne) {
  CInstance* player = nullptr;
  CInstance* w = PickUp(obj_pistol, player);
  Release(kControl);  // loaded: nothing happens
  EXPECT_EQ(Num(w, "held"), 1);
  EXPECT_EQ(Plays(snd_kick), 0);
  game.Press(kSpace);
  EXPECT_EQ(Num(w, "held"), 0);
  EXPECT_EQ(Num(w, "depth"), 0);
  // The throw resets the reload, so progress made in the hand is lost. The global ammo drops to 0
  // as well, although the weapon itself still holds 40.
  EXPECT_EQ(Num(w, "cooldown"), 0);
  EXPECT_EQ(Num(w, "ammo"), 40);  // it keeps its ammunition
  EXPECT_EQ(game.Global("ammo").real(), 0);
  EXPECT_EQ(Num(player, "holding"), 0);
  EXPECT_EQ(Plays(snd_kick), 1);
  // An empty weapon in hand goes when Control is let go.
  game.Builtin("instance_destroy", {}, w);
  game.Builtin("instance_destroy", {}, player);
  CInstance* empty = PickUp(obj_laser, player);
  // The laser is emptied by hand after the pick-up, because an empty one could not have been
  // picked up. Control stays down for three steps to show that being empty is not enough and the
  // release is needed.
  game.SetVar(empty, "ammo", 0);
  game.Step(3);
  EXPECT_EQ(Num(empty, "held"), 1);
  Release(kControl);
  EXPECT_EQ(Num(empty, "held"), 0);
}

TEST_F(WeaponsTest, WithControlsOffTheWeaponFollowsButNeitherFiresNorIsThrown) {
  CInstance* player = nullptr;
  // The weapon with an interval of 3 is used on purpose: in the ten steps below it would have
  // fired several times if the controls were on.
  CInstance* w = PickUp(obj_pistol_rapidplus, player);
  game.SetVar(player, "disablecontrols", 1);
  game.SetVar(player, "direct", -1);
  // The key goes up and down again, so the weapon sees both a release and a fresh press while the
  // controls are off.
  game.KeyUp(kControl);
  game.Step();
  game.KeyDown(kControl);
  game.ClearCalls();
  game.Step(10);
  game.Press(kSpace);
  EXPECT_EQ(Num(w, "held"), 1);
  // The weapon still takes over the player's facing, and its offset is mirrored with it, from 2
  // pixels right to 2 pixels left.
  EXPECT_EQ(Num(w, "direct"), -1);
  EXPECT_EQ(Num(w, "x"), Num(player, "x") - 2);
  EXPECT_EQ(Plays(snd_rapidfire), 0);
  EXPECT_EQ(Num(w, "ammo"), 300);
  game.KeyUp(kControl);
}

TEST_F(WeaponsTest, AnEmptyLyingWeaponVanishesOnceWhollyOutsideTheView) {
  // The grown view runs from -16 to 400. At x 409 the mask starts at 401 and the weapon goes,
  // while at 408 it starts at 400 and stays. On the left, -24 ends at -17 and goes, while -23 ends
  // at -16 and stays. The loaded weapon at 420 is just as far outside and is kept.
  struct Row {
    double x, ammo;
    bool stays;
  };
  // The mask spans x - 8 to x + 7; the view is 0-384, grown by 16.
  for (const Row& r : {Row{409, 0, false}, Row{408, 0, true}, Row{420, 5, true}, Row{-24, 0, false}, Row{-23, 0, true}}) {
    CInstance* w = game.Create(obj_pistol, r.x, 100);
    Value id = Id(w);
    game.SetVar(w, "ammo", r.ammo);
    game.Step();
    EXPECT_EQ(Exists(id), r.stays) << r.x << " " << r.ammo;
    if (Exists(id)) game.Builtin("instance_destroy", {}, w);
  }
}

TEST_F(WeaponsTest, StandInsForThePlayerCarryTheWeaponBelowThem) {
  // Two of the holders hide the weapon and are given its sprite in myitem instead. The other two
  // leave it visible one pixel higher, and obj_jumpspawn is the one whose holding is not set.
  struct Row {
    int32_t holder;
    double below;
    double visible;
    bool holding;
  };
  const Row rows[] = {{obj_warpzazev, 16, 0, true},
                      {obj_doorzazev, 16, 0, true},
                      {obj_warpnoteblock, 15, 1, true},
                      {obj_jumpspawn, 15, 1, false}};
  for (const Row& r : rows) {
    CInstance* holder = game.Create(r.holder, 150, 80);
    // Starting from 0 makes sure that a 2 read afterwards was written by the weapon.
    game.SetVar(holder, "holding", 0);
    // The note block that launches this stand-in gives it the player's facing, which it draws by.
    if (r.holder == obj_warpnoteblock) game.SetVar(holder, "direct", 1);
    CInstance* w = game.Create(obj_laser, 40, 100);
    // There is no player to pick the weapon up, so held is set by hand. In the step it then finds
    // the one holder that exists.
    game.SetVar(w, "held", 1);
    game.Step();
    EXPECT_EQ(Num(w, "x"), Num(holder, "x")) << r.holder;
    EXPECT_EQ(Num(w, "y"), Num(holder, "y") + r.below) << r.holder;
    EXPECT_EQ(Num(w, "visible"), r.visible) << r.holder;
    EXPECT_EQ(Num(holder, "holding"), r.holding ? 2 : 0) << r.holder;
    if (r.holder == obj_warpzazev || r.holder == obj_doorzazev) {
      EXPECT_EQ(Num(holder, "myitem"), spr_laser) << r.holder;
    }
    game.Builtin("instance_destroy", {}, w);
    game.Builtin("instance_destroy", {}, holder);
  }
  // With no holder left the weapon is let go where it is.
  CInstance* w = game.Create(obj_laser, 40, 100);
  game.SetVar(w, "held", 1);
  game.Step();
  EXPECT_EQ(Num(w, "held"), 0);
}

TEST_F(WeaponsTest, AWeaponIsDrawnGreyWhileEmptyOrReloading) {
  // Reloading shows as grey only while the cooldown is above 10 and below its maximum: 10 of 30 is
  // white, 11 and 29 are grey, and 30 is white again. At 5 of 6 it is still white, so a weapon
  // with such a short interval does not flicker between shots. An empty one is grey even when
  // fully reloaded.
  struct Row {
    double ammo, cooldown, maxcooldown;
    double blend;
  };
  const Row rows[] = {{0, 30, 30, kGrey},  {5, 11, 30, kGrey},  {5, 29, 30, kGrey},  {5, 10, 30, kWhite},
                      {5, 30, 30, kWhite}, {5, 0, 30, kWhite},  {5, 5, 6, kWhite}};
  CInstance* w = game.Create(obj_pistol, 100.6, 60);
  game.SetVar(w, "direct", -1);
  game.Record({"draw_sprite_ext"});
  for (const Row& r : rows) {
    game.SetVar(w, "ammo", r.ammo);
    game.SetVar(w, "cooldown", r.cooldown);
    game.SetVar(w, "maxcooldown", r.maxcooldown);
    game.ClearCalls();
    game.Step();
    const harness::Call* drawn = nullptr;
    // Other objects may draw with the same function in this step, so the call is picked out by the
    // pistol's sprite.
    for (const harness::Call& c : game.Calls())
      if (c.name == "draw_sprite_ext" && c.args[0].real() == spr_pistol) drawn = &c;
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->args[2].real(), 101);  // x rounded
    EXPECT_EQ(drawn->args[4].real(), -1);   // mirrored by its facing
    EXPECT_EQ(drawn->args[7].real(), r.blend) << r.ammo << " " << r.cooldown << "/" << r.maxcooldown;
  }
}

TEST_F(WeaponsTest, TheReloadBarShowsOverThePlayerWhileTheCarriedWeaponReloads) {
  CInstance* player = nullptr;
  CInstance* w = PickUp(obj_pistol, player);
  Release(kControl);
  game.Record({"draw_line", "draw_set_colour"});
  game.SetVar(w, "cooldown", 14);  // 15 after this step's count
  game.ClearCalls();
  game.Step();
  std::vector<std::vector<double>> calls;
  for (const harness::Call& c : game.Calls()) {
    std::vector<double> args;
    for (const Value& a : c.args) args.push_back(a.real());
    calls.push_back(args);
  }
  double left = Num(player, "bbox_left") - 4, top = Num(player, "bbox_top") - 2, right = Num(player, "bbox_right") + 3;
  // A full red line comes first and a yellow one over it for the part already reloaded, 15 / 30 *
  // 16 = 8 pixels here. The colours are GameMaker numbers with red in the lowest byte, so 65535 is
  // red plus green. White is set again at the end so that later drawing is not tinted.
  const std::vector<std::vector<double>> want = {
      {255}, {left, top, right, top}, {65535}, {left, top, left + 15.0 / 30 * 16, top}, {kWhite}};
  // Comparing the whole list checks the order of the calls and that there is no further one.
  EXPECT_EQ(calls, want);
  // Ready again: no bar.
  game.SetVar(w, "cooldown", 30);
  game.ClearCalls();
  game.Step();
  EXPECT_TRUE(game.Calls().empty());
}

TEST_F(WeaponsTest, EachWeaponsShotIsMadeAndSetUpByItsTable) {
  // The flamethrower's dx of 8 holds for facing 1 only, and the loop works out the other side.
  // Where damage is -1, the checks of damage, pierce and height are skipped.
  struct Row {
    int32_t weapon, sound, shot;  // the one sound played: the weapon's, or its shot's own
    double dx, dy, speed;  // the shot's place from the weapon's, and its speed for facing 1
    double damage;         // for character 1; -1: none given
    double pierce;
  };
  const Row rows[] = {
      {obj_pistol, snd_pistol, obj_gunshot, 0, 3, 12, 10, 0},
      {obj_pistol_rapid, snd_rapidfire, obj_gunshot, 0, 4, 12, 5, 0},
      {obj_pistol_pierce, snd_powershot, obj_gunshot, 0, 3, 12, 15, 1},
      {obj_pistol_plus, snd_pistolplus, obj_gunshot, 0, 3, 12, 20, 0},
      {obj_pistol_rapidplus, snd_rapidfire, obj_gunshot, 0, 11, 12, 5, 0},
      {obj_pistol_xtreme, snd_powershot, obj_gunshot, 0, 4, 12, 200, 1},
      {obj_rocketlauncher, snd_rocket, obj_rocket, 0, 4, 4, -1, 0},
      {obj_rocketlauncher_arc, snd_rocket, obj_rocket_angle, 0, 4, 2.5, -1, 0},
      {obj_rocketlauncher_homing, snd_rocket, obj_rocket_homing, 0, 4, 2.5, -1, 0},
      {obj_grenadelauncher, snd_click, obj_grenade, 0, 1, 1, -1, 0},
      {obj_laser, snd_laserblast, obj_lasershot, 0, 5, 6, 10, 0},
      {obj_laser_rapid, snd_laserblast, obj_lasershot, 0, 2, 6, 3, 0},
      {obj_flamethrower, snd_podoboo, obj_flamethrower_fire, 8, -6, 6, -1, 0},
  };
  for (double facing : {1.0, -1.0}) {
    for (double character : {1.0, 3.0}) {
      game.SetGlobal("powerup", character);
      for (const Row& r : rows) {
        CInstance* w = game.Create(r.weapon, 200, 60);
        game.SetVar(w, "direct", facing);
        game.ClearCalls();
        // User event 5 fires directly, so neither a holder, a key press nor a finished reload is
        // needed, and each row is independent of timing.
        UserEvent(w, 5);
        std::string what = std::to_string(r.weapon) + " facing " + std::to_string(facing);
        EXPECT_EQ(Plays(r.sound), 1) << what;
        // The total is checked besides the named sound, so a weapon and its shot both making one
        // would fail.
        EXPECT_EQ(game.Calls().size(), 1u) << what;
        ASSERT_EQ(game.Count(r.shot), 1u) << what;
        CInstance* shot = game.First(r.shot);
        // The flame's offset is not symmetrical: facing right gives -8 + 16 = 8, and facing left
        // gives -8 - 16 = -24.
        double dx = r.weapon == obj_flamethrower ? -8 + 16 * facing : r.dx;
        // A flame puff starts up to 2 pixels either way from where it is made.
        double spread = r.weapon == obj_flamethrower ? 2 : 0;
        EXPECT_NEAR(Num(shot, "x"), 200 + dx, spread) << what;
        EXPECT_NEAR(Num(shot, "y"), 60 + r.dy, spread) << what;
        EXPECT_EQ(Num(shot, "hspeed"), r.speed * facing) << what;
        if (r.damage >= 0) {
          // Character 3 multiplies the damage by four for every gun and laser in the table, so the
          // pistol's 10 becomes 40 and the 200 becomes 800.
          EXPECT_EQ(Num(shot, "damage"), r.damage * (character == 3 ? 4 : 1)) << what;
          EXPECT_EQ(Num(shot, "pierce"), r.pierce) << what;
          // A piercing shot is drawn at twice the height, which sets it apart from an ordinary
          // one.
          EXPECT_EQ(Num(shot, "image_yscale"), r.pierce ? 2 : 1) << what;
        }
        if (r.weapon == obj_rocketlauncher) {
          EXPECT_EQ(Num(shot, "image_xscale"), facing) << what;
        }
        for (CInstance* i : game.Instances(r.shot)) game.Builtin("instance_destroy", {}, i);
        game.Builtin("instance_destroy", {}, w);
      }
    }
  }
}

TEST_F(WeaponsTest, AGrenadeFiredOnTheRunFliesFaster) {
  CInstance* w = game.Create(obj_grenadelauncher, 200, 60);
  game.SetVar(w, "direct", -1);
  // Writing x without a step leaves the previous position at 200, so the launcher appears to have
  // moved 4. That is added to the grenade's own speed of 1 in the direction it faces, which makes
  // -5.
  game.SetVar(w, "x", 196);  // moved 4 to the left in this step
  UserEvent(w, 5);
  ASSERT_EQ(game.Count(obj_grenade), 1u);
  EXPECT_EQ(Num(game.First(obj_grenade), "hspeed"), -5);
}

TEST_F(WeaponsTest, TheHomingLauncherLocksOnToTheNearestEnemyOncePerTarget) {
  CInstance* player = nullptr;
  CInstance* w = PickUp(obj_rocketlauncher_homing, player);
  Release(kControl);
  EXPECT_EQ(Num(w, "lockon"), -4);
  // The farther enemy is created first, so simply taking the first one found would give the wrong
  // target. They stand 200 and 60 pixels from the player.
  CInstance* far = game.Create(obj_goomba, 300, 144);
  CInstance* near = game.Create(obj_goomba, 160, 144);
  for (CInstance* e : {far, near}) game.Builtin("alarm_set", {10, -1}, e);
  game.ClearCalls();
  game.Step(3);
  EXPECT_EQ(Num(w, "lockon"), Num(near, "id"));
  EXPECT_EQ(Num(w, "lockonprev"), Num(near, "id"));
  // Three steps give one sound, because it is played when the target changes and not while the
  // same one stays locked. After that lockonprev equals lockon.
  EXPECT_EQ(Plays(snd_move), 1);
  // Its marker at the middle of the target.
  game.Record({"draw_sprite"});
  // From here only draw_sprite is recorded, so the marker has to be the single such call in the
  // step.
  game.ClearCalls();
  game.Step();
  ASSERT_EQ(game.Calls().size(), 1u);
  const harness::Call& mark = game.Calls()[0];
  EXPECT_EQ(mark.args[0].real(), spr_target);
  EXPECT_EQ(mark.args[2].real(), (Num(near, "bbox_left") + Num(near, "bbox_right")) / 2);
  EXPECT_EQ(mark.args[3].real(), (Num(near, "bbox_top") + Num(near, "bbox_bottom")) / 2);
  // With the target gone and no enemy in view, the lock stays on the id and nothing is marked.
  game.Builtin("instance_destroy", {}, near);
  game.Builtin("instance_destroy", {}, far);
  game.ClearCalls();
  game.Step();
  EXPECT_TRUE(game.Calls().empty());
  EXPECT_NE(Num(w, "lockon"), -4);
}

TEST_F(WeaponsTest, TheRapidLaserSoundsOnTheFirstShotAndEveryThird) {
  CInstance* player = nullptr;
  CInstance* w = PickUp(obj_laser_rapid, player);
  // The press that picked the laser up is let go first, so that the burst below starts with on at
  // 0.
  Release(kControl);
  game.KeyDown(kControl);
  game.ClearCalls();
  game.Step(9);
  // The count goes up by one for each step of firing. Nine steps give the opening snd_laserblast
  // once and snd_laser on every third count, which makes three.
  EXPECT_EQ(Num(w, "on"), 9);
  EXPECT_EQ(Plays(snd_laserblast), 1);
  EXPECT_EQ(Plays(snd_laser), 3);
  Release(kControl);
  // Letting go sets the count back to 0, and this is what makes the next press open with
  // snd_laserblast again.
  EXPECT_EQ(Num(w, "on"), 0);
  game.KeyDown(kControl);
  game.ClearCalls();
  // Two steps stop short of the third count, so the new burst has its opening sound and no
  // snd_laser yet.
  game.Step(2);
  EXPECT_EQ(Plays(snd_laserblast), 1);  // a new burst
  EXPECT_EQ(Plays(snd_laser), 0);
  game.KeyUp(kControl);
}

}  // namespace
