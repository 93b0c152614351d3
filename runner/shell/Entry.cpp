// Process entry of the runner: the program's data and wiring, then the restart loop.
#ifdef ZB_SHELL_HAS_GAME
#include "runner/shell/Game/Game_Run.h"
#endif
#include "runner/shell/Runner.h"

#ifdef ZB_EMBEDDED_GAME_DATA
void Game_UseEmbeddedData();
#endif

int main(int argc, char** argv) {
#ifdef ZB_EMBEDDED_GAME_DATA
  Game_UseEmbeddedData();
#endif
#ifdef ZB_SHELL_HAS_GAME
  Game_InstallRunner();
#endif
  return Shell_Main(argc, argv);
}
