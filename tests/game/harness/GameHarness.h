// The game test harness: the real program on its own game data, in-process, headless and on the
// virtual clock, with a fresh save area; steps, input, variables, instances, scripts and drawing.
// See docs/GAME_TESTS.md.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "game/common/Script.h"

namespace harness {

using game::Value;

struct Options {
  bool pixels = false;  // draw with the software device, so Pixel() reads what was drawn
  int32_t seed = 1;     // -testseed
  // The user data folder that holds the save area; empty: a fresh one, removed at the end. Give the
  // same folder to a second game to start it on the files the first one left.
  std::filesystem::path dataHome{};
};

// Event types for Game::Perform (the event's number is the alarm, step kind, object, key or other).
namespace ev {
constexpr int kAlarm = 2, kStep = 3, kCollision = 4, kOther = 7, kDraw = 8, kKeyPress = 9;
}

// One recorded call of a built-in (see Game::Record).
struct Call {
  std::string name;
  std::vector<Value> args;
};

// The running game. One at a time; its destructor ends the game and removes the save area.
class Game {
 public:
  explicit Game(Options options = {});
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  bool started() const { return started_; }
  // Ends the game as the program does after its last frame (Game End events, shutdown) and gives
  // the exit code; the save area stays until the destructor. Only SaveArea and ReadSave afterwards.
  int End();

  // Frames.
  void Step(int frames = 1);
  // room_goto, then steps until that room runs (at most 10 steps) and its transition has ended.
  void GoTo(int32_t room);
  // Steps until the room transition running now (fade out, frozen world, fade in) has ended and
  // the picture is fully faded in.
  void Settle();
  int32_t Room() const;

  // Input, as the window delivers it; it takes effect at the next step.
  void KeyDown(int vk);
  void KeyUp(int vk);
  // Down for `frames` steps, then up and one more step.
  void Press(int vk, int frames = 1);
  // Types the text key by key (letters, digits, space and the punctuation keys), two steps a key.
  void Type(const std::string& text);
  void MouseMove(int x, int y);
  void MouseDown(int button);  // 1 left, 2 right, 3 middle
  void MouseUp(int button);
  // Left button down and up at (x, y), with a step after each.
  void Click(int x, int y, int button = 1);

  // Variables by name: global.<name>, built-in globals (health, score) and instance variables.
  Value Global(const std::string& name) const;
  void SetGlobal(const std::string& name, const Value& v);
  // An element of a global or built-in array (view_xview, global.rememberview).
  Value GlobalAt(const std::string& name, int32_t index) const;
  void SetGlobalAt(const std::string& name, int32_t index, const Value& v);
  Value Var(CInstance* inst, const std::string& name) const;
  void SetVar(CInstance* inst, const std::string& name, const Value& v);
  // An element of an instance's array variable: a[i] or a[row, column].
  Value VarAt(CInstance* inst, const std::string& name, int32_t index, int32_t column = -1) const;

  // Instances.
  std::vector<CInstance*> Instances(int32_t object) const;  // of the object and its children
  CInstance* First(int32_t object) const;                   // null when none
  CInstance* ById(double id) const;
  size_t Count(int32_t object) const { return Instances(object).size(); }
  CInstance* Create(int32_t object, double x, double y);    // instance_create: its Create runs now

  // A built-in or a game script by name, run with `self` (null: no instance).
  Value Builtin(const std::string& name, std::initializer_list<Value> args = {}, CInstance* self = nullptr);
  Value Script(const std::string& name, std::initializer_list<Value> args = {}, CInstance* self = nullptr);
  // The event (type, number) of self's object or its nearest ancestor that has it, through
  // event_perform as game code runs it: `other` is the instance on the other side (the partner of a
  // collision), self when null.
  void Perform(CInstance* self, int type, int number, CInstance* other = nullptr);

  // The save area (the game's files live under it) and its files.
  std::filesystem::path SaveArea() const;
  std::string ReadSave(const std::string& relative) const;  // empty when missing
  void WriteSave(const std::string& relative, const std::string& text) const;

  // Drawing: a pixel of the application surface (0xAARRGGBB; needs Options::pixels), and the calls
  // of the named built-ins from now on (names that do not exist are ignored).
  uint32_t Pixel(int x, int y);
  // Writes the last frame shown as a PNG file (needs Options::pixels); false when it cannot.
  bool Shot(const std::string& file);
  void Record(std::initializer_list<const char*> builtins);
  const std::vector<Call>& Calls() const;
  void ClearCalls();

  // Everything the program wrote to its consoles since the start (debug messages, errors).
  std::string DebugOutput() const;

  // Every error reported fails the test (runtime errors of game code and every subsystem's report, such
  // as draw and audio errors), except those containing a text the test expects here.
  void ExpectError(const std::string& part);
  // The texts of every error reported since the start, expected or not.
  const std::vector<std::string>& Errors() const;

 private:
  std::filesystem::path dir_, saveArea_;
  bool started_ = false;
  bool ended_ = false;
  int exitCode_ = 0;
};

}  // namespace harness
