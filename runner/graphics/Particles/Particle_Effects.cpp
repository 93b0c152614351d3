// The twelve ready-made effects in three sizes, built from ordinary particle types and two systems.
#include "runner/graphics/Particles/Particle_Effects.h"

#include <algorithm>
#include <cmath>

#include "runner/assets/Room_Data.h"
#include "runner/core/Code/Code_Runner.h"
#include "runner/core/Code/Game_Header.h"
#include "runner/core/Code/Random.h"
#include "runner/graphics/Function/Graphics_Builtins.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/Particles/Particle_System.h"
#include "runner/graphics/Particles/Particle_Types.h"
#include "runner/room/Variable_BuiltIn.h"

namespace {

// Turns an effect kind, size and colour into particles of preset types. Effect_Create first runs
// Effect_Init, which makes the two shared systems and the particle types if needed, then fills a
// Ctx with the speed factor, target system, position and size. The function for the kind sets up
// its types from that Ctx and emits the particles. Types are set up again on every call, so
// s_Types holds nothing but ids, and changed settings take effect at the next effect.
constexpr int kTypeCount = 35;
int32_t s_Below = -1, s_Above = -1;
// Effect_Init goes by this flag alone and does not test the type ids, so Effect_ForgetTypes must
// clear it once the types are gone.
bool s_TypesMade = false;
int32_t s_Types[kTypeCount];

// First type of each kind; explosions take two per size (spray, then puff), rain and snow one.
constexpr int kExplosion = 0, kRing = 6, kEllipse = 9, kFirework = 12, kSmoke = 15, kSmokeUp = 18, kStar = 21,
              kSpark = 24, kFlare = 27, kCloud = 30, kRain = 33, kSnow = 34;

// The settings of one effect call, passed to the functions for each kind. The tables there have
// three entries, so s must be 0, 1 or 2.
struct Ctx {
    double f;
    int32_t system;
    float x, y;
    int s;  // 0 small, 1 medium, 2 large
    uint32_t colour;
    // Scales an amount per step, such as speed or growth, while Life divides a number of steps by
    // the same factor. At f = 0.5, speed 4 for 20 steps becomes speed 2 for 40 steps, so the
    // distance stays 80.
    float F(double v) const { return float(v * f); }
    // The factor must not be 0; Effect_SpeedFactor gives values above 0 and up to 1.
    int32_t Life(double n) const { return int32_t(std::nearbyint(n / f)); }
};

// Overwrites the ids without destroying the types behind them, so it should run only when there
// are none to keep.
void MakeTypes() {
    for (int32_t& t : s_Types) t = ParticleType_Create();
    s_TypesMade = true;
}

void Emit(const Ctx& c, int32_t type, float x, float y, int32_t n, uint32_t colour) {
    ParticleSystem_CreateParticlesColour(c.system, x, y, type, colour, n);
}

void Explosion(const Ctx& c) {
    static const double size[3] = {0.1, 0.3, 0.4}, sprayGrow[3] = {0.05, 0.1, 0.2}, puffGrow[3] = {0.1, 0.2, 0.4};
    static const double speed[3] = {2, 4, 7}, slow[3] = {-0.1, -0.18, -0.2};
    static const double lifeLo[3] = {10, 12, 15}, lifeHi[3] = {15, 17, 20}, puffLife[3] = {15, 17, 20};
    // The two types of a size sit side by side: medium uses entries 2 and 3.
    int32_t spray = s_Types[kExplosion + 2 * c.s], puff = s_Types[kExplosion + 2 * c.s + 1];
    float sz = float(size[c.s]);
    ParticleType_SetShape(spray, 10);
    ParticleType_SetSize(spray, sz, sz, c.F(sprayGrow[c.s]), 0);
    ParticleType_SetOrientation(spray, 0, 360, 0, 0, false);
    ParticleType_SetDirection(spray, 0, 360, 0, 0);
    ParticleType_SetSpeed(spray, c.F(speed[c.s]), c.F(speed[c.s]), c.F(slow[c.s]), 0);
    ParticleType_SetAlpha2(spray, 0.6f, 0);
    ParticleType_SetLife(spray, c.Life(lifeLo[c.s]), c.Life(lifeHi[c.s]));
    Emit(c, spray, c.x, c.y, 20, c.colour);
    ParticleType_SetShape(puff, 10);
    ParticleType_SetSize(puff, sz, sz, c.F(puffGrow[c.s]), 0);
    ParticleType_SetOrientation(puff, 0, 360, 0, 0, false);
    ParticleType_SetAlpha2(puff, 0.8f, 0);
    ParticleType_SetLife(puff, c.Life(puffLife[c.s]), c.Life(puffLife[c.s]));
    // The puff is a single black particle; the caller's colour goes to the 20 spray particles
    // only.
    Emit(c, puff, c.x, c.y, 1, 0);
}

void RingOrEllipse(const Ctx& c, bool ellipse) {
    static const double ringGrow[3] = {0.15, 0.25, 0.4}, ellipseGrow[3] = {0.2, 0.35, 0.6};
    static const double lifeLo[3] = {10, 13, 18}, lifeHi[3] = {12, 15, 20};
    int32_t t = s_Types[(ellipse ? kEllipse : kRing) + c.s];
    ParticleType_SetShape(t, 6);
    ParticleType_SetAlpha2(t, 1, 0);
    // Starts at size 0 and grows each step: a medium ring at factor 1 gains 0.25 for 13 to 15
    // steps, ending at about 3.25 to 3.75.
    ParticleType_SetSize(t, 0, 0, c.F(ellipse ? ellipseGrow[c.s] : ringGrow[c.s]), 0);
    // Halving the height turns the same ring shape into an ellipse.
    if (ellipse) ParticleType_SetScale(t, 1, 0.5f);
    ParticleType_SetLife(t, c.Life(lifeLo[c.s]), c.Life(lifeHi[c.s]));
    Emit(c, t, c.x, c.y, 1, c.colour);
}

void Firework(const Ctx& c) {
    static const double top[3] = {3, 6, 8}, lifeLo[3] = {15, 20, 30}, lifeHi[3] = {25, 30, 40};
    static const double gravity[3] = {0.1, 0.15, 0.17};
    static const int32_t count[3] = {75, 150, 250};
    int32_t t = s_Types[kFirework + 1];
    ParticleType_SetShape(t, 8);
    ParticleType_SetSize(t, 0.1f, 0.2f, 0, 0);
    ParticleType_SetSpeed(t, c.F(0.5), c.F(top[c.s]), 0, 0);
    ParticleType_SetDirection(t, 0, 360, 0, 0);
    ParticleType_SetAlpha2(t, 1, 0.4f);
    ParticleType_SetLife(t, c.Life(lifeLo[c.s]), c.Life(lifeHi[c.s]));
    // Direction 270 points down the screen, so the sparks sink after bursting out in all
    // directions.
    ParticleType_SetGravity(t, c.F(gravity[c.s]), 270);
    Emit(c, t, c.x, c.y, count[c.s], c.colour);
}

void Smoke(const Ctx& c, bool rising) {
    static const double sizeLo[3] = {0.2, 0.4, 0.4}, sizeHi[3] = {0.4, 0.7, 1}, life[3] = {25, 30, 50};
    static const double speedLo[3] = {3, 5, 6}, speedHi[3] = {4, 6, 7};
    static const int32_t count[3] = {6, 11, 16}, box[3] = {10, 30, 60};
    int32_t t = s_Types[(rising ? kSmokeUp : kSmoke) + c.s];
    ParticleType_SetShape(t, 10);
    ParticleType_SetSize(t, float(sizeLo[c.s]), float(sizeHi[c.s]), c.F(-0.01), 0);
    ParticleType_SetAlpha2(t, 0.4f, 0);
    ParticleType_SetLife(t, c.Life(life[c.s]), c.Life(life[c.s]));
    if (rising) {
        ParticleType_SetSpeed(t, c.F(speedLo[c.s]), c.F(speedHi[c.s]), 0, 0);
        ParticleType_SetDirection(t, 90, 90, 0, 0);
    }
    // Shifts the random offsets back by half the box, 15 for the medium box of 30, to centre the
    // smoke on the given position.
    int32_t half = box[c.s] / 2;
    for (int32_t i = 0; i < count[c.s]; ++i) {
        // The vertical offset is drawn first; swapping the two would change the pattern a given
        // random sequence produces.
        float b = float(Random_UInt(box[c.s])), a = float(Random_UInt(box[c.s]));
        Emit(c, t, c.x + a - float(half), c.y + b - float(half), 1, c.colour);
    }
}

void StarLike(const Ctx& c, int first, int32_t shape) {
    // Shrink and lifetime are matched at factor 1: medium loses 0.03 in each of 25 steps, which
    // takes 0.75 down to 0 as the particle dies. Change one table and the other must follow.
    static const double lo[3] = {0.4, 0.75, 1.2}, hi[3] = {0.3, 0.75, 1.2}, shrink[3] = {-0.02, -0.03, -0.04};
    static const double life[3] = {20, 25, 30};
    int32_t t = s_Types[first + c.s];
    ParticleType_SetShape(t, shape);
    ParticleType_SetSize(t, float(lo[c.s]), float(hi[c.s]), c.F(shrink[c.s]), 0);
    ParticleType_SetOrientation(t, 0, 360, 0, 0, false);
    ParticleType_SetLife(t, c.Life(life[c.s]), c.Life(life[c.s]));
    Emit(c, t, c.x, c.y, 1, c.colour);
}

void Cloud(const Ctx& c) {
    static const float size[3] = {2, 4, 8};
    int32_t t = s_Types[kCloud + c.s];
    ParticleType_SetShape(t, 11);
    ParticleType_SetSize(t, size[c.s], size[c.s], 0, 0);
    ParticleType_SetScale(t, 1, 0.5f);
    // Fades in from nothing to 0.3 and out again, so a cloud neither appears nor vanishes
    // abruptly.
    ParticleType_SetAlpha3(t, 0, 0.3f, 0);
    ParticleType_SetLife(t, c.Life(100), c.Life(100));
    Emit(c, t, c.x, c.y, 1, c.colour);
}

void Weather(const Ctx& c, bool snow) {
    CRoom* room = g_GR_CurrentRoom ? g_GR_CurrentRoom() : nullptr;
    // Without a room both sizes are 0, and the lifetimes and the sideways spread become 0 too.
    double w = room ? room->width : 0, h = room ? room->height : 0;
    int32_t t = s_Types[snow ? kSnow : kRain];
    static const int32_t rainCount[3] = {2, 5, 9}, snowCount[3] = {1, 3, 7};
    if (snow) {
        ParticleType_SetShape(t, 13);
        ParticleType_SetSize(t, 0.1f, 0.25f, 0, 0);
        ParticleType_SetAlpha1(t, 0.6f);
        ParticleType_SetOrientation(t, 0, 360, 0, 0, false);
        ParticleType_SetSpeed(t, c.F(2.5), c.F(3), 0, 0);
        ParticleType_SetDirection(t, 240, 300, 0, 20);
        // The lifetime follows the room height: at height 480 and factor 1 a flake lives 240 steps
        // and travels 600 to 720 pixels.
        ParticleType_SetLife(t, c.Life(h * 0.5), c.Life(h * 0.5));
    } else {
        ParticleType_SetShape(t, 3);
        ParticleType_SetSize(t, 0.2f, 0.3f, 0, 0);
        // The last argument makes the angle relative to the direction of motion, so the line lies
        // along the rain's path.
        ParticleType_SetOrientation(t, 0, 0, 0, 0, true);
        ParticleType_SetSpeed(t, c.F(7), c.F(7), 0, 0);
        ParticleType_SetDirection(t, 260, 260, 0, 0);
        ParticleType_SetAlpha1(t, 0.4f);
        // At height 480 and factor 1 this is 96 steps of 7 pixels, 672 in all, enough to cross the
        // room from above its top edge.
        ParticleType_SetLife(t, c.Life(h * 0.2), c.Life(h * 0.2));
    }
    int32_t n = snow ? snowCount[c.s] : rainCount[c.s];
    for (int32_t i = 0; i < n; ++i) {
        double s = Random_Real(20.0), r = Random_Real(1.0);
        // The effect's own position is not used; drops start above the room across 1.2 times its
        // width. For width 640 and r from 0 to 1, rain spans 0 to 768 and snow -60 to 708.
        float x = float(r * 1.2 * w - (snow ? 60.0 : 0.0));
        Emit(c, t, x, float(s - 30.0), 1, c.colour);
    }
}

int32_t MakeSystem(float depth) {
    int32_t s = ParticleSystem_Create(-1, true);
    ParticleSystem_SetDepth(s, depth);
    return s;
}

// A missing service counts as 0, which leads Effect_SpeedFactor to 1.
double MeasuredFps() { return g_GRServices.frame.measuredFps ? g_GRServices.frame.measuredFps() : 0; }

// The rate the game aims at: the room's speed, or with layers the timing source's, truncated.
double TargetFps() {
    if (!g_Header.version2) {
        CRoom* room = g_GR_CurrentRoom ? g_GR_CurrentRoom() : nullptr;
        return room ? room->GetSpeed() : 0;
    }
    return double(g_TimingSource.GetWholeFPS());
}

}  // namespace

double Effect_SpeedFactor() {
    double target = TargetFps();
    double measured = MeasuredFps();
    // Presets are tuned for 30 steps a second. Target 60 with 58 measured has a ratio below 1.2
    // and gives 30 / 60 = 0.5, so small dips change nothing; with 40 measured the ratio is 1.5 and
    // the factor 30 / 40 = 0.75. If either rate is 30 or less, the factor is 1.
    if (target > 30 && measured > 30) return target / measured < 1.2 ? 30.0 / target : 30.0 / measured;
    return 1.0;
}

void Effect_Init() {
    // Tests the system itself, not a flag, so one destroyed elsewhere is made again. The larger
    // depth lies further back.
    if (!ParticleSystem_Exists(s_Below)) s_Below = MakeSystem(g_Header.version2 ? 50.0f : 100000.0f);
    if (!ParticleSystem_Exists(s_Above)) s_Above = MakeSystem(g_Header.version2 ? -15000.0f : -100000.0f);
    if (!s_TypesMade) MakeTypes();
}

void Effect_Create(bool below, int32_t kind, float x, float y, int32_t size, uint32_t colour) {
    Effect_Init();
    // Sizes other than 0 and 2 count as medium, which keeps the table index in range.
    Ctx c{Effect_SpeedFactor(), below ? s_Below : s_Above, x, y, size == 0 ? 0 : (size == 2 ? 2 : 1), colour};
    switch (kind) {
    case kEffectExplosion: Explosion(c); break;
    case kEffectRing: RingOrEllipse(c, false); break;
    case kEffectEllipse: RingOrEllipse(c, true); break;
    case kEffectFirework: Firework(c); break;
    case kEffectSmoke: Smoke(c, false); break;
    case kEffectSmokeUp: Smoke(c, true); break;
    case kEffectStar: StarLike(c, kStar, 4); break;
    case kEffectSpark: StarLike(c, kSpark, 9); break;
    case kEffectFlare: StarLike(c, kFlare, 8); break;
    case kEffectCloud: Cloud(c); break;
    case kEffectRain: Weather(c, false); break;
    case kEffectSnow: Weather(c, true); break;
    // An unknown kind emits nothing, though the systems and types have been made by then.
    default: break;
    }
}

// Removes the particles only; both systems and the types stay for the next effect.
void Effect_Clear() {
    ParticleSystem_ClearParticles(s_Below);
    ParticleSystem_ClearParticles(s_Above);
}

// Destroys nothing; the next Effect_Init makes a full new set of types.
void Effect_ForgetTypes() { s_TypesMade = false; }

// Holds -1 until Effect_Init has run, and the id can change when a destroyed system is replaced.
int32_t Effect_BelowSystem() { return s_Below; }
int32_t Effect_AboveSystem() { return s_Above; }
