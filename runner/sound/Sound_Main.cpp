// Legacy sound layer: the sound table, slots, the four-source sample back end, music volume fades.
#include "runner/sound/Sound_Main.h"

#include <algorithm>
#include <cstring>

#include "platform/sys/LoadSave.h"
#include "runner/sound/QbOpenAL/alcDevice.h"
#include "runner/sound/SoundDebug.h"
#include "runner/sound/Sound_MCI.h"

namespace {

// Keeps the table of sounds and plays them either as samples through AL sources or as one music
// file through the MP3 calls. Sound_Init fills the table, Wave_Init attaches the sample bytes, and
// Sound_Prepare starts the hardware and prepares the preloaded sounds; others are prepared when
// their handle is first asked for. A handle is an index into the slots, which hold the loaded
// samples. Volume changes are stored as steps, and SoundHardware_Tick must run once a frame to
// carry them out.
struct SoundSlot {
    uint8_t inUse = 0;
    int32_t kind = 0;
    SoundSample* sample = nullptr;
};

// The index is the sound's number and null marks an absent or deleted one, so entries are not
// shifted. g_names must keep the same length.
std::vector<CSound*> g_sounds;
std::vector<std::string> g_names;
std::vector<SoundSlot> g_slots;
bool g_initialised = false;
float g_master = 1.0f;
// Change of the music volume per tick, applied for as many ticks as g_musicSteps says.
float g_musicStep = 0.0f;
int32_t g_musicSteps = 0;
// File name as the sound has it, kept even when another file is played for it; empty when no music
// was started.
std::string g_currentMusic;
// Set by Prepare before Load, which uses it to name the AL buffer.
std::string g_currentFile;

bool NoAudio() { return Audio_State().noAudio; }

void AlCheck() {
    if (ALenum e = alGetError()) Sound_Log("AL Error : %08x(%d)\n", e, e);
}

// Returns null without audio or when the WAV data is not accepted. The slot that receives the
// sample owns it.
SoundSample* Load(const uint8_t* bytes, size_t size) {
    if (NoAudio()) return nullptr;
    ALuint b = alBufferFromWAV(bytes, size);
    if (b == 0) Sound_Log("error on loading sfx\n");
    if (ALenum e = alGetError()) {
        Sound_Log("AL error on load %08x(%d)\n", e, e);
        return nullptr;
    }
    if (b == 0) return nullptr;
    auto* s = new SoundSample();
    s->buffer = b;
    // Four sources share one buffer, so up to four plays of a sound can overlap.
    alGenSources(4, s->sources);
    AlCheck();
    for (ALuint src : s->sources) {
        alSourcei(src, AL_BUFFER, static_cast<ALint>(b));
        AlCheck();
        alBufferSetName(b, g_currentFile.c_str());
        AlCheck();
    }
    return s;
}

int TakeSlot(int kind) {
    size_t i = 0;
    while (i < g_slots.size() && g_slots[i].inUse) ++i;
    if (i == g_slots.size()) g_slots.emplace_back();
    // Kind 3 is stored as 1, the kind whose volume changes go to the music.
    g_slots[i] = SoundSlot{1, kind == 3 ? 1 : kind, nullptr};
    return static_cast<int>(i);
}

// Gives null for a bad handle, including -1. The pointer must not be kept across TakeSlot, which
// can move the slots when the table grows.
SoundSlot* Slot(int h) { return h >= 0 && h < static_cast<int>(g_slots.size()) ? &g_slots[static_cast<size_t>(h)] : nullptr; }

// Only the name is lowered, so tail has to be given in lower case.
bool EndsWith(const std::string& name, const char* tail) {
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>((c >= 'A' && c <= 'Z') ? c + 32 : c);
    size_t n = strlen(tail);
    return lower.size() >= n && lower.compare(lower.size() - n, n, tail) == 0;
}

void HwPlay(SoundSample* s, bool loop) {
    if (NoAudio() || !s) return;
    ALuint src = s->sources[s->nextSource];
    // Sources are used in turn, so a fifth play takes over the first source even if it is still
    // sounding.
    s->nextSource = (s->nextSource + 1) % 4;
    alSourcef(src, AL_GAIN, s->volume * g_master);
    alSourcei(src, AL_LOOPING, loop ? 1 : 0);
    alSourcePlay(src);
}

void HwStop(SoundSample* s) {
    if (NoAudio() || !s) return;
    for (ALuint src : s->sources) alSourceStop(src);
}

bool HwPlaying(SoundSample* s) {
    if (NoAudio() || !s) return false;
    for (ALuint src : s->sources) {
        ALint st = 0;
        alGetSourcei(src, AL_SOURCE_STATE, &st);
        if (st == AL_PLAYING) return true;
    }
    return false;
}

void HwStopMusic() {
    if (NoAudio()) return;
    g_currentMusic.clear();
    MP3_Stop();
}

void HwPlayMusic(const std::string& name, bool loop, bool midi) {
    if (NoAudio()) return;
    // Must come before MP3_Play, which moves on to a new alias; the old music could then no longer
    // be stopped through MP3_Stop.
    if (!g_currentMusic.empty()) HwStopMusic();
    g_currentMusic = name;
    std::string file = name;
    // MIDI music is played from an MP3 of the same name: song.mid becomes song.mp3.
    if (midi && file.size() >= 3) file.replace(file.size() - 3, 3, "mp3");
    MP3_Play(file, loop);
}

// Volume fade of a sample, or of the music when `sample` is null.
void HwSetVolume(SoundSample* sample, float volume, int timeMs) {
    if (NoAudio()) return;
    int fps = std::max(1, Audio_Host().framesPerSecond());
    int frameTime = std::max(1, 1000 / fps);
    // The time becomes a number of ticks: at 30 frames a second a frame is 33 ms, so 1000 ms gives
    // 30 steps. A time of 0 or 1 ms is raised to one step and is complete at the next tick.
    int steps = std::max(1, timeMs / frameTime);
    if (!sample) {
        g_musicStep = (volume - MP3_MusicVolume()) / static_cast<float>(steps);
        g_musicSteps = steps;
    } else {
        sample->volumeStep = (volume - sample->volume) / static_cast<float>(steps);
        sample->volumeStepsLeft = steps;
    }
}

void SetSlotVolume(int handle, float volume, int timeMs) {
    SoundSlot* s = Slot(handle);
    if (NoAudio() || !s) return;
    // Slots of kind 1 have their volume carried by the music, which is selected with null.
    HwSetVolume(s->kind == 1 ? nullptr : s->sample, volume, timeMs);
}

void DeleteSound(size_t i) {
    delete g_sounds[i];
    g_sounds[i] = nullptr;
    g_names[i].clear();
}

}  // namespace

void CSound::Reset() { *this = CSound(); }

// Takes a slot and, where there are bytes to decode, loads the sample into it. Without audio a
// handle is still given out, with a null sample. A sound with neither stream nor data keeps handle
// -1.
void CSound::Prepare() {
    g_currentFile = fileName;
    handle = -1;
    // Such a sound gets a slot without a sample, since Sound_Play plays it by file name.
    if (kind != 0 && extension.compare(0, 4, ".mp3") == 0) {
        handle = TakeSlot(kind);
    } else if (kind >= 0 && kind != 3) {
        if (!stream && !data) return;
        handle = TakeSlot(kind);
        SoundSlot* s = Slot(handle);
        if (stream)
            s->sample = Load(stream->GetMemory(), static_cast<size_t>(stream->GetSize()));
        else if (s->kind != 1)
            s->sample = Load(data, dataLength);
        if (handle == -1) kind = 3;
    } else if (kind == 3) {
        handle = TakeSlot(3);
    }
    if (handle >= 0) SetSlotVolume(handle, static_cast<float>(volume), 0);
}

int32_t CSound::GetHandle() {
    // Loads on first use; a sound that could not be prepared is tried again at each call.
    if (handle < 0) Prepare();
    return handle;
}

bool CSound::LoadFromFile(const std::string& file, int k, bool pre) {
    Reset();
    std::string path = LoadSave_SaveFileName(file);
    // A file in the save area takes precedence over one of the same name in the bundle.
    if (!LoadSave_FileExists(path)) path = LoadSave_BundleFileName(file);
    if (!LoadSave_FileExists(path)) return false;
    size_t dot = file.rfind('.');
    // For music/a.wav the extension is .wav, dot included, and fileName becomes a.wav.
    extension = dot == std::string::npos ? "" : file.substr(dot);
    size_t slash = file.find_last_of("/\\");
    fileName = slash == std::string::npos ? file : file.substr(slash + 1);
    stream = std::make_unique<CStream>();
    stream->LoadFromFile(file.c_str(), 0);
    kind = k;
    preload = pre ? 1 : 0;
    if (preload) Prepare();
    return true;
}

void Sound_Init(const std::vector<AudioSoundEntry>& entries) {
    Sound_Log("Sound_Init()\n");
    Sound_Shutdown();
    g_sounds.assign(entries.size(), nullptr);
    g_names.assign(entries.size(), std::string());
    for (size_t i = 0; i < entries.size(); ++i) {
        const AudioSoundEntry& e = entries[i];
        // The place stays null, so later sounds keep the numbers they have in entries.
        if (!e.present) continue;
        auto* s = new CSound();
        s->kind = static_cast<int32_t>(e.kind);
        s->extension = e.extension;
        s->fileName = e.fileName;
        s->effects = static_cast<int32_t>(e.effects);
        s->volume = e.volume;
        s->pan = e.pitch;  // word 6
        s->preload = e.group != 0 ? 1 : 0;  // word 7
        s->audioIndex = e.audioIndex;
        g_sounds[i] = s;
        g_names[i] = e.assetName;
    }
}

void Wave_Init(const std::vector<AudioBlob>& list) {
    Sound_Log("Wave_Init()\n");
    for (CSound* s : g_sounds) {
        if (!s) continue;
        bool ok = s->audioIndex >= 0 && s->audioIndex < static_cast<int>(list.size());
        // The bytes are borrowed and not copied, so they must outlive any later Prepare. An index
        // outside the list leaves the sound without data.
        s->data = ok ? list[static_cast<size_t>(s->audioIndex)].bytes : nullptr;
        s->dataLength = ok ? list[static_cast<size_t>(s->audioIndex)].length : 0;
    }
}

bool Sound_Prepare() {
    g_master = 1.0f;
    // Without audio the sound hardware is never started: media commands then answer that there is no output.
    if (!NoAudio()) {
        g_initialised = true;
        g_currentMusic.clear();
        // Has to run before the preloading below, as Load creates AL buffers and sources.
        alutInit(nullptr, nullptr);
        if (ALenum e = alGetError()) Sound_Log("AL Error : %08x(%d)\n", e, e);
    }
    g_slots.clear();
    Audio_Init();
    for (CSound* s : g_sounds)
        if (s && s->preload) s->Prepare();
    Audio_Prepare();
    return true;
}

void SoundHardware_Tick() {
    if (NoAudio()) return;
    Audio_CheckError("SoundHardware::Tick");
    for (SoundSlot& slot : g_slots) {
        SoundSample* s = slot.sample;
        if (!slot.inUse || !s || s->volumeStepsLeft <= 0) continue;
        // Clamped because rounding in the repeated additions could carry the volume slightly past
        // 0 or 1.
        s->volume = std::clamp(s->volume + s->volumeStep, 0.0f, 1.0f);
        s->volumeStepsLeft--;
        for (ALuint src : s->sources) {
            ALint st = 0;
            alGetSourcei(src, AL_SOURCE_STATE, &st);
            // Idle sources are skipped, since HwPlay sets the gain anew when it starts one.
            if (st == AL_PLAYING) alSourcef(src, AL_GAIN, s->volume * g_master);
        }
    }
    if (g_musicSteps > 0) {
        g_musicSteps--;
        MP3_SetMusicVolume(MP3_MusicVolume() + g_musicStep);
        MP3_SetVolume(MP3_MusicVolume());
    }
}

void SoundHardware_Quit() {
    if (NoAudio() || !g_initialised) {
        // The records were loaded even without audio (their names and built-ins work).
        Audio_FreeSounds();
        return;
    }
    Audio_Quit();
    // Music files and slot samples hold AL objects, so they are released before alutExit closes
    // the device.
    MCI_CloseAll();
    for (SoundSlot& slot : g_slots) delete slot.sample;
    g_slots.clear();
    alutExit();
    MP3_Stop();
    g_initialised = false;
}

void Sound_Shutdown() {
    for (size_t i = 0; i < g_sounds.size(); ++i) DeleteSound(i);
    g_sounds.clear();
    g_names.clear();
}

int Sound_Count() { return static_cast<int>(g_sounds.size()); }
bool Sound_Exists(int i) { return Sound_Get(i) != nullptr; }
CSound* Sound_Get(int i) { return i >= 0 && i < Sound_Count() ? g_sounds[static_cast<size_t>(i)] : nullptr; }

std::string Sound_GetName(int i) {
    return i >= 0 && i < Sound_Count() && g_sounds[static_cast<size_t>(i)] ? g_names[static_cast<size_t>(i)] : "<undefined>";
}

int Sound_Find(const std::string& name) {
    // The first match wins, and sounds without a name are never found.
    for (size_t i = 0; i < g_names.size(); ++i)
        if (g_sounds[i] && !g_names[i].empty() && g_names[i] == name) return static_cast<int>(i);
    return -1;
}

int Sound_Add(const std::string& file, int kind, bool preload) {
    auto* s = new CSound();
    g_sounds.push_back(s);
    g_names.push_back(file);
    return s->LoadFromFile(file, kind, preload) ? Sound_Count() - 1 : -1;
}

bool Sound_Replace(int i, const std::string& file, int kind, bool preload) {
    if (i < 0 || i >= Sound_Count()) return false;
    delete g_sounds[static_cast<size_t>(i)];
    // g_names is left alone, so the number keeps its old name whatever file is loaded.
    g_sounds[static_cast<size_t>(i)] = new CSound();
    return g_sounds[static_cast<size_t>(i)]->LoadFromFile(file, kind, preload);
}

bool Sound_Delete(int i) {
    if (i < 0 || i >= Sound_Count()) return false;
    DeleteSound(static_cast<size_t>(i));
    return true;
}

bool Sound_Play(int i, bool loop) {
    CSound* s = Sound_Get(i);
    if (!s) return false;
    int h = s->GetHandle();
    if (!NoAudio()) {
        if (EndsWith(s->fileName, ".mp3")) {
            HwPlayMusic(s->fileName, loop, false);
        } else if (EndsWith(s->fileName, ".mid") || EndsWith(s->fileName, ".midi")) {
            HwPlayMusic(s->fileName, loop, true);
        } else if (SoundSlot* slot = Slot(h)) {
            HwPlay(slot->sample, loop);
        }
    }
    // HwPlay starts at the sample's current level; this one-step change brings it to the sound's
    // own volume at the next tick.
    SetSlotVolume(h, static_cast<float>(s->volume), 1);
    return true;
}

bool Sound_Stop(int i) {
    CSound* s = Sound_Get(i);
    if (!s) return false;
    if (NoAudio()) return true;
    // Music is recognised by file name, because its slot holds no sample that could be stopped.
    if (!g_currentMusic.empty() && s->fileName == g_currentMusic) {
        HwStopMusic();
    } else if (SoundSlot* slot = Slot(s->GetHandle())) {
        HwStop(slot->sample);
    }
    return true;
}

void Sound_StopAll() {
    if (NoAudio()) return;
    for (SoundSlot& slot : g_slots) HwStop(slot.sample);
    HwStopMusic();
}

bool Sound_IsPlaying(int i) {
    CSound* s = Sound_Get(i);
    if (!s || NoAudio()) return false;
    if (!g_currentMusic.empty() && s->fileName == g_currentMusic) return MP3_IsPlaying();
    SoundSlot* slot = Slot(s->GetHandle());
    return slot && HwPlaying(slot->sample);
}

bool Sound_Volume(int i, double volume) {
    CSound* s = Sound_Get(i);
    if (!s) return false;
    // Remembered as well as applied, so later plays use it too.
    s->volume = volume;
    SetSlotVolume(s->GetHandle(), static_cast<float>(volume), 1);
    return true;
}

bool Sound_Fade(int i, double volume, int timeMs) {
    CSound* s = Sound_Get(i);
    if (!s) return false;
    // The sound's stored volume is not changed, so the next Sound_Play goes back to it.
    SetSlotVolume(s->GetHandle(), static_cast<float>(volume), timeMs);
    return true;
}

void Sound_GlobalVolume(float volume) {
    // Read when a sample starts or takes a fade step, so other playing samples keep their level
    // until then. Music is not scaled by it.
    if (!NoAudio()) g_master = volume;
}

bool Sound_Restore(int i) {
    CSound* s = Sound_Get(i);
    if (!s) return false;
    s->Prepare();
    return true;
}

bool Sound_Discard(int i) {
    CSound* s = Sound_Get(i);
    if (!s) return false;
    // The next GetHandle then prepares the sound again in another slot.
    s->handle = -1;
    return true;
}

bool Sound_Touch(int i) {
    CSound* s = Sound_Get(i);
    if (!s) return false;
    s->GetHandle();
    return true;
}

SoundSample* Sound_SlotSample(int h) { return Slot(h) ? Slot(h)->sample : nullptr; }
