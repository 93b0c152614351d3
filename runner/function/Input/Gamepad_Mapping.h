// Controller mappings in the SDL game-controller text format: parsing, the list, lookup and listing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr int32_t kGpMappingElements = 21;

struct GamepadMappingElement {
  int32_t kind = 0;  // 0 none, 1 axis, 2 button, 3 hat
  int32_t index = -1;
  int32_t hatMask = -1;
};

struct CGamepadMapping {
  CGamepadMapping* next = nullptr;
  std::string guid;
  std::string name;
  int32_t platform = -1;  // 0 Windows, 1 Mac OS X, 6 Linux; -1 until a "platform" field is read
  GamepadMappingElement elements[kGpMappingElements];
};

// Adds one mapping line at the head of the list; null when the line has fewer than two commas.
CGamepadMapping* GamepadMapping_AddFromString(const char* line);
// Adds every line of a text ("#" lines skipped); the number added.
int32_t GamepadMapping_AddFromText(const char* text, size_t length);
// Adds the lines of a file from the save area, else from the game bundle; the number added.
int32_t GamepadMapping_AddFromFile(const char* name);
// The first mapping for this platform whose guid matches the product GUID's 32 hexadecimal digits.
CGamepadMapping* GamepadMapping_Find(const uint8_t productGuid[16]);
CGamepadMapping* GamepadMapping_Head();
// Every mapping from the head, one line each; empty when there is none.
std::string GamepadMapping_List();
// Removes every mapping (a new game starts with the built-in text again).
void GamepadMapping_Clear();
// The platform code of the running system.
int32_t GamepadMapping_PlatformCode();

// The built-in mapping text.
const char* GamepadMapping_BuiltInText();
