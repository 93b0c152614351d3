// Reading a usage-ping address back: its parameters and the text its data parameter carries.
#pragma once

#include <zlib.h>

#include <string>
#include <vector>

#include "runner/core/Support/Encoding.h"

namespace usagetest {

inline std::string Param(const std::string& url, const std::string& name) {
  size_t at = url.find(name + "=");
  if (at == std::string::npos) return "";
  at += name.size() + 1;
  size_t end = url.find('&', at);
  return url.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

inline std::string PercentDecode(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      out += char(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// The uncompressed bytes of the data parameter (the text and its terminator); empty when they do not inflate.
inline std::string DecodedData(const std::string& url, size_t textLimit) {
  std::string base64 = PercentDecode(Param(url, "data"));
  std::vector<uint8_t> packed(base64.size());
  uint32_t n = Base64Decode(base64.c_str(), uint32_t(packed.size()) + 1, packed.data(), false);
  std::vector<uint8_t> plain(textLimit);
  uLongf plainSize = uLongf(plain.size());
  if (uncompress(plain.data(), &plainSize, packed.data(), n) != Z_OK) return "";
  return std::string(reinterpret_cast<char*>(plain.data()), plainSize);
}

}  // namespace usagetest
