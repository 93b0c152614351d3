// What the machine is: processor name and counts, memory, and whether a network link is up.
#pragma once

#include <cstdint>
#include <string>

namespace zb::sys {

// The processor's brand text (empty when the processor does not report one).
std::string CpuBrand();
// Physical cores and logical processors (both at least 1).
void ProcessorCounts(int& cores, int& logical);
// Total physical memory in bytes, and the percentage of it in use (0 when unknown).
uint64_t PhysicalMemory();
int MemoryLoad();
// The kernel's release as major * 65536 + minor; -1 when unknown.
int32_t KernelVersion();
// True when an interface other than loopback is up and has an address.
bool NetworkConnected();
// Bytes of the C heap in blocks now in use.
uint64_t HeapInUse();

}  // namespace zb::sys
