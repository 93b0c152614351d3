// Lists: growth, positional edits, search, the stable sort, shuffle and nested clearing.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "runner/core/Code/Compare.h"
#include "runner/core/Code/QbObject.h"
#include "runner/core/Code/Random.h"
#include "runner/function/DS/Support_Data_Structures.h"

// Keeps a growable array of RValue slots, of which the first count are entries and the rest, up to
// capacity, are spare. Edits shift slots as raw bytes and then correct array owners. Clear
// destroys nested lists and maps that entries are marked to hold, while Delete, Set and Replace
// drop just the slot's value. Destruction runs Clear first, then releases the whole capacity,
// since spare slots can hold values too.
CDS_List::~CDS_List() {
  Clear();
  DsStorage_ReleaseAll(storage, capacity);
  Ds_Free(storage);
}

void CDS_List::GrowTo(int32_t slots) {
  storage = DsStorage_Resize(storage, capacity, slots);
  capacity = slots;
}

void CDS_List::Add(const RValue& v) {
  // The step is 16 slots until an eighth of the capacity is larger: a full list of 800 grows to
  // 900.
  if (count >= capacity) GrowTo(count + std::max(16, capacity / 8));
  storage[count].CopyFrom(v);
  ++count;
}

void CDS_List::Insert(int32_t position, const RValue& v) {
  if (position < 0 || position > count) return;
  if (count >= capacity) GrowTo(count + 16);
  RValue taken;
  RValue::CopyConstruct(&taken, v);
  // The spare slot is about to be overwritten as raw bytes, so what it holds must be released
  // first.
  RValue_Clear(&storage[count]);
  DsStorage_Move(&storage[position + 1], &storage[position], count - position);
  // The slot's old bytes now belong to the next slot, so they are overwritten without a clear.
  // With 3 entries, inserting at 1 moves 1 and 2 to 2 and 3.
  std::memcpy(static_cast<void*>(&storage[position]), &taken, sizeof taken);
  RValue_NoteMoved(&storage[position], &taken);
  ++count;
}

void CDS_List::Set(int32_t position, const RValue& v, RValue* old) {
  // The upper limit keeps position + 1 + 16 within int32_t.
  if (position < 0 || position > INT32_MAX - 17) return;
  // Writing past the end extends the list, and the slots between become entries. With count 2 and
  // capacity 16, position 20 makes count 21 and capacity 37.
  if (position >= count) {
    count = position + 1;
    if (count >= capacity) GrowTo(count + 16);
  }
  if (old) old->CopyFrom(storage[position]);
  storage[position].CopyFrom(v);
}

void CDS_List::Replace(int32_t position, const RValue& v) {
  if (position < 0 || position >= count) return;
  storage[position].CopyFrom(v);
}

void CDS_List::Delete(int32_t position) {
  if (position < 0 || position >= count) return;
  // Drops the marks so that the value is released as a plain one; a nested container it named is
  // not destroyed.
  storage[position].kind &= 0x00FFFFFFu;
  RValue_Clear(&storage[position]);
  DsStorage_Move(&storage[position], &storage[position + 1], count - position - 1);
  // The last value now lives one slot lower, so its former slot is reset to keep a single holder.
  storage[count - 1] = RValue_Real(0.0);
  --count;
}

RValue* CDS_List::GetEntry(int32_t position) {
  return position >= 0 && position < count ? &storage[position] : nullptr;
}

int32_t CDS_List::FindIndex(const RValue& v) const {
  for (int32_t i = 0; i < count; ++i)
    if (RValue_Compare(&storage[i], &v, g_DsPrecision) == 0) return i;
  return -1;
}

namespace {

// Plain reals (kind word exactly 0) sort on their doubles alone.
bool AllPlainReals(const RValue* values, int32_t n) {
  for (int32_t i = 0; i < n; ++i)
    if (values[i].kind != VALUE_REAL) return false;
  return true;
}

// Ascending stable order: "later goes before earlier" exactly when earlier compares greater.
void SortReals(RValue* values, int32_t n) {
  std::vector<double> keys(static_cast<size_t>(n));
  // Plain reals differ in nothing but their doubles, so sorting those and writing them back is
  // enough.
  for (int32_t i = 0; i < n; ++i) keys[size_t(i)] = values[i].real;
  const double tolerance = g_DsPrecision;
  std::stable_sort(keys.begin(), keys.end(), [tolerance](double later, double earlier) {
    double d = earlier - later;
    return !(std::fabs(d) <= tolerance) && (d > 0 || std::isnan(d));
  });
  for (int32_t i = 0; i < n; ++i) values[i].real = keys[size_t(i)];
}

void SortValues(RValue* values, int32_t n) {
  std::vector<RValue> copy(values, values + n);
  const double tolerance = g_DsPrecision;
  std::stable_sort(copy.begin(), copy.end(), [tolerance](const RValue& later, const RValue& earlier) {
    return RValue_Compare(&earlier, &later, tolerance) > 0;
  });
  std::memcpy(static_cast<void*>(values), copy.data(), size_t(n) * sizeof(RValue));
  for (int32_t i = 0; i < n; ++i) {
    RValue* v = &values[i];
    // Owners inside the list or the working copy are pointed at the value's final slot, as the
    // copy is about to go away. Owners elsewhere are left alone.
    if (v->Kind() == VALUE_ARRAY && v->arr && v->arr->owner) {
      const RValue* owner = v->arr->owner;
      bool inList = owner >= values && owner < values + n;
      bool inCopy = owner >= copy.data() && owner < copy.data() + n;
      if (inList || inCopy) v->arr->owner = v;
    }
  }
}

}  // namespace

void CDS_List::Sort(bool ascending) {
  if (count < 2) return;
  if (AllPlainReals(storage, count))
    SortReals(storage, count);
  else
    SortValues(storage, count);
  // Descending is the ascending order reversed: equal values end in reverse input order.
  if (!ascending) std::reverse(storage, storage + count);
  // The reversal puts values in other slots, so array owners inside the list are set again.
  if (!ascending)
    for (int32_t i = 0; i < count; ++i)
      if (storage[i].Kind() == VALUE_ARRAY && storage[i].arr) {
        RValue* owner = storage[i].arr->owner;
        if (owner >= storage && owner < storage + count) storage[i].arr->owner = &storage[i];
      }
}

void CDS_List::Shuffle() {
  int32_t steps = count * 8;
  for (int32_t s = 0; s < steps; ++s) {
    int32_t a = int32_t(Random_UInt(count));
    int32_t b = int32_t(Random_UInt(count));
    // Equal picks use up a step without a swap, so 3 entries make 24 draws but often fewer swaps.
    if (a == b) continue;
    RValue t;
    std::memcpy(static_cast<void*>(&t), &storage[a], sizeof t);
    std::memcpy(static_cast<void*>(&storage[a]), &storage[b], sizeof t);
    std::memcpy(static_cast<void*>(&storage[b]), &t, sizeof t);
    RValue_NoteMoved(&storage[a], &storage[b]);
    RValue_NoteMoved(&storage[b], &storage[a]);
  }
}

void CDS_List::Clear() {
  // Destroying a nested list runs its Clear on the same thread while this lock is held, so the
  // lock must allow its holder to enter again.
  DsMutexLock lock;
  if (clearing) return;
  // While this is set, an entry that leads back to this list cannot delete it, as Ds_DestroyNested
  // skips lists being cleared.
  clearing = true;
  for (int32_t i = 0; i < count; ++i) Ds_DestroyNested(&storage[i]);
  count = 0;
  clearing = false;
}

void CDS_List::Assign(const CDS_List& src) {
  if (&src == this) return;
  if (src.capacity > capacity) GrowTo(src.capacity);
  // Copies up to the source's capacity, not its count, so its spare slots come along. This list's
  // own capacity never shrinks.
  for (int32_t i = 0; i < src.capacity; ++i) storage[i].CopyFrom(src.storage[i]);
  count = src.count;
}

void CDS_List::MarkObjects(uint32_t* bitmap, int32_t entries) const {
  for (int32_t i = 0; i < count; ++i) GC_MarkValue(&storage[i], bitmap, entries);
}
