// Script objects: lookup, [[Get]], [[CanPut]], definition, deletion, descriptors, keys, [[Put]] and "resource".
#include <cmath>
#include <set>
#include <type_traits>
#include <string>
#include <vector>

#include "runner/core/javascript/JS_Array.h"
#include "runner/core/javascript/JS_Function.h"
#include "runner/core/javascript/JS_Library.h"
#include "tests/runner/core/javascript/JSFixture.h"

using namespace js_test;

namespace {
// Attributes travel in the flags of the RValue that holds a property's value: 1 is enumerable, 2
// configurable and 4 writable, so 7 sets all three and 0 locks the property. The helpers build
// such descriptors, hand them to the hooks and read the outcome back.
class ObjectTest : public JSFixture {
 protected:
  RValue Data(double d, uint32_t attributes) {
    RValue v = RValue_Real(d);
    v.flags = attributes;
    return v;
  }
  // Defines name on obj; gives the hook's result.
  int32_t Define(QbObjectBase* obj, const char* name, RValue d, bool throwFlag = false) {
    // The descriptor comes in by value, so the hook gets the address of a private copy and a table
    // row can be used again. The tests expect 1 for an accepted definition, 0 for a refusal and 2
    // for a refusal with throwFlag set.
    return JS_DefineOwnProperty(obj, name, &d, throwFlag);
  }
  // Looks at the object itself and not at its prototypes. An absent name is recognised by the kind
  // VALUE_UNSET.
  RValue Own(QbObjectBase* obj, const char* name) {
    RValue v;
    JS_GetOwnProperty(obj, &v, name);
    return v;
  }
  // Collects the names an iterator gives, in its order. The mask selects by attribute: the default
  // 1 keeps enumerable names, while 0 lets hidden ones through too.
  std::vector<std::string> Keys(QbObjectBase* obj, bool walk, bool internal = false, uint32_t mask = 1) {
    PropertyIterator it;
    PropertyIterator_Init(&it, obj, mask);
    // The walk options are set after the init call, which prepares the iterator, and before the
    // first Next, so they hold for the whole walk.
    it.walkPrototypes = walk;
    it.includeInternal = internal;
    std::vector<std::string> keys;
    RValue key;
    while (PropertyIterator_Next(&it, &key)) {
      // The text is copied into the vector before the key is cleared, since the same RValue
      // receives the next key.
      keys.push_back(RValue_GetText(&key));
      RValue_Clear(&key);
    }
    return keys;
  }
};

// Getter of a native accessor pair: the this object's "x" plus 1.
void GetXPlusOne(RValue& result, CInstance* self, CInstance*, int32_t, RValue*) {
  // Reads x through the this object, so a getter found on a prototype still works on the object
  // the read began at.
  RValue x;
  JS_Get(JS_SelfObject(self), &x, "x");
  result = RValue_Real(x.real + 1);
}

// Setter that stores its argument as the this object's "seen".
void StoreSeen(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args) {
  // Writes to the this object and not to the holder of the accessor, which lets a test see which
  // object the setter was called on. A call without arguments stores nothing.
  if (argc > 0) JS_SelfObject(self)->AddValue("seen", &args[0], 7);
}
}  // namespace

TEST_F(ObjectTest, LookupThroughTheChainAndGetters) {
  QbObjectBase* proto = NewObject();
  QbObjectBase* obj = NewObject();
  obj->prototype = proto;
  Define(proto, "inherited", Data(4, 7));
  Define(obj, "x", Data(10, 7));
  // A pair made this way has no getter, so the property exists while reading it yields undefined.
  // That differs from a missing name, which stays unset.
  RValue getterless = JS_ObjectValue(JS_NewAccessorPairObject());
  getterless.flags = 1;
  Define(obj, "noGetter", getterless);
  // The accessor sits on proto but x exists on obj alone. A result of 11, from 10 + 1, therefore
  // proves that the inherited getter ran with obj as its this object.
  RValue computed = JS_ObjectValue(JS_NewAccessorPair(GetXPlusOne, StoreSeen));
  computed.flags = 1;
  Define(proto, "computed", computed);

  struct Case {
    const char* name;
    // The two reads differ on accessors: JS_GetProperty hands back the stored pair itself, while
    // JS_Get runs the getter and gives its result.
    uint32_t propertyKind;  // through JS_GetProperty
    uint32_t getKind;       // through JS_Get
    double getValue;
  } cases[] = {
      {"missing", VALUE_UNSET, VALUE_UNSET, 0},
      {"inherited", VALUE_REAL, VALUE_REAL, 4},
      {"noGetter", VALUE_OBJECT, VALUE_UNDEFINED, 0},
      {"computed", VALUE_OBJECT, VALUE_REAL, 11},
  };
  for (const Case& c : cases) {
    RValue p, g;
    JS_GetProperty(obj, &p, c.name);
    JS_Get(obj, &g, c.name);
    EXPECT_EQ(p.Kind(), c.propertyKind) << c.name;
    EXPECT_EQ(g.Kind(), c.getKind) << c.name;
    if (c.getKind == VALUE_REAL) { EXPECT_EQ(g.real, c.getValue) << c.name; }
    if (c.propertyKind == VALUE_OBJECT) { EXPECT_TRUE(JS_IsAccessorPair(&p)) << c.name; }
  }
}

TEST_F(ObjectTest, DefinitionRules) {
  QbObjectBase* obj = NewObject();
  // Each row defines a property, defines it again and checks both the answer and what is left. A
  // refused row must keep the old state: with Data(3, 4) then Data(3, 5), the answer is 0 and the
  // property still has value 3 and attributes 4.
  struct Case {
    const char* what;
    RValue first;  // unset: no first definition
    RValue second;
    bool throwFlag;
    int32_t expected;
    double value;  // the value afterwards
    uint32_t attributes;
  } cases[] = {
      {"locked undefined is redefined", [] { RValue u = RValue_Undefined(); return u; }(), Data(5, 7), false, 1, 5, 7},
      {"same value and attributes", Data(3, 1), Data(3, 1), false, 1, 3, 1},
      {"unset descriptor sets nothing", Data(3, 1), RValue_Unset(), false, 1, 3, 1},
      {"non-configurable may lose enumerable", Data(3, 5), Data(3, 4), false, 1, 3, 4},
      {"non-configurable may not gain enumerable", Data(3, 4), Data(3, 5), false, 0, 3, 4},
      {"non-configurable may not become configurable", Data(3, 4), Data(3, 6), true, 2, 3, 4},
      {"locked value may not change", Data(3, 0), Data(4, 0), false, 0, 3, 0},
      {"locked may not become writable", Data(3, 0), Data(3, 4), false, 0, 3, 0},
      {"writable value may change", Data(3, 4), Data(9, 4), false, 1, 9, 4},
  };
  // Each row gets a property name of its own, p0, p1 and so on, so what one row locks can't affect
  // the next.
  int n = 0;
  for (const Case& c : cases) {
    // GCC 12 at -O2 reports an impossible overlap in std::string's inlined copy here: a false -Wrestrict.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
    std::string name = "p" + std::to_string(n++);
#pragma GCC diagnostic pop
    if (c.first.Kind() != VALUE_UNSET) Define(obj, name.c_str(), c.first);
    // The hook's answer alone isn't enough, so the property is read back below: a refusal must not
    // leave a half-applied change to the value or the attributes.
    EXPECT_EQ(Define(obj, name.c_str(), c.second, c.throwFlag), c.expected) << c.what;
    RValue after = Own(obj, name.c_str());
    EXPECT_EQ(after.real, c.value) << c.what;
    EXPECT_EQ(after.flags, c.attributes) << c.what;
  }
}

TEST_F(ObjectTest, DefinitionOnAClosedObjectAndAccessorOverAccessor) {
  QbObjectBase* obj = NewObject();
  // Bit 1 of an object's flags marks it extensible. With the bit cleared, new names are refused;
  // the bit is separate from the attribute flags on values.
  obj->flags &= ~1u;
  EXPECT_EQ(Define(obj, "a", Data(1, 7)), 0);
  // The same refusal gives 2 instead of 0 once throwFlag is set. Neither attempt may leave a
  // property behind, which the next check confirms.
  EXPECT_EQ(Define(obj, "a", Data(1, 7), true), 2);
  EXPECT_EQ(Own(obj, "a").Kind(), VALUE_UNSET);

  QbObjectBase* open = NewObject();
  RValue pair = JS_ObjectValue(JS_NewAccessorPair(GetXPlusOne, StoreSeen));
  // The pair is configurable, since 2 is that bit, so a second accessor may take its place.
  pair.flags = 2;
  Define(open, "acc", pair);
  RValue other = JS_ObjectValue(JS_NewAccessorPair(GetXPlusOne, nullptr));
  other.flags = 3;
  EXPECT_EQ(Define(open, "acc", other), 1);
  // Stops the test here unless there is exactly one message, because the next line indexes the
  // list.
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0], "these are both accessors i guess??");
  // The redefinition reports a message but still goes through: the property now holds the second
  // pair, compared by object identity.
  EXPECT_EQ(Own(open, "acc").obj, other.obj);
}

TEST_F(ObjectTest, DeleteNamesAndElements) {
  RValue arrayValue;
  // The call gives the same array in two forms: the value for the element functions and the object
  // pointer for the property functions.
  QbObjectBase* array = JS_Array_New(&arrayValue, 2);
  RValue one = RValue_Real(1), two = RValue_Real(2);
  RValue k0 = RValue_Real(0), k1 = RValue_Real(1);
  JS_Array_SetElement(&arrayValue, &k0, &one);
  JS_Array_SetElement(&arrayValue, &k1, &two);
  QbObjectBase* obj = NewObject();
  // Attribute 2 makes loose configurable, and so deletable, while 0 makes fixed refuse deletion.
  Define(obj, "loose", Data(1, 2));
  Define(obj, "fixed", Data(1, 0));
  // Deleting an absent name from a plain object counts as success, but index 3 of the two-element
  // array, past its end, gives false.
  struct Case {
    QbObjectBase* target;
    const char* name;
    bool strict;
    bool expected;
  } cases[] = {
      {array, "3", false, false}, {array, "1", false, true}, {obj, "nothing", false, true},
      {obj, "loose", false, true}, {obj, "fixed", false, false},
  };
  for (const Case& c : cases) {
    RValue result;
    JS_DefaultDeleteProperty(c.target, &result, c.name, c.strict);
    EXPECT_EQ(result.Kind(), VALUE_BOOL);
    EXPECT_EQ(result.real != 0, c.expected) << c.name;
  }
  // Deleting element 1 leaves a hole that reads as undefined. The array does not shrink, so its
  // length stays 2.
  RValue element;
  JS_Array_GetElement(&arrayValue, &k1, &element);
  EXPECT_EQ(element.Kind(), VALUE_UNDEFINED);
  RValue length;
  JS_Get(array, &length, "length");
  EXPECT_EQ(length.real, 2);
  EXPECT_EQ(Own(obj, "loose").Kind(), VALUE_UNSET);
  EXPECT_EQ(Own(obj, "fixed").real, 1);

  RValue result;
  // The same refusal as in the table, now in strict mode: the result is still false, but a
  // TypeError is left pending as well. It runs after the loop so that the table rows work without
  // a pending exception.
  JS_DefaultDeleteProperty(obj, &result, "fixed", true);
  EXPECT_EQ(result.real, 0);
  EXPECT_TRUE(g_JSExceptionPending);
  EXPECT_EQ(PendingName(), "TypeError");
  EXPECT_EQ(PendingMessage(), "Trying to delete a non-configurable variable in a strict mode script.");
}

TEST_F(ObjectTest, CanPut) {
  QbObjectBase* proto = NewObject();
  QbObjectBase* obj = NewObject();
  obj->prototype = proto;
  Define(obj, "ownWritable", Data(1, 4));
  Define(obj, "ownLocked", Data(1, 0));
  RValue setterless = JS_ObjectValue(JS_NewAccessorPair(GetXPlusOne, nullptr));
  // Slot 1 of a pair holds the setter. Emptying it by hand means the row doesn't depend on what a
  // null setter is stored as.
  setterless.obj->slots[1] = RValue_Unset();
  Define(obj, "ownNoSetter", setterless);
  Define(proto, "protoLocked", Data(1, 0));
  Define(proto, "protoWritable", Data(1, 4));
  // An inherited pair without functions doesn't decide the answer by itself: its two rows follow
  // whether obj is extensible.
  RValue protoAccessor = JS_ObjectValue(JS_NewAccessorPairObject());
  Define(proto, "protoAccessor", protoAccessor);
  struct Case {
    const char* name;
    bool extensible;
    bool expected;
  } cases[] = {
      {"ownWritable", true, true},   {"ownLocked", true, false},      {"ownNoSetter", true, false},
      {"protoLocked", true, false},  {"protoWritable", false, true},  {"protoAccessor", false, false},
      {"protoAccessor", true, true}, {"absent", false, false},        {"absent", true, true},
  };
  for (const Case& c : cases) {
    // All rows share one object, so each sets or clears the extensible bit itself and doesn't
    // inherit the state of the row before. The other flag bits are kept.
    obj->flags = c.extensible ? (obj->flags | 1) : (obj->flags & ~1u);
    EXPECT_EQ(JS_CanPut(obj, c.name), c.expected) << c.name << " extensible " << c.extensible;
  }
}

TEST_F(ObjectTest, PutDefinesOwnCallsSettersAndRefuses) {
  QbObjectBase* proto = NewObject();
  QbObjectBase* obj = NewObject();
  obj->prototype = proto;
  Define(proto, "shared", Data(1, 7));
  RValue pair = JS_ObjectValue(JS_NewAccessorPair(GetXPlusOne, StoreSeen));
  pair.flags = 1;
  Define(proto, "through", pair);
  Define(obj, "locked", Data(1, 0));

  RValue five = RValue_Real(5);
  // Writing a name that is inherited as writable data creates an own property on obj with all
  // attributes set. The prototype's value must stay 1, or other objects sharing it would change
  // too.
  JS_Put(obj, &five, "shared", false);
  EXPECT_EQ(Own(obj, "shared").real, 5);
  EXPECT_EQ(Own(obj, "shared").flags, 7u);
  EXPECT_EQ(Own(proto, "shared").real, 1);

  // An inherited setter is called instead of a new property being defined. StoreSeen runs with obj
  // as its this object, so seen appears on obj and through does not.
  JS_Put(obj, &five, "through", false);
  EXPECT_EQ(Own(obj, "seen").real, 5);
  EXPECT_EQ(Own(obj, "through").Kind(), VALUE_UNSET);

  // The quiet write to a locked property comes first, because the check that no exception is
  // pending would fail after the throwing one.
  JS_Put(obj, &five, "locked", false);
  EXPECT_FALSE(g_JSExceptionPending);
  JS_Put(obj, &five, "locked", true);
  EXPECT_EQ(Own(obj, "locked").real, 1);
  EXPECT_TRUE(g_JSExceptionPending);
  EXPECT_EQ(PendingMessage(), "NoMessage");
}

TEST_F(ObjectTest, KeysSkipShadowedInternalAndMaskedNames) {
  QbObjectBase* proto = NewObject();
  QbObjectBase* obj = NewObject();
  obj->prototype = proto;
  Define(obj, "differs", Data(1, 7));
  Define(proto, "differs", Data(2, 7));
  Define(obj, "equal", Data(3, 7));
  Define(proto, "equal", Data(3, 7));
  // A name that starts with [[ and goes on is treated as internal and skipped by default. The bare
  // [[ is an ordinary name and is listed.
  Define(obj, "[[x", Data(0, 7));
  Define(obj, "[[", Data(0, 7));
  // Attributes 6 are configurable and writable without the enumerable bit, so the default mask of
  // 1 filters this name out.
  Define(obj, "hidden", Data(0, 6));
  std::vector<std::string> keys = Keys(obj, true);
  // A multiset keeps repeats, so a name given twice can be told from one given once, and the test
  // doesn't depend on the order of the walk.
  std::multiset<std::string> got(keys.begin(), keys.end());
  EXPECT_EQ(got.count("differs"), 1u);
  EXPECT_EQ(got.count("equal"), 2u);
  EXPECT_EQ(got.count("[[x"), 0u);
  EXPECT_EQ(got.count("[["), 1u);
  EXPECT_EQ(got.count("hidden"), 0u);
  // The four keys are differs once, equal twice and [[ once. The total also shows that no further
  // name came from the chain.
  EXPECT_EQ(keys.size(), 4u);

  // With internal names included and a mask of 0, both names the first walk left out must appear.
  std::vector<std::string> all = Keys(obj, false, true, 0);
  EXPECT_EQ(std::multiset<std::string>(all.begin(), all.end()).count("[[x"), 1u);
  EXPECT_EQ(std::multiset<std::string>(all.begin(), all.end()).count("hidden"), 1u);
}

TEST_F(ObjectTest, KeysOfArgumentsElementsAndAnEndedWalk) {
  RValue args[2] = {RValue_Real(1), RValue_Real(2)};
  RValue out;
  CScriptRef* callee = JS_NewFunctionObject(nullptr, 0, false);
  JS_CreateArgumentsObject(&out, callee, 2, args, true);
  // Here the order counts too: the elements come as text in index order, and nothing else on the
  // object is enumerable.
  EXPECT_EQ(Keys(out.obj, false), (std::vector<std::string>{"0", "1"}));
  RValue found;
  // The last argument of the creating call decides about callee: true leaves it out, false adds
  // it.
  JS_GetProperty(out.obj, &found, "callee");
  EXPECT_EQ(found.Kind(), VALUE_UNSET);
  RValue loose;
  JS_CreateArgumentsObject(&loose, callee, 2, args, false);
  JS_GetProperty(loose.obj, &found, "callee");
  EXPECT_EQ(found.obj, callee);
  // 6 is writable and configurable but not enumerable, so callee won't show up as a key.
  EXPECT_EQ(found.flags, 6u);

  PropertyIterator it;
  PropertyIterator_InitEnumerable(&it, out.obj);
  it.walkPrototypes = true;
  RValue key;
  int count = 0;
  while (PropertyIterator_Next(&it, &key)) {
    RValue_Clear(&key);
    ++count;
  }
  EXPECT_EQ(count, 2);
  // An iterator that has reached its end must stay there: another call gives false again and
  // doesn't restart the walk.
  EXPECT_FALSE(PropertyIterator_Next(&it, &key));
}

TEST_F(ObjectTest, DescriptorsToAndFromObjects) {
  QbObjectBase* attrs = NewObject();
  Define(attrs, "value", Data(8, 7));
  Define(attrs, "writable", RValue_Bool(true));
  Define(attrs, "enumerable", RValue_Bool(true));
  RValue d;
  RValue attrsValue = JS_ObjectValue(attrs);
  // 0 means the object was converted and 1 that it was refused. The later checks read d, so a
  // failure has to stop the test.
  ASSERT_EQ(JS_ToPropertyDescriptor(&d, &attrsValue), 0);
  EXPECT_EQ(d.real, 8);
  // The fields writable and enumerable give 4 + 1 = 5, and the absent configurable counts as
  // false. The 7 on the value field describes that field and doesn't carry over into the
  // descriptor.
  EXPECT_EQ(d.flags, 5u);
  RValue back;
  JS_FromPropertyDescriptor(&back, &d);
  RValue f;
  JS_GetProperty(back.obj, &f, "value");
  EXPECT_EQ(f.real, 8);
  JS_GetProperty(back.obj, &f, "writable");
  EXPECT_EQ(f.Kind(), VALUE_BOOL);
  EXPECT_EQ(f.real, 1);
  // The way back writes configurable out as an explicit false, although the object the descriptor
  // came from had no such field.
  JS_GetProperty(back.obj, &f, "configurable");
  EXPECT_EQ(f.real, 0);

  struct Case {
    const char* what;
    const char* field;
    RValue value;
    // Adds a value field next to the accessor field, a mix that no single descriptor may hold.
    bool withValue;
  } refused[] = {
      {"getter not callable", "get", RValue_Real(1), false},
      {"getter with a value", "get", RValue_Undefined(), true},
      {"setter not callable", "set", RValue_Real(1), false},
  };
  for (const Case& c : refused) {
    QbObjectBase* o = NewObject();
    Define(o, c.field, c.value);
    if (c.withValue) Define(o, "value", Data(1, 0));
    RValue ov = JS_ObjectValue(o), out;
    EXPECT_EQ(JS_ToPropertyDescriptor(&out, &ov), 1) << c.what;
  }
  RValue number = RValue_Real(1), out;
  EXPECT_EQ(JS_ToPropertyDescriptor(&out, &number), 1);
  RValue undefined = RValue_Undefined();
  // Undefined stands for no descriptor and comes back as undefined, not as an object with empty
  // fields.
  JS_FromPropertyDescriptor(&out, &undefined);
  EXPECT_EQ(out.Kind(), VALUE_UNDEFINED);
}

TEST_F(ObjectTest, SameValue) {
  QbObjectBase* a = NewObject();
  RValue s1 = Str("ab"), s2 = Str("ab");
  RValue nan = RValue_Real(std::nan(""));
  // Kind counts before value, so an Int32 1 and a Real 1 are not the same. Strings compare by
  // text, since s1 and s2 are built separately, and objects compare by identity.
  struct Case {
    RValue x, y;
    bool expected;
  } cases[] = {
      {RValue_Real(0.0), RValue_Real(-0.0), true}, {nan, nan, false},
      {RValue_Int32(1), RValue_Real(1), false},    {s1, s2, true},
      {RValue_Undefined(), RValue_Undefined(), true}, {RValue_Bool(true), RValue_Bool(false), false},
      {JS_ObjectValue(a), JS_ObjectValue(a), true}, {JS_ObjectValue(a), JS_ObjectValue(NewObject()), false},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
    EXPECT_EQ(JS_SameValue(&cases[i].x, &cases[i].y), cases[i].expected) << i;
}

TEST_F(ObjectTest, HasInstance) {
  CScriptRef* f = JS_NewFunctionObject(nullptr, 0, true);
  QbObjectBase* proto = NewObject();
  RValue protoValue = JS_ObjectValue(proto);
  // Positional slot 0 of a function holds the prototype object that instance checks search for.
  JS_SetPositionalSlot(f, 0, &protoValue, 6);
  QbObjectBase* child = NewObject();
  // Puts proto two links above child, so a check that looked at the direct prototype alone would
  // miss it.
  child->prototype = NewObject();
  child->prototype->prototype = proto;
  RValue childValue = JS_ObjectValue(child), number = RValue_Real(1), stranger = JS_ObjectValue(NewObject());
  EXPECT_EQ(JS_DefaultHasInstance(f, &childValue), 1);
  EXPECT_EQ(JS_DefaultHasInstance(f, &stranger), 0);
  EXPECT_EQ(JS_DefaultHasInstance(f, &number), 0);
  // With a number in the slot there is nothing to search for, and the answer is 2, an error,
  // instead of 0 for no match. The same child gave 1 before.
  RValue notObject = RValue_Real(3);
  JS_SetPositionalSlot(f, 0, &notObject, 6);
  EXPECT_EQ(JS_DefaultHasInstance(f, &childValue), 2);
}

TEST_F(ObjectTest, PositionalIdsAreNeverANamesId) {
  // Ids given to names start at 2 or above, so they can't collide with the low ids used for
  // positional slots such as 0.
  for (const char* name : {"a", "b", "c"}) EXPECT_GE(JS_SlotOfName(name, true), 2) << name;
  CScriptRef* f = JS_NewFunctionObject(nullptr, 0, false);
  RValue protoValue = JS_ObjectValue(NewObject());
  JS_SetPositionalSlot(f, 0, &protoValue, 6);
  JS_Put(f, &protoValue, "a", false);
  EXPECT_EQ(JS_PositionalSlot(f, 0)->obj, protoValue.obj);
}

namespace {
int32_t ResourceCount(int32_t kind) { return kind == 0 || kind == 1 ? 3 : 0; }
// Gives null for an index without a name, such as kind 0 index 1, so the object builder also meets
// gaps. The name shared exists in both kinds, at index 2 in kind 0 and at index 1 in kind 1.
const char* ResourceName(int32_t kind, int32_t index) {
  if (kind == 0 && index == 2) return "shared";
  if (kind == 1 && index == 1) return "shared";
  if (kind == 0 && index == 0) return "obj_only";
  return nullptr;
}
}  // namespace

TEST_F(ObjectTest, ResourceObjectTakesTheLaterKind) {
  // The callbacks must be in place before the object is built. They are removed straight
  // afterwards, because g_CoreServices is global and would carry them into other tests.
  g_CoreServices.gameData.resourceCount = ResourceCount;
  g_CoreServices.gameData.resourceName = ResourceName;
  JS_ResourceNameObject();
  g_CoreServices.gameData.resourceCount = nullptr;
  g_CoreServices.gameData.resourceName = nullptr;
  RValue resource;
  JS_GetProperty(g_GlobalObject, &resource, "resource");
  ASSERT_EQ(resource.Kind(), VALUE_OBJECT);
  EXPECT_EQ(resource.flags, 1u);
  RValue v;
  JS_GetProperty(resource.obj, &v, "shared");
  // The later kind wins: shared is 2 from kind 0, then 1 from kind 1.
  EXPECT_EQ(v.real, 1);
  JS_GetProperty(resource.obj, &v, "obj_only");
  EXPECT_EQ(v.real, 0);
  EXPECT_EQ(v.flags, 1u);
}

TEST(GlobalBuiltinNames, Table) {
  EXPECT_TRUE(JS_IsGlobalBuiltinVariableName("room"));
  EXPECT_TRUE(JS_IsGlobalBuiltinVariableName("view_yview"));
  EXPECT_FALSE(JS_IsGlobalBuiltinVariableName("x"));
  // The lookup is case-sensitive, so Room is not room.
  EXPECT_FALSE(JS_IsGlobalBuiltinVariableName("Room"));
}

TEST_F(ObjectTest, LookupWalksADottedPathFromTheGlobalObject) {
  QbObjectBase* outer = NewObject();
  QbObjectBase* inner = NewObject();
  outer->AddObject("inner", inner, 0);
  g_GlobalObject->AddObject("outer", outer, 0);
  RValue found = Lookup("outer.inner");
  ASSERT_EQ(found.Kind(), VALUE_OBJECT);
  EXPECT_EQ(found.obj, inner);
  // A gap in the middle of a path ends the lookup with unset; the part after it is not looked for
  // anywhere else.
  EXPECT_EQ(Lookup("outer.missing.deeper").Kind(), VALUE_UNSET);
}

// Every road a script reads a property by on names no one has written: each leaves the name table and the
// object as they were, and a name first written afterwards takes the next id in turn.
TEST_F(ObjectTest, ReadsOfAbsentNamesLeaveTheNameTableAndTheObjectAsTheyWere) {
  // The last two roads call built-in functions by their path from Object, so the built-ins have to
  // be set up first.
  JS_Function_Setup();
  JS_Object_Setup();
  JS_Array_Setup();
  JS_String_Setup();
  QbObjectBase* proto = NewObject();
  QbObjectBase* obj = NewObject();
  obj->prototype = proto;
  Define(obj, "held", Data(1, 7));
  RValue arrayValue;
  QbObjectBase* array = JS_Array_New(&arrayValue, 2);
  RValue text = Str("ab");
  RValue wrapped;
  ASSERT_EQ(F_JS_ToObject(&wrapped, &text), JS_DONE);
  ContextStack_Push(wrapped.obj);
  using Self = std::remove_pointer_t<decltype(this)>;
  struct Road {
    const char* label;
    QbObjectBase* target;
    // A plain function pointer, so the lambdas can't capture anything. The running test comes in
    // as t instead, and its type is taken from this because TEST_F generates the class.
    void (*read)(Self* t, QbObjectBase* target, const char* name);
  } roads[] = {
      {"Get", obj, [](Self*, QbObjectBase* o, const char* n) { RValue v; JS_Get(o, &v, n); RValue_Clear(&v); }},
      {"GetProperty", obj, [](Self*, QbObjectBase* o, const char* n) { RValue v; JS_GetProperty(o, &v, n); }},
      {"GetOwnProperty", obj, [](Self*, QbObjectBase* o, const char* n) { RValue v; JS_GetOwnProperty(o, &v, n); }},
      {"CanPut", obj, [](Self*, QbObjectBase* o, const char* n) { EXPECT_TRUE(JS_CanPut(o, n)); }},
      {"array", array, [](Self*, QbObjectBase* o, const char* n) { RValue v; JS_Get(o, &v, n); RValue_Clear(&v); }},
      {"string object", wrapped.obj,
       [](Self*, QbObjectBase* o, const char* n) { RValue v; JS_Get(o, &v, n); RValue_Clear(&v); }},
      {"hasOwnProperty", obj,
       [](Self* t, QbObjectBase* o, const char* n) {
         RValue r = t->CallPath("Object.prototype.hasOwnProperty", JS_ObjectValue(o), {t->Str(n)});
         EXPECT_EQ(r.Kind(), VALUE_BOOL);
         EXPECT_EQ(r.real, 0.0);
       }},
      {"getOwnPropertyDescriptor", obj,
       [](Self* t, QbObjectBase* o, const char* n) {
         RValue r = t->CallPath("Object.getOwnPropertyDescriptor", JS_ObjectValue(o), {JS_ObjectValue(o), t->Str(n)});
         EXPECT_EQ(r.Kind(), VALUE_UNDEFINED);
       }},
  };
  int32_t round = 0;
  for (const Road& road : roads) {
    SCOPED_TRACE(road.label);
    // Both counts are taken anew for each road, since the write that ends a road adds a name and
    // may add a cell to an object later roads use.
    int32_t names = Variable_BoundSlotCount();
    // An object may have no property map yet, which counts as zero cells; a read that created an
    // empty map would still pass.
    int32_t cells = road.target->propertyMap ? road.target->propertyMap->count : 0;
    // One name is ordinary and one is all digits: round 0 reads absent_0 and 70. The digits take
    // the element path on the array and the string object, and lie beyond their length of 2.
    for (const char* prefix : {"absent_", "7"}) {
      std::string name = prefix + std::to_string(round);
      road.read(this, road.target, name.c_str());
      EXPECT_EQ(Variable_FindInstanceSlot(name.c_str()), -1) << name;
    }
    EXPECT_EQ(Variable_BoundSlotCount(), names);
    EXPECT_EQ(road.target->propertyMap ? road.target->propertyMap->count : 0, cells);
    // A write registers the name: it takes the next id.
    std::string written = "written_" + std::to_string(round++);
    RValue one = RValue_Real(1);
    JS_Put(road.target, &one, written.c_str(), false);
    // Ids are handed out in sequence, so the count before the write is the new name's id: with 40
    // names bound, the written one gets id 40 and the count becomes 41. An id used up by one of
    // the reads would show here.
    EXPECT_EQ(Variable_FindInstanceSlot(written.c_str()), names);
    EXPECT_EQ(Variable_BoundSlotCount(), names + 1);
  }
  // The object leaves the context stack before the value holding it is cleared, so the stack never
  // refers to a released object.
  ContextStack_Pop();
  RValue_Clear(&wrapped);
}
