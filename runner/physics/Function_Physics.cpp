// Physics built-ins of the world, fixture definitions, bodies and debug drawing, and the family's registration.
#include <algorithm>
#include <cmath>

#include "runner/assets/Object_Lists.h"
#include "runner/assets/Room_Data.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/RValue.h"
#include "runner/core/Code/Run_Room.h"
#include "runner/core/Code/Value_Args.h"
#include "runner/physics/Function_Physics_Internal.h"
#include "runner/physics/Physics_Debug.h"
#include "runner/physics/Physics_Fixture.h"
#include "runner/physics/Physics_Install.h"
#include "runner/physics/Physics_Object.h"
#include "runner/physics/Physics_Support.h"
#include "runner/physics/Physics_World.h"

using namespace physics;

namespace {

// Gives scripts their built-ins for the physics world, fixture definitions and the bodies of
// instances. Each handler reads its arguments, finds the current world, a fixture by id or the
// calling instance's body, and forwards the call; when a needed one is missing it usually reports
// that and returns. Shape sizes, application points and the centre of mass are multiplied by the
// world's scale on the way in, so a world has to exist before a sized shape can be defined. The
// usual order is world, fixture, shape, bind. Function_Physics_Init registers these handlers and
// then the joint and particle ones.
constexpr const char* kNoRoom = "No room is available to create a physics world for";
constexpr const char* kBadScale =
    "physics_world_create() The pixels-to-metres scale must be a number other than 0 whose reciprocal is finite; "
    "the world is left as it was";
constexpr const char* kNoFixture = "The physics fixture does not exist";
constexpr const char* kBadPoint =
    "The fixture must be a polygon shape, convex, ordered clockwise and have no more than 8 points";

// ---------------------------------------------------------------- world

// The current world after the two world checks, or null (reported).
CPhysicsWorld* CheckedWorld() {
  // The room is tested first, so having no room gives its own message and not the one about a
  // missing world.
  if (!g_CurrentRoom) {
    Report(kNoRoom);
    return nullptr;
  }
  CPhysicsWorld* w = Physics_CurrentWorld();
  if (!w) Report(kNoWorld);
  return w;
}

// A second call in the same room does not replace the world. It changes the scale and speed of the
// existing one, so bodies and joints that point at that world stay valid.
void F_WorldCreate(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  float scale = Arg_GetFloat(args, argc, 0);
  if (!g_CurrentRoom) {
    Report(kNoRoom);
    return;
  }
  // The reciprocal has to be finite because F_DrawDebug computes 1.0f / Scale(). A scale of 1e-39
  // is not 0, yet its reciprocal is beyond the range of a float.
  if (!ScaleUsable(scale)) {
    Report(kBadScale);
    return;
  }
  int32_t speed = Physics_RoomSpeed(g_CurrentRoom);
  if (CPhysicsWorld* w = Physics_CurrentWorld()) {
    w->SetScale(scale);
    w->SetUpdateSpeed(speed);
    return;
  }
  // The room holds the new world through a plain pointer; none of the functions here deletes it.
  g_CurrentRoom->physicsWorld = new CPhysicsWorld(scale, speed);
}

// The two components go to the world as given, without the pixel scale that shape sizes get.
void F_WorldGravity(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  float x = Arg_GetFloat(args, argc, 0), y = Arg_GetFloat(args, argc, 1);
  if (CPhysicsWorld* w = CheckedWorld()) w->SetGravity(x, y);
}

void F_WorldUpdateSpeed(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  int32_t speed = Arg_GetInt32(args, argc, 0);
  if (CPhysicsWorld* w = CheckedWorld()) w->SetUpdateSpeed(speed);
}

void F_WorldUpdateIterations(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  int32_t n = Arg_GetInt32(args, argc, 0);
  if (CPhysicsWorld* w = CheckedWorld()) w->SetIterations(n);
}

void F_PauseEnable(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  bool flag = Arg_GetBool(args, argc, 0);
  // The lookup is direct and not through CheckedWorld, so this built-in gives a message with its
  // own name in it.
  CPhysicsWorld* w = Physics_CurrentWorld();
  if (!w) {
    Report("physics_pause_enable() The current room does not have a physics world representation");
    return;
  }
  w->SetPaused(flag);
}

void F_WorldDrawDebug(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  uint32_t flags = Arg_GetUInt32(args, argc, 0);
  CPhysicsWorld* w = Physics_CurrentWorld();
  if (!w) {
    Report(kNoWorld);
    return;
  }
  Physics_DrawWorld(w, flags);
}

// Draws the calling instance only. An instance without a body is skipped without a report, unlike
// in the handlers that use CheckedObject.
void F_DrawDebug(RValue&, CInstance* self, CInstance*, int32_t, RValue*) {
  CPhysicsWorld* w = Physics_CurrentWorld();
  if (!w) {
    Report(kNoWorld);
    return;
  }
  // The reciprocal turns metres back into pixels: a scale of 0.1 metres per pixel gives 10 pixels
  // per metre.
  if (Instance_Is(self) && self->physicsBody) Physics_DrawObject(static_cast<CPhysicsObject*>(self->physicsBody), 1.0f / w->Scale());
}

// ---------------------------------------------------------------- fixture definitions

CPhysicsFixture* FixtureArg(RValue* args, int32_t argc) {
  // The fixture id is argument 0 in the handlers that use this helper. They can return quietly on
  // null, since the report has been made here.
  CPhysicsFixture* f = PhysicsFixture_Find(Arg_GetInt32(args, argc, 0));
  if (!f) Report(kNoFixture);
  return f;
}

// The fixture and the world whose scale a shape needs; null (reported) when either is missing.
CPhysicsFixture* FixtureWithWorld(RValue* args, int32_t argc, float* scale) {
  // The fixture is looked up before the world, so when both are missing only the fixture is
  // reported. The scale is written only on success; callers must not use it after a null.
  CPhysicsFixture* f = FixtureArg(args, argc);
  if (!f) return nullptr;
  CPhysicsWorld* w = Physics_CurrentWorld();
  if (!w) {
    Report(kNoWorld);
    return nullptr;
  }
  *scale = w->Scale();
  return f;
}

// The script gets the id, not the fixture itself; the other fixture built-ins find the definition
// again through PhysicsFixture_Find.
void F_FixtureCreate(RValue& result, CInstance*, CInstance*, int32_t, RValue*) {
  Physics_SetReal(result, PhysicsFixture_Create()->id);
}

// Works in one direction: the built-in takes no flag, and no handler here sets kinematic back to
// false.
void F_FixtureSetKinematic(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  if (CPhysicsFixture* f = FixtureArg(args, argc)) f->kinematic = true;
}

void F_FixtureSetAwake(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  if (CPhysicsFixture* f = FixtureArg(args, argc)) f->awake = Arg_GetBool(args, argc, 1);
}

// Makes a handler that stores argument 1 in one field of the fixture. The statement passed in
// relies on the names f and v from the macro body, and it runs only when the fixture exists.
#define FIXTURE_FLOAT(name, ...)                                             \
  void name(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {   \
    CPhysicsFixture* f = FixtureArg(args, argc);                             \
    if (!f) return;                                                          \
    float v = Arg_GetFloat(args, argc, 1);                                   \
    __VA_ARGS__;                                                             \
  }
// Density, restitution and friction go into the Box2D fixture definition. Damping is a property of
// a body in Box2D, so the two damping values are kept beside def in the fixture object.
FIXTURE_FLOAT(F_FixtureSetDensity, f->def.density = v)
FIXTURE_FLOAT(F_FixtureSetRestitution, f->def.restitution = v)
FIXTURE_FLOAT(F_FixtureSetFriction, f->def.friction = v)
FIXTURE_FLOAT(F_FixtureSetLinearDamping, f->linearDamping = v)
FIXTURE_FLOAT(F_FixtureSetAngularDamping, f->angularDamping = v)
#undef FIXTURE_FLOAT

void F_FixtureSetCollisionGroup(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  // Only the low 16 bits of the number are kept, so 40000 is stored as -25536. Groups should stay
  // between -32768 and 32767.
  if (CPhysicsFixture* f = FixtureArg(args, argc)) f->group = int16_t(Arg_GetInt32(args, argc, 1));
}

void F_FixtureSetSensor(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  if (CPhysicsFixture* f = FixtureArg(args, argc)) f->def.isSensor = Arg_GetBool(args, argc, 1);
}

void F_FixtureSetCircle(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  float scale = 1;
  // With a scale of 0.1 a radius of 32 pixels becomes 3.2 metres. The initial 1 is never used for
  // a shape, because a null fixture skips the call.
  if (CPhysicsFixture* f = FixtureWithWorld(args, argc, &scale)) f->SetCircle(Arg_GetFloat(args, argc, 1) * scale);
}

void F_FixtureSetBox(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  float scale = 1;
  // Both sizes are converted with the scale the world has now; a later change of scale through
  // F_WorldCreate does not pass through here again.
  if (CPhysicsFixture* f = FixtureWithWorld(args, argc, &scale))
    f->SetBox(Arg_GetFloat(args, argc, 1) * scale, Arg_GetFloat(args, argc, 2) * scale);
}

void F_FixtureSetEdge(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  float s = 1;
  // Arguments 1 to 4 are the x and y of the two end points, all converted to metres.
  if (CPhysicsFixture* f = FixtureWithWorld(args, argc, &s))
    f->SetEdge(Arg_GetFloat(args, argc, 1) * s, Arg_GetFloat(args, argc, 2) * s, Arg_GetFloat(args, argc, 3) * s,
               Arg_GetFloat(args, argc, 4) * s);
}

void F_FixtureSetPolygon(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  // No world is needed at this step, since no length is given. The corners come later through
  // F_FixtureAddPoint, which does the scaling.
  if (CPhysicsFixture* f = FixtureArg(args, argc)) f->SetPolygon();
}

void F_FixtureSetChain(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  if (CPhysicsFixture* f = FixtureArg(args, argc)) f->SetChain(Arg_GetBool(args, argc, 1));
}

void F_FixtureAddPoint(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  float s = 1;
  CPhysicsFixture* f = FixtureWithWorld(args, argc, &s);
  // A null f has been reported already, so the short circuit keeps this message for points that
  // AddPoint itself refuses.
  if (f && !f->AddPoint(Arg_GetFloat(args, argc, 1) * s, Arg_GetFloat(args, argc, 2) * s)) Report(kBadPoint);
}

// Shared by both bind built-ins. Argument 1 may stand for several instances, and the fixture is
// bound to each one that is neither marked nor deactivated. The result is that of the last bind:
// with three instances of which one is deactivated, two are bound and the second one's value is
// returned.
void BindTo(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args, float ox, float oy) {
  // Set first so that a missing fixture, a missing world or a target without usable instances all
  // leave -1.
  Physics_SetReal(result, -1);
  CPhysicsFixture* f = FixtureArg(args, argc);
  if (!f) return;
  CPhysicsWorld* w = Physics_CurrentWorld();
  if (!w) {
    Report(kNoWorldToBind);
    return;
  }
  for (CInstanceIterator it(Arg_GetInt32(args, argc, 1), self, other); it.Current(); it.Next()) {
    CInstance* inst = it.Current();
    if (inst->marked || inst->deactivated) continue;
    Physics_SetReal(result, w->BindFixture(f, inst, ox, oy));
  }
}

void F_FixtureBind(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args) {
  BindTo(result, self, other, argc, args, 0, 0);
}

void F_FixtureBindExt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args) {
  // The offsets are handed on as the script gave them; unlike the shape sizes, they are not
  // multiplied by the scale here.
  BindTo(result, self, other, argc, args, Arg_GetFloat(args, argc, 2), Arg_GetFloat(args, argc, 3));
}

void F_FixtureDelete(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  // The id goes straight to PhysicsFixture_Delete without FixtureArg, so nothing is reported here
  // for an unknown one.
  PhysicsFixture_Delete(Arg_GetInt32(args, argc, 0));
}

// ---------------------------------------------------------------- bodies

CPhysicsObject* CheckedObject(CInstance* self) {
  // Instance_Is guards the access to self, so a call without a usable instance ends in the same
  // report as an instance without a body.
  auto* o = Instance_Is(self) ? static_cast<CPhysicsObject*>(self->physicsBody) : nullptr;
  if (!o) Report(kNoObject);
  return o;
}

// The object, then the world; both reported when missing.
CPhysicsObject* ObjectAndWorld(CInstance* self, float* scale) {
  // The object comes first, so an instance without a body gives one report even when the world is
  // missing too. As in FixtureWithWorld, the scale is written only on success.
  CPhysicsObject* o = CheckedObject(self);
  if (!o) return nullptr;
  CPhysicsWorld* w = Physics_CurrentWorld();
  if (!w) {
    Report(kNoWorld);
    return nullptr;
  }
  *scale = w->Scale();
  return o;
}

// Makes the four force and impulse handlers. Arguments 0 and 1 are the point of application and
// are scaled; 2 and 3 are the vector and are not. At a scale of 0.1, (50, 20, 0, 5) applies the
// vector (0, 5) at (5, 2).
#define APPLY4(name, method)                                                                                  \
  void name(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args) {                              \
    float s = 1;                                                                                              \
    CPhysicsObject* o = ObjectAndWorld(self, &s);                                                             \
    if (o)                                                                                                    \
      o->method(Arg_GetFloat(args, argc, 0) * s, Arg_GetFloat(args, argc, 1) * s, Arg_GetFloat(args, argc, 2), \
                Arg_GetFloat(args, argc, 3));                                                                 \
  }
APPLY4(F_ApplyForce, ApplyForce)
APPLY4(F_ApplyImpulse, ApplyImpulse)
APPLY4(F_ApplyLocalForce, ApplyLocalForce)
APPLY4(F_ApplyLocalImpulse, ApplyLocalImpulse)
#undef APPLY4

void F_ApplyTorque(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args) {
  // A torque has no length to convert, so the body alone is enough and the world is not looked up.
  if (CPhysicsObject* o = CheckedObject(self)) o->ApplyTorque(Arg_GetFloat(args, argc, 0));
}

// Needs a current world as well as a body, unlike F_ApplyTorque, though the impulse itself is
// passed on unscaled.
void F_ApplyAngularImpulse(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args) {
  float s = 1;
  if (CPhysicsObject* o = ObjectAndWorld(self, &s)) o->ApplyAngularImpulse(Arg_GetFloat(args, argc, 0));
}

void F_MassProperties(RValue&, CInstance* self, CInstance*, int32_t argc, RValue* args) {
  float s = 1;
  // Only arguments 1 and 2, the centre of mass, are positions, so only they are scaled; the first
  // and last values go through as given.
  if (CPhysicsObject* o = ObjectAndWorld(self, &s))
    o->SetMassData(Arg_GetFloat(args, argc, 0), Arg_GetFloat(args, argc, 1) * s, Arg_GetFloat(args, argc, 2) * s,
                   Arg_GetFloat(args, argc, 3));
}

// Makes a handler that reads one value from the calling instance's body, with argument 0 choosing
// the fixture. Without a body the result stays -1.
#define FIXTURE_GET(name, method)                                                   \
  void name(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args) { \
    Physics_SetReal(result, -1);                                                    \
    if (CPhysicsObject* o = CheckedObject(self))                                    \
      Physics_SetReal(result, o->method(Arg_GetInt32(args, argc, 0)));              \
  }
FIXTURE_GET(F_GetFriction, GetFriction)
FIXTURE_GET(F_GetDensity, GetDensity)
FIXTURE_GET(F_GetRestitution, GetRestitution)
#undef FIXTURE_GET

#define FIXTURE_SET(name, method)                                                                      \
  void name(RValue& result, CInstance* self, CInstance*, int32_t argc, RValue* args) {                  \
    Physics_SetReal(result, 0);                                                                        \
    if (CPhysicsObject* o = CheckedObject(self)) o->method(Arg_GetInt32(args, argc, 0), Arg_GetFloat(args, argc, 1)); \
  }
FIXTURE_SET(F_SetFriction, SetFriction)
FIXTURE_SET(F_SetDensity, SetDensity)
FIXTURE_SET(F_SetRestitution, SetRestitution)
#undef FIXTURE_SET

void F_RemoveFixture(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args) {
  // Stays -1 when there is no world or no instance with a body was reached. Otherwise it is 1 or 0
  // for the last instance handled: if the first of two had the fixture and the second did not, the
  // result is 0.
  Physics_SetReal(result, -1);
  if (!Physics_CurrentWorld()) {
    Report(kNoWorldToBind);
    return;
  }
  // The order is the reverse of the bind built-ins: here argument 0 is the target and argument 1
  // the fixture id.
  int32_t id = Arg_GetInt32(args, argc, 1);
  for (CInstanceIterator it(Arg_GetInt32(args, argc, 0), self, other); it.Current(); it.Next()) {
    CInstance* inst = it.Current();
    auto* o = static_cast<CPhysicsObject*>(inst->physicsBody);
    // A target without a body is passed over without a report, so a mixed group of instances can
    // be handled in one call.
    if (inst->marked || inst->deactivated || !o) continue;
    Physics_SetReal(result, o->RemoveFixture(id) ? 1 : 0);
  }
}

// Asks whether the caller would touch any target instance if placed at the given position and
// angle. It gives 1 at the first hit and 0 when nothing is hit or a check fails.
void F_TestOverlap(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args) {
  Physics_SetReal(result, 0);
  float s = 1;
  if (!CheckedObject(self)) return;
  if (!g_CurrentRoom) {
    Report(kNoWorld);
    return;
  }
  if (!ObjectAndWorld(self, &s)) return;
  float x = Arg_GetFloat(args, argc, 0) * s, y = Arg_GetFloat(args, argc, 1) * s;
  // Degrees become radians in double precision before narrowing to float: 90 gives about 1.5708.
  float angle = float(double(Arg_GetFloat(args, argc, 2)) * kPhysicsPi / 180.0);
  int32_t target = Arg_GetInt32(args, argc, 3);
  // The special value -1 is replaced by the caller's own id, so the loop looks the caller up like
  // any other instance.
  if (target == -1) target = self->id;
  for (CInstanceIterator it(target, self, other); it.Current(); it.Next()) {
    CInstance* inst = it.Current();
    if (inst->marked || inst->deactivated) continue;
    if (Physics_TestOverlap(self, inst, x, y, angle)) {
      Physics_SetReal(result, 1);
      // One hit settles the answer, so the remaining instances are not tested.
      return;
    }
  }
}

}  // namespace

// Clears the slot before storing the number, so a handler may call it twice, first with a default
// and then with the real result. It is outside the unnamed namespace because the joint handlers
// use it too.
void Physics_SetReal(RValue& result, double v) {
  RValue_Clear(&result);
  result = RValue_Real(v);
}

// The first number of each entry is the argument count and has to match the highest index the
// handler reads. F_FixtureSetEdge reads indexes 0 to 4 and is registered with 5; F_DrawDebug reads
// none and has 0. Change both together.
void Function_Physics_Init() {
  Function_Add("physics_world_create", F_WorldCreate, 1, 1);
  Function_Add("physics_world_gravity", F_WorldGravity, 2, 1);
  Function_Add("physics_world_update_speed", F_WorldUpdateSpeed, 1, 1);
  Function_Add("physics_world_update_iterations", F_WorldUpdateIterations, 1, 1);
  Function_Add("physics_world_draw_debug", F_WorldDrawDebug, 1, 1);
  Function_Add("physics_pause_enable", F_PauseEnable, 1, 1);
  Function_Add("physics_fixture_create", F_FixtureCreate, 0, 1);
  Function_Add("physics_fixture_set_kinematic", F_FixtureSetKinematic, 1, 1);
  Function_Add("physics_fixture_set_awake", F_FixtureSetAwake, 2, 1);
  Function_Add("physics_fixture_set_density", F_FixtureSetDensity, 2, 1);
  Function_Add("physics_fixture_set_restitution", F_FixtureSetRestitution, 2, 1);
  Function_Add("physics_fixture_set_friction", F_FixtureSetFriction, 2, 1);
  Function_Add("physics_fixture_set_collision_group", F_FixtureSetCollisionGroup, 2, 1);
  Function_Add("physics_fixture_set_sensor", F_FixtureSetSensor, 2, 1);
  Function_Add("physics_fixture_set_linear_damping", F_FixtureSetLinearDamping, 2, 1);
  Function_Add("physics_fixture_set_angular_damping", F_FixtureSetAngularDamping, 2, 1);
  Function_Add("physics_fixture_set_circle_shape", F_FixtureSetCircle, 2, 1);
  Function_Add("physics_fixture_set_box_shape", F_FixtureSetBox, 3, 1);
  Function_Add("physics_fixture_set_edge_shape", F_FixtureSetEdge, 5, 1);
  Function_Add("physics_fixture_set_polygon_shape", F_FixtureSetPolygon, 1, 1);
  Function_Add("physics_fixture_set_chain_shape", F_FixtureSetChain, 2, 1);
  Function_Add("physics_fixture_add_point", F_FixtureAddPoint, 3, 1);
  Function_Add("physics_fixture_bind", F_FixtureBind, 2, 1);
  Function_Add("physics_fixture_bind_ext", F_FixtureBindExt, 4, 1);
  Function_Add("physics_fixture_delete", F_FixtureDelete, 1, 1);
  Function_Add("physics_apply_force", F_ApplyForce, 4, 1);
  Function_Add("physics_apply_impulse", F_ApplyImpulse, 4, 1);
  Function_Add("physics_apply_angular_impulse", F_ApplyAngularImpulse, 1, 1);
  Function_Add("physics_apply_local_force", F_ApplyLocalForce, 4, 1);
  Function_Add("physics_apply_local_impulse", F_ApplyLocalImpulse, 4, 1);
  Function_Add("physics_apply_torque", F_ApplyTorque, 1, 1);
  Function_Add("physics_mass_properties", F_MassProperties, 4, 1);
  Function_Add("physics_draw_debug", F_DrawDebug, 0, 1);
  Function_Add("physics_test_overlap", F_TestOverlap, 4, 1);
  Function_Add("physics_remove_fixture", F_RemoveFixture, 2, 1);
  Function_Add("physics_get_friction", F_GetFriction, 1, 1);
  Function_Add("physics_get_density", F_GetDensity, 1, 1);
  Function_Add("physics_get_restitution", F_GetRestitution, 1, 1);
  Function_Add("physics_set_friction", F_SetFriction, 2, 1);
  Function_Add("physics_set_density", F_SetDensity, 2, 1);
  Function_Add("physics_set_restitution", F_SetRestitution, 2, 1);
  // The joint and particle built-ins are added after those above, which keeps the whole family in
  // one fixed order.
  Function_Physics_Joint_Init();
  Function_Physics_Particle_Init();
}
