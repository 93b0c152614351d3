// Media commands: the interpreter (MP3 files decoded into the mixer, no CD drive), MP3 music and the CD functions.
#include "runner/sound/Sound_MCI.h"

#include <mpg123.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/sys/LoadSave.h"
#include "runner/sound/AudioHost.h"
#include "runner/sound/QbOpenAL/al.h"
#include "runner/sound/SoundDebug.h"

namespace {

// Carries out text media commands and builds the music and CD calls on top of them. Those calls
// write a command and pass it to MCI_SendString, which hands it to the replaceable interpreter if
// one is set and to Interpret otherwise. Interpret keeps open files by alias, each decoded in full
// with its own AL buffer and source, and refuses commands aimed at cdaudio, so with it the CD
// queries return 0. Music is addressed through the number in g_alias, which MP3_Play raises and
// MP3_Stop sets back to 0.
enum : uint32_t {
    kErrUnknownCommand = 1,
    kErrCannotOpen = 2,
    kErrNotOpen = 3,
    kErrNoCdDrive = 4,
    kErrBadArguments = 5,
    kErrNoOutput = 6,
    kErrAliasInUse = 7,
};

struct MediaFile {
    std::vector<int16_t> pcm;
    ALuint buffer = 0;
    ALuint source = 0;
};

// Keyed by lower-case alias, so lookups must lower their key too. MediaFile has no destructor of
// its own: call CloseFile before dropping an entry, or its AL buffer and source stay allocated.
std::map<std::string, std::unique_ptr<MediaFile>> g_open;
// Number in the alias of the current music: 3 stands for MediaFile3, 0 for no music.
int g_alias = 0;
float g_musicVolume = 1.0f;

// Splits at spaces but keeps a quoted part whole and drops its quotes: open "a b.mp3" type gives
// the three words open, a b.mp3 and type. Paths with spaces depend on this.
std::vector<std::string> Tokenise(const std::string& s) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == ' ') ++i;
        if (i >= s.size()) break;
        std::string tok;
        if (s[i] == '"') {
            size_t end = s.find('"', i + 1);
            // With no closing quote the word runs to the end of the text; i then lands one past
            // the size, which ends the loop.
            if (end == std::string::npos) end = s.size();
            tok = s.substr(i + 1, end - i - 1);
            i = end + 1;
        } else {
            size_t end = s.find(' ', i);
            if (end == std::string::npos) end = s.size();
            tok = s.substr(i, end - i);
            i = end;
        }
        out.push_back(tok);
    }
    return out;
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>((c >= 'A' && c <= 'Z') ? c + 32 : c);
    return s;
}

// Decodes the whole file into 16-bit stereo samples appended to pcm, and stores the sample rate in
// rate. On false, pcm may hold a partial result that the caller must discard.
bool DecodeMp3(const std::string& path, std::vector<int16_t>* pcm, long* rate) {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
    int err = 0;
    mpg123_handle* mh = mpg123_new(nullptr, &err);
    if (!mh) return false;
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // Clears the accepted output formats, then allows just 16-bit stereo at each rate the library
    // supports. The file keeps its own rate, and OpenFile can rely on AL_FORMAT_STEREO16.
    mpg123_format_none(mh);
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i) mpg123_format(mh, rates[i], MPG123_STEREO, MPG123_ENC_SIGNED_16);
    bool ok = mpg123_open(mh, path.c_str()) == MPG123_OK;
    int channels = 0, encoding = 0;
    if (ok) ok = mpg123_getformat(mh, rate, &channels, &encoding) == MPG123_OK;
    if (ok) {
        unsigned char buf[16384];
        size_t done = 0;
        int r;
        // A new-format result is a notice and not a failure, so reading goes on. done counts bytes
        // and pcm counts 16-bit samples: a full buffer of 16384 bytes adds 8192 samples, or 4096
        // stereo frames.
        while ((r = mpg123_read(mh, buf, sizeof buf, &done)) == MPG123_OK || r == MPG123_NEW_FORMAT) {
            size_t old = pcm->size();
            pcm->resize(old + done / 2);
            memcpy(pcm->data() + old, buf, done);
        }
        // The final read can report the end and still deliver bytes, which the loop above has not
        // stored.
        if (done > 0 && r == MPG123_DONE) {
            size_t old = pcm->size();
            pcm->resize(old + done / 2);
            memcpy(pcm->data() + old, buf, done);
        }
        // A decoding error partway fails the whole file, as does one that yields no samples.
        ok = r == MPG123_DONE && !pcm->empty();
        mpg123_close(mh);
    }
    mpg123_delete(mh);
    return ok;
}

void CloseFile(MediaFile* f) {
    if (f->source) {
        alSourceStop(f->source);
        // AL refuses to delete a buffer that is still attached to a source, so it is detached
        // first and deleted last.
        alSourcei(f->source, AL_BUFFER, 0);
        alDeleteSources(1, &f->source);
    }
    if (f->buffer) alDeleteBuffers(1, &f->buffer);
}

uint32_t OpenFile(const std::vector<std::string>& t, std::string*) {
    // open <path> type mpegvideo alias <name>
    if (t.size() != 6 || Lower(t[2]) != "type" || Lower(t[3]) != "mpegvideo" || Lower(t[4]) != "alias")
        return kErrBadArguments;
    // The AL calls below need a current context, so this is tested before time is spent on
    // decoding.
    if (!alcGetCurrentContext()) return kErrNoOutput;
    std::string alias = Lower(t[5]);
    if (g_open.count(alias)) return kErrAliasInUse;
    auto f = std::make_unique<MediaFile>();
    long rate = 0;
    if (!DecodeMp3(t[1], &f->pcm, &rate)) return kErrCannotOpen;
    alGenBuffers(1, &f->buffer);
    // The size is in bytes, two for each sample.
    alBufferData(f->buffer, AL_FORMAT_STEREO16, f->pcm.data(), static_cast<ALsizei>(f->pcm.size() * 2),
                 static_cast<ALsizei>(rate));
    alGenSources(1, &f->source);
    // A source placed at the listener's own position, and relative to it, keeps music independent
    // of where the listener moves.
    alSourcei(f->source, AL_SOURCE_RELATIVE, 1);
    alSource3f(f->source, AL_POSITION, 0, 0, 0);
    alSourcei(f->source, AL_DISTANCE_MODEL, AL_NONE);
    alSourcei(f->source, AL_UNPANNED, 1);
    alSourcef(f->source, AL_GAIN, 1.0f);
    alSourcef(f->source, AL_PITCH, 1.0f);
    alSourcei(f->source, AL_LOOPING, 0);
    alSourcei(f->source, AL_BUFFER, static_cast<ALint>(f->buffer));
    // Takes any pending AL error off the queue, so that a later check elsewhere does not report it
    // as its own.
    alGetError();
    g_open[alias] = std::move(f);
    return 0;
}

// Tests run from general to specific: empty text, cdaudio, open, unknown verb, unknown alias, then
// the arguments of the verb. The first failing test decides the error code.
uint32_t Interpret(const std::string& command, std::string* reply) {
    // Cleared up front so that a failing command leaves an empty reply, which the callers below
    // read as not playing or no disc.
    if (reply) reply->clear();
    std::vector<std::string> t = Tokenise(command);
    if (t.empty()) return kErrUnknownCommand;
    std::string verb = Lower(t[0]);
    // Comes before the verb is examined, so even open cdaudio or an unknown verb aimed at cdaudio
    // gets the no-drive error.
    if (t.size() >= 2 && Lower(t[1]) == "cdaudio") return kErrNoCdDrive;
    if (verb == "open") return t.size() >= 2 ? OpenFile(t, reply) : kErrBadArguments;
    if (t.size() < 2) return kErrUnknownCommand;
    auto it = g_open.find(Lower(t[1]));
    static const char* const kKnown[] = {"set", "play", "status", "seek", "stop", "close", "setaudio", "pause", "resume"};
    bool known = false;
    for (const char* k : kKnown) known = known || verb == k;
    // Tested before the alias, so for an alias that is not open, jump x gives kErrUnknownCommand
    // while play x gives kErrNotOpen.
    if (!known) return kErrUnknownCommand;
    if (it == g_open.end()) return kErrNotOpen;
    MediaFile* f = it->second.get();
    std::vector<std::string> rest(t.begin() + 2, t.end());
    for (std::string& s : rest) s = Lower(s);
    if (verb == "set") {
        bool ok = (rest == std::vector<std::string>{"time", "format", "milliseconds"}) ||
                  (rest == std::vector<std::string>{"seek", "exactly", "on"});
        return ok ? 0u : static_cast<uint32_t>(kErrBadArguments);
    }
    if (verb == "play") {
        if (!rest.empty() && rest != std::vector<std::string>{"repeat"}) return kErrBadArguments;
        // Set on each play, so a plain play also ends the looping left by an earlier play with
        // repeat.
        alSourcei(f->source, AL_LOOPING, rest.empty() ? 0 : 1);
        alSourcePlay(f->source);
        return 0;
    }
    if (verb == "status") {
        if (rest != std::vector<std::string>{"mode"}) return kErrBadArguments;
        ALint st = 0;
        alGetSourcei(f->source, AL_SOURCE_STATE, &st);
        if (reply) *reply = st == AL_PLAYING ? "playing" : st == AL_PAUSED ? "paused" : "stopped";
        return 0;
    }
    if (verb == "seek") {
        if (rest != std::vector<std::string>{"to", "start"}) return kErrBadArguments;
        alSourcef(f->source, AL_SAMPLE_OFFSET, 0.0f);
        return 0;
    }
    if (verb == "stop" || verb == "pause") {
        if (!rest.empty()) return kErrBadArguments;
        verb == "stop" ? alSourceStop(f->source) : alSourcePause(f->source);
        return 0;
    }
    if (verb == "resume") {
        ALint st = 0;
        alGetSourcei(f->source, AL_SOURCE_STATE, &st);
        // Playing a stopped source would start it from the beginning, so resume acts only on a
        // paused one and otherwise succeeds without effect.
        if (st == AL_PAUSED) alSourcePlay(f->source);
        return 0;
    }
    if (verb == "close") {
        if (!rest.empty()) return kErrBadArguments;
        CloseFile(f);
        g_open.erase(it);
        return 0;
    }
    // setaudio <alias> volume to <n>
    if (rest.size() != 3 || rest[0] != "volume" || rest[1] != "to") return kErrBadArguments;
    char* end = nullptr;
    long n = strtol(rest[2].c_str(), &end, 10);
    // The number must reach the end of the word: 500 passes, while 500x and -1 are refused.
    if (!end || *end || n < 0) return kErrBadArguments;
    // Volumes are in thousandths: 500 becomes a gain of 0.5 and 1000 leaves the level unchanged.
    alSourcef(f->source, AL_GAIN, static_cast<float>(n) / 1000.0f);
    return 0;
}

// The error text of the last failing call, filled before each error line.
std::string ErrorText(uint32_t e) { return MCI_GetErrorString(e); }

// Reads leading digits and gives 0 for empty or non-numeric text, so a failed query counts as 0.
int ReadInt(const std::string& s) { return atoi(s.c_str()); }

// The error codes are ignored: only the exact reply true counts as a disc being present.
bool Present() {
    std::string r;
    MCI_SendString("open cdaudio", nullptr);
    MCI_SendString("status cdaudio media present", &r);
    return r == "true";
}

std::string StatusReply(const char* cmd) {
    std::string r;
    MCI_SendString(cmd, &r);
    // Replies are cut to 19 characters, enough for the short numbers, modes and positions asked
    // for here.
    if (r.size() > 19) r.resize(19);
    return r;
}

}  // namespace

std::function<uint32_t(const std::string& command, std::string* reply)> g_MCIInterpreter;

uint32_t MCI_SendString(const std::string& command, std::string* reply) {
    // The replacement sees every command, including those the built-in interpreter refuses, which
    // lets CD calls get real answers.
    if (g_MCIInterpreter) return g_MCIInterpreter(command, reply);
    return Interpret(command, reply);
}

std::string MCI_GetErrorString(uint32_t e) {
    switch (e) {
        case 0: return "";
        case kErrUnknownCommand: return "The command is not known.";
        case kErrCannotOpen: return "The file could not be opened or decoded.";
        case kErrNotOpen: return "The device or alias is not open.";
        case kErrNoCdDrive: return "There is no CD audio drive.";
        case kErrBadArguments: return "The command's arguments are not valid.";
        case kErrNoOutput: return "The sound output is not started.";
        case kErrAliasInUse: return "The alias is already in use.";
        default: return "Unknown media error.";
    }
}


// Releases the AL objects of each file before the table is emptied. g_alias is left as it is.
void MCI_CloseAll() {
    for (auto& [name, f] : g_open) CloseFile(f.get());
    g_open.clear();
}

void MCI_Reset() {
    MCI_CloseAll();
    g_MCIInterpreter = nullptr;
    g_alias = 0;
    g_musicVolume = 1.0f;
}

// ---- MP3 music ----

void MP3_Play(const std::string& name, bool loop) {
    // A name that starts with a slash or backslash is used as a full path; others are looked up in
    // the bundle.
    std::string path = (!name.empty() && (name[0] == '\\' || name[0] == '/')) ? name : LoadSave_BundleFileName(name);
    // Keeps the open command within cmd: 1023 path characters plus the fixed words and the alias
    // number stay below 1100.
    if (path.size() > 1023) path.resize(1023);
    ++g_alias;
    char cmd[1100];
    uint32_t e;
    snprintf(cmd, sizeof cmd, "open \"%s\" type mpegvideo alias MediaFile%d", path.c_str(), g_alias);
    // A failure here and in the steps below is logged and the next command is still sent, so one
    // bad file can produce several log lines.
    if ((e = MCI_SendString(cmd, nullptr)) != 0)
        Sound_Log("error opening mp3 file %s - %s\n", path.c_str(), ErrorText(e).c_str());
    snprintf(cmd, sizeof cmd, "set MediaFile%d time format milliseconds", g_alias);
    if ((e = MCI_SendString(cmd, nullptr)) != 0)
        Sound_Log("error opening set file time format for %s - %s\n", path.c_str(), ErrorText(e).c_str());
    snprintf(cmd, sizeof cmd, "set MediaFile%d seek exactly on", g_alias);
    if ((e = MCI_SendString(cmd, nullptr)) != 0)
        Sound_Log("error opening set file seek exactly for %s - %s\n", path.c_str(), ErrorText(e).c_str());
    snprintf(cmd, sizeof cmd, loop ? "play MediaFile%d repeat" : "play MediaFile%d", g_alias);
    if ((e = MCI_SendString(cmd, nullptr)) != 0)
        Sound_Log("error playing file for %s - %s\n", path.c_str(), ErrorText(e).c_str());
    // OpenFile creates the source at full gain, so the stored music volume has to be applied once
    // the file is open.
    MP3_SetVolume(g_musicVolume);
}

namespace {
// Gives playing, paused or stopped. When the built-in interpreter reports an error the reply is
// empty, so both queries below answer false.
std::string Mode() {
    char cmd[64];
    snprintf(cmd, sizeof cmd, "status MediaFile%d mode", g_alias);
    std::string r;
    if (uint32_t e = MCI_SendString(cmd, &r)) Sound_Log("error getting mp3 status - %s\n", ErrorText(e).c_str());
    return r;
}
}  // namespace

bool MP3_IsPlayingOrPaused() {
    std::string m = Mode();
    return m == "playing" || m == "paused";
}

bool MP3_IsPlaying() { return Mode() == "playing"; }

void MP3_Stop() {
    if (g_alias == 0 || !MP3_IsPlayingOrPaused()) return;
    char cmd[64];
    uint32_t e;
    snprintf(cmd, sizeof cmd, "seek MediaFile%d to start", g_alias);
    if ((e = MCI_SendString(cmd, nullptr)) != 0) Sound_Log("error stopping mp3 file seeking - %s\n", ErrorText(e).c_str());
    snprintf(cmd, sizeof cmd, "stop MediaFile%d", g_alias);
    if ((e = MCI_SendString(cmd, nullptr)) != 0) Sound_Log("error stopping mp3 - %s\n", ErrorText(e).c_str());
    // Close drops the alias, so it has to follow the seek and the stop that still use it.
    snprintf(cmd, sizeof cmd, "close MediaFile%d", g_alias);
    if ((e = MCI_SendString(cmd, nullptr)) != 0) Sound_Log("error closing mp3 - %s\n", ErrorText(e).c_str());
    g_alias = 0;
}

void MP3_SetVolume(float v) {
    if (g_alias == 0) return;
    // Converted to the thousandths that setaudio expects: 0.25 is sent as 250. Fractions beyond
    // that are cut off.
    int n = static_cast<int>(v * 1000.0f);
    char cmd[96];
    snprintf(cmd, sizeof cmd, "setaudio MediaFile%d volume to %d", g_alias, n);
    if (uint32_t e = MCI_SendString(cmd, nullptr))
        Sound_Log("error setting mp3 volume to %g(%d) - %s\n", static_cast<double>(v), n, ErrorText(e).c_str());
}

int MP3_AliasNumber() { return g_alias; }
float MP3_MusicVolume() { return g_musicVolume; }
// Stores the level for the next MP3_Play; music already playing changes only through
// MP3_SetVolume.
void MP3_SetMusicVolume(float v) { g_musicVolume = v; }

// ---- CD audio ----

void CD_Init() {
    MCI_SendString("close cdaudio", nullptr);
    MCI_SendString("open cdaudio", nullptr);
}

int CD_Present() { return Present() ? 1 : 0; }

int CD_Number() {
    MCI_SendString("open cdaudio", nullptr);
    if (!Present()) return 0;
    return ReadInt(StatusReply("status cdaudio number of tracks"));
}

int CD_Playing() {
    MCI_SendString("open cdaudio", nullptr);
    if (!Present()) return 0;
    return StatusReply("status cdaudio mode") == "playing" ? 1 : 0;
}

int CD_Paused() {
    MCI_SendString("open cdaudio", nullptr);
    if (!Present()) return 0;
    std::string m = StatusReply("status cdaudio mode");
    // A stopped disc counts as paused too.
    return m == "paused" || m == "stopped" ? 1 : 0;
}

int CD_Track() {
    MCI_SendString("open cdaudio", nullptr);
    MCI_SendString("set cdaudio time format tmsf wait", nullptr);
    if (!Present()) return 0;
    // In tmsf format the position starts with a two-digit track, so 05:01:20:00 gives 5.
    return ReadInt(StatusReply("status cdaudio position").substr(0, 2));
}

int CD_Length() {
    MCI_SendString("open cdaudio", nullptr);
    MCI_SendString("set cdaudio time format ms wait", nullptr);
    int n = 0;
    bool present = Present();
    if (present) n = ReadInt(StatusReply("status cdaudio length wait"));
    // The format belongs to the device and outlasts the call, so it is put back to tmsf after a
    // query in milliseconds.
    MCI_SendString("set cdaudio time format tmsf wait", nullptr);
    return present ? n : 0;
}

int CD_TrackLength(int track) {
    MCI_SendString("open cdaudio", nullptr);
    // CD_Number is 0 without a disc, so every track is refused then, before the time format is
    // touched.
    if (track < 1 || track > CD_Number()) return 0;
    MCI_SendString("set cdaudio time format milliseconds wait", nullptr);
    int n = 0;
    if (Present()) {
        char cmd[64];
        snprintf(cmd, sizeof cmd, "status cdaudio length track %d", track);
        n = ReadInt(StatusReply(cmd));
    }
    MCI_SendString("set cdaudio time format tmsf wait", nullptr);
    return n;
}

int CD_Position() {
    MCI_SendString("open cdaudio", nullptr);
    MCI_SendString("set cdaudio time format milliseconds wait", nullptr);
    int n = 0;
    if (Present()) n = ReadInt(StatusReply("status cdaudio position"));
    MCI_SendString("set cdaudio time format tmsf wait", nullptr);
    return n;
}

int CD_TrackPosition() {
    MCI_SendString("open cdaudio", nullptr);
    MCI_SendString("set cdaudio time format tmsf wait", nullptr);
    if (!Present()) return 0;
    std::string r = StatusReply("status cdaudio position");
    // A reply of 02:03:15:10 has its minutes at character 3 and its seconds at 6: 3 and 15 give
    // 195000 ms. A reply too short for a field counts it as 0, and frames are ignored.
    int minutes = r.size() > 4 ? ReadInt(r.substr(3, 2)) : 0;
    int seconds = r.size() > 7 ? ReadInt(r.substr(6, 2)) : 0;
    return (minutes * 60 + seconds) * 1000;
}

void CD_Play(int first, int last) {
    if (!Present()) return;
    MCI_SendString("set cdaudio time format tmsf wait", nullptr);
    if (last < first) return;
    if (first < 1) first = 1;
    char cmd[64];
    // The end position is where playing stops, so the start of the following track is given:
    // tracks 2 to 4 become from 2 to 5. For the last track there is no such start, and the end is
    // left out.
    if (last >= CD_Number())
        snprintf(cmd, sizeof cmd, "play cdaudio from %d", first);
    else
        snprintf(cmd, sizeof cmd, "play cdaudio from %d to %d", first, last + 1);
    MCI_SendString(cmd, nullptr);
}

void CD_Stop() { if (Present()) MCI_SendString("stop cdaudio", nullptr); }
void CD_Pause() { if (Present()) MCI_SendString("pause cdaudio", nullptr); }
void CD_Resume() { if (Present()) MCI_SendString("play cdaudio", nullptr); }

void CD_SetPosition(int ms) {
    if (!Present()) return;
    MCI_SendString("set cdaudio time format milliseconds wait", nullptr);
    char cmd[64];
    // Play would start a disc that is not running, so in that case the position is moved with seek
    // instead.
    if (CD_Playing())
        snprintf(cmd, sizeof cmd, "play cdaudio from %d", ms);
    else
        snprintf(cmd, sizeof cmd, "seek cdaudio to %d", ms);
    MCI_SendString(cmd, nullptr);
    MCI_SendString("set cdaudio time format tmsf", nullptr);
}

void CD_SetTrackPosition(int ms) {
    if (!Present()) return;
    int track = CD_Track();
    if (track <= 0) return;
    // For 195500 ms on track 2 this gives 3 minutes and 15 seconds, sent as 2:3:15; the remaining
    // 500 ms are dropped.
    int minutes = ms / 60000;
    int seconds = (ms - minutes * 60000) / 1000;
    char pos[48];
    snprintf(pos, sizeof pos, "%d:%d:%d", track, minutes, seconds);
    MCI_SendString("set cdaudio time format tmsf wait", nullptr);
    std::string cmd = (CD_Playing() ? "play cdaudio from " : "seek cdaudio to ") + std::string(pos);
    MCI_SendString(cmd, nullptr);
    MCI_SendString("set cdaudio time format tmsf", nullptr);
}

void CD_OpenDoor() {
    MCI_SendString("open cdaudio", nullptr);
    MCI_SendString("set cdaudio door open", nullptr);
}

void CD_CloseDoor() {
    MCI_SendString("open cdaudio", nullptr);
    MCI_SendString("set cdaudio door closed", nullptr);
}

std::string MCI_Command(const std::string& command) {
    std::string reply;
    MCI_SendString(command, &reply);
    if (reply.size() > 255) reply.resize(255);
    return reply;
}
