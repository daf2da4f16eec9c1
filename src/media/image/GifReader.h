#pragma once
// GIF87a/GIF89a decoding: the still road (the first picture as a palette picture) and the state
// shared with the movie road (GImageMovie). Sizes come from the file and are checked against the
// record's caps; the LZW decoder refuses code sizes above 12 bits and never overruns its stack.

#include <cstdint>
#include <cstdio>

#include "media/image/ImageRecord.h"

class GImageMovie;

// Decodes the first picture of a GIF file, rows top first. 0 or a negative status; -6 when the
// file cannot be opened.
int ReadGif(image_* record, const char* path);
// The same from an open file, read from its position; the file stays open.
int ReadGif(image_* record, FILE* file);

class GifReaderState {
public:
    explicit GifReaderState(FILE* file);

    int ReadGIFImage(image_* record, int number);
    int ReadGifMovie(GImageMovie& movie);
    void DoExtension(int label);
    int ReadImage(image_* record, int width, int height, int colorCount,
                  unsigned char colorMap[3][256], bool interlaced, bool skip);
    int GetCode(unsigned codeSize, bool reset);
    int LWZReadByte(bool init, unsigned minimumCodeSize);

    enum { kMaxCodeBits = 12, kTableSize = 1 << kMaxCodeBits, kStackSize = 2 * kTableSize };
    static constexpr unsigned kMaxMinimumCodeSize = 11;

    FILE* file;
    bool zeroDataBlock = false;
    int transparent = -1, delay = -1, disposal = -1;
    int firstTransparent = -1;
    int screenWidth = 0, screenHeight = 0;
    unsigned char globalColorMap[3][256] = {};
    bool hasGlobalMap = false;
    int globalMapSize = 0;
    int background = 0;

private:
    int ReadHeader();
    int GetDataBlock(unsigned char* buffer);
    bool ReadColorMap(int count, unsigned char map[3][256]);
    bool ReadBytes(void* buffer, size_t n) { return std::fread(buffer, 1, n, file) == n; }

    // bit reader
    unsigned char buffer[280] = {};
    int currentBit = 0, lastBit = 0;
    bool endOfData = false;
    int lastByte = 0;

    // LZW decoder
    bool firstCall = false;
    int codeSize = 0, setCodeSize = 0;
    int maxCode = 0, maxCodeSize = 0;
    int firstCode = 0, oldCode = 0;
    int clearCode = 0, endCode = 0;
    uint16_t prefix[kTableSize] = {};
    uint16_t suffix[kTableSize] = {};
    uint16_t stack[kStackSize] = {};
    int stackTop = 0;

    friend class GImageMovie;
};
