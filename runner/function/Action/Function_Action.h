// The drag-and-drop action family: its registration and the particle slots it keeps.
#pragma once

#include <cstdint>

// Resets the particle action state, then registers every action_ built-in.
void Function_Action_Init();

// The particle action state: the system id and the type and emitter ids of slots 0-15 (-1: none).
struct ActionParticleState {
  int32_t system = -1;
  int32_t types[16];
  int32_t emitters[16];
};
const ActionParticleState& Action_ParticleState();
void Action_ResetParticleState();
