// The system summary text: comma-terminated fields for the processor, memory and each display.
#include <cstdio>

#include "platform/sys/SystemInfo.h"
#include "runner/function/Function_Services.h"
#include "runner/function/System/Function_System.h"

namespace {

// Formats one piece and adds it to the end of out. snprintf cuts a piece at 1023 characters plus
// the closing zero, so each call adds at most that much.
template <typename... Args>
void Append(std::string& out, const char* format, Args... args) {
  char piece[1024];
  std::snprintf(piece, sizeof piece, format, args...);
  out += piece;
}

}  // namespace

std::string OS_FormatSystemSummary(const SystemSummaryInput& in) {
  std::string out;
  Append(out, "\"cpu\" : \"%s\",", in.cpu.c_str());
  Append(out, "\"cpuN\" : \"%d,%d\",", in.cores, in.logical);
  Append(out, "\"w64\" : \"%s\",", in.system64 ? "64" : "32");
  Append(out, "\"phyM\" : \"0x%016llx\",", static_cast<unsigned long long>(in.physicalMemory));
  Append(out, "\"ldM\" : \"%d\",", in.memoryLoad);
  // The displays from the last to the first.
  std::string list;
  for (auto it = in.adapters.rbegin(); it != in.adapters.rend(); ++it) {
    list += "(";
    Append(list, "%d,%d,", it->width, it->height);
    Append(list, "%d,%d,", it->refresh, it->bits);
    Append(list, "'%s',", it->description.c_str());
    Append(list, "0x%08x,", it->videoMemory);
    list += ")";
  }
  // The count comes first, then one bracketed group per display: a single 1920 by 1080 display
  // gives 1,(1920,1080, and so on up to ,) while no display gives 0, with nothing after the comma.
  Append(out, "\"mon\" : \"%d,%s\",", int(in.adapters.size()), list.c_str());
  return out;
}

std::string OS_GetSystemSummary() {
  SystemSummaryInput in;
  in.cpu = zb::sys::CpuBrand();
  zb::sys::ProcessorCounts(in.cores, in.logical);
  // Decided by the pointer size of this build, so it is fixed at compile time.
  in.system64 = sizeof(void*) == 8;
  in.physicalMemory = zb::sys::PhysicalMemory();
  in.memoryLoad = zb::sys::MemoryLoad();
  // The service is optional; when it is unset, adapters is left as it was constructed.
  if (g_FunctionServices.displayAdapters) in.adapters = g_FunctionServices.displayAdapters();
  return OS_FormatSystemSummary(in);
}
