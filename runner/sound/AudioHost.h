// What the audio system asks of the rest of the runner: timing, events, data buffers and errors.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

// One entry of a ds map handed to an asynchronous event.
using AudioMapValue = std::variant<double, std::string>;
using AudioMap = std::vector<std::pair<std::string, AudioMapValue>>;

// A data buffer of the buffer built-ins, as the audio system sees it.
struct AudioDataBuffer {
    uint8_t* data = nullptr;
    size_t size = 0;      // allocated bytes
    size_t usedSize = 0;  // bytes written
};

// Files are named through the save area and bundle mapping (platform/sys/LoadSave.h).
struct AudioHost {
    // Frames per second of the game as the fade step count uses it (may be 0).
    std::function<int()> framesPerSecond;
    // Posts an asynchronous event of the given subtype with a new ds map (and a data buffer, or -1).
    std::function<void(int subtype, const AudioMap& map, int bufferIndex)> postAsyncEvent;
    // Data buffers: lookup (null when none), in-use count, creation (returns the index).
    std::function<AudioDataBuffer*(int index)> getBuffer;
    std::function<void(int index, int delta)> bufferInUse;
    std::function<int(size_t size)> createBuffer;
    // The error reporter (the game may stop there).
    std::function<void(const std::string& text)> showError;
    // The debug overlay's flags word.
    std::function<void(uint32_t flags)> setDebugOverlayFlags;
    // The debug overlay's drawing helpers (colours 0xAARRGGBB) and its font metrics.
    std::function<void(float x, float y, uint32_t outline, uint32_t colour, const std::string& text)> drawTextOutlined;
    std::function<void(float x, float y, float w, float h, uint32_t colour)> drawRect;
    std::function<float(const std::string& text)> textWidth;
    std::function<float()> lineHeight;
    // Makes a new ds map of the given entries and returns its index (-1 when maps are not available).
    std::function<int(const AudioMap& map)> createDsMap;
    // The runtime-error reporter with a call-stack trace.
    std::function<void(const std::string& text)> showErrorTrace;
    // The debug console (empty: stderr); called from the audio threads too, one line at a time.
    std::function<void(const std::string& text)> log;
    // The microsecond clock of the audio threads (empty: the monotonic clock); set before audio starts.
    std::function<int64_t()> clock;
};

// The host in use; every member has a working default (30 frames per second, no events, no buffers; an empty
// log or clock has its fallback).
AudioHost& Audio_Host();
