// Asset services: defaults and the file look-up shared by sprites and backgrounds.
#include "runner/assets/Asset_Services.h"

#include "platform/sys/LoadSave.h"

AssetServices g_AssetServices;

bool Asset_FileExists(const std::string& name) {
  return LoadSave_SaveFileExists(name) || LoadSave_BundleFileExists(name);
}

bool Asset_ReadFile(const std::string& name, std::vector<uint8_t>& out) {
  if (LoadSave_SaveFileExists(name)) return LoadSave_ReadSaveFile(name, out);
  return LoadSave_ReadBundleFile(name, out);
}
