// The shape the editor's catalogue windows share: pages of named icons, a tab row for several
// pages, and arming the brush with the pressed name.
#pragma once

#include <string>
#include <vector>

#include "game/common/Script.h"

namespace editor {

// What a name arms: the brush's mode, the section's map and the catalogue script that dresses it.
enum class Kind { kObject, kModifier, kMarker };

struct Page {
  const char* key;    // the tab's notify; null for a window of one page without tabs
  const char* label;  // the tab's tooltip
  const char* title;  // null for a window of one page: it shows the toolbar's label
  int background;     // frame of spr_editor_window
  int firstIcon;      // frame of the icon sprite shown by icon 0
  std::vector<const char*> names;
  Kind kind = Kind::kObject;
  int32_t icons = -1;  // the page's icon sprite; -1 for the window's
};

struct Catalogue {
  int32_t icons;  // the icon sprite of every page that names none
  std::vector<Page> pages;

  int32_t IconsOf(const Page& p) const { return p.icons >= 0 ? p.icons : icons; }
  // The page offering the name, or null.
  const Page* PageOf(const std::string& name) const;
};

// The thirteen guns, offered by the item window as objects and by the modifier window as modifiers.
const std::vector<const char*>& GunNames();

// Create of a window with tabs: the frame, the tab row right of centre up to the Close button,
// then the first page through user event 1.
void CreateTabbedWindow(game::Code& c, const Catalogue& w);
// Create of a window of one page: the frame, its background and its icons.
void CreateSinglePage(game::Code& c, const Catalogue& w);
// User event 1: the icons, title and background of the page `tab`; nothing for another value.
void LayOutPage(game::Code& c, const Catalogue& w);
// A tab key: `tab` set, the old page's buttons gone and the new page laid out. False for any
// other note.
bool SwitchTab(game::Code& c, const Catalogue& w, const std::string& note);
// A new brush armed with `value` as the kind says, dressed by its catalogue script.
void Arm(game::Code& c, Kind kind, const game::Value& value);
// User event 0 of a catalogue window: the click sound; a tab switches the page; a name arms the
// brush and closes; anything else closes.
void Pressed(game::Code& c, const Catalogue& w);

}  // namespace editor
