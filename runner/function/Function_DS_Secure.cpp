// Secure map forms: a map's JSON text in Base64 behind a machine tag, saved to and loaded from files and buffers.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sys/LoadSave.h"
#include "platform/sys/MachineId.h"
#include "runner/core/Support/Checksum.h"
#include "runner/core/Support/Encoding.h"
#include "runner/function/Buffer/Buffer_Manager.h"
#include "runner/function/Function_DS_Internal.h"
#include "runner/function/Json/Function_Json.h"

namespace {

constexpr size_t kTagLength = 80;

// Forty hex digits of the SHA-1 of the text.
std::string Sha1Hex(const std::string& text) {
  SHA1Context ctx;
  SHA1_Init(&ctx);
  SHA1_Update(&ctx, reinterpret_cast<const uint8_t*>(text.data()), uint32_t(text.size()));
  SHA1_Result(&ctx);
  char hex[41];
  for (int i = 0; i < 5; ++i) std::snprintf(hex + 8 * i, 9, "%08x", ctx.state[i]);
  return std::string(hex, 40);
}

// The text of a map's secure form: its JSON text, or "{ }" when there is none, in Base64.
std::string SecureBody(int32_t map) {
  std::string json;
  if (!Json_EncodeMap(map, &json) || json.empty()) json = "{ }";
  std::string out(4 * ((json.size() + 2) / 3) + 1, '\0');
  Base64Encode(reinterpret_cast<const uint8_t*>(json.data()), uint32_t(json.size()), out.data());
  out.resize(std::strlen(out.c_str()));
  return out;
}

// A new map from Base64 text (decoding stops at "=" or the first character outside the alphabet); -1 when the
// decoded text is not JSON.
int32_t MapFromBody(const char* text, size_t length) {
  std::string copy(text, length);
  std::vector<uint8_t> json(copy.size() + 2);
  uint32_t n = Base64Decode(copy.c_str(), uint32_t(json.size()), json.data(), true);
  json[n] = 0;
  return Json_DecodeToMap(reinterpret_cast<const char*>(json.data()), -1);
}

// The map of a whole secure form (tag then body), or -1 when the tag is not this machine's.
int32_t MapFromSecureBytes(const uint8_t* bytes, size_t length) {
  if (length < kTagLength || !DsSecure_CheckTag(reinterpret_cast<const char*>(bytes))) return -1;
  return MapFromBody(reinterpret_cast<const char*>(bytes) + kTagLength, length - kTagLength);
}

void SetReal(RValue& r, double v) {
  RValue_Clear(&r);
  r = RValue_Real(v);
}

}  // namespace

std::string DsSecure_MachineTag() {
  // Two digests of the hashed identifier: the identifier itself never leaves this function.
  std::string first = Sha1Hex("ds secure tag\n" + Platform_MachineId());
  return first + Sha1Hex(first + "\nsecond half");
}

bool DsSecure_CheckTag(const char* tag) {
  std::string mine = DsSecure_MachineTag();
  // Five groups of two 8-character halves: all 80 characters must match.
  for (size_t group = 0; group < 5; ++group)
    for (size_t half = 0; half < 2; ++half) {
      size_t at = group * 16 + half * 8;
      if (std::memcmp(tag + at, mine.data() + at, 8) != 0) return false;
    }
  return true;
}

DS_FN(ds_map_secure_save) {
  DS_UNUSED;
  DsMutexLock lock;
  std::string text = DsSecure_MachineTag() + SecureBody(Arg_GetInt32(args, argc, 0));
  const char* name = Arg_GetString(args, argc, 1);
  if (name) LoadSave_WriteSaveFile(name, text.data(), text.size());
  SetReal(result, 0);
}

DS_FN(ds_map_secure_load) {
  DS_UNUSED;
  SetReal(result, -1);
  const char* name = Arg_GetString(args, argc, 0);
  std::vector<uint8_t> bytes;
  if (!name || !(LoadSave_ReadSaveFile(name, bytes) || LoadSave_ReadBundleFile(name, bytes))) return;
  DsMutexLock lock;
  SetReal(result, MapFromSecureBytes(bytes.data(), bytes.size()));
}

DS_FN(ds_map_secure_save_buffer) {
  DS_UNUSED;
  DsMutexLock lock;
  std::string text = DsSecure_MachineTag() + SecureBody(Arg_GetInt32(args, argc, 0));
  Buffer_Standard* buffer = Buffer_Get(Arg_GetInt32(args, argc, 1));
  SetReal(result, -1);
  if (!buffer) return;
  RValue value = RValue_Undefined();
  RValue::InitString(&value, text.c_str());
  SetReal(result, buffer->Write(eBuffer_TextNoZero, &value));
  RValue_Clear(&value);
}

DS_FN(ds_map_secure_load_buffer) {
  DS_UNUSED;
  SetReal(result, -1);
  Buffer_Standard* buffer = Buffer_Get(Arg_GetInt32(args, argc, 0));
  if (!buffer || !buffer->m_Data) return;
  // From the position to the buffer's end, never past it.
  int32_t from = std::clamp(buffer->m_Position, 0, buffer->m_Size);
  DsMutexLock lock;
  SetReal(result, MapFromSecureBytes(buffer->m_Data + from, size_t(buffer->m_Size - from)));
}
