// Registration of the general built-ins: every name once, in order, with its count and flag.
#include <cstring>

#include "GeneralFixture.h"

using namespace generaltest;

namespace {

// Looks up each listed built-in by name and checks the record found there, without calling any of
// the routines. The first test walks the table in order and compares index, argument count and
// flag with what the function table holds; the second checks that two spellings of a name resolve
// to the same routine. An entry added, removed or moved in the registration has to be matched in
// the table here, since both the order and the total are checked.
struct Entry {
  const char* name;
  int32_t count;
};

// The names in registration order with their argument counts (-1: any).
const Entry kEntries[] = {
    {"is_bool", 1}, {"is_real", 1}, {"is_string", 1}, {"is_array", 1}, {"is_undefined", 1}, {"is_int32", 1},
    {"is_int64", 1}, {"is_ptr", 1}, {"is_vec3", 1}, {"is_vec4", 1}, {"is_matrix", 1}, {"typeof", 1},
    {"array_length_1d", 1}, {"array_length_2d", 2}, {"array_height_2d", 1}, {"array_get", 2}, {"array_set", 3},
    {"array_set_pre", 3}, {"array_set_post", 3}, {"array_get_2D", 2}, {"array_set_2D", 3}, {"array_set_2D_pre", 3},
    {"array_set_2D_post", 3}, {"array_equals", 2}, {"array_create", -1}, {"array_copy", 5}, {"random", 1},
    {"random_range", 2}, {"irandom", 1}, {"irandom_range", 2}, {"random_use_old_version", 1},
    {"random_set_seed", 1}, {"random_get_seed", 0}, {"randomize", 0}, {"randomise", 0}, {"abs", 1}, {"round", 1},
    {"floor", 1}, {"ceil", 1}, {"sign", 1}, {"frac", 1}, {"sqrt", 1}, {"sqr", 1}, {"exp", 1}, {"ln", 1},
    {"log2", 1}, {"log10", 1}, {"sin", 1}, {"cos", 1}, {"tan", 1}, {"arcsin", 1}, {"arccos", 1}, {"arctan", 1},
    {"arctan2", 2}, {"dsin", 1}, {"dcos", 1}, {"dtan", 1}, {"darcsin", 1}, {"darccos", 1}, {"darctan", 1},
    {"darctan2", 2}, {"degtorad", 1}, {"radtodeg", 1}, {"power", 2}, {"logn", 2}, {"min", -1}, {"max", -1},
    {"min3", 3}, {"max3", 3}, {"mean", -1}, {"median", -1}, {"choose", -1}, {"clamp", 3}, {"lerp", 3},
    {"real", 1}, {"bool", 1}, {"string", 1}, {"int64", 1}, {"ptr", 1}, {"string_format", 3}, {"chr", 1},
    {"ansi_char", 1}, {"ord", 1}, {"string_length", 1}, {"string_pos", 2}, {"string_copy", 3},
    {"string_char_at", 2}, {"string_ord_at", 2}, {"string_byte_length", 1}, {"string_byte_at", 2},
    {"string_set_byte_at", 3}, {"string_delete", 3}, {"string_insert", 3}, {"string_lower", 1},
    {"string_upper", 1}, {"string_repeat", 2}, {"string_letters", 1}, {"string_digits", 1},
    {"string_lettersdigits", 1}, {"string_replace", 3}, {"string_replace_all", 3}, {"string_count", 2},
    {"string_hash_to_newline", 1}, {"point_distance", 4}, {"point_direction", 4}, {"lengthdir_x", 2},
    {"lengthdir_y", 2}, {"point_distance_3d", 6}, {"dot_product", 4}, {"dot_product_normalised", 4},
    {"dot_product_normalized", 4}, {"dot_product_3d", 6}, {"dot_product_3d_normalised", 6},
    {"dot_product_3d_normalized", 6}, {"math_set_epsilon", 1}, {"math_get_epsilon", 0}, {"angle_difference", 1},
};

TEST_F(GeneralTest, EveryNameOnceInOrderWithItsCountAndFlag) {
  // Guards the table itself: an entry dropped from it by accident would otherwise just go
  // unchecked.
  ASSERT_EQ(sizeof kEntries / sizeof kEntries[0], 117u);
  // Starts below the lowest index, so that a first name at index 0 still counts as ascending.
  int32_t previous = -1;
  for (const Entry& e : kEntries) {
    int32_t index = -1;
    // Fatal on a miss, because the index is used to fetch a record right after.
    ASSERT_TRUE(Function_Find(e.name, &index)) << e.name;
    // Only the order is required, not adjacency: other functions may sit between two of these
    // names.
    EXPECT_GT(index, previous) << e.name;
    previous = index;
    const FunctionRecord* record = Function_Record(index);
    EXPECT_EQ(record->argumentCount, e.count) << e.name;
    // strcmp gives 0 on equality, hence the negations; clamp and lerp are the two names expected
    // to carry flag 1, the rest 0.
    bool flagged = !std::strcmp(e.name, "clamp") || !std::strcmp(e.name, "lerp");
    EXPECT_EQ(record->flag, flagged ? 1 : 0) << e.name;
    int32_t copies = 0;
    // Function_Find yields a single index and so cannot reveal a second registration of the same
    // name; walking the whole function table does.
    for (int32_t i = 0; i < Function_Count(); ++i) copies += !std::strcmp(Function_Record(i)->name, e.name);
    EXPECT_EQ(copies, 1) << e.name;
  }
}

TEST_F(GeneralTest, PairsShareOneRoutine) {
  const char* pairs[][2] = {{"randomize", "randomise"},
                            {"dot_product_normalised", "dot_product_normalized"},
                            {"dot_product_3d_normalised", "dot_product_3d_normalized"}};
  for (auto& p : pairs) {
    int32_t a = -1, b = -1;
    ASSERT_TRUE(Function_Find(p[0], &a) && Function_Find(p[1], &b)) << p[0];
    // The indices differ, as each spelling has its own record; what must match is the routine
    // behind them.
    EXPECT_EQ(Function_GetRoutine(a), Function_GetRoutine(b)) << p[0];
  }
}

}  // namespace
