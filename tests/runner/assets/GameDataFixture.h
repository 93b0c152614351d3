// Small game-data files made with the builder library for the loader tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "runner/assets/Code_Link.h"
#include "runner/assets/Extension_Main.h"
#include "runner/assets/Option_Main.h"
#include "runner/assets/Runner_Form.h"
#include "tools/builder/FormWriter.h"
#include "tools/builder/SourceReader.h"

namespace fixture {

// Fills the whole image with one 32-bit pixel value; the size_t cast makes the product of w and h
// a size_t rather than an int.
inline zbb::Image Solid(int w, int h, uint32_t rgba) {
  zbb::Image img;
  img.w = w;
  img.h = h;
  img.px.assign(size_t(w) * h, rgba);
  return img;
}

// Three objects (parent, child, grandchild), a sprite, a background, a path, a script, a time line and two rooms.
inline zbb::Game MiniGame() {
  // References between assets are positions in the lists of g, so the order of the pushes matters:
  // the tests address sprites, objects and rooms by these numbers.
  zbb::Game g;
  zbb::Sprite s;
  s.name = "spr_block";
  s.w = 32; s.h = 32; s.xo = 16; s.yo = 0;
  s.bbox[0] = 1; s.bbox[1] = 2; s.bbox[2] = 30; s.bbox[3] = 31;
  s.collisionKind = 1;
  s.maskKind = "precise";
  zbb::Image f = Solid(32, 32, 0);
  f.px[0] = 0xFF0000FF;      // (0, 0) solid
  // Pixels are stored row by row, so (x, y) is at 32 * y + x: (9, 5) is element 169.
  f.px[32 * 5 + 9] = 0xFF00FF00;  // (9, 5) solid
  zbb::Image f1 = Solid(32, 32, 0);
  f1.px[32 * 31 + 31] = 0xFFFFFFFF;  // (31, 31) solid in frame 1 only
  s.frames = {f, f1};
  g.sprites.push_back(s);
  // The copy keeps the size, origin and bounding box of spr_block; the name, both kinds and the
  // frames are replaced. It has one frame where spr_block has two, which shifts the words after
  // the frame list in its record.
  zbb::Sprite r = s;
  r.name = "spr_rot";
  r.collisionKind = 2;
  r.maskKind = "rotrect";
  r.frames = {Solid(32, 32, 0xFF123456)};
  g.sprites.push_back(r);

  zbb::Background b;
  b.name = "bg_sky";
  b.image = Solid(64, 16, 0xFF808080);
  g.backgrounds.push_back(b);

  zbb::Path p;
  p.name = "pth_square";
  p.closed = true;
  p.kind = 0;
  p.points = {{0, 0, 100}, {10, 0, 100}, {10, 10, 100}, {0, 10, 100}};
  g.paths.push_back(p);

  g.scripts.push_back({"scr_one", g.CodeIndex("zbl_Script_scr_one")});
  g.scripts.push_back({"scr_two", g.CodeIndex("zbl_Script_scr_two")});

  zbb::Timeline tl;
  tl.name = "tl_main";
  tl.moments = {{0, g.CodeIndex("zbl_Timeline_tl_main_0")},
                {1, g.CodeIndex("zbl_Timeline_tl_main_1")},
                {5, g.CodeIndex("zbl_Timeline_tl_main_5")}};
  g.timelines.push_back(tl);
  zbb::Timeline back;
  back.name = "tl_back";
  back.moments = {{5, g.CodeIndex("zbl_Timeline_tl_back_5")}, {10, g.CodeIndex("zbl_Timeline_tl_back_10")}};
  g.timelines.push_back(back);

  zbb::Object parent;
  parent.name = "obj_parent";
  parent.sprite = 0;
  parent.depth = 10;
  // Each entry is event type, subtype and code index. The step event (3, 0) is defined again by
  // the child and the grandchild, while the create and alarm events exist on the parent alone.
  parent.events = {{0, 0, g.CodeIndex("zbl_Object_obj_parent_Create_0")},
                   {2, 3, g.CodeIndex("zbl_Object_obj_parent_Alarm_3")},
                   {3, 0, g.CodeIndex("zbl_Object_obj_parent_Step_0")},
                   {4, 3, g.CodeIndex("zbl_Object_obj_parent_Collision_3")}};
  zbb::Object child;
  child.name = "obj_child";
  // Parents are indices into g.objects as assigned below: 0 is obj_parent, 1 obj_child and 3
  // obj_other. Reordering that list changes the inheritance.
  child.parent = 0;
  child.solid = true;
  child.events = {{3, 0, g.CodeIndex("zbl_Object_obj_child_Step_0")}};
  zbb::Object grand;
  grand.name = "obj_grand";
  grand.parent = 1;
  grand.persistent = true;
  grand.events = {{3, 0, g.CodeIndex("zbl_Object_obj_grand_Step_0")}};
  zbb::Object other;
  other.name = "obj_other";
  // Three events of one type give this object an event list with several entries, which the shared
  // event record case needs.
  other.events = {{7, 0, g.CodeIndex("zbl_Object_obj_other_Other_0")},
                  {7, 1, g.CodeIndex("zbl_Object_obj_other_Other_1")},
                  {7, 40, g.CodeIndex("zbl_Object_obj_other_Other_40")}};
  zbb::Object otherChild;
  otherChild.name = "obj_otherchild";
  otherChild.parent = 3;
  g.objects = {parent, child, grand, other, otherChild};

  zbb::Room r0;
  r0.name = "rm_logo";
  r0.w = 768; r0.h = 216; r0.speed = 60;
  r0.flags = 5;
  r0.bgs[0].visible = true;
  r0.bgs[0].index = 0;
  r0.bgs[0].stretch = true;
  r0.views[0].visible = true;
  r0.views[0].w = 384; r0.views[0].h = 216;
  zbb::RoomInstance in;
  in.object = 1; in.x = 8; in.y = 16; in.id = 100001;
  in.code = g.CodeIndex("zbl_RoomCC_rm_logo_7_Create");
  r0.instances.push_back(in);
  // The same variable is reused, so the second instance keeps the position (8, 16); -1 replaces
  // the first one's creation code.
  in.object = 2; in.id = 100002; in.code = -1;
  r0.instances.push_back(in);
  zbb::RoomTile t;
  t.bg = 0; t.id = 10000001; t.w = 16; t.h = 16;
  r0.tiles = {t, t};
  zbb::Room r1;
  r1.name = "rm_title";
  r1.w = 384; r1.h = 216; r1.flags = 1;
  r1.code = g.CodeIndex("zbl_RoomCC_rm_title_9_Create");
  g.rooms = {r0, r1};
  // These match the highest instance and tile ids given out above.
  g.header.lastInstanceId = 100002;
  g.header.lastTileId = 10000001;

  zbb::Sound snd;
  snd.name = "snd_jump";
  snd.data = {'O', 'g', 'g', 'S'};
  g.sounds.push_back(snd);
  return g;
}

inline std::vector<uint8_t> Build(const zbb::Game& g) {
  std::vector<uint8_t> bytes;
  std::string err;
  // A failed write gives an empty vector, never partial data, and the error text is dropped, so
  // callers can test for empty.
  if (!zbb::WriteGameData(g, bytes, err)) bytes.clear();
  return bytes;
}

// The collision options keep their value across loads (as in one run); a test starts as a fresh run.
// The core finds scripts and extension functions through the game data (the program's wiring does this).
inline void UseGameDataServices() {
  g_CoreServices.gameData = Assets_GameDataServices();
  g_CoreServices.extensionFind = Extension_FindFunction;
}

inline void FreshRun() {
  // Tests that pass their own source name call this directly before GameData_SetSource instead of
  // going through Load.
  UseGameDataServices();
  g_Options.fastCollision = false;
  g_Options.collisionVariant = false;
}

// Loads bytes as the game data named "test.win" in a fresh run; the bytes must outlive the load.
inline bool Load(const std::vector<uint8_t>& bytes) {
  FreshRun();
  GameData_SetSource(bytes.data(), bytes.size(), "test.win");
  return LoadGameData();
}

// Offset of the chunk header with this tag, or 0.
inline uint64_t FindChunk(const std::vector<uint8_t>& b, const char* tag) {
  // Starts at 8, past the file's own tag and length, so a result of 0 can't be a real chunk. The
  // first match wins: a second chunk with the same tag appended by a test is not found.
  for (uint64_t off = 8; off + 8 <= b.size();) {
    uint32_t len;
    std::memcpy(&len, &b[off + 4], 4);
    if (std::memcmp(&b[off], tag, 4) == 0) return off;
    // The sum is 64 bits wide, so a huge length ends the loop instead of wrapping back. A chunk at
    // 8 with length 20 leads to 36.
    off += 8 + uint64_t(len);
  }
  return 0;
}

inline uint32_t Word(const std::vector<uint8_t>& b, uint64_t off) {
  uint32_t v;
  // Copying bytes allows any alignment; the caller must keep off + 4 within the vector.
  std::memcpy(&v, &b[off], 4);
  return v;
}
// Overwrites in place without changing the size, so offsets taken earlier stay valid.
inline void PutWord(std::vector<uint8_t>& b, uint64_t off, uint32_t v) { std::memcpy(&b[off], &v, 4); }

}  // namespace fixture
