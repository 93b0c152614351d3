// The bouncer: throws a player coming down into it at the right height up at 5.2 pixels a step.
#include "game/common/Data.h"
#include "game/common/Sound.h"

using game::Code;
using game::Value;

namespace {

constexpr double kThrow = -5.2;
constexpr double kPlaySpeed = 0.5;

}  // namespace

// Mirrored when a solid stands just left of it.
void zbl_Object_obj_bouncer_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bouncer_Create_0", self, other);
  double x = c.get(V_x).real(), y = c.get(V_y).real();
  if (game::PositionMeets(c, x - 25, y + 4, obj_solid)) c.set(V_image_xscale, -1);
  c.set(V_image_speed, 0);
}

// Only a player moving down with its top between 25 and 20 pixels above the bouncer's y.
void zbl_Object_obj_bouncer_Collision_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bouncer_Collision_0", self, other);
  double y = c.get(V_y).real();
  Value top = c.of(game::kOther, V_y);
  if (!(top < Value(y - 20) && top > Value(y - 25) && c.of(game::kOther, V_vspeed) > Value(0))) return;
  c.set(V_image_speed, kPlaySpeed);
  game::Play(c, snd_spring);
  c.with(game::kOther, [&] {
    c.userEvent(1);
    c.set(V_vspeed, kThrow);
  });
}

void zbl_Object_obj_bouncer_Other_7(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_bouncer_Other_7", self, other);
  c.set(V_image_speed, 0);
  c.set(V_image_index, 0);
}
