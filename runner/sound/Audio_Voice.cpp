// Voices: choosing and stealing, starting, stopping, pausing, gains and fades, pitch, position, the tick.
#include <algorithm>
#include <cmath>

#include "platform/sys/LoadSave.h"
#include "runner/assets/Id_Counters.h"
#include "runner/sound/AudioSystem.h"
#include "runner/sound/Audio_Ogg.h"
#include "runner/sound/QbOpenAL/alcDevice.h"
#include "runner/sound/SoundDebug.h"

namespace {

AudioState& S() { return Audio_State(); }
bool On() { return !S().noAudio && S().newAudio; }
bool IsQueueId(int id) { return id >= kQueueBase && id < kStreamBase; }

// A voice holds an index and not the OpenAL id, so the id is looked up on each use.
ALuint Src(const AudioVoice* v) { return Audio_SourceIdAt(v->sourceIndex); }

ALint SourceState(const AudioVoice* v) {
    ALint st = 0;
    alGetSourcei(Src(v), AL_SOURCE_STATE, &st);
    return st;
}

float EmitterGain(const AudioVoice* v) { return v->emitter ? v->emitter->gain : 1.0f; }
float EmitterPitch(const AudioVoice* v) { return v->emitter ? v->emitter->pitch : 1.0f; }

// The source gets the product of voice, sound and emitter gain: 0.5, 0.8 and 0.5 give 0.2. A
// missing sound or emitter counts as 1.
void ApplyVoiceGain(AudioVoice* v) {
    AudioSound* s = Audio_GetSound(v->soundId);
    float sg = s ? s->gain : 1.0f;
    alSourcef(Src(v), AL_GAIN, v->gain * sg * EmitterGain(v));
}

// Moves one step per call and does nothing once no steps are left. A fade from 1 to 0 in four
// steps has a step of -0.25 and passes 0.75, 0.5 and 0.25 before reaching 0.
void StepFade(float& gain, float step, int32_t& left) {
    if (left <= 0) return;
    gain = std::clamp(gain + step, 0.0f, 1.0f);
    left--;
}

// Fills in the path on the first play and leaves it empty when the file does not exist, so a later
// play tries again.
void MapIntoBundle(AudioSound* s) {
    if (!s->streamedFromFile || !s->streamPath.empty()) return;
    std::string path = LoadSave_BundleFileName(s->name);
    if (path.size() > 1023) path.resize(1023);
    if (LoadSave_FileExists(path)) s->streamPath = path;
}

}  // namespace

// A voice in its delayed stop is no longer found, so its handle goes dead as soon as
// Audio_StopVoice is called, although the source lives on for two ticks.
AudioVoice* Audio_FindVoice(int voiceId) {
    for (AudioVoice* v : S().voices)
        if (v->active && v->stopCountdown == 0 && v->voiceId == voiceId) return v;
    return nullptr;
}

// Paused counts as playing. A streamed voice counts for as long as it is active, without asking
// its source.
bool Audio_VoiceIsPlaying(const AudioVoice* v) {
    if (!v->active) return false;
    AudioSound* s = Audio_GetSound(v->soundId);
    if (!s) return false;
    if (AudioSound_IsStreamed(s)) return true;
    ALint st = SourceState(v);
    return st == AL_PLAYING || st == AL_PAUSED;
}

// Looks for a voice in order of cost: the queue's own voice, an idle or finished one, a new one
// while under the limit, and last a stolen one. The voice still carries old settings, so the
// caller must set its ids, gain, looping and priority. Returns null when nothing of lower priority
// can be taken.
AudioVoice* Audio_AllocVoice(int soundId, float priority) {
    auto& st = S();
    if (st.noAudio) return nullptr;
    AudioSound* sound = Audio_GetSound(soundId);
    bool streamed = AudioSound_IsStreamed(sound);
    // A queue keeps to one voice because its buffers are queued on that voice's source.
    if (sound && sound->isQueue) {
        for (AudioVoice* v : st.voices)
            if (v->stopCountdown == 0 && v->soundId == soundId) return v;
    }
    for (AudioVoice* v : st.voices) {
        // A queue voice that still has buffers is passed over even when inactive, since another
        // sound on its source would disturb them.
        if (IsQueueId(v->soundId)) {
            ALint queued = 0;
            alGetSourcei(Src(v), AL_BUFFERS_QUEUED, &queued);
            if (queued > 0) continue;
        }
        if (!v->active) return v;
        // Nothing reports the end of an unstreamed sound, so finished ones are noticed here by
        // their source state. They are released first to drop the old buffer and emitter link.
        if (!v->streamed) {
            ALint s = SourceState(v);
            if (s == AL_STOPPED || s == AL_INITIAL) {
                Audio_ReleaseVoice(v);
                return v;
            }
            continue;
        }
        if (v->stopping && streamed && v->stopCountdown == 0) {
            Audio_EmitterRemoveVoice(v);
            return v;
        }
    }
    // The new voice takes the source at its own place in the list. Erasing a single voice would
    // break this: with 8 voices cut to 7, the next one would get index 7, which is already in use.
    if (static_cast<int>(st.voices.size()) < st.voiceLimit) {
        auto* v = new AudioVoice();
        v->sourceIndex = static_cast<int32_t>(st.voices.size());
        v->listenerMask = st.defaultListenerMask;
        st.voices.push_back(v);
        return v;
    }
    AudioVoice* victim = nullptr;
    for (AudioVoice* v : st.voices) {
        if (!streamed && v->streamed) continue;
        // Only a strictly lower priority can be stolen, and the earliest wins a tie. Against
        // priorities 5, 2 and 2, a request of 3 takes the first 2, while a request of 2 gets
        // nothing. Unstreamed sounds may not take a streamed voice.
        if (v->priority < priority && (!victim || v->priority < victim->priority)) victim = v;
    }
    if (!victim) return nullptr;
    Audio_StopVoice(victim, true);
    return victim;
}

// Starts a voice the caller has already set up, by one of three routes. A queue only needs its
// source played, a streamed sound goes to the streamer, and a sample is attached to the source
// first. If no route starts, the voice is taken off its emitter and is not marked active.
bool Audio_StartVoice(AudioSound* sound, AudioVoice* v) {
    auto& st = S();
    if (st.noAudio) return false;
    bool started = false;
    bool streamed = AudioSound_IsStreamed(sound);
    if (sound->isQueue) {
        alSourcePlay(Src(v));
        started = true;
    } else if (streamed) {
        MapIntoBundle(sound);
        started = st.ogg && st.ogg->PlaySound(v->sourceIndex, sound, v->looping != 0, sound->startPosition,
                                              v->listenerMask, -1) != -1;
    } else if (sound->mixerBuffer >= 1) {
        ALuint src = Src(v);
        alSourcei(src, AL_BUFFER, sound->mixerBuffer);
        alBufferSetName(static_cast<ALuint>(sound->mixerBuffer), sound->name.c_str());
        if (alGetError() != AL_NO_ERROR) Sound_Log("Error setting sample buffer\n");
        alSourcei(src, AL_LOOPING, v->looping ? 1 : 0);
        // The mask call names no source, so it has to come right before the play it is meant for.
        alSetPlayMask(v->listenerMask);
        alSourcePlay(src);
        // After the play, which rewinds a source that was not paused.
        if (sound->startPosition > 0.0f) {
            alSourcef(src, AL_SEC_OFFSET, sound->startPosition);
            Audio_CheckError("set track position offset failed");
        }
        started = true;
    }
    if (started) {
        v->stopping = 0;
        v->streamed = streamed ? 1 : 0;
        v->active = 1;
    } else if (v->emitter) {
        Audio_EmitterRemoveVoice(v);
    }
    return started;
}

// Plays without a place in the world. Returns the voice handle, 0 for an unknown sound, and -1
// when audio is off, the group is not loaded or no voice is available.
int Audio_PlaySimpleSound(int soundId, float priority, int loop) {
    auto& st = S();
    if (!On()) return -1;
    AudioSound* s = Audio_GetSound(soundId);
    if (!s) {
        Sound_Log("Error: no sound exists for soundid %d\n", soundId);
        return 0;
    }
    if (!AudioGroup_IsLoaded(s->group)) {
        Sound_Log("%s: Audio Group %d is not loaded\n", Audio_GetName(soundId).c_str(), s->group);
        return -1;
    }
    AudioVoice* v = Audio_AllocVoice(soundId, priority);
    if (!v) return -1;
    // Audio_AllocVoice hands back a queue's live voice, so a second play must stop here, before
    // the voice gets a new id and the caller's handle goes dead.
    if (s->isQueue && SourceState(v) == AL_PLAYING) return -1;
    if (alGetError() != AL_NO_ERROR) Sound_Log("Error before playing sample %d\n", soundId);
    // A reused voice gets a fresh id, so handles kept from its earlier sound no longer match in
    // Audio_FindVoice.
    v->voiceId = g_IdCounters.nextVoice++;
    v->soundId = soundId;
    v->gain = 1.0f;
    v->gainStepsLeft = 0;
    v->listenerMask = st.defaultListenerMask;
    v->looping = loop >= 1 ? 1 : 0;
    v->priority = priority;
    // Sources keep their settings from the last sound, so they are all written again before the
    // start.
    ALuint src = Src(v);
    alSourcef(src, AL_MAX_DISTANCE, 100000.0f);
    alSourcef(src, AL_GAIN, s->gain);
    alSourcef(src, AL_PITCH, s->pitch);
    // A relative source at the origin sits on the listener wherever the listener moves.
    alSourcei(src, AL_SOURCE_RELATIVE, 1);
    alSource3f(src, AL_POSITION, 0, 0, 0);
    alSource3f(src, AL_VELOCITY, 0, 0, 0);
    Audio_StartVoice(s, v);
    if (alGetError() != AL_NO_ERROR) Sound_Log("Error playing simple sound %d\n", soundId);
    return v->voiceId;
}

// The mixer distance model of a falloff model; logs and gives -1 for unknown ones.
int Audio_FalloffDistanceModel() {
    int m = S().falloffModel;
    if (m == 0) return AL_NONE;
    // Models 1 to 6 follow the order of the OpenAL constants, which are consecutive. Model 4 gives
    // AL_INVERSE_DISTANCE + 3, which is AL_LINEAR_DISTANCE_CLAMPED.
    if (m >= 1 && m <= 6) return AL_INVERSE_DISTANCE + (m - 1);
    Sound_Log("Audio falloff is an unknown model\n");
    return -1;
}

// Works like Audio_PlaySimpleSound, but the position is in world space and the source gets its own
// distance settings. An unknown sound or an unloaded group gives 0, and having no voice gives -1.
int Audio_PlaySoundAt(int soundId, float x, float y, float z, float ref, float max, float factor, int loop,
                      float priority) {
    if (!On()) return -1;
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
    v->looping = loop >= 1 ? 1 : 0;
    v->priority = priority;
    v->gain = 1.0f;
    v->gainStepsLeft = 0;
    if (alGetError() != AL_NO_ERROR) Sound_Log("Error prior to playing sample\n");
    ALuint src = Src(v);
    alSourcei(src, AL_SOURCE_RELATIVE, 0);
    alSourcef(src, AL_GAIN, s->gain);
    alSourcef(src, AL_PITCH, s->pitch);
    if (alGetError() != AL_NO_ERROR) Sound_Log("Error setting sample buffer\n");
    alSourcef(src, AL_MAX_DISTANCE, max);
    alSourcei(src, AL_DISTANCE_MODEL, Audio_FalloffDistanceModel());
    if (alGetError() != AL_NO_ERROR) Sound_Log("Error playing sample\n");
    alSourcef(src, AL_REFERENCE_DISTANCE, ref);
    alSourcef(src, AL_ROLLOFF_FACTOR, factor);
    alSource3f(src, AL_POSITION, x, y, z);
    alSource3f(src, AL_VELOCITY, 0, 0, 0);
    if (alGetError() != AL_NO_ERROR) Sound_Log("Error updating sample position\n");
    Audio_StartVoice(s, v);
    return v->voiceId;
}

// The source must already be stopped, because OpenAL refuses to change AL_BUFFER on a playing or
// paused one. voiceId and soundId are left as they were; clearing active is what hides the voice
// from lookups.
void Audio_ReleaseVoice(AudioVoice* v) {
    v->active = 0;
    v->stopCountdown = 0;
    v->stopping = 0;
    Audio_EmitterRemoveVoice(v);
    Audio_ReleaseQueueBuffers(v, v->soundId, true);
    alSourcei(Src(v), AL_BUFFER, 0);
}

void Audio_StreamVoiceFinished(AudioVoice* v) { Audio_ReleaseVoice(v); }

// A delayed stop only mutes the voice and starts a countdown that Audio_Tick finishes, so the
// source is silent before it is cut. A repeated call does not restart the countdown. Null is
// accepted, and so is an inactive queue voice, whose buffers may still need releasing.
void Audio_StopVoice(AudioVoice* v, bool immediate) {
    if (S().noAudio || !v || (!v->active && !IsQueueId(v->soundId))) return;
    if (!immediate) {
        if (v->stopCountdown == 0) {
            v->stopCountdown = 1;
            v->gain = 0.0f;
            // This makes a muted voice the first choice when Audio_AllocVoice has to steal.
            v->priority = -1e9f;
            alSourcef(Src(v), AL_GAIN, 0.0f);
        }
        return;
    }
    v->stopping = 1;
    // The streamed route ends with the streamer and does no release of its own. A voice left with
    // stopping set can be handed to another streamed sound by Audio_AllocVoice.
    if (v->streamed) {
        if (S().ogg) S().ogg->StopSound(v->sourceIndex);
        return;
    }
    alSourceStop(Src(v));
    if (ALenum e = alGetError()) Sound_Log("Error stopping sound %d error code %d\n", v->soundId, e);
    Audio_ReleaseVoice(v);
}

// Ids below kVoiceBase name a sound and stop each of its voices; higher ids name a single voice.
// The pause, gain and pitch calls split ids the same way.
void Audio_StopSound(int id) {
    if (id < kVoiceBase) {
        for (AudioVoice* v : S().voices)
            if (v->soundId == id && !v->stopping) Audio_StopVoice(v, false);
    } else {
        Audio_StopVoice(Audio_FindVoice(id), false);
    }
}

void Audio_StopAll(bool immediate) {
    for (AudioVoice* v : S().voices) Audio_StopVoice(v, immediate);
}

namespace {
void PauseVoice(AudioVoice* v) {
    if (!v || !v->active || !Audio_GetSound(v->soundId)) return;
    if (AudioSound_IsStreamed(Audio_GetSound(v->soundId))) {
        if (S().ogg) S().ogg->PauseSound(v->sourceIndex);
    } else if (SourceState(v) == AL_PLAYING) {
        alSourcePause(Src(v));
        if (ALenum e = alGetError()) Sound_Log("Error pausing sound %d error code %d\n", v->soundId, e);
    }
}
void ResumeVoice(AudioVoice* v) {
    if (!v || !v->active || !Audio_GetSound(v->soundId)) return;
    if (AudioSound_IsStreamed(Audio_GetSound(v->soundId))) {
        if (S().ogg) S().ogg->ResumeSound(v->sourceIndex);
    } else if (SourceState(v) == AL_PAUSED) {
        alSetPlayMask(v->listenerMask);
        alSourcePlay(Src(v));
        if (ALenum e = alGetError()) Sound_Log("Error resuming sound %d error code %d\n", v->soundId, e);
    }
}
}  // namespace

void Audio_PauseSound(int id) {
    if (S().noAudio) return;
    if (id < kVoiceBase) {
        for (AudioVoice* v : S().voices)
            if (v->soundId == id) PauseVoice(v);
    } else {
        PauseVoice(Audio_FindVoice(id));
    }
}

void Audio_ResumeSound(int id) {
    if (S().noAudio) return;
    if (id < kVoiceBase) {
        for (AudioVoice* v : S().voices)
            if (v->soundId == id) ResumeVoice(v);
    } else {
        ResumeVoice(Audio_FindVoice(id));
    }
}

void Audio_PauseAll() {
    if (S().noAudio) return;
    for (AudioVoice* v : S().voices) PauseVoice(v);
}

void Audio_ResumeAll() {
    if (S().noAudio) return;
    for (AudioVoice* v : S().voices) ResumeVoice(v);
}

void Audio_SetSoundGain(int id, float gain, int timeMs) {
    if (!On()) return;
    if (gain < 0.0f) gain = 0.0f;
    // A rate below one frame per second (a room speed of 0) counts as one frame per second.
    int fps = std::max(1, Audio_Host().framesPerSecond());
    // Turns the time into ticks using whole milliseconds. At 60 frames a second a frame is 16 ms,
    // so a fade of 500 ms takes 31 steps. The lower bounds of 1 prevent a division by zero at very
    // high rates and give a fade shorter than a frame one step.
    int frameTime = std::max(1, 1000 / fps);
    int steps = std::max(1, timeMs / frameTime);
    if (id < kVoiceBase) {
        AudioSound* s = Audio_GetSound(id);
        if (!s) return;
        // A fade only stores its step and count here; Audio_Tick moves the gain and writes it to
        // the sources.
        if (timeMs != 0) {
            s->gainStep = (gain - s->gain) / static_cast<float>(steps);
            s->gainStepsLeft = steps;
            return;
        }
        // An equal gain is not enough to leave early: a running fade may just be passing through
        // this value and must still be cancelled.
        if (s->gain == gain && s->gainStepsLeft == 0) return;
        s->gain = gain;
        s->gainStepsLeft = 0;
        for (AudioVoice* v : S().voices)
            if (v->active && v->stopCountdown == 0 && v->soundId == id) ApplyVoiceGain(v);
        return;
    }
    AudioVoice* v = Audio_FindVoice(id);
    if (!v) return;
    if (timeMs != 0) {
        v->gainStep = (gain - v->gain) / static_cast<float>(steps);
        v->gainStepsLeft = steps;
        return;
    }
    if (v->gain == gain && v->gainStepsLeft == 0) return;
    v->gain = gain;
    v->gainStepsLeft = 0;
    ApplyVoiceGain(v);
}

float Audio_GetGain(int id) {
    if (!S().newAudio) return 0.0f;
    if (id < kVoiceBase) {
        AudioSound* s = Audio_GetSound(id);
        return s ? s->gain : 0.0f;
    }
    AudioVoice* v = Audio_FindVoice(id);
    return v ? v->gain : 0.0f;
}

void Audio_SetPitch(int id, float pitch) {
    if (!On()) return;
    // The bounds are about 1/256 and 256, eight octaves either way.
    pitch = std::clamp(pitch, 0.0039f, 256.0f);
    if (id < kVoiceBase) {
        AudioSound* s = Audio_GetSound(id);
        if (!s) return;
        s->pitch = pitch;
        for (AudioVoice* v : S().voices)
            if (v->active && v->stopCountdown == 0 && v->soundId == id)
                alSourcef(Src(v), AL_PITCH, pitch * EmitterPitch(v));
        return;
    }
    AudioVoice* v = Audio_FindVoice(id);
    if (!v) return;
    v->pitch = pitch;
    alSourcef(Src(v), AL_PITCH, pitch);
}

float Audio_GetPitch(int id) {
    if (!S().newAudio) return 1.0f;
    if (id < kVoiceBase) {
        AudioSound* s = Audio_GetSound(id);
        return s ? s->pitch : 1.0f;
    }
    AudioVoice* v = Audio_FindVoice(id);
    return v ? v->pitch : 1.0f;
}

// A negative length means not yet known. It is worked out on the first request and kept in the
// sound.
float Audio_GetLength(int id) {
    if (!On()) return -1.0f;
    if (id >= kVoiceBase) {
        AudioVoice* v = Audio_FindVoice(id);
        if (!v) return -1.0f;
        id = v->soundId;
    }
    AudioSound* s = Audio_GetSound(id);
    if (!s) return -1.0f;
    if (s->length >= 0.0f) return s->length;
    if (!AudioSound_IsStreamed(s) && s->mixerBuffer > 0) {
        ALint size = 0, bits = 0, channels = 0, freq = 0;
        ALuint b = static_cast<ALuint>(s->mixerBuffer);
        alGetBufferi(b, AL_SIZE, &size);
        alGetBufferi(b, AL_BITS, &bits);
        alGetBufferi(b, AL_CHANNELS, &channels);
        alGetBufferi(b, AL_FREQUENCY, &freq);
        // The checks keep the divisors below from being zero. On failure the length stays negative
        // and the next call tries again.
        if (alGetError() == AL_NO_ERROR && channels > 0 && bits >= 8 && freq > 0) {
            // Bytes become frames by dividing by channels and bytes per sample: 176400 bytes of
            // 16-bit stereo are 44100 frames, or one second at 44100 Hz.
            int frames = size / channels / (bits / 8);
            s->length = static_cast<float>(frames) / static_cast<float>(freq);
        }
    } else if (AudioSound_IsStreamed(s) && S().ogg) {
        S().ogg->ProbeSound(s);
    }
    return s->length;
}

// A voice is moved at once, while a sound only gets a new start position for later plays.
void Audio_SetTrackPos(int id, float seconds) {
    if (!On()) return;
    if (seconds < 0.0f) seconds = 0.0f;
    if (id >= kVoiceBase) {
        AudioVoice* v = Audio_FindVoice(id);
        if (!v) return;
        if (v->streamed) {
            if (S().ogg) S().ogg->SeekSound(v->sourceIndex, seconds);
        } else {
            ALint st = SourceState(v);
            // OpenAL keeps an offset set on a stopped source for its next play, which could belong
            // to another sound.
            if (st == AL_PLAYING || st == AL_PAUSED) {
                alSourcef(Src(v), AL_SEC_OFFSET, seconds);
                Audio_CheckError("Set track position failed");
            }
        }
        return;
    }
    if (IsQueueId(id)) {
        Sound_Log("Error: audio_sound_set_track_position not supported on sound queues.\n");
        return;
    }
    AudioSound* s = id >= 0 ? Audio_GetSound(id) : nullptr;
    // Positions at or past the end are ignored, and so is any position while the length is
    // unknown, since none is below -1.
    if (s && seconds < Audio_GetLength(id)) s->startPosition = seconds;
}

float Audio_GetTrackPos(int id) {
    if (!On()) return 0.0f;
    AudioVoice* v = nullptr;
    if (id >= kVoiceBase) {
        v = Audio_FindVoice(id);
    } else if (IsQueueId(id)) {
        AudioSound* q = Audio_GetSound(id);
        v = Audio_QueueVoice(q, id);
    } else {
        AudioSound* s = Audio_GetSound(id);
        return s ? s->startPosition : 0.0f;
    }
    if (!v) return 0.0f;
    AudioSound* s = Audio_GetSound(v->soundId);
    if (!s) return 0.0f;
    if (!AudioSound_IsStreamed(s)) {
        float pos = 0.0f;
        alGetSourcef(Src(v), AL_SEC_OFFSET, &pos);
        Audio_CheckError("Audio_GetTrackPos");
        return pos;
    }
    if (v->stopping || !S().ogg) return 0.0f;
    // A rate below 1 means not yet known. It is checked again after the probe because the position
    // is divided by it.
    if (s->sampleRate < 1) S().ogg->ProbeSound(s);
    SOggChannel* ch = S().ogg->GetChannel(v->sourceIndex, v->syncGroup);
    if (!ch || s->sampleRate < 1) return 0.0f;
    ALint processed = 0, offset = 0;
    alGetSourcei(Src(v), AL_BUFFERS_PROCESSED, &processed);
    alGetSourcei(Src(v), AL_SAMPLE_OFFSET, &offset);
    // A frame is two bytes per channel, so a stereo buffer holds kOggHalfBytes / 4 frames.
    int perBuffer = kOggHalfBytes / (std::max(1, s->channelCount) * 2);
    // The source knows only its current queue, so buffers already played are added. With 4000
    // frames per buffer, 10 played, 1 processed and an offset of 500 give 44500 frames, about
    // 1.009 seconds at 44100 Hz. The sum is widened first so that long streams do not overflow.
    int64_t frames = static_cast<int64_t>(ch->buffersPlayed + processed) * perBuffer + offset;
    float pos = static_cast<float>(frames) / static_cast<float>(s->sampleRate) + ch->pendingSeconds;
    // For a length of 10 seconds, a count of 23 reads as 3 on a looping voice and as 10 on any
    // other.
    if (s->length > 0.0f && pos > s->length) return v->looping ? std::fmod(pos, s->length) : s->length;
    return pos;
}

bool Audio_Exists(int id) {
    auto& st = S();
    if (st.noAudio) return false;
    if (id >= kVoiceBase) {
        AudioVoice* v = Audio_FindVoice(id);
        return v && Audio_VoiceIsPlaying(v);
    }
    if (id >= kQueueBase && id < kVoiceBase) return true;
    return id >= 0 && id < static_cast<int>(st.sounds.size()) && st.sounds[static_cast<size_t>(id)] != nullptr;
}

// Voices in their delayed stop are ignored, so a sound reads as not playing right after
// Audio_StopSound.
bool Audio_IsPlaying(int id) {
    if (!On()) return false;
    if (id < kVoiceBase) {
        for (AudioVoice* v : S().voices)
            if (v->soundId == id && v->stopCountdown == 0 && Audio_VoiceIsPlaying(v)) return true;
        return false;
    }
    AudioVoice* v = Audio_FindVoice(id);
    return v && Audio_VoiceIsPlaying(v);
}

bool Audio_IsPaused(int id) {
    if (!On()) return false;
    if (id < kVoiceBase) {
        for (AudioVoice* v : S().voices)
            if (v->soundId == id && v->active && SourceState(v) == AL_PAUSED) return true;
        return false;
    }
    AudioVoice* v = Audio_FindVoice(id);
    return v && SourceState(v) == AL_PAUSED;
}

int Audio_GetType(int id) {
    if (S().noAudio) return -1;
    AudioSound* s = Audio_GetSound(id);
    if (!s) return -1;
    return s->streamedFromFile ? 1 : 0;
}

std::string Audio_GetName(int id) {
    auto& st = S();
    if (!st.newAudio) return "<undefined>";
    if (id >= kVoiceBase) {
        // A voice is turned into its sound first; a dead handle becomes -1 and falls through to
        // the undefined name.
        AudioVoice* v = Audio_FindVoice(id);
        id = v ? v->soundId : -1;
    }
    if (id >= 0 && id < static_cast<int>(st.soundNames.size())) return st.soundNames[static_cast<size_t>(id)];
    return "<undefined>";
}

int Audio_Find(const std::string& name) {
    auto& st = S();
    // Runs from the end, so the latest of two equal names wins. The test uses the value before the
    // decrement, which lets the unsigned index reach 0 without wrapping.
    for (size_t i = st.soundNames.size(); i-- > 0;) {
        if (!st.soundNamePresent[i] || st.soundNames[i].empty()) continue;
        if (st.soundNames[i] == name) return static_cast<int>(i);
    }
    return -1;
}

namespace {
void DeleteSources() {
    auto& st = S();
    if (st.sourceIds.empty()) return;
    // Buffers are detached before the sources go, so nothing still counts them as in use. Callers
    // stop the voices first.
    for (ALuint s : st.sourceIds) alSourcei(s, AL_BUFFER, 0);
    alDeleteSources(static_cast<ALsizei>(st.sourceIds.size()), st.sourceIds.data());
    st.sourceIds.clear();
}
void FreeVoices() {
    for (AudioVoice* v : S().voices) {
        // Emitters keep pointers to their voices, so each link is removed before the voice is
        // deleted.
        Audio_EmitterRemoveVoice(v);
        delete v;
    }
    S().voices.clear();
}
}  // namespace

void Audio_SetChannelCount(int n) {
    auto& st = S();
    if (!st.newAudio) return;
    int m = std::clamp(n, 2, kMaxChannelCount);
    // Rounds up to a multiple of 4: 2 becomes 4, 5 becomes 8 and 8 stays 8.
    m = (m + 3) / 4 * 4;
    if (m == st.sourceCount) return;
    Sound_Log("Audio setting channel count to %d\n", m);
    // Changing the count tears down the sources and voices, so voice handles held by callers go
    // dead. Voices are stopped while their sources still exist.
    Audio_StopAll(true);
    if (st.ogg) st.ogg->Quit();
    DeleteSources();
    FreeVoices();
    // Queues point at voices that have just been deleted, and Audio_QueueVoice must not see them.
    for (AudioSound* q : st.queues)
        if (q) q->queueVoice = nullptr;
    Audio_CreateSources(m);
}

// Runs once per tick, and the order matters: the time is stamped first, then sound fades move
// before the voices, so that ApplyVoiceGain uses this tick's sound gain.
void Audio_Tick() {
    auto& st = S();
    if (!On()) return;
    int64_t now = Sound_TimeNowMicros();
    if (ALu_GetLastMixTime() == 0) ALu_SetLastMixTime(now);
    AL_SetAudioTickTime(now);
    AudioGroup_Tick();
    Audio_ApplyListener();
    Audio_CheckError("Audio_Tick Start");
    if (st.ogg) st.ogg->Update(st.voices);
    for (auto* table : {&st.sounds, &st.bufferSounds, &st.queues})
        for (AudioSound* s : *table)
            if (s) StepFade(s->gain, s->gainStep, s->gainStepsLeft);
    for (AudioVoice* v : st.voices) {
        if (!v->active) continue;
        if (v->stopCountdown == 0) {
            StepFade(v->gain, v->gainStep, v->gainStepsLeft);
            // Written on each tick even without a fade, which is how changes to the sound's or
            // emitter's gain reach the source.
            if (v->sourceIndex >= 0) ApplyVoiceGain(v);
        } else {
            // The count is 1 when the stop is asked for, 2 after the first tick and 3 on the
            // second, when the real stop happens. A voice still active on the tick after that has
            // its count cleared.
            v->stopCountdown++;
            if (v->stopCountdown == 3)
                Audio_StopVoice(v, true);
            else if (v->stopCountdown > 3)
                v->stopCountdown = 0;
        }
    }
    Audio_TickEmitters();
    Audio_TickRecorders();
    for (size_t k = 0; k < st.queues.size(); ++k) {
        if (!st.queues[k]) continue;
        int qid = kQueueBase + static_cast<int>(k);
        for (AudioVoice* v : st.voices) {
            if (v->stopCountdown == 0 && v->soundId == qid) {
                Audio_ReleaseQueueBuffers(v, qid, false);
                // A queue has a single voice, so the search ends at the first match.
                break;
            }
        }
    }
    Audio_CheckError("Audio_Tick End");
}

void Audio_Quit() {
    auto& st = S();
    if (!st.newAudio) return;
    for (size_t r = 0; r < st.recorders.size(); ++r)
        if (st.recorders[r]) Audio_StopRecording(static_cast<int>(r));
    Audio_StopAll(true);
    if (st.ogg) st.ogg->Quit();
    AudioGroup_FreeAll();
    // Emitters are not deleted here, so their voice pointers are cleared before the voices go.
    for (AudioEmitter* e : st.emitters)
        if (e) std::fill(e->voices.begin(), e->voices.end(), nullptr);
    DeleteSources();
    for (AudioVoice* v : st.voices) delete v;
    st.voices.clear();
    Audio_FreeSounds();
}

// Slots may be null, which delete accepts. The name lists go too because they share their indexes
// with the sound table.
void Audio_FreeSounds() {
    auto& st = S();
    for (auto* table : {&st.sounds, &st.bufferSounds, &st.queues, &st.streams}) {
        for (AudioSound* s : *table) delete s;
        table->clear();
    }
    st.destroyedStreams.clear();
    st.soundNames.clear();
    st.soundNamePresent.clear();
}
