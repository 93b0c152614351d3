// The parts of the game-code interface that reach runner internals game code does not see.
#include "runner/core/Interface/Game_Interface.h"
#include "runner/core/Interface/Game_Box.h"

#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Runner.h"
#include "runner/core/Code/Compare.h"
#include "runner/core/Code/Core_Services.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Interface/Game_With.h"

// Answers game code's questions about values and instances by combining runner state with the
// service table. Event queries go through g_CoreServices.gameData, whose entries may be null; an
// absent entry counts as no handler.
void Game_Error(const char* text) { ShowRuntimeError("%s", text); }

int32_t Value_Compare(const RValue* a, const RValue* b) {
  // Two reals are compared directly as doubles; both paths use the same tolerance.
  if (RValue_BothReal(a, b)) return RValue_CompareReals(a->real, b->real, g_MathEpsilon);
  return RValue_Compare(a, b, g_MathEpsilon);
}

bool Var_HandlesEvent(const CInstance* inst, int32_t type, int32_t subtype) {
  auto handles = g_CoreServices.gameData.objectHandles;
  return inst && handles && handles(inst->objectIndex, type, subtype);
}

// Without a list the count passed is 0, so no instance is visited, yet self and other are still
// saved for WithIterator_End.
int32_t Game_BeginHandlers(WithIterator* it, CInstance** self, CInstance** other, int32_t type, int32_t subtype) {
  int32_t count = 0;
  auto handling = g_CoreServices.gameData.objectsHandling;
  const int32_t* objects = handling ? handling(type, subtype, &count) : nullptr;
  return WithIterator_BeginAmong(it, self, other, objects, objects ? count : 0);
}

bool Var_GetBox(CInstance* inst, double box[4]) {
  if (!inst) return false;
  // The stored edges are out of date while the flag is set.
  if (inst->bboxDirty) inst->Compute_BoundingBox(true);
  box[0] = inst->bboxLeft;
  box[1] = inst->bboxTop;
  box[2] = inst->bboxRight;
  box[3] = inst->bboxBottom;
  return true;
}
