// A game step of a physics world whose soft-body particles were all created at one point, against the 100 ms
// goal for 100,000 of them; and the same count spread on a grid, the usual case.
#include <benchmark/benchmark.h>

#include "runner/physics/Physics_World.h"

namespace {

void Fill(CPhysicsWorld& world, int n, bool onePoint) {
  PhysicsParticleSystem& ps = world.Particles();
  PhysicsParticleDef def;
  for (int i = 0; i < n; ++i) {
    def.position = onePoint ? b2Vec2(5, 5) : b2Vec2(float(i % 300) * 0.15f, float(i / 300) * 0.15f);
    ps.Create(def);
  }
}

// The first step after creation, the one that has to part them.
void BM_ParticlesAtOnePointStep(benchmark::State& state) {
  const int n = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto world = std::make_unique<CPhysicsWorld>(1.0f, 60);
    world->Particles().SetRadius(0.1f);
    Fill(*world, n, true);
    state.ResumeTiming();
    world->Step(60, false);
    state.PauseTiming();
    world.reset();
    state.ResumeTiming();
  }
  state.counters["particles"] = n;
}
BENCHMARK(BM_ParticlesAtOnePointStep)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ParticlesOnAGridStep(benchmark::State& state) {
  const int n = int(state.range(0));
  CPhysicsWorld world(1.0f, 60);
  world.Particles().SetRadius(0.1f);
  Fill(world, n, false);
  for (auto _ : state) world.Step(60, false);
  state.counters["particles"] = n;
}
BENCHMARK(BM_ParticlesOnAGridStep)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
