// The open and save file dialogs: this platform has none, so every dialog answers as cancelled.
#pragma once

#include <string>

// The chosen path (UTF-8), or null when the dialog was cancelled; here always null, with the request logged.
const char* Dialog_GetOpenFileName(const char* filter, const char* defaultName, const char* initialDir, const char* title);
const char* Dialog_GetSaveFileName(const char* filter, const char* defaultName, const char* initialDir, const char* title);
// The save dialog's default extension: after the first "." that follows the first "|", up to the next "|".
std::string Dialog_DefaultExtension(const char* filter);
