// With-iteration of generated code: gathers the instances of a target and walks them with self and other swapped in.
#pragma once

#include <cstdint>

struct CInstance;
struct InstanceLink;

struct WithIterator {
  CInstance* savedSelf;
  CInstance* savedOther;
  CInstance** list;    // 0 end mark, then the instances still to visit; null when there is one only
  CInstance** cursor;  // just past the last entry
};

// A target of self (-1, -6) or other (-2): the instance it names, given the current self and other, in
// *named (null is named as any other). False for every other target.
inline bool With_NamedOne(int32_t target, CInstance* self, CInstance* other, CInstance** named) {
  if (target != -1 && target != -6 && target != -2) return false;
  *named = target == -2 ? other : self;
  return true;
}

// Returns the number of instances to visit; 0 or -1: the body must not run.
int32_t WithIterator_Begin(WithIterator* it, CInstance** self, CInstance** other, int32_t target);
// with (all) cut down to the instances of the given objects (object indices in ascending order): the same
// instances in the same order as with (all), the others passed over. The room is walked only as far as the
// last of them (not at all without any).
int32_t WithIterator_BeginAmong(WithIterator* it, CInstance** self, CInstance** other, const int32_t* objects,
                                int32_t count);
bool WithIterator_Next(WithIterator* it, CInstance** self);
void WithIterator_End(WithIterator* it, CInstance** self, CInstance** other);

// The runner-wide list that gathers an object target's instances without duplicates.
void WithCollect_Clear();
void WithCollect_Add(CInstance* inst);
bool WithCollect_AddCheck(CInstance* inst);
int32_t WithCollect_Count();
