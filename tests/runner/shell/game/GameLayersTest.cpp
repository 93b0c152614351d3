// Layers through the running game: game code reaches the layer built-ins, and in the version-2 runtime a room
// of record version 2 puts its instances on their recorded layers and the step scrolls the layers.
#include <gtest/gtest.h>

#include <map>

#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Code_Runner.h"
#include "tests/runner/shell/game/GameFixture.h"

using namespace gametest;

namespace {

RValue CallValue(CInstance* self, const char* name, std::vector<RValue> values) {
  int32_t index = -1;
  EXPECT_TRUE(Function_Find(name, &index)) << name;
  std::vector<RValue*> pointers;
  for (RValue& v : values) pointers.push_back(&v);
  RValue result = RValue_Undefined();
  CallBuiltinByIndex(self, self, &result, int32_t(values.size()), index, pointers.data());
  return result;
}

double Call(CInstance* self, const char* name, std::vector<double> args) {
  std::vector<RValue> values;
  for (double d : args) values.push_back(RValue_Real(d));
  RValue r = CallValue(self, name, values);
  double out = r.Kind() == VALUE_REAL ? r.real : -12345;
  RValue_Clear(&r);
  return out;
}

using GameLayersTest = GameRunTest;

TEST_F(GameLayersTest, GameCodeMakesAndReadsLayersThroughTheBuiltinTable) {
  double layer = -1, sprite = -1, x = -1, spriteX = -1;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001) return;
    if (e == "Create") {
      RValue name;
      RValue::InitString(&name, "made");
      RValue created = CallValue(self, "layer_create", {RValue_Real(10), name});
      RValue_Clear(&name);
      layer = created.real;
      sprite = Call(self, "layer_sprite_create", {layer, 5, 6, -1});
      Call(self, "layer_x", {layer, 12});
    }
    if (e == "BeginStep" && g_Frame == 2) {
      x = Call(self, "layer_get_x", {layer});
      spriteX = Call(self, "layer_sprite_get_x", {sprite});
    }
  };
  ASSERT_EQ(Run({"-testframes", "3"}), 0);
  EXPECT_GE(layer, 1);
  EXPECT_EQ(x, 12);
  EXPECT_EQ(spriteX, 5);
}

TEST_F(GameLayersTest, AVersionTwoRoomPlacesItsInstancesAndTheStepScrollsItsLayers) {
  GiveFirstRoomTwoLayers(game);
  Write();
  std::vector<double> onLayer, x;
  double made = -1;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "BeginStep") return;
    onLayer.push_back(Call(self, "layer_has_instance", {4, 100001}));
    onLayer.push_back(Call(self, "layer_has_instance", {4, 100002}));
    x.push_back(Call(self, "layer_get_x", {9}));
    if (g_Frame == 1) made = Call(self, "layer_create", {0});
  };
  ASSERT_EQ(Run({"-testframes", "3"}), 0);
  ASSERT_GE(x.size(), 2u);
  EXPECT_EQ(std::vector<double>(onLayer.begin(), onLayer.begin() + 2), (std::vector<double>{1, 1}));
  // The update runs before Begin Step: 2 pixels a step.
  EXPECT_EQ(x[0], 2);
  EXPECT_EQ(x[1], 4);
  EXPECT_GE(made, 10);  // after the largest stored id
}

// A persistent instance that comes back into the room that placed it leaves its recorded layer before it takes
// its travelling state (whose layer fields name a layer of the other room): it is then put on a layer again,
// and when it goes at the game's end no layer element is left pointing at it.
TEST_F(GameLayersTest, APersistentInstanceBackInItsRoomIsPutOnALayerAgain) {
  GiveFirstRoomTwoLayers(game);
  Write();
  std::map<int, int> onLayer;
  g_React = [&](const std::string& e, CInstance* self) {
    if (e != "BeginStep") return;
    if (self->id == 100002) onLayer[g_Frame] = self->onLayer;
    if (self->objectIndex == 0 && (g_Frame == 2 || g_Frame == 3)) Call(self, "room_goto", {g_Frame == 2 ? 1.0 : 0.0});
  };
  ASSERT_EQ(Run({"-testframes", "5"}), 0);
  EXPECT_EQ(onLayer[1], 1);
  EXPECT_EQ(onLayer[5], 1) << "back in the first room";
}

}  // namespace
