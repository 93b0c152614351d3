// Physics built-ins of soft-body particles: particles, groups, flags, data written into buffers, and their drawing.
#include <algorithm>
#include <cmath>
#include <string>

#include "runner/assets/Sprite_Class.h"
#include "runner/assets/Sprite_Main.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/IBuffer.h"
#include "runner/core/Code/RValue.h"
#include "runner/core/Code/Value_Args.h"
#include "runner/core/Code/Value_Convert.h"
#include "runner/function/Buffer/Buffer.h"
#include "runner/function/Buffer/Buffer_Manager.h"
#include "runner/function/DS/Support_Data_Structures.h"
#include "runner/function/Function_Data_Structures.h"
#include "runner/graphics/Graphics_Texture.h"
#include "runner/physics/Function_Physics_Internal.h"
#include "runner/physics/Physics_Fixture.h"
#include "runner/physics/Physics_Object.h"
#include "runner/physics/Physics_Support.h"
#include "runner/physics/Physics_World.h"

using namespace physics;

namespace {

// Degrees times this gives radians, so 180 becomes pi.
constexpr double kRadians = kPhysicsPi / 180.0;

// The current world, or the prefixed report and null.
CPhysicsWorld* WorldFor(const char* prefix) {
  // The handlers that return a number store -1 before they call this, so with no current world the
  // script gets -1 as well as the report.
  CPhysicsWorld* w = Physics_CurrentWorld();
  if (!w) Report((std::string(prefix) + " " + kNoWorld).c_str());
  return w;
}

// Truncates instead of rounding, so 0.5 gives 127, and keeps only the low byte, so 2.0 gives 510
// and then 254 instead of stopping at 255. The finite and 9e18 tests come before the cast because
// converting a double that int64_t cannot hold is undefined; such input gives 0.
uint8_t AlphaByte(double alpha) {
  double a = alpha * 255;
  return std::isfinite(a) && std::fabs(a) < 9e18 ? uint8_t(int64_t(a) & 0xFF) : 0;
}

// Stores the lowest byte of the colour first: 0x332211 with alpha 1 becomes 0x11, 0x22, 0x33,
// 0xFF. WriteParticleData and DrawParticles both rely on this order when they pack the bytes
// again.
void SetColour(uint8_t out[4], int32_t colour, double alpha) {
  out[0] = uint8_t(colour & 0xFF);
  out[1] = uint8_t((colour >> 8) & 0xFF);
  out[2] = uint8_t((colour >> 16) & 0xFF);
  out[3] = AlphaByte(alpha);
}

// Turns script lengths into world units. The product is formed in double and goes through
// Physics_Finite before it reaches a vector. Code that hands positions back to scripts or to
// drawing undoes this by dividing by the same scale.
b2Vec2 Scaled(double x, double y, float scale) {
  return b2Vec2(Physics_Finite(x * scale), Physics_Finite(y * scale));
}

// ---------------------------------------------------------------- particles

void F_Create(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  // Set before the world is looked up, so that the early return leaves -1; a created particle
  // replaces it with the value from Create.
  Physics_SetReal(result, -1);
  CPhysicsWorld* w = WorldFor("physics_particle_create()");
  if (!w) return;
  float s = w->Scale();
  PhysicsParticleDef def;
  def.flags = Arg_GetUInt32(args, argc, 0);
  def.position = Scaled(Arg_GetFloat(args, argc, 1), Arg_GetFloat(args, argc, 2), s);
  // Velocity takes the same scale as position because it is a length per unit of time.
  def.velocity = Scaled(Arg_GetFloat(args, argc, 3), Arg_GetFloat(args, argc, 4), s);
  SetColour(def.colour, Arg_GetInt32(args, argc, 5), Arg_GetFloat(args, argc, 6));
  def.category = Arg_GetInt32(args, argc, 7);
  Physics_SetReal(result, w->Particles().Create(def));
}

void F_Delete(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  if (CPhysicsWorld* w = WorldFor("physics_particle_delete()")) w->Particles().Destroy(Arg_GetInt32(args, argc, 0));
}

void F_DeleteCircle(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  CPhysicsWorld* w = WorldFor("physics_particle_delete_region_circle()");
  if (!w) return;
  b2CircleShape circle;
  // The circle keeps its centre at its own origin and the transform below moves it into place, so
  // the position must not be added to the shape as well.
  circle.m_radius = Physics_Finite(double(Arg_GetFloat(args, argc, 2)) * w->Scale());
  b2Transform xf(Scaled(Arg_GetFloat(args, argc, 0), Arg_GetFloat(args, argc, 1), w->Scale()), b2Rot(0));
  w->Particles().DestroyInShape(circle, xf);
}

void F_DeleteBox(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  CPhysicsWorld* w = WorldFor("physics_particle_delete_region_box()");
  if (!w) return;
  b2PolygonShape box;
  // SetAsBox takes half sizes, so arguments of 10 and 5 clear a region 20 wide and 10 high,
  // centred on the given point.
  b2Vec2 half = Scaled(Arg_GetFloat(args, argc, 2), Arg_GetFloat(args, argc, 3), w->Scale());
  box.SetAsBox(half.x, half.y);
  b2Transform xf(Scaled(Arg_GetFloat(args, argc, 0), Arg_GetFloat(args, argc, 1), w->Scale()), b2Rot(0));
  w->Particles().DestroyInShape(box, xf);
}

void F_DeletePoly(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  CPhysicsWorld* w = WorldFor("physics_particle_delete_region_poly()");
  if (!w) return;
  // The list is flat, x then y for each corner. An unknown list index ends the call without a
  // report.
  CDS_List* list = DsList_FromIndex(Arg_GetInt32(args, argc, 0));
  if (!list) return;
  std::vector<b2Vec2> points;
  // Testing i + 1 drops an unpaired last value, so 7 entries give 3 points. The cap of 8 matches
  // the default vertex limit of a Box2D polygon, and later entries are ignored.
  for (int32_t i = 0; i + 1 < list->Size() && points.size() < 8; i += 2)
    points.push_back(Scaled(float(RValue_ToReal(list->GetEntry(i))), float(RValue_ToReal(list->GetEntry(i + 1))),
                            w->Scale()));
  // Fewer than 3 points, or points enclosing nothing, make no shape the library can test against.
  if (!Physics_PolygonUsable(points)) return;
  b2PolygonShape poly;
  poly.Set(points.data(), int32_t(points.size()));
  // The corners are already world positions, so the shape is tested with no further shift or turn.
  b2Transform identity;
  identity.SetIdentity();
  w->Particles().DestroyInShape(poly, identity);
}

void F_SetFlags(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  CPhysicsWorld* w = WorldFor("physics_particle_group_delete()");
  if (!w) return;
  int32_t i = Arg_GetInt32(args, argc, 0);
  // The index is checked against the live count before At is used, and a bad one is ignored. The
  // new flags replace the old ones; they are not merged with them.
  if (i >= 0 && i < w->Particles().Count()) w->Particles().At(i).flags = Arg_GetUInt32(args, argc, 1);
}

void F_SetCategoryFlags(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  CPhysicsWorld* w = WorldFor("physics_particle_group_delete()");
  if (!w) return;
  // Category 0 acts as a wildcard here and sets the flags of every particle in the world.
  int32_t category = Arg_GetInt32(args, argc, 0);
  uint32_t flags = Arg_GetUInt32(args, argc, 1);
  PhysicsParticleSystem& ps = w->Particles();
  for (int32_t i = 0; i < ps.Count(); ++i)
    if (category == 0 || ps.At(i).category == category) ps.At(i).flags = flags;
}

void F_SetGroupFlags(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  CPhysicsWorld* w = WorldFor("physics_particle_group_delete()");
  if (!w) return;
  // These flags belong to the group as a whole and are separate from the flags each particle
  // carries, which stay as they are.
  if (PhysicsParticleGroup* g = w->Group(Arg_GetInt32(args, argc, 0))) g->groupFlags = Arg_GetUInt32(args, argc, 1);
}

void F_GetGroupFlags(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  Physics_SetReal(result, -1);
  CPhysicsWorld* w = WorldFor("physics_particle_create()");
  if (!w) return;
  PhysicsParticleGroup* g = w->Group(Arg_GetInt32(args, argc, 0));
  // A result of 0 can mean either a group without flags or an empty slot; -1 is left for having no
  // world.
  Physics_SetReal(result, g ? g->groupFlags : 0);
}

// ---------------------------------------------------------------- groups

void F_GroupBegin(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  // Starts the sequence that builds a group. The values go into one pending definition held by the
  // world; a circle, box or polygon call then sets its shape, add_point may extend a polygon, and
  // F_GroupEnd creates the particles. Shape and points are not touched here, so the shape call is
  // what replaces those of an earlier group.
  CPhysicsWorld* w = WorldFor("physics_particle_group_begin()");
  if (!w) return;
  float s = w->Scale();
  PhysicsGroupDefinition& d = w->GroupDefinition();
  d.particle.flags = Arg_GetUInt32(args, argc, 0);
  d.groupFlags = Arg_GetUInt32(args, argc, 1);
  d.particle.position = Scaled(Arg_GetFloat(args, argc, 2), Arg_GetFloat(args, argc, 3), s);
  // The sign is turned while converting to radians, so 90 degrees is stored as about -1.571.
  d.angle = Physics_Finite(-double(Arg_GetFloat(args, argc, 4)) * kRadians);
  d.particle.velocity = Scaled(Arg_GetFloat(args, argc, 5), Arg_GetFloat(args, argc, 6), s);
  d.angularVelocity = Physics_Finite(double(Arg_GetFloat(args, argc, 7)) * kRadians);
  SetColour(d.particle.colour, Arg_GetInt32(args, argc, 8), Arg_GetFloat(args, argc, 9));
  d.strength = Physics_Finite(Arg_GetFloat(args, argc, 10));
  d.particle.category = Arg_GetInt32(args, argc, 11);
}

void F_GroupCircle(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  CPhysicsWorld* w = WorldFor("physics_particle_group_circle()");
  if (!w) return;
  auto circle = std::make_unique<b2CircleShape>();
  // The absolute value makes a negative radius usable: -20 at a scale of 0.1 gives 2.
  circle->m_radius = std::fabs(Physics_Finite(double(Arg_GetFloat(args, argc, 0)) * w->Scale()));
  w->GroupDefinition().shape = std::move(circle);
  w->GroupDefinition().points.clear();
}

void F_GroupBox(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  CPhysicsWorld* w = WorldFor("physics_particle_group_box()");
  if (!w) return;
  // Both are half sizes, so 10 makes a box 20 wide. A zero is replaced by 1 before scaling,
  // because a box without width or height encloses no area.
  float hw = Arg_GetFloat(args, argc, 0), hh = Arg_GetFloat(args, argc, 1);
  auto box = std::make_unique<b2PolygonShape>();
  box->SetAsBox(Physics_Finite(double(hw == 0 ? 1 : hw) * w->Scale()),
                Physics_Finite(double(hh == 0 ? 1 : hh) * w->Scale()));
  w->GroupDefinition().shape = std::move(box);
  // Needed because F_GroupEnd prefers stored points to the vertices of a polygon shape: corners
  // left from an earlier polygon would otherwise take the place of this box.
  w->GroupDefinition().points.clear();
}

void F_GroupPolygon(RValue&, CInstance*, CInstance*, int32_t, RValue*) {
  CPhysicsWorld* w = WorldFor("physics_particle_group_polygon()");
  if (!w) return;
  // A polygon with no vertices marks that points are being collected. F_GroupAddPoint recognises
  // it by its vertex count of 0, and the shape itself is never filled in.
  w->GroupDefinition().shape = std::make_unique<b2PolygonShape>();
  w->GroupDefinition().points.clear();
}

// Collects corners in the definition and leaves building the shape to F_GroupEnd, since Box2D
// cannot set a polygon from fewer than 3 points. Calls made with no shape, with a circle or after
// the eighth point are ignored without a report.
void F_GroupAddPoint(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  CPhysicsWorld* w = WorldFor("physics_particle_group_add_point()");
  if (!w) return;
  PhysicsGroupDefinition& d = w->GroupDefinition();
  if (!d.shape || d.shape->GetType() != b2Shape::e_polygon || d.points.size() >= 8) return;
  // A box made by physics_particle_group_box is a polygon with its own vertices: only a begun polygon grows.
  if (static_cast<b2PolygonShape*>(d.shape.get())->m_count != 0) return;
  d.points.push_back(Scaled(Arg_GetFloat(args, argc, 0), Arg_GetFloat(args, argc, 1), w->Scale()));
}

void F_GroupEnd(RValue& result, CInstance*, CInstance*, int32_t, RValue*) {
  Physics_SetReal(result, -1);
  CPhysicsWorld* w = WorldFor("physics_particle_group_end()");
  if (!w) return;
  PhysicsGroupDefinition& d = w->GroupDefinition();
  // With no shape set, a circle of radius 0 stands in, so that CreateGroup has a shape to refer
  // to.
  b2CircleShape none;
  none.m_radius = 0;
  const b2Shape* shape = d.shape ? d.shape.get() : &none;
  // Declared outside the branch because shape may point to it until CreateGroup has run. Building
  // into this local also leaves the pending polygon without vertices, so it still counts as one
  // that can take points.
  b2PolygonShape made;
  // Only a polygon with collected points needs building; a circle or a box is passed on as it was
  // stored.
  if (d.shape && d.shape->GetType() == b2Shape::e_polygon && !d.points.empty()) {
    if (!Physics_PolygonUsable(d.points)) {
      Report("physics_particle_group_end(): the polygon needs at least 3 points enclosing an area");
      return;
    }
    made.Set(d.points.data(), int32_t(d.points.size()));
    shape = &made;
  }
  PhysicsParticleGroup* g =
      w->Particles().CreateGroup(*shape, d.particle, d.angle, d.angularVelocity, d.groupFlags, d.strength);
  // A refused group is reported and never gets a slot, so the result stays -1.
  if (!g) {
    Report("physics_particle_group_end(): the group would hold too many particles");
    return;
  }
  // The script receives the slot number and not the group itself. The other group functions look
  // the slot up again through Group on every call.
  Physics_SetReal(result, w->AddGroup(g));
}

void F_GroupJoin(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  CPhysicsWorld* w = WorldFor("physics_particle_group_join()");
  if (!w) return;
  int32_t to = Arg_GetInt32(args, argc, 0), from = Arg_GetInt32(args, argc, 1);
  PhysicsParticleGroup* a = w->Group(to);
  PhysicsParticleGroup* b = w->Group(from);
  // Comparing the pointers stops a group from being joined to itself, which would then clear the
  // slot of the group that should remain.
  if (!a || !b || a == b) return;
  w->Particles().JoinGroups(a, b);
  // The first argument names the group that stays. The slot of the second is cleared so that its
  // old number no longer leads to a group that was merged away.
  w->ClearGroup(from);
}

void F_GroupDelete(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  CPhysicsWorld* w = WorldFor("physics_particle_group_delete()");
  if (!w) return;
  int32_t slot = Arg_GetInt32(args, argc, 0);
  if (PhysicsParticleGroup* g = w->Group(slot)) {
    w->Particles().DestroyGroup(g);
    // The slot is cleared along with the group, so that it does not go on holding a pointer to
    // something destroyed.
    w->ClearGroup(slot);
  }
}

void F_GroupCount(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  Physics_SetReal(result, -1);
  CPhysicsWorld* w = WorldFor("physics_particle_group_count()");
  if (!w) return;
  PhysicsParticleGroup* g = w->Group(Arg_GetInt32(args, argc, 0));
  // An empty slot counts as 0 particles, while a missing world leaves -1.
  Physics_SetReal(result, g ? g->count : 0);
}

// The group getters: value of the group in the slot, 0 for none.
template <double (*Value)(CPhysicsWorld*, PhysicsParticleGroup*)>
void GroupGetter(RValue& result, int32_t argc, RValue* args, const char* prefix) {
  // The value function is a template argument, so each getter shares these steps and supplies only
  // its formula. It runs only when both world and group exist, and so may use either without a
  // check.
  Physics_SetReal(result, -1);
  CPhysicsWorld* w = WorldFor(prefix);
  if (!w) return;
  PhysicsParticleGroup* g = w->Group(Arg_GetInt32(args, argc, 0));
  Physics_SetReal(result, g ? Value(w, g) : 0);
}

// Each use makes two functions: one whose name ends in Value, holding the formula, and the handler
// that passes it to GroupGetter. The variadic part lets a formula contain commas. The attribute is
// there for formulas that need only g, such as the angle.
#define GROUP_GETTER(name, prefix, ...)                                                             \
  double name##Value([[maybe_unused]] CPhysicsWorld* w, PhysicsParticleGroup* g) { return __VA_ARGS__; } \
  void name(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {                   \
    GroupGetter<name##Value>(result, argc, args, prefix);                                           \
  }
// Positions and speeds are divided by the scale to return to script units, and angles go from
// radians to degrees. Mass and inertia are handed out in the simulation's own units.
GROUP_GETTER(F_GroupMass, "physics_particle_group_get_mass()", w->Particles().Mass(g))
GROUP_GETTER(F_GroupInertia, "physics_particle_group_get_inertia()", w->Particles().Inertia(g))
GROUP_GETTER(F_GroupCentreX, "physics_particle_group_get_centre_x()", w->Particles().Centre(g).x / w->Scale())
GROUP_GETTER(F_GroupCentreY, "physics_particle_group_get_centre_y()", w->Particles().Centre(g).y / w->Scale())
GROUP_GETTER(F_GroupVelX, "physics_particle_group_get_vel_x()", w->Particles().LinearVelocity(g).x / w->Scale())
GROUP_GETTER(F_GroupVelY, "physics_particle_group_get_vel_y()", w->Particles().LinearVelocity(g).y / w->Scale())
GROUP_GETTER(F_GroupAngVel, "physics_particle_group_get_x()",
             double(w->Particles().AngularVelocity(g)) * 180.0 / kPhysicsPi)
GROUP_GETTER(F_GroupX, "physics_particle_group_get_x()", g->position.x / w->Scale())
GROUP_GETTER(F_GroupY, "physics_particle_group_get_y()", g->position.y / w->Scale())
GROUP_GETTER(F_GroupAngle, "physics_particle_group_get_angle()", double(g->angle) * 180.0 / kPhysicsPi)
#undef GROUP_GETTER

// ---------------------------------------------------------------- data into buffers

// Writes particles first to end - 1 at the buffer's position, then puts the position back.
void WriteParticleData(CPhysicsWorld* w, IBuffer* buffer, uint32_t flags, int32_t first, int32_t end) {
  PhysicsParticleSystem& ps = w->Particles();
  // The range is half open, from first up to but not including end. A range that does not fit the
  // live particles is refused whole, so nothing is written in part; an empty system is refused
  // too, as first cannot be below a count of 0.
  if (first < 0 || first >= ps.Count() || end < first || end > ps.Count()) return;
  // Remembered so that the script can read the data at once from where it stood, without seeking
  // back. A second call without moving the position overwrites the first.
  int32_t at = buffer->Position();
  float inverse = 1.0f / w->Scale();
  // Every value travels as a double, which holds any 32-bit integer exactly; the type argument
  // decides how the buffer stores it.
  auto put = [buffer](int32_t type, double v) {
    RValue value = RValue_Real(v);
    buffer->Write(type, &value);
  };
  for (int32_t i = first; i < end; ++i) {
    const PhysicsParticle& p = ps.At(i);
    // The flags choose the fields, and the order of these tests fixes their order in each record,
    // so a reader must use the same flags. With all five bits set, a particle has 4 + 8 + 8 + 4 +
    // 4 = 28 bytes of values; with flags of 3 it has its flags, x and y, 12 bytes.
    if (flags & 1) put(eBuffer_U32, p.flags);
    if (flags & 2) put(eBuffer_F32, p.position.x * inverse), put(eBuffer_F32, p.position.y * inverse);
    if (flags & 4) put(eBuffer_F32, p.velocity.x * inverse), put(eBuffer_F32, p.velocity.y * inverse);
    // Alpha goes into the top byte and the first colour byte next to it, the reverse of the order
    // scripts pass in: 0x332211 with alpha 1 is written as 0xFF112233. The casts to unsigned keep
    // the shift by 24 from overflowing a signed int.
    if (flags & 8)
      put(eBuffer_U32, double(uint32_t(p.colour[3]) << 24 | uint32_t(p.colour[0]) << 16 | uint32_t(p.colour[1]) << 8 |
                              p.colour[2]));
    if (flags & 16) put(eBuffer_S32, p.category);
  }
  buffer->Seek(0, at);
}

// Callers must test the result, since a bad index is reported here and comes back as null.
IBuffer* BufferArg(RValue* args, int32_t argc, int32_t i) {
  IBuffer* b = Buffer_Get(Arg_GetInt32(args, argc, i));
  if (!b) Report("Illegal Buffer Index");
  return b;
}

void F_GetData(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  Physics_SetReal(result, -1);
  CPhysicsWorld* w = WorldFor("physics_particle_data()");
  if (!w) return;
  if (IBuffer* b = BufferArg(args, argc, 0))
    WriteParticleData(w, b, Arg_GetUInt32(args, argc, 1), 0, w->Particles().Count());
}

void F_GetDataParticle(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  Physics_SetReal(result, -1);
  CPhysicsWorld* w = WorldFor("physics_particle_get_data_particle()");
  if (!w) return;
  int32_t i = Arg_GetInt32(args, argc, 0);
  if (IBuffer* b = BufferArg(args, argc, 1)) {
    // The guard keeps i + 1 from overflowing a signed integer. Negative or too large indexes are
    // turned away by the range check in WriteParticleData.
    if (i < INT32_MAX) WriteParticleData(w, b, Arg_GetUInt32(args, argc, 2), i, i + 1);
  }
}

void F_GroupGetData(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  Physics_SetReal(result, -1);
  CPhysicsWorld* w = WorldFor("physics_particle_group_get_data()");
  if (!w) return;
  PhysicsParticleGroup* g = w->Group(Arg_GetInt32(args, argc, 0));
  IBuffer* b = BufferArg(args, argc, 1);
  // A group's particles sit side by side in the system, so its first index and count are enough to
  // describe them. The buffer is looked up before the group is tested, so a bad buffer is reported
  // even when the slot is empty.
  if (b && g) WriteParticleData(w, b, Arg_GetUInt32(args, argc, 2), g->first, g->first + g->count);
}

// ---------------------------------------------------------------- system values

void F_Count(RValue& result, CInstance*, CInstance*, int32_t, RValue*) {
  Physics_SetReal(result, -1);
  if (CPhysicsWorld* w = WorldFor("physics_particle_count()")) Physics_SetReal(result, w->Particles().Count());
}

// The expression is placed inside the if, where w is in scope, so it is evaluated only when there
// is a world.
#define SYSTEM_GETTER(name, prefix, ...)                                      \
  void name(RValue& result, CInstance*, CInstance*, int32_t, RValue*) {       \
    Physics_SetReal(result, -1);                                              \
    if (CPhysicsWorld* w = WorldFor(prefix)) Physics_SetReal(result, __VA_ARGS__); \
  }
// Of these values only the radius is a length, so it alone is divided by the scale here and
// multiplied by it in its setter.
SYSTEM_GETTER(F_GetMaxCount, "physics_particle_max_count()", w->Particles().MaxCount())
SYSTEM_GETTER(F_GetRadius, "physics_particle_radius()", w->Particles().Radius() / w->Scale())
SYSTEM_GETTER(F_GetDensity, "physics_particle_density()", w->Particles().Density())
SYSTEM_GETTER(F_GetDamping, "physics_particle_damping()", w->Particles().Damping())
SYSTEM_GETTER(F_GetGravityScale, "physics_particle_gravity_scale()", w->Particles().GravityScale())
#undef SYSTEM_GETTER

#define SYSTEM_SETTER(name, prefix, ...)                                       \
  void name(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {     \
    if (CPhysicsWorld* w = WorldFor(prefix)) __VA_ARGS__;                      \
  }
SYSTEM_SETTER(F_SetMaxCount, "physics_particle_set_max_count()", w->Particles().SetMaxCount(Arg_GetInt32(args, argc, 0)))
SYSTEM_SETTER(F_SetRadius, "physics_particle_set_radius()",
              w->Particles().SetRadius(Physics_Finite(double(Arg_GetFloat(args, argc, 0)) * w->Scale())))
SYSTEM_SETTER(F_SetDensity, "physics_particle_set_radius()", w->Particles().SetDensity(Arg_GetFloat(args, argc, 0)))
SYSTEM_SETTER(F_SetDamping, "physics_particle_set_damping()",
              w->Particles().SetDamping(Physics_Finite(Arg_GetFloat(args, argc, 0))))
SYSTEM_SETTER(F_SetGravityScale, "physics_particle_set_gravity_scale()",
              w->Particles().SetGravityScale(Physics_Finite(Arg_GetFloat(args, argc, 0))))
#undef SYSTEM_SETTER

// ---------------------------------------------------------------- drawing

struct DrawStyle {
  // The defaults give the plain drawing of F_Draw: full size, no turn, and each particle in its
  // own colour. The angle is in radians.
  float xscale = 1, yscale = 1, angle = 0;
  // When true, the colour and alpha below replace those of every particle.
  bool oneColour = false;
  int32_t colour = 0;
  float alpha = 1;
};

// Draws the particles that match the type mask and category as quads of the sprite frame.
void DrawParticles(CPhysicsWorld* w, uint32_t typemask, int32_t category, int32_t sprite, int32_t subimg,
                   const DrawStyle& style) {
  CSprite* spr = Sprite_Exists(sprite) ? Sprite_Data(sprite) : nullptr;
  int32_t frames = spr ? spr->frameCount : 0;
  if (!spr || frames <= 0) return;
  // Wraps any subimage into the valid range, negative ones included, since % keeps the sign in
  // C++: with 4 frames, -1 gives -1, then 3, and 5 gives 1.
  int32_t frame = ((subimg % frames) + frames) % frames;
  TPageEntry* e = spr->GetTexture(frame);
  if (!e) return;
  // A zero crop size is raised to 1 in the entry itself, not in a copy, so the change remains
  // after the call. It keeps the quad from being flat when the crop size is what sets it.
  if (e->cropWidth == 0) e->cropWidth = 1;
  if (e->cropHeight == 0) e->cropHeight = 1;
  // The quad of the whole frame: the position drawer places a trimmed item's picture inside it.
  bool whole = e->oWidth > 0 && e->oHeight > 0;
  // The corners are offsets from the particle with the sprite origin at zero. A frame 32 wide with
  // its origin at 16 and a scale of 2 runs from -32 to 32.
  float x0 = float((whole ? 0 : e->xOffset) - spr->xOrigin) * style.xscale;
  float y0 = float((whole ? 0 : e->yOffset) - spr->yOrigin) * style.yscale;
  float x1 = x0 + float(whole ? e->oWidth : e->cropWidth) * style.xscale;
  float y1 = y0 + float(whole ? e->oHeight : e->cropHeight) * style.yscale;
  // The corners go round the quad from x0, y0, and the draw call below receives them in this
  // order.
  float corners[8] = {x0, y0, x1, y0, x1, y1, x0, y1};
  // Done once before the loop because every particle shares the same turn. Where y grows downwards
  // a positive angle turns anticlockwise: at 90 degrees the offset (10, 0) becomes (0, -10).
  if (std::fabs(style.angle) >= 0.001f) {
    float c = std::cos(style.angle), s = std::sin(style.angle);
    for (int k = 0; k < 4; ++k) {
      // Both coordinates are copied first because the second result still needs the x that the
      // first one overwrites.
      float cx = corners[2 * k], cy = corners[2 * k + 1];
      corners[2 * k] = cx * c + cy * s;
      corners[2 * k + 1] = -cx * s + cy * c;
    }
  }
  PhysicsParticleSystem& ps = w->Particles();
  float inverse = 1.0f / w->Scale();
  for (int32_t i = 0; i < ps.Count(); ++i) {
    const PhysicsParticle& p = ps.At(i);
    // A particle with no flags passes any mask; otherwise one shared bit is enough. Flags of 6 are
    // drawn with a mask of 4 and skipped with a mask of 1.
    if (p.flags != 0 && !(p.flags & typemask)) continue;
    // Category 0 in the call takes particles of all categories.
    if (category != 0 && category != p.category) continue;
    float px = p.position.x * inverse, py = p.position.y * inverse;
    float q[8];
    for (int k = 0; k < 4; ++k) q[2 * k] = px + corners[2 * k], q[2 * k + 1] = py + corners[2 * k + 1];
    // Packs the bytes lowest first, the same layout that SetColour took apart.
    int32_t colour = style.oneColour ? style.colour : (p.colour[0] | p.colour[1] << 8 | p.colour[2] << 16);
    float alpha = style.oneColour ? style.alpha : float(p.colour[3]) / 255.0f;
    // A failed draw ends the whole loop, so the particles after it are not tried.
    if (!GR_Texture_DrawPosTPE(e, q[0], q[1], q[2], q[3], q[4], q[5], q[6], q[7], colour, alpha)) return;
  }
}

void F_Draw(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  CPhysicsWorld* w = WorldFor("physics_particles_draw()");
  if (!w) return;
  DrawParticles(w, Arg_GetUInt32(args, argc, 0), Arg_GetInt32(args, argc, 1), Arg_GetInt32(args, argc, 2),
                Arg_GetInt32(args, argc, 3), DrawStyle{});
}

void F_DrawExt(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  CPhysicsWorld* w = WorldFor("physics_particles_draw()");
  if (!w) return;
  DrawStyle style;
  style.xscale = Arg_GetFloat(args, argc, 4);
  style.yscale = Arg_GetFloat(args, argc, 5);
  style.angle = float(double(Arg_GetFloat(args, argc, 6)) * kRadians);
  style.oneColour = true;
  style.colour = Arg_GetInt32(args, argc, 7);
  // The inner clamp bounds the value before the integer cast, and the outer one limits it to a
  // byte. Alpha thus moves in steps of 1/255, and 0.5 becomes 127/255. Unlike AlphaByte it
  // saturates, so 2 gives 1.
  style.alpha = std::clamp(float(int32_t(std::clamp(Arg_GetFloat(args, argc, 8), -1.0f, 2.0f) * 255)), 0.0f, 255.0f) / 255;
  DrawParticles(w, Arg_GetUInt32(args, argc, 0), Arg_GetInt32(args, argc, 1), Arg_GetInt32(args, argc, 2),
                Arg_GetInt32(args, argc, 3), style);
}

}  // namespace

// The handlers are local to this file, so this registration is the only way to reach them. They
// read their arguments by position, and the first number given here covers the highest index read:
// physics_particle_create has 8 and reads 0 to 7. Change the two together.
void Function_Physics_Particle_Init() {
  Function_Add("physics_particle_create", F_Create, 8, 1);
  Function_Add("physics_particle_delete", F_Delete, 1, 1);
  Function_Add("physics_particle_delete_region_circle", F_DeleteCircle, 3, 0);
  Function_Add("physics_particle_delete_region_box", F_DeleteBox, 4, 0);
  Function_Add("physics_particle_delete_region_poly", F_DeletePoly, 1, 0);
  Function_Add("physics_particle_set_flags", F_SetFlags, 2, 0);
  Function_Add("physics_particle_set_category_flags", F_SetCategoryFlags, 2, 0);
  Function_Add("physics_particle_draw", F_Draw, 4, 1);
  Function_Add("physics_particle_draw_ext", F_DrawExt, 9, 1);
  Function_Add("physics_particle_count", F_Count, 0, 1);
  Function_Add("physics_particle_get_data", F_GetData, 2, 1);
  Function_Add("physics_particle_get_data_particle", F_GetDataParticle, 3, 1);
  Function_Add("physics_particle_group_begin", F_GroupBegin, 12, 1);
  Function_Add("physics_particle_group_circle", F_GroupCircle, 2, 1);
  Function_Add("physics_particle_group_box", F_GroupBox, 3, 1);
  Function_Add("physics_particle_group_polygon", F_GroupPolygon, 1, 1);
  Function_Add("physics_particle_group_add_point", F_GroupAddPoint, 3, 1);
  Function_Add("physics_particle_group_end", F_GroupEnd, 0, 1);
  Function_Add("physics_particle_group_join", F_GroupJoin, 2, 1);
  Function_Add("physics_particle_group_delete", F_GroupDelete, 1, 1);
  Function_Add("physics_particle_group_count", F_GroupCount, 1, 1);
  Function_Add("physics_particle_group_get_data", F_GroupGetData, 3, 1);
  Function_Add("physics_particle_group_get_mass", F_GroupMass, 1, 0);
  Function_Add("physics_particle_group_get_inertia", F_GroupInertia, 1, 0);
  Function_Add("physics_particle_group_get_centre_x", F_GroupCentreX, 1, 0);
  Function_Add("physics_particle_group_get_centre_y", F_GroupCentreY, 1, 0);
  Function_Add("physics_particle_group_get_vel_x", F_GroupVelX, 1, 0);
  Function_Add("physics_particle_group_get_vel_y", F_GroupVelY, 1, 0);
  Function_Add("physics_particle_group_get_ang_vel", F_GroupAngVel, 1, 0);
  Function_Add("physics_particle_group_get_x", F_GroupX, 1, 0);
  Function_Add("physics_particle_group_get_y", F_GroupY, 1, 0);
  Function_Add("physics_particle_group_get_angle", F_GroupAngle, 1, 0);
  Function_Add("physics_particle_set_group_flags", F_SetGroupFlags, 2, 0);
  Function_Add("physics_particle_get_group_flags", F_GetGroupFlags, 1, 0);
  Function_Add("physics_particle_get_max_count", F_GetMaxCount, 0, 0);
  Function_Add("physics_particle_get_radius", F_GetRadius, 0, 0);
  Function_Add("physics_particle_get_density", F_GetDensity, 0, 0);
  Function_Add("physics_particle_get_damping", F_GetDamping, 0, 0);
  Function_Add("physics_particle_get_gravity_scale", F_GetGravityScale, 0, 0);
  Function_Add("physics_particle_set_max_count", F_SetMaxCount, 1, 0);
  Function_Add("physics_particle_set_radius", F_SetRadius, 1, 0);
  Function_Add("physics_particle_set_density", F_SetDensity, 1, 0);
  Function_Add("physics_particle_set_damping", F_SetDamping, 1, 0);
  Function_Add("physics_particle_set_gravity_scale", F_SetGravityScale, 1, 0);
}
