// Particle emitters: their slots in a system, regions and the burst that streams repeat every update.
#include <algorithm>
#include <cmath>

#include "runner/core/Code/Console.h"
#include "runner/core/Code/Random.h"
#include "runner/graphics/Particles/Particle_System.h"
#include "runner/graphics/Particles/Particle_Types.h"

namespace {

// Keeps the emitters of a particle system and turns a region into particle positions. An emitter
// is addressed by system index and slot number, and a destroyed slot is reused by the next
// creation. A burst draws points in the unit square, drops those outside the shape, scales the
// rest to the region and has the system create one particle at a time. A stream only stores type
// and number, which the system's update then bursts.
CParticleEmitter* Slot(int32_t system, int32_t emitter) {
    CParticleSystem* s = ParticleSystem_Get(system);
    if (!s || emitter < 0 || size_t(emitter) >= s->emitters.size()) return nullptr;
    return &s->emitters[size_t(emitter)];
}

CParticleEmitter* InUse(int32_t system, int32_t emitter) {
    CParticleEmitter* e = Slot(system, emitter);
    return e && e->inUse ? e : nullptr;
}

// Tests a point of the unit square against the shape inscribed in it. For u = v = 0.9 the ellipse
// sum is 0.32, above 0.25, and the diamond sum 0.8, above 0.5, so both reject it; rectangle and
// line accept all points.
bool Rejected(int32_t shape, double u, double v) {
    if (shape == kRegionEllipse) return (u - 0.5) * (u - 0.5) + (v - 0.5) * (v - 0.5) > 0.25;
    if (shape == kRegionDiamond) return std::fabs(u - 0.5) + std::fabs(v - 0.5) > 0.5;
    return false;
}

}  // namespace

int32_t ParticleEmitter_Create(int32_t system) {
    CParticleSystem* s = ParticleSystem_Get(system);
    if (!s) return -1;
    size_t slot = 0;
    while (slot < s->emitters.size() && s->emitters[slot].inUse) ++slot;
    if (slot == s->emitters.size()) s->emitters.emplace_back();
    // A reused slot still holds its former region and stream, so it is reset first.
    s->emitters[slot] = CParticleEmitter();
    s->emitters[slot].inUse = true;
    return int32_t(slot);
}

void ParticleEmitter_Destroy(int32_t system, int32_t emitter) {
    // The slot is only marked free, which keeps the other emitters' indices valid.
    if (CParticleEmitter* e = Slot(system, emitter)) e->inUse = false;
}

void ParticleEmitter_DestroyAll(int32_t system) {
    if (CParticleSystem* s = ParticleSystem_Get(system)) std::vector<CParticleEmitter>().swap(s->emitters);
}

bool ParticleEmitter_Exists(int32_t system, int32_t emitter) { return InUse(system, emitter) != nullptr; }

void ParticleEmitter_Clear(int32_t system, int32_t emitter) {
    if (CParticleEmitter* e = InUse(system, emitter)) {
        *e = CParticleEmitter();
        // The defaults include inUse = false, which would free the slot.
        e->inUse = true;
    }
}

void ParticleEmitter_SetRegion(int32_t system, int32_t emitter, float xmin, float xmax, float ymin, float ymax,
                               int32_t shape, int32_t distribution) {
    CParticleEmitter* e = InUse(system, emitter);
    if (!e) return;
    e->xmin = xmin, e->xmax = xmax, e->ymin = ymin, e->ymax = ymax;
    e->shape = shape;
    e->distribution = distribution;
}

void ParticleEmitter_Burst(int32_t system, int32_t emitter, int32_t type, int32_t number) {
    CParticleEmitter* e = InUse(system, emitter);
    if (!e) return;
    const CParticleEmitter region = *e;  // creating particles never moves the emitters, but keep it plain
    int64_t n = number;
    if (n < 0) {
        if (Random_UInt(number) != 0) return;
        n = 1;
    }
    if (!ParticleType_Exists(type)) {  // one report, not one per particle
        ParticleSystem_CreateParticles(system, 0, 0, type, 1);
        return;
    }
    CParticleSystem* s = ParticleSystem_Get(system);
    // Stops a huge count from looping on a full system: with 999998 particles and n = 10, three
    // rounds run and the third adds nothing.
    n = std::min<int64_t>(n, std::max<int64_t>(0, kParticleSystemLimit - int64_t(s->particles.size())) + 1);
    if (n > 0) Particle_Reserve(*s, size_t(n));
    // Only accepted points count, so rejected ones are drawn again.
    for (int64_t made = 0; made < n;) {
        double u = Particle_Random(0.0f, 1.0f, region.distribution);
        double v = Particle_Random(0.0f, 1.0f, region.distribution);
        // With both coordinates pushed to the ends, points would gather in the corners; redrawing
        // one evenly spreads them along the edges.
        if (region.distribution == kDistrInvGaussian && region.shape != kRegionLine) {
            if (Particle_Uniform() < 0.5) u = Particle_Uniform();
            else v = Particle_Uniform();
        }
        if (Rejected(region.shape, u, v)) continue;
        float x = float(double(region.xmin) + double(region.xmax - region.xmin) * u);
        // A line uses u for both axes, which keeps points on the segment from (xmin, ymin) to
        // (xmax, ymax).
        float y = float(double(region.ymin) + double(region.ymax - region.ymin) * (region.shape == kRegionLine ? u : v));
        ParticleSystem_CreateParticles(system, x, y, type, 1);
        ++made;
    }
}

// Nothing is created until the next update; a number of 0 stops the stream.
void ParticleEmitter_Stream(int32_t system, int32_t emitter, int32_t type, int32_t number) {
    if (!ParticleSystem_Exists(system)) {
        DebugConsole("part_emitter_stream :: particle system does not exist!");
        return;
    }
    CParticleEmitter* e = Slot(system, emitter);
    if (!e) {
        DebugConsole("part_emitter_stream :: specified emitter does not exist");
        return;
    }
    e->type = type;
    e->number = number;
}
