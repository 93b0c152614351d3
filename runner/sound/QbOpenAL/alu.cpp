// Mixing: per-source gains and panning, linear resampling, gain ramps and the mix and advance passes.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include "runner/sound/QbOpenAL/alcDevice.h"
#include "runner/sound/SoundDebug.h"

namespace {

// Turns the sources of the current context into one output block in two passes. ALu_MixData picks
// the sources to be heard, resamples each into g_sourceBlock, adds it with ramped speaker gains
// into g_mixBlock and converts the sum to the device format. It leaves play positions alone;
// ALu_AdvanceSources must follow with the same frame count, as it reads the framesThisPass that
// the mix pass left on the sources. Both passes hold the context lock, which also guards these
// scratch vectors.
std::vector<float> g_mixBlock;
std::vector<float> g_sourceBlock;
std::vector<ALsource_struct*> g_playing;
// Atomic because the getter and setter below reach it without the context lock.
std::atomic<int64_t> g_lastMixTime{0};

// Swaps in an empty vector before resizing, so old samples are dropped rather than copied. Callers
// must refill what they read.
void Grow(std::vector<float>& v, size_t n) {
    if (v.size() < n) {
        std::vector<float>().swap(v);
        v.resize(n);
    }
}


float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
float Length(const float* a) { return std::sqrt(Dot(a, a)); }
void Normalise(float* a) {
    float l = Length(a);
    // A zero vector stays zero instead of dividing by 0, so later dot products with it give 0.
    if (l != 0.0f) { a[0] /= l; a[1] /= l; a[2] /= l; }
}
void Cross(const float* a, const float* b, float* out) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// Unsigned 8-bit data is centred on 128: 0 reads as -1.0, 128 as 0 and 255 as about 0.992.
struct Mono8 { static constexpr int kCh = 1; static float S(const uint8_t* p, int) { return static_cast<float>(static_cast<int>(p[0]) - 128) * 0.0078125f; } };
struct Mono16 {
    static constexpr int kCh = 1;
    // memcpy because a byte pointer promises no alignment for a wider type. The scale is 1/32768,
    // so -32768 reads as exactly -1.0.
    static float S(const uint8_t* p, int) { int16_t v; memcpy(&v, p, 2); return static_cast<float>(v) * 3.0517578125e-05f; }
};
struct MonoF { static constexpr int kCh = 1; static float S(const uint8_t* p, int) { float v; memcpy(&v, p, 4); return v; } };
struct Stereo8 { static constexpr int kCh = 2; static float S(const uint8_t* p, int c) { return static_cast<float>(static_cast<int>(p[c]) - 128) * 0.0078125f; } };
struct Stereo16 {
    static constexpr int kCh = 2;
    static float S(const uint8_t* p, int c) { int16_t v; memcpy(&v, p + 2 * c, 2); return static_cast<float>(v) * 3.0517578125e-05f; }
};
struct StereoF { static constexpr int kCh = 2; static float S(const uint8_t* p, int c) { float v; memcpy(&v, p + 4 * c, 4); return v; } };

// Resamples from the source's position into `out`; returns frames produced before the data ended.
template <class F>
int MixFn(float* out, int frames, ALbuffer_struct* b, const ALsource_struct* s, const ALCdevice_struct* d) {
    if (!b->data || b->frameCount == 0 || s->playPosition >= b->frameCount) return 0;
    const int32_t step = ALu_SourceStep(b, s, d);
    uint32_t cur = s->playPosition;
    uint32_t next = cur + 1 < b->frameCount ? cur + 1 : cur;
    uint32_t fraction = s->fraction;
    for (int i = 0; i < frames; ++i) {
        float t = static_cast<float>(fraction) / 16384.0f;
        const uint8_t* pc = b->data + static_cast<size_t>(cur) * b->frameSize;
        const uint8_t* pn = b->data + static_cast<size_t>(next) * b->frameSize;
        for (int c = 0; c < F::kCh; ++c)
            out[i * F::kCh + c] = static_cast<float>((1.0f - t) * F::S(pc, c)) + t * F::S(pn, c);
        // Advance local copies of the position.
        uint64_t f = static_cast<uint64_t>(fraction) + static_cast<uint64_t>(step);
        // The whole part of f moves the position and the low 14 bits carry over. At a step of
        // 24576 (1.5 frames) from fraction 0, the first pass moves 1 frame and keeps 8192; the
        // second moves 2 and keeps 0.
        uint64_t pos = static_cast<uint64_t>(cur) + (f >> 14);
        fraction = static_cast<uint32_t>(f & 16383u);
        while (pos >= b->frameCount) {
            if (s->looping) {
                // With 1,000 frames and loopStart 200, position 1005 wraps to 205. Ending the loop
                // relies on loopStart being below frameCount.
                pos = b->loopStart + (pos - b->frameCount) % b->frameCount;
            } else {
                ALbuffer_struct* q = b->queueNext;
                while (q && (!q->data || q->frameCount == 0)) q = q->queueNext;
                // Frame i has already been written, so it counts towards the result.
                if (!q) return i + 1;
                pos = q->loopStart + (pos - b->frameCount);
                // Reading goes on in the queued buffer with the same F and step, so queued buffers
                // need the sample layout of the first one.
                b = q;
            }
        }
        cur = static_cast<uint32_t>(pos);
        next = cur + 1;
        // The last frame blends towards the loop start when looping; otherwise it is held, without
        // looking into the next queued buffer.
        if (next >= b->frameCount) next = s->looping ? b->loopStart + (next - b->frameCount) : cur;
    }
    return frames;
}

using MixFunction = int (*)(float*, int, ALbuffer_struct*, const ALsource_struct*, const ALCdevice_struct*);

MixFunction FindMix(int channels, int bytes) {
    if (channels == 1) {
        if (bytes == 1) return &MixFn<Mono8>;
        if (bytes == 2) return &MixFn<Mono16>;
        if (bytes == 4) return &MixFn<MonoF>;
    } else if (channels == 2) {
        if (bytes == 1) return &MixFn<Stereo8>;
        if (bytes == 2) return &MixFn<Stereo16>;
        if (bytes == 4) return &MixFn<StereoF>;
    }
    return nullptr;
}

}  // namespace

int32_t ALu_SourceStep(const ALbuffer_struct* b, const ALsource_struct* s, const ALCdevice_struct* d) {
    float ratio = static_cast<float>(b->frequency) * s->pitch / static_cast<float>(d->frequency);
    float step = ratio * 16384.0f;
    // The negated test also catches NaN, which fails every comparison.
    if (!(step > 0.0f)) return 0;  // also a rate of 0 over 0
    // Compared as a float before the cast, since converting an out-of-range float to an integer is
    // undefined. For scale, 44,100 Hz data at pitch 1 on a 48,000 Hz device gives 15052.
    if (step >= static_cast<float>(kALuMaxStep)) return kALuMaxStep;
    return static_cast<int32_t>(step);
}

int64_t ALu_GetLastMixTime() { return g_lastMixTime; }
void ALu_SetLastMixTime(int64_t micros) { g_lastMixTime = micros; }

// Weight of source channel c (0 or 1) at output position p. With six outputs, channel 0 feeds
// positions 0 and 4 fully and 2 and 3 at half; a single output takes half of each channel.
float ALu_StereoSpread(int n, int c, int p) {
    switch (n) {
        case 1: return 0.5f;
        case 2: return p == c ? 1.0f : 0.0f;
        case 4: return (p == c || p == c + 2) ? 1.0f : 0.0f;
        case 6:
            if (p == c || p == c + 4) return 1.0f;
            return (p == 2 || p == 3) ? 0.5f : 0.0f;
        case 8:
            if (p == c || p == c + 4 || p == c + 6) return 1.0f;
            return (p == 2 || p == 3) ? 0.5f : 0.0f;
        default: return 0.0f;
    }
}

void ALu_RampMix(int sc, const float* src, int oc, float* dst, const float* cur, const float* tgt, int L, int first,
                 int n) {
    for (int c = 0; c < sc; ++c) {
        for (int p = 0; p < oc && p < 9; ++p) {
            float w = sc == 1 ? 1.0f : ALu_StereoSpread(oc, c, p);
            float g = cur[p] * w;
            // The ramp stops one step short of the target: from 0.5 to 1.0 over 4 frames the gains
            // are 0.5, 0.625, 0.75 and 0.875, and the next pass starts at 1.0. A length of 0 means
            // a constant gain of cur.
            float step = L != 0 ? (tgt[p] * w - g) / static_cast<float>(L) : 0.0f;
            if (std::fabs(step) > 1.1920929e-07f) {
                int m = std::min(L, n);
                for (int i = 0; i < m; ++i) {
                    dst[(first + i) * oc + p] += g * src[i * sc + c];
                    g += step;
                }
            } else if (std::fabs(g) > 0.001f) {
                for (int i = 0; i < n; ++i) dst[(first + i) * oc + p] += g * src[i * sc + c];
            }
        }
    }
}

void ALu_CalcSourceGains(const ALsource_struct* s, const ALCcontext_struct* ctx, const ALCdevice_struct* d,
                         float gain, float* G) {
    float P[3] = {s->position[0], s->position[1], s->position[2]};
    float Dir[3] = {s->direction[0], s->direction[1], s->direction[2]};
    // Moves the source into listener space: x to the right, y up, z backwards, so straight ahead
    // is negative z. Relative sources are taken to be there already.
    if (!s->sourceRelative) {
        float at[3] = {ctx->listenerAt[0], ctx->listenerAt[1], ctx->listenerAt[2]};
        float up[3] = {ctx->listenerUp[0], ctx->listenerUp[1], ctx->listenerUp[2]};
        Normalise(at);
        Normalise(up);
        float right[3];
        Cross(at, up, right);
        Normalise(right);
        float N[3] = {-at[0], -at[1], -at[2]};
        float dv[3] = {P[0] - ctx->listenerPosition[0], P[1] - ctx->listenerPosition[1], P[2] - ctx->listenerPosition[2]};
        P[0] = Dot(dv, right); P[1] = Dot(dv, up); P[2] = Dot(dv, N);
        float d0[3] = {Dir[0], Dir[1], Dir[2]};
        Dir[0] = Dot(d0, right); Dir[1] = Dot(d0, up); Dir[2] = Dot(d0, N);
    }
    float distance = Length(P);
    float toListener[3] = {-P[0], -P[1], -P[2]};
    if (distance != 0.0f) Normalise(toListener);
    Normalise(Dir);

    float a = 1.0f;
    float ref = s->referenceDistance, mx = s->maxDistance, roll = s->rolloffFactor, dist = distance;
    // With ref 100, rolloff 1 and distance 300 this gives 100 / 300, about 0.33. Where the divisor
    // would not be positive, the gain stays 1.
    auto inverse = [&]() {
        if (ref > 0.0f) {
            float t = (dist - ref) * roll + ref;
            if (t > 0.0f) a = ref / t;
        }
    };
    auto linear = [&]() {
        dist = std::min(dist, mx);
        if (mx != ref) a = 1.0f - (dist - ref) * roll / (mx - ref);
    };
    auto exponent = [&]() {
        if (dist > 0.0f && ref > 0.0f) a = std::pow(dist / ref, -roll);
    };
    // Changes only dist; the panning below still uses the unclamped distance.
    auto clamp = [&]() {
        dist = std::max(dist, ref);
        dist = std::min(dist, mx);
    };
    switch (static_cast<ALenum>(s->distanceModel)) {
        case AL_INVERSE_DISTANCE: inverse(); break;
        case AL_INVERSE_DISTANCE_CLAMPED: clamp(); if (ref > mx) a = 1.0f; else inverse(); break;
        case AL_LINEAR_DISTANCE: linear(); break;
        case AL_LINEAR_DISTANCE_CLAMPED: clamp(); if (ref > mx) a = 1.0f; else linear(); break;
        case AL_EXPONENT_DISTANCE: exponent(); break;
        case AL_EXPONENT_DISTANCE_CLAMPED: clamp(); if (ref > mx) a = 1.0f; else exponent(); break;
        default: break;
    }

    // Rounding can push the dot product of two unit vectors slightly past 1, where acos would
    // return NaN.
    float cosA = std::clamp(Dot(Dir, toListener), -1.0f, 1.0f);
    float angle = std::acos(cosA) * 180.0f / 3.1415927f;
    float c = 1.0f;
    float inner = s->coneInnerAngle, outer = s->coneOuterAngle;
    if (angle >= inner && angle <= outer) {
        // Blends across the cone edge: inner 60, outer 120, outer gain 0.2 and angle 90 give 0.6.
        if (outer != inner) c = 1.0f + (s->coneOuterGain - 1.0f) * (angle - inner) / (outer - inner);
    } else if (angle > outer) {
        c = s->coneOuterGain;
    }

    float v = c * (a * gain);
    // The limits apply before the listener gain, so a listener gain of 0 silences a source
    // whatever its minGain. If the limits cross, minGain wins.
    v = std::min(v, s->maxGain);
    v = std::max(v, s->minGain);
    v = v * ctx->listenerGain;

    int speakers = std::clamp(d->speakerCount, 0, 9);
    for (int p = 0; p < 9; ++p) G[p] = 0.0f;
    if (s->unpanned) {
        for (int p = 0; p < speakers; ++p) G[p] = v;
        return;
    }
    // Inside the reference distance x and z shrink towards 0, so a source nearing the listener
    // fades from directional to ambient instead of jumping between speakers.
    float r = std::max(distance, ref);
    float x = P[0], z = P[2];
    if (r > 0.0f) { x = P[0] / r; z = P[2] / r; }
    float sum = std::fabs(-z) + std::fabs(x);
    // Maps the direction to one of 512 table slots without trigonometry: ahead is 0, right 128,
    // behind 256, left 384. Whatever fills the panning table must use the same mapping.
    int k = 0;
    if (sum != 0.0f) k = static_cast<int>(std::fabs(x) * 128.0f / sum + 0.5f);
    if (-z < 0.0f) k = 256 - k;
    if (x < 0.0f) k = 512 - k;
    k = ((k % 512) + 512) % 512;
    float dg = std::sqrt(x * x + z * z);
    // The part of the gain that has no direction, spread evenly over the speakers; it falls to 0
    // when dg reaches 1.
    float ambient = (1.0f / std::sqrt(static_cast<float>(speakers))) * (1.0f - dg);
    for (int p = 0; p < speakers; ++p)
        G[p] = (d->panning[k][d->speakerOrder[p] % 9] * dg + ambient) * v;
}

void ALu_MixData(ALCdevice_struct* d, void* out, uint32_t frames) {
    ALCcontext_struct* ctx = alcGetCurrentContext();
    if (!ctx) return;
    std::lock_guard<std::recursive_mutex> lock(ctx->lock);
    const int oc = d->Channels();
    g_playing.clear();
    int maxCh = 1;
    for (ALsource_struct* s = ctx->sourceHead; s; s = s->next) {
        if (s->state != static_cast<uint32_t>(AL_PLAYING) || !s->currentBuffer) continue;
        // A source sharing no mask bit with the device is not mixed, but ALu_AdvanceSources still
        // moves it on.
        if ((s->listenerMask & d->listenerMask) == 0) continue;
        g_playing.push_back(s);
        maxCh = std::max(maxCh, AL_FormatChannels(static_cast<ALenum>(s->currentBuffer->format)));
    }
    Grow(g_mixBlock, static_cast<size_t>(oc) * frames);
    Grow(g_sourceBlock, static_cast<size_t>(maxCh) * frames);
    std::fill(g_mixBlock.begin(), g_mixBlock.begin() + static_cast<size_t>(oc) * frames, 0.0f);
    const int64_t lastMix = g_lastMixTime;

    for (ALsource_struct* s : g_playing) {
        ALbuffer_struct* b = s->currentBuffer;
        int64_t start = 0;
        // Places a new source inside the block by its start time: 10 ms after the last mix at
        // 48,000 Hz is frame 480, so a 1,600-frame block mixes 1,120 frames. Offsets outside the
        // block start at frame 0.
        if (s->playPosition == 0 && lastMix > 0)
            start = (s->playTime - lastMix) * static_cast<int64_t>(d->frequency) / 1000000;
        uint32_t from = 0, count = frames;
        if (start > 0 && start < static_cast<int64_t>(frames)) {
            from = static_cast<uint32_t>(start);
            count = frames - from;
            s->framesThisPass = static_cast<int32_t>(count);
        } else {
            // 0 tells ALu_AdvanceSources to use the full block.
            s->framesThisPass = 0;
        }
        bool wasJust = s->justStarted;
        // A fresh source begins directly at its computed gains, with no ramp from values left by
        // an earlier play.
        if (wasJust) {
            s->appliedGain = s->gain;
            ALu_CalcSourceGains(s, ctx, d, s->gain, s->currentGains);
            s->justStarted = false;
        }
        float target[9];
        ALu_CalcSourceGains(s, ctx, d, s->gain, target);
        int ch = AL_FormatChannels(static_cast<ALenum>(b->format));
        int bytes = AL_FormatBytes(static_cast<ALenum>(b->format));
        MixFunction fn = FindMix(ch, bytes);
        if (!fn) {
            Sound_Log("no mixing function for %d source channels %d source bytes\n", ch, bytes);
            continue;
        }
        int produced = fn(g_sourceBlock.data(), static_cast<int>(count), b, s, d);
        int ramp = wasJust ? 0 : static_cast<int>(count);
        ALu_RampMix(ch, g_sourceBlock.data(), oc, g_mixBlock.data() + static_cast<size_t>(from) * oc, s->currentGains,
                    target, ramp, 0, std::min(produced, static_cast<int>(count)));
        // The next ramp starts where this one was heading, which keeps gain changes free of
        // clicks.
        std::copy(target, target + 9, s->currentGains);
        s->appliedGain = s->gain;
    }

    const size_t n = static_cast<size_t>(oc) * frames;
    const int bytes = AL_FormatBytes(static_cast<ALenum>(d->format));
    if (bytes == 2) {
        auto* o = static_cast<int16_t*>(out);
        for (size_t i = 0; i < n; ++i) {
            float v = g_mixBlock[i] * 32768.0f;
            // Full scale 1.0 becomes 32768, one past the int16_t range, so limiting has to come
            // before the cast.
            v = std::min(v, 32767.0f);
            v = std::max(v, -32768.0f);
            o[i] = static_cast<int16_t>(v);
        }
    } else if (bytes == 4) {
        memcpy(out, g_mixBlock.data(), n * sizeof(float));
    }
    g_lastMixTime = Sound_TimeNowMicros();
}

void ALu_AdvanceSources(ALCdevice_struct* d, uint32_t frames) {
    ALCcontext_struct* ctx = alcGetCurrentContext();
    if (!ctx) return;
    std::lock_guard<std::recursive_mutex> lock(ctx->lock);
    for (ALsource_struct* s = ctx->sourceHead; s; s = s->next) {
        if (s->state != static_cast<uint32_t>(AL_PLAYING) || !s->currentBuffer) continue;
        ALbuffer_struct* b = s->currentBuffer;
        uint64_t n = s->framesThisPass > 0 ? static_cast<uint64_t>(s->framesThisPass) : frames;
        uint64_t f = static_cast<uint64_t>(s->fraction) + static_cast<uint64_t>(ALu_SourceStep(b, s, d)) * n;
        uint64_t pos = static_cast<uint64_t>(s->playPosition) + (f >> 14);
        s->fraction = static_cast<uint32_t>(f & 16383u);
        for (;;) {
            b = s->currentBuffer;
            if (pos < b->frameCount) break;
            // The frameCount test keeps an empty buffer out of the modulo; it falls through to the
            // queue or to the stop.
            if (s->looping && b->frameCount > 0) {
                pos = b->loopStart + (pos - b->frameCount) % b->frameCount;
                continue;
            }
            if (s->queueHead) {
                // Overshoot carries into the next buffer: position 1250 in a 1,000-frame buffer
                // becomes 250 in the following one, with one buffer counted as processed. Large
                // steps can pass several buffers here.
                pos -= b->frameCount;
                s->buffersProcessed++;
                s->currentBuffer = b->queueNext;
                if (s->currentBuffer) continue;
            }
            // Reached when a buffer without a queue ends or the queue runs out; in the second case
            // currentBuffer is already null.
            pos = 0;
            s->state = AL_STOPPED;
            break;
        }
        s->playPosition = static_cast<uint32_t>(pos);
    }
}
