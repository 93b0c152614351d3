// The editor's catalogue windows: the shared shape (tabs, icon grid, page switch, arming the brush)
// and the control, enemy, item, block and warp windows built on it.
#include <string>
#include <vector>

#include "game/common/Script.h"
#include "game/common/Sound.h"
#include "game/editor/Catalogue.h"
#include "game/editor/EditorCells.h"

using game::Code;
using game::NumberIs;
using game::Value;
using game::editor::DestroyButtonsBelow;
using game::editor::GridX;
using game::editor::GridY;
using game::editor::MakeButton;
using game::editor::NoteText;
using editor::Catalogue;
using editor::Kind;
using editor::Page;

// ---------------------------------------------------------------- the shared shape

const Page* Catalogue::PageOf(const std::string& name) const {
  // Pages are searched in order and the first match wins, so a name listed on two pages would arm
  // with the earlier page's kind. The comparison is by text and case-sensitive: "Gun" finds the
  // gun page, while its tab key "GUN" finds nothing. The pointer returned points into `pages` and
  // holds only while that vector is unchanged.
  for (const Page& p : pages)
    for (const char* n : p.names)
      if (name == n) return &p;
  return nullptr;
}

namespace {

// Each name is both the button's notify and its tooltip, so the text shown is also what Pressed
// later looks up. This only adds buttons; whoever changes pages has to remove the old ones first.
void MakeIcons(Code& c, const Catalogue& w, const Page& p) {
  // The order of `names` is the order of frames in the icon sprite. On the enemy window's cave
  // page, which starts at 41, "Spiny" takes frame 41 and "Ceiling Spiny" 42. A name inserted in
  // the middle shifts the icon of every name after it.
  for (int i = 0; i < int(p.names.size()); ++i)
    MakeButton(c, GridX(i), GridY(i), p.names[i], p.names[i], w.IconsOf(p), p.firstIcon + i);
}

// The three values belong together: the brush picks its preview object and script by `mode`, but
// writes the entry into whichever map it was given. A mismatched pair would file entries under the
// wrong kind.
struct Arming {
  // Matches the tests in the brush's mouse events: 0 object, 1 modifier, 2 marker.
  double mode;
  // Key of the map inside the editor's `section_data`.
  const char* map;
  GeneratedScriptFn dress;
};

Arming ArmingOf(Kind kind) {
  switch (kind) {
    case Kind::kModifier:
      return {1, "MODIFIERS", zbl_Script_scr_gen_modifier_editor};
    case Kind::kMarker:
      return {2, "MARKERS", zbl_Script_scr_gen_marker_editor};
    // Leaves the switch for the return below, which also serves as the fallback, so every path
    // returns a value.
    case Kind::kObject:
      break;
  }
  return {0, "OBJECTS", zbl_Script_scr_gen_object_editor};
}

}  // namespace

void editor::CreateTabbedWindow(Code& c, const Catalogue& w) {
  c.call(F_event_inherited);
  int n = int(w.pages.size());
  c.set(V_num_options, n);
  // Has to be set before user event 1 runs, because LayOutPage reads it to choose the page.
  c.set(V_tab, 0);
  for (int k = 0; k < n; ++k) {
    const Page& p = w.pages[k];
    // The last tab stands at x 325 and the others step left by 24: five tabs start at 229, two at
    // 301. A tab shows its page's first icon, taken from that page's own sprite if it names one.
    MakeButton(c, 325 - 24 * (n - 1 - k), 39, p.key, p.label, w.IconsOf(p), p.firstIcon);
  }
  c.userEvent(1);
}

// Lays the page out directly, without `tab` or user event 1. The title is left alone because it is
// null for such a page. The catalogue must hold at least one page, since front() of an empty
// vector is undefined.
void editor::CreateSinglePage(Code& c, const Catalogue& w) {
  c.call(F_event_inherited);
  const Page& p = w.pages.front();
  // Set after the inherited Create, so the page's background replaces any frame chosen there.
  c.set(V_image_index, p.background);
  MakeIcons(c, w, p);
}

void editor::LayOutPage(Code& c, const Catalogue& w) {
  Value tab = c.get(V_tab);
  for (size_t k = 0; k < w.pages.size(); ++k) {
    // Comparing `tab` with each index, rather than indexing by it, means a value outside the pages
    // changes nothing instead of reading past the vector.
    if (!NumberIs(tab, double(k))) continue;
    const Page& p = w.pages[k];
    c.set(V_image_index, p.background);
    c.set(V_text, p.title);
    MakeIcons(c, w, p);
    return;
  }
}

bool editor::SwitchTab(Code& c, const Catalogue& w, const std::string& note) {
  for (size_t k = 0; k < w.pages.size(); ++k) {
    // The null test must come first: comparing a std::string with a null pointer is undefined. It
    // also means a one-page window never switches.
    if (!w.pages[k].key || note != w.pages[k].key) continue;
    // The order matters: user event 1 reads the new `tab`, and the old icons must go before it
    // makes new ones, or those would be removed too. The tab row, at y 39, lies just above the
    // limit of 40 and stays. Pressing the current tab rebuilds its page in the same way.
    c.set(V_tab, double(k));
    DestroyButtonsBelow(c, 40);
    c.userEvent(1);
    return true;
  }
  return false;
}

void editor::Arm(Code& c, Kind kind, const Value& value) {
  Arming a = ArmingOf(kind);
  // The position is a placeholder, as the brush moves to the editor's cell in its End Step. Its
  // Create has already run when this returns, which is why the fields are set afterwards: earlier
  // values would be overwritten by its defaults.
  Value brush = c.call(F_instance_create, {0, 0, obj_editor_sticky});
  // Inside the block the brush is the current instance, so plain gets and sets, `id` included, are
  // the brush's and not the window's.
  c.with(brush, [&] {
    c.set(V_mode, a.mode);
    c.set(V_o_name, value);
    // Looked up at arming, so the brush keeps the map of the section being edited at that moment.
    c.set(V_current_map, c.call(F_ds_map_find_value, {c.of(obj_editor, V_section_data), a.map}));
    c.script(a.dress, {c.get(V_id), c.get(V_o_name)});
  });
}

void editor::Pressed(Code& c, const Catalogue& w) {
  game::Play(c, snd_pistolplus);
  std::string note = NoteText(c);
  // Tab keys are tried before names, and the return keeps the window open after a switch.
  if (SwitchTab(c, w, note)) return;
  // `note` is read here while the window is still the current instance; inside Arm's block it
  // would be the brush's.
  if (const Page* p = w.PageOf(note)) Arm(c, p->kind, c.get(V_note));
  c.call(F_instance_destroy);
}

// ---------------------------------------------------------------- the windows' pages

const std::vector<const char*>& editor::GunNames() {
  // Built on the first call and shared from then on. The item window shows these from frame 12 of
  // the modifier icons, so "Gun" is frame 12 and "Flamethrower" frame 24.
  static const std::vector<const char*> names = {
      "Gun",          "Rapidfire Gun",          "Piercing Gun",           "Improved Gun",
      "Improved Rapidfire Gun", "Xtreme Gun",   "Rocket Launcher",        "Angled Rocket Launcher",
      "Homing Rocket Launcher", "Grenade Launcher", "Laser",              "Ray Laser",
      "Flamethrower"};
  return names;
}

namespace {

// The names are data as well as labels: the brush stores the chosen one as the map entry and hands
// it to the dressing script, so rewording one changes what is written to the level.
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

// The pages share one sprite, so each `firstIcon` is the count of names before it: 41 on the main
// page, then 41 + 27 = 68 for the castle page. Adding a name to a page moves the start of the
// later ones.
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

// The gun page draws from another sprite and so stands outside the running count: platforms take
// frames 38 to 57 and lights go on at 58. Its kind is still kObject, so a gun picked here goes
// into the OBJECTS map.
const Catalogue& Item() {
  static const Catalogue window{
      spr_editor_item_icons,
      {{"MAIN", "Main", "Item", 2, 0,
        {"Coin", "P-Coin", "Ice", "Big Ice", "Ice Coin", "Ice Muncher", "Ice Morvel", "Spring", "Hidden Spring",
         "Timed Spring", "Super Spring", "Propeller Block", "Key", "P-Switch", "E-Switch", "Red E-Switch",
         "P-Platform", "Quicksand", "Top Blow Pipe", "Bottom Blow Pipe", "Left Blow Pipe", "Right Blow Pipe",
         "Right Wall Triangle", "Inverted Right Wall Triangle", "Left Wall Triangle", "Inverted Left Wall Triangle",
         "Top Flippers", "Bottom Flippers", "Left Flippers", "Right Flippers", "Falling Spike", "Vase",
         "Random Horror Spawner", "Security Sensor", "Security Spawner", "Morvel Project Output",
         "Morvel Project Input", "Morvel Project Waste Unit"}},
       {"PLATFORM", "Platform", "Item - Platform", 1, 38,
        {"Moving Platform", "Touch-Start Moving Platform", "Falling Platform", "Donut", "Red Donut",
         "Spinning Platform", "Timed Platform", "Arrow Platform", "Moving Pipe", "Block Train", "Bouncer",
         "H Expand Platform", "V Expand Platform", "HV Expand Platform", "Left Conveyor Belt", "Right Conveyor Belt",
         "Moving Rope", "Touch-Start Moving Rope", "Moving Saw", "Skull Raft"}},
       {"GUN", "Gun", "Item - Gun", 0, 12, editor::GunNames(), Kind::kObject, spr_editor_modifier_icons},
       {"LIGHT", "Light", "Item - Light", 1, 58,
        {"Torch Fire", "Lightable Torch Fire", "Ghost Fire", "Torch Fire 2", "Candle Fire", "Lamp", "Hanging Lamp",
         "Wall Lamp", "Red Lamp", "Red Hanging Lamp", "Red Wall Lamp", "Green Lamp", "Green Hanging Lamp",
         "Green Wall Lamp", "Blue Lamp", "Blue Hanging Lamp", "Blue Wall Lamp"}},
       {"DECOR", "Decor", "Item - Decor", 0, 75,
        {"Zoda House", "Zoda House 2", "Zoda House 3", "Blue Waterfall", "Red Waterfall", "Green Waterfall", "Vine",
         "Muncher", "Muncher 2", "Jelectro", "Lava", "Lava Right Slope", "Lava Left Slope", "Lava Right Steep Slope",
         "Lava Left Steep Slope"}}}};
  return window;
}

// One page, no tabs: the toolbar's label is the title.
const Catalogue& Block() {
  // The null key keeps SwitchTab from matching, and the null title is never read because
  // CreateSinglePage sets none.
  static const Catalogue window{
      spr_editor_block_icons,
      {{nullptr, nullptr, nullptr, 2, 0,
        {"Question Block", "Multicoin Block", "Multicoin Morvel Block", "Coin Chain Block", "Hidden Block",
         "Triple Block", "Triple Hidden Block", "Spiked Block", "Winged Block", "Bump Block", "Brick", "Blue Brick",
         "Green Brick", "Bomb Brick", "Grenade Block", "Flip Block", "Note Block", "Hidden Note Block",
         "Yellow Note Block", "Hidden Yellow Note Block", "Warp Note Block", "Hidden Warp Note Block",
         "Message Block", "POW Block", "Water Level Block", "Code Input Block", "On Off Block", "On Off Platform",
         "Gray Star Block", "Gray Bomb Block", "Gray Shell Block", "Gray Switch Block", "Gray Shoe Block"}}}};
  return window;
}

// One page of markers, no tabs: the toolbar's label is the title.
const Catalogue& Warp() {
  // The page's kind is what sends these names to the MARKERS map with mode 2; left out, it would
  // default to kObject.
  static const Catalogue window{
      spr_editor_warp_icons,
      {{nullptr, nullptr, nullptr, 0, 0,
        {"Warp Top", "Warp Bottom", "Warp Left", "Warp Right", "Door", "Locked Door", "Hidden Door",
         "Hidden Locked Door", "Bomb Door", "Death Door", "Warp Marker", "Warp Cannon", "Diagonal Warp Cannon"},
        Kind::kMarker}}};
  return window;
}

}  // namespace

void zbl_Object_obj_ewindow_control_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ewindow_control_Create_0", self, other);
  editor::CreateTabbedWindow(c, Control());
}

// User event 1, raised by both CreateTabbedWindow and SwitchTab. It must use the same catalogue as
// Create, since `tab` is an index into its pages.
void zbl_Object_obj_ewindow_control_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ewindow_control_Other_11", self, other);
  editor::LayOutPage(c, Control());
}

void zbl_Object_obj_ewindow_control_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ewindow_control_Other_10", self, other);
  editor::Pressed(c, Control());
}

void zbl_Object_obj_ewindow_enemy_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ewindow_enemy_Create_0", self, other);
  editor::CreateTabbedWindow(c, Enemy());
}

// After the "CAVE" tab, for instance, `tab` is 1: background frame 1, title "Enemy - Cave", icons
// from frame 41.
void zbl_Object_obj_ewindow_enemy_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ewindow_enemy_Other_11", self, other);
  editor::LayOutPage(c, Enemy());
}

void zbl_Object_obj_ewindow_enemy_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ewindow_enemy_Other_10", self, other);
  editor::Pressed(c, Enemy());
}

void zbl_Object_obj_ewindow_item_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ewindow_item_Create_0", self, other);
  editor::CreateTabbedWindow(c, Item());
}

void zbl_Object_obj_ewindow_item_Other_11(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ewindow_item_Other_11", self, other);
  editor::LayOutPage(c, Item());
}

void zbl_Object_obj_ewindow_item_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ewindow_item_Other_10", self, other);
  editor::Pressed(c, Item());
}

void zbl_Object_obj_ewindow_block_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ewindow_block_Create_0", self, other);
  editor::CreateSinglePage(c, Block());
}

// With no tabs to switch, every press here ends in closing the window, whether or not it armed a
// brush.
void zbl_Object_obj_ewindow_block_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ewindow_block_Other_10", self, other);
  editor::Pressed(c, Block());
}

void zbl_Object_obj_ewindow_warp_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ewindow_warp_Create_0", self, other);
  editor::CreateSinglePage(c, Warp());
}

// Pressing "Door", for example, creates a brush with mode 2 and that name, then destroys the
// window.
void zbl_Object_obj_ewindow_warp_Other_10(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_ewindow_warp_Other_10", self, other);
  editor::Pressed(c, Warp());
}
