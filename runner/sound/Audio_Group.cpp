// Audio groups: the "AGRP" records, group files read from the bundle, loader threads and the group tick.
#include <cstring>
#include <mutex>

#include "platform/sys/LoadSave.h"
#include "runner/sound/AudioSystem.h"
#include "runner/sound/SoundDebug.h"
#include "runner/sound/SoundThread.h"

// Splits sounds into groups that can be loaded and unloaded separately, with group 0 always
// counted as loaded. AudioGroup_Load creates the groups and AudioGroup_BuildLists must then count
// their sounds, since a group with none is refused by AudioGroup_LoadGroup. Loading reads a file,
// points the sounds at its bytes and prepares them on a thread; unloading stops the voices.
// AudioGroup_Tick completes both, so it has to be called regularly for a group to reach loaded or
// unloaded.
struct AudioGroup {
    int32_t state = 0;  // 0 unloaded, 1 loading, 2 loaded, 3 unloading
    int32_t index = 0;
    // Set by AudioGroup_BuildLists and used as the total when the loader works out its percentage.
    int32_t soundCount = 0;
    int32_t soundsListed = 0;
    int32_t soundsPrepared = 0;
    int32_t progress = 0;
    // Owns the bytes that the group's sounds point into. Clear those pointers before this is freed
    // or replaced.
    std::vector<uint8_t> fileData;
    std::string name;
    bool hasLoader = false;
    std::mutex lock;  // the progress
    // Borrowed pointers: deleting a group does not delete its sounds.
    std::vector<AudioSound*> sounds;
    SoundThread loader;  // last: joined before the rest goes
};

namespace {

AudioState& S() { return Audio_State(); }

const char* StateName(int s) {
    static const char* const kNames[4] = {"Unloaded", "Loading...", "Loaded", "Unloading..."};
    return s >= 0 && s < 4 ? kNames[s] : "";
}

AudioGroup* Group(int g) {
    auto& t = S().groups;
    return g >= 0 && g < static_cast<int>(t.size()) ? t[static_cast<size_t>(g)] : nullptr;
}

void SetState(AudioGroup* grp, int state) {
    grp->state = state;
    Sound_Log("Audio group %d -> %s\n", grp->index, StateName(state));
}

// Reads a little-endian value: bytes 01 02 00 00 give 513. The top byte is made unsigned before
// the shift so that 128 or more does not run into the sign bit of an int.
uint32_t U32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Checks the group file's header and reads its "AUDO" list; entries that leave the file are left empty.
bool ParseGroupFile(const std::vector<uint8_t>& f, std::vector<AudioBlob>* out) {
    // The size test comes first because the other two read up to byte 15. The list itself starts
    // at byte 16.
    if (f.size() < 16 || U32(&f[12]) == 0 || memcmp(&f[8], "AUDO", 4) != 0) return false;
    return Audio_ParseAudoList(f.data(), f.size(), 16, out);
}

bool GroupHasActiveVoice(int g) {
    for (AudioVoice* v : S().voices) {
        if (!v->active) continue;
        AudioSound* s = Audio_GetSound(v->soundId);
        if (s && s->group == g) return true;
    }
    return false;
}

// Drops the group's hold on its file: its sounds lose their data and the bytes are freed.
void ForgetData(AudioGroup* grp, int g) {
    for (AudioSound* s : S().sounds) {
        if (!s || s->group != g) continue;
        s->data = nullptr;
        s->dataLength = 0;
    }
    // Swapping with an empty vector gives the memory back, which clear() need not do. It follows
    // the loop so that no sound's data points at freed bytes.
    std::vector<uint8_t>().swap(grp->fileData);
}

}  // namespace

void AudioGroup_Load(const std::vector<std::string>& names) {
    Sound_ReleaseLog("AudioGroup_Load()\n");
    AudioGroup_FreeAll();
    for (size_t i = 0; i < names.size(); ++i) {
        auto* g = new AudioGroup();
        g->index = static_cast<int32_t>(i);
        g->name = names[i];
        S().groups.push_back(g);
    }
}

// The first pass counts so that the second can reserve each list once. Counts are added to, not
// reset, so run this once per AudioGroup_Load.
void AudioGroup_BuildLists() {
    auto& st = S();
    if (st.groups.empty()) return;
    for (AudioSound* s : st.sounds)
        if (s && Group(s->group)) Group(s->group)->soundCount++;
    for (AudioSound* s : st.sounds) {
        AudioGroup* g = s ? Group(s->group) : nullptr;
        if (!g) continue;
        if (g->sounds.capacity() == 0) g->sounds.reserve(static_cast<size_t>(g->soundCount));
        if (g->soundsListed < g->soundCount) {
            g->sounds.push_back(s);
            g->soundsListed++;
        }
    }
}

bool AudioGroup_LoadGroup(int g) {
    AudioGroup* grp = Group(g);
    // Group 0 has no file of its own to load here, and a group without sounds has nothing to
    // prepare.
    if (g == 0 || !grp || grp->soundCount <= 0) return false;
    if (grp->state != 0) return false;
    char name[128];
    snprintf(name, sizeof name, "audiogroup%d.dat", g);
    std::vector<uint8_t> file;
    if (!LoadSave_ReadWholeFile(LoadSave_BundleFileName(name), file)) {
        Sound_Log("Failed to load %s\n", name);
        return false;
    }
    std::vector<AudioBlob> blobs;
    // Moved into the group before parsing, so the blobs, and later the sounds, point at bytes the
    // group owns.
    grp->fileData = std::move(file);
    if (!ParseGroupFile(grp->fileData, &blobs)) {
        Sound_Log("Format error loading %s\n", name);
        grp->fileData.clear();
        return false;
    }
    SetState(grp, 1);
    grp->soundsPrepared = 0;
    grp->progress = 0;
    Audio_WAVs(blobs, g);
    grp->hasLoader = true;
    // The thread uses grp directly, so the group must outlive it; AudioGroup_FreeAll waits for the
    // thread before deleting. Preparation runs outside the lock, which keeps a progress query from
    // waiting on a whole sound.
    bool started = grp->loader.Run([grp, g] {
        for (AudioSound* s : S().sounds) {
            if (!s || s->group != g) continue;
            AudioSound_Prepare(s, g);
            std::lock_guard<std::mutex> l(grp->lock);
            grp->soundsPrepared++;
            // Whole percent, rounded down: 3 of 8 sounds gives 37.
            grp->progress = grp->soundsPrepared * 100 / std::max(1, grp->soundCount);
        }
    }, 1);
    if (!started) {
        Audio_Host().showError("audio_group_load: could not start the loader thread of audio group " +
                               std::to_string(g) + " (error " + std::to_string(grp->loader.lastError) + ")");
        // Undoes the steps above and returns to unloaded, so that a later call can try again.
        ForgetData(grp, g);
        grp->hasLoader = false;
        SetState(grp, 0);
        return false;
    }
    return true;
}

// Accepts only a loaded group other than 0. It asks the voices to stop and returns; the memory is
// released in AudioGroup_Tick.
bool AudioGroup_Unload(int g) {
    AudioGroup* grp = Group(g);
    if (g <= 0 || !grp || grp->state != 2) return false;
    SetState(grp, 3);
    for (AudioVoice* v : S().voices) {
        if (!v->active) continue;
        AudioSound* s = Audio_GetSound(v->soundId);
        if (s && s->group == g) Audio_StopVoice(v, false);
    }
    return true;
}

bool AudioGroup_IsLoaded(int g) {
    if (g == 0) return true;
    AudioGroup* grp = Group(g);
    return grp && grp->state == 2;
}

// Returns 0 for a group that is unknown, unloaded or unloading. The lock is needed because the
// loader thread writes the progress.
int AudioGroup_LoadProgress(int g) {
    if (g == 0) return 100;
    AudioGroup* grp = Group(g);
    if (!grp) return 0;
    if (grp->state == 2) return 100;
    if (grp->state == 1) {
        if (!grp->hasLoader) return 0;
        std::lock_guard<std::mutex> l(grp->lock);
        return grp->progress;
    }
    return 0;
}

std::string AudioGroup_Name(int g) {
    AudioGroup* grp = Group(g);
    return grp ? grp->name : "<undefined>";
}

void AudioGroup_StopAll(int g) {
    for (AudioVoice* v : S().voices) {
        if (!v->active) continue;
        AudioSound* s = Audio_GetSound(v->soundId);
        if (s && s->group == g) Audio_StopVoice(v, false);
    }
}

// Walks by index because the sound's position in the table is the id that Audio_SetSoundGain
// takes.
void AudioGroup_SetGain(int g, float gain, int timeMs) {
    auto& st = S();
    for (size_t i = 0; i < st.sounds.size(); ++i)
        if (st.sounds[i] && st.sounds[i]->group == g) Audio_SetSoundGain(static_cast<int>(i), gain, timeMs);
}

void AudioGroup_Tick() {
    auto& st = S();
    for (size_t g = 1; g < st.groups.size(); ++g) {
        AudioGroup* grp = st.groups[g];
        if (!grp) continue;
        if (grp->state == 3) {
            // A voice may still be using the data, so release waits for a later tick.
            if (GroupHasActiveVoice(static_cast<int>(g))) continue;
            for (AudioSound* s : grp->sounds) {
                if (s->mixerBuffer > 0 && alIsBuffer(static_cast<ALuint>(s->mixerBuffer))) {
                    ALuint b = static_cast<ALuint>(s->mixerBuffer);
                    alDeleteBuffers(1, &b);
                }
                s->mixerBuffer = -1;
                s->data = nullptr;
                s->dataLength = 0;
                s->compressedData = nullptr;
                s->compressedLength = 0;
            }
            // Freed after the loop above has cleared the sounds' pointers into these bytes.
            std::vector<uint8_t>().swap(grp->fileData);
            SetState(grp, 0);
        } else if (grp->state == 1 && grp->hasLoader) {
            // Polling the flag avoids blocking the tick on a thread that is still preparing
            // sounds.
            if (grp->loader.running.load()) continue;
            // Joined before the state changes, so the loader's writes are finished when the group
            // is reported as loaded.
            grp->loader.WaitForExit();
            SetState(grp, 2);
            Audio_Host().postAsyncEvent(72, {{"type", std::string("audiogroup_load")},
                                             {"group_id", static_cast<double>(g)}}, -1);
        }
    }
}

void AudioGroup_FreeAll() {
    for (AudioGroup* g : S().groups) {
        if (!g) continue;
        // The thread still uses the group and its lock, so it must end before the delete.
        g->loader.WaitForExit();
        delete g;
    }
    S().groups.clear();
}
