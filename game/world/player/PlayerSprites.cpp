// The player's sprite scripts (one per animation, for the character in global.powerup) and the
// death debris of the current character.
#include <cmath>
#include <vector>

#include "game/common/Script.h"

using game::Script;
using game::Value;

namespace {

// Finds the player's sprites by arithmetic: each character owns 13 consecutive sprite numbers in
// the same slot order, so a sprite is its slot plus 13 for every character before the current one.
// The animation scripts differ just in the slot they hand to SlotSprite, which reads
// global.powerup on every call, so a change of character shows at the next request. Moving or
// inserting sprites in this range would shift the results without any error.
constexpr int32_t kSpritesPerCharacter = 13;
// The last slot of a character's run, after the animations in 0 to 11; the debris script alone
// uses it.
constexpr int32_t kPartsSlot = 12;

// The playable character 1-8 of global.powerup (truncated), or 0 for any other value.
int32_t Character() {
  // Truncation makes 2.7 character 2 and 0.9 none. The range is checked before the cast, so a huge
  // value never reaches int32_t.
  double n = std::trunc(Script::global(V_powerup).real());
  return (n >= 1 && n <= 8) ? int32_t(n) : 0;
}

// The sprite of an animation slot for the current character; 0 (the first character's walk)
// for no character.
void SlotSprite(const char* name, int32_t slot, CInstance* self, CInstance* other, RValue* result,
                int32_t argc, RValue** args) {
  Script s(name, self, other, result, argc, args);
  int32_t character = Character();
  // Slot 11 for character 4 gives 11 + 39 = 50.
  s.ret(character ? slot + kSpritesPerCharacter * (character - 1) : 0);
}

}  // namespace

void zbl_Script_scr_zazevwalk(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args) {
  SlotSprite("zbl_Script_scr_zazevwalk", 0, self, other, result, argc, args);
}

void zbl_Script_scr_zazevjump(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args) {
  SlotSprite("zbl_Script_scr_zazevjump", 1, self, other, result, argc, args);
}

void zbl_Script_scr_zazevrun(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args) {
  SlotSprite("zbl_Script_scr_zazevrun", 2, self, other, result, argc, args);
}

void zbl_Script_scr_zazevrunjump(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args) {
  SlotSprite("zbl_Script_scr_zazevrunjump", 3, self, other, result, argc, args);
}

// The look's end step compares the current sprite with this one to decide when the skid sound
// stops, so no other animation should share its slot.
void zbl_Script_scr_zazevskid(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args) {
  SlotSprite("zbl_Script_scr_zazevskid", 4, self, other, result, argc, args);
}

void zbl_Script_scr_zazevclimb(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args) {
  SlotSprite("zbl_Script_scr_zazevclimb", 5, self, other, result, argc, args);
}

void zbl_Script_scr_zazevswim(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args) {
  SlotSprite("zbl_Script_scr_zazevswim", 6, self, other, result, argc, args);
}

void zbl_Script_scr_zazevhold(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args) {
  SlotSprite("zbl_Script_scr_zazevhold", 7, self, other, result, argc, args);
}

void zbl_Script_scr_zazevduck(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args) {
  SlotSprite("zbl_Script_scr_zazevduck", 8, self, other, result, argc, args);
}

void zbl_Script_scr_zazevwarp(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args) {
  SlotSprite("zbl_Script_scr_zazevwarp", 9, self, other, result, argc, args);
}

void zbl_Script_scr_zazevslide(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args) {
  SlotSprite("zbl_Script_scr_zazevslide", 10, self, other, result, argc, args);
}

void zbl_Script_scr_zazevkick(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args) {
  SlotSprite("zbl_Script_scr_zazevkick", 11, self, other, result, argc, args);
}

// (instance): the character's body parts, then six organs, fly from the instance.
void zbl_Script_scr_zazevparts(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args) {
  // Die calls this before it destroys the player, so the instance passed in still exists.
  Script s("zbl_Script_scr_zazevparts", self, other, result, argc, args);
  Value who = s.arg(0);
  if (int32_t character = Character()) {
    std::vector<Value> parts{who, kPartsSlot + kSpritesPerCharacter * (character - 1), 0, 1, 2, 2, 3, 3};
    // Even characters get two more parts: character 2 uses sprite 12 + 13 = 25 with eight parts,
    // character 1 sprite 12 with six.
    if (character % 2 == 0) parts.insert(parts.end(), {4, 4});
    s.script(zbl_Script_scr_make_bodyparts, parts);
  }
  // Outside the condition, so the organs fly even when global.powerup names no character.
  s.script(zbl_Script_scr_make_bodyparts, {who, spr_organs, 0, 1, 2, 3, 4, 4});
}
