// The urchin: rides the arrow markers under its box at 0.5 a step, stops on the grid at a solid, an
// end marker or (going down) a floor, and reads the markers there a minute later.
#include "game/common/Actions.h"
#include "game/common/Data.h"
#include "game/common/Enemy.h"
#include "game/common/Script.h"

using game::Code;

namespace {

constexpr double kCrawl = 0.5;

// The speed along one axis from the two markers of that axis; the first wins, none leaves it.
void ReadAxis(Code& c, int32_t speed, int32_t backward, int32_t forward) {
  if (game::MeetsHere(c, backward))
    c.set(speed, -kCrawl);
  else if (game::MeetsHere(c, forward))
    c.set(speed, kCrawl);
}

bool RunInto(Code& c) {
  bool floor = game::Above(c.get(V_vspeed), 0) && game::MeetsHere(c, obj_solidtop);
  return floor || game::MeetsHere(c, obj_solid) || game::MeetsHere(c, obj_endmarker);
}

}  // namespace

void zbl_Object_obj_urchin_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_urchin_Create_0", self, other);
  game::Contract(c, 2, 2, 100);
  c.set(V_image_speed, 0.15);
  c.setAlarm(0, 2);
}

void zbl_Object_obj_urchin_Alarm_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_urchin_Alarm_0", self, other);
  ReadAxis(c, V_vspeed, obj_up, obj_down);
  ReadAxis(c, V_hspeed, obj_left, obj_right);
}

// Its whole Step: no gravity, landing or turning of the parent's.
void zbl_Object_obj_urchin_Step_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_urchin_Step_0", self, other);
  if (!RunInto(c)) return;
  c.set(V_speed, 0);
  c.call(F_move_snap, {16, 16});
  c.setAlarm(0, 60);
}

void zbl_Object_obj_urchin_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_urchin_Other_11", self, other);
  game::BodyParts(c, spr_urchin_parts, {0, 1});
}

void zbl_Object_obj_urchin_Other_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_urchin_Other_0", self, other);
  game::Destroy(c);
}
