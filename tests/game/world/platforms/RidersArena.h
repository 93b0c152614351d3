// WalkersArena with what the riders' tests share: a player beside or on a rider, the recorded
// sprite draws, and the carry-and-push contract of the riders that have it.
#pragma once

#include <string>
#include <vector>

#include "tests/game/world/WalkersArena.h"

namespace arena {

class RidersArena : public WalkersArena {
 protected:
  static constexpr double kX = 64, kY = 128;  // the rider's cell

  // The player with its standing mask, its box's left edge at `left` and its feet at `feet`.
  CInstance* PlayerAt(double left, double feet) {
    CInstance* p = Player(left, feet - 32);
    game.SetVar(p, "mask_index", spr_bigmask);
    game.SetVar(p, "x", left + (left - Num(p, "bbox_left")));
    return p;
  }

  // The frames of the recorded draw_sprite calls of a sprite, in order.
  std::vector<double> DrawnFrames(int32_t sprite) {
    std::vector<double> frames;
    for (const harness::Call& c : game.Calls())
      if (c.name == "draw_sprite" && c.args.size() >= 2 && c.args[0].real() == sprite) frames.push_back(c.args[1].real());
    return frames;
  }

  // A rider of `object` at (kX, kY) moving right at 1 carries a player standing on it unless a
  // wall is ahead of the player, and pushes a player it runs into, into a wall too.
  void ExpectCarriesAndPushes(int32_t object) {
    struct Row {
      const char* name;
      bool onTop, wall;
      double moved;
    };
    const Row rows[] = {{"standing", true, false, 1},
                        {"standing against a wall", true, true, 0},
                        {"in the way", false, false, 1},
                        {"in the way against a wall", false, true, 1}};
    for (const Row& r : rows) {
      SCOPED_TRACE(r.name);
      CInstance* rider = game.Create(object, kX, kY);
      game.SetVar(rider, "hspeed", 1);
      double right = Num(rider, "bbox_right");
      CInstance* p = r.onTop ? PlayerAt(kX + 2, kY) : PlayerAt(right + 1, kY + 16);
      game.SetVar(p, "invincible", -1);  // no hit from a blade
      if (!r.onTop) Floor(right + 1, right + 33, kY + 16);
      if (r.wall) game.Create(obj_solid, Num(p, "bbox_right") + 1, Num(p, "y"));
      double x = Num(p, "x");
      game.Step();
      EXPECT_EQ(Num(p, "x"), x + r.moved);
      if (r.onTop) {
        EXPECT_EQ(Num(p, "y"), kY - 32);
      }
      for (int32_t o : {object, obj_zazev, obj_solid}) Remove(o);
      game.Step();
    }
  }
};

}  // namespace arena
