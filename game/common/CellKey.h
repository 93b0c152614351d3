// Cell keys of the level document ("column,row" in 16-pixel cells) and their pixel positions.
#pragma once

#include <string>

#include "game/common/Script.h"

namespace game {

// The side of a cell in pixels.
inline constexpr double kCell = 16;

// The most cells a section has across and down: what a saved level may hold and still open again.
inline constexpr double kMostCells = 10000;

struct CellPosition {
  double x;
  double y;
};

// The column is everything before the first comma, the row everything after it with further
// commas dropped; each is read by `real` (empty or non-numeric text gives 0) and times kCell.
inline CellPosition CellKeyPosition(Code& c, const Value& key) {
  std::string text = key.text(), column, row;
  bool pastComma = false;
  for (char ch : text) {
    if (ch == ',') pastComma = true;
    else (pastComma ? row : column) += ch;
  }
  return {c.call(F_real, {column}).real() * kCell, c.call(F_real, {row}).real() * kCell};
}

}  // namespace game
