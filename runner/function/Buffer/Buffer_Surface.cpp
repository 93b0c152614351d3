// Buffer pixel copies to and from surfaces.
#include <cstring>
#include <vector>

#include "runner/function/Buffer/Buffer.h"
#include "runner/graphics/Graphics_Surface.h"
#include "runner/graphics/Graphics_Texture.h"
#include "runner/graphics_api/Batch.h"
#include "runner/graphics_api/ColourConvert.h"

namespace {

// The surface's texture and size, or null when it does not exist or has no texture.
DeviceTexture* SurfaceTexture(int32_t surface, int32_t* width, int32_t* height) {
  // Copies pixels between a buffer and a surface at four bytes each. GetSurface and SetSurface
  // both find the texture here, check that the whole image fits in the buffer, and flush the batch
  // before they touch the texture. When a check fails they return without copying anything.
  if (!GR_Surface_Exists(surface)) return nullptr;
  *width = GR_Surface_GetWidth(surface);
  *height = GR_Surface_GetHeight(surface);
  if (*width < 1 || *height < 1) return nullptr;
  return GR_Texture_GetDeviceTexture(GR_Surface_GetTexture(surface));
}

}  // namespace

void Buffer_Standard::GetSurface(int32_t surface, int32_t /*mode*/, int32_t offset, int32_t rowGap) {
  int32_t w = 0, h = 0;
  DeviceTexture* texture = SurfaceTexture(surface, &w, &h);
  if (!texture || offset < 0 || rowGap < 0) return;
  int64_t row = int64_t(w) * 4;
  // The gap lies between rows, not after the last: width 2, height 3 and gap 4 need 3 * 8 + 2 * 4
  // = 32 bytes.
  if (offset + h * row + int64_t(h - 1) * rowGap > m_Size) return;
  // Drawing still held in the batch must reach the surface before its pixels are read.
  BatchFlush();
  uint32_t* pixels = GR_Texture_ReadPixels(texture, 0, 0, w, h);
  if (!pixels) return;
  for (int32_t y = 0; y < h; ++y) {
    int64_t at = offset + y * (row + rowGap);
    std::memcpy(m_Data + at, pixels + int64_t(y) * w, size_t(row));
    NoteUsed(at + row);
  }
  GR_FreePixelBlock(pixels);
}

void Buffer_Standard::SetSurface(int32_t surface, int32_t offset) {
  int32_t w = 0, h = 0;
  DeviceTexture* texture = SurfaceTexture(surface, &w, &h);
  int64_t bytes = int64_t(w) * h * 4;
  if (!texture || offset < 0 || offset + bytes > m_Size) return;
  // The offset may be any byte, so the pixels are copied to storage aligned for uint32_t.
  std::vector<uint32_t> pixels(size_t(w) * size_t(h));
  std::memcpy(pixels.data(), m_Data + offset, size_t(bytes));
  BatchFlush();
  GR_Texture_WritePixels(texture, 0, 0, w, h, pixels.data());
}
