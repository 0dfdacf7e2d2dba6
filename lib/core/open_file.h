// Opening a file to read that may be anything the user named: only a
// regular file is opened, so that a FIFO or a device in its place neither
// blocks the program nor feeds it without end.
#pragma once

#include <cstdio>
#include <string>

// The regular file `path` opened for reading (close-on-exec, blocking
// reads); null with errno set when it cannot be opened, and with EINVAL
// when it is no regular file.  Opening never waits for a FIFO's writer.
std::FILE* bdfOpenRegularFile(const std::string& path);
