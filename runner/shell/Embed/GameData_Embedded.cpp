// The game data built into the program and its generated link tables, handed to the loader.
#include "runner/assets/Link_Tables.h"
#include "runner/assets/Runner_Form.h"
#include "runner/core/Code/Code_Main.h"

extern "C" const uint8_t zb_game_data[];
extern "C" const uint32_t zb_game_data_size;

namespace {
LinkRecord s_CodeLink{};
}  // namespace

void Game_UseEmbeddedData() {
  Link_FillRecord(&g_LoaderLink, &s_CodeLink);
  g_LoaderLink.data = zb_game_data;
  g_LoaderLink.size = zb_game_data_size;
  g_LoaderLinkPresent = true;
  g_LinkRecord = &s_CodeLink;
}
