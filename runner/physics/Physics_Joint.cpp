// The joint table: records by id, destruction, motors, and the values scripts read and write.
#include "runner/physics/Physics_Joint.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "runner/assets/Id_Counters.h"
#include "runner/core/Code/Console.h"
#include "runner/physics/Physics_Object.h"
#include "runner/physics/Physics_World.h"

namespace {

// Gives each joint an id and a record of its world, kind and library joint, and reads and writes
// joint values by number through that record. The table owns the records while the Box2D world
// owns the joints, so PhysicsJoint_Destroy removes both, and gears go before the joints they hold.
// The record's kind decides the casts, because a rope and a distance joint share one library type.
// Frequency and damping ratio live in the record, and PhysicsJoint_ApplySpring turns them into the
// stiffness and damping the library wants.
std::map<int32_t, std::unique_ptr<PhysicsJoint>>& Table() {
  static std::map<int32_t, std::unique_ptr<PhysicsJoint>> t;
  return t;
}
bool s_LimitsSwapReported = false;  // the swap is reported once a run

// Radians to degrees for the limits: half of pi reads as 90.
constexpr double kDegrees = 180.0 / kPhysicsPi;

float ScaleOf(const CPhysicsWorld* w) { return w ? w->Scale() : 1.0f; }

// The current room's world scale (values read in pixels); the joint's own when there is none.
float ReadScale(const PhysicsJoint* r) {
  CPhysicsWorld* w = Physics_CurrentWorld();
  return ScaleOf(w ? w : r->world);
}

// With no world or a speed of 0 the result is 0, which avoids the division; forces and torques
// multiplied by it then read 0.
float InverseStep(const CPhysicsWorld* w) { return w && w->UpdateSpeed() != 0 ? 1.0f / float(w->UpdateSpeed()) : 0.0f; }

// Sleeping bodies aren't simulated, so without this a motor change would wait until something else
// woke them.
void WakeBoth(b2Joint* j) {
  j->GetBodyA()->SetAwake(true);
  j->GetBodyB()->SetAwake(true);
}

// Gear joints hold their two joints; they go before either of them.
void DestroyGearsOn(CPhysicsWorld* world, const b2Joint* joint) {
  // Destroying a gear erases its record from the table being walked, so the walk stops there and
  // starts over until a pass finds no gear on this joint. The nested call goes no deeper, as a
  // gear is neither revolute nor prismatic.
  for (bool again = true; again;) {
    again = false;
    for (auto& [id, r] : Table()) {
      if (r->kind != PhysicsJointKind::Gear) continue;
      auto* g = static_cast<b2GearJoint*>(r->joint);
      if (g->GetJoint1() == joint || g->GetJoint2() == joint) {
        PhysicsJoint_Destroy(world, id);
        again = true;
        break;
      }
    }
  }
}

void SetDistanceLength(b2DistanceJoint* d, float length, bool spring) {
  d->SetLength(length);
  if (spring) {
    // A soft joint stretches and compresses freely around its length.
    d->SetMinLength(0);
    d->SetMaxLength(100000.0f);  // the library's own upper bound
  } else if (length > d->GetMaxLength()) {
    d->SetMaxLength(length);
    d->SetMinLength(length);
  } else {
    // Going from 2 to 1 it is the reverse: the minimum must fall first, or the maximum would be
    // held at 2.
    d->SetMinLength(length);
    d->SetMaxLength(length);
  }
}

double GetTypeValue(PhysicsJoint* r, int32_t value, float scale) {
  b2Joint* j = r->joint;
  using K = PhysicsJointKind;
  // Each pointer is null unless the kind fits, and a value the kind doesn't have reads 0.
  auto* rev = r->kind == K::Revolute ? static_cast<b2RevoluteJoint*>(j) : nullptr;
  auto* pri = r->kind == K::Prismatic ? static_cast<b2PrismaticJoint*>(j) : nullptr;
  auto* whl = r->kind == K::Wheel ? static_cast<b2WheelJoint*>(j) : nullptr;
  auto* dst = r->kind == K::Distance || r->kind == K::Rope ? static_cast<b2DistanceJoint*>(j) : nullptr;
  // Motor forces use the step of the joint's own world, whereas PhysicsJoint_GetValue prefers the
  // current room's for reactions.
  float invOwn = InverseStep(r->world);
  switch (value) {
    case 7:
      if (rev) return rev->GetMotorSpeed();
      if (pri) return pri->GetMotorSpeed();
      if (whl) return whl->GetMotorSpeed();
      return 0;
    case 8:
      if (rev) return rev->GetJointAngle();
      if (r->kind == K::Weld) return static_cast<b2WeldJoint*>(j)->GetReferenceAngle();
      return 0;
    case 9:
      if (rev) return rev->GetMotorTorque(invOwn);
      if (whl) return whl->GetMotorTorque(invOwn);
      return 0;
    case 10:
      if (rev) return rev->GetMaxMotorTorque();
      if (whl) return whl->GetMaxMotorTorque();
      return 0;
    case 11:
      // Metres divided by metres per pixel: 3 at a scale of 0.1 reads as 30 pixels.
      if (pri) return pri->GetJointTranslation() / scale;
      if (whl) return whl->GetJointTranslation() / scale;
      return 0;
    case 12:
      if (pri) return pri->GetJointSpeed();
      if (whl) return whl->GetJointLinearSpeed();
      return 0;
    case 13: return pri ? pri->GetMotorForce(invOwn) : 0;
    case 14: return pri ? pri->GetMaxMotorForce() : 0;
    case 15:
      // A rope has no value here; its length is its maximum, read as value 22.
      if (r->kind == K::Distance) return dst->GetLength() / scale;
      if (r->kind == K::Pulley) return static_cast<b2PulleyJoint*>(j)->GetCurrentLengthA() / scale;
      return 0;
    case 16: return r->kind == K::Pulley ? static_cast<b2PulleyJoint*>(j)->GetCurrentLengthB() / scale : 0;
    case 17:
      // These two come from the record because the library joint keeps only the stiffness and
      // damping made from them.
      return r->kind == K::Distance || r->kind == K::Wheel || r->kind == K::Weld ? r->dampingRatio : 0;
    case 18: return r->kind == K::Distance || r->kind == K::Wheel || r->kind == K::Weld ? r->frequency : 0;
    // Limits read in degrees, though the joint angle of value 8 is in radians.
    case 19: return rev ? rev->GetLowerLimit() * kDegrees : 0;
    case 20: return rev ? rev->GetUpperLimit() * kDegrees : 0;
    case 21: return rev ? (rev->IsLimitEnabled() ? 1 : 0) : 0;
    case 22: return r->kind == K::Rope ? dst->GetMaxLength() / scale : 0;
    case 23: return r->kind == K::Friction ? static_cast<b2FrictionJoint*>(j)->GetMaxTorque() : 0;
    case 24: return r->kind == K::Friction ? static_cast<b2FrictionJoint*>(j)->GetMaxForce() : 0;
    default: return 0;
  }
}

}  // namespace

PhysicsJoint* PhysicsJoint_Create(CPhysicsWorld* world, const b2JointDef& def, PhysicsJointKind kind) {
  // The library joins two different bodies only and makes no joint while it steps, so these cases
  // give null before an id is used.
  if (!world || !def.bodyA || !def.bodyB || def.bodyA == def.bodyB || world->World()->IsLocked()) return nullptr;
  b2Joint* joint = world->World()->CreateJoint(&def);
  auto r = std::make_unique<PhysicsJoint>();
  r->world = world;
  r->joint = joint;
  r->id = ++g_IdCounters.lastJoint;
  r->kind = kind;
  // The pointer is taken before the move, which leaves r empty; the record itself stays at the
  // same address in the table.
  PhysicsJoint* out = r.get();
  Table()[out->id] = std::move(r);
  return out;
}

PhysicsJoint* PhysicsJoint_Find(int32_t id) {
  auto it = Table().find(id);
  return it == Table().end() ? nullptr : it->second.get();
}

// A scan over all records; null means the joint was not made by PhysicsJoint_Create.
PhysicsJoint* PhysicsJoint_FindByJoint(const b2Joint* joint) {
  for (auto& [id, r] : Table())
    if (r->joint == joint) return r.get();
  return nullptr;
}

bool PhysicsJoint_Destroy(CPhysicsWorld* world, int32_t id) {
  auto it = Table().find(id);
  if (it == Table().end() || !world) return false;
  // Copied out now, as the record holding it is erased before the library joint is destroyed.
  b2Joint* joint = it->second->joint;
  // A joint of another world is not this world's to destroy.
  if (it->second->world != world) return false;
  // A gear can hold only revolute and prismatic joints, so other types need no search.
  if (joint->GetType() == e_revoluteJoint || joint->GetType() == e_prismaticJoint) {
    DestroyGearsOn(world, joint);
    it = Table().find(id);
  }
  Table().erase(it);
  world->World()->DestroyJoint(joint);
  return true;
}

void PhysicsJoint_DestroyAll(CPhysicsWorld* world) {
  // The ids are gathered first because destroying a joint changes the library list this loop
  // walks. Joints without a record are left alone.
  std::vector<int32_t> ids;
  for (b2Joint* j = world->World()->GetJointList(); j; j = j->GetNext())
    if (PhysicsJoint* r = PhysicsJoint_FindByJoint(j)) ids.push_back(r->id);
  // Gears first: a gear must not outlive the joints it holds.
  std::stable_partition(ids.begin(), ids.end(),
                        [](int32_t id) { return PhysicsJoint_Find(id)->kind == PhysicsJointKind::Gear; });
  for (int32_t id : ids) PhysicsJoint_Destroy(world, id);
}

void PhysicsJoint_EnableMotor(PhysicsJoint* r, bool flag) {
  b2Joint* j = r->joint;
  switch (r->kind) {
    case PhysicsJointKind::Revolute: WakeBoth(j); static_cast<b2RevoluteJoint*>(j)->EnableMotor(flag); break;
    case PhysicsJointKind::Prismatic: WakeBoth(j); static_cast<b2PrismaticJoint*>(j)->EnableMotor(flag); break;
    case PhysicsJointKind::Wheel: WakeBoth(j); static_cast<b2WheelJoint*>(j)->EnableMotor(flag); break;
    // The other kinds ignore the call, with no error.
    default: break;
  }
}

double PhysicsJoint_GetValue(PhysicsJoint* r, int32_t value) {
  if (value < 0 || value > 24) return 0;
  b2Joint* j = r->joint;
  float scale = ReadScale(r);
  // The current room's world comes first here, as for the scale, and the joint's own is used when
  // there is none.
  float inv = InverseStep(Physics_CurrentWorld() ? Physics_CurrentWorld() : r->world);
  switch (value) {
    // Values 0 to 6 exist for every joint type; the rest depend on the kind.
    case 0: return j->GetAnchorA().x / scale;
    case 1: return j->GetAnchorA().y / scale;
    case 2: return j->GetAnchorB().x / scale;
    case 3: return j->GetAnchorB().y / scale;
    case 4: return j->GetReactionForce(inv).x;
    case 5: return j->GetReactionForce(inv).y;
    case 6: return j->GetReactionTorque(inv);
    default: return GetTypeValue(r, value, scale);
  }
}

void PhysicsJoint_ApplySpring(PhysicsJoint* r) {
  b2Joint* j = r->joint;
  float stiffness = 0, damping = 0;
  switch (r->kind) {
    case PhysicsJointKind::Distance: {
      auto* d = static_cast<b2DistanceJoint*>(j);
      // The result depends on the masses of both bodies at this moment. Two bodies of mass 2 act
      // as a mass of 1, so frequency 1 gives a stiffness of about 39.5, and a damping ratio of 0.5
      // a damping of about 6.28.
      b2LinearStiffness(stiffness, damping, r->frequency, r->dampingRatio, j->GetBodyA(), j->GetBodyB());
      d->SetStiffness(r->frequency > 0 ? stiffness : 0);
      d->SetDamping(r->frequency > 0 ? damping : 0);
      // The length is kept and only the range around it changes: a frequency above 0 frees it, 0
      // makes the joint rigid with minimum and maximum at the length.
      SetDistanceLength(d, d->GetLength(), r->frequency > 0);
      break;
    }
    case PhysicsJointKind::Wheel: {
      auto* w = static_cast<b2WheelJoint*>(j);
      b2LinearStiffness(stiffness, damping, r->frequency, r->dampingRatio, j->GetBodyA(), j->GetBodyB());
      w->SetStiffness(stiffness);
      w->SetDamping(damping);
      break;
    }
    case PhysicsJointKind::Weld: {
      auto* w = static_cast<b2WeldJoint*>(j);
      // A weld's spring resists turning, so it is worked out from the bodies' inertia and not
      // their mass.
      b2AngularStiffness(stiffness, damping, r->frequency, r->dampingRatio, j->GetBodyA(), j->GetBodyB());
      w->SetStiffness(stiffness);
      w->SetDamping(damping);
      break;
    }
    default: break;
  }
}

void PhysicsJoint_SetValue(PhysicsJoint* r, int32_t value, float number) {
  b2Joint* j = r->joint;
  using K = PhysicsJointKind;
  // Infinity and NaN are ignored, which leaves the old value in place.
  if (!std::isfinite(number)) return;
  float n = Physics_Finite(number);
  bool spring = r->kind == K::Distance || r->kind == K::Wheel || r->kind == K::Weld;
  switch (value) {
    case 7:
      if (r->kind == K::Revolute) WakeBoth(j), static_cast<b2RevoluteJoint*>(j)->SetMotorSpeed(n);
      else if (r->kind == K::Prismatic) WakeBoth(j), static_cast<b2PrismaticJoint*>(j)->SetMotorSpeed(n);
      else if (r->kind == K::Wheel) WakeBoth(j), static_cast<b2WheelJoint*>(j)->SetMotorSpeed(n);
      break;
    case 10:
      if (r->kind == K::Revolute) static_cast<b2RevoluteJoint*>(j)->SetMaxMotorTorque(n);
      else if (r->kind == K::Wheel) static_cast<b2WheelJoint*>(j)->SetMaxMotorTorque(n);
      break;
    case 14:
      if (r->kind == K::Prismatic) static_cast<b2PrismaticJoint*>(j)->SetMaxMotorForce(n);
      break;
    case 15:
      // Ropes are passed over here although they share the library type; value 22 sets theirs.
      if (r->kind == K::Distance) SetDistanceLength(static_cast<b2DistanceJoint*>(j), n, r->frequency > 0);
      break;
    case 17:
      // The record is written first because PhysicsJoint_ApplySpring reads it; the comma keeps
      // both under the one condition.
      if (spring) r->dampingRatio = n, PhysicsJoint_ApplySpring(r);
      break;
    case 18:
      // Setting a distance joint's frequency to 0 also makes it rigid again.
      if (spring) r->frequency = n, PhysicsJoint_ApplySpring(r);
      break;
    case 19:
    case 20:
      if (r->kind == K::Revolute) {
        auto* rev = static_cast<b2RevoluteJoint*>(j);
        // Scripts give degrees: 90 becomes about 1.5708.
        float radians = float(double(n) * kPhysicsPi / 180.0), lo = 0, hi = 0;
        // The limit not being set is read from the joint, and the pair is ordered because the
        // library demands lower no greater than upper. With limits 0 and 45, a lower limit of 90
        // ends up as 45 and 90.
        if (value == 19) PhysicsJoint_OrderLimits("physics_joint_set_value", radians, rev->GetUpperLimit(), &lo, &hi);
        else PhysicsJoint_OrderLimits("physics_joint_set_value", rev->GetLowerLimit(), radians, &lo, &hi);
        rev->SetLimits(lo, hi);
      }
      break;
    case 21:
      // The number works as a switch: 1 turns the limits on, 0.5 and below turn them off.
      if (r->kind == K::Revolute) static_cast<b2RevoluteJoint*>(j)->EnableLimit(n > 0.5f);
      break;
    case 22:
      if (r->kind == K::Rope) static_cast<b2DistanceJoint*>(j)->SetMaxLength(n);
      break;
    case 23:
      // The library asserts that a friction maximum isn't negative, so a negative number becomes
      // 0; the force below is treated alike.
      if (r->kind == K::Friction) static_cast<b2FrictionJoint*>(j)->SetMaxTorque(std::max(0.0f, n));
      break;
    case 24:
      if (r->kind == K::Friction) static_cast<b2FrictionJoint*>(j)->SetMaxForce(std::max(0.0f, n));
      break;
    // Measured values, such as anchors, reactions and the joint angle, can't be written and fall
    // through to here.
    default: break;
  }
}

void PhysicsJoint_OrderLimits(const char* caller, float lower, float upper, float* lo, float* hi) {
  *lo = std::min(lower, upper);
  *hi = std::max(lower, upper);
  // Equal limits are in order and not reported. The flag is set even with no debug console open,
  // so a console opened later doesn't get the message until PhysicsJoint_Reset.
  if (!(lower > upper) || s_LimitsSwapReported) return;
  s_LimitsSwapReported = true;
  if (g_DebugConsole)
    g_DebugConsole->Output("%s: a joint's lower limit is above its upper limit; the two are swapped\n", caller);
}

void PhysicsJoint_Reset() {
  // Only the records go; the library joints are left to their worlds. The id counter isn't reset
  // here, so ids from before the reset find nothing.
  Table().clear();
  s_LimitsSwapReported = false;
}
