// Controllers that are not XInput pads: enumeration, object records, the pad pool, polling, mappings, device changes.
#include "runner/function/Input/Gamepad_DInput.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "runner/function/Input/Gamepad_Class.h"
#include "runner/function/Input/Gamepad_Devices.h"
#include "runner/function/Input/Gamepad_Mapping.h"

namespace {

// Turns the joysticks reported by the platform services into pads for slots 4 to 11. Enumeration
// builds a linked list of records, setup opens a device and notes its buttons, axes and hats as
// byte offsets into the state, and polling extracts raw values through those offsets and feeds
// them to the pad, directly or through a mapping. Pads come from a fixed pool that outlives the
// records, so a slot keeps its pad while devices come and go. DInput_CreatePadPool has to run
// before the slots are made, because both devices and slots take their pads from the pool.
const FunctionServices& S() { return g_FunctionServices; }

constexpr int32_t kFirstSlot = 4;
// The state holds 32-bit axes from byte 0, four 32-bit hats from 32 to 47, and one byte per button
// from 48, so 128 buttons end at byte 176.
constexpr uint32_t kButtonOffset = 48, kHatOffset = 32;
constexpr int32_t kMaxButtons = 128, kMaxHats = 4, kMaxAxes = 8;
constexpr uint8_t kPidVid[6] = {'P', 'I', 'D', 'V', 'I', 'D'};

struct DInputModule {
  CDInputDevice* head = nullptr;
  std::unique_ptr<CGamepad> pool[kDInputPads];
  // Pads that no device holds; the pointers refer into pool, which owns them.
  std::vector<CGamepad*> freePads;  // the top is the back
} s;

bool NoDirectInput() { return S().noDirectInput && S().noDirectInput(); }

// Also needs the pad layer to have started, so XInput_Load must succeed before joysticks are
// listed.
bool Available() { return XInput_Loaded() && S().joyList && S().joyOpen && S().joyRead; }

CGamepad* PopPad() {
  if (s.freePads.empty()) return nullptr;
  CGamepad* pad = s.freePads.back();
  s.freePads.pop_back();
  return pad;
}

void PushPad(CGamepad* pad) {
  // Null is accepted because a device may have found no free pad.
  if (pad && s.freePads.size() < size_t(kDInputPads)) s.freePads.push_back(pad);
}

void Free(CDInputDevice* d) {
  // Only an opened record closes its device. DInput_RescanDevices relies on this when it frees a
  // fresh duplicate of a known device, whose instance id is still in use. The pad is not given
  // back here; the caller does that first.
  if (d->open && S().joyClose) S().joyClose(d->instanceId);
  delete d;
}

// The attached controllers that are not XInput pads, as new records; the last one listed is at the head.
CDInputDevice* Enumerate() {
  CDInputDevice* head = nullptr;
  if (!S().joyList) return head;
  for (const DInputDeviceInfo& info : S().joyList()) {
    uint8_t guid[16];
    DInput_ProductGuid(info.vendor, info.product, guid);
    // Skipped so that one controller does not show up both in slots 0-3 and here.
    if (DInput_IsXInputDevice(guid)) continue;
    auto* d = new CDInputDevice;
    d->next = head;
    head = d;
    d->instanceId = info.id;
    std::memcpy(d->productGuid, guid, sizeof guid);
    // The record only borrows the mapping; Free does not delete it.
    d->mapping = GamepadMapping_Find(guid);
    d->name = d->mapping ? d->mapping->name : info.name;
    d->productName = d->mapping ? d->mapping->name : info.productName;
  }
  return head;
}

// Takes the record with this instance id out of a list; null when none.
CDInputDevice* Unlink(CDInputDevice*& list, int32_t instanceId) {
  // Walking the links rather than the records lets the head be removed in the same way as a later
  // record.
  for (CDInputDevice** link = &list; *link; link = &(*link)->next) {
    CDInputDevice* d = *link;
    if (d->instanceId != instanceId) continue;
    *link = d->next;
    d->next = nullptr;
    return d;
  }
  return nullptr;
}

void GivePad(CDInputDevice& d) {
  d.pad = PopPad();
  if (!d.pad) return;
  // The description is set first, so it is already in place when SetConnected posts the discovery.
  d.pad->SetDescription(d.productName.c_str());
  d.pad->SetConnected(true);
}

void Lose(CDInputDevice& d) {
  if (!d.pad) return;
  // Done while the record still holds the pad. The pad then goes on top of the free stack, so the
  // next device to ask gets this one.
  d.pad->SetConnected(false);
  d.pad->description[0] = 0;
  PushPad(d.pad);
  d.pad = nullptr;
}

// A value of the state at a byte offset; 0 past its end.
template <class T>
T At(const DInputState& state, uint32_t offset) {
  T v{};
  // Copying bytes means the offset needs no alignment.
  if (offset + sizeof v <= sizeof state) std::memcpy(&v, reinterpret_cast<const uint8_t*>(&state) + offset, sizeof v);
  return v;
}

template <class T>
bool Has(const std::vector<T>& a, int32_t index) {
  return index >= 0 && size_t(index) < a.size();
}

// Stops the object enumeration once 256 objects are recorded.
bool Record(CDInputDevice& d, uint32_t offset, uint32_t kind, int32_t& count) {
  // The count passed in is one of the device's own counters: its value becomes the object's index
  // and is then raised. DInput_RecordObjects asks for at most 8 axes, 128 buttons and 4 hats, 140
  // objects, so it stays below the limit.
  if (d.objectCount >= kDInputMaxObjects) return false;
  d.objects[d.objectCount++] = DInputObject{offset, kind, uint32_t(count++)};
  return d.objectCount < kDInputMaxObjects;
}

// The raw values of the last reading, by the recorded objects.
void RawValues(const CDInputDevice& d, std::vector<float>& buttons, std::vector<float>& axes,
               std::vector<uint32_t>& hats) {
  buttons.assign(size_t(d.buttonCount), 0.0f);
  axes.assign(size_t(d.axisCount), 0.0f);
  hats.assign(size_t(d.hatCount), 0);
  for (int32_t i = 0; i < d.objectCount; ++i) {
    const DInputObject& o = d.objects[i];
    int32_t index = int32_t(o.index);
    if (o.kind == 0 && Has(buttons, index)) buttons[size_t(index)] = At<uint8_t>(d.state, o.offset) ? 1.0f : 0.0f;
    // Offset 28 is the last of the eight axis fields. The division turns a raw 1000 into 1.0 and
    // -500 into -0.5.
    if (o.kind == 1 && Has(axes, index) && o.offset <= 28)
      axes[size_t(index)] = float(At<int32_t>(d.state, o.offset) / 1000.0);
    if (o.kind == 2 && Has(hats, index)) hats[size_t(index)] = DInput_HatMask(At<uint32_t>(d.state, o.offset));
  }
}

// Raw buttons, four buttons per hat (up, right, down, left), raw axes.
void ApplyRaw(CDInputDevice& d, const std::vector<float>& axes, std::vector<float> buttons,
              const std::vector<uint32_t>& hats) {
  // The lowest bit goes first: with 10 buttons and one hat, the pad has 14 buttons, and a hat held
  // up and right (mask 3) sets buttons 10 and 11.
  for (uint32_t mask : hats)
    for (int bit = 0; bit < 4; ++bit) buttons.push_back((mask >> bit) & 1 ? 1.0f : 0.0f);
  // Counts come before Update, which copies as many values as they say.
  d.pad->SetCounts(int32_t(buttons.size()), int32_t(axes.size()));
  d.pad->Update(buttons.data(), axes.data());
}

void PollDevice(CDInputDevice& d) {
  // DInput_PollDevices has already checked that joyRead exists. A failed read marks the pad as
  // lost but leaves it with the record, so a later good read connects it again and posts a
  // discovery.
  if (!d.open || !S().joyRead(d.instanceId, &d.state)) {
    d.state = DInputState{};
    if (d.pad) d.pad->SetConnected(false);
    return;
  }
  if (!d.pad) return;
  std::vector<float> buttons, axes;
  std::vector<uint32_t> hats;
  RawValues(d, buttons, axes, hats);
  if (d.mapping) DInput_ApplyMapping(d, axes, buttons, hats);
  else ApplyRaw(d, axes, buttons, hats);
  d.pad->SetConnected(true);
}

float HatTest(const GamepadMappingElement& e, const std::vector<uint32_t>& hats) {
  // One common bit is enough, so a hat at up and right (3) satisfies both an element for up (1)
  // and one for right (2).
  return Has(hats, e.index) && (hats[size_t(e.index)] & uint32_t(e.hatMask)) ? 1.0f : 0.0f;
}

}  // namespace

void DInput_ProductGuid(uint16_t vendor, uint16_t product, uint8_t out[16]) {
  // The product goes in the high half and the bytes are written lowest first, whatever the host's
  // byte order: vendor 0x045E with product 0x028E gives 5E 04 8E 02.
  uint32_t word = uint32_t(product) << 16 | vendor;
  for (int i = 0; i < 4; ++i) out[i] = uint8_t(word >> (8 * i));
  std::memset(out + 4, 0, 6);
  std::memcpy(out + 10, kPidVid, sizeof kPidVid);
}

bool DInput_IsXInputDevice(const uint8_t productGuid[16]) {
  static const uint16_t kFixed[][2] = {{0x28DE, 0x11FF}, {0x045E, 0x02A1}, {0x045E, 0x028E}};
  for (const auto& ids : kFixed) {
    uint8_t guid[16];
    DInput_ProductGuid(ids[0], ids[1], guid);
    if (std::memcmp(guid, productGuid, sizeof guid) == 0) return true;
  }
  // Reverses the byte order of DInput_ProductGuid. Without the type service, only the fixed ids
  // above count as XInput pads.
  uint16_t vendor = uint16_t(productGuid[0] | productGuid[1] << 8);
  uint16_t product = uint16_t(productGuid[2] | productGuid[3] << 8);
  return S().joyXInputType && S().joyXInputType(vendor, product);
}

void DInput_CreatePadPool() {
  // Devices must let go of their pads before the pool is deleted, or their records would point at
  // freed memory.
  DInput_Shutdown();
  DInput_FreePadPool();
  for (auto& pad : s.pool) pad = std::make_unique<CGamepad>(kMaxButtons, 40);
  // Pushed from 7 down to 0, which leaves pool 0 on top of the stack.
  for (int32_t i = kDInputPads - 1; i >= 0; --i) s.freePads.push_back(s.pool[i].get());
}

void DInput_FreePadPool() {
  for (auto& pad : s.pool) {
    // The slot table holds plain pointers, so the entry is cleared before the pad is deleted. A
    // pad in no slot gives -1, which Gamepad_SetSlot ignores.
    if (pad) Gamepad_SetSlot(Gamepad_SlotOf(pad.get()), nullptr);
    pad.reset();
  }
  s.freePads.clear();
}

int32_t DInput_Init() {
  if (NoDirectInput()) {
    // Both early exits return -1, but this one leaves only the four XInput slots, while the next
    // still makes 12, whose last eight pads have no device behind them.
    Gamepad_CreateSlots(0);
    return -1;
  }
  if (!Available()) {
    Gamepad_CreateSlots(kDInputPads);
    return -1;
  }
  DInput_Shutdown();
  s.head = Enumerate();
  int32_t count = 0;
  for (CDInputDevice** link = &s.head; *link;) {
    CDInputDevice* d = *link;
    if (DInput_SetupDevice(*d)) {
      ++count;
      link = &d->next;
    } else {
      *link = d->next;
      Free(d);
    }
  }
  // This calls back into DInput_AssignPads, which walks the device list, so it has to follow the
  // setup loop.
  Gamepad_CreateSlots(kDInputPads);
  return count;
}

void DInput_AssignPads(int32_t n) {
  n = std::clamp(n, 0, kDInputPads);
  int32_t i = 0;
  // Devices take pads in stack order and the slots below get them in pool order, so the slot
  // follows from the pad, not from the place in the list. Nothing is marked connected here; the
  // first good poll does that and posts the event.
  for (CDInputDevice* d = s.head; d && i < n; d = d->next, ++i) {
    if (!d->pad) d->pad = PopPad();
    if (d->pad) d->pad->SetDescription(d->productName.c_str());
  }
  for (int32_t k = 0; k < n; ++k) Gamepad_SetSlot(kFirstSlot + k, s.pool[k].get());
}

bool DInput_SetupDevice(CDInputDevice& d) {
  int32_t axes = 0, buttons = 0, hats = 0;
  if (!S().joyOpen || !S().joyOpen(d.instanceId, &axes, &buttons, &hats)) return false;
  d.open = true;
  DInput_RecordObjects(d, axes, buttons, hats);
  DInput_SortObjects(d);
  return true;
}

void DInput_RecordObjects(CDInputDevice& d, int32_t axes, int32_t buttons, int32_t hats) {
  // Starting from zero lets the same record be filled again.
  d.objectCount = d.sliderCount = d.buttonCount = d.axisCount = d.hatCount = 0;
  // Axes 0-5 are X, Y, Z, Rx, Ry, Rz; 6 and 7 the sliders; others have no place in the state.
  for (int32_t a = 0; a < std::min(axes, kMaxAxes); ++a) {
    // Axis 2 lies at byte 8; the two sliders follow the six plain axes at bytes 24 and 28.
    uint32_t offset = a < 6 ? uint32_t(4 * a) : uint32_t(24 + 4 * d.sliderCount++);
    if (!Record(d, offset, 1, d.axisCount)) return;
  }
  for (int32_t b = 0; b < std::min(buttons, kMaxButtons); ++b)
    if (!Record(d, kButtonOffset + uint32_t(d.buttonCount), 0, d.buttonCount)) return;
  for (int32_t h = 0; h < std::min(hats, kMaxHats); ++h)
    if (!Record(d, kHatOffset + 4 * uint32_t(d.hatCount), 2, d.hatCount)) return;
}

void DInput_SortObjects(CDInputDevice& d) {
  std::stable_sort(d.objects, d.objects + d.objectCount,
                   [](const DInputObject& a, const DInputObject& b) { return a.offset < b.offset; });
  // Numbering runs separately per kind, so the first hat is 0 even though the axes come before it
  // in offset order.
  uint32_t next[3] = {};
  for (int32_t i = 0; i < d.objectCount; ++i) {
    DInputObject& o = d.objects[i];
    if (o.kind < 3) o.index = next[o.kind]++;
  }
}

void DInput_PollDevices() {
  if (!S().joyRead) return;
  for (CDInputDevice* d = s.head; d; d = d->next) PollDevice(*d);
}

uint32_t DInput_HatMask(uint32_t value) {
  // Testing only the low 16 bits accepts both 0xFFFF and 0xFFFFFFFF as centred.
  if ((value & 0xFFFF) == 0xFFFF) return 0;
  static const uint32_t kMasks[9] = {1, 3, 2, 6, 4, 12, 8, 9, 0};
  // The value is in hundredths of a degree. Adding half a sector centres the eight 45-degree
  // sectors on their directions: 9000 gives 11250 / 4500 = 2, which is right, and 35000 wraps to
  // 1250, sector 0, which is up.
  uint32_t direction = std::min<uint32_t>(((value + 2250) % 36000) / 4500, 8);
  return kMasks[direction];
}

void DInput_ApplyMapping(CDInputDevice& d, const std::vector<float>& rawAxes, const std::vector<float>& rawButtons,
                         const std::vector<uint32_t>& hats) {
  if (!d.pad || !d.mapping) return;
  const GamepadMappingElement* el = d.mapping->elements;
  // A raw value is marked only when it feeds an output of its own kind. An axis that drives a
  // button, or a button that drives an axis, therefore also appears among the values appended at
  // the end.
  std::vector<bool> buttonUsed(rawButtons.size()), axisUsed(rawAxes.size());
  // Elements whose index lies outside the raw arrays read 0.
  auto buttonOut = [&](const GamepadMappingElement& e) {
    // Moves the range -1 to 1 onto 0 to 1, so an axis at rest in the middle reads 0.5 as a button.
    if (e.kind == 1) return Has(rawAxes, e.index) ? float((rawAxes[size_t(e.index)] + 1.0) * 0.5) : 0.0f;
    if (e.kind == 2 && Has(rawButtons, e.index)) {
      buttonUsed[size_t(e.index)] = true;
      return rawButtons[size_t(e.index)];
    }
    return e.kind == 3 ? HatTest(e, hats) : 0.0f;
  };
  auto axisOut = [&](const GamepadMappingElement& e) {
    if (e.kind == 1 && Has(rawAxes, e.index)) {
      axisUsed[size_t(e.index)] = true;
      return rawAxes[size_t(e.index)];
    }
    if (e.kind == 2) return Has(rawButtons, e.index) ? rawButtons[size_t(e.index)] : 0.0f;
    return e.kind == 3 ? HatTest(e, hats) : 0.0f;
  };
  std::vector<float> buttons, axes;
  for (int32_t i = 0; i < 16; ++i) buttons.push_back(buttonOut(el[i]));
  buttons.push_back(buttonOut(el[20]));  // "back"
  for (int32_t i = 16; i < 20; ++i) axes.push_back(axisOut(el[i]));
  // The leftovers keep their raw order from button 17 on: with 12 raw buttons of which 10 are
  // mapped as buttons, the other two become 17 and 18.
  for (size_t i = 0; i < rawButtons.size(); ++i)
    if (!buttonUsed[i]) buttons.push_back(rawButtons[i]);
  for (size_t i = 0; i < rawAxes.size(); ++i)
    if (!axisUsed[i]) axes.push_back(rawAxes[i]);
  d.pad->SetCounts(int32_t(buttons.size()), int32_t(axes.size()));
  d.pad->Update(buttons.data(), axes.data());
}

void DInput_RescanDevices() {
  if (!Available()) return;
  CDInputDevice* fresh = Enumerate();
  CDInputDevice* old = s.head;
  // The list is rebuilt in the order of the new enumeration. Known records move over with their
  // open device and pad, and whatever remains in the old list is gone.
  s.head = nullptr;
  CDInputDevice** tail = &s.head;
  auto append = [&](CDInputDevice* d) {
    d->next = nullptr;
    *tail = d;
    tail = &d->next;
  };
  while (fresh) {
    CDInputDevice* d = fresh;
    // Advanced before append, which overwrites the record's next pointer.
    fresh = fresh->next;
    if (CDInputDevice* known = Unlink(old, d->instanceId)) {
      append(known);
      Free(d);
    } else if (DInput_SetupDevice(*d)) {
      append(d);
      GivePad(*d);
    } else {
      Free(d);
    }
  }
  while (old) {
    CDInputDevice* d = old;
    old = old->next;
    // Must precede Free, which would delete the record without returning its pad.
    Lose(*d);
    Free(d);
  }
  // A device that found no free pad takes one that a lost device gave back.
  for (CDInputDevice* d = s.head; d; d = d->next)
    if (!d->pad) GivePad(*d);
}

void DInput_Shutdown() {
  while (s.head) {
    CDInputDevice* d = s.head;
    s.head = d->next;
    // Returns the pad without marking it as lost, so no event is posted, unlike in Lose.
    PushPad(d->pad);
    Free(d);
  }
}

CDInputDevice* DInput_Devices() { return s.head; }
