// The particle solver: creation and destruction keeping groups together, neighbour forces, rigid groups, fixtures.
#include "runner/physics/Physics_Particles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

#include <box2d/b2_distance.h>

#include "runner/physics/Physics_World.h"

namespace {

constexpr float kPressureStrength = 0.5f;  // share of the overlap removed per pass
constexpr float kViscousStrength = 0.25f;

// Particles crowded into a few cells (all created at one point) would make the neighbour search quadratic:
// at most this many particles of each of the nine cells around a particle, and this many in all, are examined
// as its neighbours. A cell holds about two particles at the rest spacing, so the bounds only cut crowds.
constexpr size_t kNeighboursPerCell = 8;
constexpr size_t kNeighboursInAll = 32;

int64_t CellCoord(float v, float cell) {
  double c = std::floor(double(v) / cell);
  return c == c ? int64_t(std::clamp(c, -1.0e9, 1.0e9)) : 0;  // a position that is not a number: cell 0
}

int64_t CellKey(int64_t cx, int64_t cy) { return cx * 4000000007LL + cy; }

// The particles binned on a grid of the given cell size at the moment it is built; each cell's indices ascend.
class ParticleGrid {
 public:
  ParticleGrid(const std::vector<PhysicsParticle>& particles, float cell) {
    std::vector<std::pair<int64_t, int32_t>> keyed(particles.size());
    std::vector<std::pair<int64_t, int64_t>> coords(particles.size());
    for (size_t i = 0; i < particles.size(); ++i) {
      coords[i] = {CellCoord(particles[i].position.x, cell), CellCoord(particles[i].position.y, cell)};
      keyed[i] = {CellKey(coords[i].first, coords[i].second), int32_t(i)};
    }
    std::sort(keyed.begin(), keyed.end());
    order.resize(keyed.size());
    cellOf.resize(keyed.size());
    std::unordered_map<int64_t, int32_t> cellByKey;
    for (size_t k = 0; k < keyed.size(); ++k) {
      order[k] = keyed[k].second;
      if (k == 0 || keyed[k].first != keyed[k - 1].first) {
        cellByKey.emplace(keyed[k].first, int32_t(starts.size()));
        starts.push_back(int32_t(k));
      }
      cellOf[size_t(keyed[k].second)] = int32_t(starts.size()) - 1;
    }
    starts.push_back(int32_t(keyed.size()));
    // The nine cells around each cell, -1 where empty.
    std::array<int32_t, 9> unset;
    unset.fill(kUnset);
    around.assign(starts.size() - 1, unset);
    for (size_t i = 0; i < particles.size(); ++i) {
      int32_t c = cellOf[i];
      if (around[size_t(c)][0] != kUnset) continue;
      int n = 0;
      for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
          auto it = cellByKey.find(CellKey(coords[i].first + dx, coords[i].second + dy));
          around[size_t(c)][size_t(n++)] = it == cellByKey.end() ? -1 : it->second;
        }
    }
  }

  // Calls visit(j) for the neighbours j > i of particle i: in each of the nine cells around it, the first
  // indices above i, within the bounds above. The cells are taken from a starting cell that turns with i, so
  // that a cut falls on every side alike.
  template <typename Visit>
  void ForEachAfter(int32_t i, Visit&& visit) const {
    const std::array<int32_t, 9>& cells = around[size_t(cellOf[size_t(i)])];
    size_t seen = 0;
    for (size_t k = 0; k < 9 && seen < kNeighboursInAll; ++k) {
      int32_t c = cells[(k + size_t(i)) % 9];
      if (c < 0) continue;
      auto end = order.begin() + starts[size_t(c) + 1];
      auto it = std::upper_bound(order.begin() + starts[size_t(c)], end, i);
      for (size_t n = 0; it != end && n < kNeighboursPerCell && seen < kNeighboursInAll; ++it, ++n, ++seen) visit(*it);
    }
  }

 private:
  static constexpr int32_t kUnset = -2;
  std::vector<int32_t> order;   // particle indices by cell, ascending within a cell
  std::vector<int32_t> starts;  // cell c holds order[starts[c]] to order[starts[c + 1] - 1]
  std::vector<int32_t> cellOf;  // each particle's cell
  std::vector<std::array<int32_t, 9>> around;
};

// Fixtures whose boxes touch the query box.
struct FixtureQuery : b2QueryCallback {
  std::vector<b2Fixture*> found;
  bool ReportFixture(b2Fixture* f) override {
    found.push_back(f);
    return true;
  }
};

// The direction out of the shape and the distance the point must move to sit `margin` outside it.
bool PushOut(const b2Fixture* f, int32 child, const b2Vec2& p, float margin, b2Vec2* normal, float* depth) {
  const b2Shape* shape = f->GetShape();
  const b2Transform& xf = f->GetBody()->GetTransform();
  b2DistanceInput in;
  in.proxyA.Set(shape, child);
  in.proxyB.Set(&p, 1, 0);
  in.transformA = xf;
  in.transformB.SetIdentity();
  in.useRadii = true;
  b2SimplexCache cache;
  cache.count = 0;
  b2DistanceOutput out;
  b2Distance(&out, &cache, &in);
  if (out.distance >= margin) return false;
  if (out.distance > 1e-6f) {
    *normal = (1.0f / out.distance) * (p - out.pointA);
    *depth = margin - out.distance;
    return true;
  }
  // Inside: out through the nearest side.
  b2Vec2 local = b2MulT(xf, p);
  if (shape->GetType() == b2Shape::e_circle) {
    auto* c = static_cast<const b2CircleShape*>(shape);
    b2Vec2 d = local - c->m_p;
    float len = d.Length();
    b2Vec2 n = len > 1e-6f ? (1.0f / len) * d : b2Vec2(0, -1);
    *normal = b2Mul(xf.q, n);
    *depth = c->m_radius - len + margin;
    return true;
  }
  if (shape->GetType() == b2Shape::e_polygon) {
    auto* poly = static_cast<const b2PolygonShape*>(shape);
    int32 best = 0;
    float bestSeparation = -b2_maxFloat;
    for (int32 i = 0; i < poly->m_count; ++i) {
      float s = b2Dot(poly->m_normals[i], local - poly->m_vertices[i]);
      if (s > bestSeparation) bestSeparation = s, best = i;
    }
    *normal = b2Mul(xf.q, poly->m_normals[best]);
    *depth = -bestSeparation + poly->m_radius + margin;
    return true;
  }
  return false;
}

}  // namespace

void PhysicsParticleSystem::SetRadius(float r) {
  if (std::isfinite(r) && r > 1e-4f) radius = std::min(r, 1.0e4f);
}

void PhysicsParticleSystem::SetDensity(float d) {
  if (std::isfinite(d) && d > 0) density = d;
}

bool PhysicsParticleSystem::Full() const {
  int32_t limit = maxCount > 0 ? std::min(maxCount, kHardLimit) : kHardLimit;
  return Count() >= limit;
}

int32_t PhysicsParticleSystem::Create(const PhysicsParticleDef& def) {
  if (Full()) return -1;
  PhysicsParticle p;
  p.flags = def.flags;
  p.position = def.position;
  p.velocity = def.velocity;
  std::copy(def.colour, def.colour + 4, p.colour);
  p.category = def.category;
  particles.push_back(p);
  return Count() - 1;
}

void PhysicsParticleSystem::RecomputeGroups() {
  for (auto& g : groups) g->count = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    PhysicsParticleGroup* g = particles[size_t(i)].group;
    if (!g) continue;
    if (g->count == 0) g->first = i;
    ++g->count;
  }
}

void PhysicsParticleSystem::Destroy(int32_t index) {
  if (index < 0 || index >= Count()) return;
  particles.erase(particles.begin() + index);
  RecomputeGroups();
}

void PhysicsParticleSystem::DestroyInShape(const b2Shape& shape, const b2Transform& xf) {
  auto inside = [&](const PhysicsParticle& p) { return shape.TestPoint(xf, p.position); };
  particles.erase(std::remove_if(particles.begin(), particles.end(), inside), particles.end());
  RecomputeGroups();
}

PhysicsParticleGroup* PhysicsParticleSystem::CreateGroup(const b2Shape& shape, const PhysicsParticleDef& def,
                                                         float angle, float angularVelocity, uint32_t groupFlags,
                                                         float strength) {
  b2Transform xf(def.position, b2Rot(angle));
  b2AABB box;
  shape.ComputeAABB(&box, xf, 0);
  float stride = Stride();
  double cells = (double(box.upperBound.x - box.lowerBound.x) / stride + 1) *
                 (double(box.upperBound.y - box.lowerBound.y) / stride + 1);
  if (!(cells <= double(kHardLimit) * 4)) return nullptr;
  auto group = std::make_unique<PhysicsParticleGroup>();
  group->groupFlags = groupFlags;
  group->strength = strength;
  group->position = def.position;
  group->angle = angle;
  group->first = Count();
  PhysicsParticleGroup* g = group.get();
  groups.push_back(std::move(group));
  for (float y = std::floor(box.lowerBound.y / stride) * stride; y < box.upperBound.y; y += stride) {
    for (float x = std::floor(box.lowerBound.x / stride) * stride; x < box.upperBound.x; x += stride) {
      b2Vec2 p(x, y);
      if (!shape.TestPoint(xf, p) || Full()) continue;
      PhysicsParticleDef one = def;
      one.position = p;
      one.velocity = def.velocity + b2Cross(angularVelocity, p - def.position);
      Create(one);
      particles.back().group = g;
    }
  }
  RecomputeGroups();
  return g;
}

void PhysicsParticleSystem::JoinGroups(PhysicsParticleGroup* to, PhysicsParticleGroup* from) {
  if (!to || !from || to == from) return;
  // The joined particles follow the group they join, in their own order.
  std::vector<PhysicsParticle> moved;
  std::vector<PhysicsParticle> rest;
  for (PhysicsParticle& p : particles) (p.group == from ? moved : rest).push_back(p);
  for (PhysicsParticle& p : moved) p.group = to;
  auto last = std::find_if(rest.rbegin(), rest.rend(), [to](const PhysicsParticle& p) { return p.group == to; });
  auto at = last == rest.rend() ? rest.end() : last.base();
  rest.insert(at, moved.begin(), moved.end());
  particles.swap(rest);
  to->groupFlags |= from->groupFlags;
  RecomputeGroups();
}

void PhysicsParticleSystem::DestroyGroup(PhysicsParticleGroup* group) {
  if (!group) return;
  particles.erase(std::remove_if(particles.begin(), particles.end(),
                                 [group](const PhysicsParticle& p) { return p.group == group; }),
                  particles.end());
  RecomputeGroups();
}

float PhysicsParticleSystem::Mass(const PhysicsParticleGroup* g) const { return g ? ParticleMass() * g->count : 0; }

b2Vec2 PhysicsParticleSystem::Centre(const PhysicsParticleGroup* g) const {
  b2Vec2 c(0, 0);
  if (!g || g->count == 0) return c;
  for (int32_t i = g->first; i < g->first + g->count; ++i) c += particles[size_t(i)].position;
  return (1.0f / float(g->count)) * c;
}

b2Vec2 PhysicsParticleSystem::LinearVelocity(const PhysicsParticleGroup* g) const {
  b2Vec2 v(0, 0);
  if (!g || g->count == 0) return v;
  for (int32_t i = g->first; i < g->first + g->count; ++i) v += particles[size_t(i)].velocity;
  return (1.0f / float(g->count)) * v;
}

float PhysicsParticleSystem::Inertia(const PhysicsParticleGroup* g) const {
  if (!g || g->count == 0) return 0;
  b2Vec2 c = Centre(g);
  float sum = 0;
  for (int32_t i = g->first; i < g->first + g->count; ++i) sum += (particles[size_t(i)].position - c).LengthSquared();
  return ParticleMass() * sum;
}

float PhysicsParticleSystem::AngularVelocity(const PhysicsParticleGroup* g) const {
  float inertia = Inertia(g);
  if (inertia <= 0) return 0;
  b2Vec2 c = Centre(g), v = LinearVelocity(g);
  float momentum = 0;
  for (int32_t i = g->first; i < g->first + g->count; ++i)
    momentum += b2Cross(particles[size_t(i)].position - c, particles[size_t(i)].velocity - v);
  return ParticleMass() * momentum / inertia;
}

void PhysicsParticleSystem::Step(float h, const b2Vec2& gravity) {
  if (!(h > 0)) return;
  auto zombie = [](const PhysicsParticle& p) { return (p.flags & kParticleZombie) != 0; };
  if (std::any_of(particles.begin(), particles.end(), zombie)) {
    particles.erase(std::remove_if(particles.begin(), particles.end(), zombie), particles.end());
    RecomputeGroups();
  }
  if (particles.empty()) return;
  b2Vec2 dv = (h * gravityScale) * gravity;
  float critical = Stride() / h;
  std::vector<b2Vec2> start(particles.size());
  for (size_t i = 0; i < particles.size(); ++i) {
    PhysicsParticle& p = particles[i];
    start[i] = p.position;
    if (p.flags & kParticleWall) {
      p.velocity.SetZero();
      continue;
    }
    p.velocity += dv;
    float v2 = p.velocity.LengthSquared();
    if (!std::isfinite(v2)) p.velocity.SetZero();
    else if (v2 > critical * critical) p.velocity *= critical / std::sqrt(v2);
  }
  RigidGroups();
  // Predicted positions, then neighbours pushed apart to the particle spacing and out of fixtures;
  // the velocity is what the particle finally moved.
  for (PhysicsParticle& p : particles)
    if (!(p.flags & kParticleWall)) p.position += h * p.velocity;
  for (int iteration = 0; iteration < 3; ++iteration) {
    Neighbours(h);
    CollideWithFixtures(h);
  }
  for (size_t i = 0; i < particles.size(); ++i) {
    PhysicsParticle& p = particles[i];
    if (p.flags & kParticleWall) continue;
    b2Vec2 moved = p.position - start[i];
    if (!std::isfinite(moved.x) || !std::isfinite(moved.y)) {
      p.position = start[i];
      p.velocity.SetZero();
      continue;
    }
    // Pushing apart never makes a particle faster than it was: the solver adds no energy.
    float before = p.velocity.Length();
    p.velocity = (1.0f / h) * moved;
    float after = p.velocity.Length();
    if (after > before) p.velocity *= before / after;
  }
  Viscosity();
  for (auto& g : groups) {
    if (!(g->groupFlags & kGroupRigid) || g->count == 0) continue;
    g->position += h * LinearVelocity(g.get());
    g->angle += h * AngularVelocity(g.get());
  }
}

// Neighbours on a grid closer than the particle spacing are pushed apart, half each (walls do not move).
void PhysicsParticleSystem::Neighbours(float) {
  float rest = Stride();
  ParticleGrid grid(particles, 2 * radius);
  for (int32_t i = 0; i < Count(); ++i) {
    b2Vec2 spot(0, 0);  // the direction particles on i's spot part along, fixed by i
    bool spotMade = false;
    grid.ForEachAfter(i, [&](int32_t j) {
      PhysicsParticle& a = particles[size_t(i)];
      PhysicsParticle& b = particles[size_t(j)];
      b2Vec2 d = b.position - a.position;
      float len2 = d.LengthSquared();
      if (!(len2 < rest * rest)) return;
      float len = std::sqrt(len2);
      bool wallA = (a.flags & kParticleWall) != 0, wallB = (b.flags & kParticleWall) != 0;
      if (wallA && wallB) return;
      if (len <= 1e-6f && !spotMade) spot.Set(float(std::cos(i * 2.399)), float(std::sin(i * 2.399))), spotMade = true;
      b2Vec2 n = len > 1e-6f ? (1.0f / len) * d : spot;
      float push = (rest - len) * kPressureStrength;
      if (wallA) b.position += push * n;
      else if (wallB) a.position -= push * n;
      else a.position -= (0.5f * push) * n, b.position += (0.5f * push) * n;
    });
  }
}

// Viscous particles share their velocities with their neighbours.
void PhysicsParticleSystem::Viscosity() {
  float diameter = 2 * radius;
  bool any = std::any_of(particles.begin(), particles.end(),
                         [](const PhysicsParticle& p) { return (p.flags & kParticleViscous) != 0; });
  if (!any) return;
  ParticleGrid grid(particles, diameter);
  for (int32_t i = 0; i < Count(); ++i)
    grid.ForEachAfter(i, [&](int32_t j) {
      PhysicsParticle& a = particles[size_t(i)];
      PhysicsParticle& b = particles[size_t(j)];
      if (!((a.flags | b.flags) & kParticleViscous)) return;
      float len = (b.position - a.position).Length();
      if (len >= diameter) return;
      b2Vec2 share = (0.5f * kViscousStrength * (1 - len / diameter)) * (b.velocity - a.velocity);
      a.velocity += share;
      b.velocity -= share;
    });
}

// The particles of a rigid group move as one body: their velocities become its motion.
void PhysicsParticleSystem::RigidGroups() {
  for (auto& g : groups) {
    if (!(g->groupFlags & kGroupRigid) || g->count == 0) continue;
    b2Vec2 c = Centre(g.get()), v = LinearVelocity(g.get());
    float w = AngularVelocity(g.get());
    for (int32_t i = g->first; i < g->first + g->count; ++i)
      particles[size_t(i)].velocity = v + b2Cross(w, particles[size_t(i)].position - c);
  }
}

// Particles are kept a radius outside every fixture; what pushes them out pushes dynamic bodies back.
void PhysicsParticleSystem::CollideWithFixtures(float h) {
  float mass = ParticleMass();
  for (PhysicsParticle& p : particles) {
    if (p.flags & kParticleWall) continue;
    FixtureQuery query;
    b2AABB box;
    box.lowerBound = p.position - b2Vec2(radius, radius);
    box.upperBound = p.position + b2Vec2(radius, radius);
    world->QueryAABB(&query, box);
    for (b2Fixture* f : query.found) {
      if (f->IsSensor()) continue;
      b2Body* body = f->GetBody();
      for (int32 child = 0; child < f->GetShape()->GetChildCount(); ++child) {
        b2Vec2 n;
        float depth = 0;
        if (!PushOut(f, child, p.position, radius, &n, &depth)) continue;
        p.position += depth * n;
        // Sliding along the surface loses some speed with the damping.
        b2Vec2 along = p.velocity - b2Dot(p.velocity, n) * n;
        p.position -= (h * std::clamp(damping * 0.05f, 0.0f, 1.0f)) * along;
        if (body->GetType() == b2_dynamicBody) body->ApplyLinearImpulse((-mass * depth / h / 3) * n, p.position, true);
      }
    }
  }
}
