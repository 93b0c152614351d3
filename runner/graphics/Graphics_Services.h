// The drawing layer's one services table: what the renderer and its built-ins call on the shell and the
// debugger above. Filled in the shell's wiring file; null members mean the service is absent.
#pragma once

#include <cstdint>
#include <string>

#include "runner/graphics/Function/Graphics_WindowServices.h"

// What the frame needs of the shell (all may be left empty).
struct GRFrameHooks {
    int32_t (*cursorSprite)() = nullptr;            // -1 none
    void (*mousePosition)(int* x, int* y) = nullptr; // window pixels
    int64_t (*stepCount)() = nullptr;
    void (*clearViewPort)(int view) = nullptr;
    void (*setViewPort)(int view, int px, int py, int pw, int ph, float vx, float vy, float vw, float vh,
                        float angle, int camera) = nullptr;  // camera: the view's camera id, -1 none
    double (*measuredFps)() = nullptr;  // frames counted in the last wall-clock second
    // The debug overlay's timing marks (colour 0xAABBGGRR, a name that outlives the frame) and their ends.
    void (*overlayMarkBegin)(uint32_t colour, const char* name) = nullptr;
    void (*overlayMarkEnd)() = nullptr;
};

// Debugger tag sink (kind, text): the link keeps a tag on the version-2 runtime when the data's debug byte is 0,
// while it is open. The surface built-ins tag their creations, resizes and frees; script messages, the game's
// restart and the texture flush tag themselves too.
using GRDebugTagFn = void (*)(int32_t kind, const char* text);
// Kinds of debugger tags.
constexpr int32_t kDebugTagMessage = 1;   // dialogs and script messages
constexpr int32_t kDebugTagFlow = 2;      // room switches, restarts, saves and loads
constexpr int32_t kDebugTagGraphics = 4;  // surfaces and textures
// Maps a file name into the save area (null keeps the name). An empty result refuses it.
using GRMapSaveNameFn = std::string (*)(const char* name);

// Byte buffers of scripts, for the vertex-buffer and model built-ins (null members: no buffers).
struct GRByteBuffers {
    // The bytes of a buffer, its size, used size and whether it wraps; false when there is none.
    bool (*block)(int32_t id, uint8_t** data, uint32_t* size, uint32_t* used, bool* wraps) = nullptr;
    // Writes the text and its zero byte at the buffer's position; false when there is no buffer.
    bool (*writeString)(int32_t id, const char* text) = nullptr;
    // Moves the buffer's position to its start.
    void (*seekStart)(int32_t id) = nullptr;
};

struct GRServices {
    GRWindowServices window;  // the display and window built-ins act on the shell's window
    GRFrameHooks frame;
    GRDebugTagFn debugTag = nullptr;
    GRMapSaveNameFn mapSaveName = nullptr;
    GRByteBuffers byteBuffers;  // the vertex and model built-ins read and write script buffers
    // The map of a skeleton animation event ("name", "track", "integer", "float", "string"); its id (-1: none).
    int32_t (*skeletonEventMap)(const char* name, int32_t track, int32_t integer, double real, const char* text) = nullptr;
    // Destroys such a map holding the data-structure lock.
    void (*skeletonEventMapFree)(int32_t map) = nullptr;
};
extern GRServices g_GRServices;
