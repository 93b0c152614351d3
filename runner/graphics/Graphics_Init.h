// Start-up of the drawing layer: the texture table, the frame state, the loader's texture hook and the draw defaults.
#pragma once

// Run before the game data is read (its texture pages are made through the texture table).
void GR_Graphics_Start();
// Run at shutdown: shaders, cameras, surfaces and textures.
void GR_Graphics_Shutdown();
