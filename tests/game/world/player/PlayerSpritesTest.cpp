// The player's sprite scripts and its death debris.
#include <gtest/gtest.h>

#include "tests/game/harness/GameHarness.h"

namespace {

// The position in this list is the slot's offset inside a character's block of sprites, so
// reordering it breaks the numbers expected below.
const char* const kSlots[] = {"walk", "jump", "run", "runjump", "skid", "climb",
                              "swim", "hold", "duck", "warp", "slide", "kick"};

// Each character takes 13 consecutive sprites, the twelve slots and then its debris sprite. Slot
// "kick" of character 8 is 11 + 13 * 7 = 102, and that character's debris sprite follows as 103.
TEST(PlayerSprites, EverySlotOfEveryCharacter) {
  harness::Game game;
  ASSERT_TRUE(game.started());
  // The first and last sprites of the list anchor the numbering.
  EXPECT_EQ(spr_player_durian_walk, 0);
  EXPECT_EQ(spr_player_rhubarb_parts, 103);
  for (int character = 1; character <= 8; ++character) {
    game.SetGlobal("powerup", character);
    for (int slot = 0; slot < 12; ++slot)
      EXPECT_EQ(game.Script(std::string("scr_zazev") + kSlots[slot]).real(), slot + 13 * (character - 1))
          << kSlots[slot] << " of character " << character;
  }
  struct Case {
    double powerup;
    double walk;
  };
  // A fraction is dropped before the character is chosen: 5.9 counts as 5, whose block starts at
  // 13 * 4 = 52. Outside 1 to 8 both slots give 0 instead of walk plus 11.
  for (Case c : {Case{5.9, 52}, Case{0, 0}, Case{9, 0}, Case{-1, 0}, Case{8.5, 91}}) {
    game.SetGlobal("powerup", c.powerup);
    EXPECT_EQ(game.Script("scr_zazevwalk").real(), c.walk) << c.powerup;
    EXPECT_EQ(game.Script("scr_zazevkick").real(), c.walk == 0 ? 0 : c.walk + 11) << c.powerup;
  }
}

TEST(PlayerSprites, DebrisOfTheCharacter) {
  struct Case {
    double powerup;
    size_t pieces;
    int32_t partsSprite;
  };
  // Sprite 25 is 12 + 13 * 1, the last of the second character's block. Powerups 0 and 9 have no
  // character, so just the six organs appear and -1 stands for no debris sprite.
  for (Case c : {Case{1, 12, spr_player_durian_parts}, Case{2, 14, 25}, Case{8, 14, spr_player_rhubarb_parts},
                 Case{0, 6, -1}, Case{9, 6, -1}}) {
    harness::Game game;
    ASSERT_TRUE(game.started());
    game.GoTo(rm_template);
    game.SetGlobal("powerup", c.powerup);
    CInstance* dying = game.Create(obj_bodypart, 100, 100);
    // Counted after the dying instance is made, because that is an obj_bodypart too; the loop
    // below skips it for the same reason.
    size_t before = game.Count(obj_bodypart);
    game.Script("scr_zazevparts", {game.Var(dying, "id")});
    std::vector<CInstance*> pieces = game.Instances(obj_bodypart);
    ASSERT_EQ(pieces.size(), before + c.pieces) << c.powerup;
    size_t organs = 0, parts = 0;
    for (CInstance* p : pieces) {
      if (p == dying) continue;
      double sprite = game.Var(p, "sprite_index").real();
      organs += sprite == spr_organs;
      parts += sprite == c.partsSprite;
    }
    EXPECT_EQ(organs, 6u) << c.powerup;
    EXPECT_EQ(parts, c.pieces - 6) << c.powerup;
  }
}

}  // namespace
