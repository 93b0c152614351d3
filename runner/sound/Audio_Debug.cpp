// Audio debug displays: the mixer's sources and queues, and one sync group's streams.
#include <cinttypes>
#include <cstdarg>
#include <cstdio>

#include "runner/sound/Audio_Ogg.h"
#include "runner/sound/QbOpenAL/alcDevice.h"

namespace {

// Draws two overlays through the host's text and rectangle calls, changing no playback settings
// itself. AudioDebug_Draw walks the current context's source list under the context lock and gives
// each playing, paused or stopped source a row, followed by its queued buffers as boxes.
// DrawSyncDebug asks OpenAL about the source of the group chosen by debugSyncGroup, then prints a
// line for each of its channels. Both build their strings with a printf-style helper.
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* fmt, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    // Text longer than 511 characters is cut to fit the buffer, with room kept for the terminator.
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

}  // namespace

void AudioDebug_Draw() {
    ALCcontext_struct* ctx = alcGetCurrentContext();
    if (!ctx) return;
    // Held until the function returns, because the source list and each buffer queue are followed
    // by raw pointers that must not change during the walk.
    std::lock_guard<std::recursive_mutex> lock(ctx->lock);
    AudioHost& h = Audio_Host();
    const float L = h.lineHeight();
    const float w3 = h.textWidth("MMM"), w5 = h.textWidth("MMMMM"), w8 = h.textWidth("MMMMMMMM");
    h.drawTextOutlined(10, 100, 0x0FF00000u, 0xFFFFFFFFu, "Audio Debug!");
    h.drawTextOutlined(10, 100 + L, 0x0FF00000u, 0xFFFFFFFFu, "Active Sources");
    // Each column starts where the previous one's width ends. The name column is two w8 wide, and
    // a longer name runs into the position column, since %-10s pads but does not cut.
    const float c1 = 10 + w3, c2 = c1 + w3, c3 = c2 + w3, c4 = c3 + w3, c5 = c4 + w5, c6 = c5 + 2 * w8;
    float y = 100 + 2 * L;
    for (ALsource_struct* s = ctx->sourceHead; s; s = s->next) {
        // The state picks the row's colour. A source in another state is skipped before y
        // advances, so it leaves no blank row.
        uint32_t colour;
        if (s->state == static_cast<uint32_t>(AL_PLAYING)) colour = 0xFFFFFFFFu;
        else if (s->state == static_cast<uint32_t>(AL_PAUSED)) colour = 0xFF00FFFFu;
        else if (s->state == static_cast<uint32_t>(AL_STOPPED)) colour = 0xFF0000FFu;
        else continue;
        ALbuffer_struct* b = s->currentBuffer;
        h.drawTextOutlined(10, y, 0x0FF00000u, colour, Format("%d", static_cast<int>(s->id)));
        h.drawTextOutlined(c1, y, 0x0FF00000u, colour, Format("%d", b ? static_cast<int>(b->id) : -1));
        h.drawTextOutlined(c2, y, 0x0FF00000u, colour, Format("%d", s->buffersProcessed));
        h.drawTextOutlined(c3, y, 0x0FF00000u, colour, Format("%d", s->buffersQueued));
        // Gain is shown as an integer scaled by 65536, so 0.5 prints as 32768.
        h.drawTextOutlined(c4, y, 0x0FF00000u, colour, Format("%d", static_cast<int>(s->appliedGain * 65536.0f)));
        h.drawTextOutlined(c5, y, 0x0FF00000u, colour, Format("%-10s", b ? b->name.c_str() : "none"));
        h.drawTextOutlined(c6, y, 0x0FF00000u, colour, Format("%08x", s->playPosition));
        float x = c6 + w8;
        for (ALbuffer_struct* q = s->queueHead; q; q = q->queueNext) {
            h.drawRect(x, y, 100, L, colour);
            h.drawTextOutlined(x + 40, y, 0x00000000u, 0xFFFF0000u, Format("%d", static_cast<int>(q->id)));
            // The marker shows progress through the current buffer: position 11025 of 44100 frames
            // lands 25 pixels into the 100-pixel box. The frame count test also prevents a
            // division by zero.
            if (q == b && q->frameCount > 0)
                h.drawRect(x + static_cast<float>(s->playPosition) * 100.0f / static_cast<float>(q->frameCount), y, 1, L,
                           0xFFFF0000u);
            x += 105;
        }
        y += L;
    }
}

void COggAudio::DrawSyncDebug() {
    int g = debugSyncGroup;
    // -1 turns the display off. Another number with no group behind it still shows how many groups
    // exist.
    if (g == -1) return;
    AudioHost& h = Audio_Host();
    const float L = h.lineHeight();
    int inUse = 0;
    for (COggSyncThread* s : syncGroups) inUse += s ? 1 : 0;
    COggSyncThread* grp = SyncGroup(g);
    if (!grp) {
        h.drawTextOutlined(10, 100, 0xFF000000u, 0xFFFFFFFFu, Format("Audio Sync Count %d", inUse));
        return;
    }
    h.drawTextOutlined(10, 100, 0xFF000000u, 0xFFFFFFFFu,
                       Format("Audio Sync Count %d Debug %d, %d channels, %d fails", inUse, g, grp->soundsAdded,
                              grp->restartCount));
    float y = 100 + 2 * L;
    ALint queued = 0, offset = 0, state = 0;
    alGetSourcei(grp->source, AL_BUFFERS_QUEUED, &queued);
    alGetSourcei(grp->source, AL_SAMPLE_OFFSET, &offset);
    alGetSourcei(grp->source, AL_SOURCE_STATE, &state);
    AudioSound* first = grp->channels.empty() ? nullptr : grp->channels[0].sound;
    int channels = first ? first->channelCount : 1;
    for (int i = 0; i < queued; ++i) {
        h.drawRect(10 + 105.0f * static_cast<float>(i), y, 100, L, 0xFFFFFFFFu);
        // Scaled so that offset * 2 * channels = 16384 spans the box: offset 2048 with two
        // channels gives 8192, or 50 pixels.
        if (i == 0)
            h.drawRect(10 + static_cast<float>(offset) * 100.0f * 2.0f * static_cast<float>(channels) / 16384.0f, y, 1, L,
                       0xFF0000FFu);
    }
    h.drawTextOutlined(10, y, 0xFF000000u, 0xFFFFFFFFu, Format("%d buffers queued", queued));
    y += 2 * L;
    // Bounded by the vector's size as well as soundsAdded, so the index stays inside channels.
    for (int c = 0; c < grp->soundsAdded && c < static_cast<int>(grp->channels.size()); ++c) {
        SOggChannel& ch = grp->channels[static_cast<size_t>(c)];
        AudioSound* s = ch.sound;
        long long total = 0;
        // The total stays 0 unless the source has left AL_INITIAL and the decoder is open; -1 asks
        // for the length of the whole stream.
        if (state != AL_INITIAL && ch.decoderOpen) total = static_cast<long long>(ov_pcm_total(&ch.vf, -1));
        int rate = 44100;
        if (s) {
            // A rate below 1 counts as not yet known, so the sound is probed before the rate is
            // read.
            if (s->sampleRate < 1) ProbeSound(s);
            rate = s->sampleRate;
        }
        uint32_t colour = s && s->gain > 0.01f ? 0xFF00FF00u : 0xFF0000FFu;
        // These states override the gain colour, which therefore shows mainly while the source
        // plays.
        if (state == AL_INITIAL) colour = 0xFF00FFFFu;
        else if (state == AL_PAUSED) colour = 0xFFFF0000u;
        else if (state == AL_STOPPED) colour = 0xFFFF00FFu;
        long long len = static_cast<long long>(ch.loopLength);
        // Position within the loop: 100000 frames written with a loop of 44100 gives 11800. A zero
        // length skips the modulo.
        long long mod = len > 0 ? static_cast<long long>(grp->framesWritten % ch.loopLength) : 0;
        h.drawTextOutlined(10, y, 0xFF000000u, colour,
                           Format("Channel %d : %s : %lld bytes %d channels %d hz synclen %lld (%lld)", c,
                                  s ? s->name.c_str() : "NULL", total, s ? s->channelCount : 1, rate, len, mod));
        y += L;
    }
}

void Audio_DrawSyncDebug() {
    if (Audio_State().ogg) Audio_State().ogg->DrawSyncDebug();
}
