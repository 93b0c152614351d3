// A game whose header switches the script object model on, run headless through the whole program:
// the loader builds the script library, so its bytecode finds the standard objects and the engine's built-ins.
#include "tests/runner/shell/game/BytecodeGameFixture.h"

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
