// Marking instances destroyed. Every mark goes through here and is counted, so that the room's removal pass
// can tell when none was made since its last pass and leave its list unwalked.
#pragma once

#include <cstdint>

struct CInstance;

// Sets the instance's marked flag to `value`; a mark (a value other than 0) is counted.
void Instance_SetMarked(CInstance* inst, uint8_t value = 1);
// The marks made so far; only grows.
uint64_t Instance_MarksMade();
