// Extended sprite records of kinds 1 and 2: the skeleton block with its scrambled texts.
#include "tools/builder/SpriteKinds.h"

#include "runner/graphics/Skeleton/Skeleton_TextKey.h"

namespace zbb {
namespace {
// Packs a skeleton's JSON, atlas and page image into one byte vector, each part appended straight
// after the last. Numbers go out lowest byte first whatever the host's byte order, so 258 becomes
// 2, 1, 0, 0.
void Word(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
// The start is kept as an index, since the insert may move the vector's storage.
void Scrambled(std::vector<uint8_t>& out, const std::string& text) {
  size_t at = out.size();
  out.insert(out.end(), text.begin(), text.end());
  Skeleton_ScrambleText(out.data() + at, text.size(), true);
}
}  // namespace

std::vector<uint8_t> SkeletonSpriteData(const std::string& json, const std::string& atlas,
                                        const std::vector<uint8_t>& png, int32_t pageWidth, int32_t pageHeight) {
  std::vector<uint8_t> out;
  Word(out, 0);
  Word(out, uint32_t(json.size()));
  Word(out, uint32_t(atlas.size()));
  Word(out, uint32_t(png.size()));
  Word(out, uint32_t(pageWidth));
  Word(out, uint32_t(pageHeight));
  Scrambled(out, json);
  Scrambled(out, atlas);
  out.insert(out.end(), png.begin(), png.end());
  return out;
}

}  // namespace zbb
