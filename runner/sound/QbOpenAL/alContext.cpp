// Mixer library records and calls: contexts, sources, buffers, listener and errors.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "runner/sound/QbOpenAL/al.h"

namespace {

// Atomic because a device thread may read it while another thread changes it. This protects the
// pointer alone; what it points to is guarded by the context's own lock.
std::atomic<ALCcontext_struct*> g_current{nullptr};
// Kept apart from the context's lastError so that device opening can report a failure before a
// context exists.
std::atomic<ALenum> g_errorWord{0};
std::atomic<int64_t> g_audioTickTime{0};

void SetCtxError(ALCcontext_struct* ctx, ALenum e) { ctx->lastError = static_cast<uint32_t>(e); }

// Both ends are included. A NaN fails both comparisons, so it counts as out of range.
bool InRange(float v, float lo, float hi) { return v >= lo && v <= hi; }

// Takes b out of the middle or either end by patching its neighbours, or the source's head and
// tail where there is no neighbour. For a lone buffer both links are null, so head and tail both
// become null. The buffer must be in this source's queue, and the caller adjusts the counters.
void UnlinkFromQueue(ALsource_struct* s, ALbuffer_struct* b) {
    if (b->queuePrev) b->queuePrev->queueNext = b->queueNext; else s->queueHead = b->queueNext;
    if (b->queueNext) b->queueNext->queuePrev = b->queuePrev; else s->queueTail = b->queuePrev;
    b->queueNext = b->queuePrev = nullptr;
}

// Tells whether a source still refers to the buffer, as its current buffer or in its queue.
// alDeleteBuffers depends on it so that no source is left with a pointer to deleted memory. The
// caller must hold the context's lock, as the walk covers every source and queue.
bool BufferHeld(ALCcontext_struct* ctx, ALbuffer_struct* b) {
    for (ALsource_struct* s = ctx->sourceHead; s; s = s->next) {
        if (s->currentBuffer == b) return true;
        for (ALbuffer_struct* q = s->queueHead; q; q = q->queueNext)
            if (q == b) return true;
    }
    // Sources on the free list keep their buffers too.
    for (ALsource_struct* s = ctx->freeSources; s; s = s->nextFree) {
        if (s->currentBuffer == b) return true;
        for (ALbuffer_struct* q = s->queueHead; q; q = q->queueNext)
            if (q == b) return true;
    }
    return false;
}

}  // namespace

// Returns 0 for an unknown format. A buffer that has not been given data has format 0, so
// alGetBufferi reports 0 channels for it.
int AL_FormatChannels(ALenum f) {
    switch (f) {
        case AL_FORMAT_MONO8: case AL_FORMAT_MONO16: case AL_FORMAT_MONO_FLOAT32: case AL_FORMAT_MONO_DOUBLE_EXT:
            return 1;
        case AL_FORMAT_STEREO8: case AL_FORMAT_STEREO16: case AL_FORMAT_STEREO_FLOAT32: case AL_FORMAT_STEREO_DOUBLE_EXT:
            return 2;
        case AL_FORMAT_QUAD8: case AL_FORMAT_QUAD16: case AL_FORMAT_QUAD32: case AL_FORMAT_QUAD8_LOKI:
        case AL_FORMAT_QUAD16_LOKI:
            return 4;
        case AL_FORMAT_51CHN8: case AL_FORMAT_51CHN16: case AL_FORMAT_51CHN32:
            return 6;
        case AL_FORMAT_61CHN8: case AL_FORMAT_61CHN16: case AL_FORMAT_61CHN32:
            return 7;
        case AL_FORMAT_71CHN8: case AL_FORMAT_71CHN16: case AL_FORMAT_71CHN32:
            return 8;
        default:
            return 0;
    }
}

// Bytes for one sample of one channel, not for a whole frame. AL_FORMAT_51CHN16 gives 2 here and 6
// channels above, so its frame would be 12 bytes. Unknown formats give 0, so check before dividing
// by the result.
int AL_FormatBytes(ALenum f) {
    switch (f) {
        case AL_FORMAT_MONO8: case AL_FORMAT_STEREO8: case AL_FORMAT_QUAD8: case AL_FORMAT_51CHN8:
        case AL_FORMAT_61CHN8: case AL_FORMAT_71CHN8: case AL_FORMAT_QUAD8_LOKI:
            return 1;
        case AL_FORMAT_MONO16: case AL_FORMAT_STEREO16: case AL_FORMAT_QUAD16: case AL_FORMAT_51CHN16:
        case AL_FORMAT_61CHN16: case AL_FORMAT_71CHN16: case AL_FORMAT_QUAD16_LOKI:
            return 2;
        case AL_FORMAT_QUAD32: case AL_FORMAT_51CHN32: case AL_FORMAT_61CHN32: case AL_FORMAT_71CHN32:
        case AL_FORMAT_MONO_FLOAT32: case AL_FORMAT_STEREO_FLOAT32:
            return 4;
        case AL_FORMAT_MONO_DOUBLE_EXT: case AL_FORMAT_STEREO_DOUBLE_EXT:
            return 8;
        default:
            return 0;
    }
}

// Searches the in-use list alone, so the id of a deleted source is not found until alGenSources
// hands it out again. The caller must hold the lock for as long as it uses the result.
ALsource_struct* AL_FindSource(ALCcontext_struct* ctx, ALuint id) {
    for (ALsource_struct* s = ctx->sourceHead; s; s = s->next)
        if (s->id == id) return s;
    return nullptr;
}

ALbuffer_struct* AL_FindBuffer(ALCcontext_struct* ctx, ALuint id) {
    // Zero is the way to name no buffer; alSourcei relies on this null to detach the current one.
    if (id == 0) return nullptr;
    for (ALbuffer_struct* b = ctx->bufferHead; b; b = b->next)
        if (b->id == id) return b;
    return nullptr;
}

void AL_SetError(ALenum error) { g_errorWord = error; }
void AL_SetAudioTickTime(int64_t micros) { g_audioTickTime = micros; }

// Declares ctx, returns from the calling function when no context is current, and otherwise holds
// the context's lock until the end of the scope. Its bare return limits it to void functions,
// which is why alIsBuffer and alGetError spell out the same steps by hand. Without a context the
// calls that use it do nothing and record no error.
#define AL_LOCKED_CONTEXT(ctx)                 \
    ALCcontext_struct* ctx = g_current;        \
    if (!ctx) return;                          \
    std::lock_guard<std::recursive_mutex> alcLock_(ctx->lock)

// ---- Sources ----

void alGenSources(ALsizei n, ALuint* ids) {
    AL_LOCKED_CONTEXT(ctx);
    if (n < 1 || !ids) return;
    for (ALsizei i = 0; i < n; ++i) {
        // Deleted sources are reused first, the latest deleted one before the others, and each
        // keeps its id. If source 2 was the last one deleted, the next call hands out 2 again
        // rather than a new number.
        ALsource_struct* s = ctx->freeSources;
        if (s) {
            ctx->freeSources = s->nextFree;
            s->nextFree = nullptr;
        } else {
            s = new ALsource_struct();
            s->id = ctx->nextSourceId++;
        }
        // New and reused sources alike join at the tail.
        s->next = nullptr;
        s->prev = ctx->sourceTail;
        if (ctx->sourceTail) ctx->sourceTail->next = s; else ctx->sourceHead = s;
        ctx->sourceTail = s;
        ids[i] = s->id;
    }
}

void alDeleteSources(ALsizei n, const ALuint* ids) {
    AL_LOCKED_CONTEXT(ctx);
    if (n < 1 || !ids) return;
    // Walks the sources and looks each one up in ids, rather than the reverse, so unknown and
    // repeated ids have no effect. With ids {3, 3, 9} and no source 9, source 3 is removed once.
    ALsource_struct* s = ctx->sourceHead;
    while (s) {
        // Read before the unlinking below, which clears s->next and would end the walk early.
        ALsource_struct* nx = s->next;
        if (std::find(ids, ids + n, s->id) != ids + n) {
            if (s->prev) s->prev->next = s->next; else ctx->sourceHead = s->next;
            if (s->next) s->next->prev = s->prev; else ctx->sourceTail = s->prev;
            s->next = s->prev = nullptr;
            // The record goes to the front of the free list instead of being deleted, and any
            // buffers it refers to stay held.
            s->nextFree = ctx->freeSources;
            ctx->freeSources = s;
        }
        s = nx;
    }
}

void alSourcePlay(ALuint id) {
    AL_LOCKED_CONTEXT(ctx);
    ALsource_struct* s = AL_FindSource(ctx, id);
    if (!s) return;
    uint32_t old = s->state;
    s->state = AL_PLAYING;
    // From here on the source has its own copy of the mask; alSourceSetListenerMask can still
    // change it.
    s->listenerMask = ctx->playMask;
    s->playTime = g_audioTickTime;
    s->justStarted = true;
    // Only a paused source resumes where it was. One paused at frame 5000 goes on from 5000, while
    // a stopped source, or one that is already playing, starts again at frame 0.
    if (old != static_cast<uint32_t>(AL_PAUSED)) {
        s->playPosition = 0;
        s->fraction = 0;
    }
    s->framesThisPass = 0;
}

void alSourceStop(ALuint id) {
    AL_LOCKED_CONTEXT(ctx);
    ALsource_struct* s = AL_FindSource(ctx, id);
    if (!s) return;
    s->state = AL_STOPPED;
    // Stopping counts the whole queue as finished, so all of it can be unqueued. With 3 queued and
    // 1 processed, the processed count becomes 3.
    s->buffersProcessed = s->buffersQueued;
}

void alSourcePause(ALuint id) {
    AL_LOCKED_CONTEXT(ctx);
    ALsource_struct* s = AL_FindSource(ctx, id);
    if (!s) return;
    s->state = AL_PAUSED;
}

void alSourcei(ALuint id, ALenum param, ALint value) {
    AL_LOCKED_CONTEXT(ctx);
    ALsource_struct* s = AL_FindSource(ctx, id);
    if (!s) return;
    switch (param) {
        case AL_SOURCE_RELATIVE:
        case AL_LOOPING:
            // Both switches accept exactly 0 or 1. A value such as 2 records an error and leaves
            // the setting as it was.
            if (value != 0 && value != 1) { SetCtxError(ctx, AL_INVALID_VALUE); return; }
            (param == AL_LOOPING ? s->looping : s->sourceRelative) = value == 1;
            return;
        case AL_BUFFER: {
            // The buffer may be replaced only before the first play or after a stop. On a playing
            // or paused source the call records an error and changes nothing.
            if (s->state != static_cast<uint32_t>(AL_STOPPED) && s->state != static_cast<uint32_t>(AL_INITIAL)) {
                SetCtxError(ctx, AL_INVALID_VALUE);
                return;
            }
            ALbuffer_struct* b = AL_FindBuffer(ctx, static_cast<ALuint>(value));
            if (b) {
                s->currentBuffer = b;
                s->playPosition = b->loopStart;
            } else {
                // Reached with 0, or with an id that names no buffer; either one detaches the
                // current buffer.
                s->currentBuffer = nullptr;
                s->buffersProcessed = 0;
                s->playPosition = 0;
            }
            return;
        }
        case AL_DISTANCE_MODEL:
            s->distanceModel = static_cast<uint32_t>(value);
            return;
        case AL_UNPANNED:
            s->unpanned = value != 0;
            return;
        default:
            SetCtxError(ctx, AL_INVALID_ENUM);
            return;
    }
}

void alSourcef(ALuint id, ALenum param, ALfloat v) {
    AL_LOCKED_CONTEXT(ctx);
    ALsource_struct* s = AL_FindSource(ctx, id);
    if (!s) return;
    // The largest finite float as an upper bound lets any ordinary value through but rejects
    // infinity.
    constexpr float kMax = std::numeric_limits<float>::max();
    // Shared by the plain range-checked settings: a value outside lo to hi records
    // AL_INVALID_VALUE and the field keeps its old value. Setting AL_MAX_GAIN to 1.5, for example,
    // leaves maxGain unchanged.
    auto set = [&](float& field, float lo, float hi) {
        if (!InRange(v, lo, hi)) { SetCtxError(ctx, AL_INVALID_VALUE); return; }
        field = v;
    };
    switch (param) {
        case AL_CONE_INNER_ANGLE: set(s->coneInnerAngle, 0.0f, 360.0f); return;
        case AL_CONE_OUTER_ANGLE: set(s->coneOuterAngle, 0.0f, 360.0f); return;
        case AL_PITCH:
            // Written as a negated comparison so that NaN is rejected along with negative numbers;
            // v < 0.0f would let NaN through. The offset cases below use the same form.
            if (!(v >= 0.0f)) { SetCtxError(ctx, AL_INVALID_VALUE); return; }
            // Zero is accepted but stored as 0.001, so this call never leaves a source with a
            // pitch of zero.
            s->pitch = v < 0.001f ? 0.001f : v;
            return;
        case AL_GAIN: set(s->gain, 0.0f, kMax); return;
        case AL_MIN_GAIN: set(s->minGain, 0.0f, 1.0f); return;
        case AL_MAX_GAIN: set(s->maxGain, 0.0f, 1.0f); return;
        case AL_REFERENCE_DISTANCE: set(s->referenceDistance, 0.0f, kMax); return;
        case AL_ROLLOFF_FACTOR: set(s->rolloffFactor, 0.0f, kMax); return;
        case AL_CONE_OUTER_GAIN: set(s->coneOuterGain, 0.0f, 1.0f); return;
        case AL_MAX_DISTANCE: set(s->maxDistance, 0.0f, kMax); return;
        case AL_DOPPLER_FACTOR: set(s->dopplerFactor, 0.0f, 1.0f); return;
        case AL_SEC_OFFSET:
            if (!(v >= 0.0f)) { SetCtxError(ctx, AL_INVALID_VALUE); return; }
            // Seconds become frames through the buffer's rate: 0.5 at 44100 Hz is frame 22050.
            // Without a current buffer there is no rate, and the request is dropped with no error.
            if (s->currentBuffer)
                s->playPosition = static_cast<uint32_t>(static_cast<float>(s->currentBuffer->frequency) * v);
            return;
        case AL_SAMPLE_OFFSET:
            if (!(v >= 0.0f)) { SetCtxError(ctx, AL_INVALID_VALUE); return; }
            // The fraction is cut off, so 10.7 becomes frame 10.
            s->playPosition = static_cast<uint32_t>(v);
            return;
        case AL_BYTE_OFFSET:
            if (!(v >= 0.0f)) SetCtxError(ctx, AL_INVALID_VALUE);
            return;
        default:
            SetCtxError(ctx, AL_INVALID_ENUM);
            return;
    }
}

void alSource3f(ALuint id, ALenum param, ALfloat x, ALfloat y, ALfloat z) {
    AL_LOCKED_CONTEXT(ctx);
    ALsource_struct* s = AL_FindSource(ctx, id);
    if (!s) return;
    float* dst = nullptr;
    switch (param) {
        case AL_POSITION: dst = s->position; break;
        case AL_DIRECTION: dst = s->direction; break;
        case AL_VELOCITY: dst = s->velocity; break;
        // Returning here means dst always points to a three-float array when the write below is
        // reached.
        default: SetCtxError(ctx, AL_INVALID_ENUM); return;
    }
    dst[0] = x; dst[1] = y; dst[2] = z;
}

namespace {
// The states in which a play position is reported; the offset queries answer 0 for a source that
// is stopped or has not started.
bool Active(const ALsource_struct* s) {
    return s->state == static_cast<uint32_t>(AL_PLAYING) || s->state == static_cast<uint32_t>(AL_PAUSED);
}
}  // namespace

void alGetSourcei(ALuint id, ALenum param, ALint* value) {
    AL_LOCKED_CONTEXT(ctx);
    if (!value) { SetCtxError(ctx, AL_INVALID_VALUE); return; }
    ALsource_struct* s = AL_FindSource(ctx, id);
    // The queries record an error for an unknown source, whereas the setters return silently. In
    // every error case *value is left untouched, so a caller should give it a starting value.
    if (!s) { SetCtxError(ctx, AL_INVALID_NAME); return; }
    switch (param) {
        case AL_SOURCE_RELATIVE: *value = s->sourceRelative ? 1 : 0; return;
        // The integer form cuts towards zero, so an angle of 45.9 reads as 45. Use alGetSourcef
        // for the exact value.
        case AL_CONE_INNER_ANGLE: *value = static_cast<ALint>(s->coneInnerAngle); return;
        case AL_CONE_OUTER_ANGLE: *value = static_cast<ALint>(s->coneOuterAngle); return;
        case AL_LOOPING: *value = s->looping ? 1 : 0; return;
        // Callers get 1 or 0 here, for attached or not, rather than a buffer id.
        case AL_BUFFER: *value = s->currentBuffer ? 1 : 0; return;
        case AL_SOURCE_STATE: *value = static_cast<ALint>(s->state); return;
        case AL_BUFFERS_QUEUED: *value = s->buffersQueued; return;
        case AL_BUFFERS_PROCESSED: *value = s->buffersProcessed; return;
        case AL_REFERENCE_DISTANCE: *value = static_cast<ALint>(s->referenceDistance); return;
        case AL_ROLLOFF_FACTOR: *value = static_cast<ALint>(s->rolloffFactor); return;
        // The default distance is far too large for an int, and converting it directly would be
        // undefined behaviour. 2147483520 is the largest float below 2 to the power 31, so the
        // conversion always fits.
        case AL_MAX_DISTANCE: *value = static_cast<ALint>(std::min(s->maxDistance, 2147483520.0f)); return;
        // Integer division gives whole seconds: frame 66150 at 44100 Hz reads as 1. The frequency
        // test avoids dividing by zero for a buffer that has no data yet.
        case AL_SEC_OFFSET:
            *value = (Active(s) && s->currentBuffer && s->currentBuffer->frequency)
                         ? static_cast<ALint>(s->playPosition / s->currentBuffer->frequency) : 0;
            return;
        case AL_SAMPLE_OFFSET: *value = Active(s) ? static_cast<ALint>(s->playPosition) : 0; return;
        case AL_BYTE_OFFSET: *value = 0; return;
        case AL_SOURCE_TYPE: *value = static_cast<ALint>(s->sourceType); return;
        case AL_DOPPLER_FACTOR: *value = static_cast<ALint>(s->dopplerFactor); return;
        case AL_DISTANCE_MODEL: *value = static_cast<ALint>(s->distanceModel); return;
        default: SetCtxError(ctx, AL_INVALID_ENUM); return;
    }
}

void alGetSourcef(ALuint id, ALenum param, ALfloat* value) {
    AL_LOCKED_CONTEXT(ctx);
    if (!value) { SetCtxError(ctx, AL_INVALID_VALUE); return; }
    ALsource_struct* s = AL_FindSource(ctx, id);
    if (!s) { SetCtxError(ctx, AL_INVALID_NAME); return; }
    switch (param) {
        case AL_CONE_INNER_ANGLE: *value = s->coneInnerAngle; return;
        case AL_CONE_OUTER_ANGLE: *value = s->coneOuterAngle; return;
        case AL_PITCH: *value = s->pitch; return;
        // Reads the applied gain, so the answer need not equal the value last passed to alSourcef.
        case AL_GAIN: *value = s->appliedGain; return;
        case AL_MIN_GAIN: *value = s->minGain; return;
        case AL_MAX_GAIN: *value = s->maxGain; return;
        case AL_REFERENCE_DISTANCE: *value = s->referenceDistance; return;
        case AL_ROLLOFF_FACTOR: *value = s->rolloffFactor; return;
        case AL_CONE_OUTER_GAIN: *value = s->coneOuterGain; return;
        case AL_MAX_DISTANCE: *value = s->maxDistance; return;
        case AL_SEC_OFFSET:
            *value = (Active(s) && s->currentBuffer && s->currentBuffer->frequency)
                         ? static_cast<float>(s->playPosition) / static_cast<float>(s->currentBuffer->frequency)
                         : 0.0f;
            return;
        case AL_SAMPLE_OFFSET: *value = Active(s) ? static_cast<float>(s->playPosition) : 0.0f; return;
        case AL_BYTE_OFFSET: *value = 0.0f; return;
        case AL_DOPPLER_FACTOR: *value = s->dopplerFactor; return;
        default: SetCtxError(ctx, AL_INVALID_ENUM); return;
    }
}

void alSourceQueueBuffers(ALuint id, ALsizei n, const ALuint* buffers) {
    AL_LOCKED_CONTEXT(ctx);
    ALsource_struct* s = AL_FindSource(ctx, id);
    if (!s || !buffers) return;
    for (ALsizei i = 0; i < n; ++i) {
        ALbuffer_struct* b = AL_FindBuffer(ctx, buffers[i]);
        // An unknown id is skipped and the remaining ones are still queued, so buffersQueued
        // counts what was really linked.
        if (!b) continue;
        b->queueNext = nullptr;
        // Appending overwrites both queue links of the buffer, so it must not be waiting in a
        // queue when it is added.
        b->queuePrev = s->queueTail;
        if (s->queueTail) s->queueTail->queueNext = b; else s->queueHead = b;
        s->queueTail = b;
        s->buffersQueued++;
    }
    // A source with nothing attached takes the head of its queue; one that already has a current
    // buffer keeps it.
    if (!s->currentBuffer) s->currentBuffer = s->queueHead;
}

void alSourceUnqueueBuffers(ALuint id, ALsizei n, ALuint* buffers) {
    AL_LOCKED_CONTEXT(ctx);
    ALsource_struct* s = AL_FindSource(ctx, id);
    if (!s) return;
    // The request is refused as a whole: with 3 queued and 1 processed, asking for 2 records an
    // error and removes nothing, while asking for 1 succeeds.
    if (n > s->buffersProcessed) { SetCtxError(ctx, AL_INVALID_VALUE); return; }
    for (ALsizei i = 0; i < n; ++i) {
        ALbuffer_struct* b = s->queueHead;
        if (!b) break;
        // Ids come back oldest first, since buffers leave from the head. A null array is allowed
        // when the caller does not need them.
        if (buffers) buffers[i] = b->id;
        UnlinkFromQueue(s, b);
        // If this pointer stayed, BufferHeld would still count the buffer as in use and
        // alDeleteBuffers would pass over it.
        if (s->currentBuffer == b) s->currentBuffer = nullptr;
        s->buffersQueued--;
        s->buffersProcessed--;
    }
}

void alSourceSetListenerMask(ALuint id, ALuint mask) {
    AL_LOCKED_CONTEXT(ctx);
    ALsource_struct* s = AL_FindSource(ctx, id);
    if (s) s->listenerMask = mask;
}

// ---- Buffers ----

void alGenBuffers(ALsizei n, ALuint* ids) {
    AL_LOCKED_CONTEXT(ctx);
    if (!ids) return;
    for (ALsizei i = 0; i < n; ++i) {
        auto* b = new ALbuffer_struct();
        // Unlike source ids, buffer ids are not reused within a context. A new buffer has no
        // samples until alBufferData is called.
        b->id = ctx->nextBufferId++;
        b->prev = ctx->bufferTail;
        if (ctx->bufferTail) ctx->bufferTail->next = b; else ctx->bufferHead = b;
        ctx->bufferTail = b;
        ids[i] = b->id;
    }
}

void alDeleteBuffers(ALsizei n, const ALuint* ids) {
    AL_LOCKED_CONTEXT(ctx);
    if (n < 1 || !ids) return;
    ALbuffer_struct* b = ctx->bufferHead;
    while (b) {
        ALbuffer_struct* nx = b->next;
        // A listed buffer that a source still holds is passed over with no error, so unqueue or
        // detach it first and then delete it. The id test comes first so that the scan of all
        // sources runs only for listed buffers.
        if (std::find(ids, ids + n, b->id) != ids + n && !BufferHeld(ctx, b)) {
            if (b->prev) b->prev->next = b->next; else ctx->bufferHead = b->next;
            if (b->next) b->next->prev = b->prev; else ctx->bufferTail = b->prev;
            // Memory the buffer does not own is left to whoever supplied it.
            if (b->flags & 1u) free(const_cast<uint8_t*>(b->data));
            delete b;
        }
        b = nx;
    }
}

void alBufferData(ALuint id, ALenum format, const void* data, ALsizei size, ALsizei frequency) {
    AL_LOCKED_CONTEXT(ctx);
    ALbuffer_struct* b = AL_FindBuffer(ctx, id);
    if (size < 1 || !b) { SetCtxError(ctx, AL_INVALID_VALUE); return; }
    // Only mono and stereo formats get past this switch. All of them have non-zero sizes in the
    // two format tables, so frameSize below cannot be zero.
    switch (format) {
        case AL_FORMAT_MONO8: case AL_FORMAT_MONO16: case AL_FORMAT_STEREO8: case AL_FORMAT_STEREO16:
        case AL_FORMAT_MONO_FLOAT32: case AL_FORMAT_STEREO_FLOAT32: case AL_FORMAT_MONO_DOUBLE_EXT:
        case AL_FORMAT_STEREO_DOUBLE_EXT:
            break;
        default:
            SetCtxError(ctx, AL_INVALID_ENUM);
            return;
    }
    uint32_t frameSize = static_cast<uint32_t>(AL_FormatChannels(format) * AL_FormatBytes(format));
    // The data must be whole frames: 4002 bytes of 16-bit stereo leave a remainder of 2 and are
    // refused. Every check comes before the first write, so a failed call leaves the buffer as it
    // was.
    if (static_cast<uint32_t>(size) % frameSize != 0) { SetCtxError(ctx, AL_INVALID_VALUE); return; }
    b->format = static_cast<uint32_t>(format);
    b->size = static_cast<uint32_t>(size);
    b->frequency = static_cast<uint32_t>(frequency);
    b->frameSize = frameSize;
    // Just the pointer is kept; the caller's memory has to outlive its use by the buffer.
    b->data = static_cast<const uint8_t*>(data);
    b->loopStart = 0;
    b->frameCount = b->size / frameSize;
}

ALboolean alIsBuffer(ALuint id) {
    ALCcontext_struct* ctx = g_current;
    if (!ctx) return false;
    std::lock_guard<std::recursive_mutex> g(ctx->lock);
    return AL_FindBuffer(ctx, id) != nullptr;
}

void alGetBufferi(ALuint id, ALenum param, ALint* value) {
    AL_LOCKED_CONTEXT(ctx);
    if (!value) { SetCtxError(ctx, AL_INVALID_VALUE); return; }
    ALbuffer_struct* b = AL_FindBuffer(ctx, id);
    if (!b) { SetCtxError(ctx, AL_INVALID_NAME); return; }
    switch (param) {
        case AL_FREQUENCY: *value = static_cast<ALint>(b->frequency); return;
        // A buffer with no data has format 0, which gives 0 bits.
        case AL_BITS: *value = AL_FormatBytes(static_cast<ALenum>(b->format)) * 8; return;
        case AL_CHANNELS: *value = AL_FormatChannels(static_cast<ALenum>(b->format)); return;
        case AL_SIZE: *value = static_cast<ALint>(b->size); return;
        default: SetCtxError(ctx, AL_INVALID_ENUM); return;
    }
}

// Meant for memory from malloc that the caller hands over; afterwards the caller must not free it.
void alBufferOwnsData(ALuint id) {
    AL_LOCKED_CONTEXT(ctx);
    ALbuffer_struct* b = AL_FindBuffer(ctx, id);
    if (b) b->flags |= 1u;
}

void alBufferSetName(ALuint id, const char* name) {
    AL_LOCKED_CONTEXT(ctx);
    ALbuffer_struct* b = AL_FindBuffer(ctx, id);
    // A std::string cannot be assigned a null pointer, so null is stored as an empty name.
    if (b) b->name = name ? name : "";
}

// Makes a buffer and fills it in one call, returning its id or 0 on failure. The samples are not
// copied, so data must stay valid while the buffer uses it. With no current context alGenBuffers
// does nothing, and id keeps its 0.
ALuint alBufferFromPCM(const void* data, ALsizei size, int channels, int bits, float frequency) {
    if ((channels != 1 && channels != 2) || (bits != 8 && bits != 16)) return 0;
    ALuint id = 0;
    alGenBuffers(1, &id);
    if (alGetError() != AL_NO_ERROR) return 0;
    // Two channels with 16 bits select AL_FORMAT_STEREO16; the first line has already ruled out
    // other combinations.
    ALenum format = channels == 1 ? (bits == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16)
                                  : (bits == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16);
    alBufferData(id, format, data, size, static_cast<ALsizei>(frequency));
    if (alGetError() != AL_NO_ERROR) return 0;
    return id;
}

namespace {
// A cursor over a byte range: p is the next byte and left is how many remain. A read that would
// pass the end fails and moves nothing.
struct WavReader {
    const uint8_t* p;
    size_t left;
    bool Take(void* out, size_t n) {
        // Comparing before subtracting keeps left, which is unsigned, from wrapping round to a
        // huge count.
        if (left < n) return false;
        // A null out skips n bytes; the chunk walk uses this for parts it does not need.
        if (out) memcpy(out, p, n);
        p += n;
        left -= n;
        return true;
    }
    // WAV numbers are little-endian. Building them from single bytes works on any host: 0x44 then
    // 0xAC gives 0xAC44, which is 44100.
    bool U16(uint16_t& v) { uint8_t b[2]; if (!Take(b, 2)) return false; v = static_cast<uint16_t>(b[0] | (b[1] << 8)); return true; }
    bool U32(uint32_t& v) {
        uint8_t b[4];
        if (!Take(b, 4)) return false;
        // Each byte is widened to unsigned before the shift, because a top byte of 128 or more
        // moved up 24 bits would not fit in a signed int.
        v = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
            (static_cast<uint32_t>(b[3]) << 24);
        return true;
    }
};
}  // namespace

// Checks the RIFF and WAVE tags, then walks the chunks until it meets "data", skipping those it
// does not know. "fmt " must come before "data". Any short read or unsupported content returns 0.
ALuint alBufferFromWAV(const void* image, size_t size) {
    if (!image) return 0;
    WavReader r{static_cast<const uint8_t*>(image), size};
    char tag[4];
    uint32_t len = 0;
    if (!r.Take(tag, 4) || memcmp(tag, "RIFF", 4) != 0) return 0;
    if (!r.U32(len)) return 0;
    if (!r.Take(tag, 4) || memcmp(tag, "WAVE", 4) != 0) return 0;
    bool haveFmt = false;
    uint16_t channels = 0, bits = 0;
    uint32_t rate = 0;
    for (;;) {
        if (!r.Take(tag, 4) || !r.U32(len)) return 0;
        if (memcmp(tag, "fmt ", 4) == 0) {
            // The fields read below take 2 + 2 + 4 + 6 + 2 = 16 bytes; a shorter chunk would make
            // len - 16 wrap round.
            if (len < 16) return 0;
            uint16_t formatTag = 0;
            if (!r.U16(formatTag) || !r.U16(channels) || !r.U32(rate) || !r.Take(nullptr, 6) || !r.U16(bits)) return 0;
            // Longer format chunks are allowed: with a length of 18, the 2 extra bytes are
            // skipped.
            if (!r.Take(nullptr, len - 16)) return 0;
            // Format tag 1 is uncompressed PCM in the WAV format; other encodings are refused.
            if (formatTag != 1) return 0;
            haveFmt = true;
        } else if (memcmp(tag, "data", 4) == 0) {
            // The stated length must fit in what is left of the image, since the buffer will point
            // straight at these bytes.
            if (len > r.left || !haveFmt) return 0;
            // The new buffer refers to memory inside image, so image must stay in place for as
            // long as the buffer uses it.
            return alBufferFromPCM(r.p, static_cast<ALsizei>(len), channels, bits, static_cast<float>(rate));
        } else {
            if (!r.Take(nullptr, len)) return 0;
        }
        // RIFF chunks are padded to an even length that their size field leaves out: a 5-byte
        // chunk occupies 6. Without this skip the next tag would be read one byte early.
        if (len & 1u) {
            if (!r.Take(nullptr, 1)) return 0;
        }
    }
}

// ---- Listener and context ----

void alListenerf(ALenum param, ALfloat value) {
    AL_LOCKED_CONTEXT(ctx);
    if (param != AL_GAIN) { SetCtxError(ctx, AL_INVALID_ENUM); return; }
    // The negated test rejects NaN as well as negative gains.
    if (!(value >= 0.0f)) { SetCtxError(ctx, AL_INVALID_VALUE); return; }
    ctx->listenerGain = value;
}

void alListener3f(ALenum param, ALfloat x, ALfloat y, ALfloat z) {
    AL_LOCKED_CONTEXT(ctx);
    float* dst = param == AL_POSITION ? ctx->listenerPosition : param == AL_VELOCITY ? ctx->listenerVelocity : nullptr;
    if (!dst) { SetCtxError(ctx, AL_INVALID_ENUM); return; }
    dst[0] = x; dst[1] = y; dst[2] = z;
}

void alListenerfv(ALenum param, const ALfloat* v) {
    AL_LOCKED_CONTEXT(ctx);
    if (!v) { SetCtxError(ctx, AL_INVALID_VALUE); return; }
    switch (param) {
        // These calls take the context's lock a second time on this thread, which works because
        // the mutex is recursive.
        case AL_POSITION: case AL_VELOCITY: alListener3f(param, v[0], v[1], v[2]); return;
        case AL_GAIN: alListenerf(param, v[0]); return;
        case AL_ORIENTATION:
            // Orientation needs six floats: the first three are the looking direction and the last
            // three are up.
            for (int i = 0; i < 3; ++i) { ctx->listenerAt[i] = v[i]; ctx->listenerUp[i] = v[3 + i]; }
            return;
        default: SetCtxError(ctx, AL_INVALID_ENUM); return;
    }
}

void alDistanceModel(ALenum model) {
    AL_LOCKED_CONTEXT(ctx);
    // The range test depends on the six distance models having consecutive values, so a new model
    // must extend that run or be tested separately.
    if (model == AL_NONE || (model >= AL_INVERSE_DISTANCE && model <= AL_EXPONENT_DISTANCE_CLAMPED))
        ctx->distanceModel = static_cast<uint32_t>(model);
    else
        SetCtxError(ctx, AL_INVALID_VALUE);
}

void alSetPlayMask(ALuint mask) {
    AL_LOCKED_CONTEXT(ctx);
    ctx->playMask = mask;
}

// Returns the library's word when set, else the current context's last error; clears both.
ALenum alGetError() {
    // exchange reads and zeroes the word in one step, so an error set by another thread at that
    // moment is not wiped unseen.
    ALenum e = g_errorWord.exchange(0);
    ALCcontext_struct* ctx = g_current;
    if (ctx) {
        std::lock_guard<std::recursive_mutex> g(ctx->lock);
        if (e == 0) e = static_cast<ALenum>(ctx->lastError);
        ctx->lastError = 0;
    }
    return e;
}

// The context is not made current here; alcMakeContextCurrent does that. The attributes are
// ignored and the device is remembered but not owned.
ALCcontext_struct* alcCreateContext(ALCdevice_struct* device, const ALint*) {
    auto* ctx = new ALCcontext_struct();
    ctx->device = device;
    return ctx;
}

bool alcMakeContextCurrent(ALCcontext_struct* context) {
    g_current = context;
    return true;
}

ALCcontext_struct* alcGetCurrentContext() { return g_current; }

ALCdevice_struct* alcGetContextsDevice(ALCcontext_struct* context) { return context ? context->device : nullptr; }

// Nothing may be mixing from the context or calling into it by now, as its lock is destroyed too.
// alutExit arranges this by closing the device first.
void alcDestroyContext(ALCcontext_struct* context) {
    if (!context) return;
    // Cleared before anything is freed, so later calls find no context rather than a deleted one.
    if (g_current == context) g_current = nullptr;
    auto freeSource = [](ALsource_struct* s) { delete s; };
    for (ALsource_struct* s = context->sourceHead; s;) { ALsource_struct* n = s->next; freeSource(s); s = n; }
    // A source is on the in-use list or the free list but not both, so the two loops delete each
    // one once.
    for (ALsource_struct* s = context->freeSources; s;) { ALsource_struct* n = s->nextFree; freeSource(s); s = n; }
    for (ALbuffer_struct* b = context->bufferHead; b;) {
        ALbuffer_struct* n = b->next;
        if (b->flags & 1u) free(const_cast<uint8_t*>(b->data));
        delete b;
        b = n;
    }
    delete context;
}
