// What game code asks of an instance in one call: its bounding box, whether it handles an event.
#pragma once

#include <cstdint>

struct CInstance;

// The box as bbox_left, bbox_top, bbox_right and bbox_bottom read it (brought up to date first), in that
// order; false, and box untouched, without an instance.
bool Var_GetBox(CInstance* inst, double box[4]);

// Whether the instance's object handles event (type, subtype), with its own handler or a parent's:
// performing an event it does not handle does nothing. False without an instance.
bool Var_HandlesEvent(const CInstance* inst, int32_t type, int32_t subtype);
