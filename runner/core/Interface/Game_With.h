// with (target) { ... } for game code: the body runs once per instance, with self and other swapped in.
#pragma once

#include <cstdint>
#include <type_traits>

#include "runner/core/Code/With.h"

struct CInstance;

// Runs body() for every instance the target names (an object, an instance id, TARGET_ALL,
// TARGET_SELF, TARGET_OTHER) with self set to it and other to the caller's self; afterwards self
// and other are the caller's again. A body returning bool stops the loop when it returns false (break).
template <class Body>
inline void Game_With(CInstance*& self, CInstance*& other, int32_t target, Body body) {
  WithIterator it;
  if (WithIterator_Begin(&it, &self, &other, target) > 0) {
    do {
      if constexpr (std::is_same_v<decltype(body()), bool>) {
        if (!body()) break;
      } else {
        body();
      }
    } while (WithIterator_Next(&it, &self));
  }
  WithIterator_End(&it, &self, &other);
}
