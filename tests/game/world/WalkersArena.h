// PlayArena with what the tests of the walkers and plants share: hits, stomps, body pieces, a player
// pinned where it is put, and stepping until something happens.
#pragma once

#include <algorithm>
#include <functional>
#include <vector>

#include "tests/game/world/PlayArena.h"

namespace arena {

class WalkersArena : public PlayArena {
 protected:
  // The frames of the body pieces of the sprite thrown so far, sorted.
  std::vector<double> PieceFrames(int32_t sprite) {
    std::vector<double> frames;
    for (CInstance* p : game.Instances(obj_bodypart))
      if (Num(p, "sprite_index") == sprite) frames.push_back(Num(p, "image_index"));
    std::sort(frames.begin(), frames.end());
    return frames;
  }
  void Remove(int32_t object) {
    for (CInstance* i : game.Instances(object)) game.Builtin("instance_destroy", {}, i);
  }

  // A hit of `damage` (the hit lock cleared first).
  void Hit(CInstance* enemy, double damage) {
    game.SetVar(enemy, "inv", 0);
    game.SetVar(enemy, "damage", damage);
    UserEvent(enemy, 0);
  }

  // The player lands on the enemy from just above it as character `character`, in the shoe or not.
  void Stomp(CInstance* enemy, double character, bool shoe) {
    Remove(obj_zazev);
    game.SetGlobal("powerup", character);
    game.SetVar(enemy, "inv", 0);
    CInstance* p = Player(Num(enemy, "x"), Num(enemy, "bbox_top") - 32);
    game.SetVar(p, "vspeed", 2);
    game.SetVar(p, "stompstyle", shoe ? 1 : 0);
    zbl_Object_obj_enemyparent_Collision_0(enemy, p);
    Remove(obj_zazev);
  }

  // The player standing on a floor of its own, its feet at y + 32, so that it stays put.
  CInstance* PinnedPlayer(double x, double y) {
    Floor(x - 16, x + 16, y + 32);
    return Player(x, y);
  }

  // An x outside view 0 grown by 16 pixels.
  double OffViewX() {
    return game.GlobalAt("view_xview", 0).real() + game.GlobalAt("view_wview", 0).real() + 40;
  }

  // Steps until `done` holds (at most `limit` steps); the steps taken, or -1.
  int StepsUntil(const std::function<bool()>& done, int limit) {
    for (int n = 1; n <= limit; ++n) {
      game.Step();
      if (done()) return n;
    }
    return -1;
  }
};

}  // namespace arena
