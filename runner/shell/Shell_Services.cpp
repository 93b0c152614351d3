// The shell's services table (empty until the wiring fills it).
#include "runner/shell/Shell_Services.h"

ShellServices g_ShellServices;
