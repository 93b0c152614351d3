// Particle types: defaults, slot reuse, setters that ignore bad indices, colour words and the random distributions.
#include <functional>

#include "tests/runner/graphics/Particles/ParticleFixture.h"

using namespace parttest;

namespace {

// Tests the table of particle types and the random numbers drawn from their ranges. Types are
// addressed by slot number: creating fills the lowest free slot, setters look the number up and do
// nothing if no type is there, and ParticleType_Get gives the stored record for checking. Most
// tests set values and read the record back; the last two fix or sample the random generator
// instead. No system is needed, because no particle is ever created here.
struct ParticleTypes : ParticleTest {};

TEST_F(ParticleTypes, ANewTypeHasTheDefaults) {
    const CParticleType* t = ParticleType_Get(ParticleType_Create());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->sprite, -1);
    EXPECT_EQ(t->shape, 0);
    EXPECT_EQ(t->sizeMin, 1.0f);
    EXPECT_EQ(t->sizeMax, 1.0f);
    EXPECT_EQ(t->xscale, 1.0f);
    EXPECT_EQ(t->yscale, 1.0f);
    EXPECT_EQ(t->lifeMin, 100);
    EXPECT_EQ(t->lifeMax, 100);
    EXPECT_EQ(t->gravAmount, 0.0f);
    EXPECT_EQ(t->gravDir, 270.0f);
    EXPECT_EQ(t->colourMode, 0);
    EXPECT_EQ(t->colour[0], 0xFFFFFFu);
    EXPECT_EQ(t->alpha1, 1.0f);
    EXPECT_EQ(t->alpha3, 1.0f);
    EXPECT_TRUE(t->animate);
    EXPECT_FALSE(t->additive);
}

TEST_F(ParticleTypes, SlotsAreReusedLowestFirstAndTheTableOnlyGrows) {
    EXPECT_EQ(ParticleType_Create(), 0);
    EXPECT_EQ(ParticleType_Create(), 1);
    EXPECT_EQ(ParticleType_Create(), 2);
    // Destroying leaves a hole which the next creation fills, so the slot count stays at 3. Only
    // DestroyAll shrinks the table, after which numbering starts at 0 again.
    ParticleType_Destroy(1);
    EXPECT_FALSE(ParticleType_Exists(1));
    EXPECT_EQ(ParticleType_Create(), 1);
    EXPECT_EQ(ParticleType_SlotCount(), 3);
    ParticleType_DestroyAll();
    EXPECT_EQ(ParticleType_SlotCount(), 0);
    EXPECT_EQ(ParticleType_Create(), 0);
}

TEST_F(ParticleTypes, ClearRestoresEveryFieldIncludingBlendAndTheLastColourWords) {
    int32_t t = ParticleType_Create();
    // Uses the mode that fills all six words, so that any word missed by the clearing would show.
    // The last three go back to 0, not to white like the first.
    ParticleType_SetColourRGB(t, 1, 2, 3, 4, 5, 6);
    ParticleType_SetBlend(t, true);
    ParticleType_SetLife(t, 3, 4);
    ParticleType_Clear(t);
    const CParticleType* r = ParticleType_Get(t);
    EXPECT_FALSE(r->additive);
    EXPECT_EQ(r->colour[3], 0u);
    EXPECT_EQ(r->colour[5], 0u);
    EXPECT_EQ(r->colourMode, 0);
    EXPECT_EQ(r->lifeMax, 100);
}

TEST_F(ParticleTypes, ShapeAndSpriteSettersAffectEachOtherOneWay) {
    int32_t t = ParticleType_Create();
    ParticleType_SetShape(t, 5);
    ParticleType_SetSprite(t, 3, false, true, true);
    EXPECT_EQ(ParticleType_Get(t)->shape, 5);
    EXPECT_EQ(ParticleType_Get(t)->sprite, 3);
    // Choosing a shape drops the sprite, whereas choosing a sprite above left the shape in place.
    ParticleType_SetShape(t, 7);
    EXPECT_EQ(ParticleType_Get(t)->sprite, -1);
    EXPECT_EQ(ParticleType_Get(t)->shape, 7);
}

TEST_F(ParticleTypes, AlphaSettersSpreadTheirValues) {
    int32_t t = ParticleType_Create();
    // The pointer is kept across the setters, which is valid as long as no type is created or
    // destroyed in between.
    const CParticleType* r = ParticleType_Get(t);
    ParticleType_SetAlpha2(t, 1, 0);
    EXPECT_EQ(r->alpha1, 1.0f);
    // With two values the middle one is their average, (1 + 0) / 2.
    EXPECT_EQ(r->alpha2, 0.5f);
    EXPECT_EQ(r->alpha3, 0.0f);
    ParticleType_SetAlpha1(t, 0.25f);
    EXPECT_EQ(r->alpha1, 0.25f);
    EXPECT_EQ(r->alpha2, 0.25f);
    EXPECT_EQ(r->alpha3, 0.25f);
}

TEST_F(ParticleTypes, AColourSetterWritesOnlyTheWordsOfItsMode) {
    struct Case {
        const char* what;
        std::function<void(int32_t)> set;
        int32_t mode;
        uint32_t words[6];
    };
    const Case cases[] = {
        {"one", [](int32_t t) { ParticleType_SetColour1(t, 0x11); }, 0, {0x11, 9, 9, 9, 9, 9}},
        {"two", [](int32_t t) { ParticleType_SetColour2(t, 0x11, 0x22); }, 1, {0x11, 0x22, 9, 9, 9, 9}},
        {"three", [](int32_t t) { ParticleType_SetColour3(t, 1, 2, 3); }, 2, {1, 2, 3, 9, 9, 9}},
        {"rgb", [](int32_t t) { ParticleType_SetColourRGB(t, 1, 2, 3, 4, 5, 6); }, 3, {1, 2, 3, 4, 5, 6}},
        {"hsv", [](int32_t t) { ParticleType_SetColourHSV(t, 6, 5, 4, 3, 2, 1); }, 4, {6, 5, 4, 3, 2, 1}},
        {"mix", [](int32_t t) { ParticleType_SetColourMix(t, 7, 8); }, 5, {7, 8, 9, 9, 9, 9}},
    };
    for (const Case& c : cases) {
        int32_t t = ParticleType_Create();
        // Fills all six words with 9, a value no case writes, so that a word still holding 9
        // afterwards was left alone by the setter under test. This also sets the mode to 3, which
        // the setter has to replace.
        ParticleType_SetColourRGB(t, 9, 9, 9, 9, 9, 9);
        c.set(t);
        const CParticleType* r = ParticleType_Get(t);
        EXPECT_EQ(r->colourMode, c.mode) << c.what;
        for (int i = 0; i < 6; ++i) EXPECT_EQ(r->colour[i], c.words[i]) << c.what << " word " << i + 1;
    }
}

TEST_F(ParticleTypes, SettersGivenNoTypeChangeNothingAndDoNotCrash) {
    int32_t kept = ParticleType_Create();
    int32_t gone = ParticleType_Create();
    ParticleType_Destroy(gone);
    // Covers a negative number, a slot whose type was destroyed, one past the end of the table and
    // both integer extremes.
    for (int32_t bad : {-1, gone, 99, INT32_MIN, INT32_MAX}) {
        ParticleType_SetShape(bad, 3);
        ParticleType_SetSprite(bad, 1, false, false, false);
        ParticleType_SetSize(bad, 2, 2, 2, 2);
        ParticleType_SetLife(bad, 1, 1);
        ParticleType_SetColour3(bad, 1, 2, 3);
        ParticleType_SetAlpha1(bad, 0);
        ParticleType_SetGravity(bad, 1, 1);
        ParticleType_Clear(bad);
        ParticleType_Destroy(bad);
        EXPECT_FALSE(ParticleType_Exists(bad)) << bad;
    }
    EXPECT_EQ(ParticleType_Get(kept)->shape, 0);
    EXPECT_EQ(ParticleType_Get(kept)->lifeMin, 100);
    // The destroyed slot still counts, and destroying it a second time neither removes it nor
    // touches its neighbour.
    EXPECT_EQ(ParticleType_SlotCount(), 2);
}

TEST_F(ParticleTypes, AnEmptyRangeGivesTheMinimumAndDrawsNoNumber) {
    // An equal pair and a reversed one: both count as empty and give the lower argument, here 5.
    for (auto [lo, hi] : {std::pair{5.0f, 5.0f}, std::pair{5.0f, 2.0f}}) {
        Random_SetSeed(77);
        EXPECT_EQ(Particle_Random(lo, hi, kDistrGaussian), lo);
        // If the call drew nothing, this is the first number after the seed, the same one that
        // seeding again yields. A hidden draw would shift every later number of a seeded sequence.
        uint32_t next = Random_Next();
        Random_SetSeed(77);
        EXPECT_EQ(Random_Next(), next) << "a number was drawn for " << lo << ".." << hi;
    }
}

// Share of 4,000 values in the middle fifth of the range, and whether all fell in [min, max).
TEST_F(ParticleTypes, DistributionsStayInRangeAndShapeWhereValuesFall) {
    struct Case {
        int32_t distribution;
        double middleLow, middleHigh;
    };
    // Linear: 20 %; Gaussian: about 45 %; inverse Gaussian: about 1.4 %.
    const Case cases[] = {{kDistrLinear, 0.17, 0.23}, {kDistrGaussian, 0.41, 0.50}, {kDistrInvGaussian, 0.002, 0.03},
                          {7, 0.17, 0.23}};
    for (const Case& c : cases) {
        int middle = 0;
        for (int i = 0; i < 4000; ++i) {
            float v = Particle_Random(10, 20, c.distribution);
            ASSERT_GE(v, 10.0f);
            ASSERT_LE(v, 20.0f);
            // The middle fifth of 10 to 20 runs from 14 to 16. Linear values should land there
            // about 800 times in 4000, between 680 and 920 by the bounds above.
            middle += v >= 14.0f && v < 16.0f;
        }
        EXPECT_GE(middle / 4000.0, c.middleLow) << c.distribution;
        EXPECT_LE(middle / 4000.0, c.middleHigh) << c.distribution;
    }
}

}  // namespace
