// What the cheep-cheeps and the porcupuffer set at creation, and the pieces of their deaths.
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/world/WalkersArena.h"

namespace {

using arena::Contract;
using arena::WalkersArena;

using SwimmersTest = WalkersArena;

const std::vector<Contract>& Contracts() {
  static const std::vector<Contract> rows = {
      {obj_cheepcheep, 0, 0, -1, 40, {{10, 2}, {0, 10}}, 0.15, 0,
       {{"offset", 0}, {"offsetnext", 0}, {"swimspot", 100}, {"hopnow", 0}}, spr_cheep_parts, {0, 3}},
      {obj_spikedcheep, 0, 1, -1, 40, {{10, 2}, {0, 10}}, 0.15, 0,
       {{"offset", 0}, {"offsetnext", 0}, {"swimspot", 100}, {"hopnow", 0}}, spr_cheep_parts, {2, 3}},
      {obj_porchupuffer, 1, 2, -1, 60, {{0, 10}, {10, -1}}, 0.3, 0, {{"offset", 0}, {"offsetnext", 0}, {"hspeed", 0}},
       spr_porchu_parts, {0, 1, 2}},
  };
  return rows;
}

TEST_F(SwimmersTest, EachCreateSetsItsContract) {
  for (const Contract& r : Contracts()) {
    SCOPED_TRACE(r.object);
    ExpectContract(r);
  }
}

TEST_F(SwimmersTest, EachDeathThrowsItsOwnPieces) {
  for (const Contract& r : Contracts()) {
    SCOPED_TRACE(r.object);
    ExpectPieces(r);
  }
  // The green cheep-cheep, given its sprite after the Create as the catalogue does.
  CInstance* green = game.Create(obj_cheepcheep, 120, 100);
  game.SetVar(green, "sprite_index", spr_greencheep);
  UserEvent(green, 1);
  EXPECT_EQ(PieceFrames(spr_cheep_parts), (std::vector<double>{1, 3}));
  EXPECT_EQ(game.Count(obj_bodypart), 2u);
}

}  // namespace
