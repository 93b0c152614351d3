// Asynchronous buffer saves and loads: single requests and groups, finished by the asynchronous stage.
#pragma once

#include <cstdint>

#include "runner/core/Code/RValue.h"

struct CInstance;

void F_BufferSaveAsync(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* args);
void F_BufferLoadAsync(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* args);
void F_BufferAsyncGroupBegin(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* args);
void F_BufferAsyncGroupEnd(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* args);
void F_BufferAsyncGroupOption(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* args);
// Forgets the open group, its entries and the options (a new game).
void BufferAsync_Reset();
