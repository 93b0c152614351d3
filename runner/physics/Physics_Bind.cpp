// Binding a fixture definition to an instance: the body is made or extended and the collision words are set.
#include <cmath>
#include <cstdio>

#include "runner/core/Code/Instance.h"
#include "runner/physics/Physics_Fixture.h"
#include "runner/physics/Physics_Object.h"
#include "runner/physics/Physics_Support.h"
#include "runner/physics/Physics_World.h"

namespace {

// A positive density wins over the kinematic flag, which matters only for a density of 0, below 0
// or NaN.
b2BodyType TypeFor(const CPhysicsFixture* f) {
  if (f->def.density > 0) return b2_dynamicBody;
  return f->kinematic ? b2_kinematicBody : b2_staticBody;
}

b2Fixture* CreateFixture(b2Body* body, const CPhysicsFixture* f, const PhysicsCategory* slot) {
  // Works on a copy, so the fixture definition stays unchanged and can be bound again.
  b2FixtureDef def = f->def;
  physics::Assert(std::isfinite(def.density) && def.density >= 0.0f, "b2IsValid(density) && density >= 0.0f");
  // Applied even after the assertion, so Box2D gets a usable density if execution goes on: -2
  // becomes 0.
  def.density = std::isfinite(def.density) ? std::max(0.0f, def.density) : 0.0f;
  // Allocated separately for each fixture because its address is kept as the fixture's user data
  // and must outlive this call. Without a category both bit words are 0.
  auto* words = new PhysicsFilter;
  words->categoryBits = slot ? slot->categoryBits : 0;
  words->maskBits = slot ? slot->maskBits : 0;
  words->group = f->group;
  def.filter.groupIndex = f->group;
  def.userData.pointer = reinterpret_cast<uintptr_t>(words);
  return body->CreateFixture(&def);
}

}  // namespace

int32_t CPhysicsWorld::BindFixture(CPhysicsFixture* fixture, CInstance* inst, float offsetX, float offsetY) {
  // Box2D does not allow bodies or fixtures to be created while the world is locked during a step.
  if (!fixture || !inst || world->IsLocked()) return -1;
  if (!fixture->Finalise(inst)) return -1;
  if (!fixture->HasShape()) {
    char text[512];
    std::snprintf(text, sizeof text, "No fixture shape data present for %s\n",
                  inst->object && inst->object->name ? inst->object->name : Object_Name(inst->objectIndex));
    physics::ReportStop(text);
    return -1;
  }
  auto* object = static_cast<CPhysicsObject*>(inst->physicsBody);
  int32_t slot = object ? object->category : AssignCategory(inst->objectIndex);
  const PhysicsCategory* category = slot >= 0 ? &categories[slot] : nullptr;
  b2BodyType type = TypeFor(fixture);
  if (object && object->body) {
    // Only the first fixture on an empty body decides its type; later ones leave it alone.
    if (!object->body->GetFixtureList()) object->body->SetType(type);
    return object->AddFixture(CreateFixture(object->body, fixture, category));
  }
  float a = Physics_Finite(-double(inst->imageAngle) * kPhysicsPi / 180.0);
  float rx = offsetX, ry = offsetY;
  // Turns the offset with the body: (10, 0) at an image angle of 90 becomes (0, -10), placing the
  // body 10 below the instance's y value in increasing y.
  if (offsetX != 0 || offsetY != 0) {
    float c = float(std::cos(double(a))), s = float(std::sin(double(a)));
    rx = offsetX * c - offsetY * s;
    ry = offsetY * c + offsetX * s;
  }
  b2BodyDef def;
  def.type = type;
  def.position.Set(Physics_Finite((inst->x - rx) * scale), Physics_Finite((inst->y - ry) * scale));
  def.angle = a;
  def.linearDamping = Physics_Finite(fixture->linearDamping);
  def.angularDamping = Physics_Finite(fixture->angularDamping);
  def.allowSleep = true;
  def.awake = fixture->awake;
  def.userData.pointer = reinterpret_cast<uintptr_t>(inst);
  b2Body* body = world->CreateBody(&def);
  b2Fixture* made = CreateFixture(body, fixture, category);
  object = new CPhysicsObject(this, body, slot, offsetX, offsetY);
  inst->physicsBody = object;
  int32_t id = object->AddFixture(made);
  // Runs once the instance points to its object and the new fixture is attached.
  RefreshFilters();
  return id;
}
