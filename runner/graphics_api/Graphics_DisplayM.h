// The device and the frame: start-up, reset, begin and end of frame, present, clear and screen reads.
#pragma once

#include "platform/gfx/GfxDevice.h"
#include "runner/core/Code/Profiler.h"
#include "runner/graphics_api/GraphicsLog.h"

#include <cstdint>
#include <functional>
#include <string>

struct TBitmap;
struct DeviceTexture;

// The device in use (null before GR_D3D_Init and after GR_D3D_Shutdown).
extern zb::gfx::Device* g_GfxDevice;

enum class GRDeviceKind { Software, Null };

// Switches and ini values read by the device (set by the shell before start-up).
struct GROptions {
    GRDeviceKind device = GRDeviceKind::Software;
    bool software = false;         // -software
    bool intel = false;            // -intel
    bool vanillaGFX = false;       // -vanillaGFX
    bool manualVsync = false;      // -manualvsync or "AlternateSyncMethod"
    bool compressTextures = false; // -compresstextures (no compressed formats here)
    bool texturesOnDemand = false; // "CreateTexturesOnDemand"
    int vertexBufferMethod = 0;    // 0 ring, 1 many buffers, 2 system memory
    bool desktopComposition = true;
    bool versionTwoRuntime = false;
    double targetFrameRate = 60.0;
    int drawThreads = 0;           // threads sharing a large draw's rows (0: one per hardware thread)
};
extern GROptions g_GROptions;

// What the device layer asks of the window, the shell and the layers above; every member may be left empty.
struct GRWindowHooks {
    std::function<void(int* w, int* h)> clientSize;
    std::function<void(int* w, int* h)> desktopSize;
    std::function<void(int w, int h, bool centre)> resizeClient;
    std::function<void(bool fullscreen)> setFullscreen;
    std::function<bool()> showPendingWindow;
    std::function<void(const char* text)> messageBox;
    std::function<int64_t()> timeMicros;
    std::function<void(int64_t micros)> sleepMicros;
    std::function<void()> freeAllSurfaces;       // the surface table's release
    std::function<void()> freeFrozenBuffers;     // frozen script vertex buffers
    std::function<void()> clearTextureTable;     // the texture table, cleared at start-up
    std::function<uint32_t(int display)> adapterMemory;  // video memory in bytes; 0 or unset: unknown
    std::function<uint32_t(int width, int height)> bestAdapter;  // adapter of the display mode that best fits
    std::function<std::string()> adapterDescription;  // adapter 0's description (unset or empty: unknown)
    std::function<void(const zb::gfx::FrameView& frame)> present;  // shows a presented frame in the window
    // The debug and output consoles (unset: output lines to stderr, debug lines dropped).
    std::function<void(GRConsole console, const char* text)> log;
    std::function<void(const char* text)> errorTrace;  // the non-fatal error report (unset: stderr)
    std::function<bool(const void* address)> wadContains;  // the address lies in the loaded game data
    // The current shader's matrix constant, after every transform change (the five slots).
    std::function<void(const float slots[5][16])> shaderMatrices;
    // The profiler's runner-stage marks (kind, id) and their ends; each does nothing while the profiler is off.
    void (*profilerPush)(int32_t kind, int32_t id) = nullptr;
    void (*profilerPop)() = nullptr;
};
extern GRWindowHooks g_GRWindow;

// One profiled runner stage from its construction to its end, through the window hooks.
struct GRStageMark {
    explicit GRStageMark(int32_t stage) {
        if (g_GRWindow.profilerPush) g_GRWindow.profilerPush(Profiler::kStage, stage);
    }
    ~GRStageMark() {
        if (g_GRWindow.profilerPop) g_GRWindow.profilerPop();
    }
    GRStageMark(const GRStageMark&) = delete;
    GRStageMark& operator=(const GRStageMark&) = delete;
};

// Frame statistics that the shell reads and resets.
struct GRFrameStats {
    uint64_t drawCalls = 0;
    uint64_t textureSwitches = 0;
    int64_t presentMicros = 0;
};
extern GRFrameStats g_GRFrameStats;

// Display state kept between resets.
struct GRDisplay {
    bool plainD3D = true;
    int renderTargetCount = 1;
    uint32_t multisampleMask = 0;
    int requestedMultisample = 0;
    bool vsync = false;
    uint32_t adapter = 0;  // the device's adapter
    bool fullscreenWanted = false;
    bool fullscreenNow = false;
    bool keepPosition = false;
    bool keepAspect = false;
    bool linearInterpolation = false;
    int returnW = -1, returnH = -1;
    int pendingW = -1, pendingH = -1;
    int backW = 0, backH = 0;
    int windowedW = 0, windowedH = 0;
    int clientW = 0, clientH = 0;
    int screenW = 0, screenH = 0;
    int inFrame = 0;
    int64_t lastPresent = -1;
    int64_t correction = 0;
    bool manualClears = false;
    bool oneBufferPerBatch = false;
    int displayChangeCountdown = 0;
};
extern GRDisplay g_Display;

// The 1 x 1 opaque white texture that shapes draw with.
extern DeviceTexture* g_WhiteTexture;

bool GR_D3D_Init(void* window, int width, int height, uint32_t flags);
bool GR_D3D_CreateDevice(void* window, int width, int height, uint32_t flags);
bool GR_D3D_Reset();
bool GR_D3D_ResetAfterDisplayChange();
void GR_D3D_RestoreStates();
bool GR_D3D_StartFrame();
bool GR_D3D_EndFrame(bool present);
void GR_D3D_BeginScene();
void GR_D3D_EndScene();
bool GR_D3D_Present();
void GR_D3D_Clear(uint32_t colour, float z, uint32_t stencil, uint32_t flags);
void GR_Window_SetFullscreen(bool on);
bool GR_D3D_LeaveFullscreen();
void GR_D3D_SetMultisample(int level);
void GR_D3D_SetVsync(bool on);
void GR_D3D_ApplyPendingWindowSize();
void GR_D3D_SetScreenSize(int width, int height);
TBitmap* GR_D3D_GrabScreenRect(int x, int y, int w, int h);
uint32_t GR_D3D_GetPixel(int x, int y);
bool GR_D3D_ShadersSupported();
void GR_D3D_Shutdown();
void GR_D3D_MessageBox(const char* text);

// The last presented frame, for the window layer.
zb::gfx::FrameView GR_D3D_PresentedFrame();
