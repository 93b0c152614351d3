// Mixer library interface: enumerations, records and the context, source, buffer and listener calls.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

using ALuint = uint32_t;
using ALint = int32_t;
using ALenum = int32_t;
using ALsizei = int32_t;
using ALfloat = float;
using ALboolean = bool;

// Errors.
constexpr ALenum AL_NO_ERROR = 0;
constexpr ALenum AL_INVALID_NAME = 0xA001;
constexpr ALenum AL_INVALID_ENUM = 0xA002;
constexpr ALenum AL_INVALID_VALUE = 0xA003;

// Source parameters.
constexpr ALenum AL_NONE = 0;
constexpr ALenum AL_SOURCE_RELATIVE = 0x202;
constexpr ALenum AL_CONE_INNER_ANGLE = 0x1001;
constexpr ALenum AL_CONE_OUTER_ANGLE = 0x1002;
constexpr ALenum AL_PITCH = 0x1003;
constexpr ALenum AL_POSITION = 0x1004;
constexpr ALenum AL_DIRECTION = 0x1005;
constexpr ALenum AL_VELOCITY = 0x1006;
constexpr ALenum AL_LOOPING = 0x1007;
constexpr ALenum AL_BUFFER = 0x1009;
constexpr ALenum AL_GAIN = 0x100A;
constexpr ALenum AL_MIN_GAIN = 0x100D;
constexpr ALenum AL_MAX_GAIN = 0x100E;
constexpr ALenum AL_ORIENTATION = 0x100F;
constexpr ALenum AL_SOURCE_STATE = 0x1010;
constexpr ALenum AL_INITIAL = 0x1011;
constexpr ALenum AL_PLAYING = 0x1012;
constexpr ALenum AL_PAUSED = 0x1013;
constexpr ALenum AL_STOPPED = 0x1014;
constexpr ALenum AL_BUFFERS_QUEUED = 0x1015;
constexpr ALenum AL_BUFFERS_PROCESSED = 0x1016;
constexpr ALenum AL_REFERENCE_DISTANCE = 0x1020;
constexpr ALenum AL_ROLLOFF_FACTOR = 0x1021;
constexpr ALenum AL_CONE_OUTER_GAIN = 0x1022;
constexpr ALenum AL_MAX_DISTANCE = 0x1023;
constexpr ALenum AL_SEC_OFFSET = 0x1024;
constexpr ALenum AL_SAMPLE_OFFSET = 0x1025;
constexpr ALenum AL_BYTE_OFFSET = 0x1026;
constexpr ALenum AL_SOURCE_TYPE = 0x1027;
constexpr ALenum AL_UNDETERMINED = 0x1030;
constexpr ALenum AL_DOPPLER_FACTOR = 0xC000;
constexpr ALenum AL_DISTANCE_MODEL = 0xD000;
constexpr ALenum AL_UNPANNED = 0xE000;

// Distance models.
constexpr ALenum AL_INVERSE_DISTANCE = 0xD001;
constexpr ALenum AL_INVERSE_DISTANCE_CLAMPED = 0xD002;
constexpr ALenum AL_LINEAR_DISTANCE = 0xD003;
constexpr ALenum AL_LINEAR_DISTANCE_CLAMPED = 0xD004;
constexpr ALenum AL_EXPONENT_DISTANCE = 0xD005;
constexpr ALenum AL_EXPONENT_DISTANCE_CLAMPED = 0xD006;

// Buffer parameters.
constexpr ALenum AL_FREQUENCY = 0x2001;
constexpr ALenum AL_BITS = 0x2002;
constexpr ALenum AL_CHANNELS = 0x2003;
constexpr ALenum AL_SIZE = 0x2004;

// Formats.
constexpr ALenum AL_FORMAT_MONO8 = 0x1100;
constexpr ALenum AL_FORMAT_MONO16 = 0x1101;
constexpr ALenum AL_FORMAT_STEREO8 = 0x1102;
constexpr ALenum AL_FORMAT_STEREO16 = 0x1103;
constexpr ALenum AL_FORMAT_QUAD8 = 0x1204;
constexpr ALenum AL_FORMAT_QUAD16 = 0x1205;
constexpr ALenum AL_FORMAT_QUAD32 = 0x1206;
constexpr ALenum AL_FORMAT_51CHN8 = 0x120A;
constexpr ALenum AL_FORMAT_51CHN16 = 0x120B;
constexpr ALenum AL_FORMAT_51CHN32 = 0x120C;
constexpr ALenum AL_FORMAT_61CHN8 = 0x120D;
constexpr ALenum AL_FORMAT_61CHN16 = 0x120E;
constexpr ALenum AL_FORMAT_61CHN32 = 0x120F;
constexpr ALenum AL_FORMAT_71CHN8 = 0x1210;
constexpr ALenum AL_FORMAT_71CHN16 = 0x1211;
constexpr ALenum AL_FORMAT_71CHN32 = 0x1212;
constexpr ALenum AL_FORMAT_QUAD8_LOKI = 0x10004;
constexpr ALenum AL_FORMAT_QUAD16_LOKI = 0x10005;
constexpr ALenum AL_FORMAT_MONO_FLOAT32 = 0x10010;
constexpr ALenum AL_FORMAT_STEREO_FLOAT32 = 0x10011;
constexpr ALenum AL_FORMAT_MONO_DOUBLE_EXT = 0x10012;
constexpr ALenum AL_FORMAT_STEREO_DOUBLE_EXT = 0x10013;

// Device-level enumerations.
constexpr ALenum ALC_CAPTURE_DEVICE_SPECIFIER = 0x310;
constexpr ALenum ALC_CAPTURE_SAMPLES = 0x312;
constexpr ALenum ALC_DEVICE_SPECIFIER = 0x1005;

// Only pointers to the device are used in this header, so a forward declaration is enough.
struct ALCdevice_struct;

// A buffer can stand on two lists at once: the context's list through next and prev, and one
// source's play queue through queueNext and queuePrev. With a single pair of queue links it can
// belong to one queue at a time.
struct ALbuffer_struct {
    ALbuffer_struct* next = nullptr;
    ALbuffer_struct* prev = nullptr;
    ALbuffer_struct* queueNext = nullptr;
    ALbuffer_struct* queuePrev = nullptr;
    // alBufferData stores the caller's pointer and copies nothing, so the samples must stay in
    // memory for as long as the buffer refers to them.
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    uint32_t format = 0;
    uint32_t frequency = 0;
    // Bytes in one frame, that is one sample for every channel: 16-bit stereo gives 2 * 2 = 4.
    uint32_t frameSize = 0;
    uint32_t loopStart = 0;
    // Derived in alBufferData as size / frameSize, so 4000 bytes of 16-bit stereo make 1000
    // frames.
    uint32_t frameCount = 0;
    // Set by alBufferOwnsData. Deleting the buffer or destroying the context then passes data to
    // free(), so owned memory must come from malloc.
    uint32_t flags = 0;  // bit 0: the buffer owns its data
    uint32_t id = 0;
    std::string name = "test";
};

// A source is either on the context's in-use list (next, prev) or on its free list (nextFree).
// Deleting one moves the record to the free list with its id, and the memory is released when the
// context is destroyed.
struct ALsource_struct {
    ALsource_struct* next = nullptr;
    ALsource_struct* prev = nullptr;
    ALbuffer_struct* queueHead = nullptr;
    ALbuffer_struct* queueTail = nullptr;
    int32_t buffersQueued = 0;
    // How many buffers at the head of the queue are finished with; alSourceUnqueueBuffers refuses
    // to take more than this.
    int32_t buffersProcessed = 0;
    // Overwritten from the context's playMask each time alSourcePlay runs, so a mask set by hand
    // lasts until the next play.
    uint32_t listenerMask = 1;
    uint32_t id = 0;
    uint32_t state = AL_INITIAL;
    bool justStarted = false;
    bool unpanned = false;
    float currentGains[9] = {};
    int64_t playTime = 0;
    int32_t framesThisPass = 0;
    float pitch = 1.0f;
    // alGetSourcef answers AL_GAIN from this field, while alSourcef writes the requested value to
    // gain.
    float appliedGain = 1.0f;
    float gain = 1.0f;
    float coneOuterGain = 0.0f;
    float minGain = 0.0f;
    float maxGain = 1.0f;
    float coneInnerAngle = 360.0f;
    float coneOuterAngle = 360.0f;
    float referenceDistance = 1.0f;
    // The largest finite float, so by default distance has no practical upper limit.
    float maxDistance = 3.4028235e38f;
    float rolloffFactor = 1.0f;
    float position[3] = {};
    float velocity[3] = {};
    float direction[3] = {};
    bool sourceRelative = false;
    bool looping = false;
    uint32_t distanceModel = AL_INVERSE_DISTANCE_CLAMPED;
    // Counted in frames, not bytes or seconds; alSourcef turns seconds into frames with the
    // buffer's frequency.
    uint32_t playPosition = 0;
    // The part of a frame beyond playPosition. With 14 bits a whole frame is 16384, so 8192 is
    // half a frame.
    uint32_t fraction = 0;  // 14-bit fixed point
    float dopplerFactor = 1.0f;
    // Set directly through AL_BUFFER, or taken from the queue head when buffers are queued on a
    // source that has none. A buffer referred to here cannot be deleted.
    ALbuffer_struct* currentBuffer = nullptr;
    uint32_t sourceType = AL_UNDETERMINED;
    ALsource_struct* nextFree = nullptr;
};

// Owns its sources and buffers, in use or free, and releases them in alcDestroyContext. Hold lock
// while reading or changing the lists or the records on them.
struct ALCcontext_struct {
    // Holds one error at a time: a later error replaces an earlier one until alGetError reads and
    // clears it.
    uint32_t lastError = 0;
    uint32_t distanceModel = 0;
    float listenerPosition[3] = {};
    float listenerVelocity[3] = {};
    // With listenerAt below, the default listener looks along negative z with positive y up.
    float listenerUp[3] = {0.0f, 1.0f, 0.0f};
    float listenerAt[3] = {0.0f, 0.0f, -1.0f};
    float listenerGain = 1.0f;
    // Copied to a source when it starts, so a change affects later plays and not sources already
    // playing.
    uint32_t playMask = 1;
    // Recursive because some calls, such as alListenerfv, call others that lock again on the same
    // thread.
    std::recursive_mutex lock;  // "ALC"
    ALsource_struct* sourceHead = nullptr;
    ALsource_struct* sourceTail = nullptr;
    uint32_t nextSourceId = 1;
    ALsource_struct* freeSources = nullptr;
    ALbuffer_struct* bufferHead = nullptr;
    ALbuffer_struct* bufferTail = nullptr;
    // Ids start at 1, which leaves 0 free to mean "no buffer".
    uint32_t nextBufferId = 1;
    // Borrowed: destroying the context does not close or delete the device.
    ALCdevice_struct* device = nullptr;
};

// Format tables.
int AL_FormatChannels(ALenum format);
int AL_FormatBytes(ALenum format);

// Sources.
void alGenSources(ALsizei n, ALuint* ids);
void alDeleteSources(ALsizei n, const ALuint* ids);
void alSourcePlay(ALuint id);
void alSourceStop(ALuint id);
void alSourcePause(ALuint id);
void alSourcei(ALuint id, ALenum param, ALint value);
void alSourcef(ALuint id, ALenum param, ALfloat value);
void alSource3f(ALuint id, ALenum param, ALfloat x, ALfloat y, ALfloat z);
void alGetSourcei(ALuint id, ALenum param, ALint* value);
void alGetSourcef(ALuint id, ALenum param, ALfloat* value);
void alSourceQueueBuffers(ALuint id, ALsizei n, const ALuint* buffers);
void alSourceUnqueueBuffers(ALuint id, ALsizei n, ALuint* buffers);
void alSourceSetListenerMask(ALuint id, ALuint mask);

// Buffers.
void alGenBuffers(ALsizei n, ALuint* ids);
void alDeleteBuffers(ALsizei n, const ALuint* ids);
void alBufferData(ALuint id, ALenum format, const void* data, ALsizei size, ALsizei frequency);
ALboolean alIsBuffer(ALuint id);
void alGetBufferi(ALuint id, ALenum param, ALint* value);
void alBufferOwnsData(ALuint id);
void alBufferSetName(ALuint id, const char* name);
ALuint alBufferFromPCM(const void* data, ALsizei size, int channels, int bits, float frequency);
ALuint alBufferFromWAV(const void* image, size_t size);

// Listener and context.
void alListenerf(ALenum param, ALfloat value);
void alListener3f(ALenum param, ALfloat x, ALfloat y, ALfloat z);
void alListenerfv(ALenum param, const ALfloat* values);
void alDistanceModel(ALenum model);
void alSetPlayMask(ALuint mask);
ALenum alGetError();
ALCcontext_struct* alcCreateContext(ALCdevice_struct* device, const ALint* attributes);
bool alcMakeContextCurrent(ALCcontext_struct* context);
ALCcontext_struct* alcGetCurrentContext();
ALCdevice_struct* alcGetContextsDevice(ALCcontext_struct* context);
void alcDestroyContext(ALCcontext_struct* context);

// The library's error word, set by device opening and by failing calls.
void AL_SetError(ALenum error);

// Source and buffer lookup under the caller's lock (used by the mixer and by tests).
ALsource_struct* AL_FindSource(ALCcontext_struct* ctx, ALuint id);
ALbuffer_struct* AL_FindBuffer(ALCcontext_struct* ctx, ALuint id);

// The audio tick time (microseconds) that alSourcePlay stamps on a source.
void AL_SetAudioTickTime(int64_t micros);
