// Targa decoding. Messages go to the standard error stream; callers report the status.

#include "media/image/TargaReader.h"

#include <cstdio>
#include <cstring>

#include "base/ReadableFile.h"

namespace {

// This bounds both the colour maps accepted by Read() and the indices produced by ReadPixel(), so
// lookups in table stay inside it.
constexpr int kColorTableSize = 256;
constexpr int kDescriptorTopFirst = 0x20;

// The state of one read.
class TargaDecoder {
public:
    // The file and the path are borrowed and must outlive the decoder; the path is used only in
    // messages.
    TargaDecoder(FILE* f, const char* p) : file(f), path(p) { }

    int Read(image_* record);

private:
    // Mapped pictures use index and the others use the colour bytes. a stays 0 unless pixels have
    // 32 bits.
    struct Pixel {
        unsigned char r, g, b, a;
        int index;
    };

    int Byte();  // -1 at the end of the file (reported once)
    bool ReadColorMap(image_* record, int first, int length, int entryBits);
    bool ReadPixel(int pixelBits);
    static void Widen16(int lo, int hi, unsigned char& r, unsigned char& g, unsigned char& b);

    FILE* file;
    const char* path;
    // Once set, this stays set, so code that reads several bytes can test it once at the end
    // instead of after each Byte().
    bool truncated = false;
    // Entries outside the file's map stay black: with a map that starts at 16, indices 0 to 15
    // give black.
    unsigned char table[kColorTableSize][3] = {};
    bool mapped = false, runLength = false;
    // The number of pixels still to come from the current packet. It is kept between calls and not
    // reset at the end of a row, so a packet may continue into the next row.
    int runCount = 0;
    bool inRun = false;
    Pixel last = {0, 0, 0, 0, 0};
};

int TargaDecoder::Byte()
{
    const int c = std::fgetc(file);
    if (c == EOF && !truncated) {
        truncated = true;
        std::fprintf(stderr, "%s: EOF / read error\n", path);
    }
    return c;
}

// The two bytes hold five bits each of red, green and blue from the top down, below an ignored top
// bit. Scaling rounds to the nearest value: 0 gives 0, 16 gives 4095 / 31 = 132, and 31 gives 255.
void TargaDecoder::Widen16(int lo, int hi, unsigned char& r, unsigned char& g, unsigned char& b)
{
    const int red = (hi >> 2) & 31;
    const int green = ((hi & 3) << 3) | (lo >> 5);
    const int blue = lo & 31;
    r = (unsigned char)((red * 255 + 15) / 31);
    g = (unsigned char)((green * 255 + 15) / 31);
    b = (unsigned char)((blue * 255 + 15) / 31);
}

// The caller must have checked that first + length fits the table. False means either a short file
// or a failed allocation, and Read() tells them apart by truncated.
bool TargaDecoder::ReadColorMap(image_* record, int first, int length, int entryBits)
{
    if (image_alloc_cmap(record, first + length) != kImageOk)
        return false;
    for (int i = first; i < first + length; ++i) {
        unsigned char r = 0, g = 0, b = 0;
        switch (entryBits) {
        case 8:
            r = g = b = (unsigned char)Byte();
            break;
        case 15:
        case 16: {
            const int lo = Byte(), hi = Byte();
            // The masks turn the -1 of a short file into a valid byte before it is shifted; the
            // truncated test below then discards the entry.
            Widen16(lo & 0xFF, hi & 0xFF, r, g, b);
            break;
        }
        case 24:
        case 32:
            b = (unsigned char)Byte();
            g = (unsigned char)Byte();
            r = (unsigned char)Byte();
            // The fourth byte is not used but must be consumed, or the next entry would start one
            // byte early.
            if (entryBits == 32)
                Byte();
            break;
        default:
            // Said once for the table, not for each of its entries.
            if (i == first)
                std::fprintf(stderr, "unknown colormap pixel size (#2) - %d\n", entryBits);
            break;
        }
        if (truncated)
            return false;
        table[i][0] = r;
        table[i][1] = g;
        table[i][2] = b;
        image_set_cmap(record, i, r, g, b);
    }
    return true;
}

bool TargaDecoder::ReadPixel(int pixelBits)
{
    if (runLength) {
        if (runCount == 0) {
            // The top bit marks a run and the low seven bits hold the count less one. 0x83 is one
            // stored pixel used four times; 0x03 is four pixels stored one after another.
            const int header = Byte();
            if (header < 0)
                return false;
            inRun = (header & 0x80) != 0;
            runCount = (header & 0x7F) + 1;
            // The pixel about to be read belongs to the packet, so after 0x83 three are left and
            // the next three calls return last unchanged.
            --runCount;
        } else {
            --runCount;
            if (inRun)
                return true;  // repeats the last pixel
        }
    }
    switch (pixelBits) {
    case 8: {
        const int v = Byte();
        last.r = last.g = last.b = (unsigned char)v;
        // The same byte is kept as gray level and as table index; Read() picks the one it needs.
        last.index = v & 0xFF;
        break;
    }
    case 15:
    case 16: {
        const int lo = Byte() & 0xFF, hi = Byte() & 0xFF;
        Widen16(lo, hi, last.r, last.g, last.b);
        // A 16-bit index can name more entries than the table holds: the last one stands in.
        const int index = hi * 256 + lo;
        last.index = index < kColorTableSize ? index : kColorTableSize - 1;
        break;
    }
    case 24:
    case 32:
        last.b = (unsigned char)Byte();
        last.g = (unsigned char)Byte();
        last.r = (unsigned char)Byte();
        last.index = 0;
        if (pixelBits == 32)
            last.a = (unsigned char)Byte();
        break;
    default:
        std::fprintf(stderr, "unknown pixel size (#2) - %d\n", pixelBits);
        break;
    }
    return !truncated;
}

// The file is read strictly forward: header, identification bytes, colour map, pixels. Each part
// must be consumed even when its content is not used. The checks on size and depth come before
// anything is allocated.
int TargaDecoder::Read(image_* record)
{
    unsigned char h[18];
    for (unsigned char& c : h) {
        const int v = Byte();
        if (v < 0)
            return kImageReadError;
        c = (unsigned char)v;
    }
    const int idLength = h[0], mapType = h[1], imageType = h[2];
    // Two-byte fields have the low byte first: a width stored as 0x80, 0x02 is 128 + 512 = 640.
    const int mapFirst = h[3] | (h[4] << 8), mapLength = h[5] | (h[6] << 8), mapBits = h[7];
    const int width = h[12] | (h[13] << 8), height = h[14] | (h[15] << 8);
    const int pixelBits = h[16], descriptor = h[17];
    for (int i = 0; i < idLength; ++i)
        if (Byte() < 0)
            return kImageReadError;

    if (width < 1 || height < 1)
        return image_refuse_empty(path, width, height);
    ImageFormat format = kFmtRGB;
    mapped = imageType == 1 || imageType == 9 || imageType == 32 || imageType == 33;
    if (mapped) {
        if (mapType != 1) {
            std::fprintf(stderr, "mapped image (type %d) with color map type != 1\n", imageType);
            return kImageFailed;
        }
        if (mapBits != 8 && mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32) {
            std::fprintf(stderr, "unknown colormap pixel size - %d\n", mapBits);
            return kImageFailed;
        }
        // Only 8- and 16-bit pixels are table indices: any other size is refused here, once,
        // rather than warned about for every pixel of the picture.
        if (pixelBits != 8 && pixelBits != 15 && pixelBits != 16) {
            std::fprintf(stderr, "unknown pixel size - %d\n", pixelBits);
            return kImageFailed;
        }
    } else if (pixelBits == 32) {
        format = kFmtRGBA;
    } else if (pixelBits != 8 && pixelBits != 15 && pixelBits != 16 && pixelBits != 24) {
        std::fprintf(stderr, "unknown pixel size - %d\n", pixelBits);
        return kImageFailed;
    }
    // A map is read even for a picture that does not use it, because its bytes would otherwise be
    // taken for pixels.
    if (mapType != 0) {
        // Entries are stored from mapFirst on, so the sum counts, not the length alone: 250 + 10
        // is refused.
        if (mapFirst + mapLength > kColorTableSize) {
            std::fprintf(stderr, "too many colors - %d\n", mapFirst + mapLength);
            return kImageFailed;
        }
        if (!ReadColorMap(record, mapFirst, mapLength, mapBits))
            return truncated ? kImageReadError : kImageNoMemory;
    }
    runLength = imageType == 9 || imageType == 10 || imageType == 11;
    const int status = image_alloc(record, format, width, height);
    if (status != kImageOk)
        return kImageFailed;

    // The top two descriptor bits give the distance between successive rows: 0 means 1, 1 means 2
    // and 2 means 4. The value 3 is treated like 0.
    const int interleave = (descriptor >> 6) & 3;
    const int step = interleave == 2 ? 4 : (interleave == 1 ? 2 : 1);
    const int bpp = record->bytesPerPixel;
    // base is the next row in file order and restarts the pass number. With height 5 and step 2
    // the rows come as 0, 2, 4, and then 1, 3.
    int base = 0, restarts = 0;
    for (int n = 0; n < height; ++n) {
        // Without the top-first bit the file counts rows from the bottom, so with height 5 its row
        // 0 is stored as row 4.
        const int row = (descriptor & kDescriptorTopFirst) ? base : height - 1 - base;
        unsigned char* d = record->pixels + int64_t(row) * record->pitch;
        for (int x = 0; x < width; ++x, d += bpp) {
            if (!ReadPixel(pixelBits))
                return kImageReadError;
            if (mapped) {
                // Mapped pictures are always allocated as RGB, so three bytes fill the pixel, even
                // when the map entries had 32 bits.
                std::memcpy(d, table[last.index], 3);
            } else {
                d[0] = last.r;
                d[1] = last.g;
                d[2] = last.b;
                if (bpp == 4)
                    d[3] = last.a;
            }
        }
        base += step;
        if (base >= height) {
            ++restarts;
            base = restarts;
            if (base >= height)
                break;
        }
    }
    return kImageOk;
}

}  // namespace

int targa_read(image_* record, const char* path)
{
    FILE* file = FopenReadableFile(path);
    if (!file)
        return kImageFailed;
    // This must come before the first read from the file. A large buffer pays off because Byte()
    // fetches one character at a time.
    std::setvbuf(file, nullptr, _IOFBF, kImageFileBufferSize);
    const int status = targa_read(record, file, path);
    std::fclose(file);
    return status;
}

// A decoder serves a single read, so run and truncation state start fresh. The name needs a
// substitute because it is printed with %s.
int targa_read(image_* record, FILE* file, const char* name)
{
    if (!file)
        return kImageFailed;
    TargaDecoder decoder(file, name ? name : "Targa file");
    return decoder.Read(record);
}
