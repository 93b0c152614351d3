// A game whose header switches the script object model on, run headless through the whole program:
// the loader builds the script library, so its bytecode finds the standard objects and the engine's built-ins.
#include "tests/runner/shell/game/BytecodeGameFixture.h"
#include "tests/runner/shell/game/ScriptModelListings.h"

namespace {

// Shows "<name>=<typeof the global object's property name>".
std::string ShowTypeof(const std::string& name) {
  return "push.s \"" + name + "=\"\nconv.s.v\ncall.i @@GlobalScope@@ 0\npush.v -9." + name +
         "\ncall.i @@typeof@@ 1\nadd.v.v\ncall.i show_debug_message 1\npopz.v\n";
}

class GameJSLibraryTest : public BytecodeGameFixture {
 protected:
  // Runs a one-room script-model game whose only instance runs listing in its Create event; gives the output.
  std::string RunCreate(const std::string& listing) {
    zbb::Game game;
    game.header.infoFlags |= 0x8000;
    std::string err;
    int32_t create = zbb::AssembleCode(game, "obj_lib_Create_0", listing, err);
    EXPECT_GE(create, 0) << err;
    AddCreateRoom(game, "obj_lib", create);
    return RunForOutput(game);
  }
};

TEST_F(GameJSLibraryTest, GlobalScopeFindsTheLibraryAndTheBuiltins) {
  std::string listing;
  const char* names[][2] = {{"Object", "function"}, {"Function", "function"}, {"Array", "function"},
                            {"String", "function"}, {"Math", "object"},         {"Boolean", "function"},
                            {"Error", "function"},  {"TypeError", "function"},  {"Number", "function"},
                            {"Date", "function"},   {"RegExp", "function"},     {"JSON", "object"},
                            {"zb", "object"},       {"global", "object"},       {"parseInt", "function"}};
  for (auto& n : names) listing += ShowTypeof(n[0]);
  // A global-scope read of a name the global object lacks finds the built-in, whose "length" is
  // its registered argument count.
  listing += "push.s \"scope=\"\nconv.s.v\npush.v -11.instance_create\ncall.i @@typeof@@ 1\nadd.v.v\n"
             "call.i show_debug_message 1\npopz.v\n";
  listing += "push.s \"length=\"\nconv.s.v\npush.v -11.instance_create\npush.v -9.length\n"
             "call.i string 1\nadd.v.v\ncall.i show_debug_message 1\npopz.v\n";
  std::string out = RunCreate(listing);
  for (auto& n : names) EXPECT_NE(out.find(std::string(n[0]) + "=" + n[1]), std::string::npos) << n[0] << "\n" << out;
  EXPECT_NE(out.find("scope=function"), std::string::npos) << out;
  // instance_create is registered with three arguments (the registry is gone after the run).
  const int32_t count = 3;
  EXPECT_NE(out.find("length=" + std::to_string(count) + "\n"), std::string::npos) << out;
}

}  // namespace

namespace {

// Shows "<label>=<typeof f.prototype> <f.prototype.constructor == f>" for the function in global.f.
std::string ShowPrototype(const std::string& label) {
  return "push.s \"" + label + "=\"\nconv.s.v\npush.v global.f\npush.v -9.prototype\ncall.i @@typeof@@ 1\nadd.v.v\n"
         "push.s \" \"\nconv.s.v\nadd.v.v\npush.v global.f\ndup.v 0\npush.v -9.prototype\npush.v -9.constructor\n"
         "set.v.v eq\nconv.b.v\ncall.i string 1\nadd.v.v\ncall.i show_debug_message 1\npopz.v\n";
}
// Keeps the global object's property `name` in global.f.
std::string KeepGlobal(const std::string& name) {
  return "call.i @@GlobalScope@@ 0\npush.v -9." + name + "\npop.v.v global.f\n";
}
// Keeps a new function object of script 0 in global.f.
const char* kKeepScriptFunction = "push.i 100000\nconv.i.v\ncall.i @@script_ref@@ 1\npop.v.v global.f\n";

// global.f.prototype = {k: 1}; then shows whether it reads back, and k of an object that new f() makes.
const char* kAssignPrototype = R"(
  push.d 1
  conv.d.v
  push.s "k"
  conv.s.v
  call.i @@NewObject@@ 2
  pop.v.v global.p
  push.v global.p
  push.v global.f
  pop.v.v -9.prototype
  push.v global.f
  call.i @@new@@ 1
  pop.v.v global.o
  push.s "assigned="
  conv.s.v
  push.v global.f
  push.v -9.prototype
  push.v global.p
  set.v.v eq
  conv.b.v
  call.i string 1
  add.v.v
  push.s " k="
  conv.s.v
  add.v.v
  push.v global.o
  push.v -9.k
  call.i string 1
  add.v.v
  call.i show_debug_message 1
  popz.v
)";

class GameJSPrototypeTest : public GameJSLibraryTest {
 protected:
  // As RunCreate, with script 0 (scr_ctor, an empty function body) in the game.
  std::string RunWithScript(const std::string& listing) {
    zbb::Game game;
    game.header.infoFlags |= 0x8000;
    std::string err;
    int32_t ctor = zbb::AssembleCode(game, "scr_ctor", "push.d 0\nconv.d.v\nret.v", err);
    EXPECT_GE(ctor, 0) << err;
    game.scripts.push_back({"scr_ctor", ctor});
    int32_t create = zbb::AssembleCode(game, "obj_lib_Create_0", listing, err);
    EXPECT_GE(create, 0) << err;
    AddCreateRoom(game, "obj_lib", create);
    return RunForOutput(game);
  }
};

// X.prototype read by name gives the constructor's prototype object, for the library's constructors and a
// script function alike; an assignment to a script function's prototype is what new and the read see.
TEST_F(GameJSPrototypeTest, PrototypeByNameIsThePrototypeObject) {
  // Function.prototype is itself a function.
  const char* expected[][2] = {{"Object", "object"}, {"Boolean", "object"}, {"Array", "object"}, {"Function", "function"},
                               {"String", "object"}, {"Number", "object"},  {"script", "object"}};
  std::string listing;
  for (auto& e : expected)
    if (std::string(e[0]) != "script") listing += KeepGlobal(e[0]) + ShowPrototype(e[0]);
  listing += kKeepScriptFunction + ShowPrototype("script") + kAssignPrototype;
  std::string out = RunWithScript(listing);
  for (auto& e : expected)
    EXPECT_NE(out.find(std::string(e[0]) + "=" + e[1] + " 1\n"), std::string::npos) << e[0] << "\n" << out;
  EXPECT_NE(out.find("assigned=1 k=1\n"), std::string::npos) << out;
}

}  // namespace

namespace {

// global.a = [1], after two names (kFirstTwoNames), so that "length" and "indexOf" are not the game's first two.
const std::string kMakeArray =
    std::string(kFirstTwoNames) + "push.d 1\nconv.d.v\ncall.i @@NewArray@@ 1\npop.v.v global.a\n";
// global.a.length = <n>.
std::string SetLength(const std::string& n) {
  return "push.d " + n + "\nconv.d.v\npush.v global.a\npop.v.v -9.length\n";
}
// Shows "length=<a.length> indexOf=<a.indexOf(5)>".
const char* kShowArray = R"(
  push.s "length="
  conv.s.v
  push.v global.a
  push.v -9.length
  call.i string 1
  add.v.v
  push.s " indexOf="
  conv.s.v
  add.v.v
  push.d 5
  conv.d.v
  push.v global.a
  push.v global.a
  push.v -9.indexOf
  call.v #0 1
  call.i string 1
  add.v.v
  call.i show_debug_message 1
  popz.v
)";

// A length the element store cannot hold raises the RangeError and leaves the array as it was; a length
// it can hold still grows it.
TEST_F(GameJSLibraryTest, ALengthTheStoreCannotHoldIsRefused) {
  std::string out = RunCreate(TryCatch(kMakeArray, SetLength("300000000"), kShowArray) + SetLength("3") + kShowArray);
  EXPECT_NE(out.find("caught Unable to resize array\nlength=1 indexOf=-1\nlength=3 indexOf=-1\n"), std::string::npos)
      << out;
}

}  // namespace
