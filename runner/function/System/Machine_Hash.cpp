// This machine's hash, shared by the usage ping and os_get_info.
#include "runner/function/System/Machine_Hash.h"

#include "runner/core/Support/Checksum.h"
#include "runner/function/Function_DS_Internal.h"

std::string Machine_UsageHash() {
  std::string tag = DsSecure_MachineTag();
  return MD5_Hex(reinterpret_cast<const uint8_t*>(tag.data()), uint32_t(tag.size()));
}
