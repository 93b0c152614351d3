// The particle and effect built-ins: their names, argument counts and shared twins, and calls through the table.
#include "runner/graphics/Particles/Particle_Builtins.h"
#include "runner/graphics/Particles/Particle_Effects.h"
#include "tests/runner/function/BuiltinCalls.h"
#include "tests/runner/graphics/Particles/ParticleFixture.h"

using namespace parttest;

namespace {

// Drives the particle and effect built-ins through the function table by script name, so
// registration, argument counts and routines are tested together. The fixture joins the clean
// particle tables and captured console of ParticleTest with the calling helpers of BuiltinCalls.
// One test only looks names up; the others call them and then read the result either through
// another built-in or straight from the C++ tables. Arguments are wrapped by R, since scripts pass
// each number as a real.
RValue R(double v) { return RValue_Real(v); }

struct ParticleBuiltins : ParticleTest, BuiltinCalls {
    void SetUp() override {
        ParticleTest::SetUp();
        // Static because a new fixture object is made for each test: the built-ins are registered
        // once for the whole run, while the particle tables are emptied every time.
        static bool registered = false;
        if (!registered) Function_Particle_Init();
        registered = true;
    }
    void TearDown() override {
        Release();
        ParticleTest::TearDown();
    }
    // Gives -99 for an unknown name or a missing record, a count no entry of the table expects, so
    // a missing built-in fails with its name instead of dereferencing null.
    int32_t Count(const char* name) {
        int32_t index = -1;
        if (!Function_Find(name, &index)) return -99;
        const FunctionRecord* record = Function_Record(index);
        if (!record) return -99;
        EXPECT_EQ(record->flag, 1) << name;
        return record->argumentCount;
    }
    TRoutine Routine(const char* name) {
        int32_t index = -1;
        return Function_Find(name, &index) ? Function_GetRoutine(index) : nullptr;
    }
};

TEST_F(ParticleBuiltins, NamesAndArgumentCounts) {
    const std::pair<const char*, int32_t> table[] = {
        {"part_type_create", 0}, {"part_type_sprite", 5}, {"part_type_orientation", 6}, {"part_type_color_rgb", 7},
        {"part_type_colour_hsv", 7}, {"part_type_color", 4}, {"part_type_colour", 4}, {"part_type_color3", 4},
        {"part_type_alpha", 4}, {"part_type_alpha2", 3}, {"part_type_blend", 2}, {"part_system_create", 0},
        {"part_system_position", 3}, {"part_system_drawit", 1}, {"part_particles_create", 5},
        {"part_particles_create_color", 6}, {"part_particles_create_colour", 6}, {"part_particles_count", 1},
        {"part_emitter_region", 8}, {"part_emitter_stream", 4}, {"effect_create_below", 5},
        {"effect_create_above", 5}, {"effect_clear", 0},
    };
    for (auto [name, count] : table) EXPECT_EQ(Count(name), count) << name;
    // Twins must share one routine pointer, not just behave alike. The plain colour and alpha
    // names stand for the three-value forms, hence their count of 4: the type and three values.
    const std::pair<const char*, const char*> twins[] = {
        {"part_type_color", "part_type_color3"},   {"part_type_colour", "part_type_color3"},
        {"part_type_colour_mix", "part_type_color_mix"}, {"part_type_colour1", "part_type_color1"},
        {"part_type_alpha", "part_type_alpha3"},   {"part_particles_create_colour", "part_particles_create_color"},
    };
    for (auto [a, b] : twins) EXPECT_EQ(Routine(a), Routine(b)) << a;
}

TEST_F(ParticleBuiltins, ScriptsMakeTypesSystemsAndParticles) {
    double t = Real("part_type_create", {});
    // Equal bounds fix the life at 2 steps, so the two updates further down are enough to remove
    // all the particles.
    Call("part_type_life", {R(t), R(2), R(2)});
    Call("part_type_alpha1", {R(t), R(0.1)});
    Call("part_type_color", {R(t), R(1), R(2), R(3)});
    EXPECT_EQ(ParticleType_Get(int32_t(t))->alpha1, 0.1f);
    EXPECT_EQ(ParticleType_Get(int32_t(t))->colour[2], 3u);
    EXPECT_EQ(Real("part_type_exists", {R(t)}), 1);
    double s = Real("part_system_create", {});
    Call("part_particles_create", {R(s), R(1), R(2), R(t), R(3)});
    Call("part_particles_create_colour", {R(s), R(1), R(2), R(t), R(0xFF), R(2)});
    // 3 from the plain call and 2 from the coloured one.
    EXPECT_EQ(Real("part_particles_count", {R(s)}), 5);
    Call("part_system_update", {R(s)});
    Call("part_system_update", {R(s)});
    EXPECT_EQ(Real("part_particles_count", {R(s)}), 0);
    double e = Real("part_emitter_create", {R(s)});
    Call("part_emitter_region", {R(s), R(e), R(0), R(10), R(0), R(10), R(1), R(0)});
    Call("part_emitter_burst", {R(s), R(e), R(t), R(7)});
    // The system was empty before the burst, so all 7 come from the emitter.
    EXPECT_EQ(Real("part_particles_count", {R(s)}), 7);
    EXPECT_EQ(Real("part_emitter_exists", {R(s), R(e)}), 1);
    // No system has the number s + 5. Creating an emitter there answers -1, and creating particles
    // prints one console line; neither raises an error report, which the last check confirms.
    EXPECT_EQ(Real("part_emitter_create", {R(s + 5)}), -1);
    Call("part_particles_create", {R(s + 5), R(1), R(2), R(t), R(3)});
    EXPECT_EQ(console.Count("part_particles_create :: particle system does not exist!"), 1);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ParticleBuiltins, EffectsThroughTheTable) {
    // The third number is the size; 0 picks the small firework, which has 75 particles.
    Call("effect_create_above", {R(kEffectFirework), R(0), R(0), R(0), R(0xFF)});
    EXPECT_EQ(ParticleSystem_ParticleCount(Effect_AboveSystem()), 75);
    Call("effect_clear", {});
    EXPECT_EQ(ParticleSystem_ParticleCount(Effect_AboveSystem()), 0);
}

}  // namespace
