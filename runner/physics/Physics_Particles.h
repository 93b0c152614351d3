// Soft-body particles of a physics world: particles and groups moved by a small solver of our own (gravity,
// pressure and viscosity between neighbours on a grid, rigid groups, collision with the world's fixtures).
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <vector>

// Particle flags as scripts give them.
enum : uint32_t {
  kParticleZombie = 1u << 1,
  kParticleWall = 1u << 2,
  kParticleViscous = 1u << 5,
};
// Group flags as scripts give them.
enum : uint32_t { kGroupSolid = 1u << 0, kGroupRigid = 1u << 1 };

struct PhysicsParticle {
  uint32_t flags = 0;
  b2Vec2 position{0, 0};  // metres
  b2Vec2 velocity{0, 0};  // metres per second
  uint8_t colour[4] = {0, 0, 0, 0};  // r, g, b, a
  int32_t category = 0;
  struct PhysicsParticleGroup* group = nullptr;
};

// A group's particles are kept together: indices first to first + count - 1.
struct PhysicsParticleGroup {
  int32_t first = 0, count = 0;
  uint32_t groupFlags = 0;
  float strength = 1;
  b2Vec2 position{0, 0};  // the group's transform, moved with a rigid group
  float angle = 0;
};

// A particle or a group's particles as described by the script (metres and radians).
struct PhysicsParticleDef {
  uint32_t flags = 0;
  b2Vec2 position{0, 0}, velocity{0, 0};
  uint8_t colour[4] = {0, 0, 0, 0};
  int32_t category = 0;
};

class PhysicsParticleSystem {
 public:
  // Particles are never made beyond this many, whatever the maximum count says.
  static constexpr int32_t kHardLimit = 100000;

  explicit PhysicsParticleSystem(b2World* world) : world(world) {}

  int32_t Create(const PhysicsParticleDef& def);  // the index, or -1 when full
  void Destroy(int32_t index);
  // Particles inside the shape at the transform go; the shape must be valid for the library.
  void DestroyInShape(const b2Shape& shape, const b2Transform& xf);
  // Fills the shape (in group axes at the group's transform) on a grid of the particle spacing; null when the
  // shape would need more grid cells than kHardLimit allows.
  PhysicsParticleGroup* CreateGroup(const b2Shape& shape, const PhysicsParticleDef& def, float angle,
                                    float angularVelocity, uint32_t groupFlags, float strength);
  void JoinGroups(PhysicsParticleGroup* to, PhysicsParticleGroup* from);
  void DestroyGroup(PhysicsParticleGroup* group);
  void Step(float h, const b2Vec2& gravity);

  float Mass(const PhysicsParticleGroup* g) const;
  float Inertia(const PhysicsParticleGroup* g) const;
  b2Vec2 Centre(const PhysicsParticleGroup* g) const;
  b2Vec2 LinearVelocity(const PhysicsParticleGroup* g) const;
  float AngularVelocity(const PhysicsParticleGroup* g) const;

  int32_t Count() const { return int32_t(particles.size()); }
  PhysicsParticle& At(int32_t i) { return particles[size_t(i)]; }
  int32_t MaxCount() const { return maxCount; }
  void SetMaxCount(int32_t n) { maxCount = n < 0 ? 0 : n; }
  float Radius() const { return radius; }
  void SetRadius(float r);
  float Density() const { return density; }
  void SetDensity(float d);
  float Damping() const { return damping; }
  void SetDamping(float d) { damping = d; }
  float GravityScale() const { return gravityScale; }
  void SetGravityScale(float s) { gravityScale = s; }

 private:
  float Stride() const { return 0.75f * 2 * radius; }
  float ParticleMass() const { return density * Stride() * Stride(); }
  bool Full() const;
  // Group ranges after particles moved or went.
  void RecomputeGroups();
  void Neighbours(float h);
  void Viscosity();
  void RigidGroups();
  void CollideWithFixtures(float h);

  b2World* world;
  std::vector<PhysicsParticle> particles;
  std::vector<std::unique_ptr<PhysicsParticleGroup>> groups;  // kept for the life of the world
  int32_t maxCount = 0;  // 0: no limit but kHardLimit
  float radius = 1, density = 1, damping = 1, gravityScale = 1;
};
