// The volcano lotus: a plant that cannot be stomped and spits four fire balls upwards in a fan at
// each end of its animation.
#include "game/common/Enemy.h"
#include "game/common/Script.h"

using game::Code;
using game::Value;

namespace {

constexpr double kFan[] = {135, 45, 120, 60};  // the balls' directions, in the order they are made

}  // namespace

void zbl_Object_obj_vulcanolotus_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_vulcanolotus_Create_0", self, other);
  game::Contract(c, 1, 2, 50);
  c.set(V_image_speed, 0.15);
}

void zbl_Object_obj_vulcanolotus_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_vulcanolotus_Other_11", self, other);
  game::BodyParts(c, spr_vulcanolotus_parts, {0, 1, 1, 1, 1});
}

// The volley, from the middle of its top edge.
void zbl_Object_obj_vulcanolotus_Other_7(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_vulcanolotus_Other_7", self, other);
  double x = c.get(V_x).real() + 12;
  Value y = c.get(V_y);
  for (double direction : kFan) {
    Value ball = c.call(F_instance_create, {x, y, obj_lotusball});
    c.setOf(ball, V_direction, direction);
  }
}
