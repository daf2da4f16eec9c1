#pragma once
// Opening local files for reading without blocking: a world may name a FIFO or a device, whose
// open or read would wait forever. Only regular files are opened; anything else fails with
// errno set to kNotRegularFileErrno.

#include <cerrno>
#include <cstdio>

constexpr int kNotRegularFileErrno = EINVAL;

// A descriptor open for reading (close-on-exec, blocking reads), or -1 with errno set.
int OpenReadableFile(const char* path);

// The same as a stdio stream opened "rb", or null with errno set.
std::FILE* FopenReadableFile(const char* path);

// True when path names something other than a regular file or a folder (a FIFO, a device, a
// socket); links are followed. False when it is missing.
bool IsSpecialFile(const char* path);
