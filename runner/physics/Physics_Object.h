// The physics object of an instance: its library body, the offset to the instance origin and its bound fixtures.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <map>

struct CInstance;
class CPhysicsWorld;

class CPhysicsObject {
 public:
  CPhysicsObject(CPhysicsWorld* world, b2Body* body, int32_t category, float offsetX, float offsetY);

  int32_t AddFixture(b2Fixture* fixture);
  void SetPosition(float x, float y);
  void SetRotation(float degrees);
  void SetLinearVelocity(float vx, float vy);
  void SetAngularVelocity(float degreesPerSecond);
  void ApplyForce(float px, float py, float fx, float fy);
  void ApplyImpulse(float px, float py, float ix, float iy);
  void ApplyLocalForce(float px, float py, float fx, float fy);
  void ApplyLocalImpulse(float px, float py, float ix, float iy);
  void ApplyTorque(float torque);
  void ApplyAngularImpulse(float impulse);
  void SetMassData(float mass, float centreX, float centreY, float inertia);
  float GetFriction(int32_t id) const;
  float GetDensity(int32_t id) const;
  float GetRestitution(int32_t id) const;
  void SetFriction(int32_t id, float value);
  void SetDensity(int32_t id, float value);
  void SetRestitution(int32_t id, float value);
  bool RemoveFixture(int32_t id);
  // Destroys the body's joints through the joint table, then the body; the caller frees the object.
  void Destroy();
  void RememberPosition();
  b2Fixture* Fixture(int32_t id) const;

  CPhysicsWorld* world;
  b2Body* body;
  float offsetX, offsetY;
  float previousX, previousY;
  int32_t category;
  int32_t nextFixtureId = 0;
  std::map<int32_t, b2Fixture*> fixtures;
};

// Overlap of A's fixtures placed at (x, y, angle) with B's fixtures where B's body is.
bool Physics_TestOverlap(CInstance* a, CInstance* b, float x, float y, float angle);
// A finite library number: non-finite values become `fallback`, huge ones are clamped.
float Physics_Finite(double v, float fallback = 0.0f);
