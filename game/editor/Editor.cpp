// The editor controller: its start with the toolbar, the section's music, Escape, and the End Step
// that turns the mouse into the cursor and the cell under it and moves and clamps the view.
#include <cmath>

#include "game/common/Actions.h"
#include "game/common/Data.h"
#include "game/common/Script.h"
#include "game/common/Sound.h"
#include "game/editor/Editor.h"

using game::Code;
using game::Value;
using game::ViewX;
using game::ViewY;
using namespace editor;

namespace {

// The toolbar's buttons from left to right: each is its tooltip and the action it names.
const char* const kToolbar[] = {"Control",  "Tiles",      "Item",     "Block",           "Enemy",
                                "Warp",     "Modifier",   "Music",    "Background",      "Sections",
                                "Settings", "Clear Selection", "Save", "Play",            "Quit"};

constexpr double kScrollSlow = 5, kScrollFast = 15, kEdgeBand = 8;
constexpr double kMarginX = 160, kMarginY = 120;

void MoveView(Code& c, double dx, double dy) {
  if (dx != 0) c.setAt(V_view_xview, 0, ViewX(c) + dx);
  if (dy != 0) c.setAt(V_view_yview, 0, ViewY(c) + dy);
}

bool Held(Code& c, int32_t key) { return c.call(F_keyboard_check, {key}).truth(); }

void MakeToolbar(Code& c) {
  Value me = c.get(V_id);
  for (int i = 0; i < 15; ++i) {
    Value button = c.call(F_instance_create, {13 + 24 * i, 7, obj_button});
    c.setOf(button, V_notifyto, me);
    c.setOf(button, V_text, kToolbar[i]);
    c.setOf(button, V_notify, kToolbar[i]);
    c.setOf(button, V_image, spr_editor_top_icons);
    c.setOf(button, V_frame, i);
  }
}

// The cursor in screen pixels and the room cell under it.
void TrackCursor(Code& c) {
  double x = c.get(V_mouse_x).real() - ViewX(c), y = c.get(V_mouse_y).real() - ViewY(c);
  c.set(V_x, x);
  c.set(V_y, y);
  c.set(V_xx, std::floor((ViewX(c) + x) / kCell) * kCell);
  c.set(V_yy, std::floor((ViewY(c) + y) / kCell) * kCell);
}

// The background moves at half the view's speed across, and spans the section's height when its
// image is taller than the view but shorter than the section.
void Parallax(Code& c) {
  c.setAt(V_background_x, 0, ViewX(c) / 2);
  Value sectionHeight = c.get(V_height).real() * kCell, image = c.getAt(V_background_height, 0);
  Value viewHeight = c.getAt(V_view_hview, 0);
  if (image < sectionHeight && image > viewHeight) {
    double h = sectionHeight.real(), b = image.real();
    c.setAt(V_background_y, 0, ViewY(c) * (h - b) / (h - viewHeight.real()));
  } else {
    c.setAt(V_background_y, 0, 0);
  }
}

// What `ready` holds: 2 with a window open, 1 with the cursor over the toolbar, else 0.
Value ReadyState(Code& c) {
  if (c.call(F_instance_exists, {obj_editor_window}).truth()) return 2;
  if (game::InRect(c, kBarLeft, kBarTop, kBarRight, kBarBottom, c.get(V_id)))
    return 1;
  return 0;
}

// The view follows the middle-button drag, so the room point under the mouse stays there.
void Drag(Code& c) {
  MoveView(c, c.get(V_xprevious).real() - c.get(V_x).real(), c.get(V_yprevious).real() - c.get(V_y).real());
}

// The arrows and the cursor in a band along each view edge scroll; each direction is one test.
void ScrollView(Code& c) {
  double speed = Held(c, kControl) ? kScrollFast : kScrollSlow;
  c.set(V_mvmnt, speed);
  double x = c.get(V_x).real(), y = c.get(V_y).real();
  double w = c.getAt(V_view_wview, 0).real(), h = c.getAt(V_view_hview, 0).real();
  auto band = [](double p, double edge) { return p > edge - kEdgeBand && p < edge + kEdgeBand; };
  if (Held(c, kLeft) || band(x, 0)) MoveView(c, -speed, 0);
  if (Held(c, kRight) || band(x, w)) MoveView(c, speed, 0);
  if (Held(c, kUp) || band(y, 0)) MoveView(c, 0, -speed);
  if (Held(c, kDown) || band(y, h)) MoveView(c, 0, speed);
}

void KeysAndScrolling(Code& c) {
  if (c.call(F_keyboard_check_pressed, {kSpace}).truth()) {
    c.set(V_grid, c.get(V_grid).truth() ? 0 : 1);
    game::Play(c, snd_chest);
  }
  if (Held(c, kShift)) ResizeKeys(c);
  else if (c.call(F_mouse_check_button, {kMiddleButton}).truth()) Drag(c);
  else ScrollView(c);
}

// One axis of the clamp: the lower bound first, and it wins.
void ClampAxis(Code& c, int32_t view, int32_t size, double cells, double margin) {
  Value pos = c.getAt(view, 0);
  double extent = c.getAt(size, 0).real(), far = cells * kCell + margin;
  if (pos < Value(-margin)) c.setAt(view, 0, -margin);
  else if (Value(pos.real() + extent) > Value(far)) c.setAt(view, 0, far - extent);
}

}  // namespace

void zbl_Object_obj_editor_Create_0(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_editor_Create_0", self, other);
  for (int32_t var : {V_music, V_ready, V_delay, V_xx, V_yy, V_t_x, V_t_y}) c.set(var, 0);
  c.set(V_grid, 1);
  // A remembered view is used once.
  c.setAt(V_view_xview, 0, Code::globalAt(V_rememberview, 0));
  c.setAt(V_view_yview, 0, Code::globalAt(V_rememberview, 1));
  Code::setGlobalAt(V_rememberview, 0, 0);
  Code::setGlobalAt(V_rememberview, 1, 0);
  c.set(V_text, "");
  c.set(V_flashlight, 128);
  MakeToolbar(c);
  c.set(V_image_speed, 0.15);
}

void zbl_Object_obj_editor_Other_4(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_editor_Other_4", self, other);
  // No level open (the room reached without one) leaves the section undefined.
  Value doc = Code::global(V_leveldata);
  c.set(V_section_data, game::IsMap(c, doc) ? game::Entry(c, doc, Code::global(V_section)) : Value());
  c.userEvent(2);
}

void zbl_Object_obj_editor_Other_5(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_editor_Other_5", self, other);
  game::StopSound(c, c.get(V_music));
}

// The section's music, one step after each rebuild.
void zbl_Object_obj_editor_Alarm_1(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_editor_Alarm_1", self, other);
  game::PlayLooping(c, c.get(V_music), 99);
}

// Escape closes the window and drops the brush.
void zbl_Object_obj_editor_KeyPress_27(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_editor_KeyPress_27", self, other);
  c.with(obj_editor_window, [&] { c.call(F_instance_destroy); });
  c.with(obj_editor_sticky, [&] { c.call(F_instance_destroy); });
  game::Play(c, snd_magic);
}

void zbl_Object_obj_editor_Step_2(CInstance* self, CInstance* other) {
  Code c("zbl_Object_obj_editor_Step_2", self, other);
  TrackCursor(c);
  Parallax(c);
  c.set(V_ready, ReadyState(c));
  if (c.get(V_ready) < Value(2)) KeysAndScrolling(c);
  ResizeReleaseCheck(c);
  ClampAxis(c, V_view_xview, V_view_wview, c.get(V_width).real(), kMarginX);
  ClampAxis(c, V_view_yview, V_view_hview, c.get(V_height).real(), kMarginY);
}
