// Colour conversions (RGB, HSV, merges) and pixel transfers between the device and memory.
#pragma once

#include <cstdint>

struct DeviceTexture;

struct ColourTriple {
    uint8_t b[3];
};

void MakeRGB(ColourTriple* t, uint8_t a, uint8_t b, uint8_t c);
void MakeRGBReversed(ColourTriple* t, uint8_t a, uint8_t b, uint8_t c);
uint32_t PackRGB(const ColourTriple& t);

// HSV triple: hue, saturation, value in bytes 0, 1, 2.
ColourTriple RGBToHSV(const ColourTriple& rgb);
ColourTriple HSVToRGB(const ColourTriple& hsv);
ColourTriple ColourToHSV(uint32_t colour);
uint32_t HSVToColour(const ColourTriple& hsv);
uint32_t MergeColour(uint32_t c1, uint32_t c2, float amount);
// The colour with bytes 0 and 2 (red and blue) exchanged, bytes 1 and 3 kept.
uint32_t Colour_SwapRedBlue(uint32_t colour);

// Pixel blocks (0xAARRGGBB rows from the top) belong to the caller: free with GR_FreePixelBlock.
uint32_t* GR_D3D_ReadScreenPixels(int boundWidth, int boundHeight, int x, int y, int* width, int* height);
uint32_t* GR_Texture_ReadPixels(DeviceTexture* texture, int x, int y, int width, int height);
uint32_t* GR_Texture_ReadPixels2(DeviceTexture* texture, int x, int y, int width, int height);
void GR_Texture_WritePixels(DeviceTexture* texture, int x, int y, int width, int height, const uint32_t* pixels);
void GR_Surface_Copy(DeviceTexture* dst, int dx, int dy, DeviceTexture* src, int sx, int sy, int width, int height);
void GR_FreePixelBlock(uint32_t* block);
// Over width x height 32-bit pixels: byte 3 set to 255; bytes 0 and 2 exchanged. Nothing when a side is below 1.
void Pixels_SetOpaque(void* pixels, int32_t width, int32_t height);
void Pixels_SwapRedBlue(void* pixels, int32_t width, int32_t height);

// The text followed by the number in signed decimal; the result lasts until the next call.
const char* IntToString(const char* text, int number);
