// Cell keys of the editor's grid and the grid of icon buttons that the editor's windows lay out.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>

#include "game/common/Script.h"

namespace game::editor {

// A number as `string` writes it: whole numbers without decimals, others with two.
inline std::string NumberText(double d) {
  char buf[64];
  if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2e18) {
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(d));
  } else if (std::isnan(d)) {
    return "NaN";
  } else {
    std::snprintf(buf, sizeof buf, "%.2f", d);
  }
  return buf;
}

// The key of the cell whose top-left corner is (x, y): "column,row".
inline std::string CellKey(double x, double y) { return NumberText(x / 16) + "," + NumberText(y / 16); }

// Icon i of a window's grid: rows of 15 on a 24-pixel pitch from (13, top).
inline double GridX(int i) { return 13 + 24 * (i % 15); }
inline double GridY(int i, double top = 63) { return top + 24 * (i / 15); }

// An obj_button with the window as its owner; its Create has run before the fields are set.
inline Value MakeButton(Code& c, double x, double y, const Value& notify, const Value& text, const Value& image,
                        const Value& frame) {
  Value owner = c.get(V_id);
  Value b = c.call(F_instance_create, {x, y, obj_button});
  c.setOf(b, V_notifyto, owner);
  c.setOf(b, V_text, text);
  c.setOf(b, V_notify, notify);
  c.setOf(b, V_image, image);
  c.setOf(b, V_frame, frame);
  return b;
}

// Destroys every obj_button (children too) below the line y = `line`: a window's page of icons.
inline void DestroyButtonsBelow(Code& c, double line) {
  c.with(obj_button, [&] {
    if (c.get(V_y) > Value(line)) c.call(F_instance_destroy);
  });
}

// `note` as text, or empty when it is not a text.
inline std::string NoteText(const Code& c) {
  Value note = c.get(V_note);
  return note.isText() ? note.text() : std::string();
}

// The map of the section the editor shows.
inline Value SectionData(Code& c) { return c.of(obj_editor, V_section_data); }

}  // namespace game::editor
