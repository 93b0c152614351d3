// Contact sheet: one PNG showing every sprite's first frame and every background, labelled.
#pragma once

#include <string>

#include "tools/builder/GameModel.h"

namespace zbb {

// Layout of the sheet, in sheet pixels.
namespace sheet {
constexpr int kMargin = 8;        // around the whole sheet
constexpr int kGap = 8;           // between cells, across and down
constexpr int kHeadingBand = 20;  // above each section, holding its title
constexpr int kSectionGap = 16;   // between the last row of a section and the next title
constexpr int kLabelPad = 2;      // between a picture and its label
constexpr int kLabelBand = 13;    // height of a label line
constexpr int kLabelSize = 10;    // label text size (pixels per em)
constexpr int kHeadingSize = 14;  // section title size
constexpr int kSmall = 64;        // sprites no larger than this on both sides are doubled
constexpr int kBackgroundCell = 256;
constexpr int kChecker = 8;       // checkerboard square
constexpr uint32_t kPaper = 0xFF2E2E2Eu;      // sheet background (0xAABBGGRR)
constexpr uint32_t kCheckLight = 0xFFC8C8C8u;
constexpr uint32_t kCheckDark = 0xFF9C9C9Cu;
constexpr uint32_t kInk = 0xFFE8E8E8u;
}  // namespace sheet

struct ContactSheetOptions {
  std::string fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  int maxWidth = 1600;  // rows wrap before this width
};

// Draws the sheet: sprites (first frame, index order) then backgrounds; false with err.
bool RenderContactSheet(const Game& game, const ContactSheetOptions& opt, Image& out, std::string& err);

// Draws the sheet and writes it as a PNG file; false with err.
bool WriteContactSheet(const Game& game, const std::string& file, const ContactSheetOptions& opt,
                       std::string& err);

}  // namespace zbb
