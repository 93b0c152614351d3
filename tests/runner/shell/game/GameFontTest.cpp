// Fonts in the running game: game code makes a font from a sprite through the function table and draws text with it.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "runner/core/Code/Code_Function.h"
#include "tests/runner/shell/game/GameFixture.h"

using namespace gametest;

namespace {

RValue CallBuiltin(CInstance* self, const char* name, std::vector<RValue> args) {
  int32_t index = -1;
  EXPECT_TRUE(Function_Find(name, &index)) << name;
  std::vector<RValue*> pointers;
  for (RValue& a : args) pointers.push_back(&a);
  RValue result = RValue_Undefined();
  CallBuiltinByIndex(self, self, &result, int32_t(args.size()), index, pointers.data());
  for (RValue& a : args) RValue_Clear(&a);
  return result;
}

RValue Text(const char* text) {
  RValue v = RValue_Undefined();
  RValue::InitString(&v, text);
  return v;
}

double Real(CInstance* self, const char* name, std::vector<RValue> args) {
  RValue r = CallBuiltin(self, name, std::move(args));
  double d = r.Kind() == VALUE_REAL ? r.real : -12345;
  RValue_Clear(&r);
  return d;
}

// A two-frame glyph sprite, 3 x 4: frame 0 ("A") is solid white, frame 1 ("B") white in its left two columns only.
void AddGlyphSprite(zbb::Game& game) {
  zbb::Sprite spr;
  spr.name = "spr_glyphs";
  spr.w = 3;
  spr.h = 4;
  spr.bbox[2] = 2;
  spr.bbox[3] = 3;
  spr.bboxGiven = true;
  zbb::Image a;
  a.w = 3;
  a.h = 4;
  a.px.assign(12, 0xFFFFFFFFu);
  zbb::Image b = a;
  for (int y = 0; y < 4; ++y) b.px[size_t(y * 3 + 2)] = 0;
  spr.frames = {a, b};
  game.sprites.push_back(spr);
}

class GameFontTest : public GameRunTest {};

TEST_F(GameFontTest, AFontMadeFromASpriteDrawsTextWhereTheLayoutSays) {
  AddGlyphSprite(game);
  game.header.width = game.rooms[0].w;  // the window shows the room unscaled
  game.header.height = game.rooms[0].h;
  Write();
  double font = -2, exists = -1;
  std::string name;
  std::map<std::pair<int, int>, double> seen;
  const std::pair<int, int> probes[] = {
      {10, 20}, {12, 23},  // "A" at the pen
      {13, 20},            // the separation pixel after it
      {14, 20}, {15, 23},  // "B" one advance (3 + 1) further
      {16, 21},            // the transparent column of "B"
      {10, 24}, {12, 27},  // "#" breaks the line: "A" one line height (4) lower
      {14, 24},            // nothing follows on the second line
      {10, 28}, {9, 20},   // below and left of the text
  };
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "Draw" || g_Frame != 2) return;
    font = Real(self, "font_add_sprite_ext", {RValue_Real(0), Text("AB"), RValue_Real(0), RValue_Real(1)});
    exists = Real(self, "font_exists", {RValue_Real(font)});
    RValue n = CallBuiltin(self, "font_get_name", {RValue_Real(font)});
    name = n.Kind() == VALUE_STRING && n.str ? n.str->text : "<not a string>";
    RValue_Clear(&n);
    Real(self, "draw_set_font", {RValue_Real(font)});
    Real(self, "draw_set_colour", {RValue_Real(0xFFFFFF)});
    Real(self, "draw_text", {RValue_Real(10), RValue_Real(20), Text("AB#A")});
    for (auto [x, y] : probes) seen[{x, y}] = Real(self, "draw_getpixel", {RValue_Real(x), RValue_Real(y)});
  };
  // A test shot asks for the software device, so the frame has pixels to read.
  ASSERT_EQ(Run({"-testframes", "3", "-testshot", (dir / "shot.png").string()}), 0);
  EXPECT_EQ(font, 0) << "the game data has no fonts: the first added is index 0";
  EXPECT_EQ(exists, 1);
  EXPECT_EQ(name, "__newfont0");
  const std::map<std::pair<int, int>, bool> lit = {
      {{10, 20}, true}, {{12, 23}, true},  {{13, 20}, false}, {{14, 20}, true},  {{15, 23}, true},  {{16, 21}, false},
      {{10, 24}, true}, {{12, 27}, true},  {{14, 24}, false}, {{10, 28}, false}, {{9, 20}, false},
  };
  for (const auto& [at, on] : lit) {
    ASSERT_TRUE(seen.count(at)) << at.first << "," << at.second;
    if (on) {
      EXPECT_EQ(seen[at], 0xFFFFFF) << "text at " << at.first << "," << at.second;
    } else {
      EXPECT_NE(seen[at], 0xFFFFFF) << "no text at " << at.first << "," << at.second;
    }
  }
}

}  // namespace
