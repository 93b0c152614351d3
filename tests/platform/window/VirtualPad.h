// A virtual SDL controller for tests: attached with a vendor and product, driven by button and axis writes.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace padtest {

// Attaches a virtual joystick to SDL when constructed, keeps it open, and passes button, axis and
// hat writes on to it. Both constructors go through the private Attach, which stores the handle
// and the instance id; if attaching fails the handle stays null and Ok returns false. Written
// values show in readings only after SDL next updates its joysticks.
class VirtualPad {
 public:
  // A game-controller-type device; its buttons and axes follow SDL's controller order.
  VirtualPad(uint16_t vendor, uint16_t product, SDL_JoystickType type = SDL_JOYSTICK_TYPE_GAMECONTROLLER,
             int hats = 0) {
    Attach(vendor, product, type, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, hats);
  }
  // A plain joystick with the given numbers of axes, buttons and hats.
  struct Objects {
    int axes, buttons, hats;
  };
  VirtualPad(uint16_t vendor, uint16_t product, Objects o, const char* name = "Test Stick") {
    Attach(vendor, product, SDL_JOYSTICK_TYPE_UNKNOWN, o.axes, o.buttons, o.hats, name);
  }
  ~VirtualPad() {
    // Must precede the subsystem's release, as it still calls SDL's joystick functions.
    Detach();
    // Pairs with the init in Attach; SDL counts these, so other users keep the subsystem running.
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  }
  bool Ok() const { return joystick != nullptr; }
  void Button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joystick, b, down ? 1 : 0); }
  void Axis(SDL_GameControllerAxis a, int16_t v) { SDL_JoystickSetVirtualAxis(joystick, a, v); }
  void Hat(uint8_t value) { SDL_JoystickSetVirtualHat(joystick, 0, value); }
  void RawButton(int b, bool down) { SDL_JoystickSetVirtualButton(joystick, b, down ? 1 : 0); }
  void RawAxis(int a, int16_t v) { SDL_JoystickSetVirtualAxis(joystick, a, v); }
  void HatAt(int hat, uint8_t value) { SDL_JoystickSetVirtualHat(joystick, hat, value); }
  void Detach() {
    // A test may have detached already, in which case the destructor's call ends here.
    if (!joystick) return;
    SDL_JoystickClose(joystick);
    joystick = nullptr;
    // Device indexes shift as devices come and go, so the current one is looked up by instance id.
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
  }

 private:
  void Attach(uint16_t vendor, uint16_t product, SDL_JoystickType type, int axes, int buttons, int hats,
              const char* name = "Test Pad") {
    SDL_InitSubSystem(SDL_INIT_JOYSTICK);
    SDL_VirtualJoystickDesc d;
    SDL_zero(d);
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = uint16_t(type);
    d.naxes = uint16_t(axes);
    d.nbuttons = uint16_t(buttons);
    d.nhats = uint16_t(hats);
    d.vendor_id = vendor;
    d.product_id = product;
    d.name = name;
    int index = SDL_JoystickAttachVirtualEx(&d);
    if (index >= 0) {
      id = SDL_JoystickGetDeviceInstanceID(index);
      joystick = SDL_JoystickOpen(index);
    }
  }

  SDL_Joystick* joystick = nullptr;
  SDL_JoystickID id = -1;
};

}  // namespace padtest
