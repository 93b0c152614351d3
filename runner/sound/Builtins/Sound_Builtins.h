// Registration of the sound family of built-in functions.
#pragma once

// Adds the 135 sound, CD, media-command and audio built-ins in their table order.
void Sound_RegisterBuiltins();
