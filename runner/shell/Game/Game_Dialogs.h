// The program's dialogs: the queued asynchronous ones, and the modal text prompt and question.
#pragma once

#include <cstdint>
#include <string>

// Hands the dialogs the debug overlay's font; call once at start-up.
void GameDialogs_Init();
// Closes every dialog and forgets their requests.
void GameDialogs_Shutdown();
// Shows a queued asynchronous dialog (kind 0 prompt, 1 question, 2 message, 3 login); its answer is finished
// when a button is pressed. Under -headless it is only logged and stays open for the test interface.
bool GameDialogs_ShowQueued(int32_t id, int32_t kind, const char* text1, const char* text2, const char* text3);
// The dialog that shows request `id` (0 when none).
int GameDialogs_HandleOf(int32_t id);

// The modal forms: 1 OK or Yes, 0 Cancel or No, -1 when none could be shown. Under -headless they take
// an answer the test interface queued, else none is shown.
int InputQuery_Show(const char* caption, const char* prompt, const char* defaultText, std::string* out);
int Question_Show(const char* caption, const char* question);
