// Writes the small Ogg Vorbis files the sound tests decode (tones of known length and layout).
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// Encodes sine tones with libvorbis and writes them as Ogg files. main passes a folder and six
// fixed shapes to WriteOgg, which emits the three header packets, then feeds samples to the
// encoder and moves each finished block through packets into pages on disk. The loop runs until
// the page marked as end of stream is written, so output the encoder still holds back is not lost.
bool WriteOgg(const std::string& path, int channels, long rate, long frames, double freq) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, 0.5f) != 0) return false;
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1234);
    ogg_packet header, comm, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comm, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comm);
    ogg_stream_packetin(&os, &code);
    ogg_page og;
    // Flushing puts the headers on pages of their own, so the first audio packet starts a fresh
    // page, as Ogg Vorbis requires.
    while (ogg_stream_flush(&os, &og) != 0) {
        fwrite(og.header, 1, og.header_len, f);
        fwrite(og.body, 1, og.body_len, f);
    }
    long done = 0;
    bool eos = false;
    while (!eos) {
        // 20000 frames go in as 19 chunks of 1024 and a last one of 544; after that n is 0.
        long n = frames - done < 1024 ? frames - done : 1024;
        if (n > 0) {
            float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (long i = 0; i < n; ++i) {
                double t = static_cast<double>(done + i) / static_cast<double>(rate);
                // Channel c carries c + 1 times the base frequency: a 330 Hz stereo file has 330
                // on the left and 660 on the right.
                for (int c = 0; c < channels; ++c)
                    buf[c][i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * freq * (c + 1) * t));
            }
            done += n;
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
        } else {
            // Zero frames tell the encoder that the input is over; without this no page would
            // carry the end mark and the loop would not stop.
            vorbis_analysis_wrote(&vd, 0);
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (!eos && ogg_stream_pageout(&os, &og) != 0) {
                    fwrite(og.header, 1, og.header_len, f);
                    fwrite(og.body, 1, og.body_len, f);
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    fclose(f);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s output-folder\n", argv[0]);
        return 2;
    }
    std::string dir = argv[1];
    bool ok = WriteOgg(dir + "/tone_mono_48k.ogg", 1, 48000, 20000, 440.0) &&
              WriteOgg(dir + "/tone_mono_48k_short.ogg", 1, 48000, 13000, 660.0) &&
              WriteOgg(dir + "/tone_stereo_44k.ogg", 2, 44100, 44100, 330.0) &&
              WriteOgg(dir + "/short_stereo_5000.ogg", 2, 44100, 5000, 500.0) &&
              WriteOgg(dir + "/mono_44100.ogg", 1, 44100, 44100, 250.0) &&
              WriteOgg(dir + "/stereo_44100.ogg", 2, 44100, 44100, 250.0);
    return ok ? 0 : 1;
}
