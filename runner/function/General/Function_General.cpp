// Registration of the general built-ins, one family after another.
#include "runner/function/General/Function_General.h"

#include <cstdarg>
#include <cstdio>

#include "runner/core/Code/Core_Services.h"

// The text is cut to fit 1024 bytes with its terminator, so a longer message loses its tail.
void General_ReportError(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // With no showErrorTrace hook the report is dropped, and the calling built-in still goes on.
  if (g_CoreServices.showErrorTrace) g_CoreServices.showErrorTrace(text, 0);
}

void Function_Math_Init() {
  Function_Types_Init();
  Function_Maths_Init();
  Function_Types_Conversions_Init();
  Function_Strings_Init();
  Function_Geometry_Maths_Init();
}
