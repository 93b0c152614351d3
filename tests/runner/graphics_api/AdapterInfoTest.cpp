// Adapter information: the display layer's answer when it has one, else the failure value 0.
#include <gtest/gtest.h>

#include "runner/graphics_api/Adapter_Info.h"
#include "runner/graphics_api/Graphics_DisplayM.h"

namespace {

TEST(AdapterInfo, VideoMemoryComesFromTheDisplayLayerOrIsZero) {
    struct Case {
        bool hook;
        int display;
        uint32_t expected;
    };
    const Case cases[] = {{false, 0, 0}, {true, 0, 268435456u}, {true, 1, 0}, {true, 2, 4294967295u}};
    for (const Case& c : cases) {
        if (c.hook)
            g_GRWindow.adapterMemory = [](int d) { return d == 0 ? 268435456u : d == 2 ? 4294967295u : 0u; };
        uint32_t ram = 12345;
        Adapter_GetVideoMemoryViaWMI(c.display, &ram);
        EXPECT_EQ(ram, c.expected) << c.display;
        g_GRWindow.adapterMemory = nullptr;
    }
    std::string id = "stale";
    EXPECT_FALSE(Adapter_GetDeviceIDFromMonitor(0, &id));
    EXPECT_EQ(id, "");  // a defined, empty id
}

} // namespace
