// GIF decoding: header, colour tables, extensions, the LZW bit stream and interlaced rows.

#include "media/image/GifReader.h"

#include <cstring>

#include "base/ReadableFile.h"

namespace {

// Decodes GIF data from an open file in layers. ReadGIFImage walks the blocks and keeps the
// picture asked for; ReadImage places its pixels, taking one palette index at a time from
// LWZReadByte, which draws variable-width codes from GetCode, which in turn refills its buffer
// through GetDataBlock. All layers share the file position and the members of one GifReaderState,
// so the decoder must be initialised for each picture, and each layer has to leave the file
// exactly where the next expects it.
constexpr int kExtensionIntroducer = 0x21;  // '!'
constexpr int kImageSeparator = 0x2C;       // ','
constexpr int kTrailer = 0x3B;              // ';'
constexpr int kGraphicControlLabel = 0xF9;
constexpr int kEndOfData = -2;  // LWZReadByte: the end code

// Low byte first: the bytes 0x2C 0x01 give 44 + 256 = 300.
inline int word(const unsigned char* p)
{
    return p[0] | (p[1] << 8);
}

}  // namespace

int ReadGif(image_* record, const char* path)
{
    FILE* file = FopenReadableFile(path);
    if (!file)
        return kImageCannotOpen;
    std::setvbuf(file, nullptr, _IOFBF, kImageFileBufferSize);
    const int status = ReadGif(record, file);
    std::fclose(file);
    return status;
}

int ReadGif(image_* record, FILE* file)
{
    if (!file)
        return kImageCannotOpen;
    // The decoder tables are large: keep them off the worker thread's stack.
    GifReaderState* state = new GifReaderState(file);
    const int status = state->ReadGIFImage(record, 1);
    delete state;
    return status;
}

GifReaderState::GifReaderState(FILE* f) : file(f) { }

bool GifReaderState::ReadColorMap(int count, unsigned char map[3][256])
{
    for (int i = 0; i < count; ++i) {
        unsigned char rgb[3];
        if (!ReadBytes(rgb, 3))
            return false;
        map[0][i] = rgb[0];
        map[1][i] = rgb[1];
        map[2][i] = rgb[2];
    }
    return true;
}

int GifReaderState::ReadHeader()
{
    unsigned char header[6];
    if (!ReadBytes(header, 6) || std::memcmp(header, "GIF", 3) != 0 ||
        (std::memcmp(header + 3, "87a", 3) != 0 && std::memcmp(header + 3, "89a", 3) != 0))
        return kImageBadData;
    unsigned char screen[7];
    if (!ReadBytes(screen, 7))
        return kImageReadError;
    screenWidth = word(screen);
    screenHeight = word(screen + 2);
    hasGlobalMap = (screen[4] & 0x80) != 0;
    // The low three bits give a size from 2 to 256 entries: a value of 2 means 2 << 2 = 8.
    globalMapSize = 2 << (screen[4] & 7);
    background = screen[5];
    if (hasGlobalMap && !ReadColorMap(globalMapSize, globalColorMap))
        return kImageReadError;
    return kImageOk;
}

// Returns the block's length, 0 for the terminator, or -1 when the file ends early. The target
// needs room for 255 bytes. zeroDataBlock remembers that the terminator has been consumed, so that
// LWZReadByte does not read on into the next block.
int GifReaderState::GetDataBlock(unsigned char* data)
{
    const int count = std::fgetc(file);
    if (count == EOF)
        return -1;
    zeroDataBlock = count == 0;
    if (count > 0 && !ReadBytes(data, size_t(count)))
        return -1;
    return count;
}

void GifReaderState::DoExtension(int label)
{
    unsigned char data[256];
    if (label == kGraphicControlLabel) {
        const int n = GetDataBlock(data);
        if (n < 0)
            return;
        if (n >= 4) {
            // A packed byte of 0x09 gives disposal 2 and, through its lowest bit, a transparent
            // index taken from data[3].
            disposal = (data[0] >> 2) & 7;
            delay = data[1] + 256 * data[2];
            transparent = (data[0] & 1) ? data[3] : -1;
        }
        // A length of 0 was already the terminator; the loop below would swallow bytes of whatever
        // follows.
        if (n == 0)
            return;
    }
    int n;
    while ((n = GetDataBlock(data)) > 0) {
    }
}

int GifReaderState::GetCode(unsigned size, bool reset)
{
    if (reset) {
        currentBit = 0;
        lastBit = 0;
        endOfData = false;
        // Makes the first refill's carry-over read buffer[0] and buffer[1] instead of indexes
        // below zero.
        lastByte = 2;
        return 0;
    }
    if (currentBit + int(size) >= lastBit) {
        if (endOfData)
            return -1;
        // A code can straddle two data blocks, so the last two bytes move to the front and the new
        // block goes behind them.
        buffer[0] = buffer[lastByte - 2];
        buffer[1] = buffer[lastByte - 1];
        const int count = GetDataBlock(buffer + 2);
        if (count < 0)
            return -1;
        if (count == 0)
            endOfData = true;
        lastByte = 2 + count;
        // Rebases the position onto the moved bytes. After a 255-byte block lastBit is 2056; at
        // bit 2050 a 9-bit code does not fit, and the position becomes 2050 - 2056 + 16 = 10,
        // which is the same bit in its new place.
        currentBit = (currentBit - lastBit) + 16;
        lastBit = (2 + count) * 8;
    }
    int code = 0;
    for (unsigned j = 0; j < size; ++j) {
        const int bit = currentBit + int(j);
        if (bit >= int(sizeof(buffer)) * 8)
            return -1;
        if (buffer[bit / 8] & (1 << (bit % 8)))
            code |= 1 << j;
    }
    currentBit += int(size);
    return code;
}

// Returns one palette index per call, or a negative value at the end or on corrupt data. A code
// stands for a string of indexes, so the string is unpacked onto the stack once and later calls
// pop it before another code is read.
int GifReaderState::LWZReadByte(bool init, unsigned minimumCodeSize)
{
    if (init) {
        setCodeSize = int(minimumCodeSize);
        // A minimum size of 2 gives clear code 4, end code 5, first free entry 6 and codes of 3
        // bits.
        codeSize = setCodeSize + 1;
        clearCode = 1 << setCodeSize;
        endCode = clearCode + 1;
        maxCodeSize = 2 * clearCode;
        maxCode = clearCode + 2;
        GetCode(0, true);
        firstCall = true;
        for (int i = 0; i < kTableSize; ++i) {
            prefix[i] = 0;
            suffix[i] = uint16_t(i < clearCode ? i : 0);
        }
        stackTop = 0;
        return 0;
    }
    if (firstCall) {
        firstCall = false;
        // The first code has no predecessor to form a table entry with, so it is returned
        // directly; leading clear codes are passed over.
        do {
            firstCode = oldCode = GetCode(unsigned(codeSize), false);
        } while (firstCode == clearCode);
        return firstCode;
    }
    if (stackTop > 0)
        return stack[--stackTop];

    int code;
    while ((code = GetCode(unsigned(codeSize), false)) >= 0) {
        if (code == clearCode) {
            for (int i = 0; i < clearCode; ++i) {
                prefix[i] = 0;
                suffix[i] = uint16_t(i);
            }
            for (int i = clearCode; i < kTableSize; ++i)
                prefix[i] = suffix[i] = 0;
            codeSize = setCodeSize + 1;
            maxCodeSize = 2 * clearCode;
            maxCode = clearCode + 2;
            stackTop = 0;
            firstCode = oldCode = GetCode(unsigned(codeSize), false);
            return firstCode;
        }
        if (code == endCode) {
            // Passes over the remaining data blocks, so that the file stands at the next block of
            // the GIF.
            if (!zeroDataBlock) {
                unsigned char data[256];
                while (GetDataBlock(data) > 0) {
                }
            }
            return kEndOfData;
        }
        const int incode = code;
        // The code may name the entry that is only about to be added. Its string is the previous
        // string followed by that string's own first index, so that index is pushed first, to come
        // out last, and the previous code is unpacked.
        if (code >= maxCode) {
            stack[stackTop++] = uint16_t(firstCode);
            code = oldCode;
        }
        while (code >= clearCode) {
            // A chain longer than the table can hold, or one that loops, is corrupt data.
            if (stackTop >= kStackSize - 1 || code >= kTableSize || prefix[code] == code)
                return kImageFailed;
            // The prefix chain runs from the last index back to the first; popping the stack
            // restores the order.
            stack[stackTop++] = suffix[code];
            code = prefix[code];
        }
        firstCode = suffix[code];
        stack[stackTop++] = uint16_t(firstCode);
        if (maxCode < kTableSize) {
            prefix[maxCode] = uint16_t(oldCode);
            suffix[maxCode] = uint16_t(firstCode);
            ++maxCode;
            // Codes widen as the table fills: with a minimum size of 2, reaching entry 8 moves
            // from 3 to 4 bits. At 4096 entries the table stops growing and codes stay at 12 bits
            // until a clear code.
            if (maxCode >= maxCodeSize && maxCodeSize < kTableSize) {
                maxCodeSize *= 2;
                ++codeSize;
            }
        }
        // Keeps the code as read, because code itself has been walked down to a single index by
        // now.
        oldCode = incode;
        if (stackTop > 0)
            return stack[--stackTop];
    }
    return code;
}

int GifReaderState::ReadImage(image_* record, int width, int height, int colorCount,
                              unsigned char colorMap[3][256], bool interlaced, bool skip)
{
    const int minimumCodeSize = std::fgetc(file);
    if (minimumCodeSize == EOF)
        return kImageReadError;
    // Larger codes would not fit the 4096-entry code table.
    if (unsigned(minimumCodeSize) > kMaxMinimumCodeSize)
        return kImageFailed;
    LWZReadByte(true, unsigned(minimumCodeSize));
    // An empty picture stores no pixels: its data is passed over and the file read on.
    if (skip || width == 0 || height == 0) {
        // The data is decoded, not just skipped, so that the end code leaves the file behind this
        // picture. The record is not touched.
        while (LWZReadByte(false, unsigned(minimumCodeSize)) >= 0) {
        }
        return kImageOk;
    }
    int status = image_alloc(record, kFmtMapped, width, height);
    if (status != kImageOk)
        return status;
    status = image_alloc_cmap(record, colorCount);
    if (status != kImageOk)
        return status;
    for (int i = 0; i < colorCount; ++i)
        image_set_cmap(record, i, colorMap[0][i], colorMap[1][i], colorMap[2][i]);
    record->backgroundIndex = background;
    if (transparent >= 0) {
        record->hasColorKey = 1;
        record->colorKeyIndex = transparent;
        // An index beyond the table still serves as the key, but has no colour to copy.
        if (transparent < colorCount) {
            record->colorKey[0] = colorMap[0][transparent];
            record->colorKey[1] = colorMap[1][transparent];
            record->colorKey[2] = colorMap[2][transparent];
        }
    }

    static const int passStart[4] = {0, 4, 2, 1};
    static const int passStep[4] = {8, 8, 4, 2};
    int pass = 0;
    int y = 0;
    for (int rowsDone = 0; rowsDone < height; ++rowsDone) {
        unsigned char* row = record->pixels + int64_t(y) * record->pitch;
        for (int x = 0; x < width; ++x) {
            const int v = LWZReadByte(false, unsigned(minimumCodeSize));
            if (v < 0)
                return kImageFailed;
            row[x] = (unsigned char)v;
        }
        if (interlaced) {
            y += passStep[pass];
            // Moves to the next pass that has a row inside the picture. Height 10 gives rows 0, 8,
            // then 4, then 2, 6, then 1, 3, 5, 7, 9. With height 3 the second pass is empty, which
            // is why this is a loop.
            while (y >= height && pass < 3) {
                ++pass;
                y = passStart[pass];
            }
            if (y >= height)
                break;
        } else {
            ++y;
        }
    }
    // After the last pixel the end code is due; reading it takes the file past the rest of the
    // picture's data.
    LWZReadByte(false, unsigned(minimumCodeSize));
    return kImageOk;
}

int GifReaderState::ReadGIFImage(image_* record, int number)
{
    int status = ReadHeader();
    if (status != kImageOk)
        return status;
    int pictures = 0;
    for (;;) {
        const int c = std::fgetc(file);
        if (c == EOF)
            return kImageReadError;
        // Success is reported only here: reading continues past the wanted picture, and later ones
        // are decoded without being stored.
        if (c == kTrailer)
            return pictures < number ? kImageReadError : status;
        if (c == kExtensionIntroducer) {
            const int label = std::fgetc(file);
            if (label == EOF)
                return kImageReadError;
            DoExtension(label);
            continue;
        }
        if (c != kImageSeparator)
            continue;
        unsigned char d[9];
        if (!ReadBytes(d, 9))
            return kImageReadError;
        ++pictures;
        const bool local = (d[8] & 0x80) != 0;
        int colorCount = globalMapSize;
        unsigned char localMap[3][256];
        unsigned char(*map)[256] = globalColorMap;
        if (local) {
            colorCount = 1 << ((d[8] & 7) + 1);
            if (!ReadColorMap(colorCount, localMap))
                return kImageReadError;
            map = localMap;
        }
        const bool wanted = pictures == number;
        status = ReadImage(record, word(d + 4), word(d + 6), colorCount, map, (d[8] & 0x40) != 0,
                           !wanted);
        if (status < 0)
            return kImageReadError;
        // The still picture asked for must have pixels to show.
        if (wanted && !record->pixels)
            return image_refuse_empty("GIF", word(d + 4), word(d + 6));
    }
}
