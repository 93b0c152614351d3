// The open dialogs: each in a window of its own (none when headless), fed by the main event pump,
// plus a test interface that answers them as a user would.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/window/Dialog.h"

namespace zb::window {

using DialogHandle = int;
// Told once when a button of an open dialog has been pressed; the dialog stays open until closed.
using DialogPressedFn = void (*)(DialogHandle handle, int buttonId);

// Opens a dialog; shown in a window of its own unless the layer is headless or no window can be made.
// Returns its handle (never 0).
DialogHandle Dialogs_Open(const Dialog& dialog, DialogPressedFn onPressed);
void Dialogs_Close(DialogHandle handle);
void Dialogs_CloseAll();
// The dialog behind a handle (null once closed).
Dialog* Dialogs_Get(DialogHandle handle);
// Whether the dialog is on screen in a window, and that window's system id (0 when none).
bool Dialogs_HasWindow(DialogHandle handle);
uint32_t Dialogs_WindowId(DialogHandle handle);
// The open dialogs, oldest first.
std::vector<DialogHandle> Dialogs_List();
// The dialog shown in a window, by the window's system id (0 when none).
DialogHandle Dialogs_ByWindow(uint32_t windowId);
// Redraws a dialog's window.
void Dialogs_Redraw(DialogHandle handle);

// Input, from its window or a test; each redraws the dialog and reports a button it pressed.
void Dialogs_Key(DialogHandle handle, int vk, bool shift = false);
void Dialogs_Char(DialogHandle handle, uint16_t unit);
void Dialogs_Mouse(DialogHandle handle, int x, int y, bool down);
// UTF-8 text typed into the focused control.
void Dialogs_Text(DialogHandle handle, const std::string& utf8);
// As a user would: text typed into a control (it takes the focus first), a click on a button.
bool Dialogs_Type(DialogHandle handle, int controlId, const std::string& text);
bool Dialogs_Click(DialogHandle handle, int buttonId);

// Answers for dialogs that run modally where nobody can see them (headless): the button to press and
// the text typed first into the dialog's first edit. Taken oldest first.
struct ModalAnswer {
  int buttonId = 0;
  std::string text;
};
void Dialogs_QueueModalAnswer(const ModalAnswer& answer);
bool Dialogs_TakeModalAnswer(ModalAnswer& answer);
void Dialogs_ClearModalAnswers();

}  // namespace zb::window
