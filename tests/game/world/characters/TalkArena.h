// PlayArena with what the talkers' tests share: arrays of pages and speakers, an NPC on a cell,
// the player in front of it, and the message box paged with Shift.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/world/PlayArena.h"

namespace arena {

class TalkArena : public PlayArena {
 protected:
  static constexpr int kShift = 16;
  static constexpr double kCellX = 160, kCellY = 96;

  // A game array holding the values in order.
  Value Array(const std::vector<Value>& values) {
    Value a = game.Builtin("array_create", {double(values.size()), 0});
    for (size_t i = 0; i < values.size(); ++i) game.Builtin("array_set", {a, double(i), values[i]});
    return a;
  }
  void Lines(CInstance* talker, const std::vector<Value>& pages, const std::vector<Value>& speakers) {
    game.SetVar(talker, "msg", Array(pages));
    game.SetVar(talker, "sel", Array(speakers));
  }
  int Length(CInstance* inst, const char* name) {
    return int(game.Builtin("array_length_1d", {game.Var(inst, name)}).real());
  }
  std::vector<std::string> Pages(CInstance* talker) {
    std::vector<std::string> pages;
    for (int i = 0; i < Length(talker, "msg"); ++i) pages.push_back(game.VarAt(talker, "msg", i).text());
    return pages;
  }

  // An NPC placed on the cell (column and row from the arena's cell) as the level catalogue does.
  CInstance* Npc(double frame = 0, int column = 0) {
    CInstance* npc = game.Create(obj_npc, kCellX + 16 * column + 8, kCellY);
    game.SetVar(npc, "image_index", frame);
    return npc;
  }
  // A player on a floor with its bounding box's left edge `front` pixels right of x (or its right
  // edge `-front` pixels left of it), looking `direct`.
  CInstance* PlayerBeside(double x, double front, double direct) {
    CInstance* p = Player(x + (front > 0 ? 64 : -64), kCellY, direct);
    Floor(x - 96, x + 96, kCellY + 32);
    game.Step();  // the mask of the standing player
    double left = Num(p, "bbox_left") - Num(p, "x"), right = Num(p, "bbox_right") - Num(p, "x");
    game.SetVar(p, "x", front > 0 ? x + front - left : x + front - right);
    return p;
  }
  CInstance* Box() { return game.First(obj_messagebox); }
  // Shift once the page in the box has been typed out.
  void NextPage() {
    game.Step(12);
    game.Press(kShift);
  }
};

}  // namespace arena
