#pragma once
// GImageMovie: the frames of an animated GIF, each composed onto the logical screen and kept as a
// full palette picture, with the start time of each frame.

#include <cstdint>

#include "base/Array.h"
#include "media/image/ImageRecord.h"

class GImageMovie {
public:
    GImageMovie();
    ~GImageMovie();
    GImageMovie(const GImageMovie&) = delete;
    GImageMovie& operator=(const GImageMovie&) = delete;

    // Reads every frame: 2 when at least one frame was read and the file ended, -6 when the
    // file cannot be opened, else a negative status (the caller releases a partial movie).
    int ReadGif(const char* path);
    // Index of the frame to show at a time in seconds; the movie holds at least one frame.
    int GetFrameNr(float seconds) const;
    // Releases every frame and empties both arrays.
    void Release();

    Array<image_*> frames;
    Array<int32_t> frameTimes;  // start of each frame in milliseconds
    float duration = 0;         // seconds, the sum of all frame delays
    int32_t width = 0, height = 0;
    bool powerOfTwo = false, square = false;
    int32_t minWidth = 1, minHeight = 1, maxWidth = 1024, maxHeight = 1024;
    int32_t acceptedFormats = 0;
};
