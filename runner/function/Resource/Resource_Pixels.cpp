// Pixel and texture helpers of the sprite and background built-ins.
#include "runner/function/Resource/Resource_Pixels.h"

#include <cstring>

#include "runner/assets/Runner_Form.h"
#include "runner/function/Resource/Resource_Internal.h"
#include "runner/graphics/Graphics_Colour.h"
#include "runner/graphics/Graphics_Texture.h"
#include "runner/graphics_api/TBitmap.h"
#include "runner/graphics_api/TexturesM.h"

namespace resource {

// Moves pixels and textures between the sprite built-ins and the graphics layer. Strips are put
// together by PasteColumns and written by SavePng, both working on packed 32-bit pixels, while
// TextureEntry passes a page item's texture id to TextureId. ReadIndexArray checks and copies the
// index list before any texture is touched.
bool SavePng(const char* file, const CBitmap32& bitmap) {
  const uint32_t* argb = bitmap.GetData(nullptr);
  int32_t w = bitmap.GetWidth(), h = bitmap.GetHeight();
  if (!argb || w < 1 || h < 1) return false;
  std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
  for (size_t i = 0, n = size_t(w) * size_t(h); i < n; ++i) {
    // Splits packed ARGB into the byte order of PNG: 0x80FF4020 becomes FF, 40, 20, 80, with alpha
    // last.
    uint32_t p = argb[i];
    rgba[i * 4 + 0] = uint8_t(p >> 16);
    rgba[i * 4 + 1] = uint8_t(p >> 8);
    rgba[i * 4 + 2] = uint8_t(p);
    rgba[i * 4 + 3] = uint8_t(p >> 24);
  }
  return write_png_file(file, rgba.data(), w, h);
}

void PasteColumns(CBitmap32& strip, const CBitmap32& part, int32_t x) {
  uint32_t* to = strip.GetData(nullptr);
  const uint32_t* from = part.GetData(nullptr);
  int32_t sw = strip.GetWidth(), pw = part.GetWidth();
  int32_t rows = part.GetHeight() < strip.GetHeight() ? part.GetHeight() : strip.GetHeight();
  // Cuts the part off at the strip's right edge: 40 columns at x 64 in a strip 96 wide leave 32.
  // At x 96 none are left and the next check returns.
  int32_t columns = x + pw <= sw ? pw : sw - x;
  if (!to || !from || x < 0 || columns <= 0) return;
  for (int32_t r = 0; r < rows; ++r)
    std::memcpy(to + size_t(r) * size_t(sw) + size_t(x), from + size_t(r) * size_t(pw), size_t(columns) * 4);
}

void TextureId(int32_t id, bool flush) {
  DeviceTexture* t = GR_Texture_GetDeviceTexture(id);
  if (!t) return;
  if (flush) DeviceTexture_Flush(t);
  else DeviceTexture_Prefetch(t);
}

void TextureEntry(const TPageEntry* entry, bool flush) {
  if (entry) TextureId(entry->tp, flush);
}

bool ReadIndexArray(RValue* args, int32_t argc, const char* name, std::vector<RValue>& items) {
  const RValue* a = argc > 0 ? &args[0] : nullptr;
  if (!a || a->Kind() != VALUE_ARRAY) {
    DebugLine("%s: parameter should be array of sprite indices\n", name);
    return false;
  }
  if (!a->arr || a->arr->rowCount != 1) {
    DebugLine("%s: array parameter invalid\n", name);
    return false;
  }
  const RefArrayRow& row = a->arr->rows[0];
  // A negative length counts as an empty row, so the end pointer cannot fall before the start.
  items.assign(row.items, row.items + (row.length > 0 ? row.length : 0));
  return true;
}

}  // namespace resource
