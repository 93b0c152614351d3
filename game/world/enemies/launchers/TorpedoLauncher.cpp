// The torpedo launcher: a solid block whose glove does the launching.
#include "game/common/Script.h"

using game::Code;

void zbl_Object_obj_torpedolaunch_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_torpedolaunch_Create_0", self, other);
  c.call(F_instance_create, {c.get(V_x), c.get(V_y), obj_torpedoglove});
}
