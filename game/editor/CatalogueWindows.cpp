// The editor's catalogue windows: the shared shape (tabs, icon grid, page switch, arming the brush)
// and the control and enemy windows built on it.
#include <string>
#include <vector>

#include "game/common/Script.h"
#include "game/editor/EditorCells.h"

using game::Code;
using game::NumberIs;
using game::Value;
using game::editor::DestroyButtonsBelow;
using game::editor::GridX;
using game::editor::GridY;
using game::editor::MakeButton;
using game::editor::NoteText;

namespace {

struct Page {
  const char* key;    // the tab's notify
  const char* label;  // the tab's tooltip
  const char* title;
  int background;  // frame of spr_editor_window: rows of icons minus one
  int firstIcon;   // frame of the icon sprite shown by icon 0
  std::vector<const char*> names;
};

struct Catalogue {
  int32_t icons;  // the icon sprite of every page
  std::vector<Page> pages;

  bool Offers(const std::string& name) const {
    for (const Page& p : pages)
      for (const char* n : p.names)
        if (name == n) return true;
    return false;
  }
};

const Catalogue& Control() {
  static const Catalogue window{
      spr_editor_control_icons,
      {{"MAIN", "Main", "Control", 0, 0,
        {"Durian", "Blackberry", "Cashew", "Raspberry", "Pistachio", "Tangerine", "Gooseberry", "Rhubarb", "Checkpoint",
         "Goal", "Autoscroller"}},
       {"NPC", "NPC", "Control - NPC", 0, 11,
        {"NPC Durian", "NPC Blackberry", "NPC Cashew", "NPC Raspberry", "NPC Pistachio", "NPC Tangerine",
         "NPC Gooseberry", "NPC Rhubarb", "NPC Clone", "NPC Noone"}}}};
  return window;
}

const Catalogue& Enemy() {
  static const Catalogue window{
      spr_editor_enemy_icons,
      {{"MAIN", "Main", "Enemy", 2, 0,
        {"Goomba", "Rotten Goomba", "Paragoomba", "Galoomba", "Parachute Galoomba", "Koopa", "Red Koopa",
         "Hyper Koopa", "Parakoopa", "Red Parakoopa", "Hyper Parakoopa", "Jumping Koopa", "Rex", "Spike", "Hoopster",
         "Ninji", "Cheep Cheep", "Green Cheep Cheep", "Spiked Cheep Cheep", "Urchin", "Torpedo Ted", "Porcu Puffer",
         "Fishbone", "Blooper", "Nipper", "Monty Mole", "Lakitu", "Vulcano Lotus", "Dino Torch", "Fire Snake", "Pokey",
         "Panser", "Hammer Bro", "Bomb Bro", "Amazing Flying Bomb Bro", "Charging Chuck", "Clone", "Clone Bro",
         "Patrolling Clone", "Patrolling Clone Bro", "Pentagram Clone"}},
       {"CAVE", "Cave", "Enemy - Cave", 1, 41,
        {"Spiny", "Ceiling Spiny", "Piranha Plant", "Down Piranha Plant", "Right Piranha Plant", "Left Piranha Plant",
         "Red Piranha Plant", "Down Red Piranha Plant", "Right Red Piranha Plant", "Left Red Piranha Plant",
         "Short Piranha Plant", "Down Short Piranha Plant", "Jump Piranha Plant", "Red Jump Piranha Plant",
         "Fire Piranha Plant", "Down Fire Piranha Plant", "Right Fire Piranha Plant", "Left Fire Piranha Plant",
         "Red Fire Piranha Plant", "Down Red Fire Piranha Plant", "Right Red Fire Piranha Plant",
         "Left Red Fire Piranha Plant", "Swooper", "Buster Beetle", "Nokobon", "Spiketop", "Blargg"}},
       {"CASTLE", "Castle", "Enemy - Castle", 2, 68,
        {"Dry Bones", "Bony Beetle", "Thwomp", "Podoboo", "Net Koopa", "Red Net Koopa", "Hyper Net Koopa",
         "Net Spark", "Little Spark", "Fast Spark", "Large Spark", "Rotodisc", "Firebar", "Large Firebar", "Grinder",
         "Line Grinder", "Bounce Podoboo", "Mechakoopa", "Fire Chomp", "Bobomb", "Parachute Bobomb", "Bullet Bill",
         "Side Bullet Bill", "Homing Bullet Bill", "Diagonal Cannon", "Bobomb Cannon", "Side Cannon", "Quad Cannon",
         "Right Engine", "Left Engine", "Up Engine", "Down Engine", "Rocky Wrench"}}}};
  return window;
}

// Create of a window with tabs: the frame, the tab row right of centre up to the Close button,
// then the first page.
void CreateWindow(Code& c, const Catalogue& w) {
  c.call(F_event_inherited);
  int n = int(w.pages.size());
  c.set(V_num_options, n);
  c.set(V_tab, 0);
  for (int k = 0; k < n; ++k) {
    const Page& p = w.pages[k];
    MakeButton(c, 325 - 24 * (n - 1 - k), 39, p.key, p.label, w.icons, p.firstIcon);
  }
  c.userEvent(1);
}

// User event 1: the icons, title and background of the page `tab`; nothing for another value.
void LayOutPage(Code& c, const Catalogue& w) {
  Value tab = c.get(V_tab);
  for (size_t k = 0; k < w.pages.size(); ++k) {
    if (!NumberIs(tab, double(k))) continue;
    const Page& p = w.pages[k];
    c.set(V_image_index, p.background);
    c.set(V_text, p.title);
    for (int i = 0; i < int(p.names.size()); ++i)
      MakeButton(c, GridX(i), GridY(i), p.names[i], p.names[i], w.icons, p.firstIcon + i);
    return;
  }
}

// A new brush holding the named object, for the section's "OBJECTS" map, dressed by the catalogue.
void ArmObjectBrush(Code& c, const Value& name) {
  Value brush = c.call(F_instance_create, {0, 0, obj_editor_sticky});
  c.with(brush, [&] {
    c.set(V_mode, 0);
    c.set(V_o_name, name);
    c.set(V_current_map, c.call(F_ds_map_find_value, {c.of(obj_editor, V_section_data), "OBJECTS"}));
    c.script(zbl_Script_scr_gen_object_editor, {c.get(V_id), c.get(V_o_name)});
  });
}

// User event 0: a tab switches the page; a name arms the brush and closes; anything else closes.
void Pressed(Code& c, const Catalogue& w) {
  c.call(F_audio_play_sound, {snd_pistolplus, 0, false});
  std::string note = NoteText(c);
  for (size_t k = 0; k < w.pages.size(); ++k) {
    if (note != w.pages[k].key) continue;
    c.set(V_tab, double(k));
    DestroyButtonsBelow(c, 40);
    c.userEvent(1);
    return;
  }
  if (w.Offers(note)) ArmObjectBrush(c, c.get(V_note));
  c.call(F_instance_destroy);
}

}  // namespace

void zbl_Object_obj_ewindow_control_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ewindow_control_Create_0", self, other);
  CreateWindow(c, Control());
}

void zbl_Object_obj_ewindow_control_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ewindow_control_Other_11", self, other);
  LayOutPage(c, Control());
}

void zbl_Object_obj_ewindow_control_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ewindow_control_Other_10", self, other);
  Pressed(c, Control());
}

void zbl_Object_obj_ewindow_enemy_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ewindow_enemy_Create_0", self, other);
  CreateWindow(c, Enemy());
}

void zbl_Object_obj_ewindow_enemy_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ewindow_enemy_Other_11", self, other);
  LayOutPage(c, Enemy());
}

void zbl_Object_obj_ewindow_enemy_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ewindow_enemy_Other_10", self, other);
  Pressed(c, Enemy());
}
