// The particle-system table, particle creation and the life, motion and appearance passes of the update.
#include "runner/graphics/Particles/Particle_System.h"

#include <algorithm>
#include <cmath>

#include "runner/assets/Room_Data.h"
#include "runner/core/Code/Code_Runner.h"
#include "runner/core/Code/Game_Header.h"
#include "runner/core/Code/Console.h"
#include "runner/core/Code/Profiler.h"
#include "runner/core/Code/Random.h"
#include "runner/core/Code/Run_Room.h"
#include "runner/graphics/Graphics_Surface.h"
#include "runner/graphics/Particles/Particle_Draw.h"
#include "runner/graphics/Particles/Particle_Types.h"
#include "runner/graphics_api/ColourConvert.h"
#include "runner/room/Room_Main.h"

namespace {

// Owns the particle systems and runs their particles from birth to death. A system is named by its
// index in this table, where null marks a free slot. Creation checks system and type, then appends
// particles whose starting values are drawn from the type. An update ages particles and handles
// deaths and spawning, then moves the survivors, restyles them and lastly fires the streaming
// emitters. When the game header has version2 set, a system also has an element in the current
// room's layers, dropped at room end and made again at room start.
std::vector<CParticleSystem*> s_Systems;
constexpr double kRad = M_PI / 180.0;

// Float to a whole number, truncated and kept inside 32 bits (NaN gives 0).
int32_t TruncInt(double v) {
    if (!(v == v)) return 0;
    // Casting an out-of-range double to an integer is undefined in C++, so both bounds are tested
    // before the cast.
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return int32_t(v);
}

// Picks the colour a particle is born with; the random modes draw here once and the particle then
// keeps the result.
uint32_t BirthColour(const CParticleType& t) {
    switch (t.colourMode) {
    case kColourRGB: {
        // The bounds are stored as unsigned words; casting back to int32_t first restores negative
        // ones.
        int32_t r = TruncInt(Particle_Random(float(int32_t(t.colour[0])), float(int32_t(t.colour[1])), 0));
        int32_t g = TruncInt(Particle_Random(float(int32_t(t.colour[2])), float(int32_t(t.colour[3])), 0));
        int32_t b = TruncInt(Particle_Random(float(int32_t(t.colour[4])), float(int32_t(t.colour[5])), 0));
        // Packs red lowest: r = 255, g = 128, b = 0 gives 255 + 32768 = 33023. A channel above 255
        // would carry into the next.
        return uint32_t(r) + uint32_t(g) * 256u + uint32_t(b) * 65536u;
    }
    case kColourHSV: {
        ColourTriple hsv;
        // Words 2i and 2i + 1 are the minimum and maximum of component i, in the order hue,
        // saturation, value.
        for (int i = 0; i < 3; ++i)
            hsv.b[i] = uint8_t(
                TruncInt(Particle_Random(float(int32_t(t.colour[2 * i])), float(int32_t(t.colour[2 * i + 1])), 0)));
        return HSVToColour(hsv);
    }
    case kColourMix:
        return MergeColour(t.colour[0], t.colour[1], float(Particle_Uniform()));
    default:
        return t.colour[0];
    }
}

// At age 0 this sets the birth colour. Later only the two- and three-colour modes change it, by
// the share of life used up.
void UpdateColour(CParticle& p, const CParticleType& t) {
    if (p.age > 0 && p.life > 0) {
        float t1 = float(p.age) / float(p.life);
        if (t.colourMode == kColourTwo) {
            p.colour = MergeColour(t.colour[0], t.colour[1], std::min(t1, 1.0f));
        } else if (t.colourMode == kColourThree) {
            // Runs from 0 to 2 over the life. At age 15 of 60 it is 0.5, merging the first two
            // colours; at age 45 it is 1.5, merging the last two by 0.5.
            float t2 = std::min(2.0f * float(p.age) / float(p.life), 2.0f);
            p.colour = t2 < 1.0f ? MergeColour(t.colour[0], t.colour[1], t2)
                                 : MergeColour(t.colour[1], t.colour[2], t2 - 1.0f);
        }
        return;
    }
    p.colour = BirthColour(t);
}

// Starts from a default particle, so nothing of the slot's earlier content survives. Minimum and
// maximum values of the type matter only here; later changes to them do not reach living
// particles.
void Spawn(CParticle& p, float x, float y, int32_t typeIndex, const CParticleType& t) {
    p = CParticle();
    p.type = typeIndex;
    p.x = p.xprevious = x;
    p.y = p.yprevious = y;
    p.speed = Particle_Random(t.speedMin, t.speedMax, 0);
    p.direction = Particle_Random(t.dirMin, t.dirMax, 0);
    p.orientation = Particle_Random(t.angMin, t.angMax, 0);
    p.life = TruncInt(Particle_Random(float(t.lifeMin), float(t.lifeMax), 0));
    p.age = 0;
    // Needs age 0, which makes UpdateColour choose a birth colour.
    UpdateColour(p, t);
    p.alpha = t.alpha1;
    p.size = Particle_Random(t.sizeMin, t.sizeMax, 0);
    p.image = t.randomImage ? int32_t(Random_UInt(10000)) : 0;
    // A fixed offset for the wiggle waves in MoveParticle, so particles born together do not swing
    // in step.
    p.random = int32_t(Random_UInt(100000));
}

// Adds up to number particles; the count added.
int32_t AddParticles(CParticleSystem& s, float x, float y, int32_t typeIndex, int32_t number) {
    // Not checked for null: the caller must have made sure that the type exists.
    const CParticleType* t = ParticleType_Get(typeIndex);
    int32_t room = kParticleSystemLimit - int32_t(s.particles.size());
    // With 999990 particles held and 25 asked for, 10 are added and the console line is written.
    if (number > room) {
        // Reported when the system fills up, not for every later attempt while it is full.
        if (room > 0) DebugConsole("part_particles_create :: the particle system is full (%d particles)\n", kParticleSystemLimit);
        number = std::max(room, 0);
    }
    if (number > 0) Particle_Reserve(s, size_t(number));
    for (int32_t i = 0; i < number; ++i) {
        s.particles.emplace_back();
        Spawn(s.particles.back(), x, y, typeIndex, *t);
    }
    return number;
}

// n > 0: n; n < 0: one with chance 1 in -n; 0: none.
int32_t EmissionCount(int32_t n) {
    if (n >= 0) return n;
    // For n = -4 the product lies between 0 and 4 and truncates to 0 one time in four. Negating as
    // a double avoids the overflow that the lowest int32_t would cause.
    return int64_t(Particle_Uniform() * -double(n)) == 0 ? 1 : 0;
}

// Ages the particles, lets them spawn others and removes the dead. A particle whose type is gone
// still ages and dies, but spawns nothing.
void LifePass(int32_t index, CParticleSystem& s) {
    // The size is read anew in each round, so particles appended during the pass are aged in it
    // too.
    for (size_t i = 0; i < s.particles.size(); ++i) {
        CParticle& p = s.particles[i];
        // Stops at the maximum because signed overflow is undefined.
        if (p.age < INT32_MAX) ++p.age;
        const CParticleType* t = ParticleType_Get(p.type);
        // Copied because creating particles can reallocate the array and leave p dangling; p must
        // not be used after a create call.
        float x = p.x, y = p.y;
        int32_t own = p.type;
        if (p.age >= p.life) {
            // Only marked here, since erasing inside the loop would shift the indices. Until the
            // erase below, the dead still count towards the system limit.
            p.alive = false;
            if (!t) continue;
            int32_t n = EmissionCount(t->deathNumber);
            if (n > 0) ParticleSystem_CreateParticles(index, x, y, t->deathType, n);
            continue;
        }
        if (!t || t->stepNumber == 0) continue;
        // New particles are visited in this same pass, so a type spawning itself each step would
        // multiply until the system is full. Spawning the own type at death is allowed.
        if (t->stepType == own) {
            GR_ReportError("Error: a particle cannot spawn another of the same type");
            continue;
        }
        int32_t n = EmissionCount(t->stepNumber);
        if (n > 0) ParticleSystem_CreateParticles(index, x, y, t->stepType, n);
    }
    // remove_if keeps the survivors in creation order.
    s.particles.erase(std::remove_if(s.particles.begin(), s.particles.end(), [](const CParticle& p) { return !p.alive; }),
                      s.particles.end());
}

// A triangle wave between -1 and 1: phase mod period, scaled by step, folded above 2.
double Wave(int64_t phase, int64_t period, double scale) {
    // With period 24 and scale 1/6, phase 0 gives -1, 6 gives 0, 12 gives 1 and 18 gives 0 again.
    // The phase must not be negative, as % would then give a negative remainder.
    double w = double(phase % period) * scale;
    if (w > 2.0) w = 4.0 - w;
    return w - 1.0;
}

// Applies the increments, then gravity, then the wiggle. Increments and gravity stay in the
// particle's speed and direction; the wiggle affects only this step's movement.
void MoveParticle(CParticle& p, const CParticleType& t) {
    p.xprevious = p.x;
    p.yprevious = p.y;
    p.speed = std::max(p.speed + t.speedIncr, 0.0f);
    // Catches NaN, which std::max passes through when it is the first argument.
    if (!(p.speed >= 0.0f)) p.speed = 0.0f;
    p.direction += t.dirIncr;
    p.orientation += t.angIncr;
    // Gravity is added as a vector and turned back into direction and speed. Speed 3 at direction
    // 0 with gravity 4 at 270 gives (3, 4): speed 5, direction about 306.9. The sines are
    // subtracted because y grows downwards.
    if (t.gravAmount != 0.0f) {
        double d = double(p.direction) * kRad, g = double(t.gravDir) * kRad;
        double vx = std::cos(d) * p.speed + std::cos(g) * t.gravAmount;
        double vy = -std::sin(d) * p.speed - std::sin(g) * t.gravAmount;
        Particle_DirectionSpeed(vx, vy, &p.direction, &p.speed);
    }
    // Widened to 64 bits so that adding a multiple of random to a large age cannot overflow.
    int64_t age = p.age, random = p.random;
    double w24 = Wave(std::abs(age + 3 * random), 24, 1.0 / 6.0);
    double w20 = Wave(std::abs(age + 4 * random), 20, 1.0 / 5.0);
    double dir = (double(p.direction) + double(t.dirWiggle) * w24) * kRad;
    double speed = double(p.speed) + double(t.speedWiggle) * w20;
    p.x = float(double(p.x) + std::cos(dir) * speed);
    p.y = float(double(p.y) - std::sin(dir) * speed);
}

void RestyleParticle(CParticle& p, const CParticleType& t) {
    p.size += t.sizeIncr;
    // Written as a negation so that NaN becomes 0 as well as negative sizes.
    if (!(p.size >= 0.0f)) p.size = 0.0f;
    UpdateColour(p, t);
    if (p.life > 0) {
        // Runs from 0 to 2 over the life, like the three-colour fade: age 15 of 60 gives 0.5,
        // midway from alpha1 to alpha2, and age 45 gives 1.5, midway from alpha2 to alpha3.
        float a = float(p.age) * 2.0f / float(p.life);
        p.alpha = a < 1.0f ? (1.0f - a) * t.alpha1 + a * t.alpha2 : (2.0f - a) * t.alpha2 + (a - 1.0f) * t.alpha3;
    } else {
        p.alpha = t.alpha2;
    }
}

}  // namespace

// Growing moves the array, so references and pointers to particles do not survive this call.
void Particle_Reserve(CParticleSystem& s, size_t extra) {
    size_t need = s.particles.size() + extra, capacity = s.particles.capacity();
    if (need <= capacity) return;
    // Whole steps of 100, at least half the current capacity at a time so that filling stays linear.
    size_t step = std::max<size_t>(100, (capacity / 2 + 99) / 100 * 100);
    // A full array of 1000 asked for 1 more grows to 1500; asked for 700 more, it grows to 1700.
    size_t grown = std::max(capacity + step, (need + 99) / 100 * 100);
    s.particles.reserve(grown);
}

void Particle_DirectionSpeed(double vx, double vy, float* direction, float* speed) {
    // Turns the downward y of the screen into counterclockwise degrees: (1, -1) has atan2 -45 and
    // gives 45, while (1, 1) gives 315. A zero vx is settled by the sign of vy alone.
    if (vx != 0.0) {
        double a = std::atan2(vy, vx) / kRad;
        *direction = float(a > 0 ? 360.0 - a : -a);
    } else if (vy > 0) {
        *direction = 270.0f;
    } else if (vy < 0) {
        *direction = 90.0f;
    }
    // Also wraps a kept direction that increments have carried out of range: 400 becomes 40, -30
    // becomes 330.
    double d = *direction;
    *direction = float(d - std::floor(d / 360.0) * 360.0);
    *speed = float(std::sqrt(vx * vx + vy * vy));
}

// The table holds pointers, so a system stays at its address while the table grows; the pointer is
// good until the system is destroyed.
CParticleSystem* ParticleSystem_Get(int32_t index) {
    if (index < 0 || size_t(index) >= s_Systems.size()) return nullptr;
    return s_Systems[size_t(index)];
}

// Counts free slots too, so a caller walking the indices must expect null.
int32_t ParticleSystem_SlotCount() { return int32_t(s_Systems.size()); }

namespace {

// Takes the system's layer element out of the current room.
void DropElement(CParticleSystem& s) {
    CLayer* layer = nullptr;
    CLayerElement* e = s.layerElement != -1 ? CLayerManager::GetElementById(g_CurrentRoom, s.layerElement, &layer) : nullptr;
    // The kind is checked so that an id that finds some other element removes nothing.
    if (e && e->kind == kLayerParticles) CLayerManager::RemoveElement(g_CurrentRoom, layer, e, nullptr);
    s.layerElement = -1;
}

// A new element of the system on a layer of the current room, or at a depth (the layer made when missing); -1 when not added.
int32_t AddElement(int32_t index, CLayer* layer, bool atDepth, int32_t depth) {
    CLayerParticleElement* e = CLayerManager::NewParticleSystemElement();
    e->systemId = index;
    int32_t id = atDepth ? CLayerManager::AddNewElementAtDepth(g_CurrentRoom, depth, e, true, true)
                         : CLayerManager::AddNewElement(g_CurrentRoom, layer, e, true);
    // An element that was not added has no other owner and is deleted here.
    if (id == -1) delete e;
    return id;
}

// Gives the lowest free index. The slot stays null until the caller fills it, so a creation that
// fails afterwards leaves it free for the next one.
int32_t NewSlot() {
    size_t slot = 0;
    while (slot < s_Systems.size() && s_Systems[slot]) ++slot;
    if (slot == s_Systems.size()) s_Systems.push_back(nullptr);
    return int32_t(slot);
}

}  // namespace

// Returns the new index, or -1 when the asked layer is missing or refuses the element. Without
// version2 the layer id is ignored.
int32_t ParticleSystem_Create(int32_t layerId, bool persistent) {
    CRoom* target = nullptr;
    CLayer* layer = nullptr;
    if (g_Header.version2 && layerId != -1) {
        target = Room_LayerTarget();
        layer = CLayerManager::GetLayerById(target, layerId);
        if (!layer) return -1;
    }
    int32_t slot = NewSlot();
    if (g_Header.version2) {
        // The target room can differ from the current one; the element then goes into the current
        // room at depth 0, while the layer id and depth are kept on the system.
        bool onLayer = layer && target == g_CurrentRoom;
        int32_t element = AddElement(slot, layer, !onLayer, 0);
        // Without a layer in the current room a missing element is tolerated:
        // ParticleSystem_AttachAllToLayers tries again.
        if (element == -1 && onLayer) return -1;
        s_Systems[size_t(slot)] = new CParticleSystem();
        CParticleSystem* s = s_Systems[size_t(slot)];
        s->layerElement = element;
        s->destroyAtRoomEnd = !persistent;
        if (layer) s->layer = layerId, s->depth = float(layer->depth);
        return slot;
    }
    s_Systems[size_t(slot)] = new CParticleSystem();
    return slot;
}

void ParticleSystem_SetLayer(int32_t index, int32_t layerId) {
    CParticleSystem* s = ParticleSystem_Get(index);
    if (!s || !g_Header.version2) return;
    DropElement(*s);
    // Stored even when the current room lacks the layer, so that a later attach can find it.
    s->layer = layerId;
    if (CLayer* layer = CLayerManager::GetLayerById(g_CurrentRoom, layerId)) s->layerElement = AddElement(index, layer, false, 0);
}

void ParticleSystem_AttachAllToLayers() {
    for (size_t i = 0; i < s_Systems.size(); ++i) {
        CParticleSystem* s = s_Systems[i];
        if (!s || s->layerElement != -1) continue;
        if (CLayer* layer = CLayerManager::GetLayerById(g_CurrentRoom, s->layer))
            s->layerElement = AddElement(int32_t(i), layer, false, 0);
        // Falls back to the depth when the layer is missing or refused the element; -10.7 is
        // truncated to -10.
        if (s->layerElement == -1) s->layerElement = AddElement(int32_t(i), nullptr, true, int32_t(std::trunc(s->depth)));
    }
}

void ParticleSystem_RoomEnd() {
    // Persistent systems lose their element too, and the cleared id is what makes the next attach
    // give them a new one.
    for (CParticleSystem* s : s_Systems)
        if (s) DropElement(*s);
    for (size_t i = 0; i < s_Systems.size(); ++i)
        if (s_Systems[i] && s_Systems[i]->destroyAtRoomEnd) ParticleSystem_Destroy(int32_t(i));
}

void ParticleSystem_Destroy(int32_t index) {
    if (!ParticleSystem_Get(index)) return;
    // Clearing first removes the layer element, which refers to the system by an index that may
    // soon be reused.
    ParticleSystem_Clear(index);
    delete s_Systems[size_t(index)];
    s_Systems[size_t(index)] = nullptr;
}

// Does not touch layer elements; Particle_Shutdown clears the systems beforehand for that.
void ParticleSystem_DestroyAll() {
    for (CParticleSystem* s : s_Systems) delete s;
    s_Systems.clear();
    s_Systems.shrink_to_fit();
}

bool ParticleSystem_Exists(int32_t index) { return ParticleSystem_Get(index) != nullptr; }

// Resets everything to the defaults, including emitters, depth, layer, flags and the room-end
// setting, but the index stays in use.
void ParticleSystem_Clear(int32_t index) {
    CParticleSystem* s = ParticleSystem_Get(index);
    if (!s) return;
    // Must come before the reset, which would lose the element's id.
    if (g_Header.version2) DropElement(*s);
    *s = CParticleSystem();
}

void ParticleSystem_SetDrawOrder(int32_t index, bool oldToNew) {
    if (CParticleSystem* s = ParticleSystem_Get(index)) s->oldToNew = oldToNew;
}

void ParticleSystem_SetDepth(int32_t index, float depth) {
    CParticleSystem* s = ParticleSystem_Get(index);
    if (!s) return;
    s->depth = depth;
    if (!g_Header.version2) return;
    DropElement(*s);
    s->layerElement = AddElement(index, nullptr, true, int32_t(std::trunc(depth)));
    // The depth now decides the place, so the earlier layer id is forgotten.
    s->layer = -1;
}

// Only the system's own position changes; the coordinates stored in its particles stay as they
// are.
void ParticleSystem_SetPosition(int32_t index, float x, float y) {
    if (CParticleSystem* s = ParticleSystem_Get(index)) s->x = x, s->y = y;
}

// Affects ParticleSystem_UpdateAll only; a direct ParticleSystem_Update still runs.
void ParticleSystem_SetAutoUpdate(int32_t index, bool on) {
    if (CParticleSystem* s = ParticleSystem_Get(index)) s->autoUpdate = on;
}

void ParticleSystem_SetAutoDraw(int32_t index, bool on) {
    if (CParticleSystem* s = ParticleSystem_Get(index)) s->autoDraw = on;
}

int32_t ParticleSystem_GetLayer(int32_t index) {
    CParticleSystem* s = ParticleSystem_Get(index);
    return s ? s->layer : -1;
}

void ParticleSystem_CreateParticles(int32_t index, float x, float y, int32_t type, int32_t number) {
    CParticleSystem* s = ParticleSystem_Get(index);
    if (!s) {
        DebugConsole("part_particles_create :: particle system does not exist!");
        return;
    }
    if (!ParticleType_Exists(type)) {
        DebugConsole("part_particles_create :: particle type does not exist!");
        return;
    }
    // Zero and negative counts create nothing and report nothing.
    if (number >= 1) AddParticles(*s, x, y, type, number);
}

void ParticleSystem_CreateParticlesColour(int32_t index, float x, float y, int32_t type, uint32_t colour,
                                          int32_t number) {
    CParticleSystem* s = ParticleSystem_Get(index);
    size_t before = s ? s->particles.size() : 0;
    ParticleSystem_CreateParticles(index, x, y, type, number);
    if (!s) return;
    // New particles are appended, so those from the old size onwards are the ones to tint. Types
    // with two or three colours replace the tint at their next update.
    for (size_t i = before; i < s->particles.size(); ++i) s->particles[i].colour = colour;
}

void ParticleSystem_ClearParticles(int32_t index) {
    // The swap also releases the memory, which clear() would keep. Emitters and settings remain.
    if (CParticleSystem* s = ParticleSystem_Get(index)) std::vector<CParticle>().swap(s->particles);
}

int32_t ParticleSystem_ParticleCount(int32_t index) {
    CParticleSystem* s = ParticleSystem_Get(index);
    return s ? int32_t(s->particles.size()) : 0;
}

// The order matters: particles spawned in the life pass are moved and restyled in the same update,
// while those from emitters come last and stay at age 0 until the next one.
void ParticleSystem_Update(int32_t index) {
    CParticleSystem* s = ParticleSystem_Get(index);
    if (!s) return;
    LifePass(index, *s);
    for (CParticle& p : s->particles)
        if (const CParticleType* t = ParticleType_Get(p.type)) MoveParticle(p, *t);
    for (CParticle& p : s->particles)
        if (const CParticleType* t = ParticleType_Get(p.type)) RestyleParticle(p, *t);
    for (size_t e = 0; e < s->emitters.size(); ++e) {
        const CParticleEmitter& em = s->emitters[e];
        if (em.inUse && em.number != 0) ParticleEmitter_Burst(index, int32_t(e), em.type, em.number);
    }
}

void ParticleSystem_UpdateAll() {
    ProfilerStageMark mark(Profiler::kStageParticleSystemUpdateAll);
    for (size_t i = 0; i < s_Systems.size(); ++i)
        if (s_Systems[i] && s_Systems[i]->autoUpdate) ParticleSystem_Update(int32_t(i));
}

void Particle_FreeAll() {
    ParticleType_DestroyAll();
    ParticleSystem_DestroyAll();
}

void Particle_Shutdown() {
    // Done while the systems still exist, so that their layer elements are removed.
    for (size_t i = 0; i < s_Systems.size(); ++i) ParticleSystem_Clear(int32_t(i));
    Particle_FreeAll();
    ParticleShapes_FreeTextures();
}
