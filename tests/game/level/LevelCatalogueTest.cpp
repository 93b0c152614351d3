// The level catalogue through the running game: every display name's object, point and extras, the
// reading of cell keys, the single player start, and names that create nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/game/harness/GameHarness.h"

namespace {

using harness::Value;

// It works as a marker in the sprite and lamp columns, so no real expected value there may be
// -100. The two columns treat it differently: for the sprite it means "the object's own sprite"
// and is still checked, for the lamp it means "do not look".
constexpr double kKeep = -100;  // the variable keeps what the object's Create event gave it

// One row describes one call of the placement script on cell "3,2". Several names may share an
// object, and then the sprite, frame or lamp columns are what tells the variants apart, as with
// the lamps or the NPCs.
struct PlacementRow {
  const char* name;
  // Compared with object_index exactly. If a name places a child of this object instead, the row
  // fails because no matching instance is found.
  int32_t object;
  // Added to the corner (48, 32) of cell "3,2". {8, 0} expects (56, 32), the quad cannon's {-8, 0}
  // expects (40, 32), and the skull raft's {0, 4} expects (48, 36). Moves made by the object's own
  // Create event are included, since the position is read after creation.
  double dx, dy;  // from the cell's corner
  // A Create event that changes the sprite needs its sprite written out here, because kKeep is
  // compared with the sprite assigned to the object itself. The checkpoint and the P-Platform are
  // such rows.
  double sprite;  // sprite_index afterwards, or kKeep
  // This column has no "keep" marker: the frame is compared for each row, so an object whose
  // Create picks a frame needs that frame here. The NPC names run from 0 to 9 this way.
  double frame;   // image_index afterwards
  // kKeep skips the check, so the plain lamps say nothing about their colour. Just the rows with a
  // number here read the variable.
  double lamp;    // lamp_color afterwards, or kKeep
};

// Every display name with the object it places, where, and what it sets on it.
const std::vector<PlacementRow> kPlacementRows = {
    {"Durian", obj_zazev, 8, 0, kKeep, 0, kKeep},
    {"Blackberry", obj_zazev, 8, 0, kKeep, 0, kKeep},
    {"Cashew", obj_zazev, 8, 0, kKeep, 0, kKeep},
    {"Raspberry", obj_zazev, 8, 0, kKeep, 0, kKeep},
    {"Pistachio", obj_zazev, 8, 0, kKeep, 0, kKeep},
    {"Tangerine", obj_zazev, 8, 0, kKeep, 0, kKeep},
    {"Gooseberry", obj_zazev, 8, 0, kKeep, 0, kKeep},
    {"Rhubarb", obj_zazev, 8, 0, kKeep, 0, kKeep},
    {"Checkpoint", obj_checkpoint, 0, 0, spr_flag_zovivu, 0, kKeep},  // its Create shows the untaken flag
    {"Goal", obj_goalpost, 0, 0, spr_flag_zovivu, 0, kKeep},
    {"Autoscroller", obj_autoscroll, 0, 0, kKeep, 0, kKeep},
    {"NPC Durian", obj_npc, 8, 0, kKeep, 0, kKeep},
    {"NPC Blackberry", obj_npc, 8, 0, kKeep, 1, kKeep},
    {"NPC Cashew", obj_npc, 8, 0, kKeep, 2, kKeep},
    {"NPC Raspberry", obj_npc, 8, 0, kKeep, 3, kKeep},
    {"NPC Pistachio", obj_npc, 8, 0, kKeep, 4, kKeep},
    {"NPC Tangerine", obj_npc, 8, 0, kKeep, 5, kKeep},
    {"NPC Gooseberry", obj_npc, 8, 0, kKeep, 6, kKeep},
    {"NPC Rhubarb", obj_npc, 8, 0, kKeep, 7, kKeep},
    {"NPC Clone", obj_npc, 8, 0, kKeep, 8, kKeep},
    {"NPC Noone", obj_npc, 8, 0, kKeep, 9, kKeep},
    {"Coin", obj_coin, 0, 0, kKeep, 0, kKeep},
    {"P-Coin", obj_pcoin, 0, 0, kKeep, 0, kKeep},
    {"Ice", obj_ice, 0, 0, kKeep, 0, kKeep},
    {"Big Ice", obj_ice_big, 0, 0, kKeep, 0, kKeep},
    {"Ice Coin", obj_icecoin, 0, 0, kKeep, 0, kKeep},
    {"Ice Muncher", obj_icemuncher, 0, 0, kKeep, 0, kKeep},
    {"Ice Morvel", obj_icemorvel, 0, 0, kKeep, 0, kKeep},
    {"Spring", obj_spring, 0, 0, kKeep, 0, kKeep},
    {"Hidden Spring", obj_spring_hidden, 0, 0, kKeep, 0, kKeep},
    {"Timed Spring", obj_spring_timed, 0, 0, kKeep, 0, kKeep},
    {"Super Spring", obj_spring_super, 0, 0, kKeep, 0, kKeep},
    {"Propeller Block", obj_propellerblock, 0, 0, kKeep, 0, kKeep},
    {"Key", obj_key, 0, 0, kKeep, 0, kKeep},
    {"P-Switch", obj_pswitch, 0, 0, kKeep, 0, kKeep},
    {"E-Switch", obj_eswitch, 0, 0, kKeep, 0, kKeep},
    {"Red E-Switch", obj_eswitch_red, 0, 0, kKeep, 0, kKeep},
    {"P-Platform", obj_pplatform, 0, 0, spr_poutline, 0, kKeep},  // its Create shows the outline
    {"Quicksand", obj_quicksand, 0, 0, kKeep, 0, kKeep},
    {"Top Blow Pipe", obj_blowpipe_top, 0, 0, kKeep, 0, kKeep},
    {"Bottom Blow Pipe", obj_blowpipe_bottom, 0, 0, kKeep, 0, kKeep},
    {"Left Blow Pipe", obj_blowpipe_left, 0, 0, kKeep, 0, kKeep},
    {"Right Blow Pipe", obj_blowpipe_right, 0, 0, kKeep, 0, kKeep},
    {"Right Wall Triangle", obj_walltriangle_r, 0, 0, kKeep, 0, kKeep},
    {"Inverted Right Wall Triangle", obj_walltriangle_ir, 0, 0, kKeep, 0, kKeep},
    {"Left Wall Triangle", obj_walltriangle_l, 0, 0, kKeep, 0, kKeep},
    {"Inverted Left Wall Triangle", obj_walltriangle_il, 0, 0, kKeep, 0, kKeep},
    {"Top Flippers", obj_flippers_top, 0, 0, kKeep, 0, kKeep},
    {"Bottom Flippers", obj_flippers_bottom, 0, 0, kKeep, 0, kKeep},
    {"Left Flippers", obj_flippers_left, 0, 0, kKeep, 0, kKeep},
    {"Right Flippers", obj_flippers_right, 0, 0, kKeep, 0, kKeep},
    {"Falling Spike", obj_fallingspike, 0, 0, kKeep, 0, kKeep},
    {"Vase", obj_vase, 0, 0, kKeep, 0, kKeep},
    {"Random Horror Spawner", obj_ghostspawn, 0, 16, kKeep, 0, kKeep},
    // Made on the cell's corner; its create event moves it to the cell's centre.
    {"Security Sensor", obj_security_node, 8, 8, kKeep, 0, kKeep},
    {"Security Spawner", obj_security_spawner, 0, 16, kKeep, 0, kKeep},
    {"Morvel Project Output", obj_morvel_spawner, 0, 0, kKeep, 0, kKeep},
    {"Morvel Project Input", obj_morvel_despawner, 0, 0, kKeep, 1, kKeep},  // its Create shows its pipe face
    {"Morvel Project Waste Unit", obj_zoda_masher, 0, 0, kKeep, 2, kKeep},
    {"Moving Platform", obj_platform_moving, 0, 0, kKeep, 0, kKeep},
    {"Touch-Start Moving Platform", obj_platform_touch, 0, 0, kKeep, 0, kKeep},
    {"Falling Platform", obj_platform_falling, 0, 0, kKeep, 0, kKeep},
    {"Donut", obj_donut, 0, 0, kKeep, 0, kKeep},
    {"Red Donut", obj_donut_red, 0, 0, kKeep, 0, kKeep},
    {"Spinning Platform", obj_platformspin, 0, 0, kKeep, 0, kKeep},
    {"Timed Platform", obj_platformtimed, 0, 0, kKeep, 0, kKeep},
    {"Arrow Platform", obj_arrowplatform, 0, 0, kKeep, 0, kKeep},
    {"Moving Pipe", obj_movingpipe, 0, 0, kKeep, 0, kKeep},
    {"Block Train", obj_blocktrain, 0, 0, kKeep, 0, kKeep},
    {"Bouncer", obj_bouncer, 0, 0, kKeep, 0, kKeep},
    {"H Expand Platform", obj_expandplatform_h, 0, 0, kKeep, 0, kKeep},
    {"V Expand Platform", obj_expandplatform_v, 0, 0, kKeep, 0, kKeep},
    {"HV Expand Platform", obj_expandplatform_hv, 0, 0, kKeep, 0, kKeep},
    {"Left Conveyor Belt", obj_conveyor_left, 0, 0, kKeep, 0, kKeep},
    {"Right Conveyor Belt", obj_conveyor_right, 0, 0, kKeep, 0, kKeep},
    {"Moving Rope", obj_movingrope, 0, 0, kKeep, 0, kKeep},
    {"Touch-Start Moving Rope", obj_movingrope_touch, 0, 0, kKeep, 0, kKeep},
    {"Moving Saw", obj_movingsaw, 0, 0, kKeep, 0, kKeep},
    {"Skull Raft", obj_skullraft, 0, 4, kKeep, 0, kKeep},  // its Create sinks it 4 pixels into its cell
    {"Gun", obj_pistol, 8, 0, kKeep, 0, kKeep},
    {"Rapidfire Gun", obj_pistol_rapid, 8, 0, kKeep, 0, kKeep},
    {"Piercing Gun", obj_pistol_pierce, 8, 0, kKeep, 0, kKeep},
    {"Improved Gun", obj_pistol_plus, 8, 0, kKeep, 0, kKeep},
    {"Improved Rapidfire Gun", obj_pistol_rapidplus, 8, 0, kKeep, 0, kKeep},
    {"Xtreme Gun", obj_pistol_xtreme, 8, 0, kKeep, 0, kKeep},
    {"Rocket Launcher", obj_rocketlauncher, 8, 0, kKeep, 0, kKeep},
    {"Angled Rocket Launcher", obj_rocketlauncher_arc, 8, 0, kKeep, 0, kKeep},
    {"Homing Rocket Launcher", obj_rocketlauncher_homing, 8, 0, kKeep, 0, kKeep},
    {"Grenade Launcher", obj_grenadelauncher, 8, 0, kKeep, 0, kKeep},
    {"Laser", obj_laser, 8, 0, kKeep, 0, kKeep},
    {"Ray Laser", obj_laser_rapid, 8, 0, kKeep, 0, kKeep},
    {"Flamethrower", obj_flamethrower, 8, 0, kKeep, 0, kKeep},
    {"Torch Fire", obj_torchfire, 0, 0, kKeep, 0, kKeep},
    {"Lightable Torch Fire", obj_torch_lightable, 0, 0, kKeep, 0, kKeep},
    {"Ghost Fire", obj_ghostfire, 0, 0, kKeep, 0, kKeep},
    {"Torch Fire 2", obj_torchflame, 0, 0, kKeep, 0, kKeep},
    {"Candle Fire", obj_torchfire, 0, 0, 320, 0, kKeep},
    {"Lamp", obj_lamplight, 0, 0, kKeep, 0, kKeep},
    {"Hanging Lamp", obj_lamplight, 0, 0, kKeep, 1, kKeep},
    {"Wall Lamp", obj_lamplight, 0, 0, kKeep, 2, kKeep},
    {"Red Lamp", obj_lamplight, 0, 0, 514, 66, 2105472},
    {"Red Hanging Lamp", obj_lamplight, 0, 0, 514, 67, 2105472},
    {"Red Wall Lamp", obj_lamplight, 0, 0, 514, 68, 2105472},
    {"Green Lamp", obj_lamplight, 0, 0, 514, 69, 2129952},
    {"Green Hanging Lamp", obj_lamplight, 0, 0, 514, 70, 2129952},
    {"Green Wall Lamp", obj_lamplight, 0, 0, 514, 71, 2129952},
    {"Blue Lamp", obj_lamplight, 0, 0, 514, 72, 8396832},
    {"Blue Hanging Lamp", obj_lamplight, 0, 0, 514, 73, 8396832},
    {"Blue Wall Lamp", obj_lamplight, 0, 0, 514, 74, 8396832},
    {"Zoda House", obj_zodahouse, 0, 0, kKeep, 0, kKeep},
    {"Zoda House 2", obj_zodahouse, 0, 0, kKeep, 1, kKeep},
    {"Zoda House 3", obj_zodahouse, 0, 0, kKeep, 2, kKeep},
    {"Blue Waterfall", obj_wfall, 0, 0, kKeep, 0, kKeep},
    {"Red Waterfall", obj_wfall, 0, 0, 328, 0, kKeep},
    {"Green Waterfall", obj_wfall, 0, 0, 329, 0, kKeep},
    {"Vine", obj_vine, 0, 0, kKeep, 0, kKeep},
    {"Muncher", obj_muncher, 0, 0, kKeep, 0, kKeep},
    {"Muncher 2", obj_muncher, 0, 0, 332, 0, kKeep},
    {"Jelectro", obj_jelectro, 0, 0, kKeep, 0, kKeep},
    {"Lava", obj_lava, 0, 0, kKeep, 0, kKeep},
    {"Lava Right Slope", obj_lava_r, 0, 0, kKeep, 0, kKeep},
    {"Lava Left Slope", obj_lava_l, 0, 0, kKeep, 0, kKeep},
    {"Lava Right Steep Slope", obj_lava_sr, 0, 0, kKeep, 0, kKeep},
    {"Lava Left Steep Slope", obj_lava_sl, 0, 0, kKeep, 0, kKeep},
    {"Question Block", obj_block, 0, 0, kKeep, 0, kKeep},
    {"Multicoin Block", obj_block_multicoin, 0, 0, kKeep, 0, kKeep},
    {"Multicoin Morvel Block", obj_block_multicoin_morvel, 0, 0, kKeep, 0, kKeep},
    {"Coin Chain Block", obj_block_coinchain, 0, 0, kKeep, 0, kKeep},
    {"Hidden Block", obj_block_hidden, 0, 0, kKeep, 0, kKeep},
    {"Triple Block", obj_block_triple, 0, 0, kKeep, 0, kKeep},
    {"Triple Hidden Block", obj_block_triple_hidden, 0, 0, kKeep, 0, kKeep},
    {"Spiked Block", obj_block_spiked, 0, 0, kKeep, 0, kKeep},
    {"Winged Block", obj_block_winged, 0, 0, kKeep, 0, kKeep},
    {"Bump Block", obj_block_bump, 0, 0, kKeep, 0, kKeep},
    {"Brick", obj_brick, 0, 0, kKeep, 0, kKeep},
    {"Blue Brick", obj_bluebrick, 0, 0, kKeep, 0, kKeep},
    {"Green Brick", obj_greenbrick, 0, 0, kKeep, 0, kKeep},
    {"Bomb Brick", obj_bombbrick, 0, 0, kKeep, 0, kKeep},
    {"Grenade Block", obj_grenadeblock, 0, 0, kKeep, 0, kKeep},
    {"Flip Block", obj_flipblock, 0, 0, kKeep, 0, kKeep},
    {"Note Block", obj_noteblock, 0, 0, kKeep, 0, kKeep},
    {"Hidden Note Block", obj_noteblock_hidden, 0, 0, kKeep, 0, kKeep},
    {"Yellow Note Block", obj_noteblock_yellow, 0, 0, kKeep, 0, kKeep},
    {"Hidden Yellow Note Block", obj_yellownoteblock_hidden, 0, 0, kKeep, 0, kKeep},
    {"Warp Note Block", obj_noteblock_warp, 0, 0, kKeep, 0, kKeep},
    {"Hidden Warp Note Block", obj_warpnoteblock_hidden, 0, 0, kKeep, 0, kKeep},
    {"Message Block", obj_messageblock, 0, 0, kKeep, 0, kKeep},
    {"POW Block", obj_block_pow, 0, 0, kKeep, 0, kKeep},
    {"Water Level Block", obj_waterlevelblock, 0, 0, kKeep, 0, kKeep},
    {"Code Input Block", obj_block_code, 0, 0, kKeep, 0, kKeep},
    {"On Off Block", obj_onoffblock, 0, 0, kKeep, 0, kKeep},
    {"On Off Platform", obj_onoffplatform, 0, 0, kKeep, 0, kKeep},
    {"Gray Star Block", obj_starblock, 0, 0, kKeep, 0, kKeep},
    {"Gray Bomb Block", obj_bombblock, 0, 0, kKeep, 0, kKeep},
    {"Gray Shell Block", obj_shellblock, 0, 0, kKeep, 0, kKeep},
    {"Gray Switch Block", obj_switchblock, 0, 0, kKeep, 0, kKeep},
    {"Gray Shoe Block", obj_raroreblock, 0, 0, kKeep, 0, kKeep},
    {"Goomba", obj_goomba, 0, 0, kKeep, 0, kKeep},
    {"Rotten Goomba", obj_goomba_rot, 0, 0, kKeep, 0, kKeep},
    {"Paragoomba", obj_paragoomba, 0, 0, kKeep, 0, kKeep},
    {"Galoomba", obj_roundgoomba, 8, 0, kKeep, 0, kKeep},
    {"Parachute Galoomba", obj_roundgoomba_parachute, 8, 0, kKeep, 0, kKeep},
    {"Koopa", obj_koopa, 8, 0, kKeep, 0, kKeep},
    {"Red Koopa", obj_koopa_red, 8, 0, kKeep, 0, kKeep},
    {"Hyper Koopa", obj_koopa_hyper, 8, 0, kKeep, 0, kKeep},
    {"Parakoopa", obj_parakoopa, 8, 0, kKeep, 0, kKeep},
    {"Red Parakoopa", obj_parakoopa_red, 8, 0, kKeep, 0, kKeep},
    {"Hyper Parakoopa", obj_parakoopa_hyper, 8, 0, kKeep, 0, kKeep},
    {"Jumping Koopa", obj_jumpingkoopa, 8, 0, kKeep, 0, kKeep},
    {"Rex", obj_rex, 8, 0, kKeep, 0, kKeep},
    {"Spike", obj_spike, 8, 0, kKeep, 0, kKeep},
    {"Hoopster", obj_hoopster, 0, 0, kKeep, 0, kKeep},
    {"Ninji", obj_ninji_red, 8, 0, kKeep, 0, kKeep},
    {"Cheep Cheep", obj_cheepcheep, 8, 0, kKeep, 0, kKeep},
    {"Green Cheep Cheep", obj_cheepcheep, 8, 0, 213, 0, kKeep},
    {"Spiked Cheep Cheep", obj_spikedcheep, 8, 0, kKeep, 0, kKeep},
    {"Urchin", obj_urchin, 0, 0, kKeep, 0, kKeep},
    {"Torpedo Ted", obj_torpedolaunch, 0, 0, kKeep, 0, kKeep},
    {"Porcu Puffer", obj_porchupuffer, 0, 0, kKeep, 0, kKeep},
    {"Fishbone", obj_fishbone, 8, 0, kKeep, 0, kKeep},
    {"Blooper", obj_blooper, 0, 0, kKeep, 0, kKeep},
    {"Nipper", obj_nipper, 8, 0, kKeep, 0, kKeep},
    // No solid under the cell (each row starts without one): a wall burrow, its own sprite.
    {"Monty Mole", obj_montymole, 0, 0, kKeep, 0, kKeep},
    {"Lakitu", obj_lakitu, 0, 0, kKeep, 0, kKeep},
    {"Vulcano Lotus", obj_vulcanolotus, 0, 0, kKeep, 0, kKeep},
    {"Dino Torch", obj_dinotorch, 8, 0, kKeep, 0, kKeep},
    {"Fire Snake", obj_firesnake, 0, 0, kKeep, 0, kKeep},
    {"Pokey", obj_pokey, 8, 0, kKeep, 0, kKeep},
    {"Panser", obj_panser_green, 0, 0, kKeep, 0, kKeep},
    {"Hammer Bro", obj_hammerbro, 0, 0, kKeep, 0, kKeep},
    {"Bomb Bro", obj_bombbro, 0, 0, kKeep, 0, kKeep},
    {"Amazing Flying Bomb Bro", obj_flyingbro, 0, 0, kKeep, 0, kKeep},
    {"Charging Chuck", obj_chargingchuck, 0, 0, kKeep, 0, kKeep},
    {"Clone", obj_warbro, 8, 0, kKeep, 0, kKeep},
    {"Clone Bro", obj_warbro, 8, 0, 312, 0, kKeep},
    {"Patrolling Clone", obj_warbro_patrol, 8, 0, 311, 0, kKeep},
    {"Patrolling Clone Bro", obj_warbro_patrol, 8, 0, 312, 0, kKeep},
    {"Pentagram Clone", obj_warbro_pentagram, 8, 0, kKeep, 1, kKeep},  // the boss shows frame 1 from its Create
    {"Spiny", obj_spiney, 8, 0, kKeep, 0, kKeep},
    {"Ceiling Spiny", obj_spiney_ceiling, 8, 0, kKeep, 0, kKeep},
    {"Piranha Plant", obj_piranhaplant, 0, 0, kKeep, 0, kKeep},
    {"Down Piranha Plant", obj_piranhaplant_down, 0, 0, kKeep, 0, kKeep},
    {"Right Piranha Plant", obj_piranhaplant_right, 0, 0, kKeep, 0, kKeep},
    {"Left Piranha Plant", obj_piranhaplant_left, 0, 0, kKeep, 0, kKeep},
    {"Red Piranha Plant", obj_piranhaplant_red, 0, 0, kKeep, 0, kKeep},
    {"Down Red Piranha Plant", obj_piranhaplant_down_red, 0, 0, kKeep, 0, kKeep},
    {"Right Red Piranha Plant", obj_piranhaplant_right_red, 0, 0, kKeep, 0, kKeep},
    {"Left Red Piranha Plant", obj_piranhaplant_left_red, 0, 0, kKeep, 0, kKeep},
    {"Short Piranha Plant", obj_piranhaplant_short, 0, 0, kKeep, 0, kKeep},
    {"Down Short Piranha Plant", obj_piranhaplant_down_short, 0, 0, kKeep, 0, kKeep},
    {"Jump Piranha Plant", obj_jumppiranha, 0, 0, kKeep, 0, kKeep},
    {"Red Jump Piranha Plant", obj_jumppiranha_red, 0, 0, kKeep, 0, kKeep},
    {"Fire Piranha Plant", obj_firepiranha, 0, 0, kKeep, 0, kKeep},
    {"Down Fire Piranha Plant", obj_firepiranha_down, 0, 0, kKeep, 0, kKeep},
    {"Right Fire Piranha Plant", obj_firepiranha_right, 0, 0, kKeep, 0, kKeep},
    {"Left Fire Piranha Plant", obj_firepiranha_left, 0, 0, kKeep, 0, kKeep},
    {"Red Fire Piranha Plant", obj_firepiranha_red, 0, 0, kKeep, 0, kKeep},
    {"Down Red Fire Piranha Plant", obj_firepiranha_down_red, 0, 0, kKeep, 0, kKeep},
    {"Right Red Fire Piranha Plant", obj_firepiranha_right_red, 0, 0, kKeep, 0, kKeep},
    {"Left Red Fire Piranha Plant", obj_firepiranha_left_red, 0, 0, kKeep, 0, kKeep},
    {"Swooper", obj_swooper, 8, 0, kKeep, 0, kKeep},
    {"Buster Beetle", obj_busterbeetle, 8, 0, kKeep, 0, kKeep},
    {"Nokobon", obj_nokobon, 8, 0, kKeep, 0, kKeep},
    {"Spiketop", obj_spiketop, 8, 0, kKeep, 0, kKeep},
    {"Blargg", obj_blargg, 0, 20, kKeep, 0, kKeep},  // its Create sinks the eye 20 px into the lava
    {"Dry Bones", obj_drybones, 8, 0, kKeep, 0, kKeep},
    {"Bony Beetle", obj_bonybeetle, 8, 0, kKeep, 0, kKeep},
    {"Thwomp", obj_thwomp, 0, 0, kKeep, 0, kKeep},
    {"Podoboo", obj_podoboo, 0, 0, kKeep, 0, kKeep},
    {"Net Koopa", obj_netkoopa, 0, 0, kKeep, 0, kKeep},
    {"Red Net Koopa", obj_netkoopa_red, 0, 0, kKeep, 0, kKeep},
    {"Hyper Net Koopa", obj_netkoopa_hyper, 0, 0, kKeep, 0, kKeep},
    {"Net Spark", obj_netspark, 0, 0, kKeep, 0, kKeep},
    {"Little Spark", obj_littlespark, 0, 0, kKeep, 0, kKeep},
    {"Fast Spark", obj_fastspark, 0, 0, kKeep, 0, kKeep},
    {"Large Spark", obj_giantspark, 0, 0, kKeep, 0, kKeep},
    {"Rotodisc", obj_rotodisc, 0, 0, kKeep, 0, kKeep},
    {"Firebar", obj_firebar, 8, 0, kKeep, 0, kKeep},
    {"Large Firebar", obj_firebar_large, 8, 0, kKeep, 0, kKeep},
    {"Grinder", obj_grinder, 0, 0, kKeep, 0, kKeep},
    {"Line Grinder", obj_linegrinder, 0, 0, kKeep, 0, kKeep},
    {"Bounce Podoboo", obj_podoboo_bounce, 8, 0, kKeep, 0, kKeep},
    {"Mechakoopa", obj_mechakoopa, 8, 0, kKeep, 0, kKeep},
    {"Fire Chomp", obj_firechomp, 0, 0, kKeep, 0, kKeep},
    {"Bobomb", obj_bobomb, 8, 0, kKeep, 0, kKeep},
    {"Parachute Bobomb", obj_bobomb_parachute, 8, 0, kKeep, 0, kKeep},
    {"Bullet Bill", obj_bulletbill, 0, 0, kKeep, 0, kKeep},
    {"Side Bullet Bill", obj_bulletbill_side, 0, 0, kKeep, 0, kKeep},
    {"Homing Bullet Bill", obj_bulletbill_homing, 0, 0, kKeep, 0, kKeep},
    // These three take their side from the column in their Create: column 3 is odd, side 1.
    {"Diagonal Cannon", obj_diacannon, 0, 0, kKeep, 1, kKeep},
    {"Bobomb Cannon", obj_bombcannon, 0, 0, kKeep, 1, kKeep},
    {"Side Cannon", obj_sidecannon, 0, 0, kKeep, 1, kKeep},
    {"Quad Cannon", obj_quadcannon, -8, 0, kKeep, 0, kKeep},
    {"Right Engine", obj_engine2, 0, 0, kKeep, 0, kKeep},
    {"Left Engine", obj_engine, 0, 0, kKeep, 0, kKeep},
    {"Up Engine", obj_vengine, 0, 0, kKeep, 0, kKeep},
    {"Down Engine", obj_vengine2, 0, 0, kKeep, 0, kKeep},
    {"Rocky Wrench", obj_rockywrench, 0, 0, kKeep, 0, kKeep},
};

// The tests of this suite share one running game, so instances and globals left by one test are
// still there in the next. SetUp removes the players and nothing else. Tests therefore compare the
// instances before and after a call instead of counting totals, and set the globals they later
// read.
class LevelCatalogueTest : public ::testing::Test {
 protected:
  // Googletest calls this once before the first test of the suite, so the game is started a single
  // time for the whole table and the other tests. Whether the start succeeded is asserted in
  // SetUp, where a failure stops the test body from running.
  static void SetUpTestSuite() { game_ = new harness::Game(); }
  static void TearDownTestSuite() {
    delete game_;
    // The pointer is cleared so that it does not dangle after the suite. If the tests are repeated
    // within one process, SetUpTestSuite makes a new game and sets it again.
    game_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(game_->started());
    // A player start places a player just when there is none yet, so one left by an earlier test
    // would change the outcome of the next. Other leftovers stay, and so does the powerup global.
    for (CInstance* p : game().Instances(obj_zazev)) game().Builtin("instance_destroy", {}, p);
  }

  // Usable between SetUpTestSuite and TearDownTestSuite. Outside that span game_ is null, and this
  // would dereference it.
  harness::Game& game() { return *game_; }

  // Instances of exactly this object (not its children).
  std::vector<CInstance*> OfObject(int32_t object) {
    std::vector<CInstance*> out;
    // In GameMaker, looking up instances of an object also finds those of its children. Comparing
    // object_index leaves out the children, so a test notices when a name makes a relative of the
    // expected object.
    for (CInstance* i : game().Instances(object))
      if (game().Var(i, "object_index").real() == object) out.push_back(i);
    return out;
  }
  // Runs the script and returns the instances of `object` it created.
  std::vector<CInstance*> Place(const Value& key, const Value& name, int32_t object) {
    // The snapshot has to be taken before the script runs. The shared game may already hold many
    // instances of the same object, for example the coins of earlier cases, and these must not be
    // reported as new.
    std::vector<CInstance*> before = OfObject(object);
    // The cell key goes first and the display name second. The script's return value is dropped
    // here; the test of unknown names calls the script directly because it needs that value.
    game().Script("scr_gen_object_level", {key, name});
    std::vector<CInstance*> made;
    // An instance is new if its pointer was not in the snapshot. Instances of other objects made
    // by the same call are not reported, and neither is one that was destroyed again before the
    // script returned. An empty result can therefore mean "nothing made" as well as "something
    // else made".
    for (CInstance* i : OfObject(object))
      if (std::find(before.begin(), before.end(), i) == before.end()) made.push_back(i);
    return made;
  }
  // -3 is GameMaker's keyword all. Counting every instance catches a wrong object of whatever
  // kind, which Place() would miss because it looks for one object.
  size_t AllInstances() { return game().Count(-3); }

  static harness::Game* game_;
};

// A static data member that is not inline needs this definition outside the class, or the program
// does not link. It stays null until SetUpTestSuite runs.
harness::Game* LevelCatalogueTest::game_ = nullptr;

TEST_F(LevelCatalogueTest, EveryNamePlacesItsObject) {
  // A name added to the table, or dropped from it, has to be matched by a change of this number.
  // Otherwise the test stops here, before it places anything.
  ASSERT_EQ(kPlacementRows.size(), 258u);
  for (const PlacementRow& row : kPlacementRows) {
    // Adds the display name to the failure messages of this pass of the loop. It matters because
    // the checks below are the same lines for each row.
    SCOPED_TRACE(row.name);
    // No player, and no solid left by an earlier row beside the cell: a spark moves to a block it is made next to.
    for (int32_t leftover : {obj_zazev, obj_solid})
      for (CInstance* p : game().Instances(leftover)) game().Builtin("instance_destroy", {}, p);
    // Column 3 and row 2 in cells of 16 pixels put the corner at (48, 32). The column must stay
    // odd, since the side frame 1 expected of three cannons comes from it. No step is run between
    // placing and reading, so the values are those left by creation, before movement or animation
    // changes them.
    std::vector<CInstance*> made = Place("3,2", row.name, row.object);
    // Guards made[0] below, and also catches a name that places its object twice. An ASSERT leaves
    // the whole test, so after a failure here the later rows are not tried, while the EXPECTs
    // below let the loop go on.
    ASSERT_EQ(made.size(), 1u);
    CInstance* inst = made[0];
    EXPECT_EQ(game().Var(inst, "x").real(), 48 + row.dx);
    EXPECT_EQ(game().Var(inst, "y").real(), 32 + row.dy);
    // Asked from the game by object, so rows with kKeep need no sprite number and stay right if
    // the sprite assigned to an object changes.
    double ownSprite = game().Builtin("object_get_sprite", {row.object}).real();
    EXPECT_EQ(game().Var(inst, "sprite_index").real(), row.sprite == kKeep ? ownSprite : row.sprite);
    // An exact comparison works because the frame has not yet advanced. Running a step before this
    // line would break it for objects that animate.
    EXPECT_EQ(game().Var(inst, "image_index").real(), row.frame);
    // Objects other than lamps need not have a lamp_color variable, so it is read just for the
    // rows that expect a colour.
    if (row.lamp != kKeep) {
      EXPECT_EQ(game().Var(inst, "lamp_color").real(), row.lamp);
    }
  }
}

// Covers how a key becomes a point: the text before the comma times 16 is x, the rest times 16 is
// y, and then the object's own offset is added. Odd keys must still give a place rather than an
// error.
TEST_F(LevelCatalogueTest, KeysAreReadAsColumnCommaRow) {
  struct Case {
    const char* key;
    const char* name;
    int32_t object;
    // The final position in the room, with the object's offset already included, unlike dx and dy
    // in the table above.
    double x, y;
  };
  // "3,2" with a Koopa gives 3 * 16 + 8 = 56 and 2 * 16 = 32. "10,5" gives 160 - 8 = 152 for the
  // quad cannon and 80 + 16 = 96 for the security spawner. "7" gives x = 112 with row 0. In
  // "1,2,3" the row text becomes "23", so y = 23 * 16 = 368. "12,27" gives 192 and 432 + 16 = 448.
  const Case cases[] = {
      {"0,0", "Coin", obj_coin, 0, 0},
      {"3,2", "Koopa", obj_koopa, 56, 32},
      {"10,5", "Quad Cannon", obj_quadcannon, 152, 80},
      {"10,5", "Security Spawner", obj_security_spawner, 160, 96},
      {"7", "Coin", obj_coin, 112, 0},       // no comma: all of it is the column
      {"1,2,3", "Coin", obj_coin, 16, 368},  // later commas dropped: row 23
      {"", "Coin", obj_coin, 0, 0},          // empty parts read as 0
      {"x,y", "Coin", obj_coin, 0, 0},       // so do non-numeric ones
      {"12,27", "Random Horror Spawner", obj_ghostspawn, 192, 448},
  };
  for (const Case& c : cases) {
    // Three of the cases put a coin at (0, 0) and nothing removes the earlier ones. That works
    // because Place() returns new instances and not whatever stands at the point.
    std::vector<CInstance*> made = Place(c.key, c.name, c.object);
    // The key alone would not identify a case, since "10,5" is used with two names.
    ASSERT_EQ(made.size(), 1u) << c.key << " " << c.name;
    EXPECT_EQ(game().Var(made[0], "x").real(), c.x) << c.key << " " << c.name;
    EXPECT_EQ(game().Var(made[0], "y").real(), c.y) << c.key << " " << c.name;
  }
}

// A level may hold several player starts. The first one placed decides the position, and later
// ones must be ignored even if they name another character.
TEST_F(LevelCatalogueTest, OnlyTheFirstPlayerStartPlacesThePlayer) {
  // Set to a value other than the expected 1, so that the check at the end shows that placing the
  // player really wrote it.
  game().SetGlobal("powerup", 3);
  EXPECT_EQ(Place("2,5", "Durian", obj_zazev).size(), 1u);
  // Another character name and a distant column: if this start were used, the player would stand
  // at x = 40 * 16 + 8 = 648 instead of 40.
  EXPECT_EQ(Place("40,5", "Rhubarb", obj_zazev).size(), 0u);
  // Place() counts new instances, so it would not show that the first player had been destroyed or
  // replaced. This count does, and it makes sure that First() has something to return.
  ASSERT_EQ(game().Count(obj_zazev), 1u);
  CInstance* player = game().First(obj_zazev);
  // From key "2,5": 2 * 16 + 8 = 40 across and 5 * 16 = 80 down.
  EXPECT_EQ(game().Var(player, "x").real(), 40);
  EXPECT_EQ(game().Var(player, "y").real(), 80);
  EXPECT_EQ(game().Global("powerup").real(), 1);
}

// Here the player does not come from a start in the level but is already present, and a start must
// then change neither the instances nor the powerup.
TEST_F(LevelCatalogueTest, AnExistingPlayerKeepsItsCharacter) {
  // Created directly, so the script meets a player that it did not place itself. Nothing about
  // this one depends on an earlier start.
  game().Create(obj_zazev, 0, 0);
  game().SetGlobal("powerup", 5);
  // The existing player is in the snapshot taken by Place(), so 0 means that no second one was
  // added.
  EXPECT_EQ(Place("1,1", "Rhubarb", obj_zazev).size(), 0u);
  // A refused start must leave the global alone as well. Were it written before the check for an
  // existing player, the 5 would be lost.
  EXPECT_EQ(game().Global("powerup").real(), 5);
}

// Names must match exactly. Wrong case, a space before or after, an empty text and a number are
// all refused without an error. "durian" is included beside "goomba" so that a player start is
// tried as well as an enemy.
TEST_F(LevelCatalogueTest, NamesOutsideTheTableCreateNothing) {
  // The list is made of Values because one entry is a number. The script has to accept that type
  // without treating it as a position in the table.
  for (Value name : {Value("goomba"), Value("Goomba "), Value(" Goomba"), Value(""), Value(158), Value("durian")}) {
    // Taken anew for each name, so one failure does not spoil the comparison for the names after
    // it.
    size_t before = AllInstances();
    Value result = game().Script("scr_gen_object_level", {"3,2", name});
    EXPECT_EQ(AllInstances(), before) << name.text();
    // The script answers the number 0 for a name that it does not know, which lets a caller tell
    // that nothing was made.
    EXPECT_TRUE(game::NumberIs(result, 0)) << name.text();
  }
}

}  // namespace
