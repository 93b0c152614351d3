// Vector sprites through the running game: a kind-1 record loads with the game data, game code reaches
// collision_shape and draw_shape through the function table, and sprite_add reads ".qbs" files.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "runner/assets/Sprite_Class.h"
#include "runner/assets/Sprite_Main.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Value_Convert.h"
#include "tests/runner/graphics/Vector/VectorFixture.h"
#include "tests/runner/shell/game/GameFixture.h"

using namespace gametest;

namespace {

// The number is read out before RValue_Clear, since the clear may release what the result holds;
// callers that want only a built-in's effect also go through here, so its result is still cleared.
double Num(CInstance* self, const char* name, std::vector<RValue> args) {
  RValue r = CallBuiltin(self, name, std::move(args));
  double d = RValue_ToReal(&r);
  RValue_Clear(&r);
  return d;
}

class GameVectorTest : public GameRunTest {};

TEST_F(GameVectorTest, GameCodeReachesTheVectorShapes) {
  zbb::Sprite shape;
  shape.name = "spr_shape";
  shape.kind = 1;
  shape.kindData = vectest::Data({{7, 0, 0, 10, 10, 255, 0, 0}}, {{0, 1, 0}});
  game.sprites.push_back(shape);
  // Taken right after the push, so it is the new sprite's position in the list, which the checks
  // use as its runtime index.
  int32_t index = int32_t(game.sprites.size()) - 1;
  Write();
  {
    // The inner block closes the stream, so all bytes are on disk before the game opens the file.
    // The upper-case extension makes the load depend on matching it without regard to case.
    std::ofstream f(dir / "extra.QBS", std::ios::binary);
    std::vector<uint8_t> d = vectest::Data({{1, 0, 0, 4, 4, 0, 255, 0}}, {{0, 1, 0}, {0, 2, 0}});
    f.write(reinterpret_cast<const char*>(d.data()), std::streamsize(d.size()));
  }
  std::map<std::string, double> n;
  // The lambda captures locals by reference and is called during Run, so they have to outlive that
  // call.
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "BeginStep" || g_Frame != 1) return;
    CSprite* s = Sprite_Data(index);
    n["kind"] = s ? s->kind : -1;
    n["frames"] = s ? s->frameCount : -1;
    // Placed at (100, 100) unscaled, a shape reaching from 0 to 10 covers 100 to 110: x = 105
    // falls inside, and 111 in the next call falls just past it.
    n["inside"] = Num(self, "collision_shape", {R(index), R(7), R(100), R(100), R(0), R(1), R(1), R(105), R(105)});
    n["beside"] = Num(self, "collision_shape", {R(index), R(7), R(100), R(100), R(0), R(1), R(1), R(111), R(105)});
    double added = Num(self, "sprite_add", {Text((dir / "extra.QBS").string().c_str()), R(1), R(0), R(0), R(0), R(0)});
    n["added"] = added;
    CSprite* a = Sprite_Data(int32_t(added));
    n["added kind"] = a ? a->kind : -1;
    n["added frames"] = a ? a->frameCount : -1;
  };
  ASSERT_EQ(Run({"-testframes", "2"}), 0);
  EXPECT_EQ(n["kind"], 1);
  EXPECT_EQ(n["frames"], 1);
  EXPECT_EQ(n["inside"], 1);
  // A key never written reads as 0, so this check alone would pass if the reaction never ran; the
  // checks for 1 rule that out.
  EXPECT_EQ(n["beside"], 0);
  EXPECT_GE(n["added"], double(index + 1));
  EXPECT_EQ(n["added kind"], 1);
  EXPECT_EQ(n["added frames"], 1);
}

}  // namespace

namespace {

// A proportional font made from a vector sprite spaces each glyph by its own frame's bounds (truncated), not by
// the whole sprite's width; a fixed-width one keeps the sprite's width.
TEST_F(GameVectorTest, AProportionalVectorFontSpacesEachGlyphByItsFrame) {
  zbb::Sprite glyphs;
  glyphs.name = "spr_glyphs";
  glyphs.kind = 1;
  glyphs.kindData = vectest::FramesData({{1, 2, 0, 10, 16, 255, 255, 255}, {2, 4, 0, 24, 16, 255, 255, 255}},
                                        {{2.5f, 10.75f, 0, 16}, {4.2f, 24.9f, 0, 16}});
  game.sprites.push_back(glyphs);
  int32_t index = int32_t(game.sprites.size()) - 1;
  Write();
  std::map<std::string, double> n;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "BeginStep" || g_Frame != 1) return;
    n["frames"] = Sprite_Exists(index) ? Sprite_Data(index)->frameCount : -1;
    for (double proportional : {1, 0}) {
      double font = Num(self, "font_add_sprite_ext", {R(index), Text("ab"), R(proportional), R(0)});
      // string_width measures with the current font, so the font is set before either glyph is
      // measured.
      Num(self, "draw_set_font", {R(font)});
      std::string p = proportional ? "proportional " : "fixed ";
      n[p + "a"] = Num(self, "string_width", {Text("a")});
      n[p + "b"] = Num(self, "string_width", {Text("b")});
    }
  };
  ASSERT_EQ(Run({"-testframes", "2"}), 0);
  EXPECT_EQ(n["frames"], 2);
  EXPECT_EQ(n["proportional a"], 10 + 1 - 2);
  // Bounds 4.2 and 24.9 truncate to 4 and 24, giving 21; rounding them would give 22.
  EXPECT_EQ(n["proportional b"], 24 + 1 - 4);
  EXPECT_EQ(n["fixed a"], n["fixed b"]);
  // Also rejects two zero widths, which the equality above would accept.
  EXPECT_GT(n["fixed a"], n["proportional b"]);
}

}  // namespace
