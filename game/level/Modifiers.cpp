// The modifier catalogue: items, guns, texts and destinations on a cell, as editor previews and as
// the runtime objects of a played section.
#include <string>

#include "game/common/Script.h"
#include "game/common/CellKey.h"

using game::Script;
using game::Value;

namespace {

// No row may use this as a real frame, since the editor script takes it to mean that image_index
// is not to be written.
constexpr int32_t kModifierFrameKept = -1000;  // a frame the row leaves as it is
// Only the editor preview wraps its text to this width; the played objects receive the text
// unwrapped.
constexpr double kWrapWidth = 292;
constexpr double kDestinationBlend = 16304216;
constexpr int32_t kTextIcon = 35;

// The editor uses the sprite, frame, speed and offset; play uses only the object and `modify`. The
// meaning of `modify` depends on the object: item rows carry a plain number, gun rows the index of
// the gun's sprite.
struct Modifier {
  const char* name;
  int32_t editorSprite;
  int32_t editorFrame;  // kModifierFrameKept: not set
  double imageSpeed;    // < 0: not set
  double xOffset;
  int32_t object;
  double modify;
};

constexpr int32_t kItem = obj_cc_modifier;
constexpr int32_t kGun = obj_cc_gun;

// In gun rows the sprite appears twice, once for the preview and once as `modify`, so a change to
// one normally needs the other changed too. P-Switch is the only row that sets an image speed.
const Modifier kModifiers[] = {
    {"Morvel", spr_mushroom, 1, -1, 0, kItem, 3},
    {"Rarore Shoe", spr_raroreshoe, kModifierFrameKept, -1, 0, kItem, -14},
    {"Zudazo Shoe", spr_zudazoshoe, 1, -1, 0, kItem, -17},
    {"Poison Morvel", spr_poison, kModifierFrameKept, -1, 0, kItem, -20},
    {"Star", spr_star, kModifierFrameKept, -1, 0, kItem, -21},
    {"Key", spr_key, kModifierFrameKept, -1, 0, kItem, -22},
    {"Spring", spr_spring, kModifierFrameKept, -1, 0, kItem, -23},
    {"Super Spring", spr_spring_super, kModifierFrameKept, -1, 0, kItem, -24},
    {"P-Switch", spr_pswitch, kModifierFrameKept, 0.15, 0, kItem, -25},
    {"E-Switch", spr_eswitch, kModifierFrameKept, -1, 0, kItem, -26},
    {"Propeller Block", spr_propellerblock, kModifierFrameKept, -1, 0, kItem, -27},
    {"Beanstalk", spr_beanstalk, kModifierFrameKept, -1, 0, kItem, -28},
    {"Gun", spr_pistol, kModifierFrameKept, -1, 8, kGun, spr_pistol},
    {"Rapidfire Gun", spr_pistol_rapid, kModifierFrameKept, -1, 8, kGun, spr_pistol_rapid},
    {"Piercing Gun", spr_pistol_pierce, kModifierFrameKept, -1, 8, kGun, spr_pistol_pierce},
    {"Improved Gun", spr_pistol_plus, kModifierFrameKept, -1, 8, kGun, spr_pistol_plus},
    {"Improved Rapidfire Gun", spr_pistol_rapidplus, kModifierFrameKept, -1, 8, kGun, spr_pistol_rapidplus},
    {"Xtreme Gun", spr_pistol_xtreme, kModifierFrameKept, -1, 8, kGun, spr_pistol_xtreme},
    {"Rocket Launcher", spr_rocketlauncher, kModifierFrameKept, -1, 8, kGun, spr_rocketlauncher},
    {"Angled Rocket Launcher", spr_rocketlauncher_arc, kModifierFrameKept, -1, 8, kGun, spr_rocketlauncher_arc},
    {"Homing Rocket Launcher", spr_rocketlauncher_homing, kModifierFrameKept, -1, 8, kGun, spr_rocketlauncher_homing},
    {"Grenade Launcher", spr_grenadelauncher, kModifierFrameKept, -1, 8, kGun, spr_grenadelauncher},
    {"Laser", spr_laser, kModifierFrameKept, -1, 8, kGun, spr_laser},
    {"Ray Laser", spr_laser_rapid, kModifierFrameKept, -1, 8, kGun, spr_laser_rapid},
    {"Flamethrower", spr_flamethrower, kModifierFrameKept, -1, 8, kGun, spr_flamethrower},
};

// The colon belongs to the prefix, so "TEXT" without it is not recognised.
const std::string kText = "TEXT:";
const std::string kDestination = "DESTINATION:";

// The row of a value, compared whole and with case; null for no catalogue name.
const Modifier* FindModifier(const std::string& value) {
  // Both scripts search here before they test the prefixes, so a row whose name began with a
  // prefix would win over it.
  for (const Modifier& m : kModifiers)
    if (value == m.name) return &m;
  return nullptr;
}

// The value's text after `prefix` when it starts with it (the prefixes are plain ASCII, so bytes
// and characters agree).
bool After(const std::string& value, const std::string& prefix, std::string& rest) {
  // A value shorter than the prefix compares as different, so the substr below is reached only
  // when the whole prefix is there. "TEXT:Hi" gives "Hi", and "TEXT:" alone still succeeds with
  // nothing after it. On failure `rest` is left as it was.
  if (value.compare(0, prefix.size(), prefix) != 0) return false;
  rest = value.substr(prefix.size());
  return true;
}

}  // namespace

void zbl_Script_scr_gen_modifier_editor(CInstance* self, CInstance* other, RValue* result, int32_t argc,
                                        RValue** args) {
  Script s("zbl_Script_scr_gen_modifier_editor", self, other, result, argc, args);
  // A value that isn't text does not stop the script here: it finds no row and falls through to
  // the text icon below.
  std::string value = s.arg(1).isText() ? s.arg(1).text() : std::string();
  const Modifier* m = s.arg(1).isText() ? FindModifier(value) : nullptr;
  s.with(s.arg(0), [&] {
    if (m) {
      s.set(V_sprite_index, m->editorSprite);
      if (m->editorFrame != kModifierFrameKept) s.set(V_image_index, m->editorFrame);
      // The test lets 0 through, so a row could stop the animation; only negative speeds mean that
      // nothing is written.
      if (m->imageSpeed >= 0) s.set(V_image_speed, m->imageSpeed);
      if (m->xOffset != 0) s.set(V_x_offset, m->xOffset);
      s.set(V_image_alpha, 0.7);
      // Without this return, the text icon below would replace the sprite just set.
      return;
    }
    // Each value without a row gets this icon, even one that matches neither prefix; such a
    // preview simply gets no text.
    s.set(V_sprite_index, spr_editor_modifier_icons);
    s.set(V_image_index, kTextIcon);
    s.set(V_image_alpha, 0.7);
    std::string rest;
    if (After(value, kText, rest)) {
      s.set(V_cc_text, s.script(zbl_Script_string_make_width, {rest, kWrapWidth}));
    } else if (After(value, kDestination, rest)) {
      // Destinations share the icon of texts, so the blend colour is what tells the two apart in
      // the editor.
      s.set(V_image_blend, kDestinationBlend);
      s.set(V_cc_text, s.script(zbl_Script_string_make_width, {rest, kWrapWidth}));
    }
  });
}

void zbl_Script_scr_gen_modifier_level(CInstance* self, CInstance* other, RValue* result, int32_t argc,
                                       RValue** args) {
  Script s("zbl_Script_scr_gen_modifier_level", self, other, result, argc, args);
  game::CellPosition at = game::CellKeyPosition(s, s.arg(0));
  // Unlike the editor script, which still shows an icon, play creates nothing for a value that
  // isn't text.
  if (!s.arg(1).isText()) return;
  std::string value = s.arg(1).text(), rest;
  if (const Modifier* m = FindModifier(value)) {
    // The object goes at the cell's own position: the row's x offset, 8 for guns, applies to the
    // preview only.
    Value made = s.call(F_instance_create, {at.x, at.y, m->object});
    // The new object's Create event has already run by now, so it cannot rely on this value. Star
    // gives an obj_cc_modifier with -21, and Laser an obj_cc_gun with spr_laser.
    s.setOf(made, V_modify, m->modify);
  } else if (After(value, kText, rest)) {
    // The text goes in without its prefix, so "TEXT:Hi" makes an obj_cc_text holding "Hi".
    s.setOf(s.call(F_instance_create, {at.x, at.y, obj_cc_text}), V_cc_text, rest);
  } else if (After(value, kDestination, rest)) {
    // A text value that matches no row and neither prefix passes this last test too and creates
    // nothing.
    s.setOf(s.call(F_instance_create, {at.x, at.y, obj_cc_dest}), V_cc_text, rest);
  }
}
