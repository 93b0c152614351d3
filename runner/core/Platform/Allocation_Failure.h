// The size of the request that failed last on this thread, for the out-of-memory report: the program's
// allocation operators note it before they call the new handler (0 when nothing noted it).
#pragma once

#include <cstddef>

void Allocation_NoteFailure(size_t size);
size_t Allocation_LastFailure();
