// Particle types: the process-wide table of templates, their setters and the shared random-value operation.
#pragma once

#include <cstdint>

struct CParticleType {
    int32_t sprite = -1;
    bool animate = true;
    bool stretch = false;
    bool randomImage = false;
    int32_t shape = 0;
    float sizeMin = 1.0f, sizeMax = 1.0f, sizeIncr = 0.0f, sizeWiggle = 0.0f;
    float xscale = 1.0f, yscale = 1.0f;
    int32_t lifeMin = 100, lifeMax = 100;
    int32_t deathType = 0, deathNumber = 0;
    int32_t stepType = 0, stepNumber = 0;
    float speedMin = 0, speedMax = 0, speedIncr = 0, speedWiggle = 0;
    float dirMin = 0, dirMax = 0, dirIncr = 0, dirWiggle = 0;
    float gravAmount = 0.0f, gravDir = 270.0f;
    float angMin = 0, angMax = 0, angIncr = 0, angWiggle = 0;
    bool angRelative = false;
    int32_t colourMode = 0;
    uint32_t colour[6] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0, 0, 0};
    float alpha1 = 1.0f, alpha2 = 1.0f, alpha3 = 1.0f;
    bool additive = false;
};

enum : int32_t { kColourOne = 0, kColourTwo, kColourThree, kColourRGB, kColourHSV, kColourMix };

// The record at that index, null for a negative, too large or empty index.
CParticleType* ParticleType_Get(int32_t index);
int32_t ParticleType_SlotCount();

int32_t ParticleType_Create();
void ParticleType_Destroy(int32_t index);
bool ParticleType_Exists(int32_t index);
void ParticleType_Clear(int32_t index);
void ParticleType_SetShape(int32_t index, int32_t shape);
void ParticleType_SetSprite(int32_t index, int32_t sprite, bool animate, bool stretch, bool randomImage);
void ParticleType_SetSize(int32_t index, float minimum, float maximum, float increment, float wiggle);
void ParticleType_SetScale(int32_t index, float xscale, float yscale);
void ParticleType_SetLife(int32_t index, int32_t minimum, int32_t maximum);
void ParticleType_SetStep(int32_t index, int32_t number, int32_t type);
void ParticleType_SetDeath(int32_t index, int32_t number, int32_t type);
void ParticleType_SetSpeed(int32_t index, float minimum, float maximum, float increment, float wiggle);
void ParticleType_SetDirection(int32_t index, float minimum, float maximum, float increment, float wiggle);
void ParticleType_SetOrientation(int32_t index, float minimum, float maximum, float increment, float wiggle,
                                 bool relative);
void ParticleType_SetGravity(int32_t index, float amount, float direction);
void ParticleType_SetColour1(int32_t index, uint32_t colour);
void ParticleType_SetColour2(int32_t index, uint32_t c1, uint32_t c2);
void ParticleType_SetColour3(int32_t index, uint32_t c1, uint32_t c2, uint32_t c3);
void ParticleType_SetColourRGB(int32_t index, int32_t rmin, int32_t rmax, int32_t gmin, int32_t gmax, int32_t bmin,
                               int32_t bmax);
void ParticleType_SetColourHSV(int32_t index, int32_t hmin, int32_t hmax, int32_t smin, int32_t smax, int32_t vmin,
                               int32_t vmax);
void ParticleType_SetColourMix(int32_t index, uint32_t c1, uint32_t c2);
void ParticleType_SetAlpha1(int32_t index, float alpha);
void ParticleType_SetAlpha2(int32_t index, float a1, float a2);
void ParticleType_SetAlpha3(int32_t index, float a1, float a2, float a3);
void ParticleType_SetBlend(int32_t index, bool additive);
// Frees every type and the table; the ready-made effect types count as not created afterwards.
void ParticleType_DestroyAll();

enum : int32_t { kDistrLinear = 0, kDistrGaussian = 1, kDistrInvGaussian = 2 };
// A value between the bounds by the distribution; the minimum, with no number drawn, for an empty range.
float Particle_Random(float minimum, float maximum, int32_t distribution);
// A uniform real in [0, 1) from the runner's generator.
double Particle_Uniform();
