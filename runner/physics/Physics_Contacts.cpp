// Contacts: the listener and filter of the library world, the contact stack and the contact data of collision events.
#include "runner/core/Code/Console.h"
#include "runner/core/Code/Instance.h"
#include "runner/physics/Physics_Contacts.h"
#include "runner/physics/Physics_World.h"

namespace {

// Collects the fixture pairs that touch and answers questions about the contact being handled. The
// listener pushes sensor pairs when they begin to touch and solid pairs after they are solved, and
// Push gathers contacts of the same two fixtures into one entry. World points and normals are
// worked out at push time, so later reads don't need the live contact. The PhysicsContact_
// functions read the world's current entry, and only for an instance that is one of its two.
constexpr int32_t kGrowth = 10;

PhysicsWorldManifold WorldManifoldOf(b2Contact* contact) {
  b2Fixture* fa = contact->GetFixtureA();
  b2Fixture* fb = contact->GetFixtureB();
  b2WorldManifold wm;
  wm.Initialize(contact->GetManifold(), fa->GetBody()->GetTransform(), fa->GetShape()->m_radius,
                fb->GetBody()->GetTransform(), fb->GetShape()->m_radius);
  PhysicsWorldManifold out;
  out.normalX = wm.normal.x;
  out.normalY = wm.normal.y;
  for (int k = 0; k < 2; ++k) {
    out.pointX[k] = wm.points[k].x;
    out.pointY[k] = wm.points[k].y;
  }
  return out;
}

// The entry of the current contact when the instance is one of its two; else null.
const PhysicsContactEntry* EntryFor(const CInstance* inst) {
  CPhysicsWorld* w = Physics_CurrentWorld();
  const PhysicsContactEntry* e = w ? w->CurrentContact() : nullptr;
  // ForgetFixture nulls a side whose fixture went, so such an entry answers nothing instead of
  // reaching for its body.
  if (!e || !e->fixtureA || !e->fixtureB) return nullptr;
  if (Physics_BodyInstance(e->fixtureA->GetBody()) != inst && Physics_BodyInstance(e->fixtureB->GetBody()) != inst)
    return nullptr;
  return e;
}

// The manifold holding point i and the point's number in it; false past the last point.
bool Locate(const PhysicsContactEntry* e, int32_t i, int32_t* m, int32_t* k) {
  if (i < 0) return false;
  // With manifolds of 2 and 1 points, i = 2 passes the first (2 - 2 = 0) and gives m = 1, k = 0; i
  // = 3 finds nothing.
  for (int32_t j = 0; j < e->manifoldCount; ++j) {
    int32_t n = e->manifolds[j].pointCount;
    if (i < n) {
      *m = j;
      *k = i;
      return true;
    }
    i -= n;
  }
  return false;
}

}  // namespace

PhysicsContactStack::PhysicsContactStack() { entries.resize(kGrowth); }

void PhysicsContactStack::Push(b2Contact* contact) {
  PhysicsWorldManifold world = WorldManifoldOf(contact);
  b2Fixture* a = contact->GetFixtureA();
  b2Fixture* b = contact->GetFixtureB();
  // One pair can have several contacts, as a chain shape has one per edge, and their A and B may
  // come in either order.
  for (int32_t i = 0; i < count; ++i) {
    PhysicsContactEntry& e = entries[size_t(i)];
    if ((e.fixtureA == a && e.fixtureB == b) || (e.fixtureA == b && e.fixtureB == a)) {
      AddManifold(e, *contact->GetManifold(), world);
      return;
    }
  }
  // Growing may move the entries, so a pointer from an earlier Pop doesn't survive it.
  if (count == int32_t(entries.size())) entries.resize(entries.size() + kGrowth);
  PhysicsContactEntry& e = entries[size_t(count++)];
  e.manifoldCount = 1;
  e.fixtureA = a;
  e.fixtureB = b;
  e.manifolds[0] = *contact->GetManifold();
  e.world[0] = world;
}

void PhysicsContactStack::AddManifold(PhysicsContactEntry& e, const b2Manifold& manifold,
                                      const PhysicsWorldManifold& world) {
  if (e.manifoldCount >= PhysicsContactEntry::kMaxManifolds) {
    if (g_DebugConsole) g_DebugConsole->Output("WARNING: Too many manifolds in collision\n");
    return;
  }
  e.manifolds[e.manifoldCount] = manifold;
  e.world[e.manifoldCount] = world;
  ++e.manifoldCount;
}

PhysicsContactEntry* PhysicsContactStack::Pop() {
  if (count <= 0) return nullptr;
  // The entry stays in its slot above count until a later Push reuses it.
  return &entries[size_t(--count)];
}

void PhysicsContactStack::ForgetFixture(const b2Fixture* fixture) {
  // Goes over the slots above count too, as a popped entry may still be in use.
  for (PhysicsContactEntry& e : entries) {
    if (e.fixtureA == fixture) e.fixtureA = nullptr;
    if (e.fixtureB == fixture) e.fixtureB = nullptr;
  }
}

void RunnerContactListener::BeginContact(b2Contact* contact) {
  // The library doesn't solve sensor contacts, so PostSolve would not report them.
  if (contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor()) world->Contacts().Push(contact);
}

void RunnerContactListener::PostSolve(b2Contact* contact, const b2ContactImpulse*) { world->Contacts().Push(contact); }

bool RunnerContactFilter::ShouldCollide(b2Fixture* a, b2Fixture* b) {
  const PhysicsFilter* fa = Physics_FixtureFilter(a);
  const PhysicsFilter* fb = Physics_FixtureFilter(b);
  if (!fa || !fb) return false;
  // Groups 3 and 3 collide, -3 and -3 don't; 3 and 5, or 0 and 0, are left to the masks, where
  // both sides must accept.
  if (fa->group == fb->group && fa->group != 0) return fa->group > 0;
  return (fa->maskBits & fb->categoryBits) != 0 && (fa->categoryBits & fb->maskBits) != 0;
}

int32_t PhysicsContact_GetPointCount(const CInstance* inst) {
  const PhysicsContactEntry* e = EntryFor(inst);
  if (!e) return 0;
  int32_t n = 0;
  for (int32_t j = 0; j < e->manifoldCount; ++j) n += e->manifolds[j].pointCount;
  return n;
}

bool PhysicsContact_GetPoint(const CInstance* inst, int32_t i, double* x, double* y) {
  const PhysicsContactEntry* e = EntryFor(inst);
  int32_t m = 0, k = 0;
  if (!e || !Locate(e, i, &m, &k)) return false;
  // Scale is metres per pixel: at 0.1, a point at 2.5 metres is pixel 25.
  float inverse = 1.0f / Physics_CurrentWorld()->Scale();
  *x = e->world[m].pointX[k] * inverse;
  *y = e->world[m].pointY[k] * inverse;
  return true;
}

// The normal is a direction, so it isn't scaled to pixels.
bool PhysicsContact_GetNormal(const CInstance* inst, int32_t i, double* x, double* y) {
  const PhysicsContactEntry* e = EntryFor(inst);
  int32_t m = 0, k = 0;
  if (!e || !Locate(e, i, &m, &k)) return false;
  *x = e->world[m].normalX;
  *y = e->world[m].normalY;
  return true;
}
