// The once-per-run usage ping: its text, the compressed and encoded query and the validation value.
#include "runner/networking/Usage_Ping.h"

#include <zlib.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runner/core/Support/Checksum.h"
#include "runner/core/Support/Encoding.h"

namespace {

// The service's address and the salt words fed before and after the data of the validation digest.
constexpr const char* kUsageService = "https://usage.invalid";
// Neither salt word has a terminator, so each is fed to the digest with an explicit length of 5
// and must never be treated as a C string.
constexpr const char kSaltBefore[5] = {'z', 'b', 'u', 'p', 'a'};
constexpr const char kSaltAfter[5] = {'z', 'b', 'u', 'p', 'z'};

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Holds at most 1023 characters; vsnprintf cuts anything longer, so text of unbounded length is
// joined with + by the callers instead.
std::string Format(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

}  // namespace

UsageHttpGetFn g_UsageHttpGet = nullptr;

// Needs 24 readable bytes at raw: 0 to 3 are the enable word, 4 to 7 are skipped and 8 to 23 are
// the identifier. Copying with memcpy means raw need not be aligned.
UsageBlock UsageBlock_Read(const uint8_t* raw) {
  UsageBlock block;
  std::memcpy(&block.enable, raw, 4);
  std::memcpy(block.gameId, raw + 8, 16);
  return block;
}

std::string UrlPercentEncode(const std::string& text) {
  std::string out;
  // The unsigned type keeps bytes from 0x80 up positive, so each gives exactly two hex digits. In
  // Base64 text this turns + into %2B, / into %2F and = into %3D.
  for (unsigned char c : text) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                 c == '.' || c == '~';
    if (plain) out += char(c);
    else out += Format("%%%02X", unsigned(c));
  }
  return out;
}

std::string UsagePing_Pads(const std::vector<UsagePad>& pads) {
  uint32_t mask = 0;
  std::string list;
  for (const UsagePad& p : pads) {
    if (p.connected) {
      mask |= 1;
      list += Format("(%d,%d),", p.buttons, p.axes);
    }
    // The shift runs after every slot, the last included, so bit 0 ends up clear. Three slots with
    // the first and third connected give 1, 2, 4, 5 and finally 10, printed as 0x0000000a.
    mask <<= 1;
  }
  return Format("%d,0x%08x,", int32_t(pads.size()), mask) + list;
}

std::string UsagePing_Text(const UsagePingInfo& i, const UsageBlock& block) {
  std::string t = "{";
  t += Format("\"mID\" : \"%s\", ", i.machineHash.c_str());
  t += Format("\"mUS\" : \"%s\", ", Hex_Lower(i.headerId, 16).c_str());
  t += Format("\"mGM\" : \"%s\", ", Hex_Lower(block.gameId, 16).c_str());
  t += Format("\"gN\" : \"%s\", ", i.gameName.c_str());
  t += Format("\"gV\" : \"%d.%d.%d.%d\", ", i.version[0], i.version[1], i.version[2], i.version[3]);
  t += Format("\"osT\" : \"%d\", ", i.osType);
  // A whole version number is written in hex and any other as a decimal: 10 gives 0x0000000a and
  // 10.5 gives 10.500000.
  if (i.osVersion == std::floor(i.osVersion)) t += Format("\"osV\" : \"0x%08x\", ", unsigned(int64_t(i.osVersion)));
  else t += Format("\"osV\" : \"%f\", ", i.osVersion);
  t += Format("\"osL\" : \"%s\", ", i.osLanguage.c_str());
  t += Format("\"osR\" : \"%s\", ", i.osRegion.c_str());
  // Appended without Format, so its length is not limited; when not empty it has to end with its
  // own comma, because the next field does not start with one.
  t += i.systemDescription;
  t += Format("\"win\" : \"%d,%d\", ", i.guiWidth, i.guiHeight);
  t += Format("\"dpi\" : \"%.2f,%.2f\", ", i.dpiX, i.dpiY);
  t += Format("\"micN\" : \"%d\", ", i.audioOn ? i.recorders : 0);
  t += Format("\"aud\" : \"%s\", ", i.audioOn ? i.audioDevice.c_str() : "unknown");
  std::string pads = UsagePing_Pads(i.pads);
  t += "\"gpad\" : \"" + pads + "\" ";
  t += "}";
  return t;
}

std::string UsagePing_Address(const std::string& text, int32_t r) {
  uLong inLength = uLong(text.size() + 1);
  std::vector<uint8_t> packed(size_t(inLength) * 2 + 2);
  // Zeroed allocator fields make deflateInit use zlib's default allocator.
  z_stream z{};
  if (deflateInit(&z, 9) != Z_OK) return "";
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.c_str()));
  z.avail_in = uInt(inLength);
  z.next_out = packed.data();
  z.avail_out = uInt(packed.size());
  int rc = deflate(&z, Z_FINISH);
  size_t packedLength = size_t(z.total_out);
  deflateEnd(&z);
  // With Z_FINISH only Z_STREAM_END means the whole stream fitted into packed; a full buffer also
  // ends here.
  if (rc != Z_STREAM_END) return "";
  // Four characters for every started group of three bytes, plus the terminator: 10 packed bytes
  // need 16 + 1. The resize below drops the terminator again.
  std::string base64((packedLength + 2) / 3 * 4 + 1, '\0');
  Base64Encode(packed.data(), uint32_t(packedLength), base64.data());
  base64.resize(std::strlen(base64.c_str()));
  MD5Context ctx;
  MD5_Init(&ctx);
  MD5_Update(&ctx, reinterpret_cast<const uint8_t*>(kSaltBefore), 5);
  // The digest covers the Base64 text before percent-encoding, so the order of these steps
  // matters.
  MD5_Update(&ctx, reinterpret_cast<const uint8_t*>(base64.data()), uint32_t(base64.size()));
  MD5_Update(&ctx, reinterpret_cast<const uint8_t*>(kSaltAfter), 5);
  MD5_Final(&ctx);
  // Two bytes are read from digest + r, so 11 reaches bytes 11 and 12 of the 16.
  if (r < 0 || r > 11) r = 0;
  return std::string(kUsageService) + "/pingback?data=" + UrlPercentEncode(base64) + "&validate=" +
         Hex_Lower(ctx.digest + r, 2);
}

// True means the address was handed to httpGet, not that it arrived. No record of earlier calls is
// kept, so each successful call sends another ping.
bool SendUsagePing(const UsageBlock* block, const UsagePingInfo& info, UsageHttpGetFn httpGet) {
  if (!block || block->enable == 0 || !httpGet) return false;
  std::string address = UsagePing_Address(UsagePing_Text(info, *block), std::rand() % 12);
  if (address.empty()) return false;
  httpGet(address);
  return true;
}
