// The moving pipe: a pipe reaching below the room, pushed by arrows under its top or circling,
// which carries a player on its top and shoves one in its way.
#include "game/common/Data.h"
#include "game/common/Drawing.h"
#include "game/common/Script.h"
#include "game/world/platforms/Riding.h"

using game::Code;
using game::NumberIs;
using game::kWhite;

namespace {

constexpr double kTopRows = 15;  // the top band's rows below y

// Arrows under the top band push a pipe on the track.
void PushByArrowsUnderTop(Code& c) {
  if (!NumberIs(c.get(V_type), riding::kOnTrack)) return;
  game::Box b = game::BoxOf(c);
  double bottom = c.get(V_y).real() + kTopRows;
  for (int32_t arrow : {obj_up, obj_down, obj_left, obj_right})
    if (game::InRect(c, b.left, b.top, b.right, bottom, arrow)) riding::PushByArrow(c, arrow);
}

}  // namespace

// The mask reaches far below the room: room_height - y times the sprite's height.
void zbl_Object_obj_movingpipe_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_movingpipe_Create_0", self, other);
  c.set(V_type, riding::kOnTrack);
  c.set(V_image_yscale, c.get(V_room_height).real() - c.get(V_y).real());
}

void zbl_Object_obj_movingpipe_Other_4(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_movingpipe_Other_4", self, other);
  riding::StartCircling(c);
}

void zbl_Object_obj_movingpipe_Step_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_movingpipe_Step_2", self, other);
  PushByArrowsUnderTop(c);
  riding::TurnOnCircle(c);
  riding::CarryAndPush(c, true);
}

// The top, then the body slice stretched down past the room's bottom.
void zbl_Object_obj_movingpipe_Draw_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_movingpipe_Draw_0", self, other);
  game::Value sprite = c.get(V_sprite_index), x = c.get(V_x);
  double y = c.get(V_y).real();
  c.call(F_draw_sprite, {sprite, 0, x, y});
  c.call(F_draw_sprite_ext, {sprite, 1, x, y + 16, 1, c.get(V_room_height), 0, kWhite, 1});
}
