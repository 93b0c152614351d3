// Gun and message modifiers in play: the carrier arms what it touches on its cell or the cell
// below, and is gone after three steps whatever it touched.
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/world/PlayArena.h"
#include "tests/game/world/SectionArena.h"

namespace {

using arena::PlayArena;
using harness::Value;

// Lays a carrier on a cell, steps the game and reads what the object there has taken: a gun, one
// slot of the boss's three guns, or a message text. Guns are sprite numbers, kept as double to
// compare directly with what the game returns. The last test starts from level data instead of
// placed instances and expects the same handover once the section is entered.
constexpr double kPistol = spr_pistol, kLaser = spr_laser, kFlamethrower = spr_flamethrower;
constexpr double kModifierX = 160, kModifierY = 96;

class GunModifiersTest : public PlayArena {
 protected:
  CInstance* Gun(double x, double y, double gun) {
    CInstance* m = game.Create(obj_cc_gun, x, y);
    game.SetVar(m, "modify", gun);
    return m;
  }
  // The boss placed on the modifier cell's column with its three pistols.
  CInstance* Boss(double y) {
    CInstance* boss = game.Create(obj_warbro_pentagram, kModifierX + 8, y);
    // All three slots begin with the pistol, so the one slot the carrier changes stands out.
    game.SetVar(boss, "gun", game.Builtin("array_create", {3, kPistol}));
    return boss;
  }
  std::vector<double> BossGuns(CInstance* boss) {
    std::vector<double> guns;
    for (int slot = 0; slot < 3; ++slot) guns.push_back(game.VarAt(boss, "gun", slot).real());
    return guns;
  }
};

TEST_F(GunModifiersTest, TheCarrierArmsAGunEnemyOnItsCellOrTheCellBelow) {
  struct Row {
    const char* what;
    int32_t object;
    double x, y;  // where the enemy stands, from the modifier's cell
    double modify;
    bool armed;
  };
  // Cells are 16 pixels high: with the carrier at y 96, an enemy at 112 is still armed and one at
  // 128 is not.
  const Row rows[] = {
      {"war bro on the cell", obj_warbro, 8, 0, kFlamethrower, true},
      {"patrol on the cell", obj_warbro_patrol, 8, 0, kLaser, true},
      {"spawner on the cell", obj_security_spawner, 0, 16, kLaser, true},
      {"war bro only in the cell below", obj_warbro, 8, 16, kFlamethrower, true},
      {"war bro two cells below", obj_warbro, 8, 32, kFlamethrower, false},
      {"goomba on the cell", obj_goomba, 0, 0, kFlamethrower, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    CInstance* enemy = game.Create(r.object, kModifierX + r.x, kModifierY + r.y);
    game.SetVar(enemy, "gun", kPistol);
    // The id is taken before stepping, because it is still needed after the carrier may have been
    // destroyed.
    Value carrier = Id(Gun(kModifierX, kModifierY, r.modify));
    game.Step();
    EXPECT_EQ(Num(enemy, "gun"), r.armed ? r.modify : kPistol);
    // A carrier that arms something goes in the first step. One that finds no target lasts longer,
    // and the two further steps below complete its three.
    EXPECT_EQ(Exists(carrier), !r.armed);
    game.Step(2);
    EXPECT_FALSE(Exists(carrier));
    Remove(r.object);
  }
}

TEST_F(GunModifiersTest, TheBossSlotFollowsTheCarriersRowAgainstItsStart) {
  struct Row {
    const char* what;
    double dy;  // the carrier's y from the boss's start
    std::vector<double> guns;
  };
  // A carrier on the boss's start row changes slot 1, one 16 lower changes slot 0 and one 16
  // higher slot 2. A difference of 0.000001 still counts as the same row.
  const Row rows[] = {
      {"on the start row", 0, {kPistol, kLaser, kPistol}},
      {"within the tolerance of it", 0.000001, {kPistol, kLaser, kPistol}},
      {"lower on the screen", 16, {kLaser, kPistol, kPistol}},
      {"higher on the screen", -16, {kPistol, kPistol, kLaser}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    CInstance* boss = Boss(kModifierY);
    Gun(kModifierX, kModifierY + r.dy, kLaser);
    game.Step();
    EXPECT_EQ(BossGuns(boss), r.guns);
    EXPECT_EQ(game.Count(obj_cc_gun), 0u);
    Remove(obj_warbro_pentagram);
  }
}

TEST_F(GunModifiersTest, TheMessageCarrierGivesAMessageBlockItsText) {
  CInstance* block = game.Create(obj_messageblock, kModifierX, kModifierY);
  CInstance* message = game.Create(obj_cc_message, kModifierX, kModifierY);
  game.SetVar(message, "cc_text", "Behind you!");
  game.Step();
  EXPECT_EQ(game.Var(block, "varmsg").text(), "Behind you!");
  EXPECT_EQ(game.Count(obj_cc_message), 0u);

  // Alone it only waits out its three steps.
  game.Create(obj_cc_message, kModifierX + 64, kModifierY);
  // After two steps it must still be there, so that the third is shown to be the one that ends it.
  game.Step(2);
  EXPECT_EQ(game.Count(obj_cc_message), 1u);
  game.Step();
  EXPECT_EQ(game.Count(obj_cc_message), 0u);
}

class GunModifierSectionTest : public arena::SectionArena {};

TEST_F(GunModifierSectionTest, AGunPlacedOnAWarBrosCellArmsItInPlay) {
  NewLevel();
  Put("OBJECTS", "10,6", "Clone");
  // The gun is tied to the enemy only by the same cell key, "10,6", in a separate list of the
  // section.
  Put("MODIFIERS", "10,6", "Flamethrower");
  Enter();
  ASSERT_EQ(game.Count(obj_warbro), 1u);
  EXPECT_EQ(Num(game.First(obj_warbro), "gun"), kFlamethrower);
  EXPECT_EQ(game.Count(obj_cc_gun), 0u);
}

}  // namespace
