// Listener, emitters, falloff models and listener masks.
#include <algorithm>

#include "runner/assets/Id_Counters.h"
#include "runner/sound/AudioSystem.h"
#include "runner/sound/SoundDebug.h"

namespace {

// Keeps the listener and a table of emitters, and turns them into OpenAL source settings.
// Audio_PlaySound takes a voice, links it to an emitter, combines the emitter's values with the
// sound's and starts it; Audio_TickEmitters then moves playing voices with their emitter and lets
// go of finished ones. Listener position, velocity and orientation are only stored by their
// setters and reach OpenAL when Audio_ApplyListener runs, while master gain is sent at once.
// Emitter ids are indexes into the table, so slots are reused rather than removed.
AudioState& S() { return Audio_State(); }
bool On() { return !S().noAudio && S().newAudio; }
ALuint Src(const AudioVoice* v) { return Audio_SourceIdAt(v->sourceIndex); }

// Returns null for an id outside the table or a slot not yet filled. An inactive emitter is still
// returned, so callers that need a live one must test active.
AudioEmitter* Slot(int e) {
    auto& t = S().emitters;
    if (e < 0 || e >= static_cast<int>(t.size())) return nullptr;
    return t[static_cast<size_t>(e)];
}

// Assigning a fresh record also empties the voice list, so nothing from the slot's previous use
// carries over. The mask is copied now; later changes to the default do not reach this emitter.
void Reset(AudioEmitter* em) {
    *em = AudioEmitter();
    em->listenerMask = S().defaultListenerMask;
    em->active = 1;
}

}  // namespace

// Sends the stored vectors to OpenAL. The error is read after each call so that a logged code
// belongs to that step, as alGetError clears what it returns.
void Audio_ApplyListener() {
    AudioListener* l = S().listener.get();
    if (!l) return;
    alListener3f(AL_POSITION, l->position[0], l->position[1], l->position[2]);
    if (ALenum e = alGetError()) Sound_Log("Error setting listener position %d\n", e);
    alListener3f(AL_VELOCITY, l->velocity[0], l->velocity[1], l->velocity[2]);
    if (ALenum e = alGetError()) Sound_Log("Error setting listener velocity %d\n", e);
    // AL_ORIENTATION expects six floats in this order: the look-at vector, then the up vector.
    float o[6] = {l->at[0], l->at[1], l->at[2], l->up[0], l->up[1], l->up[2]};
    alListenerfv(AL_ORIENTATION, o);
    if (ALenum e = alGetError()) Sound_Log("Error setting listener orientation %d\n", e);
}

// Index 0 is the one listener accepted here; other indexes are ignored. The value is stored and
// has no audible effect until Audio_ApplyListener.
void Audio_ListenerPosition(int index, float x, float y, float z) {
    AudioListener* l = S().listener.get();
    if (index != 0 || !l) return;
    l->position[0] = x; l->position[1] = y; l->position[2] = z;
}

void Audio_ListenerVelocity(int index, float x, float y, float z) {
    AudioListener* l = S().listener.get();
    if (index != 0 || !l) return;
    l->velocity[0] = x; l->velocity[1] = y; l->velocity[2] = z;
}

void Audio_ListenerOrientation(int index, float ax, float ay, float az, float ux, float uy, float uz) {
    AudioListener* l = S().listener.get();
    if (index != 0 || !l) return;
    l->at[0] = ax; l->at[1] = ay; l->at[2] = az;
    l->up[0] = ux; l->up[1] = uy; l->up[2] = uz;
}

// Fills out with twelve key and value pairs. On a wrong index or a missing listener it returns
// false and leaves out as it was.
bool Audio_ListenerGetData(int index, AudioMap* out) {
    AudioListener* l = S().listener.get();
    if (index != 0 || !l) return false;
    const char* keys[12] = {"x", "y", "z", "vx", "vy", "vz", "lookat_x", "lookat_y", "lookat_z", "up_x", "up_y", "up_z"};
    const float vals[12] = {l->position[0], l->position[1], l->position[2], l->velocity[0], l->velocity[1],
                            l->velocity[2], l->at[0], l->at[1], l->at[2], l->up[0], l->up[1], l->up[2]};
    out->clear();
    for (int i = 0; i < 12; ++i) out->emplace_back(keys[i], static_cast<double>(vals[i]));
    return true;
}

void Audio_SetMasterGain(int index, float gain) {
    AudioListener* l = S().listener.get();
    if (index != 0 || !l) return;
    // Negative gain becomes 0 here, whereas Audio_EmitterGain ignores a negative value and keeps
    // the old one.
    if (gain < 0.0f) gain = 0.0f;
    l->gain = gain;
    alListenerf(AL_GAIN, gain);
}

float Audio_GetMasterGain(int index) {
    AudioListener* l = S().listener.get();
    return index == 0 && l ? l->gain : 0.0f;
}

// Needs no listener object. Only index 0 gets past the test, so the mask is 1u << 0, which is 1.
bool Audio_GetListenerInfo(int index, AudioMap* out) {
    if (index != 0) return false;
    *out = {{"name", std::string("default")}, {"mask", static_cast<double>(1u << index)},
            {"index", static_cast<double>(index)}};
    return true;
}

uint32_t Audio_GetListenerMask() { return S().defaultListenerMask; }
void Audio_SetListenerMask(uint32_t mask) { S().defaultListenerMask = mask; }

// Falls back to mask 1 when the id is below the voice range or no voice has it.
uint32_t Audio_SoundGetListenerMask(int voiceId) {
    if (!S().newAudio || voiceId < kVoiceBase) return 1;
    AudioVoice* v = Audio_FindVoice(voiceId);
    return v ? v->listenerMask : 1;
}

void Audio_SoundSetListenerMask(int voiceId, uint32_t mask) {
    if (voiceId < kVoiceBase) return;
    AudioVoice* v = Audio_FindVoice(voiceId);
    if (!v) return;
    v->listenerMask = mask;
    // The voice record and its OpenAL source both hold the mask, so they are updated together.
    alSourceSetListenerMask(Src(v), mask);
}

// Returns the first slot that is empty or inactive. If all are active the table grows by eight:
// with 8 in use it becomes 16 and the result is 8. The other new slots stay null until a later
// call reaches them.
int Audio_EmitterCreate() {
    auto& t = S().emitters;
    if (!S().newAudio) return -1;
    for (size_t i = 0; i < t.size(); ++i) {
        if (!t[i]) t[i] = new AudioEmitter();
        if (!t[i]->active) {
            Reset(t[i]);
            return static_cast<int>(i);
        }
    }
    size_t old = t.size();
    t.resize(old + 8, nullptr);
    t[old] = new AudioEmitter();
    Reset(t[old]);
    return static_cast<int>(old);
}

// A freed emitter keeps its record: its values can still be set and read until it is reused.
AudioEmitter* Audio_GetEmitter(int e) { return S().newAudio ? Slot(e) : nullptr; }

void Audio_EmitterFree(int e) {
    AudioEmitter* em = Audio_GetEmitter(e);
    if (!em) return;
    // Voices already counting down to a stop, or without a source, are left alone.
    for (AudioVoice* v : em->voices)
        if (v && v->active && v->stopCountdown == 0 && v->sourceIndex >= 0) Audio_StopSound(v->voiceId);
    em->active = 0;
}

bool Audio_EmitterExists(int e) {
    AudioEmitter* em = Audio_GetEmitter(e);
    return em && em->active;
}

void Audio_EmitterPosition(int e, float x, float y, float z) {
    if (AudioEmitter* em = Audio_GetEmitter(e)) { em->position[0] = x; em->position[1] = y; em->position[2] = z; }
}

void Audio_EmitterVelocity(int e, float x, float y, float z) {
    if (AudioEmitter* em = Audio_GetEmitter(e)) { em->velocity[0] = x; em->velocity[1] = y; em->velocity[2] = z; }
}

// Stored for sounds started later; voices already playing are not changed here.
void Audio_EmitterGain(int e, float gain) {
    AudioEmitter* em = Audio_GetEmitter(e);
    if (em && gain >= 0.0f) em->gain = gain;
}

// Applies at once to live voices as well as to later ones. The source gets the product of both
// pitches: an emitter at 1.5 with a sound at 0.5 plays at 0.75.
void Audio_EmitterPitch(int e, float pitch) {
    AudioEmitter* em = Audio_GetEmitter(e);
    if (!em || pitch < 0.0f) return;
    em->pitch = pitch;
    for (AudioVoice* v : em->voices) {
        // Skips empty slots, inactive voices, voices that are stopping and voices with no source
        // to address.
        if (!v || !v->active || v->stopCountdown != 0 || v->sourceIndex < 0) continue;
        AudioSound* s = Audio_GetSound(v->soundId);
        if (s) alSourcef(Src(v), AL_PITCH, pitch * s->pitch);
    }
}

// The values are stored for sounds started later and also sent to the voices playing now.
void Audio_EmitterFalloff(int e, float ref, float max, float factor) {
    AudioEmitter* em = Audio_GetEmitter(e);
    if (!em) return;
    em->falloffRef = ref;
    em->falloffMax = max;
    em->falloffFactor = factor;
    for (AudioVoice* v : em->voices) {
        if (!v || !Audio_VoiceIsPlaying(v)) continue;
        alSourcef(Src(v), AL_MAX_DISTANCE, max);
        alSourcef(Src(v), AL_REFERENCE_DISTANCE, ref);
        alSourcef(Src(v), AL_ROLLOFF_FACTOR, factor);
        if (alGetError() != AL_NO_ERROR) Sound_Log("Error updating emitter\n");
    }
}

void Audio_EmitterSetListenerMask(int e, uint32_t mask) {
    if (AudioEmitter* em = Audio_GetEmitter(e)) em->listenerMask = mask;
}

uint32_t Audio_EmitterGetListenerMask(int e) {
    AudioEmitter* em = Audio_GetEmitter(e);
    return em ? em->listenerMask : 1;
}

// The voice takes over the emitter's mask as it is now. A slot that is null or holds an inactive
// voice is reused, so the list grows only when each slot has an active voice.
void Audio_EmitterAddVoice(AudioEmitter* e, AudioVoice* v) {
    v->emitter = e;
    v->listenerMask = e->listenerMask;
    for (AudioVoice*& slot : e->voices) {
        if (!slot || !slot->active) {
            slot = v;
            return;
        }
    }
    e->voices.push_back(v);
}

void Audio_EmitterRemoveVoice(AudioVoice* v) {
    if (!v || !v->emitter) return;
    // Slots are set to null rather than erased, which is why loops over voices must test for null.
    for (AudioVoice*& slot : v->emitter->voices)
        if (slot == v) slot = nullptr;
    v->emitter = nullptr;
}

int Audio_FalloffDistanceModel();

// Returns the new voice id on success. The result is -1 when audio is off, the emitter is invalid
// or inactive, or no voice can be had, and 0 when the sound does not exist or its group is not
// loaded.
int Audio_PlaySound(int e, int soundId, int loop, float priority) {
    auto& st = S();
    if (!On()) return -1;
    // Reading the error also clears it, so an earlier failure is not blamed on this sound.
    if (ALenum err = alGetError()) Sound_Log("Error prior to playing sample 2 %d\n", err);
    if (e < 0 || e >= static_cast<int>(st.emitters.size())) return -1;
    AudioEmitter* em = st.emitters[static_cast<size_t>(e)];
    if (!em || !em->active) {
        Sound_Log("Audio_PlaySound Attempting to play sound on inactive emitter %d\n", e);
        return -1;
    }
    AudioSound* s = Audio_GetSound(soundId);
    if (!s) {
        Sound_Log("Error: no sound exists for soundid %d\n", soundId);
        return 0;
    }
    if (!AudioGroup_IsLoaded(s->group)) {
        Sound_Log("%s: Audio Group %d is not loaded\n", Audio_GetName(soundId).c_str(), s->group);
        return 0;
    }
    AudioVoice* v = Audio_AllocVoice(soundId, priority);
    if (!v) return -1;
    v->voiceId = g_IdCounters.nextVoice++;
    v->soundId = soundId;
    // Any loop value of 1 or more means looping and is stored as 1; zero and negatives mean play
    // once.
    v->looping = loop >= 1 ? 1 : 0;
    v->priority = priority;
    v->gain = 1.0f;
    v->gainStepsLeft = 0;
    Audio_EmitterAddVoice(em, v);
    if (ALenum err = alGetError()) Sound_Log("Error prior to playing sample %d\n", err);
    ALuint src = Src(v);
    alSourcei(src, AL_SOURCE_RELATIVE, 0);
    alSourcef(src, AL_MAX_DISTANCE, em->falloffMax);
    alSourcei(src, AL_DISTANCE_MODEL, Audio_FalloffDistanceModel());
    // Gains multiply: a sound at 0.5 on an emitter at 0.8 starts at 0.4.
    alSourcef(src, AL_GAIN, s->gain * em->gain);
    alSourcef(src, AL_PITCH, em->pitch * s->pitch);
    alSourcef(src, AL_REFERENCE_DISTANCE, em->falloffRef);
    alSourcef(src, AL_ROLLOFF_FACTOR, em->falloffFactor);
    alSource3f(src, AL_POSITION, em->position[0], em->position[1], em->position[2]);
    alSource3f(src, AL_VELOCITY, em->velocity[0], em->velocity[1], em->velocity[2]);
    // Started last, so that playback does not begin with settings left on the source by an earlier
    // sound.
    Audio_StartVoice(s, v);
    if (ALenum err = alGetError()) Sound_Log("Error playing sample %d\n", err);
    return v->voiceId;
}

void Audio_FalloffSetModel(int model) {
    if (S().noAudio) return;
    S().falloffModel = model;
    if (model == 0)
        alDistanceModel(AL_NONE);
    else if (model >= 1 && model <= 6)
        alDistanceModel(AL_INVERSE_DISTANCE + (model - 1));
    else
        Sound_Log("Attempting to set audio falloff to unknown model\n");
}

void Audio_TickEmitters() {
    for (AudioEmitter* em : S().emitters) {
        if (!em || !em->active) continue;
        // Taken by reference so that the branch for finished voices can empty the slot itself.
        for (AudioVoice*& v : em->voices) {
            if (!v) continue;
            if (Audio_VoiceIsPlaying(v)) {
                alSource3f(Src(v), AL_POSITION, em->position[0], em->position[1], em->position[2]);
                alSource3f(Src(v), AL_VELOCITY, em->velocity[0], em->velocity[1], em->velocity[2]);
                if (alGetError() != AL_NO_ERROR) Sound_Log("Error updating emitter\n");
            } else {
                // The voice is no longer playing, so its flags are cleared and both links are cut.
                // The slot must be cleared last, because v is the slot and the lines before it
                // still use the pointer.
                v->active = 0;
                v->stopCountdown = 0;
                v->stopping = 0;
                v->emitter = nullptr;
                v = nullptr;
            }
        }
    }
}
