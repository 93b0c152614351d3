// Takes the README's pictures of the front end and the editor with the game's own renderer, after scripted input:
// game_shots OUTPUT_FOLDER (scripts/screenshots.sh runs it).
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/game/harness/GameHarness.h"

namespace {

bool Take(harness::Game& game, const std::filesystem::path& folder, const char* name) {
  game.Step();  // the frame on screen is the one drawn after the last input
  std::string file = (folder / name).string();
  bool ok = game.Shot(file);
  std::printf("%s %s\n", ok ? "wrote" : "FAILED", file.c_str());
  return ok;
}

// A small level as the editor shows it: a floor with a raised step, a pipe, coins, a goomba, the
// player's start and the goal, 24 x 14 cells.
std::string SmallLevel() {
  std::string tiles;
  auto tile = [&](int col, int row, const char* cell) {
    tiles += (tiles.empty() ? "\"" : ",\"") + std::to_string(col) + "," + std::to_string(row) + "\":\"" + cell + "\"";
  };
  for (int col = 0; col < 24; ++col)
    for (int row = 12; row < 14; ++row) tile(col, row, "8,1");
  for (int col = 8; col < 11; ++col) tile(col, 9, "8,0");
  for (int row = 10; row < 12; ++row)
    for (int col = 16; col < 18; ++col) tile(col, row, "8,1");
  return R"({"Main":{"HEIGHT":14,"WIDTH":24,"MUSIC":"Sick","BACKGROUND":"Wall","RAIN":0,"DARKNESS":0,)"
         R"("WATER_LEVEL":0,"WATER_COLOR":"Red","TILES":{)" + tiles + R"(},"TILES_BG":{},)"
         R"("OBJECTS":{"2,10":"Durian","8,8":"Coin","9,8":"Coin","10,8":"Coin","13,11":"Goomba","21,8":"Goal"},)"
         R"("MODIFIERS":{},"MARKERS":{"16,10":"Warp Top"}}})";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: game_shots OUTPUT_FOLDER\n");
    return 2;
  }
  std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  harness::Game game({.pixels = true, .seed = 3});
  if (!game.started()) return 1;
  bool ok = true;
  // A few levels to list.
  game.Script("FS_init");
  for (const char* name : {"Castle Run", "Desert Dash", "First Steps", "Frozen Caves", "Lava Bridge"}) {
    game.Script("scr_level_new");
    game.Script("scr_level_save", {name});
  }
  game.Step(210);  // the first logo panel and its fade
  game.Step(160);  // the second panel, then the title
  game.Settle();
  game.Step(10);   // the prompt shows
  ok &= Take(game, folder, "title.png");
  game.Press(13);
  game.Settle();
  game.MouseMove(200, 120);
  game.Step(5);
  ok &= Take(game, folder, "main-menu.png");
  game.Click(17, 11);  // New Level
  game.Type("My Level");
  game.MouseMove(200, 120);
  game.Step(2);
  ok &= Take(game, folder, "new-level.png");
  game.Click(17, 11);  // Cancel
  game.WriteSave("Level/Small Level.json", SmallLevel());
  game.Script("scr_level_load", {"Small Level"});
  game.SetGlobal("levelname", "Small Level");
  game.Builtin("room_goto", {rm_editor});
  game.Step();
  game.Settle();
  game.MouseMove(120, 150);
  game.Step(10);
  ok &= Take(game, folder, "editor.png");
  // Play the level; once its start banner has gone, Enter pauses as a player would, and the menu
  // shows the blurred level behind its panel.
  game.Builtin("room_goto", {rm_template});
  game.Step();
  game.Settle();
  for (int i = 0; i < 300 && game.Count(obj_zazevstart) > 0; ++i) game.Step();
  game.Step(20);
  game.Press(13);
  game.Step(2);
  game.Press(40);
  ok &= Take(game, folder, "pause-menu.png");
  game.End();
  return ok ? 0 : 1;
}
