// The buttons an editor window owns, read back as plain values.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "tests/game/harness/GameHarness.h"

namespace windowbuttons {

struct Button {
  double id;
  double x, y;
  std::string notify, text;
  double image, frame;
};

// The window's buttons (notifyto its id) in creation order.
inline std::vector<Button> Owned(harness::Game& game, CInstance* w) {
  std::vector<Button> out;
  double id = game.Var(w, "id").real();
  for (CInstance* b : game.Instances(obj_button)) {
    harness::Value owner = game.Var(b, "notifyto");
    if (!owner.isNumber() || owner.real() != id) continue;
    out.push_back({game.Var(b, "id").real(), game.Var(b, "x").real(), game.Var(b, "y").real(),
                   game.Var(b, "notify").text(), game.Var(b, "text").text(), game.Var(b, "image").real(),
                   game.Var(b, "frame").real()});
  }
  std::sort(out.begin(), out.end(), [](const Button& a, const Button& b) { return a.id < b.id; });
  return out;
}

// The page's icons or text buttons: everything below the tab row.
inline std::vector<Button> Icons(harness::Game& game, CInstance* w) {
  std::vector<Button> out;
  for (const Button& b : Owned(game, w))
    if (b.y > 40) out.push_back(b);
  return out;
}

// The tab row: the buttons at the top but Close.
inline std::vector<Button> Tabs(harness::Game& game, CInstance* w) {
  std::vector<Button> out;
  for (const Button& b : Owned(game, w))
    if (b.y <= 40 && b.notify != "CLOSE") out.push_back(b);
  return out;
}

}  // namespace windowbuttons
