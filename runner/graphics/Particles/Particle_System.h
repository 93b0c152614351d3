// Particle systems with their live particles and emitters, particle creation and the per-step update.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct CParticle {
    bool alive = true;
    int32_t type = 0;
    int32_t age = 0;
    int32_t life = 0;
    float x = 0, y = 0;
    float xprevious = 0, yprevious = 0;
    float speed = 0;
    float direction = 0;
    float orientation = 0;
    uint32_t colour = 0xFFFFFF;
    float alpha = 1.0f;
    float size = 1.0f;
    int32_t image = 0;
    int32_t random = 0;
};

enum : int32_t { kRegionRectangle = 0, kRegionEllipse = 1, kRegionDiamond = 2, kRegionLine = 3 };

struct CParticleEmitter {
    bool inUse = false;
    int32_t number = 0;
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    int32_t distribution = 0;
    int32_t shape = 0;
    int32_t type = 0;
};

struct CParticleSystem {
    std::vector<CParticle> particles;  // live particles in creation order
    std::vector<CParticleEmitter> emitters;
    bool oldToNew = true;
    float depth = 0.0f;
    float x = 0.0f, y = 0.0f;
    bool autoUpdate = true;
    bool autoDraw = true;
    int32_t layerElement = -1;
    int32_t layer = -1;
    bool destroyAtRoomEnd = false;
};

// Most particles one system holds; creations past it are dropped with a console line.
constexpr int32_t kParticleSystemLimit = 1000000;

// The system at that index, null for a negative, too large or empty index.
CParticleSystem* ParticleSystem_Get(int32_t index);
int32_t ParticleSystem_SlotCount();

int32_t ParticleSystem_Create(int32_t layerId, bool persistent);
void ParticleSystem_Destroy(int32_t index);
void ParticleSystem_DestroyAll();
bool ParticleSystem_Exists(int32_t index);
void ParticleSystem_Clear(int32_t index);
void ParticleSystem_SetDrawOrder(int32_t index, bool oldToNew);
void ParticleSystem_SetDepth(int32_t index, float depth);
void ParticleSystem_SetPosition(int32_t index, float x, float y);
void ParticleSystem_SetAutoUpdate(int32_t index, bool on);
void ParticleSystem_SetAutoDraw(int32_t index, bool on);
int32_t ParticleSystem_GetLayer(int32_t index);
// Layers in use: the system leaves its element and is drawn on that layer of the current room when it exists.
void ParticleSystem_SetLayer(int32_t index, int32_t layerId);
// Room start: systems without an element get one, on their layer or at their depth. Room end: every element
// goes, then the systems made to last only for the room.
void ParticleSystem_AttachAllToLayers();
void ParticleSystem_RoomEnd();
void ParticleSystem_CreateParticles(int32_t index, float x, float y, int32_t type, int32_t number);
void ParticleSystem_CreateParticlesColour(int32_t index, float x, float y, int32_t type, uint32_t colour,
                                          int32_t number);
void ParticleSystem_ClearParticles(int32_t index);
int32_t ParticleSystem_ParticleCount(int32_t index);
void ParticleSystem_Update(int32_t index);
void ParticleSystem_UpdateAll();
// Frees every type and every system (start-up).
void Particle_FreeAll();
// Clears every system, frees types and systems and the shape textures.
void Particle_Shutdown();

int32_t ParticleEmitter_Create(int32_t system);
void ParticleEmitter_Destroy(int32_t system, int32_t emitter);
void ParticleEmitter_DestroyAll(int32_t system);
bool ParticleEmitter_Exists(int32_t system, int32_t emitter);
void ParticleEmitter_Clear(int32_t system, int32_t emitter);
void ParticleEmitter_SetRegion(int32_t system, int32_t emitter, float xmin, float xmax, float ymin, float ymax,
                               int32_t shape, int32_t distribution);
void ParticleEmitter_Burst(int32_t system, int32_t emitter, int32_t type, int32_t number);
void ParticleEmitter_Stream(int32_t system, int32_t emitter, int32_t type, int32_t number);

// Makes room for extra more particles: the array grows in whole steps of 100.
void Particle_Reserve(CParticleSystem& s, size_t extra);

// Direction in [0, 360) and speed of the vector (vx, vy), y growing downwards; the zero vector keeps the direction.
void Particle_DirectionSpeed(double vx, double vy, float* direction, float* speed);
