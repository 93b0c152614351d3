// Game controllers that are not XInput pads: their device records, the pad pool and slots 4-11.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runner/function/Function_Services.h"

class CGamepad;
struct CGamepadMapping;

// A recorded object: kind 0 button, 1 axis, 2 hat; its byte offset in DInputState; its index within its kind.
struct DInputObject {
  uint32_t offset = 0, kind = 0, index = 0;
};

constexpr int32_t kDInputMaxObjects = 256;
constexpr int32_t kDInputPads = 8;

struct CDInputDevice {
  CDInputDevice* next = nullptr;
  int32_t instanceId = -1;         // stands for the instance GUID
  uint8_t productGuid[16] = {};    // product/vendor word, six zero bytes, "PIDVID"
  bool open = false;
  DInputState state = {};          // the last reading
  std::string name;                // the instance name, or the mapping's name
  std::string productName;         // the product name, or the mapping's name; the pad's description
  CGamepad* pad = nullptr;         // none when no pad was free
  CGamepadMapping* mapping = nullptr;
  int32_t buttonCount = 0, hatCount = 0, axisCount = 0;
  DInputObject objects[kDInputMaxObjects];
  int32_t objectCount = 0, sliderCount = 0;
};

// The product GUID of a vendor and product id.
void DInput_ProductGuid(uint16_t vendor, uint16_t product, uint8_t out[16]);
// Whether the product is an XInput pad (shown in slots 0-3): the three fixed ids or an Xbox 360 or One type.
bool DInput_IsXInputDevice(const uint8_t productGuid[16]);

// Makes the eight pads (128 buttons, 40 axes) and the free-pad stack; pool 0 is handed out first.
void DInput_CreatePadPool();
// Deletes the pool's pads and takes them out of their slots.
void DInput_FreePadPool();
// Enumerates and sets up the attached controllers, then makes the slots; the number set up, -1 when
// off or not available.
int32_t DInput_Init();
// Each listed device (at most n) takes a free pad; slots 4 .. 4 + n - 1 get pool 0 .. n - 1.
void DInput_AssignPads(int32_t n);
// Opens the device and records its objects; false when it cannot be opened.
bool DInput_SetupDevice(CDInputDevice& device);
// Records the objects of a device with these counts, as the object enumeration reports them.
void DInput_RecordObjects(CDInputDevice& device, int32_t axes, int32_t buttons, int32_t hats);
// Sorts the objects by offset and numbers them again per kind.
void DInput_SortObjects(CDInputDevice& device);
// Once per step: reads every device into its pad.
void DInput_PollDevices();
// A point-of-view value as direction bits: 1 up, 2 right, 4 down, 8 left; 0 centred.
uint32_t DInput_HatMask(uint32_t value);
// The mapped layout: 17 buttons and 4 axes from the mapping's elements, then the unused raw values.
void DInput_ApplyMapping(CDInputDevice& device, const std::vector<float>& rawAxes,
                         const std::vector<float>& rawButtons, const std::vector<uint32_t>& hats);
// A device came or went: keeps the known devices, sets up new ones, lets lost ones go.
void DInput_RescanDevices();
// Closes and forgets every device.
void DInput_Shutdown();
// The device list, newest enumerated first.
CDInputDevice* DInput_Devices();
