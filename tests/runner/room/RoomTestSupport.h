// Shared set-up of the live-room tests: objects with events, a 16x16 sprite, a current room, captured errors.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/assets/Event_Dispatch.h"
#include "runner/assets/Id_Counters.h"
#include "runner/assets/Object_Main.h"
#include "runner/assets/Runner_Form.h"
#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Runner.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/Run_Room.h"
#include "runner/room/Room_Collision.h"
#include "runner/room/Room_Main.h"

namespace roomtest {

inline std::vector<std::string>& Errors() {
  static std::vector<std::string> e;
  return e;
}
inline void CaptureError(const char* text) { Errors().push_back(text); }

// Events performed: "self:type:subtype:other".
inline std::vector<std::string>& Performed() {
  static std::vector<std::string> p;
  return p;
}

// Optional extra action run inside an event (self, other).
using EventAction = void (*)(const CEvent& e, CInstance* self, CInstance* other);
inline EventAction& OnEvent() {
  static EventAction a = nullptr;
  return a;
}

inline bool RecordEvent(const CEvent& e, CInstance* self, CInstance* other) {
  Performed().push_back(std::to_string(self ? self->id : -1) + ":" + std::to_string(g_CurrentEvent.type) + ":" +
                        std::to_string(g_CurrentEvent.subtype) + ":" + std::to_string(other ? other->id : -1));
  if (OnEvent()) OnEvent()(e, self, other);
  return true;
}

// Sprite 0: 16x16, origin 0, one frame; sprite 1: the same with two precise frames.
inline const SpriteGeometry* TestSprite(int32_t index) {
  static const SpriteGeometry one = {0, 0, 15, 15, 0, 0, 1, 1, false, false, 0, nullptr};
  static const SpriteGeometry two = {0, 0, 15, 15, 0, 0, 2, 2, true, false, 0, nullptr};
  if (index == 0) return &one;
  if (index == 1) return &two;
  return nullptr;
}

inline bool NoPending() { return false; }
inline bool NotPersistent() { return false; }

class RoomFixture : public ::testing::Test {
 protected:
  CRoom* room = nullptr;

  void SetUp() override {
    Errors().clear();
    Performed().clear();
    OnEvent() = nullptr;
    g_CoreServices.runtimeErrorHook = CaptureError;
    g_AssetServices.eventCodeRunner = RecordEvent;
    g_AssetServices.dispatch = {NoPending, NotPersistent};
    g_CoreServices.gameData = GameDataServices{};
    g_CoreServices.gameData.spriteData = TestSprite;
    g_InstanceVariableCount = 0;
    g_SpatialTreeMode = false;
    g_IdCounters = IdCounters{.lastInstance = 100039, .lastTile = 10000560};
    g_DestroyedInstanceCount = 0;
    g_CoreServices.room = Room_Services();
    g_CoreServices.roomDelete = CRoom_Destroy;
    g_AssetServices.dispatch.currentRoomPersistent = Room_CurrentPersistent;
    room = new CRoom();
    SetRunRoom(room);
  }

  void TearDown() override {
    CRoom_Destroy(room);
    SetRunRoom(nullptr);
    // Whatever the test filed in the id map went with the room: an entry left behind points at an instance
    // that is freed or lost, and a later test that reuses its id finds that.
    EXPECT_EQ(InstanceIdMap_Count(), 0) << "instances left in the instance id map";
    InstanceIdMap_Clear();
    CollisionDropTree();
    g_SpatialTreeMode = false;
    g_ObjectChangeList.Clear();
    g_PendingActivationList.Clear();
    g_DepthChangeList.Clear();
    Object_Free();
    g_AssetServices.eventCodeRunner = nullptr;
    g_CoreServices.runtimeErrorHook = nullptr;
    g_ErrorFlag = false;  // left set by a runtime error the hook took; it holds back the clean-up event
    g_CoreServices.gameData = GameDataServices{};
  }

  // A new object with the sprite, depth and flags given (16: collisions on).
  ObjectRecord* AddObject(int32_t sprite = 0, int32_t depth = 0, uint8_t flags = 16 | OBJECT_VISIBLE) {
    int32_t i = Object_Add();
    ObjectRecord* o = Object_Data(i);
    o->spriteIndex = sprite;
    o->depth = depth;
    o->flags = flags;
    return o;
  }

  // Gives an object a handler for (type, subtype); lookups made before see it.
  static void AddEvent(ObjectRecord* o, int32_t type, int32_t subtype) {
    auto& list = o->events[type];
    if (int32_t(list.size()) <= subtype) list.resize(size_t(subtype) + 1, nullptr);
    if (!list[size_t(subtype)]) {
      list[size_t(subtype)] = new CEvent();
      list[size_t(subtype)]->text = "";
    }
    Event_ForgetResolved();
  }
};

}  // namespace roomtest
