// The debug font: 3 x 5 pixel glyphs drawn at twice their size into cells of 8 x 13 texels.
#include "runner/graphics_api/DebugFont.h"

#include <cstddef>

namespace {

constexpr int kCellW = 8, kCellH = 13, kPerRow = kDebugFontWidth / kCellW;
constexpr int kGlyphCount = kDebugFontLast - kDebugFontFirst + 1;

// Each glyph is five rows of three pixels, one octal digit a row (4 the left pixel, 1 the right),
// characters 32 to 126; the ten symbols above them are solid blocks.
const char* const kRows[kGlyphCount - 10] = {
    "00000", "22202", "55000", "57575", "36236", "51245", "25253", "22000",  //  !"#$%&'
    "12221", "42224", "05250", "02720", "00024", "00700", "00002", "11244",  // ()*+,-./
    "75557", "26227", "71747", "71317", "55711", "74717", "74757", "71111",  // 01234567
    "75757", "75717", "02020", "02024", "12421", "07070", "42124", "71202",  // 89:;<=>?
    "75547", "25755", "65656", "34443", "65556", "74647", "74644", "34553",  // @ABCDEFG
    "55755", "72227", "11153", "55655", "44447", "57755", "65555", "25552",  // HIJKLMNO
    "65644", "25563", "65655", "34216", "72222", "55557", "55552", "55775",  // PQRSTUVW
    "55255", "55222", "71247", "64446", "44211", "31113", "25000", "00007",  // XYZ[\]^_
    "42000", "03553", "46556", "03443", "13553", "03743", "12722", "35316",  // `abcdefg
    "44655", "20222", "10116", "45655", "62227", "07755", "06555", "02552",  // hijklmno
    "06564", "03531", "05644", "03636", "27221", "05553", "05552", "05577",  // pqrstuvw
    "05255", "55316", "07247", "32623", "22222", "62326", "03600",           // xyz{|}~
};

const char* RowsOf(int index) { return index < kGlyphCount - 10 ? kRows[index] : "77777"; }

struct Table {
    DebugGlyph glyphs[kGlyphCount];
    Table() {
        for (int i = 0; i < kGlyphCount; ++i)
            glyphs[i] = {uint8_t((i % kPerRow) * kCellW), uint8_t((i / kPerRow) * kCellH), uint8_t(kCellW),
                         uint8_t(kCellH)};
    }
};

const Table& Glyphs() {
    static const Table table;
    return table;
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

}  // namespace

const DebugGlyph* DebugFont_Glyph(int c) {
    if (c < kDebugFontFirst || c > kDebugFontLast) return nullptr;
    return &Glyphs().glyphs[c - kDebugFontFirst];
}

void DebugFont_AppendImage(std::vector<uint8_t>& out) {
    std::vector<uint8_t> alpha(size_t(kDebugFontWidth) * kDebugFontHeight, 0);
    for (int i = 0; i < kGlyphCount; ++i) {
        const DebugGlyph& g = Glyphs().glyphs[i];
        const char* rows = RowsOf(i);
        // Pixel (px, py) of the 3 x 5 glyph covers 2 x 2 texels, one texel in and two down in its cell.
        for (int py = 0; py < 5; ++py)
            for (int px = 0; px < 3; ++px) {
                if (((rows[py] - '0') >> (2 - px) & 1) == 0) continue;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        alpha[size_t(g.v + 2 + py * 2 + dy) * kDebugFontWidth + size_t(g.u + 1 + px * 2 + dx)] = 255;
            }
    }
    out.insert(out.end(), {'R', 'A', 'W', ' '});
    Put32(out, kDebugFontWidth);
    Put32(out, kDebugFontHeight);
    Put32(out, 0);
    for (uint8_t a : alpha) out.insert(out.end(), {255, 255, 255, a});
}
