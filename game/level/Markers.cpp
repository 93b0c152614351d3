// The marker catalogue: pipe warps, doors, warp markers and cannons, and path markers, as editor
// previews and as live objects of a played section.
#include "game/common/Script.h"
#include "game/common/CellKey.h"

using game::Code;
using game::Script;
using game::Value;

namespace {

// The level table below must never use this value as a real frame: the editor script skips its
// image_index write when a row holds it.
constexpr int32_t kMarkerFrameKept = -1000;  // a frame the row leaves as it is

// An attached sprite drawn over the preview (the lock or boards of a door).
struct Attached {
  int32_t sprite;
  double dx, dy;
};

// One row serves both scripts. The editor reads the sprite, frame, offsets and attached sprite,
// while play reads only the object and its shift. The two sets of distances are independent: Warp
// Cannon has an x offset of 8 in the editor but is created 16 to the right in play.
struct Marker {
  const char* name;
  int32_t editorSprite;
  int32_t editorFrame;  // kMarkerFrameKept: not set
  double xOffset, yOffset;
  const Attached* attached;
  int32_t object;
  double playDx, playDy;
};

// Rows keep a pointer to these, so they need static lifetime and must be declared before the
// table.
const Attached kLock{spr_door_lock, 0, 12};
const Attached kBoards{spr_door_boards, 0, 16};

// Rows are filled by position, so a new field has to go into each row in the same order as in the
// struct.
const Marker kMarkers[] = {
    {"Warp Top", spr_editor_warp_icons, kMarkerFrameKept, 8, 0, nullptr, obj_warptop, 0, 0},
    {"Warp Bottom", spr_editor_warp_icons, 1, 8, 0, nullptr, obj_warpbottom, 0, 0},
    {"Warp Left", spr_editor_warp_icons, 2, 0, 8, nullptr, obj_warpleft, 0, 0},
    {"Warp Right", spr_editor_warp_icons, 3, 0, 8, nullptr, obj_warpright, 0, 0},
    {"Door", spr_door, kMarkerFrameKept, 0, 16, nullptr, obj_door, 0, 16},
    {"Locked Door", spr_door, kMarkerFrameKept, 0, 16, &kLock, obj_door_locked, 0, 16},
    {"Hidden Door", spr_door_hidden, kMarkerFrameKept, 0, 16, nullptr, obj_door_hidden, 0, 16},
    {"Hidden Locked Door", spr_door_hidden, kMarkerFrameKept, 0, 16, &kLock, obj_door_hidden_locked, 0, 16},
    {"Bomb Door", spr_door, kMarkerFrameKept, 0, 16, &kBoards, obj_door_bomb, 0, 16},
    {"Death Door", spr_door_death, kMarkerFrameKept, 0, 16, nullptr, obj_door_death, 0, 16},
    {"Warp Marker", spr_editor_warp_icons, 10, 0, 0, nullptr, obj_postchange, 0, 0},
    {"Warp Cannon", spr_editor_warp_icons, 11, 8, 0, nullptr, obj_warpcannon, 16, 0},
    {"Diagonal Warp Cannon", spr_editor_warp_icons, 12, 8, 8, nullptr, obj_giantwarpcannon, 16, 0},
    {"Up", spr_up, kMarkerFrameKept, 0, 0, nullptr, obj_up, 0, 0},
    {"Down", spr_down, kMarkerFrameKept, 0, 0, nullptr, obj_down, 0, 0},
    {"Left", spr_left, kMarkerFrameKept, 0, 0, nullptr, obj_left, 0, 0},
    {"Right", spr_right, kMarkerFrameKept, 0, 0, nullptr, obj_right, 0, 0},
    {"End", spr_endmarker, kMarkerFrameKept, 0, 0, nullptr, obj_endmarker, 0, 0},
    {"Speed", spr_speedmarker, kMarkerFrameKept, 0, 0, nullptr, obj_speedmarker, 0, 0},
    {"Clockwise", spr_editor_modifier_icons, 31, 0, 0, nullptr, obj_clockwise, 0, 0},
    {"Counterclockwise", spr_editor_modifier_icons, 32, 0, 0, nullptr, obj_cclockwise, 0, 0},
    {"Clockwise Bottom", spr_editor_modifier_icons, 33, 0, 0, nullptr, obj_clockwiseb, 0, 0},
    {"Counterclockwise Bottom", spr_editor_modifier_icons, 34, 0, 0, nullptr, obj_cclockwiseb, 0, 0},
};

// The row of a value, compared whole and with case; null for no marker.
const Marker* FindMarker(const Value& value) {
  // A value that isn't text is turned away before its text is read.
  if (!value.isText()) return nullptr;
  std::string text = value.text();
  // The first match wins, so a second row with the same name would never be reached.
  for (const Marker& m : kMarkers)
    if (text == m.name) return &m;
  return nullptr;
}

}  // namespace

void zbl_Script_scr_gen_marker_editor(CInstance* self, CInstance* other, RValue* result, int32_t argc,
                                      RValue** args) {
  Script s("zbl_Script_scr_gen_marker_editor", self, other, result, argc, args);
  const Marker* m = FindMarker(s.arg(1));
  // An unknown name leaves the preview instance untouched.
  if (!m) return;
  // Inside this block the writes go to the instance given as argument 0, not to the script's
  // caller.
  s.with(s.arg(0), [&] {
    s.set(V_sprite_index, m->editorSprite);
    if (m->editorFrame != kMarkerFrameKept) s.set(V_image_index, m->editorFrame);
    // An offset of 0 is not written, so the instance keeps the value it already had.
    if (m->xOffset != 0) s.set(V_x_offset, m->xOffset);
    if (m->yOffset != 0) s.set(V_y_offset, m->yOffset);
    // This leaves only the block, which has nothing more to write for a row without an attached
    // sprite.
    if (!m->attached) return;
    s.set(V_a_l, 1);
    // For Locked Door, the writes at indices 0,0 to 0,4 store spr_door_lock, 0, 0, 12 and 1.
    s.setAt(V_a_s, 0, 0, m->attached->sprite);
    s.setAt(V_a_s, 0, 1, 0);
    s.setAt(V_a_s, 0, 2, m->attached->dx);
    s.setAt(V_a_s, 0, 3, m->attached->dy);
    s.setAt(V_a_s, 0, 4, 1);
  });
}

void zbl_Script_scr_gen_marker_level(CInstance* self, CInstance* other, RValue* result, int32_t argc,
                                     RValue** args) {
  Script s("zbl_Script_scr_gen_marker_level", self, other, result, argc, args);
  game::CellPosition at = game::CellKeyPosition(s, s.arg(0));
  const Marker* m = FindMarker(s.arg(1));
  // The shift is added to the cell's position: with the cell at 160, 96, a Door is created at 160,
  // 112 and a Warp Cannon at 176, 96. An unknown name creates nothing.
  if (m) s.call(F_instance_create, {at.x + m->playDx, at.y + m->playDy, m->object});
}
