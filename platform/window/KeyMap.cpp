// Scancode to virtual-key table.
#include "platform/window/KeyMap.h"

#include <SDL2/SDL.h>

namespace zb::window {
namespace {

// Turns an SDL key into a Windows virtual-key number. VirtualKeyFromSdl tries the keycode first,
// then runs of consecutive scancodes by arithmetic, and last kTable, which holds keys outside
// those runs. GenericVirtualKey is a separate step that folds the left and right numbers of shift,
// control and alt into one. Neither function keeps state.
struct Entry {
  SDL_Scancode sc;
  int vk;
};

// Searched from the top, first match wins, so a scancode belongs here once. Numbers may repeat:
// Return and keypad Enter both give 13.
constexpr Entry kTable[] = {
    {SDL_SCANCODE_RETURN, 13},       {SDL_SCANCODE_ESCAPE, 27},       {SDL_SCANCODE_BACKSPACE, 8},
    {SDL_SCANCODE_TAB, 9},           {SDL_SCANCODE_SPACE, 32},        {SDL_SCANCODE_MINUS, 189},
    {SDL_SCANCODE_EQUALS, 187},      {SDL_SCANCODE_LEFTBRACKET, 219}, {SDL_SCANCODE_RIGHTBRACKET, 221},
    {SDL_SCANCODE_BACKSLASH, 220},   {SDL_SCANCODE_NONUSHASH, 220},   {SDL_SCANCODE_SEMICOLON, 186},
    {SDL_SCANCODE_APOSTROPHE, 222},  {SDL_SCANCODE_GRAVE, 192},       {SDL_SCANCODE_COMMA, 188},
    {SDL_SCANCODE_PERIOD, 190},      {SDL_SCANCODE_SLASH, 191},       {SDL_SCANCODE_CAPSLOCK, 20},
    {SDL_SCANCODE_PRINTSCREEN, 44},  {SDL_SCANCODE_SCROLLLOCK, 145},  {SDL_SCANCODE_PAUSE, 19},
    {SDL_SCANCODE_INSERT, 45},       {SDL_SCANCODE_HOME, 36},         {SDL_SCANCODE_PAGEUP, 33},
    {SDL_SCANCODE_DELETE, 46},       {SDL_SCANCODE_END, 35},          {SDL_SCANCODE_PAGEDOWN, 34},
    {SDL_SCANCODE_RIGHT, 39},        {SDL_SCANCODE_LEFT, 37},         {SDL_SCANCODE_DOWN, 40},
    {SDL_SCANCODE_UP, 38},           {SDL_SCANCODE_NUMLOCKCLEAR, 144}, {SDL_SCANCODE_KP_DIVIDE, 111},
    {SDL_SCANCODE_KP_MULTIPLY, 106}, {SDL_SCANCODE_KP_MINUS, 109},    {SDL_SCANCODE_KP_PLUS, 107},
    {SDL_SCANCODE_KP_ENTER, 13},     {SDL_SCANCODE_KP_PERIOD, 110},   {SDL_SCANCODE_KP_0, 96},
    {SDL_SCANCODE_NONUSBACKSLASH, 226}, {SDL_SCANCODE_APPLICATION, 93}, {SDL_SCANCODE_LCTRL, 162},
    {SDL_SCANCODE_LSHIFT, 160},      {SDL_SCANCODE_LALT, 164},        {SDL_SCANCODE_LGUI, 91},
    {SDL_SCANCODE_RCTRL, 163},       {SDL_SCANCODE_RSHIFT, 161},      {SDL_SCANCODE_RALT, 165},
    {SDL_SCANCODE_RGUI, 92},         {SDL_SCANCODE_SLEEP, 95},        {SDL_SCANCODE_HELP, 47},
    {SDL_SCANCODE_SELECT, 41},       {SDL_SCANCODE_EXECUTE, 43},      {SDL_SCANCODE_CLEAR, 12},
};

}  // namespace

int VirtualKeyFromSdl(int scancode, int keycode) {
  // The keycode carries the layout: on a French keyboard the key in the Q position sends 'a', and
  // 97 - 97 + 65 gives 65.
  if (keycode >= 'a' && keycode <= 'z') return keycode - 'a' + 'A';
  if (keycode >= '0' && keycode <= '9') return keycode;
  // Reached when the layout yields no Latin letter or digit, as with Cyrillic; the key's position
  // then decides.
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return 'A' + (scancode - SDL_SCANCODE_A);
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return '1' + (scancode - SDL_SCANCODE_1);
  // SDL numbers 0 after 9, so it cannot join the range above.
  if (scancode == SDL_SCANCODE_0) return '0';
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) return 112 + (scancode - SDL_SCANCODE_F1);
  // SDL's F13 does not follow F12 directly, hence a second range; F15 gives 124 + 2 = 126.
  if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24) return 124 + (scancode - SDL_SCANCODE_F13);
  if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9) return 97 + (scancode - SDL_SCANCODE_KP_1);
  for (const auto& e : kTable)
    if (e.sc == scancode) return e.vk;
  return 0;
}

int GenericVirtualKey(int vk) {
  switch (vk) {
    case 160: case 161: return 16;
    case 162: case 163: return 17;
    case 164: case 165: return 18;
    default: return vk;
  }
}

}  // namespace zb::window
