// A game step of a physics world holding 1,000 awake boxes piled on a floor, against the 16.7 ms of a 60 Hz frame.
#include <benchmark/benchmark.h>

#include "runner/physics/Physics_World.h"

namespace {

b2Body* AddBox(CPhysicsWorld& world, b2BodyType type, float x, float y, float hw, float hh) {
  b2BodyDef def;
  def.type = type;
  def.position.Set(x, y);
  def.allowSleep = false;
  b2Body* body = world.World()->CreateBody(&def);
  b2PolygonShape shape;
  shape.SetAsBox(hw, hh);
  b2FixtureDef f;
  f.shape = &shape;
  f.density = type == b2_dynamicBody ? 1.0f : 0.0f;
  f.userData.pointer = reinterpret_cast<uintptr_t>(new PhysicsFilter);  // collides with everything
  body->CreateFixture(&f);
  return body;
}

void BM_Step1000Bodies(benchmark::State& state) {
  CPhysicsWorld world(0.1f, 60);
  AddBox(world, b2_staticBody, 0, 0, 60, 1);
  for (int i = 0; i < 1000; ++i) AddBox(world, b2_dynamicBody, float(i % 40) * 1.2f - 24, -2 - float(i / 40) * 1.2f, 0.5f, 0.5f);
  for (int i = 0; i < 120; ++i) world.Step(60, false);  // let the pile settle into contact
  for (auto _ : state) world.Step(60, false);
  state.counters["bodies"] = 1000;
  // Time per step divided by a 60 Hz frame.
  state.counters["frame_fraction"] =
      benchmark::Counter(1.0 / 60, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Step1000Bodies)->Unit(benchmark::kMillisecond);

}  // namespace
