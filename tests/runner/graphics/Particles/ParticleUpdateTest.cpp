// Particle systems: creation and life, step and death emission, and the motion and appearance passes.
#include <cmath>

#include "tests/runner/graphics/Particles/ParticleFixture.h"

using namespace parttest;

namespace {

// Step drives the fixture's system directly through ParticleSystem_Update, so n calls are n passes
// whatever its automatic-update setting.
struct ParticleUpdate : ParticleTest {
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) ParticleSystem_Update(sys);
    }
};

TEST_F(ParticleUpdate, SystemSlotsAreReusedAndUnknownSystemsGiveNothing) {
    EXPECT_EQ(ParticleSystem_Create(-1, true), 0);
    EXPECT_EQ(ParticleSystem_Create(-1, true), 1);
    ParticleSystem_Destroy(0);
    // The freed slot 0 is handed out again before a third is opened. Slots 0 and 1 are then live,
    // which makes 2 the first unknown number for the loop below.
    EXPECT_EQ(ParticleSystem_Create(-1, false), 0);
    for (int32_t bad : {-1, 2, INT32_MAX}) {
        EXPECT_FALSE(ParticleSystem_Exists(bad));
        EXPECT_EQ(ParticleSystem_ParticleCount(bad), 0);
        EXPECT_EQ(ParticleSystem_GetLayer(bad), -1);
        // These three calls return nothing to compare; the check is that they come back for an
        // unknown system.
        ParticleSystem_Update(bad);
        ParticleSystem_SetDepth(bad, 3);
        ParticleSystem_ClearParticles(bad);
    }
}

TEST_F(ParticleUpdate, CreatingParticlesReportsAMissingSystemOrTypeOnTheConsole) {
    int32_t t = Still(10);
    ParticleSystem_CreateParticles(sys + 1, 0, 0, t, 3);
    ParticleSystem_CreateParticles(sys, 0, 0, t + 1, 3);
    // Counts of zero and below make nothing and say nothing, which is why the console list holds
    // only the two lines of the calls before.
    ParticleSystem_CreateParticles(sys, 0, 0, t, 0);
    ParticleSystem_CreateParticles(sys, 0, 0, t, -5);
    EXPECT_EQ(console.lines, (std::vector<std::string>{"part_particles_create :: particle system does not exist!",
                                                       "part_particles_create :: particle type does not exist!"}));
    EXPECT_EQ(Count(), 0u);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ParticleUpdate, ParticlesLiveTheirLifeAndTheArrayGrowsByAHundred) {
    int32_t t = Still(3);
    ParticleSystem_CreateParticles(sys, 5, 6, t, 150);
    EXPECT_EQ(Count(), 150u);
    // Storage grows in steps of 100, so 150 particles take two steps and leave room for 200.
    EXPECT_EQ(ParticleSystem_Get(sys)->particles.capacity(), 200u);
    EXPECT_EQ(P(0).x, 5.0f);
    EXPECT_EQ(P(0).yprevious, 6.0f);
    Step(2);
    EXPECT_EQ(ParticleSystem_ParticleCount(sys), 150);
    // The life is 3: at ages 1 and 2 all 150 are still there, and the update that brings them to
    // age 3 removes them.
    Step();
    EXPECT_EQ(ParticleSystem_ParticleCount(sys), 0);
}

TEST_F(ParticleUpdate, ALifeOfOneEndsAtTheNextUpdateWithoutMoving) {
    int32_t t = Still(1);
    ParticleType_SetSpeed(t, 5, 5, 0, 0);
    ParticleSystem_CreateParticles(sys, 0, 0, t, 1);
    Step();
    EXPECT_EQ(Count(), 0u);
}

TEST_F(ParticleUpdate, LifeRangesExcludeTheMaximum) {
    int32_t t = Still(10);
    ParticleType_SetLife(t, 10, 20);
    // With 2000 draws over the ten values 10 to 19, missing either end is practically impossible,
    // so the exact comparisons of lo and hi hold without a fixed seed.
    ParticleSystem_CreateParticles(sys, 0, 0, t, 2000);
    int lo = 100, hi = 0;
    for (size_t i = 0; i < Count(); ++i) lo = std::min(lo, P(i).life), hi = std::max(hi, P(i).life);
    EXPECT_EQ(lo, 10);
    EXPECT_EQ(hi, 19);
}

TEST_F(ParticleUpdate, StepParticlesAreAgedAndCanEmitInTheSamePass) {
    int32_t child = Still(100);
    int32_t grandchild = Still(100);
    ParticleType_SetStep(child, 1, grandchild);
    int32_t parent = Still(100);
    ParticleType_SetStep(parent, 2, child);
    ParticleSystem_CreateParticles(sys, 0, 0, parent, 1);
    Step();
    // parent, two children made and aged in the pass, each child's grandchild likewise.
    ASSERT_EQ(Count(), 5u);
    // An age of 1 everywhere shows that the pass also reaches particles appended while it runs. A
    // loop over the count taken at the start would leave the new ones at age 0 and the
    // grandchildren unmade.
    for (size_t i = 0; i < Count(); ++i) EXPECT_EQ(P(i).age, 1) << i;
    Step();
    // The parent makes two more children; each of the four children makes one grandchild.
    EXPECT_EQ(Count(), 11u);
}

TEST_F(ParticleUpdate, NegativeStepNumbersEmitOneWithTheirChance) {
    int32_t child = Still(100000);
    int32_t parent = Still(100000);
    // A step number of -4 means one particle with a chance of 1 in 4 at each update. Over 4000
    // updates that is about 1000 children, with a standard deviation near 27, so the bounds of 850
    // and 1150 leave more than five deviations each side. The lives of 100000 keep deaths from
    // disturbing the count.
    ParticleType_SetStep(parent, -4, child);
    ParticleSystem_CreateParticles(sys, 0, 0, parent, 1);
    Step(4000);
    double children = double(Count() - 1);
    EXPECT_GT(children, 850);
    EXPECT_LT(children, 1150);
}

TEST_F(ParticleUpdate, AParticleCannotStepItsOwnType) {
    int32_t t = Still(100);
    ParticleType_SetStep(t, 3, t);
    ParticleSystem_CreateParticles(sys, 0, 0, t, 2);
    Step(2);
    EXPECT_EQ(Count(), 2u);
    // Two particles over two updates give four errors: the refusal is reported once per particle
    // and update, not once for each of the 3 requested.
    EXPECT_EQ(Errors(), std::vector<std::string>(4, "Error: a particle cannot spawn another of the same type"));
}

TEST_F(ParticleUpdate, DeathEmissionAndAMissingDeathType) {
    int32_t spark = Still(50);
    int32_t t = Still(2);
    ParticleType_SetDeath(t, 4, spark);
    ParticleSystem_CreateParticles(sys, 7, 8, t, 2);
    Step(2);
    // Both parents reach their life of 2 in the second update and leave 4 sparks each. The parents
    // are gone by the end of the pass, so index 0 is already a spark.
    ASSERT_EQ(Count(), 8u);
    EXPECT_EQ(P(0).type, spark);
    EXPECT_EQ(P(0).age, 1);  // made in the pass and aged in it
    ParticleType_SetDeath(spark, 1, 99);
    ParticleType_SetLife(spark, 1, 1);
    ParticleSystem_CreateParticles(sys, 0, 0, spark, 2);
    console.lines.clear();
    // Eight older sparks and two new ones all end within these 50 updates. Each death asks once
    // for the missing type 99, which gives the 10 console lines.
    Step(50);
    EXPECT_EQ(Count(), 0u);
    EXPECT_EQ(console.Count("part_particles_create :: particle type does not exist!"), 10);
}

TEST_F(ParticleUpdate, ParticlesOfADestroyedTypeStopButStillDie) {
    int32_t t = Still(5);
    ParticleType_SetSpeed(t, 2, 2, 0, 0);
    ParticleSystem_CreateParticles(sys, 0, 0, t, 1);
    Step();
    EXPECT_EQ(P(0).x, 2.0f);
    // Without its type the particle no longer moves, so x stays at the 2 reached in the first
    // update. Its age still counts, and it ends at 5, the life it was given at birth.
    ParticleType_Destroy(t);
    Step(3);
    EXPECT_EQ(P(0).x, 2.0f);
    EXPECT_EQ(P(0).age, 4);
    Step();
    EXPECT_EQ(Count(), 0u);
}

TEST_F(ParticleUpdate, GravityTurnsAndSpeedsAStillParticle) {
    int32_t t = Still(100);
    ParticleType_SetGravity(t, 0.5f, 270);
    ParticleSystem_CreateParticles(sys, 0, 0, t, 1);
    // Gravity is added to the motion before the particle moves: the speed becomes 0.5 and y
    // follows at once. The second update raises the speed to 1, so y is 0.5 + 1 = 1.5. Direction
    // 270 points down, where y grows.
    Step();
    EXPECT_NEAR(P(0).direction, 270.0f, 1e-3);
    EXPECT_FLOAT_EQ(P(0).speed, 0.5f);
    EXPECT_NEAR(P(0).y, 0.5f, 1e-6);
    EXPECT_NEAR(P(0).x, 0.0f, 1e-6);
    Step();
    EXPECT_FLOAT_EQ(P(0).speed, 1.0f);
    EXPECT_NEAR(P(0).y, 1.5f, 1e-6);
}

TEST_F(ParticleUpdate, DirectionAndSpeedFromAVector) {
    struct Case {
        double vx, vy;
        float before, direction, speed;
    };
    // Angles run counter-clockwise while y grows downwards, so (0, -2) points up at 90 and (1, 1)
    // right and down at 315. A zero vector has no direction: the last case keeps the 42 it came
    // with and only gets speed 0.
    const Case cases[] = {
        {1, 0, 5, 0, 1},  {0, -2, 5, 90, 2}, {0, 2, 5, 270, 2},  {-1, 0, 5, 180, 1},
        {1, 1, 5, 315, std::sqrt(2.0f)}, {-1, -1, 5, 135, std::sqrt(2.0f)}, {0, 0, 42, 42, 0},
    };
    for (const Case& c : cases) {
        // The speed starts at -1, which no case expects, so a result left unwritten would fail.
        float d = c.before, s = -1;
        Particle_DirectionSpeed(c.vx, c.vy, &d, &s);
        EXPECT_NEAR(d, c.direction, 1e-4) << c.vx << "," << c.vy;
        EXPECT_FLOAT_EQ(s, c.speed) << c.vx << "," << c.vy;
    }
}

TEST_F(ParticleUpdate, SpeedNeverGoesBelowZeroNorSizeBelowZero) {
    int32_t t = Still(100);
    ParticleType_SetSpeed(t, 0.5f, 0.5f, -1, 0);
    ParticleType_SetSize(t, 0.3f, 0.3f, -1, 0);
    ParticleSystem_CreateParticles(sys, 0, 0, t, 1);
    Step();
    EXPECT_EQ(P(0).speed, 0.0f);
    EXPECT_EQ(P(0).size, 0.0f);
    // The increment of -1 would take the speed from 0.5 to -0.5. An x of exactly 0 shows that the
    // increment and the limit both come before the move.
    EXPECT_EQ(P(0).x, 0.0f);
}

// The wiggles move along triangle waves of the particle's age (its random phase set to 0 here).
TEST_F(ParticleUpdate, WigglesChangeTheMovementOnlyAlongTheirWaves) {
    int32_t t = Still(100);
    ParticleType_SetSpeed(t, 2, 2, 0, 1);
    ParticleSystem_CreateParticles(sys, 0, 0, t, 1);
    P(0).random = 0;
    // ages 1, 2 move 2 - 0.8 and 2 - 0.6; age 11 folds: 4 - 2.2 - 1 = 0.8 more.
    Step();
    EXPECT_FLOAT_EQ(P(0).x, 1.2f);
    Step();
    EXPECT_FLOAT_EQ(P(0).x, 2.6f);
    // The wave is added to each move only and is not stored; if it were, the offsets would pile up
    // from update to update.
    EXPECT_EQ(P(0).speed, 2.0f);
    // Two updates plus these eight bring the age to 10, the top of the wave, so the next update is
    // the first on the falling side.
    Step(8);
    float before = P(0).x;
    Step();
    EXPECT_NEAR(P(0).x - before, 2.8f, 1e-5);

    int32_t d = Still(100);
    ParticleType_SetSpeed(d, 2, 2, 0, 0);
    ParticleType_SetDirection(d, 0, 0, 0, 90);
    ParticleSystem_CreateParticles(sys, 0, 0, d, 1);
    CParticle& q = P(Count() - 1);
    q.random = 0;
    // The index is kept for the checks after Step, because an update may add or remove particles
    // and a reference into the array could then dangle.
    size_t qi = Count() - 1;
    Step();
    // age 1: the wave is 1/6 - 1, so the particle moves at -75 degrees: right and down.
    EXPECT_NEAR(P(qi).x, 2 * std::cos(-75 * M_PI / 180), 1e-5);
    // y grows downwards, so the vertical move is minus the sine: at -75 degrees it is about +1.93.
    EXPECT_NEAR(P(qi).y, -2 * std::sin(-75 * M_PI / 180), 1e-5);
    EXPECT_EQ(P(qi).direction, 0.0f);
}

TEST_F(ParticleUpdate, AlphaMovesThroughItsThreeValues) {
    int32_t t = Still(10);
    // Each pair of neighbouring values covers half of the life of 10. Age 2 gives 1 - 0.5 x 2/5 =
    // 0.8, and age 7 gives 0.5 - 0.5 x 2/5 = 0.3.
    ParticleType_SetAlpha3(t, 1, 0.5f, 0);
    ParticleSystem_CreateParticles(sys, 0, 0, t, 1);
    EXPECT_EQ(P(0).alpha, 1.0f);
    const std::pair<int, float> expected[] = {{2, 0.8f}, {5, 0.5f}, {7, 0.3f}, {9, 0.1f}};
    int age = 0;
    for (auto [at, alpha] : expected) {
        // The ages in the list are absolute and rising, so only the difference to the last one is
        // stepped.
        Step(at - age);
        age = at;
        EXPECT_NEAR(P(0).alpha, alpha, 1e-6) << "age " << at;
    }
}

TEST_F(ParticleUpdate, ColourOverLifeByMode) {
    constexpr uint32_t red = 0x0000FF, green = 0x00FF00, blue = 0xFF0000;
    int32_t three = Still(10);
    ParticleType_SetColour3(three, red, green, blue);
    int32_t two = Still(10);
    ParticleType_SetColour2(two, 0, 0xC8C8C8);
    ParticleSystem_CreateParticles(sys, 0, 0, three, 1);
    ParticleSystem_CreateParticles(sys, 0, 0, two, 1);
    EXPECT_EQ(P(0).colour, red);
    Step(5);
    EXPECT_EQ(P(0).colour, green);
    // Half-way from 0 to 0xC8 (200) is 100, or 0x64, in each channel.
    EXPECT_EQ(P(1).colour, 0x646464u);
    Step(4);
    // Green falls to 0.2 x 255 = 51 (0x33) and blue rises to 0.8 x 255 = 204 (0xCC).
    EXPECT_EQ(P(0).colour, 0xCC3300u);  // 0.8 of the way from green to blue
}

TEST_F(ParticleUpdate, RandomColoursAreFixedAtBirthWithinTheirBounds) {
    int32_t rgb = Still(10);
    ParticleType_SetColourRGB(rgb, 10, 20, 100, 100, 200, 210);
    int32_t mix = Still(10);
    ParticleType_SetColourMix(mix, 0x000000, 0x0000FE);
    ParticleSystem_CreateParticles(sys, 0, 0, rgb, 50);
    ParticleSystem_CreateParticles(sys, 0, 0, mix, 50);
    std::vector<uint32_t> born;
    for (size_t i = 0; i < Count(); ++i) born.push_back(P(i).colour);
    for (size_t i = 0; i < 50; ++i) {
        uint32_t c = born[i];
        EXPECT_GE(c & 0xFF, 10u);
        EXPECT_LT(c & 0xFF, 20u);
        // Equal bounds give a fixed channel: green is 100 for each particle, while red and blue
        // stay below their maximum.
        EXPECT_EQ(c >> 8 & 0xFF, 100u);
        EXPECT_GE(c >> 16, 200u);
        EXPECT_LT(c >> 16, 210u);
        // The mixed batch follows the first 50. Its two end colours differ only in the low byte,
        // so the other channels stay 0.
        EXPECT_EQ(born[50 + i] & 0xFFFF00, 0u);
    }
    Step(3);
    for (size_t i = 0; i < Count(); ++i) EXPECT_EQ(P(i).colour, born[i]);
}

TEST_F(ParticleUpdate, TheColourVariantPaintsOnlyTheNewParticles) {
    int32_t t = Still(10);
    ParticleSystem_CreateParticles(sys, 0, 0, t, 1);
    ParticleSystem_CreateParticlesColour(sys, 0, 0, t, 0x123456, 2);
    EXPECT_EQ(P(0).colour, 0xFFFFFFu);
    EXPECT_EQ(P(1).colour, 0x123456u);
    EXPECT_EQ(P(2).colour, 0x123456u);
}

TEST_F(ParticleUpdate, OnlyAutomaticSystemsUpdateWithTheStep) {
    int32_t t = Still(10);
    int32_t manual = ParticleSystem_Create(-1, true);
    ParticleSystem_SetAutoUpdate(manual, false);
    ParticleSystem_CreateParticles(sys, 0, 0, t, 1);
    ParticleSystem_CreateParticles(manual, 0, 0, t, 1);
    ParticleSystem_UpdateAll();
    EXPECT_EQ(P(0).age, 1);
    EXPECT_EQ(ParticleSystem_Get(manual)->particles[0].age, 0);
}

// Hostile counts and step chains end: a system never holds more than its limit.
TEST_F(ParticleUpdate, HugeCountsAndEmissionCyclesAreBounded) {
    int32_t a = Still(100);
    int32_t b = Still(100);
    ParticleType_SetStep(a, 1000, b);
    ParticleType_SetStep(b, 1000, a);
    ParticleSystem_CreateParticles(sys, 0, 0, a, 1);
    // New particles are visited in the same pass, so two types that emit each other would keep
    // this single update going for ever; the limit is what ends it.
    Step();
    EXPECT_EQ(ParticleSystem_ParticleCount(sys), kParticleSystemLimit);
    ParticleSystem_ClearParticles(sys);
    // Clearing gives the storage back too, not just the particles.
    EXPECT_EQ(ParticleSystem_Get(sys)->particles.capacity(), 0u);
    ParticleSystem_CreateParticles(sys, 0, 0, a, INT32_MAX);
    EXPECT_EQ(ParticleSystem_ParticleCount(sys), kParticleSystemLimit);
    EXPECT_FALSE(console.lines.empty());
}

TEST_F(ParticleUpdate, HostileTypeValuesDoNotBreakTheUpdate) {
    int32_t t = Still(100);
    ParticleType_SetLife(t, INT32_MIN, INT32_MAX);
    ParticleType_SetSpeed(t, NAN, INFINITY, -INFINITY, NAN);
    ParticleType_SetGravity(t, INFINITY, NAN);
    ParticleType_SetSize(t, -INFINITY, NAN, NAN, 0);
    ParticleType_SetColourHSV(t, -5, 900, 0, 255, 0, 255);
    ParticleSystem_CreateParticles(sys, 0, 0, t, 20);
    Step(3);
    // The life range includes negative values, so the number of survivors is not fixed. Nothing
    // here emits, so 20 is the most there can be.
    EXPECT_LE(Count(), 20u);
}

}  // namespace
