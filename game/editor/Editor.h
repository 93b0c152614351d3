// What the editor controller's sources share: its constants and the resize steps its End Step runs.
#pragma once

#include "game/common/CellKey.h"
#include "game/common/Data.h"
#include "game/common/Drawing.h"
#include "game/common/Keys.h"
#include "game/common/Script.h"

namespace editor {

using game::kCell;
using game::kControl;
using game::kDown;
using game::kLeft;
using game::kLeftButton;
using game::kMiddleButton;
using game::kRight;
using game::kRightButton;
using game::kShift;
using game::kSpace;
using game::kUp;
using game::kWhite;

// The toolbar strip in screen pixels: the cursor over it means `ready` 1.
constexpr double kBarLeft = 10, kBarTop = 4, kBarRight = 374, kBarBottom = 32;

// Shift with the arrows: grows or shrinks the section at its right and bottom edges.
void ResizeKeys(game::Code& c);
// Ends the repeat when an arrow or Shift comes up.
void ResizeReleaseCheck(game::Code& c);

// A placed thing or the brush: its sprite with offset and mirroring, then its extra parts; a sprite
// that does not exist draws nothing.
void DrawLook(game::Code& c);
// Whether any of what DrawLook draws can reach into view 0.
bool LookInView(game::Code& c);

using game::Entry;
using game::IsMap;

// Whether a value is the given text.
inline bool IsText(const game::Value& v, const char* text) {
  if (!v.isText()) return false;
  const char* own = Value_Text(v.get());
  return std::strcmp(own ? own : "", text) == 0;
}

}  // namespace editor
