// Ready-made effects: the frame-rate factor, the systems and types made on first use, and what each effect emits.
#include <memory>

#include "runner/assets/Room_Data.h"
#include "runner/graphics/Function/Graphics_Builtins.h"
#include "runner/graphics/Graphics_Frame.h"
#include "runner/graphics/Particles/Particle_Effects.h"
#include "runner/core/Code/Game_Header.h"
#include "runner/core/Code/Random.h"
#include "runner/room/Variable_BuiltIn.h"
#include "tests/runner/graphics/Particles/ParticleFixture.h"

using namespace parttest;

namespace {

// Runs the ready-made effects against a made-up room and a made-up measured frame rate, then
// inspects the particles they leave. Room and rate are file-level variables because the hooks that
// hand them out are lambdas without captures. Effects go into two shared systems, one below and
// one above the instances, made along with the effect types by the first effect. The speed factor
// depends on room speed and measured rate, or on the timing source when rooms have layers, and it
// alters how particles move and how long they live.
std::unique_ptr<CRoom> s_Room;
double s_Fps = 0;

struct Effects : ParticleTest {
    GRCurrentRoomFn savedRoom = nullptr;
    void SetUp() override {
        ParticleTest::SetUp();
        s_Room = std::make_unique<CRoom>();
        s_Room->speed = 30;
        s_Room->width = 640;
        s_Room->height = 480;
        s_Fps = 30;
        savedRoom = g_GR_CurrentRoom;
        g_GR_CurrentRoom = [] { return s_Room.get(); };
        g_GRServices.frame.measuredFps = [] { return s_Fps; };
    }
    void TearDown() override {
        g_GR_CurrentRoom = savedRoom;
        g_GRServices.frame.measuredFps = nullptr;
        s_Room.reset();
        ParticleTest::TearDown();
    }
    // Dereferences without a check, so an effect must have been created first: that is what makes
    // both systems.
    CParticleSystem& Above() { return *ParticleSystem_Get(Effect_AboveSystem()); }
    CParticleSystem& Below() { return *ParticleSystem_Get(Effect_BelowSystem()); }
};

TEST_F(Effects, TheSpeedFactorFollowsTheRoomSpeedAndTheMeasuredRate) {
    struct Case {
        int32_t speed;
        double fps, factor;
    };
    // The factor is 30 divided by the rate and never above 1. A measured rate of 55 against 60
    // still counts as full speed, 30 / 60 = 0.5, but 45 is used as measured, 30 / 45. At 20 the
    // quotient would be 1.5 and is held at 1.
    const Case cases[] = {{60, 60, 0.5}, {30, 60, 1}, {60, 20, 1}, {60, 45, 30.0 / 45}, {60, 55, 0.5}, {20, 20, 1}};
    for (const Case& c : cases) {
        s_Room->speed = c.speed;
        s_Fps = c.fps;
        EXPECT_DOUBLE_EQ(Effect_SpeedFactor(), c.factor) << c.speed << " / " << c.fps;
    }
}

TEST_F(Effects, TheFirstEffectMakesBothSystemsAndAllTypes) {
    int32_t mine = ParticleType_Create();
    Effect_Create(true, kEffectRing, 0, 0, 1, 0xFF);
    // Type numbers are handed out in order, so the 35 numbers between this one and `mine` belong
    // to the effect types, all made by a single ring.
    EXPECT_EQ(ParticleType_Create(), mine + 36);
    EXPECT_EQ(Below().depth, 100000.0f);
    EXPECT_EQ(Above().depth, -100000.0f);
    EXPECT_EQ(Below().particles.size(), 1u);
    EXPECT_EQ(Above().particles.size(), 0u);
    // Kinds outside the known ones, here 12 and -1, emit nothing.
    Effect_Create(false, 12, 0, 0, 1, 0xFF);
    Effect_Create(false, -1, 0, 0, 1, 0xFF);
    EXPECT_EQ(Above().particles.size(), 0u);
    Effect_Clear();
    EXPECT_EQ(Below().particles.size(), 0u);
}

// With layers the target rate is the timing source's rate, not the room's, and the systems sit at
// depths 50 and -15,000.
TEST_F(Effects, LayeredRoomsUseTheGameSpeedAndTheirOwnDepths) {
    // Both are global and not covered by the fixture, so the test has to put them back itself.
    bool savedMode = g_Header.version2;
    TimingSource savedSource = g_TimingSource;
    g_Header.version2 = true;
    struct Case {
        double gameSpeed;
        int64_t lastFrame;  // microseconds; the source's rate in real time
        double fps, factor;
    };
    // 60.9 still gives exactly 0.5, so the rate is cut to a whole number first; 30 / 60.9 would be
    // about 0.493. In real time 20000 microseconds a frame mean 50 a second, and 30 / 50 = 0.6,
    // the measured 45 being close enough to be ignored.
    const Case cases[] = {{60, 0, 60, 0.5},      {60.9, 0, 60, 0.5}, {60, 0, 45, 30.0 / 45}, {30, 0, 60, 1},
                          {0, 0, 60, 1},          // real time before any frame: 30
                          {0, 20000, 45, 0.6}};  // real time at 50 frames a second
    s_Room->speed = 30;  // ignored with layers
    for (const Case& c : cases) {
        g_TimingSource.SetFixedRate(c.gameSpeed);
        g_TimingSource.lastDelta = c.lastFrame;
        s_Fps = c.fps;
        EXPECT_DOUBLE_EQ(Effect_SpeedFactor(), c.factor) << c.gameSpeed << " / " << c.fps;
    }
    // The two systems are first made here, with layers already switched on, and so get the layered
    // depths.
    Effect_Create(true, kEffectRing, 0, 0, 1, 0xFF);
    EXPECT_EQ(Below().depth, 50.0f);
    EXPECT_EQ(Above().depth, -15000.0f);
    g_Header.version2 = savedMode;
    g_TimingSource = savedSource;
}

TEST_F(Effects, ASmallExplosionAtSixtyFramesIsSlowedAndLengthened) {
    // 60 steps a second give the factor 30 / 60 = 0.5; the speeds and lives expected below hold
    // for that factor.
    s_Room->speed = 60;
    s_Fps = 60;
    Effect_Create(false, kEffectExplosion, 50, 60, 0, 0x00FF00);
    const std::vector<CParticle>& p = Above().particles;
    // Stops the test on a wrong count, since the lines below index up to p[20]: 20 coloured
    // particles first, then the puff.
    ASSERT_EQ(p.size(), 21u);
    for (size_t i = 0; i < 20; ++i) {
        EXPECT_EQ(p[i].speed, 1.0f);
        EXPECT_GE(p[i].life, 20);
        EXPECT_LT(p[i].life, 30);
        EXPECT_EQ(p[i].colour, 0x00FF00u);
        EXPECT_EQ(p[i].x, 50.0f);
    }
    EXPECT_EQ(p[20].colour, 0u);  // the black puff
    EXPECT_EQ(p[20].life, 30);
}

TEST_F(Effects, SizesPickSmallLargeOrElseMedium) {
    struct Case {
        int32_t size;
        size_t fireworks;
    };
    // Only 0 and 2 have a meaning of their own; every other number, negative ones included, counts
    // as medium.
    for (const Case& c : {Case{0, 75}, Case{2, 250}, Case{1, 150}, Case{7, 150}, Case{-3, 150}}) {
        Effect_Clear();
        Effect_Create(false, kEffectFirework, 0, 0, c.size, 0xFF);
        EXPECT_EQ(Above().particles.size(), c.fireworks) << c.size;
    }
}

TEST_F(Effects, SmokeScattersInItsBoxAndRainStartsAboveTheRoom) {
    Effect_Create(true, kEffectSmoke, 100, 100, 2, 0xFF);
    ASSERT_EQ(Below().particles.size(), 16u);
    for (const CParticle& p : Below().particles) {
        // The large smoke scatters up to 30 pixels each way around (100, 100).
        EXPECT_GE(p.x, 70.0f);
        EXPECT_LT(p.x, 130.0f);
        EXPECT_GE(p.y, 70.0f);
        EXPECT_LT(p.y, 130.0f);
    }
    Effect_Clear();
    // Each large rain adds 9 drops; a hundred of them give enough samples to test the edges of the
    // range. The position passed in is not used: drops are placed by the room's size.
    for (int i = 0; i < 100; ++i) Effect_Create(true, kEffectRain, 5, 5, 2, 0xFF);
    ASSERT_EQ(Below().particles.size(), 900u);
    float hi = 0;
    for (const CParticle& p : Below().particles) {
        EXPECT_GE(p.x, 0.0f);
        // 640 x 1.2 = 768: drops also start to the right of the room. About a sixth of the 900
        // should land beyond 640, which the check on `hi` relies on.
        EXPECT_LT(p.x, 768.0f);
        EXPECT_GE(p.y, -30.0f);
        EXPECT_LT(p.y, -10.0f);
        EXPECT_EQ(p.life, 96);  // 480 x 0.2
        hi = std::max(hi, p.x);
    }
    EXPECT_GT(hi, 640.0f);
}

TEST_F(Effects, DestroyedEffectPartsComeBackAsThePartsSay) {
    Effect_Create(false, kEffectStar, 0, 0, 0, 0xFF);
    EXPECT_EQ(Above().particles[0].size, 0.4f);  // the small star's range is empty: its minimum
    ParticleSystem_Destroy(Effect_AboveSystem());
    // The table was empty before the first effect, so the effect types start at slot 0 and this
    // number is fixed.
    ParticleType_Destroy(21);  // the small star's type
    Effect_Create(false, kEffectStar, 0, 0, 0, 0xFF);
    // The system has been made again, otherwise Above would have nothing to return, but a single
    // missing type is not replaced: the effect only prints a console line. Once the whole type
    // table has been emptied, the types are made afresh and the star appears again.
    EXPECT_TRUE(Above().particles.empty());
    EXPECT_EQ(console.Count("part_particles_create :: particle type does not exist!"), 1);
    ParticleType_DestroyAll();
    Effect_Create(false, kEffectStar, 0, 0, 0, 0xFF);
    EXPECT_EQ(Above().particles.size(), 1u);
}

}  // namespace
