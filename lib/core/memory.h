// Hints to the kernel about large buffers.
#pragma once

#include <cstddef>

// Asks for a large buffer that is about to be filled to be backed by huge
// pages where it can: filling it then takes a few page faults in place of
// one for every 4 KB, which is much of the time a large font takes to
// read.  A hint only, best given before the memory is touched; nothing
// changes where the system does not support it.
void bdfAdviseHugePages(const void* data, size_t size);
