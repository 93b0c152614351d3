// The physics subsystem's seams: bodies for objects that use physics, room worlds, the phy_ variables' body access.
#include "runner/physics/Physics_Install.h"

#include <cmath>
#include <cstdio>

#include "runner/assets/Object_Main.h"
#include "runner/assets/Room_Data.h"
#include "runner/assets/Runner_Form.h"
#include "runner/core/Code/Code_GameData.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/Random.h"
#include "runner/physics/Physics_Contacts.h"
#include "runner/physics/Physics_Fixture.h"
#include "runner/physics/Physics_Object.h"
#include "runner/physics/Physics_Support.h"
#include "runner/physics/Physics_World.h"
#include "runner/room/Room_Main.h"
#include "runner/room/Variable_BuiltIn.h"

namespace {

// Connects the core and the rooms to physics through tables of functions, in which worlds and
// bodies travel as void pointers and are cast back here. Physics_CoreServices hands out the making
// and removal of worlds and bodies, Physics_BodyServices the reading and writing of a body and the
// contact queries. A new body comes from a temporary fixture definition bound to the current
// room's world. Get and Set work in the library's own units, without converting to pixels or
// degrees.
CPhysicsObject* ObjectOf(void* body) { return static_cast<CPhysicsObject*>(body); }

// A temporary definition from the object's own shape and material, bound at the instance's origin.
void* CreateObjectBody(CInstance* inst, const PhysicsFixtureDef& d) {
  CPhysicsWorld* world = Physics_CurrentWorld();
  if (!world || !inst) return nullptr;
  // The definition goes into the global table, so every way out from here on has to delete it.
  CPhysicsFixture* f = PhysicsFixture_Create();
  if (d.circle) {
    f->SetCircle(d.radius);
  } else if (d.pointCount > CPhysicsFixture::kMaxPolygonPoints) {
    // Too many points stop the body altogether; the shape isn't cut down to the first ones.
    char text[512];
    std::snprintf(text, sizeof text, "The physics shape of %s has %d points; at most %d are allowed",
                  Object_Name(inst->objectIndex), int(d.pointCount), int(CPhysicsFixture::kMaxPolygonPoints));
    physics::Report(text);
    PhysicsFixture_Delete(f->id);
    return nullptr;
  } else {
    f->SetPolygon();
    // Points of the object's shape are checked when the body is made, not one by one.
    for (int32_t i = 0; i < d.pointCount; ++i) f->AddPointUnchecked(d.points[2 * i], d.points[2 * i + 1]);
  }
  const PhysicsProperties& p = d.properties;
  f->def.density = p.density;
  f->def.restitution = p.restitution;
  f->def.friction = p.friction;
  f->def.isSensor = p.sensor;
  f->group = int16_t(p.group);
  f->linearDamping = p.linearDamping;
  f->angularDamping = p.angularDamping;
  f->awake = p.startAwake;
  const ObjectRecord* record = Object_Data(inst->objectIndex);
  // An object without a record counts as not kinematic.
  f->kinematic = record && record->kinematic;
  // The body is read back from the instance after binding. The definition is deleted straight
  // away, so BindFixture must not hold on to it.
  world->BindFixture(f, inst, 0, 0);
  PhysicsFixture_Delete(f->id);
  return inst->physicsBody;
}

// Destroy has to come before delete, which frees the wrapper itself; the caller's pointer is dead
// after this.
void DestroyObjectBody(void* body) {
  CPhysicsObject* o = ObjectOf(body);
  if (!o) return;
  o->Destroy();
  delete o;
}

void* MakeWorld(float scale, int32_t speed, float gx, float gy) {
  // Without a usable scale the room gets null, and Physics_StepRoom then returns false for it.
  if (!physics::ScaleUsable(scale)) {
    physics::Report(
        "A room stored with physics has a pixels-to-metres scale of 0, no number or one too small; it gets no "
        "physics world");
    return nullptr;
  }
  auto* w = new CPhysicsWorld(scale, speed);
  // Gravity loses its fraction towards zero: 9.8 becomes 9 and -9.8 becomes -9.
  w->SetGravity(std::trunc(gx), std::trunc(gy));
  return w;
}

// The world is asked to go, not deleted on the spot; the caller should drop its pointer at once.
void DeleteWorld(void* world) {
  if (world) static_cast<CPhysicsWorld*>(world)->RequestDelete();
}

// The world must not be null, as it is dereferenced; the caller gets a new object to hand to
// DeleteWorld later.
void* CopyWorld(void* world) { return new CPhysicsWorld(*static_cast<CPhysicsWorld*>(world)); }

double Get(void* body, int32_t p) {
  CPhysicsObject* o = ObjectOf(body);
  // An instance without a body reads 0 for every value.
  if (!o || !o->body) return 0;
  b2Body* b = o->body;
  switch (p) {
    case PHY_ANGLE: return b->GetAngle();
    case PHY_POSITION_X: return b->GetPosition().x;
    case PHY_POSITION_Y: return b->GetPosition().y;
    case PHY_ANGULAR_VELOCITY: return b->GetAngularVelocity();
    case PHY_VELOCITY_X: return b->GetLinearVelocity().x;
    case PHY_VELOCITY_Y: return b->GetLinearVelocity().y;
    case PHY_ANGULAR_DAMPING: return b->GetAngularDamping();
    case PHY_LINEAR_DAMPING: return b->GetLinearDamping();
    case PHY_BULLET: return b->IsBullet() ? 1 : 0;
    case PHY_FIXED_ROTATION: return b->IsFixedRotation() ? 1 : 0;
    case PHY_ACTIVE: return b->IsEnabled() ? 1 : 0;
    case PHY_MASS: return b->GetMass();
    // The library gives inertia about the body's origin; taking off mass times squared distance
    // leaves it about the centre of mass. With mass 2, centre (3, 0) and inertia 20 that is 20 -
    // 18 = 2.
    case PHY_INERTIA: return b->GetInertia() - b->GetMass() * b2Dot(b->GetLocalCenter(), b->GetLocalCenter());
    case PHY_LOCAL_CENTRE_X: return b->GetLocalCenter().x;
    case PHY_LOCAL_CENTRE_Y: return b->GetLocalCenter().y;
    case PHY_WORLD_CENTRE_X: return b->GetWorldCenter().x;
    case PHY_WORLD_CENTRE_Y: return b->GetWorldCenter().y;
    case PHY_TYPE: return b->GetType() == b2_dynamicBody ? 2 : b->GetType() == b2_kinematicBody ? 1 : 0;
    case PHY_AWAKE: return b->IsAwake() ? 1 : 0;
    // The previous position is kept by the wrapper, not by the library body.
    case PHY_PREVIOUS_X: return o->previousX;
    case PHY_PREVIOUS_Y: return o->previousY;
    default: return 0;
  }
}

void Set(void* body, int32_t p, double a, double bValue) {
  CPhysicsObject* o = ObjectOf(body);
  // The library can't be changed while it steps, so writes made during a step are dropped.
  if (!o || !o->body || o->world->World()->IsLocked()) return;
  b2Body* b = o->body;
  switch (p) {
    case PHY_ANGLE: o->SetRotation(float(a)); break;
    // Either code sets both coordinates, a as x and bValue as y, so a caller changing one must
    // pass the other's present value. Velocity works the same way.
    case PHY_POSITION_X:
    case PHY_POSITION_Y: o->SetPosition(float(a), float(bValue)); break;
    case PHY_ANGULAR_VELOCITY: o->SetAngularVelocity(float(a)); break;
    case PHY_VELOCITY_X:
    case PHY_VELOCITY_Y: o->SetLinearVelocity(float(a), float(bValue)); break;
    case PHY_ANGULAR_DAMPING: b->SetAngularDamping(Physics_Finite(a)); break;
    case PHY_LINEAR_DAMPING: b->SetLinearDamping(Physics_Finite(a)); break;
    case PHY_BULLET: b->SetBullet(a != 0); break;
    case PHY_FIXED_ROTATION: b->SetFixedRotation(a != 0); break;
    case PHY_ACTIVE: b->SetEnabled(a != 0); break;
    // The other values, such as mass, inertia and type, are read-only here; a write does nothing.
    default: break;
  }
}

void Wake(void* body) {
  // A sleeping body isn't simulated until it is woken.
  CPhysicsObject* o = ObjectOf(body);
  if (o && o->body) o->body->SetAwake(true);
}

}  // namespace

int32_t Physics_RoomSpeed(const CRoom* room) {
  // In this case the room's own speed plays no part, and room may be null.
  if (g_Header.version2) return g_TimingSource.GetWholeFPS();
  return room ? room->speed : 0;
}

bool Physics_StepRoom(CRoom* room, bool anyOnPath) {
  auto* world = room ? static_cast<CPhysicsWorld*>(room->physicsWorld) : nullptr;
  if (!world) return false;
  world->Step(Physics_RoomSpeed(room), anyOnPath);
  return true;
}

PhysicsServices Physics_CoreServices() {
  PhysicsServices p{};
  p.roomHasWorld = [] { return Physics_CurrentWorld() != nullptr; };
  // Without a world the factor is 1, so converted values stay as they are.
  p.pixelToMetre = [] { return Physics_CurrentWorld() ? Physics_CurrentWorld()->Scale() : 1.0f; };
  p.createBody = CreateObjectBody;
  p.destroyBody = DestroyObjectBody;
  p.makeWorld = MakeWorld;
  p.deleteWorld = DeleteWorld;
  return p;
}

PhysicsBodyHooks Physics_BodyServices() {
  PhysicsBodyHooks b{};
  b.get = Get;
  b.set = Set;
  b.wake = Wake;
  // The lambdas turn the hooks' CInstance pointer into the const one the contact queries take.
  b.contactCount = [](CInstance* inst) { return PhysicsContact_GetPointCount(inst); };
  b.contactPoint = [](CInstance* inst, int32_t i, double* x, double* y) { return PhysicsContact_GetPoint(inst, i, x, y); };
  b.contactNormal = [](CInstance* inst, int32_t i, double* x, double* y) {
    return PhysicsContact_GetNormal(inst, i, x, y);
  };
  return b;
}

void* Physics_CopyWorld(void* world) { return CopyWorld(world); }
