// Texture table, texture-page quads and sprite placement, checked by the pixels they cover.
#include "DrawFixture.h"

#include "runner/assets/Sprite_Class.h"
#include "runner/graphics/Graphics_Sprite.h"
#include "runner/graphics/Graphics_TextureHandles.h"

namespace {

constexpr uint32_t kGreenARGB = 0xFF00FF00u;

// Page of 4 x 4: columns 2-3 red; columns 0-1 blue on rows 0-1, green on rows 2-3.
uint32_t Quadrants(int x, int y) { return x >= 2 ? kRedARGB : (y < 2 ? kBlueARGB : kGreenARGB); }

struct Sprites : DrawTest {
    int32_t page = -1;
    TPageEntry items[3];
    int32_t spr = -1;
    CSprite* s = nullptr;

    void SetUp() override {
        DrawTest::SetUp();
        page = MakePage(4, 4, Quadrants);
        ASSERT_GE(page, 0);
        // Frame 0 blue, 1 red, 2 green; each a 2 x 2 crop at (1, 1) of a 4 x 4 frame.
        const int16_t at[3][2] = {{0, 0}, {2, 0}, {0, 2}};
        for (int i = 0; i < 3; ++i)
            items[i] = TPageEntry{at[i][0], at[i][1], 2, 2, 1, 1, 2, 2, 4, 4, int16_t(page)};
        spr = Sprite_New();
        s = Sprite_Data(spr);
        s->frameCount = 3;
        s->entries = {&items[0], &items[1], &items[2]};
        s->width = s->height = 4;
        s->xOrigin = s->yOrigin = 2;
        s->radius = 3;
    }
};

} // namespace

TEST_F(Sprites, DrawSimplePlacesTheCropByOrigin) {
    // (10, 10) - origin (2, 2) + crop offset (1, 1): the 2 x 2 crop at (9, 9).
    Sprite_DrawSimple(s, 1, 10, 10);
    ExpectRect(kRedARGB, 9, 9, 10, 10);
}

TEST_F(Sprites, DrawScalesAboutTheOrigin) {
    // left = -2 x (2 - 1) = -2, right = -2 + 2 x 2 = 2: x 8 to 12, pixels 8 to 11.
    Sprite_Draw(s, 1, 10, 10, 2, 2, 0, 0xFFFFFF, 1);
    ExpectRect(kRedARGB, 8, 8, 11, 11);
}

TEST_F(Sprites, ColourModulatesTheTexture) {
    Sprite_Draw(s, 1, 10, 10, 1, 1, 0, 0x000080, 1);  // half red
    EXPECT_EQ(Px(9, 9), 0xFF800000u);
}

TEST_F(Sprites, FramesWrapBothWays) {
    struct { int32_t frame; uint32_t colour; } cases[] = {{7, kRedARGB}, {-1, kGreenARGB}, {3, kBlueARGB}, {-4, kGreenARGB}};
    for (auto c : cases) {
        GR_D3D_Clear(kBlack, 1.0f, 0, 1);
        Sprite_DrawSimple(s, c.frame, 10, 10);
        EXPECT_EQ(Px(9, 9), c.colour) << c.frame;
    }
}

TEST_F(Sprites, DrawCullsByRadiusAndScale) {
    s->radius = 20;
    uint64_t before = Primitives();
    Sprite_Draw(s, 0, -25, 10, 1, 1, 0, 0xFFFFFF, 1);
    EXPECT_EQ(Primitives(), before);
    Sprite_Draw(s, 0, -25, 10, 2, 1, 0, 0xFFFFFF, 1);
    EXPECT_EQ(Primitives(), before + 2);
}

TEST_F(Sprites, StretchedIgnoresTheOrigin) {
    // 16 x 16 target for a 4 x 4 frame: scale 4; the crop at (1, 1) x 4 = (4, 4) from the top-left.
    Sprite_DrawStretched(s, 2, 10, 10, 16, 16, 0xFFFFFF, 1);
    ExpectRect(kGreenARGB, 14, 14, 21, 21);
}

TEST_F(Sprites, PartOutsideTheCropDrawsNothingAndSucceeds) {
    uint64_t before = Primitives();
    EXPECT_TRUE(GR_Texture_DrawPartTPE(&items[0], 0, 0, 1, 1, 5, 5, 1, 1, 0, 0xFFFFFF, 1));
    EXPECT_EQ(Primitives(), before);
    // A part that overlaps the crop's top-left pixel draws one pixel, shifted by the crop offset.
    EXPECT_TRUE(GR_Texture_DrawPartTPE(&items[1], 0, 0, 2, 2, 5, 5, 1, 1, 0, 0xFFFFFF, 1));
    ExpectRect(kRedARGB, 6, 6, 6, 6);
}

TEST_F(Sprites, ZeroTargetWidthIsStoredAsOne) {
    items[1].cropWidth = 0;
    EXPECT_TRUE(GR_Texture_DrawTPE(&items[1], 10, 10));
    EXPECT_EQ(items[1].cropWidth, 1);
    ExpectRect(kRedARGB, 11, 11, 11, 12);
}

TEST_F(Sprites, DrawersRefuseDeadTextures) {
    TPageEntry bad = items[0];
    bad.tp = 99;
    EXPECT_FALSE(GR_Texture_DrawTPE(&bad, 0, 0));
    EXPECT_FALSE(GR_Texture_DrawTPE(nullptr, 0, 0));
    EXPECT_FALSE(GR_Texture_Draw(42, 0, 0));
    EXPECT_FALSE(GR_Texture_DrawExt(-1, 0, 0, 0, 0, 1, 1, 0, 0, 1));
}

TEST_F(Sprites, SpriteBuiltinsApplyTheSubImageRule) {
    EXPECT_TRUE(Sprite_Exists(spr));
    Call("draw_sprite", {R(spr), R(2), R(10), R(10)});
    EXPECT_EQ(Px(9, 9), kGreenARGB);
    Call("draw_sprite", {R(spr + 5), R(0), R(10), R(10)});
    EXPECT_TRUE(Reports::Has("Trying to draw non-existing sprite."));
    Reports::Lines().clear();
    Call("draw_sprite_part", {R(spr + 5), R(0), R(0), R(0), R(1), R(1), R(0), R(0)});
    EXPECT_TRUE(Reports::Has("Trying to draw non-existing sprite."));
    s->kind = 1;
    Call("draw_sprite_part", {R(spr), R(0), R(0), R(0), R(1), R(1), R(0), R(0)});
    EXPECT_TRUE(Reports::Has("draw_sprite_part: not supported for vector sprites"));
    s->kind = 2;
    Call("draw_sprite_general", {R(spr), R(0), R(0), R(0), R(1), R(1), R(0), R(0), R(1), R(1), R(0), R(0), R(0),
                                 R(0), R(0), R(1)});
    EXPECT_TRUE(Reports::Has("draw_sprite_general: not supported for skeleton based sprites"));
}

TEST_F(Sprites, UVsOfAnItemAndOfPlainTextures) {
    RValue uv = Call("sprite_get_uvs", {R(spr), R(1)});
    ASSERT_EQ(uv.Kind(), VALUE_ARRAY);
    const double want[8] = {0.5, 0.0, 1.0, 0.5, 1, 1, 0.5, 0.5};
    ASSERT_EQ(uv.arr->rows[0].length, 8);
    for (int i = 0; i < 8; ++i) EXPECT_DOUBLE_EQ(uv.arr->rows[0].items[i].real, want[i]) << i;
    RValue_Clear(&uv);
    // A pointer that is neither a texture id nor a known item is looked up and read as plain.
    RValue bogus;
    bogus.ptr = reinterpret_cast<void*>(intptr_t(0x7fff00001230));
    bogus.flags = 0;
    bogus.kind = VALUE_PTR;
    RValue plain = Call("texture_get_uvs", {bogus});
    ASSERT_EQ(plain.Kind(), VALUE_ARRAY);
    const double flat[8] = {0, 0, 1, 1, 0, 0, 1, 1};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(plain.arr->rows[0].items[i].real, flat[i]) << i;
    RValue_Clear(&plain);
    RValue handle = Call("sprite_get_texture", {R(spr), R(4)});
    EXPECT_EQ(handle.Kind(), VALUE_PTR);
    EXPECT_EQ(handle.ptr, static_cast<void*>(&items[1]));
}

using Textures = DrawTest;

TEST_F(Textures, FreedSlotsAreReused) {
    int32_t ids[5];
    for (int32_t& id : ids) id = GR_Texture_CreateEmpty(4, 4, false, false, 0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(ids[i], i);
    GR_Texture_Free(3);
    EXPECT_FALSE(GR_Texture_Exists(3));
    EXPECT_EQ(GR_Texture_CreateEmpty(4, 4, false, false, 0), 3);
    EXPECT_EQ(GR_Texture_GetUVWidth(77), 1.0f);
}

TEST_F(Textures, UVWidthIsTheImageShareOfThePowerOfTwoTexture) {
    int32_t id = GR_Texture_CreateEmpty(6, 3, false, false, 0);  // device texture 8 x 4
    EXPECT_FLOAT_EQ(GR_Texture_GetUVWidth(id), 0.75f);
    EXPECT_FLOAT_EQ(GR_Texture_GetUVHeight(id), 0.75f);
}

TEST_F(Textures, ZeroSizeTextureDrawsAnEightByEightQuad) {
    int32_t id = GR_Texture_AllocSlot();
    TexturePage* p = g_TexturePages[size_t(id)];
    p->loaded = 1;  // no device texture: draws white
    EXPECT_TRUE(GR_Texture_DrawExt(id, 0, 0, 4, 4, 1, 1, 0, 0xFFFFFF, 1));
    EXPECT_EQ(p->width, 8);
    ExpectRect(0xFFFFFFFFu, 4, 4, 11, 11);
}

TEST_F(Textures, PartOfATextureByIdAndRotation) {
    int32_t page = MakePage(4, 4, Quadrants);
    EXPECT_TRUE(GR_Texture_DrawPart(page, 2, 0, 2, 2, 20, 20, 1, 1, 0, 0xFFFFFF, 1));
    ExpectRect(kRedARGB, 20, 20, 21, 21);
    GR_D3D_Clear(kBlack, 1.0f, 0, 1);
    // 90 degrees counter-clockwise about the top-left: (px, py) -> (x + py, y - px).
    EXPECT_TRUE(GR_Texture_DrawPart(page, 2, 0, 2, 2, 20, 20, 1, 1, 3.1415927f / 2, 0xFFFFFF, 1));
    ExpectRect(kRedARGB, 20, 18, 21, 19);
}

TEST_F(Textures, TiledByIdCoversTheViewFromARoundedStart) {
    int32_t page = MakePage(4, 4, Quadrants);
    EXPECT_FALSE(GR_Texture_DrawTiled(page, 0, 0, 0, 0, 0.225f, 1, true, true, 0, 0, 32, 32, 0xFFFFFF, 1));
    // x 5.5 rounds to 6; tiles every 4 pixels from 6 - 8 = -2, rows from 0.
    EXPECT_TRUE(GR_Texture_DrawTiled(page, 0, 0, 5.5f, 0, 1, 1, true, false, 0, 0, 32, 32, 0xFFFFFF, 1));
    for (int x = 0; x < 32; ++x) {
        int col = ((x + 2) % 4);
        EXPECT_EQ(Px(x, 0), col >= 2 ? kRedARGB : kBlueARGB) << x;
    }
    EXPECT_EQ(Px(5, 4), kBlack);  // only the first row without vertical tiling
}

TEST_F(Textures, GlobalScaleNeverBecomesZero) {
    Call("texture_global_scale", {R(0)});
    EXPECT_TRUE(Reports::Has("FATAL:texture global scale needs to be a positive power of 2 integer (i.e. 1, 2, 4, 8....)"));
    EXPECT_EQ(g_TextureGlobalScale, 1);
    Reports::Lines().clear();
    Call("texture_global_scale", {R(4)});
    EXPECT_TRUE(Reports::Lines().empty());
    EXPECT_EQ(g_TextureGlobalScale, 4);
}

namespace {
uint32_t White(int, int) { return 0xFFFFFFFFu; }
} // namespace

TEST_F(Textures, CornerIdsMarkTheLowBitsOfRedAndBlue) {
    int32_t page = MakePage(16, 16, White);
    TPageEntry e{0, 0, 16, 16, 0, 0, 16, 16, 16, 16, int16_t(page)};
    // At 3.5 the top-left corner falls exactly on pixel (3, 3)'s sample, which then takes that vertex's colour.
    EXPECT_TRUE(GR_Texture_DrawPartTPE(&e, 0, 0, 16, 16, 3.5f, 3.5f, 1, 1, 0, 0xFFFFFF, 1));
    EXPECT_EQ(Px(3, 3), 0xFFFFFFFFu);
    g_CornerIdMode = true;
    EXPECT_TRUE(GR_Texture_DrawPartTPE(&e, 0, 0, 16, 16, 3.5f, 3.5f, 1, 1, 0, 0xFFFFFF, 1));
    EXPECT_EQ(Px(3, 3), 0xFFFEFFFEu);  // id 0: the low bits of red and blue cleared
    g_CornerIdMode = false;
}

namespace {
// The vertices a draw left in the batch, which held none before it.
std::vector<BatchVertex24> Pending() {
    int n = 0;
    auto* v = reinterpret_cast<const BatchVertex24*>(Batch_PendingVertices(&n));
    return v ? std::vector<BatchVertex24>(v, v + n) : std::vector<BatchVertex24>();
}
} // namespace

TEST_F(Textures, QuadCornersKeepTheirPlacesTexelsAndIds) {
    int32_t page = MakePage(16, 16, White);
    TPageEntry e{0, 0, 8, 4, 0, 0, 8, 4, 8, 4, int16_t(page)};  // the page's top-left 8 x 4
    // Corners top-left, top-right, bottom-right, bottom-left at (2, 3) scaled by (xs, ys), flips included;
    // in corner-id mode white carries the corner's id in the low bits of blue (1) and red (2).
    struct Pose { float xs, ys; } poses[] = {{1, 1}, {-1, 1}, {2, -0.5f}};
    const float us[4] = {0, 0.5f, 0.5f, 0}, vs[4] = {0, 0, 0.25f, 0.25f};
    const uint32_t marked[4] = {0xFFFEFFFEu, 0xFFFEFFFFu, 0xFFFFFFFEu, 0xFFFFFFFFu};
    const int order[6] = {0, 1, 2, 2, 3, 0};
    for (const Pose& p : poses)
        for (bool ids : {false, true}) {
            g_CornerIdMode = ids;
            BatchFlush();
            ASSERT_TRUE(GR_Texture_DrawExtTPE(&e, 0, 0, 2, 3, p.xs, p.ys, 0, 0xFFFFFF, 1));
            std::vector<BatchVertex24> v = Pending();
            ASSERT_EQ(v.size(), 6u);
            const float xs[4] = {2, 2 + 8 * p.xs, 2 + 8 * p.xs, 2}, ys[4] = {3, 3, 3 + 4 * p.ys, 3 + 4 * p.ys};
            for (int i = 0; i < 6; ++i) {
                int k = order[i];
                EXPECT_EQ(v[i].x, xs[k]) << i << " at scale " << p.xs << ", " << p.ys;
                EXPECT_EQ(v[i].y, ys[k]) << i << " at scale " << p.xs << ", " << p.ys;
                EXPECT_EQ(v[i].u, us[k]) << i;
                EXPECT_EQ(v[i].v, vs[k]) << i;
                EXPECT_EQ(v[i].c, ids ? marked[k] : 0xFFFFFFFFu) << i << (ids ? " with ids" : "");
            }
        }
    g_CornerIdMode = false;
}

TEST_F(Textures, GeneralQuadsColourEachCornerStraightOrTurned) {
    int32_t page = MakePage(16, 16, White);
    // An 8 x 4 region at (2, 3), colours 1 to 4 from the top-left clockwise; then a quarter turn anticlockwise
    // about (2, 3), which takes right along the region to up on the screen.
    const uint32_t colours[4] = {0xFF010000u, 0xFF020000u, 0xFF030000u, 0xFF040000u};
    const int order[6] = {0, 1, 2, 2, 3, 0};
    struct Case { float angle; float at[4][2]; } cases[] = {
        {0, {{2, 3}, {10, 3}, {10, 7}, {2, 7}}},
        {1.5707964f, {{2, 3}, {2, -5}, {6, -5}, {6, 3}}},
    };
    for (const Case& c : cases) {
        BatchFlush();
        ASSERT_TRUE(GR_Texture_DrawGeneral(page, 0, 0, 8, 4, 2, 3, 1, 1, c.angle, 1, 2, 3, 4, 1));
        std::vector<BatchVertex24> v = Pending();
        ASSERT_EQ(v.size(), 6u);
        for (int i = 0; i < 6; ++i) {
            int k = order[i];
            EXPECT_NEAR(v[i].x, c.at[k][0], 1e-5) << i << " at angle " << c.angle;
            EXPECT_NEAR(v[i].y, c.at[k][1], 1e-5) << i << " at angle " << c.angle;
            EXPECT_EQ(v[i].c, colours[k]) << i << " at angle " << c.angle;
        }
    }
}

TEST_F(Textures, TiledItemCoversTheViewArea) {
    int32_t page = MakePage(4, 4, Quadrants);
    TPageEntry e{2, 0, 2, 2, 1, 1, 2, 2, 4, 4, int16_t(page)};  // a red 2 x 2 crop inside a 4 x 4 frame
    EXPECT_TRUE(GR_Texture_DrawTiledTPE(&e, 0, 0, 0, 0, 1, 1, true, true, 0, 0, 0, 0, 0xFFFFFF, 1));
    // Every 4 x 4 cell of the view holds the crop at offset (1, 1).
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            bool in = (x % 4 == 1 || x % 4 == 2) && (y % 4 == 1 || y % 4 == 2);
            EXPECT_EQ(Px(x, y), in ? kRedARGB : kBlack) << x << "," << y;
        }
}
