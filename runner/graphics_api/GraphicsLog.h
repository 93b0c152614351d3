// Console lines and error reports of the renderer, through g_GRWindow's log and errorTrace.
#pragma once

#include <cstdarg>

enum class GRConsole { Debug, Output };

void GR_LogDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));
void GR_LogOutput(const char* format, ...) __attribute__((format(printf, 1, 2)));
void GR_ShowErrorTrace(const char* text);
