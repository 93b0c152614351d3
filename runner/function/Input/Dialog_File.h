// The open and save file dialogs: this platform has none, so every dialog answers as cancelled.
#pragma once

// The chosen path (UTF-8), or null when the dialog was cancelled; here always null, with the request logged.
const char* Dialog_GetOpenFileName(const char* filter, const char* defaultName, const char* initialDir, const char* title);
const char* Dialog_GetSaveFileName(const char* filter, const char* defaultName, const char* initialDir, const char* title);
