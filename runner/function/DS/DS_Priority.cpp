// Priority queues: parallel value and priority arrays in slot order, linear best search.
#include <cstring>

#include "runner/core/Code/Compare.h"
#include "runner/core/Code/QbObject.h"
#include "runner/function/DS/Support_Data_Structures.h"

// Keeps a priority queue as two parallel arrays, where slot i of one holds the value and slot i of
// the other its priority. Nothing is sorted: adding appends, and finding a value or the best
// priority scans the used slots. Removal fills the gap from the last slot, so slot order is not
// insertion order. Both arrays grow together and must keep equal capacities, because only the
// value capacity is tested before an append.
void CDS_Priority::Add(const RValue& value, const RValue& priority) {
  if (count >= valueCapacity) {
    int32_t grown = count + 16;
    values = DsStorage_Resize(values, valueCapacity, grown);
    priorities = DsStorage_Resize(priorities, priorityCapacity, grown);
    valueCapacity = priorityCapacity = grown;
  }
  values[count].CopyFrom(value);
  priorities[count].CopyFrom(priority);
  ++count;
}

// Returns the first match, so with duplicate values the lookups, changes and deletions act on the
// lowest slot.
int32_t CDS_Priority::FindValue(const RValue& value) const {
  for (int32_t i = 0; i < count; ++i)
    if (RValue_Compare(&values[i], &value, g_DsPrecision) == 0) return i;
  return -1;
}

void CDS_Priority::ChangePriority(const RValue& value, const RValue& priority) {
  int32_t i = FindValue(value);
  if (i >= 0) priorities[i].CopyFrom(priority);
}

void CDS_Priority::DeleteValue(const RValue& value) {
  int32_t i = FindValue(value);
  if (i < 0) return;
  int32_t last = count - 1;
  if (i != last) {
    values[i].CopyFrom(values[last]);
    priorities[i].CopyFrom(priorities[last]);
  } else {
    RValue_Clear(&values[i]);
    RValue_Clear(&priorities[i]);
  }
  count = last;
}

RValue* CDS_Priority::FindPriority(const RValue& value) {
  int32_t i = FindValue(value);
  return i >= 0 ? &priorities[i] : nullptr;
}

// Returns 0 even for an empty queue, so callers test `count` first.
int32_t CDS_Priority::Best(int32_t sign) const {
  int32_t best = 0;
  for (int32_t i = 1; i < count; ++i) {
    int32_t c = RValue_Compare(&priorities[i], &priorities[best], g_DsPrecision);
    // The strict comparison keeps the lowest slot on a tie: priorities 5, 2, 2 with sign -1 give
    // slot 1.
    if (sign < 0 ? c < 0 : c > 0) best = i;
  }
  return best;
}

void CDS_Priority::DeleteBest(RValue* out, int32_t sign) {
  // An empty queue hands back the real 0.
  RValue_Clear(out);
  *out = RValue_Real(0.0);
  if (count == 0) return;
  int32_t i = Best(sign);
  out->CopyFrom(values[i]);
  RValue_Clear(&values[i]);
  RValue_Clear(&priorities[i]);
  int32_t last = count - 1;
  if (i != last) {
    DsStorage_Move(&values[i], &values[last], 1);
    DsStorage_Move(&priorities[i], &priorities[last], 1);
  }
  // The move was bytewise, so the last slot still holds the bits of a value now owned by slot i.
  // It is overwritten, not cleared, since clearing would release that value.
  values[last] = RValue_Real(0.0);
  priorities[last] = RValue_Real(0.0);
  count = last;
}

void CDS_Priority::Clear() {
  DsStorage_ReleaseAll(values, valueCapacity);
  DsStorage_ReleaseAll(priorities, priorityCapacity);
  Ds_Free(values);
  Ds_Free(priorities);
  values = priorities = nullptr;
  valueCapacity = priorityCapacity = count = 0;
}

void CDS_Priority::Assign(const CDS_Priority& src) {
  if (&src == this) return;
  Clear();
  values = DsStorage_Resize(nullptr, 0, src.valueCapacity);
  priorities = DsStorage_Resize(nullptr, 0, src.priorityCapacity);
  valueCapacity = src.valueCapacity;
  priorityCapacity = src.priorityCapacity;
  for (int32_t i = 0; i < valueCapacity; ++i) values[i].CopyFrom(src.values[i]);
  for (int32_t i = 0; i < priorityCapacity; ++i) priorities[i].CopyFrom(src.priorities[i]);
  count = src.count;
}

void CDS_Priority::MarkObjects(uint32_t* bitmap, int32_t entries) const {
  // Goes over the full capacity because slots past `count` can still hold values.
  for (int32_t i = 0; i < valueCapacity; ++i) GC_MarkValue(&values[i], bitmap, entries);
  for (int32_t i = 0; i < priorityCapacity; ++i) GC_MarkValue(&priorities[i], bitmap, entries);
}
