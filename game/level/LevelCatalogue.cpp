// The level catalogue: the live object of a played level for each display name of a section's objects.
#include <string>
#include <vector>

#include "game/common/Script.h"
#include "game/common/CellKey.h"

using game::Code;
using game::Script;
using game::Value;

namespace {

// A variable set on the new instance after its Create event has run.
enum class What { kSprite, kFrame, kLamp };
// One change to a freshly created instance, with `what` telling which of the other fields count. A
// sprite or frame uses `value` and leaves the colour at zero; a lamp colour uses r, g and b and
// leaves `value` unread. A new kind needs its own case in ApplyExtra, which has no default and
// would otherwise skip it silently.
struct Extra {
  What what;
  // Sprite ids and frame numbers share this field, so a row that changes both needs two extras, as
  // the coloured lamps have.
  double value;                 // the sprite or frame
  int32_t r = 0, g = 0, b = 0;  // the lamp's colour
};
// These three helpers keep the kind and its fields in step, so that table rows never fill an Extra
// by hand.
Extra Sprite(int32_t sprite) { return {What::kSprite, double(sprite)}; }
Extra Frame(double frame) { return {What::kFrame, frame}; }
// The 0 only fills the place of `value`, which the lamp case doesn't read; without it r would land
// in the wrong field.
Extra LampRgb(int32_t r, int32_t g, int32_t b) { return {What::kLamp, 0, r, g, b}; }

// One row of the catalogue, filled by position, so the order of the fields matters to every row
// below. The defaults let a plain row stop after dy. A row that gives a player number must also
// write out its extras, even when empty: {"Durian", obj_zazev, 8, 0, {}, 1}.
struct Placement {
  // This is the lookup key, matched against the name in a section's entry. Changing the spelling
  // here means that entries holding the old name no longer find a row and create nothing.
  const char* name;
  // Several rows may share an object and differ only in their extras: "Lamp", "Hanging Lamp" and
  // "Wall Lamp" all create obj_lamplight, the last two with frames 1 and 2.
  int32_t object;
  // Added to the cell's x, and may be negative: "Quad Cannon" uses -8 and so starts left of its
  // cell, while "Koopa" uses 8.
  double dx;  // from the cell's top-left corner
  double dy;
  // Applied from left to right once the instance exists. An empty list leaves the instance as its
  // Create event made it.
  std::vector<Extra> extras = {};
  // Zero doubles as "not a player start", so character numbers have to begin at 1; the rows use 1
  // to 8.
  int32_t player = 0;  // a character number: a player start, placed only when there is no player yet
};

// In the order the names are compared; the editor catalogue lists the same names in the same order.
const std::vector<Placement>& Placements() {
  // Built once, on the first call, and kept until the program ends. Later lookups reuse it, along
  // with the object and sprite ids read at that moment.
  static const std::vector<Placement> placements = {
      {"Durian", obj_zazev, 8, 0, {}, 1},
      {"Blackberry", obj_zazev, 8, 0, {}, 2},
      {"Cashew", obj_zazev, 8, 0, {}, 3},
      {"Raspberry", obj_zazev, 8, 0, {}, 4},
      {"Pistachio", obj_zazev, 8, 0, {}, 5},
      {"Tangerine", obj_zazev, 8, 0, {}, 6},
      {"Gooseberry", obj_zazev, 8, 0, {}, 7},
      {"Rhubarb", obj_zazev, 8, 0, {}, 8},
      {"Checkpoint", obj_checkpoint, 0, 0},
      {"Goal", obj_goalpost, 0, 0},
      {"Autoscroller", obj_autoscroll, 0, 0},
      {"NPC Durian", obj_npc, 8, 0},
      {"NPC Blackberry", obj_npc, 8, 0, {Frame(1)}},
      {"NPC Cashew", obj_npc, 8, 0, {Frame(2)}},
      {"NPC Raspberry", obj_npc, 8, 0, {Frame(3)}},
      {"NPC Pistachio", obj_npc, 8, 0, {Frame(4)}},
      {"NPC Tangerine", obj_npc, 8, 0, {Frame(5)}},
      {"NPC Gooseberry", obj_npc, 8, 0, {Frame(6)}},
      {"NPC Rhubarb", obj_npc, 8, 0, {Frame(7)}},
      {"NPC Clone", obj_npc, 8, 0, {Frame(8)}},
      {"NPC Noone", obj_npc, 8, 0, {Frame(9)}},
      {"Coin", obj_coin, 0, 0},
      {"P-Coin", obj_pcoin, 0, 0},
      {"Ice", obj_ice, 0, 0},
      {"Big Ice", obj_ice_big, 0, 0},
      {"Ice Coin", obj_icecoin, 0, 0},
      {"Ice Muncher", obj_icemuncher, 0, 0},
      {"Ice Morvel", obj_icemorvel, 0, 0},
      {"Spring", obj_spring, 0, 0},
      {"Hidden Spring", obj_spring_hidden, 0, 0},
      {"Timed Spring", obj_spring_timed, 0, 0},
      {"Super Spring", obj_spring_super, 0, 0},
      {"Propeller Block", obj_propellerblock, 0, 0},
      {"Key", obj_key, 0, 0},
      {"P-Switch", obj_pswitch, 0, 0},
      {"E-Switch", obj_eswitch, 0, 0},
      {"Red E-Switch", obj_eswitch_red, 0, 0},
      {"P-Platform", obj_pplatform, 0, 0},
      {"Quicksand", obj_quicksand, 0, 0},
      {"Top Blow Pipe", obj_blowpipe_top, 0, 0},
      {"Bottom Blow Pipe", obj_blowpipe_bottom, 0, 0},
      {"Left Blow Pipe", obj_blowpipe_left, 0, 0},
      {"Right Blow Pipe", obj_blowpipe_right, 0, 0},
      {"Right Wall Triangle", obj_walltriangle_r, 0, 0},
      {"Inverted Right Wall Triangle", obj_walltriangle_ir, 0, 0},
      {"Left Wall Triangle", obj_walltriangle_l, 0, 0},
      {"Inverted Left Wall Triangle", obj_walltriangle_il, 0, 0},
      {"Top Flippers", obj_flippers_top, 0, 0},
      {"Bottom Flippers", obj_flippers_bottom, 0, 0},
      {"Left Flippers", obj_flippers_left, 0, 0},
      {"Right Flippers", obj_flippers_right, 0, 0},
      {"Falling Spike", obj_fallingspike, 0, 0},
      {"Vase", obj_vase, 0, 0},
      {"Random Horror Spawner", obj_ghostspawn, 0, 16},
      {"Security Sensor", obj_security_node, 0, 0},
      {"Security Spawner", obj_security_spawner, 0, 16},
      {"Morvel Project Output", obj_morvel_spawner, 0, 0},
      {"Morvel Project Input", obj_morvel_despawner, 0, 0},
      {"Morvel Project Waste Unit", obj_zoda_masher, 0, 0},
      {"Moving Platform", obj_platform_moving, 0, 0},
      {"Touch-Start Moving Platform", obj_platform_touch, 0, 0},
      {"Falling Platform", obj_platform_falling, 0, 0},
      {"Donut", obj_donut, 0, 0},
      {"Red Donut", obj_donut_red, 0, 0},
      {"Spinning Platform", obj_platformspin, 0, 0},
      {"Timed Platform", obj_platformtimed, 0, 0},
      {"Arrow Platform", obj_arrowplatform, 0, 0},
      {"Moving Pipe", obj_movingpipe, 0, 0},
      {"Block Train", obj_blocktrain, 0, 0},
      {"Bouncer", obj_bouncer, 0, 0},
      {"H Expand Platform", obj_expandplatform_h, 0, 0},
      {"V Expand Platform", obj_expandplatform_v, 0, 0},
      {"HV Expand Platform", obj_expandplatform_hv, 0, 0},
      {"Left Conveyor Belt", obj_conveyor_left, 0, 0},
      {"Right Conveyor Belt", obj_conveyor_right, 0, 0},
      {"Moving Rope", obj_movingrope, 0, 0},
      {"Touch-Start Moving Rope", obj_movingrope_touch, 0, 0},
      {"Moving Saw", obj_movingsaw, 0, 0},
      {"Skull Raft", obj_skullraft, 0, 0},
      {"Gun", obj_pistol, 8, 0},
      {"Rapidfire Gun", obj_pistol_rapid, 8, 0},
      {"Piercing Gun", obj_pistol_pierce, 8, 0},
      {"Improved Gun", obj_pistol_plus, 8, 0},
      {"Improved Rapidfire Gun", obj_pistol_rapidplus, 8, 0},
      {"Xtreme Gun", obj_pistol_xtreme, 8, 0},
      {"Rocket Launcher", obj_rocketlauncher, 8, 0},
      {"Angled Rocket Launcher", obj_rocketlauncher_arc, 8, 0},
      {"Homing Rocket Launcher", obj_rocketlauncher_homing, 8, 0},
      {"Grenade Launcher", obj_grenadelauncher, 8, 0},
      {"Laser", obj_laser, 8, 0},
      {"Ray Laser", obj_laser_rapid, 8, 0},
      {"Flamethrower", obj_flamethrower, 8, 0},
      {"Torch Fire", obj_torchfire, 0, 0},
      {"Lightable Torch Fire", obj_torch_lightable, 0, 0},
      {"Ghost Fire", obj_ghostfire, 0, 0},
      {"Torch Fire 2", obj_torchflame, 0, 0},
      {"Candle Fire", obj_torchfire, 0, 0, {Sprite(spr_candlefire)}},
      {"Lamp", obj_lamplight, 0, 0},
      {"Hanging Lamp", obj_lamplight, 0, 0, {Frame(1)}},
      {"Wall Lamp", obj_lamplight, 0, 0, {Frame(2)}},
      {"Red Lamp", obj_lamplight, 0, 0, {Sprite(spr_editor_item_icons), Frame(66), LampRgb(128, 32, 32)}},
      {"Red Hanging Lamp", obj_lamplight, 0, 0, {Sprite(spr_editor_item_icons), Frame(67), LampRgb(128, 32, 32)}},
      {"Red Wall Lamp", obj_lamplight, 0, 0, {Sprite(spr_editor_item_icons), Frame(68), LampRgb(128, 32, 32)}},
      {"Green Lamp", obj_lamplight, 0, 0, {Sprite(spr_editor_item_icons), Frame(69), LampRgb(32, 128, 32)}},
      {"Green Hanging Lamp", obj_lamplight, 0, 0, {Sprite(spr_editor_item_icons), Frame(70), LampRgb(32, 128, 32)}},
      {"Green Wall Lamp", obj_lamplight, 0, 0, {Sprite(spr_editor_item_icons), Frame(71), LampRgb(32, 128, 32)}},
      {"Blue Lamp", obj_lamplight, 0, 0, {Sprite(spr_editor_item_icons), Frame(72), LampRgb(32, 32, 128)}},
      {"Blue Hanging Lamp", obj_lamplight, 0, 0, {Sprite(spr_editor_item_icons), Frame(73), LampRgb(32, 32, 128)}},
      {"Blue Wall Lamp", obj_lamplight, 0, 0, {Sprite(spr_editor_item_icons), Frame(74), LampRgb(32, 32, 128)}},
      {"Zoda House", obj_zodahouse, 0, 0},
      {"Zoda House 2", obj_zodahouse, 0, 0, {Frame(1)}},
      {"Zoda House 3", obj_zodahouse, 0, 0, {Frame(2)}},
      {"Blue Waterfall", obj_wfall, 0, 0},
      {"Red Waterfall", obj_wfall, 0, 0, {Sprite(spr_bloodfall)}},
      {"Green Waterfall", obj_wfall, 0, 0, {Sprite(spr_wfall_g)}},
      {"Vine", obj_vine, 0, 0},
      {"Muncher", obj_muncher, 0, 0},
      {"Muncher 2", obj_muncher, 0, 0, {Sprite(spr_muncher_b)}},
      {"Jelectro", obj_jelectro, 0, 0},
      {"Lava", obj_lava, 0, 0},
      {"Lava Right Slope", obj_lava_r, 0, 0},
      {"Lava Left Slope", obj_lava_l, 0, 0},
      {"Lava Right Steep Slope", obj_lava_sr, 0, 0},
      {"Lava Left Steep Slope", obj_lava_sl, 0, 0},
      {"Question Block", obj_block, 0, 0},
      {"Multicoin Block", obj_block_multicoin, 0, 0},
      {"Multicoin Morvel Block", obj_block_multicoin_morvel, 0, 0},
      {"Coin Chain Block", obj_block_coinchain, 0, 0},
      {"Hidden Block", obj_block_hidden, 0, 0},
      {"Triple Block", obj_block_triple, 0, 0},
      {"Triple Hidden Block", obj_block_triple_hidden, 0, 0},
      {"Spiked Block", obj_block_spiked, 0, 0},
      {"Winged Block", obj_block_winged, 0, 0},
      {"Bump Block", obj_block_bump, 0, 0},
      {"Brick", obj_brick, 0, 0},
      {"Blue Brick", obj_bluebrick, 0, 0},
      {"Green Brick", obj_greenbrick, 0, 0},
      {"Bomb Brick", obj_bombbrick, 0, 0},
      {"Grenade Block", obj_grenadeblock, 0, 0},
      {"Flip Block", obj_flipblock, 0, 0},
      {"Note Block", obj_noteblock, 0, 0},
      {"Hidden Note Block", obj_noteblock_hidden, 0, 0},
      {"Yellow Note Block", obj_noteblock_yellow, 0, 0},
      {"Hidden Yellow Note Block", obj_yellownoteblock_hidden, 0, 0},
      {"Warp Note Block", obj_noteblock_warp, 0, 0},
      {"Hidden Warp Note Block", obj_warpnoteblock_hidden, 0, 0},
      {"Message Block", obj_messageblock, 0, 0},
      {"POW Block", obj_block_pow, 0, 0},
      {"Water Level Block", obj_waterlevelblock, 0, 0},
      {"Code Input Block", obj_block_code, 0, 0},
      {"On Off Block", obj_onoffblock, 0, 0},
      {"On Off Platform", obj_onoffplatform, 0, 0},
      {"Gray Star Block", obj_starblock, 0, 0},
      {"Gray Bomb Block", obj_bombblock, 0, 0},
      {"Gray Shell Block", obj_shellblock, 0, 0},
      {"Gray Switch Block", obj_switchblock, 0, 0},
      {"Gray Shoe Block", obj_raroreblock, 0, 0},
      {"Goomba", obj_goomba, 0, 0},
      {"Rotten Goomba", obj_goomba_rot, 0, 0},
      {"Paragoomba", obj_paragoomba, 0, 0},
      {"Galoomba", obj_roundgoomba, 8, 0},
      {"Parachute Galoomba", obj_roundgoomba_parachute, 8, 0},
      {"Koopa", obj_koopa, 8, 0},
      {"Red Koopa", obj_koopa_red, 8, 0},
      {"Hyper Koopa", obj_koopa_hyper, 8, 0},
      {"Parakoopa", obj_parakoopa, 8, 0},
      {"Red Parakoopa", obj_parakoopa_red, 8, 0},
      {"Hyper Parakoopa", obj_parakoopa_hyper, 8, 0},
      {"Jumping Koopa", obj_jumpingkoopa, 8, 0},
      {"Rex", obj_rex, 8, 0},
      {"Spike", obj_spike, 8, 0},
      {"Hoopster", obj_hoopster, 0, 0},
      {"Ninji", obj_ninji_red, 8, 0},
      {"Cheep Cheep", obj_cheepcheep, 8, 0},
      {"Green Cheep Cheep", obj_cheepcheep, 8, 0, {Sprite(spr_greencheep)}},
      {"Spiked Cheep Cheep", obj_spikedcheep, 8, 0},
      {"Urchin", obj_urchin, 0, 0},
      {"Torpedo Ted", obj_torpedolaunch, 0, 0},
      {"Porcu Puffer", obj_porchupuffer, 0, 0},
      {"Fishbone", obj_fishbone, 8, 0},
      {"Blooper", obj_blooper, 0, 0},
      {"Nipper", obj_nipper, 8, 0},
      {"Monty Mole", obj_montymole, 0, 0},
      {"Lakitu", obj_lakitu, 0, 0},
      {"Vulcano Lotus", obj_vulcanolotus, 0, 0},
      {"Dino Torch", obj_dinotorch, 8, 0},
      {"Fire Snake", obj_firesnake, 0, 0},
      {"Pokey", obj_pokey, 8, 0},
      {"Panser", obj_panser_green, 0, 0},
      {"Hammer Bro", obj_hammerbro, 0, 0},
      {"Bomb Bro", obj_bombbro, 0, 0},
      {"Amazing Flying Bomb Bro", obj_flyingbro, 0, 0},
      {"Charging Chuck", obj_chargingchuck, 0, 0},
      {"Clone", obj_warbro, 8, 0},
      {"Clone Bro", obj_warbro, 8, 0, {Sprite(spr_warbro_l)}},
      {"Patrolling Clone", obj_warbro_patrol, 8, 0, {Sprite(spr_warbro_m)}},
      {"Patrolling Clone Bro", obj_warbro_patrol, 8, 0, {Sprite(spr_warbro_l)}},
      {"Pentagram Clone", obj_warbro_pentagram, 8, 0},
      {"Spiny", obj_spiney, 8, 0},
      {"Ceiling Spiny", obj_spiney_ceiling, 8, 0},
      {"Piranha Plant", obj_piranhaplant, 0, 0},
      {"Down Piranha Plant", obj_piranhaplant_down, 0, 0},
      {"Right Piranha Plant", obj_piranhaplant_right, 0, 0},
      {"Left Piranha Plant", obj_piranhaplant_left, 0, 0},
      {"Red Piranha Plant", obj_piranhaplant_red, 0, 0},
      {"Down Red Piranha Plant", obj_piranhaplant_down_red, 0, 0},
      {"Right Red Piranha Plant", obj_piranhaplant_right_red, 0, 0},
      {"Left Red Piranha Plant", obj_piranhaplant_left_red, 0, 0},
      {"Short Piranha Plant", obj_piranhaplant_short, 0, 0},
      {"Down Short Piranha Plant", obj_piranhaplant_down_short, 0, 0},
      {"Jump Piranha Plant", obj_jumppiranha, 0, 0},
      {"Red Jump Piranha Plant", obj_jumppiranha_red, 0, 0},
      {"Fire Piranha Plant", obj_firepiranha, 0, 0},
      {"Down Fire Piranha Plant", obj_firepiranha_down, 0, 0},
      {"Right Fire Piranha Plant", obj_firepiranha_right, 0, 0},
      {"Left Fire Piranha Plant", obj_firepiranha_left, 0, 0},
      {"Red Fire Piranha Plant", obj_firepiranha_red, 0, 0},
      {"Down Red Fire Piranha Plant", obj_firepiranha_down_red, 0, 0},
      {"Right Red Fire Piranha Plant", obj_firepiranha_right_red, 0, 0},
      {"Left Red Fire Piranha Plant", obj_firepiranha_left_red, 0, 0},
      {"Swooper", obj_swooper, 8, 0},
      {"Buster Beetle", obj_busterbeetle, 8, 0},
      {"Nokobon", obj_nokobon, 8, 0},
      {"Spiketop", obj_spiketop, 8, 0},
      {"Blargg", obj_blargg, 0, 0},
      {"Dry Bones", obj_drybones, 8, 0},
      {"Bony Beetle", obj_bonybeetle, 8, 0},
      {"Thwomp", obj_thwomp, 0, 0},
      {"Podoboo", obj_podoboo, 0, 0},
      {"Net Koopa", obj_netkoopa, 0, 0},
      {"Red Net Koopa", obj_netkoopa_red, 0, 0},
      {"Hyper Net Koopa", obj_netkoopa_hyper, 0, 0},
      {"Net Spark", obj_netspark, 0, 0},
      {"Little Spark", obj_littlespark, 0, 0},
      {"Fast Spark", obj_fastspark, 0, 0},
      {"Large Spark", obj_giantspark, 0, 0},
      {"Rotodisc", obj_rotodisc, 0, 0},
      {"Firebar", obj_firebar, 8, 0},
      {"Large Firebar", obj_firebar_large, 8, 0},
      {"Grinder", obj_grinder, 0, 0},
      {"Line Grinder", obj_linegrinder, 0, 0},
      {"Bounce Podoboo", obj_podoboo_bounce, 8, 0},
      {"Mechakoopa", obj_mechakoopa, 8, 0},
      {"Fire Chomp", obj_firechomp, 0, 0},
      {"Bobomb", obj_bobomb, 8, 0},
      {"Parachute Bobomb", obj_bobomb_parachute, 8, 0},
      {"Bullet Bill", obj_bulletbill, 0, 0},
      {"Side Bullet Bill", obj_bulletbill_side, 0, 0},
      {"Homing Bullet Bill", obj_bulletbill_homing, 0, 0},
      {"Diagonal Cannon", obj_diacannon, 0, 0},
      {"Bobomb Cannon", obj_bombcannon, 0, 0},
      {"Side Cannon", obj_sidecannon, 0, 0},
      {"Quad Cannon", obj_quadcannon, -8, 0},
      {"Right Engine", obj_engine2, 0, 0},
      {"Left Engine", obj_engine, 0, 0},
      {"Up Engine", obj_vengine, 0, 0},
      {"Down Engine", obj_vengine2, 0, 0},
      {"Rocky Wrench", obj_rockywrench, 0, 0},
  };
  // Handing out a reference avoids copying the whole table on each lookup, and it is also what
  // lets FindPlacement return a pointer to a row.
  return placements;
}

// Walks the table from the top and returns the first row whose whole name is equal, so a second
// row with the same name would never be reached. Case and spaces count: "coin" doesn't find
// "Coin", and "Lamp" doesn't stop at "Red Lamp". The pointer stays valid after the call because
// the table is static and constant.
const Placement* FindPlacement(const Value& name) {
  // A value that isn't text can't name an object, so it is treated like an unknown name and never
  // reaches the conversion below.
  if (!name.isText()) return nullptr;
  // Taken out once, before the loop, so the value isn't converted again for every row. Comparing a
  // std::string with p.name compares the characters; two plain char pointers would compare
  // addresses.
  std::string text = name.text();
  for (const Placement& p : Placements())
    if (text == p.name) return &p;
  // An unknown name is an ordinary result here, not an error; the caller has to test for null
  // before using the row.
  return nullptr;
}

// Writes one extra into the instance with the given id, not into the instance running the script.
// "Red Hanging Lamp" comes through here three times: first the sprite becomes
// spr_editor_item_icons, then the frame becomes 67, then the lamp colour is set from 128, 32, 32.
void ApplyExtra(Code& c, const Value& id, const Extra& e) {
  switch (e.what) {
    case What::kSprite:
      c.setOf(id, V_sprite_index, e.value);
      break;
    // The frame is an index into whatever sprite the instance has, so it must suit that sprite:
    // "Hanging Lamp" picks frame 1 of the object's own sprite, but "Red Lamp" picks frame 66 of
    // the editor icons it was just given.
    case What::kFrame:
      c.setOf(id, V_image_index, e.value);
      break;
    case What::kLamp:
      // The runtime packs a colour with red in the lowest byte, so the three parts go through its
      // own function instead of being written as one number. For a red lamp, 128, 32, 32 gives 128
      // + 32 * 256 + 32 * 65536 = 2105472.
      c.setOf(id, V_lamp_color, c.call(F_make_colour_rgb, {e.r, e.g, e.b}));
      break;
  }
}

}  // namespace

// (key, name): creates the object a section's "OBJECTS" entry names at its cell.
void zbl_Script_scr_gen_object_level(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args) {
  // Turns the key into a position and the name into a row, then takes one of two paths. A player
  // start creates the player at most once and stores its character number; any other row creates
  // its object and applies the extras.
  Script s("zbl_Script_scr_gen_object_level", self, other, result, argc, args);
  game::CellPosition cell = game::CellKeyPosition(s, s.arg(0));
  const Placement* p = FindPlacement(s.arg(1));
  // A name without a row is skipped silently, so an entry the catalogue doesn't know leaves its
  // cell without an object.
  if (!p) return;
  // Moves from the cell's corner to the point where the object is created. With a corner at (64,
  // 32), "Koopa" is created at (72, 32), "Quad Cannon" at (56, 32) and "Random Horror Spawner" at
  // (64, 48).
  double x = cell.x + p->dx;
  double y = cell.y + p->dy;
  if (p->player) {
    // The first player start the walk reaches places the player and picks the character.
    if (s.call(F_instance_exists, {obj_zazev}).truth()) return;
    // The Create event runs inside this call, before the next line stores the character number, so
    // during that event V_powerup still has its earlier value. Swapping the two lines would change
    // what the event sees.
    s.call(F_instance_create, {x, y, p->object});
    // Replaces the 1 that scr_init_globals and scr_return store, which is also the number of
    // "Durian". A later player start never gets here, so it can't change the character.
    Script::setGlobal(V_powerup, p->player);
    // Leaving here keeps the general path below from creating a second player. It also means that
    // extras on a player row would be ignored; those rows have none.
    return;
  }
  // The id is kept because the extras must reach this one instance and not others of the same
  // object, such as the remaining lamps of a level.
  Value id = s.call(F_instance_create, {x, y, p->object});
  // Done after creation on purpose: whatever the Create event assigned to the sprite, frame or
  // lamp colour is overwritten here, whereas the reverse order would let the event undo the
  // extras.
  for (const Extra& e : p->extras) ApplyExtra(s, id, e);
}
