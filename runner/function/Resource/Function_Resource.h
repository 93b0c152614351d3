// Resource built-ins: registration of the sprite, background, script, path, object, timeline and room families.
#pragma once

#include <cstdint>

// Registers every resource built-in with the function table, family by family; the version-2
// runtime flag of the loaded header decides the names that differ between the two runtimes.
void Function_Resource_Register();

// Marks the bounding box of every instance of the current room (active and deactivated) drawn
// with the sprite as needing renewal, and hands each to the collision tree.
void Sprite_RefreshInstanceBBoxes(int32_t sprite);
