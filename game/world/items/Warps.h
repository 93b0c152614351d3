// The section change that warps start from a warp room's settings.
#pragma once

#include "game/common/Script.h"

namespace game {

// The arrival mode of a door (0: the player walks out of the destination).
inline constexpr double kArriveByDoor = 0;

// In the context of an obj_warproom (or an instance holding its my_section and my_dest): writes the
// arrival mode, the target section and destination marker, and restarts the room.
void StartSectionChange(Code& c, double arrival);

}  // namespace game
