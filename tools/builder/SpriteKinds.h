// Extended sprite records of kinds 1 (vector) and 2 (skeleton): the data written after the kind word.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zbb {

// A skeleton record's data: a word not read, then JSON length, atlas length, image size, page width and page
// height, the scrambled JSON text, the scrambled atlas text and the page PNG.
std::vector<uint8_t> SkeletonSpriteData(const std::string& json, const std::string& atlas,
                                        const std::vector<uint8_t>& png, int32_t pageWidth, int32_t pageHeight);

}  // namespace zbb
