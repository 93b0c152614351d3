// with (target) { ... } for game code: the body runs once per instance, with self and other swapped in.
#pragma once

#include <cstdint>
#include <type_traits>

#include "runner/core/Code/With.h"

struct CInstance;

// Runs body() after a begun with-iteration for every instance it names, then ends it.
template <class Body>
inline void Game_WithBegun(WithIterator& it, int32_t begun, CInstance*& self, CInstance*& other, Body body) {
  if (begun > 0) {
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

// Runs body() for every instance the target names (an object, an instance id, TARGET_ALL,
// TARGET_SELF, TARGET_OTHER) with self set to it and other to the caller's self; afterwards self
// and other are the caller's again. A body returning bool stops the loop when it returns false (break).
template <class Body>
inline void Game_With(CInstance*& self, CInstance*& other, int32_t target, Body body) {
  CInstance* named = nullptr;
  if (With_NamedOne(target, self, other, &named)) {
    // One instance: no iteration.
    CInstance* savedSelf = self;
    CInstance* savedOther = other;
    self = named;
    other = savedSelf;
    body();
    self = savedSelf;
    other = savedOther;
    return;
  }
  WithIterator it;
  int32_t begun = WithIterator_Begin(&it, &self, &other, target);
  Game_WithBegun(it, begun, self, other, body);
}

// Begins with (all) cut down to the instances whose object handles event (type, subtype), its own
// handler or a parent's: those of with (all) in its order, without walking a room where none can be.
int32_t Game_BeginHandlers(WithIterator* it, CInstance** self, CInstance** other, int32_t type, int32_t subtype);

// Game_With over TARGET_ALL for the instances that handle event (type, subtype) only.
template <class Body>
inline void Game_WithHandlers(CInstance*& self, CInstance*& other, int32_t type, int32_t subtype, Body body) {
  WithIterator it;
  int32_t begun = Game_BeginHandlers(&it, &self, &other, type, subtype);
  Game_WithBegun(it, begun, self, other, body);
}
