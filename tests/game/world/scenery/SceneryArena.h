// The play arena with a section written as level-document text: entries and cells put into "Main",
// then the room started again so that the section build makes them.
#pragma once

#include "tests/game/world/PlayArena.h"

namespace arena {

class SceneryArena : public PlayArena {
 protected:
  Value Main() { return game.Builtin("ds_map_find_value", {game.Global("leveldata"), "Main"}); }
  void Set(const char* key, const Value& v) { game.Builtin("ds_map_replace", {Main(), key, v}); }
  void Put(const char* layer, const char* cell, const char* name) {
    game.Builtin("ds_map_add", {game.Builtin("ds_map_find_value", {Main(), layer}), cell, name});
  }
  // The section built again from the document, its room transition over.
  void Rebuild() {
    game.Builtin("room_restart");
    game.Step(2);
    game.Settle();
    for (int alarm : {4, 6}) game.Builtin("alarm_set", {alarm, -1}, game.First(obj_persistent));
  }
};

}  // namespace arena
