// Fonts in the running game: game code makes a font from a sprite through the function table and draws text with it.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/sys/ConsoleOut.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/graphics/Font_Class.h"
#include "tests/runner/shell/game/GameFixture.h"

using namespace gametest;

namespace {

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

std::vector<std::string> g_FontDebugLines;

// FreeType that cannot start is reported on the debug console when the font table starts, and the game runs on.
TEST_F(GameFontTest, AFreeTypeStartFailureIsReportedAndTheGameRunsOn) {
  g_FontDebugLines.clear();
  zb::sys::g_ConsoleTap = [](zb::sys::ConsoleKind k, const std::string& t) {
    if (k == zb::sys::ConsoleKind::Debug) g_FontDebugLines.push_back(t);
  };
  g_FreeTypeStartError = 64;
  int code = Run({"-testframes", "2"});
  g_FreeTypeStartError = 0;
  zb::sys::g_ConsoleTap = nullptr;
  EXPECT_TRUE(Font_StartFreeType()) << "starts again once it can";
  EXPECT_EQ(code, 0);
  std::string all;
  for (const std::string& l : g_FontDebugLines) all += l;
  EXPECT_NE(all.find("Error while initialising FreeType 64\n"), std::string::npos) << all;
  EXPECT_EQ(Of("L100001").size() > 2, true) << "the game ran its frames";
}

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
    font = CallReal(self, "font_add_sprite_ext", {RValue_Real(0), Text("AB"), RValue_Real(0), RValue_Real(1)});
    exists = CallReal(self, "font_exists", {RValue_Real(font)});
    RValue n = CallBuiltin(self, "font_get_name", {RValue_Real(font)});
    name = n.Kind() == VALUE_STRING && n.str ? n.str->text : "<not a string>";
    RValue_Clear(&n);
    CallReal(self, "draw_set_font", {RValue_Real(font)});
    CallReal(self, "draw_set_colour", {RValue_Real(0xFFFFFF)});
    CallReal(self, "draw_text", {RValue_Real(10), RValue_Real(20), Text("AB#A")});
    for (auto [x, y] : probes) seen[{x, y}] = CallReal(self, "draw_getpixel", {RValue_Real(x), RValue_Real(y)});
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

// A font record of the game data: "X" a solid 3 x 4 block and "Y" a 2 x 4 block on one 6 x 4 image, advances 4 and 3.
void AddDataFont(zbb::Game& game) {
  zbb::GameFont f;
  f.name = "fnt_data";
  f.fontName = "Pixel Face";
  f.size = 9;
  f.bold = true;
  f.first = 'X';
  f.last = 'Y';
  f.image.w = 6;
  f.image.h = 4;
  f.image.px.assign(24, 0);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 3; ++x) f.image.px[size_t(y * 6 + x)] = 0xFFFFFFFFu;
    for (int x = 4; x < 6; ++x) f.image.px[size_t(y * 6 + x)] = 0xFFFFFFFFu;
  }
  f.glyphs = {{'X', 0, 0, 3, 4, 4, 0}, {'Y', 4, 0, 2, 4, 3, 0}};
  game.fonts.push_back(f);
}

TEST_F(GameFontTest, AFontRecordOfTheGameDataDrawsItsGlyphsFromItsPage) {
  AddDataFont(game);
  game.header.width = game.rooms[0].w;
  game.header.height = game.rooms[0].h;
  Write();
  std::string name, face;
  double size = -1, bold = -1, first = -1, last = -1;
  std::map<int, double> row;  // y = 21, x from 8
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "Draw" || g_Frame != 2) return;
    RValue n = CallBuiltin(self, "font_get_name", {RValue_Real(0)});
    name = n.Kind() == VALUE_STRING && n.str ? n.str->text : "<not a string>";
    RValue_Clear(&n);
    RValue fn = CallBuiltin(self, "font_get_fontname", {RValue_Real(0)});
    face = fn.Kind() == VALUE_STRING && fn.str ? fn.str->text : "<not a string>";
    RValue_Clear(&fn);
    size = CallReal(self, "font_get_size", {RValue_Real(0)});
    bold = CallReal(self, "font_get_bold", {RValue_Real(0)});
    first = CallReal(self, "font_get_first", {RValue_Real(0)});
    last = CallReal(self, "font_get_last", {RValue_Real(0)});
    CallReal(self, "draw_set_font", {RValue_Real(0)});
    CallReal(self, "draw_set_colour", {RValue_Real(0xFFFFFF)});
    CallReal(self, "draw_text", {RValue_Real(10), RValue_Real(20), Text("XYX")});
    for (int x = 8; x < 22; ++x) row[x] = CallReal(self, "draw_getpixel", {RValue_Real(x), RValue_Real(21)});
  };
  ASSERT_EQ(Run({"-testframes", "3", "-testshot", (dir / "shot.png").string()}), 0);
  EXPECT_EQ(name, "fnt_data");
  EXPECT_EQ(face, "Pixel Face");
  EXPECT_EQ(size, 9);
  EXPECT_EQ(bold, 1);
  EXPECT_EQ(first, 'X');
  EXPECT_EQ(last, 'Y');
  // "X" at 10..12, a gap at 13, "Y" at 14..15, "X" again at 17..19 (the advance of "Y" is 3).
  std::string lit;
  for (int x = 8; x < 22; ++x) lit += row[x] == 0xFFFFFF ? '#' : '.';
  EXPECT_EQ(lit, "..###.##.###..");
}

// The reals of a one-row array, empty when the value is no array.
std::vector<double> Reals(const RValue& v) {
  std::vector<double> out;
  if (v.Kind() != VALUE_ARRAY || !v.arr || v.arr->rowCount < 1) return out;
  const RefArrayRow& row = v.arr->rows[0];
  for (int32_t i = 0; i < row.length; ++i) out.push_back(row.items[i].Kind() == VALUE_REAL ? row.items[i].real : -12345);
  return out;
}

TEST_F(GameFontTest, FontTexturesAndUVsOfExistingFontsAndTheReportForAMissingOne) {
  // The builder packs the sprites' frames first, a pixel apart: the 8 x 8 box at 0, the glyph frames (3 and, trimmed,
  // 2 wide) at 9 and 13, then the font's 6 x 4 image at 16, on one 22 x 8 page.
  game.sprites.push_back(SquareSprite("spr_box", 8));
  AddDataFont(game);
  AddGlyphSprite(game);
  Write();
  struct Seen {
    int kind = -1;
    intptr_t handle = -2;
    std::vector<double> uvs, textureUVs;
    std::string error;
  };
  Seen data, sprite, missing;
  auto look = [](CInstance* self, double font, Seen& out) {
    g_ErrorReport.lastError.clear();
    RValue t = CallBuiltin(self, "font_get_texture", {RValue_Real(font)});
    out.kind = t.Kind();
    if (t.Kind() == VALUE_PTR) out.handle = reinterpret_cast<intptr_t>(t.ptr);
    RValue uv = CallBuiltin(self, "font_get_uvs", {RValue_Real(font)});
    out.uvs = Reals(uv);
    RValue_Clear(&uv);
    if (t.Kind() == VALUE_PTR) {
      RValue all = CallBuiltin(self, "texture_get_uvs", {t});
      out.textureUVs = Reals(all);
      RValue_Clear(&all);
    }
    out.error = g_ErrorReport.lastError;
  };
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "Draw" || g_Frame != 2) return;
    look(self, 0, data);
    double made = CallReal(self, "font_add_sprite_ext", {RValue_Real(1), Text("AB"), RValue_Real(0), RValue_Real(1)});
    look(self, made, sprite);
    look(self, made + 1, missing);
  };
  ASSERT_EQ(Run({"-testframes", "3", "-testshot", (dir / "shot.png").string()}), 0);

  EXPECT_EQ(data.error, "");
  ASSERT_EQ(data.kind, VALUE_PTR);
  EXPECT_GT(data.handle, 0) << "a page item, not a plain texture id";
  const std::vector<double> dataUVs = {16 * (1.0f / 22), 0, 22 * (1.0f / 22), 4 * (1.0f / 8)};
  EXPECT_EQ(data.uvs, dataUVs);
  ASSERT_EQ(data.textureUVs.size(), 8u);
  EXPECT_EQ(std::vector<double>(data.textureUVs.begin(), data.textureUVs.begin() + 4), dataUVs)
      << "the handle names the font's page item";

  // A sprite font has no glyph image of its own: the plain handle and the whole texture.
  EXPECT_EQ(sprite.error, "");
  ASSERT_EQ(sprite.kind, VALUE_PTR);
  EXPECT_EQ(sprite.handle, -1);
  EXPECT_EQ(sprite.uvs, (std::vector<double>{0, 0, 1, 1}));

  EXPECT_NE(missing.error.find("trying to get texture from non-existing font"), std::string::npos) << missing.error;
  EXPECT_EQ(missing.kind, VALUE_UNDEFINED);
  EXPECT_TRUE(missing.uvs.empty());
}

// The legacy sound queries and the secure map forms reach game code through the program's own registration.
TEST_F(GameFontTest, LegacySoundQueriesAndSecureMapsAreReachable) {
  double exists = -2, kind = -2, loaded = -2, lives = -2;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "Step" || g_Frame != 1) return;
    exists = CallReal(self, "sound_exists", {RValue_Real(0)});
    kind = CallReal(self, "sound_get_kind", {RValue_Real(0)});
    double map = CallReal(self, "ds_map_create", {});
    CallReal(self, "ds_map_add", {RValue_Real(map), Text("lives"), RValue_Real(4)});
    double buffer = CallReal(self, "buffer_create", {RValue_Real(64), RValue_Real(1), RValue_Real(1)});
    CallReal(self, "ds_map_secure_save_buffer", {RValue_Real(map), RValue_Real(buffer)});
    CallReal(self, "buffer_seek", {RValue_Real(buffer), RValue_Real(0), RValue_Real(0)});
    loaded = CallReal(self, "ds_map_secure_load_buffer", {RValue_Real(buffer)});
    lives = CallReal(self, "ds_map_find_value", {RValue_Real(loaded), Text("lives")});
  };
  ASSERT_EQ(Run({"-testframes", "2"}), 0);
  EXPECT_EQ(exists, 0) << "the test game has no sounds";
  EXPECT_EQ(kind, -1);
  EXPECT_GE(loaded, 0);
  EXPECT_EQ(lives, 4);
}

}  // namespace
