// Particle emitters: slots, burst regions and distributions, chance bursts and streams run by the update.
#include <cmath>

#include "tests/runner/graphics/Particles/ParticleFixture.h"

using namespace parttest;

namespace {

// Checks how emitters turn a region, a type and a number into particles, either at once with a
// burst or on every update with a stream. Each test starts with one system, one type living 100
// steps and one emitter in slot 0. The type has to be made before the emitter, because Still also
// creates the system on its first call. Results are read from the system's particle list, and
// failures from the captured console lines.
struct ParticleEmitters : ParticleTest {
    int32_t type = -1;
    int32_t em = -1;
    void SetUp() override {
        ParticleTest::SetUp();
        type = Still(100);
        em = ParticleEmitter_Create(sys);
    }
};

TEST_F(ParticleEmitters, SlotsAreReusedAndStartCleared) {
    EXPECT_EQ(em, 0);
    EXPECT_EQ(ParticleEmitter_Create(sys), 1);
    ParticleEmitter_Stream(sys, 0, type, 5);
    // Destroying leaves the slot in the list, marked as free, so that the next creation takes it;
    // DestroyAll below empties the list itself.
    ParticleEmitter_Destroy(sys, 0);
    EXPECT_FALSE(ParticleEmitter_Exists(sys, 0));
    EXPECT_EQ(ParticleEmitter_Create(sys), 0);
    // The stream of 5 set on the old emitter must not carry over to the new one in the same slot.
    EXPECT_EQ(ParticleSystem_Get(sys)->emitters[0].number, 0);
    EXPECT_EQ(ParticleEmitter_Create(sys + 1), -1);
    ParticleEmitter_DestroyAll(sys);
    EXPECT_EQ(ParticleSystem_Get(sys)->emitters.size(), 0u);
    EXPECT_EQ(ParticleEmitter_Create(sys), 0);
}

TEST_F(ParticleEmitters, BurstRegionsPutEveryParticleInsideTheirShape) {
    struct Case {
        const char* what;
        int32_t shape, distribution;
        bool (*inside)(double u, double v);  // u, v: position scaled to 0..1 over the region
    };
    auto box = [](double u, double v) { return u >= 0 && u <= 1 && v >= 0 && v <= 1; };
    // After scaling, the ellipse is a circle of radius 0.5 around the middle, hence 0.25 for the
    // squared distance, and the diamond has the same half-width in summed distances. The line runs
    // from corner to corner, so u equals v. The small margins absorb float rounding.
    const Case cases[] = {
        {"rectangle", kRegionRectangle, kDistrLinear, box},
        {"rectangle gaussian", kRegionRectangle, kDistrGaussian, box},
        {"ellipse", kRegionEllipse, kDistrLinear,
         [](double u, double v) { return (u - 0.5) * (u - 0.5) + (v - 0.5) * (v - 0.5) <= 0.25 + 1e-6; }},
        {"ellipse inverse", kRegionEllipse, kDistrInvGaussian,
         [](double u, double v) { return (u - 0.5) * (u - 0.5) + (v - 0.5) * (v - 0.5) <= 0.25 + 1e-6; }},
        {"diamond", kRegionDiamond, kDistrLinear,
         [](double u, double v) { return std::fabs(u - 0.5) + std::fabs(v - 0.5) <= 0.5 + 1e-6; }},
        {"line", kRegionLine, kDistrLinear, [](double u, double v) { return std::fabs(u - v) < 1e-5; }},
        {"line inverse", kRegionLine, kDistrInvGaussian, [](double u, double v) { return std::fabs(u - v) < 1e-5; }},
    };
    for (const Case& c : cases) {
        // Each case starts empty, so that neither the count nor the positions include particles of
        // the shape before.
        ParticleSystem_ClearParticles(sys);
        ParticleEmitter_SetRegion(sys, em, 0, 100, 0, 50, c.shape, c.distribution);
        ParticleEmitter_Burst(sys, em, type, 500);
        ASSERT_EQ(Count(), 500u) << c.what;
        for (size_t i = 0; i < Count(); ++i)
            ASSERT_TRUE(c.inside(P(i).x / 100.0, P(i).y / 50.0)) << c.what << " at " << P(i).x << "," << P(i).y;
    }
}

TEST_F(ParticleEmitters, AFlatRegionKeepsThatCoordinate) {
    // Only x is flat. The y range is 20 long, and of 100 particles some must fall in its first
    // quarter, below 0, and some in its last, above 10.
    ParticleEmitter_SetRegion(sys, em, 30, 30, -5, 15, kRegionEllipse, kDistrLinear);
    ParticleEmitter_Burst(sys, em, type, 100);
    float lo = 1e9f, hi = -1e9f;
    for (size_t i = 0; i < Count(); ++i) {
        EXPECT_EQ(P(i).x, 30.0f);
        lo = std::min(lo, P(i).y), hi = std::max(hi, P(i).y);
    }
    EXPECT_LT(lo, 0.0f);
    EXPECT_GT(hi, 10.0f);
}

TEST_F(ParticleEmitters, NegativeBurstsEmitAtMostOneWithTheirChance) {
    int calls = 3000;
    for (int i = 0; i < calls; ++i) {
        size_t before = Count();
        // A negative number is a chance: -3 emits one particle in about one call of three, so 3000
        // calls should give around 1000. The bounds of 850 and 1150 leave ample room, and the
        // fixed seed makes the outcome repeatable.
        ParticleEmitter_Burst(sys, em, type, -3);
        ASSERT_LE(Count() - before, 1u);
    }
    EXPECT_GT(Count(), 850u);
    EXPECT_LT(Count(), 1150u);
}

TEST_F(ParticleEmitters, StreamsEmitAtTheEndOfEachUpdate) {
    ParticleEmitter_SetRegion(sys, em, 0, 10, 0, 10, kRegionRectangle, kDistrLinear);
    ParticleEmitter_Stream(sys, em, type, 4);
    int32_t quiet = ParticleEmitter_Create(sys);
    // A stream of 0 adds nothing, so all of the particles counted come from the first emitter.
    ParticleEmitter_Stream(sys, quiet, type, 0);
    ParticleSystem_Update(sys);
    ASSERT_EQ(Count(), 4u);
    EXPECT_EQ(P(0).age, 0);  // first aged and moved in the next update
    ParticleSystem_Update(sys);
    EXPECT_EQ(Count(), 8u);
    // The first four have now been aged once, while the four added in this update are still at age
    // 0. All live 100 steps, so none is lost during the test.
    EXPECT_EQ(P(0).age, 1);
    ParticleEmitter_Clear(sys, em);
    ParticleSystem_Update(sys);
    EXPECT_EQ(Count(), 8u);
}

TEST_F(ParticleEmitters, StreamingIntoADestroyedSlotStoresButDoesNotStream) {
    ParticleEmitter_Destroy(sys, em);
    ParticleEmitter_Stream(sys, em, type, 3);
    // The freed slot is still in the list, so the number is stored without complaint; the update
    // skips the slot because no emitter exists there.
    EXPECT_EQ(ParticleSystem_Get(sys)->emitters[0].number, 3);
    ParticleSystem_Update(sys);
    EXPECT_EQ(Count(), 0u);
    ParticleEmitter_Stream(sys + 1, 0, type, 3);
    ParticleEmitter_Stream(sys, 5, type, 3);
    // Comparing the whole list also proves that the stream into the destroyed slot printed
    // nothing.
    EXPECT_EQ(console.lines, (std::vector<std::string>{"part_emitter_stream :: particle system does not exist!",
                                                       "part_emitter_stream :: specified emitter does not exist"}));
}

TEST_F(ParticleEmitters, AStreamOfADestroyedTypeReportsEveryUpdate) {
    ParticleEmitter_Stream(sys, em, type, 50);
    ParticleType_Destroy(type);
    ParticleSystem_Update(sys);
    ParticleSystem_Update(sys);
    // One report per update, not one for each of the 50 particles asked for.
    EXPECT_EQ(console.Count("part_particles_create :: particle type does not exist!"), 2);
    EXPECT_EQ(Count(), 0u);
}

TEST_F(ParticleEmitters, HostileRegionsAndCountsNeitherCrashNorHang) {
    const float bad[] = {NAN, INFINITY, -INFINITY, 3e38f};
    for (float v : bad) {
        // The ranges are not a number, infinite or reversed; for 3e38 even the width, 6e38, no
        // longer fits a float.
        ParticleEmitter_SetRegion(sys, em, v, -v, v, 0, kRegionDiamond, kDistrInvGaussian);
        ParticleEmitter_Burst(sys, em, type, 10);
    }
    ParticleEmitter_SetRegion(sys, em, 0, 1, 0, 1, 99, -7);
    ParticleEmitter_Burst(sys, em, type, 10);
    // Four bad ranges and one unknown shape with an unknown distribution, 10 particles each: odd
    // regions change where particles go, not how many there are.
    EXPECT_EQ(Count(), 50u);
    for (int32_t e : {-1, 7, INT32_MIN}) {
        ParticleEmitter_Burst(sys, e, type, 10);
        ParticleEmitter_SetRegion(sys, e, 0, 1, 0, 1, 0, 0);
        ParticleEmitter_Clear(sys, e);
        ParticleEmitter_Destroy(sys, e);
        EXPECT_FALSE(ParticleEmitter_Exists(sys, e));
    }
    // The most negative number has no positive counterpart in 32 bits; taken as a chance it may
    // add at most one particle, hence the limit of 51. The next call must give up on the missing
    // type before counting up to the largest number.
    ParticleEmitter_Burst(sys, em, type, INT32_MIN);
    ParticleEmitter_Burst(sys, em, 12345, INT32_MAX);
    EXPECT_LE(Count(), 51u);
}

}  // namespace
