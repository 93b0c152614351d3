// Registration of the resource built-ins and the helpers every family shares.
#include "runner/function/Resource/Function_Resource.h"

#include <cstdarg>
#include <cstdio>

#include "runner/assets/Runner_Form.h"
#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Console.h"
#include "runner/function/Resource/Resource_Internal.h"

namespace resource {

// Starts the registration of every resource family and supplies the error, debug and table helpers
// they share. An error is dropped silently when no showErrorTrace service is set.
void ReportError(const char* text) {
  if (g_CoreServices.showErrorTrace) g_CoreServices.showErrorTrace(text, 0);
}

void DebugLine(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  // Output longer than 511 characters is cut; the last byte holds the terminator.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // Printing through "%s" keeps percent signs in the finished text from being read as formats.
  g_DebugConsole->Output("%s", text);
}

void RegisterTable(const Entry* table, int32_t count) {
  for (int32_t i = 0; i < count; ++i) Function_Add(table[i].name, table[i].fn, table[i].argc, 1);
}

}  // namespace resource

void Function_Resource_Register() {
  // The header must be loaded before this runs.
  bool version2 = g_Header.version2;
  resource::Function_Sprite_Register(version2);
  resource::Function_Background_Register();
  resource::Function_Script_Register();
  resource::Function_Path_Register();
  resource::Function_Object_Register(version2);
  resource::Function_Room_Register(version2);
  resource::Function_Asset_Register();
}
