// Ready-made effects: two effect systems (below and above everything) and their 35 particle types.
#pragma once

#include <cstdint>

enum : int32_t {
    kEffectExplosion = 0, kEffectRing, kEffectEllipse, kEffectFirework, kEffectSmoke, kEffectSmokeUp,
    kEffectStar, kEffectSpark, kEffectFlare, kEffectCloud, kEffectRain, kEffectSnow
};

void Effect_Create(bool below, int32_t kind, float x, float y, int32_t size, uint32_t colour);
// Removes every particle of both effect systems (also at every room start).
void Effect_Clear();
void Effect_Init();
// Speeds and size changes are multiplied by it and lifetimes divided, so effects last alike at any frame rate.
double Effect_SpeedFactor();
// The effect types count as not created (all types were destroyed).
void Effect_ForgetTypes();
// The two effect systems' indices, -1 before first use.
int32_t Effect_BelowSystem();
int32_t Effect_AboveSystem();
