// Drawing particle systems: shape textures, the per-particle quad or sprite, and the depth queries of the room draw.
#pragma once

#include <cstdint>

#include "runner/graphics/Graphics_Layers.h"

struct DeviceTexture;

void ParticleSystem_Draw(int32_t index);
// Draws the system when it exists and is drawn automatically (a layer element's drawing).
void ParticleSystem_DrawElement(int32_t index);
float ParticleSystem_MaxDepth();
float ParticleSystem_NextDepthBelow(float depth);
void ParticleSystem_DrawAtDepth(float depth);

// The fourteen built-in shape textures (made from the runner's built-in images 1 to 14).
void ParticleShapes_CreateTextures();
// Looks up embedded images named like the shape constants; they win over the built-in textures.
void ParticleShapes_FindEmbedded();
void ParticleShapes_FreeTextures();
DeviceTexture* ParticleShapes_Texture(int32_t shape);

// The filled table through which the room draw reaches automatically drawn systems.
GRParticleServices Particle_GraphicsServices();
