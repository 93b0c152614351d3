// The physics world of a room: construction and teardown, gravity, the game step, categories and filters.
#include "runner/physics/Physics_World.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "runner/assets/Event_Dispatch.h"
#include "runner/assets/Object_Lists.h"
#include "runner/assets/Object_Main.h"
#include "runner/assets/Room_Data.h"
#include "runner/core/Code/Code_Runner.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/Profiler.h"
#include "runner/core/Code/Run_Room.h"
#include "runner/physics/Physics_Debug.h"
#include "runner/physics/Physics_Fixture.h"
#include "runner/physics/Physics_Joint.h"
#include "runner/physics/Physics_Object.h"
#include "runner/physics/Physics_Support.h"
#include "runner/room/Room_Collision.h"

namespace {

// Ties a room to a Box2D world whose bodies carry game instances in their user data and whose
// fixtures carry 32-bit filter words there. A game step moves path followers first, splits its
// time into sub-steps, copies positions and angles back to the instances, then turns the gathered
// contacts into collision events. The room works in pixels and the library in metres, so the scale
// applies on the way in and its reciprocal on the way out. Events may ask for the world's
// deletion, so a nesting count holds that back until the step is over.
constexpr int32_t kEventOther = 7, kSubtypeEndOfPath = 8;
// Bounds that keep a hostile update speed or iteration count from hanging the game step.
constexpr float kMaxSubSteps = 100;
constexpr int32_t kMaxIterations = 1000;

CPhysicsObject* ObjectOf(const CInstance* inst) { return static_cast<CPhysicsObject*>(inst->physicsBody); }

void WakeAllDynamic(b2World* world) {
  for (b2Body* b = world->GetBodyList(); b; b = b->GetNext())
    if (b->GetType() == b2_dynamicBody) b->SetAwake(true);  // also clears the sleep time
}

// Each instance of the room, active and deactivated.
template <typename F>
void ForEachRoomInstance(CRoom* room, F f) {
  if (!room) return;
  for (CInstance* i = room->activeHead; i;) {
    // Both lists are linked through nextActive. The successor is read before f runs, so f may
    // unlink i without breaking the walk.
    CInstance* next = i->nextActive;
    f(i);
    i = next;
  }
  for (CInstance* i = room->deactivatedHead; i;) {
    CInstance* next = i->nextActive;
    f(i);
    i = next;
  }
}

}  // namespace

CPhysicsWorld* Physics_CurrentWorld() {
  return g_CurrentRoom ? static_cast<CPhysicsWorld*>(g_CurrentRoom->physicsWorld) : nullptr;
}

PhysicsFilter* Physics_FixtureFilter(const b2Fixture* fixture) {
  return fixture ? reinterpret_cast<PhysicsFilter*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer)
                 : nullptr;
}

CInstance* Physics_BodyInstance(const b2Body* body) {
  return body ? reinterpret_cast<CInstance*>(const_cast<b2Body*>(body)->GetUserData().pointer) : nullptr;
}

// ---------------------------------------------------------------- construction

CPhysicsWorld::CPhysicsWorld(float scale, int32_t updateSpeed) : updateSpeed(updateSpeed), scale(scale) {
  world = std::make_unique<b2World>(b2Vec2(0, 10));
  Construct();
}

CPhysicsWorld::CPhysicsWorld(const CPhysicsWorld& stored)
    : updateSpeed(stored.updateSpeed), iterations(stored.iterations), scale(stored.scale) {
  b2Vec2 gravity = stored.world ? stored.world->GetGravity() : b2Vec2(0, 10);
  world = std::make_unique<b2World>(gravity);
  Construct();
}

// Needs the library world in place: the particle system takes its pointer, and the listener,
// filter and debug drawer are registered with it by bare pointer, so this object must keep them
// alive while it can use them.
void CPhysicsWorld::Construct() {
  particles = std::make_unique<PhysicsParticleSystem>(world.get());
  listener = std::make_unique<RunnerContactListener>(this);
  world->SetContactListener(listener.get());
  world->SetContactFilter(&filter);
  for (PhysicsCategory& c : categories) c = PhysicsCategory{};
  debugRender = std::make_unique<CPhysicsDebugRender>(this);
  world->SetDebugDraw(debugRender.get());
}

CPhysicsWorld::~CPhysicsWorld() { TearDown(); }

void CPhysicsWorld::TearDown() {
  if (!world) return;
  // Detached before any body goes, because destroying a body ends its contacts and the library
  // reports that to its listener.
  world->SetContactListener(nullptr);
  listener.reset();
  // The table only borrows its groups from the particle system, so it is emptied before they are
  // freed.
  groupTable.clear();
  particles.reset();
  if (Physics_CurrentWorld() == this) {
    ForEachRoomInstance(g_CurrentRoom, [this](CInstance* i) {
      CPhysicsObject* o = ObjectOf(i);
      if (!o || o->world != this) return;
      o->Destroy();
      delete o;
      i->physicsBody = nullptr;
    });
  }
  PhysicsJoint_DestroyAll(this);
  // Bodies left (instances of another room): their objects lose the body with the world.
  for (b2Body* b = world->GetBodyList(); b; b = b->GetNext()) {
    // The library frees its fixtures but knows nothing of the filter words behind their user data,
    // so they are deleted here.
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) delete Physics_FixtureFilter(f);
    CInstance* inst = Physics_BodyInstance(b);
    if (inst && ObjectOf(inst) && ObjectOf(inst)->body == b) {
      delete ObjectOf(inst);
      inst->physicsBody = nullptr;
    }
  }
  world->SetDebugDraw(nullptr);
  world.reset();
  debugRender.reset();
}

// Deletes at once when idle; otherwise Step does it as its last act. Either way the caller must
// not use the world afterwards.
void CPhysicsWorld::RequestDelete() {
  if (busy > 0) {
    deleteRequested = true;
    return;
  }
  delete this;
}

// ---------------------------------------------------------------- particle groups

PhysicsParticleGroup* CPhysicsWorld::Group(int32_t slot) const {
  return slot >= 0 && slot < int32_t(groupTable.size()) ? groupTable[size_t(slot)] : nullptr;
}

// Slot numbers stay valid when the table grows, but a cleared slot is handed out again, so an old
// number can come to name another group. From empty, the length goes 0, 1, 3, 6, 10.
int32_t CPhysicsWorld::AddGroup(PhysicsParticleGroup* group) {
  for (size_t i = 0; i < groupTable.size(); ++i) {
    if (groupTable[i]) continue;
    groupTable[i] = group;
    return int32_t(i);
  }
  size_t first = groupTable.size();
  groupTable.resize((groupTable.size() * 3 + 3) / 2, nullptr);
  groupTable[first] = group;
  return int32_t(first);
}

void CPhysicsWorld::ClearGroup(int32_t slot) {
  if (slot >= 0 && slot < int32_t(groupTable.size())) groupTable[size_t(slot)] = nullptr;
}

// ---------------------------------------------------------------- gravity and the step

void CPhysicsWorld::SetGravity(float x, float y) {
  world->SetGravity(b2Vec2(Physics_Finite(x), Physics_Finite(y)));
  // Box2D does not wake sleeping bodies when gravity changes, so without this they would hang
  // where they rest. Zero gravity gives them no reason to move and leaves them asleep.
  if (x != 0 || y != 0) WakeAllDynamic(world.get());
}

void CPhysicsWorld::Step(int32_t roomSpeed, bool pathsActive) {
  Profiler_Push(Profiler::kStage, Profiler::kStagePhysicsWorldUpdate);
  // SubSteps divides by the room speed, so zero must not get that far; the profiler stage is
  // closed on this way out too.
  if (roomSpeed <= 0) {
    Profiler_Pop();
    return;
  }
  ++busy;
  if (pathsActive) HandOffPaths();
  if (!paused) {
    for (b2Body* b = world->GetBodyList(); b; b = b->GetNext()) {
      CInstance* inst = Physics_BodyInstance(b);
      if (inst && ObjectOf(inst) && ObjectOf(inst)->body == b) ObjectOf(inst)->RememberPosition();
    }
    SubSteps(roomSpeed);
    world->ClearForces();
    SynchroniseInstances();
    DispatchCollisionEvents();
  }
  --busy;
  Profiler_Pop();
  // Nothing may touch a member after this line. A request made by a path or collision event ends
  // here, once the nesting is back to zero.
  if (busy == 0 && deleteRequested) delete this;
}

void CPhysicsWorld::HandOffPaths() {
  int64_t stage = Stage_Begin();
  for (CInstance* i = g_CurrentRoom ? g_CurrentRoom->activeHead : nullptr; i;) {
    CInstance* next = i->nextActive;
    if (i->pathIndex >= 0) {
      if (i->AdvancePath() && !Stage_Skips(i, stage)) EventPerformOnInstance(i, i, kEventOther, kSubtypeEndOfPath);
      // Looked up only after the end-of-path event, which may have changed the instance's physics.
      // Dynamic bodies are left to the solver; others are put where the path led, in metres: x 320
      // at scale 0.1 gives 32.
      CPhysicsObject* o = ObjectOf(i);
      if (o && o->world == this && o->body->GetType() != b2_dynamicBody) o->SetPosition(i->x * scale, i->y * scale);
    }
    i = next;
  }
}

void CPhysicsWorld::SubSteps(int32_t roomSpeed) {
  if (updateSpeed <= 0) return;
  float dt = 1.0f / float(updateSpeed);
  // The number of sub-steps, fraction included. Update speed 60 at room speed 40 gives 1.5: one
  // step of 1/60 s and one of 1/120 s, together 1/40 s. Past the cap of 100, the simulation covers
  // less time than the game step.
  float remaining = std::min(kMaxSubSteps, float(updateSpeed) / float(roomSpeed));
  int32_t n = std::clamp(iterations, 0, kMaxIterations);
  while (remaining > 0) {
    float h = remaining > 1 ? dt : remaining * dt;
    world->Step(h, n, n);
    particles->Step(h, world->GetGravity());
    remaining -= 1;
  }
}

void CPhysicsWorld::SynchroniseInstances() {
  float inverse = 1.0f / scale;
  for (b2Body* b = world->GetBodyList(); b; b = b->GetNext()) {
    CInstance* inst = Physics_BodyInstance(b);
    CPhysicsObject* o = inst ? ObjectOf(inst) : nullptr;
    if (!o || o->body != b) continue;
    float a = b->GetAngle();
    float rx = 0, ry = 0;
    // The offset is in pixels and turns with the body: (10, 0) at a quarter turn becomes (0, 10).
    // It is added after the position has been converted from metres.
    if (o->offsetX != 0 || o->offsetY != 0) {
      float c = float(std::cos(double(a))), s = float(std::sin(double(a)));
      rx = o->offsetX * c - o->offsetY * s;
      ry = o->offsetY * c + o->offsetX * s;
    }
    const b2Vec2& p = b->GetPosition();
    inst->SetPosition(p.x * inverse + rx, p.y * inverse + ry);
    // Library angles are radians and image angles are degrees of the opposite sign, so pi/2
    // becomes -90.
    inst->SetImageAngle(float(-double(a) * 180.0 / kPhysicsPi));
    inst->bboxDirty = 1;
    CollisionMarkDirty(inst);
  }
}

void CPhysicsWorld::DestroyBody(CPhysicsObject* object) {
  if (!object || !object->body) return;
  // Runs while the fixtures still exist: the library frees them with the body, and stack entries
  // left pointing at them would dangle.
  for (b2Fixture* f = object->body->GetFixtureList(); f; f = f->GetNext()) ForgetFixture(f);
  world->DestroyBody(object->body);
  object->body = nullptr;
}

void CPhysicsWorld::ForgetFixture(b2Fixture* fixture) {
  contacts.ForgetFixture(fixture);
  delete Physics_FixtureFilter(fixture);
  fixture->GetUserData().pointer = 0;
}

// ---------------------------------------------------------------- categories and filters

int32_t CPhysicsWorld::AssignCategory(int32_t objectIndex) {
  std::vector<int32_t> partners;
  for (const CollisionPair& p : Object_CollisionPairs()) {
    if (p.a == objectIndex && p.b != -1) partners.push_back(p.b);
    else if (p.b == objectIndex && p.a != -1) partners.push_back(p.a);
  }
  if (partners.empty()) return -1;
  int32_t n = int32_t(partners.size());
  // The owner: up the parent chain while each parent takes part in as many pairs.
  int32_t owner = objectIndex;
  // With two pairs for the object, two for its parent and one for its grandparent, the parent
  // becomes the owner. Relatives thus share one of the 32 slots.
  for (CObject* current = Object_Find(objectIndex); current && current->parent;) {
    CObject* parent = current->parent;
    int32_t count = 0;
    for (const CollisionPair& p : Object_CollisionPairs())
      if ((p.a == parent->index && p.b != -1) || (p.b == parent->index && p.a != -1)) ++count;
    if (count != n) break;
    owner = parent->index;
    current = parent;
  }
  int32_t slot = -1;
  for (int32_t s = 0; s < kCategories && slot < 0; ++s)
    if (categories[s].objectIndex == owner) slot = s;
  for (int32_t s = 0; s < kCategories && slot < 0; ++s) {
    if (categories[s].objectIndex != -1) continue;
    // The slot number is also the bit number, so slot 3 gets category 8. The mask starts empty and
    // is filled from the partners below.
    categories[s] = {owner, 1u << s, 0};
    slot = s;
  }
  if (slot < 0) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "Unable to assign a collision category for object %s.\nConsider using parenting to reduce "
                  "collision overheads where possible.",
                  Object_Name(owner));
    physics::Report(text);
    return -1;
  }
  // Masks are set on both sides: partners in slots 0 and 2 get 4 and 1 added to their masks. An
  // object paired with itself adds its own bit. Partners without a slot are passed over.
  for (int32_t p : partners) {
    for (PhysicsCategory& e : categories) {
      if (e.objectIndex != p) continue;
      categories[slot].maskBits |= e.categoryBits;
      e.maskBits |= categories[slot].categoryBits;
    }
  }
  return slot;
}

// Fixtures hold copies of their category's words, so masks widened by AssignCategory reach
// existing fixtures only through this.
void CPhysicsWorld::RefreshFilters() {
  for (b2Body* b = world->GetBodyList(); b; b = b->GetNext()) {
    CInstance* inst = Physics_BodyInstance(b);
    CPhysicsObject* o = inst ? ObjectOf(inst) : nullptr;
    if (!o || o->body != b || o->category < 0) continue;
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
      PhysicsFilter* words = Physics_FixtureFilter(f);
      if (!words) continue;
      words->categoryBits = categories[o->category].categoryBits;
      words->maskBits = categories[o->category].maskBits;
      // Makes the library filter the fixture's existing contacts again and look for new pairs,
      // which it would not do just because the words changed.
      f->Refilter();
    }
  }
}

// ---------------------------------------------------------------- collision events

void CPhysicsWorld::DispatchCollisionEvents() {
  ++busy;
  while (PhysicsContactEntry* e = contacts.Pop()) {
    // An earlier event may have destroyed a body; ForgetFixture then clears its fixtures from the
    // entries still waiting.
    if (!e->fixtureA || !e->fixtureB) continue;
    CInstance* a = Physics_BodyInstance(e->fixtureA->GetBody());
    CInstance* b = Physics_BodyInstance(e->fixtureB->GetBody());
    // An instance without an object (its object deleted, before the step or by the pair's first event) keeps
    // its body but meets nothing; nor does one destroyed earlier in the step, whose body goes with it.
    if (!a || !b || !a->object || !b->object || a->marked || b->marked) continue;
    currentContact = e;
    // Both indices are read before the first event, which may change either instance, so the
    // second event is still chosen by the object that was met.
    int32_t objectA = a->objectIndex, objectB = b->objectIndex;
    EventPerformOnInstance(a, b, 4, objectB);
    if (a->object && b->object) EventPerformOnInstance(b, a, 4, objectA);
    currentContact = nullptr;
  }
  --busy;
}
