// PNG, JPEG and GIF decoding from memory into 32-bit ARGB pixels, and the built-in image table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct DeviceTexture;

// Decodes a PNG; the pixels stay owned by the read state until ReadPNG_Free. Null (and -1 sizes) on failure.
uint32_t* ReadPNG_FromMemory(const uint8_t* data, size_t size, int* width, int* height, bool scaled);
void ReadPNG_Free();
// Decodes a PNG of exactly width by height pixels (ReadPNG_GetSize, unscaled) into the caller's pixels.
bool ReadPNG_DecodeInto(const uint8_t* data, size_t size, uint32_t* pixels, int width, int height);
bool ReadPNG_GetSize(const uint8_t* data, size_t size, int* width, int* height, bool scaled);

// The caller owns the result and frees it with Image_FreePixels. Null on failure.
uint32_t* JPEG_Decode(const uint8_t* data, size_t size, int* width, int* height);
uint32_t* GIF_Decode(const uint8_t* data, size_t size, int* width, int* height);
void Image_FreePixels(uint32_t* pixels);

// Box-filters to half size in 16.16 steps; destination may be the source.
void Pixels_HalveBox(int newWidth, int newHeight, uint32_t* dst, int width, int height, const uint32_t* src);

// Decodes PNG, JPEG or GIF by signature (the device's encoded-image loader). False when not an image.
bool Image_Decode(const uint8_t* data, size_t size, std::vector<uint32_t>& pixels, int* width, int* height);
// Width and height of an encoded image without keeping its pixels.
bool Image_GetSize(const uint8_t* data, size_t size, int* width, int* height);

// The built-in image table: u32 count, count pairs {size, offset from the table start}, then the files.
void InternalImages_Set(const uint8_t* table, size_t tableSize);
DeviceTexture* DeviceTexture_CreateFromInternalImage(int index);
bool InternalImages_Contains(const void* address);
// The runner's own table (18 entries of "RAW " images made at start-up).
const std::vector<uint8_t>& InternalImages_Default();
