// Readers of the sound, audio-group, audio-data, shader and embedded-image chunks.
#include "runner/assets/Asset_Chunks.h"

#include "runner/assets/Runner_Form.h"

namespace {
// Reads five kinds of asset chunk into file-level tables, which the accessors hand out as const
// references. The list chunks share one pattern: ChunkList checks the length and gets the count,
// ListItem finds each record, and FormView does the reading. The embedded-image chunk has its own
// header and a flat array of pairs. Audio records point straight into the memory at f.base, so
// that memory must stay in place as long as the table is used.
std::vector<SoundChunkRecord> s_Sounds;
std::vector<const char*> s_Groups;
std::vector<AudioDataRecord> s_Audio;
std::vector<ShaderChunkRecord> s_Shaders;
std::vector<EmbeddedImage> s_Embedded;

// The length is tested before the count is read, because the count itself takes the first four
// bytes.
uint32_t ChunkList(FormView& f, uint32_t length, uint64_t c, const char* tag) {
  if (length < 4) FormView::Fail(std::string(tag) + " chunk is shorter than its count");
  return f.ListCount(c);
}
}  // namespace

void SoundChunk_Reset() {
  s_Sounds.clear();
  s_Groups.clear();
  s_Audio.clear();
}

bool SoundChunk_Load(FormView& f, uint64_t c, uint32_t length) {
  uint32_t n = ChunkList(f, length, c, "SOND");
  // Sized up front so that a sound's position equals its list index even when some references are
  // zero.
  s_Sounds.assign(n, SoundChunkRecord{});
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t r = f.ListItem(c, i);
    if (!r) continue;
    f.Need(r, 36, "a sound record");
    SoundChunkRecord& s = s_Sounds[i];
    s.name = f.StrAt(r);
    s.kind = f.U32(r + 4);
    s.extension = f.StrAt(r + 8);
    s.fileName = f.StrAt(r + 12);
    s.effects = f.U32(r + 16);
    s.volume = f.F32(r + 20);
    s.pitch = f.F32(r + 24);
    s.group = f.I32(r + 28);
    s.audioIndex = f.I32(r + 32);
  }
  return true;
}

bool AudioGroupChunk_Load(FormView& f, uint64_t c, uint32_t length) {
  uint32_t n = ChunkList(f, length, c, "AGRP");
  s_Groups.assign(n, nullptr);
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t r = f.ListItem(c, i);
    if (r) s_Groups[i] = f.StrAt(r);
  }
  return true;
}

bool AudioDataChunk_Load(FormView& f, uint64_t c, uint32_t length) {
  uint32_t n = ChunkList(f, length, c, "AUDO");
  s_Audio.assign(n, AudioDataRecord{nullptr, 0});
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t r = f.ListItem(c, i);
    if (!r) continue;
    uint32_t len = f.U32(r);
    // The sum is widened to 64 bits so that an offset near the 32-bit limit cannot wrap around
    // before the check.
    f.Need(uint64_t(r) + 4, len, "audio data");
    s_Audio[i] = {f.base + r + 4, len};
  }
  return true;
}

const std::vector<SoundChunkRecord>& SoundChunk_Records() { return s_Sounds; }
const std::vector<const char*>& AudioGroupChunk_Names() { return s_Groups; }
const std::vector<AudioDataRecord>& AudioDataChunk_Records() { return s_Audio; }

void ShaderChunk_Reset() { s_Shaders.clear(); }

bool ShaderChunk_Load(FormView& f, uint64_t c, uint32_t length) {
  uint32_t n = ChunkList(f, length, c, "SHDR");
  s_Shaders.clear();
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t r = f.ListItem(c, i);
    // Zero references add nothing here, so later shaders move up, unlike in the sound tables.
    if (!r) continue;
    ShaderChunkRecord s{};
    s.name = f.StrAt(r);
    uint32_t type = f.U32(r + 4);
    s.type = type & 0x7FFFFFFF;
    for (int k = 0; k < 8; ++k) s.sources[k] = f.StrAt(r + 8 + 4 * uint64_t(k));
    uint32_t na = f.ListCount(r + 40);
    // The fixed part is 8 bytes of name and type, 32 of sources and 4 of attribute count, 44 in
    // all; two attributes make it 52.
    f.Claim(r, 44 + 4 * uint64_t(na), "a shader record");
    for (uint32_t a = 0; a < na; ++a) s.attributes.push_back(f.Str(f.ListItem(r + 40, a)));
    // The top bit of the type word says that blob data follows the attributes; it is masked out of
    // s.type above.
    if (type & 0x80000000u) {
      uint64_t t = r + 44 + uint64_t(na) * 4;
      s.blobVersion = f.U32(t);
      int pairs = s.blobVersion >= 2 ? 6 : s.blobVersion >= 1 ? 4 : 0;
      for (int k = 0; k < pairs; ++k) {
        uint32_t off = f.U32(t + 4 + 8 * uint64_t(k)), size = f.U32(t + 8 + 8 * uint64_t(k));
        // The first four blobs are fetched with their size. The last two keep a bare pointer, null
        // for offset 0, and no size is stored for them.
        s.blobs[k] = k < 4 ? f.Ptr(off, size, "a shader blob") : (off ? f.base + off : nullptr);
        if (k < 4) s.blobSizes[k] = size;
        if (k >= 4 && off) f.Need(off, 0, "a shader blob");
      }
    }
    s_Shaders.push_back(std::move(s));
  }
  return true;
}

const std::vector<ShaderChunkRecord>& ShaderChunk_Records() { return s_Shaders; }

void EmbeddedImages_Reset() { s_Embedded.clear(); }

bool EmbeddedImages_Load(FormView& f, uint64_t c, uint32_t length) {
  if (length < 8) FormView::Fail("EMBI chunk is too short");
  // Any other first word returns false and leaves the existing table as it was.
  if (f.U32(c) != 1) return false;
  uint32_t n = f.U32(c + 4);
  // Multiplied in 64 bits so a huge count cannot wrap. A length of 24 leaves 16 bytes, room for
  // two pairs.
  if (uint64_t(n) * 8 > length - 8) FormView::Fail("EMBI chunk counts more images than it holds");
  s_Embedded.clear();
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t name = f.U32(c + 8 + 8 * uint64_t(i)), entry = f.U32(c + 12 + 8 * uint64_t(i));
    s_Embedded.push_back({f.Str(name), reinterpret_cast<TPageEntry*>(f.Record(entry, 22, 2, "an embedded image"))});
  }
  return true;
}

const std::vector<EmbeddedImage>& EmbeddedImages() { return s_Embedded; }
