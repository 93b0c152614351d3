// Asset services: defaults and the file look-up shared by sprites and backgrounds.
#include "runner/assets/Asset_Services.h"

#include <fstream>
#include <iterator>

AssetServices g_AssetServices;

namespace {
bool ReadPlain(const std::string& name, std::vector<uint8_t>& out) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}
}  // namespace

bool Asset_FileExists(const std::string& name) {
  const AssetServices& s = g_AssetServices;
  if (!s.saveFileExists && !s.bundleFileExists) return std::ifstream(name, std::ios::binary).good();
  return (s.saveFileExists && s.saveFileExists(name)) || (s.bundleFileExists && s.bundleFileExists(name));
}

bool Asset_ReadFile(const std::string& name, std::vector<uint8_t>& out) {
  const AssetServices& s = g_AssetServices;
  if (!s.readSaveFile && !s.readBundleFile) return ReadPlain(name, out);
  if (s.readSaveFile && s.readSaveFile(name, out)) return true;
  return s.readBundleFile && s.readBundleFile(name, out);
}
