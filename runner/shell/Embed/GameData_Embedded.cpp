// The game data built into the program and its generated link tables, handed to the loader.
#include "runner/assets/Link_Tables.h"
#include "runner/assets/Runner_Form.h"

extern "C" const uint8_t zb_game_data[];
extern "C" const uint32_t zb_game_data_size;

// The load binds the record (Code_Link.h): ids, indices, code table and stack-trace head.
void Game_UseEmbeddedData() {
  Link_FillRecord(&g_LoaderLink);
  g_LoaderLink.data = zb_game_data;
  g_LoaderLink.size = zb_game_data_size;
  g_LoaderLinkPresent = true;
}
