// Veggie coins that fly up off a bumped block, beanstalks that grow vines (and vine warps at the
// room's top), and the zoda walker.
#include "game/common/Actions.h"
#include "game/common/Data.h"
#include "game/common/Script.h"
#include "game/common/Sound.h"

using game::Code;
using game::Value;

namespace {

constexpr int kSegment = 16;
constexpr double kClimbing = 3;

}  // namespace

// Counts at once and flies up.
void zbl_Object_obj_veggiecoin_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_veggiecoin_Create_0", self, other);
  Code::setGlobal(V_coins, Code::global(V_coins).real() + 1);
  c.set(V_image_speed, 0.15);
  c.set(V_vspeed, -4);
  c.set(V_gravity, 0.125);
  game::Play(c, snd_coin);
}

// Back below its start: a score and a sparkle at the start.
void zbl_Object_obj_veggiecoin_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_veggiecoin_Step_0", self, other);
  Value start = c.get(V_ystart);
  if (!(c.get(V_y) > start)) return;
  c.userEventOf(c.call(F_instance_create, {c.get(V_x), start, obj_score}), 0);
  c.call(F_instance_create, {c.get(V_x).real() + 8, start.real() - 8, obj_sparkletrail});
  game::Destroy(c);
}

void zbl_Object_obj_beanstalk_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_beanstalk_Create_0", self, other);
  c.set(V_image_speed, 0.15);
  c.set(V_vspeed, -1);
  c.setAlarm(0, kSegment);
}

// A vine segment on the cell it has reached.
void zbl_Object_obj_beanstalk_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_beanstalk_Alarm_0", self, other);
  c.call(F_move_snap, {1, kSegment});
  c.call(F_instance_create, {c.get(V_x), c.get(V_y), obj_vine});
  c.setAlarm(0, kSegment);
}

// The first solid off its start row ends the growth.
void zbl_Object_obj_beanstalk_Collision_13(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_beanstalk_Collision_13", self, other);
  if (!(c.of(game::kOther, V_y) == c.get(V_ystart))) game::Destroy(c);
}

// Past the room's top: a vine warp where a warp-room marker waits.
void zbl_Object_obj_beanstalk_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_beanstalk_Step_0", self, other);
  if (!game::Below(c.get(V_y), 0)) return;
  Value room = game::PointFind(c, c.get(V_x).real() + 8, 8, obj_warproom);
  if (game::Found(room)) {
    Value warp = c.call(F_instance_create, {c.get(V_x), -16, obj_vinewarp});
    c.setOf(warp, V_my_section, c.of(room, V_my_section));
    c.setOf(warp, V_my_dest, c.of(room, V_my_dest));
  }
  game::Destroy(c);
}

// A player climbing wholly out of the room's top goes to the warp's section.
void zbl_Object_obj_vinewarp_Collision_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_vinewarp_Collision_0", self, other);
  if (!game::NumberIs(c.of(game::kOther, V_state), kClimbing)) return;
  if (!game::Below(c.of(game::kOther, V_bbox_bottom), 1)) return;
  Code::setGlobal(V_postchange, 3);
  Code::setGlobal(V_section, c.get(V_my_section));
  Code::setGlobal(V_post_section, c.get(V_my_dest));
  c.call(F_room_restart);
}

void zbl_Object_obj_zoda_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_zoda_Create_0", self, other);
  c.set(V_hspeed, -1);
}
