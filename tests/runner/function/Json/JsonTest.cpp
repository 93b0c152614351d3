// json_encode's exact text, json_decode's wrapping and conversions, and text that must not parse.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "runner/function/DS/Support_Data_Structures.h"
#include "runner/function/Json/Function_Json.h"
#include "runner/function/Json/Json_Internal.h"
#include "tests/runner/function/DsFixture.h"

namespace {

using dstest::Num;

// Tests mostly go through json_encode and json_decode by name, and through Json_DecodeToMap and
// DecodeDirect where those differ. Encode is the main way to look at a result: a decoded map is
// written back and compared as text. Several tests also check exact indexes, which depend on
// structures being made in a known order.
class JsonTest : public dstest::DsTest {
 protected:
  static void SetUpTestSuite() {
    // This static function hides the one of the base, so the base's must be called by name.
    DsTest::SetUpTestSuite();
    int32_t index = -1;
    if (!Function_Find("json_encode", &index)) Function_Json_Init();
  }

  // A map of one bucket, so its members come out in insertion order.
  double OrderedMap() { return Real("ds_map_create", {Num(1)}); }
  // Adds to the map directly and not through ds_map_add, so a test chooses the exact kinds of key
  // and value, such as a 32-bit integer.
  void Add(double map, RValue key, RValue value) {
    ASSERT_TRUE(DsMap_AddValue(int32_t(map), &key, &value));
  }
  std::string Encode(double map) { return Text(Call("json_encode", {Num(map)})); }
  double Decode(const std::string& text) { return Real("json_decode", {Str(text.c_str())}); }
  // The decoded map written back: a one-member map's text is fixed, so this checks the conversion.
  std::string RoundTrip(const std::string& text) {
    double map = Decode(text);
    // A failed decode becomes a text that no encoding produces, so it shows up as a mismatch.
    return map < 0 ? "<no map>" : Encode(map);
  }
};

TEST_F(JsonTest, ValuesAreWrittenInTheirExactForm) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Reals get six decimals, rounded: 1.0000005 becomes 1.000001. JSON has no NaN or infinity, so
  // they become null. A 64-bit integer is written from its low 32 bits as a signed number:
  // 0x1FFFFFFFF leaves 0xFFFFFFFF, which is -1. The form feed has no short escape here, the slash
  // is escaped, and bytes from 0x7f up pass unchanged.
  struct Case {
    RValue value;
    const char* text;
  } cases[] = {
      {Num(32), "32.000000"},
      {Num(0.5), "0.500000"},
      {Num(-2.25), "-2.250000"},
      {Num(1.0000005), "1.000001"},
      {Num(1e20), "100000000000000000000.000000"},
      {Num(nan), "null"},
      {Num(inf), "null"},
      {Num(-inf), "null"},
      {RValue_Int32(-7), "-7"},
      {RValue_Int64(0x1FFFFFFFFLL), "-1"},
      {RValue_Int64(0x100000005LL), "5"},
      {RValue_Bool(true), "true"},
      {RValue_Bool(false), "false"},
      {RValue_Undefined(), "null"},
      {Str("a\"b/c"), "\"a\\\"b\\/c\""},
      {Str("back\\slash"), "\"back\\\\slash\""},
      {Str("\b\t\n\r\f\x01\x1f"), "\"\\b\\t\\n\\r\\u000c\\u0001\\u001f\""},
      {Str("caf\xc3\xa9 \x7f"), "\"caf\xc3\xa9 \x7f\""},
      {Str(""), "\"\""},
  };
  for (const Case& c : cases) {
    double map = OrderedMap();
    Add(map, Str("k"), c.value);
    EXPECT_EQ(Encode(map), std::string("{ \"k\": ") + c.text + " }") << c.text;
  }
}

TEST_F(JsonTest, NestedMapsAndListsFollowTheirMarks) {
  double outer = OrderedMap();
  double inner = OrderedMap();
  double list = Real("ds_list_create", {});
  double empty = Real("ds_list_create", {});
  Call("ds_list_add", {Num(list), Num(1), Str("x")});
  Call("ds_map_add", {Num(inner), Str("HEIGHT"), Num(32)});
  // A nested structure is stored as its index, a plain number. Without the mark set by the next
  // call, the list would show that number and not the map. The position is 2 because 1 and "x"
  // come first.
  Call("ds_list_add", {Num(list), Num(inner)});
  Call("ds_list_mark_as_map", {Num(list), Num(2)});
  Call("ds_map_add", {Num(outer), Str("name"), Str("level")});
  Call("ds_map_add_list", {Num(outer), Str("items"), Num(list)});
  Call("ds_map_add_list", {Num(outer), Str("none"), Num(empty)});
  Call("ds_map_add_map", {Num(outer), Str("empty"), Num(OrderedMap())});
  EXPECT_EQ(Encode(outer),
            "{ \"name\": \"level\", \"items\": [ 1.000000, \"x\", { \"HEIGHT\": 32.000000 } ], \"none\": [ ], "
            "\"empty\": { } }");
}

TEST_F(JsonTest, MarksNamingNothingAndCyclesAreNull) {
  double map = OrderedMap();
  double gone = OrderedMap();
  Call("ds_map_add_map", {Num(map), Str("gone"), Num(gone)});
  // The mark in the outer map stays behind and now names a map that no longer exists.
  Call("ds_map_destroy", {Num(gone)});
  Call("ds_map_add_map", {Num(map), Str("self"), Num(map)});
  double list = Real("ds_list_create", {});
  // The list holds its own index. It is written once as a list, and the inner mention of it
  // becomes null, which ends the recursion. The map that holds itself gets null in the same way.
  Call("ds_list_add", {Num(list), Num(list)});
  Call("ds_list_mark_as_list", {Num(list), Num(0)});
  Call("ds_map_add_list", {Num(map), Str("loop"), Num(list)});
  EXPECT_EQ(Encode(map), "{ \"gone\": null, \"self\": null, \"loop\": [ null ] }");
}

TEST_F(JsonTest, NumberKeysAreTruncatedAndTheLastOfANameWins) {
  double map = OrderedMap();
  // The key 2.7 is cut to 2 and so has the same name as the text "2" added later. That later entry
  // stays, in its own place after b. The key -2.5 is cut towards zero, and an entry whose key is a
  // 32-bit integer is left out.
  Add(map, Num(2.7), Str("first"));
  Add(map, Str("b"), Num(1));
  Add(map, Str("2"), Str("later"));
  Add(map, Num(-2.5), Str("minus"));
  Add(map, RValue_Int32(9), Str("no name"));
  EXPECT_EQ(Encode(map), "{ \"b\": 1.000000, \"2\": \"later\", \"-2\": \"minus\" }");
}

TEST_F(JsonTest, ArraysAreWrittenRowAfterRow) {
  RValue array = RValue_Undefined();
  RValue one = Num(1), two = Num(2), three = Num(3);
  RValue_ArraySet(&array, &one, 0);
  RValue_ArraySet(&array, &two, 1);
  // One stride further is the first element of the next row. The rows are written as one flat
  // array, not as nested ones.
  RValue_ArraySet(&array, &three, ARRAY_INDEX_STRIDE);
  double map = OrderedMap();
  Add(map, Str("a"), array);
  // The map has its own hold on the array: encoding it after the local value is cleared still
  // gives the three numbers.
  RValue_Clear(&array);
  EXPECT_EQ(Encode(map), "{ \"a\": [ 1.000000, 2.000000, 3.000000 ] }");
}

TEST_F(JsonTest, EncodingNoMapGivesAnEmptyText) {
  double destroyed = OrderedMap();
  Call("ds_map_destroy", {Num(destroyed)});
  // A negative index, one past the end and one already destroyed all give an empty text without an
  // error.
  for (double index : {-1.0, 99.0, destroyed}) {
    RValue r = Call("json_encode", {Num(index)});
    EXPECT_EQ(Text(r), "") << index;
  }
  std::string slot = "kept";
  // On failure the output is left alone, so the caller's text survives.
  EXPECT_FALSE(Json_EncodeMap(5, &slot));
  EXPECT_EQ(slot, "kept");
  EXPECT_EQ(dstest::Errors(), "");
}

TEST_F(JsonTest, DecodingWrapsAndConvertsText) {
  // Text that is no object or array becomes the member "default", as it stands with its spaces,
  // and numbers and words stay text. Its escapes are read, though: a backslash and an n become a
  // line feed, which is written as \n again, where a kept backslash would come out doubled. An
  // object's null member is dropped, while a null in a list becomes 0 to keep the positions; true
  // and false become 1 and 0.
  struct Case {
    std::string input;
    const char* written;
  } cases[] = {
      {"hello", "{ \"default\": \"hello\" }"},
      {"12", "{ \"default\": \"12\" }"},
      {"true", "{ \"default\": \"true\" }"},
      {"", "{ \"default\": \"\" }"},
      {"   ", "{ \"default\": \"   \" }"},
      {"a\\nb", "{ \"default\": \"a\\nb\" }"},
      {"[1, 2]", "{ \"default\": [ 1.000000, 2.000000 ] }"},
      {" \n[]\t", "{ \"default\": [ ] }"},
      {"{bad}", "{ \"default\": \"{bad}\" }"},
      {"  {\"a\": 1}  ", "{ \"a\": 1.000000 }"},
      {"{\"a\": null, \"b\": [null, true, false]}", "{ \"b\": [ 0.000000, 1.000000, 0.000000 ] }"},
      {"{\"n\": 123456789012}", "{ \"n\": 123456789012.000000 }"},
      {"{\"n\": -1.5e3}", "{ \"n\": -1500.000000 }"},
      {"{\"s\": \"caf\\u00e9\\/\\t\"}", "{ \"s\": \"caf\xc3\xa9\\/\\t\" }"},
      {"{\"m\": {\"x\": {}}}", "{ \"m\": { \"x\": { } } }"},
  };
  for (const Case& c : cases) EXPECT_EQ(RoundTrip(c.input), c.written) << c.input;
}

TEST_F(JsonTest, DecodedValuesHaveTheRightKinds) {
  double map = Decode("{\"1\": 5, \"t\": true, \"l\": [1], \"m\": {}}");
  EXPECT_EQ(Real("ds_map_find_value", {Num(map), Str("1")}), 5);
  // Member names stay text, so the number 1 does not find the member "1".
  EXPECT_EQ(Call("ds_map_find_value", {Num(map), Num(1)}).Kind(), VALUE_UNDEFINED);
  EXPECT_EQ(Real("ds_map_find_value", {Num(map), Str("t")}), 1);
  CDS_Map* m = DsMap_FromIndex(int32_t(map));
  ASSERT_NE(m, nullptr);
  RValue l = Str("l"), n = Str("m");
  ASSERT_NE(m->Find(l), nullptr);
  ASSERT_NE(m->Find(n), nullptr);
  // The raw kind field is compared here, because the mark is stored in it beside the type. It is
  // what tells a nested list from a plain number when encoding and when destroying.
  EXPECT_EQ(m->Find(l)->value.kind, VALUE_REAL | DS_MARK_LIST);
  EXPECT_EQ(m->Find(n)->value.kind, VALUE_REAL | DS_MARK_MAP);
  double list = m->Find(l)->value.real;
  EXPECT_EQ(Real("ds_list_find_value", {Num(list), Num(0)}), 1);
  // Destroying the top map takes the nested structures with it.
  Call("ds_map_destroy", {Num(map)});
  EXPECT_EQ(Real("ds_exists", {Num(list), Num(DS_KIND_LIST)}), 0);
}

TEST_F(JsonTest, ARepeatedMemberNameIsOneEntry) {
  double map = Decode("{\"a\": 1, \"b\": 3, \"a\": {\"c\": 2}}");
  // The repeated a replaced the first value and did not add a third entry. Deleting a below must
  // therefore leave nothing under that name.
  EXPECT_EQ(Real("ds_map_size", {Num(map)}), 2);
  double inner = Real("ds_map_find_value", {Num(map), Str("a")});
  EXPECT_EQ(Encode(inner), "{ \"c\": 2.000000 }");
  Call("ds_map_delete", {Num(map), Str("a")});
  EXPECT_EQ(Call("ds_map_find_value", {Num(map), Str("a")}).Kind(), VALUE_UNDEFINED);
}

// Names and texts that repeat across a document stay separate values in every map.
TEST_F(JsonTest, RepeatedNamesAndTextsStayIndependent) {
  double map = Decode("{\"a\": {\"k\": \"v\"}, \"b\": {\"k\": \"v\"}, \"k\": \"v\", \"l\": [\"v\", \"k\"]}");
  double a = Real("ds_map_find_value", {Num(map), Str("a")});
  double b = Real("ds_map_find_value", {Num(map), Str("b")});
  double l = Real("ds_map_find_value", {Num(map), Str("l")});
  // The next three calls replace, destroy and delete copies of k and v in different places. If the
  // copies shared one value without counting its holders, the reads after them would see changed
  // or freed text.
  Call("ds_map_replace", {Num(a), Str("k"), Str("w")});
  Call("ds_map_destroy", {Num(b)});
  Call("ds_list_delete", {Num(l), Num(0)});
  EXPECT_EQ(Text(Call("ds_map_find_value", {Num(a), Str("k")})), "w");
  EXPECT_EQ(Text(Call("ds_map_find_value", {Num(map), Str("k")})), "v");
  EXPECT_EQ(Text(Call("ds_list_find_value", {Num(l), Num(0)})), "k");
  EXPECT_EQ(Encode(a), "{ \"k\": \"w\" }");
  Call("ds_map_destroy", {Num(map)});
  EXPECT_EQ(Real("ds_exists", {Num(a), Num(DS_KIND_MAP)}), 0);
}

TEST_F(JsonTest, NestedStructuresTakeTheirIndexesFirst) {
  // The innermost map is made first: b's map gets 0, a's map 1 and the top map 2.
  EXPECT_EQ(Decode("{\"a\": {\"b\": {}}}"), 2);
  // Lists are numbered apart from maps, so the inner list gets 0 and the outer one 1, while the
  // top map gets 3, the next free map index.
  EXPECT_EQ(Decode("{\"l\": [[1]]}"), 3);
  EXPECT_EQ(Real("ds_list_size", {Num(0)}), 1);
  EXPECT_EQ(Real("ds_list_size", {Num(1)}), 1);
  // Freed slots are taken again, lowest first: map 1 goes with its nested map 0.
  Call("ds_map_destroy", {Num(1)});
  // The maps of a and b take the freed slots 0 and 1. Slots 2 and 3 are still in use, so the top
  // map gets 4.
  EXPECT_EQ(Decode("{\"a\": {}, \"b\": {}}"), 4);
  EXPECT_EQ(Real("ds_exists", {Num(0), Num(DS_KIND_MAP)}), 1);
  EXPECT_EQ(Real("ds_exists", {Num(1), Num(DS_KIND_MAP)}), 1);
}

TEST_F(JsonTest, ANestedValueATargetMapRefusesIsDestroyed) {
  double map = Real("ds_map_create", {});
  Call("ds_map_add", {Num(map), Str("a"), Num(1)});
  // The -1 does not mean that the target is unchanged: a is refused because the key exists, yet b
  // is added.
  EXPECT_EQ(Json_DecodeToMap("{\"a\": {\"x\": 1}, \"b\": {}}", int32_t(map)), -1);
  // The refused map took slot 1 and gave it back; the map of b then took it again.
  EXPECT_EQ(Real("ds_map_find_value", {Num(map), Str("a")}), 1);
  EXPECT_EQ(Real("ds_map_find_value", {Num(map), Str("b")}), 1);
  EXPECT_EQ(Real("ds_map_create", {}), 2);
}

TEST_F(JsonTest, ANumberArrivesAsItsTextWithTwoDecimals) {
  // The number is turned into text before decoding, and bare text becomes the member "default", so
  // the result is the text 5.00 and not a number.
  double map = Real("json_decode", {Num(5)});
  EXPECT_EQ(Encode(map), "{ \"default\": \"5.00\" }");
  map = Real("json_decode", {Num(-1234.567)});
  EXPECT_EQ(Encode(map), "{ \"default\": \"-1234.57\" }");
}

TEST_F(JsonTest, TextThatCannotBeParsedGivesMinusOneAndNoMap) {
  // The brackets are repeated 100000 times so that a reader recursing without a limit would run
  // out of stack.
  const std::string deep(100000, '[');
  std::string deepObject;
  for (int i = 0; i < 100000; ++i) deepObject += "{\"a\":";
  deepObject += "1" + std::string(100000, '}');
  // The rows are an unclosed string, a missing colon, a missing comma, and three texts that are
  // well formed but nested too deeply; the last has just 41 levels.
  const std::string cases[] = {
      "{\"a\": \"b}",
      "{\"a\" \"b\"}",
      "{\"a\": [1 2]}",
      deep + std::string(100000, ']'),
      deepObject,
      "{\"a\":" + std::string(40, '[') + std::string(40, ']') + "}",
  };
  for (const std::string& text : cases) EXPECT_EQ(Decode(text), -1) << text.substr(0, 40);
  // Free slots are taken lowest first, so getting index 0 for a map and for a list shows that the
  // failed decodes left no structure behind.
  EXPECT_EQ(Real("ds_map_create", {}), 0);
  EXPECT_EQ(Real("ds_list_create", {}), 0);
  EXPECT_EQ(dstest::Errors(), "");
}

TEST_F(JsonTest, AnUnclosedDeepArrayIsJustText) {
  // The closing brackets are missing, so this is taken as bare text and kept in full, whereas the
  // same depth with its closing brackets gives -1 in the test above.
  const std::string deep(100000, '[');
  double map = Decode(deep);
  ASSERT_GE(map, 0);
  EXPECT_EQ(Encode(map), "{ \"default\": \"" + deep + "\" }");
}

TEST_F(JsonTest, NestingWithinTheLimitDecodes) {
  // Twenty lists inside an object make 21 levels, while the 41 levels of the failing case are too
  // many.
  std::string text = "{\"a\":" + std::string(20, '[') + "7" + std::string(20, ']') + "}";
  std::string expected = "{ \"a\": ";
  for (int i = 0; i < 20; ++i) expected += "[ ";
  expected += "7.000000";
  for (int i = 0; i < 20; ++i) expected += " ]";
  EXPECT_EQ(RoundTrip(text), expected + " }");
}

TEST_F(JsonTest, AFiftyMegabyteLineIsHandled) {
  // The shift gives 52428800 characters, which still fits the 32-bit length of a string value.
  const std::string line(50u << 20, 'x');
  double map = Decode(line);
  ASSERT_GE(map, 0);
  CDS_Map* m = DsMap_FromIndex(int32_t(map));
  RValue key = Str("default");
  ASSERT_NE(m->Find(key), nullptr);
  EXPECT_EQ(m->Find(key)->value.str->length, int32_t(line.size()));
  // The same length again on the two failing paths: a string that is never closed, and a bare word
  // inside a list.
  EXPECT_EQ(Decode("{\"a\": \"" + line), -1);
  EXPECT_EQ(Decode("{\"a\": [" + line + "]}"), -1);
}

TEST_F(JsonTest, ALevelDocumentSurvivesWriteReadWrite) {
  double level = Real("ds_map_create", {});
  Call("ds_map_add", {Num(level), Str("WIDTH"), Num(3200)});
  Call("ds_map_add", {Num(level), Str("name"), Str("World 1-1 \"easy\"")});
  double objects = Real("ds_list_create", {});
  for (int i = 0; i < 50; ++i) {
    double o = Real("ds_map_create", {});
    Call("ds_map_add", {Num(o), Str("x"), Num(i * 16.5)});
    // Thirds do not end in decimal, so they are rounded to six places when first written: i = 1
    // gives -0.333333. The minus applies to the integer i, so i = 0 gives 0 and not a negative
    // zero.
    Call("ds_map_add", {Num(o), Str("y"), Num(-i / 3.0)});
    Call("ds_map_add", {Num(o), Str("obj"), Str("obj_goomba")});
    Call("ds_list_add", {Num(objects), Num(o)});
    // The mark needs the position of the entry just added, which is i because the list grows by
    // one per round.
    Call("ds_list_mark_as_map", {Num(objects), Num(i)});
  }
  Call("ds_map_add_list", {Num(level), Str("objects"), Num(objects)});
  std::string first = Encode(level);
  double again = Decode(first);
  ASSERT_GE(again, 0);
  std::string second = Encode(again);
  // These maps are made without the single bucket of OrderedMap, so the order of members is not
  // relied on for the first text, which is compared by size. From the second text on, writing and
  // reading must change nothing.
  EXPECT_EQ(Encode(Decode(second)), second);
  EXPECT_EQ(second.size(), first.size());
  EXPECT_NE(second.find("\"y\": -0.333333"), std::string::npos);
}

TEST_F(JsonTest, DecodingIntoAMapKeepsItsKeys) {
  double map = OrderedMap();
  Call("ds_map_add", {Num(map), Str("a"), Num(1)});
  // The existing a keeps its 1, and b is added although the call returns -1.
  EXPECT_EQ(Json_DecodeToMap("{\"a\": 2, \"b\": [3]}", int32_t(map)), -1);
  EXPECT_EQ(Encode(map), "{ \"a\": 1.000000, \"b\": [ 3.000000 ] }");
  EXPECT_EQ(Json_DecodeToMap("{\"a\": 2", -1), -1);
  // Unlike json_decode, this helper does not wrap bare text in a map. A target of -1 asks for a
  // new map, which the call below gets for an object.
  EXPECT_EQ(Json_DecodeToMap("hello", -1), -1);
  int32_t made = Json_DecodeToMap("{\"z\": \"q\"}", -1);
  ASSERT_GE(made, 0);
  EXPECT_EQ(Encode(made), "{ \"z\": \"q\" }");
}

// An integer that 64 bits cannot hold arrives as the real it is, not clamped to the 64-bit limits,
// through the direct reader, through json-c, and through the helper of the enciphered maps. Long
// digits in strings and comments stay as they are.
TEST_F(JsonTest, IntegersPastSixtyFourBitsAreReals) {
  // The second number is 2 to the power 63, one more than a signed 64-bit integer can hold. The
  // last two do fit, and they too must arrive as reals, rounded to the nearest double just like
  // the literals beside them.
  struct Case {
    const char* number;
    double value;
  } cases[] = {
      {"18446744073709551616", 18446744073709551616.0},
      {"9223372036854775808", 9223372036854775808.0},
      {"-100000000000000000000000", -1e23},
      {"100000000000000000000000000000", 1e29},
      {"1234567890123456789", 1234567890123456789.0},
      {"-123456789012345678", -123456789012345678.0},
  };
  auto member = [this](int32_t map, const char* name) {
    RValue v = Call("ds_map_find_value", {Num(map), Str(name)});
    // A value of another kind, such as an integer, gives -1, which is in no row, so the check
    // covers the kind as well as the number.
    return v.Kind() == VALUE_REAL ? v.real : -1.0;
  };
  for (const Case& c : cases) {
    const std::string text = std::string("{\"a\": ") + c.number + "}";
    for (bool fast : {true, false}) {
      // The switch picks the reader behind json_decode, so the same text goes through the direct
      // reader and then through json-c.
      json_internal::g_JsonFastRead = fast;
      double map = Decode(text);
      ASSERT_GE(map, 0) << c.number;
      EXPECT_EQ(member(int32_t(map), "a"), c.value) << c.number << (fast ? " direct" : " json-c");
    }
    // The switch is global and the loop ends with it off, so it is turned on again for the rest of
    // this test and for later ones.
    json_internal::g_JsonFastRead = true;
    int32_t made = Json_DecodeToMap(text.c_str(), -1);
    ASSERT_GE(made, 0) << c.number;
    EXPECT_EQ(member(made, "a"), c.value) << c.number << " helper";
  }
  // Text only json-c reads (a comment, single quotes, a \u escape).
  double map = Decode(
      "{\"a\": 18446744073709551616, /* 99999999999999999999 */ \"s\": \"\\u0031 18446744073709551616\", "
      "\"t\": '-18446744073709551616', \"e\": 1e-1234567890123456789}");
  ASSERT_GE(map, 0);
  EXPECT_EQ(member(int32_t(map), "a"), 18446744073709551616.0);
  // The long run of digits is an exponent here and must be left alone; a number this small is read
  // as 0.
  EXPECT_EQ(member(int32_t(map), "e"), 0);
  EXPECT_EQ(Text(Call("ds_map_find_value", {Num(map), Str("s")})), "1 18446744073709551616");
  EXPECT_EQ(Text(Call("ds_map_find_value", {Num(map), Str("t")})), "-18446744073709551616");
  // Four members: the digits in the comment have added nothing.
  EXPECT_EQ(Real("ds_map_size", {Num(map)}), 4);
}

// The direct reader takes plain JSON to exactly what json-c gives (values, order, indexes) and
// declines, leaving no structure behind, whatever json-c reads more loosely or differently.
TEST_F(JsonTest, TheDirectReaderAgreesWithJsonCOrDeclines) {
  // The flag says whether the direct reader should take the text. When it is false, DecodeDirect
  // must return a negative result, whatever json-c makes of the text.
  struct Case {
    std::string text;
    bool direct;
  };
  // Thirty-one lists inside an object make 32 levels, which the direct reader declines.
  const std::string deep = std::string(31, '[') + std::string(31, ']');
  const Case cases[] = {
      {R"({"a": 1, "b": "x", "c": [1, 2.5, "s", null, true, false, {"d": {}}], "e": null, "f": -0.0})", true},
      {R"({"g": 1e3, "h": -123456789012345678, "i": 0, "j": -0, "k": 1.5E-3, "l": 250.000000})", true},
      {"{ \"k\\\"q\\\\\\/\\b\\f\\n\\r\\t\" : \"v\\\"\" ,\n\t\"\": \"caf\xc3\xa9\" }\r\n", true},
      {R"({"Main": {"TILES": {"0,0": "3,4", "1,0": "3,4"}, "WIDTH": 250.000000, "OBJECTS": {}}})", true},
      {R"({"a": {"a": {"a": 1}}, "b": [{"a": 2}, {"a": 3}], "x": {"y": 1}, "y": 2})", true},
      {R"({"l": [[], [[]], {}], "m": {}})", true},
      {R"({"a": 1, "a": 2})", false},
      {R"({"a": 1, "b": {"a": 2}, "a": 3})", false},
      {R"({"a": null, "a": 1})", false},
      {R"({"a": 1} {"b": 2})", false},
      {R"({"a": 01})", false},
      {R"({"a": 1.})", false},
      {R"({"a": NaN})", false},
      {R"({"a": True})", false},
      {R"({"a": "\u00e9"})", false},
      {R"({/* note */ "a": 1})", false},
      {R"({"a": [1, 2, ], "b": 1})", false},
      {R"({'a': 1})", false},
      {R"({"a": 1234567890123456789, "b": 18446744073709551616, "c": -100000000000000000000000})", true},
      {"{\"a\": \"tab\there\"}", false},
      {"{\"a\": " + deep + "}", false},
      {"{\"a\":\v1}", false},
  };
  // Counts the occupied slots of both tables, maps and lists together, so a nested structure left
  // behind shows up whichever kind it is.
  auto live = [] {
    int32_t n = 0;
    for (int32_t i = 0; i < g_DsMaps.count; ++i) n += g_DsMaps.slots[i] != nullptr;
    for (int32_t i = 0; i < g_DsLists.count; ++i) n += g_DsLists.slots[i] != nullptr;
    return n;
  };
  for (const Case& c : cases) {
    json_internal::g_JsonFastRead = false;
    double viaJsonC = Decode(c.text);
    json_internal::g_JsonFastRead = true;
    // The text must be taken before the map is destroyed. Destroying it frees its slots, and the
    // direct reader can then be expected to get the very same indexes.
    std::string expected = viaJsonC < 0 ? "<no map>" : Encode(viaJsonC);
    if (viaJsonC >= 0) Call("ds_map_destroy", {Num(viaJsonC)});
    int32_t before = live();
    // The reader is called directly because json_decode would go on to json-c after a decline, and
    // the result would hide it.
    int32_t direct = json_internal::DecodeDirect(c.text);
    EXPECT_EQ(direct >= 0, c.direct) << c.text;
    if (direct < 0) {
      // A reader that declines halfway has to destroy the nested maps and lists it has made so
      // far.
      EXPECT_EQ(live(), before) << c.text;
      continue;
    }
    // An equal index means that nested structures were made in the same order as with json-c,
    // since both started from the same free slots.
    EXPECT_EQ(direct, viaJsonC) << c.text;
    EXPECT_EQ(Encode(direct), expected) << c.text;
    // Frees the slots again, so that the next row starts from the same state.
    Call("ds_map_destroy", {Num(direct)});
  }
}

}  // namespace
