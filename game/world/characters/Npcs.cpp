// Non-player characters: the lines they read from the text modifiers beside them, the "!" while
// the player could talk, and the talk itself page by page through the message box.
#include "game/common/Data.h"
#include "game/common/Drawing.h"
#include "game/common/Script.h"
#include "game/world/characters/Dialogue.h"

using game::Code;
using game::NumberIs;
using game::Value;
using game::kWhite;

namespace {

constexpr double kNarrator = 9;  // "NPC Noone": its own lines are narration
constexpr int32_t kTalkKey = 17;

// The speaker code of a line found in the NPC's row (row 0) or the row below (the player's answers).
double Speaker(Code& c, int row) {
  if (row == 1) return 0;
  return NumberIs(c.get(V_image_index), kNarrator) ? -1 : 1;
}

// The player stands 12 to 40 pixels in front of the NPC, over its height, facing it, free to move.
bool PlayerCouldTalk(Code& c) {
  if (!NumberIs(c.get(V_ready), 0) || !game::Exists(c, obj_zazev)) return false;
  Value direct = c.get(V_direct);
  if (direct == c.of(obj_zazev, V_direct)) return false;
  double x = c.get(V_x).real(), d = direct.real();
  Value near = game::RectFind(c, x + 12 * d, c.get(V_bbox_top), x + 40 * d, c.get(V_bbox_bottom), obj_zazev);
  return game::Found(near) && NumberIs(c.of(obj_zazev, V_disablecontrols), 0);
}

}  // namespace

void zbl_Object_obj_npc_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_npc_Create_0", self, other);
  c.setAt(V_msg, 0, "No message has been set. Please give me a text modifier!");
  c.setAt(V_sel, 0, 1);
  c.set(V_image_speed, 0);
  c.set(V_direct, -1);
  c.set(V_ready, 0);
  c.set(V_seesplayer, 0);
  c.set(V_box, game::kNoone);
}

// Its lines: text modifiers down each column (its row, then the row below) from its own cell to
// the right, until two probes in a row find none. Each one read is used up.
void zbl_Object_obj_npc_Other_4(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_npc_Other_4", self, other);
  if (NumberIs(c.get(V_image_index), kNarrator)) c.setAt(V_sel, 0, -1);
  double x = c.get(V_x).real(), y = c.get(V_y).real();
  int misses = 0, column = 0, row = 0, page = 0;
  while (misses < 2) {
    Value found = game::PointFind(c, x + 16 * column, y + 8 + 16 * row, obj_cc_text);
    if (!game::Found(found)) {
      ++misses;
    } else {
      misses = 0;
      c.setAt(V_msg, page, c.of(found, V_cc_text));
      c.setAt(V_sel, page, Speaker(c, row));
      ++page;
      c.with(found, [&] { game::Destroy(c); });
    }
    if (row == 0) {
      row = 1;
    } else {
      ++column;
      row = 0;
    }
  }
}

// Faces the camera's focus; shows "!" while the player could talk, and talks on the talk key.
void zbl_Object_obj_npc_Step_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_npc_Step_2", self, other);
  c.set(V_direct, c.of(obj_levelmanager, V_x) < c.get(V_x) ? -1 : 1);
  if (!PlayerCouldTalk(c)) {
    c.set(V_seesplayer, 0);
    return;
  }
  c.set(V_seesplayer, 1);
  if (c.call(F_keyboard_check_pressed, {kTalkKey}).truth() && NumberIs(c.of(obj_zazev, V_state), 0))
    dialogue::Open(c, c.get(V_image_index));
}

void zbl_Object_obj_npc_Other_25(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_npc_Other_25", self, other);
  if (!dialogue::NextPage(c)) dialogue::CloseBox(c);
}

void zbl_Object_obj_npc_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_npc_Draw_0", self, other);
  Value x = c.get(V_x), y = c.get(V_y);
  c.call(F_draw_sprite_ext, {c.get(V_sprite_index), c.get(V_image_index), x, y, c.get(V_direct), 1, 0, kWhite, 1});
  if (NumberIs(c.get(V_seesplayer), 1)) c.call(F_draw_sprite, {spr_spritefont, 0, x.real() - 4, y.real() - 12});
}
