// Joints made by scripts: the global joint table, the creators and the values read and written by id.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>

class CPhysicsWorld;
struct CInstance;

enum class PhysicsJointKind { Revolute, Prismatic, Distance, Pulley, Gear, Wheel, Weld, Friction, Rope };

// A script's joint. Frequency and damping ratio are kept here and turned into the library's
// stiffness and damping whenever they change.
struct PhysicsJoint {
  CPhysicsWorld* world;
  b2Joint* joint;
  int32_t id;
  PhysicsJointKind kind;
  float frequency = 0, dampingRatio = 0;
};

PhysicsJoint* PhysicsJoint_Create(CPhysicsWorld* world, const b2JointDef& def, PhysicsJointKind kind);
PhysicsJoint* PhysicsJoint_Find(int32_t id);
PhysicsJoint* PhysicsJoint_FindByJoint(const b2Joint* joint);
bool PhysicsJoint_Destroy(CPhysicsWorld* world, int32_t id);
void PhysicsJoint_DestroyAll(CPhysicsWorld* world);
void PhysicsJoint_EnableMotor(PhysicsJoint* record, bool flag);
double PhysicsJoint_GetValue(PhysicsJoint* record, int32_t value);
void PhysicsJoint_SetValue(PhysicsJoint* record, int32_t value, float number);
// Re-applies the stored frequency and damping ratio to the library joint.
void PhysicsJoint_ApplySpring(PhysicsJoint* record);
// Limits given in reverse order are swapped (the library needs lower <= upper); the first swap of a run is
// reported on the console, naming the caller.
void PhysicsJoint_OrderLimits(const char* caller, float lower, float upper, float* lo, float* hi);
// The end of a game: every record goes and the swap report is armed again (the id counter is in g_IdCounters).
void PhysicsJoint_Reset();
