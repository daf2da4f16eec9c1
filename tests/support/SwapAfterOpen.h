#pragma once
// Stands in for another program that replaces a file between its open and its use: once
// OpenReadableFile has opened the file named from, the file at with is renamed over it (once).
// Code that opens a file once and reads its descriptor never sees the replacement.

#include "base/ReadableFile.h"

#include <atomic>
#include <cstdio>
#include <string>

class SwapAfterOpen {
public:
    SwapAfterOpen(const std::string& fromPath, const std::string& withPath)
    {
        From() = fromPath;
        With() = withPath;
        Swapped() = false;
        readableFileOpenedHook = &Swap;
    }
    ~SwapAfterOpen() { readableFileOpenedHook = nullptr; }
    SwapAfterOpen(const SwapAfterOpen&) = delete;
    SwapAfterOpen& operator=(const SwapAfterOpen&) = delete;

    static bool Done() { return Swapped(); }

private:
    static void Swap(const char* path)
    {
        if (!Swapped() && path && From() == path &&
            std::rename(With().c_str(), From().c_str()) == 0)
            Swapped() = true;
    }
    static std::string& From()
    {
        static std::string from;
        return from;
    }
    static std::string& With()
    {
        static std::string with;
        return with;
    }
    // Loader threads of other requests may open files meanwhile.
    static std::atomic<bool>& Swapped()
    {
        static std::atomic<bool> swapped {false};
        return swapped;
    }
};
