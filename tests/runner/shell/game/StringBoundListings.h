// A listing shared by the tests of texts past the longest text.
#pragma once

#include <string>

// r = <made>; show_debug_message("length=" + string(string_length(r))); show_debug_message("runs on").
inline std::string ShowMadeLength(const std::string& made) {
  return made + R"(
  pop.v.v self.r
  push.s "length="
  conv.s.v
  push.v self.r
  call.i string_length 1
  call.i string 1
  add.v.v
  call.i show_debug_message 1
  popz.v
  push.s "runs on"
  conv.s.v
  call.i show_debug_message 1
  popz.v
)";
}
