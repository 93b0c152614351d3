// Physics objects of instances: body operations of the built-ins and variables, overlap tests, destruction.
#include "runner/physics/Physics_Object.h"

#include <cmath>
#include <cstdio>

#include "runner/core/Code/Instance.h"
#include "runner/physics/Physics_Install.h"
#include "runner/physics/Physics_Joint.h"
#include "runner/physics/Physics_Support.h"
#include "runner/physics/Physics_World.h"

namespace {
constexpr float kLimit = 1.0e7f;  // metres, forces and impulses beyond this are clamped
// Gates the reports of physics::Assert: while it is false, a failed condition is dropped silently.
bool s_AssertHandler = false;
}

void Physics_InstallAssertHandler() { s_AssertHandler = true; }
void Physics_RemoveAssertHandler() { s_AssertHandler = false; }

void physics::Assert(bool condition, const char* expression) {
  if (condition || !s_AssertHandler) return;
  char text[1024];
  std::snprintf(text, sizeof text, "%s %s", expression ? expression : "", "");
  Report(text);
}

// Takes a double so that callers can convert units before narrowing, and clamps first because
// casting a double beyond the float range is undefined. 1e300 becomes 1e7, while infinity and NaN
// both give the fallback, not the limit.
float Physics_Finite(double v, float fallback) {
  if (!std::isfinite(v)) {
    // The condition is a constant false, so this only reports, and only while the handler is
    // installed; the fallback is returned either way.
    physics::Assert(false, "b2IsValid(value)");
    return fallback;
  }
  if (v > kLimit) return kLimit;
  if (v < -kLimit) return -kLimit;
  return float(v);
}

CPhysicsObject::CPhysicsObject(CPhysicsWorld* world, b2Body* body, int32_t category, float offsetX, float offsetY)
    : world(world), body(body), offsetX(offsetX), offsetY(offsetY), category(category) {
  // Both positions start equal, so a new object shows no movement before the first
  // RememberPosition.
  previousX = body->GetPosition().x;
  previousY = body->GetPosition().y;
}

int32_t CPhysicsObject::AddFixture(b2Fixture* fixture) {
  int32_t id = nextFixtureId++;
  // The id is used up even when the fixture is null or belongs to another body. Nothing is stored
  // then, and later lookups of that id find null.
  if (fixture && fixture->GetBody() == body) fixtures[id] = fixture;
  return id;
}

b2Fixture* CPhysicsObject::Fixture(int32_t id) const {
  auto it = fixtures.find(id);
  return it == fixtures.end() ? nullptr : it->second;
}

void CPhysicsObject::RememberPosition() {
  previousX = body->GetPosition().x;
  previousY = body->GetPosition().y;
}

void CPhysicsObject::SetPosition(float x, float y) {
  body->SetTransform(b2Vec2(Physics_Finite(x), Physics_Finite(y)), body->GetAngle());
  // Moving a body by its transform does not wake it, so a sleeping one would stay asleep at the
  // new place.
  body->SetAwake(true);
}

void CPhysicsObject::SetRotation(float degrees) {
  body->SetTransform(body->GetPosition(), Physics_Finite(double(degrees) * kPhysicsPi / 180.0));
  body->SetAwake(true);
}

void CPhysicsObject::SetLinearVelocity(float vx, float vy) {
  vx = Physics_Finite(vx);
  vy = Physics_Finite(vy);
  // The library ignores velocities set on static bodies, so the type must change before the
  // velocity is set. A zero velocity leaves a static body static.
  if (vx * vx + vy * vy > 0 && body->GetType() == b2_staticBody) body->SetType(b2_kinematicBody);
  body->SetLinearVelocity(b2Vec2(vx, vy));
  body->SetAwake(true);
}

void CPhysicsObject::SetAngularVelocity(float degreesPerSecond) {
  float w = Physics_Finite(double(degreesPerSecond) * kPhysicsPi / 180.0);
  // Unlike SetLinearVelocity, this never changes the type: a static body does not start to turn.
  if (body->GetType() != b2_staticBody) body->SetAngularVelocity(w);
  body->SetAwake(true);
}

void CPhysicsObject::ApplyForce(float px, float py, float fx, float fy) {
  body->ApplyForce(b2Vec2(Physics_Finite(fx), Physics_Finite(fy)), b2Vec2(Physics_Finite(px), Physics_Finite(py)),
                   true);
}

void CPhysicsObject::ApplyImpulse(float px, float py, float ix, float iy) {
  body->ApplyLinearImpulse(b2Vec2(Physics_Finite(ix), Physics_Finite(iy)),
                           b2Vec2(Physics_Finite(px), Physics_Finite(py)), true);
}

void CPhysicsObject::ApplyLocalForce(float px, float py, float fx, float fy) {
  // The force is a direction and is only rotated, while the point is rotated and moved. With the
  // body at (10, 0) turned by 90 degrees, local force (1, 0) becomes (0, 1) and local point (1, 0)
  // becomes (10, 1).
  b2Vec2 f = b2Mul(body->GetTransform().q, b2Vec2(Physics_Finite(fx), Physics_Finite(fy)));
  b2Vec2 p = body->GetWorldPoint(b2Vec2(Physics_Finite(px), Physics_Finite(py)));
  ApplyForce(p.x, p.y, f.x, f.y);
}

void CPhysicsObject::ApplyLocalImpulse(float px, float py, float ix, float iy) {
  b2Vec2 f = b2Mul(body->GetTransform().q, b2Vec2(Physics_Finite(ix), Physics_Finite(iy)));
  b2Vec2 p = body->GetWorldPoint(b2Vec2(Physics_Finite(px), Physics_Finite(py)));
  ApplyImpulse(p.x, p.y, f.x, f.y);
}

void CPhysicsObject::ApplyTorque(float torque) { body->ApplyTorque(Physics_Finite(torque), true); }

void CPhysicsObject::ApplyAngularImpulse(float impulse) { body->ApplyAngularImpulse(Physics_Finite(impulse), true); }

void CPhysicsObject::SetMassData(float mass, float centreX, float centreY, float inertia) {
  b2MassData m;
  m.mass = Physics_Finite(mass);
  m.center = b2Vec2(Physics_Finite(centreX), Physics_Finite(centreY));
  m.I = Physics_Finite(inertia);
  // The library needs a positive inertia about the centre; anything else keeps the rotation free of inertia.
  float centred = m.I - (m.mass > 0 ? m.mass : 1.0f) * b2Dot(m.center, m.center);
  // Inertia is given about the body origin, and the library subtracts mass times the squared
  // centre distance, taking a mass of 1 when none is positive. Mass 2 with centre (3, 0) subtracts
  // 18: inertia 20 leaves 2 and is kept, inertia 10 would leave -8 and becomes 0.
  if (m.I > 0 && !(centred > 0)) m.I = 0;
  if (body->GetType() != b2_dynamicBody) return;
  body->SetMassData(&m);
}

float CPhysicsObject::GetFriction(int32_t id) const {
  b2Fixture* f = Fixture(id);
  // An unknown id reads as 0, the same as a fixture whose value really is 0.
  return f ? f->GetFriction() : 0;
}
float CPhysicsObject::GetDensity(int32_t id) const {
  b2Fixture* f = Fixture(id);
  return f ? f->GetDensity() : 0;
}
float CPhysicsObject::GetRestitution(int32_t id) const {
  b2Fixture* f = Fixture(id);
  return f ? f->GetRestitution() : 0;
}

void CPhysicsObject::SetFriction(int32_t id, float value) {
  // Contacts that already exist keep their mixed friction; the new value counts for contacts made
  // later.
  if (b2Fixture* f = Fixture(id)) f->SetFriction(Physics_Finite(value));
}

void CPhysicsObject::SetRestitution(int32_t id, float value) {
  if (b2Fixture* f = Fixture(id)) f->SetRestitution(Physics_Finite(value));
}

void CPhysicsObject::SetDensity(int32_t id, float value) {
  b2Fixture* f = Fixture(id);
  if (!f) return;
  // A negative density would give a negative mass; the library refuses it.
  f->SetDensity(std::max(0.0f, Physics_Finite(value)));
  // A new density does not reach the body's mass by itself. This recomputes mass, centre and
  // inertia from the fixtures, replacing values given through SetMassData.
  body->ResetMassData();
}

bool CPhysicsObject::RemoveFixture(int32_t id) {
  b2Fixture* f = Fixture(id);
  if (!f) return false;
  // The world must drop the fixture while the pointer is still valid, since DestroyFixture frees
  // it.
  world->ForgetFixture(f);
  body->DestroyFixture(f);
  fixtures.erase(id);
  return true;
}

void CPhysicsObject::Destroy() {
  if (body) {
    for (b2JointEdge* e = body->GetJointList(); e;) {
      // The edge is part of the joint and dies with it, so the next one is read first.
      b2JointEdge* next = e->next;
      if (PhysicsJoint* r = PhysicsJoint_FindByJoint(e->joint)) {
        // A gear joint on this joint may be the next edge: restart after every destruction.
        PhysicsJoint_Destroy(world, r->id);
        next = body->GetJointList();
      }
      e = next;
    }
    // Comes after the joints: the library deletes a body's remaining joints with it, which would
    // leave table records pointing at freed memory.
    world->DestroyBody(this);
  }
  // The fixtures died with the body, so their pointers must not be found again.
  fixtures.clear();
}

bool Physics_TestOverlap(CInstance* a, CInstance* b, float x, float y, float angle) {
  auto* oa = static_cast<CPhysicsObject*>(a ? a->physicsBody : nullptr);
  auto* ob = static_cast<CPhysicsObject*>(b ? b->physicsBody : nullptr);
  if (!oa || !ob || !oa->body || !ob->body) return false;
  // The angle is in radians, unlike SetRotation. A is tested at this transform without its body
  // being moved.
  b2Transform t(b2Vec2(Physics_Finite(x), Physics_Finite(y)), b2Rot(Physics_Finite(angle)));
  // The first overlapping pair decides. Only shapes are compared, so sensors count and collision
  // filters play no part.
  for (b2Fixture* fa = oa->body->GetFixtureList(); fa; fa = fa->GetNext())
    for (b2Fixture* fb = ob->body->GetFixtureList(); fb; fb = fb->GetNext())
      if (b2TestOverlap(fa->GetShape(), 0, fb->GetShape(), 0, t, ob->body->GetTransform())) return true;
  return false;
}
