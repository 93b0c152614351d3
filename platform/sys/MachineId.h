// The machine identifier: the system's machine-id file, read for deriving machine-bound tags.
#pragma once

#include <string>

// The identifier text (surrounding white space removed), or "NOT SUPPORTED" when no file gives one.
// Callers must never store or show it as it is: hash it first.
std::string Platform_MachineId();
// True when one of the files gives the identifier (Platform_MachineId then gives it, not "NOT SUPPORTED").
bool Platform_HasMachineId();
// Test seam: read the identifier from these files instead of the system's (empty: the system's).
void Platform_SetMachineIdFiles(const std::string& first, const std::string& second);
