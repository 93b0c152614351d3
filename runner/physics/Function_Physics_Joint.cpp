// Physics built-ins of joints: the nine creators, motors, values and deletion.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/RValue.h"
#include "runner/core/Code/Value_Args.h"
#include "runner/physics/Function_Physics_Internal.h"
#include "runner/physics/Physics_Joint.h"
#include "runner/physics/Physics_Object.h"
#include "runner/physics/Physics_Support.h"
#include "runner/physics/Physics_World.h"

using namespace physics;

namespace {

// Creates, tunes and deletes Box2D joints for scripts. A creator sets its result to -1, lets
// ResolvePair turn arguments 0 and 1 into two bodies of the current world, fills in a joint
// definition and passes it to Finish, which makes the joint and returns its id. The motor, value
// and delete built-ins take that id later. Joint numbers go through Physics_Finite before they
// reach a definition, world positions are scaled to metres and limit angles become radians. A gear
// is built on two existing joints, so those have to be created first.
constexpr const char* kNoJoint = "A joint does not exist";
constexpr double kRadians = kPhysicsPi / 180.0;

// Turns a script's number into one instance: -1 is self, -2 is other, 100000 and up is an instance
// id, and 0 to 99999 is an object index. So 100003 is looked up by id, while 7 gives the first
// instance in object 7's list. Other negative numbers, and objects without instances, give null.
CInstance* ResolveInstance(int32_t which, CInstance* self, CInstance* other) {
  if (which == -1) return Instance_Only(self);
  if (which == -2) return Instance_Only(other);
  if (which >= 100000) return CInstance_FindByIdFast(which);
  CObject* o = which >= 0 ? Object_Find(which) : nullptr;
  return o && o->instances.first ? o->instances.first->instance : nullptr;
}

// The two bodies of a creator, after its checks; false (reported) when there are none.
struct Pair {
  // All three pointers stay null unless ResolvePair returns true, since it fills them in only
  // after its last check.
  CPhysicsWorld* world = nullptr;
  b2Body* a = nullptr;
  b2Body* b = nullptr;
};

bool ResolvePair(CInstance* self, CInstance* other, int32_t argc, RValue* args, const char* creator, Pair* out) {
  CInstance* inst[2] = {nullptr, nullptr};
  // Argument 0 is resolved before argument 1, and the first failure ends the call, so one message
  // is reported at most.
  for (int i = 0; i < 2; ++i) {
    int32_t which = Arg_GetInt32(args, argc, i);
    inst[i] = ResolveInstance(which, self, other);
    if (!inst[i]) {
      char text[256];
      std::snprintf(text, sizeof text, "Unable to find instance: %d", which);
      Report(text);
      return false;
    }
  }
  CPhysicsWorld* world = Physics_CurrentWorld();
  auto* oa = static_cast<CPhysicsObject*>(inst[0]->physicsBody);
  auto* ob = static_cast<CPhysicsObject*>(inst[1]->physicsBody);
  // Box2D can only join bodies of the same world, so both objects must have a body and belong to
  // the current one. A body left in another room's world is refused here.
  bool bodies = oa && ob && oa->body && ob->body && oa->world == world && ob->world == world;
  if (!bodies || !world) {
    if (!world) {
      Report(kNoWorld);
    } else {
      char text[256];
      std::snprintf(text, sizeof text, "%s: An instance does not have an associated physics representation", creator);
      Report(text);
    }
    return false;
  }
  out->world = world;
  out->a = oa->body;
  out->b = ob->body;
  return true;
}

b2Vec2 ScaledPoint(RValue* args, int32_t argc, int32_t i, float scale) {
  // The product is formed in double, so a large coordinate does not overflow float before
  // Physics_Finite sees it. The point uses arguments i and i + 1.
  return b2Vec2(Physics_Finite(double(Arg_GetFloat(args, argc, i)) * scale),
                Physics_Finite(double(Arg_GetFloat(args, argc, i + 1)) * scale));
}

// An axis as given; a zero or non-finite one (the library cannot normalise it) points along x.
b2Vec2 AxisArg(RValue* args, int32_t argc, int32_t i) {
  // An axis gives only a direction, so it is not scaled. The test is on the squared length, so
  // (1e-30, 0) also counts as zero, because its square underflows.
  b2Vec2 v(Physics_Finite(Arg_GetFloat(args, argc, i)), Physics_Finite(Arg_GetFloat(args, argc, i + 1)));
  return v.LengthSquared() > 0 ? v : b2Vec2(1, 0);
}

// Wakes both bodies, makes the joint and gives its id (-1 when the library refuses the pair).
void Finish(RValue& result, const Pair& p, b2JointDef& def, PhysicsJointKind kind, float frequency = 0,
            float ratio = 0) {
  // Box2D does not simulate sleeping bodies, so a joint between two of them would have no effect
  // until something else woke them.
  p.a->SetAwake(true);
  p.b->SetAwake(true);
  PhysicsJoint* r = PhysicsJoint_Create(p.world, def, kind);
  if (!r) {
    Report("A joint cannot join a body to itself");
    // Leaves the -1 that the creator stored before it called this function.
    return;
  }
  // Both values have to be stored before PhysicsJoint_ApplySpring, which is given nothing but the
  // joint. When both are 0 the call is skipped and the definition's own stiffness and damping
  // stand.
  r->frequency = frequency;
  r->dampingRatio = ratio;
  if (frequency != 0 || ratio != 0) PhysicsJoint_ApplySpring(r);
  Physics_SetReal(result, r->id);
}

void F_Distance(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args) {
  Physics_SetReal(result, -1);
  Pair p;
  if (!ResolvePair(self, other, argc, args, "physics_joint_distance_create", &p)) return;
  float s = p.world->Scale();
  b2DistanceJointDef def;
  // Initialize takes the anchors as world points and uses the distance between them as the joint's
  // length. At a scale of 0.1, anchors at (0, 0) and (30, 40) pixels give 5 metres.
  def.Initialize(p.a, p.b, ScaledPoint(args, argc, 2, s), ScaledPoint(args, argc, 4, s));
  def.collideConnected = Arg_GetBool(args, argc, 6);
  Finish(result, p, def, PhysicsJointKind::Distance);
}

void F_Rope(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args) {
  Physics_SetReal(result, -1);
  Pair p;
  if (!ResolvePair(self, other, argc, args, "physics_rope_distance_create", &p)) return;
  float s = p.world->Scale();
  // A distance joint serves as the rope: with a minimum of 0, a maximum of the rope's length and
  // no stiffness, the bodies move freely until the rope is taut.
  b2DistanceJointDef def;
  def.bodyA = p.a;
  def.bodyB = p.b;
  // Initialize would take the length from the anchors, so the definition is filled in by hand, and
  // the world points have to be turned into each body's local coordinates.
  def.localAnchorA = p.a->GetLocalPoint(ScaledPoint(args, argc, 2, s));
  def.localAnchorB = p.b->GetLocalPoint(ScaledPoint(args, argc, 4, s));
  def.maxLength = Physics_Finite(double(Arg_GetFloat(args, argc, 6)) * s);
  def.minLength = 0;
  def.length = def.maxLength;
  def.stiffness = 0;
  def.damping = 0;
  def.collideConnected = Arg_GetBool(args, argc, 7);
  Finish(result, p, def, PhysicsJointKind::Rope);
}

void F_Revolute(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args) {
  Physics_SetReal(result, -1);
  Pair p;
  if (!ResolvePair(self, other, argc, args, "physics_joint_revolute_create", &p)) return;
  b2RevoluteJointDef def;
  def.Initialize(p.a, p.b, ScaledPoint(args, argc, 2, p.world->Scale()));
  // The limits are given in degrees: 45 becomes about 0.7854 radians. The motor torque and speed
  // below are passed on without such a conversion.
  float lower = Physics_Finite(Arg_GetFloat(args, argc, 4) * kRadians);
  float upper = Physics_Finite(Arg_GetFloat(args, argc, 5) * kRadians);
  // Box2D needs the lower limit to be no greater than the upper one, so the pair goes through this
  // helper, which writes both into the definition.
  PhysicsJoint_OrderLimits("physics_joint_revolute_create", lower, upper, &def.lowerAngle, &def.upperAngle);
  def.enableLimit = Arg_GetBool(args, argc, 6);
  def.maxMotorTorque = Physics_Finite(Arg_GetFloat(args, argc, 7));
  def.motorSpeed = Physics_Finite(Arg_GetFloat(args, argc, 8));
  def.enableMotor = Arg_GetBool(args, argc, 9);
  def.collideConnected = Arg_GetBool(args, argc, 10);
  Finish(result, p, def, PhysicsJointKind::Revolute);
}

void F_Prismatic(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args) {
  Physics_SetReal(result, -1);
  Pair p;
  if (!ResolvePair(self, other, argc, args, "physics_joint_prismatic_create", &p)) return;
  float s = p.world->Scale();
  b2PrismaticJointDef def;
  def.Initialize(p.a, p.b, ScaledPoint(args, argc, 2, s), AxisArg(args, argc, 4));
  // The limits are distances along the axis, so they are scaled and not turned into radians: -50
  // and 50 pixels at 0.1 become -5 and 5 metres.
  float lower = Physics_Finite(double(Arg_GetFloat(args, argc, 6)) * s);
  float upper = Physics_Finite(double(Arg_GetFloat(args, argc, 7)) * s);
  PhysicsJoint_OrderLimits("physics_joint_prismatic_create", lower, upper, &def.lowerTranslation,
                           &def.upperTranslation);
  def.enableLimit = Arg_GetBool(args, argc, 8);
  def.maxMotorForce = Physics_Finite(Arg_GetFloat(args, argc, 9));
  def.motorSpeed = Physics_Finite(Arg_GetFloat(args, argc, 10));
  def.enableMotor = Arg_GetBool(args, argc, 11);
  def.collideConnected = Arg_GetBool(args, argc, 12);
  Finish(result, p, def, PhysicsJointKind::Prismatic);
}

void F_Pulley(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args) {
  Physics_SetReal(result, -1);
  Pair p;
  if (!ResolvePair(self, other, argc, args, "physics_joint_pulley_create", &p)) return;
  float s = p.world->Scale();
  b2Vec2 groundA = ScaledPoint(args, argc, 2, s), groundB = ScaledPoint(args, argc, 4, s);
  // The body anchors are local points, read with a factor of 1, unlike the ground anchors above.
  // Initialize expects world points, hence the conversion.
  b2Vec2 anchorA = p.a->GetWorldPoint(ScaledPoint(args, argc, 6, 1));
  b2Vec2 anchorB = p.b->GetWorldPoint(ScaledPoint(args, argc, 8, 1));
  float ratio = Physics_Finite(Arg_GetFloat(args, argc, 10));
  // Has to come before Initialize, which asserts the same condition. Written as a negation so that
  // a NaN would be refused too.
  if (!(ratio > b2_epsilon)) {
    Report("physics_joint_pulley_create: the ratio must be greater than 0");
    return;
  }
  b2PulleyJointDef def;
  def.Initialize(p.a, p.b, groundA, groundB, anchorA, anchorB, ratio);
  def.collideConnected = Arg_GetBool(args, argc, 11);
  Finish(result, p, def, PhysicsJointKind::Pulley);
}

void F_Wheel(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args) {
  Physics_SetReal(result, -1);
  Pair p;
  if (!ResolvePair(self, other, argc, args, "physics_joint_pulley_create", &p)) return;
  b2WheelJointDef def;
  def.Initialize(p.a, p.b, ScaledPoint(args, argc, 2, p.world->Scale()), AxisArg(args, argc, 4));
  def.enableMotor = Arg_GetBool(args, argc, 6);
  def.maxMotorTorque = Physics_Finite(Arg_GetFloat(args, argc, 7));
  def.motorSpeed = Physics_Finite(Arg_GetFloat(args, argc, 8));
  // The spring starts at zero here; Finish applies the frequency and damping ratio of arguments 9
  // and 10 once the joint exists.
  def.stiffness = 0;
  def.damping = 0;
  def.collideConnected = Arg_GetBool(args, argc, 11);
  Finish(result, p, def, PhysicsJointKind::Wheel, Physics_Finite(Arg_GetFloat(args, argc, 9)),
         Physics_Finite(Arg_GetFloat(args, argc, 10)));
}

void F_Gear(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args) {
  Physics_SetReal(result, -1);
  PhysicsJoint* j1 = PhysicsJoint_Find(Arg_GetInt32(args, argc, 2));
  // The second joint is looked up only if the first was found, and one report covers either being
  // missing.
  PhysicsJoint* j2 = j1 ? PhysicsJoint_Find(Arg_GetInt32(args, argc, 3)) : nullptr;
  if (!j1 || !j2) {
    Report(kNoJoint);
    return;
  }
  auto geared = [](const PhysicsJoint* j) {
    return j->kind == PhysicsJointKind::Revolute || j->kind == PhysicsJointKind::Prismatic;
  };
  // Box2D accepts only revolute and prismatic joints in a gear. Other kinds end the call without a
  // report and with the result still -1.
  if (!geared(j1) || !geared(j2)) return;
  Pair p;
  if (!ResolvePair(self, other, argc, args, "physics_joint_gear_create", &p)) return;
  // The bodies are known to be in the current world after ResolvePair, but the joints come from a
  // lookup by id, so their world is checked separately.
  if (j1->world != p.world || j2->world != p.world) return;
  b2GearJointDef def;
  def.bodyA = p.a;
  def.bodyB = p.b;
  // The gear goes on using both joints after it is created, so they have to outlive it.
  def.joint1 = j1->joint;
  def.joint2 = j2->joint;
  def.ratio = Physics_Finite(Arg_GetFloat(args, argc, 4));
  def.collideConnected = false;
  Finish(result, p, def, PhysicsJointKind::Gear);
}

void F_Weld(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args) {
  Physics_SetReal(result, -1);
  Pair p;
  if (!ResolvePair(self, other, argc, args, "physics_joint_pulley_create", &p)) return;
  b2WeldJointDef def;
  def.Initialize(p.a, p.b, ScaledPoint(args, argc, 2, p.world->Scale()));
  // Has to follow Initialize, which sets this angle from the bodies' current rotation. The sign is
  // turned and degrees become radians: 30 gives about -0.5236.
  def.referenceAngle = Physics_Finite(-double(Arg_GetFloat(args, argc, 4)) * kRadians);
  def.stiffness = 0;
  def.damping = 0;
  def.collideConnected = Arg_GetBool(args, argc, 7);
  Finish(result, p, def, PhysicsJointKind::Weld, Physics_Finite(Arg_GetFloat(args, argc, 5)),
         Physics_Finite(Arg_GetFloat(args, argc, 6)));
}

void F_Friction(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args) {
  Physics_SetReal(result, -1);
  Pair p;
  if (!ResolvePair(self, other, argc, args, "physics_joint_pulley_create", &p)) return;
  b2FrictionJointDef def;
  def.Initialize(p.a, p.b, ScaledPoint(args, argc, 2, p.world->Scale()));
  // A negative limit counts as 0, so -5 gives a joint without any friction force; the torque below
  // is treated alike.
  def.maxForce = std::max(0.0f, Physics_Finite(Arg_GetFloat(args, argc, 4)));
  def.maxTorque = std::max(0.0f, Physics_Finite(Arg_GetFloat(args, argc, 5)));
  def.collideConnected = Arg_GetBool(args, argc, 6);
  Finish(result, p, def, PhysicsJointKind::Friction);
}

PhysicsJoint* JointArg(RValue* args, int32_t argc) {
  // Argument 0 is the id that a creator returned. A creator's -1 can end up here if the script did
  // not check it.
  PhysicsJoint* r = PhysicsJoint_Find(Arg_GetInt32(args, argc, 0));
  if (!r) Report(kNoJoint);
  return r;
}

void F_EnableMotor(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  if (PhysicsJoint* r = JointArg(args, argc)) PhysicsJoint_EnableMotor(r, Arg_GetBool(args, argc, 1));
}

void F_GetValue(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  // When the joint is missing, result is left as it came in; unlike the creators, no default is
  // stored first.
  if (PhysicsJoint* r = JointArg(args, argc)) Physics_SetReal(result, PhysicsJoint_GetValue(r, Arg_GetInt32(args, argc, 1)));
}

void F_SetValue(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  // Argument 1 chooses the value to change and argument 2 is passed on as given, without scaling
  // or a change from degrees.
  if (PhysicsJoint* r = JointArg(args, argc))
    PhysicsJoint_SetValue(r, Arg_GetInt32(args, argc, 1), Arg_GetFloat(args, argc, 2));
}

void F_Delete(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  CPhysicsWorld* w = Physics_CurrentWorld();
  if (!w) {
    Report(kNoWorld);
    return;
  }
  // The id is not looked up through JointArg, so this handler reports only a missing world itself.
  PhysicsJoint_Destroy(w, Arg_GetInt32(args, argc, 0));
}

}  // namespace

// As in Function_Physics_Init, the first number must cover the last argument index a handler
// reads: F_Revolute reads 0 to 10 and is registered with 11, F_Prismatic reads 0 to 12 and has 13.
void Function_Physics_Joint_Init() {
  Function_Add("physics_joint_distance_create", F_Distance, 7, 1);
  Function_Add("physics_joint_rope_create", F_Rope, 8, 1);
  Function_Add("physics_joint_revolute_create", F_Revolute, 11, 1);
  Function_Add("physics_joint_prismatic_create", F_Prismatic, 13, 1);
  Function_Add("physics_joint_pulley_create", F_Pulley, 12, 1);
  Function_Add("physics_joint_wheel_create", F_Wheel, 12, 1);
  Function_Add("physics_joint_gear_create", F_Gear, 5, 1);
  Function_Add("physics_joint_weld_create", F_Weld, 8, 1);
  Function_Add("physics_joint_friction_create", F_Friction, 7, 0);
  Function_Add("physics_joint_enable_motor", F_EnableMotor, 2, 1);
  Function_Add("physics_joint_get_value", F_GetValue, 2, 1);
  Function_Add("physics_joint_set_value", F_SetValue, 3, 1);
  Function_Add("physics_joint_delete", F_Delete, 1, 1);
}
