// The register of open dialogs, their windows, their input, and the queue of answers for modal ones.
#include "platform/window/Dialogs.h"

#include <deque>
#include <map>

#include "platform/window/DialogWindow.h"
#include "platform/window/Window.h"

namespace zb::window {
namespace {

// Keeps each open dialog under an integer handle, together with its callback and the id of its
// window, if it has one. Key, character and mouse calls look the dialog up, pass the input on,
// then go through AfterInput, which repaints and reports a pressed button. The typing and clicking
// helpers build on those calls, so simulated input ends in the same step. Modal answers wait in a
// separate first-in, first-out queue that does not touch the register.
struct Open {
  Dialog dialog;
  DialogPressedFn onPressed = nullptr;
  uint32_t windowId = 0;
  bool reported = false;
};

// A map keeps its elements in place, so an Open pointer stays valid while other dialogs open or
// close, until its own entry is erased. Keys rise with each opening, so walking the map gives the
// oldest first.
std::map<DialogHandle, Open>& Register() {
  static std::map<DialogHandle, Open> open;
  return open;
}

DialogHandle s_Next = 1;

std::deque<ModalAnswer>& Answers() {
  static std::deque<ModalAnswer> answers;
  return answers;
}

Open* Find(DialogHandle handle) {
  auto it = Register().find(handle);
  return it == Register().end() ? nullptr : &it->second;
}

// After input: redraw, then report a pressed button once (the callback may close the dialog).
void AfterInput(DialogHandle handle, bool changed) {
  Open* o = Find(handle);
  if (!o) return;
  if (changed) Dialogs_Redraw(handle);
  if (!o->dialog.Pressed() || o->reported) return;
  // Set before the callback runs, so input sent from inside the callback cannot report the press
  // again.
  o->reported = true;
  // Must stay last: the callback may close the dialog, which leaves o dangling.
  if (o->onPressed) o->onPressed(handle, o->dialog.Pressed());
}

}  // namespace

DialogHandle Dialogs_Open(const Dialog& dialog, DialogPressedFn onPressed) {
  DialogHandle handle = s_Next++;
  Open& o = Register().emplace(handle, Open{dialog, onPressed}).first->second;
  if (IsVideoUp() && !IsHeadless()) o.windowId = DialogWindow_Create(dialog.title, dialog.width, dialog.height);
  Dialogs_Redraw(handle);
  return handle;
}

void Dialogs_Close(DialogHandle handle) {
  auto it = Register().find(handle);
  if (it == Register().end()) return;
  if (it->second.windowId) DialogWindow_Destroy(it->second.windowId);
  Register().erase(it);
}

void Dialogs_CloseAll() {
  while (!Register().empty()) Dialogs_Close(Register().begin()->first);
}

Dialog* Dialogs_Get(DialogHandle handle) {
  Open* o = Find(handle);
  return o ? &o->dialog : nullptr;
}

bool Dialogs_HasWindow(DialogHandle handle) { return Dialogs_WindowId(handle) != 0; }

uint32_t Dialogs_WindowId(DialogHandle handle) {
  Open* o = Find(handle);
  return o ? o->windowId : 0;
}

std::vector<DialogHandle> Dialogs_List() {
  std::vector<DialogHandle> out;
  for (const auto& [handle, o] : Register()) out.push_back(handle);
  return out;
}

DialogHandle Dialogs_ByWindow(uint32_t windowId) {
  // Windowless dialogs store 0, so a windowId of 0 must match nothing.
  for (const auto& [handle, o] : Register())
    if (windowId && o.windowId == windowId) return handle;
  return 0;
}

void Dialogs_Redraw(DialogHandle handle) {
  Open* o = Find(handle);
  if (!o || !o->windowId) return;
  std::vector<uint32_t> pixels(size_t(o->dialog.width) * size_t(o->dialog.height));
  o->dialog.Draw(pixels.data());
  DialogWindow_Present(o->windowId, pixels.data(), o->dialog.width, o->dialog.height);
}

void Dialogs_Key(DialogHandle handle, int vk, bool shift) {
  Open* o = Find(handle);
  if (o) AfterInput(handle, o->dialog.KeyDown(vk, shift));
}

void Dialogs_Char(DialogHandle handle, uint16_t unit) {
  Open* o = Find(handle);
  if (o) AfterInput(handle, o->dialog.Char(unit));
}

void Dialogs_Mouse(DialogHandle handle, int x, int y, bool down) {
  Open* o = Find(handle);
  if (o) AfterInput(handle, down ? o->dialog.MouseDown(x, y) : o->dialog.MouseUp(x, y));
}

void Dialogs_Text(DialogHandle handle, const std::string& utf8) {
  for (size_t i = 0; i < utf8.size();) {
    auto b = uint8_t(utf8[i]);
    size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    // The shift keeps the payload bits of a lead byte: for len 3, 0xFF >> 4 leaves 0x0F.
    uint32_t cp = len == 1 ? b : b & (0xFF >> (len + 1));
    size_t k = 1;
    for (; k < len && i + k < utf8.size() && (uint8_t(utf8[i + k]) & 0xC0) == 0x80; ++k)
      cp = (cp << 6) | (uint8_t(utf8[i + k]) & 0x3F);
    // Steps over only the bytes used, so a byte that broke off a sequence is read next as a new
    // start; the incomplete character is dropped.
    i += k;
    if (k < len) continue;
    if (cp >= 0x10000) {
      // Characters go in as UTF-16 units, so U+1F600 is sent as 0xD83D, then 0xDE00.
      Dialogs_Char(handle, uint16_t(0xD800 + ((cp - 0x10000) >> 10)));
      Dialogs_Char(handle, uint16_t(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      Dialogs_Char(handle, uint16_t(cp));
    }
  }
}

bool Dialogs_Type(DialogHandle handle, int controlId, const std::string& text) {
  Dialog* d = Dialogs_Get(handle);
  if (!d || !d->Focus(controlId)) return false;
  Dialogs_Text(handle, text);
  return true;
}

bool Dialogs_Click(DialogHandle handle, int buttonId) {
  Dialog* d = Dialogs_Get(handle);
  DialogControl* c = d ? d->Find(buttonId) : nullptr;
  if (!c || c->kind != ControlKind::Button) return false;
  // The centre is worked out before any input is sent, since a callback may close the dialog and
  // take c with it.
  int x = c->x + c->w / 2, y = c->y + c->h / 2;
  Dialogs_Mouse(handle, x, y, true);
  Dialogs_Mouse(handle, x, y, false);
  return true;
}

void Dialogs_QueueModalAnswer(const ModalAnswer& answer) { Answers().push_back(answer); }

bool Dialogs_TakeModalAnswer(ModalAnswer& answer) {
  if (Answers().empty()) return false;
  answer = Answers().front();
  Answers().pop_front();
  return true;
}

void Dialogs_ClearModalAnswers() { Answers().clear(); }

}  // namespace zb::window
