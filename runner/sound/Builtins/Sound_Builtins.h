// Registration of the sound family of built-in functions.
#pragma once

// Adds the 135 sound, CD, media-command and audio built-ins in their table order, then the resource ones.
void Sound_RegisterBuiltins();
// The legacy sound table's built-ins: sound_exists, sound_get_name, sound_add, sound_delete and the rest.
void Sound_RegisterResourceBuiltins();
