// An instance's bounding box for game code in one call.
#pragma once

struct CInstance;

// The box as bbox_left, bbox_top, bbox_right and bbox_bottom read it (brought up to date first), in that
// order; false, and box untouched, without an instance.
bool Var_GetBox(CInstance* inst, double box[4]);
