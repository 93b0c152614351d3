// Kind tests, typeof, conversions and the array built-ins.
#include "GeneralFixture.h"

using namespace generaltest;

namespace {

// Exercises the kind tests, typeof, the conversions and the array built-ins through calls by name,
// checking the returned kind and value, the array afterwards and the error text. Arrays are shared
// by reference, so a write made through one value is seen through the others, and the tests read
// the same array back after a call. Several tests rest on an element's flat index being row ×
// 32000 + column. The helper here makes a value with just its kind set, for built-ins that look at
// nothing else; strings, arrays and numbers are made with real content instead.
RValue Kind(uint32_t kind) {
  RValue v = RValue_Undefined();
  v.kind = kind;
  return v;
}

TEST_F(GeneralTest, KindTestsMatchOnlyTheirKind) {
  // Runs parallel to the list of kinds below: the test at place t must accept the kind at place t
  // and no other, so both lists have to be edited together, along with the 11 in the loops.
  const char* tests[] = {"is_real", "is_string", "is_array", "is_ptr", "is_vec3", "is_undefined",
                         "is_int32", "is_vec4", "is_matrix", "is_int64", "is_bool"};
  const uint32_t kinds[] = {VALUE_REAL, VALUE_STRING, VALUE_ARRAY, VALUE_PTR, VALUE_VEC3, VALUE_UNDEFINED,
                            VALUE_INT32, VALUE_VEC4, VALUE_VEC44, VALUE_INT64, VALUE_BOOL};
  RValue& array = Array({1});
  for (int t = 0; t < 11; ++t) {
    for (int k = 0; k < 11; ++k) {
      // A string or array gets real content rather than a bare kind, whose payload would not be a
      // valid string or array.
      RValue v = kinds[k] == VALUE_STRING ? S("x") : kinds[k] == VALUE_ARRAY ? array : Kind(kinds[k]);
      if (kinds[k] == VALUE_REAL) v = R(1);
      if (kinds[k] == VALUE_BOOL) v = RValue_Bool(true);
      // All 121 pairs are checked, with 1 wanted only on the diagonal.
      EXPECT_EQ(Num(tests[t], {v}), t == k ? 1 : 0) << tests[t] << " of kind " << kinds[k];
    }
  }
}

TEST_F(GeneralTest, TypeofNamesEveryKind) {
  struct Case {
    RValue value;
    const char* name;
  } cases[] = {{R(5), "number"}, {S("a"), "string"}, {Kind(VALUE_PTR), "ptr"}, {Kind(VALUE_VEC3), "vec3"},
               {RValue_Undefined(), "undefined"}, {RValue_Int32(1), "int32"}, {Kind(VALUE_VEC4), "vec4"},
               {Kind(VALUE_VEC44), "vec44"}, {RValue_Int64(1), "int64"}, {Kind(VALUE_ACCESSOR), "accessor"},
               {Kind(VALUE_NULL), "null"}, {RValue_Bool(true), "bool"}, {Kind(VALUE_ITERATOR), "iterator"},
               {Kind(77), "unknown"}, {Array({}), "array"}};
  for (auto& c : cases) EXPECT_EQ(Text(Call("typeof", {c.value})), c.name);
}

TEST_F(GeneralTest, ConversionsGiveTheirKinds) {
  // Truth is not a test for non-zero: 0.6 is true while 0.4 is false. Text is converted to a
  // number first.
  RValue b = Call("bool", {S("0.6")});
  EXPECT_EQ(b.Kind(), VALUE_BOOL);
  EXPECT_EQ(b.real, 1);
  EXPECT_EQ(Call("bool", {R(0.4)}).real, 0);
  RValue i = Call("int64", {S("42")});
  EXPECT_EQ(i.Kind(), VALUE_INT64);
  EXPECT_EQ(i.int64Value, 42);
  // Drops the fraction towards zero; rounding down would give -8.
  EXPECT_EQ(Call("int64", {R(-7.9)}).int64Value, -7);
  RValue p = Call("ptr", {R(4096)});
  EXPECT_EQ(p.Kind(), VALUE_PTR);
  EXPECT_EQ(reinterpret_cast<intptr_t>(p.ptr), 4096);
  EXPECT_TRUE(Errors().empty()) << Errors();
}

TEST_F(GeneralTest, LengthsAndHeight) {
  RValue& a = Array({1, 2, 3});
  EXPECT_EQ(Num("array_length_1d", {a}), 3);
  // Asking the length of something that is not an array gives 0 without a report, as the final
  // check on the error text confirms.
  EXPECT_EQ(Num("array_length_1d", {R(3)}), 0);
  EXPECT_EQ(Num("array_length_2d", {a, R(0)}), 3);
  EXPECT_EQ(Num("array_length_2d", {a, R(1)}), 0);
  EXPECT_EQ(Num("array_length_2d", {a, R(-1)}), 0);
  EXPECT_EQ(Num("array_height_2d", {a}), 1);
  // An extra argument makes the height 0 even though the array is valid.
  EXPECT_EQ(Num("array_height_2d", {a, R(0)}), 0);
  // Writing row 2, column 4 of a one-row array creates the rows up to it, making the height 3, and
  // gives row 2 five columns.
  Call("array_set_2D", {a, R(2), R(4), R(9)});
  EXPECT_EQ(Num("array_height_2d", {a}), 3);
  EXPECT_EQ(Num("array_length_2d", {a, R(2)}), 5);
  EXPECT_EQ(Num("array_get_2D", {a, R(2), R(4)}), 9);
  EXPECT_TRUE(Errors().empty()) << Errors();
}

TEST_F(GeneralTest, CreateFillsWithZeroOrTheValue) {
  RValue zeros = Call("array_create", {R(3)});
  EXPECT_EQ(Len(zeros), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(At(zeros, i), 0);
  // The fill value is optional; without it the elements are 0.
  RValue sevens = Call("array_create", {R(3), R(7)});
  EXPECT_EQ(Len(sevens), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(At(sevens, i), 7);
  RValue empty = Call("array_create", {R(0)});
  // A length of 0 still gives an array, not undefined.
  EXPECT_EQ(empty.Kind(), VALUE_ARRAY);
  EXPECT_EQ(Num("array_length_1d", {empty}), 0);
}

TEST_F(GeneralTest, SetWritesInPlaceAndGrows) {
  RValue& a = Array({1, 2, 3});
  RValue alias = a;  // a second holder of the same array
  // Index 5 in an array of three grows it to six and fills the gap at 3 and 4 with 0. The growth
  // has to be visible through the alias, so the array must not be copied on write.
  Call("array_set", {a, R(5), R(8)});
  EXPECT_EQ(Len(alias), 6);
  EXPECT_EQ(At(alias, 3), 0);
  EXPECT_EQ(At(alias, 4), 0);
  EXPECT_EQ(At(alias, 5), 8);
  // The pre form returns the value just stored, the post form the one it replaced: 10 is the new
  // element 0, while 2 is the old element 1.
  EXPECT_EQ(Num("array_set_pre", {a, R(0), R(10)}), 10);
  EXPECT_EQ(Num("array_set_post", {a, R(1), R(20)}), 2);
  EXPECT_EQ(At(a, 0), 10);
  EXPECT_EQ(At(a, 1), 20);
  // Row 0 of the two-dimensional form is the same storage as the plain index, so this returns the
  // 20 written above.
  EXPECT_EQ(Num("array_set_2D_post", {a, R(0), R(1), R(30)}), 20);
  EXPECT_EQ(Num("array_set_2D_pre", {a, R(0), R(1), R(40)}), 40);
  EXPECT_EQ(Num("array_get", {a, R(1)}), 40);
  EXPECT_TRUE(Errors().empty()) << Errors();
}

TEST_F(GeneralTest, ArrayErrorsNameTheFault) {
  RValue& a = Array({1});
  struct Case {
    const char* name;
    std::vector<RValue> args;
    const char* message;
  } cases[] = {
      {"array_set", {R(1), R(0), R(1)}, "array_set :: argument 0 is not an array"},
      {"array_set", {a, R(0)}, "array_set :: takes 3 arguments"},
      {"array_set_pre", {R(1), R(0)}, "array_set :: argument 0 is not an array"},
      {"array_set_2D", {a, R(0), R(0)}, "array_set_2d :: takes 4 arguments"},
      {"array_set_2D_pre", {R(1), R(0), R(0), R(0)}, "array_set_2d :: argument 0 is not an array"},
      {"array_set_post", {R(1), R(0), R(0)}, "trying to index a variable which is not an array"},
      {"array_equals", {a}, "array_equals :: takes 2 arguments"},
      {"array_equals", {R(1), a}, "array_equals :: argument 0 is not an array"},
      {"array_equals", {a, R(1)}, "array_equals :: argument 1 is not an array"},
      {"array_copy", {a, R(0), a, R(0)}, "array_copy :: takes 5 arguments"},
      {"array_copy", {R(0), R(0), a, R(0), R(1)}, "array_copy :: argument 0 is not an array"},
      {"array_copy", {a, R(0), R(0), R(0), R(1)}, "array_copy :: argument 2 is not an array"},
      {"array_get", {a, R(4)}, "array_get :: Index [0,4] out of range [1,1]"},
  };
  for (auto& c : cases) {
    Errors().clear();
    Call(c.name, c.args);
    EXPECT_EQ(Errors(), std::string(c.message) + "\n") << c.name;
  }
  // None of the failed calls may have altered the array they share.
  EXPECT_EQ(Len(a), 1);
  EXPECT_EQ(At(a, 0), 1);
}

// An index the 32-bit packing cannot hold (past 32 bits, the whole-value marker, or a column that
// would land in another row) stores nothing and reads as out of range; it never reaches another element.
TEST_F(GeneralTest, IndicesThePackingCannotHoldChangeNothing) {
  // 4294967297, which cut to 32 bits would be 1, a real element of the arrays below; a missing
  // range check would therefore show up as a changed value.
  const RValue big = RValue_Int64((int64_t(1) << 32) + 1);
  struct Write {
    const char* name;
    // Row 134218 times 32000 is 4294976000, which wraps to 8704 and would land in row 0. Row 1
    // with column -1 would be 31999, also in row 0, and column 32000 of row 0 would be the start
    // of row 1.
    std::vector<RValue> index;
  } writes[] = {
      {"array_set_2D", {R(1e12), R(1)}},          {"array_set_2D", {R(134218), R(0)}},
      {"array_set_2D", {R(1), R(-1)}},            {"array_set_2D", {R(0), R(32000)}},
      {"array_set_2D_pre", {R(1e12), R(1)}},      {"array_set_2D_post", {R(134218), R(0)}},
      {"array_set", {big}},                       {"array_set", {R(-2147483648.0)}},
      {"array_set_pre", {R(1e12)}},               {"array_set_post", {big}},
  };
  for (auto& w : writes) {
    // A fresh array for each write, so damage from one row cannot show up under another's name.
    RValue& a = Array({1, 2, 3});
    std::vector<RValue> args = {a};
    args.insert(args.end(), w.index.begin(), w.index.end());
    args.push_back(R(99));
    RValue result = Call(w.name, args);
    // Only the post forms return the old value; with no such element they give the number 0, not
    // undefined.
    if (std::string(w.name).find("post") != std::string::npos) {
      EXPECT_EQ(result.Kind(), VALUE_REAL) << w.name;
      EXPECT_EQ(result.real, 0) << w.name;
    }
    EXPECT_EQ(Num("array_height_2d", {a}), 1) << w.name << " " << w.index[0].real;
    EXPECT_EQ(Len(a), 3) << w.name << " " << w.index[0].real;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(At(a, i), i + 1) << w.name << " " << w.index[0].real;
  }
  EXPECT_TRUE(Errors().empty()) << Errors();

  RValue& a = Array({1, 2, 3});
  // A copy whose indices run past 32 bits finds no source element there.
  Call("array_copy", {a, R(0), a, R(2147483646.0), R(5)});
  // The source range starts at 2147483646, so five steps run past the largest 32-bit index;
  // wrapping there must neither write nor grow the array.
  EXPECT_EQ(Len(a), 3);
  EXPECT_EQ(At(a, 0), 1);

  struct Read {
    std::vector<RValue> index;
    const char* message;
  } reads[] = {
      {{R(1e12)}, "array_get :: Index [31250000,0] out of range [1,-1]"},
      {{big}, "array_get :: Index [134217,23297] out of range [1,-1]"},
      {{R(-2147483648.0)}, "array_get :: Index [-67108,-27648] out of range [1,-1]"},
  };
  for (auto& r : reads) {
    Errors().clear();
    RValue got = Call("array_get", {a, r.index[0]});
    EXPECT_EQ(got.Kind(), VALUE_REAL) << r.message;
    EXPECT_EQ(got.real, 0) << r.message;
    EXPECT_EQ(Errors(), std::string(r.message) + "\n");
  }
  Errors().clear();
  // Row 1 with column -31999 adds up to 1, so a plain sum would return the 2 stored there. Unlike
  // array_get, the two-dimensional read gives 0 without a report.
  for (auto& index : std::vector<std::vector<RValue>>{{R(1e12), R(1)}, {R(1), R(-31999)}, {R(0), R(32001)}}) {
    RValue got = Call("array_get_2D", {a, index[0], index[1]});
    EXPECT_EQ(got.Kind(), VALUE_REAL) << index[0].real << "," << index[1].real;
    EXPECT_EQ(got.real, 0) << index[0].real << "," << index[1].real;
  }
  EXPECT_TRUE(Errors().empty()) << Errors();
}

// Reading from a value that is not an array gives undefined silently, whereas the array_set forms
// report it.
TEST_F(GeneralTest, GetOfANonArrayIsUndefined) {
  EXPECT_EQ(Call("array_get", {R(3), R(0)}).Kind(), VALUE_UNDEFINED);
  EXPECT_TRUE(Errors().empty()) << Errors();
}

TEST_F(GeneralTest, EqualsUsesTheMathsEpsilon) {
  struct Case {
    std::vector<double> a, b;
    bool equal;
  } cases[] = {{{1, 2}, {1, 2.00000000001}, true},
               {{1, 2}, {1, 2.001}, false},
               {{1}, {1, 2}, false},
               {{}, {}, true}};
  for (auto& c : cases) {
    RValue r = Call("array_equals", {Array(c.a), Array(c.b)});
    EXPECT_EQ(r.Kind(), VALUE_BOOL);
    EXPECT_EQ(r.real != 0, c.equal) << c.a.size() << " " << c.b.size();
  }
  // Widening the epsilon to 0.01 turns the 0.001 difference from above into equality, so the
  // comparison must read the setting at each call.
  g_MathEpsilon = 0.01;
  EXPECT_EQ(Call("array_equals", {Array({1, 2}), Array({1, 2.001})}).real, 1);
}

TEST_F(GeneralTest, CopyMovesUpwardWithinOneArray) {
  RValue& a = Array({1, 2, 3});
  // Source and destination overlap. Copying from the front would overwrite element 1 before it is
  // read and give 1, 1, 1; the right result is 1, 1, 2.
  Call("array_copy", {a, R(1), a, R(0), R(2)});
  EXPECT_EQ(Len(a), 3);
  EXPECT_EQ(At(a, 0), 1);
  EXPECT_EQ(At(a, 1), 1);
  EXPECT_EQ(At(a, 2), 2);
  RValue& d = Array({0});
  Call("array_copy", {d, R(2), a, R(1), R(5)});  // source elements past the end are skipped
  // Source elements 1 and 2 land at 2 and 3, and the missing ones add nothing, so the length is 4
  // and not 7.
  EXPECT_EQ(Len(d), 4);
  EXPECT_EQ(At(d, 2), 1);
  EXPECT_EQ(At(d, 3), 2);
  EXPECT_TRUE(Errors().empty()) << Errors();
}

// A length far past the source copies what the source holds, from any start: the walk covers only the
// source's own elements, its rows included.
TEST_F(GeneralTest, CopyOfAHugeLengthCopiesWhatTheSourceHolds) {
  RValue& src = Array({1, 2, 3});
  Call("array_set_2D", {src, R(2), R(1), R(9)});  // row 1 stays empty; row 2 is [0, 9]
  struct Case {
    double destIndex, srcIndex;
    // An unwritten cell reads as 0 too, so the 0 at (2,0) proves little alone; the 9 beside it and
    // the height show that the row was copied.
    std::vector<std::pair<std::pair<int, int>, double>> cells;  // (row, column) of the destination, value
    // The source holds flat indices 0 to 2 and, in row 2, 64000 and 64001. With destination 5 and
    // source -2 each moves up by 7: 0 goes to 7, and 64001 to 64008, which is (2,8). Starting at
    // 64001 copies just the 9, and at 64002 nothing.
    double height;
  } cases[] = {
      {0, 0, {{{0, 0}, 1}, {{0, 2}, 3}, {{2, 0}, 0}, {{2, 1}, 9}}, 3},
      {5, -2, {{{0, 5}, -1}, {{0, 6}, -1}, {{0, 7}, 1}, {{0, 9}, 3}, {{2, 7}, 0}, {{2, 8}, 9}}, 3},
      {0, 64001, {{{0, 0}, 9}}, 1},
      {0, 64002, {{{0, 0}, -1}}, 1},
  };
  for (const Case& c : cases) {
    // Filled with -1, a value the source does not hold, so that an untouched element can be told
    // from a copied one.
    RValue& dest = Array({-1, -1, -1, -1, -1, -1, -1});
    // Walking all 2147483647 steps would be far too slow, which is why the copy must visit only
    // elements that exist.
    Call("array_copy", {dest, R(c.destIndex), src, R(c.srcIndex), R(2147483647.0)});
    EXPECT_EQ(Num("array_height_2d", {dest}), c.height) << c.srcIndex;
    for (const auto& [at, value] : c.cells)
      EXPECT_EQ(Call("array_get_2D", {dest, R(at.first), R(at.second)}).real, value)
          << c.srcIndex << ": " << at.first << "," << at.second;
  }
  EXPECT_TRUE(Errors().empty()) << Errors();
}

}  // namespace
