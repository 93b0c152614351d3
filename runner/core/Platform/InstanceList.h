// CInstanceList: the intrusive list of a room's active instances, in ascending filed depth.
#pragma once

#include <cstdint>

#include "runner/core/Platform/MemoryManager.h"

// Inst provides nextActive, previousActive (Inst*), depth and filedDepth (float).
template <class Inst>
struct CInstanceListOf {
  Inst* first = nullptr;
  Inst* last = nullptr;
  int32_t count = 0;

  // Files the instance after every instance of filed depth not greater than its depth.
  void AddByDepth(Inst* inst) {
    ++count;
    const float d = inst->depth;
    inst->filedDepth = d;
    for (Inst* node = last; node; node = node->previousActive) {
      if (node->filedDepth > d) continue;
      inst->previousActive = node;
      inst->nextActive = node->nextActive;
      if (node->nextActive) node->nextActive->previousActive = inst; else last = inst;
      node->nextActive = inst;
      return;
    }
    inst->previousActive = nullptr;
    inst->nextActive = first;
    if (first) first->previousActive = inst; else last = inst;
    first = inst;
  }

  // Takes the instance out of the list and clears its links.
  void Unlink(Inst* inst) {
    if (inst->previousActive) inst->previousActive->nextActive = inst->nextActive;
    else if (first == inst) first = inst->nextActive;
    if (inst->nextActive) inst->nextActive->previousActive = inst->previousActive;
    else if (last == inst) last = inst->previousActive;
    inst->nextActive = nullptr;
    inst->previousActive = nullptr;
    --count;
  }

  // As Unlink; then mode 1 deletes the instance, mode 2 frees its memory block.
  void Remove(Inst* inst, int32_t mode) {
    Unlink(inst);
    if (mode == 1) delete inst;
    else if (mode == 2) MemoryManager::Free(inst);
  }
};

struct CInstance;
using CInstanceList = CInstanceListOf<CInstance>;
