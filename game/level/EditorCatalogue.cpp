// The editor catalogue: the look of a placeable thing in the level editor, by its display name.
#include <cmath>
#include <string>
#include <vector>

#include "game/common/Script.h"

using game::Code;
using game::Script;
using game::Value;

namespace {

// NaN marks a field as not given because ordinary numbers such as 0 and -1 are real values for
// these fields. NaN is not equal even to itself, so the test must be std::isnan, never a
// comparison.
constexpr double kUnset = NAN;

// The fields a row writes on the preview; an unset field keeps what the Create event gave it.
struct Writes {
  // The rows name these fields with designated initializers, which must follow the order of
  // declaration, so moving a field here breaks the table. A speed of 0.15 shows each frame for
  // about 7 steps (1 / 0.15 = 6.7).
  double speed = kUnset;    // image_speed
  // Picks one picture out of a sheet, such as frame 66 of spr_editor_item_icons for the Red Lamp.
  // No row gives both a speed and an index.
  double index = kUnset;    // image_index
  // The rows use 0.5 for waterfalls, 0.7 for hidden blocks and 0.8 for the letter-like NPC Noone.
  double alpha = kUnset;    // image_alpha
  // May be negative, as in Quad Cannon's -8. It moves the main sprite's place only; layers carry
  // their own offsets.
  double xOffset = kUnset;  // x_offset
  double yOffset = kUnset;  // y_offset
  // The rows only ever give -1, for things shown mirrored. Left Piranha Plant pairs it with an x
  // offset of 32, and Down Piranha Plant does the same with the y fields, so change direction and
  // offset together.
  double xDirect = kUnset;  // x_direct
  double yDirect = kUnset;  // y_direct
};

// One row of a_s: a sprite drawn over the main one at an offset from the instance.
struct Layer {
  // Rows fill a layer by position, not by name, so swapping two of these number fields would still
  // compile and silently change every layer.
  int32_t sprite;
  // For a label this comes from the character code: Letter('N') gives 78 - 33 = 45, and frame 0 is
  // '!'.
  double frame;
  // Counted from the instance and not from the shifted main sprite. In the Checkpoint row the flag
  // sits at 10, 16 while the pole layer stays at 0, 0.
  double dx;
  double dy;
  // 1 is solid. The expanding platforms use 0.5 for the copies that show how far they reach, and
  // labels use 0.8.
  double alpha;
};

// The light a row gives in the editor's lighting preview.
struct Light {
  // Stays false in a row that names no light, and Apply then makes none whatever the other fields
  // hold.
  bool made = false;
  bool coloured = false;  // else the light keeps its own colour
  // Read only when coloured is true, so the zeros of an uncoloured light do not turn it black.
  int32_t r = 0, g = 0, b = 0;
  // Security Sensor is the one row that passes a mask; for the others the new light keeps the mask
  // it was created with.
  int32_t mask = -1;  // light_mask, when not -1
};

// One row of the table, read only after it is built. The last two members have defaults, so a
// plain thing needs just a name, a sprite and its writes.
struct Look {
  // Matched exactly, including case, spaces and digits: "Zoda House" and "Zoda House 2" are
  // different things. Renaming one means that callers passing the old name find nothing.
  const char* name;
  // The one part of the look that is always written; everything after it is optional.
  int32_t sprite;
  Writes writes;
  // Empty means that a_l and a_s are not touched at all, which is not the same as writing a count
  // of 0.
  std::vector<Layer> layers = {};
  Light light = {};
};

// A label letter of the sprite font, whose frame n shows the character n + 33.
Layer Letter(char c, double dx, double dy) { return {spr_spritefont, double(c - 33), dx, dy, 0.8}; }
// The label N P C under the non-player characters.
std::vector<Layer> NpcLabel() { return {Letter('N', -4, 12), Letter('P', 4, 12), Letter('C', 11, 12)}; }
// For the lamps whose light object already has the right colour: coloured stays false, so
// MakeLight creates the light and leaves its colour alone.
Light OwnLight() { return {.made = true}; }
// Components are given as red, green, blue from 0 to 255. Leaving out the mask passes -1, which
// MakeLight takes as no mask to write.
Light LightRgb(int32_t r, int32_t g, int32_t b, int32_t mask = -1) {
  return {.made = true, .coloured = true, .r = r, .g = g, .b = b, .mask = mask};
}

// In the order the names are compared; the level catalogue lists the same names in the same order.
const std::vector<Look>& Looks() {
  // Built once, at the first lookup, and kept until the program ends. The search stops at the
  // first equal name, so a second row with the same name would never be reached. A new row may
  // name its writes in any number but must keep them in declaration order, for example speed
  // before xOffset. Layers go before the light, so a row with a light and no layers needs an empty
  // pair of braces between them, as Torch Fire has.
  static const std::vector<Look> looks = {
      {"Durian", spr_player_durian_walk, {.xOffset = 8}},
      {"Blackberry", spr_player_blackberry_walk, {.xOffset = 8}},
      {"Cashew", spr_player_cashew_walk, {.xOffset = 8}},
      {"Raspberry", spr_player_raspberry_walk, {.xOffset = 8}},
      {"Pistachio", spr_player_pistachio_walk, {.xOffset = 8}},
      {"Tangerine", spr_player_tangerine_walk, {.xOffset = 8}},
      {"Gooseberry", spr_player_gooseberry_walk, {.xOffset = 8}},
      {"Rhubarb", spr_player_rhubarb_walk, {.xOffset = 8}},
      {"Checkpoint", spr_flag_zovivu, {.speed = 0.15, .xOffset = 10, .yOffset = 16}, {{spr_checkpoint, 0, 0, 0, 1}}},
      {"Goal", spr_flag_zovivu, {.speed = 0.15, .xOffset = 10, .yOffset = 16}, {{spr_goalpost, 0, 0, 0, 1}}},
      {"Autoscroller", spr_editor_control_icons, {.index = 10}},
      {"NPC Durian", spr_player_durian_walk, {.xOffset = 8, .xDirect = -1}, NpcLabel()},
      {"NPC Blackberry", spr_player_blackberry_walk, {.xOffset = 8, .xDirect = -1}, NpcLabel()},
      {"NPC Cashew", spr_player_cashew_walk, {.xOffset = 8, .xDirect = -1}, NpcLabel()},
      {"NPC Raspberry", spr_player_raspberry_walk, {.xOffset = 8, .xDirect = -1}, NpcLabel()},
      {"NPC Pistachio", spr_player_pistachio_walk, {.xOffset = 8, .xDirect = -1}, NpcLabel()},
      {"NPC Tangerine", spr_player_tangerine_walk, {.xOffset = 8, .xDirect = -1}, NpcLabel()},
      {"NPC Gooseberry", spr_player_gooseberry_walk, {.xOffset = 8, .xDirect = -1}, NpcLabel()},
      {"NPC Rhubarb", spr_player_rhubarb_walk, {.xOffset = 8, .xDirect = -1}, NpcLabel()},
      {"NPC Clone", spr_warbro_monster, {.xOffset = 8, .xDirect = -1}, NpcLabel()},
      {"NPC Noone", spr_spritefont, {.alpha = 0.8, .xOffset = 4}, NpcLabel()},
      {"Coin", spr_coin, {.speed = 0.15}},
      {"P-Coin", spr_pcoin, {.speed = 0.15}},
      {"Ice", spr_ice, {}},
      {"Big Ice", spr_ice_big, {}},
      {"Ice Coin", spr_icecoin, {}},
      {"Ice Muncher", spr_icemuncher, {}},
      {"Ice Morvel", spr_icemorvel, {}},
      {"Spring", spr_spring, {}},
      {"Hidden Spring", spr_spring_hidden, {}},
      {"Timed Spring", spr_spring_timed, {}},
      {"Super Spring", spr_spring_super, {}},
      {"Propeller Block", spr_propellerblock, {}},
      {"Key", spr_key, {}},
      {"P-Switch", spr_pswitch, {.speed = 0.15}},
      {"E-Switch", spr_eswitch, {}},
      {"Red E-Switch", spr_eswitch_red, {}},
      {"P-Platform", spr_poutline, {.speed = 0.15}},
      {"Quicksand", spr_quicksand2, {.speed = 0.15}},
      {"Top Blow Pipe", spr_editor_item_icons, {.index = 18, .xOffset = 8}},
      {"Bottom Blow Pipe", spr_editor_item_icons, {.index = 19, .xOffset = 8}},
      {"Left Blow Pipe", spr_editor_item_icons, {.index = 20, .yOffset = 8}},
      {"Right Blow Pipe", spr_editor_item_icons, {.index = 21, .yOffset = 8}},
      {"Right Wall Triangle", spr_walltriangle_r, {}},
      {"Inverted Right Wall Triangle", spr_walltriangle_ir, {}},
      {"Left Wall Triangle", spr_walltriangle_l, {}},
      {"Inverted Left Wall Triangle", spr_walltriangle_il, {}},
      {"Top Flippers", spr_flippers_top, {}},
      {"Bottom Flippers", spr_flippers_bottom, {}},
      {"Left Flippers", spr_flippers_left, {}},
      {"Right Flippers", spr_flippers_right, {}},
      {"Falling Spike", spr_fallingspike, {.speed = 1}},
      {"Vase", spr_vase, {}},
      {"Random Horror Spawner", spr_door_inside, {.yOffset = 16}, {Letter('H', 4, 12)}},
      {"Security Sensor",
       spr_security_light,
       {.xOffset = 8, .yOffset = 8},
       {{spr_security_node, 0, 0, 0, 1}},
       LightRgb(0, 128, 0, spr_triangledark)},
      {"Security Spawner", spr_door_inside, {.yOffset = 16}, {Letter('S', 4, 12)}},
      {"Morvel Project Output", spr_morvel_pipe, {}},
      {"Morvel Project Input", spr_morvel_pipe, {.index = 1}},
      {"Morvel Project Waste Unit", spr_morvel_pipe, {.index = 2}},
      {"Moving Platform", spr_platform, {}, {Letter('M', 20, 4)}},
      {"Touch-Start Moving Platform", spr_platform, {}, {Letter('T', 20, 4)}},
      {"Falling Platform", spr_platform, {}, {Letter('F', 20, 4)}},
      {"Donut", spr_donut, {}},
      {"Red Donut", spr_donut_red, {}},
      {"Spinning Platform", spr_platformspin, {}},
      {"Timed Platform", spr_platformtimed, {}},
      {"Arrow Platform", spr_arrowplatform, {}},
      {"Moving Pipe", spr_movingpipe, {}, {Letter('M', 12, 4)}},
      {"Block Train", spr_blocktrain, {}},
      {"Bouncer", spr_bouncer, {}},
      {"H Expand Platform",
       spr_flipblock,
       {},
       {{spr_flipblock, 0, 16, 0, 0.5},
        {spr_flipblock, 0, 32, 0, 0.5},
        {spr_flipblock, 0, -16, 0, 0.5},
        {spr_flipblock, 0, -32, 0, 0.5}}},
      {"V Expand Platform",
       spr_flipblock,
       {},
       {{spr_flipblock, 0, 0, 16, 0.5},
        {spr_flipblock, 0, 0, 32, 0.5},
        {spr_flipblock, 0, 0, -16, 0.5},
        {spr_flipblock, 0, 0, -32, 0.5}}},
      {"HV Expand Platform",
       spr_flipblock,
       {},
       {{spr_flipblock, 0, 16, 0, 0.5},
        {spr_flipblock, 0, 32, 0, 0.5},
        {spr_flipblock, 0, -16, 0, 0.5},
        {spr_flipblock, 0, -32, 0, 0.5},
        {spr_flipblock, 0, 0, 16, 0.5},
        {spr_flipblock, 0, 0, 32, 0.5},
        {spr_flipblock, 0, 0, -16, 0.5},
        {spr_flipblock, 0, 0, -32, 0.5}}},
      {"Left Conveyor Belt", spr_conveyor_left, {.speed = 1}},
      {"Right Conveyor Belt", spr_conveyor_right, {.speed = 1}},
      {"Moving Rope", spr_movingrope, {}, {{spr_movingrope, 2, 0, 16, 1}}},
      {"Touch-Start Moving Rope", spr_movingrope, {}, {{spr_movingrope, 2, 0, 16, 1}, Letter('T', 4, 4)}},
      {"Moving Saw", spr_movingsaw, {}},
      {"Skull Raft", spr_skullraft, {}},
      {"Gun", spr_pistol, {.xOffset = 8}},
      {"Rapidfire Gun", spr_pistol_rapid, {.xOffset = 8}},
      {"Piercing Gun", spr_pistol_pierce, {.xOffset = 8}},
      {"Improved Gun", spr_pistol_plus, {.xOffset = 8}},
      {"Improved Rapidfire Gun", spr_pistol_rapidplus, {.xOffset = 8}},
      {"Xtreme Gun", spr_pistol_xtreme, {.xOffset = 8}},
      {"Rocket Launcher", spr_rocketlauncher, {.xOffset = 8}},
      {"Angled Rocket Launcher", spr_rocketlauncher_arc, {.xOffset = 8}},
      {"Homing Rocket Launcher", spr_rocketlauncher_homing, {.xOffset = 8}},
      {"Grenade Launcher", spr_grenadelauncher, {.xOffset = 8}},
      {"Laser", spr_laser, {.xOffset = 8}},
      {"Ray Laser", spr_laser_rapid, {.xOffset = 8}},
      {"Flamethrower", spr_flamethrower, {.xOffset = 8}},
      {"Torch Fire", spr_torchfire, {.speed = 0.15}, {}, LightRgb(192, 120, 48)},
      {"Lightable Torch Fire", spr_torchfire, {}, {}, LightRgb(192, 120, 48)},
      {"Ghost Fire", spr_ghostfire, {.speed = 0.15}, {}, LightRgb(96, 48, 184)},
      {"Torch Fire 2", spr_torchfire2, {.speed = 0.15}, {}, LightRgb(192, 120, 48)},
      {"Candle Fire", spr_candlefire, {.speed = 0.15}, {}, LightRgb(192, 120, 48)},
      {"Lamp", spr_lamplight, {}, {}, OwnLight()},
      {"Hanging Lamp", spr_lamplight, {.index = 1}, {}, OwnLight()},
      {"Wall Lamp", spr_lamplight, {.index = 2}, {}, OwnLight()},
      {"Red Lamp", spr_editor_item_icons, {.index = 66}, {}, LightRgb(128, 32, 32)},
      {"Red Hanging Lamp", spr_editor_item_icons, {.index = 67}, {}, LightRgb(128, 32, 32)},
      {"Red Wall Lamp", spr_editor_item_icons, {.index = 68}, {}, LightRgb(128, 32, 32)},
      {"Green Lamp", spr_editor_item_icons, {.index = 69}, {}, LightRgb(32, 128, 32)},
      {"Green Hanging Lamp", spr_editor_item_icons, {.index = 70}, {}, LightRgb(32, 128, 32)},
      {"Green Wall Lamp", spr_editor_item_icons, {.index = 71}, {}, LightRgb(32, 128, 32)},
      {"Blue Lamp", spr_editor_item_icons, {.index = 72}, {}, LightRgb(32, 32, 128)},
      {"Blue Hanging Lamp", spr_editor_item_icons, {.index = 73}, {}, LightRgb(32, 32, 128)},
      {"Blue Wall Lamp", spr_editor_item_icons, {.index = 74}, {}, LightRgb(32, 32, 128)},
      {"Zoda House", spr_zodahouse, {}},
      {"Zoda House 2", spr_zodahouse, {.index = 1}},
      {"Zoda House 3", spr_zodahouse, {.index = 2}},
      {"Blue Waterfall", spr_wfall, {.speed = 0.15, .alpha = 0.5}},
      {"Red Waterfall", spr_bloodfall, {.speed = 0.15, .alpha = 0.5}},
      {"Green Waterfall", spr_wfall_g, {.speed = 0.15, .alpha = 0.5}},
      {"Vine", spr_vine, {.speed = 0.15}},
      {"Muncher", spr_muncher, {.speed = 0.15}},
      {"Muncher 2", spr_muncher_b, {.speed = 0.15}},
      {"Jelectro", spr_jelectro, {.speed = 0.15}},
      {"Lava", spr_lava, {.speed = 0.15}, {}, LightRgb(64, 40, 16)},
      {"Lava Right Slope", spr_lava_r, {.speed = 0.15}, {}, LightRgb(64, 40, 16)},
      {"Lava Left Slope", spr_lava_l, {.speed = 0.15}, {}, LightRgb(64, 40, 16)},
      {"Lava Right Steep Slope", spr_lava_sr, {.speed = 0.15}, {}, LightRgb(64, 40, 16)},
      {"Lava Left Steep Slope", spr_lava_sl, {.speed = 0.15}, {}, LightRgb(64, 40, 16)},
      {"Question Block", spr_qblock, {.speed = 0.15}},
      {"Multicoin Block", spr_qblock, {.speed = 0.15}, {Letter('M', 0, 4), Letter('C', 8, 4)}},
      {"Multicoin Morvel Block", spr_qblock, {.speed = 0.15}, {Letter('M', 0, 4), Letter('M', 8, 4)}},
      {"Coin Chain Block", spr_qblock, {.speed = 0.15}, {Letter('C', 0, 4), Letter('C', 8, 4)}},
      {"Hidden Block", spr_qblock, {.speed = 0.15, .alpha = 0.7}},
      {"Triple Block", spr_qblock_triple, {}},
      {"Triple Hidden Block", spr_qblock_triple, {.alpha = 0.7}},
      {"Spiked Block", spr_qblock_spiked, {}},
      {"Winged Block", spr_qblock_winged, {.speed = 0.15}},
      {"Bump Block", spr_block_bump, {}},
      {"Brick", spr_brick, {.speed = 0.15}},
      {"Blue Brick", spr_bluebrick, {.speed = 0.15}},
      {"Green Brick", spr_greenbrick, {.speed = 0.15}},
      {"Bomb Brick", spr_bombbrick, {.speed = 0.15}},
      {"Grenade Block", spr_bomb, {}},
      {"Flip Block", spr_flipblock, {}},
      {"Note Block", spr_noteblock, {.speed = 0.15}},
      {"Hidden Note Block", spr_noteblock, {.speed = 0.15, .alpha = 0.7}},
      {"Yellow Note Block", spr_noteblock_yellow, {.speed = 0.15}},
      {"Hidden Yellow Note Block", spr_noteblock_yellow, {.speed = 0.15, .alpha = 0.7}},
      {"Warp Note Block", spr_noteblock_warp, {.speed = 0.15}},
      {"Hidden Warp Note Block", spr_noteblock_warp, {.speed = 0.15, .alpha = 0.7}},
      {"Message Block", spr_messageblock, {}},
      {"POW Block", spr_block_pow, {.speed = 0.15}},
      {"Water Level Block", spr_waterlevelblock, {}},
      {"Code Input Block", spr_block_code, {}},
      {"On Off Block", spr_onoffblock, {}},
      {"On Off Platform", spr_onoffplatform, {}},
      {"Gray Star Block", spr_starblock, {}},
      {"Gray Bomb Block", spr_bombblock, {}},
      {"Gray Shell Block", spr_shellblock, {}},
      {"Gray Switch Block", spr_switchblock, {}},
      {"Gray Shoe Block", spr_raroreblock, {}},
      {"Goomba", spr_goomba, {}},
      {"Rotten Goomba", spr_goomba_rot, {}},
      {"Paragoomba", spr_paragoomba, {}},
      {"Galoomba", spr_roundgoomba, {.xOffset = 8}},
      {"Parachute Galoomba", spr_roundgoomba_parachute, {.xOffset = 8}},
      {"Koopa", spr_koopa, {.xOffset = 8}},
      {"Red Koopa", spr_koopa_red, {.xOffset = 8}},
      {"Hyper Koopa", spr_koopa_hyper, {.xOffset = 8}},
      {"Parakoopa", spr_parakoopa, {.xOffset = 8}},
      {"Red Parakoopa", spr_parakoopa_red, {.xOffset = 8}},
      {"Hyper Parakoopa", spr_parakoopa_hyper, {.xOffset = 8}},
      {"Jumping Koopa", spr_parakoopa, {.xOffset = 8}, {Letter('J', 4, 4)}},
      {"Rex", spr_rex, {.xOffset = 8}},
      {"Spike", spr_spike, {.xOffset = 8}},
      {"Hoopster", spr_hoopster, {}},
      {"Ninji", spr_ninji_red, {.xOffset = 8}},
      {"Cheep Cheep", spr_cheepcheep, {.xOffset = 8}},
      {"Green Cheep Cheep", spr_greencheep, {.xOffset = 8}},
      {"Spiked Cheep Cheep", spr_spikedcheep, {.xOffset = 8}},
      {"Urchin", spr_urchin, {}},
      {"Torpedo Ted", spr_torpedolaunch, {}},
      {"Porcu Puffer", spr_porchupuffer, {}},
      {"Fishbone", spr_fishbone, {.xOffset = 8}},
      {"Blooper", spr_blooper, {}},
      {"Nipper", spr_nipper, {.xOffset = 8}},
      {"Monty Mole", spr_montymole_dirt, {}},
      {"Lakitu", spr_lakitu, {}},
      {"Vulcano Lotus", spr_vulcanolotus, {}},
      {"Dino Torch", spr_dinotorch, {.xOffset = 8}},
      {"Fire Snake", spr_firesnake, {}},
      {"Pokey", spr_pokey, {.xOffset = 8}},
      {"Panser", spr_panser_green, {}},
      {"Hammer Bro", spr_hammerbro, {}},
      {"Bomb Bro", spr_bombbro, {}},
      {"Amazing Flying Bomb Bro",
       spr_flyingbro_platform,
       {.speed = 0.15},
       {{spr_flyingbro, 0, 16, -32, 1},
        {spr_flyingbro_platform, 0, 128, 0, 0.5},
        {spr_flyingbro_platform, 0, 64, 64, 0.5}}},
      {"Charging Chuck", spr_chargingchuck_paused, {}},
      {"Clone", spr_warbro_m, {.xOffset = 8}},
      {"Clone Bro", spr_warbro_l, {.xOffset = 8}},
      {"Patrolling Clone", spr_warbro_m, {.xOffset = 8}, {Letter('P', 4, 12)}},
      {"Patrolling Clone Bro", spr_warbro_l, {.xOffset = 8}, {Letter('P', 4, 12)}},
      {"Pentagram Clone", spr_pentagram_circle, {.xOffset = 8, .yOffset = 16}, {{spr_warbro_monster, 0, 8, 0, 1}}},
      {"Spiny", spr_spiney, {.xOffset = 8}},
      {"Ceiling Spiny", spr_spiney, {.xOffset = 8, .yOffset = 16, .yDirect = -1}},
      {"Piranha Plant", spr_piranhaplant, {}},
      {"Down Piranha Plant", spr_piranhaplant, {.yOffset = 32, .yDirect = -1}},
      {"Right Piranha Plant", spr_piranhaplant_side, {}},
      {"Left Piranha Plant", spr_piranhaplant_side, {.xOffset = 32, .xDirect = -1}},
      {"Red Piranha Plant", spr_piranhaplant_red, {}},
      {"Down Red Piranha Plant", spr_piranhaplant_red, {.yOffset = 32, .yDirect = -1}},
      {"Right Red Piranha Plant", spr_piranhaplant_side_red, {}},
      {"Left Red Piranha Plant", spr_piranhaplant_side_red, {.xOffset = 32, .xDirect = -1}},
      {"Short Piranha Plant", spr_piranhaplant_short, {}},
      {"Down Short Piranha Plant", spr_piranhaplant_short, {.yOffset = 32, .yDirect = -1}},
      {"Jump Piranha Plant", spr_jumppiranha, {}},
      {"Red Jump Piranha Plant", spr_jumppiranha_red, {}},
      {"Fire Piranha Plant", spr_firepiranha, {}},
      {"Down Fire Piranha Plant", spr_firepiranha, {.yOffset = 32, .yDirect = -1}},
      {"Right Fire Piranha Plant", spr_firepiranha_side, {}},
      {"Left Fire Piranha Plant", spr_firepiranha_side, {.xOffset = 32, .xDirect = -1}},
      {"Red Fire Piranha Plant", spr_firepiranha_red, {}},
      {"Down Red Fire Piranha Plant", spr_firepiranha_red, {.yOffset = 32, .yDirect = -1}},
      {"Right Red Fire Piranha Plant", spr_firepiranga_side_red, {}},
      {"Left Red Fire Piranha Plant", spr_firepiranga_side_red, {.xOffset = 32, .xDirect = -1}},
      {"Swooper", spr_swooper, {.xOffset = 8}},
      {"Buster Beetle", spr_busterbeetle, {.xOffset = 8}},
      {"Nokobon", spr_nokobon, {.xOffset = 8}},
      {"Spiketop", spr_spiketop, {.xOffset = 8}},
      {"Blargg", spr_blargg_eye, {}},
      {"Dry Bones", spr_drybones, {.xOffset = 8}},
      {"Bony Beetle", spr_bonybeetle, {.xOffset = 8}},
      {"Thwomp", spr_thwomp, {}},
      {"Podoboo", spr_podoboo, {}},
      {"Net Koopa", spr_netkoopa, {}},
      {"Red Net Koopa", spr_netkoopa_red, {}},
      {"Hyper Net Koopa", spr_netkoopa_hyper, {}},
      {"Net Spark", spr_spark, {}, {Letter('N', 4, 4)}},
      {"Little Spark", spr_spark, {}},
      {"Fast Spark", spr_spark, {}, {Letter('F', 4, 4)}},
      {"Large Spark", spr_giantspark, {}},
      {"Rotodisc", spr_rotodisc, {}},
      {"Firebar",
       spr_fireball,
       {.speed = 0.3, .xOffset = 8},
       {{spr_fireball, 0, 8, -8, 0.8},
        {spr_fireball, 0, 8, -16, 0.8},
        {spr_fireball, 0, 8, -24, 0.8},
        {spr_fireball, 0, 8, -32, 0.8},
        {spr_fireball, 0, 8, -40, 0.8}}},
      {"Large Firebar",
       spr_fireball,
       {.speed = 0.3, .xOffset = 8},
       {{spr_fireball, 0, 8, -8, 0.8},
        {spr_fireball, 0, 8, -16, 0.8},
        {spr_fireball, 0, 8, -24, 0.8},
        {spr_fireball, 0, 8, -32, 0.8},
        {spr_fireball, 0, 8, -40, 0.8},
        {spr_fireball, 0, 8, -48, 0.8},
        {spr_fireball, 0, 8, -56, 0.8},
        {spr_fireball, 0, 8, -64, 0.8},
        {spr_fireball, 0, 8, -72, 0.8},
        {spr_fireball, 0, 8, -80, 0.8}}},
      {"Grinder", spr_grinder, {}},
      {"Line Grinder", spr_grinder, {}, {Letter('l', 4, 4)}},
      {"Bounce Podoboo", spr_podoboo_bounce, {.xOffset = 8}},
      {"Mechakoopa", spr_mechakoopa, {.xOffset = 8}},
      {"Fire Chomp", spr_firechomp, {.index = 1}},
      {"Bobomb", spr_bobomb, {.xOffset = 8}},
      {"Parachute Bobomb", spr_bobomb_parachute, {.xOffset = 8}},
      {"Bullet Bill", spr_bulletbill, {}},
      {"Side Bullet Bill", spr_bulletbill_side, {}},
      {"Homing Bullet Bill", spr_bulletbill, {.index = 2}},
      {"Diagonal Cannon", spr_diacannon, {}},
      {"Bobomb Cannon", spr_diacannon, {}, {Letter('B', 4, 4)}},
      {"Side Cannon", spr_sidecannon, {}},
      {"Quad Cannon", spr_quadcannon, {.xOffset = -8}},
      {"Right Engine", spr_editor_enemy_icons, {.index = 96}},
      {"Left Engine", spr_editor_enemy_icons, {.index = 97}},
      {"Up Engine", spr_editor_enemy_icons, {.index = 98}},
      {"Down Engine", spr_editor_enemy_icons, {.index = 99}},
      {"Rocky Wrench", spr_rockywrench, {}},
  };
  // Handed out by reference: the rows are not copied, and pointers to them stay valid because the
  // vector is const.
  return looks;
}

// Returns null both for a value that is no text and for an unknown name; the caller must test for
// it. A pointer to a row stays good for the rest of the run.
const Look* FindLook(const Value& name) {
  // Tested before text() is called, since a script argument can be of any type.
  if (!name.isText()) return nullptr;
  std::string text = name.text();
  // A plain walk from the top, comparing whole names: "Koopa" does not match "Red Koopa". The cost
  // grows with the table, but the lookup is made once per script call and not once per instance.
  for (const Look& look : Looks())
    if (text == look.name) return &look;
  return nullptr;
}

// Writes one variable, or nothing when the row left the field out, so the instance keeps its
// current value. A given 0 is still written, as only NaN counts as left out.
void SetIfGiven(Code& c, int32_t var, double v) {
  if (!std::isnan(v)) c.set(var, v);
}

// Copies the layers into the instance as a count, a_l, and a table, a_s, with one row per layer
// and five columns. For Checkpoint that gives a_l = 1 and the row spr_checkpoint, 0, 0, 0, 1; for
// Large Firebar a_l = 10, with dy running from -8 to -80 in steps of 8.
void ApplyLayers(Code& c, const std::vector<Layer>& layers) {
  // The count tells how many rows of a_s belong to this look. Rows past it are not cleared here,
  // so a shorter look put over a longer one leaves old rows behind the count.
  c.set(V_a_l, double(layers.size()));
  for (size_t i = 0; i < layers.size(); ++i) {
    const Layer& l = layers[i];
    // The script array is indexed with 32-bit integers; the tables here are a few rows long, so
    // the narrowing loses nothing.
    int32_t row = int32_t(i);
    // The column numbers are a contract with whatever reads a_s: 0 sprite, 1 frame, 2 x offset, 3
    // y offset, 4 alpha. They follow the field order of Layer, but nothing ties the two together,
    // so a change to one must be made in the other by hand.
    c.setAt(V_a_s, row, 0, l.sprite);
    c.setAt(V_a_s, row, 1, l.frame);
    c.setAt(V_a_s, row, 2, l.dx);
    c.setAt(V_a_s, row, 3, l.dy);
    c.setAt(V_a_s, row, 4, l.alpha);
  }
}

// Only previews placed in the level get a light; the brush shows the look alone.
void MakeLight(Code& c, const Light& light) {
  // Compares the instance's own object, so the test must run while c stands on the preview, as it
  // does inside the script's with block. It comes before the create call so that a brush leaves no
  // light behind.
  if (!game::NumberIs(c.get(V_object_index), obj_editor_object)) return;
  // Placed at the instance's own position without the look's offsets: Security Sensor shifts its
  // sprite by 8, 8, but its light is created at the unshifted x and y. Each call creates a new
  // light.
  Value lamp = c.call(F_instance_create, {c.get(V_x), c.get(V_y), obj_editor_light});
  // Written after creation, so it replaces the colour the light's Create event gave it. Torch
  // Fire, for example, gets 192, 120, 48.
  if (light.coloured) c.setOf(lamp, V_light_color, c.call(F_make_colour_rgb, {light.r, light.g, light.b}));
  // Independent of the colour: a light could have a mask and still keep its own colour.
  if (light.mask != -1) c.setOf(lamp, V_light_mask, light.mask);
}

// Puts one row onto the instance c stands on. For Ceiling Spiny it writes the sprite, x_offset 8,
// y_offset 16 and y_direct -1, and leaves speed, frame, alpha, x_direct, layers and light alone.
// Fields left out are not reset, so the result also depends on what the instance held before.
void Apply(Code& c, const Look& look) {
  c.set(V_sprite_index, look.sprite);
  const Writes& w = look.writes;
  // Each field of Writes needs its own line here; a field added to the struct without one would be
  // ignored in silence.
  SetIfGiven(c, V_image_speed, w.speed);
  SetIfGiven(c, V_image_index, w.index);
  SetIfGiven(c, V_image_alpha, w.alpha);
  SetIfGiven(c, V_x_offset, w.xOffset);
  SetIfGiven(c, V_y_offset, w.yOffset);
  SetIfGiven(c, V_x_direct, w.xDirect);
  SetIfGiven(c, V_y_direct, w.yDirect);
  // Skipped for a look without layers, so the instance keeps the a_l and a_s it already had.
  if (!look.layers.empty()) ApplyLayers(c, look.layers);
  // The light is a separate instance, not a variable of the preview, which is why it has its own
  // step and its own condition.
  if (look.light.made) MakeLight(c, look.light);
}

}  // namespace

// (target, name): gives every instance the target names the editor's look of the named thing.
void zbl_Script_scr_gen_object_editor(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args) {
  Script s("zbl_Script_scr_gen_object_editor", self, other, result, argc, args);
  // Looked up once, before the loop, since the name is the same for every instance. It may be null
  // here; the test follows inside the block.
  const Look* look = FindLook(s.arg(1));
  // An id or an object index both work as a target: with a single id one instance is changed, with
  // an object index all of its instances.
  Value target = s.arg(0).integer();
  // Inside the block s reads and writes the visited instance, which is what lets Apply and its
  // helpers use plain get and set. With no matching instance the block does not run.
  s.with(target, [&] {
    // An unknown name changes nothing: the instances keep the look they had, and no error is
    // raised.
    if (look) Apply(s, *look);
  });
}
