// The high-score table's file "hiscore.dat" in the save area: its image, its reader and when it is written.
#include "platform/sys/LoadSave.h"
#include "runner/function/System/HighScore_Table.h"
#include "runner/function/System/System_Internal.h"

namespace {

// A stored name longer than this ends the reading, so no longer one is written.
constexpr uint32_t kLongestName = 256;

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

uint32_t GetU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Walks an image without reading past its end.
struct Reader {
  const uint8_t* data;
  size_t size, pos = 0;
  bool Has(size_t n) const { return n <= size - pos; }
  uint32_t U32() {
    uint32_t v = GetU32(data + pos);
    pos += 4;
    return v;
  }
};

// One place from the reader; false when the image ends or holds a name too long to be one.
bool ReadPlace(Reader& in, int32_t place) {
  if (!in.Has(4)) return false;
  uint32_t length = in.U32();
  int32_t score = HighScore_GetValue(place);
  if (length > kLongestName) {
    HighScore_Set(place, "", score);
    return false;
  }
  size_t padded = (size_t(length) + 3) & ~size_t(3);
  if (!in.Has(padded + 4)) return false;
  std::string name(reinterpret_cast<const char*>(in.data + in.pos), length);
  in.pos += padded;
  HighScore_Set(place, name.c_str(), int32_t(in.U32()));
  return true;
}

}  // namespace

void HighScore_InitTable() {
  HighScore_SetDefaultName("<nobody>");
  HighScore_Clear();
}

std::vector<uint8_t> HighScore_Encode() {
  std::vector<uint8_t> out = {'H', 'I', 'S', 'C', 0, 0, 0, 0};
  for (int32_t place = 1; place <= 10; ++place) {
    std::string name = HighScore_GetName(place);
    if (name.size() > kLongestName) name.resize(kLongestName);
    PutU32(out, uint32_t(name.size()));
    out.insert(out.end(), name.begin(), name.end());
    out.insert(out.end(), (4 - name.size() % 4) % 4, uint8_t(0xF0));
    PutU32(out, uint32_t(HighScore_GetValue(place)));
  }
  uint32_t size = uint32_t(out.size());
  for (int i = 0; i < 4; ++i) out[4 + i] = uint8_t(size >> (8 * i));
  return out;
}

void HighScore_Decode(const uint8_t* data, size_t size) {
  HighScore_SetChanged(false);
  if (!data || size < 8 || std::string(reinterpret_cast<const char*>(data), 4) != "HISC") return;
  if (GetU32(data + 4) > size) return;
  Reader in{data, size, 8};
  for (int32_t place = 1; place <= 10 && ReadPlace(in, place); ++place) {
  }
}

void HighScore_LoadFile() {
  std::vector<uint8_t> data;
  if (!zbsys::InSaveArea(kHighScoreFile) || !LoadSave_ReadSaveFile(kHighScoreFile, data)) {
    HighScore_SetChanged(false);
    return;
  }
  HighScore_Decode(data.data(), data.size());
}

void HighScore_SaveIfChanged() {
  if (!HighScore_Changed()) return;
  std::vector<uint8_t> image = HighScore_Encode();
  LoadSave_WriteSaveFile(kHighScoreFile, image.data(), image.size());
  HighScore_SetChanged(false);
}
