// Sync groups (built-in side) and recording from capture devices.
#include "platform/sys/LoadSave.h"
#include "runner/sound/AudioSystem.h"
#include "runner/sound/Audio_Ogg.h"
#include "runner/sound/QbOpenAL/alcDevice.h"
#include "runner/sound/SoundDebug.h"

namespace {
AudioState& S() { return Audio_State(); }
}  // namespace

// Loops when looping is 1 or more, while 0 and negative values play once. Gives -1 when audio is
// off or there is no streamer, so callers must check the result before using it as a group.
int Audio_CreateSyncGroup(int looping) {
    if (S().noAudio || !S().ogg) return -1;
    int g = S().ogg->CreateSyncGroup(looping >= 1);
    Audio_CheckError("Audio_CreateSyncGroup");
    return g;
}

void Audio_DestroySyncGroup(int g) {
    if (!S().noAudio && S().ogg) S().ogg->DestroySyncGroup(g);
}

// Adds one track to the group without starting it; Audio_StartSyncGroup does that. The sound must
// be streamed because the track goes to the streamer and takes no voice. Audio_StartVoice makes
// the same PlaySound call the other way round, with a real source index and group -1. Each refusal
// returns -1.
int Audio_PlayInSyncGroup(int g, int soundId) {
    auto& st = S();
    if (st.noAudio || !st.newAudio || !st.ogg) return -1;
    AudioSound* s = Audio_GetSound(soundId);
    if (!s) {
        Sound_Log("Error: no sound exists for soundid %d\n", soundId);
        return -1;
    }
    if (!AudioSound_IsStreamed(s)) {
        Sound_Log("Error: cannot play uncompressed sounds in a sync group\n");
        return -1;
    }
    if (!AudioGroup_IsLoaded(s->group)) {
        Sound_Log("%s: Audio Group %d is not loaded\n", Audio_GetName(soundId).c_str(), s->group);
        return -1;
    }
    // The bundle path is looked up once and kept in the sound. If the file is not found the path
    // stays empty, so the next play looks again.
    if (s->streamedFromFile && s->streamPath.empty()) {
        std::string path = LoadSave_BundleFileName(s->name);
        if (path.size() > 1023) path.resize(1023);
        if (LoadSave_FileExists(path)) s->streamPath = path;
    }
    return st.ogg->PlaySound(-1, s, false, 0.0f, 1, g);
}

void Audio_StartSyncGroup(int g) { if (!S().noAudio && S().ogg) S().ogg->SyncGroupPlay(g); }
void Audio_StopSyncGroup(int g) { if (!S().noAudio && S().ogg) S().ogg->SyncGroupStop(g); }
void Audio_PauseSyncGroup(int g) { if (!S().noAudio && S().ogg) S().ogg->SyncGroupPause(g); }
void Audio_ResumeSyncGroup(int g) { if (!S().noAudio && S().ogg) S().ogg->SyncGroupResume(g); }

float Audio_SyncGroupGetTrackPos(int g) {
    if (S().noAudio || !S().ogg) return -1.0f;
    return S().ogg->SyncGroupPosition(g);
}

bool Audio_SyncGroupIsPlaying(int g) {
    if (S().noAudio || !S().newAudio || !S().ogg) return false;
    return S().ogg->SyncGroupIsPlaying(g);
}

void Audio_SyncGroupDebug(int g) {
    if (S().noAudio) return;
    Audio_Host().setDebugOverlayFlags(g != -1 ? 32u : 0u);
    if (S().ogg) S().ogg->SetDebugGroup(g);
}

void Audio_Debug(int on) {
    if (S().noAudio) return;
    Audio_Host().setDebugOverlayFlags(on >= 1 ? 16u : 0u);
}

// Rebuilds the name list that Audio_GetRecorderInfo and Audio_StartRecording index into. Neither
// refreshes it, so this has to run first, and a later call may change which device an index means.
int Audio_GetRecorderCount() {
    auto& names = S().recorderNames;
    names.clear();
    const char* list = alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER);
    if (!list) return 0;
    // OpenAL returns the names back to back, each ended by a zero byte, with an empty name closing
    // the list. For "Mic", "Line" the pointer moves on by 4, then by 5, and then meets the closing
    // zero.
    while (*list) {
        names.emplace_back(list);
        list += names.back().size() + 1;
    }
    return static_cast<int>(names.size());
}

bool Audio_GetRecorderInfo(int i, AudioMap* out) {
    auto& names = S().recorderNames;
    int count = static_cast<int>(names.size());
    // An index equal to the count passes here and is caught by the next check, which tests it
    // before touching the list. With two devices, 3 logs "not available" and 2 logs "no longer
    // attached".
    if (i < 0 || i > count) {
        Sound_Log("audio_get_recorder_info: device %d not available\n", i);
        return false;
    }
    if (i == count || names[static_cast<size_t>(i)].empty()) {
        Sound_Log("audio_get_recorder_info: device %d no longer attached\n", i);
        return false;
    }
    *out = {{"name", names[static_cast<size_t>(i)]}, {"index", static_cast<double>(i)}, {"data_format", 4.0},
            {"sample_rate", 16000.0}, {"channels", 0.0}};
    return true;
}

int Audio_StartRecording(int i) {
    auto& st = S();
    int count = static_cast<int>(st.recorderNames.size());
    if (i < 0 || i > count) {
        Sound_Log("audio_start_recording: device %d out of range\n", i);
        return -1;
    }
    if (i == count || st.recorderNames[static_cast<size_t>(i)].empty()) {
        Sound_Log("audio_start_recording: device %d not available\n", i);
        return -1;
    }
    const std::string& name = st.recorderNames[static_cast<size_t>(i)];
    AudioRecorder* rec = nullptr;
    // A device that is already recording is refused, while one that is open but idle is reused
    // without opening it again.
    for (AudioRecorder* r : st.recorders) {
        if (r && r->deviceName == name) {
            if (r->recording) {
                Sound_Log("audio_start_recording: device %d already recording\n", i);
                return -1;
            }
            rec = r;
        }
    }
    if (!rec) {
        // The slot number is the handle given to the caller, so freed slots are filled before the
        // list grows. With slots 0 and 2 in use, the new recorder gets 1. If the open below fails,
        // the slot just stays null.
        size_t slot = 0;
        while (slot < st.recorders.size() && st.recorders[slot]) ++slot;
        if (slot == st.recorders.size()) st.recorders.push_back(nullptr);
        // The last argument counts samples, so 32000 at 16000 Hz holds two seconds.
        // Audio_TickRecorders has to drain it before it fills.
        ALCdevice_struct* dev = alcCaptureOpenDevice(name.c_str(), 16000, AL_FORMAT_MONO16, 32000);
        Audio_CheckError("alcCaptureOpenDevice");
        if (!dev) {
            Sound_Log("audio_start_recording : Unable to open recording device '%s'\n", name.c_str());
            return -1;
        }
        rec = new AudioRecorder();
        rec->deviceName = name;
        rec->device = dev;
        st.recorders[slot] = rec;
    }
    alcCaptureStart(rec->device);
    Audio_CheckError("alcCaptureStart");
    rec->recording = 1;
    for (size_t r = 0; r < st.recorders.size(); ++r)
        if (st.recorders[r] == rec) return static_cast<int>(r);
    Sound_Log("audio_start_recording: error finding recording device\n");
    return -1;
}

int Audio_StopRecording(int r) {
    auto& t = S().recorders;
    AudioRecorder* rec = r >= 0 && r < static_cast<int>(t.size()) ? t[static_cast<size_t>(r)] : nullptr;
    if (!rec || !rec->recording) {
        Sound_Log("audio_stop_recording : recorder %d is not currently recording\n", r);
        return -1;
    }
    alcCaptureStop(rec->device);
    alcCaptureCloseDevice(rec->device);
    delete rec;
    // The slot is emptied but not erased, which keeps the handles of the other recorders valid.
    t[static_cast<size_t>(r)] = nullptr;
    return 0;
}

void Audio_TickRecorders() {
    auto& t = S().recorders;
    for (size_t r = 0; r < t.size(); ++r) {
        AudioRecorder* rec = t[r];
        if (!rec || !rec->recording) continue;
        // Starting at -1 means a query that writes nothing is skipped like an empty one.
        ALint n = -1;
        alcGetIntegerv(rec->device, ALC_CAPTURE_SAMPLES, 1, &n);
        // Short captures stay in the device until more than a tenth of a second has gathered. At
        // 16000 Hz, 1600 samples still wait and 1601 are delivered.
        if (n <= 0 || static_cast<double>(n) / rec->sampleRate <= 0.1) continue;
        // Mono 16-bit capture takes two bytes per sample. If no buffer comes back, the samples are
        // left in the device for a later tick.
        int index = Audio_Host().createBuffer(static_cast<size_t>(n) * 2);
        AudioDataBuffer* b = Audio_Host().getBuffer(index);
        if (!b) continue;
        alcCaptureSamples(rec->device, b->data, n);
        b->usedSize = std::min(b->size, static_cast<size_t>(n) * 2);
        // The channel_index sent is the recorder's slot, the same number Audio_StartRecording
        // returned, and data_len is in bytes.
        Audio_Host().postAsyncEvent(73, {{"buffer_id", static_cast<double>(index)},
                                         {"channel_index", static_cast<double>(r)},
                                         {"data_len", static_cast<double>(n) * 2}}, index);
    }
}
