// Pipe warps that send the player into a pipe, the warp destinations within and between sections,
// and the section change a warp starts.
#include "game/common/Data.h"
#include "game/common/Script.h"
#include "game/common/Sound.h"
#include "game/world/items/Warps.h"

using game::Code;
using game::Value;

namespace {

// One pipe mouth: the held key, where the player is looked for (the strip moved 2 pixels out of
// the pipe), where the travelling player starts and its heading.
struct Pipe {
  double testDx, testDy;
  double startDx, startDy;
  double direction;
};

constexpr Pipe kTopPipe{0, -2, 16, -32, 270};
constexpr Pipe kBottomPipe{0, 2, 16, 16, 90};
constexpr Pipe kLeftPipe{-2, 0, -16, 0, 0};
constexpr Pipe kRightPipe{2, 0, 32, 0, 180};

void EnterPipe(Code& c, const Pipe& pipe) {
  double x = c.get(V_x).real(), y = c.get(V_y).real();
  if (!game::MeetsAt(c, x + pipe.testDx, y + pipe.testDy, obj_zazev)) return;
  game::Play(c, snd_warp);
  Value traveller = c.call(F_instance_create, {x + pipe.startDx, y + pipe.startDy, obj_warpzazev});
  c.setOf(traveller, V_direction, pipe.direction);
  c.with(obj_zazev, [&] { c.call(F_instance_destroy); });
}

}  // namespace

namespace game {

void StartSectionChange(Code& c, double arrival) {
  Code::setGlobal(V_postchange, arrival);
  Code::setGlobal(V_section, c.get(V_my_section));
  Code::setGlobal(V_post_section, c.get(V_my_dest));
  c.call(F_room_restart);
}

}  // namespace game

void zbl_Object_obj_warptop_Keyboard_40(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_warptop_Keyboard_40", self, other);
  EnterPipe(c, kTopPipe);
}

void zbl_Object_obj_warpbottom_Keyboard_38(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_warpbottom_Keyboard_38", self, other);
  EnterPipe(c, kBottomPipe);
}

void zbl_Object_obj_warpleft_Keyboard_39(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_warpleft_Keyboard_39", self, other);
  EnterPipe(c, kLeftPipe);
}

void zbl_Object_obj_warpright_Keyboard_37(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_warpright_Keyboard_37", self, other);
  EnterPipe(c, kRightPipe);
}

void zbl_Object_obj_postchange_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_postchange_Create_0", self, other);
  c.set(V_postx, 0);
  c.set(V_posty, 0);
}

void zbl_Object_obj_warproom_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_warproom_Create_0", self, other);
  c.set(V_my_dest, "");
  c.set(V_my_section, "");
}
