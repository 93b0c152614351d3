// A live room with objects and events, and calls of the world built-ins by name.
#pragma once

#include <string>
#include <vector>

#include "RoomTestSupport.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/function/World/Function_World.h"

namespace worldtest {

inline std::vector<std::string>& Traces() {
  static std::vector<std::string> t;
  return t;
}
inline void CaptureTrace(const char* text, int) { Traces().push_back(text); }

// Precise masks of sprite 1: only the left half (8 columns) is solid.
inline bool LeftHalfPoint(const SpriteGeometry*, const MaskPose& p, int32_t px, int32_t) { return px - p.x < 8; }
inline bool LeftHalfRect(const SpriteGeometry*, const MaskPose& p, int32_t x1, int32_t, int32_t, int32_t) {
  return x1 - p.x < 8;
}

inline RValue R(double d) { return RValue_Real(d); }

class WorldFixture : public roomtest::RoomFixture {
 protected:
  ShowErrorTraceFn savedTrace = nullptr;

  void SetUp() override {
    RoomFixture::SetUp();
    static bool registered = false;
    if (!registered) {
      Function_World_Init();
      registered = true;
    }
    Traces().clear();
    g_ErrorFlag = false;
    savedTrace = g_CoreServices.showErrorTrace;
    g_CoreServices.showErrorTrace = CaptureTrace;
    g_CoreServices.gameData.maskTestPoint = LeftHalfPoint;
    g_CoreServices.gameData.maskTestRect = LeftHalfRect;
  }
  void TearDown() override {
    g_CoreServices.showErrorTrace = savedTrace;
    RoomFixture::TearDown();
  }

  // Calls a world built-in; the result is returned as a value.
  RValue Call(const char* name, std::vector<RValue> args, CInstance* self = nullptr, CInstance* other = nullptr) {
    int32_t index = -1;
    EXPECT_TRUE(Function_Find(name, &index)) << name;
    RValue result = RValue_Undefined();
    if (index < 0) return result;
    Function_GetRoutine(index)(result, self, other ? other : self, int32_t(args.size()), args.data());
    return result;
  }
  double Num(const char* name, std::vector<RValue> args, CInstance* self = nullptr) {
    return Call(name, std::move(args), self).real;
  }

  // A plain instance of an object, with no events run.
  CInstance* Place(int32_t object, float x, float y) { return CRoom_AddInstance(room, x, y, object); }
};

}  // namespace worldtest
