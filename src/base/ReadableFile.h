#pragma once
// Opening local files for reading without blocking: a world may name a FIFO or a device, whose
// open or read would wait forever. Only regular files are opened; anything else fails with
// errno set to kNotRegularFileErrno.

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>

constexpr int kNotRegularFileErrno = EINVAL;

// A descriptor open for reading (close-on-exec, blocking reads), or -1 with errno set. A file
// is opened once and used through its descriptor: what its name leads to may change meanwhile.
int OpenReadableFile(const char* path);

// When set, called with the path each time OpenReadableFile has opened a regular file: a test's
// stand-in for another program that replaces the file between its open and its use.
extern std::atomic<void (*)(const char* path)> readableFileOpenedHook;

// The same as a stdio stream opened "rb", or null with errno set.
std::FILE* FopenReadableFile(const char* path);

// True when path names something other than a regular file or a folder (a FIFO, a device, a
// socket); links are followed. False when it is missing.
bool IsSpecialFile(const char* path);

// Bounds the reading of an open regular file to the size it had when opened: a file that another
// program keeps appending to would otherwise be read without end. Once the reading reaches that
// size, a file whose size has changed meanwhile is said once to the current reporter, naming it.
class OpenFileBound {
public:
    OpenFileBound(int fd, const char* path);
    // How many of count bytes may be read at position; 0 at the bound, where a change is said.
    size_t Allowed(int64_t position, size_t count);
    // The file ended at position before the bound: it shrank, which is said.
    void EndedAt(int64_t position);
    int64_t SizeAtOpen() const { return sizeAtOpen; }

private:
    void SayChange();

    int fd;
    std::string path;
    int64_t sizeAtOpen;
    bool changeSaid = false;
};

// Reads the whole regular file at path into out, no further than its size when opened. False
// (errno set) when it cannot be opened or read.
bool ReadWholeFile(const char* path, std::string& out);
