// The physics world of a room: the library world, its contact stack, collision categories and the game step of physics.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "runner/physics/Physics_Particles.h"

struct CInstance;
class CRoom;
class CPhysicsObject;
class CPhysicsFixture;
class CPhysicsWorld;

// The 32-bit collision words of one fixture; the library's own filter is only 16 bits wide, so
// the world's contact filter decides with these.
struct PhysicsFilter {
  uint32_t categoryBits = 1;
  uint32_t maskBits = 0xFFFFFFFF;
  int16_t group = 0;
};

struct PhysicsCategory {
  int32_t objectIndex = -1;  // -1: free
  uint32_t categoryBits = 0;
  uint32_t maskBits = 0;
};

// A manifold in world coordinates (metres): the normal points from fixture A to fixture B.
struct PhysicsWorldManifold {
  float normalX = 0, normalY = 0;
  float pointX[2] = {0, 0}, pointY[2] = {0, 0};
};

// The reports of one fixture pair gathered during a game step.
struct PhysicsContactEntry {
  static constexpr int32_t kMaxManifolds = 8;
  int32_t manifoldCount = 0;
  b2Fixture* fixtureA = nullptr;  // null once removed
  b2Fixture* fixtureB = nullptr;
  b2Manifold manifolds[kMaxManifolds];
  PhysicsWorldManifold world[kMaxManifolds];
};

// Contacts reported by the library during the sub-steps; one entry per fixture pair.
class PhysicsContactStack {
 public:
  PhysicsContactStack();
  void Push(b2Contact* contact);
  // Last in, first out; null when empty. The entry stays valid until the next Push.
  PhysicsContactEntry* Pop();
  void ForgetFixture(const b2Fixture* fixture);
  int32_t Count() const { return count; }
  int32_t Capacity() const { return int32_t(entries.size()); }

 private:
  void AddManifold(PhysicsContactEntry& entry, const b2Manifold& manifold, const PhysicsWorldManifold& world);
  std::vector<PhysicsContactEntry> entries;  // grows by 10 entries; never shrinks
  int32_t count = 0;
};

class RunnerContactListener : public b2ContactListener {
 public:
  explicit RunnerContactListener(CPhysicsWorld* world) : world(world) {}
  void BeginContact(b2Contact* contact) override;
  void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override;

 private:
  CPhysicsWorld* world;
};

// Decides pairs with the 32-bit words kept per fixture (group first, then category against mask).
class RunnerContactFilter : public b2ContactFilter {
 public:
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
};

class CPhysicsDebugRender;

// The particle group being described by the group built-ins; it stays for the next group.
struct PhysicsGroupDefinition {
  PhysicsParticleDef particle;  // flags, position, linear velocity, colour, category
  uint32_t groupFlags = 0;
  float angle = 0, angularVelocity = 0, strength = 1;
  std::unique_ptr<b2Shape> shape;
  std::vector<b2Vec2> points;  // of a polygon shape, handed over at the end
};

class CPhysicsWorld {
 public:
  static constexpr int32_t kCategories = 32;

  CPhysicsWorld(float scale, int32_t updateSpeed);
  // The world of a room entered from its stored form: speed, iterations, scale and gravity only.
  explicit CPhysicsWorld(const CPhysicsWorld& stored);
  CPhysicsWorld& operator=(const CPhysicsWorld&) = delete;
  ~CPhysicsWorld();

  void SetGravity(float x, float y);
  // One game step: path hand-off, sub-steps, instance synchronisation, collision events.
  void Step(int32_t roomSpeed, bool pathsActive);
  // The object's body goes from the library world (its joints are the caller's).
  void DestroyBody(CPhysicsObject* object);
  // Creates or extends the instance's body; the per-object fixture id or -1.
  int32_t BindFixture(CPhysicsFixture* fixture, CInstance* inst, float offsetX, float offsetY);
  int32_t AssignCategory(int32_t objectIndex);
  void RefreshFilters();
  void DispatchCollisionEvents();
  // The removed fixture's entries give no events and its filter words go.
  void ForgetFixture(b2Fixture* fixture);

  // Destruction requested while the world is stepping or dispatching runs when that ends.
  void RequestDelete();

  b2World* World() { return world.get(); }
  float Scale() const { return scale; }
  void SetScale(float s) { scale = s; }
  int32_t UpdateSpeed() const { return updateSpeed; }
  void SetUpdateSpeed(int32_t s) { updateSpeed = s; }
  int32_t Iterations() const { return iterations; }
  void SetIterations(int32_t n) { iterations = n; }
  bool Paused() const { return paused; }
  void SetPaused(bool p) { paused = p; }
  const PhysicsCategory& Category(int32_t slot) const { return categories[slot]; }
  PhysicsContactStack& Contacts() { return contacts; }
  const PhysicsContactEntry* CurrentContact() const { return currentContact; }
  CPhysicsDebugRender* DebugRender() { return debugRender.get(); }
  PhysicsParticleSystem& Particles() { return *particles; }
  PhysicsGroupDefinition& GroupDefinition() { return groupDefinition; }
  // The group in a script's slot, or null for an invalid or free slot.
  PhysicsParticleGroup* Group(int32_t slot) const;
  // The first free slot (the table grows to (length x 3 + 3) / 2 when none is free).
  int32_t AddGroup(PhysicsParticleGroup* group);
  void ClearGroup(int32_t slot);
  int32_t GroupTableLength() const { return int32_t(groupTable.size()); }

 private:
  void Construct();
  void TearDown();
  void HandOffPaths();
  void SubSteps(int32_t roomSpeed);
  void SynchroniseInstances();

  PhysicsContactStack contacts;
  const PhysicsContactEntry* currentContact = nullptr;
  std::unique_ptr<b2World> world;
  PhysicsGroupDefinition groupDefinition;
  std::vector<PhysicsParticleGroup*> groupTable;
  std::unique_ptr<PhysicsParticleSystem> particles;
  std::unique_ptr<CPhysicsDebugRender> debugRender;
  std::unique_ptr<RunnerContactListener> listener;
  RunnerContactFilter filter;
  int32_t updateSpeed = 0;
  int32_t iterations = 10;
  float scale = 1;
  bool paused = false;
  PhysicsCategory categories[kCategories];
  int32_t busy = 0;  // nesting of Step and dispatch
  bool deleteRequested = false;
};

// The current room's world, or null.
CPhysicsWorld* Physics_CurrentWorld();
// The filter words of a library fixture (the world keeps them in the fixture's user data).
PhysicsFilter* Physics_FixtureFilter(const b2Fixture* fixture);
// The instance in a body's user data.
CInstance* Physics_BodyInstance(const b2Body* body);

// The world's pi: the single-precision value held as a double.
constexpr double kPhysicsPi = 3.1415927410125732;
