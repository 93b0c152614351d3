// The particle-type table, its setters and the random values with three distributions.
#include "runner/graphics/Particles/Particle_Types.h"

#include <cmath>
#include <vector>

#include "runner/core/Code/Random.h"
#include "runner/graphics/Particles/Particle_Effects.h"

namespace {
// Owns the particle types, the templates from which particles are made, and supplies the random
// values used for them. A type is named by its index in this table, where null marks a free slot.
// The setters look the type up, do nothing when it is missing, and otherwise just store values.
// The particle systems read the minimum and maximum values at birth and the increments, wiggles
// and gravity at each update, so changes to the latter also reach living particles.
std::vector<CParticleType*> s_Types;
}  // namespace

CParticleType* ParticleType_Get(int32_t index) {
    if (index < 0 || size_t(index) >= s_Types.size()) return nullptr;
    return s_Types[size_t(index)];
}

int32_t ParticleType_SlotCount() { return int32_t(s_Types.size()); }

// Reuses the lowest free slot. Particles refer to types by index, so any still alive from a
// destroyed type take on the new one in its slot.
int32_t ParticleType_Create() {
    size_t slot = 0;
    while (slot < s_Types.size() && s_Types[slot]) ++slot;
    if (slot == s_Types.size()) s_Types.push_back(nullptr);
    s_Types[slot] = new CParticleType();
    return int32_t(slot);
}

void ParticleType_Destroy(int32_t index) {
    if (!ParticleType_Get(index)) return;
    delete s_Types[size_t(index)];
    // Nulled rather than erased, so that other types keep their indices. Living particles of this
    // type stop moving and age until they die.
    s_Types[size_t(index)] = nullptr;
}

bool ParticleType_Exists(int32_t index) { return ParticleType_Get(index) != nullptr; }

void ParticleType_Clear(int32_t index) {
    if (CParticleType* t = ParticleType_Get(index)) *t = CParticleType();
}

// Declares t and leaves the calling function when the type is missing, so it fits only functions
// returning void, once per scope. The caller's semicolon ends the return.
#define WITH_TYPE(index)                      \
    CParticleType* t = ParticleType_Get(index); \
    if (!t) return

void ParticleType_SetShape(int32_t index, int32_t shape) {
    WITH_TYPE(index);
    t->shape = shape;
    // Takes away a sprite set earlier.
    t->sprite = -1;
}

void ParticleType_SetSprite(int32_t index, int32_t sprite, bool animate, bool stretch, bool randomImage) {
    WITH_TYPE(index);
    t->sprite = sprite;
    t->animate = animate;
    t->stretch = stretch;
    t->randomImage = randomImage;
}

void ParticleType_SetSize(int32_t index, float minimum, float maximum, float increment, float wiggle) {
    WITH_TYPE(index);
    t->sizeMin = minimum, t->sizeMax = maximum, t->sizeIncr = increment, t->sizeWiggle = wiggle;
}

void ParticleType_SetScale(int32_t index, float xscale, float yscale) {
    WITH_TYPE(index);
    t->xscale = xscale, t->yscale = yscale;
}

// Counted in updates: a particle dies in the update in which its age reaches its life, so a life
// of 1 ends at the first one.
void ParticleType_SetLife(int32_t index, int32_t minimum, int32_t maximum) {
    WITH_TYPE(index);
    t->lifeMin = minimum, t->lifeMax = maximum;
}

// A positive number is created at each update; a negative one is a chance, so -5 means one
// particle in one update out of five on average. The type must differ from this one, or the life
// pass reports an error.
void ParticleType_SetStep(int32_t index, int32_t number, int32_t type) {
    WITH_TYPE(index);
    t->stepNumber = number, t->stepType = type;
}

// The number works as for SetStep, but once, at the end of life, and the type may be this one.
void ParticleType_SetDeath(int32_t index, int32_t number, int32_t type) {
    WITH_TYPE(index);
    t->deathNumber = number, t->deathType = type;
}

// The increment is added at each update and the speed is held at 0 or above.
void ParticleType_SetSpeed(int32_t index, float minimum, float maximum, float increment, float wiggle) {
    WITH_TYPE(index);
    t->speedMin = minimum, t->speedMax = maximum, t->speedIncr = increment, t->speedWiggle = wiggle;
}

void ParticleType_SetDirection(int32_t index, float minimum, float maximum, float increment, float wiggle) {
    WITH_TYPE(index);
    t->dirMin = minimum, t->dirMax = maximum, t->dirIncr = increment, t->dirWiggle = wiggle;
}

void ParticleType_SetOrientation(int32_t index, float minimum, float maximum, float increment, float wiggle,
                                 bool relative) {
    WITH_TYPE(index);
    t->angMin = minimum, t->angMax = maximum, t->angIncr = increment, t->angWiggle = wiggle;
    t->angRelative = relative;
}

// Pulls at each update along the direction in degrees, so the effect builds up; an amount of 0
// turns it off.
void ParticleType_SetGravity(int32_t index, float amount, float direction) {
    WITH_TYPE(index);
    t->gravAmount = amount, t->gravDir = direction;
}

namespace {
// Stores the mode together with its words. Words beyond the list keep old values, which the new
// mode does not read.
void SetColours(int32_t index, int32_t mode, std::initializer_list<uint32_t> words) {
    WITH_TYPE(index);
    t->colourMode = mode;
    size_t i = 0;
    for (uint32_t w : words) t->colour[i++] = w;
}
}  // namespace

void ParticleType_SetColour1(int32_t index, uint32_t colour) { SetColours(index, kColourOne, {colour}); }
void ParticleType_SetColour2(int32_t index, uint32_t c1, uint32_t c2) { SetColours(index, kColourTwo, {c1, c2}); }
void ParticleType_SetColour3(int32_t index, uint32_t c1, uint32_t c2, uint32_t c3) {
    SetColours(index, kColourThree, {c1, c2, c3});
}
void ParticleType_SetColourRGB(int32_t index, int32_t rmin, int32_t rmax, int32_t gmin, int32_t gmax, int32_t bmin,
                               int32_t bmax) {
    // Negative bounds survive the unsigned storage because BirthColour casts the words back.
    SetColours(index, kColourRGB,
               {uint32_t(rmin), uint32_t(rmax), uint32_t(gmin), uint32_t(gmax), uint32_t(bmin), uint32_t(bmax)});
}
void ParticleType_SetColourHSV(int32_t index, int32_t hmin, int32_t hmax, int32_t smin, int32_t smax, int32_t vmin,
                               int32_t vmax) {
    SetColours(index, kColourHSV,
               {uint32_t(hmin), uint32_t(hmax), uint32_t(smin), uint32_t(smax), uint32_t(vmin), uint32_t(vmax)});
}
void ParticleType_SetColourMix(int32_t index, uint32_t c1, uint32_t c2) { SetColours(index, kColourMix, {c1, c2}); }

void ParticleType_SetAlpha1(int32_t index, float alpha) { ParticleType_SetAlpha3(index, alpha, alpha, alpha); }

void ParticleType_SetAlpha2(int32_t index, float a1, float a2) {
    // The midpoint makes the three-point fade a straight one: 1 and 0 become 1, 0.5, 0.
    ParticleType_SetAlpha3(index, a1, (a1 + a2) * 0.5f, a2);
}

void ParticleType_SetAlpha3(int32_t index, float a1, float a2, float a3) {
    WITH_TYPE(index);
    t->alpha1 = a1, t->alpha2 = a2, t->alpha3 = a3;
}

void ParticleType_SetBlend(int32_t index, bool additive) {
    WITH_TYPE(index);
    t->additive = additive;
}

void ParticleType_DestroyAll() {
    for (CParticleType* t : s_Types) delete t;
    s_Types.clear();
    s_Types.shrink_to_fit();
    // The indices held by the effects no longer name their types, so the effects must create them
    // afresh.
    Effect_ForgetTypes();
}

double Particle_Uniform() { return Random_Real(1.0); }

namespace {
// x in [-3, 3) accepted with the weight of the normal curve.
double GaussianX() {
    for (;;) {
        double x = (Particle_Uniform() - 0.5) * 6.0;
        // A candidate is kept with probability exp(-x²/2): nearly certain near 0, about 0.135 at x
        // = 2. On average fewer than three tries are needed.
        if (std::exp(-x * x / 2.0) > Particle_Uniform()) return x;
    }
}
}  // namespace

float Particle_Random(float minimum, float maximum, int32_t distribution) {
    float range = maximum - minimum;
    // Equal or reversed bounds give the minimum, as does NaN, and no random number is drawn: 5 and
    // 2 give 5.
    if (!(range > 0.0f)) return minimum;
    double u;
    if (distribution == kDistrGaussian) {
        // Maps -3..3 onto 0..1, so values gather around the middle of the range.
        u = (GaussianX() + 3.0) / 6.0;
    } else if (distribution == kDistrInvGaussian) {
        double x = GaussianX();
        // Moves the lower half of the curve to the top, so values gather at both ends: 0.3 gives u
        // = 0.05, and -0.3 becomes 5.7 and gives 0.95.
        if (x < 0) x += 6.0;
        u = x / 6.0;
    } else {
        u = Particle_Uniform();
    }
    return float(double(minimum) + u * double(range));
}
