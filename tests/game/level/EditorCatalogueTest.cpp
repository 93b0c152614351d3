// The editor catalogue through the running game: every display name's look on a fresh preview, the
// lights of the light-giving names, and names and targets that select nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/harness/GameHarness.h"

namespace {

using harness::Value;

// image_speed, image_index, image_alpha, x_offset, y_offset, x_direct, y_direct after the look.
struct Fields {
  // The rows of kRows fill these by position, so the order here must not change without rewriting
  // the table. The row {0, 0, 1, 32, 0, -1, 1} of "Left Piranha Plant" reads: no animation, frame
  // 0, opaque, x offset 32, y offset 0, mirrored horizontally and upright.
  double speed, index, alpha, xOffset, yOffset, xDirect, yDirect;
};
// One row of a_s: sprite, frame, x and y offsets, alpha.
struct Layer {
  int32_t sprite;
  // With the sprite in front, this is the column order of a_s: sprite in column 0, then frame, dx,
  // dy and alpha in columns 1 to 4. {438, 45, -4, 12, 0.8} is frame 45 of sprite 438, 4 left and
  // 12 down, at alpha 0.8. ExpectLook reads the cells by these column numbers.
  double frame, dx, dy, alpha;
};
// Colours are zero or more, so a negative number cannot be mistaken for one, and 0 stays free to
// mean black.
constexpr double kNoLight = -1;
// The name must still make exactly one light; only the check of its colour is left out.
constexpr double kOwnColour = -2;  // a light that keeps the light object's own colour

// One expected result of the catalogue script. A row lists the full look and not just what the
// name changes, so a field that a name sets by mistake is caught as well as one it forgets. A new
// name needs a row here and a higher count in the test that walks the table.
struct Row {
  // Passed to the script exactly as written; capitals and spaces count.
  const char* name;
  // The sprite alone does not tell names apart: the nine coloured lamps from "Red Lamp" to "Blue
  // Wall Lamp" share sprite 514 and differ by frame, 66 to 74.
  int32_t sprite;
  Fields fields;
  // In the order of the rows of a_s, with a_l equal to their number. An empty list expects a_l to
  // be 0.
  std::vector<Layer> layers;
  // Colours are packed with red in the low byte. "Red Lamp" has 2105472 = 128 + 32 * 256 + 32 *
  // 65536, so red 128, green 32, blue 32; "Blue Lamp" has 8396832, the same with red and blue
  // exchanged.
  double light;  // the light's colour, or kNoLight / kOwnColour
};

// Every display name with what a fresh preview shows afterwards (fields not listed keep the
// preview's start values: speed 0, frame 0, alpha 1, offsets 0, no mirroring, no layers).
const std::vector<Row> kRows = {
    {"Durian", 0, {0, 0, 1, 8, 0, 1, 1}, {}, kNoLight},
    {"Blackberry", 13, {0, 0, 1, 8, 0, 1, 1}, {}, kNoLight},
    {"Cashew", 26, {0, 0, 1, 8, 0, 1, 1}, {}, kNoLight},
    {"Raspberry", 39, {0, 0, 1, 8, 0, 1, 1}, {}, kNoLight},
    {"Pistachio", 52, {0, 0, 1, 8, 0, 1, 1}, {}, kNoLight},
    {"Tangerine", 65, {0, 0, 1, 8, 0, 1, 1}, {}, kNoLight},
    {"Gooseberry", 78, {0, 0, 1, 8, 0, 1, 1}, {}, kNoLight},
    {"Rhubarb", 91, {0, 0, 1, 8, 0, 1, 1}, {}, kNoLight},
    {"Checkpoint", 508, {0.15, 0, 1, 10, 16, 1, 1}, {{spr_checkpoint, 0, 0, 0, 1}}, kNoLight},
    {"Goal", 508, {0.15, 0, 1, 10, 16, 1, 1}, {{spr_goalpost, 0, 0, 0, 1}}, kNoLight},
    {"Autoscroller", 513, {0, 10, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"NPC Durian",
     0,
     {0, 0, 1, 8, 0, -1, 1},
     {{438, 45, -4, 12, 0.8}, {438, 47, 4, 12, 0.8}, {438, 34, 11, 12, 0.8}},
     kNoLight},
    {"NPC Blackberry",
     13,
     {0, 0, 1, 8, 0, -1, 1},
     {{438, 45, -4, 12, 0.8}, {438, 47, 4, 12, 0.8}, {438, 34, 11, 12, 0.8}},
     kNoLight},
    {"NPC Cashew",
     26,
     {0, 0, 1, 8, 0, -1, 1},
     {{438, 45, -4, 12, 0.8}, {438, 47, 4, 12, 0.8}, {438, 34, 11, 12, 0.8}},
     kNoLight},
    {"NPC Raspberry",
     39,
     {0, 0, 1, 8, 0, -1, 1},
     {{438, 45, -4, 12, 0.8}, {438, 47, 4, 12, 0.8}, {438, 34, 11, 12, 0.8}},
     kNoLight},
    {"NPC Pistachio",
     52,
     {0, 0, 1, 8, 0, -1, 1},
     {{438, 45, -4, 12, 0.8}, {438, 47, 4, 12, 0.8}, {438, 34, 11, 12, 0.8}},
     kNoLight},
    {"NPC Tangerine",
     65,
     {0, 0, 1, 8, 0, -1, 1},
     {{438, 45, -4, 12, 0.8}, {438, 47, 4, 12, 0.8}, {438, 34, 11, 12, 0.8}},
     kNoLight},
    {"NPC Gooseberry",
     78,
     {0, 0, 1, 8, 0, -1, 1},
     {{438, 45, -4, 12, 0.8}, {438, 47, 4, 12, 0.8}, {438, 34, 11, 12, 0.8}},
     kNoLight},
    {"NPC Rhubarb",
     91,
     {0, 0, 1, 8, 0, -1, 1},
     {{438, 45, -4, 12, 0.8}, {438, 47, 4, 12, 0.8}, {438, 34, 11, 12, 0.8}},
     kNoLight},
    {"NPC Clone",
     314,
     {0, 0, 1, 8, 0, -1, 1},
     {{438, 45, -4, 12, 0.8}, {438, 47, 4, 12, 0.8}, {438, 34, 11, 12, 0.8}},
     kNoLight},
    {"NPC Noone",
     438,
     {0, 0, 0.8, 4, 0, 1, 1},
     {{438, 45, -4, 12, 0.8}, {438, 47, 4, 12, 0.8}, {438, 34, 11, 12, 0.8}},
     kNoLight},
    {"Coin", 360, {0.15, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"P-Coin", 361, {0.15, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Ice", 364, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Big Ice", 365, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Ice Coin", 366, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Ice Muncher", 367, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Ice Morvel", 368, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Spring", 369, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Hidden Spring", 370, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Timed Spring", 371, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Super Spring", 372, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Propeller Block", 373, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Key", 401, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"P-Switch", 374, {0.15, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"E-Switch", 376, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Red E-Switch", 377, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"P-Platform", 379, {0.15, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Quicksand", 382, {0.15, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Top Blow Pipe", 514, {0, 18, 1, 8, 0, 1, 1}, {}, kNoLight},
    {"Bottom Blow Pipe", 514, {0, 19, 1, 8, 0, 1, 1}, {}, kNoLight},
    {"Left Blow Pipe", 514, {0, 20, 1, 0, 8, 1, 1}, {}, kNoLight},
    {"Right Blow Pipe", 514, {0, 21, 1, 0, 8, 1, 1}, {}, kNoLight},
    {"Right Wall Triangle", 383, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Inverted Right Wall Triangle", 384, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Left Wall Triangle", 385, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Inverted Left Wall Triangle", 386, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Top Flippers", 387, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Bottom Flippers", 388, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Left Flippers", 389, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Right Flippers", 390, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Falling Spike", 391, {1, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Vase", 396, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Random Horror Spawner", 405, {0, 0, 1, 0, 16, 1, 1}, {{438, 39, 4, 12, 0.8}}, kNoLight},
    {"Security Sensor", 399, {0, 0, 1, 8, 8, 1, 1}, {{spr_security_node, 0, 0, 0, 1}}, 32768},
    {"Security Spawner", 405, {0, 0, 1, 0, 16, 1, 1}, {{438, 50, 4, 12, 0.8}}, kNoLight},
    {"Morvel Project Output", 400, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Morvel Project Input", 400, {0, 1, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Morvel Project Waste Unit", 400, {0, 2, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Moving Platform", 346, {0, 0, 1, 0, 0, 1, 1}, {{438, 44, 20, 4, 0.8}}, kNoLight},
    {"Touch-Start Moving Platform", 346, {0, 0, 1, 0, 0, 1, 1}, {{438, 51, 20, 4, 0.8}}, kNoLight},
    {"Falling Platform", 346, {0, 0, 1, 0, 0, 1, 1}, {{438, 37, 20, 4, 0.8}}, kNoLight},
    {"Donut", 347, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Red Donut", 348, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Spinning Platform", 349, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Timed Platform", 350, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Arrow Platform", 351, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Moving Pipe", 352, {0, 0, 1, 0, 0, 1, 1}, {{438, 44, 12, 4, 0.8}}, kNoLight},
    {"Block Train", 353, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Bouncer", 354, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"H Expand Platform",
     130,
     {0, 0, 1, 0, 0, 1, 1},
     {{spr_flipblock, 0, 16, 0, 0.5},
      {spr_flipblock, 0, 32, 0, 0.5},
      {spr_flipblock, 0, -16, 0, 0.5},
      {spr_flipblock, 0, -32, 0, 0.5}},
     kNoLight},
    {"V Expand Platform",
     130,
     {0, 0, 1, 0, 0, 1, 1},
     {{spr_flipblock, 0, 0, 16, 0.5},
      {spr_flipblock, 0, 0, 32, 0.5},
      {spr_flipblock, 0, 0, -16, 0.5},
      {spr_flipblock, 0, 0, -32, 0.5}},
     kNoLight},
    {"HV Expand Platform",
     130,
     {0, 0, 1, 0, 0, 1, 1},
     {{spr_flipblock, 0, 16, 0, 0.5},
      {spr_flipblock, 0, 32, 0, 0.5},
      {spr_flipblock, 0, -16, 0, 0.5},
      {spr_flipblock, 0, -32, 0, 0.5},
      {spr_flipblock, 0, 0, 16, 0.5},
      {spr_flipblock, 0, 0, 32, 0.5},
      {spr_flipblock, 0, 0, -16, 0.5},
      {spr_flipblock, 0, 0, -32, 0.5}},
     kNoLight},
    {"Left Conveyor Belt", 355, {1, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Right Conveyor Belt", 356, {1, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Moving Rope", 357, {0, 0, 1, 0, 0, 1, 1}, {{spr_movingrope, 2, 0, 16, 1}}, kNoLight},
    {"Touch-Start Moving Rope",
     357,
     {0, 0, 1, 0, 0, 1, 1},
     {{spr_movingrope, 2, 0, 16, 1}, {438, 51, 4, 4, 0.8}},
     kNoLight},
    {"Moving Saw", 358, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Skull Raft", 359, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Gun", 410, {0, 0, 1, 8, 0, 1, 1}, {}, kNoLight},
    {"Rapidfire Gun", 411, {0, 0, 1, 8, 0, 1, 1}, {}, kNoLight},
    {"Piercing Gun", 412, {0, 0, 1, 8, 0, 1, 1}, {}, kNoLight},
    {"Improved Gun", 413, {0, 0, 1, 8, 0, 1, 1}, {}, kNoLight},
    {"Improved Rapidfire Gun", 414, {0, 0, 1, 8, 0, 1, 1}, {}, kNoLight},
    {"Xtreme Gun", 415, {0, 0, 1, 8, 0, 1, 1}, {}, kNoLight},
    {"Rocket Launcher", 416, {0, 0, 1, 8, 0, 1, 1}, {}, kNoLight},
    {"Angled Rocket Launcher", 417, {0, 0, 1, 8, 0, 1, 1}, {}, kNoLight},
    {"Homing Rocket Launcher", 418, {0, 0, 1, 8, 0, 1, 1}, {}, kNoLight},
    {"Grenade Launcher", 420, {0, 0, 1, 8, 0, 1, 1}, {}, kNoLight},
    {"Laser", 422, {0, 0, 1, 8, 0, 1, 1}, {}, kNoLight},
    {"Ray Laser", 423, {0, 0, 1, 8, 0, 1, 1}, {}, kNoLight},
    {"Flamethrower", 424, {0, 0, 1, 8, 0, 1, 1}, {}, kNoLight},
    {"Torch Fire", 318, {0.15, 0, 1, 0, 0, 1, 1}, {}, 3176640},
    {"Lightable Torch Fire", 318, {0, 0, 1, 0, 0, 1, 1}, {}, 3176640},
    {"Ghost Fire", 321, {0.15, 0, 1, 0, 0, 1, 1}, {}, 12071008},
    {"Torch Fire 2", 319, {0.15, 0, 1, 0, 0, 1, 1}, {}, 3176640},
    {"Candle Fire", 320, {0.15, 0, 1, 0, 0, 1, 1}, {}, 3176640},
    {"Lamp", 322, {0, 0, 1, 0, 0, 1, 1}, {}, kOwnColour},
    {"Hanging Lamp", 322, {0, 1, 1, 0, 0, 1, 1}, {}, kOwnColour},
    {"Wall Lamp", 322, {0, 2, 1, 0, 0, 1, 1}, {}, kOwnColour},
    {"Red Lamp", 514, {0, 66, 1, 0, 0, 1, 1}, {}, 2105472},
    {"Red Hanging Lamp", 514, {0, 67, 1, 0, 0, 1, 1}, {}, 2105472},
    {"Red Wall Lamp", 514, {0, 68, 1, 0, 0, 1, 1}, {}, 2105472},
    {"Green Lamp", 514, {0, 69, 1, 0, 0, 1, 1}, {}, 2129952},
    {"Green Hanging Lamp", 514, {0, 70, 1, 0, 0, 1, 1}, {}, 2129952},
    {"Green Wall Lamp", 514, {0, 71, 1, 0, 0, 1, 1}, {}, 2129952},
    {"Blue Lamp", 514, {0, 72, 1, 0, 0, 1, 1}, {}, 8396832},
    {"Blue Hanging Lamp", 514, {0, 73, 1, 0, 0, 1, 1}, {}, 8396832},
    {"Blue Wall Lamp", 514, {0, 74, 1, 0, 0, 1, 1}, {}, 8396832},
    {"Zoda House", 330, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Zoda House 2", 330, {0, 1, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Zoda House 3", 330, {0, 2, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Blue Waterfall", 327, {0.15, 0, 0.5, 0, 0, 1, 1}, {}, kNoLight},
    {"Red Waterfall", 328, {0.15, 0, 0.5, 0, 0, 1, 1}, {}, kNoLight},
    {"Green Waterfall", 329, {0.15, 0, 0.5, 0, 0, 1, 1}, {}, kNoLight},
    {"Vine", 146, {0.15, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Muncher", 331, {0.15, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Muncher 2", 332, {0.15, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Jelectro", 333, {0.15, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Lava", 334, {0.15, 0, 1, 0, 0, 1, 1}, {}, 1058880},
    {"Lava Right Slope", 335, {0.15, 0, 1, 0, 0, 1, 1}, {}, 1058880},
    {"Lava Left Slope", 336, {0.15, 0, 1, 0, 0, 1, 1}, {}, 1058880},
    {"Lava Right Steep Slope", 337, {0.15, 0, 1, 0, 0, 1, 1}, {}, 1058880},
    {"Lava Left Steep Slope", 338, {0.15, 0, 1, 0, 0, 1, 1}, {}, 1058880},
    {"Question Block", 106, {0.15, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Multicoin Block", 106, {0.15, 0, 1, 0, 0, 1, 1}, {{438, 44, 0, 4, 0.8}, {438, 34, 8, 4, 0.8}}, kNoLight},
    {"Multicoin Morvel Block", 106, {0.15, 0, 1, 0, 0, 1, 1}, {{438, 44, 0, 4, 0.8}, {438, 44, 8, 4, 0.8}}, kNoLight},
    {"Coin Chain Block", 106, {0.15, 0, 1, 0, 0, 1, 1}, {{438, 34, 0, 4, 0.8}, {438, 34, 8, 4, 0.8}}, kNoLight},
    {"Hidden Block", 106, {0.15, 0, 0.7, 0, 0, 1, 1}, {}, kNoLight},
    {"Triple Block", 108, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Triple Hidden Block", 108, {0, 0, 0.7, 0, 0, 1, 1}, {}, kNoLight},
    {"Spiked Block", 109, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Winged Block", 110, {0.15, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Bump Block", 119, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Brick", 120, {0.15, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Blue Brick", 121, {0.15, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Green Brick", 125, {0.15, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Bomb Brick", 127, {0.15, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Grenade Block", 297, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Flip Block", 130, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Note Block", 131, {0.15, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Hidden Note Block", 131, {0.15, 0, 0.7, 0, 0, 1, 1}, {}, kNoLight},
    {"Yellow Note Block", 132, {0.15, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Hidden Yellow Note Block", 132, {0.15, 0, 0.7, 0, 0, 1, 1}, {}, kNoLight},
    {"Warp Note Block", 133, {0.15, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Hidden Warp Note Block", 133, {0.15, 0, 0.7, 0, 0, 1, 1}, {}, kNoLight},
    {"Message Block", 134, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"POW Block", 136, {0.15, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Water Level Block", 139, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Code Input Block", 135, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"On Off Block", 137, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"On Off Platform", 138, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Gray Star Block", 114, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Gray Bomb Block", 115, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Gray Shell Block", 116, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Gray Switch Block", 117, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Gray Shoe Block", 118, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Goomba", 147, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Rotten Goomba", 148, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Paragoomba", 149, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Galoomba", 153, {0, 0, 1, 8, 0, 1, 1}, {}, kNoLight},
    {"Parachute Galoomba", 155, {0, 0, 1, 8, 0, 1, 1}, {}, kNoLight},
    {"Koopa", 157, {0, 0, 1, 8, 0, 1, 1}, {}, kNoLight},
    {"Red Koopa", 160, {0, 0, 1, 8, 0, 1, 1}, {}, kNoLight},
    {"Hyper Koopa", 163, {0, 0, 1, 8, 0, 1, 1}, {}, kNoLight},
    {"Parakoopa", 166, {0, 0, 1, 8, 0, 1, 1}, {}, kNoLight},
    {"Red Parakoopa", 167, {0, 0, 1, 8, 0, 1, 1}, {}, kNoLight},
    {"Hyper Parakoopa", 168, {0, 0, 1, 8, 0, 1, 1}, {}, kNoLight},
    {"Jumping Koopa", 166, {0, 0, 1, 8, 0, 1, 1}, {{438, 41, 4, 4, 0.8}}, kNoLight},
    {"Rex", 171, {0, 0, 1, 8, 0, 1, 1}, {}, kNoLight},
    {"Spike", 174, {0, 0, 1, 8, 0, 1, 1}, {}, kNoLight},
    {"Hoopster", 177, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Ninji", 179, {0, 0, 1, 8, 0, 1, 1}, {}, kNoLight},
    {"Cheep Cheep", 212, {0, 0, 1, 8, 0, 1, 1}, {}, kNoLight},
    {"Green Cheep Cheep", 213, {0, 0, 1, 8, 0, 1, 1}, {}, kNoLight},
    {"Spiked Cheep Cheep", 214, {0, 0, 1, 8, 0, 1, 1}, {}, kNoLight},
    {"Urchin", 210, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Torpedo Ted", 216, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Porcu Puffer", 220, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Fishbone", 222, {0, 0, 1, 8, 0, 1, 1}, {}, kNoLight},
    {"Blooper", 224, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Nipper", 226, {0, 0, 1, 8, 0, 1, 1}, {}, kNoLight},
    {"Monty Mole", 229, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Lakitu", 234, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Vulcano Lotus", 237, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Dino Torch", 240, {0, 0, 1, 8, 0, 1, 1}, {}, kNoLight},
    {"Fire Snake", 243, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Pokey", 245, {0, 0, 1, 8, 0, 1, 1}, {}, kNoLight},
    {"Panser", 247, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Hammer Bro", 292, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Bomb Bro", 295, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Amazing Flying Bomb Bro",
     309,
     {0.15, 0, 1, 0, 0, 1, 1},
     {{spr_flyingbro, 0, 16, -32, 1},
      {spr_flyingbro_platform, 0, 128, 0, 0.5},
      {spr_flyingbro_platform, 0, 64, 64, 0.5}},
     kNoLight},
    {"Charging Chuck", 302, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Clone", 311, {0, 0, 1, 8, 0, 1, 1}, {}, kNoLight},
    {"Clone Bro", 312, {0, 0, 1, 8, 0, 1, 1}, {}, kNoLight},
    {"Patrolling Clone", 311, {0, 0, 1, 8, 0, 1, 1}, {{438, 47, 4, 12, 0.8}}, kNoLight},
    {"Patrolling Clone Bro", 312, {0, 0, 1, 8, 0, 1, 1}, {{438, 47, 4, 12, 0.8}}, kNoLight},
    {"Pentagram Clone", 315, {0, 0, 1, 8, 16, 1, 1}, {{spr_warbro_monster, 0, 8, 0, 1}}, kNoLight},
    {"Spiny", 181, {0, 0, 1, 8, 0, 1, 1}, {}, kNoLight},
    {"Ceiling Spiny", 181, {0, 0, 1, 8, 16, 1, -1}, {}, kNoLight},
    {"Piranha Plant", 184, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Down Piranha Plant", 184, {0, 0, 1, 0, 32, 1, -1}, {}, kNoLight},
    {"Right Piranha Plant", 185, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Left Piranha Plant", 185, {0, 0, 1, 32, 0, -1, 1}, {}, kNoLight},
    {"Red Piranha Plant", 186, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Down Red Piranha Plant", 186, {0, 0, 1, 0, 32, 1, -1}, {}, kNoLight},
    {"Right Red Piranha Plant", 187, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Left Red Piranha Plant", 187, {0, 0, 1, 32, 0, -1, 1}, {}, kNoLight},
    {"Short Piranha Plant", 188, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Down Short Piranha Plant", 188, {0, 0, 1, 0, 32, 1, -1}, {}, kNoLight},
    {"Jump Piranha Plant", 189, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Red Jump Piranha Plant", 190, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Fire Piranha Plant", 191, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Down Fire Piranha Plant", 191, {0, 0, 1, 0, 32, 1, -1}, {}, kNoLight},
    {"Right Fire Piranha Plant", 192, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Left Fire Piranha Plant", 192, {0, 0, 1, 32, 0, -1, 1}, {}, kNoLight},
    {"Red Fire Piranha Plant", 193, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Down Red Fire Piranha Plant", 193, {0, 0, 1, 0, 32, 1, -1}, {}, kNoLight},
    {"Right Red Fire Piranha Plant", 194, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Left Red Fire Piranha Plant", 194, {0, 0, 1, 32, 0, -1, 1}, {}, kNoLight},
    {"Swooper", 196, {0, 0, 1, 8, 0, 1, 1}, {}, kNoLight},
    {"Buster Beetle", 199, {0, 0, 1, 8, 0, 1, 1}, {}, kNoLight},
    {"Nokobon", 202, {0, 0, 1, 8, 0, 1, 1}, {}, kNoLight},
    {"Spiketop", 205, {0, 0, 1, 8, 0, 1, 1}, {}, kNoLight},
    {"Blargg", 209, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Dry Bones", 250, {0, 0, 1, 8, 0, 1, 1}, {}, kNoLight},
    {"Bony Beetle", 253, {0, 0, 1, 8, 0, 1, 1}, {}, kNoLight},
    {"Thwomp", 257, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Podoboo", 259, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Net Koopa", 260, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Red Net Koopa", 263, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Hyper Net Koopa", 264, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Net Spark", 265, {0, 0, 1, 0, 0, 1, 1}, {{438, 45, 4, 4, 0.8}}, kNoLight},
    {"Little Spark", 265, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Fast Spark", 265, {0, 0, 1, 0, 0, 1, 1}, {{438, 37, 4, 4, 0.8}}, kNoLight},
    {"Large Spark", 266, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Rotodisc", 267, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Firebar",
     480,
     {0.3, 0, 1, 8, 0, 1, 1},
     {{spr_fireball, 0, 8, -8, 0.8},
      {spr_fireball, 0, 8, -16, 0.8},
      {spr_fireball, 0, 8, -24, 0.8},
      {spr_fireball, 0, 8, -32, 0.8},
      {spr_fireball, 0, 8, -40, 0.8}},
     kNoLight},
    {"Large Firebar",
     480,
     {0.3, 0, 1, 8, 0, 1, 1},
     {{spr_fireball, 0, 8, -8, 0.8},
      {spr_fireball, 0, 8, -16, 0.8},
      {spr_fireball, 0, 8, -24, 0.8},
      {spr_fireball, 0, 8, -32, 0.8},
      {spr_fireball, 0, 8, -40, 0.8},
      {spr_fireball, 0, 8, -48, 0.8},
      {spr_fireball, 0, 8, -56, 0.8},
      {spr_fireball, 0, 8, -64, 0.8},
      {spr_fireball, 0, 8, -72, 0.8},
      {spr_fireball, 0, 8, -80, 0.8}},
     kNoLight},
    {"Grinder", 268, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Line Grinder", 268, {0, 0, 1, 0, 0, 1, 1}, {{438, 75, 4, 4, 0.8}}, kNoLight},
    {"Bounce Podoboo", 270, {0, 0, 1, 8, 0, 1, 1}, {}, kNoLight},
    {"Mechakoopa", 271, {0, 0, 1, 8, 0, 1, 1}, {}, kNoLight},
    {"Fire Chomp", 304, {0, 1, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Bobomb", 274, {0, 0, 1, 8, 0, 1, 1}, {}, kNoLight},
    {"Parachute Bobomb", 276, {0, 0, 1, 8, 0, 1, 1}, {}, kNoLight},
    {"Bullet Bill", 278, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Side Bullet Bill", 279, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Homing Bullet Bill", 278, {0, 2, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Diagonal Cannon", 282, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Bobomb Cannon", 282, {0, 0, 1, 0, 0, 1, 1}, {{438, 33, 4, 4, 0.8}}, kNoLight},
    {"Side Cannon", 285, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Quad Cannon", 286, {0, 0, 1, -8, 0, 1, 1}, {}, kNoLight},
    {"Right Engine", 516, {0, 96, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Left Engine", 516, {0, 97, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Up Engine", 516, {0, 98, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Down Engine", 516, {0, 99, 1, 0, 0, 1, 1}, {}, kNoLight},
    {"Rocky Wrench", 289, {0, 0, 1, 0, 0, 1, 1}, {}, kNoLight},
};

// Applies catalogue names to preview instances and compares the instance variables with the table.
// One game serves the whole suite, so previews and lights made by one test are still there in the
// next. A test must therefore count lights before and after its own calls and never expect an
// absolute number, and it must make its own preview instead of looking for an existing one.
class EditorCatalogueTest : public ::testing::Test {
 protected:
  // Runs once, before the suite's first test, so the game is started a single time instead of once
  // for each test.
  static void SetUpTestSuite() { game_ = new harness::Game(); }
  static void TearDownTestSuite() {
    delete game_;
    // Cleared so that the pointer does not keep pointing at a deleted game once the suite is over.
    game_ = nullptr;
  }
  // Checked before each test, as the game was made outside of them: if it did not start, the test
  // fails here and its body is not run.
  void SetUp() override { ASSERT_TRUE(game_->started()); }

  // Valid from SetUpTestSuite to TearDownTestSuite; outside that span the pointer is null.
  harness::Game& game() { return *game_; }

  // A preview as its Create event leaves it.
  CInstance* Preview(int32_t object, double x, double y) {
    // The sprite is not set below: it stays as creation leaves it, which is what the test of
    // unknown names relies on when it expects -1.
    CInstance* p = game().Create(object, x, y);
    // These are the start values that rows of kRows take for granted. Setting a_l to 0 is enough
    // to have no layers, because the rows of a_s count only up to a_l. The entries without a type
    // take theirs from the one that spells out std::pair, so that one must keep it.
    for (auto [name, v] : {std::pair{"x_offset", 0}, {"y_offset", 0}, {"x_direct", 1}, {"y_direct", 1}, {"a_l", 0}})
      game().SetVar(p, name, v);
    // With the speed at 0 the preview's own frame does not advance, and a speed found later was
    // given by the script.
    game().SetVar(p, "image_speed", 0);
    return p;
  }
  // The script takes its target as a number, so the instance's id is passed and not the pointer
  // that the harness uses.
  Value Id(CInstance* inst) { return game().Var(inst, "id"); }
  // One cell of the layer table. It does not look at a_l, so it also reaches rows past the current
  // layer count, which the last test makes use of; the row must have been written at some time.
  double LayerCell(CInstance* inst, int32_t row, int32_t column) {
    return game().VarAt(inst, "a_s", row, column).real();
  }
  // Compares a preview with its row, first the single fields, then the layers. A field that
  // differs does not stop the others from being checked, so one run shows everything wrong with a
  // name. Lights are separate instances and are left to the caller.
  void ExpectLook(CInstance* p, const Row& row) {
    // Puts the catalogue name in each failure message below, which would otherwise show just two
    // numbers.
    SCOPED_TRACE(row.name);
    const Fields& f = row.fields;
    EXPECT_EQ(game().Var(p, "sprite_index").real(), row.sprite);
    // 0.15 and 0.3 have no exact binary form, and a single-precision copy is off by about 1e-8.
    // The tolerance accepts that and still tells any two speeds in the table apart.
    EXPECT_NEAR(game().Var(p, "image_speed").real(), f.speed, 1e-6);
    EXPECT_EQ(game().Var(p, "image_index").real(), f.index);
    // As for the speed: 0.8 and 0.7 may come back rounded to single precision.
    EXPECT_NEAR(game().Var(p, "image_alpha").real(), f.alpha, 1e-6);
    EXPECT_EQ(game().Var(p, "x_offset").real(), f.xOffset);
    EXPECT_EQ(game().Var(p, "y_offset").real(), f.yOffset);
    EXPECT_EQ(game().Var(p, "x_direct").real(), f.xDirect);
    EXPECT_EQ(game().Var(p, "y_direct").real(), f.yDirect);
    // Must be fatal: with fewer layers than expected, the loop below would read cells that the
    // script may never have written. It ends this function only; the caller goes on to the light.
    ASSERT_EQ(game().Var(p, "a_l").real(), double(row.layers.size()));
    for (size_t i = 0; i < row.layers.size(); ++i) {
      const Layer& l = row.layers[i];
      // The position in the row's list is the row in a_s, so the same layers in another order
      // fail.
      int32_t r = int32_t(i);
      EXPECT_EQ(LayerCell(p, r, 0), l.sprite) << "layer " << i;
      EXPECT_EQ(LayerCell(p, r, 1), l.frame) << "layer " << i;
      EXPECT_EQ(LayerCell(p, r, 2), l.dx) << "layer " << i;
      EXPECT_EQ(LayerCell(p, r, 3), l.dy) << "layer " << i;
      // Tighter than for image_alpha: 0.8 rounded to single precision is off by about 1.2e-8 and
      // would fail, so a_s has to keep the value in double precision.
      EXPECT_NEAR(LayerCell(p, r, 4), l.alpha, 1e-9) << "layer " << i;
    }
  }

  static harness::Game* game_;
};

// A static member that is only declared in the class needs this one definition. It stays null
// until SetUpTestSuite makes the game.
harness::Game* EditorCatalogueTest::game_ = nullptr;

// Walks the whole table, each name on a new preview, and checks the look and then the light. To
// find the light that a call made, the lights are listed before and after it.
TEST_F(EditorCatalogueTest, EveryNameGivesItsLookAndLight) {
  // Has to be changed together with the table; it catches rows lost or doubled by accident.
  ASSERT_EQ(kRows.size(), 258u);
  double x = 0;
  for (const Row& row : kRows) {
    // Each preview gets an x of its own, from 16 for the first row to 258 * 16 = 4128 for the
    // last, so a light placed at another preview's point is noticed.
    x += 16;
    CInstance* p = Preview(obj_editor_object, x, 48);
    // Lights of earlier rows are never removed, so the list grows along the table and has to be
    // taken again for each row.
    std::vector<CInstance*> before = game().Instances(obj_editor_light);
    game().Script("scr_gen_object_editor", {Id(p), row.name});
    ExpectLook(p, row);
    std::vector<CInstance*> after = game().Instances(obj_editor_light);
    // A name without light must leave the number of lights as it was, and there is then no light
    // to look at.
    if (row.light == kNoLight) {
      EXPECT_EQ(after.size(), before.size()) << row.name;
      continue;
    }
    // Exactly one more. Being fatal, it ends the whole walk at the first light-giving name that
    // makes none or several.
    ASSERT_EQ(after.size(), before.size() + 1) << row.name;
    CInstance* light = nullptr;
    // The new light is the one that was not in the earlier list. The search does not depend on the
    // order in which instances are returned.
    for (CInstance* l : after)
      if (std::find(before.begin(), before.end(), l) == before.end()) light = l;
    // Guards the reads below against a null pointer: the list could be one longer and still hold
    // no unknown instance if the pointers repeated.
    ASSERT_NE(light, nullptr);
    // At the preview's own point, not shifted by its offsets.
    EXPECT_EQ(game().Var(light, "x").real(), x) << row.name;
    // "Security Sensor" is the one light-giving row with offsets, 8 and 8, so it alone can show
    // that they are left out: its light has y 48, not 56.
    EXPECT_EQ(game().Var(light, "y").real(), 48) << row.name;
    // For kOwnColour the row holds a marker and not a colour, so there is nothing to compare.
    if (row.light != kOwnColour) {
      EXPECT_EQ(game().Var(light, "light_color").real(), row.light) << row.name;
    }
    // The one name whose light also gets another mask. The conversion to std::string is needed, as
    // == between two const char pointers would compare addresses and not the text.
    if (std::string(row.name) == "Security Sensor") {
      EXPECT_EQ(game().Var(light, "light_mask").real(), spr_triangledark);
    }
  }
  // A preview can look right although the game reported an error on the way, so the output is
  // searched as well, and printed in full on failure.
  EXPECT_EQ(game().DebugOutput().find("ERROR"), std::string::npos) << game().DebugOutput();
}

// A name has to match exactly. The near misses differ from a real one by case, by a space before
// or after, or by a line break; an empty name and a number are tried too. None may change the
// preview or make a light.
TEST_F(EditorCatalogueTest, NamesOutsideTheTableLeaveThePreviewAsItWas) {
  for (Value name :
       {Value("goomba"), Value("Goomba "), Value(" Goomba"), Value("GOOMBA"), Value(""), Value(158), Value("Lamp\n")}) {
    // A new preview for each name, so a change made by one of them cannot hide in, or spoil, the
    // check of the next.
    CInstance* p = Preview(obj_editor_object, 0, 0);
    size_t lights = game().Count(obj_editor_light);
    game().Script("scr_gen_object_editor", {Id(p), name});
    // The rows of the table have sprites of 0 and up, so -1 shows that none of them was applied.
    // Comparing with 0 would not do: that is the sprite of "Durian".
    EXPECT_EQ(game().Var(p, "sprite_index").real(), -1) << name.text();
    EXPECT_EQ(game().Var(p, "x_offset").real(), 0) << name.text();
    EXPECT_EQ(game().Var(p, "a_l").real(), 0) << name.text();
    EXPECT_EQ(game().Count(obj_editor_light), lights) << name.text();
  }
}

// The target's object decides about the light: the same call on an obj_editor_object would make
// one, as the table test shows for "Red Lamp".
TEST_F(EditorCatalogueTest, TheBrushGetsTheLookButNoLight) {
  CInstance* brush = Preview(obj_editor_sticky, 32, 32);
  size_t lights = game().Count(obj_editor_light);
  game().Script("scr_gen_object_editor", {Id(brush), "Red Lamp"});
  EXPECT_EQ(game().Var(brush, "sprite_index").real(), spr_editor_item_icons);
  // The frame of "Red Lamp" in kRows, so the brush gets the same look as a placed object.
  EXPECT_EQ(game().Var(brush, "image_index").real(), 66);
  EXPECT_EQ(game().Count(obj_editor_light), lights);
}

// A light is added by each call and does not replace that of the call before. Whoever applies a
// name to the same preview again has to remove the old light first if a single one is wanted.
TEST_F(EditorCatalogueTest, EachApplicationOfALightNameMakesOneMoreLight) {
  CInstance* p = Preview(obj_editor_object, 64, 64);
  size_t lights = game().Count(obj_editor_light);
  game().Script("scr_gen_object_editor", {Id(p), "Lava"});
  game().Script("scr_gen_object_editor", {Id(p), "Lava"});
  // Two calls on one preview, so two lights more than before.
  EXPECT_EQ(game().Count(obj_editor_light), lights + 2);
}

TEST_F(EditorCatalogueTest, TargetsAreWithTargets) {
  // A fractional id is truncated to the instance; an object names all its instances and children's.
  CInstance* a = Preview(obj_editor_object, 0, 0);
  // With 0.75 added, rounding to the nearest number would give the next id and miss the preview.
  // Only dropping the fraction finds it.
  game().Script("scr_gen_object_editor", {Id(a).real() + 0.75, "Coin"});
  EXPECT_EQ(game().Var(a, "sprite_index").real(), spr_coin);

  CInstance* b = Preview(obj_editor_object, 16, 0);
  // Neither preview was made from this object: they are reached because obj_editor_object descends
  // from it. Previews left by earlier tests can be reached as well, which does no harm, as "Vase"
  // makes no light and the lights are counted after it.
  game().Script("scr_gen_object_editor", {obj_editor_placeparent, "Vase"});
  EXPECT_EQ(game().Var(a, "sprite_index").real(), spr_vase);
  EXPECT_EQ(game().Var(b, "sprite_index").real(), spr_vase);

  // noone selects nothing and makes no light.
  size_t lights = game().Count(obj_editor_light);
  // -4 is the keyword noone. "Lamp" is used because it makes a light for a real target, so an
  // unchanged count shows that the script did nothing.
  game().Script("scr_gen_object_editor", {-4, "Lamp"});
  EXPECT_EQ(game().Count(obj_editor_light), lights);
}

// The layer table is not emptied when a look is applied; a_l alone says how many rows are in use.
// Code that draws or copies the layers must stop at a_l and not at the height of a_s.
TEST_F(EditorCatalogueTest, AShorterLayerListLeavesTheOldRowsUndrawn) {
  CInstance* p = Preview(obj_editor_object, 0, 0);
  // Writes ten layers, rows 0 to 9, at heights from -8 to -80.
  game().Script("scr_gen_object_editor", {Id(p), "Large Firebar"});
  // Writes five layers, rows 0 to 4, and leaves rows 5 to 9 as they were.
  game().Script("scr_gen_object_editor", {Id(p), "Firebar"});
  EXPECT_EQ(game().Var(p, "a_l").real(), 5);
  // Row 9 is the tenth layer of "Large Firebar" and column 3 its y offset.
  EXPECT_EQ(LayerCell(p, 9, 3), -80);  // still there, past a_l
}

}  // namespace
