// A started game of one object with one event and one 4096 x 4096 room holding `count` of its instances.
#pragma once

#include <string>
#include <vector>

#include "runner/assets/Game_Prepare.h"
#include "runner/assets/Runner_Form.h"
#include "runner/core/Code/Code_Main.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/Run_Room.h"
#include "runner/room/Room_Main.h"
#include "runner/room/Variable_BuiltIn.h"
#include "runner/shell/Game/Game_Rooms.h"
#include "runner/shell/Game/Game_Run.h"
#include "runner/shell/IO_Main.h"
#include "tools/builder/FormWriter.h"

// Builds a one-object, one-room game in memory, ties its event code to a native function through
// the global loader link, then loads and starts it. The destructor ends the game, unloads its data
// and resets the link. Link and game are global state, so two of these must not be alive at once.
// Callers check `ok` before stepping, since the room is started and filled only when loading and
// preparing succeed.
class OneObjectGame {
 public:
  // The object's event (type, subtype 0) runs `code`; `input` starts the input state too.
  OneObjectGame(int count, const std::string& object, int32_t eventType, const char* eventName,
                void (*code)(CInstance*, CInstance*), bool input)
      : input_(input) {
    zbb::Game g;
    zbb::Object o;
    o.name = object;
    o.events.push_back({eventType, 0, g.CodeIndex("zbl_Object_" + object + "_" + eventName + "_0")});
    g.objects.push_back(o);
    zbb::Room r;
    r.name = "rm_bench";
    r.w = r.h = 4096;
    g.rooms.push_back(r);
    std::string err;
    zbb::WriteGameData(g, bytes_, err);
    names_ = g.codeNames;
    for (auto& n : names_) codes_.push_back({n.c_str(), LINK_CODE_EVENT, code, nullptr});
    // The link holds raw pointers into codes_, whose entries point into names_, so neither vector
    // may change while the game is loaded.
    g_LoaderLink.codes = codes_.data();
    g_LoaderLink.codeCount = int32_t(codes_.size());
    g_LoaderLinkPresent = true;
    Game_InstallRunner();
    Variable_BuiltIn_RegisterAll();
    if (input_) IO_Init(IORecordOptions{});
    GameData_SetSource(bytes_.data(), bytes_.size(), "bench.win");
    ok = LoadGameData() && PrepareGame();
    if (!ok) return;
    RestartGame();
    // Rows of 4000 keep x inside the room: instance 4500 lands at (500, 1).
    for (int i = 0; i < count; ++i) CRoom_AddInstance(g_CurrentRoom, float(i % 4000), float(i / 4000), 0);
  }
  ~OneObjectGame() {
    EndGame();
    if (input_) IO_End();
    UnloadGameData();
    g_LoaderLink = LinkRecord{};
    g_LoaderLinkPresent = false;
  }
  OneObjectGame(const OneObjectGame&) = delete;
  OneObjectGame& operator=(const OneObjectGame&) = delete;
  bool ok = false;

 private:
  bool input_;
  std::vector<uint8_t> bytes_;
  std::vector<std::string> names_;
  std::vector<LinkCodeEntry> codes_;
};
