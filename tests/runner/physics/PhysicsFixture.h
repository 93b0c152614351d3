// A live room with a physics world, objects with events, captured error reports and calls of the physics built-ins.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "RoomTestSupport.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/Value_Args.h"
#include "runner/physics/Physics_Fixture.h"
#include "runner/physics/Physics_Install.h"
#include "runner/physics/Physics_Joint.h"
#include "runner/physics/Physics_Object.h"
#include "runner/physics/Physics_World.h"
#include "runner/room/Variable_BuiltIn.h"

namespace physicstest {

// Reports of the error reporter: "text" (continue) or "STOP text" (the game would end).
inline std::vector<std::string>& Reports() {
  // A function's static, so that CaptureReport, which has no fixture to hand, and the tests share
  // one list.
  static std::vector<std::string> r;
  return r;
}
// A plain function, as it stands in for the reporter in the core services. The "STOP " prefix lets
// a test that expects bare text fail on a report that would end the game.
inline void CaptureReport(const char* text, int kind) { Reports().push_back((kind ? "STOP " : "") + std::string(text)); }

inline RValue R(double d) { return RValue_Real(d); }

// Gives each test a room, the physics services and a captured error reporter, but no world: a test
// calls MakeWorld or the built-in when it needs one. Built-ins are called by name through Call, as
// a script would reach them.
class PhysicsFixture : public roomtest::RoomFixture {
 protected:
  ShowErrorTraceFn savedTrace = nullptr;

  void SetUp() override {
    RoomFixture::SetUp();
    // The registry outlasts a single test, so the built-ins are registered once for the whole run.
    static bool registered = false;
    if (!registered) {
      Function_Physics_Init();
      Variable_BuiltIn_RegisterAll();
      registered = true;
    }
    g_CoreServices.physics = Physics_CoreServices();
    g_RoomModuleServices.physicsBody = Physics_BodyServices();
    g_RoomModuleServices.physicsWorldCopy = Physics_CopyWorld;
    // Fixture and joint ids live in tables outside the room. Emptying them lets ids start over,
    // and tests count on the first joint being 1.
    PhysicsFixture_DeleteAll();
    PhysicsJoint_Reset();
    Reports().clear();
    savedTrace = g_CoreServices.showErrorTrace;
    g_CoreServices.showErrorTrace = CaptureReport;
    // Equal to the default update speed of a world, which makes one game step one sub-step of 1/60
    // second.
    room->speed = 60;
  }
  // The base goes first, while the capture and the fixture and joint tables are still in place.
  void TearDown() override {
    RoomFixture::TearDown();
    g_CoreServices.showErrorTrace = savedTrace;
    PhysicsFixture_DeleteAll();
    PhysicsJoint_Reset();
  }

  // Scale is metres per pixel. An earlier world is overwritten, not freed, so a test that makes a
  // second one must delete the first.
  CPhysicsWorld* MakeWorld(float scale = 0.1f, int32_t updateSpeed = 60) {
    auto* w = new CPhysicsWorld(scale, updateSpeed);
    room->physicsWorld = w;
    return w;
  }
  CPhysicsWorld* World() { return static_cast<CPhysicsWorld*>(room->physicsWorld); }

  RValue Call(const char* name, std::vector<RValue> args, CInstance* self = nullptr, CInstance* other = nullptr) {
    int32_t index = -1;
    EXPECT_TRUE(Function_Find(name, &index)) << name;
    RValue result = RValue_Undefined();
    // An unknown name fails the test and returns undefined, so that no routine is looked up at -1.
    if (index < 0) return result;
    // The runner's record of the call in progress, set before the routine runs as part of the
    // calling state.
    g_CurrentBuiltinName = name;
    g_CurrentBuiltinArgCount = int32_t(args.size());
    Function_GetRoutine(index)(result, self, other ? other : self, int32_t(args.size()), args.data());
    return result;
  }
  double Num(const char* name, std::vector<RValue> args, CInstance* self = nullptr, CInstance* other = nullptr) {
    RValue r = Call(name, std::move(args), self, other);
    EXPECT_EQ(r.Kind(), VALUE_REAL) << name;
    // A number that no test expects, so it cannot pass for a 0 or a -1.
    return r.Kind() == VALUE_REAL ? r.real : -12345;
  }

  // A built-in variable of the instance (phy_*); undefined reads give NaN.
  static double Var(CInstance* self, const char* name, int32_t index = ARRAY_INDEX_WHOLE) {
    RValue out = RValue_Undefined();
    EXPECT_TRUE(Variable_GetValue_Direct(self, Variable_BuiltIn_Find(name), index, &out)) << name;
    return out.Kind() == VALUE_REAL ? out.real : std::nan("");
  }
  static void SetVar(CInstance* self, const char* name, double d) {
    RValue v = RValue_Real(d);
    Variable_SetValue_Direct(self, Variable_BuiltIn_Find(name), ARRAY_INDEX_WHOLE, &v);
  }

  CInstance* Place(int32_t object, float x, float y) { return CRoom_AddInstance(room, x, y, object); }
  static CPhysicsObject* Body(CInstance* inst) { return static_cast<CPhysicsObject*>(inst->physicsBody); }

  // A box fixture definition of the given half sizes (pixels) and density; its id.
  int32_t BoxFixture(double halfWidth, double halfHeight, double density) {
    // Half sizes in pixels become metres only through the world's scale. Density 0 gives a body
    // that does not fall.
    int32_t f = int32_t(Num("physics_fixture_create", {}));
    Call("physics_fixture_set_box_shape", {R(f), R(halfWidth), R(halfHeight)});
    Call("physics_fixture_set_density", {R(f), R(density)});
    return f;
  }
  // Returns the number the built-in gives the binding, 0 for the first one on an instance.
  int32_t Bind(int32_t fixture, CInstance* inst) {
    return int32_t(Num("physics_fixture_bind", {R(fixture), R(inst->id)}, inst));
  }
  // Runs n game steps of the world.
  void Steps(int n, bool paths = false) {
    // Steps the physics world alone, not the whole room. Each step covers 1 / room speed seconds;
    // paths moves bodies along with instances on paths.
    for (int i = 0; i < n; ++i) World()->Step(room->speed, paths);
  }
};

}  // namespace physicstest
