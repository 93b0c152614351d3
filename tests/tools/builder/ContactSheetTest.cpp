// The builder's contact sheet: layout, picture colours, labels, the program option and a missing font.
#include <gtest/gtest.h>

#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "tools/builder/ContactSheet.h"
#include "tools/builder/SourceReader.h"

namespace fs = std::filesystem;
using namespace zbb::sheet;

namespace {

// Sprites 64x20 (doubled to 128x40, wider than their labels) and one 300x100 background.
constexpr int kSprW = 128, kSprH = 40, kBgW = 256, kBgH = 85;
// Pixels are 32-bit words laid over bytes in the order R, G, B, A, so on a little-endian machine
// alpha is the top byte: the source text 0000FFFF (opaque blue) reads back as 0xFFFF0000.
constexpr uint32_t kRed = 0xFF0000FFu, kGreen = 0xFF00FF00u, kBlue = 0xFFFF0000u;

void WriteText(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

// Builds an art file as text: a palette line giving the character its RGBA hex value, a frame
// line, then h rows of w copies of that character.
std::string Solid(char c, const char* rgba, int w, int h) {
  std::string s = std::string(1, c) + " " + rgba + "\nframe\n";
  for (int y = 0; y < h; ++y) s += std::string(size_t(w), c) + "\n";
  return s;
}

// A source folder with two solid sprites and one solid background.
fs::path MakeSources() {
  std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  // A parameterised test's name holds a slash, as in PlacesColoursAndLabelsEveryPicture/OneRow,
  // which would otherwise add a directory level to the path.
  for (char& ch : name)
    if (ch == '/') ch = '_';
  fs::path dir = fs::temp_directory_path() / ("zb_sheet_" + std::to_string(::getpid()) + "_" + name);
  // A failed ASSERT returns before the test's own clean-up, so a folder of this name may be left
  // from an earlier run.
  fs::remove_all(dir);
  fs::create_directories(dir / "art");
  WriteText(dir / "art/red.txt", Solid('R', "FF0000FF", 64, 20));
  WriteText(dir / "art/green.txt", Solid('G', "00FF00FF", 64, 20));
  // Too wide to be shown at full size: at 256 pixels across its height becomes 100 * 256 / 300 =
  // 85.3, hence the expected 256x85.
  WriteText(dir / "art/blue.txt", Solid('B', "0000FFFF", 300, 100));
  WriteText(dir / "sprites.txt",
            "0 spr_red w=64 h=20 frames=1 xo=0 yo=0 mask=rect art=pal:red.txt\n"
            "1 spr_green w=64 h=20 frames=1 xo=0 yo=0 mask=rect art=pal:green.txt\n");
  WriteText(dir / "backgrounds.txt", "0 bg_blue w=300 h=100 art=pal:blue.txt\n");
  return dir;
}

// A file that can't be opened or decoded gives a default Image, not a half-filled one; the layout
// test stops there by requiring a width above zero.
zbb::Image ReadPng(const fs::path& file) {
  png_image pi{};
  pi.version = PNG_IMAGE_VERSION;
  zbb::Image img;
  if (!png_image_begin_read_from_file(&pi, file.c_str())) return img;
  // Set after the header is read, because that call stores the file's own format here. libpng then
  // converts to four bytes a pixel, one element of px.
  pi.format = PNG_FORMAT_RGBA;
  img.w = int(pi.width);
  img.h = int(pi.height);
  img.px.resize(size_t(img.w) * img.h);
  if (!png_image_finish_read(&pi, nullptr, img.px.data(), 0, nullptr)) img = zbb::Image();
  return img;
}

// Every pixel of the rectangle has the colour.
bool AllOf(const zbb::Image& img, int x, int y, int w, int h, uint32_t colour) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i)
      if (img.At(i, j) != colour) return false;
  return true;
}

// Pixels of the label band under a picture that are not sheet background.
int InkBelow(const zbb::Image& img, int x, int y, int picH, int w) {
  int n = 0;
  for (int j = y + picH + kLabelPad; j < y + picH + kLabelPad + kLabelBand; ++j)
    for (int i = x; i < x + w; ++i) n += img.At(i, j) != kPaper;
  return n;
}

struct Case {
  const char* name;
  int maxWidth;
  bool oneRow;  // both sprites fit in one row
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ContactSheetLayout : public ::testing::TestWithParam<Case> {};

TEST_P(ContactSheetLayout, PlacesColoursAndLabelsEveryPicture) {
  const Case& c = GetParam();
  fs::path dir = MakeSources();
  zbb::Game game;
  std::string err;
  ASSERT_TRUE(zbb::ReadSources(dir.string(), game, err)) << err;
  zbb::ContactSheetOptions opt;
  opt.maxWidth = c.maxWidth;
  ASSERT_TRUE(zbb::WriteContactSheet(game, (dir / "sheet.png").string(), opt, err)) << err;
  zbb::Image img = ReadPng(dir / "sheet.png");
  ASSERT_GT(img.w, 0);

  const int cellH = kSprH + kLabelPad + kLabelBand;
  const int row0 = kMargin + kHeadingBand;
  // The second sprite goes right of the first, or, when wrapped, back to the margin and one cell
  // plus a gap further down.
  const int s1x = c.oneRow ? kMargin + kSprW + kGap : kMargin;
  const int s1y = c.oneRow ? row0 : row0 + cellH + kGap;
  const int bgY = s1y + cellH + kSectionGap + kHeadingBand;
  // The widest row sets the sheet's width: two sprites with the gap between them in one row, the
  // 256-pixel background when they wrap.
  const int right = std::max(s1x + kSprW, kMargin + kBgW);
  EXPECT_EQ(img.w, right + kMargin);
  EXPECT_EQ(img.h, bgY + kBgH + kLabelPad + kLabelBand + kMargin);

  struct Pic { int x, y, w, h; uint32_t colour; };
  const Pic pics[] = {{kMargin, row0, kSprW, kSprH, kRed},
                      {s1x, s1y, kSprW, kSprH, kGreen},
                      {kMargin, bgY, kBgW, kBgH, kBlue}};
  for (const Pic& p : pics) {
    EXPECT_TRUE(AllOf(img, p.x, p.y, p.w, p.h, p.colour)) << std::hex << p.colour;
    // Just outside the picture is sheet background.
    EXPECT_EQ(img.At(p.x + p.w, p.y), kPaper);
    // A missing label would leave the band pure background and count 0; the bound of 20 doesn't
    // depend on exact glyph shapes.
    EXPECT_GT(InkBelow(img, p.x, p.y, p.h, p.w), 20) << std::hex << p.colour;
  }
  fs::remove_all(dir);
}

// Wrapped leaves room for exactly the background: two sprites need 2 * 128 + kGap between the
// margins, which is kGap too much, so the second must move down.
INSTANTIATE_TEST_SUITE_P(Widths, ContactSheetLayout,
                         ::testing::Values(Case{"OneRow", 1600, true}, Case{"Wrapped", 2 * kMargin + kBgW, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ContactSheet, TransparentPixelsShowTheCheckerboard) {
  zbb::Game game;
  zbb::Sprite s;
  s.name = "spr_clear";
  zbb::Image f;
  f.w = f.h = 16;
  f.px.assign(256, 0);
  s.frames.push_back(f);
  game.sprites.push_back(s);
  zbb::Image img;
  std::string err;
  ASSERT_TRUE(zbb::RenderContactSheet(game, zbb::ContactSheetOptions(), img, err)) << err;
  const int y = kMargin + kHeadingBand;
  // Squares alternate by the sum of column and row: (0,0) and (1,1) are even and light, (1,0) is
  // odd and dark.
  EXPECT_EQ(img.At(kMargin, y), kCheckLight);
  EXPECT_EQ(img.At(kMargin + kChecker, y), kCheckDark);
  EXPECT_EQ(img.At(kMargin + kChecker, y + kChecker), kCheckLight);
}

TEST(ContactSheet, MissingFontIsNamed) {
  zbb::Game game;
  zbb::ContactSheetOptions opt;
  opt.fontPath = "/nonexistent/NoSuchFont.ttf";
  zbb::Image img;
  std::string err;
  // The game is empty, so the font is looked for even when there is no picture to label.
  EXPECT_FALSE(zbb::RenderContactSheet(game, opt, img, err));
  EXPECT_EQ(err, "contact sheet: font not found: /nonexistent/NoSuchFont.ttf (install fonts-dejavu-core)");
  EXPECT_FALSE(zbb::WriteContactSheet(game, "/nonexistent/sheet.png", opt, err));
}

TEST(ContactSheet, ProgramWritesTheSheetWithoutDataFile) {
  fs::path dir = MakeSources();
  const fs::path sheet = dir / "from_program.png";
  const std::string cmd = std::string(ZB_BUILDER_EXE) + " --sources " + dir.string() + " --contact-sheet " + sheet.string();
  // On POSIX this is the wait status, zero only when the shell ran the builder and it exited with
  // 0.
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  zbb::Image fromProgram = ReadPng(sheet);
  zbb::Game game;
  std::string err;
  ASSERT_TRUE(zbb::ReadSources(dir.string(), game, err)) << err;
  zbb::Image direct;
  ASSERT_TRUE(zbb::RenderContactSheet(game, zbb::ContactSheetOptions(), direct, err)) << err;
  EXPECT_EQ(fromProgram.w, direct.w);
  EXPECT_EQ(fromProgram.h, direct.h);
  // Equal pixels show that the program's defaults match ContactSheetOptions() and that writing and
  // reading the PNG loses nothing.
  EXPECT_EQ(fromProgram.px, direct.px);
  fs::remove_all(dir);
}

}  // namespace
