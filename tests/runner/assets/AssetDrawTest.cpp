// Game data built by the builder, loaded, given device textures and drawn with the sprite and path drawers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/sys/LoadSave.h"
#include "runner/graphics/Graphics_AssetServices.h"
#include "runner/assets/Path_Main.h"
#include "runner/core/Code/Code_Error.h"
#include "runner/graphics/Graphics_Draw.h"
#include "runner/graphics/Graphics_Sprite.h"
#include "runner/graphics/Graphics_Surface.h"
#include "runner/graphics_api/Batch.h"
#include "runner/graphics_api/Graphics_DisplayM.h"
#include "runner/graphics_api/TBitmap.h"
#include "tests/runner/assets/GameDataFixture.h"
#include "tools/builder/FormWriter.h"

namespace {

// Builder pixels are 0xAABBGGRR; the device target holds 0xAARRGGBB.
constexpr uint32_t kRed = 0xFF0000FF, kGreen = 0xFF00FF00, kBlue = 0xFFFF0000, kClear = 0x00000000;
// The same colours with red and blue swapped, for comparing with target pixels. Green and opaque
// black read the same in both orders.
constexpr uint32_t kRedT = 0xFFFF0000, kGreenT = 0xFF00FF00, kBlueT = 0xFF0000FF, kBlack = 0xFF000000;

// An 8 x 4 frame: left half red, right half green, with a blue pixel at (1, 1).
zbb::Image Palette() {
  zbb::Image img = fixture::Solid(8, 4, kRed);
  for (int y = 0; y < 4; ++y)
    for (int x = 4; x < 8; ++x) img.px[size_t(y) * 8 + x] = kGreen;
  // The blue pixel is off-centre, so a flipped or shifted draw would move it away from where the
  // tests look.
  img.px[1 * 8 + 1] = kBlue;
  return img;
}

// A 12 x 10 frame drawn only inside columns 3-8 and rows 2-6, a different colour per pixel and a
// few holes, so that the builder trims it to 6 x 5 at (3, 2).
constexpr int kFramedW = 12, kFramedH = 10, kFramedXo = 5, kFramedYo = 4;
zbb::Image Framed() {
  zbb::Image img = fixture::Solid(kFramedW, kFramedH, kClear);
  // Columns 3 and 8 are filled in each row, so holes cannot narrow the trimmed box. Pixel (4, 3)
  // becomes 0xFF805A64, from 3 * 30 = 0x5A and 4 * 25 = 0x64; (4, 4) is a hole, as 8 divides by 4.
  // The largest values, 180 and 200, still fit a byte.
  for (int y = 2; y <= 6; ++y)
    for (int x = 3; x <= 8; ++x)
      if ((x + y) % 4 != 0 || x == 3 || x == 8)
        img.px[size_t(y) * kFramedW + x] = 0xFF000000u | uint32_t(0x80 << 16) | uint32_t(y * 30) << 8 | uint32_t(x * 25);
  return img;
}

// Holds the few assets that the tests look up by name. Both sprites have an origin away from their
// corner, so a draw that ignored the origin would land in the wrong place.
zbb::Game TinyGame() {
  zbb::Game g;
  zbb::Sprite framed;
  framed.name = "spr_framed";
  framed.w = kFramedW; framed.h = kFramedH; framed.xo = kFramedXo; framed.yo = kFramedYo;
  // The box's far edges are inclusive, hence width - 1 and height - 1.
  framed.bbox[0] = 0; framed.bbox[1] = 0; framed.bbox[2] = kFramedW - 1; framed.bbox[3] = kFramedH - 1;
  framed.frames = {Framed()};
  zbb::Sprite s;
  s.name = "spr_palette";
  s.w = 8; s.h = 4; s.xo = 2; s.yo = 1;
  s.bbox[0] = 0; s.bbox[1] = 0; s.bbox[2] = 7; s.bbox[3] = 3;
  s.frames = {Palette()};
  g.sprites.push_back(s);
  g.sprites.push_back(framed);
  zbb::Background b;
  b.name = "bg_two";
  b.image = fixture::Solid(6, 3, kBlue);
  g.backgrounds.push_back(b);
  zbb::Path p;
  p.name = "pth_line";
  p.closed = false;
  // The points lie 20 apart on an open path, which gives the path length that the line-strip test
  // relies on.
  p.points = {{0, 0, 100}, {20, 0, 100}};
  g.paths.push_back(p);
  zbb::Room r;
  r.name = "rm_one";
  r.w = 32; r.h = 32;
  g.rooms = {r};
  return g;
}

// Builds the small game in memory, loads it and opens a frame on a 32 x 32 target before each
// test, so a test can draw at once and read pixels back.
struct AssetDrawTest : ::testing::Test {
  std::vector<uint8_t> bytes;
  std::vector<std::string> errors;
  // The running fixture, through which the error callback reaches its error list.
  static AssetDrawTest* current;

  void SetUp() override {
    current = this;
    // The image files the tests write lie in the game's folder.
    LoadSave_Reset();
    LoadSave_SetGamePath(::testing::TempDir() + "data.win");
    LoadSave_SetWorkingDirectory(::testing::TempDir());
    LoadSave_SetGameName("AssetTests");
    // The hook is called with no context argument and the lambda captures nothing, so it finds the
    // list through the static pointer.
    g_CoreServices.showErrorTrace = [](const char* text, int) { current->errors.push_back(text); };
    g_GROptions = GROptions{};
    g_Display = GRDisplay{};
    ASSERT_TRUE(GR_D3D_Init(nullptr, 32, 32, 0));
    GR_Texture_ClearTable();
    // Set before the data is loaded, so that the texture pages it brings can be made into device
    // textures.
    g_AssetServices.textureCreate = GR_Texture_CreateFromPage;
    Graphics_InitDefaults();
    GR_Draw_SetAlpha(1.0f);
    GR_Draw_SetColour(0xFFFFFF);
    Asset_UseGraphicsServices();
    ASSERT_TRUE(InitGraphicsAndTextures());
    // Kept in a member, so the buffer lives until after TearDown has unloaded the data.
    bytes = fixture::Build(TinyGame());
    ASSERT_FALSE(bytes.empty());
    ASSERT_TRUE(fixture::Load(bytes));
    ASSERT_TRUE(GR_D3D_StartFrame());
    // Opaque black is the background that the pixel checks take to mean not drawn.
    GR_D3D_Clear(kBlack, 1.0f, 0, 1);
  }
  void TearDown() override {
    LoadSave_Reset();
    UnloadGameData();
    Sprite_FreeTable();
    Background_FreeTable();
    GR_Surface_UnwindStack();
    // Textures are freed while the device is still up; the device itself goes last.
    GR_Texture_FreeAll();
    GR_D3D_EndFrame(false);
    GR_D3D_Shutdown();
    // Resets all the asset hooks, including any that a single test replaced, so the next test
    // starts from the defaults.
    g_AssetServices = AssetServices{};
    // The callback writes through the static pointer, which would refer to a destroyed fixture
    // after this test.
    g_CoreServices.showErrorTrace = nullptr;
  }
  uint32_t Px(int x, int y) {
    // Draws wait in the batch, so without this flush the read could miss the latest ones.
    BatchFlush();
    zb::gfx::Texture* t = g_GfxDevice->GetRenderTarget();
    // Rows follow one another in memory, so (x, y) is at y * width + x. There is no range check:
    // callers must stay inside the target.
    return t->Pixels()[y * t->Width() + x];
  }
  // The 8 x 4 palette frame drawn with its top-left corner at (x0, y0).
  void ExpectPalette(int x0, int y0) {
    // Checks opposite corners of each half, the blue pixel, and the pixels just outside the frame.
    // It needs a black surround and room for x0 + 8 and y0 + 4 on the target.
    EXPECT_EQ(Px(x0, y0), kRedT);
    EXPECT_EQ(Px(x0 + 3, y0 + 3), kRedT);
    EXPECT_EQ(Px(x0 + 1, y0 + 1), kBlueT);
    EXPECT_EQ(Px(x0 + 4, y0), kGreenT);
    EXPECT_EQ(Px(x0 + 7, y0 + 3), kGreenT);
    EXPECT_EQ(Px(x0 + 8, y0), kBlack);
    EXPECT_EQ(Px(x0, y0 + 4), kBlack);
    // At x0 = 0 there is no pixel to the left, and x - 1 would index the end of the previous row
    // or fall before the buffer.
    if (x0 > 0) {
      EXPECT_EQ(Px(x0 - 1, y0), kBlack);
    }
  }
  // Every pixel of the target.
  std::vector<uint32_t> Frame() {
    BatchFlush();
    zb::gfx::Texture* t = g_GfxDevice->GetRenderTarget();
    // Returns a copy, so the picture survives the clear and redraw of the same target that follow.
    return std::vector<uint32_t>(t->Pixels(), t->Pixels() + size_t(t->Width()) * size_t(t->Height()));
  }
  // An item of the whole framed picture, untrimmed, on a page of its own.
  TPageEntry WholeFramedItem() {
    std::vector<uint8_t> png;
    EXPECT_TRUE(zbb::EncodePng(Framed(), png));
    // The page is not freed by the caller; TearDown's GR_Texture_FreeAll takes it with the others.
    const int32_t page = GR_Texture_Create(kFramedW, kFramedH, png.data(), png.size());
    EXPECT_GE(page, 0);
    return TPageEntry{0, 0, kFramedW, kFramedH, 0, 0, kFramedW, kFramedH, kFramedW, kFramedH, int16_t(page)};
  }
  std::string WritePng(const zbb::Image& img, const char* name) {
    std::vector<uint8_t> png;
    EXPECT_TRUE(zbb::EncodePng(img, png));
    // SetUp made this folder both the game's folder and the working directory, so the returned
    // full path lies inside them.
    std::string path = std::string(::testing::TempDir()) + name;
    std::string err;
    EXPECT_TRUE(zbb::WriteFileBytes(path, png, err)) << err;
    return path;
  }
};
AssetDrawTest* AssetDrawTest::current = nullptr;

TEST_F(AssetDrawTest, LoadedSpriteDrawsItsPagePixels) {
  CSprite* s = Sprite_Data(Sprite_Find("spr_palette"));
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->GetTexture(0), nullptr);
  EXPECT_TRUE(GR_Texture_Exists(s->GetTexture(0)->tp));
  Sprite_Draw(s, 0, 10, 10, 1, 1, 0, 0xFFFFFF, 1);
  ExpectPalette(8, 9);  // origin (2, 1)
}

// The builder keeps only the drawn pixels of a frame on the page; the item's offsets put them back.
TEST_F(AssetDrawTest, TrimmedFrameKeepsItsPlaceInTheFrame) {
  const TPageEntry* e = Sprite_Data(Sprite_Find("spr_framed"))->GetTexture(0);
  ASSERT_NE(e, nullptr);
  // Columns 3 to 8 make a width of 6 and rows 2 to 6 a height of 5. The untrimmed 12 x 10 stays in
  // the last two fields, so placement can still be worked out in frame coordinates.
  EXPECT_EQ(std::vector<int>({e->w, e->h, e->xOffset, e->yOffset, e->cropWidth, e->cropHeight, e->oWidth, e->oHeight}),
            std::vector<int>({6, 5, 3, 2, 6, 5, kFramedW, kFramedH}));
  // A frame drawn to its edges and a background keep their whole picture.
  const TPageEntry* whole = Sprite_Data(Sprite_Find("spr_palette"))->GetTexture(0);
  EXPECT_EQ(std::vector<int>({whole->w, whole->xOffset, whole->yOffset, whole->cropWidth, whole->oWidth}),
            std::vector<int>({8, 0, 0, 8, 8}));
  const TPageEntry* bg = Background_Data(Background_Find("bg_two"))->entry;
  EXPECT_EQ(std::vector<int>({bg->w, bg->h, bg->xOffset, bg->yOffset}), std::vector<int>({6, 3, 0, 0}));
}

// Every sprite drawer the game uses draws a trimmed frame exactly as its whole picture, and so does a page that
// holds the whole frame: each target pixel shows the frame pixel its centre maps to, or stays black.
TEST_F(AssetDrawTest, TrimmedFrameDrawsLikeTheWholePicture) {
  // White tint leaves the page's colours as they are, so expected pixels can be taken straight
  // from the frame.
  constexpr int32_t kW = 0xFFFFFF;
  // Pairs a draw call with its placement in plain numbers, from which the loop below works out the
  // expected pixels without the drawer. Whole-sprite draws anchor at the origin (5, 4), parts at
  // their own left and top, and stretching 12 x 10 to 24 x 20 is scale 2 from the frame's corner.
  struct Case {
    const char* name;
    std::function<void(CSprite*)> draw;
    float x, y, xs, ys;      // where frame point (fx0, fy0) lands, and the scales
    int fx0, fy0;
    int left, top, w, h;     // the part of the frame shown; a negative size reaches back from left or top
  };
  // Whole positions and scales keep pixel centres off the texel edges: at scale 2 they fall a
  // quarter and three quarters into a texel, so there is one right answer for each pixel.
  const Case cases[] = {
      {"draw_sprite_ext", [](CSprite* s) { Sprite_Draw(s, 0, 12, 13, 1, 1, 0, 0xFFFFFF, 1); },
       12, 13, 1, 1, kFramedXo, kFramedYo, 0, 0, kFramedW, kFramedH},
      {"draw_sprite_ext scaled", [](CSprite* s) { Sprite_Draw(s, 0, 11, 9, 2, 3, 0, 0xFFFFFF, 1); },
       11, 9, 2, 3, kFramedXo, kFramedYo, 0, 0, kFramedW, kFramedH},
      {"draw_sprite_ext mirrored", [](CSprite* s) { Sprite_Draw(s, 0, 20, 12, -1, -2, 0, 0xFFFFFF, 1); },
       20, 12, -1, -2, kFramedXo, kFramedYo, 0, 0, kFramedW, kFramedH},
      {"draw_sprite", [](CSprite* s) { Sprite_DrawSimple(s, 0, 7, 5); },
       7, 5, 1, 1, kFramedXo, kFramedYo, 0, 0, kFramedW, kFramedH},
      {"draw_sprite_stretched", [](CSprite* s) { Sprite_DrawStretched(s, 0, 1, 2, 24, 20, 0xFFFFFF, 1); },
       1, 2, 2, 2, 0, 0, 0, 0, kFramedW, kFramedH},
      {"draw_sprite_part across the trim", [](CSprite* s) { Sprite_DrawPart(s, 0, 1, 1, 6, 4, 10, 10, 1, 1, 0xFFFFFF, 1); },
       10, 10, 1, 1, 1, 1, 1, 1, 6, 4},
      {"draw_sprite_part_ext inside", [](CSprite* s) { Sprite_DrawPart(s, 0, 5, 3, 3, 3, 2, 4, 2, 2, 0xFFFFFF, 1); },
       2, 4, 2, 2, 5, 3, 5, 3, 3, 3},
      {"draw_sprite_general into the border on every side",
       [](CSprite* s) { Sprite_DrawGeneral(s, 0, 1, 1, 10, 8, 10, 12, 1, 1, 0, kW, kW, kW, kW, 1); },
       10, 12, 1, 1, 1, 1, 1, 1, 10, 8},
      {"draw_sprite_general scaled and upside down",
       [](CSprite* s) { Sprite_DrawGeneral(s, 0, 2, 1, 9, 7, 6, 28, 2, -3, 0, kW, kW, kW, kW, 1); },
       6, 28, 2, -3, 2, 1, 2, 1, 9, 7},
      {"draw_sprite_general into the picture on every side",
       [](CSprite* s) { Sprite_DrawGeneral(s, 0, 4, 3, 4, 3, 2, 4, 3, 2, 0, kW, kW, kW, kW, 1); },
       2, 4, 3, 2, 4, 3, 4, 3, 4, 3},
      {"draw_sprite_general from inside the picture past its right and bottom",
       [](CSprite* s) { Sprite_DrawGeneral(s, 0, 5, 4, 6, 5, 8, 8, 2, 2, 0, kW, kW, kW, kW, 1); },
       8, 8, 2, 2, 5, 4, 5, 4, 6, 5},
      {"draw_sprite_general of the picture's first column",
       [](CSprite* s) { Sprite_DrawGeneral(s, 0, 0, 0, 4, 10, 2, 4, 1, 1, 0, kW, kW, kW, kW, 1); },
       2, 4, 1, 1, 0, 0, 0, 0, 4, 10},
      {"draw_sprite_general reaching back from its left and top",
       [](CSprite* s) { Sprite_DrawGeneral(s, 0, 11, 9, -10, -8, 26, 27, 2, 3, 0, kW, kW, kW, kW, 1); },
       26, 27, 2, 3, 11, 9, 11, 9, -10, -8},
      {"draw_sprite_general reaching back, mirrored",
       [](CSprite* s) { Sprite_DrawGeneral(s, 0, 9, 7, -6, -5, 4, 6, -3, -2, 0, kW, kW, kW, kW, 1); },
       4, 6, -3, -2, 9, 7, 9, 7, -6, -5},
      {"draw_sprite_general reaching back past the frame on every side",
       [](CSprite* s) { Sprite_DrawGeneral(s, 0, 13, 11, -15, -13, 20, 22, 1, 1, 0, kW, kW, kW, kW, 1); },
       20, 22, 1, 1, 13, 11, 13, 11, -15, -13},
  };
  CSprite* s = Sprite_Data(Sprite_Find("spr_framed"));
  ASSERT_NE(s, nullptr);
  // With a single entry, swapping entries[0] changes the page item for the whole sprite.
  ASSERT_EQ(s->entries.size(), 1u);
  TPageEntry whole = WholeFramedItem();
  // Puts the loaded item back however the test ends. It is declared after the local item and so
  // destroyed before it, which keeps the sprite from pointing at a dead local when TearDown frees
  // the table.
  struct Restore {
    CSprite* s;
    TPageEntry* e;
    ~Restore() { s->entries[0] = e; }
  } restore{s, s->entries[0]};
  const zbb::Image frame = Framed();
  for (const Case& c : cases)
    for (TPageEntry* item : {restore.e, &whole}) {
      SCOPED_TRACE(std::string(c.name) + (item == &whole ? ", whole page" : ", trimmed page"));
      s->entries[0] = item;
      GR_D3D_Clear(kBlack, 1.0f, 0, 1);
      c.draw(s);
      // A negative size covers the span before its start: left 11 with width -10 gives columns 1
      // to 10.
      const int left = std::min(c.left, c.left + c.w), top = std::min(c.top, c.top + c.h);
      int wrong = 0, shown = 0;
      for (int py = 0; py < 32; ++py)
        for (int px = 0; px < 32; ++px) {
          // Maps the pixel's centre back to a frame column. With x = 11, scale 2 and origin 5,
          // pixel 12 gives 1.5 / 2 = 0.75, so column 5. Pixel 10 gives -0.25, which floor takes to
          // column 4; a plain cast would round towards zero and wrongly give 5. A negative scale
          // works through the same division.
          int fx = int(std::floor((float(px) + 0.5f - c.x) / c.xs)) + c.fx0;
          int fy = int(std::floor((float(py) + 0.5f - c.y) / c.ys)) + c.fy0;
          // The pixel must lie in the part and in the frame, since some parts reach beyond the
          // frame, where nothing is drawn.
          bool in = fx >= left && fx < left + std::abs(c.w) && fy >= top && fy < top + std::abs(c.h) &&
                    fx >= 0 && fx < kFramedW && fy >= 0 && fy < kFramedH;
          uint32_t src = in ? frame.At(fx, fy) : 0;
          // A hole leaves the cleared black. Otherwise red and blue change places to match the
          // target: 0xFF805A64 becomes 0xFF645A80.
          uint32_t want = src >> 24 ? (src & 0xFF00FF00u) | (src & 0xFF) << 16 | (src >> 16 & 0xFF) : kBlack;
          shown += want != kBlack;
          // Each wrong pixel is counted, but only the first three are printed, to keep a failure
          // readable.
          if (Px(px, py) != want && ++wrong <= 3)
            ADD_FAILURE() << "pixel (" << px << ", " << py << ") is " << std::hex << Px(px, py) << ", want " << want;
        }
      EXPECT_EQ(wrong, 0);
      // Guards against a case that passes because both the expected and the drawn picture are
      // empty.
      EXPECT_GT(shown, 0);
    }
}

// draw_sprite_pos and the turned and shaded forms of draw_sprite_general draw the trimmed frame as they draw it
// from a page that holds the whole frame, pixel for pixel.
TEST_F(AssetDrawTest, TrimmedFrameDrawsLikeAnUntrimmedPage) {
  CSprite* s = Sprite_Data(Sprite_Find("spr_framed"));
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->entries.size(), 1u);
  TPageEntry whole = WholeFramedItem();
  struct Restore {
    CSprite* s;
    TPageEntry* e;
    ~Restore() { s->entries[0] = e; }
  } restore{s, s->entries[0]};

  // Colour bytes a multiple of 40 apart and the concave quad's corners a multiple of 5 apart give the corners of
  // the picture's share whole colour bytes and exact places; elsewhere a pixel centre on a texel edge may
  // round either way, in any drawer.
  constexpr int32_t kW = 0xFFFFFF, kC1 = 0xA0C8F0, kC2 = 0xC8F0A0, kC3 = 0xF078C8, kC4 = 0x78F0F0;
  // These shapes have no simple expected picture, so a case holds just the draw call; its result
  // on the whole page serves as the reference for the trimmed page.
  struct Case {
    const char* name;
    std::function<void()> draw;
  };
  // Corners go round from top left to top right, bottom right and bottom left; the first case puts
  // them at (4, 3), (28, 3), (28, 23) and (4, 23), twice the frame's size. In the four-colour
  // cases the picture starts 2 columns into a part 10 wide, at 0.2 of its width, so along the top
  // edge a byte going from 0xA0 to 0xC8 has grown by 8 to 0xA8.
  const Case cases[] = {
      {"draw_sprite_pos on an upright rectangle", [&] { Sprite_DrawPos(s, 0, 4, 3, 28, 3, 28, 23, 4, 23, kW, 1); }},
      {"draw_sprite_pos on a kite",
       [&] { Sprite_DrawPos(s, 0, 3.3f, 9.1f, 17.6f, 1.4f, 29.2f, 20.7f, 6.8f, 27.5f, kW, 1); }},
      {"draw_sprite_pos on a trapezium, mirrored",
       [&] { Sprite_DrawPos(s, 0, 26.4f, 2.2f, 5.3f, 6.1f, 8.7f, 25.8f, 23.1f, 29.6f, kW, 1); }},
      {"draw_sprite_pos on a concave quad",
       [&] { Sprite_DrawPos(s, 0, 2.3f, 3.3f, 27.3f, 3.3f, 12.3f, 13.3f, 2.3f, 28.3f, kW, 1); }},
      {"draw_sprite_pos on a parallelogram, tinted",
       [&] { Sprite_DrawPos(s, 0, 6, 2, 30, 8, 26, 30, 2, 24, 0x80C0FF, 1); }},
      {"draw_sprite_general turned, into the border on every side",
       [&] { Sprite_DrawGeneral(s, 0, 1, 1, 10, 8, 12, 3, 1.5f, 2, -30, kW, kW, kW, kW, 1); }},
      {"draw_sprite_general in four colours, into the border on every side",
       [&] { Sprite_DrawGeneral(s, 0, 1, 1, 10, 8, 3.25f, 5.25f, 2, 3, 0, kC1, kC2, kC3, kC4, 1); }},
      {"draw_sprite_general turned, in four colours",
       [&] { Sprite_DrawGeneral(s, 0, 1, 1, 10, 8, 4.25f, 29.25f, 2, 3, 90, kC1, kC2, kC3, kC4, 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The reference is drawn first, from the untrimmed item; the same call then runs again with
    // the loaded item.
    s->entries[0] = &whole;
    GR_D3D_Clear(kBlack, 1.0f, 0, 1);
    c.draw();
    const std::vector<uint32_t> want = Frame();
    s->entries[0] = restore.e;
    GR_D3D_Clear(kBlack, 1.0f, 0, 1);
    c.draw();
    const std::vector<uint32_t> got = Frame();
    ASSERT_EQ(got.size(), want.size());
    int wrong = 0, shown = 0;
    for (size_t i = 0; i < want.size(); ++i) {
      shown += want[i] != kBlack;
      if (got[i] != want[i] && ++wrong <= 3)
        ADD_FAILURE() << "pixel (" << i % 32 << ", " << i / 32 << ") is " << std::hex << got[i] << ", want " << want[i];
    }
    EXPECT_EQ(wrong, 0);
    // More than a few pixels must be lit, or two nearly empty pictures would pass as equal.
    EXPECT_GT(shown, 20);
  }
}

// A general part of negative width or height reaches back from its left or top: its quad runs from the part's
// corners as given, with texture coordinates from left and top to left + width and top + height. Drawn by
// draw_sprite_general or draw_background_general from a page of the whole frame or from the trimmed page, it shows
// what that quad shows on the whole frame, pixel for pixel.
TEST_F(AssetDrawTest, NegativeGeneralPartsDrawThePartsQuad) {
  CSprite* s = Sprite_Data(Sprite_Find("spr_framed"));
  CBackground* b = Background_Data(Background_Find("bg_two"));
  ASSERT_NE(s, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(s->entries.size(), 1u);
  TPageEntry whole = WholeFramedItem();
  // The reference quad is drawn straight from this page's texture, so it does not depend on the
  // part drawers under test.
  const TexturePage* page = GR_Texture_Page(whole.tp);
  ASSERT_NE(page, nullptr);
  // Puts back both the sprite's and the background's own items, as the loop lends each of them
  // entries that belong elsewhere.
  struct Restore {
    CSprite* s;
    CBackground* b;
    TPageEntry *trimmed, *background;
    ~Restore() {
      s->entries[0] = trimmed;
      b->entry = background;
    }
  } restore{s, b, s->entries[0], b->entry};

  // Corner colours as in TrimmedFrameDrawsLikeAnUntrimmedPage; parts of width 10 and height 8 put the picture's
  // corners on whole colour bytes.
  constexpr int32_t kW = 0xFFFFFF, kC1 = 0xA0C8F0, kC2 = 0xC8F0A0, kC3 = 0xF078C8, kC4 = 0x78F0F0;
  // Holds the arguments of one general draw. The same numbers go to the reference quad and to the
  // drawer, so the two cannot drift apart.
  struct Case {
    const char* name;
    bool background;  // draw_background_general rather than draw_sprite_general
    float left, top, w, h, x, y, xs, ys, angle;
    int32_t colours[4];
    bool blank;  // the part holds only the frame's empty border
  };
  // The blank case starts at column 2 with width -2 and so covers columns 0 and 1, left of the
  // picture's first column, 3. In the cases across an edge the anchor may lie off the target while
  // part of the quad shows: x = 40 with width 10 and scale -2 runs back to 20, and the columns
  // below 32 must still be drawn.
  const Case cases[] = {
      {"negative width", false, 11, 1, -10, 8, 25, 4, 2, 3, 0, {kW, kW, kW, kW}, false},
      {"negative height", false, 1, 9, 10, -8, 4, 28, 2, 3, 0, {kW, kW, kW, kW}, false},
      {"negative width and height", false, 11, 9, -10, -8, 26, 29, 2, 3, 0, {kW, kW, kW, kW}, false},
      {"draw_background_general, negative sizes and scales", true, 11, 9, -10, -8, 4, 3, -2, -3, 0,
       {kW, kW, kW, kW}, false},
      {"negative width in four colours", false, 11, 1, -10, 8, 25.25f, 3.25f, 2, 3, 0, {kC1, kC2, kC3, kC4}, false},
      {"negative height turned, in four colours", false, 1, 9, 10, -8, 28.25f, 25.25f, 2, 3, 90,
       {kC1, kC2, kC3, kC4}, false},
      {"negative width and height turned", false, 11, 9, -10, -8, 16, 26, 1.5f, 2, -30, {kW, kW, kW, kW}, false},
      {"draw_background_general, negative width and height in four colours", true, 11, 9, -10, -8, 26.25f, 29.25f,
       2, 3, 0, {kC1, kC2, kC3, kC4}, false},
      {"reaching back from the picture's left into the border", false, 2, 9, -2, -8, 20, 20, 2, 2, 0,
       {kW, kW, kW, kW}, true},
      // Mirrored parts across each edge of the view: the cull keeps whatever shows.
      {"both scales negative, across the left edge", false, 1, 1, 10, 8, 10, 20, -2, -2, 0, {kW, kW, kW, kW}, false},
      {"both scales negative, across the right edge", false, 1, 1, 10, 8, 40, 20, -2, -2, 0, {kW, kW, kW, kW}, false},
      {"both scales negative, across the top edge", false, 1, 1, 10, 8, 24, 10, -2, -2, 0, {kW, kW, kW, kW}, false},
      {"both scales negative, across the bottom edge", false, 1, 1, 10, 8, 24, 38, -2, -2, 0, {kW, kW, kW, kW},
       false},
      {"both scales negative and unequal, across the bottom edge", false, 1, 1, 10, 8, 20, 46, -1, -3, 0,
       {kW, kW, kW, kW}, false},
      {"both scales negative turned, across the left edge", false, 1, 1, 10, 8, 6, 22, -2, -2, -30,
       {kW, kW, kW, kW}, false},
      {"mirrored left to right, across the right edge", false, 1, 1, 10, 8, 40, 10, -2, 2, 0, {kW, kW, kW, kW},
       false},
      {"upside down, across the bottom edge", false, 1, 1, 10, 8, 10, 40, 2, -2, 0, {kW, kW, kW, kW}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The part's quad on the whole frame's page.
    const float rad = c.angle * (3.1415927f / 180.0f), sn = std::sin(rad), cs = std::cos(rad);
    // Corner order matches the colour order: the start, then along the width, the far corner, and
    // along the height. The signs of size and scale multiply, so width -10 at scale 2 runs from x
    // = 25 back to 5, while width -10 at scale -2 runs forwards.
    const float local[4][2] = {{0, 0}, {c.w * c.xs, 0}, {c.w * c.xs, c.h * c.ys}, {0, c.h * c.ys}};
    float pts[8];
    uint32_t argb[4];
    for (int k = 0; k < 4; ++k) {
      const float px = local[k][0], py = local[k][1];
      // Turns the corner about (x, y), counter-clockwise on a screen whose y grows downwards. At
      // 90 degrees a corner 20 to the right ends up 20 above the anchor.
      pts[2 * k] = c.angle == 0 ? c.x + px : c.x + cs * px + sn * py;
      pts[2 * k + 1] = c.angle == 0 ? c.y + py : c.y - sn * px + cs * py;
      const uint32_t bgr = uint32_t(c.colours[k]);
      // Draw colours hold blue in the high byte and red in the low one, so 0xA0C8F0 becomes
      // 0xFFF0C8A0, with full alpha added.
      argb[k] = 0xFF000000u | (bgr & 0xFF) << 16 | (bgr & 0xFF00) | (bgr >> 16 & 0xFF);
    }
    GR_D3D_Clear(kBlack, 1.0f, 0, 1);
    // Multiplying by the texel size turns frame pixels into texture coordinates. For a width of
    // -10 from left 11 they run from 11 to 1, in step with the quad's backward run, so at a
    // positive scale the picture is not mirrored.
    GR_Texture_DrawQuad(page->texture, pts, c.left * page->texelW, c.top * page->texelH,
                        (c.left + c.w) * page->texelW, (c.top + c.h) * page->texelH, argb);
    const std::vector<uint32_t> want = Frame();
    int shown = 0;
    for (uint32_t px : want) shown += px != kBlack;
    // Checks both ways: a blank part must light nothing, and each of the other cases must light
    // something.
    EXPECT_EQ(shown == 0, c.blank) << shown << " pixels shown";

    for (TPageEntry* item : {&whole, restore.trimmed}) {
      SCOPED_TRACE(item == &whole ? "whole page" : "trimmed page");
      // Sprites and backgrounds use the same kind of page item, so one item serves whichever
      // drawer the case picks.
      s->entries[0] = b->entry = item;
      GR_D3D_Clear(kBlack, 1.0f, 0, 1);
      const int32_t* k = c.colours;
      if (c.background)
        Background_DrawGeneral(b, c.left, c.top, c.w, c.h, c.x, c.y, c.xs, c.ys, c.angle, k[0], k[1], k[2], k[3], 1);
      else
        Sprite_DrawGeneral(s, 0, c.left, c.top, c.w, c.h, c.x, c.y, c.xs, c.ys, c.angle, k[0], k[1], k[2], k[3], 1);
      const std::vector<uint32_t> got = Frame();
      ASSERT_EQ(got.size(), want.size());
      int wrong = 0;
      for (size_t i = 0; i < want.size(); ++i)
        if (got[i] != want[i] && ++wrong <= 3)
          ADD_FAILURE() << "pixel (" << i % 32 << ", " << i / 32 << ") is " << std::hex << got[i] << ", want "
                        << want[i];
      EXPECT_EQ(wrong, 0);
    }
  }
}

TEST_F(AssetDrawTest, LoadedBackgroundDraws) {
  CBackground* b = Background_Data(Background_Find("bg_two"));
  ASSERT_NE(b, nullptr);
  Background_Draw(b, 3, 4);
  // A 6 x 3 image at (3, 4) covers columns 3 to 8 and rows 4 to 6. The test reads two opposite
  // corners, then the first pixel beyond the right edge and the first below.
  EXPECT_EQ(Px(3, 4), kBlueT);
  EXPECT_EQ(Px(8, 6), kBlueT);
  EXPECT_EQ(Px(9, 6), kBlack);
  EXPECT_EQ(Px(3, 7), kBlack);
}

TEST_F(AssetDrawTest, SpriteAddedFromAFileDrawsEachFrame) {
  // Three frames of 8 columns side by side, the middle one green, so a frame cut from the wrong
  // place shows the wrong colour.
  zbb::Image strip = fixture::Solid(24, 4, kRed);
  for (int y = 0; y < 4; ++y)
    for (int x = 8; x < 16; ++x) strip.px[size_t(y) * 24 + x] = kGreen;
  std::string path = WritePng(strip, "strip.png");
  int32_t before = Sprite_Number();
  int32_t i = Sprite_Add(path.c_str(), 3, false, false, false, false, 0, 0);
  // A new sprite goes at the end of the table, so its index is the count from before the call.
  ASSERT_EQ(i, before);
  CSprite* s = Sprite_Data(i);
  EXPECT_STREQ(Sprite_Name(i), ("__newsprite" + std::to_string(i)).c_str());
  EXPECT_EQ(Sprite_Find(Sprite_Name(i)), i);
  ASSERT_EQ(s->frameCount, 3);
  EXPECT_EQ(s->width, 8);
  EXPECT_TRUE(s->preload);  // always set for loaded images
  EXPECT_TRUE(s->ownsTextureEntries);
  Sprite_Draw(s, 1, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
  Sprite_Draw(s, 2, 0, 10, 1, 1, 0, 0xFFFFFF, 1);
  EXPECT_EQ(Px(0, 0), kGreenT);
  EXPECT_EQ(Px(7, 3), kGreenT);
  EXPECT_EQ(Px(0, 10), kRedT);
  // Frame 1 ends at column 7; black here means that the rest of the strip was not drawn along with
  // it.
  EXPECT_EQ(Px(8, 0), kBlack);

  // Graphics start-up again (as after a device reset) makes the same textures anew.
  int32_t old = s->textures[0];
  Sprite_InitTextures();
  EXPECT_EQ(int32_t(s->textures.size()), 3);
  // The page item must follow the rebuilt texture, or later draws would use an id from before the
  // restart.
  EXPECT_EQ(s->entries[0]->tp, s->textures[0]);
  // The old id may be handed out again, so its existence alone proves nothing. It counts as left
  // behind only if it still exists and is none of the three new ids.
  EXPECT_FALSE(old >= 0 && GR_Texture_Exists(old) && old != s->textures[0] && old != s->textures[1] &&
               old != s->textures[2]);
}

TEST_F(AssetDrawTest, MissingAndUndecodableFiles) {
  int32_t n = Sprite_Number();
  EXPECT_EQ(Sprite_Add("/nonexistent/x.png", 1, false, false, false, false, 0, 0), -1);
  std::string junk = std::string(::testing::TempDir()) + "junk.png";
  std::string err;
  ASSERT_TRUE(zbb::WriteFileBytes(junk, {0xFF, 0xD8, 0xFF, 1, 2, 3}, err));
  EXPECT_EQ(Sprite_Add(junk.c_str(), 1, false, false, false, false, 0, 0), -1);
  // A failed add must leave no half-made entry in the table.
  EXPECT_EQ(Sprite_Number(), n);
  // A web address returns -1 here and takes no slot either.
  EXPECT_EQ(Sprite_Add("http://example.invalid/a.png", 1, false, false, false, false, 0, 0), -1);
  EXPECT_EQ(Sprite_Number(), n);
  // A background from an undecodable file still gets its slot, without an image.
  int32_t b = Background_Add(junk.c_str(), false, false, false);
  ASSERT_GE(b, 0);
  EXPECT_EQ(Background_Data(b)->image, nullptr);
}

TEST_F(AssetDrawTest, DuplicateOfAGameDataSpriteReadsItsFramesBack) {
  int32_t src = Sprite_Find("spr_palette");
  int32_t i = Sprite_Duplicate(src);
  // The copy is appended, so its index lies above the source's.
  ASSERT_GT(i, src);
  CSprite* s = Sprite_Data(i);
  ASSERT_EQ(s->frames.size(), 1u);
  EXPECT_TRUE(s->ownsTextureEntries);
  // The copy has a page item of its own, which it can free without touching the source's.
  EXPECT_NE(s->entries[0], Sprite_Data(src)->entries[0]);
  EXPECT_FALSE(s->masksReady);  // a copy of a game-data sprite has no masks until they are built
  const uint32_t* px = s->frames[0]->GetData(nullptr);
  // Pixels read back are in the target's order, hence the swapped constants. Index 1 * 8 + 1 is
  // the blue pixel at (1, 1), and index 7 is the end of the first row.
  EXPECT_EQ(px[0], kRedT);
  EXPECT_EQ(px[1 * 8 + 1], kBlueT);
  EXPECT_EQ(px[7], kGreenT);
  Sprite_Draw(s, 0, 10, 10, 1, 1, 0, 0xFFFFFF, 1);
  // The corner lands at (8, 9) for a draw at (10, 10), so the copy kept the origin (2, 1).
  ExpectPalette(8, 9);
}

TEST_F(AssetDrawTest, MergeAndAlphaNeedDuplicatedSprites) {
  int32_t data = Sprite_Find("spr_palette");
  int32_t empty = Sprite_New();
  // The source comes straight from the game data, so it is refused even though the destination is
  // a new sprite.
  Sprite_Data(empty)->Merge(Sprite_Data(data));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "sprite_merge() requires the source sprite to have been duplicated");
  // With a duplicated source, the game-data destination is now the one refused.
  Sprite_Data(data)->Merge(Sprite_Data(Sprite_Duplicate(data)));
  EXPECT_EQ(errors.back(), "sprite_merge() requires the destination sprite to have been duplicated");
  Sprite_Data(data)->SetAlphaFromSprite(Sprite_Data(Sprite_Duplicate(data)));
  EXPECT_EQ(errors.back(), "sprite_set_alpha_from_sprite() requires the destination sprite to have been duplicated");
  // Roles are reversed from the call before: the destination is a duplicate and the source is not.
  Sprite_Data(Sprite_Duplicate(data))->SetAlphaFromSprite(Sprite_Data(data));
  EXPECT_EQ(errors.back(), "sprite_set_alpha_from_sprite() requires the source sprite to have been duplicated");

  // Into an empty sprite: the source's frames and size.
  int32_t copy = Sprite_Duplicate(data);
  size_t errorsBefore = errors.size();
  CSprite* e = Sprite_Data(empty);
  // The first merge gives the empty sprite its size and first frame, and the second appends,
  // making two.
  e->Merge(Sprite_Data(copy));
  e->Merge(Sprite_Data(copy));
  EXPECT_EQ(errors.size(), errorsBefore);
  EXPECT_EQ(e->frameCount, 2);
  EXPECT_EQ(e->width, 8);
  Sprite_Draw(e, 1, 10, 10, 1, 1, 0, 0xFFFFFF, 1);
  // The corner is at (10, 10), not (8, 9): merging brings over frames and size but leaves the
  // destination's own origin at zero.
  ExpectPalette(10, 10);
}

TEST_F(AssetDrawTest, DuplicatedBackgroundKeepsItsDrawnSize) {
  int32_t src = Background_Find("bg_two");
  int32_t i = Background_Duplicate(src);
  CBackground* b = Background_Data(i);
  ASSERT_NE(b->image, nullptr);
  EXPECT_EQ(b->image->GetWidth(), 6);
  EXPECT_TRUE(b->ownsEntry);
  // The drawn size is copied from the source's item, so the duplicate covers the same 6 x 3
  // pixels, the last of them at (5, 2).
  EXPECT_EQ(b->entry->cropWidth, Background_Data(src)->entry->cropWidth);
  EXPECT_STREQ(Background_Name(i), ("__newbackground" + std::to_string(i)).c_str());
  Background_Draw(b, 0, 0);
  EXPECT_EQ(Px(5, 2), kBlueT);
  EXPECT_EQ(Px(6, 2), kBlack);
}

TEST_F(AssetDrawTest, OversizeBackgroundBecomesARedPlaceholder) {
  std::vector<std::string> log;
  // The log hook takes a lambda without captures, so it reaches the local list through this
  // static. The old hook is put back before the list goes out of scope.
  static std::vector<std::string>* sink;
  sink = &log;
  LoaderLogFn saved = g_AssetServices.loaderLog;
  g_AssetServices.loaderLog = [](int, const char* t) { sink->push_back(t); };
  // Not restored in the test; TearDown resets the whole set of hooks.
  g_AssetServices.maxTextureSize = [] { return 16; };
  // Only the width, 20, is over the limit of 16. The pixels are green, so red afterwards can come
  // only from the placeholder.
  std::vector<uint32_t> px(20 * 3, 0xFF00FF00);
  CBackground b;
  b.LoadFromPixels(px.data(), 20, 3, false, false, false, true);
  g_AssetServices.loaderLog = saved;
  EXPECT_EQ(b.width, 16);
  ASSERT_NE(b.image, nullptr);
  EXPECT_EQ(b.image->GetWidth(), 16);
  EXPECT_EQ(b.image->GetData(nullptr)[0], 0xFFFF0000u);
  EXPECT_NE(std::find(log.begin(), log.end(),
                      "Error creating background: image width or height exceeds maximum texture size of 16\n"),
            log.end());
}

TEST_F(AssetDrawTest, PathDrawsALineStripInTheDrawColour) {
  CPath* p = Path_Data(Path_Find("pth_line"));
  ASSERT_NE(p, nullptr);
  // Draw colours are blue-green-red, so this value reads back as 0xFFFF0000 on the target.
  GR_Draw_SetColour(0x0000FF);  // red
  p->Draw(5, 20, false);        // length 20: five vertices at t = 0 .. 0.8, x 5 .. 21
  int lit = 0, rows = 0;
  // Counts lit pixels row by row instead of naming a row, so the test does not depend on which row
  // the line at y = 20 rounds to.
  for (int y = 0; y < 32; ++y) {
    int inRow = 0;
    for (int x = 0; x < 32; ++x) inRow += Px(x, y) == kRedT;
    lit += inRow;
    rows += inRow > 0;
  }
  EXPECT_EQ(rows, 1);
  // The strip runs from x = 5 to 21, and the pixel at its far end is left out, which gives 16.
  EXPECT_EQ(lit, 16);  // four segments of 4 pixels; the point at t = 1 is not drawn
}

}  // namespace
