// Hints to the kernel about large buffers.
#pragma once

#include <cstddef>

// Asks for the 2 MB aligned parts of a large buffer that is about to be
// filled to be backed by huge pages: filling it then takes a few page
// faults in place of one for every 4 KB, which is most of the time a large
// font takes to read.  A hint only, for memory not touched yet; nothing
// changes where the system does not support it.
void bdfAdviseHugePages(const void* data, size_t size);
