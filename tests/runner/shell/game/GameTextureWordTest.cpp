// The second word of a version-2 texture record reaches the texture's entry in the assembled program.
#include <gtest/gtest.h>

#include "runner/assets/Sprite_Main.h"
#include "runner/graphics/Graphics_Texture.h"
#include "tests/runner/shell/game/GameFixture.h"

using namespace gametest;

namespace {

class GameTextureWordTest : public GameRunTest {};

TEST_F(GameTextureWordTest, OnlyANonZeroVersion2WordIsKeptWithItsFlag) {
  struct Case {
    uint32_t major, word;
    uint32_t flags, kept;
  };
  const Case cases[] = {
      {2, 0x2A, kTextureFlagWord, 0x2A},  // kept with flag 16
      {2, 0, 0, 0},                       // a zero word marks nothing
      {1, 0x2A, 0, 0},                    // legacy records have no such word
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("major " + std::to_string(c.major) + " word " + std::to_string(c.word));
    game = LogGame();
    game.header.major = c.major;
    zbb::Sprite s;
    s.name = "spr_page";
    s.w = s.h = 8;
    zbb::Image f;
    f.w = f.h = 8;
    f.px.assign(64, 0xFF00FF00u);
    s.frames = {f};
    game.sprites.push_back(s);
    game.textureWords = {c.word};
    Write();
    bool seen = false;
    g_React = [&](const std::string& e, CInstance* self) {
      if (e != "Create" || self->id != 100001) return;
      CSprite* sprite = Sprite_Data(0);
      TPageEntry* entry = sprite ? sprite->GetTexture(0) : nullptr;
      TexturePage* page = entry ? GR_Texture_Page(entry->tp) : nullptr;
      ASSERT_NE(page, nullptr);
      seen = true;
      EXPECT_EQ(page->flags & kTextureFlagWord, c.flags);
      EXPECT_EQ(page->word, c.kept);
    };
    EXPECT_EQ(Run({"-testframes", "1"}), 0);
    EXPECT_TRUE(seen);
  }
}

}  // namespace
