// Asynchronous dialog requests: ids from the shared request counter, answers posted as dialog events.
#pragma once

#include <cstdint>

enum DialogKind : int32_t { kDialogPrompt = 0, kDialogQuestion = 1, kDialogMessage = 2, kDialogLogin = 3 };

// Opens a request and hands it to the dialog service; one that cannot be shown is answered as
// cancelled at once. The answer reaches the game in the next asynchronous stage (subtype 63).
int32_t Dialog_Open(DialogKind kind, const char* text1, const char* text2, const char* text3);
// An answer: status 1 confirmed, 0 cancelled or No, with the entered text.
void Dialog_Finish(int32_t id, int32_t status, const char* text);
// A login answer: the user name and the password.
void Dialog_FinishLogin(int32_t id, const char* user, const char* password);
// A text read as a decimal number from its start (0 when it does not start with one).
double Dialog_TextValue(const char* text);
// Drops every request still waiting for its dialog (the game is ending): none of them is posted.
void Dialog_ForgetAll();
