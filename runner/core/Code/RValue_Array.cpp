// Array records: copy-on-write, element reads and writes, index errors.
#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/RValue.h"
#include "runner/core/Platform/MemoryManager.h"

#include <cstring>

// Describes the latest failed element read or write, as filled by FillIndexError. A later
// successful access does not clear `failed`.
ArrayIndexError g_ArrayIndexError = {0, 0, 0, 0, 0};

namespace {

// An item block moved: nested arrays owned by their element follow the element.
void FollowMovedItems(RValue* oldItems, RValue* newItems, int32_t count) {
  // `oldItems` may already be gone, so its addresses are only compared and never read. A block
  // that stayed in place or a row that had none needs no repair.
  if (oldItems == newItems || !oldItems) return;
  for (int32_t i = 0; i < count; ++i) {
    RValue* item = &newItems[i];
    if (item->Kind() == VALUE_ARRAY && item->arr && item->arr->owner == &oldItems[i])
      item->arr->owner = item;
  }
}

// Row tables and item blocks keep slack room, so that growing one element (or row) at a
// time re-allocates only a logarithmic number of times; the counts scripts see stay exact.
void GrowRows(RefArray* array, int32_t rowCount, int line) {
  uint32_t room = 0;
  // Moving the row table leaves the item blocks where they are, so element addresses and array
  // owners stay valid. Callers pass a count above the current one.
  void* rows = MemoryManager::Grow(array->rows, uint32_t(rowCount) * sizeof(RefArrayRow), &room, "Code_Main", line);
  if (!rows) MemoryManager_OutOfMemory(size_t(rowCount) * sizeof(RefArrayRow));
  array->rows = static_cast<RefArrayRow*>(rows);
  // Rows past the old count read as empty even where the room was used before.
  std::memset(static_cast<void*>(array->rows + array->rowCount), 0,
              size_t(rowCount - array->rowCount) * sizeof(RefArrayRow));
  array->rowCount = rowCount;
}

void GrowRow(RefArrayRow* row, int32_t length, int line) {
  int32_t oldLength = row->length;
  // A capacity of 0 means unknown and forces a Grow call, which then reports the real room.
  if (!row->items || length > row->capacity) {
    RValue* old = row->items;
    uint32_t room = 0;
    void* items = MemoryManager::Grow(old, uint32_t(length) * sizeof(RValue), &room, "Code_Main", line);
    if (!items) MemoryManager_OutOfMemory(size_t(length) * sizeof(RValue));
    row->items = static_cast<RValue*>(items);
    // A value is 16 bytes, so a reported room of 256 bytes gives a capacity of 16, and the row can
    // reach 16 elements before the next Grow.
    row->capacity = int32_t(room / sizeof(RValue));
    FollowMovedItems(old, row->items, oldLength);
  }
  // New elements are the number 0, also in room that an earlier, longer row used.
  std::memset(static_cast<void*>(row->items + oldLength), 0, size_t(length - oldLength) * sizeof(RValue));
  row->length = length;
}

void FillIndexError(int32_t row, int32_t column, const RefArray* array) {
  g_ArrayIndexError.failed = 1;
  g_ArrayIndexError.row = row;
  g_ArrayIndexError.column = column;
  g_ArrayIndexError.rowCount = array ? array->rowCount : 0;
  // A row length of -1 says that the row itself does not exist. Asking for row 5 of a 3-row array
  // records a row count of 3 and a row length of -1.
  g_ArrayIndexError.rowLength =
      (array && row >= 0 && row < array->rowCount) ? array->rows[row].length : -1;
}

RValue* ElementOrNull(const RefArray* array, int32_t row, int32_t column) {
  if (!array || row < 0 || row >= array->rowCount) return nullptr;
  const RefArrayRow& r = array->rows[row];
  if (column < 0 || column >= r.length) return nullptr;
  return &r.items[column];
}

}  // namespace

// The count of 1 stands for the value the caller stores the array in. Rows and row count are not
// assigned here, and the write paths read them at once, so the block has to arrive zeroed.
RefArray* RefArray_New(RValue* owner) {
  auto* array = static_cast<RefArray*>(MemoryManager::Alloc(sizeof(RefArray), "Code_Main", 487, true));
  array->refCount = 1;
  array->owner = owner;
  return array;
}

// Detaches one holder from a shared array: the new array starts with count 1, and the caller's
// reference to `old` is given up.
RefArray* RefArray_Copy(RefArray* old, RValue* newOwner) {
  if (!old) return nullptr;
  auto* array = static_cast<RefArray*>(MemoryManager::Alloc(sizeof(RefArray), "Code_Main", 487, true));
  array->refCount = 1;
  array->owner = newOwner;
  array->rowCount = old->rowCount;
  array->rows = static_cast<RefArrayRow*>(MemoryManager::Alloc(
      uint32_t(old->rowCount) * sizeof(RefArrayRow), "Code_Main", 550, true));
  for (int32_t r = 0; r < old->rowCount; ++r) {
    const RefArrayRow& from = old->rows[r];
    RefArrayRow& to = array->rows[r];
    to.length = from.length;
    to.capacity = from.length;
    to.items = nullptr;
    if (from.length > 0) {
      to.items = static_cast<RValue*>(MemoryManager::Alloc(
          uint32_t(from.length) * sizeof(RValue), "Code_Main", 565, true));
      // The copy is one level deep. A nested array is shared with its count raised and keeps an
      // existing owner, so writing through the new element later makes its own copy.
      for (int32_t c = 0; c < from.length; ++c) RValue::CopyConstruct(&to.items[c], from.items[c]);
    }
  }
  // No test for zero is needed, because the callers copy only when the count is not 1 and they are
  // not the owner.
  --old->refCount;
  return array;
}

RValue* RValue::Index(RValue* v, int32_t index) {
  if (v->Kind() != VALUE_ARRAY || !v->arr) {
    ShowRuntimeError("trying to index variable that is not an array");
    return v;
  }
  RefArray* array = v->arr;
  // Index 64003 splits into row 2 and column 3.
  int32_t row = ArrayIndex_Row(index);
  int32_t column = ArrayIndex_Column(index);
  if (!array->owner) array->owner = v;
  if (row < 0 || row >= array->rowCount) {
    ShowRuntimeError("first index out of bounds request %d maximum size is %d", row, array->rowCount);
    return nullptr;
  }
  if (column < 0 || column >= array->rows[row].length) {
    ShowRuntimeError("second index out of bounds request %d,%d maximum size is %d", row, column,
                     array->rowCount);
    return nullptr;
  }
  return &array->rows[row].items[column];
}

// A quiet lookup: a bad index or a non-array gives null, and an error is shown only for an unset
// value.
RValue* RValue_ArrayElementPtr(const RValue* v, int32_t index) {
  if (v->Kind() != VALUE_ARRAY) {
    if (v->Kind() == VALUE_UNSET) ShowRuntimeError("ARRAY argument is unset");
    return nullptr;
  }
  return ElementOrNull(v->arr, ArrayIndex_Row(index), ArrayIndex_Column(index));
}

bool RValue_ArrayGet(RValue* target, RValue* source, int32_t index) {
  if (source->Kind() != VALUE_ARRAY) {
    // A non-array source is copied whole whatever the index; the error is shown only if a real
    // element was asked for.
    if (index != ARRAY_INDEX_WHOLE) ShowRuntimeError("trying to index a variable which is not an array");
    target->CopyFrom(*source);
    return true;
  }
  RefArray* array = source->arr;
  // The source claims an unowned array before the copy. Otherwise CopyFrom would make the target
  // the owner, and a write through the target would change the shared array in place.
  if (array && !array->owner) array->owner = source;
  if (index == ARRAY_INDEX_WHOLE) {
    target->CopyFrom(*source);
    return true;
  }
  int32_t row = ArrayIndex_Row(index);
  int32_t column = ArrayIndex_Column(index);
  if (RValue* element = ElementOrNull(array, row, column)) {
    target->CopyFrom(*element);
    return true;
  }
  FillIndexError(row, column, array);
  // A failed read still leaves a usable value, the number 0, and false tells the caller to look at
  // g_ArrayIndexError.
  if (RValue_KindOwns(target->kind)) RValue::Free(target);
  target->kind = VALUE_REAL;
  target->real = 0.0;
  return false;
}

RValue* RValue_ArrayElementForWrite(RValue* v, int32_t index) {
  int32_t row = ArrayIndex_Row(index);
  int32_t column = ArrayIndex_Column(index);
  if (v->Kind() != VALUE_ARRAY || !v->arr) {
    if (RValue_KindOwns(v->kind)) RValue::Free(v);
    v->flags = 0;
    v->kind = VALUE_ARRAY;
    v->int64Value = 0;
    v->arr = RefArray_New(v);
  } else if (v->arr->owner != v && v->arr->refCount != 1) {
    v->arr = RefArray_Copy(v->arr, v);
  }
  RefArray* array = v->arr;
  if (row >= array->rowCount) GrowRows(array, row + 1, 876);
  // A negative index has no element: -5 splits into row 0 and column -5.
  if (row < 0 || column < 0) return nullptr;
  // Taken after GrowRows, which may move the row table. The element pointer returned below
  // likewise holds only until the row grows again.
  RefArrayRow* r = &array->rows[row];
  if (column >= r->length) GrowRow(r, column + 1, 889);
  return &r->items[column];
}

void RValue_ArraySet(RValue* target, RValue* value, int32_t index) {
  if (index == ARRAY_INDEX_WHOLE) {
    // Same claim as in RValue_ArrayGet: the value stays the owner, so a later write through the
    // target makes a copy.
    if (value->Kind() == VALUE_ARRAY && value->arr && !value->arr->owner) value->arr->owner = value;
    target->CopyFrom(*value);
    return;
  }
  if (target->Kind() != VALUE_ARRAY) {
    if (RValue_KindOwns(target->kind)) RValue::Free(target);
    target->flags = 0;
    target->kind = VALUE_ARRAY;
    // Clearing the payload makes `arr` null, which leads into the branch below that creates the
    // array.
    target->int64Value = 0;
  }
  if (!target->arr) {
    target->arr = RefArray_New(target);
  } else if (target->arr->owner != target && target->arr->refCount != 1) {
    target->arr = RefArray_Copy(target->arr, target);
  }
  // The stored value need not outlive the array, so the target itself becomes the owner.
  if (!target->arr->owner) target->arr->owner = target;
  RefArray_SetValue(target, value, index);
}

// Writes into the array as it stands, even if it is shared; RValue_ArraySet does the copy-on-write
// first. A value without an array only fills the error record.
void RefArray_SetValue(RValue* arrayValue, RValue* value, int32_t index) {
  int32_t row = ArrayIndex_Row(index);
  int32_t column = ArrayIndex_Column(index);
  RefArray* array = arrayValue->Kind() == VALUE_ARRAY ? arrayValue->arr : nullptr;
  if (!array) {
    FillIndexError(row, column, nullptr);
    return;
  }
  MemoryTag_Begin("Array Set Value");
  if (row >= array->rowCount) GrowRows(array, row + 1, 744);
  if (row < 0 || column < 0) {
    FillIndexError(row, column, array);
    MemoryTag_End();
    return;
  }
  // Take the new references before the row grows or the old element goes: the value may
  // live inside this array.
  RValue taken;
  // Growing the row table above cannot disturb a value inside this array, since item blocks do not
  // move with it. GrowRow below can move one, so the copy has to be made by now.
  RValue::CopyConstruct(&taken, *value);
  RefArrayRow* r = &array->rows[row];
  if (column >= r->length) GrowRow(r, column + 1, 757);
  RValue* element = &r->items[column];
  if (RValue_KindOwns(element->kind)) RValue::Free(element);
  std::memcpy(static_cast<void*>(element), &taken, sizeof taken);
  // If the stored array had no owner, the copy made `taken` its owner, and that stack address must
  // be replaced by the element's.
  if (taken.Kind() == VALUE_ARRAY && taken.arr && taken.arr->owner == &taken) taken.arr->owner = element;
  MemoryTag_End();
}
