// Joysticks that are not XInput pads, as the running game sees them in gamepad slots 4-11 through the real wiring.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "runner/assets/Async_Events.h"
#include "runner/core/Code/Code_Function.h"
#include "tests/platform/window/VirtualPad.h"
#include "tests/runner/shell/game/GameFixture.h"

using namespace gametest;
using padtest::VirtualPad;

namespace {

// Runs the whole game with virtual joysticks plugged in and checks what its gamepad built-ins and
// system events report. Each test creates its pads and sets g_React before Run; the running game
// then calls g_React with an event name and an instance. There the test reads slots and presses,
// plugs or unplugs pads at chosen frames, and a later frame reads the effect. The answers are
// compared once Run has returned.
class GameDInputTest : public GameRunTest {
 protected:
  static RValue Call(CInstance* self, const char* name, std::vector<RValue> args) {
    return CallBuiltin(self, name, std::move(args));
  }
  static double Num(CInstance* self, const char* name, std::vector<double> args) {
    return CallBuiltinReal(self, name, std::move(args));
  }
  // A result that is no string gives a marker, which keeps it apart from a slot whose description
  // is empty. The text is copied out before the value is cleared.
  static std::string Description(CInstance* self, double slot) {
    RValue v = Call(self, "gamepad_get_description", {RValue_Real(slot)});
    std::string s = v.Kind() == VALUE_STRING && v.str && v.str->text ? v.str->text : "<not a string>";
    RValue_Clear(&v);
    return s;
  }
  // Joins two entries of the event's map, as in "gamepad discovered 4". CallBuiltin releases its
  // arguments, so key gets new text for the second lookup and is not cleared here.
  static std::string SystemEvent(CInstance* self) {
    RValue key;
    RValue::InitString(&key, "event_type");
    RValue type = Call(self, "ds_map_find_value", {RValue_Real(g_AsyncLoadMap), key});
    RValue::InitString(&key, "pad_index");
    RValue pad = Call(self, "ds_map_find_value", {RValue_Real(g_AsyncLoadMap), key});
    std::string text = (type.str && type.str->text ? type.str->text : "") + std::string(" ") +
                       std::to_string(int(pad.real));
    RValue_Clear(&type);
    return text;
  }
  // Must come before Run: it gives the first object an Other event of subtype 75 and writes the
  // changed game. The discovered and lost events are noted through it.
  void ListenToSystemEvents() {
    game.objects[0].events.push_back({7, 75, game.CodeIndex("zbl_Object_obj_logger_7_75")});
    Write();
  }
};

// After raw button 8 goes down, slot 4 answers 1 for button 16 but 0 for this number.
constexpr double kSelect = 32777;

TEST_F(GameDInputTest, OtherControllersAreReadInSlotsFourAndUpAndAFreedPadIsReused) {
  ListenToSystemEvents();
  // Listed last, the mapped controller heads the device list and takes slot 4.
  auto hats = std::make_unique<VirtualPad>(0x1234, 0x0001, VirtualPad::Objects{2, 6, 2});
  auto xbox = std::make_unique<VirtualPad>(0x045E, 0x028E);
  auto acme = std::make_unique<VirtualPad>(0x0E8F, 0x0012, VirtualPad::Objects{4, 12, 1});
  ASSERT_TRUE(hats->Ok() && xbox->Ok() && acme->Ok()) << SDL_GetError();
  std::unique_ptr<VirtualPad> third;
  std::vector<std::string> events;
  std::map<std::string, double> seen;
  std::map<std::string, std::string> names;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001) return;
    if (e == "Other" && g_CurrentEvent.subtype == 75) events.push_back(std::to_string(g_Frame) + " " + SystemEvent(self));
    if (e != "BeginStep") return;
    if (g_Frame == 1) {
      names["4"] = Description(self, 4);
      names["5"] = Description(self, 5);
      seen["xbox in slot 0"] = Num(self, "gamepad_is_connected", {0});
      seen["slot 6"] = Num(self, "gamepad_is_connected", {6});
      seen["hat pad buttons"] = Num(self, "gamepad_button_count", {5});
      acme->RawButton(8, true);
      hats->HatAt(1, SDL_HAT_LEFT);
    }
    if (g_Frame == 2) {
      seen["back"] = Num(self, "gamepad_button_check", {4, 16});
      seen["select"] = Num(self, "gamepad_button_check", {4, kSelect});
      // The pad's 6 buttons are 0 to 5 and each hat adds four: 6 to 9, then 10 to 13. Left is the
      // last of a hat's four, so here it is 6 + 4 + 3 = 13.
      seen["second hat left"] = Num(self, "gamepad_button_check", {5, 6 + 4 + 3});
      seen["second hat up"] = Num(self, "gamepad_button_check", {5, 6 + 4});
      hats->Detach();
    }
    if (g_Frame == 3) {
      seen["slot 5 after unplugging"] = Num(self, "gamepad_is_connected", {5});
      // Slot 5 is free by now, so the new stick, discovered in frame 4, takes it rather than slot
      // 6. The pointer lives outside the reaction, which keeps the stick plugged in after this
      // call.
      third = std::make_unique<VirtualPad>(0x1234, 0x0003, VirtualPad::Objects{1, 3, 0}, "Third Stick");
    }
    if (g_Frame == 4) names["5 again"] = Description(self, 5);
  };
  ASSERT_EQ(Run({"-testframes", "5"}), 0);
  EXPECT_EQ(names, (std::map<std::string, std::string>{{"4", "Acme"}, {"5", "Test Stick"}, {"5 again", "Third Stick"}}));
  const std::map<std::string, double> expected = {
      {"xbox in slot 0", 1}, {"slot 6", 0}, {"hat pad buttons", 6 + 8}, {"back", 1}, {"select", 0},
      {"second hat left", 1}, {"second hat up", 0}, {"slot 5 after unplugging", 0}};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(events, (std::vector<std::string>{"1 gamepad discovered 0", "1 gamepad discovered 4",
                                              "1 gamepad discovered 5", "3 gamepad lost 5",
                                              "4 gamepad discovered 5"}));
}

// With the switch the device count is 4 and slot 4 stays empty although a pad is plugged in. The
// description starts as a marker, so a reaction that never ran cannot pass for an empty text.
TEST_F(GameDInputTest, NoDirectInputLeavesTheOtherControllersOut) {
  auto acme = std::make_unique<VirtualPad>(0x0E8F, 0x0012, VirtualPad::Objects{4, 12, 1});
  ASSERT_TRUE(acme->Ok()) << SDL_GetError();
  std::map<std::string, double> seen;
  std::string description = "<not read>";
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "BeginStep" || g_Frame != 1) return;
    seen["count"] = Num(self, "gamepad_get_device_count", {});
    seen["slot 4"] = Num(self, "gamepad_is_connected", {4});
    description = Description(self, 4);
  };
  ASSERT_EQ(Run({"-nodirectinput", "-testframes", "2"}), 0);
  EXPECT_EQ(seen, (std::map<std::string, double>{{"count", 4}, {"slot 4", 0}}));
  EXPECT_EQ(description, "");
}

}  // namespace
