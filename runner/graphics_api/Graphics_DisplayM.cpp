// Device start-up, reset, the frame, present, clears, full-screen switching and screen reads.
#include "runner/graphics_api/Graphics_DisplayM.h"
#include "runner/graphics_api/VertexBuffer.h"
#include "runner/graphics_api/VertexFormat.h"

#include "runner/graphics_api/Batch.h"
#include "runner/graphics_api/ColourConvert.h"
#include "runner/graphics_api/GraphicsLog.h"
#include "runner/graphics_api/RenderStateManager.h"
#include "runner/graphics_api/TBitmap.h"
#include "runner/graphics_api/TexturesM.h"
#include "runner/graphics_api/Transforms.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

using namespace zb::gfx;

// Owns the graphics device and drives it from creation through frames and resets to shutdown, with
// g_Display as the shared record of sizes, modes and frame state. GR_D3D_Init creates the device
// and sets the starting states; after that GR_D3D_StartFrame and GR_D3D_EndFrame bracket the
// drawing. Full-screen, window size and multisample changes are first noted as wishes in
// g_Display, and GR_D3D_Reset carries them out. Contact with the window goes through the optional
// hooks of g_GRWindow, so a missing hook needs a fallback or is skipped. A null g_GfxDevice means
// that there is no device.
Device* g_GfxDevice = nullptr;
GROptions g_GROptions;
GRWindowHooks g_GRWindow;
GRFrameStats g_GRFrameStats;
GRDisplay g_Display;
DeviceTexture* g_WhiteTexture = nullptr;

namespace {

// Holds the ownership; g_GfxDevice is a plain pointer to the same object and must be cleared
// before this is reset.
std::unique_ptr<Device> s_Device;

void ClientSize(int* w, int* h) {
    if (g_GRWindow.clientSize) {
        g_GRWindow.clientSize(w, h);
    } else {
        *w = g_Display.backW;
        *h = g_Display.backH;
    }
}

// The desktop size from the window layer; without one the sizes are left as they are.
void DesktopSize(int* w, int* h) {
    if (g_GRWindow.desktopSize) g_GRWindow.desktopSize(w, h);
}

// The fallback clock is steady, so a change of the system time cannot upset the frame pacing,
// which works on differences.
int64_t NowMicros() {
    if (g_GRWindow.timeMicros) return g_GRWindow.timeMicros();
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void SleepMicros(int64_t us) {
    if (us <= 0) return;
    if (g_GRWindow.sleepMicros) g_GRWindow.sleepMicros(us);
    else std::this_thread::sleep_for(std::chrono::microseconds(us));
}

void FreeAllSurfaces() {
    if (g_GRWindow.freeAllSurfaces) g_GRWindow.freeAllSurfaces();
}

// The incoming colour has red in its low byte and the device wants it at bits 16 to 23: opaque red
// 0xFF0000FF becomes 0xFFFF0000.
uint32_t ToARGB(uint32_t colour) {
    return (colour & 0xFF000000u) | (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
}

// Clears by drawing a quad over each bound target with temporary states.
void ManualClear(uint32_t argb, float z, uint32_t flags) {
    // The three transforms are saved by hand here and put back at the end, beside the pushed
    // states.
    float world[16], view[16], proj[16], ident[16];
    GR_D3D_GetTransform(kSlotWorld, world);
    GR_D3D_GetTransform(kSlotView, view);
    GR_D3D_GetTransform(kSlotProjection, proj);
    g_States.PushStates();
    g_States.SetRenderState(1, 1);
    g_States.SetRenderState(9, 8);
    g_States.SetRenderState(12, 0);
    g_States.SetRenderState(5, 0);
    g_States.SetRenderState(21, 0);
    g_States.SetRenderState(8, 0);
    // The clear flags choose what the quad may touch: bit 0 switches state 24 between 15 and 0,
    // and bit 1 switches state 4 on or off.
    g_States.SetRenderState(24, (flags & 1) ? 15 : 0);
    g_States.SetRenderState(4, (flags & 2) ? 1 : 0);
    g_Transform.halfPixel = false;
    // Indices 0, 5, 10 and 15 are the diagonal of the 4 x 4 matrix.
    for (int i = 0; i < 16; ++i) ident[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    GR_D3D_SetTransform(kSlotWorld, ident);
    GR_D3D_SetTransform(kSlotView, ident);
    GR_D3D_SetTransform(kSlotProjection, ident);
    struct V {
        float x, y, z;
        uint32_t c;
    };
    // Four vertices of 16 bytes each, three floats and a colour, matching V. Under identity
    // transforms the corners at -1 and 1 span the whole view.
    auto* v = static_cast<V*>(BatchAllocVerts(5, nullptr, 16, 4));
    v[0] = {-1, -1, z, argb};
    v[1] = {-1, 1, z, argb};
    v[2] = {1, -1, z, argb};
    v[3] = {1, 1, z, argb};
    // Must come before PopStates, or the queued quad would be drawn with the caller's states.
    BatchFlush();
    g_States.PopStates();
    GR_D3D_SetTransform(kSlotWorld, world);
    GR_D3D_SetTransform(kSlotView, view);
    GR_D3D_SetTransform(kSlotProjection, proj);
    g_Transform.halfPixel = true;
}

// Ignores case and finds the word anywhere in the description; without the hook the text is empty
// and the answer is false.
bool IntelAdapter() {
    std::string text = g_GRWindow.adapterDescription ? g_GRWindow.adapterDescription() : std::string();
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text.find("intel") != std::string::npos;
}

} // namespace

// Bits of flags: 1 full screen, 2 vsync, 4 software vertex processing, 8 linear interpolation, 16
// keep aspect. A value of 11 (1 + 2 + 8) therefore asks for full screen with vsync and linear
// interpolation. On failure the user gets a message and the result is false.
bool GR_D3D_CreateDevice(void*, int width, int height, uint32_t flags) {
    GRDisplay& d = g_Display;
    if (g_GROptions.desktopComposition) {
        GR_LogDebug("Enable DwmEnableMMCSS\n");
        d.plainD3D = false;
    } else if (d.plainD3D) {
        g_GROptions.manualVsync = false;
    }
    d.vsync = (flags & 2) != 0;
    d.linearInterpolation = (flags & 8) != 0;
    d.keepAspect = (flags & 16) != 0;
    bool softwareVP = (flags & 4) != 0 || g_GROptions.software;
    GR_LogDebug(d.plainD3D ? "Create D3D9 interface\n" : "Create D3D9Ex interface\n");
    GR_LogDebug("Enumerate Adapters\n");
    // The two Intel workarounds: always with -intel; otherwise when adapter 0 calls itself Intel, unless
    // -vanillaGFX keeps the start-up from looking.
    d.manualClears = d.oneBufferPerBatch = false;
    if (g_GROptions.intel || (!g_GROptions.vanillaGFX && IntelAdapter())) {
        d.manualClears = true;
        d.oneBufferPerBatch = true;
        GR_LogDebug("Switching to manual clears\n");
    }
    // No device of this platform keeps compressed textures: each is made from its full pixels.
    if (g_GROptions.compressTextures)
        GR_LogDebug("Texture compression asked for: textures stay uncompressed on this device\n");
    d.adapter = g_GRWindow.bestAdapter ? g_GRWindow.bestAdapter(width, height) : 0;
    // Full screen takes the desktop's size in place of the requested one.
    if (flags & 1) DesktopSize(&width, &height);
    width = std::max(width, 1);
    height = std::max(height, 1);
    GR_LogDebug("Selected Resolution: %dx%d\n", width, height);
    GR_LogDebug("Prepare to create device\n");
    d.fullscreenWanted = d.fullscreenNow = (flags & 1) != 0;
    GR_LogDebug("Creating D3D device - ARGB=32bit, D24S8, SwapEffect=Copy, %s\n",
                softwareVP ? "Software vertex processing" : "Hardware vertex processing");
    s_Device = g_GROptions.device == GRDeviceKind::Null ? CreateNullDevice(width, height)
                                                        : CreateSoftwareDevice(width, height);
    if (!s_Device) {
        GR_D3D_MessageBox("Failed to create Direct3D Device. Please check that your drivers are up-to-date. "
                          "Alternatively try switching your computer to a lower resolution to reduce graphics "
                          "memory requirements.");
        return false;
    }
    g_GfxDevice = s_Device.get();
    g_GfxDevice->SetThreadCount(g_GROptions.drawThreads);
    // The hook is looked up at each present, so the window layer may set or replace it after the
    // device exists.
    g_GfxDevice->SetPresentHook([](const FrameView& f) {
        if (g_GRWindow.present) g_GRWindow.present(f);
    });
    GR_LogDebug("Creating screen render target\n");
    d.backW = width;
    d.backH = height;
    d.windowedW = width;
    d.windowedH = height;
    GR_LogDebug("Get Device Caps\n");
    // An empty mask makes GR_D3D_Reset drop whatever multisample level was requested.
    d.multisampleMask = 0;
    d.renderTargetCount = std::min(4, g_GfxDevice->RenderTargetCount());
    // -1 marks that no new window size is waiting; GR_D3D_Reset tests pendingW alone.
    d.pendingW = d.pendingH = -1;
    GR_LogDebug("Graphics initialisation end...\n");
    return true;
}

// The size is cut to the client area: 1024 x 768 asked in an 800 x 600 client gives 800 x 600. A
// failed creation does not end the function early; the device steps below are guarded, and the
// failure is returned at the end.
bool GR_D3D_Init(void* window, int width, int height, uint32_t flags) {
    int cw = width, ch = height;
    if (g_GRWindow.clientSize) g_GRWindow.clientSize(&cw, &ch);
    g_Display.screenW = std::min(width, cw);
    g_Display.screenH = std::min(height, ch);
    bool ok = GR_D3D_CreateDevice(window, g_Display.screenW, g_Display.screenH, flags);
    GR_Transform_Reset();
    if (g_GRWindow.clearTextureTable) g_GRWindow.clearTextureTable();
    g_States.Reset();
    // Has to be set before GR_D3D_RestoreStates, which reads these values back into the samplers.
    for (int s = 0; s < kSamplerCount; ++s) g_Remembered.interpolation[s] = g_Display.linearInterpolation ? 1 : 0;
    GR_D3D_RestoreStates();
    GR_D3D_Clear(0, 1.0f, 0, 7);
    if (g_GfxDevice) {
        BatchFlush();
        // The vertex-feeding method the options chose (command line or options.ini).
        Batch_SetMethod(g_GROptions.vertexBufferMethod);
        GR_D3D_SetViewport(0, 0, g_Display.backW, g_Display.backH);
        GR_D3D_SetView(0, 0, float(g_Display.backW), float(g_Display.backH), 0);
        // Opens the way for GR_D3D_BeginScene, which starts a frame just when this is 0. Until
        // then GR_D3D_Clear does nothing.
        g_Display.inFrame = 0;
    }
    // Made once and kept until GR_D3D_Shutdown frees it and clears the pointer.
    if (!g_WhiteTexture && g_GfxDevice) {
        const uint32_t white = 0xFFFFFFFFu;
        g_WhiteTexture = DeviceTexture_CreateFromPixels(&white, 1, 1, nullptr);
    }
    return ok;
}

void GR_D3D_RestoreStates() {
    if (!g_GfxDevice) return;
    g_GfxDevice->SetRenderState(RS_NORMALIZENORMALS, 1);
    g_States.SetRenderState(12, 1);
    // Depth testing needs both the 3D mode and the remembered wish.
    g_States.SetRenderState(1, (g_Transform.mode3D && g_Remembered.depthTestWanted) ? 1 : 0);
    // Working from a copy keeps the values steady even if a setter called below writes to
    // g_Remembered.
    const GRRememberedStates r = g_Remembered;
    // Bytes 0 and 2 of the fog colour change places and the top byte is dropped: 0x00112233 is
    // passed as 0x00332211.
    GR_SetFog(r.fogOn, (r.fogColour & 0xFF) << 16 | (r.fogColour & 0xFF00) | (r.fogColour >> 16 & 0xFF),
              int(r.fogStart), int(r.fogEnd));
    DeviceTexture_Bind(0, nullptr);
    for (int s = 0; s < kSamplerCount; ++s) GR_Texture_SetInterpolationExt(s, r.interpolation[s] != 0);
    BatchFlush();
    GR_D3D_SetTextureBlending(true);
    for (int s = 0; s < kSamplerCount; ++s) GR_Texture_SetRepeatExt(s, r.repeat[s] != 0);
    // Last, so that it acts on the complete set of restored states.
    g_States.ForceAll();
}

// Carries out the wishes noted in g_Display. A 1024 x 768 window going full screen on a 1920 x
// 1080 desktop gets a 1920 x 1080 back buffer; on the way back the saved 1024 x 768 becomes the
// pending size and is applied. The result is false without a device or when the last try to reset
// fails.
bool GR_D3D_Reset() {
    GRDisplay& d = g_Display;
    if (!g_GfxDevice) return false;
    bool restyle = false;
    if (!d.fullscreenWanted && d.returnW >= 0) {
        // A size asked for meanwhile wins over the one saved on entering full screen.
        if (d.pendingW < 0) {
            d.pendingW = d.returnW;
            d.pendingH = d.returnH;
        }
        d.returnW = d.returnH = -1;
        restyle = true;
    }
    // Done before the back buffer is replaced, so that no pushed target stays in force across the
    // reset.
    GR_D3D_PopAllRenderTargets();
    // A multisample level the device does not offer is dropped (this device offers none).
    int level = d.requestedMultisample;
    if (level != 0 && !(d.multisampleMask & uint32_t(level))) d.requestedMultisample = 0;
    int w = d.pendingW >= 0 ? d.pendingW : d.backW;
    int h = d.pendingW >= 0 ? d.pendingH : d.backH;
    if (d.fullscreenWanted) {
        d.fullscreenNow = true;
        DesktopSize(&w, &h);
        if (g_GRWindow.setFullscreen) g_GRWindow.setFullscreen(true);
    } else {
        if (restyle && g_GRWindow.setFullscreen) g_GRWindow.setFullscreen(false);
        d.fullscreenNow = false;
        // With nothing pending, the last windowed size is used again.
        if (d.pendingW < 0) {
            w = d.windowedW;
            h = d.windowedH;
            d.clientW = w;
            d.clientH = h;
        }
    }
    if (!g_GfxDevice->ResetBackBuffer(w, h)) {
        GR_LogOutput("Reset() Failed: %X\n", 0x8876086Cu);
        // Two more tries: without manual sync, then without multisampling.
        bool reset = false;
        if (g_GROptions.manualVsync) {
            // Stays off afterwards, so GR_D3D_EndFrame no longer paces the frames either.
            g_GROptions.manualVsync = false;
            reset = g_GfxDevice->ResetBackBuffer(w, h);
        }
        if (!reset) {
            d.requestedMultisample = 0;
            GR_LogOutput("Change SWAP+Multisample type effect, try Reset() again\n");
            // Giving up here leaves the pending size in place, and a later call will try it again.
            if (!g_GfxDevice->ResetBackBuffer(w, h)) return false;
        }
    }
    d.backW = w;
    d.backH = h;
    if (d.pendingW >= 0 && !d.fullscreenWanted) {
        d.backW = d.pendingW;
        d.backH = d.pendingH;
        GR_D3D_SetScreenSize(d.backW, d.backH);
    }
    if (!d.fullscreenWanted) {
        if (d.pendingW >= 0) {
            d.windowedW = d.pendingW;
            d.windowedH = d.pendingH;
        }
        d.backW = d.clientW = d.windowedW;
        d.backH = d.clientH = d.windowedH;
        if (g_GfxDevice->BackBufferWidth() != d.backW || g_GfxDevice->BackBufferHeight() != d.backH)
            g_GfxDevice->ResetBackBuffer(d.backW, d.backH);
        // keepPosition holds for one reset: it is passed on inverted here and cleared below.
        if (g_GRWindow.resizeClient) g_GRWindow.resizeClient(d.backW, d.backH, !d.keepPosition);
        GR_D3D_SetScreenSize(d.backW, d.backH);
    } else if (d.pendingW >= 0) {
        // A size asked for while in full screen is remembered as the windowed size.
        d.windowedW = d.pendingW;
        d.windowedH = d.pendingH;
    }
    d.keepPosition = false;
    GR_D3D_Clear(0, 1.0f, 0, 7);
    d.pendingW = d.pendingH = -1;
    // Puts the remembered states back once the new back buffer is in place.
    GR_D3D_RestoreStates();
    return true;
}

bool GR_D3D_ResetAfterDisplayChange() {
    // Happens before the reset, so the surfaces are gone even if the reset then fails.
    FreeAllSurfaces();
    if (!GR_D3D_Reset()) return false;
    GR_D3D_Clear(0, 1.0f, 0, 7);
    if (g_GROptions.versionTwoRuntime) g_States.ForceAll();
    else GR_D3D_RestoreStates();
    return true;
}

void GR_D3D_BeginScene() {
    GRDisplay& d = g_Display;
    // A second call inside an open frame changes nothing, which keeps the frame's counters from
    // being zeroed halfway.
    if (!g_GfxDevice || d.inFrame != 0) return;
    GR_D3D_PopAllRenderTargets();
    ClientSize(&d.clientW, &d.clientH);
    g_GRFrameStats.drawCalls = 0;
    g_GRFrameStats.textureSwitches = 0;
    d.inFrame = 1;
}

void GR_D3D_EndScene() {
    GRDisplay& d = g_Display;
    if (!g_GfxDevice || d.inFrame != 1) return;
    // Queued drawing goes out while the frame is open and its targets are still bound.
    BatchFlush();
    d.inFrame = 0;
    BatchFlush();
    // Targets that the frame left pushed are removed here, so they do not carry over into the
    // present or the next frame.
    if (GR_D3D_RenderTargetDepth() == 1) GR_D3D_PopRenderTarget();
    else if (GR_D3D_RenderTargetDepth() > 1) GR_D3D_DropRenderTargetStack();
    BatchFlush();
    BatchEndFrame();
    GR_D3D_PopAllRenderTargets();
}

// True means that a device exists; it is also returned when a frame was already open.
bool GR_D3D_StartFrame() {
    if (!g_GfxDevice) return false;
    GRStageMark mark(Profiler::kStageStartFrame);
    GR_D3D_BeginScene();
    return true;
}

bool GR_D3D_EndFrame(bool present) {
    if (!g_GfxDevice) return false;
    GRStageMark mark(Profiler::kStageEndFrame);
    GR_D3D_EndScene();
    // Taken after the scene has ended, so presentMicros covers the pacing wait and the present but
    // not the last batch flushes.
    int64_t t0 = NowMicros();
    GRDisplay& d = g_Display;
    // Paces frames by sleeping when manual vsync is in use. The wait is skipped while a display
    // change is due, which GR_Window_SetFullscreen marks with a countdown of 1.
    if (g_GROptions.manualVsync && d.vsync && d.displayChangeCountdown != 1) {
        double period = 16666.666;
        int64_t now = NowMicros();
        bool hadLast = d.lastPresent >= 0;
        // The first frame has no earlier stamp, so it counts as 0 elapsed and leaves the
        // correction alone.
        if (!hadLast) d.lastPresent = now;
        int64_t elapsed = now - d.lastPresent;
        double rate = g_GROptions.targetFrameRate > 0 ? g_GROptions.targetFrameRate : 60.0;
        int64_t frameTime = int64_t(1000000.0 / rate);
        if (elapsed - d.correction < frameTime) {
            // Sleeps for what is left of the frame time, less 0.9 of a 1/60 s period. At 30 frames
            // a second with 5000 microseconds elapsed and no correction that is 33333 - 15000 -
            // 5000 = 13333. The next line limits it to between 0 and one second.
            double us = double(frameTime) - 0.9 * period - double(elapsed) + double(d.correction);
            SleepMicros(int64_t(std::max(0.0, std::min(1000000.0, us))));
        }
        int64_t previous = d.lastPresent;
        // Stamped after the sleep, so the next elapsed time leaves this wait out.
        d.lastPresent = NowMicros();
        if (hadLast) {
            // A frame that got here early lengthens later sleeps and a late one shortens them. At
            // 60 frames a second the frame time is 16666, so 10000 elapsed adds 6666 and 20000
            // takes off 3334.
            d.correction += frameTime - (now - previous);
            // Limited to one period either way, so that a single long stall does not distort many
            // later frames.
            d.correction = std::clamp<int64_t>(d.correction, -int64_t(period), int64_t(period));
        }
    }
    bool ok = true;
    if (present) ok = GR_D3D_Present();
    g_GRFrameStats.presentMicros = NowMicros() - t0;
    return ok;
}

bool GR_D3D_Present() {
    if (!g_GfxDevice) return false;
    if (g_GRWindow.showPendingWindow) g_GRWindow.showPendingWindow();
    return g_GfxDevice->Present();
}

void GR_D3D_Clear(uint32_t colour, float z, uint32_t stencil, uint32_t flags) {
    // Outside a frame, or with no flags, the call does nothing.
    if (!g_GfxDevice || flags == 0 || g_Display.inFrame == 0) return;
    // Drawing queued before the clear must reach the target first, or it would appear on top of
    // the cleared picture.
    BatchFlush();
    uint32_t argb = ToARGB(colour);
    if (g_Display.manualClears) {
        ManualClear(argb, z, flags);
        return;
    }
    g_GfxDevice->Clear(flags, argb, z, stencil);
}

// Notes the wish alone; the switch itself happens in GR_D3D_Reset.
void GR_Window_SetFullscreen(bool on) {
    GRDisplay& d = g_Display;
    // Also protects the saved size: a repeated call in full screen would store the full-screen
    // size as the one to return to.
    if (on == d.fullscreenWanted) return;
    if (on) {
        d.returnW = d.backW;
        d.returnH = d.backH;
    }
    d.fullscreenWanted = on;
    d.displayChangeCountdown = 1;
}

// Switches at once instead of waiting. An open frame is ended without being presented, since the
// reset belongs between frames, and a new one is started afterwards; the result is then that of
// the start.
bool GR_D3D_LeaveFullscreen() {
    GRDisplay& d = g_Display;
    bool shown = g_GRWindow.showPendingWindow ? g_GRWindow.showPendingWindow() : false;
    if (!d.fullscreenWanted) return shown;
    d.fullscreenWanted = false;
    bool open = d.inFrame != 0;
    if (open) GR_D3D_EndFrame(false);
    bool ok = GR_D3D_Reset();
    if (open) return GR_D3D_StartFrame();
    return ok;
}

// Levels other than 2, 4, 8 and 16 count as 0, so 3 turns multisampling off. The choice takes
// effect at the next reset.
void GR_D3D_SetMultisample(int level) {
    g_Display.requestedMultisample = (level == 2 || level == 4 || level == 8 || level == 16) ? level : 0;
}

void GR_D3D_SetVsync(bool on) { g_Display.vsync = on; }

// Resizes the window ahead of the reset. The pending size is not cleared, so GR_D3D_Reset still
// finds it and fits the back buffer to it.
void GR_D3D_ApplyPendingWindowSize() {
    GRDisplay& d = g_Display;
    if (d.fullscreenNow || d.pendingW < 0) return;
    if (g_GRWindow.resizeClient) g_GRWindow.resizeClient(d.pendingW, d.pendingH, false);
    GR_D3D_SetScreenSize(d.pendingW, d.pendingH);
}

void GR_D3D_SetScreenSize(int width, int height) {
    int dw = width, dh = height;
    DesktopSize(&dw, &dh);
    width = std::min(width, dw);
    height = std::min(height, dh);
    // The comparison comes after the cut to the desktop, so asking again for a size that is too
    // large changes nothing.
    if (width == g_Display.screenW && height == g_Display.screenH) return;
    g_Display.screenW = width;
    g_Display.screenH = height;
    if (!g_GfxDevice) return;
    // Vertices already queued belong to the old viewport and view, so they are drawn before both
    // change.
    BatchFlush();
    GR_D3D_SetViewport(0, 0, width, height);
    GR_D3D_SetView(0, 0, float(width), float(height), 0);
}

// Coordinates count from the corner of the view area, whose size bounds the rectangle. Null is
// returned when nothing is left or the read fails.
TBitmap* GR_D3D_GrabScreenRect(int x, int y, int w, int h) {
    const GRArea& a = g_Transform.viewArea;
    x = std::max(x, 0);
    y = std::max(y, 0);
    w = std::min(w, (a.right - a.left) - x);
    h = std::min(h, (a.bottom - a.top) - y);
    if (w <= 0 || h <= 0) return nullptr;
    // The read may shrink these further, so the bitmap is sized from them and not from w and h.
    int rw = w, rh = h;
    uint32_t* px = GR_D3D_ReadScreenPixels(a.right - a.left, a.bottom - a.top, x, y, &rw, &rh);
    if (!px) return nullptr;
    TBitmap* b = TBitmap::Create();
    b->SetPixelFormat(7);
    b->SetWidth(rw);
    b->SetHeight(rh);
    uint8_t* rows = nullptr;
    int stride = 0;
    b->Lock(0, &rows, &stride);
    // Copied row by row, because the bitmap's stride need not equal rw * 4.
    for (int r = 0; r < rh; ++r) std::memcpy(rows + size_t(r) * size_t(stride), px + size_t(r) * size_t(rw), size_t(rw) * 4);
    b->Unlock();
    GR_FreePixelBlock(px);
    return b;
}

uint32_t GR_D3D_GetPixel(int x, int y) {
    // The bounds of what is read: the current render target, else the back buffer.
    const DeviceTexture* target = GR_D3D_CurrentTarget(0);
    int bw = target ? target->width : (g_GfxDevice ? g_GfxDevice->BackBufferWidth() : 0);
    int bh = target ? target->height : (g_GfxDevice ? g_GfxDevice->BackBufferHeight() : 0);
    int w = 1, h = 1;
    // A negative coordinate is moved to 0 and so reads the edge pixel; one past the right or
    // bottom gives null, and the result is 0.
    uint32_t* px = GR_D3D_ReadScreenPixels(bw, bh, x, y, &w, &h);
    if (!px) return 0;
    uint32_t p = px[0];
    GR_FreePixelBlock(px);
    // Pixels are read as 0xAARRGGBB but colours here have red lowest, so 0xFFFF0000 comes back as
    // 0xFF0000FF.
    return Colour_SwapRedBlue(p);
}

bool GR_D3D_ShadersSupported() { return g_GfxDevice != nullptr; }

// Everything that was made on the device is freed while it still exists, and the device goes after
// that. The white texture's pointer is cleared so that a later GR_D3D_Init makes a new one.
void GR_D3D_Shutdown() {
    if (g_WhiteTexture) {
        DeviceTexture_Free(g_WhiteTexture);
        g_WhiteTexture = nullptr;
    }
    FreeAllSurfaces();
    if (g_GRWindow.freeFrozenBuffers) g_GRWindow.freeFrozenBuffers();
    VertexBuffer_ReleaseAllFrozen();
    VertexFormat_FreeAll();
    BatchFreeAll();
    DeviceTexture_FreeAll();
    // Cleared before the device is destroyed, so the shared pointer does not refer to a dead
    // object.
    g_GfxDevice = nullptr;
    s_Device.reset();
    g_Display.returnW = g_Display.returnH = -1;
    g_Display.inFrame = 0;
}

// Without a message box hook the text goes to the Output console instead.
void GR_D3D_MessageBox(const char* text) {
    if (g_GRWindow.messageBox) g_GRWindow.messageBox(text);
    else GR_LogOutput("%s\n", text);
}

// Without a device the result is an empty view.
FrameView GR_D3D_PresentedFrame() { return g_GfxDevice ? g_GfxDevice->PresentedFrame() : FrameView{}; }
