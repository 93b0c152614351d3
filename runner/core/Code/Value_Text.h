// The text form of values, appended to a caller-owned growable buffer.
#pragma once

#include <cstdint>
#include "runner/core/Code/Core_Services.h"

struct RValue;
struct QbObjectBase;

// Appends text at *cursor, growing *start (capacity *capacity) through the memory manager;
// the text stays zero-terminated and *cursor moves to its end.
void TextBuffer_Append(char** cursor, char** start, int32_t* capacity, const char* text);
// Arrays and objects nested deeper than this in one text are not entered: their contents
// print as VALUE_TEXT_CUT ("{ ... }" for an array), which bounds the routine's stack use.
constexpr int VALUE_TEXT_MAX_DEPTH = 128;
constexpr const char* VALUE_TEXT_CUT = "...";

// Appends the text of a value (numbers "%lld" or "%.2f", arrays "{ { 1,2 },  }", ...).
void RValue_AppendText(char** cursor, char** start, int32_t* capacity, const RValue* v);


// Cycle guard of the text routine: a stamp not below the current print stamp belongs to a
// record being printed higher up in the same text. Mark gives the stamp to store.
bool RValue_TextIsBeingPrinted(uint32_t stamp);
uint32_t RValue_TextMarkStamp();
