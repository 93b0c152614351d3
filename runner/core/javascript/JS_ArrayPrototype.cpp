// Array.prototype's functions, the element sort and the Array constructor's set-up.
#include "runner/core/javascript/JS_ArrayPrototype.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/QbObject.h"
#include "runner/core/Code/VM.h"
#include "runner/core/Code/Value_Args.h"
#include "runner/core/Code/Value_Text.h"
#include "runner/core/Platform/MemoryManager.h"
#include "runner/core/Support/Support_Number.h"
#include "runner/core/javascript/JS_Array.h"
#include "runner/core/javascript/JS_Convert.h"
#include "runner/core/javascript/JS_Error.h"
#include "runner/core/javascript/JS_Function.h"
#include "runner/core/javascript/JS_Library.h"
#include "runner/core/javascript/JS_Object.h"

namespace {
// ---------------------------------------------------------------- generic access

struct IndexName {
  // Room for 15 digits. Indices come from 32-bit lengths plus argument counts and need about 10.
  // The callers use a temporary, so the text lasts only until the end of the call it is passed to.
  char text[16];
  explicit IndexName(uint64_t k) { std::snprintf(text, sizeof text, "%" PRIu64, k); }
};

// The caller owns the new text and either hands it to its result or clears it.
RValue NewText(const std::string& s) {
  RValue v = RValue_Unset();
  RValue::InitString(&v, s.c_str());
  return v;
}

uint32_t LengthOf(QbObjectBase* o) {
  RValue v = RValue_Unset();
  JS_Get(o, &v, "length");
  // Unset marks an absent property; it is turned into undefined before the conversion to a number.
  if (v.Kind() == VALUE_UNSET) v = RValue_Undefined();
  uint32_t n = Arg_GetUInt32(&v, 1, 0);
  RValue_Clear(&v);
  return n;
}

// [[Get]] of index k into out (owned); false when the index is not present.
bool GetAt(QbObjectBase* o, uint64_t k, RValue* out) {
  *out = RValue_Unset();
  JS_Get(o, out, IndexName(k).text);
  // A stored undefined counts as present; only unset means absent. The caller clears out in both
  // cases.
  return out->Kind() != VALUE_UNSET;
}

void PutAt(QbObjectBase* o, uint64_t k, const RValue* v) { JS_Put(o, v, IndexName(k).text, false); }

void DeleteAt(QbObjectBase* o, uint64_t k) {
  RValue r = RValue_Undefined();
  JS_DefaultDeleteProperty(o, &r, IndexName(k).text, true);
  RValue_Clear(&r);
}

void PutLength(QbObjectBase* o, double n) {
  RValue v = RValue_Real(n);
  JS_Put(o, &v, "length", false);
}

// Defines index n of a new array with attribute bits 7 through its DefineOwnProperty hook.
void DefineAt(QbObjectBase* array, uint64_t n, const RValue* v) {
  // A plain copy that borrows the references of v, made only to change the flags. The store makes
  // its own copy, so d is not cleared.
  RValue d = *v;
  d.flags = PROPERTY_ENUMERABLE | PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE;
  JS_Array_DefineOwnProperty(array, IndexName(n).text, &d, false);
}

// Start or end argument made relative to len: negative counts from the end; clamped to 0 .. len.
int64_t Relative(int32_t value, int64_t len) {
  // With len 5, -2 gives 3 and -9 gives 0, while 7 is cut to 5. The sum is done in 64 bits, so
  // lengths above the int32 range work.
  if (value < 0) return len + value > 0 ? len + value : 0;
  return value < len ? value : len;
}

// The text of a value through ToString; JS_FAILED raises `message`, JS_PENDING leaves the pending one.
int32_t AppendString(std::string& out, const RValue* v, const char* message) {
  RValue text = RValue_Unset();
  int32_t code = JS_ToString(&text, v);
  // out grows only on success, so on the other codes the caller still has the text it had before.
  if (code == JS_DONE) out += RValue_GetText(&text);
  RValue_Clear(&text);
  if (code == JS_FAILED) JS_ThrowTypeError(message);
  return code;
}

// ---------------------------------------------------------------- store access

QbObjectBase* StoreOf(QbObjectBase* o) {
  // The prototype object's class is "[[Array]]", so it has no store here and does not pass for an
  // array.
  if (!o || !o->className || std::strcmp(o->className, "Array") != 0) return nullptr;
  return JS_ElementStore(o);
}

// The element store of the this array; TypeError "NoMessage" when this is not an array.
QbObjectBase* ThisStore(CInstance* self) {
  QbObjectBase* store = StoreOf(JS_SelfObject(self));
  // The error is already raised when null comes back, so callers simply return.
  if (!store) JS_ThrowTypeError("NoMessage");
  return store;
}

// A copy of element k that owns its references (a hole, or an index past a shrunk store, is unset).
RValue ElementCopy(QbObjectBase* store, int64_t k) {
  RValue v = RValue_Unset();
  // The count is read at each call because a callback may have shortened the array since the walk
  // began.
  if (k < store->slotCount) RValue::CopyConstruct(&v, store->slots[k]);
  return v;
}

bool IsHole(const RValue* v) { return v->Kind() == VALUE_UNSET; }

void SetStoreCount(QbObjectBase* store, int64_t count) { store->slotCount = int32_t(count); }

// ---------------------------------------------------------------- join and friends

void JoinWith(RValue& result, QbObjectBase* o, const std::string& sep) {
  uint32_t len = LengthOf(o);
  std::string out;
  bool previousPresent = true;
  for (uint64_t k = 0; k < len; ++k) {
    // A separator follows only an element that was present. With "," the elements 1, hole, 3 give
    // "1,3", whereas 1, undefined, 3 give "1,,3", since undefined is present but adds no text.
    if (k > 0 && previousPresent) out += sep;
    RValue element;
    previousPresent = GetAt(o, k, &element);
    int32_t code = JS_DONE;
    if (previousPresent && element.Kind() != VALUE_UNDEFINED && element.Kind() != VALUE_NULL)
      code = AppendString(out, &element, "Array.join : toString on element caused exception");
    RValue_Clear(&element);
    // The error is already raised or pending, and result is left unwritten.
    if (code != JS_DONE) return;
  }
  result = NewText(out);
}

// Appends the toLocaleString text of one element; false when the function must end.
bool AppendLocaleText(std::string& out, const RValue* element) {
  RValue obj = RValue_Unset();
  // A primitive element needs an object to look the method up on; one that cannot be converted
  // raises the TypeError.
  if (F_JS_ToObject(&obj, element) != JS_DONE || obj.Kind() != VALUE_OBJECT) {
    RValue_Clear(&obj);
    JS_ThrowTypeError("Array.toLocaleString : toString on element caused exception");
    return false;
  }
  RValue f = RValue_Unset();
  JS_Get(obj.obj, &f, "toLocaleString");
  bool ok = true;
  // The kind has to be checked before the cast to CScriptRef. An element without such a function
  // adds no text, and the join goes on.
  if (JS_IsCallable(&f) && f.Kind() == VALUE_OBJECT && f.obj->objectKind == OBJECT_KIND_FUNCTION) {
    RValue r = RValue_Undefined();
    if (JS_Call(&obj, &r, static_cast<CScriptRef*>(f.obj), 0, nullptr) == JS_PENDING) {
      ok = false;
    } else {
      char* start = nullptr;
      char* cursor = nullptr;
      int32_t capacity = 0;
      // The text is built in a memory-manager block that belongs to this function. start stays
      // null when nothing was written, hence the test before it is appended.
      RValue_AppendText(&cursor, &start, &capacity, &r);
      if (start) out += start;
      MemoryManager::Free(start);
    }
    RValue_Clear(&r);
  }
  RValue_Clear(&f);
  RValue_Clear(&obj);
  return ok;
}

// ---------------------------------------------------------------- iteration

enum class Walk { Every, Some, ForEach, Map, Filter };

const char* WalkName(Walk w) {
  switch (w) {
    case Walk::Every: return "every";
    case Walk::Some: return "some";
    case Walk::ForEach: return "forEach";
    case Walk::Map: return "map";
    case Walk::Filter: return "filter";
  }
  return "";
}

// Callers run this before they look at the this value, so a bad callback is reported ahead of a
// this that is not an array.
bool CheckCallback(int32_t argc, RValue* args, const char* name) {
  if (argc >= 1 && JS_IsCallable(&args[0])) return true;
  JS_ThrowTypeError((std::string("Could not call comparison function from Array.prototype.") + name).c_str());
  return false;
}

// Calls the callback; false (exception pending or raised) when the caller must return.
bool CallBack(const RValue* self, RValue* out, const RValue* fn, int32_t argc, RValue* args, const char* name) {
  *out = RValue_Undefined();
  int32_t code = JS_CallIfFunction(self, out, fn, argc, args);
  // An exception is already on its way, so no second one is raised over it.
  if (code == JS_PENDING) return false;
  if (code == JS_FAILED) {
    JS_ThrowTypeError((std::string("Type error occurred in function called by Array.prototype.") + name).c_str());
    return false;
  }
  return true;
}

// The shared loop of every, some, forEach, map and filter. The callback gets a copy of the
// element, its index and the array; what is done with its answer depends on walk.
void Iterate(Walk walk, RValue& result, CInstance* selfInst, int32_t argc, RValue* args) {
  if (!CheckCallback(argc, args, WalkName(walk))) return;
  QbObjectBase* store = ThisStore(selfInst);
  if (!store) return;
  QbObjectBase* o = JS_SelfObject(selfInst);
  // Only an object is taken as the callback's this value; any other second argument counts as
  // undefined.
  RValue self = argc >= 2 && args[1].Kind() == VALUE_OBJECT ? args[1] : RValue_Undefined();
  QbObjectBase* made = nullptr;
  // result holds the new array from here on, so map and filter have nothing to hand over at the
  // end.
  if (walk == Walk::Map || walk == Walk::Filter) made = JS_Array_New(&result, 0);
  // The answer for an array with no elements to visit: true for every, false for some.
  bool answer = walk == Walk::Every;
  // Fixed before the first call: elements the callback appends are not visited, and those it
  // removes read as holes.
  int64_t len = store->slotCount;
  for (int64_t k = 0; k < len; ++k) {
    RValue element = ElementCopy(store, k);
    // Map does not skip a hole. The callback runs, but the hole itself is stored in place of its
    // answer, so the new array keeps the length and the gap.
    if (IsHole(&element) && walk != Walk::Map) continue;
    // These arguments borrow the references of element, which is why only element is cleared after
    // the call.
    RValue callArgs[3] = {element, RValue_Real(double(k)), JS_ObjectValue(o)};
    RValue r;
    bool ok = CallBack(&self, &r, &args[0], 3, callArgs, WalkName(walk));
    bool stop = false;
    if (ok) {
      switch (walk) {
        case Walk::Every: stop = !JS_ToBoolean(&r); answer = !stop; break;
        case Walk::Some: stop = JS_ToBoolean(&r); answer = stop; break;
        case Walk::ForEach: break;
        case Walk::Map: JS_Array_Put(made, IsHole(&element) ? &element : &r, IndexName(k).text); break;
        case Walk::Filter:
          // Storing at the current count packs the kept elements together. The copy taken before
          // the call is stored, so a callback that overwrites the slot does not change what is
          // kept.
          if (JS_ToBoolean(&r)) JS_ArrayStore_Set(JS_ElementStore(made), uint32_t(JS_ElementStore(made)->slotCount), &element);
          break;
      }
    }
    RValue_Clear(&r);
    RValue_Clear(&element);
    if (!ok) return;
    if (stop) break;
  }
  if (walk == Walk::Every || walk == Walk::Some) result = RValue_Bool(answer);
  if (walk == Walk::ForEach) result = RValue_Undefined();
}

// Folds the elements into acc, upwards for reduce and downwards for reduceRight. Without a
// starting value the first element in walking order becomes acc and the loop begins at the next
// one. Summing 1, 2, 3 starts with acc 1 at k = 1 and goes through 3 to 6.
void Reduce(bool right, RValue& result, CInstance* selfInst, int32_t argc, RValue* args) {
  const char* name = right ? "reduceRight" : "reduce";
  if (!CheckCallback(argc, args, name)) return;
  QbObjectBase* store = ThisStore(selfInst);
  if (!store) return;
  QbObjectBase* o = JS_SelfObject(selfInst);
  int64_t len = store->slotCount;
  int64_t step = right ? -1 : 1;
  int64_t k = right ? len - 1 : 0;
  RValue acc = RValue_Unset();
  if (argc >= 2) {
    RValue::CopyConstruct(&acc, args[1]);
  } else if (len == 0) {
    JS_ThrowTypeError("NoMessage");
    return;
  } else {
    acc = ElementCopy(store, k);
    k += step;
  }
  RValue none = RValue_Undefined();
  // Both bounds are tested so that one loop serves either direction: k runs up to len or down to
  // -1.
  for (; k >= 0 && k < len; k += step) {
    RValue element = ElementCopy(store, k);
    if (IsHole(&element)) continue;
    RValue callArgs[4] = {acc, element, RValue_Real(double(k)), JS_ObjectValue(o)};
    RValue r;
    bool ok = CallBack(&none, &r, &args[0], 4, callArgs, name);
    RValue_Clear(&element);
    // The old acc was lent to callArgs and can be released only after the call. acc then takes
    // over the references of r without a copy, so r must not be cleared.
    RValue_Clear(&acc);
    acc = r;
    if (!ok) {
      RValue_Clear(&acc);
      return;
    }
  }
  // Ownership passes to result, so acc is not cleared here.
  result = acc;
}

// ---------------------------------------------------------------- sort

void SwapSlots(QbObjectBase* store, int32_t a, int32_t b) {
  // The cells are moved as they are, references included, so nothing is copied or released.
  // Swapping a slot with itself does no harm.
  RValue t = store->slots[a];
  store->slots[a] = store->slots[b];
  store->slots[b] = t;
}
}  // namespace

int32_t JS_SortCompareDefault(const RValue*, const RValue* x, const RValue* y) {
  // Undefined sorts after everything else. Two undefined values also give 1, which does no harm in
  // JS_QuickSortValues because only a negative answer moves an element.
  if (x->Kind() == VALUE_UNDEFINED) return 1;
  if (y->Kind() == VALUE_UNDEFINED) return -1;
  // A hole has no text to compare; the failure ends the sort, and JS_Array_prototype_sort turns it
  // into a TypeError.
  if (x->Kind() == VALUE_UNSET || y->Kind() == VALUE_UNSET) return JS_SORT_FAILED;
  RValue tx = RValue_Unset(), ty = RValue_Unset();
  int32_t code = JS_ToString(&tx, x);
  if (code == JS_DONE) code = JS_ToString(&ty, y);
  int32_t r = 0;
  if (code == JS_DONE) {
    // Elements compare as texts, byte by byte, so 10 comes before 9.
    int c = std::strcmp(RValue_GetText(&tx), RValue_GetText(&ty));
    r = c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  RValue_Clear(&tx);
  RValue_Clear(&ty);
  if (code == JS_FAILED) return JS_SORT_FAILED;
  if (code == JS_PENDING) return JS_SORT_PENDING;
  return r;
}

int32_t JS_SortCompareUser(const RValue* f, const RValue* x, const RValue* y) {
  if (f->Kind() != VALUE_OBJECT || !f->obj || f->obj->objectKind != OBJECT_KIND_FUNCTION) return JS_SORT_FAILED;
  // The function gets copies that own their references, because it may change the array that x and
  // y were read from.
  RValue args[2] = {RValue_Unset(), RValue_Unset()};
  RValue::CopyConstruct(&args[0], *x);
  RValue::CopyConstruct(&args[1], *y);
  RValue none = RValue_Undefined();
  RValue r = RValue_Undefined();
  int32_t code = JS_Call(&none, &r, static_cast<CScriptRef*>(f->obj), 2, args);
  RValue_Clear(&args[0]);
  RValue_Clear(&args[1]);
  if (code == JS_PENDING) {
    RValue_Clear(&r);
    return JS_SORT_PENDING;
  }
  // Starts as 0 because JS_ToNumber can report success and leave its output unchanged; such an
  // answer then counts as equal.
  RValue n = RValue_Real(0);
  code = r.Kind() == VALUE_REAL ? (n = r, JS_DONE) : JS_ToNumber(&n, &r);
  RValue_Clear(&r);
  if (code == JS_PENDING) return JS_SORT_PENDING;
  // NaN counts as equal; a failed conversion is reported as a failed sort.
  if (code == JS_FAILED || n.Kind() != VALUE_REAL || std::isnan(n.real)) return code == JS_FAILED ? JS_SORT_FAILED : 0;
  // The fraction is dropped before the sign is taken: 0.5 counts as equal, and -1.5 gives -1.
  double t = std::trunc(n.real);
  return t < 0 ? -1 : (t > 0 ? 1 : 0);
}

// In-place quicksort of slots lo to hi, both included, with the waiting ranges in a vector instead
// of recursion, so a large array cannot use up the call stack. Equal elements may change their
// order. On a failed or pending comparison the array stays partly sorted and the code is returned.
int32_t JS_QuickSortValues(QbObjectBase* store, int32_t lo, int32_t hi, const RValue* context, JSSortCompareFn compare) {
  std::vector<std::pair<int32_t, int32_t>> pending;
  pending.emplace_back(lo, hi);
  while (!pending.empty()) {
    auto [l, h] = pending.back();
    pending.pop_back();
    if (l >= h) continue;
    // A comparison function that shrank the array ends the sort.
    if (h >= store->slotCount) return 0;
    // Added in 64 bits, since the sum of two large indices can exceed int32. Taking the middle
    // element as pivot splits an already sorted range evenly.
    int32_t mid = int32_t((int64_t(l) + h) / 2);
    SwapSlots(store, l, mid);
    int32_t last = l;
    for (int32_t i = l + 1; i <= h; ++i) {
      // Read again on each turn, because the comparison may have replaced the slots or the block
      // that holds them.
      RValue x = store->slots[i], pivot = store->slots[l];
      int32_t r = compare(context, &x, &pivot);
      if (r == JS_SORT_PENDING || r == JS_SORT_FAILED) return r;
      // Checked after the call and before any swap: a comparison that shortened the array would
      // leave i or last outside it.
      if (h >= store->slotCount) return 0;
      // Slots l + 1 to last hold what is less than the pivot, and those after last up to i the
      // rest. For 3, 1, 2 the first swap gives 1, 3, 2 with pivot 1; nothing is less, so last
      // stays 0 and the range 1 to 2 is left to sort.
      if (r < 0) SwapSlots(store, ++last, i);
    }
    // Puts the pivot between the two parts. It is then in its final place, so neither new range
    // includes it.
    SwapSlots(store, l, last);
    // Lower range first: it is pushed last.
    pending.emplace_back(last + 1, h);
    pending.emplace_back(l, last - 1);
  }
  return 0;
}

// ---------------------------------------------------------------- generic functions

void JS_Array_prototype_toString(RValue& result, CInstance* self, CInstance*, int32_t, RValue*) {
  QbObjectBase* o = JS_SelfObject(self);
  if (!o) return;
  RValue join = RValue_Unset();
  JS_Get(o, &join, "join");
  // The object kind has to be known before the cast to CScriptRef. Without a usable "join" the
  // text is the class name in the form "[object Array]".
  if (JS_IsCallable(&join) && join.Kind() == VALUE_OBJECT && join.obj->objectKind == OBJECT_KIND_FUNCTION) {
    RValue thisValue = JS_ObjectValue(o);
    JS_Call(&thisValue, &result, static_cast<CScriptRef*>(join.obj), 0, nullptr);
  } else {
    result = NewText(std::string("[object ") + (o->className ? o->className : "Object") + "]");
  }
  RValue_Clear(&join);
}

void JS_Array_prototype_toLocaleString(RValue& result, CInstance* self, CInstance*, int32_t, RValue*) {
  QbObjectBase* o = JS_SelfObject(self);
  if (!o) return;
  uint32_t len = LengthOf(o);
  std::string out;
  bool previousPresent = true;
  for (uint64_t k = 0; k < len; ++k) {
    // Follows the same separator rule as JoinWith: no comma comes after a hole.
    if (k > 0 && previousPresent) out += ",";
    RValue element;
    previousPresent = GetAt(o, k, &element);
    bool ok = true;
    if (previousPresent && element.Kind() != VALUE_UNDEFINED && element.Kind() != VALUE_NULL)
      ok = AppendLocaleText(out, &element);
    RValue_Clear(&element);
    if (!ok) return;
  }
  result = NewText(out);
}

void JS_Array_prototype_join(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args) {
  QbObjectBase* o = JS_SelfObject(self);
  if (!o) return;
  std::string sep = ",";
  if (argc >= 1) {
    // AppendString adds to what is there, so the default comma has to go first; otherwise a given
    // ";" would become ",;".
    sep.clear();
    if (AppendString(sep, &args[0], "Array.join : toString on seperator caused exception") != JS_DONE) return;
  }
  JoinWith(result, o, sep);
}

void JS_Array_prototype_pop(RValue& result, CInstance* self, CInstance*, int32_t, RValue*) {
  QbObjectBase* o = JS_SelfObject(self);
  // Set first, so that a missing object and an empty array both answer undefined.
  result = RValue_Undefined();
  if (!o) return;
  uint32_t len = LengthOf(o);
  if (len == 0) return;
  // The value is read into result, which owns its copy, before the element is deleted.
  if (!GetAt(o, len - 1, &result)) result = RValue_Undefined();
  DeleteAt(o, len - 1);
  PutLength(o, len - 1);
}

void JS_Array_prototype_push(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args) {
  QbObjectBase* o = JS_SelfObject(self);
  if (!o) return;
  // One value pushed on a real array goes straight into the store at its count, with no index text
  // or property lookup. On false the RangeError is already raised.
  if (QbObjectBase* store = StoreOf(o); store && argc == 1) {
    if (!JS_ArrayStore_Set(store, uint32_t(store->slotCount), &args[0])) return;
    result = RValue_Real(double(uint32_t(store->slotCount)));
    return;
  }
  // Several arguments, none at all, or an object that is not an array go through the property
  // functions. The index is 64 bits wide, so it does not wrap at 2^32.
  uint64_t n = LengthOf(o);
  for (int32_t i = 0; i < argc; ++i) {
    PutAt(o, n++, &args[i]);
    // A store that raised (an array that cannot grow) ends the push: nothing more is stored.
    if (g_VMUnwinding) return;
  }
  result = RValue_Real(double(n));
  // Needed for objects whose length does not follow their elements.
  PutLength(o, double(n));
}

void JS_Array_prototype_reverse(RValue& result, CInstance* self, CInstance*, int32_t, RValue*) {
  QbObjectBase* o = JS_SelfObject(self);
  if (!o) return;
  uint64_t len = LengthOf(o);
  uint64_t middle = len / 2;
  // With length 5 the pairs are 0 and 4, then 1 and 3; the middle element stays where it is.
  for (uint64_t lower = 0; lower != middle; ++lower) {
    uint64_t upper = len - lower - 1;
    RValue lowerValue, upperValue;
    bool lowerPresent = GetAt(o, lower, &lowerValue);
    // Both ends are read before either is written, since the first store overwrites one of them.
    // Where only one end is present, the other side is deleted, so a hole moves to the mirrored
    // index.
    bool upperPresent = GetAt(o, upper, &upperValue);
    if (lowerPresent && upperPresent) {
      PutAt(o, lower, &upperValue);
      PutAt(o, upper, &lowerValue);
    } else if (upperPresent) {
      PutAt(o, lower, &upperValue);
      DeleteAt(o, upper);
    } else if (lowerPresent) {
      DeleteAt(o, lower);
      PutAt(o, upper, &lowerValue);
    }
    RValue_Clear(&lowerValue);
    RValue_Clear(&upperValue);
  }
  result = JS_ObjectValue(o);
}

void JS_Array_prototype_shift(RValue& result, CInstance* self, CInstance*, int32_t, RValue*) {
  QbObjectBase* o = JS_SelfObject(self);
  result = RValue_Undefined();
  if (!o) return;
  uint64_t len = LengthOf(o);
  if (len == 0) {
    // An empty object still gets its length written, unlike in pop.
    PutLength(o, 0);
    return;
  }
  if (!GetAt(o, 0, &result)) result = RValue_Undefined();
  // Each element moves down by one, lowest first, so none is overwritten before it has been read.
  // A hole moves as a deletion: a, hole, c becomes hole, c.
  for (uint64_t k = 1; k < len; ++k) {
    RValue v;
    if (GetAt(o, k, &v))
      PutAt(o, k - 1, &v);
    else
      DeleteAt(o, k - 1);
    RValue_Clear(&v);
  }
  // The last element now also stands one place lower, so its old index is removed before the
  // length drops.
  DeleteAt(o, len - 1);
  PutLength(o, double(len - 1));
}

void JS_Array_prototype_slice(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args) {
  QbObjectBase* o = JS_SelfObject(self);
  if (!o) return;
  QbObjectBase* a = JS_Array_New(&result, 0);
  int64_t len = LengthOf(o);
  int64_t start = Relative(argc >= 1 ? Arg_GetInt32(args, argc, 0) : 0, len);
  // With length 5, slice(-3, -1) gives start 2 and final 4, so elements 2 and 3 land at 0 and 1.
  // When start is not below final, the new array stays empty.
  int64_t final = argc >= 2 ? Relative(Arg_GetInt32(args, argc, 1), len) : len;
  for (int64_t k = start, n = 0; k < final; ++k, ++n) {
    RValue v;
    // n goes on over a hole without defining it. A later element makes JS_ArrayStore_Set fill that
    // gap with undefined, while holes at the end leave the new array shorter.
    if (GetAt(o, uint64_t(k), &v)) DefineAt(a, uint64_t(n), &v);
    RValue_Clear(&v);
  }
}

namespace {
// Moves element from to index to (present: [[Put]], absent: [[Delete]] of the target).
void MoveElement(QbObjectBase* o, uint64_t from, uint64_t to) {
  RValue v;
  if (GetAt(o, from, &v))
    PutAt(o, to, &v);
  else
    DeleteAt(o, to);
  RValue_Clear(&v);
}
}  // namespace

// Copies the deleted elements into result, moves the tail so that the gap fits the new items,
// writes the items and sets the length. With equal counts no tail element moves.
void JS_Array_prototype_splice(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args) {
  QbObjectBase* o = JS_SelfObject(self);
  if (!o) return;
  QbObjectBase* a = JS_Array_New(&result, 0);
  int64_t len = LengthOf(o);
  int64_t start = Relative(argc >= 1 ? Arg_GetInt32(args, argc, 0) : 0, len);
  // A call without a delete count removes nothing. The count is cut to what lies between start and
  // the end.
  int64_t deleteCount = argc >= 2 ? Arg_GetInt32(args, argc, 1) : 0;
  if (deleteCount < 0) deleteCount = 0;
  if (deleteCount > len - start) deleteCount = len - start;
  int64_t itemCount = argc >= 3 ? argc - 2 : 0;
  // The deleted elements have to be saved before the tail moves over them.
  for (int64_t j = 0; j < deleteCount; ++j) {
    RValue v;
    if (GetAt(o, uint64_t(start + j), &v)) DefineAt(a, uint64_t(j), &v);
    RValue_Clear(&v);
  }
  if (itemCount < deleteCount) {
    // The tail moves down, so it is walked upwards. With length 5, start 1, two deleted and one
    // item, 3 goes to 2 and 4 to 3; the next loop deletes index 4 and the length becomes 4.
    for (int64_t k = start; k < len - deleteCount; ++k) MoveElement(o, uint64_t(k + deleteCount), uint64_t(k + itemCount));
    for (int64_t k = len; k > len - deleteCount + itemCount; --k) DeleteAt(o, uint64_t(k - 1));
  } else if (itemCount > deleteCount) {
    // The tail moves up, so it is walked from its end, or elements not yet moved would be
    // overwritten. With length 4, start 1, none deleted and two items, 3 goes to 5, 2 to 4 and 1
    // to 3.
    for (int64_t k = len - deleteCount; k > start; --k)
      MoveElement(o, uint64_t(k + deleteCount - 1), uint64_t(k + itemCount - 1));
  }
  for (int64_t j = 0; j < itemCount; ++j) PutAt(o, uint64_t(start + j), &args[2 + j]);
  PutLength(o, double(len - deleteCount + itemCount));
}

// ---------------------------------------------------------------- store functions

void JS_Array_prototype_concat(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args) {
  QbObjectBase* a = JS_Array_New(&result, 0);
  QbObjectBase* target = JS_ElementStore(a);
  uint32_t n = 0;
  std::vector<RValue> items;
  // The this object is handled as the first item. The list only borrows its values, so they are
  // not cleared afterwards.
  if (QbObjectBase* o = JS_SelfObject(self)) items.push_back(JS_ObjectValue(o));
  items.insert(items.end(), args, args + argc);
  for (const RValue& item : items) {
    if (QbObjectBase* store = item.Kind() == VALUE_OBJECT ? StoreOf(item.obj) : nullptr) {
      for (int32_t i = 0; i < store->slotCount; ++i)
        if (!IsHole(&store->slots[i]) && !JS_ArrayStore_Set(target, n++, &store->slots[i])) return;
      continue;
    }
    // An item that is not an array is added as its text, so concat(5) appends "5".
    std::string text;
    if (AppendString(text, &item, "Array.concat : toString on element caused exception") != JS_DONE) return;
    RValue v = NewText(text);
    bool ok = JS_ArrayStore_Set(target, n++, &v);
    RValue_Clear(&v);
    if (!ok) return;
  }
}

void JS_Array_prototype_sort(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args) {
  if (argc >= 1 && !JS_IsCallable(&args[0])) {
    JS_ThrowTypeError("Could not call comparison function from Array.prototype.sort");
    return;
  }
  QbObjectBase* store = ThisStore(self);
  if (!store) return;
  RValue none = RValue_Undefined();
  // An empty array gives the range 0 to -1, which the sort drops at once. The default comparison
  // ignores its context, so undefined is enough there.
  int32_t r = JS_QuickSortValues(store, 0, store->slotCount - 1, argc >= 1 ? &args[0] : &none,
                                 argc >= 1 ? JS_SortCompareUser : JS_SortCompareDefault);
  // The pending exception is left to travel on, and result is not written.
  if (r == JS_SORT_PENDING) return;
  if (r == JS_SORT_FAILED) {
    JS_ThrowTypeError("Could not convert array entry to string in call to Array.prototype.sort.");
    return;
  }
  result = JS_ObjectValue(JS_SelfObject(self));
}

void JS_Array_prototype_unshift(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args) {
  QbObjectBase* store = ThisStore(self);
  if (!store) return;
  int64_t len = store->slotCount;
  // Added in 64 bits and checked by the resize before it is narrowed to the 32-bit count.
  int64_t size = len + argc;
  if (argc > 0) {
    if (!JS_ArrayStore_Resize(store, size)) {
      JS_ThrowRangeError("Unable to resize array");
      return;
    }
    // The two ranges can overlap, hence memmove. With 3 elements and 2 arguments, slots 0 to 2 go
    // to 2 to 4. References move along with the bytes.
    std::memmove(static_cast<void*>(store->slots + argc), store->slots, size_t(len) * sizeof(RValue));
    for (int32_t i = 0; i < argc; ++i) {
      // The slot may still hold the bytes of an element that now lives higher up and owns the
      // references. It is therefore overwritten without a release.
      store->slots[i] = RValue_Unset();
      RValue::CopyConstruct(&store->slots[i], args[i]);
      store->slots[i].flags = JS_ELEMENT_FLAGS;
    }
    SetStoreCount(store, size);
  }
  result = RValue_Real(double(size));
}

void JS_Array_prototype_indexOf(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args) {
  QbObjectBase* store = ThisStore(self);
  if (!store) return;
  result = RValue_Real(-1);
  int32_t len = store->slotCount;
  if (len == 0) return;
  RValue search = argc >= 1 ? args[0] : RValue_Undefined();
  int32_t k = argc >= 2 ? Arg_GetInt32(args, argc, 1) : 0;
  // A negative start does not count from the end here; like a start at or past the length, it
  // gives -1.
  if (k < 0 || k >= len) return;
  for (; k < store->slotCount; ++k)
    if (JS_StrictEquals(&store->slots[k], &search)) {
      result = RValue_Real(k);
      return;
    }
}

void JS_Array_prototype_lastIndexOf(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args) {
  QbObjectBase* store = ThisStore(self);
  if (!store) return;
  result = RValue_Real(-1);
  int32_t len = store->slotCount;
  if (len == 0) return;
  RValue search = argc >= 1 ? args[0] : RValue_Undefined();
  int32_t k = argc >= 2 ? Arg_GetInt32(args, argc, 1) : len - 1;
  // A start past the end begins at the last element. A negative one never enters the loop, so the
  // answer stays -1.
  if (k > len - 1) k = len - 1;
  for (; k >= 0; --k)
    if (JS_StrictEquals(&store->slots[k], &search)) {
      result = RValue_Real(k);
      return;
    }
}

void JS_Array_prototype_every(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args) {
  Iterate(Walk::Every, result, self, argc, args);
}
void JS_Array_prototype_some(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args) {
  Iterate(Walk::Some, result, self, argc, args);
}
void JS_Array_prototype_forEach(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args) {
  Iterate(Walk::ForEach, result, self, argc, args);
}
void JS_Array_prototype_map(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args) {
  Iterate(Walk::Map, result, self, argc, args);
}
void JS_Array_prototype_filter(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args) {
  Iterate(Walk::Filter, result, self, argc, args);
}
void JS_Array_prototype_reduce(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args) {
  Reduce(false, result, self, argc, args);
}
void JS_Array_prototype_reduceRight(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args) {
  Reduce(true, result, self, argc, args);
}

// ---------------------------------------------------------------- set-up

void JS_InitArrayPrototype() {
  // An existing prototype object is filled again and not replaced, so arrays that already point to
  // it stay linked.
  QbObjectBase* proto = g_JSArrayPrototype ? g_JSArrayPrototype : JS_NewObject(g_JSObjectPrototype, "[[Array]]");
  proto->className = "[[Array]]";
  proto->prototype = g_JSObjectPrototype;
  proto->flags |= 1;
  // JS_Array_New reads this global for each array it makes, so the set-up has to run before the
  // first array is created.
  g_JSArrayPrototype = proto;
  struct Entry {
    const char* name;
    int32_t length;
    NativeFunction fn;
  };
  static const Entry kFunctions[] = {
      {"toString", 0, JS_Array_prototype_toString},     {"toLocaleString", 0, JS_Array_prototype_toLocaleString},
      {"concat", 1, JS_Array_prototype_concat},         {"join", 0, JS_Array_prototype_join},
      {"pop", 0, JS_Array_prototype_pop},               {"push", 1, JS_Array_prototype_push},
      {"reverse", 0, JS_Array_prototype_reverse},       {"shift", 0, JS_Array_prototype_shift},
      {"slice", 2, JS_Array_prototype_slice},           {"sort", 1, JS_Array_prototype_sort},
      {"splice", 2, JS_Array_prototype_splice},         {"unshift", 1, JS_Array_prototype_unshift},
      {"indexOf", 1, JS_Array_prototype_indexOf},       {"lastIndexOf", 1, JS_Array_prototype_lastIndexOf},
      {"every", 1, JS_Array_prototype_every},           {"some", 1, JS_Array_prototype_some},
      {"forEach", 1, JS_Array_prototype_forEach},       {"map", 1, JS_Array_prototype_map},
      {"filter", 1, JS_Array_prototype_filter},         {"reduce", 1, JS_Array_prototype_reduce},
      {"reduceRight", 1, JS_Array_prototype_reduceRight},
  };
  for (const Entry& e : kFunctions)
    proto->AddObject(e.name, JS_NewFunctionObject(e.fn, e.length, false), PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE);
  CScriptRef* constructor = JS_NewFunctionObject(JS_Array_Construct, 0, false);
  constructor->AddObject("isArray", JS_NewFunctionObject(JS_Array_isArray, 0, false), 0);
  // The same function serves a plain call and a construction, so both follow the same length and
  // element rules.
  constructor->constructHook = reinterpret_cast<ObjectHookFn>(&JS_Array_Construct);
  proto->AddObject("constructor", constructor, 0);
  RValue protoValue = JS_ObjectValue(proto);
  // Prototype and constructor refer to each other, through the "constructor" property on one side
  // and positional slot 0 on the other.
  JS_SetPositionalSlot(constructor, 0, &protoValue, 0);
  // Without a global object the name "Array" is not registered, though the prototype is still set
  // up for literals.
  if (g_GlobalObject) g_GlobalObject->AddObject("Array", constructor, 0);
}

void JS_Array_Setup() { JS_InitArrayPrototype(); }
