// Display adapter information: the video memory of the adapter that drives a display.
#pragma once

#include <cstdint>
#include <string>

// The device id of the display device on a display; false when the display layer has none to give.
bool Adapter_GetDeviceIDFromMonitor(int display, std::string* id);
// Writes the adapter's video memory in bytes to *ram: what the display layer reports, 0 when it
// cannot tell. Never fails the caller and prints nothing.
void Adapter_GetVideoMemoryViaWMI(int display, uint32_t* ram);
