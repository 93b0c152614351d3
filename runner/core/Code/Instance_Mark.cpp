// Marking instances destroyed, counted for the room's removal pass.
#include "runner/core/Code/Instance_Mark.h"

#include "runner/core/Code/Instance.h"

namespace {
uint64_t s_Marks = 0;
}  // namespace

void Instance_SetMarked(CInstance* inst, uint8_t value) {
  inst->marked = value;
  if (value) ++s_Marks;
}

uint64_t Instance_MarksMade() { return s_Marks; }
