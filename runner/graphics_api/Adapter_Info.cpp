// Display adapter information through the display layer (it has no device ids; memory when it knows).
#include "runner/graphics_api/Adapter_Info.h"

#include "runner/graphics_api/Graphics_DisplayM.h"

bool Adapter_GetDeviceIDFromMonitor(int display, std::string* id) {
    (void)display;
    if (id) id->clear();
    return false;
}

void Adapter_GetVideoMemoryViaWMI(int display, uint32_t* ram) {
    if (!ram) return;
    *ram = 0;
    // Without a device id the search matches every adapter: the display layer's answer for the display.
    std::string id;
    Adapter_GetDeviceIDFromMonitor(display, &id);
    if (g_GRWindow.adapterMemory) *ram = g_GRWindow.adapterMemory(display);
}
