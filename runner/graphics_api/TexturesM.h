// Device textures: memory copies, encoded sources, uploads, binding, and the render-target stack.
#pragma once

#include "platform/gfx/GfxDevice.h"

#include <cstddef>
#include <cstdint>

// Format codes of a device texture.
enum : uint32_t {
    kTexFormatUnknown = 0,
    kTexFormatA8R8G8B8 = 6,
    kTexFormatD32 = 7,
    kTexFormatD24S8 = 8,
    kTexFormatR16F = 9,
    kTexFormatR32F = 10,
    kTexFormatA4R4G4B4 = 11,
};

// Flags of a device texture.
enum : uint32_t {
    kTexRenderedInto = 1,
    kTexDefaultPool = 0x10000,
    kTexManagedPool = 0x20000,
};

struct DeviceTexture {
    uint32_t format = 0;
    int width = 0, height = 0;
    int mipLevels = 1;
    uint32_t flags = 0;
    zb::gfx::Texture* texture = nullptr;   // also the render surface of a target
    bool renderTarget = false;
    uint8_t* memBlock = nullptr;           // memory copy, 16-byte aligned pixels inside
    uint8_t* pixels = nullptr;
    uint8_t* source = nullptr;             // encoded or raw image the texture is made from
    size_t sourceSize = 0;
    bool ownsSource = false;
    DeviceTexture* next = nullptr;
};

struct DeviceTextureInfo {
    int width = 0, height = 0, depth = 1, mipLevels = 1;
    uint32_t format = 0;
    int bitsPerPixel = 32;
};

extern DeviceTexture* g_DeviceTextures;  // head of the list of all device textures
extern int g_TextureGlobalScale;         // power of two; 1 by default

DeviceTexture* DeviceTexture_Create(int width, int height, uint32_t flags, uint32_t format);
DeviceTexture* DeviceTexture_CreateFromPixels(const uint32_t* pixels, int width, int height, DeviceTextureInfo* info);
DeviceTexture* DeviceTexture_CreateFromImage(const uint8_t* data, size_t size, DeviceTextureInfo* info, uint32_t format);
bool DeviceTexture_Update(DeviceTexture* texture, int level, int width, int height, const void* pixels);
int DeviceTexture_UploadRect(DeviceTexture* texture, int x, int y, int width, int height);
void DeviceTexture_Bind(int stage, DeviceTexture* texture);
void DeviceTexture_Prefetch(DeviceTexture* texture);
void DeviceTexture_Flush(DeviceTexture* texture);
void DeviceTexture_Free(DeviceTexture* texture);
void DeviceTexture_PreLoad(DeviceTexture* texture);
void DeviceTexture_SetPriority(DeviceTexture* texture, int priority);
int DeviceTexture_MaxSize();
// Makes the device texture now if it is missing (textures on demand); false when it cannot be made.
bool DeviceTexture_Ensure(DeviceTexture* texture);
// The live record at this address, or null: numbers standing for textures are looked up, never dereferenced.
DeviceTexture* DeviceTexture_FromHandle(uintptr_t handle);
// Sets the global texture scale; anything below 1 is taken as 1.
void GR_Texture_SetGlobalScale(int scale);
// Frees every record (device shutdown).
void DeviceTexture_FreeAll();

bool GR_D3D_PushRenderTarget();
bool GR_D3D_SetRenderTarget(int index, DeviceTexture* texture);
bool GR_D3D_PopRenderTarget();
void GR_D3D_PopAllRenderTargets();
int GR_D3D_RenderTargetDepth();
// Empties the stack without restoring saved targets; the back buffer becomes the target.
void GR_D3D_DropRenderTargetStack();
// The current target texture of an index (null: the back buffer).
DeviceTexture* GR_D3D_CurrentTarget(int index);
void GR_D3D_SetTextureBlending(bool on);
