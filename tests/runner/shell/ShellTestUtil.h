// Helpers of the shell tests: temporary folders, files, environment and current folder.
#pragma once

#include "tests/platform/sys/TempDir.h"

using ShellTempDir = TempDir;
