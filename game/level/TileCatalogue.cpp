// The tile catalogue: a placed tile of the level document, and the collision objects its tileset cell
// gives it in the played level.
#include <string>

#include "game/common/Script.h"
#include "game/common/CellKey.h"

using game::Code;
using game::Script;
using game::Value;
using game::kCell;

namespace {

constexpr double kSolidTileDepth = 9;  // "TILES"; "TILES_BG" tiles are drawn at 12 and never collide
constexpr int32_t kTilesetColumns = 40;
constexpr int32_t kClimbNetFirstRow = 27;  // tileset rows from here hold nets, not ladders

// One letter per tileset cell, rows of 40 from the top: A nothing, B solid, C one-way top, D climbable,
// E water, F slippery, G and H solid with a hurting line, I to L slopes, M to P ceiling slopes.
const char kCollision[] =
    "IAJAKLAACCIAJAKLAACCIAJAKLAACCIAAAAAJABA"  // 0
    "ACCAAAAABBACCAAAAABBACCAAAAABBAAAAAAAAAB"  // 1
    "AAAAAAAABBAAAAAAAABBAAAAAAAABBAAAAAAAAAA"  // 2
    "MANAOPCBBBMANAOPCBBBMANAOPCBBBCCCCCCCCAA"  // 3
    "BCBAAABBBBBCBAAABBBBBCBAAABBBBAAAIAAAAAA"  // 4
    "BABAAABBBBBABAAABBBBBABAAABBBBKAKAALALAA"  // 5
    "BBBAAABBBBBBBAAABBBBBBBAAABBBBCCCACAAAAB"  // 6
    "BAAAAAAAAABAAAAAAAAABAAAAAAAAAAAADBAAAKL"  // 7
    "IAJAKLAACCIAJAKLAACCIAJAKLAACCAAADAAAAJA"  // 8
    "ACCAAAAABBACCAAAAABBACCAAAAABBAAAAABBBIA"  // 9
    "AAAAAAAABBAAAAAAAABBAAAAAAAABBBBBBBCBBBB"  // 10
    "MANAOPCBBBMANAOPCBBBMANAOPCBBBBBBABABBBH"  // 11
    "BCBAAABBBBBCBAAABBBBBCBAAABBBBBAAABBBBBG"  // 12
    "BABAAABBBBBABAAABBBBBABAAABBBBBAAABBBBBB"  // 13
    "BBBAAABBBBBBBAAABBBBBBBAAABBBBBBBBIAJACC"  // 14
    "BAAAAAAAAABAAAAAAAAABAAAAAAAAABBBBMANACC"  // 15
    "BBBBBBBBBBBBBBBBBBBBBBBBAAAAAABBKLAAAAAA"  // 16
    "BBBBBBBBBBBBBBBBBBBBBBBBJAKJAKBBOPAAAAAA"  // 17
    "BBBBBBBBBBBBBBBBBBBBBBBBAAAAAAKAALAAAAAA"  // 18
    "BBBBBBBBBBBBBBBBBBBBBBBBAAAAAABBBBCJAIAC"  // 19
    "BBBBBBBBBBBBBBBBBBBBBBBBIALIALABBBAAAAAC"  // 20
    "BBBBBBBBBBBBBBBBBBBBBBBBAAAAAAABBBACBAAA"  // 21
    "BBBBBBBBBBBBBBBBBBBBBBBBAAAAAAABBBAAAAAA"  // 22
    "BBBBBBBBBBBBBBBBBBBBBBBBCCAAAABCBBKLIAJA"  // 23
    "BBBBBBBBBBBBBBBBBBBBBDAAAACCAABABBAAAAAA"  // 24
    "BBBBBBBBBBBBBBBBABBBBDAAACCCAABBBBAAAAAA"  // 25
    "BBBBBBBBBBBBBBBBBBBAADABBBHGAABBBBOPMANA"  // 26
    "BBBBBBBBBBBBBBBBBBBAAAAAAAAAAAAAAAAADDDD"  // 27
    "AAAAAAAAAAAAAAAAAKLBBCBBAAAAAAAAAAAADAAD"  // 28
    "AAAAAAAAAAAAAAAAKAALBABBAAAAAAAAAAAADBAD"  // 29
    "AAAAAAAAAAAAAAAAAAAPBBBACCCAAAAAAAAADDDD"  // 30
    "AAAAAAAAAAAAAAAAAAPBBAAACCCAAAAAAAAADDDD"  // 31
    "AAAAAAAAAAAAAAAAAADDDAAAAAAAAAAAAAAADDDD"  // 32
    "AAAAAAAAAAAAAAAAAADDDAAAAAAAAAAAAAAADDDD"  // 33
    "AAAAAAAAAAAAAAAAAADDDAAACAACCCAAAAAADDDD"  // 34
    "AAAAAAAAAAAAAAAACCCABAAAAAAAAAAAAABCBAAA"  // 35
    "AAAAAAAAAAAAAAAAAAABBAAAAAAAAAAAAABABAAA"  // 36
    "AAAAAAAAAAAAAAAAAAAAABBAAAAAAAAAAABBBAAA"  // 37
    "AAAAAAABAAAAAAAABBBBBBBABBBBBABBAAAAAAAA"  // 38
    "AAAAAAAAAAAAAAAAABBBBBBAABABBBAAABAAAAAA"  // 39
    ;
static_assert(sizeof(kCollision) == 1601);

void InstanceAt(Code& c, double x, double y, int32_t object) { c.call(F_instance_create, {x, y, object}); }

}  // namespace

// (key, value, depth): adds the tile at the room cell `key` from the tileset cell `value`; a
// foreground tile in the level room also gets its collision.
void zbl_Script_scr_gen_tile(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args) {
  Script s("zbl_Script_scr_gen_tile", self, other, result, argc, args);
  game::CellPosition at = game::CellKeyPosition(s, s.arg(0));
  // The tileset cell is read like a room cell; its pixel position is the part of the tileset.
  game::CellPosition part = game::CellKeyPosition(s, s.arg(1));
  Value depth = s.arg(2);
  s.call(F_tile_add, {bg_tiles, part.x, part.y, kCell, kCell, at.x, at.y, depth});
  if (game::NumberIs(depth, kSolidTileDepth) && game::NumberIs(s.get(V_room), rm_template))
    s.script(zbl_Script_scr_gen_collision, {at.x, at.y, part.x / kCell, part.y / kCell});
}

// (x, y, tx, ty): creates the collision objects of tileset cell (tx, ty) for a tile at (x, y).
void zbl_Script_scr_gen_collision(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args) {
  Script s("zbl_Script_scr_gen_collision", self, other, result, argc, args);
  Value x = s.arg(0);
  Value y = s.arg(1);
  Value ty = s.arg(3);
  Value index = Value(ty.real() * kTilesetColumns + s.arg(2).real() + 1);
  std::string letter = s.call(F_string_char_at, {kCollision, index}).text();
  if (letter.size() != 1) return;
  double px = x.real();
  double py = y.real();
  switch (letter[0]) {
    case 'B':
      // A solid cell on the room's top row also stops the player from leaving over the top.
      InstanceAt(s, px, py, game::NumberIs(y, 0) ? obj_stopblock : obj_solid);
      break;
    case 'C':
      InstanceAt(s, px, py, obj_solidtop);
      break;
    case 'D':
      InstanceAt(s, px, py, ty < Value(kClimbNetFirstRow) ? obj_climb : obj_climb_net);
      break;
    case 'E':
      InstanceAt(s, px, py, obj_swim);
      break;
    case 'F':
      InstanceAt(s, px, py, obj_slippery);
      break;
    case 'G':
      InstanceAt(s, px, py, obj_solid);
      InstanceAt(s, px, py - kCell, obj_hurtsolid);
      break;
    case 'H':
      InstanceAt(s, px, py, obj_solid);
      InstanceAt(s, px, py, obj_hurtsolid);
      break;
    case 'I':
      InstanceAt(s, px, py, obj_slope_r);
      break;
    case 'J':
      InstanceAt(s, px, py, obj_slope_l);
      break;
    case 'K':
      InstanceAt(s, px, py, obj_slope_sr);
      break;
    case 'L':
      InstanceAt(s, px, py, obj_slope_sl);
      break;
    case 'M':
      InstanceAt(s, px, py, obj_islope_r);
      break;
    case 'N':
      InstanceAt(s, px, py, obj_islope_l);
      break;
    case 'O':
      InstanceAt(s, px, py, obj_islope_sr);
      break;
    case 'P':
      InstanceAt(s, px, py, obj_islope_sl);
      break;
    default:
      break;
  }
}
