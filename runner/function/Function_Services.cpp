// The built-ins' services table (filled by the shell).
#include "runner/function/Function_Services.h"

FunctionServices g_FunctionServices = {};
