// Bytecode listings that the script-model tests of the running game and of the program share.
#pragma once

#include <string>

// Two names first: in the script model a game's first two names take the positional slots' ids (while those
// are not reserved first), so a listing that begins with these uses neither for names of its own.
inline const char* kFirstTwoNames = "push.d 0\nconv.d.v\npop.v.v self.first\npush.d 0\nconv.d.v\npop.v.v self.second\n";

// a = [1]; a[0] = a; a.join(): the join of an array that holds itself calls itself through values alone, on
// the machine stack, for ever.
inline const std::string kJoinItself = std::string(kFirstTwoNames) + R"(
  push.d 1
  conv.d.v
  call.i @@NewArray@@ 1
  pop.v.v global.a
  push.v global.a
  push.d 0
  conv.d.v
  push.v global.a
  pop.v.v -10.x
  push.v global.a
  push.v global.a
  push.v -9.join
  call.v #0 0
  call.i show_debug_message 1
  popz.v
)";
