// The player's sprite scripts (one per animation, for the character in global.powerup) and the
// death debris of the current character.
#include <cmath>
#include <vector>

#include "game/common/Script.h"

using game::Script;
using game::Value;

namespace {

constexpr int32_t kSpritesPerCharacter = 13;
constexpr int32_t kPartsSlot = 12;

// The playable character 1-8 of global.powerup (truncated), or 0 for any other value.
int32_t Character() {
  double n = std::trunc(Script::global(V_powerup).real());
  return (n >= 1 && n <= 8) ? int32_t(n) : 0;
}

// The sprite of an animation slot for the current character; 0 (the first character's walk)
// for no character.
void SlotSprite(const char* name, int32_t slot, CInstance* self, CInstance* other, RValue* result,
                int32_t argc, RValue** args) {
  Script s(name, self, other, result, argc, args);
  int32_t character = Character();
  s.ret(character ? slot + kSpritesPerCharacter * (character - 1) : 0);
}

}  // namespace

#define ZAZEV_SPRITE_SCRIPT(anim, slot)                                                                \
  void zbl_Script_scr_zazev##anim(CInstance* self, CInstance* other, RValue* result, int32_t argc,    \
                                  RValue** args) {                                                     \
    SlotSprite("zbl_Script_scr_zazev" #anim, slot, self, other, result, argc, args);                   \
  }

ZAZEV_SPRITE_SCRIPT(walk, 0)
ZAZEV_SPRITE_SCRIPT(jump, 1)
ZAZEV_SPRITE_SCRIPT(run, 2)
ZAZEV_SPRITE_SCRIPT(runjump, 3)
ZAZEV_SPRITE_SCRIPT(skid, 4)
ZAZEV_SPRITE_SCRIPT(climb, 5)
ZAZEV_SPRITE_SCRIPT(swim, 6)
ZAZEV_SPRITE_SCRIPT(hold, 7)
ZAZEV_SPRITE_SCRIPT(duck, 8)
ZAZEV_SPRITE_SCRIPT(warp, 9)
ZAZEV_SPRITE_SCRIPT(slide, 10)
ZAZEV_SPRITE_SCRIPT(kick, 11)

#undef ZAZEV_SPRITE_SCRIPT

// (instance): the character's body parts, then six organs, fly from the instance.
void zbl_Script_scr_zazevparts(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args) {
  Script s("zbl_Script_scr_zazevparts", self, other, result, argc, args);
  Value who = s.arg(0);
  if (int32_t character = Character()) {
    std::vector<Value> parts{who, kPartsSlot + kSpritesPerCharacter * (character - 1), 0, 1, 2, 2, 3, 3};
    if (character % 2 == 0) parts.insert(parts.end(), {4, 4});
    s.script(zbl_Script_scr_make_bodyparts, parts);
  }
  s.script(zbl_Script_scr_make_bodyparts, {who, spr_organs, 0, 1, 2, 3, 4, 4});
}
