// Default host services of the audio system, replaced by the runner shell at start-up.
#include "runner/sound/AudioHost.h"

#include <cstdio>

#include "runner/sound/SoundDebug.h"

namespace {

// Fills a host with harmless stand-alone answers, so the audio code can call these members before
// the shell installs its own. The log and clock members stay empty.
AudioHost MakeDefaultHost() {
    AudioHost h;
    h.framesPerSecond = [] { return 30; };
    h.postAsyncEvent = [](int, const AudioMap&, int) {};
    // With no buffer found, Audio_CreateBufferSound logs an invalid id and returns -1.
    h.getBuffer = [](int) -> AudioDataBuffer* { return nullptr; };
    h.bufferInUse = [](int, int) {};
    h.createBuffer = [](size_t) { return -1; };
    h.showError = [](const std::string& t) { Sound_Log("%s\n", t.c_str()); };
    h.setDebugOverlayFlags = [](uint32_t) {};
    h.drawTextOutlined = [](float, float, uint32_t, uint32_t, const std::string&) {};
    h.drawRect = [](float, float, float, float, uint32_t) {};
    h.textWidth = [](const std::string& t) { return 8.0f * static_cast<float>(t.size()); };
    h.lineHeight = [] { return 16.0f; };
    h.createDsMap = [](const AudioMap&) { return -1; };
    h.showErrorTrace = [](const std::string& t) { Sound_Log("%s\n", t.c_str()); };
    return h;
}

}  // namespace

AudioHost& Audio_Host() {
    // Built on the first call and shared by reference, so a replaced member is seen by later
    // callers.
    static AudioHost host = MakeDefaultHost();
    return host;
}
