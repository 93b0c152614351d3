// An object instance list walked forwards and backwards; both walks must give the same instances.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "runner/core/Code/Instance.h"

inline std::vector<CInstance*> WalkedList(const ObjectInstanceList& l) {
  std::vector<CInstance*> forward, backward;
  for (ObjectInstanceNode* n = l.first; n; n = n->next) forward.push_back(n->instance);
  for (ObjectInstanceNode* n = l.last; n; n = n->previous) backward.insert(backward.begin(), n->instance);
  EXPECT_EQ(forward, backward);
  return forward;
}
