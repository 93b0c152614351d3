// Map built-ins and the C-side map entry points; every one holds the data-structure lock.
#include <cmath>
#include <cstdarg>

#include "runner/core/Code/Code_Error.h"
#include "runner/function/Function_DS_Internal.h"
#include "runner/function/Function_Data_Structures.h"

namespace {

// Script arguments or C-side indices are resolved to maps in g_DsMaps, and the operation is passed
// on to CDS_Map. Text keys from C callers are wrapped in temporary RValues that are released after
// use. New maps get their slot through StoreMap, and a nested list or map is stored as a number
// whose kind carries a mark, once its index has been checked against its own table. Locked
// functions call other locked functions, so the lock has to be one that the same thread can take
// again.
void Report(const char* text) { g_CoreServices.showErrorTrace(text, 0); }

// Bucket counts are powers of two (at least 1), so every bucket is reachable through the mask.
int32_t BucketCount(int32_t wanted) {
  // Zero and negative requests also end here, with a single bucket.
  if (wanted <= 1) return 1;
  // Doubling stops at the first power that is large enough: 5 goes 1, 2, 4, 8. The limit is 1 <<
  // 20, so a request for 2000000 gives 1048576.
  int32_t n = 1;
  while (n < wanted && n < (1 << 20)) n <<= 1;
  return n;
}

// The caller owns the string in the returned value and has to release it with RValue_Clear.
RValue StringValue(const char* text) {
  RValue v;
  RValue::InitString(&v, text);
  return v;
}

// A plain real (no mark, kind exactly real) naming a live structure of the table.
template <class T>
bool PlainIndexOf(const DsTable<T>& table, const RValue& v) {
  // The size test comes before the cast because converting a double outside the int32_t range is
  // undefined. Writing it as a negated comparison also refuses NaN. A fraction is dropped by the
  // cast, so 3.7 names slot 3.
  if (v.kind != VALUE_REAL || !(std::fabs(v.real) < 2147483648.0)) return false;
  return table.Valid(int32_t(v.real));
}

}  // namespace

int32_t DsMap_AllocIndex() {
  DsMutexLock lock;
  return g_DsMaps.Alloc();
}

namespace {
// A new map in the first free slot; its index.
int32_t StoreMap(CDS_Map* m) {
  // One lock covers both taking the index and filling the slot, so no other thread that takes the
  // lock can be given the same free slot in between.
  DsMutexLock lock;
  int32_t index = DsMap_AllocIndex();
  g_DsMaps.slots[index] = m;
  return index;
}
}  // namespace

int32_t DsMap_Create() { return StoreMap(new CDS_Map()); }

DS_FN(ds_map_create) {
  DS_UNUSED;
  DsMutexLock lock;
  // A size counts only when it is the sole argument: 100 gives 128 buckets, and no argument gives
  // 256.
  int32_t buckets = argc == 1 ? BucketCount(Arg_GetInt32(args, argc, 0)) : 256;
  Ds_SetReal(result, StoreMap(new CDS_Map(buckets)));
}

void DsMap_Destroy(int32_t map) {
  DsMutexLock lock;
  if (map < 0 || map >= g_DsMaps.count) return Ds_ReportMissing();
  CDS_Map* m = g_DsMaps.slots[map];
  // An index in range whose map is already destroyed is ignored; only an index outside the table
  // is reported.
  if (!m) return;
  // The map is unlinked before it is deleted, so a lookup by index cannot reach it while it is
  // being torn down.
  g_DsMaps.slots[map] = nullptr;
  delete m;
}

DS_FN(ds_map_destroy) {
  DS_UNUSED;
  DsMutexLock lock;
  DsMap_Destroy(Arg_GetInt32(args, argc, 0));
}

void DsMap_Clear(int32_t map) {
  DsMutexLock lock;
  CDS_Map* m = g_DsMaps.Get(map);
  if (!m) return Ds_ReportMissing();
  m->Clear();
}

DS_FN(ds_map_clear) {
  DS_UNUSED;
  DsMutexLock lock;
  if (CDS_Map* m = Ds_Arg(g_DsMaps, args, argc, 0)) m->Clear();
}

DS_FN(ds_map_copy) {
  DS_UNUSED;
  DsMutexLock lock;
  CDS_Map* d = Ds_Arg(g_DsMaps, args, argc, 0);
  if (!d) return;
  if (CDS_Map* s = Ds_Arg(g_DsMaps, args, argc, 1)) d->Assign(*s);
}

DS_FN(ds_map_size) {
  DS_UNUSED;
  DsMutexLock lock;
  if (CDS_Map* m = Ds_Arg(g_DsMaps, args, argc, 0)) Ds_SetReal(result, m->Size());
}

DS_FN(ds_map_empty) {
  DS_UNUSED;
  DsMutexLock lock;
  if (CDS_Map* m = Ds_Arg(g_DsMaps, args, argc, 0)) Ds_SetReal(result, m->Empty() ? 1 : 0);
}

DS_FN(ds_map_add) {
  DS_UNUSED;
  DsMutexLock lock;
  // Zero is set first, so a missing map and a refused Add both read as 0.
  Ds_SetReal(result, 0);
  if (CDS_Map* m = Ds_Arg(g_DsMaps, args, argc, 0))
    if (m->Add(Ds_Value(args, argc, 1), Ds_Value(args, argc, 2))) Ds_SetReal(result, 1);
}

DS_FN(ds_map_set) {
  DS_UNUSED;
  DsMutexLock lock;
  if (CDS_Map* m = Ds_Arg(g_DsMaps, args, argc, 0)) m->Set(Ds_Value(args, argc, 1), Ds_Value(args, argc, 2), nullptr);
}

DS_FN(ds_map_set_pre) {
  DS_UNUSED;
  DsMutexLock lock;
  // The new value is copied to result before the map is looked up, so the script gets it even when
  // the map does not exist.
  result.CopyFrom(Ds_Value(args, argc, 2));
  if (CDS_Map* m = Ds_Arg(g_DsMaps, args, argc, 0)) m->Set(Ds_Value(args, argc, 1), Ds_Value(args, argc, 2), nullptr);
}

DS_FN(ds_map_set_post) {
  DS_UNUSED;
  DsMutexLock lock;
  // Set receives result as its out slot, which the other two set built-ins leave null.
  if (CDS_Map* m = Ds_Arg(g_DsMaps, args, argc, 0)) m->Set(Ds_Value(args, argc, 1), Ds_Value(args, argc, 2), &result);
}

namespace {

// ds_map_add_list and ds_map_add_map: a plain real naming a live structure, stored marked.
template <class T>
void AddNested(RValue& result, RValue* args, int32_t argc, const DsTable<T>& table, uint32_t mark, const char* error) {
  DsMutexLock lock;
  Ds_SetReal(result, 0);
  CDS_Map* m = Ds_Arg(g_DsMaps, args, argc, 0);
  if (!m) return;
  RValue value = Ds_Value(args, argc, 2);
  // The value must be an exact, unmarked real; any other kind is refused with the error text and a
  // result of 0. ReplaceNested is looser and converts its argument to an index.
  if (!PlainIndexOf(table, value)) return Report(error);
  // After the check the value is a plain number that owns nothing, so it needs no release, and its
  // kind can be replaced by the mark alone.
  value.kind = mark;
  if (m->Add(Ds_Value(args, argc, 1), value)) Ds_SetReal(result, 1);
}

// ds_map_replace_list and ds_map_replace_map: the value gets the mark, then replaces.
template <class T>
void ReplaceNested(RValue& result, RValue* args, int32_t argc, const DsTable<T>& table, uint32_t mark,
                   const char* error, bool isMap) {
  DsMutexLock lock;
  Ds_SetReal(result, 0);
  CDS_Map* m = Ds_Arg(g_DsMaps, args, argc, 0);
  if (!m) return;
  int32_t index = Arg_GetInt32(args, argc, 2);
  // Storing a map as a value inside itself is refused here. Only the map variant asks for this
  // test, since a list index equal to the map's index names a different structure.
  if (isMap && index == Arg_GetInt32(args, argc, 0)) return Report("Unable to use same map for replace");
  if (!table.Valid(index)) return Report(error);
  RValue value;
  // The mark is put on a private copy, so the script's own argument keeps its kind. The copy is
  // released at the end.
  RValue::CopyConstruct(&value, Ds_Value(args, argc, 2));
  // The mask clears the top four bits and keeps the rest before the new mark goes in: 0x40000005
  // becomes 0x00000005 plus the mark.
  value.kind = (value.kind & 0x0FFFFFFFu) | mark;
  if (m->Replace(Ds_Value(args, argc, 1), value)) Ds_SetReal(result, 1);
  RValue_Clear(&value);
}

}  // namespace

DS_FN(ds_map_add_list) {
  DS_UNUSED;
  AddNested(result, args, argc, g_DsLists, DS_MARK_LIST, "Invalid list index for value");
}

DS_FN(ds_map_add_map) {
  DS_UNUSED;
  AddNested(result, args, argc, g_DsMaps, DS_MARK_MAP, "Invalid map index for value");
}

DS_FN(ds_map_replace) {
  DS_UNUSED;
  DsMutexLock lock;
  Ds_SetReal(result, 0);
  if (CDS_Map* m = Ds_Arg(g_DsMaps, args, argc, 0))
    if (m->Replace(Ds_Value(args, argc, 1), Ds_Value(args, argc, 2))) Ds_SetReal(result, 1);
}

DS_FN(ds_map_replace_list) {
  DS_UNUSED;
  ReplaceNested(result, args, argc, g_DsLists, DS_MARK_LIST, "Invalid list index for value", false);
}

DS_FN(ds_map_replace_map) {
  DS_UNUSED;
  ReplaceNested(result, args, argc, g_DsMaps, DS_MARK_MAP, "Invalid map index for value", true);
}

DS_FN(ds_map_delete) {
  DS_UNUSED;
  DsMutexLock lock;
  if (CDS_Map* m = Ds_Arg(g_DsMaps, args, argc, 0)) m->Delete(Ds_Value(args, argc, 1));
}

DS_FN(ds_map_exists) {
  DS_UNUSED;
  DsMutexLock lock;
  if (CDS_Map* m = Ds_Arg(g_DsMaps, args, argc, 0)) Ds_SetReal(result, m->Exists(Ds_Value(args, argc, 1)) ? 1 : 0);
}

DS_FN(ds_map_find_value) {
  DS_UNUSED;
  DsMutexLock lock;
  CDS_Map* m = Ds_Arg(g_DsMaps, args, argc, 0);
  if (!m) return;
  // The value is copied out while the lock is still held; a key that is not found gives undefined.
  if (CDS_Map::Node* n = m->Find(Ds_Value(args, argc, 1))) Ds_ReturnCopy(result, n->value);
  else RValue_Clear(&result);
}

namespace {
// A null node becomes undefined, which is how a script walking the keys learns that it has passed
// the last or the first one.
void ReturnKey(RValue& result, CDS_Map::Node* n) {
  if (n) Ds_ReturnCopy(result, n->key);
  else RValue_Clear(&result);
}
}  // namespace

DS_FN(ds_map_find_first) {
  DS_UNUSED;
  DsMutexLock lock;
  if (CDS_Map* m = Ds_Arg(g_DsMaps, args, argc, 0)) ReturnKey(result, m->FindFirst());
}

DS_FN(ds_map_find_last) {
  DS_UNUSED;
  DsMutexLock lock;
  if (CDS_Map* m = Ds_Arg(g_DsMaps, args, argc, 0)) ReturnKey(result, m->FindLast());
}

DS_FN(ds_map_find_next) {
  DS_UNUSED;
  DsMutexLock lock;
  // The step starts from the key the script passes in, so no walk position is kept between calls.
  if (CDS_Map* m = Ds_Arg(g_DsMaps, args, argc, 0)) ReturnKey(result, m->FindNext(Ds_Value(args, argc, 1)));
}

DS_FN(ds_map_find_previous) {
  DS_UNUSED;
  DsMutexLock lock;
  if (CDS_Map* m = Ds_Arg(g_DsMaps, args, argc, 0)) ReturnKey(result, m->FindPrevious(Ds_Value(args, argc, 1)));
}

// ---------------------------------------------------------------- C-side entry points

int32_t DsMap_CreateFromPairs(int32_t n, ...) {
  CDS_Map* m = new CDS_Map();
  va_list list;
  va_start(list, n);
  for (int32_t i = 0; i < n; ++i) {
    // Each group must be read as key, double, text, in this order and with these types, even when
    // the number goes unused. Callers must write 1.0 and not 1, because an int read as a double is
    // undefined behaviour.
    const char* key = va_arg(list, const char*);
    double number = va_arg(list, double);
    const char* text = va_arg(list, const char*);
    RValue k = StringValue(key);
    RValue v = text ? StringValue(text) : RValue_Real(number);
    m->Add(k, v);
    RValue_Clear(&k);
    RValue_Clear(&v);
  }
  va_end(list);
  // The map gets its slot only after it is filled, so no other thread can reach a half-built map
  // by index. With n of 0 an empty map is stored.
  return StoreMap(m);
}

namespace {
// Only the temporary key is released here; the value still belongs to the caller. The return value
// is what Add answered.
bool AddPair(CDS_Map* m, const char* key, const RValue& value) {
  RValue k = StringValue(key);
  bool added = m->Add(k, value);
  RValue_Clear(&k);
  return added;
}

// Gives null without a report for an index outside the table or an empty slot, so the two Put
// functions can simply return false. The bound is the table's capacity, not its count.
CDS_Map* MapInTable(int32_t map) {
  return map >= 0 && map < g_DsMaps.capacity ? g_DsMaps.slots[map] : nullptr;
}
}  // namespace

bool DsMap_PutReal(int32_t map, const char* key, double value) {
  DsMutexLock lock;
  CDS_Map* m = MapInTable(map);
  return m && key && AddPair(m, key, RValue_Real(value));
}

bool DsMap_PutString(int32_t map, const char* key, const char* value) {
  DsMutexLock lock;
  CDS_Map* m = MapInTable(map);
  if (!m || !key) return false;
  RValue v = StringValue(value);
  bool added = AddPair(m, key, v);
  RValue_Clear(&v);
  return added;
}

bool DsMap_AddValue(int32_t map, const RValue* key, const RValue* value) {
  DsMutexLock lock;
  CDS_Map* m = g_DsMaps.Get(map);
  if (!m) {
    // A missing map is shown with its index before false is returned, whereas the Put functions
    // only return false.
    ShowRuntimeError("Data structure with index %d, does not exist", map);
    return false;
  }
  return m->Add(*key, *value);
}

namespace {
// Shared by the typed Add functions. What Add answered is dropped, so callers cannot tell whether
// the pair went in.
void AddToMap(int32_t map, const char* key, const RValue& value) {
  DsMutexLock lock;
  CDS_Map* m = g_DsMaps.Get(map);
  if (!m) return Ds_ReportMissing();
  AddPair(m, key, value);
}
}  // namespace

void DsMap_AddReal(int32_t map, const char* key, double value) { AddToMap(map, key, RValue_Real(value)); }
void DsMap_AddInt64(int32_t map, const char* key, int64_t value) { AddToMap(map, key, RValue_Int64(value)); }

void DsMap_AddString(int32_t map, const char* key, const char* value) {
  RValue v = StringValue(value);
  AddToMap(map, key, v);
  // The string was built here, so it is released here whether or not the map existed.
  RValue_Clear(&v);
}

void DsMap_AddList(int32_t map, const char* key, int32_t list) {
  DsMutexLock lock;
  CDS_Map* m = g_DsMaps.Get(map);
  if (!m) return Ds_ReportMissing();
  // The list index is checked before anything is stored, so a list mark is written only for a list
  // that exists at that moment.
  if (!g_DsLists.Valid(list)) return Report("Invalid list index for value");
  RValue v = RValue_Real(list);
  v.kind = DS_MARK_LIST;
  AddPair(m, key, v);
}
