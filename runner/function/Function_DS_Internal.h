// Shared helpers of the ds_* built-in files and the list of built-ins in registration order.
#pragma once

#include <cstdint>
#include <string>

#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/RValue.h"
#include "runner/core/Code/Value_Args.h"
#include "runner/function/DS/Support_Data_Structures.h"

struct CInstance;

#define DS_FN(name) void F_##name(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
#define DS_UNUSED (void)result, (void)self, (void)other, (void)argc, (void)args

// The structure named by argument k, or null after the missing-structure report.
template <class T>
T* Ds_Arg(DsTable<T>& table, RValue* args, int32_t argc, int32_t k) {
  T* item = k < argc ? table.Get(Arg_GetInt32(args, argc, k)) : nullptr;
  if (!item) Ds_ReportMissing();
  return item;
}

// Argument k as given, or undefined when the call passed fewer arguments.
inline const RValue& Ds_Value(RValue* args, int32_t argc, int32_t k) {
  static const RValue undefinedValue = RValue_Undefined();
  return k < argc ? args[k] : undefinedValue;
}

// The 80 lower-case hex digits that bind a secure map form to this machine (made from a hash of the
// machine identifier, never the identifier itself), and the check of a form's first 80 characters.
std::string DsSecure_MachineTag();
bool DsSecure_CheckTag(const char* tag);

// A legacy flag given as an exactly-three-argument call's third argument.
inline bool Ds_LegacyFlag(RValue* args, int32_t argc) { return argc == 3 && Arg_GetInt32(args, argc, 2) > 0; }

// Name and argument count of every registered ds_* built-in, in registration order.
#define DS_BUILTINS(X)                                                                                          \
  X(ds_set_precision, 1) X(ds_exists, 2)                                                                        \
  X(ds_stack_create, 0) X(ds_stack_destroy, 1) X(ds_stack_clear, 1) X(ds_stack_copy, 2) X(ds_stack_size, 1)     \
  X(ds_stack_empty, 1) X(ds_stack_push, -1) X(ds_stack_pop, 1) X(ds_stack_top, 1) X(ds_stack_write, 1) X(ds_stack_read, 2)                               \
  X(ds_queue_create, 0) X(ds_queue_destroy, 1) X(ds_queue_clear, 1) X(ds_queue_copy, 2) X(ds_queue_size, 1)     \
  X(ds_queue_empty, 1) X(ds_queue_enqueue, -1) X(ds_queue_dequeue, 1) X(ds_queue_head, 1) X(ds_queue_tail, 1) X(ds_queue_write, 1) X(ds_queue_read, 2)   \
  X(ds_list_create, 0) X(ds_list_destroy, 1) X(ds_list_clear, 1) X(ds_list_copy, 2) X(ds_list_size, 1)         \
  X(ds_list_empty, 1) X(ds_list_add, -1) X(ds_list_insert, 3) X(ds_list_replace, 3) X(ds_list_delete, 2)        \
  X(ds_list_find_index, 2) X(ds_list_find_value, 2) X(ds_list_mark_as_list, 2) X(ds_list_mark_as_map, 2)        \
  X(ds_list_sort, 2) X(ds_list_shuffle, 1) X(ds_list_write, 1) X(ds_list_read, 2) X(ds_list_set, 3) X(ds_list_set_post, 3)                             \
  X(ds_list_set_pre, 3) X(ds_map_create, 0) X(ds_map_destroy, 1) X(ds_map_clear, 1) X(ds_map_copy, 2)           \
  X(ds_map_size, 1) X(ds_map_empty, 1) X(ds_map_add, 3) X(ds_map_set, 3) X(ds_map_set_pre, 3)                   \
  X(ds_map_set_post, 3) X(ds_map_add_list, 3) X(ds_map_add_map, 3) X(ds_map_replace, 3)                         \
  X(ds_map_replace_list, 3) X(ds_map_replace_map, 3) X(ds_map_delete, 2) X(ds_map_exists, 2)                    \
  X(ds_map_find_value, 2) X(ds_map_find_previous, 2) X(ds_map_find_next, 2) X(ds_map_find_first, 1)             \
  X(ds_map_find_last, 1) X(ds_map_write, 1) X(ds_map_read, 2) X(ds_map_secure_save, 2) X(ds_map_secure_load, 1) X(ds_map_secure_load_buffer, 1) X(ds_map_secure_save_buffer, 2) X(ds_priority_create, 0) X(ds_priority_destroy, 1) X(ds_priority_clear, 1)             \
  X(ds_priority_copy, 2) X(ds_priority_size, 1) X(ds_priority_empty, 1) X(ds_priority_add, 3)                   \
  X(ds_priority_change_priority, 3) X(ds_priority_find_priority, 2) X(ds_priority_delete_value, 2)              \
  X(ds_priority_delete_min, 1) X(ds_priority_find_min, 1) X(ds_priority_delete_max, 1)                          \
  X(ds_priority_find_max, 1) X(ds_priority_write, 1) X(ds_priority_read, 2) X(ds_grid_create, 2) X(ds_grid_destroy, 1) X(ds_grid_copy, 2)                      \
  X(ds_grid_resize, 3) X(ds_grid_width, 1) X(ds_grid_height, 1) X(ds_grid_clear, 2) X(ds_grid_set, 4)           \
  X(ds_grid_set_pre, 4) X(ds_grid_set_post, 4) X(ds_grid_add, 4) X(ds_grid_multiply, 4)                         \
  X(ds_grid_set_region, 6) X(ds_grid_add_region, 6) X(ds_grid_multiply_region, 6) X(ds_grid_set_disk, 5)        \
  X(ds_grid_add_disk, 5) X(ds_grid_multiply_disk, 5) X(ds_grid_set_grid_region, 8)                              \
  X(ds_grid_add_grid_region, 8) X(ds_grid_multiply_grid_region, 8) X(ds_grid_get, 3) X(ds_grid_get_sum, 5)      \
  X(ds_grid_get_max, 5) X(ds_grid_get_min, 5) X(ds_grid_get_mean, 5) X(ds_grid_get_disk_sum, 4)                 \
  X(ds_grid_get_disk_max, 4) X(ds_grid_get_disk_min, 4) X(ds_grid_get_disk_mean, 4)                             \
  X(ds_grid_value_exists, 6) X(ds_grid_value_x, 6) X(ds_grid_value_y, 6) X(ds_grid_value_disk_exists, 5)        \
  X(ds_grid_value_disk_x, 5) X(ds_grid_value_disk_y, 5) X(ds_grid_shuffle, 1) X(ds_grid_write, 1) X(ds_grid_read, 2) X(ds_grid_sort, 3)

#define DS_DECLARE(name, count) DS_FN(name);
DS_BUILTINS(DS_DECLARE)
#undef DS_DECLARE

// The bare grid accessors of release mode.
DS_FN(ds_grid_set_bare);
DS_FN(ds_grid_get_bare);
