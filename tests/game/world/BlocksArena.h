// A play arena for blocks: sounds recorded, a player to jump at a block from below or to stand on it,
// and the instances an object has at a place.
#pragma once

#include <string>
#include <vector>

#include "tests/game/world/PlayArena.h"

namespace arena {

// A bump's bounce ends 7 steps after it (a stage per alarm number would give 8).
constexpr int kBounce = 7;

class BlocksArena : public PlayArena {
 protected:
  void SetUp() override {
    PlayArena::SetUp();
    game.Record({"audio_play_sound"});
  }

  // The player with its standing mask (x - 5 to x + 4, y + 5 to y + 31), its health full.
  CInstance* Shaped(double x, double y, double state = 0, double vspeed = 0) {
    CInstance* p = Player(x, y);
    game.SetVar(p, "mask_index", spr_bigmask);
    game.SetVar(p, "state", state);
    game.SetVar(p, "vspeed", vspeed);
    game.SetVar(p, "health", 25);
    return p;
  }
  // Jumping, its head in the row under the cell at (x, y).
  CInstance* Under(double x, double y, double vspeed = -1) { return Shaped(x + 8, y + 11, 2, vspeed); }
  // Standing, its feet on the cell's top row.
  CInstance* On(double x, double y) { return Shaped(x + 8, y - 31, 0); }

  // One step of a jump at the block's underside; the player is gone afterwards.
  void Bump(CInstance* block) {
    CInstance* p = Under(Num(block, "x"), Num(block, "y"));
    game.Step();
    game.Builtin("instance_destroy", {}, p);
  }

  // The instances of an object (children too) at (x, y).
  std::vector<CInstance*> At(int32_t object, double x, double y) {
    std::vector<CInstance*> found;
    for (CInstance* i : game.Instances(object))
      if (Num(i, "x") == x && Num(i, "y") == y) found.push_back(i);
    return found;
  }
  // The instances of an object made at (x, y), wherever they went since.
  std::vector<CInstance*> MadeAt(int32_t object, double x, double y) {
    std::vector<CInstance*> found;
    for (CInstance* i : game.Instances(object))
      if (Num(i, "xstart") == x && Num(i, "ystart") == y) found.push_back(i);
    return found;
  }
  void Perform(CInstance* inst, int type, int number) { game.Builtin("event_perform", {type, number}, inst); }
  double Health(CInstance* p) { return Num(p, "health"); }
};

}  // namespace arena
