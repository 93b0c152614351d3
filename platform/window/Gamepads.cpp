// Game controllers and joysticks through SDL: XInput-type pads in user indexes 0..3, the other joysticks, legacy joysticks 1 and 2.
#include "platform/window/Gamepads.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zb::window {
namespace {

// Reads controllers and joysticks by polling SDL and turns their states into fixed layouts. All
// state sits in g, which counts starts: the first Pads_Start opens SDL's controller subsystem and
// the last Pads_Stop closes the handles and the subsystem. Three sets of handles live side by
// side: four user slots filled by AssignUsers, two legacy positions opened when asked for, and
// joysticks opened by instance id. Pads_DevicesChanged has to run before each round of reads,
// because it refreshes SDL's states and refills the user slots after a change.
struct UserPad {
  SDL_GameController* controller = nullptr;
  SDL_JoystickID id = -1;
};

// The id records which device the handle belongs to, because another device can move into the same
// position.
struct LegacyJoystick {
  SDL_Joystick* joystick = nullptr;
  SDL_JoystickID id = -1;
};

// A joystick opened for the other slots; opened as often as it was asked for.
struct OpenJoystick {
  SDL_Joystick* joystick = nullptr;
  SDL_JoystickID id = -1;
  int opens = 0;
};

// The seen list holds the instance ids found at the last check, in device order; open holds one
// entry per joystick id.
struct PadState {
  int starts = 0;
  UserPad user[4];
  LegacyJoystick legacy[2];
  std::vector<OpenJoystick> open;
  std::vector<SDL_JoystickID> seen;
} g;

bool Up() { return g.starts > 0; }

bool IsXboxType(int index) {
  SDL_GameControllerType t = SDL_GameControllerTypeForIndex(index);
  return t == SDL_CONTROLLER_TYPE_XBOX360 || t == SDL_CONTROLLER_TYPE_XBOXONE;
}

bool IsXInputDevice(int index) {
  // A user slot is opened through SDL's controller interface, which needs a mapping, so plain
  // joysticks are turned down whatever their ids.
  if (!SDL_IsGameController(index)) return false;
  if (IsXboxType(index)) return true;
  return Pads_IsXInputId(SDL_JoystickGetDeviceVendor(index), SDL_JoystickGetDeviceProduct(index));
}

bool Attached(const UserPad& p) { return p.controller && SDL_GameControllerGetAttached(p.controller); }

void Close(UserPad& p) {
  if (p.controller) SDL_GameControllerClose(p.controller);
  p = UserPad{};
}

void Close(LegacyJoystick& j) {
  if (j.joystick) SDL_JoystickClose(j.joystick);
  j = LegacyJoystick{};
}

bool Owned(SDL_JoystickID id) {
  for (const UserPad& p : g.user)
    if (p.controller && p.id == id) return true;
  return false;
}

// Frees the indexes of removed pads, then gives each new XInput-type controller the lowest free one.
void AssignUsers() {
  // Frees slots first so a new pad can take them in the same pass; pads still attached keep their
  // index.
  for (UserPad& p : g.user)
    if (p.controller && !Attached(p)) Close(p);
  int count = SDL_NumJoysticks();
  for (int i = 0; i < count; ++i) {
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
    if (id < 0 || Owned(id) || !IsXInputDevice(i)) continue;
    auto free = std::find_if(std::begin(g.user), std::end(g.user), [](const UserPad& p) { return !p.controller; });
    // With all four slots taken, further pads wait for a later pass.
    if (free == std::end(g.user)) return;
    free->controller = SDL_GameControllerOpen(i);
    free->id = free->controller ? id : -1;
  }
}

std::vector<SDL_JoystickID> AttachedIds() {
  std::vector<SDL_JoystickID> ids;
  int count = SDL_NumJoysticks();
  for (int i = 0; i < count; ++i) ids.push_back(SDL_JoystickGetDeviceInstanceID(i));
  return ids;
}

int16_t Axis(SDL_GameController* c, SDL_GameControllerAxis a) { return SDL_GameControllerGetAxis(c, a); }

// SDL's y axes grow downwards; the reading's grow upwards.
int16_t Flip(int16_t v) { return v == -32768 ? int16_t(32767) : int16_t(-v); }

// Drops 7 bits to bring 0..32767 down to 0..255: 16384 gives 128, 32767 gives 255. Negative values
// count as released.
uint8_t Trigger(int16_t v) { return uint8_t(std::max<int>(v, 0) >> 7); }

uint16_t Buttons(SDL_GameController* c) {
  static const struct {
    SDL_GameControllerButton button;
    uint16_t bit;
  } kBits[] = {
      {SDL_CONTROLLER_BUTTON_DPAD_UP, kPadUp},       {SDL_CONTROLLER_BUTTON_DPAD_DOWN, kPadDown},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, kPadLeft},   {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kPadRight},
      {SDL_CONTROLLER_BUTTON_START, kPadStart},      {SDL_CONTROLLER_BUTTON_BACK, kPadBack},
      {SDL_CONTROLLER_BUTTON_LEFTSTICK, kPadLeftThumb}, {SDL_CONTROLLER_BUTTON_RIGHTSTICK, kPadRightThumb},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, kPadLeftShoulder},
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, kPadRightShoulder},
      {SDL_CONTROLLER_BUTTON_A, kPadA},              {SDL_CONTROLLER_BUTTON_B, kPadB},
      {SDL_CONTROLLER_BUTTON_X, kPadX},              {SDL_CONTROLLER_BUTTON_Y, kPadY},
  };
  uint16_t bits = 0;
  for (const auto& b : kBits)
    if (SDL_GameControllerGetButton(c, b.button)) bits |= b.bit;
  return bits;
}

// The legacy joystick `which` (1 or 2): the attached joystick at that position, opened on demand.
SDL_Joystick* Legacy(int which) {
  if (!Up() || which < 1 || which > 2) return nullptr;
  int index = which - 1;
  LegacyJoystick& j = g.legacy[index];
  if (index >= SDL_NumJoysticks()) {
    Close(j);
    return nullptr;
  }
  SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
  // Device positions can shift when a joystick is unplugged: if the first goes, the second takes
  // index 0. The id mismatch then closes the old handle so that the device now at this position is
  // opened below.
  if (j.joystick && (j.id != id || !SDL_JoystickGetAttached(j.joystick))) Close(j);
  if (!j.joystick) {
    j.joystick = SDL_JoystickOpen(index);
    j.id = j.joystick ? id : -1;
  }
  return j.joystick;
}

std::vector<OpenJoystick>::iterator FindOpen(SDL_JoystickID id) {
  return std::find_if(g.open.begin(), g.open.end(), [id](const OpenJoystick& j) { return j.id == id; });
}

// Device indexes change as joysticks come and go, while instance ids do not, so the index is
// looked up right before opening.
int DeviceIndexOf(SDL_JoystickID id) {
  int count = SDL_NumJoysticks();
  for (int i = 0; i < count; ++i)
    if (SDL_JoystickGetDeviceInstanceID(i) == id) return i;
  return -1;
}

// SDL's -32768..32767 as -1000..1000.
int32_t ScaledAxis(int16_t v) {
  // Half way, 16384, gives 500; -32768 gives -1000.03, which rounds to -1000.
  long scaled = std::lround(double(v) * 1000.0 / 32767.0);
  return int32_t(std::clamp(scaled, -1000L, 1000L));
}

uint32_t HatHundredths(uint8_t hat) {
  switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return 65535;
  }
}

}  // namespace

// Vendor and product must match as a pair; a listed vendor with another product gives false.
bool Pads_IsXInputId(uint16_t vendor, uint16_t product) {
  return (vendor == 0x28DE && product == 0x11FF) || (vendor == 0x045E && product == 0x02A1) ||
         (vendor == 0x045E && product == 0x028E);
}

bool Pads_Start() {
  if (g.starts == 0) {
    // A failure leaves the count at 0, where Pads_Stop does nothing.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
    // States are read by polling; no device events pile up in the queue of a window-less run.
    SDL_JoystickEventState(SDL_IGNORE);
    SDL_GameControllerEventState(SDL_IGNORE);
    SDL_JoystickUpdate();
    // Recorded at the start, so devices already attached do not show up as a change on the first
    // check.
    g.seen = AttachedIds();
    AssignUsers();
  }
  ++g.starts;
  return true;
}

void Pads_Stop() {
  if (g.starts == 0 || --g.starts > 0) return;
  for (UserPad& p : g.user) Close(p);
  for (LegacyJoystick& j : g.legacy) Close(j);
  // Each entry holds one SDL handle however high its opens count is, so one close is enough.
  for (OpenJoystick& j : g.open) SDL_JoystickClose(j.joystick);
  g.open.clear();
  g.seen.clear();
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool Pads_DevicesChanged() {
  if (!Up()) return false;
  SDL_JoystickUpdate();
  std::vector<SDL_JoystickID> now = AttachedIds();
  // Compares ids in order, so swapping one joystick for another is noticed even though the count
  // is the same.
  if (now == g.seen) return false;
  g.seen = now;
  AssignUsers();
  return true;
}

bool Pads_Read(int user, PadReading& out) {
  // The range test comes before g.user is indexed. On false, out is left as it was.
  if (!Up() || user < 0 || user > 3 || !Attached(g.user[user])) return false;
  SDL_GameController* c = g.user[user].controller;
  out.buttons = Buttons(c);
  out.leftTrigger = Trigger(Axis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
  out.rightTrigger = Trigger(Axis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
  out.thumbLX = Axis(c, SDL_CONTROLLER_AXIS_LEFTX);
  // Flip turns SDL's -32768 into 32767, since +32768 does not fit in 16 bits.
  out.thumbLY = Flip(Axis(c, SDL_CONTROLLER_AXIS_LEFTY));
  out.thumbRX = Axis(c, SDL_CONTROLLER_AXIS_RIGHTX);
  out.thumbRY = Flip(Axis(c, SDL_CONTROLLER_AXIS_RIGHTY));
  return true;
}

int Pads_SubType(int user) {
  if (!Up() || user < 0 || user > 3 || !Attached(g.user[user])) return 0;
  // The values follow XInput's sub-type numbering, so they have gaps: a drum kit is 8, an arcade
  // pad 0x13.
  switch (SDL_JoystickGetType(SDL_GameControllerGetJoystick(g.user[user].controller))) {
    case SDL_JOYSTICK_TYPE_GAMECONTROLLER: return 1;
    case SDL_JOYSTICK_TYPE_WHEEL: return 2;
    case SDL_JOYSTICK_TYPE_ARCADE_STICK: return 3;
    case SDL_JOYSTICK_TYPE_FLIGHT_STICK: return 4;
    case SDL_JOYSTICK_TYPE_DANCE_PAD: return 5;
    case SDL_JOYSTICK_TYPE_GUITAR: return 6;
    case SDL_JOYSTICK_TYPE_DRUM_KIT: return 8;
    case SDL_JOYSTICK_TYPE_ARCADE_PAD: return 0x13;
    default: return 0;
  }
}

void Pads_Vibrate(int user, uint16_t left, uint16_t right) {
  if (!Up() || user < 0 || user > 3 || !Attached(g.user[user])) return;
  // Renewed by every poll; a pad that is no longer polled stops within a second.
  SDL_GameControllerRumble(g.user[user].controller, left, right, 1000);
}

std::vector<JoystickDevice> Joysticks_List() {
  std::vector<JoystickDevice> list;
  if (!Up()) return list;
  int count = SDL_NumJoysticks();
  for (int i = 0; i < count; ++i) {
    JoystickDevice d;
    d.id = SDL_JoystickGetDeviceInstanceID(i);
    if (d.id < 0) continue;
    d.vendor = SDL_JoystickGetDeviceVendor(i);
    d.product = SDL_JoystickGetDeviceProduct(i);
    const char* name = SDL_JoystickNameForIndex(i);
    d.name = d.productName = name ? name : "";
    list.push_back(d);
  }
  return list;
}

// Goes by SDL's controller type alone; the id pairs of Pads_IsXInputId do not count here.
bool Joysticks_IsXInputType(uint16_t vendor, uint16_t product) {
  if (!Up()) return false;
  int count = SDL_NumJoysticks();
  for (int i = 0; i < count; ++i)
    if (SDL_JoystickGetDeviceVendor(i) == vendor && SDL_JoystickGetDeviceProduct(i) == product && IsXboxType(i))
      return true;
  return false;
}

bool Joysticks_Open(int32_t id, JoystickObjects& out) {
  if (!Up()) return false;
  auto it = FindOpen(id);
  if (it == g.open.end()) {
    int index = DeviceIndexOf(id);
    SDL_Joystick* j = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
    if (!j) return false;
    g.open.push_back({j, id, 0});
    // push_back may move the vector's storage, so the iterator is taken afresh. The entry starts
    // at 0 opens and is counted below.
    it = g.open.end() - 1;
  }
  ++it->opens;
  out.axes = std::max(SDL_JoystickNumAxes(it->joystick), 0);
  out.buttons = std::max(SDL_JoystickNumButtons(it->joystick), 0);
  out.hats = std::max(SDL_JoystickNumHats(it->joystick), 0);
  return true;
}

void Joysticks_Close(int32_t id) {
  auto it = FindOpen(id);
  // Unknown ids are ignored, and the handle is closed only by the last of the matching closes.
  if (it == g.open.end() || --it->opens > 0) return;
  SDL_JoystickClose(it->joystick);
  g.open.erase(it);
}

bool Joysticks_Read(int32_t id, JoystickReading& out) {
  auto it = FindOpen(id);
  if (it == g.open.end() || !SDL_JoystickGetAttached(it->joystick)) return false;
  SDL_Joystick* j = it->joystick;
  // Clears first, so parts the device lacks read as 0 for axes and buttons and as centred for
  // hats. The limits 8, 4 and 128 below are the array sizes of the reading.
  out = JoystickReading{};
  int axes = std::min(SDL_JoystickNumAxes(j), 8);
  for (int a = 0; a < axes; ++a) out.axis[a] = ScaledAxis(SDL_JoystickGetAxis(j, a));
  int hats = std::min(SDL_JoystickNumHats(j), 4);
  for (int h = 0; h < hats; ++h) out.pov[h] = HatHundredths(SDL_JoystickGetHat(j, h));
  int buttons = std::min(SDL_JoystickNumButtons(j), 128);
  for (int b = 0; b < buttons; ++b) out.buttons[b] = SDL_JoystickGetButton(j, b) ? 0x80 : 0;
  return true;
}

bool Joystick_Caps(int which, JoystickCaps& out) {
  SDL_Joystick* j = Legacy(which);
  if (!j) return false;
  const char* name = SDL_JoystickName(j);
  out.name = name ? name : "";
  int axes = std::max(SDL_JoystickNumAxes(j), 0);
  out.axes = std::min(axes, 6);
  out.buttons = std::min(std::max(SDL_JoystickNumButtons(j), 0), 32);
  out.flags = 0;
  // The x and y axes have no flag. Four axes set 1 and 2 (z and r), giving 3; a hat adds 16,
  // making 19.
  for (int a = 2; a < out.axes; ++a) out.flags |= 1u << (a - 2);
  if (SDL_JoystickNumHats(j) > 0) out.flags |= 16;
  return true;
}

bool Joystick_Read(int which, JoystickPos& out) {
  SDL_Joystick* j = Legacy(which);
  if (!j) return false;
  int axes = std::min(SDL_JoystickNumAxes(j), 6);
  // Moves -32768..32767 up to 0..65535, so a centred axis reads 32768; an axis the joystick lacks
  // reads 32767.
  for (int a = 0; a < 6; ++a) out.axis[a] = a < axes ? uint32_t(SDL_JoystickGetAxis(j, a) + 32768) : 32767u;
  out.buttons = 0;
  int buttons = std::min(SDL_JoystickNumButtons(j), 32);
  for (int b = 0; b < buttons; ++b)
    if (SDL_JoystickGetButton(j, b)) out.buttons |= 1u << b;
  out.pov = SDL_JoystickNumHats(j) > 0 ? HatHundredths(SDL_JoystickGetHat(j, 0)) : 65535u;
  return true;
}

}  // namespace zb::window
