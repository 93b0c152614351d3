// The Object constructor, its functions (keys, create, defineProperty, freeze ...) and Object.prototype's functions.
#include <algorithm>
#include <string>
#include <vector>

#include "runner/core/javascript/JS_Array.h"
#include "runner/core/javascript/JS_Library.h"
#include "tests/runner/core/javascript/JSFixture.h"

using namespace js_test;

namespace {
// Checks the Object constructor, the functions on it and those on Object.prototype. Define and
// With build test objects with chosen attribute bits, and nested With calls serve as property
// descriptors. Calls then go through CallPath, usually with the Object constructor as this, and
// results are read back from own properties, prototype links or the array element store.
// Exceptions stay pending after a call, so a test resets them before it checks for the next one.
class ObjectLibTest : public JSFixture {
 protected:
  void SetUp() override {
    JSFixture::SetUp();
    JS_Function_Setup();
    JS_Object_Setup();
  }
  // Defines name on obj with the given attribute bits.
  void Define(QbObjectBase* obj, const char* name, RValue value, uint32_t bits) {
    // The attributes travel in the value's flags. value is a parameter copy, so the caller's own
    // flags stay as they were.
    value.flags = bits;
    JS_DefineOwnProperty(obj, name, &value, false);
  }
  // A new object with name = value (bits 7) for each pair.
  RValue With(std::vector<std::pair<const char*, RValue>> props) {
    // The objects come from NewObject, so they have the ordinary object prototype and accept
    // further properties.
    QbObjectBase* obj = NewObject();
    for (auto& p : props) Define(obj, p.first, p.second, 7);
    return JS_ObjectValue(obj);
  }
  // The string elements of an array value.
  std::vector<std::string> Strings(const RValue& array) {
    std::vector<std::string> out;
    QbObjectBase* store = array.Kind() == VALUE_OBJECT ? JS_ElementStore(array.obj) : nullptr;
    // Anything without an element store gives one marker string, which makes the comparison fail
    // instead of reading through null.
    if (!store) return {"<not an array>"};
    for (int32_t i = 0; i < store->slotCount; ++i) out.push_back(RValue_GetText(&store->slots[i]));
    return out;
  }
  bool Bool(const std::string& path, RValue arg) {
    RValue r = CallPath(path, Self(), {arg});
    // The kind is checked too, since a real 1 or 0 would otherwise pass as a bool.
    EXPECT_EQ(r.Kind(), VALUE_BOOL) << path;
    return r.real != 0;
  }
  // Looked up afresh on each call, so it follows whatever the global object holds under that name.
  RValue Self() { return Lookup("Object"); }
  RValue Null() {
    // Starts from a valid undefined value and changes only its kind, as null carries no payload.
    RValue v = RValue_Undefined();
    v.kind = VALUE_NULL;
    return v;
  }
};
}  // namespace

// The rule behind the table: a missing, null or undefined argument gives a fresh object, a number
// or bool is wrapped in an object of its class, and an object is handed back unchanged. Calling
// and constructing follow the same rule.
TEST_F(ObjectLibTest, CallAndConstruct) {
  QbObjectBase* o = NewObject();
  RValue ctor = Lookup("Object");
  ASSERT_EQ(ctor.Kind(), VALUE_OBJECT);
  auto* f = static_cast<CScriptRef*>(ctor.obj);
  struct Case {
    const char* name;
    bool construct;
    std::vector<RValue> args;
    const char* className;  // of the result
    QbObjectBase* same;     // the result must be this object
  } cases[] = {
      {"Object()", false, {}, "Object", nullptr},
      {"Object(null)", false, {Null()}, "Object", nullptr},
      {"Object(5)", false, {RValue_Real(5)}, "Number", nullptr},
      {"Object(o)", false, {JS_ObjectValue(o)}, "Object", o},
      {"new Object()", true, {}, "Object", nullptr},
      {"new Object(undefined)", true, {RValue_Undefined()}, "Object", nullptr},
      {"new Object(true)", true, {RValue_Bool(true)}, "Boolean", nullptr},
      {"new Object(o)", true, {JS_ObjectValue(o)}, "Object", o},
  };
  for (Case& c : cases) {
    RValue r = RValue_Undefined();
    RValue self = JS_ObjectValue(g_GlobalObject);
    if (c.construct) {
      // Construction reports success separately from the result, so a false return stops the test
      // before r is examined.
      ASSERT_TRUE(JS_Construct(&r, f, int32_t(c.args.size()), c.args.data()));
    } else {
      JS_Call(&self, &r, f, int32_t(c.args.size()), c.args.data());
    }
    ASSERT_EQ(r.Kind(), VALUE_OBJECT) << c.name;
    EXPECT_STREQ(r.obj->className, c.className) << c.name;
    if (c.same) { EXPECT_EQ(r.obj, c.same) << c.name; }
    // A fresh object must differ from o, so a result that merely has the right class name is not
    // enough.
    if (!c.same) { EXPECT_NE(r.obj, o) << c.name; }
  }
  EXPECT_EQ(Lookup("Object.length").real, 1);
  EXPECT_EQ(Lookup("Object.prototype").obj, g_JSObjectPrototype);
  EXPECT_EQ(Lookup("Object.prototype.constructor").obj, ctor.obj);
  EXPECT_EQ(g_JSFunctionPrototype->prototype, g_JSObjectPrototype);
}

// Each function gets the number 5 as its first argument and nothing more, so it is the missing
// object that has to be refused. Nothing is converted to an object first.
TEST_F(ObjectLibTest, FunctionsRejectNonObjects) {
  const char* paths[] = {"Object.getPrototypeOf", "Object.getOwnPropertyDescriptor", "Object.getOwnPropertyNames",
                         "Object.create",         "Object.defineProperty",           "Object.defineProperties",
                         "Object.seal",           "Object.freeze",                   "Object.preventExtensions",
                         "Object.isSealed",       "Object.isFrozen",                 "Object.isExtensible",
                         "Object.keys"};
  for (const char* path : paths) {
    // Each path needs its own exception; one left pending would hide a function that raises
    // nothing.
    JS_ResetException();
    CallPath(path, Self(), {RValue_Real(5)});
    EXPECT_EQ(PendingName(), "TypeError") << path;
    EXPECT_EQ(PendingMessage(), "NoMessage") << path;
  }
}

TEST_F(ObjectLibTest, PrototypesAndCreate) {
  RValue proto = CallPath("Object.getPrototypeOf", Self(), {JS_ObjectValue(g_JSObjectPrototype)});
  // The end of the chain is reported as null, not as undefined.
  EXPECT_EQ(proto.Kind(), VALUE_NULL);
  QbObjectBase* p = NewObject();
  RValue made = CallPath("Object.create", Self(), {JS_ObjectValue(p)});
  ASSERT_EQ(made.Kind(), VALUE_OBJECT);
  EXPECT_EQ(made.obj->prototype, p);
  EXPECT_EQ(CallPath("Object.getPrototypeOf", Self(), {made}).obj, p);
  // null is accepted as a prototype and gives an object with no chain, unlike the number 5 in the
  // test above.
  RValue bare = CallPath("Object.create", Self(), {Null()});
  ASSERT_EQ(bare.Kind(), VALUE_OBJECT);
  EXPECT_EQ(bare.obj->prototype, nullptr);
  // With descriptors: the new object gets them, p is left alone.
  RValue descriptors = With({{"x", With({{"value", RValue_Real(3)}, {"enumerable", RValue_Bool(true)}})}});
  RValue described = CallPath("Object.create", Self(), {JS_ObjectValue(p), descriptors});
  RValue x;
  JS_GetOwnProperty(described.obj, &x, "x");
  EXPECT_EQ(x.real, 3);
  // The descriptor names only value and enumerable, so the writable and configurable bits must be
  // off.
  EXPECT_EQ(x.flags, PROPERTY_ENUMERABLE);
  EXPECT_FALSE(p->HasOwnProperty("x"));
  // isPrototypeOf walks the chain.
  EXPECT_EQ(CallPath("Object.prototype.isPrototypeOf", JS_ObjectValue(p), {described}).real, 1);
  // The object prototype is two steps up, through p, so this needs a walk and not just a look at
  // the direct prototype.
  EXPECT_EQ(CallPath("Object.prototype.isPrototypeOf", JS_ObjectValue(g_JSObjectPrototype), {described}).real, 1);
  // The relation runs one way only: the created object is not in p's chain.
  EXPECT_EQ(CallPath("Object.prototype.isPrototypeOf", described, {JS_ObjectValue(p)}).real, 0);
  // A number has no chain, so the answer is false.
  EXPECT_EQ(CallPath("Object.prototype.isPrototypeOf", JS_ObjectValue(p), {RValue_Real(1)}).real, 0);
}

TEST_F(ObjectLibTest, KeysNamesAndDescriptors) {
  QbObjectBase* o = NewObject();
  Define(o, "a", RValue_Real(1), 7);
  // Only the writable bit is set, so b is hidden from Object.keys but still listed by
  // getOwnPropertyNames.
  Define(o, "b", RValue_Real(2), PROPERTY_WRITABLE);
  EXPECT_EQ(Strings(CallPath("Object.keys", Self(), {JS_ObjectValue(o)})), (std::vector<std::string>{"a"}));
  // The names come in the property map's order.
  std::vector<std::string> names = Strings(CallPath("Object.getOwnPropertyNames", Self(), {JS_ObjectValue(o)}));
  // Sorted, because the map's order is not something the test may rely on.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));
  RValue d = CallPath("Object.getOwnPropertyDescriptor", Self(), {JS_ObjectValue(o), Str("b")});
  ASSERT_EQ(d.Kind(), VALUE_OBJECT);
  struct Field {
    const char* name;
    double value;
  } fields[] = {{"value", 2}, {"writable", 1}, {"enumerable", 0}, {"configurable", 0}};
  // The attributes are read through the real member as well, where a bool appears as 1 or 0:
  // writable is 1 and the other two are 0.
  for (const Field& f : fields) {
    RValue v;
    JS_GetOwnProperty(d.obj, &v, f.name);
    EXPECT_EQ(v.real, f.value) << f.name;
  }
  // A missing property gives undefined, not a descriptor with empty fields.
  EXPECT_EQ(CallPath("Object.getOwnPropertyDescriptor", Self(), {JS_ObjectValue(o), Str("zz")}).Kind(), VALUE_UNDEFINED);
}

TEST_F(ObjectLibTest, DefinePropertyAndProperties) {
  QbObjectBase* o = NewObject();
  // The descriptor has only a value, so each attribute is taken as off, and k ends up with flags
  // 0. The later steps depend on k being fixed in this way.
  RValue r = CallPath("Object.defineProperty", Self(), {JS_ObjectValue(o), Str("k"), With({{"value", RValue_Real(9)}})});
  // The call returns the same object it was given, which allows chaining.
  EXPECT_EQ(r.obj, o);
  RValue k;
  JS_GetOwnProperty(o, &k, "k");
  EXPECT_EQ(k.real, 9);
  EXPECT_EQ(k.flags, 0u);
  // Redefining a non-configurable property as writable is refused.
  CallPath("Object.defineProperty", Self(), {JS_ObjectValue(o), Str("k"), With({{"writable", RValue_Bool(true)}})});
  EXPECT_EQ(PendingMessage(), "NoMessage");
  JS_ResetException();
  // A bad descriptor among several: nothing is defined.
  RValue props = With({{"p", With({{"value", RValue_Real(1)}})}, {"q", RValue_Real(5)}});
  // q holds 5, which is not a descriptor object. p is valid, yet it must not appear, so the
  // descriptors are all checked before the first one is defined.
  CallPath("Object.defineProperties", Self(), {JS_ObjectValue(o), props});
  EXPECT_EQ(PendingName(), "TypeError");
  EXPECT_FALSE(o->HasOwnProperty("p"));
  JS_ResetException();
  // Defined in the order of the keys: those before a refused one stay, those after it are not made.
  RValue ordered = With({{"dp_first", With({{"value", RValue_Real(1)}})},
                         {"k", With({{"writable", RValue_Bool(true)}})},
                         {"dp_last", With({{"value", RValue_Real(2)}})}});
  // The order is read back from Object.keys instead of being assumed, since the map may list the
  // three names differently.
  std::vector<std::string> order = Strings(CallPath("Object.keys", Self(), {ordered}));
  ASSERT_EQ(order.size(), 3u);
  CallPath("Object.defineProperties", Self(), {JS_ObjectValue(o), ordered});
  EXPECT_EQ(PendingName(), "TypeError");
  // Turns true once the loop passes k. If the order is dp_first, k, dp_last, then dp_first must
  // exist and dp_last must not.
  bool refused = false;
  for (const std::string& key : order) {
    if (key == "k") {
      refused = true;
      // k itself is skipped because it was on the object before this call, so its presence tells
      // nothing.
      continue;
    }
    EXPECT_EQ(o->HasOwnProperty(key.c_str()), !refused) << key;
  }
  JS_ResetException();
  // Without a second argument there are no descriptors to read, which raises instead of doing
  // nothing.
  CallPath("Object.defineProperties", Self(), {JS_ObjectValue(o)});
  EXPECT_EQ(PendingName(), "TypeError");
}

// Follows one object from open to frozen, then compares it with a sealed one and with one that is
// only closed to new properties.
TEST_F(ObjectLibTest, FreezeSealAndExtensions) {
  QbObjectBase* o = NewObject();
  Define(o, "a", RValue_Real(1), 7);
  RValue ov = JS_ObjectValue(o);
  EXPECT_FALSE(Bool("Object.isFrozen", ov));
  EXPECT_FALSE(Bool("Object.isSealed", ov));
  EXPECT_TRUE(Bool("Object.isExtensible", ov));
  EXPECT_EQ(CallPath("Object.freeze", Self(), {ov}).obj, o);
  EXPECT_TRUE(Bool("Object.isFrozen", ov));
  EXPECT_TRUE(Bool("Object.isSealed", ov));
  EXPECT_FALSE(Bool("Object.isExtensible", ov));
  RValue two = RValue_Real(2);
  // Both writes are refused without an exception, one to an existing property and one that would
  // add a new property.
  JS_Put(o, &two, "a", false);
  JS_Put(o, &two, "b", false);
  RValue a;
  JS_GetOwnProperty(o, &a, "a");
  EXPECT_EQ(a.real, 1);
  EXPECT_FALSE(o->HasOwnProperty("b"));
  EXPECT_EQ(PendingName(), "");
  // The same write with the last argument true raises, so that argument decides whether a refusal
  // is silent.
  JS_Put(o, &two, "a", true);
  EXPECT_EQ(PendingName(), "TypeError");
  JS_ResetException();
  // Sealed keeps values writable.
  QbObjectBase* s = NewObject();
  Define(s, "a", RValue_Real(1), 7);
  CallPath("Object.seal", Self(), {JS_ObjectValue(s)});
  EXPECT_TRUE(Bool("Object.isSealed", JS_ObjectValue(s)));
  // Sealing leaves the writable bit alone, so the object counts as sealed but not as frozen.
  EXPECT_FALSE(Bool("Object.isFrozen", JS_ObjectValue(s)));
  JS_Put(s, &two, "a", false);
  JS_GetOwnProperty(s, &a, "a");
  EXPECT_EQ(a.real, 2);
  // Only non-enumerable configurable properties, not extensible: sealed and frozen.
  QbObjectBase* h = NewObject();
  Define(h, "hidden", RValue_Real(1), PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE);
  // This only stops additions; it is the missing enumerable bit that lets both checks below answer
  // true.
  CallPath("Object.preventExtensions", Self(), {JS_ObjectValue(h)});
  EXPECT_TRUE(Bool("Object.isSealed", JS_ObjectValue(h)));
  EXPECT_TRUE(Bool("Object.isFrozen", JS_ObjectValue(h)));
}

TEST_F(ObjectLibTest, PrototypeFunctions) {
  RValue array;
  JS_Array_New(&array, 0);
  QbObjectBase* o = NewObject();
  // The three properties separate the cases: e is enumerable with a value, u is enumerable but
  // holds undefined, and n has a value but is not enumerable. hasOwnProperty is true for u, while
  // propertyIsEnumerable is false for both u and n.
  Define(o, "e", RValue_Real(1), 7);
  Define(o, "u", RValue_Undefined(), 7);
  Define(o, "n", RValue_Real(1), PROPERTY_WRITABLE);
  RValue ov = JS_ObjectValue(o);
  struct Case {
    const char* path;
    RValue self;
    std::vector<RValue> args;
    // A null text also selects which check runs in the loop: a string comparison when set, a bool
    // comparison when null.
    const char* text;  // expected string, or null for a bool
    bool value;
  } cases[] = {
      {"Object.prototype.toString", array, {}, "[object Array]", false},
      {"Object.prototype.toString", JS_ObjectValue(g_JSObjectPrototype), {}, "[object [[Object]]]", false},
      {"Object.prototype.toLocaleString", ov, {}, "[object Object]", false},
      {"Object.prototype.hasOwnProperty", ov, {Str("e")}, nullptr, true},
      {"Object.prototype.hasOwnProperty", ov, {Str("u")}, nullptr, true},
      {"Object.prototype.hasOwnProperty", ov, {Str("toString")}, nullptr, false},
      {"Object.prototype.propertyIsEnumerable", ov, {Str("e")}, nullptr, true},
      {"Object.prototype.propertyIsEnumerable", ov, {Str("u")}, nullptr, false},
      {"Object.prototype.propertyIsEnumerable", ov, {Str("n")}, nullptr, false},
  };
  for (Case& c : cases) {
    RValue r = CallPath(c.path, c.self, c.args);
    if (c.text) {
      ASSERT_EQ(r.Kind(), VALUE_STRING) << c.path;
      EXPECT_STREQ(RValue_GetText(&r), c.text) << c.path;
    } else {
      ASSERT_EQ(r.Kind(), VALUE_BOOL) << c.path;
      // args[0] can be read here because each bool row passes one name; the string rows pass no
      // arguments.
      EXPECT_EQ(r.real != 0, c.value) << c.path << " " << RValue_GetText(&c.args[0]);
    }
  }
  EXPECT_EQ(CallPath("Object.prototype.valueOf", ov).obj, o);
  // These functions report length 0 although each is called with one argument.
  for (const char* name : {"hasOwnProperty", "isPrototypeOf", "propertyIsEnumerable"})
    EXPECT_EQ(Lookup(std::string("Object.prototype.") + name + ".length").real, 0) << name;
  // A toString that is not callable: toLocaleString raises.
  Define(o, "toString", RValue_Real(1), 7);
  // toLocaleString works by calling the object's own toString, so the real 1 that now shadows the
  // inherited function makes it fail.
  CallPath("Object.prototype.toLocaleString", ov);
  EXPECT_EQ(PendingMessage(), "NoMessage");
}
